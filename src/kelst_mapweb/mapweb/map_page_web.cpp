#include "platform/outside_headers.h"

#include "mapweb/map_page_web.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <optional>

namespace MduMap {

namespace {

// The page runs only code that ships with it: scripts, style sheets and frames come
// from the page's folder or from the web engine's own resources. From the network
// it takes only pictures (the base-map tiles), and those over HTTPS.
class LocalCodeOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme().toLower();
        if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc") || scheme == QLatin1String("data"))
            return;
        const bool picture = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage;
        if (!(picture && scheme == QLatin1String("https"))) info.block(true);
    }
};

}  // namespace

// The page's reports arrive inside a task of the web engine, and the engine runs
// none of its other tasks until that one has returned: a handler that waited there
// for the page (a settle, a print) would wait for ever, and nothing of the page
// would be drawn meanwhile. So the window hears of them from the event loop, by a
// timer: a posted call could be delivered while the engine's task still runs.
void WebMapPage::later(std::function<void()> work) { QTimer::singleShot(1, this, std::move(work)); }

void PageBridge::ready() { emit pageReady(); }

void PageBridge::setForm(const QString& name, const QString& value)
{
    if (name == QLatin1String("boxZoom")) form_.boxZoom = value;
    else if (name == QLatin1String("boxID")) form_.boxID = value;
    else if (name == QLatin1String("boxLat")) form_.boxLat = value;
    else if (name == QLatin1String("boxLon")) form_.boxLon = value;
}

void PageBridge::markerEvent(const QString& kind, const QString& id, const QString& latitude, const QString& longitude)
{
    form_.boxID = id;
    form_.boxLat = latitude;
    form_.boxLon = longitude;
    for (SelectEvent& e : form_.select_evt)
        if (e.value == kind) e.checked = true;
    if (kind == QLatin1String("MOVE_MARKER")) emit mouseUp();
    else emit clicked();
}

void PageBridge::documentClick() { emit clicked(); }

void PageBridge::callFailed(const QString& function, const QString& message) { emit failed(function, message); }

void PageBridge::searchPlace(const QString& text) { emit searchRequested(text); }

void PageBridge::settled(int token) { emit settledBack(token); }

WebMapPage::WebMapPage(QWidget* parent, const PageHost& host)
    : QObject(parent), host_(host), view_(new QWebEngineView(parent)), channel_(new QWebChannel(this)),
      bridge_(new PageBridge(form_, this))
{
    auto* page = new QWebEnginePage(view_);
    page->setUrlRequestInterceptor(new LocalCodeOnly(page));
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    view_->setPage(page);
    channel_->registerObject(QStringLiteral("bridge"), bridge_);
    page->setWebChannel(channel_);

    connect(bridge_, &PageBridge::pageReady, this, [this] {
        ready_ = true;
        const auto waiting = std::exchange(waiting_, {});
        for (const auto& [function, arguments] : waiting) emit bridge_->call(function, arguments);
        unsettled_ = unsettled_ || !waiting.empty();
        const int load = loads_;
        const QString url = view_->url().toLocalFile();
        later([this, load, url] {
            // A page loaded anew meanwhile reports its own load.
            if (load == loads_ && events.documentComplete) events.documentComplete(url);
        });
    });
    connect(bridge_, &PageBridge::clicked, this, [this] {
        later([this] {
            if (events.click) events.click();
        });
    });
    connect(bridge_, &PageBridge::mouseUp, this, [this] {
        later([this] {
            if (events.mouseUp) events.mouseUp();
        });
    });
    connect(bridge_, &PageBridge::searchRequested, this, [this](const QString& text) {
        later([this, text] {
            if (events.search) events.search(text);
        });
    });
    connect(view_, &QWebEngineView::printFinished, this, [this] { printing_ = false; });
    connect(bridge_, &PageBridge::failed, this, [this](const QString& function, const QString& message) {
        failures_ << function + QStringLiteral(": ") + message;
    });
}

WebMapPage::~WebMapPage() = default;

