// The boundary price list (市町村境界付近の価格調整一覧表), one class in three files:
//   kl_Ken_03.cpp          building the window, opening, the grid set-up and its cells,
//                          the commands and closing
//   kl_Ken_03_storage.cpp  loading and saving the boundary pairs, the site details of a row
//   kl_Ken_03_rows.cpp     grid events, the pick lists, inserting, deleting and sorting rows

#include "platform/outside_headers.h"

#include "boundary/kl_Ken_03.h"

#include "boundary/boundary_pairs.h"
#include "boundary/boundary_sites.h"
#include "boundary/kl_ken_03_fd.h"
#include "boundary/kl_prn_Ken_03.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "grid/ClaSpread.h"
#include "grid/FrmSort.h"
#include "grid/title_sort.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "kit/kelst_shell_utilities.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/code_pair.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/prefecture_build.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The bytes run blue, green, red: 0xFFFFC0 is full blue, full green and red C0, and kBlue
// therefore has its FF in the highest byte. A colour copied from a red-first notation must have
// its outer bytes swapped.
constexpr std::uint32_t kPaleCyan = 0xFFFFC0;  // &HBBGGRR
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kFaceColor = 0xF0F0F0;

enum Kind { Text, Float, Check, Button };
// One grid column as SetupBoundaryGrid applies it. Only Float columns use decimals, separator, min
// and max. The default minimum is 0, so a column that can go negative, such as a change rate, has
// to give its own range.
struct Column {
    const char16_t* title;
    Kind kind;
    double width;
    bool shown;
    bool editable;
    int decimals = 0;
    bool separator = false;
    const char* min = "0";
    const char* max = "99999999999";
};

// The position in this table is the column number less one, and the window's code uses those
// numbers as literals (3 the mark, 5 to 9 the key of side A, 17 to 21 that of side B). An entry
// put in or taken out shifts the later columns, so every such literal, kColumns and the saved grid
// layout must follow. Columns not shown are still filled and read by number, so hidden does not
// mean unused.
const Column kColumnDefs[kl_Ken_03::kColumns] = {
    {u"変更", Float, 2, false, false, 0, false, "0", "9"},
    {u"入力済", Float, 3, false, false, 0, false, "0", "9"},
    {u"印", Check, 3, true, false},
    {u" ", Button, 4, true, true},
    {u"(A)市町村ｺｰﾄﾞ", Float, 4, false, false},
    {u"市町村名", Text, 6, false, false},
    {u"(A)標準宅地", Text, 17, true, true},
    {u"番", Float, 4, true, true},
    {u"号", Float, 5, true, true},
    {u"(A)所在・地番", Text, 30, false, false},
    {u"(A)今回標準価格(円/㎡)", Float, 8, true, false, 0, true},
    {u"(A)前回標準価格(円/㎡)", Float, 8, true, false, 0, true},
    {u"(A)変動率(%)", Float, 5, true, false, 1, false, "-999", "999"},
    {u" ", Button, 4, true, true},
    {u"(B)県ｺｰﾄﾞ", Float, 4, false, false},
    {u"県名", Text, 5, false, false},
    {u"(B)市町村ｺｰﾄﾞ", Float, 4, true, true},
    {u"市町村名", Text, 7, true, false},
    {u"(B)標準宅地", Text, 17, true, true},
    {u"番", Float, 4, true, true},
    {u"号", Float, 5, true, true},
    {u"(B)所在・地番", Text, 30, false, false},
    {u"(B)今回標準価格(円/㎡)", Float, 8, true, false, 0, true},
    {u"(B)前回標準価格(円/㎡)", Float, 8, true, false, 0, true},
    {u"(B)変動率(%)", Float, 5, true, false, 1, false, "-999", "999"},
    {u"今回対比 A/B×100(%)", Float, 5, true, false, 1, false, "-999", "999"},
    {u"前回対比 A/B×100(%)", Float, 5, true, false, 1, false, "-999", "999"},
    {u"備考", Text, 10, true, true},
    {u"用途区分(A)", Text, 10, false, false},
    {u"課税用途区分(A)", Text, 12, false, false},
    {u"地積(A)", Float, 10, false, false, 2, true},
    {u"形状(A)", Text, 10, false, false},
    {u"前面道路の幅員(A)", Float, 10, false, false, 1, true},
    {u"前面道路の種類(A)", Text, 10, false, false},
    {u"標準宅地の利用の現況(A)", Text, 10, false, false},
    {u"構造(A)", Text, 10, false, false},
    {u"鉄道その他の主要な交通施設(A)", Text, 10, false, false},
    {u"鉄道その他の主要な交通施設との距離(A)", Float, 10, false, false, 1, true},
    {u"都市計画法その他法令の制限で主要なもの(区域)(A)", Text, 10, false, false},
    {u"都市計画法その他法令の制限で主要なもの(防火)(A)", Text, 10, false, false},
    {u"用途区分(B)", Text, 10, false, false},
    {u"課税用途区分(B)", Text, 12, false, false},
    {u"地積(B)", Float, 10, false, false, 2, true},
    {u"形状(B)", Text, 10, false, false},
    {u"前面道路の幅員(B)", Float, 10, false, false, 1, true},
    {u"前面道路の種類(B)", Text, 10, false, false},
    {u"標準宅地の利用の現況(B)", Text, 10, false, false},
    {u"構造(B)", Text, 10, false, false},
    {u"鉄道その他の主要な交通施設(B)", Text, 10, false, false},
    {u"鉄道その他の主要な交通施設との距離(B)", Float, 10, false, false, 1, true},
    {u"都市計画法その他法令の制限で主要なもの(区域)(B)", Text, 10, false, false},
    {u"都市計画法その他法令の制限で主要なもの(防火)(B)", Text, 10, false, false},
    {u"分科会(A)", Text, 10, false, false},
    {u"担当鑑定士(A)", Text, 10, false, false},
    {u"分科会(B)", Text, 10, false, false},
    {u"担当鑑定士(B)", Text, 10, false, false},
};

}  // namespace

