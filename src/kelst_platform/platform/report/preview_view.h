#pragma once
// The preview surface: keeps the pages of a preview document as pictures, shows one
// (or two side by side) at a zoom or zoom mode, and prints a range of them.

#include "platform/report/control.h"

#include <QScrollArea>

#include <deque>

class QPagedPaintDevice;

namespace report {

class PreviewView : public QScrollArea {
    Q_OBJECT
public:
    // Zoom modes, numbered as the preview window's list.
    enum ZoomMode {
        ZoomPercent = 0,
        ZoomPageWidth = 1,
        ZoomTwoPages = 2,
        ZoomWholePage = 3,
        ZoomWidthAndPage = 4,
        ZoomStretchWidth = 5
    };
    static constexpr int kMinZoom = 25;
    static constexpr int kMaxZoom = 400;

    explicit PreviewView(QWidget* parent = nullptr);
    ~PreviewView() override;

    // Settings for the pages that follow: orientation 0 portrait, 1 landscape; paper
    // size 9 A4, 12 B4, 8 A3.
    void setOrientation(int o) { orientation_ = o; }
    int orientation() const { return orientation_; }
    void setPaperSize(int code) { paperSize_ = code; }
    int paperSize() const { return paperSize_; }
    void setPreview(bool on) { preview_ = on; }
    bool preview() const { return preview_; }

    // Document building.
    void startDoc();
    void newPage();
    void endDoc();
    bool docOpen() const { return docOpen_; }
    // The page being drawn (the last one); null without a document.
    PreviewPage* currentPageHandle();
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const PreviewPage& page(int number) const { return pages_.at(static_cast<size_t>(number - 1)); }

    // The page shown, from 1. Out-of-range values throw vb::Error 380.
    int previewPage() const { return shown_; }
    void setPreviewPage(int number);

    // Zoom in percent; out of kMinZoom…kMaxZoom throws vb::Error 380. Setting it
    // switches to ZoomPercent; in the fit modes it reads the zoom the fit gives.
    double zoom() const { return zoom_; }
    void setZoom(double percent);
    int zoomMode() const { return mode_; }
    void setZoomMode(int mode);

    // Prints pages from…to on the device; without one, on the default printer after
    // the print dialog. Returns false when cancelled or nothing was printed.
    bool printPages(int from, int to, QPagedPaintDevice* device = nullptr);

    // Renders one page at the given pixels per millimetre (for looking at pages).
    QImage renderPage(int number, double pixelsPerMm) const;

signals:
    void viewChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class Canvas;
    void relayout();
    double pageWidthPx(const PreviewPage& p, double zoom) const;

    std::deque<PreviewPage> pages_;  // stable addresses: the report control draws into the last one
    int orientation_ = 0;
    int paperSize_ = 9;
    bool preview_ = false;
    bool docOpen_ = false;
    int shown_ = 1;
    double zoom_ = 100;
    int mode_ = ZoomWholePage;
    Canvas* canvas_ = nullptr;
};

}  // namespace report