bool WebMapPage::Call(const QString& function, const QJsonArray& arguments, QString* error)
{
    if (view_->url().isEmpty()) {
        if (error) *error = QStringLiteral("地図ページが読み込まれていません。(%1)").arg(function);
        return false;
    }
    const QString json = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    if (!ready_) {
        waiting_.emplace_back(function, json);
        return true;
    }
    emit bridge_->call(function, json);
    unsettled_ = true;
    return true;
}

bool WebMapPage::waitForPage()
{
    const int token = ++settleToken_;
    bool answered = false;
    QEventLoop wait;
    const auto back = connect(bridge_, &PageBridge::settledBack, &wait, [&](int t) {
        if (t != token) return;
        answered = true;
        wait.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
    emit bridge_->settle(token);
    limit.start(kSettleLimitMs);
    if (!answered) wait.exec();
    disconnect(back);
    if (answered) unsettled_ = false;
    return answered;
}

QStringList WebMapPage::Settle()
{
    if (ready_ && unsettled_ && !waitForPage()) failures_ << QStringLiteral("地図ページが応答しません。");
    return TakeFailures();
}

void WebMapPage::Navigate(const QString& path)
{
    ++loads_;
    ready_ = false;
    unsettled_ = false;
    waiting_.clear();
    view_->load(QUrl::fromLocalFile(path));
}

bool WebMapPage::PrintPreview(QWidget* owner)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, owner);
    bool painted = true;
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* target) {
        if (!PrintTo(*target)) painted = false;
    });
    host_.showModal(&preview);
    return painted;
}

bool WebMapPage::PrintTo(QPrinter& printer, int limitMs)
{
    // A blank view would print an empty sheet and call it done.
    if (!ready_ || printing_) return false;
    printing_ = true;
    // The map fills the printable area of the sheet, as CSS pixels (1/96 inch) of the
    // print layout; a little is kept back so that rounding never starts a second sheet.
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
    const auto cssPixels = [](double points) { return std::max(0.0, std::floor(points * 96.0 / 72.0) - 2.0); };
    emit bridge_->call(QStringLiteral("fitPrint"),
                       QString::fromUtf8(QJsonDocument(QJsonArray{cssPixels(area.width()), cssPixels(area.height())})
                                             .toJson(QJsonDocument::Compact)));
    unsettled_ = true;
    if (!waitForPage()) {
        printing_ = false;
        return false;
    }
    std::optional<bool> outcome;
    QEventLoop wait;
    const auto finished = connect(view_, &QWebEngineView::printFinished, &wait, [&](bool success) {
        outcome = success;
        wait.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
    // The engine paints each sheet as one image at the printer's resolution: at the
    // 1200 dpi of a fine printer an A4 sheet is an image of over half a gigabyte, which
    // takes seconds to make and to write and which a machine short of memory may not
    // give. The map is a screen image of tiles; 300 dpi prints it as sharp as the
    // screen shows it.
    if (printer.resolution() > kPrintDpi) printer.setResolution(kPrintDpi);
    view_->print(&printer);
    if (!outcome) {
        limit.start(std::max(limitMs, 0));
        wait.exec();
    }
    const bool inTime = outcome.has_value();
    if (!inTime) {
        // The engine paints into the printer until it reports, and it cannot be called
        // off: a stopped page hands its painter no data and crashes it. Give it a while
        // longer to report, so the printer is normally left alone once this returns.
        limit.start(kPrintGraceMs);
        wait.exec();
    }
    disconnect(finished);
    // Without a report the engine may still hold the printer: no further print starts
    // until it has reported (printing_ is cleared then).
    return inTime && *outcome;
}

QWidget* WebMapPage::View() { return view_; }

QStringList WebMapPage::TakeFailures() { return std::exchange(failures_, {}); }

}  // namespace MduMap

// The library's one entry point, which the map window resolves when it loads the
// library: a page in a web view inside parent, calling the program through host.
extern "C" Q_DECL_EXPORT MduMap::MapPage* kelst_make_web_map_page(QWidget* parent, const MduMap::PageHost* host)
{
    return new MduMap::WebMapPage(parent, *host);
}