// The order matters: BuildPanes creates vaSpread1, which the wrapper, the grid set-up and the
// signal connections all use. The signals are connected last, so setting up the columns reaches no
// handler. The prefecture is still unknown here; Disp reads it afterwards.
kl_Ken_03::kl_Ken_03(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_Ken_03"));
    setWindowTitle(QStringLiteral("市町村境界付近の価格調整一覧表"));
    // Qt deletes the window once a close is accepted, so Open keeps no pointer to it and nothing
    // may use the window after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildCommandBars();
    BuildHeadPanel(layout);
    BuildPanes(layout);

    SBar = new QStatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    SBar->setSizeGripEnabled(false);
    layout->addWidget(SBar);

    wrapper_ = new ClaSpread;
    wrapper_->StartObject(vaSpread1);
    SetupBoundaryGrid();
    ConnectGrid();
}

// The menus, the toolbar and the pop-up menu of the grid.
void kl_Ken_03::BuildCommandBars()
{
    // Menus, toolbar and pop-up menu share this one handler. The id strings are matched literally
    // in HandleToolbarCommand, and an id it does not know does nothing, without a message.
    const auto handle = [this](const QString& id) { HandleToolbarCommand(id); };
    kelst::AddCommandBars(this,
                          {{u"ﾌｧｲﾙ(&F)",
                            {{u"保存しないで終了", u"ID_保存しないで終了"},
                             {},
                             {u"一括印刷", u"ID_印刷"},
                             {u"部分印刷", u"ID_部分印刷"},
                             {},
                             {u"戻る", u"ID_戻る"}}},
                           {u"編集(&E)",
                            {{u"全On", u"ID_全On"},
                             {u"全Off", u"ID_全Off"},
                             {},
                             {u"行削除", u"ID_行削除"},
                             {u"行挿入", u"ID_行挿入"},
                             {},
                             {u"並替", u"ID_並替"},
                             {},
                             {u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"}}}},
                          {{u"戻る", u"ID_戻る"},
                           {},
                           {u"一括印刷", u"ID_印刷"},
                           {},
                           {u"部分印刷", u"ID_部分印刷"},
                           {},
                           {u"全On", u"ID_全On"},
                           {u"全Off", u"ID_全Off"},
                           {},
                           {u"行挿入", u"ID_行挿入"},
                           {u"行削除", u"ID_行削除"},
                           {},
                           {u"並替", u"ID_並替"},
                           {u"データ授受", u"ID_データ授受"}},
                          handle, {.menusInWindow = true});

    PopUp = new QMenu(QStringLiteral("PopUp"), this);
    PopUp->setObjectName(QStringLiteral("ID_PopUp"));
    kelst::FillCommandMenu(
        PopUp, {{u"記憶", u"ID_記憶"}, {}, {u"貼り付け", u"ID_貼り付け"}, {}, {u"クリア", u"ID_クリア"}}, handle);
}

// The municipality fields over the grid, with the file name and the line count.
void kl_Ken_03::BuildHeadPanel(QVBoxLayout* layout)
{
    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("SSPanel1_0"));
    auto* headLayout = new QGridLayout(head);
    headLayout->setContentsMargins(8, 4, 8, 4);
    headLayout->addWidget(new QLabel(QStringLiteral("市町村名"), head), 0, 0);
    ImNumber1_0 = new QLineEdit(head);
    ImNumber1_0->setObjectName(QStringLiteral("ImNumber1_0"));
    ImNumber1_0->setMaximumWidth(60);
    ImNumber1_0->setAlignment(Qt::AlignRight);
    ImNumber1_0->installEventFilter(this);
    headLayout->addWidget(ImNumber1_0, 0, 1);
    ImText1_0 = new QLineEdit(head);
    ImText1_0->setObjectName(QStringLiteral("ImText1_0"));
    ImText1_0->setMaximumWidth(160);
    ImText1_0->installEventFilter(this);
    headLayout->addWidget(ImText1_0, 0, 2);
    CSCmdBtn1_0 = new QPushButton(QStringLiteral("呼出"), head);
    CSCmdBtn1_0->setObjectName(QStringLiteral("CSCmdBtn1_0"));
    connect(CSCmdBtn1_0, &QPushButton::clicked, this, [this] { CSCmdBtn1_Click(); });
    headLayout->addWidget(CSCmdBtn1_0, 0, 3);
    LblFileName = new QLabel(QStringLiteral("ﾌｧｲﾙ名"), head);
    LblFileName->setObjectName(QStringLiteral("LblFileName"));
    headLayout->addWidget(LblFileName, 0, 4);
    headLayout->setColumnStretch(4, 1);
    LblLineCount = new QLabel(QStringLiteral("表示件数："), head);
    LblLineCount->setObjectName(QStringLiteral("LblLineCount"));
    headLayout->addWidget(LblLineCount, 0, 5);
    LblShi = new QLabel(head);
    LblShi->setObjectName(QStringLiteral("LblShi"));
    LblShi->setStyleSheet(QStringLiteral("background: #404040; color: #80ff80; font-weight: bold; font-size: 14pt;"));
    LblShi->setMinimumHeight(28);
    headLayout->addWidget(LblShi, 1, 0, 1, 6);
    layout->addWidget(head);
    // The number typed names its municipality when left (Enter, Tab, a click, a
    // command); one the prefecture's master does not hold is said and nothing is called
    // up or saved for it. Made after the window's own watch of the field.
    municipalityField_ = new kl_mst::CodeField(
        kl_mst::CodeKind::Municipality, [this] { return municipalityMaster(); }, ImNumber1_0, ImText1_0);
    // The municipality whose boundary rows are called up: one merged away since is still
    // called up by its number, under the name its pairs (else its sites) carry.
    municipalityField_->TakeStoredNames(kl_mst::StoredMunicipalityNames(
        {[](double) { return boundary::BoundaryFilePath(); }, QStringLiteral("市町村№A"), QStringLiteral("市町村A"),
         QStringLiteral("県コード"), [this] { return BoundaryPrefectureCode; }}));
    // Enter only moves the focus on to 呼出. Leaving the field is what gets the number named, and
    // the pairs are not called up until the button is clicked.
    connect(ImNumber1_0, &QLineEdit::returnPressed, this, [this] { CSCmdBtn1_0->setFocus(); });
}

// Worked out anew at each call, and handed to the code fields as a callback instead of a finished
// path, because BoundaryPrefectureCode is still 0 while the constructor makes those fields.
QString kl_Ken_03::municipalityMaster() const
{
    return kl_mst::CodeMasterPath(3, static_cast<std::int32_t>(BoundaryPrefectureCode));
}

// The message panel shown before a municipality is called, and in its place the grid
// with the site list beside it and the detail panel under it; the floating list.
void kl_Ken_03::BuildPanes(QVBoxLayout* layout)
{
    PanelMsg = new QLabel(
        QStringLiteral(
            "【県全体集計ファイル参照】　　「市町村名」を入力し、「市町村呼出」ボタンをクリックしてください。"),
        this);
    PanelMsg->setObjectName(QStringLiteral("PanelMsg"));
    PanelMsg->setAlignment(Qt::AlignCenter);
    PanelMsg->setFrameShape(QFrame::Panel);
    PanelMsg->setFrameShadow(QFrame::Sunken);
    // The message and the splitter are both added with stretch 1 and take the same place in the
    // window, since only one of them is visible at a time.
    layout->addWidget(PanelMsg, 1);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Spt"));
    auto* upper = new QSplitter(Qt::Horizontal, split);
    vaSpread1 = new grid::SpreadGrid(upper);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    List = new QListWidget(upper);
    List->setObjectName(QStringLiteral("List"));
    const QString listStyle = QStringLiteral("background: rgb(0,128,128); color: yellow; font-family: 'IPAGothic';");
    List->setStyleSheet(listStyle);
    upper->addWidget(vaSpread1);
    upper->addWidget(List);
    upper->setStretchFactor(0, 1);
    upper->setSizes({1000, 260});
    auto* panel = new QWidget(split);
    panel->setObjectName(QStringLiteral("Panel_1"));
    auto* panelLayout = new QGridLayout(panel);
    panelLayout->setContentsMargins(8, 4, 8, 4);
    panelLayout->addWidget(new QLabel(QStringLiteral("A：市町境界付近の標準宅地"), panel), 0, 0, 1, 6);
    const char16_t* captions[] = {u"所在地番", u"用途区分", u"分科会名", u"担当鑑定評価員", u"課税用途区分"};
    for (int side = 0; side < 2; ++side) {
        const int line = side == 0 ? 1 : 3;
        panelLayout->addWidget(new QLabel(side == 0 ? QStringLiteral("A") : QStringLiteral("B"), panel), line, 0);
        for (int k = 0; k < 5; ++k) {
            auto* caption = new QLabel(QString::fromUtf16(captions[k]), panel);
            panelLayout->addWidget(caption, line, 1 + 2 * k);
            QLineEdit*& f = imTxt[static_cast<size_t>(2 * k + side)];
            f = new QLineEdit(panel);
            f->setObjectName(QStringLiteral("imTxt_%1").arg(2 * k + side));
            f->setReadOnly(true);
            f->installEventFilter(this);
            panelLayout->addWidget(f, line, 2 + 2 * k);
        }
    }
    panelLayout->addWidget(new QLabel(QStringLiteral("B：比較対象とした他市町の標準宅地"), panel), 2, 0, 1, 6);
    split->addWidget(upper);
    split->addWidget(panel);
    split->setStretchFactor(0, 1);
    layout->addWidget(split, 1);
    split->hide();
    Spt = split;

    // A child of the window but in no layout, so it lies over the other widgets and takes no space
    // from them.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(listStyle);
    List1->hide();
    // The floating list belongs to the number field: it goes when the focus leaves both.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // now is null when no widget of the program has the focus, for instance after a switch to
        // another program; the list then stays open.
        if (now && now != ImNumber1_0 && now != List1) List1->hide();
    });
    // A double click picks here; the event filter is there for Enter, which eventFilter turns into
    // the same ApplyListPick.
    for (QListWidget* l : {List, List1}) {
        connect(l, &QListWidget::itemDoubleClicked, this, [this, l] { ApplyListPick(l); });
        l->installEventFilter(this);
    }
}

void kl_Ken_03::ConnectGrid()
{
    // The partner's municipality: named by the prefecture's master when left; a code it
    // does not hold is said, the user kept at it, and nothing is saved, printed or
    // exchanged while the grid holds it.
    new kl_mst::CodeColumn(
        kl_mst::CodeKind::Municipality, [this] { return municipalityMaster(); }, vaSpread1, 17, 18);
    // While filling_ is set, the window itself is writing the cells. Without this test its own
    // values would come back as user edits and CellChanged would run on them again.
    connect(vaSpread1, &grid::SpreadGrid::Change, this, [this](int col, int row) {
        if (!filling_) CellChanged(col, row);
    });
    connect(vaSpread1, &grid::SpreadGrid::ButtonClicked, this,
            [this](int col, int row, int) { buttonClicked(col, row); });
    kelst::TurnTickOnClick(vaSpread1, 3, [this](int row) { markTurned(row); });
    connect(vaSpread1, &grid::SpreadGrid::LeaveCell, this,
            [this](int col, int row, int newCol, int newRow, bool&) { leaveCell(col, row, newCol, newRow); });
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        // Both rows are kept for the shift-click in the mark column, which ticks the rows between
        // them.
        LastLeftRow = row;
        LastEnteredRow = newRow;
        // The row left, continuing the row above, names its site before another row is
        // edited; the row entered is left as it is for the user to type into.
        holdContinuedSites(newRow);
        if (row > 0) ShowRowStatus(row);
    });
    connect(vaSpread1, &grid::SpreadGrid::RightClick, this, [this](int clickType, int col, int row, int x, int y) {
        // The pop-up opens only on a data row and from column 19 on. The header, the mark, side A
        // and the partner's municipality code and name are left without it.
        if (clickType != 1 || row < 1 || col < 19) return;
        PopUp->popup(vaSpread1->viewport()->mapToGlobal(QPoint(x, y)));
    });
    connect(vaSpread1, &grid::SpreadGrid::MouseUp, this, [this](int, int shift, int, int) {
        // Shift-click in the mark column ticks a run of rows: leaving row 3 and shift-clicking row
        // 7 ticks 3 to 7. LastLeftRow below 1 means no data row has been left yet, so there is no
        // run to tick.
        if (shift != 1 || vaSpread1->ActiveCol() != 3 || LastLeftRow < 1) return;
        for (int r = LastLeftRow; r <= LastEnteredRow && r <= vaSpread1->MaxRows(); ++r)
            if (cell(3, r) == u"0" || cell(3, r).isEmpty()) {
                // Only rows not yet ticked are written, so rows already marked are not flagged as
                // changed by this. Column 1 is the row's change flag and BoundaryDirty that of the
                // whole list; both are set together.
                setCell(3, r, vb::Variant(QStringLiteral("1")));
                setCell(1, r, vb::Variant(1.0));
                BoundaryDirty = -1;
            }
    });
    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] {
        List->clear();
        // Focus coming back to the grid moves no cell, so leaveCell is called by hand, with the
        // active cell as both the cell left and the cell entered.
        leaveCell(vaSpread1->ActiveCol(), vaSpread1->ActiveRow(), vaSpread1->ActiveCol(), vaSpread1->ActiveRow());
    });
}

