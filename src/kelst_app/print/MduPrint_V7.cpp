#include "platform/outside_headers.h"

#include "print/MduPrint_V7.h"
#include "print/print_job_state.h"

#include "common/app_folder.h"
#include "common/file_operations.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/trash_question.h"
#include "platform/fs/path.h"
#include "platform/report/preview_view.h"
#include "platform/report/render.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "print/kl_Preview.h"
#include "print/print_progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace MduPrint_V7 {

namespace {

bool& firstPagePending()
{
    static bool pending = false;
    return pending;
}

report::Control& control() { return kl_Ctl::Load().CrDraw1; }

MissingForms*& missingForms()
{
    static MissingForms* notes = nullptr;
    return notes;
}

bool& jobFailed()
{
    static bool failed = false;
    return failed;
}

// The user's print shift, read from the settings at the first page of a job and kept
// for its other pages: nothing can change it while the job runs, and reading the
// settings file for every page of a long report costs more than drawing it.
struct PaperShift {
    bool jobOpen = false;
    bool known = false;
    double x = 0, y = 0;
};

PaperShift& paperShift()
{
    static PaperShift shift;
    return shift;
}

// The job cannot go on: nothing stays open, the user is told why, and the
// report's next page finds no form.
void failJob(const QString& why)
{
    AbandonPrint();
    jobFailed() = true;
    QApplication::beep();
    ui::MsgBox(why, ui::vbExclamation | ui::vbOKOnly);
}

int& pdfReplacementAsked()
{
    static int runs = 0;
    return runs;
}

}  // namespace

PdfReplacementAsked::PdfReplacementAsked() { ++pdfReplacementAsked(); }
PdfReplacementAsked::~PdfReplacementAsked() { --pdfReplacementAsked(); }

bool FirstPagePending() { return firstPagePending(); }

bool JobFailed() { return jobFailed(); }

void BeginPrint(PrintKind kind)
{
    jobFailed() = false;
    paperShift() = PaperShift{true, false, 0, 0};
    report::Control& c = control();
    c.reset();
    if (kind == kPreview) {
        kl_Preview::Load();
    } else if (kind == kPdf) {
        c.setOutputDevice(1);
        // An earlier PDF under the name goes to the trash when the file is closed;
        // where no trash takes it, the one question of a file lost for good comes
        // first (the save dialog's question does not say so), unless the run asked
        // it for all its files. いいえ ends the job as one that could not start,
        // without another word.
        const QString& pdf = kelst::State().PdfOutputPath;
        if (!pdf.isEmpty() && pdfReplacementAsked() == 0 &&
            !kelst::MayReplaceWithoutTrash({pdf}, kelst::Links::WrittenThrough)) {
            AbandonPrint();
            jobFailed() = true;
            return;
        }
        try {
            c.openPdf(pdf);
        } catch (const vb::Error& e) {
            failJob(e.description());
            return;
        }
    } else {
        // Without a printer the job cannot start, and the box says so; whether an
        // installed printer takes the job shows at its first page (NextPage).
        try {
            c.startPrinterJob(QStringLiteral("CoReports Document"));
        } catch (const vb::Error& e) {
            if (e.number() != vb::err::DeviceUnavailable) throw;
            failJob(e.description());
            return;
        }
    }
    firstPagePending() = true;
}

void SetupPage(report::Control& control, report::Form& form, const QString& paper, const QString& orientation,
               std::int32_t left, std::int32_t top, std::int16_t pageOption, bool textOption, PrintKind kind,
               std::int16_t zoom)
{
    // The page option and text option are fixed values of every caller; the engine
    // starts each page from a clean drawing state anyway.
    (void)pageOption;
    (void)textOption;
    control.setPaper(paper);
    if (orientation == u"縦") control.setOrientation(report::Orientation::Portrait);
    else if (orientation == u"横") control.setOrientation(report::Orientation::Landscape);
    control.setZoom(zoom);
    form.setAlignment(report::Align::Left);

    PaperShift& shift = paperShift();
    if (!shift.jobOpen || !shift.known) {
        shift.x = ZkGlobal::ReadPaperShift(QStringLiteral("PaperXidou"));
        shift.y = ZkGlobal::ReadPaperShift(QStringLiteral("PaperYidou"));
        shift.known = shift.jobOpen;
    }
    form.setOffsets(shift.x * 100 + left, shift.y * 100 + top);

    if (kind == kPreview) {
        kl_Preview& preview = kl_Preview::Load();
        report::PreviewView& vsp = *preview.VsP;
        vsp.setOrientation(control.orientation() == report::Orientation::Landscape ? 1 : 0);
        if (paper == u"A4") vsp.setPaperSize(9);
        else if (paper == u"B4") vsp.setPaperSize(12);
        else if (paper == u"A3") vsp.setPaperSize(8);
        vsp.setPreview(true);
        if (vsp.pageCount() > 1 || !firstPagePending()) vsp.newPage();
        else vsp.startDoc();
        SetPreviewTarget(vsp.currentPageHandle());
    }
    firstPagePending() = false;
}

