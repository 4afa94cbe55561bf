#include "platform/outside_headers.h"

#include "platform/report/control.h"

#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/report/render.h"
#include "platform/vb/error.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>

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

}  // namespace

struct Control::Output {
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
    if (!out_) return true;
    if (out_->painter.isActive()) {
        if (!finish && out_->printer) out_->printer->abort();
        out_->painter.end();
    }
    const bool pdf = out_->pdf != nullptr;
    const QString written = out_->pdfPath;
    const QString target = out_->pdfTarget;
    out_.reset();
    if (!pdf) return true;
    // A PDF that was not closed properly is not left behind half written.
    if (!finish) {
        fs::removeWrittenDown(written);
        return true;
    }
    // An earlier file under the name goes to the trash first, as every replacement of
    // the user's files keeps what it replaces; where no trash takes it the caller
    // asked before the job began (fs::replacedOldFor gives Dropped).
    return fs::replaceFile(written, target, fs::replacedOldFor(target));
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
    const bool refused = target.isEmpty() || there.isDir() || (there.exists() && !there.isWritable());
    // A link at the name is written through: the pages go beside the file it names.
    const QString temporary = refused ? QString() : fs::makeTemporaryFor(fs::writtenPath(target));
    if (temporary.isEmpty())
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("PDFファイルを作成できません。") + path);
    out_ = std::make_unique<Output>();
    out_->pdf = std::make_unique<QPdfWriter>(temporary);
    out_->pdf->setResolution(600);
    out_->pdf->setCreator(QStringLiteral("kelst"));
    out_->pdfPath = temporary;
    out_->pdfTarget = fs::writtenPath(target);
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
        if (!endOutput(true))
            throw vb::Error(vb::err::PathFileAccess, QStringLiteral("PDFファイルを作成できません。") + name);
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
