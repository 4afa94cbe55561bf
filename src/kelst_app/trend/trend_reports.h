#pragma once
// The printed trend tables: 17 sites a landscape page on the forms kl_04.crf (one
// municipality, or the marked rows of the window) and kl_04_2.crf (the gathered key
// and representative sites of several municipalities, each row naming its
// municipality and class).

#include "print/MduPrint_V7.h"
#include "trend/trend_computation.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class kl_prn_04;

namespace report {
class Form;
}

namespace trend {

inline constexpr int kRowsPerPage = 17;
inline constexpr int kFirstRowTop = 4700;
inline constexpr int kRowPitch = 800;

// Top of the slot (1 to 17) of a page.
constexpr int SlotTop(int slot) { return kFirstRowTop + kRowPitch * (slot - 1); }

// Pages of a list of n rows: at least 1.
constexpr int PageCount(int rows) { return rows <= 0 ? 1 : (rows - 1) / kRowsPerPage + 1; }

struct PageSpan {
    int first = 1;
    int last = 1;
};

// The pages a full print covers for the typed first and last page (0 = not given):
// only a last page prints 1 to it; both given prints from the first page to the
// later of the two, each lowered to the page count; anything else prints every page.
PageSpan PrintedPages(int fromPage, int toPage, int pageCount);

// Where one layout puts a row's parts (x in the form's 0.01 mm).
struct RowLayout {
    int numberEdge;  // right edge of the running number
    int siteCell;    // left edge of the site-number cell
    int usageLeft;   // left edge of 用途区分
    // Right edges of price A, rate B, price B … 上昇率; a change text stands 100 to
    // the right of its rate.
    std::array<int, kValueColumns> edges;
};

extern const RowLayout kTrendLayout;           // kl_04.crf
extern const RowLayout kRepresentativeLayout;  // kl_04_2.crf

// The ten values of a row: prices at mid-height, each rate (and ratio) in the upper
// half with its change against 100 in the lower half.
void DrawValues(report::Form& form, int top, const ValueRow& values, const RowLayout& layout);

// The running number and the site-number cell of a row.
void DrawSite(report::Form& form, int top, int number, const QString& siteNumber, double siteNumber1,
              double siteNumber2, const RowLayout& layout);
// 用途区分 of a row.
void DrawUsage(report::Form& form, int top, const QString& usage, const RowLayout& layout);

// "ＭＳ ゴシック" of the width, 300 high.
void SetReportFont(report::Form& form, int width);
// Sets a named item of the form; an item the form lacks is left alone.
void SetItem(report::Form& form, const QString& name, const QString& value);

// Loads the page's form and lays the page out (landscape, offsets 500 and 500);
// nullptr when the form file is missing, the job then abandoned with a message.
std::unique_ptr<report::Form> StartPage(const QString& formName, const QString& paper, std::int16_t zoom,
                                        MduPrint_V7::PrintKind kind);

}  // namespace trend

namespace kl_print {

// The trend table of one municipality from its site-record and correction-rate
// files, the pages of the range only, in a print job of its own. With ownJob false
// the pages join the job the caller began and ends (one PDF file for a run over
// several municipalities). False when the job was abandoned: a form file missing.
bool PrintTrendTable(kl_prn_04& caller, std::int16_t fromPage, std::int16_t toPage, double number,
                     const QString& municipality, const QString& bunkakai, MduPrint_V7::PrintKind kind,
                     bool ownJob = true);

// Every site of the caller's gathered list, in one print job. False when the job was
// abandoned.
bool PrintRepresentativeTrendTable(kl_prn_04& caller, MduPrint_V7::PrintKind kind);

}  // namespace kl_print
