/*
 * Records a document as a list of pages, each a QPicture with its own paper and orientation, and
 * replays them on screen, on a print device or into an image. startDoc empties the list and opens
 * the first page, newPage appends further ones, drawing goes into the last through
 * currentPageHandle, and endDoc closes the document. A change of shown page, zoom, mode or widget
 * size runs through relayout, which derives the fit zoom and sizes the canvas that paints from the
 * same state. Page measures are in 0.01 mm, and page numbers start at 1.
 */
#include "platform/outside_headers.h"

#include "platform/report/preview_view.h"

#include "platform/vb/error.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>

namespace report {

namespace {

QString paperName(int code)
{
    switch (code) {
    case 8: return QStringLiteral("A3");
    case 12: return QStringLiteral("B4");
    default: return QStringLiteral("A4");
    }
}

[[noreturn]] void badValue() { throw vb::Error(380, QStringLiteral("プロパティの値が不正です。")); }

QPageLayout layoutOf(const PreviewPage& p)
{
    QPageSize::PageSizeId id = QPageSize::A4;
    // Qt's plain B4 is the slightly smaller ISO sheet, so the JIS size is named explicitly.
    if (p.paper == u"B4") id = QPageSize::JisB4;
    else if (p.paper == u"A3") id = QPageSize::A3;
    return QPageLayout(QPageSize(id),
                       p.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Plays a page drawn in 0.01 mm units; the painter already maps those units to the
// device. Pictures replay scaled by the device's resolution over their own, which
// is undone here.
void playPage(QPainter& p, const PreviewPage& page)
{
    if (!page.picture) return;
    const QPaintDevice* dev = p.device();
    p.save();
    p.scale(double(page.picture->logicalDpiX()) / dev->logicalDpiX(),
            double(page.picture->logicalDpiY()) / dev->logicalDpiY());
    p.drawPicture(0, 0, *page.picture);
    p.restore();
}

}  // namespace

class PreviewView::Canvas : public QWidget {
public:
    explicit Canvas(PreviewView* view) : QWidget(view), view_(view) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::gray);
        if (view_->pages_.empty()) return;
        const int count = view_->mode_ == ZoomTwoPages ? 2 : 1;
        // Pixels per 0.01 mm at the current zoom: at 96 dpi and 100 percent about 0.0378, so an A4
        // width of 21000 takes about 794 pixels.
        const double scale = view_->logicalDpiX() / 25.4 / 100.0 * view_->zoom_ / 100.0;
        int x = 10;
        for (int i = 0; i < count; ++i) {
            const int n = view_->shown_ + i;
            // In two-page mode the last page stands alone when no page follows it.
            if (n > view_->pageCount()) break;
            const PreviewPage& pg = view_->page(n);
            const QRectF paper(x, 10, pg.width * scale, pg.height * scale);
            p.fillRect(paper, Qt::white);
            p.save();
            p.translate(paper.topLeft());
            p.scale(scale, scale);
            p.setClipRect(QRectF(0, 0, pg.width, pg.height));
            playPage(p, pg);
            p.restore();
            x += static_cast<int>(paper.width()) + 10;
        }
    }

private:
    PreviewView* view_;
};

PreviewView::PreviewView(QWidget* parent) : QScrollArea(parent)
{
    canvas_ = new Canvas(this);
    setWidget(canvas_);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
}

PreviewView::~PreviewView() = default;

// Adds the first page itself, so newPage is called only from the second page on. Clearing the list
// invalidates pointers taken earlier from currentPageHandle.
void PreviewView::startDoc()
{
    pages_.clear();
    docOpen_ = true;
    shown_ = 1;
    newPage();
}

// Paper and orientation are fixed here from the current settings; changing them later affects only
// pages added afterwards, so settings for page 1 must precede startDoc.
void PreviewView::newPage()
{
    PreviewPage p;
    p.paper = paperName(paperSize_);
    p.orientation = orientation_ == 1 ? Orientation::Landscape : Orientation::Portrait;
    int w = 21000, h = 29700;
    report::paperSize(p.paper, w, h);
    if (p.orientation == Orientation::Landscape) std::swap(w, h);
    p.width = w;
    p.height = h;
    p.picture = std::make_shared<QPicture>();
    pages_.push_back(std::move(p));
    docOpen_ = true;
}

void PreviewView::endDoc()
{
    docOpen_ = false;
    relayout();
}

PreviewPage* PreviewView::currentPageHandle() { return pages_.empty() ? nullptr : &pages_.back(); }

void PreviewView::setPreviewPage(int number)
{
    // Without pages the count is 0, so every number is rejected.
    if (number < 1 || number > pageCount()) badValue();
    shown_ = number;
    relayout();
}

void PreviewView::setZoom(double percent)
{
    if (percent < kMinZoom || percent > kMaxZoom) badValue();
    mode_ = ZoomPercent;
    zoom_ = percent;
    relayout();
}

void PreviewView::setZoomMode(int mode)
{
    if (mode < ZoomPercent || mode > ZoomStretchWidth) badValue();
    mode_ = mode;
    relayout();
}

double PreviewView::pageWidthPx(const PreviewPage& p, double zoom) const
{
    return p.width / 100.0 * logicalDpiX() / 25.4 * zoom / 100.0;
}

void PreviewView::relayout()
{
    if (!pages_.empty() && mode_ != ZoomPercent) {
        const PreviewPage& pg = page(std::min(shown_, pageCount()));
        // Leaves the 10 pixel border that the canvas paints on each side.
        const QSize area = viewport()->size() - QSize(20, 20);
        const double w100 = pageWidthPx(pg, 100);
        const double h100 = w100 * pg.height / pg.width;
        double z = zoom_;
        switch (mode_) {
        case ZoomPageWidth:
        case ZoomWidthAndPage:
        case ZoomStretchWidth: z = 100.0 * area.width() / w100; break;
        case ZoomTwoPages: z = 100.0 * std::min(area.width() / (2 * w100 + 10), area.height() / h100); break;
        // The tighter direction decides. For A4 portrait at 96 dpi, about 794 by 1123 pixels, an
        // area of 800 by 600 gives about 53 percent, set by the height.
        case ZoomWholePage: z = 100.0 * std::min(area.width() / w100, area.height() / h100); break;
        default: break;
        }
        // The fitted value replaces the stored zoom, so switching back to ZoomPercent through
        // setZoomMode keeps the last fit.
        zoom_ = std::clamp(z, double(kMinZoom), double(kMaxZoom));
    }
    int w = 20, h = 20;
    if (!pages_.empty()) {
        const PreviewPage& pg = page(std::min(shown_, pageCount()));
        const double pw = pageWidthPx(pg, zoom_);
        const int count = mode_ == ZoomTwoPages ? 2 : 1;
        // Two pages need three gaps of 10 pixels: left, between and right.
        w = static_cast<int>(pw * count) + 10 * (count + 1);
        h = static_cast<int>(pw * pg.height / pg.width) + 20;
    }
    canvas_->resize(w, h);
    canvas_->update();
    emit viewChanged();
}

void PreviewView::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    relayout();
}

