/*
 * Builds the main menu of the open data file: three tabs of command buttons and a set of menus,
 * where each command opens a work window by name. Form_Activate reads the title record into the
 * shared runtime state and sends the user to title entry while no prefecture code is stored. Most
 * buttons start their window and then unload the menu, and handingOver_ tells Form_Unload that
 * another window has taken over. When it is 0, unloading deletes the work files and returns to the
 * data-file list. One menu is registered at a time, and Open brings it forward instead of building
 * a second.
 */
#include "platform/outside_headers.h"

#include "shell/kl_main.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/form_utilities.h"
#include "common/geocoding.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/kelst_shell_utilities.h"
#include "kit/work_windows.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "shell/MDI.h"
#include "shell/kelst_work_files.h"
#include "shell/kl_file.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Returns a reference to the pointer so that the constructor, destructor and Form_Unload can set
// and clear the one registered menu through the same function.
kl_main*& loadedMenu()
{
    static kl_main* menu = nullptr;
    return menu;
}

// 20000 × 15000 twips.
constexpr int kBodyWidth = 1333;
// Both sizes divide the twips by 15: 20000 / 15 gives 1333 and 15000 / 15 gives 1000. They only
// hold until the constructor has measured the finished pages and resized the body.
constexpr int kBodyHeight = 1000;
constexpr std::uint32_t kHighlight = 0x0016B5EF;

// Worked out afresh on each call, so the path follows whichever data file is current at that
// moment.
QString titlePath() { return kelst::TitleFilePath(kelst::CurrentDataFileFolder()); }

// The colour carries red in its lowest byte: 0x0016B5EF gives red 239, green 181, blue 22. The
// value 0xFFFFFFFF means no background rule at all, which leaves the button's normal face.
QString colorSheet(std::uint32_t bgr, bool bold)
{
    QString sheet = QStringLiteral("QPushButton { color: black; text-align: left; padding: 6px 12px;");
    if (bgr != 0xFFFFFFFF) {
        const int r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
        sheet += QStringLiteral("background: rgb(%1,%2,%3);").arg(r).arg(g).arg(b);
    }
    if (bold) sheet += QStringLiteral("font-weight: bold;");
    // A command whose window is not in the program yet reads as unavailable.
    return sheet + QStringLiteral(" } QPushButton:disabled { color: #a0a0a0; }");
}

// One menu command. The index is its identity in SSCommand1, LastMenuIndex and the click handler;
// an empty window text marks a command that opens no work window.
struct ButtonInfo {
    int index;
    const char16_t* caption;
    const char16_t* window;
};

// Rows are found by their index field and not by position, so they may stand in any order, but an
// index must not occur twice because the first match wins. BuildPages uses the row of each button
// it lays out without a null check, so a button needs its row here first.
const ButtonInfo kButtonInfo[] = {
    {0, u"表 題 入 力", u"kl_01"},
    {1, u"標準宅地調書", u"kl_02"},
    {2, u"メモ価格入力", u"kl_03"},
    {3, u"前回～時点修正率推移表", u"kl_04"},
    {4, u"データ授受", u"kl_fd_2027"},
    // The earlier exchange window, which no other command opens, beside the current one.
    {17, u"データ授受【旧形式】", u"kl_fd"},
    {5, u"用途別  変 動 率 表", u"kl_05"},
    {6, u"用途別　価格・変動率順位表", u"kl_06"},
    {7, u"最高・最低価格順位表", u"kl_07"},
    {8, u"標 準 地 群 調 書", u"kl_08"},
    {9, u"ブロック別順位表", u"kl_072"},
    {10, u"項目別  価格・変動率順位表", u"kl_10"},
    {11, u"基準宅地・大代表・代表一覧表", u"kl_09"},
    {12, u"県集計ファイル作成", u"kl_Ken_01"},
    {13, u"集計データ一覧", u"kl_Ken_02"},
    {14, u"市町村境界の価格調整", u"kl_Ken_03"},
    {15, u"ＣＳＶデータ作成", u"Kl_MakeData"},
    // The upload window, which no other command opens, beside the data creation.
    {20, u"ファイルアップロード", u"Kl_Upload"},
    {16, u"地図閲覧サイト起動", u""},
    {18, u"外部CSVデータ取込", u"FrmCsvImp"},
    {19, u"外部CSVデータ出力", u"FrmCsvExp"},
};

