#pragma once
// The pages of the appraisal price list (鑑定評価価格一覧表): ten sites a page, a list
// page (part 1: header, prices, ratios, opinions and study lines) and a site page
// (part 2) for each ten. The renderer is a function of the options and the site list
// alone, so every list that prints these pages (a whole municipality, the sites marked
// in the memo-price window, the extracted key and representative sites) shares it.

#include "common/runtime_state.h"
#include "pricelist/price_list_layout.h"
#include "print/MduPrint_V7.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace pricelist {

// Where the list's order-number column takes its number from.
enum class SerialSource {
    None = -1,
    Position = 0,    // the site's place in the list ("印刷する宅地の順番。")
    RowNumber = 1,   // the running number the list gave the site
    SiteRecord = 2,  // the site record's 整理番号
};

// The use-class column.
enum class UseClassColumn { Print = 0, Omit = 1, TaxClass = 2 };

// Everything the pages print besides the sites: the style and the dialog's choices,
// the title time point and the header texts of the municipality.
struct PriceListOptions {
    QString reportKey = QStringLiteral("kl_prn_03");  // paper and zoom are kept under it
    int style = 15;
    int part = 0;                     // 0 both, 1 list pages only, 2 site pages only
    bool studyRows = false;           // "検討対象データを印刷する"
    bool style2PriceTitle = false;    // style 2 titled "鑑定価格一覧表"
    bool style2NoAppraiser = false;   // style 2 without appraiser names
    bool appraiserInOpinion = false;  // styles 13, 14: "意見欄に鑑定士名を印刷する"
    SerialSource serial = SerialSource::Position;
    UseClassColumn useClass = UseClassColumn::Print;
    bool noOpinion = false;      // "備考欄、意見欄を印字しない"
    bool typedTitle = false;     // "下記タイトルで印刷する"
    QString typedTitle1;         // the typed title of the list pages
    QString typedTitle2;         // the typed title of the site pages
    bool shapeRatio = true;      // site pages: the shape ratio under the shape
    bool bothRatios = false;     // "建蔽率，容積率は両方印刷する。"
    bool baseFloorArea = false;  // "容積率は基準を印刷する。"
    bool noStructure = false;    // "構造は印刷しない。"
    QString organisation;        // styles 13, 14: "団体名"
    QString titleEra;            // the title's era name and year (0: none given)
    std::int16_t titleYear = 0;
    // Header texts.
    QString municipalityName;
    QString appraiserText;
    QString subcommitteeName;
    QString representativeText;
};

// One site of the list, in print order.
struct ListSite {
    kelst::SiteKey key;
    double rowNumber = 0;  // the running number the list gave it
    int groupClass = 0;    // extracted lists: 1 key site, 2 large representative, 3 representative
    QString subcommittee;  // extracted lists: the subcommittee of the site's municipality
};

struct RenderResult {
    int pagesOut = 0;
    bool formMissing = false;  // the job was abandoned and the user told which form
};

// Prints pages first..last (1-based) of the sites into the job the caller has begun,
// list page p before site page p as the part asks. siteDone runs after every site
// row printed (list and site pages alike). The municipality files of each site are
// read from the open data file's folder.
RenderResult RenderPriceListPages(const PriceListOptions& options, const std::vector<ListSite>& sites, int first,
                                  int last, MduPrint_V7::PrintKind kind, const std::function<void()>& siteDone);

// Prints the study lines of a listed site in its row's band (rowTop, 12 mm high),
// from x in a column width wide, by the rule of MduPrint_V7::PrintTextsInBand: while
// each holds a line of its own they stand at the places of the study step, one under
// the other; otherwise they share the band in one lettering, a line's site text
// breaking onto further lines, down to the smallest lettering. Lines the band cannot
// hold whole even so give way with "…", the municipality first; a site's number is
// always printed whole. No line leaves the band.
// bandTop: where the row's band begins on the form, when not at rowTop.
void PrintStudyLines(report::Form& form, const std::vector<StudyRow>& rows, int x, int rowTop, int width);
void PrintStudyLines(report::Form& form, const std::vector<StudyRow>& rows, int x, int rowTop, int width, int bandTop);

// The group-class label of an extracted site: "(基準宅地)", "(大代表)", "(代表)".
QString GroupClassLabel(int groupClass);

}  // namespace pricelist
