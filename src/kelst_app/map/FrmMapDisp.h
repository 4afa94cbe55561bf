#pragma once
// The map window ("OpenStreetMap地図表示"): the standard sites of the site-record
// window (one site, modeless, following that window) or of the ticked rows of the
// site list (modal, page by page) as markers on the local map page, beside the point
// list and the property grid of the chosen point.
//
// After every load of the page the drawing run geocodes the points without a
// position, hands the label settings to the page, writes the layer file of the
// standard sites and loads it. A marker the user drags is written into the site
// record at once and, for the site-record window, into its position fields.
//
// The event handlers share one busy flag: a handler that finds it set does not run
// now. Page loads, refreshes and closes that arrive meanwhile wait and run when the
// work under way has ended, so drawing runs never nest and a close never cuts a
// write-back short.

#include "common/lookup_helpers.h"
#include "map/map_page.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class MapPointList;
class MapPropertyGrid;
class QAction;
class QFrame;
class QLabel;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;

class FrmMapDisp : public QWidget, public DAV_EVI::MapDisplayWindow {
    Q_OBJECT
public:
    // How the window gets its map page (tests give a recording page).
    using PageFactory = std::function<std::unique_ptr<MduMap::MapPage>(QWidget* parent)>;
    static void SetPageFactory(PageFactory factory);
    // Makes DAV_EVI::ShowMapDisplay open this window.
    static void InstallLoader();
    // The registry's opener: (caller window name, reload flag) through
    // DAV_EVI::ShowMapDisplay with the loaded window of that name as caller.
    static void Open(QString callerName, int reload);

    explicit FrmMapDisp(QWidget* parent = nullptr);
    ~FrmMapDisp() override;

    // ---- DAV_EVI::MapDisplayWindow ----
    QWidget* widget() override { return this; }
    void Disp(QWidget* caller, std::int16_t lnJireiFlg, std::int16_t bModal) override;

    // ---- operations ----

    // Refills the list from the caller and shows the map again; while other work is
    // under way it waits for that work to end.
    Q_INVOKABLE void RefreshData();
    void ClearWindow();
    bool InitialiseWindow(QWidget* caller);
    // Copies the point's position back into the site-record window.
    bool PrepareClose();
    void ArrangeWindow();
    bool ArrangePropertyPanel();
    void ShowListPage(int page, bool forward);

    // The page-load step and the drawing run.
    bool fDocumentComplete(const QString& url);
    bool fTimerTimer();
    // One command by its tool ID; true when it went through or has no command.
    bool fssToolBarsToolClick(const QString& toolId);
    bool fMoveTodofuken(const QString& strAddress);
    bool fSaveXml();
    bool fPrint();

    // Marker events and the write-back.
    bool ProcessMarkerSelect();
    bool ProcessMarkerMove();
    bool HandleMarkerEvent(const QString& request);
    void CopyPositionToRecordWindow();
    bool ToggleFeatureDisplay(int row, int col, int buttonState);
    bool ToggleItemLabel(int row, int col, int buttonState);
    bool ShowPointProperties(int row);

    // The links to outside maps for the chosen point (ID_Google, ID_Kokudo).
    void OpenOutsideMapForPoint(bool makerPage);
    static void OpenOutsideMapSearch(const QString& query, const QString& address);
    static void OpenMakerMapPage(const QString& query, const QString& address);
    static QString MakerMapPageUrl(const QString& query, const QString& address);
    static void OpenMapSamplePage();
    static void OpenOsmLicencePage();

    // ---- the handlers of the window's events ----

    void OnDocumentComplete(const QString& url);
    void OnToolClick(const QString& toolId);
    void OnDocumentClick();
    void OnDocumentMouseUp();
    void OnListButtonClicked(int col, int row, int buttonDown);
    void OnPropertyButtonClicked(int col, int row, int buttonDown);
    void OnListLeaveRow(int newRow);
    void OnPanPressed(const QString& direction);
    void OnPanReleased();
    void OnPanTimer();
    void Command2_Click();
    void Command3_Click();

    // ---- state ----

    QString CallerName() const { return callerName_; }
    int PointsPerPage() const;
    int CurrentPage() const { return currentPage_; }
    bool Busy() const { return busy_; }
    QString PanDirection() const { return panDirection_; }
    MduMap::MapPage* Page() const { return page_.get(); }
    QAction* Tool(const QString& toolId) const;
    // The full path of Map/index.html in the application folder.
    static QString PagePath();

    // ---- controls ----

    QMenuBar* ssMenu = nullptr;
    std::array<QToolBar*, 4> ssToolBars{};
    QFrame* SSPanelTop = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* lblPage = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblMaxPage = nullptr;
    QLabel* DouleClickPanel = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblLoading = nullptr;  // over the map until its page has first loaded
    QSplitter* SSSplitterMain = nullptr;
    QWidget* SSPanel_Map = nullptr;
    QWidget* WebKokudo = nullptr;
    QPushButton* CmdUp = nullptr;
    QPushButton* CmdDown = nullptr;
    QPushButton* CmdLeft = nullptr;
    QPushButton* CmdRight = nullptr;
    QPushButton* CmdLeftUp = nullptr;
    QPushButton* CmdRightUp = nullptr;
    QPushButton* CmdLeftDown = nullptr;
    QPushButton* CmdRightDown = nullptr;
    MapPointList* SpdList = nullptr;
    QWidget* SSPanel1 = nullptr;
    MapPropertyGrid* SpdProp = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTools();
    void BuildPanes();
    QAction* AddTool(QToolBar* bar, const QString& id, const QString& caption, bool checkable = false);
    QAction* AddMenuTool(class QMenu* menu, const QString& id, const QString& caption, bool checkable = false);
    int ToolState(const QString& toolId) const;
    void SetToolState(const QString& toolId, int state);
    // Runs a handler under the busy flag; false when the flag was held (nothing ran).
    bool Guarded(const std::function<void()>& work);
    // Runs what waited for the busy flag: a page load, a refresh, a close.
    void RunWaiting();
    // The first view after the first page load, or the recentring a command asked for.
    void AfterPageRun();
    bool RecentreWithZoom(int row, int zoom);
    // The zoom the page left in Form1 after getMapScale.
    int SavedZoom();
    bool CentreOnSelectedPoint();
    bool MarkAll(int value);
    bool DeleteMarkedPoints();
    bool SettingsCommand();
    bool RedisplayCommand();
    void SendTileSource();
    void SetMessage(const QString& text);
    void SearchPlace(const QString& text);
    bool DrawingRun();

    std::unique_ptr<MduMap::MapPage> page_;
    std::map<QString, QAction*> tools_;
    QPointer<QWidget> caller_;
    QString callerName_;
    bool busy_ = false;
    bool firstLoad_ = true;
    int currentPage_ = 1;
    QString panDirection_;
    bool running_ = false;
    bool runAgain_ = false;
    std::optional<QString> waitingLoad_;
    bool waitingRefresh_ = false;
    bool waitingClose_ = false;
    bool closing_ = false;
    // What a command that reloaded the page asks of the run after the load:
    // the list row to choose and the zoom to keep.
    struct FollowUp {
        int row = 0;
        int zoom = 0;
        bool showRow = false;
    };
    std::optional<FollowUp> followUp_;
};