void SetFont(report::Form& form, double width, double height, QString& fontName, double a, double b)
{
    (void)a;
    (void)b;
    fontName = QStringLiteral("ＭＳ ゴシック");
    // Whole numbers as the engine takes them: a half goes to the even number.
    form.setFont(static_cast<int>(std::nearbyint(width)), static_cast<int>(std::nearbyint(height)), fontName);
}

void PrintAlignedText(report::Form& form, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                      std::int16_t alignment, const QString& text)
{
    (void)height;  // the box is always one line high
    switch (alignment) {
    case 1: form.setAlignment(report::Align::Left); break;
    case 2: form.setAlignment(report::Align::Right); break;
    case 3: form.setAlignment(report::Align::Center); break;
    default: break;
    }
    form.drawText(x, y, width, 0, text);
}

namespace {

// True when the page would cut the text wrapped in the box in the lettering: then it
// takes the lines of a stacked cell, its row's whole height if need be, instead.
bool wrappedIsCut(const report::Lettering& font, int x, int top, int width, int height, const QString& text)
{
    report::TextBox box;
    box.x = x;
    box.y = top;
    box.w = width;
    box.h = height;
    box.font = font;
    box.text = text;
    box.wrap = true;
    return report::layoutText(box).cut;
}

}  // namespace

void PrintColumnText(report::Form& form, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t top,
                     std::int32_t height, const QString& text)
{
    if (report::lineWidth(text, form.font()) <= width) {
        PrintAlignedText(form, x, y, width, 0, 1, text);
        return;
    }
    if (wrappedIsCut(form.font(), x, top, width, height, text)) {
        PrintCellText(form, {x, width, top, height}, y, CellText{text, {}});
        return;
    }
    form.setAlignment(report::Align::Left);
    form.drawWrappedText(x, top, width, height, text);
}

void PrintFittedText(report::Form& form, std::int32_t x, std::int32_t y, std::int32_t width, const QString& text)
{
    form.setAlignment(report::Align::Left);
    form.drawFittedText(x, y, width, 0, text);
}

namespace {

// True when the text holds on one line of the width in the narrowest lettering a
// fitted line is set in.
bool holdsOnOneLine(const QString& text, const report::Lettering& font, int width)
{
    return static_cast<long long>(report::lineWidth(text, font)) * report::kFloorWidthPercent <= 100LL * width;
}

}  // namespace

void SetNameItem(report::Form& form, const QString& itemName, const QString& text)
{
    report::Item* it = form.item(itemName);
    if (!it) return;
    it->box.wrap = !holdsOnOneLine(text, it->box.font, it->box.w);
    it->setValue(text);
}

namespace {

// The lettering a name too long for one line at its own height is broken into the box
// in: at each height from the lettering's own down to the floor (as the engine tries
// them), the widest setting whose lines the box holds at the engine's line pitch; of
// those the one of the largest characters (height by width), so that a name never
// stands on one narrow line of smaller lettering where more lines hold it larger.
// parts, where given, are the lines the name is broken into whatever the lettering.
report::Lettering brokenNameLettering(const QString& text, const report::Lettering& font, int width, int height,
                                      const QStringList& parts = {})
{
    std::vector<int> heights{font.height};
    for (int pct = 95; font.height * pct / 100 > report::kFloorHeight; pct -= 5)
        heights.push_back(font.height * pct / 100);
    if (font.height > report::kFloorHeight) heights.push_back(report::kFloorHeight);
    report::Lettering best = font;
    long long bestSize = -1;
    for (int h : heights) {
        const int natural = std::max(2, font.width * h / std::max(1, font.height));
        for (int pct = 100; pct >= report::kFloorWidthPercent; pct -= 10) {
            report::Lettering f;
            f.name = font.name;
            f.height = h;
            f.width = std::max(2, (natural * pct + 99) / 100);
            const QStringList lines = parts.isEmpty() ? WrapCellText(text, f, width) : parts;
            bool fits = h + f.effLinePitch() * static_cast<int>(lines.size() - 1) <= height;
            for (const QString& line : lines) fits = fits && report::lineWidth(line, f) <= width;
            if (!fits) continue;
            const long long size = static_cast<long long>(h) * f.width;
            if (size > bestSize) {
                bestSize = size;
                best = f;
            }
            break;  // the widest at this height
        }
    }
    return best;
}

}  // namespace