// This body runs before QWidget's destructor deletes the child widgets, so the grid still exists
// when the wrapper lets go of it. The wrapper is not a child widget and has to be deleted by hand.
kl_Ken_03::~kl_Ken_03()
{
    if (wrapper_) wrapper_->EndObject();
    delete wrapper_;
}

// The window is put into the main frame before Disp runs, because Disp shows it, sets the focus
// and may ask a question, all of which need it in its place.
void kl_Ken_03::Open()
{
    auto* window = new kl_Ken_03;
    app::HostWindow(window);
    window->Disp();
}

QString kl_Ken_03::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

// Run once after hosting. The prefecture is read from the title record first, since the file name
// shown and the municipality master depend on it. With no title file, or no record 1 in it, the
// code and name keep the values they had, 0 and empty in a new window.
void kl_Ken_03::Disp()
{
    BoundaryDirty = 0;
    // Spt is declared as a plain QWidget; the cast holds because BuildPanes stores a QSplitter in
    // it. Another kind of widget there would make this cast, and the one in closeEvent, undefined
    // behaviour.
    kelst::RestoreSplitterLayout(QStringLiteral("kl_Ken_03"), static_cast<QSplitter*>(Spt));
    DAV_EVI::RestoreGridLayout(vaSpread1, QStringLiteral("kl_Ken_03"), QStringLiteral("vaSpread1"));
    const QString title = kelst::TitleFilePath(dataFileFolder());
    if (ZkGlobal::FileExists(title)) {
        DAV_EVI::WithDatabase(title, [&](jet::Database& db) {
            // Seek works on a current index, so the table is opened as a table and the index is
            // named before the look-up.
            auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            rs->SetIndex(QStringLiteral("IDX1"));
            rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
            // This leaves only the lambda; Disp goes on and shows the window without a prefecture.
            if (rs->NoMatch()) return;
            BoundaryPrefectureCode = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("県コード№"))));
            BoundaryPrefectureName = vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("県コード"))).toText());
        });
    }
    LblFileName->setText(boundary::PrefectureFilePath(BoundaryPrefectureName));
    show();
    CSCmdBtn1_0->setFocus();
    if (ui::MsgBox(
            QStringLiteral(
                "県全体集計ファイルを作成しますか？\r\n前回作成後から変更がない場合、作成する必要はありません。"),
            ui::vbYesNo | ui::vbQuestion) == ui::vbYes)
        kelst::BuildPrefectureDatabase([this](const QString& text) {
            SBar->showMessage(text);
            // repaint draws the message at once. Without it the text would wait until control is
            // back in the event loop, and progress could go unseen during the build.
            SBar->repaint();
        });
    // The window starts in the number field without its list: the list opens when the
    // user enters the field, not over the grid before anything was asked.
    QTimer::singleShot(0, this, [this] {
        // The call is queued, so the window may have been closed before it comes; a closed window
        // must not take the focus.
        if (closed_) return;
        // setFocus delivers the focus event while displayed_ is still false, so eventFilter does
        // not count it as an entry and the list stays shut. Setting displayed_ first would undo
        // that.
        if (!ImNumber1_0->hasFocus()) ImNumber1_0->setFocus();
        displayed_ = true;
    });
}