// Gives nullptr for an index without a row; SSCommand1_Click relies on that to ignore unknown
// commands.
const ButtonInfo* infoOf(int index)
{
    for (const ButtonInfo& b : kButtonInfo)
        if (b.index == index) return &b;
    return nullptr;
}

QString makerIniValue(const QString& key)
{
    return ZkGlobal::ReadIniString(QStringLiteral("Maker"), key, kelst::SystemSettingsFilePath(app::Folder()));
}

// Opens the title database at path and hands its one record (row number 1) to read;
// a database that does not open or holds no such record reads nothing, and a
// failure while reading is shown. False when the file could not be read (it was said).
template <class Read>
bool readTitleRecord(const QString& path, Read read)
{
    // The order matters: Seek needs a table-type recordset with its index already chosen, and the
    // fields may be read only after NoMatch has ruled out a missing record.
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (!rs->NoMatch()) read(static_cast<const jet::Recordset&>(*rs));
    });
}

}  // namespace

namespace kelst {

// Returns -1 when the title holds a year above 0, otherwise 0, and has then already told the user
// why. On the way it fills the title year, its text and the appraiser number in the shared state,
// which SSCommand1_Click reads straight afterwards.
std::int16_t CheckTitleEntered()
{
    RuntimeState& state = State();
    // Cleared before anything can fail, so that an early return does not leave the values of a
    // previously opened data file in the state.
    state.TitleYear = 0;
    state.TitleYearText.clear();
    state.TitleAppraiserNo = 0;
    const QString path = titlePath();
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("表題入力を入力してください。"), ui::vbOKOnly);
        return 0;
    }
    // These stay at 0 when the database holds no title record, so that case ends in the same
    // message as an empty year.
    std::int32_t eraCode = 0, year = 0;
    QString eraName;
    const bool read = readTitleRecord(path, [&](const jet::Recordset& rs) {
        eraCode = vb::CLng(DAV_EVI::NullToNumber(rs.Value(QStringLiteral("価格時点№"))));
        eraName = DAV_EVI::NullToEmpty(rs.Value(QStringLiteral("価格時点"))).toText();
        year = vb::CLng(DAV_EVI::NullToNumber(rs.Value(QStringLiteral("価格年"))));
        state.TitleAppraiserNo = vb::CLng(DAV_EVI::NullToNumber(rs.Value(QStringLiteral("担当不動産鑑定士№"))));
    });
    if (year > 0) {
        // The stored era number acts as an offset to the year within the era: a number of 2018
        // with year 7 would give 2025, while the text is the era name followed by 7.
        state.TitleYear = year + eraCode;
        state.TitleYearText = eraName + QString::number(year);
        return -1;
    }
    // A title file that could not be read was said; its year is not missing.
    if (!read) return 0;
    ui::MsgBox(QStringLiteral("表題入力の基準年度を入力してください。"), ui::vbOKOnly);
    return 0;
}

}  // namespace kelst

