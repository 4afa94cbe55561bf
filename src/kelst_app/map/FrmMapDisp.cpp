#include "map/FrmMapDisp.h"

#include "common/app_folder.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "map/frmMapSetting.h"
#include "map/geocoding.h"
#include "map/MduMap.h"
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
#include "kit/kelst_shell_utilities.h"
#include "kit/work_windows.h"
#include "sites/kl_02.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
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
    QString error;
    auto page = MduMap::MakeWebMapPage(parent, &error);
    if (!page) ui::MsgBox(error, ui::vbExclamation | ui::vbOKOnly);
    return page;
}

FrmMapDisp::PageFactory& pageFactory()
{
    static FrmMapDisp::PageFactory factory = webPage;
    return factory;
}

// The zoom tools and their levels.
struct ZoomTool {
    const char16_t* id;
    const char16_t* caption;
    int level;
};
constexpr ZoomTool kZoomTools[] = {
    {u"ID_ﾚﾍﾞﾙ１", u"1/1700相当", 18}, {u"ID_ﾚﾍﾞﾙ２", u"1/3300相当", 17},  {u"ID_ﾚﾍﾞﾙ３", u"1/7000相当", 16},
    {u"ID_ﾚﾍﾞﾙ４", u"1/14000相当", 15}, {u"ID_ﾚﾍﾞﾙ５", u"1/27000相当", 14}, {u"ID_ﾚﾍﾞﾙ６", u"1/55000相当", 13},
};

struct StyleTool {
    const char16_t* id;
    const char16_t* caption;
    int kind;
};
constexpr StyleTool kStyleTools[] = {
    {u"ID_標準地図", u"標準地図", 0}, {u"ID_彩色地図", u"彩色地図", 1},
    {u"ID_モノトーン地図", u"モノトーン地図", 2}, {u"ID_白地図", u"白地図", 3}};

// The prefectures in the order of their codes, and the regions of the menu.
constexpr const char16_t* kPrefectures[47] = {
    u"北海道", u"青森県", u"岩手県", u"宮城県", u"秋田県", u"山形県", u"福島県", u"茨城県", u"栃木県", u"群馬県",
    u"埼玉県", u"千葉県", u"東京都", u"神奈川県", u"新潟県", u"富山県", u"石川県", u"福井県", u"山梨県", u"長野県",
    u"岐阜県", u"静岡県", u"愛知県", u"三重県", u"滋賀県", u"京都府", u"大阪府", u"兵庫県", u"奈良県", u"和歌山県",
    u"鳥取県", u"島根県", u"岡山県", u"広島県", u"山口県", u"徳島県", u"香川県", u"愛媛県", u"高知県", u"福岡県",
    u"佐賀県", u"長崎県", u"熊本県", u"大分県", u"宮崎県", u"鹿児島県", u"沖縄県"};
struct Region {
    const char16_t* name;
    int first, last;
};
constexpr Region kRegions[] = {{u"東北地方", 1, 7},  {u"関東地方", 8, 14}, {u"中部地方", 15, 23},
                               {u"近畿地方", 24, 30}, {u"中国地方", 31, 35}, {u"四国地方", 36, 39},
                               {u"九州地方", 40, 47}};

QString prefectureToolId(int code)
{
    return QStringLiteral("ID_%1.").arg(code, 2, 10, QLatin1Char('0')) + QString::fromUtf16(kPrefectures[code - 1]);
}

// The prefecture's name of a prefecture tool ("ID_13.東京都" → "東京都"); "" for
// another tool.
QString prefectureOfTool(const QString& toolId)
{
    static const QRegularExpression pattern(QStringLiteral("^ID_(\\d\\d)\\.(.+)$"));
    const auto m = pattern.match(toolId);
    if (!m.hasMatch()) return QString();
    const int code = m.captured(1).toInt();
    if (code < 1 || code > 47 || m.captured(2) != QString::fromUtf16(kPrefectures[code - 1])) return QString();
    return m.captured(2);
}

double numberOf(const QString& text) { return vb::CDbl(DAV_EVI::NullToNumber(vb::Variant(text))); }

}  // namespace

// ---- opening ----

void FrmMapDisp::SetPageFactory(PageFactory factory)
{
    pageFactory() = factory ? std::move(factory) : PageFactory(webPage);
}

void FrmMapDisp::InstallLoader()
{
    DAV_EVI::SetMapDisplayLoader([]() -> DAV_EVI::MapDisplayWindow* { return new FrmMapDisp; });
}

void FrmMapDisp::Open(QString callerName, int reload)
{
    QWidget* caller = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == callerName) {
            caller = w;
            break;
        }
    DAV_EVI::ShowMapDisplay(caller, 0, static_cast<std::int16_t>(reload));
}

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
    auto* bars = new QHBoxLayout;
    bars->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        ssToolBars[i] = new QToolBar(this);
        ssToolBars[i]->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bars->addWidget(ssToolBars[i]);
    }
    bars->addStretch();
    layout->addLayout(bars);
    BuildPanes();
    layout->addWidget(SSPanelTop);
    layout->addWidget(SSSplitterMain, 1);
    BuildTools();
}

FrmMapDisp::~FrmMapDisp() = default;