void kl_Ken_03::SetupBoundaryGrid()
{
    grid::SpreadGrid& g = *vaSpread1;
    g.SetReDraw(false);
    g.SetMaxCols(kColumns);
    // The grid starts without rows. The formats below are set with row -1, for the column as a
    // whole, so that they hold for rows added later.
    g.SetMaxRows(0);
    g.SetColWidth(0, 6);
    g.SetRowHeight(0, 50);
    // Columns 1 to 13, up to the change rate of side A, stay in view while side B is scrolled.
    g.SetColsFrozen(13);
    g.SetEditEnterAction(grid::kEnterRight);
    for (int c = 1; c <= kColumns; ++c) {
        const Column& d = kColumnDefs[c - 1];
        g.SetHeaderText(c, 0, QString::fromUtf16(d.title));
        g.SetColWidth(c, d.width);
        g.SetCol(c);
        g.SetRow(-1);
        switch (d.kind) {
        case Text:
            g.SetCellType(grid::kTypeEdit);
            g.SetEditMaxLength(80);
            break;
        case Float:
            g.SetCellType(grid::kTypeFloat);
            g.SetNumberDecimalPlaces(d.decimals);
            g.SetNumberMin(QString::fromLatin1(d.min));
            g.SetNumberMax(QString::fromLatin1(d.max));
            g.SetNumberSeparator(d.separator);
            g.SetNumberSeparatorChar(u',');
            g.SetNumberDecimalChar(u'.');
            g.SetHAlign(1);
            break;
        case Check:
            g.SetCellType(grid::kTypeCheck);
            g.SetTypeCenter(true);
            break;
        case Button:
            g.SetCellType(grid::kTypeButton);
            g.SetButtonText(QStringLiteral("複写"));
            g.SetTypeCenter(true);
            break;
        }
        // The mark is the window's to toggle; the grid does not.
        g.SetLock(!d.editable);
        g.SetColHidden(!d.shown);
        // Side A, columns 5 to 13, gets the pale ground, and the copy buttons in 4 and 14 the face
        // colour. Prices and change rates of both sides are blue, the two A/B ratios in 26 and 27
        // red.
        std::uint32_t back = 0xFFFFFF, fore = 0x000000;
        if (c >= 5 && c <= 13) back = kPaleCyan;
        if (c == 4 || c == 14) back = kFaceColor;
        if ((c >= 11 && c <= 13) || (c >= 23 && c <= 25)) fore = kBlue;
        if (c == 26 || c == 27) fore = kRed;
        g.SetBackColor(back);
        g.SetForeColor(fore);
    }
    // Black lines set off side B and the ratios. The line for side B is at 17 because 15 and 16,
    // which come before it, are hidden.
    for (int c : {17, 26}) {
        g.SetCol(c);
        g.SetRow(-1);
        g.SetBorderType(1);  // left edge
        g.SetBorderColor(0x000000);
        g.SetBorderStyle(1);
        g.Action(grid::kActionSetBorder);
    }
    g.SetReDraw(true);
}