// Builds the widgets only; reading the title and choosing the tab wait for Form_Activate. The
// pages must be filled before the body is measured, and the body must have its final size before
// the inner widget is adjusted.
kl_main::kl_main(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_main"));
    setWindowTitle(QStringLiteral("メインメニュー"));
    // Closing also destroys the object, but Qt defers the deletion to the event loop, so code
    // still running in a member after Unload works on a live object.
    setAttribute(Qt::WA_DeleteOnClose);
    loadedMenu() = this;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbars();

    SSPanelTop = new QFrame(this);
    SSPanelTop->setObjectName(QStringLiteral("SSPanelTop"));
    SSPanelTop->setStyleSheet(QStringLiteral("#SSPanelTop { background: #1c3f7a; } QLabel { color: white; }"));
    auto* top = new QGridLayout(SSPanelTop);
    auto* LabelTitle = new QLabel(QStringLiteral("カルネアン　メインメニュー"), SSPanelTop);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle_0"));
    QFont tf = LabelTitle->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    tf.setBold(true);
    LabelTitle->setFont(tf);
    top->addWidget(LabelTitle, 0, 0, 2, 1);
    for (int i = 0; i < 2; ++i) {
        SSPTitle[i] = new QLabel(SSPanelTop);
        SSPTitle[i]->setObjectName(QStringLiteral("SSPTitle_%1").arg(i));
        QFont f = SSPTitle[i]->font();
        f.setPointSizeF(f.pointSizeF() * 1.2);
        SSPTitle[i]->setFont(f);
        top->addWidget(SSPTitle[i], i, 1);
    }
    top->setColumnStretch(1, 1);
    layout->addWidget(SSPanelTop);

    SSScroll1 = new QScrollArea(this);
    SSScroll1->setObjectName(QStringLiteral("SSScroll1"));
    auto* inner = new QWidget;
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    SSPanelLeft = new QFrame(inner);
    SSPanelLeft->setObjectName(QStringLiteral("SSPanelLeft"));
    SSPanelLeft->setFixedWidth(170);
    auto* left = new QVBoxLayout(SSPanelLeft);
    static const char16_t* tabs[3] = {u"データ入力", u"価格分析 (県)", u"ＺｋＭａｐ"};
    for (int t = 0; t < 3; ++t) {
        ssCmdMenu[t] = new QPushButton(QString::fromUtf16(tabs[t]), SSPanelLeft);
        ssCmdMenu[t]->setObjectName(QStringLiteral("ssCmdMenu_%1").arg(t));
        ssCmdMenu[t]->setMinimumHeight(48);
        connect(ssCmdMenu[t], &QPushButton::clicked, this, [this, t] { ssCmdMenu_Click(t); });
        left->addWidget(ssCmdMenu[t]);
    }
    left->addStretch();
    SSPanelBody = new QFrame(inner);
    SSPanelBody->setObjectName(QStringLiteral("SSPanelBody"));
    SSPanelBody->setFixedSize(kBodyWidth, kBodyHeight);
    innerLayout->addWidget(SSPanelLeft);
    innerLayout->addWidget(SSPanelBody);
    innerLayout->addStretch();
    SSScroll1->setWidget(inner);
    // The inner widget keeps its own size instead of being stretched to the viewport. That is why
    // it needs the explicit adjustSize once the body size is known.
    SSScroll1->setWidgetResizable(false);
    layout->addWidget(SSScroll1, 1);
    BuildPages();
    // The body is as large as its largest page needs, no larger: the menu scrolls only
    // when the window is too small to show every button, never over empty room.
    QSize need;
    // Takes the largest width and the largest height over the three pages separately. With hints
    // of 700 × 500 and 650 × 600 the result is 700 × 600, so switching tabs never changes the body
    // size.
    for (QFrame* page : SSPanel1) need = need.expandedTo(page->sizeHint());
    // The extra pixel in width makes room for the pages, which start at x = 1.
    SSPanelBody->setFixedSize(need.width() + 1, need.height());
    for (QFrame* page : SSPanel1) page->setGeometry(1, 0, need.width(), need.height());
    inner->adjustSize();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
}

kl_main::~kl_main()
{
    // By the time the deferred deletion runs, a new menu may already be registered; the comparison
    // keeps this destructor from clearing that one's entry.
    if (loadedMenu() == this) loadedMenu() = nullptr;
}

kl_main* kl_main::Loaded() { return loadedMenu(); }

void kl_main::Open()
{
    // A menu that is already loaded is only brought forward. Its title lines and tab stay as they
    // are, since Form_Activate is not called on this path.
    if (kl_main* menu = loadedMenu()) {
        app::HostWindow(menu);
        return;
    }
    auto* menu = new kl_main;
    app::HostWindow(menu);
    // Runs after hosting because it may show messages and may even start title entry and unload
    // the menu again. The test of the frame's current window below covers that case: the frame
    // grows only if the menu is still the window shown.
    menu->Form_Activate();
    // The menu keeps its own size: a frame the window before it left smaller (its
    // least size, after the frame was restored from maximised) grows to hold it, once
    // the menu shows its title and page.
    if (MDI* frame = MDI::instance(); frame && frame->CurrentWindow() == menu) frame->GrowToHold(menu);
}

