// The map window (OpenStreetMap地図表示), one class in three files:
//   FrmMapDisp.cpp           opening, the panes, the window's life, layout, paging and
//                            panning
//   FrmMapDisp_commands.cpp  the menus and toolbars with the commands they run, and the
//                            outside maps
//   FrmMapDisp_drawing.cpp   page load and the drawing run, saved layers and print, the
//                            marker and list events

#include "platform/outside_headers.h"

#include "map/FrmMapDisp.h"

#include "common/app_folder.h"
#include "common/form_utilities.h"
#include "common/geocoding.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "kit/kelst_shell_utilities.h"
#include "kit/work_windows.h"
#include "map/MduMap.h"
#include "map/frmMapSetting.h"
#include "map/kml_layer.h"
#include "map/map_point_list.h"
#include "map/map_property_grid.h"
#include "map/point_geocoding.h"
#include "map/web_maps.h"
#include "map/web_page_loader.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "sites/kl_02.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kTwips = 15;  // twips to a pixel

// The page in a web view, from the library loaded with the first map of the run; a
// library that cannot be loaded is told and the window shows no map.
std::unique_ptr<MduMap::MapPage> webPage(QWidget* parent)
{
    // A null page is an accepted outcome here: BuildPanes then puts an empty widget in the map's
    // place, so code that uses page_ must either test it or pass it to a function that takes a
    // null page.
    QString error;
    auto page = MduMap::MakeWebMapPage(parent, &error);
    if (!page) ui::MsgBox(error, ui::vbExclamation | ui::vbOKOnly);
    return page;
}

FrmMapDisp::PageFactory& pageFactory()
{
    // Made on the first call and returned by reference, so that SetPageFactory can replace it. A
    // replacement reaches only windows built afterwards, since BuildPanes asks for the page once
    // per window.
    static FrmMapDisp::PageFactory factory = webPage;
    return factory;
}

}  // namespace

// ---- opening ----

void FrmMapDisp::SetPageFactory(PageFactory factory)
{
    // An empty factory brings the web page back; stored as it is, it would make the call in
    // BuildPanes throw std::bad_function_call.
    pageFactory() = factory ? std::move(factory) : PageFactory(webPage);
}

void FrmMapDisp::InstallLoader()
{
    // The window is made without a parent, so no Qt parent deletes it. After a modal showing Disp
    // does that itself with deleteLater.
    DAV_EVI::SetMapDisplayLoader([]() -> DAV_EVI::MapDisplayWindow* { return new FrmMapDisp; });
}

// Looks the caller up by object name among the widgets of the application. With no match the
// caller stays null and the map is still asked for; with several, the first in allWidgets, whose
// order is not fixed, is taken.
void FrmMapDisp::Open(QString callerName, int reload)
{
    QWidget* caller = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == callerName) {
            caller = w;
            break;
        }
    // The flag is narrowed to 16 bits, so only values from -32768 to 32767 arrive unchanged.
    DAV_EVI::ShowMapDisplay(caller, 0, static_cast<std::int16_t>(reload));
}

// Builds the empty window; points and page come later through Disp. The order matters: BuildTools
// adds to the bars and the menu made here, and BuildPanes has to create the top panel and the
// splitter before they can go into the layout.
FrmMapDisp::FrmMapDisp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMapDisp"));
    setWindowTitle(QStringLiteral("OpenStreetMap地図表示"));
    resize(1366, 740);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ssMenu = new QMenuBar(this);
    layout->setMenuBar(ssMenu);
    // The four bars in two rows: on one row a screen 1366 wide holds them only with
    // their last buttons hidden behind "»".
    for (int row = 0; row < 2; ++row) {
        auto* bars = new QHBoxLayout;
        bars->setSpacing(0);
        // Row 0 takes bars 0 and 1, row 1 takes bars 2 and 3. BuildTools relies on these indexes
        // when it fills them.
        for (int i = 2 * row; i < 2 * row + 2; ++i) {
            ssToolBars[i] = new QToolBar(this);
            ssToolBars[i]->setToolButtonStyle(Qt::ToolButtonTextOnly);
            bars->addWidget(ssToolBars[i]);
        }
        bars->addStretch();
        layout->addLayout(bars);
    }
    BuildPanes();
    layout->addWidget(SSPanelTop);
    layout->addWidget(SSSplitterMain, 1);
    BuildTools();
}

FrmMapDisp::~FrmMapDisp() = default;

QString FrmMapDisp::PagePath()
{
    return QDir(app::Folder()).filePath(app::kMapFolderName + QStringLiteral("/index.html"));
}