// Goes back to the state before any municipality was called up. ShownMunicipalityNumber 0 stands
// for none shown, which the data exchange tests before it loads again. The rows are dropped
// without saving and BoundaryDirty is left alone, so the caller has to settle unsaved edits first.
void kl_Ken_03::ClearMunicipality()
{
    vaSpread1->SetMaxRows(0);
    ShownMunicipalityNumber = 0;
    ShownMunicipalityName.clear();
    municipalityField_->SetPair(0, QString());
    ImNumber1_0->setText(QStringLiteral("0"));
    LblShi->clear();
    showMessagePanel();
    LblLineCount->setText(QStringLiteral("表示件数："));
}

void kl_Ken_03::showMunicipality()
{
    // The message goes before the grid appears, and showMessagePanel works in the same order, so
    // the two never share the space.
    PanelMsg->hide();
    Spt->show();
}

void kl_Ken_03::showMessagePanel()
{
    Spt->hide();
    PanelMsg->show();
}

// --- cells ------------------------------------------------------------------------

QString kl_Ken_03::cell(int col, int row) const { return kelst::CellText(*vaSpread1, col, row); }

double kl_Ken_03::number(int col, int row) const
{
    return vb::CDbl(DAV_EVI::NullToNumber(vb::Variant(cell(col, row))));
}