// Creates the three page frames first, since the buttons and labels added afterwards take them as
// parents. They overlap at the same place in the body, and ssCmdMenu_Click decides which one is
// visible.
void kl_main::BuildPages()
{
    for (int p = 0; p < 3; ++p) {
        SSPanel1[p] = new QFrame(SSPanelBody);
        SSPanel1[p]->setObjectName(QStringLiteral("SSPanel1_%1").arg(p));
        SSPanel1[p]->setGeometry(1, 0, kBodyWidth, kBodyHeight);
    }
    // Makes one button from its table row and files it under its index. The event filter gives it
    // the hover colour, and the click handler receives the index by value.
    auto makeButton = [this](int index, QWidget* parent) {
        const ButtonInfo* info = infoOf(index);
        auto* b = new QPushButton(QString::fromUtf16(info->caption), parent);
        b->setObjectName(QStringLiteral("SSCommand1_%1").arg(index));
        b->setMinimumSize(300, 44);
        b->setStyleSheet(colorSheet(0xFFFFFFFF, false));
        const QString window = QString::fromUtf16(info->window);
        // A command without a window, such as 16, skips this test and stays enabled.
        if (!window.isEmpty()) b->setEnabled(app::IsWorkWindowAvailable(window));
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, index] { SSCommand1_Click(index); });
        SSCommand1[index] = b;
        return b;
    };

    auto* page0 = new QGridLayout(SSPanel1[0]);
    page0->setContentsMargins(30, 24, 30, 24);
    page0->setHorizontalSpacing(40);
    page0->setVerticalSpacing(12);
    // The eight entries match both the loop bound below and the eight rows that the frame beside
    // them spans; adding a button means changing all three.
    const int leftColumn[] = {0, 4, 17, 1, 2, 3, 18, 19};
    for (int i = 0; i < 8; ++i) page0->addWidget(makeButton(leftColumn[i], SSPanel1[0]), i, 0);
    auto* Frame1 = new QGroupBox(QStringLiteral("価格分析 (市)"), SSPanel1[0]);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QVBoxLayout(Frame1);
    for (int index : {5, 6, 10, 7, 9, 8, 11}) frameLayout->addWidget(makeButton(index, Frame1));
    page0->addWidget(Frame1, 0, 1, 8, 1, Qt::AlignTop);
    page0->setRowStretch(9, 1);
    page0->setColumnStretch(2, 1);

    struct Line {
        int button;
        const char16_t* text;
    };
    // Lays out a page of buttons with an explanation beside each. The heading may be null, in
    // which case the lines start in row 0.
    auto fillPage = [&](int page, const char16_t* heading, std::initializer_list<Line> lines) {
        auto* grid = new QGridLayout(SSPanel1[page]);
        grid->setContentsMargins(30, 24, 30, 24);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(16);
        int row = 0;
        // The label numbers run on across the pages: page 1 has three lines and uses 0 to 2, so
        // page 2 starts at 3 and the object names stay unique.
        int labelIndex = page == 1 ? 0 : 3;
        if (heading) {
            auto* h = new QLabel(QString::fromUtf16(heading), SSPanel1[page]);
            QFont f = h->font();
            f.setPointSizeF(f.pointSizeF() * 1.4);
            f.setBold(true);
            h->setFont(f);
            grid->addWidget(h, row++, 0, 1, 2);
        }
        for (const Line& line : lines) {
            grid->addWidget(makeButton(line.button, SSPanel1[page]), row, 0);
            auto* label = new QLabel(QString::fromUtf16(line.text), SSPanel1[page]);
            label->setObjectName(QStringLiteral("Label3_%1").arg(labelIndex++));
            grid->addWidget(label, row++, 1);
        }
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(2, 1);
    };
    fillPage(1, nullptr,
             {{12, u"収集した各市区町村のデータを統合し、県全体のファイルを作成する。"},
              {13, u"県全体のデータで、抽出・並替を行う。"},
              {14, u"市区町村境の価格バランスを検討する。"}});
    fillPage(2, u"ＺｋＭａｐ",
             {{15, u"Ｗｅｂサーバにアップロードするデータを作成し、アップロードサイトを起動します。"},
              {20, u"市区町村ごとのデータを作成し、Ｗｅｂサーバにアップロードします。"},
              {16, u"地図閲覧サイトを起動します。"}});
}