QString FrmMapDisp::PagePath() { return QDir(app::Folder()).filePath(QStringLiteral("Map/index.html")); }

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
    DouleClickPanel->setStyleSheet(QStringLiteral("QLabel { background: #FFFFC0; border: 1px solid #C0A000; padding: 2px 8px; }"));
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
    SSPanel_Map->installEventFilter(this);

    struct Pan {
        QPushButton** button;
        const char16_t* name;
        const char16_t* word;
    };
    const Pan pans[] = {{&CmdLeftUp, u"CmdLeftUp", u"左上"},     {&CmdUp, u"CmdUp", u"上"},
                        {&CmdRightUp, u"CmdRightUp", u"右上"},   {&CmdLeft, u"CmdLeft", u"左"},
                        {&CmdLeftDown, u"CmdLeftDown", u"左下"}, {&CmdDown, u"CmdDown", u"下"},
                        {&CmdRightDown, u"CmdRightDown", u"右下"}, {&CmdRight, u"CmdRight", u"右"}};
    for (const Pan& pan : pans) {
        auto* b = new QPushButton(SSPanel_Map);
        b->setObjectName(QString::fromUtf16(pan.name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #D8DCE4; border: 1px solid #A0A4AC; }"
                                        "QPushButton:pressed { background: #B0B8C8; }"));
        const QString word = QString::fromUtf16(pan.word);
        connect(b, &QPushButton::pressed, this, [this, word] { OnPanPressed(word); });
        connect(b, &QPushButton::released, this, [this] { OnPanReleased(); });
        *pan.button = b;
    }
    Timer2 = new QTimer(this);
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, [this] { OnPanTimer(); });

    // The web engine starts with the first map of the run, which takes a while: the
    // map's place says so until its page has loaded.
    lblLoading = new QLabel(QStringLiteral("地図を読み込んでいます・・・"), SSPanel_Map);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    lblLoading->setAlignment(Qt::AlignCenter);
    lblLoading->setAttribute(Qt::WA_TransparentForMouseEvents);
    const bool firstMap = !MduMap::WebMapPageLoaded();
    if (firstMap) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    page_ = pageFactory()(SSPanel_Map);
    if (firstMap) QGuiApplication::restoreOverrideCursor();
    if (!page_) lblLoading->hide();  // no map comes
    WebKokudo = page_ && page_->View() ? page_->View() : new QWidget(SSPanel_Map);
    WebKokudo->setParent(SSPanel_Map);
    WebKokudo->setObjectName(QStringLiteral("WebKokudo"));
    WebKokudo->raise();
    if (page_) {
        page_->events.documentComplete = [this](const QString& url) { OnDocumentComplete(url); };
        page_->events.click = [this] { OnDocumentClick(); };
        page_->events.mouseUp = [this] { OnDocumentMouseUp(); };
        page_->events.search = [this](const QString& text) { SearchPlace(text); };
    }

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
    connect(SpdList, &MapPointList::PageCountChanged, this,
            [this](int pages) { lblMaxPage->setText(QString::number(pages)); });
}

QAction* FrmMapDisp::AddTool(QToolBar* bar, const QString& id, const QString& caption, bool checkable)
{
    auto it = tools_.find(id);
    QAction* a = it != tools_.end() ? it->second : nullptr;
    if (!a) {
        a = new QAction(caption, this);
        a->setObjectName(id);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, id] { OnToolClick(id); });
        tools_[id] = a;
    }
    if (bar) bar->addAction(a);
    return a;
}

QAction* FrmMapDisp::AddMenuTool(QMenu* menu, const QString& id, const QString& caption, bool checkable)
{
    QAction* a = AddTool(nullptr, id, caption, checkable);
    menu->addAction(a);
    return a;
}