// Writes a cell without CellChanged taking it for a user's edit. The former filling_ is put back
// instead of false, so a call made inside a larger fill does not end that fill's protection.
void kl_Ken_03::setCell(int col, int row, const vb::Variant& value)
{
    const bool was = filling_;
    filling_ = true;
    vaSpread1->SetText(col, row, value);
    filling_ = was;
}

void kl_Ken_03::setRateCell(int col, int row, const QString& rate)
{
    // A number cell cannot hold "---": that cell shows it as a centred text until
    // the next rate that is a number.
    if (rate == u"---") {
        wrapper_->SetupCellTypeLabel(col, row, rate, false, 2, 2);
        return;
    }
    // The cell is made a number again each time, since an earlier \"---\" may have left it a
    // label. One decimal and -999 to 999 match the column's definition and have to be kept in step
    // with it.
    wrapper_->SetupCellTypeFloat(col, row, 1, QStringLiteral("999"), QStringLiteral("-999"), 1, false, false);
    vaSpread1->SetText(col, row, vb::Variant(rate));
}

void kl_Ken_03::setCopyButtons(int row, bool buttons)
{
    // Rows outside 1 to MaxRows are ignored, so a caller may pass the neighbour of the first or
    // last row without checking.
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    for (int c : {4, 14}) {
        if (buttons) wrapper_->SetupCellTypeButton(c, row, true, QStringLiteral("複写"));
        else wrapper_->SetupCellTypeLabel(c, row, QStringLiteral(" "), true, 2, 2);
    }
}

