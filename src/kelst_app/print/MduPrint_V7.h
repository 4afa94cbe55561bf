#pragma once
// The print job every report goes through: begin a job for a kind (0 printer,
// 1 preview window, 2 PDF file), lay each page out on a form loaded anew, fill its
// items, draw texts, put the page out, and end the job.

#include "platform/report/control.h"
#include "platform/report/form.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace MduPrint_V7 {

// 0 printer, 1 preview window, 2 PDF file; every other value prints.
using PrintKind = std::int16_t;
constexpr PrintKind kPrinter = 0;
constexpr PrintKind kPreview = 1;
constexpr PrintKind kPdf = 2;

// A PDF job (kPdf) writes PdfOutputPath; where no trash takes an earlier file
// there, it first asks the one question of a file lost for good
// (kelst::MayReplaceWithoutTrash), and いいえ ends it as a job that could not start
// (JobFailed), with nothing more said.
void BeginPrint(PrintKind kind);

// While one lives, PDF jobs ask nothing before they replace an earlier file: the
// run that writes several PDFs asked once for all of them before the first.
class PdfReplacementAsked {
public:
    PdfReplacementAsked();
    ~PdfReplacementAsked();
    PdfReplacementAsked(const PdfReplacementAsked&) = delete;
    PdfReplacementAsked& operator=(const PdfReplacementAsked&) = delete;
};

void SetupPage(report::Control& control, report::Form& form, const QString& paper, const QString& orientation,
               std::int32_t left, std::int32_t top, std::int16_t pageOption, bool textOption, PrintKind kind,
               std::int16_t zoom);

// Sets the form's font; fontName receives "ＭＳ ゴシック".
void SetFont(report::Form& form, double width, double height, QString& fontName, double a = 0, double b = 0);

// Draws one text: alignment 1 left at x, 2 ending at x + width, 3 centred in the
// box; any other value keeps the alignment of the previous text of the page. The
// height is not used.
void PrintAlignedText(report::Form& form, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                      std::int16_t alignment, const QString& text);

// Draws a left-aligned text at x, y in a column width wide: as PrintAlignedText does
// when its line fits the column; otherwise wrapped in the box x, top, width, height
// and, when that is not enough, in smaller lettering, so that it never runs into the
// next column.
void PrintColumnText(report::Form& form, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t top,
                     std::int32_t height, const QString& text);

// Draws a left-aligned one-line text at x, y that never runs past width: a line
// wider than that is set in narrower characters of the same height (names, which
// should not be broken).
void PrintFittedText(report::Form& form, std::int32_t x, std::int32_t y, std::int32_t width, const QString& text);

// How a name that one line holds may be broken where two lines set it larger: anywhere
// (a place, a site's text), or only between a person's family and given name, at its
// full-width blank (a person's name without that blank keeps its line).
enum class NameBreak { Anywhere, BetweenNames };

// Draws a left-aligned name at x, y in a column width wide: on one line, set narrower
// where it is wider, while the narrowest lettering holds it there and the lines of the
// box x, top, width, height (broken as breaks allows) would not set it larger; otherwise
// it breaks onto those lines (set smaller as needed) before any of it is cut.
void PrintNameText(report::Form& form, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t top,
                   std::int32_t height, const QString& text, NameBreak breaks = NameBreak::Anywhere);

// Sets a name into the item of that name (nothing when the form has none) by the same
// rule: one line, narrower where needed, while that holds it; otherwise it breaks onto
// the lines of the item's box.
void SetNameItem(report::Form& form, const QString& itemName, const QString& text);

void NextPage(report::Form& form, PrintKind kind);

void EndPrint(PrintKind kind);

// Pages of the report control go into this preview page from now on.
void SetPreviewTarget(report::PreviewPage* page);

// True from BeginPrint until the job's first SetupPage.
bool FirstPagePending();

// The path of a form: the application folder, "Cor_V8", the name and ".crf".
QString FormPath(const QString& formName);

// Loads the page's form through the report control of the job. A missing form file
// abandons the job (nothing stays loaded, a PDF begun is removed), tells the user
// which form is missing, and gives nullptr; the report then returns.
std::unique_ptr<report::Form> LoadPageForm(const QString& formName, PrintKind kind);

// Ends a job without putting anything more out and unloads its windows.
void AbandonPrint();

// While one exists, a form found missing by LoadPageForm is noted here instead of
// being announced at once, so that a run over several municipalities can go on and
// name every missing form at its end. They do not nest: the innermost one notes.
class MissingForms {
public:
    MissingForms();
    ~MissingForms();
    MissingForms(const MissingForms&) = delete;
    MissingForms& operator=(const MissingForms&) = delete;

    // The paths of the missing forms, each once, in the order they were missed.
    const QStringList& paths() const { return paths_; }
    // How many times a form was missed (a new one or again): a report that misses
    // one raises it.
    int misses() const { return misses_; }
    void note(const QString& path);

private:
    QStringList paths_;
    int misses_ = 0;
    MissingForms* outer_ = nullptr;
};

}  // namespace MduPrint_V7