// Creates the top panel, the map side with its pan buttons and page, and the list side, then
// connects their events. The handlers only call methods of the window, so nothing runs here beyond
// the building itself.
void FrmMapDisp::BuildPanes()
{
    SSPanelTop = new QFrame(this);
    SSPanelTop->setObjectName(QStringLiteral("SSPanelTop"));
    SSPanelTop->setFrameShape(QFrame::StyledPanel);
    auto* top = new QHBoxLayout(SSPanelTop);
    top->setContentsMargins(6, 2, 6, 2);
    Command3 = new QPushButton(QStringLiteral("◀ 前"), SSPanelTop);
    Command2 = new QPushButton(QStringLiteral("次 ▶"), SSPanelTop);
    lblPage = new QLabel(QStringLiteral("1"), SSPanelTop);
    Label1 = new QLabel(QStringLiteral("／"), SSPanelTop);
    lblMaxPage = new QLabel(QStringLiteral("1"), SSPanelTop);
    DouleClickPanel = new QLabel(QStringLiteral("ただ今、読込中・・・"), SSPanelTop);
    DouleClickPanel->setStyleSheet(
        QStringLiteral("QLabel { background: #FFFFC0; border: 1px solid #C0A000; padding: 2px 8px; }"));
    DouleClickPanel->setVisible(false);
    lblMessage = new QLabel(SSPanelTop);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    top->addWidget(Command3);
    top->addWidget(lblPage);
    top->addWidget(Label1);
    top->addWidget(lblMaxPage);
    top->addWidget(Command2);
    top->addSpacing(12);
    top->addWidget(DouleClickPanel);
    top->addSpacing(12);
    top->addWidget(lblMessage, 1);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    SSSplitterMain = new QSplitter(Qt::Horizontal, this);
    SSSplitterMain->setObjectName(QStringLiteral("SSSplitterMain"));
    SSPanel_Map = new QWidget(SSSplitterMain);
    SSPanel_Map->setObjectName(QStringLiteral("SSPanel_Map"));
    // Dragging the splitter resizes this panel but not the window, so resizeEvent alone would miss
    // it; eventFilter catches the panel's own resize.
    SSPanel_Map->installEventFilter(this);

    // Each entry holds the address of a member pointer, so the loop below can create the button
    // and store it in its member. The word is both the direction and the argument of OnPanPressed.
    struct Pan {
        QPushButton** button;
        const char16_t* name;
        const char16_t* word;
    };
    const Pan pans[] = {{&CmdLeftUp, u"CmdLeftUp", u"左上"},       {&CmdUp, u"CmdUp", u"上"},
                        {&CmdRightUp, u"CmdRightUp", u"右上"},     {&CmdLeft, u"CmdLeft", u"左"},
                        {&CmdLeftDown, u"CmdLeftDown", u"左下"},   {&CmdDown, u"CmdDown", u"下"},
                        {&CmdRightDown, u"CmdRightDown", u"右下"}, {&CmdRight, u"CmdRight", u"右"}};
    for (const Pan& pan : pans) {
        auto* b = new QPushButton(SSPanel_Map);
        b->setObjectName(QString::fromUtf16(pan.name));
        // Panning leaves the keyboard focus where it was, for example in the point list.
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: #D8DCE4; border: 1px solid #A0A4AC; }"
                           "QPushButton:pressed { background: #B0B8C8; }"));
        // Copied into the lambda as a string of its own, because the table entry is gone once
        // BuildPanes returns.
        const QString word = QString::fromUtf16(pan.word);
        connect(b, &QPushButton::pressed, this, [this, word] { OnPanPressed(word); });
        connect(b, &QPushButton::released, this, [this] { OnPanReleased(); });
        *pan.button = b;
    }
    Timer2 = new QTimer(this);
    // A held button moves the map ten times a second. The timer only starts in OnPanPressed, so
    // the first step comes 100 ms after the press.
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, [this] { OnPanTimer(); });

    // The web engine starts with the first map of the run, which takes a while: the
    // map's place says so until its page has loaded.
    lblLoading = new QLabel(QStringLiteral("地図を読み込んでいます・・・"), SSPanel_Map);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    lblLoading->setAlignment(Qt::AlignCenter);
    // The label lies over the map, so mouse events have to pass through it to what is below.
    lblLoading->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Asked before the factory runs, because making the page may itself load the library and
    // change the answer.
    const bool firstMap = !MduMap::WebMapPageLoaded();
    if (firstMap) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    page_ = pageFactory()(SSPanel_Map);
    if (firstMap) QGuiApplication::restoreOverrideCursor();
    if (!page_) lblLoading->hide();  // no map comes
    // With no page, or a page without a view, a plain widget is used, so the layout code can place
    // WebKokudo without asking whether there is a map.
    WebKokudo = page_ && page_->View() ? page_->View() : new QWidget(SSPanel_Map);
    WebKokudo->setParent(SSPanel_Map);
    WebKokudo->setObjectName(QStringLiteral("WebKokudo"));
    WebKokudo->raise();
    // The handlers are set before InitialiseWindow navigates for the first time; set later, they
    // could miss the end of that load.
    if (page_) {
        page_->events.documentComplete = [this](const QString& url) { OnDocumentComplete(url); };
        page_->events.click = [this] { OnDocumentClick(); };
        page_->events.mouseUp = [this] { OnDocumentMouseUp(); };
        page_->events.search = [this](const QString& text) { SearchPlace(text); };
    }

    // A child made with a splitter as parent joins it in order of creation: the map panel is index
    // 0 and this one index 1, and inside it the list is 0 and the property panel 1. The stretch
    // factors and sizes below depend on that order.
    auto* side = new QSplitter(Qt::Vertical, SSSplitterMain);
    SpdList = new MapPointList(side);
    SpdList->setObjectName(QStringLiteral("SpdList"));
    SSPanel1 = new QWidget(side);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->installEventFilter(this);
    SpdProp = new MapPropertyGrid(SSPanel1);
    SpdProp->setObjectName(QStringLiteral("SpdProp"));
    side->setStretchFactor(0, 2);
    side->setStretchFactor(1, 3);
    side->setSizes({240, 420});
    SSSplitterMain->setStretchFactor(0, 3);
    SSSplitterMain->setStretchFactor(1, 1);
    SSSplitterMain->setSizes({900, 460});
    connect(SSSplitterMain, &QSplitter::splitterMoved, this, [this] { ArrangeWindow(); });

    connect(SpdList, &grid::SpreadGrid::ButtonClicked, this,
            [this](int col, int row, int down) { OnListButtonClicked(col, row, down); });
    connect(SpdList, &grid::SpreadGrid::LeaveRow, this, [this](int, int newRow, bool&) { OnListLeaveRow(newRow); });
    connect(SpdProp, &grid::SpreadGrid::ButtonClicked, this,
            [this](int col, int row, int down) { OnPropertyButtonClicked(col, row, down); });
    // The label has to follow the list, since Command2_Click reads the last page number from its
    // text.
    connect(SpdList, &MapPointList::PageCountChanged, this,
            [this](int pages) { lblMaxPage->setText(QString::number(pages)); });
}