// --- commands ---------------------------------------------------------------------

void kl_Ken_03::blockCommand(const QString& id)
{
    grid::SpreadGrid& g = *vaSpread1;
    if (g.SelectedBlockCount() == 0) return;
    // The block is read once, up front. The paste loop selects each row in turn and so replaces
    // the selection, and the ratios at the end still need the original range.
    const int c1 = g.SelBlockCol(), c2 = g.SelBlockCol2(), r1 = g.SelBlockRow(), r2 = g.SelBlockRow2();
    if (id == u"ID_記憶") {
        g.SetCol(c1);
        g.SetCol2(c2);
        g.SetRow(r1);
        g.SetRow2(r2);
        g.Action(grid::kActionClipboardCopy);
        // Copying changes no cell, so it returns before the refetch at the end.
        return;
    }
    if (id == u"ID_クリア") {
        if (ui::MsgBox(QStringLiteral("指定した範囲の内容をクリアしても良いですか？"), ui::vbOKCancel) != ui::vbOK)
            return;
        holdContinuedSites();
        // Holds back CellChanged while the cells are written, so that no details are fetched for a
        // key that is only half cleared or pasted. The loop at the end does that work once for
        // each row.
        filling_ = true;
        g.SetBlockMode(true);
        g.SetCol(c1);
        g.SetCol2(c2);
        g.SetRow(r1);
        g.SetRow2(r2);
        g.Action(grid::kActionClearText);
        g.SetBlockMode(false);
        filling_ = false;
    } else {
        holdContinuedSites();
        filling_ = true;
        // The clipboard is pasted into each row of the block separately: one remark copied and
        // rows 3 to 5 selected puts it into all three.
        for (int r = r1; r <= r2; ++r) {
            g.SetCol(c1);
            g.SetCol2(c2);
            g.SetRow(r);
            g.SetRow2(r);
            g.Action(grid::kActionSelectBlock);
            g.Action(grid::kActionClipboardPaste);
        }
        filling_ = false;
    }
    // Clearing and pasting are edits of every row they touched: each side whose key
    // the block reached is fetched again, then the ratios.
    for (int r = std::max(1, r1); r <= r2 && r <= g.MaxRows(); ++r) {
        // A side counts when the block overlaps its key columns, 5 to 9 or 17 to 21. Columns 8 to
        // 20 touch both: CellChanged gets 8 for side A, then side B is fetched and the ratios
        // computed. Columns 10 to 18 touch only side B, and CellChanged gets 17, the first key
        // column, instead of 10, which is no key.
        const bool sideA = c1 <= 9 && c2 >= 5;
        const bool sideB = c1 <= 21 && c2 >= 17;
        CellChanged(sideA ? std::max(c1, 5) : sideB ? std::max(c1, 17) : c1, r);
        if (sideA && sideB) {
            FetchSiteDetails(r, SideB);
            ComputeRowRatios(r);
        }
    }
}