// Hands the menu definitions to the shared builder, which reports a chosen command by its
// identifier to HandleToolbarCommand. The identifiers mix full-width and half-width characters and
// must be spelled identically here, in the table below and in that handler.
void kl_main::BuildToolbars()
{
    kelst::AddCommandBars(this,
                          {{u"ファイル(&F)",
                            {{u"標準宅地番号・市区町村一括変換", u"ID_標準宅地番号・市区町村一括変換"},
                             {},
                             {u"一括データ削除", u"ID_一括削除"},
                             {},
                             {u"戻る", u"ID_戻る"}},
                            u"ID_ﾌｧｲﾙ"},
                           {u"鷹越協会様式",
                            {{u"接点標準宅地価格検討", u"ID_接点標準宅地価格検討"},
                             {u"基準地登録", u"ID_基準地登録"},
                             {u"標準宅地価格一覧", u"ID_標準宅地価格一覧"}},
                            u"ID_鷹越協会様式"},
                           {u"県全体集計",
                            {{u"集計ﾌｧｲﾙ作成", u"ID_集計ﾌｧｲﾙ作成"},
                             {u"集計ﾃﾞｰﾀ一覧", u"ID_集計ﾃﾞｰﾀ一覧"},
                             {u"市町村境界の価格調整", u"ID_市町村境界の価格調整"}},
                            u"ID_県全体集計"},
                           {u"ヴァロス",
                            {{u"ログイン情報", u"ID_Zkヴァロスログイン情報"}, {}, {u"ヴァロス", u"ID_Zkヴァロス"}},
                            u"ID_Zkヴァロスメニュー"}},
                          {{u"戻る", u"ID_戻る"}}, [this](const QString& id) { HandleToolbarCommand(id); },
                          {.menusInWindow = true, .menuBarName = u"SSActiveToolBars1", .toolbarName = u"ToolBar1"});
    // The menus are looked up by object name, so this has to follow AddCommandBars. SetUpMenu and
    // KENNO_GET use both pointers without a null check.
    popupTakakoshi_ = findChild<QMenu*>(QStringLiteral("ID_鷹越協会様式"));
    popupPrefecture_ = findChild<QMenu*>(QStringLiteral("ID_県全体集計"));
    // A command whose window is not part of the program is offered disabled.
    static const std::pair<const char16_t*, const char16_t*> windows[] = {
        {u"ID_標準宅地番号・市区町村一括変換", u"Kl_Rename"},
        {u"ID_一括削除", u"KL_DEL"},
        {u"ID_接点標準宅地価格検討", u"kl_opt1"},
        {u"ID_基準地登録", u"kl_opt2"},
        {u"ID_標準宅地価格一覧", u"kl_opt3"},
        {u"ID_集計ﾌｧｲﾙ作成", u"kl_Ken_01"},
        {u"ID_集計ﾃﾞｰﾀ一覧", u"kl_Ken_02"},
        {u"ID_市町村境界の価格調整", u"kl_Ken_03"},
        {u"ID_Zkヴァロスログイン情報", u"FrmValosLogin"},
        {u"ID_Zkヴァロス", u"MduZkValos"},
    };
    // Tool's result is used directly, so an identifier listed above without a matching command
    // would dereference null.
    for (const auto& [id, window] : windows)
        Tool(QString::fromUtf16(id))->setEnabled(app::IsWorkWindowAvailable(QString::fromUtf16(window)));
}

QAction* kl_main::Tool(const QString& toolId) const { return findChild<QAction*>(toolId); }

