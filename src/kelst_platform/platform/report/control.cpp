#include "platform/outside_headers.h"

#include "platform/report/control.h"

#include "platform/fs/file_error_text.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/report/render.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>

namespace report {

namespace {

QString& printToFile()
{
    static QString path;
    return path;
}

std::optional<QStringList>& installedPrinters()
{
    static std::optional<QStringList> names;
    return names;
}

std::vector<RecordedPage>*& recorder()
{
    static std::vector<RecordedPage>* pages = nullptr;
    return pages;
}

Control::Recording& recording()
{
    static Control::Recording r = Control::Recording::AlsoOutput;
    return r;
}

QPageLayout layoutFor(const QString& paper, Orientation o)
{
    QPageSize::PageSizeId id = QPageSize::A4;
    if (paper == u"B4") id = QPageSize::JisB4;
    else if (paper == u"A3") id = QPageSize::A3;
    return QPageLayout(QPageSize(id), o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// What a disk reports free and what a file can still take differ by a few blocks
// and what the file system keeps of its own: a write that failed with no more than
// this left failed for want of room, whatever error the device gave.
constexpr qint64 kRoomSlack = 256 * 1024;

bool nearlyFull(const QString& folder)
{
    const qint64 free = fs::freeBytes(folder);
    return free >= 0 && free < kRoomSlack;
}

// Why the pages could not be written into their file, in the user's words: asked
// while what was written still stands (a full disk is told by the room left then),
// the room said once it is gone (what the user has now).
struct WriteFailure {
    QString folder;
    bool noRoom = false;
    QString text;

    WriteFailure(const QFileDevice& file, const QString& path) : folder(QFileInfo(path).absolutePath())
    {
        noRoom = file.error() == QFileDevice::ResourceError || nearlyFull(folder);
        text = fs::FileErrorText(file);
        if (text.isEmpty()) text = QStringLiteral("ファイルを書き込めません。");
    }
    QString said() const { return noRoom ? fs::NoRoomText(folder, -1, fs::freeBytes(folder)) : text; }
};

// The box of a PDF that could not be made: the file, why, and that an earlier
// file under the name is as it was.
QString pdfFailureText(const QString& name, const QString& target, const QString& why)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("PDFファイルを作成できません。");
    if (!name.isEmpty()) text += crlf + QStringLiteral("「") + QDir::toNativeSeparators(name) + QStringLiteral("」");
    if (!why.isEmpty()) text += crlf + crlf + why;
    if (!target.isEmpty() && QFileInfo(target).isFile())
        text += crlf + crlf + QStringLiteral("以前のファイルはそのまま残っています。");
    return text;
}

}  // namespace

struct Control::Output {
    // The PDF's own file, through which the writer writes: a write the disk refused
    // (a full disk) shows in its state, which the writer itself never tells.
    std::unique_ptr<QFile> file;
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QPrinter> printer;
    QString pdfPath;    // where the pages are written
    QString pdfTarget;  // the file they then replace (through a link at the name)
    QString pdfName;    // the name as the caller gave it
    QPainter painter;
    bool started = false;