void FrmMapDisp::BuildTools()
{
    QToolBar* bar1 = ssToolBars[0];
    AddTool(bar1, QStringLiteral("ID_戻る"), QStringLiteral("戻る"));
    AddTool(bar1, QStringLiteral("ID_印刷"), QStringLiteral("印刷"));
    AddTool(bar1, QStringLiteral("ID_設定"), QStringLiteral("Map設定"));
    QToolBar* zoom = ssToolBars[1];
    AddTool(zoom, QStringLiteral("ID_全体表示"), QStringLiteral("全体表示"));
    for (const ZoomTool& z : kZoomTools)
        AddTool(zoom, QString::fromUtf16(z.id), QString::fromUtf16(z.caption), true);
    QToolBar* tools = ssToolBars[2];
    AddTool(tools, QStringLiteral("ID_距離計測"), QStringLiteral("距離計測"), true);
    AddTool(tools, QStringLiteral("ID_ポイント移動"), QStringLiteral("ポイント移動"), true);
    AddTool(tools, QStringLiteral("ID_選択地に移動"), QStringLiteral("選択地に移動"), true);
    QToolBar* links = ssToolBars[3];
    AddTool(links, QStringLiteral("ID_再表示"), QStringLiteral("再表示"));
    AddTool(links, QStringLiteral("ID_Google"), QStringLiteral("Google表示"));
    AddTool(links, QStringLiteral("ID_Kokudo"), QStringLiteral("地理院タイル"));
    AddTool(links, QStringLiteral("ID_ゼンリン地図"), QStringLiteral("ゼンリン地図"));

    QMenu* file = ssMenu->addMenu(QStringLiteral("ファイル(&F)"));
    AddMenuTool(file, QStringLiteral("ID_XML保存"), QStringLiteral("XML保存"));
    file->addAction(Tool(QStringLiteral("ID_印刷")));
    file->addSeparator();
    file->addAction(Tool(QStringLiteral("ID_戻る")));
    QMenu* edit = ssMenu->addMenu(QStringLiteral("編集(&E)"));
    AddMenuTool(edit, QStringLiteral("ID_全印On"), QStringLiteral("全印On"));
    AddMenuTool(edit, QStringLiteral("ID_全印Off"), QStringLiteral("全印Off"));
    AddMenuTool(edit, QStringLiteral("ID_ﾃﾞｰﾀ削除"), QStringLiteral("ﾃﾞｰﾀ削除"));
    QMenu* zoomMenu = ssMenu->addMenu(QStringLiteral("ｽﾞｰﾑ(&Z)"));
    AddMenuTool(zoomMenu, QStringLiteral("ID_日本全体"), QStringLiteral("日本全体"));
    zoomMenu->addAction(Tool(QStringLiteral("ID_全体表示")));
    for (const ZoomTool& z : kZoomTools) zoomMenu->addAction(Tool(QString::fromUtf16(z.id)));
    QMenu* styles = ssMenu->addMenu(QStringLiteral("地図選択(&M)"));
    for (const StyleTool& s : kStyleTools) AddMenuTool(styles, QString::fromUtf16(s.id), QString::fromUtf16(s.caption));
    QMenu* prefectures = ssMenu->addMenu(QStringLiteral("都道府県(&K)"));
    for (const Region& r : kRegions) {
        QMenu* region = prefectures->addMenu(QString::fromUtf16(r.name));
        for (int code = r.first; code <= r.last; ++code) {
            const QString name = QString::fromUtf16(kPrefectures[code - 1]);
            AddMenuTool(region, prefectureToolId(code), (code == 1 || code == 3 ? QStringLiteral(".") : QString()) + name);
        }
    }
    QMenu* view = ssMenu->addMenu(QStringLiteral("表示(&D)"));
    for (const QString& layer : MduMap::PointLayers())
        AddMenuTool(view, QStringLiteral("ID_") + layer, layer, true)->setChecked(true);
    view->addSeparator();
    AddMenuTool(view, QStringLiteral("ID_地名検索パネル"), QStringLiteral("地名検索パネル"), true);
    AddMenuTool(view, QStringLiteral("ID_作図パネル"), QStringLiteral("作図パネル"), true);
    QMenu* toolsMenu = ssMenu->addMenu(QStringLiteral("ﾂｰﾙ(&T)"));
    toolsMenu->addAction(Tool(QStringLiteral("ID_距離計測")));
    toolsMenu->addAction(Tool(QStringLiteral("ID_ポイント移動")));
    toolsMenu->addAction(Tool(QStringLiteral("ID_選択地に移動")));
    toolsMenu->addSeparator();
    toolsMenu->addAction(Tool(QStringLiteral("ID_再表示")));
    toolsMenu->addAction(Tool(QStringLiteral("ID_設定")));
    QMenu* help = ssMenu->addMenu(QStringLiteral("ヘルプ(&H)"));
    AddMenuTool(help, QStringLiteral("ID_OpenStreetMapについて"), QStringLiteral("OpenStreetMapについて"));
}

QAction* FrmMapDisp::Tool(const QString& toolId) const
{
    auto it = tools_.find(toolId);
    return it == tools_.end() ? nullptr : it->second;
}

int FrmMapDisp::ToolState(const QString& toolId) const
{
    QAction* a = Tool(toolId);
    return a && a->isCheckable() && a->isChecked() ? 1 : 0;
}

void FrmMapDisp::SetToolState(const QString& toolId, int state)
{
    if (QAction* a = Tool(toolId)) {
        if (!a->isCheckable()) return;
        const QSignalBlocker quiet(a);
        a->setChecked(state == 1);
    }
}

int FrmMapDisp::PointsPerPage() const { return SpdList->PageSize(); }

void FrmMapDisp::SetMessage(const QString& text) { lblMessage->setText(text); }

// ---- the window's life ----