// An index outside the array gives nullptr instead of reading past its end.
QPushButton* kl_main::Button(int index) const { return index >= 0 && index < kButtons ? SSCommand1[index] : nullptr; }

QString kl_main::TitleLine(int index) const { return index >= 0 && index < 2 ? SSPTitle[index]->text() : QString(); }

// An empty result covers both an unknown index and a command that has no window; StartButtonWindow
// does nothing in either case.
QString kl_main::ButtonWindow(int index)
{
    const ButtonInfo* info = infoOf(index);
    return info ? QString::fromUtf16(info->window) : QString();
}

// Resets the scroll position and the tab and brings the menu forward, without the title check that
// Form_Activate makes.
void kl_main::Disp()
{
    SetUpMenu();
    app::HostWindow(this);
}

// menuReady_ is set only once a prefecture code has been found, so a later call after an
// unsuccessful one goes through the whole check again.
void kl_main::Form_Activate()
{
    if (menuReady_ != 0) return;
    SetUpMenu();
    ArrangeControls();
    // A title file that could not be read was said: its code is not missing, and the
    // title window could not show it either.
    if (!KENNO_GET()) return;
    if (kelst::State().CurrentPrefectureCode != 0) {
        menuReady_ = 1;
        return;
    }
    ui::MsgBox(QStringLiteral("表題入力にて、県コードを登録してください。"), ui::vbExclamation | ui::vbOKOnly);
    // Same route as pressing button 0: the title window opens and this menu unloads without
    // returning to the list.
    SSCommand1_Click(0);
}

void kl_main::SetUpMenu()
{
    SSScroll1->verticalScrollBar()->setValue(0);
    SSScroll1->horizontalScrollBar()->setValue(0);
    // This menu is shown only when the default prefecture code is 40; otherwise it is hidden, not
    // merely disabled.
    popupTakakoshi_->menuAction()->setVisible(kelst::State().DefaultPrefectureCode == 40);
    // Reopens the tab of the command used last: 13 leads to tab 1, 20 to tab 2, and a number
    // outside both tests to tab 0.
    const int last = kelst::State().LastMenuIndex;
    int tab = 0;
    if (last >= 12 && last <= 14) tab = 1;
    if (last == 15 || last == 20) tab = 2;
    ssCmdMenu_Click(tab);
}

// The layouts place the controls, so all that remains to do here is to request a repaint.
void kl_main::ArrangeControls() { update(); }

QSize kl_main::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    const QWidget* body = SSScroll1 ? SSScroll1->widget() : nullptr;
    if (!body) return hint;
    // The scroll area's own hint is bounded; the menu needs its whole body.
    const int frame = 2 * SSScroll1->frameWidth();
    // Uses the larger of the body's present size and its hint, plus the scroll area's border on
    // both sides. The difference to the scroll area's own hint is then added: 900 wanted against a
    // hint of 400 adds 500, and a negative difference counts as 0.
    const QSize whole = body->size().expandedTo(body->sizeHint()) + QSize(frame, frame);
    return hint + (whole - SSScroll1->sizeHint()).expandedTo(QSize(0, 0));
}

void kl_main::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeControls();
}

// Loads the prefecture code and name into the shared state and fills the two title lines. Returns
// false only when an existing title file could not be read; a missing file or record returns true
// with the code still 0, and Form_Activate tells the cases apart by that.
bool kl_main::KENNO_GET()
{
    kelst::RuntimeState& state = kelst::State();
    state.CurrentPrefectureCode = 0;
    titlePath_ = titlePath();
    if (!ZkGlobal::FileExists(titlePath_)) return true;
    const bool read = readTitleRecord(titlePath_, [&](const jet::Recordset& rs) {
        auto text = [&](const char16_t* f) { return DAV_EVI::NullToEmpty(rs.Value(QString::fromUtf16(f))).toText(); };
        state.CurrentPrefectureCode = vb::CLng(DAV_EVI::NullToNumber(rs.Value(QStringLiteral("県コード№"))));
        state.CurrentPrefectureName = vb::RTrim(text(u"県コード"));
        // Pads the data file number with zeros to four digits, so 7 appears as 0007.
        const QString number = QStringLiteral("%1").arg(state.CurrentDataFileNumber, 4, 10, QChar(u'0'));
        SSPTitle[0]->setText(QStringLiteral("№ ") + number + QStringLiteral(" ： ") + vb::Trim(text(u"タイトル")));
        const std::int32_t year = vb::CLng(DAV_EVI::NullToNumber(rs.Value(QStringLiteral("価格年"))));
        SSPTitle[1]->setText(QStringLiteral("基準年度：") + QStringLiteral("『 ") + text(u"価格時点") +
                             kelst::FormatEraYear(year, QStringLiteral("##")) + QStringLiteral("年") +
                             QStringLiteral("1月1日 』 "));
    });
    // The windows of this menu are also reached through buttons 12 to 14 on the second tab. An
    // absent title file returns earlier and does not get this far.
    popupPrefecture_->menuAction()->setVisible(false);
    return read;
}