void PrintNameText(report::Form& form, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t top,
                   std::int32_t height, const QString& text, NameBreak breaks)
{
    const report::Lettering own = form.font();
    if (holdsOnOneLine(text, own, width)) {
        // One line, narrower where needed, unless two lines of the box set the name larger.
        // A person's name is broken only between family and given name, at its full-width
        // blank (one without it keeps its line): never inside either.
        // The blanks at the break go with it; the name keeps every other character,
        // a full-width blank at either end too.
        const QString name = vb::Trim(text);
        const auto isBlank = [](QChar c) { return c == QChar(0x3000) || c == u' '; };
        qsizetype first = 0;
        while (first < name.size() && isBlank(name.at(first))) ++first;
        const qsizetype blank = name.indexOf(QChar(0x3000), first);
        qsizetype familyEnd = blank;
        while (familyEnd > first && isBlank(name.at(familyEnd - 1))) --familyEnd;
        qsizetype givenStart = blank;
        while (givenStart >= 0 && givenStart < name.size() && isBlank(name.at(givenStart))) ++givenStart;
        QStringList lines;
        report::Lettering set = own;
        if (breaks == NameBreak::Anywhere) {
            set = brokenNameLettering(text, own, width, height);
            lines = WrapCellText(text, set, width);
        } else if (blank > first && givenStart < name.size()) {
            lines = QStringList{name.left(familyEnd), name.mid(givenStart)};
            set = brokenNameLettering(text, own, width, height, lines);
        }
        const int needed = report::lineWidth(text, own);
        const bool linesHold = lines.size() >= 2 && height > 0 &&
                               set.height + set.effLinePitch() * static_cast<int>(lines.size() - 1) <= height &&
                               std::all_of(lines.begin(), lines.end(),
                                           [&](const QString& l) { return report::lineWidth(l, set) <= width; });
        const long long oneLine = needed <= width ? static_cast<long long>(own.height) * own.width
                                                  : static_cast<long long>(own.height) * own.width * width / needed;
        if (!linesHold || static_cast<long long>(set.height) * set.width <= oneLine) {
            PrintFittedText(form, x, y, width, text);
            return;
        }
        if (breaks == NameBreak::BetweenNames) {
            form.setFont(set.width, set.height, own.name);
            form.setAlignment(report::Align::Left);
            form.drawWrappedText(x, top, width, height, lines.join(QStringLiteral("\r\n")));
            form.setFont(own.width, own.height, own.name);
            return;
        }
    }
    const report::Lettering set = brokenNameLettering(text, own, width, height);
    if (wrappedIsCut(set, x, top, width, height, text)) {
        PrintCellText(form, {x, width, top, height}, y, CellText{text, {}});
        return;
    }
    // Where the page's own break would leave a line that reads as a number (a site's
    // text alone), the lines are broken here and the page only fits them.
    QStringList lines;
    bool numberLine = false;
    for (const QString& paragraph : QString(text).remove(u'\r').split(u'\n')) {
        const QStringList broken = WrapCellText(paragraph, set, width);
        numberLine = numberLine || broken != report::wrapLine(paragraph, set, width);
        lines += broken;
    }
    form.setFont(set.width, set.height, own.name);
    form.setAlignment(report::Align::Left);
    form.drawWrappedText(x, top, width, height, numberLine ? lines.join(QStringLiteral("\r\n")) : text);
    form.setFont(own.width, own.height, own.name);
}

void NextPage(report::Form& form, PrintKind kind)
{
    if (jobFailed()) {
        form.clear();
        return;
    }
    // A wrapped item its box would cut takes its row first.
    ItemsTakeTheirRows(form);
    try {
        control().putPage(form);
    } catch (const vb::Error& e) {
        // The printer or file refused the page: the job ends here, told once.
        if (e.number() != vb::err::DeviceUnavailable) throw;
        form.clear();
        failJob(e.description());
        return;
    }
    form.clear();
    if (kind != kPreview) QCoreApplication::processEvents();
}

namespace {

QPointer<QLineEdit>& progressLine()
{
    static QPointer<QLineEdit> line;
    return line;
}

void clearProgressLine()
{
    if (QLineEdit* line = progressLine()) {
        line->clear();
        line->repaint();
    }
    progressLine() = nullptr;
}

}  // namespace