bool PreviewView::printPages(int from, int to, QPagedPaintDevice* device)
{
    if (pages_.empty()) return false;
    // The range is trimmed to the existing pages: 0 to 99 on three pages prints 1 to 3.
    from = std::max(from, 1);
    to = std::min(to, pageCount());
    if (from > to) return false;
    // Declared before the painter so that it is destroyed after it.
    std::unique_ptr<QPrinter> printer;
    if (!device) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setFullPage(true);
        printer->setPageLayout(layoutOf(page(from)));
        QPrintDialog dialog(printer.get(), this);
        if (dialog.exec() != QDialog::Accepted) return false;
        device = printer.get();
    }
    QPainter p;
    for (int n = from; n <= to; ++n) {
        const PreviewPage& pg = page(n);
        // The layout has to be set before the page starts, through begin or newPage, so that pages
        // of mixed paper and orientation each get their own.
        device->setPageLayout(layoutOf(pg));
        if (n == from) {
            if (!p.begin(device)) return false;
        } else {
            device->newPage();
        }
        const double s = device->logicalDpiX() / 2540.0;
        // Scaling accumulates on the painter; without the reset the second page would be scaled by
        // s twice.
        p.resetTransform();
        p.scale(s, s);
        playPage(p, pg);
    }
    p.end();
    return true;
}

// A number outside the document makes page throw std::out_of_range. At 10 pixels per millimetre an
// A4 portrait page gives 2100 by 2970 pixels.
QImage PreviewView::renderPage(int number, double pixelsPerMm) const
{
    const PreviewPage& pg = page(number);
    const double s = pixelsPerMm / 100.0;
    QImage img(static_cast<int>(pg.width * s), static_cast<int>(pg.height * s), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, and the picture covers only what was drawn.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s, s);
    playPage(p, pg);
    p.end();
    return img;
}

}  // namespace report