    QPagedPaintDevice* device() const
    {
        if (pdf) return pdf.get();
        return printer.get();
    }
};

Control::Control() = default;
Control::~Control() { endOutput(false); }

void Control::setPrintToFile(const QString& path) { printToFile() = path; }

void Control::setInstalledPrinters(std::optional<QStringList> names) { installedPrinters() = std::move(names); }

void Control::setRecorder(std::vector<RecordedPage>* pages, Recording r)
{
    recorder() = pages;
    recording() = pages ? r : Recording::AlsoOutput;
}

void Control::reset()
{
    endOutput(false);
    device_ = 0;
    settings_ = PageSettings{};
    effectivePaper_ = QStringLiteral("A4");
    previewTarget_ = nullptr;
    pagesOut_ = 0;
}

bool Control::endOutput(bool finish)
{
    failure_.clear();
    if (!out_) return true;
    bool written = true;
    if (out_->painter.isActive()) {
        if (!finish && out_->printer) out_->printer->abort();
        written = out_->painter.end();
    }
    const bool pdf = out_->pdf != nullptr;
    const QString writtenAt = out_->pdfPath;
    const QString target = out_->pdfTarget;
    std::optional<WriteFailure> why;
    if (out_->file) {
        written = written && out_->file->flush() && out_->file->error() == QFileDevice::NoError;
        if (written) {
            out_->file->close();
            written = out_->file->error() == QFileDevice::NoError;
        }
        if (!written) why.emplace(*out_->file, writtenAt);
    }
    out_.reset();
    if (!pdf) return true;
    // A PDF that was not closed properly, or not written whole, is not left behind
    // and replaces nothing: an earlier file under the name stays as it was.
    if (!finish || !written) {
        fs::removeWrittenDown(writtenAt);
        if (why) failure_ = why->said();
        return !finish;
    }
    // An earlier file under the name goes to the trash first, as every replacement of
    // the user's files keeps what it replaces; where no trash takes it the caller
    // asked before the job began (fs::replacedOldFor gives Dropped).
    const fs::Replaced old = fs::replacedOldFor(target);
    errno = 0;
    if (fs::replaceFile(writtenAt, target, old)) return true;
    const int e = errno;
    const QString folder = QFileInfo(target).absolutePath();
    bool noRoom = e == ENOSPC;
#ifdef EDQUOT
    noRoom = noRoom || e == EDQUOT;  // a quota is room too; Windows has no such code
#endif
    if (noRoom || nearlyFull(folder)) failure_ = fs::NoRoomText(folder, -1, fs::freeBytes(folder));
    else if (old == fs::Replaced::ToTrash && QFileInfo::exists(target))
        failure_ = QStringLiteral("以前のファイルをごみ箱に移せませんでした。");
    else failure_ = QStringLiteral("ファイルを書き込めません。");
    return false;
}

void Control::startPrinterJob(const QString& documentName)
{
    endOutput(false);
    if (printToFile().isEmpty()) {
        const QStringList printers = installedPrinters() ? *installedPrinters() : QPrinterInfo::availablePrinterNames();
        if (printers.isEmpty())
            throw vb::Error(vb::err::DeviceUnavailable,
                            QStringLiteral("印刷を開始できません。\r\nプリンタがインストールされていません。"));
    }
    out_ = std::make_unique<Output>();
    out_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    out_->printer->setDocName(documentName);
    out_->printer->setFullPage(true);
    if (!printToFile().isEmpty()) {
        out_->printer->setOutputFormat(QPrinter::PdfFormat);
        out_->printer->setOutputFileName(printToFile());
    }
    pagesOut_ = 0;
}

void Control::endPrinterJob()
{
    if (out_ && out_->printer) endOutput(true);
}

void Control::openPdf(const QString& path)
{
    endOutput(false);
    // No name names no file; a file there that may not be written is not replaced.
    const QString target = path.isEmpty() ? QString() : fs::resolve(path);
    const QFileInfo there(target);
    QString why;
    if (target.isEmpty()) why = QStringLiteral("ファイル名がありません。");
    else if (there.isDir()) why = QStringLiteral("同じ名前のフォルダがあります。");
    else if (there.exists() && !there.isWritable())
        why = QStringLiteral("ファイルが読み取り専用のため、書き換えられません。");
    // A link at the name is written through: the pages go beside the file it names.
    const QString written = target.isEmpty() ? QString() : fs::writtenPath(target);
    const QString temporary = why.isEmpty() ? fs::makeTemporaryFor(written) : QString();
    auto file = std::make_unique<QFile>(temporary);
    if (why.isEmpty() && (temporary.isEmpty() || !file->open(QIODevice::WriteOnly | QIODevice::Truncate))) {
        const QString folder = QFileInfo(written).absolutePath();
        if (nearlyFull(folder)) why = fs::NoRoomText(folder, -1, fs::freeBytes(folder));
        else if (!QFileInfo(folder).isDir()) why = QStringLiteral("フォルダが見つかりません。");
        else why = QStringLiteral("フォルダにファイルを作成できません。");
        if (!temporary.isEmpty()) fs::removeWrittenDown(temporary);
    }
    if (!why.isEmpty())
        throw vb::Error(vb::err::PathFileAccess, pdfFailureText(path, there.isDir() ? QString() : target, why));
    out_ = std::make_unique<Output>();
    out_->file = std::move(file);
    out_->pdf = std::make_unique<QPdfWriter>(out_->file.get());
    out_->pdf->setResolution(600);
    out_->pdf->setCreator(QStringLiteral("kelst"));
    out_->pdfPath = temporary;
    out_->pdfTarget = written;
    out_->pdfName = path;
    pagesOut_ = 0;
}

void Control::closePdf()
{
    if (out_ && out_->pdf) {
        if (!out_->painter.isActive() && !(recorder() && recording() == Recording::PagesOnlyRecorded)) {
            // A job without pages still leaves a valid one-page file.
            out_->pdf->setPageLayout(layoutFor(effectivePaper_, settings_.orientation));
            out_->painter.begin(out_->pdf.get());
        }
        const QString name = out_->pdfName;
        const QString target = out_->pdfTarget;
        if (!endOutput(true)) throw vb::Error(vb::err::PathFileAccess, pdfFailureText(name, target, failure_));
    }
}

std::unique_ptr<Form> Control::loadForm(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) throw vb::Error(vb::err::FileNotFound, QStringLiteral("ファイルが見つかりません。") + path);
    const qint64 stamp = info.lastModified().toMSecsSinceEpoch();
    Cached& c = cache_[info.absoluteFilePath()];
    if (!c.form || c.stamp != stamp || c.size != info.size()) {
        c.form = Form::load(path);
        c.stamp = stamp;
        c.size = info.size();
    }
    auto form = std::make_unique<Form>(*c.form);
    setPaper(form->paper());
    settings_.orientation = form->orientation();
    return form;
}

void Control::setPaper(const QString& paper)
{
    settings_.paper = paper;
    int w = 0, h = 0;
    if (paperSize(paper, w, h)) effectivePaper_ = paper;
}

void paintOnDevice(QPainter& painter, double dotsPerInch, const Form& form, int zoom)
{
    painter.resetTransform();
    painter.scale(dotsPerInch / 2540.0, dotsPerInch / 2540.0);
    paintPage(painter, form, zoom);
}

void Control::putPage(const Form& form)
{
    if (recorded_ && recorder()) recorder()->push_back(RecordedPage{form, settings_});
    if (previewTarget_) {
        PreviewPage& page = *previewTarget_;
        // The preview page keeps the paper its preview control gave it.
        if (!page.picture) page.picture = std::make_shared<QPicture>();
        QPainter p(page.picture.get());
        paintPage(p, form, settings_.zoom);
        p.end();
        ++pagesOut_;
        return;
    }
    if (!out_) throw vb::Error(vb::err::InvalidProcedureCall, QStringLiteral("出力先が開かれていません。"));
    const double dpi = out_->pdf ? out_->pdf->resolution() : out_->printer->resolution();
    if (recorded_ && recorder() && recording() == Recording::PagesOnlyRecorded) {
        QPicture picture;
        QPainter p(&picture);
        paintOnDevice(p, dpi, form, settings_.zoom);
        p.end();
        ++pagesOut_;
        return;
    }
    QPagedPaintDevice* dev = out_->device();
    const QPageLayout layout = layoutFor(effectivePaper_, settings_.orientation);
    if (!out_->painter.isActive()) {
        dev->setPageLayout(layout);
        if (!out_->painter.begin(dev))
            throw vb::Error(vb::err::DeviceUnavailable, QStringLiteral("印刷を開始できません。"));
    } else {
        dev->setPageLayout(layout);
        dev->newPage();
    }
    paintOnDevice(out_->painter, dpi, form, settings_.zoom);
    ++pagesOut_;
}

}  // namespace report