void kl_Ken_03::HandleToolbarCommand(const QString& id)
{
    auto info = [](const char16_t* text) { ui::MsgBox(QString::fromUtf16(text), ui::vbInformation); };
    if (id == u"ID_戻る") {
        // A save that returns false keeps the window open with its rows.
        if (!SaveBoundaryPairs(true)) return;
        // Set before close(), because closeEvent reads it at once: the pairs have been dealt with,
        // and it must not ask about them again.
        closing_ = true;
        close();
    } else if (id == u"ID_保存しないで終了") {
        if (ui::MsgBox(QStringLiteral("保存しないで終了しても良いですか？"), ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
            return;
        // With closing_ set, closeEvent skips SaveBoundaryPairs altogether, which is what drops
        // the edits here.
        closing_ = true;
        close();
    } else if (id == u"ID_全On" || id == u"ID_全Off") {
        const QString v = id == u"ID_全On" ? QStringLiteral("1") : QStringLiteral("0");
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
            setCell(3, r, vb::Variant(v));
            // Ticking or clearing the marks counts as an edit: every row gets its change flag,
            // whether or not its mark was different before.
            setCell(1, r, vb::Variant(1.0));
        }
        BoundaryDirty = -1;
    } else if (id == u"ID_クリア" || id == u"ID_記憶" || id == u"ID_貼り付け") {
        blockCommand(id);
    } else if (id == u"ID_並替") {
        SortRows();
        // The copy buttons are set up cell by cell and the headers number the rows by position, so
        // both are done again for the new order.
        RestoreCopyButtons();
        NumberRowHeaders();
        BoundaryDirty = -1;
    } else if (id == u"ID_印刷") {
        // The edits are saved before printing, and a save that returns false opens no print
        // window.
        if (SaveBoundaryPairs(false)) kl_prn_Ken_03::Open(kl_prn_Ken_03::PRINT_KBN_ALL, 0);
    } else if (id == u"ID_部分印刷") {
        // The rows are checked before the marks, so an empty grid is told to call up a
        // municipality and not to mark sites. The print is then opened for the municipality shown.
        if (vaSpread1->MaxRows() == 0) return info(u"市町村を抽出してください。");
        if (!HasMarkedRows()) return info(u"印刷したい宅地に、印をつけてください。");
        if (SaveBoundaryPairs(false))
            kl_prn_Ken_03::Open(kl_prn_Ken_03::PRINT_KBN_SELECT, static_cast<std::int32_t>(ShownMunicipalityNumber));
    } else if (id == u"ID_行削除") {
        if (HasMarkedRows()) DeleteMarkedRows();
        else info(u"削除したい宅地に、印をつけてください。");
        NumberRowHeaders();
    } else if (id == u"ID_行挿入") {
        InsertPairRow();
        NumberRowHeaders();
    } else if (id == u"ID_データ授受") {
        // The exchange writes the pair file the window shows, and the window reads it
        // again after: edits that could not be saved first would be lost, so it stays.
        if (!SaveBoundaryPairs(false)) return;
        kl_ken_03_fd::Open();
        // Nothing to load again when no municipality is shown.
        if (ShownMunicipalityNumber != 0) LoadBoundaryPairs(false);
    } else if (id == u"ID_一覧ｺﾋﾟｰ") {
        kelst::CopyGridToClipboard(vaSpread1);
    }
}

// Opens and closes the pick lists as the focus moves, and picks on Enter. FocusEntry is passed the
// number field's events even before displayed_ is set, so it can follow them, but its answer is
// thrown away until then. A focus that is not the user's own entry leaves the lists as they are.
bool kl_Ken_03::eventFilter(QObject* watched, QEvent* event)
{
    // The window's own first focus is no entry (it comes before the window is shown,
    // or with its activation).
    const bool entered = watched == ImNumber1_0 && (!displayed_ ? (focusEntry_.enteredByUser(watched, event), false)
                                                                : focusEntry_.enteredByUser(watched, event));
    if (event->type() == QEvent::FocusIn) {
        if (watched == ImNumber1_0) {
            if (!entered) return QWidget::eventFilter(watched, event);
            List->clear();
            ShowPickList(List1, 1, QString(), 0);
        } else if (watched == ImText1_0 || std::find(imTxt.begin(), imTxt.end(), watched) != imTxt.end()) {
            // The name field and the detail fields have no list of their own, so what another
            // field left open is cleared away.
            List1->hide();
            List->clear();
        }
    } else if (event->type() == QEvent::KeyPress && (watched == List || watched == List1)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ApplyListPick(static_cast<QListWidget*>(watched));
            // Enter is used up by the pick and does not reach the list widget as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Every way of closing comes through here. closing_ says that one of the window's own commands has
// already settled the unsaved pairs; otherwise SaveBoundaryPairs decides, and its false means the
// window is not to close.
void kl_Ken_03::closeEvent(QCloseEvent* event)
{
    app::CloseHostedWindowIf(
        event, closed_,
        // A close of the frame or of the program: unsaved pairs are asked about.
        [this] { return closing_ || SaveBoundaryPairs(true); },
        [this] {
            // Stored under the same names Disp restores from; a name changed in one place only
            // would lose the user's layout.
            kelst::SaveSplitterLayout(QStringLiteral("kl_Ken_03"), static_cast<QSplitter*>(Spt));
            DAV_EVI::SaveGridLayout(vaSpread1, QStringLiteral("kl_Ken_03"), QStringLiteral("vaSpread1"));
        });
}