// Shows exactly one page and highlights its tab button. SetUpMenu uses it too, so a tab chosen by
// code and one chosen by a click end in the same state.
void kl_main::ssCmdMenu_Click(int index)
{
    currentTab_ = index;
    for (int t = 0; t < 3; ++t) {
        const bool on = t == index;
        ssCmdMenu[t]->setStyleSheet(on ? colorSheet(kHighlight, true) : colorSheet(0xFFFFFFFF, false));
        SSPanel1[t]->setVisible(on);
    }
}

// Recolours a command button while the pointer is over it. The event is always passed on to the
// base class, so the button still handles it normally.
bool kl_main::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* b = qobject_cast<QPushButton*>(watched)) {
        if (event->type() == QEvent::Enter) b->setStyleSheet(colorSheet(kHighlight, false));
        if (event->type() == QEvent::Leave) b->setStyleSheet(colorSheet(0xFFFFFFFF, false));
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the window belonging to a button but does not unload the menu; that decision stays with
// SSCommand1_Click.
void kl_main::StartButtonWindow(int index)
{
    // This window is started with extra arguments, so it cannot take the general path below.
    if (index == 2) {
        app::OpenWorkWindow(QStringLiteral("kl_03"), QString(), 0, 0);
        return;
    }
    const QString window = ButtonWindow(index);
    if (!window.isEmpty()) app::OpenWorkWindow(window);
}

void kl_main::SSCommand1_Click(int index)
{
    // Set before any window starts, so that the Unload at the end neither deletes the work files
    // nor brings the data-file list back.
    handingOver_ = 1;
    kelst::State().LastMenuIndex = static_cast<std::int16_t>(index);
    // Opens an external page, so the menu stays loaded whether or not an address is configured.
    if (index == 16) {
        const QString url = makerIniValue(QStringLiteral("MapViewUrl"));
        if (url.isEmpty())
            ui::MsgBox(QStringLiteral("地図閲覧サイトのアドレスが設定されていません。"),
                       ui::vbExclamation | ui::vbOKOnly);
        else kelst::OpenDocument(url);
        return;
    }
    // These two windows open while the menu stays loaded; the return skips the Unload at the end.
    if (index == 18 || index == 19) {
        StartButtonWindow(index);
        return;
    }
    if (index == 15) {
        const kelst::RuntimeState& state = kelst::State();
        // Data creation needs both a year and an appraiser in the title. If either is missing,
        // title entry opens in its place, and the menu unloads in all three outcomes.
        if (kelst::CheckTitleEntered() == -1 && state.TitleYear > 0) {
            if (state.TitleAppraiserNo > 0) {
                StartButtonWindow(15);
            } else {
                ui::MsgBox(QStringLiteral("表題入力の担当不動産鑑定士を入力してください。"), ui::vbOKOnly);
                StartButtonWindow(0);
            }
        } else {
            // No message is needed here, since CheckTitleEntered has already given the reason.
            StartButtonWindow(0);
        }
    } else if (infoOf(index)) {
        StartButtonWindow(index);
    } else {
        // An index without a table row opens nothing, so the menu must stay.
        return;
    }
    // Comes after the new window has been started. It closes this menu and so has to remain the
    // last step.
    Unload();
}

// Apart from the return command, these commands open their window and leave the menu loaded. An
// identifier that matches none of the branches is ignored.
void kl_main::HandleToolbarCommand(const QString& toolId)
{
    static const std::map<QString, QString> windows = {
        {QStringLiteral("ID_接点標準宅地価格検討"), QStringLiteral("kl_opt1")},
        {QStringLiteral("ID_基準地登録"), QStringLiteral("kl_opt2")},
        {QStringLiteral("ID_標準宅地価格一覧"), QStringLiteral("kl_opt3")},
        {QStringLiteral("ID_集計ﾌｧｲﾙ作成"), QStringLiteral("kl_Ken_01")},
        {QStringLiteral("ID_集計ﾃﾞｰﾀ一覧"), QStringLiteral("kl_Ken_02")},
        {QStringLiteral("ID_市町村境界の価格調整"), QStringLiteral("kl_Ken_03")},
        {QStringLiteral("ID_標準宅地番号・市区町村一括変換"), QStringLiteral("Kl_Rename")},
    };
    if (toolId == QStringLiteral("ID_戻る")) {
        // An earlier button press may have left this at 1 with the menu still loaded; resetting it
        // makes Form_Unload clean up and show the list.
        handingOver_ = 0;
        Unload();
        return;
    }
    if (auto found = windows.find(toolId); found != windows.end()) {
        app::OpenWorkWindow(found->second);
    } else if (toolId == QStringLiteral("ID_一括削除")) {
        app::OpenWorkWindow(QStringLiteral("KL_DEL"), -1);
    } else if (toolId == QStringLiteral("ID_Zkヴァロスログイン情報")) {
        ShowWebMapLogin();
    } else if (toolId == QStringLiteral("ID_Zkヴァロス")) {
        OpenWebMapService();
    }
}

void kl_main::ShowWebMapLogin() { app::OpenWorkWindow(QStringLiteral("FrmValosLogin")); }

void kl_main::OpenWebMapService()
{
    // The service opens at the open data file's prefecture when the geocoder finds
    // it, else at its default position.
    QString latitude, longitude, status;
    // Only the prefecture name goes into the address, so the position found is that of the
    // prefecture as a whole.
    const QString address =
        MduMap::BuildAddressText(kelst::State().CurrentPrefectureName, QString(), QString(), QString());
    // The tests run from left to right, so the geocoder is not called when there is no address or
    // no service URL configured.
    if (!address.isEmpty() && !MduMap::GeocodeServiceSetting().url.isEmpty() &&
        MduMap::GeocodeAddressRetry(address, latitude, longitude, status)) {
        // A coordinate of exactly "0" counts as not found. Both values are emptied together, so
        // the service never gets half a position.
        if (latitude == QLatin1String("0") || longitude == QLatin1String("0")) latitude = longitude = QString();
    } else {
        latitude = longitude = QString();
    }
    app::OpenWorkWindow(QStringLiteral("MduZkValos"), QString(), QString(), latitude, longitude, QString());
}

// The result is always 0 and does not tell whether the page opened.
std::int16_t kl_main::fMapUrlDisp(const QString& url)
{
    kelst::OpenDocument(url);
    return 0;
}

// Goes through closeEvent like a close by the user, so both ways end in Form_Unload.
void kl_main::Unload() { close(); }

void kl_main::closeEvent(QCloseEvent* event)
{
    event->accept();
    Form_Unload();
}

void kl_main::Form_Unload()
{
    // A second close event must not delete the work files or open the list again.
    if (unloaded_) return;
    unloaded_ = true;
    // The object outlives this call until Qt deletes it, so it is deregistered now; otherwise
    // Loaded and Open could hand out a menu that is already closing.
    if (loadedMenu() == this) loadedMenu() = nullptr;
    if (handingOver_ != 0) return;
    kelst::DeleteWorkFiles(QString(), -1);
    // Row 0 shows the list without opening a data file. When the whole program is ending, no new
    // window may appear.
    if (!app::ProgramEnding()) kl_file::Open(0);
}