int FrmMapDisp::PointsPerPage() const { return SpdList->PageSize(); }

void FrmMapDisp::SetMessage(const QString& text) { lblMessage->setText(text); }

// ---- the window's life ----

void FrmMapDisp::Disp(QWidget* caller, std::int16_t, std::int16_t bModal)
{
    // The result of InitialiseWindow is not looked at: the window is shown even when the page file
    // is missing, after the message about it. Clearing comes first so that no rows of an earlier
    // showing remain.
    ClearWindow();
    InitialiseWindow(caller);
    // -1 is True in Visual Basic. Any other value, 1 included, opens the window modeless.
    if (bModal == -1) {
        ui::ShowModal(this);
        // The deletion waits for the event loop, so the object still exists while the calls that
        // led here return.
        deleteLater();
    } else {
        app::ShowOnItsOwn(this);
    }
}

void FrmMapDisp::ClearWindow()
{
    SpdList->SetMaxRows(0);
    SpdProp->SetMaxRows(0);
    SetMessage(QString());
    SpdList->SetMainKey(QString());
}

// Resets the paging and load state, fills the list from the caller and starts the page load. False
// means that the page file is missing, the list could not be filled or an error was told. The
// drawing is not finished on return: it follows when the page reports its load.
bool FrmMapDisp::InitialiseWindow(QWidget* caller)
{
    // Keeps the handlers that run through Guarded from acting on a half-filled list.
    busy_ = true;
    firstLoad_ = true;
    panDirection_.clear();
    currentPage_ = 1;
    lblPage->setText(QStringLiteral("1"));
    caller_ = caller;
    bool ok = false;
    try {
        SpdList->SetPageSize(frmMapSetting::PointsPerPage());
        MapPropertyGrid::EnsureTickFile();
        const QString page = PagePath();
        if (ZkGlobal::FileExists(page)) {
            // The name is kept as well as the widget, because RefreshData and the settings command
            // refill the list by name.
            callerName_ = caller ? caller->objectName() : QString();
            if (QAction* rental = Tool(QStringLiteral("ID_賃貸事例"))) rental->setEnabled(false);
            if (SpdList->FillPointList(callerName_)) {
                lblMaxPage->setText(QString::number(SpdList->PageCount()));
                // Released before the navigation, so that a load reported at once does not find
                // the flag set and have to wait.
                busy_ = false;
                if (page_) page_->Navigate(page);
                ok = true;
            }
        } else {
            ui::MsgBox(QDir::toNativeSeparators(page) + QStringLiteral("が存在しません！"),
                       ui::vbExclamation | ui::vbOKOnly);
        }
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
    // Also reached after a missing file, a failed fill or an error, where the flag is still set.
    // Without it the window would ignore commands and never close.
    busy_ = false;
    RunWaiting();
    return ok;
}

// False means the write-back failed and the error has been told. The command ID_戻る then leaves the
// window open, while closeEvent goes on closing.
bool FrmMapDisp::PrepareClose()
{
    try {
        CopyPositionToRecordWindow();
        return true;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

void FrmMapDisp::closeEvent(QCloseEvent* event)
{
    Timer2->stop();
    // The close is refused now and only noted; RunWaiting calls close() again once both flags are
    // clear.
    if (busy_ || running_) {
        // Work is under way (a drawing run, a geocoding, a write-back): the window
        // closes when it has ended.
        waitingClose_ = true;
        event->ignore();
        return;
    }
    // ID_戻る has already written the position back and set closing_ before it asks for the close,
    // so the write-back is not repeated here.
    if (!closing_) {
        busy_ = true;
        PrepareClose();
        busy_ = false;
    }
    closing_ = true;
    event->accept();
}

void FrmMapDisp::RefreshData()
{
    // One flag stands for any number of requests: three refreshes during a drawing run lead to one
    // afterwards.
    if (busy_ || running_) {
        waitingRefresh_ = true;
        return;
    }
    busy_ = true;
    try {
        SpdList->FillPointList(callerName_);
        lblMaxPage->setText(QString::number(SpdList->PageCount()));
        // Called directly and not through OnToolClick, because busy_ is set here and Guarded would
        // return without running the command.
        fssToolBarsToolClick(QStringLiteral("ID_再表示"));
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
    busy_ = false;
    RunWaiting();
}

// True says that the work was started, not that it succeeded, since errors are told and swallowed
// here. Work refused because of the flag is dropped; only page loads, refreshes and closes are
// kept for later.
bool FrmMapDisp::Guarded(const std::function<void()>& work)
{
    if (busy_) return false;
    busy_ = true;
    try {
        work();
        // What the page refused of the work's calls is told, not left unseen.
        MduMap::ReportPageFailures(page_.get());
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    } catch (const std::exception& e) {
        // Standard exceptions are stopped here too, because Qt does not support exceptions passing
        // out of an event handler into its event loop.
        ZkGlobal::ShowFatalError(5, QString::fromLocal8Bit(e.what()));
    }
    busy_ = false;
    RunWaiting();
    return true;
}

// Starts at most one waiting item, in the order close, load, refresh. A close comes first, as
// drawing for a window about to go would be wasted.
void FrmMapDisp::RunWaiting()
{
    if (busy_ || running_) return;
    if (waitingClose_) {
        waitingClose_ = false;
        // Runs from the event loop, after the handler that called RunWaiting has returned, so the
        // window does not close beneath it.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    if (waitingLoad_) {
        // Emptied before the call, so that a load arriving during the handler can be stored
        // without being lost.
        const QString url = *std::exchange(waitingLoad_, std::nullopt);
        OnDocumentComplete(url);
        return;
    }
    if (waitingRefresh_) {
        // Cleared first, because RefreshData sets it again if it has to wait. RefreshData ends
        // with RunWaiting itself, which picks up what came in meanwhile.
        waitingRefresh_ = false;
        RefreshData();
    }
}

// ---- layout ----

void FrmMapDisp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeWindow();
}

bool FrmMapDisp::eventFilter(QObject* watched, QEvent* event)
{
    // The property panel goes through Guarded, so its resize is skipped while work is under way.
    // The event is passed on in both cases.
    if (event->type() == QEvent::Resize) {
        if (watched == SSPanel_Map) ArrangeWindow();
        else if (watched == SSPanel1) Guarded([this] { ArrangePropertyPanel(); });
    }
    return QWidget::eventFilter(watched, event);
}

void FrmMapDisp::ArrangeWindow()
{
    if (!SSPanel_Map) return;
    // Twips of the layout, as pixels.
    const int W = SSPanel_Map->width();
    const int H = SSPanel_Map->height();
    // In pixels 1200 / 15 = 80 and 300 / 15 = 20. A panel of 900 by 600 gives CmdUp 740 by 20 at
    // the top, and a map of 860 by 560 that starts at 20, 20.
    const int corner = 1200 / kTwips, edge = 300 / kTwips;
    const auto place = [](QPushButton* b, int left, int top, int width, int height) {
        // Below 160 pixels the panel leaves no room between two corners, and W - 2 * corner turns
        // negative.
        if (width < 0 || height < 0) return;  // too small a panel: that button stays
        b->setGeometry(left, top, width, height);
    };
    place(CmdLeftUp, 0, 0, corner, corner);
    place(CmdUp, corner, 0, W - 2 * corner, edge);
    place(CmdRightUp, CmdLeftUp->width() + CmdUp->width(), 0, corner, corner);
    place(CmdLeft, 0, corner, edge, H - 2 * corner);
    place(CmdLeftDown, 0, H - corner, corner, corner);
    place(CmdDown, corner, H - edge, W - 2 * corner, edge);
    place(CmdRightDown, W - corner, H - corner, corner, corner);
    place(CmdRight, W - edge, corner, edge, H - 2 * corner);
    WebKokudo->setGeometry(edge, edge, std::max(0, W - 2 * edge), std::max(0, H - 2 * edge));
    // The 80 pixel corner buttons reach under the map, which begins 20 pixels in. With the map on
    // top, only their L-shaped outer edge shows and takes clicks.
    WebKokudo->raise();
    if (lblLoading) {
        lblLoading->setGeometry(WebKokudo->geometry());
        lblLoading->raise();
    }
    ArrangePropertyPanel();
}

bool FrmMapDisp::ArrangePropertyPanel()
{
    if (!SSPanel1 || !SpdProp) return false;
    SpdProp->setGeometry(0, 0, SSPanel1->width(), SSPanel1->height());
    // The layer of the active row is passed on for the arrangement; with an empty list or no
    // active row it is an empty string.
    const int row = SpdList->ActiveRow();
    const QString layer =
        SpdList->MaxRows() > 0 && row > 0 ? SpdList->GetCellText(row, MapPointList::kColLayer) : QString();
    return SpdProp->ArrangePropertyPanel(SSPanel1->width(), SSPanel1->height(), layer);
}

// ---- paging ----

void FrmMapDisp::Command2_Click()
{
    // The limit is the number shown in the label: with "3" there, page 2 moves to 3 and page 3
    // stays. Text that is no number counts as 0 and stops the paging.
    if (lblMaxPage->text().toInt() > currentPage_) {
        ++currentPage_;
        lblPage->setText(QString::number(currentPage_));
        ShowListPage(currentPage_, true);
    }
}

void FrmMapDisp::Command3_Click()
{
    if (currentPage_ >= 2) {
        --currentPage_;
        lblPage->setText(QString::number(currentPage_));
        ShowListPage(currentPage_, false);
    }
}

// Shows another page of the site list by reloading the map page. Nothing is drawn here: the row
// and zoom are left in followUp_ for the run after the load.
void FrmMapDisp::ShowListPage(int page, bool forward)
{
    // Only the site list kl_02_0 is shown page by page.
    if (callerName_ != QStringLiteral("kl_02_0")) return;
    const int first = SpdList->ShowListPage(page, forward);
    if (first < 1) return;
    // Has to come before SavedZoom, which reads the value this call makes the page leave behind.
    // If the page does not answer, it is not reloaded.
    if (!MduMap::GetMapScale(page_.get())) return;
    followUp_ = FollowUp{first, SavedZoom(), true};
    // Lets the list repaint before the page load starts. Other pending events run here as well.
    QCoreApplication::processEvents();
    if (page_) page_->Navigate(PagePath());
}

// ---- panning ----

void FrmMapDisp::OnPanPressed(const QString& direction)
{
    // Read again at each tick, so the direction has to be set before the timer starts.
    panDirection_ = direction;
    Timer2->start();
}

void FrmMapDisp::OnPanReleased() { Timer2->stop(); }

void FrmMapDisp::OnPanTimer()
{
    // A page that refuses the step would otherwise report it ten times a second.
    if (!MduMap::SetMove(page_.get(), panDirection_)) Timer2->stop();
}