void FrmMapDisp::Disp(QWidget* caller, std::int16_t, std::int16_t bModal)
{
    ClearWindow();
    InitialiseWindow(caller);
    if (bModal == -1) {
        ui::ShowModal(this);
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

bool FrmMapDisp::InitialiseWindow(QWidget* caller)
{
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
            callerName_ = caller ? caller->objectName() : QString();
            if (QAction* rental = Tool(QStringLiteral("ID_賃貸事例"))) rental->setEnabled(false);
            if (SpdList->FillPointList(callerName_)) {
                lblMaxPage->setText(QString::number(SpdList->PageCount()));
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
    busy_ = false;
    RunWaiting();
    return ok;
}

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
    if (busy_ || running_) {
        // Work is under way (a drawing run, a geocoding, a write-back): the window
        // closes when it has ended.
        waitingClose_ = true;
        event->ignore();
        return;
    }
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
    if (busy_ || running_) {
        waitingRefresh_ = true;
        return;
    }
    busy_ = true;
    try {
        SpdList->FillPointList(callerName_);
        lblMaxPage->setText(QString::number(SpdList->PageCount()));
        fssToolBarsToolClick(QStringLiteral("ID_再表示"));
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
    busy_ = false;
    RunWaiting();
}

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
        ZkGlobal::ShowFatalError(5, QString::fromLocal8Bit(e.what()));
    }
    busy_ = false;
    RunWaiting();
    return true;
}

void FrmMapDisp::RunWaiting()
{
    if (busy_ || running_) return;
    if (waitingClose_) {
        waitingClose_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    if (waitingLoad_) {
        const QString url = *std::exchange(waitingLoad_, std::nullopt);
        OnDocumentComplete(url);
        return;
    }
    if (waitingRefresh_) {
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
    const int corner = 1200 / kTwips, edge = 300 / kTwips;
    const auto place = [](QPushButton* b, int left, int top, int width, int height) {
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
    const int row = SpdList->ActiveRow();
    const QString layer = SpdList->MaxRows() > 0 && row > 0 ? SpdList->GetCellText(row, MapPointList::kColLayer) : QString();
    return SpdProp->ArrangePropertyPanel(SSPanel1->width(), SSPanel1->height(), layer);
}

// ---- paging ----

void FrmMapDisp::Command2_Click()
{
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

void FrmMapDisp::ShowListPage(int page, bool forward)
{
    if (callerName_ != QStringLiteral("kl_02_0")) return;
    const int first = SpdList->ShowListPage(page, forward);
    if (first < 1) return;
    if (!MduMap::GetMapScale(page_.get())) return;
    followUp_ = FollowUp{first, SavedZoom(), true};
    QCoreApplication::processEvents();
    if (page_) page_->Navigate(PagePath());
}

// ---- panning ----

void FrmMapDisp::OnPanPressed(const QString& direction)
{
    panDirection_ = direction;
    Timer2->start();
}

void FrmMapDisp::OnPanReleased() { Timer2->stop(); }

void FrmMapDisp::OnPanTimer()
{
    // A page that refuses the step would otherwise report it ten times a second.
    if (!MduMap::SetMove(page_.get(), panDirection_)) Timer2->stop();
}

// ---- page load and the drawing run ----

void FrmMapDisp::OnDocumentComplete(const QString& url)
{
    lblLoading->hide();
    if (busy_ || running_) {
        // Taken up as soon as the work under way has ended.
        waitingLoad_ = url;
        return;
    }
    Guarded([this, url] {
        if (fDocumentComplete(url)) AfterPageRun();
    });
}

bool FrmMapDisp::fDocumentComplete(const QString& url)
{
    const QString page = QDir::cleanPath(PagePath());
    if (QDir::cleanPath(url).compare(page, Qt::CaseInsensitive) != 0) return false;
    try {
        SendTileSource();
        return fTimerTimer();
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

void FrmMapDisp::SendTileSource() { MduMap::SetTileSource(page_.get(), MduMap::TileSourceSetting()); }

bool FrmMapDisp::fTimerTimer()
{
    if (running_) {
        // A redraw asked for during a run follows it; runs never nest.
        runAgain_ = true;
        return true;
    }
    running_ = true;
    bool ok = false;
    do {
        runAgain_ = false;
        ok = DrawingRun();
    } while (ok && runAgain_);
    running_ = false;
    return ok;
}

bool FrmMapDisp::DrawingRun()
{
    MduMap::MapPage* page = page_.get();
    DouleClickPanel->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetMessage(QStringLiteral("住所を緯度経度に変換中・・・"));
    bool ok = false;
    try {
        QCoreApplication::processEvents();
        if (MapPointGeocoder::fAddressToLatLon(*SpdList)) {
            QCoreApplication::processEvents();
            const MapFontProperty label = frmMapSetting::LabelProperty();
            const MapFontProperty line = frmMapSetting::LineProperty();
            ok = MduMap::SetLabelProperty(page, label.fontName, label.fontSize, label.bold, label.italic,
                                          label.strikethrough, label.underline,
                                          static_cast<std::uint32_t>(label.fontColor)) &&
                 MduMap::SetLineProperty(page, line.fontName, line.fontSize, line.bold, line.italic,
                                         line.strikethrough, line.underline, static_cast<std::uint32_t>(line.fontColor),
                                         static_cast<std::uint32_t>(line.lineColor));
            if (ok) {
                const QString folder = QDir(app::Folder()).filePath(QStringLiteral("Map/Xml"));
                QDir().mkpath(folder);
                for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                    QFile file(QDir(folder).filePath(name));
                    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
                    file.remove();
                }
                for (const QString& layer : MduMap::PointLayers())
                    if (ok) ok = MduMap::ClearLayer(page, layer);
                if (ok) ok = MduMap::ClearLayer(page, map_layers::kDistance) && MduMap::InitLayer(page);
            }
            if (ok && (callerName_ == QStringLiteral("kl_02") || callerName_ == QStringLiteral("kl_02_0"))) {
                SetMessage(map_layers::kTarget + QStringLiteral("を出力中・・・"));
                QString file;
                KmlLayerFile::fCreateXml(*SpdList, KmlLayerFile::WorkFolderText(), SpdList->MainKey(),
                                         map_layers::kTarget, QStringLiteral("./Image/対象地.png"), file, 0);
                if (!file.isEmpty()) ok = MduMap::LoadLayer(page, file, map_layers::kTarget, 1);
            }
            if (ok) {
                SetMessage(QStringLiteral("地図を表示中です・・・"));
                QCoreApplication::processEvents();
                ok = MduMap::AttachEventLayer(page, callerName_);
            }
            if (ok) {
                SetToolState(QStringLiteral("ID_選択地に移動"), 1);
                QCoreApplication::processEvents();
                ok = ShowPointProperties(1);
            }
            // The page runs the calls after they were handed over: the map is shown
            // only when none of them failed there (a layer that did not load, for one).
            if (ok) ok = MduMap::ReportPageFailures(page);
        }
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        ok = false;
    }
    QApplication::restoreOverrideCursor();
    if (ok) {
        SetMessage(QStringLiteral("表示しました。"));
        DouleClickPanel->setVisible(false);
    } else {
        SetMessage(QStringLiteral("エラーが発生したので処理を中断しました。再表示を押してください。"));
    }
    return ok;
}

void FrmMapDisp::AfterPageRun()
{
    if (followUp_) {
        const FollowUp f = *std::exchange(followUp_, std::nullopt);
        firstLoad_ = false;
        QCoreApplication::processEvents();
        if (f.row >= 1 && f.row <= SpdList->MaxRows()) {
            SpdList->SetCol(1);
            SpdList->SetRow(f.row);
            SpdList->Action(grid::kActionActiveCell);
        }
        if (!ShowPointProperties(f.row)) return;
        if (SpdList->MaxRows() > 0) RecentreWithZoom(SpdList->ActiveRow(), f.zoom);
        else MduMap::SetZoom(page_.get(), f.zoom);
        return;
    }
    if (!firstLoad_) return;
    fssToolBarsToolClick(QStringLiteral("ID_選択地に移動"));
    fssToolBarsToolClick(QStringLiteral("ID_ﾚﾍﾞﾙ３"));
    SetToolState(QStringLiteral("ID_ﾚﾍﾞﾙ３"), 1);
    firstLoad_ = false;
}

bool FrmMapDisp::RecentreWithZoom(int row, int zoom)
{
    MduMap::MapPage* page = page_.get();
    if (!MduMap::SetZoom(page, zoom == 17 ? 16 : 17)) return false;
    if (!MduMap::SetMapCenter(page, SpdList->GetCellText(row, MapPointList::kColLatitude),
                              SpdList->GetCellText(row, MapPointList::kColLongitude)))
        return false;
    return MduMap::SetZoom(page, zoom);
}

int FrmMapDisp::SavedZoom() { return page_ ? page_->Form().boxZoom.toInt() : 0; }

// ---- commands ----

void FrmMapDisp::OnToolClick(const QString& toolId)
{
    Guarded([this, toolId] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        fssToolBarsToolClick(toolId);
        QApplication::restoreOverrideCursor();
    });
}

bool FrmMapDisp::CentreOnSelectedPoint()
{
    const int row = SpdList->ActiveRow();
    return MduMap::SetMapCenter(page_.get(), SpdList->GetCellText(row, MapPointList::kColLatitude),
                                SpdList->GetCellText(row, MapPointList::kColLongitude));
}

bool FrmMapDisp::fssToolBarsToolClick(const QString& toolId)
{
    MduMap::MapPage* page = page_.get();
    const int state = ToolState(toolId);
    try {
        if (toolId == QStringLiteral("ID_XML保存")) return fSaveXml();
        if (toolId == QStringLiteral("ID_印刷")) return fPrint();
        if (toolId == QStringLiteral("ID_戻る")) {
            if (!PrepareClose()) return false;
            closing_ = true;
            QTimer::singleShot(0, this, [this] { close(); });
            return true;
        }
        if (toolId == QStringLiteral("ID_全印On")) return MarkAll(1);
        if (toolId == QStringLiteral("ID_全印Off")) return MarkAll(0);
        if (toolId == QStringLiteral("ID_ﾃﾞｰﾀ削除")) return DeleteMarkedPoints();
        if (toolId == QStringLiteral("ID_日本全体")) return MduMap::SetZoom(page, 6);
        if (toolId == QStringLiteral("ID_全体表示")) return MduMap::AllMarkerZoom(page, 0);
        for (const ZoomTool& z : kZoomTools) {
            if (toolId != QString::fromUtf16(z.id)) continue;
            for (const ZoomTool& other : kZoomTools)
                if (other.id != z.id) SetToolState(QString::fromUtf16(other.id), 0);
            if (!MduMap::SetZoom(page, z.level)) return false;
            return SpdList->MaxRows() > 0 ? CentreOnSelectedPoint() : true;
        }
        for (const StyleTool& s : kStyleTools)
            if (toolId == QString::fromUtf16(s.id)) return MduMap::ChangeMapStyle(page, s.kind);
        const QString prefecture = prefectureOfTool(toolId);
        if (!prefecture.isEmpty()) return fMoveTodofuken(prefecture);
        if (toolId == QStringLiteral("ID_地名検索パネル")) return MduMap::SetSearchBlock(page, state);
        if (toolId == QStringLiteral("ID_作図パネル")) return MduMap::SetSakuzuBlock(page, state);
        if (toolId == QStringLiteral("ID_対象地") || toolId == QStringLiteral("ID_取引事例")) {
            if (!MduMap::ClearLayer(page, map_layers::kDistance)) return false;
            return MduMap::DisplayLayer(page, toolId.mid(3), state);
        }
        if (toolId == QStringLiteral("ID_公示地") || toolId == QStringLiteral("ID_基準地") ||
            toolId == QStringLiteral("ID_賃貸事例"))
            return MduMap::DisplayLayer(page, toolId.mid(3), state);
        if (toolId == QStringLiteral("ID_距離計測")) {
            if (state == 1) {
                SetToolState(QStringLiteral("ID_ポイント移動"), 0);
                if (!MduMap::ChgLatLon(page, 0)) return false;
                SetMessage(QStringLiteral("地図上の任意の場所をクリックした箇所の距離を表示します。(計測が完了したら［距離計測］を押して確定してください)"));
                return MduMap::OpenMeasure(page);
            }
            SetMessage(QStringLiteral("距離計測を終了しました。"));
            return MduMap::CloseMeasure(page);
        }
        if (toolId == QStringLiteral("ID_ポイント移動")) {
            SetToolState(QStringLiteral("ID_距離計測"), 0);
            if (!MduMap::CloseMeasure(page)) return false;
            return MduMap::ChgLatLon(page, state);
        }
        if (toolId == QStringLiteral("ID_選択地に移動")) {
            if (SpdList->MaxRows() < 1) return true;
            if (!MduMap::SetZoom(page, 17)) return false;
            if (!CentreOnSelectedPoint()) return false;
            SetToolState(QStringLiteral("ID_ﾚﾍﾞﾙ２"), 0);
            return true;
        }
        if (toolId == QStringLiteral("ID_設定")) return SettingsCommand();
        if (toolId == QStringLiteral("ID_再表示")) return RedisplayCommand();
        if (toolId == QStringLiteral("ID_Google")) {
            OpenOutsideMapForPoint(false);
            return true;
        }
        if (toolId == QStringLiteral("ID_Kokudo")) {
            OpenOutsideMapForPoint(true);
            return true;
        }
        if (toolId == QStringLiteral("ID_ゼンリン地図")) {
            OpenMapSamplePage();
            return true;
        }
        if (toolId == QStringLiteral("ID_OpenStreetMapについて")) {
            OpenOsmLicencePage();
            return true;
        }
        return true;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

bool FrmMapDisp::MarkAll(int value)
{
    MduMap::MapPage* page = page_.get();
    for (int row = 1; row <= SpdList->MaxRows(); ++row) {
        if (!MduMap::DisplayFeature(page, SpdList->GetCellText(row, MapPointList::kColLayer), SpdList->PointKey(row),
                                    value))
            return false;
        SpdList->SetCellText(row, MapPointList::kColMark, vb::Variant(QString::number(value)));
    }
    return MduMap::RedrawPointLayers(page);
}

bool FrmMapDisp::DeleteMarkedPoints()
{
    if (ui::MsgBox(QStringLiteral("印にチェックされているデータを削除します。よろしいですか？"),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return true;
    MduMap::MapPage* page = page_.get();
    for (int row = SpdList->MaxRows(); row >= 1; --row) {
        if (SpdList->GetCellText(row, MapPointList::kColMark) != QStringLiteral("1")) continue;
        const QString layer = SpdList->GetCellText(row, MapPointList::kColLayer);
        const QString key = SpdList->PointKey(row);
        SpdList->DeleteGridRow(row);
        if (!MduMap::DeleteFeature(page, layer, key)) return false;
    }
    if (!MduMap::RedrawPointLayers(page)) return false;
    ShowPointProperties(SpdList->ActiveRow());
    return true;
}

bool FrmMapDisp::SettingsCommand()
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    int row = SpdList->ActiveRow();
    if (!MduMap::GetMapScale(page_.get())) return false;
    const int zoom = SavedZoom();
    frmMapSetting dialog(this);
    dialog.Disp(this);
    if (dialog.blnCancel) return true;
    MduMap::MapPage* page = page_.get();
    const MapFontProperty label = frmMapSetting::LabelProperty();
    const MapFontProperty line = frmMapSetting::LineProperty();
    if (!MduMap::SetLabelProperty(page, label.fontName, label.fontSize, label.bold, label.italic, label.strikethrough,
                                  label.underline, static_cast<std::uint32_t>(label.fontColor)) ||
        !MduMap::RefreshProperty(page) ||
        !MduMap::SetLineProperty(page, line.fontName, line.fontSize, line.bold, line.italic, line.strikethrough,
                                 line.underline, static_cast<std::uint32_t>(line.fontColor),
                                 static_cast<std::uint32_t>(line.lineColor)))
        return false;
    const double count = frmMapSetting::PointCountSetting();
    if (count != PointsPerPage()) {
        row = 1;
        SpdList->SetPageSize(frmMapSetting::PointsPerPage());
        currentPage_ = 1;
        lblPage->setText(QStringLiteral("1"));
        if (!SpdList->FillPointList(callerName_)) return false;
        lblMaxPage->setText(QString::number(SpdList->PageCount()));
        QCoreApplication::processEvents();
    }
    if (!fTimerTimer()) return false;
    QCoreApplication::processEvents();
    if (row >= 1) {
        SpdList->SetCol(1);
        SpdList->SetRow(row);
        SpdList->Action(grid::kActionActiveCell);
        if (!ShowPointProperties(row)) return false;
        return RecentreWithZoom(row, zoom);
    }
    return MduMap::SetZoom(page, zoom);
}

bool FrmMapDisp::RedisplayCommand()
{
    const int row = SpdList->ActiveRow();
    if (!MduMap::GetMapScale(page_.get())) return false;
    // The run follows the page's load; then the row is chosen and the zoom kept.
    followUp_ = FollowUp{row, SavedZoom(), true};
    if (page_) page_->Navigate(PagePath());
    return true;
}

bool FrmMapDisp::fMoveTodofuken(const QString& strAddress)
{
    QString latitude, longitude, status;
    if (!MduMap::GeocodeAddress(strAddress, latitude, longitude, status)) return false;
    if (status != QStringLiteral("OK")) return true;
    if (latitude.isEmpty() || longitude.isEmpty()) return true;
    return MduMap::SetMapCenter(page_.get(), latitude, longitude) && MduMap::SetZoom(page_.get(), 16);
}

void FrmMapDisp::SearchPlace(const QString& text)
{
    Guarded([this, text] {
        QString latitude, longitude, status;
        if (!MduMap::GeocodeAddress(text, latitude, longitude, status)) return;
        if (status == QStringLiteral("OK") && !latitude.isEmpty() && !longitude.isEmpty())
            MduMap::SetMapCenter(page_.get(), latitude, longitude);
    });
}

// ---- outside maps ----

void FrmMapDisp::OpenOutsideMapForPoint(bool makerPage)
{
    QString address, latitude, longitude;
    const int row = SpdList->ActiveRow();
    if (row > 0 && row <= SpdList->MaxRows()) {
        address = SpdList->GetCellText(row, MapPointList::kColPrefecture) +
                  SpdList->GetCellText(row, MapPointList::kColMunicipality) +
                  SpdList->GetCellText(row, MapPointList::kColAddress);
        latitude = SpdList->GetCellText(row, MapPointList::kColLatitude);
        longitude = SpdList->GetCellText(row, MapPointList::kColLongitude);
    }
    const QString lat = MduMap::EncodeUriComponent(latitude), lon = MduMap::EncodeUriComponent(longitude);
    if (!latitude.isEmpty() && !longitude.isEmpty()) {
        if (makerPage) OpenMakerMapPage(lat + QStringLiteral("&lon=") + lon, address);
        else OpenOutsideMapSearch(lat + QStringLiteral(",+") + lon, address);
    } else if (!address.isEmpty()) {
        if (makerPage) OpenMakerMapPage(QString(), address);
        else OpenOutsideMapSearch(QString(), address);
    }
}

void FrmMapDisp::OpenOutsideMapSearch(const QString& query, const QString& address)
{
    mduPointMap::OpenOutsideMapSearch(query, address);
}

QString FrmMapDisp::MakerMapPageUrl(const QString& query, const QString& address)
{
    const QString page = web_maps::SettingAddress(QStringLiteral("MakerMapUrl"));
    if (page.isEmpty()) return QString();
    const QString start = page + QStringLiteral("?lat=");
    if (!query.isEmpty()) return start + query;
    return start + MduMap::EncodeUriComponent(address) + QStringLiteral("&lr=lang_ja&um=1&ie=UTF-8&sa=N&tab=wl&z=20");
}

void FrmMapDisp::OpenMakerMapPage(const QString& query, const QString& address)
{
    const QString url = MakerMapPageUrl(query, address);
    if (!url.isEmpty()) kelst::OpenDocument(url);
}

void FrmMapDisp::OpenMapSamplePage()
{
    const QString url = web_maps::SettingAddress(QStringLiteral("SampleUrl"));
    if (!url.isEmpty()) kelst::OpenDocument(url);
}

void FrmMapDisp::OpenOsmLicencePage()
{
    const QString url =
        web_maps::SettingAddress(QStringLiteral("OsmLicenceUrl"), QStringLiteral("https://www.openstreetmap.org/copyright"));
    if (!url.isEmpty()) kelst::OpenDocument(url);
}

// ---- saved layers and print ----

bool FrmMapDisp::fSaveXml()
{
    try {
        const QString number = QStringLiteral("%1").arg(kelst::State().CurrentDataFileNumber, 4, 10, QLatin1Char('0'));
        ZkGlobal::CreateFolderTree(QDir(app::Folder()).filePath(QStringLiteral("Map/SaveXml/") + number));
        QString file;
        SetMessage(map_layers::kTarget + QStringLiteral("を出力中・・・"));
        if (!KmlLayerFile::fCreateXml(*SpdList, KmlLayerFile::SaveFolderText(), SpdList->MainKey(), map_layers::kTarget,
                                      QStringLiteral("./Image/対象地.png"), file, 0))
            return false;
        SetMessage(map_layers::kTransaction + QStringLiteral("を出力中・・・"));
        if (!KmlLayerFile::fCreateXml(*SpdList, KmlLayerFile::SaveFolderText(), SpdList->MainKey(),
                                      map_layers::kTransaction, QStringLiteral("./Image/取引.png"), file, 0))
            return false;
        SetMessage(QStringLiteral("保存しました。"));
        return true;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

bool FrmMapDisp::fPrint()
{
    if (!page_ || !page_->PrintPreview(this)) {
        ZkGlobal::ShowFatalError(91, QStringLiteral("地図ページを印刷できません。"));
        return false;
    }
    return true;
}

// ---- marker events ----

void FrmMapDisp::OnDocumentClick()
{
    Guarded([this] { ProcessMarkerSelect(); });
}

void FrmMapDisp::OnDocumentMouseUp()
{
    Guarded([this] { ProcessMarkerMove(); });
}

bool FrmMapDisp::ProcessMarkerSelect()
{
    if (!page_) return false;
    for (MduMap::SelectEvent& e : page_->Form().select_evt) {
        if (e.value != QStringLiteral("SELECT_MARKER")) continue;
        e.checked = false;
        if (!HandleMarkerEvent(QStringLiteral("SELECT_MARKER"))) return false;
    }
    return true;
}

bool FrmMapDisp::ProcessMarkerMove()
{
    if (!page_) return false;
    for (MduMap::SelectEvent& e : page_->Form().select_evt) {
        if (e.value != QStringLiteral("MOVE_MARKER") || !e.checked) continue;
        e.checked = false;
        if (!HandleMarkerEvent(QStringLiteral("MOVE_MARKER"))) return false;
    }
    return true;
}

bool FrmMapDisp::HandleMarkerEvent(const QString& request)
{
    try {
        MduMap::MapForm& form = page_->Form();
        const QString id = std::exchange(form.boxID, QString());
        QString latitude = std::exchange(form.boxLat, QString());
        QString longitude = std::exchange(form.boxLon, QString());
        for (int row = 1; row <= SpdList->MaxRows(); ++row) {
            if (vb::Trim(SpdList->PointKey(row)) != vb::Trim(id)) continue;
            SpdList->ClearSelection();
            SpdList->SetCol(1);
            SpdList->SetRow(row);
            SpdList->Action(grid::kActionActiveCell);
            if (request == QStringLiteral("SELECT_MARKER")) {
                if (!ShowPointProperties(row)) return false;
                CopyPositionToRecordWindow();
                return true;
            }
            if (request == QStringLiteral("MOVE_MARKER") && !latitude.isEmpty() && !longitude.isEmpty()) {
                // Ten decimals in double precision: about 0.01 mm on the ground.
                const auto round10 = [](const QString& text) {
                    const double value = vb::CDbl(vb::Variant(text));
                    return vb::CStr(vb::Variant(std::round(value * 1e10) / 1e10));
                };
                latitude = round10(latitude);
                longitude = round10(longitude);
                SpdList->SetCellText(row, MapPointList::kColLatitudeDms, vb::Variant(MduMap::DegreesToDmsText(latitude)));
                SpdList->SetCellText(row, MapPointList::kColLongitudeDms,
                                     vb::Variant(MduMap::DegreesToDmsText(longitude)));
                SpdList->SetCellText(row, MapPointList::kColLatitude, vb::Variant(latitude));
                SpdList->SetCellText(row, MapPointList::kColLongitude, vb::Variant(longitude));
                if (!ShowPointProperties(row)) return false;
                SpdList->WriteSitePosition(row);
                CopyPositionToRecordWindow();
                return true;
            }
            CopyPositionToRecordWindow();
            return true;
        }
        return true;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

void FrmMapDisp::CopyPositionToRecordWindow()
{
    if (callerName_ != QStringLiteral("kl_02")) return;
    // The point may be gone from the list, or still without a position: the record
    // window keeps what it has then.
    if (SpdList->MaxRows() < 1) return;
    const QString latitude = SpdList->GetCellText(1, MapPointList::kColLatitude);
    const QString longitude = SpdList->GetCellText(1, MapPointList::kColLongitude);
    if (latitude.trimmed().isEmpty() || longitude.trimmed().isEmpty()) return;
    kl_02* record = qobject_cast<kl_02*>(caller_.data());
    if (!record) record = kl_02::Loaded();
    if (!record) return;
    record->SetPosition(numberOf(latitude), numberOf(longitude), true);
}

void FrmMapDisp::OnListButtonClicked(int col, int row, int buttonDown)
{
    Guarded([=, this] { ToggleFeatureDisplay(row, col, buttonDown); });
}

void FrmMapDisp::OnPropertyButtonClicked(int col, int row, int buttonDown)
{
    Guarded([=, this] { ToggleItemLabel(row, col, buttonDown); });
}

void FrmMapDisp::OnListLeaveRow(int newRow)
{
    Guarded([this, newRow] {
        if (ShowPointProperties(newRow) && newRow > 0)
            MduMap::SetMapCenter(page_.get(), SpdList->GetCellText(newRow, MapPointList::kColLatitude),
                                 SpdList->GetCellText(newRow, MapPointList::kColLongitude));
    });
}

bool FrmMapDisp::ToggleFeatureDisplay(int row, int col, int buttonState)
{
    if (col != MapPointList::kColMark) return true;
    MduMap::MapPage* page = page_.get();
    if (!MduMap::DisplayFeature(page, SpdList->GetCellText(row, MapPointList::kColLayer), SpdList->PointKey(row),
                                buttonState))
        return false;
    return MduMap::RedrawPointLayers(page);
}

bool FrmMapDisp::ToggleItemLabel(int row, int col, int)
{
    const QString layer = SpdList->GetCellText(SpdList->ActiveRow(), MapPointList::kColLayer);
    if ((layer != map_layers::kTarget && layer != map_layers::kTransaction) || col != 1) return true;
    const QString key = SpdProp->ItemKey(row);
    const bool ticked = SpdProp->ItemTicked(row);
    MapPropertyGrid::StoreTick(layer, key, ticked);
    return MduMap::SetLabel(page_.get(), layer, key, ticked ? 1 : 0);
}

bool FrmMapDisp::ShowPointProperties(int row)
{
    MduMap::MapPage* page = page_.get();
    MapPropertyGrid::MarkerCalls calls;
    calls.activateMarker = [page](const QString& layer, const QString& key, bool active) {
        return active ? MduMap::ActivateMarker(page, layer, key) : MduMap::DeactivateMarker(page, layer, key);
    };
    calls.layerRedraw = [page](const QString& layer) { return MduMap::LayerRedraw(page, layer); };
    const bool ok = SpdProp->ShowPointProperties(*SpdList, row, calls);
    ArrangePropertyPanel();
    return ok;
}