void SetProgressLine(QLineEdit* line) { progressLine() = line; }

void EndPrint(PrintKind kind)
{
    clearProgressLine();
    paperShift() = PaperShift{};
    if (jobFailed()) {
        // Abandoned and reported already: nothing was made to show or open.
        AbandonPrint();
        return;
    }
    report::Control& c = control();
    if (kind == kPreview) {
        kl_Preview::Open();
    } else if (kind == kPdf) {
        try {
            c.closePdf();
        } catch (const vb::Error& e) {
            // The pages did not reach their file whole (a disk that ran full under
            // them): the earlier file stays, nothing is offered for opening, and the
            // job counts as failed, so that nobody says it ended well.
            if (e.number() != vb::err::PathFileAccess) throw;
            failJob(e.description());
            return;
        }
        const QString path = kelst::State().PdfOutputPath;
        if (!path.isEmpty()) {
            const QString crlf = QStringLiteral("\r\n");
            const QString prompt = QStringLiteral("「") + path + QStringLiteral("」") + crlf + crlf +
                                   QStringLiteral("ＰＤＦファイルを作成しました。") + crlf + crlf +
                                   QStringLiteral("このまま、PDFファイルを開きますか？") + crlf +
                                   QStringLiteral("※ＰＤＦ閲覧ソフト必須") + crlf + crlf;
            if (ui::MsgBox(prompt, ui::vbYesNo + ui::vbDefaultButton2) == ui::vbYes)
                MduFileOperation::OpenWithShell(nullptr, path, 1);
        }
    } else {
        c.endPrinterJob();
    }
    c.setPreviewTarget(nullptr);
    kl_Ctl::Unload();
}

void SetPreviewTarget(report::PreviewPage* page) { control().setPreviewTarget(page); }

QString FormPath(const QString& formName)
{
    return ZkGlobal::AddTrailingBackslash(app::Folder()) + app::kFormsFolderName + fs::separator() + formName +
           QStringLiteral(".crf");
}

void AbandonPrint()
{
    clearProgressLine();
    paperShift() = PaperShift{};
    if (kl_Ctl* host = kl_Ctl::Loaded()) host->ResetJob();
    kl_Preview::Unload();
    kl_Ctl::Unload();
    firstPagePending() = false;
}

MissingForms::MissingForms() : outer_(missingForms()) { missingForms() = this; }

MissingForms::~MissingForms() { missingForms() = outer_; }

void MissingForms::note(const QString& path)
{
    ++misses_;
    if (!paths_.contains(path)) paths_ << path;
}

std::unique_ptr<report::Form> LoadPageForm(const QString& formName, PrintKind kind)
{
    (void)kind;
    if (jobFailed()) return nullptr;
    const QString path = FormPath(formName);
    if (!ZkGlobal::FileExists(path)) {
        AbandonPrint();
        if (MissingForms* notes = missingForms()) {
            notes->note(path);
            return nullptr;
        }
        ui::MsgBox(QStringLiteral("帳票ファイルがありません。印刷を中止します。") + QStringLiteral("\r\n") + path,
                   ui::vbExclamation);
        return nullptr;
    }
    return control().loadForm(fs::resolve(path));
}

// Where a cell's text breaks (cell_text.h): no line after the first reads as a number.
namespace {

bool digitOfASiteNumber(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19);
}

// The dashes a site's number is written with, and the blanks around them.
bool markOfASiteNumber(QChar c)
{
    static const QString marks = QStringLiteral(u"-－‐−―‒–— 　");
    return marks.contains(c);
}

}  // namespace

bool IsNumberLine(const QString& line)
{
    bool digit = false;
    for (const QChar c : line) {
        if (digitOfASiteNumber(c)) digit = true;
        else if (!markOfASiteNumber(c)) return false;
    }
    return digit;
}

QStringList WrapCellText(const QString& text, const report::Lettering& font, int width)
{
    QStringList lines = report::wrapLine(text, font, width);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!IsNumberLine(lines[i])) continue;
        QString before = lines[i - 1], line = lines[i];
        while (IsNumberLine(line) && before.size() > 1) {
            const qsizetype take = before.back().isLowSurrogate() && before.size() > 2 ? 2 : 1;
            line.prepend(before.right(take));
            before.chop(take);
        }
        if (IsNumberLine(line) || report::lineWidth(line, font) > width) continue;
        lines[i - 1] = before;
        lines[i] = line;
    }
    return lines;
}

}  // namespace MduPrint_V7
