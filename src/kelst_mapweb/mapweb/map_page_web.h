#pragma once
// The map page shown in a web view, talking to the program through a web channel.
//
// The program's calls go to the page as a signal carrying the function's name and
// its arguments as JSON text; the page parses them and applies its own global
// function. The page reports back through the channel object "bridge": that it has
// loaded, the fields of Form1 (zoom, marker id and position), and the document's
// click and mouse-up after a marker event. Calls made before the page has loaded
// wait and go out in order once it has.

#include "map/map_page.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <utility>
#include <vector>

class QPrinter;
class QWebChannel;
class QWebEngineView;

namespace MduMap {

// The object the page sees as "bridge".
class PageBridge : public QObject {
    Q_OBJECT
public:
    explicit PageBridge(MapForm& form, QObject* parent = nullptr) : QObject(parent), form_(form) {}

    // Called by the page.
    Q_INVOKABLE void ready();
    Q_INVOKABLE void setForm(const QString& name, const QString& value);
    // A marker event: the page's form gets the id and the position and the event's
    // input of select_evt is ticked; then the document's click (SELECT_MARKER) or
    // mouse-up (MOVE_MARKER) is raised.
    Q_INVOKABLE void markerEvent(const QString& kind, const QString& id, const QString& latitude,
                                 const QString& longitude);
    // A click on the map away from the markers.
    Q_INVOKABLE void documentClick();
    Q_INVOKABLE void callFailed(const QString& function, const QString& message);
    // The page has run every call sent before the settle of that token.
    Q_INVOKABLE void settled(int token);
    // The place-name search panel asks for a place.
    Q_INVOKABLE void searchPlace(const QString& text);

signals:
    // To the page.
    void call(const QString& function, const QString& argumentsJson);
    void settle(int token);
    // To the program.
    void pageReady();
    void clicked();
    void mouseUp();
    void failed(const QString& function, const QString& message);
    void settledBack(int token);
    void searchRequested(const QString& text);

private:
    MapForm& form_;
};

class WebMapPage : public QObject, public MapPage {
    Q_OBJECT
public:
    // host: the program's functions the page calls (showModal for the print preview).
    WebMapPage(QWidget* parent, const PageHost& host);
    ~WebMapPage() override;

    bool Call(const QString& function, const QJsonArray& arguments, QString* error) override;
    // The calls go to the page in order and the page runs them in order: a settle sent
    // after them comes back once they have run, their refusals ahead of it.
    QStringList Settle() override;
    static constexpr int kSettleLimitMs = 15000;
    void Navigate(const QString& path) override;
    // The print preview of the page as shown; the preview and its print dialog paint
    // through PrintTo. False when the page could not be painted into it.
    bool PrintPreview(QWidget* owner) override;
    QWidget* View() override;

    // How long a print may take before it counts as failed, and how much longer a
    // late print is then awaited before the printer is given back.
    static constexpr int kPrintLimitMs = 60000;
    static constexpr int kPrintGraceMs = 30000;
    // The finest resolution the page is printed at (dots per inch): PrintTo sets a
    // printer set finer to it.
    static constexpr int kPrintDpi = 300;
    // Prints the page as it is shown into the printer and waits until the web engine
    // reports the outcome. False when the page has not loaded, when the engine reports
    // a failed print (a printer it cannot paint on, for one), when a print of this page
    // is still running, or when the time is up; a print that ends after its time
    // counts as failed, and no new print starts until it has ended.
    bool PrintTo(QPrinter& printer, int limitMs = kPrintLimitMs);

    // Calls the page refused since the last look.
    QStringList TakeFailures();

private:
    // Runs the work from the event loop, after the web engine's task that asked for it.
    void later(std::function<void()> work);
    // Sends a settle and waits (at most kSettleLimitMs) until the page answers it,
    // every call sent before it having run; false when no answer came in time.
    bool waitForPage();

    PageHost host_;
    QWebEngineView* view_;
    QWebChannel* channel_;
    PageBridge* bridge_;
    bool ready_ = false;
    // Counts the page's loads, so that the report of a load overtaken by the next
    // one is dropped.
    int loads_ = 0;
    // Calls went to the page since it last settled.
    bool unsettled_ = false;
    int settleToken_ = 0;
    // The engine holds a printer from print() until it reports printFinished.
    bool printing_ = false;
    std::vector<std::pair<QString, QString>> waiting_;
    QStringList failures_;
};

}  // namespace MduMap
