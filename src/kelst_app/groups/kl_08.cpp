/*
 * Shows the sites of one municipality as grid rows, lets the user give each row one of four group
 * marks, derives group codes from the marks and the row order, and writes the result to the group
 * file. Loading runs from the number field or the 呼出 button through LoadGroupClassTable and
 * listShown to fillRows. key_ names the municipality whose rows are listed and can differ from the
 * entry fields until a load succeeds, so saves go by key_. Codes must be assigned before a sort,
 * because the sort orders by the codes in the cells. filling_ marks the window's own cell writes,
 * and dirty_ decides whether leaving the rows asks to save.
 */
#include "platform/outside_headers.h"

#include "groups/kl_08.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/dialog_kit.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/grid_text.h"
#include "common/last_municipality.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/site_match_key.h"
#include "groups/kl_prn_08.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/code_pair.h"
#include "masters/code_pick_list.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

using grid::ColumnDef;

// Entry c - 1 describes grid column c. Other code addresses these columns by plain number (1 to 4
// the marks, 6 to 8 the site key, 11 the price, 13 and 14 for sorting), and fillRows lists its
// values in this order, so moving an entry means changing all of those places.
const ColumnDef kGridColumns[kl_08::kColumns] = {
    {u"基準地", grid::kTypeEdit, 6},
    {u"大代表", grid::kTypeEdit, 6},
    {u"代表", grid::kTypeEdit, 6},
    {u"標準地", grid::kTypeEdit, 6},
    {u"用途地区", grid::kTypeEdit, 9},
    {u"標準宅地", grid::kTypeEdit, 9},
    {u"番", grid::kTypeNumber, 5},
    {u"号", grid::kTypeNumber, 5},
    {u"所　在　地", grid::kTypeEdit, 27},
    {u"担当鑑定士", grid::kTypeEdit, 11},
    {u"今回標準価格", grid::kTypeNumber, 13},
    {u"群区分コード", grid::kTypeEdit, 14},
    {u"用途№", grid::kTypeNumber, 6},
    {u"整理番号", grid::kTypeEdit, 20},
};

// The group menu: tool identifier and caption, in menu order.
constexpr kelst::Command kGroupCommands[] = {
    {u"1.基準地に設定", u"ID_1.基準地に設定"},
    {u"2.大代表に設定", u"ID_2.大代表に設定"},
    {u"3.代表に設定", u"ID_3.代表に設定"},
    {u"4.標準地に設定", u"ID_4.標準地に設定"},
    {u"切り取り", u"ID_切り取り"},
    {u"貼り付け", u"ID_貼り付け"},
    {u"選択解除", u"ID_選択解除"},
    {u"群区分クリア", u"ID_群区分クリア"},
};

}  // namespace

// The top panel is built before the pick list because CodePickList is handed the number and name
// fields made there, and ConnectGrid needs vaSpread1 to exist. The grid's focus handler uses
// List1, which is created later, so the grid must not take the focus during construction.
kl_08::kl_08(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_08"));
    setWindowTitle(QStringLiteral("標準地群調書"));
    // Open keeps no pointer to the window, so closing has to delete it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BuildCommandBars();
    BuildTopPanel(layout);

    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    setupGrid();
    // 整理番号 shows the site's text run into its numbers; it sorts them apart.
    kelst::SortSiteOrderColumn(*vaSpread1, 14, 6, 7, 8);
    layout->addWidget(vaSpread1, 1);
    ConnectGrid();

    auto* panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("SSPanel2"));
    panel2->setFrameShape(QFrame::StyledPanel);
    panel2->setFixedHeight(app::TwipsToPixels(345) + 6);
    auto* bottom = new QHBoxLayout(panel2);
    bottom->setContentsMargins(4, 1, 4, 1);
    Text1 = new QLineEdit(panel2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFrame(false);
    Text1->setFixedWidth(app::TwipsToPixels(11205));
    bottom->addWidget(Text1);
    bottom->addStretch();
    layout->addWidget(panel2);

    // The pick list floats over the window beside the municipality fields.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: #008080; color: white; }"));
    pickList_ = new kl_mst::CodePickList(this, ImNumber1[0], ImText1[0], List1);
    // A municipality merged away is reached by its group rows too.
    pickList_->TakeOwnRows(
        {[](double n) { return kelst::FindMunicipalityFile(kelst::CurrentDataFileFolder(), n, kelst::GroupFile); },
         QStringLiteral("市区町村№"),
         QStringLiteral("市区町村"),
         QString(),
         {}});
    connect(pickList_, &kl_mst::CodePickList::enterPressed, this, [this] { ImNumber1_Enter(); });
    // After a choice the focus goes on from the number field as kl_SetFocus decides.
    connect(pickList_, &kl_mst::CodePickList::chosen, this,
            [this] { kl_SetFocus(QStringLiteral("ImNumber1"), 0, 13); });
    // A number taken by leaving the field (Tab, a click elsewhere, a command) lists its
    // municipality as Enter does; Enter does so by itself.
    connect(pickList_->Field(), &kl_mst::CodeField::taken, this, [this](double) {
        // Enter lists by itself, and so does a listing that takes the number now.
        if (pickList_->Field()->TakingOnEnter() || taking_) return;
        // Focus still in the number field means that the number was taken without the user leaving
        // it, so listing at once disturbs no focus change.
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == ImNumber1[0] || ImNumber1[0]->isAncestorOf(focus))) {
            // A command settling the field: the list comes first, the command acts on it.
            loadLeftNumber();
            return;
        }
        // Once the focus has moved on: a question in the middle of the focus change
        // would take the focus from the control being entered.
        QTimer::singleShot(0, this, [this] { loadLeftNumber(); });
    });
}

// Lists the municipality in the fields only when its number or name differs from key_, so one
// entry is not loaded twice. If the load is turned down, the sort that follows merely reorders the
// rows still shown by the codes in their cells.
void kl_08::loadLeftNumber()
{
    // Listed already (呼出 clicked to leave the field, or a command before this).
    if (ImNumber1[0]->value() == key_.number && ImText1[0]->text() == key_.name) return;
    if (pickList_->Field()->Holding()) return;
    LoadGroupClassTable();
    DATA_SORT(0);
}

// The toolbar with the menu of the group classes.
void kl_08::BuildCommandBars()
{
    QToolBar* tools = kelst::AddToolbar(
        this,
        kelst::SetApart({{u"戻る", u"ID_戻る"}, {u"データ授受", u"ID_データ授受"}, {u"群調書印刷", u"ID_群調書印刷"}}),
        [this](const QString& toolId) { HandleToolbarCommand(toolId); });
    // Relies on the toolbar helper naming each action after its tool id and keeping it under this
    // window, as exchange_ is used directly on the next line.
    exchange_ = findChild<QAction*>(QStringLiteral("ID_データ授受"));
    // The exchange window of the group records joins the program on its own.
    exchange_->setEnabled(app::IsWorkWindowAvailable(QStringLiteral("kl_fd2")));
    tools->addSeparator();
    // The same menu serves the toolbar button and the right click in the grid, and its commands go
    // through HandleToolbarCommand like those of the toolbar.
    GroupMenu = new QMenu(QStringLiteral("群区分"), this);
    GroupMenu->setObjectName(QStringLiteral("ID_群区分"));
    kelst::FillCommandMenu(GroupMenu, std::vector<kelst::Command>(std::begin(kGroupCommands), std::end(kGroupCommands)),
                           [this](const QString& toolId) { HandleToolbarCommand(toolId); });
    auto* menuButton = new QToolButton(tools);
    menuButton->setText(QStringLiteral("群区分"));
    menuButton->setMenu(GroupMenu);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(menuButton);
}

// The municipality fields with their buttons and the sort buttons.
void kl_08::BuildTopPanel(QVBoxLayout* layout)
{
    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("SSPanel1"));
    panel1->setFrameShape(QFrame::StyledPanel);
    auto* top = new QHBoxLayout(panel1);
    top->setContentsMargins(6, 4, 6, 4);
    auto* label = new QLabel(QStringLiteral("市区町村"), panel1);
    label->setObjectName(QStringLiteral("Label1_5"));
    top->addWidget(label);
    ImNumber1[0] = new QSpinBox(panel1);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    // Zero stands for no municipality entered; loading and printing both refuse it with a message.
    ImNumber1[0]->setRange(0, 999);
    ImNumber1[0]->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ImNumber1[0]->setAlignment(Qt::AlignRight);
    ImNumber1[0]->setFixedWidth(app::TwipsToPixels(660));
    top->addWidget(ImNumber1[0]);
    ImText1[0] = new QLineEdit(panel1);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    // Wide enough for the longest municipality names, nine full-width characters.
    ImText1[0]->setFixedWidth(std::max(app::TwipsToPixels(1590),
                                       ImText1[0]->fontMetrics().horizontalAdvance(QString(9, QChar(0x56FD))) + 12));
    top->addWidget(ImText1[0]);
    top->addSpacing(8);
    const char16_t* buttons1[] = {u"呼出", u"保存"};
    for (int i = 0; i < 2; ++i) {
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(buttons1[i]), panel1);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        // The index is captured by value, so each button keeps its own: 0 loads the municipality
        // and 1 saves it.
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
        top->addWidget(CSCmdBtn1[i]);
    }
    top->addSpacing(40);
    const char16_t* buttons2[] = {u"群区分コード並替", u"宅地番号順"};
    for (int i = 0; i < 2; ++i) {
        CSCmdBtn2[i] = new QPushButton(QString::fromUtf16(buttons2[i]), panel1);
        CSCmdBtn2[i]->setObjectName(QStringLiteral("CSCmdBtn2_%1").arg(i));
        connect(CSCmdBtn2[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn2_Click(i); });
        top->addWidget(CSCmdBtn2[i]);
    }
    top->addStretch();
    layout->addWidget(panel1);
}

// Grid events feed three things: the dirty_ flag, the hint line in Text1 and the group menu.
// Writes made while filling_ is set are left out here, so a command that changes marks has to set
// dirty_ itself, as SetGroupClass does.
void kl_08::ConnectGrid()
{
    // A value typed again as it was changes nothing to store.
    connect(vaSpread1, &grid::SpreadGrid::Change, this, [this](int, int) {
        if (!filling_ && !vaSpread1->ChangeKeepsValue()) dirty_ = 1;
    });
    connect(vaSpread1, &grid::SpreadGrid::BlockSelected, this,
            [this](int, int, int, int) { Text1->setText(QStringLiteral("右クリックで、メニューが表示します。")); });
    // While a cut is pending a click drops the highlighted block. The cut is not lost by this,
    // since it lives in cutFirst_ and cutLast_, and the paste goes by the active row.
    connect(vaSpread1, &grid::SpreadGrid::Click, this, [this](int, int) {
        if (cutFirst_ != 0 || cutLast_ != 0) vaSpread1->ClearSelection();
    });
    connect(vaSpread1, &grid::SpreadGrid::RightClick, this, [this](int kind, int, int row, int, int) {
        if (kind == 2 && row >= 1) showGroupMenu(row);
    });
    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] {
        ime_.SetIMEMode(false);
        List1->hide();
    });
}

kl_08::~kl_08() = default;

// Each call makes a new window, which is hosted before Disp fills and shows it.
void kl_08::Open()
{
    auto* window = new kl_08;
    app::HostWindow(window);
    window->Disp();
}

QString kl_08::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

QString kl_08::kelstIni() const { return kelst::SettingsFilePath(dataFileFolder()); }

// Sets the columns up while the grid has no rows. Row -1 addresses a whole column, so rows added
// later take over its type, number limits, alignment and lock.
void kl_08::setupGrid()
{
    grid::SpreadGrid& g = *vaSpread1;
    g.SetMaxCols(kColumns);
    g.SetMaxRows(0);
    for (int c = 1; c <= kColumns; ++c) {
        const ColumnDef& d = kGridColumns[c - 1];
        g.SetHeaderText(c, 0, QString::fromUtf16(d.header));
        g.SetColWidth(c, d.width);
        g.SetCol(c);
        g.SetRow(-1);
        g.SetCellType(d.type);
        if (d.type == grid::kTypeNumber) {
            g.SetNumberDecimalPlaces(0);
            g.SetNumberMin(QStringLiteral("-999999999"));
            g.SetNumberMax(QStringLiteral("999999999"));
            // Only the price column shows a thousands separator. Columns 7 and 8 stay plain, which
            // lets saving read their text back with Val.
            g.SetNumberSeparator(c == 11);
        }
        if (c <= 4) g.SetHAlign(2);
        // The window's commands write the marks and codes; nothing is typed in.
        g.SetLock(true);
    }
}

// Resets the state, then puts the remembered municipality into the fields without listing it here.
// key_ stays empty until a load, so an untouched window has nothing to save and closes without a
// question.
void kl_08::Disp()
{
    key_ = {};
    dirty_ = 0;
    cutFirst_ = cutLast_ = 0;
    ime_.SetContext(vaSpread1);
    kelst::ReadLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
    pickList_->CheckRemembered();
    vaSpread1->SetMaxRows(0);
    DAV_EVI::RestoreGridLayout(vaSpread1, QStringLiteral("kl_08"), QStringLiteral("vaSpread1"));
    show();
    pickList_->FocusWithoutOpening();
}

void kl_08::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list lies over the other widgets rather than in the layout, so it is brought to the
    // front again after a resize.
    List1->raise();
}

// --- cells ------------------------------------------------------------------------

QString kl_08::cellText(int col, int row) const { return kelst::CellText(*vaSpread1, col, row); }

void kl_08::setCell(int col, int row, const QString& text) { vaSpread1->SetText(col, row, vb::Variant(text)); }

// --- codes and order ----------------------------------------------------------------

void kl_08::code_in()
{
    // Recomputes the codes from the marks of all filled rows together, taken from top to bottom.
    // The rows must therefore already stand in the order the groups are meant to have. The lower
    // bound of 0 keeps a negative row count from turning into a huge vector size.
    const int last = vaSpread1->DataRowCnt();
    std::vector<groups::Marks> marks(static_cast<std::size_t>(std::max(last, 0)));
    for (int r = 1; r <= last; ++r)
        for (int c = 1; c <= 4; ++c) marks[r - 1][c - 1] = cellText(c, r);
    // The result is read by row below, so it must hold one code for every row passed in.
    const std::vector<QString> codes = groups::AssignGroupCodes(marks);
    filling_ = true;
    for (int r = 1; r <= last; ++r) setCell(kColCode, r, codes[r - 1]);
    filling_ = false;
}

// Both orders begin with the group code. Index 0 then goes by 用途№ and, where that is equal too, by
// price in the opposite direction; index 1 goes by 整理番号. With fewer than two rows, or another
// index, nothing is sorted and the grid is only redrawn.
void kl_08::DATA_SORT(int index)
{
    grid::SpreadGrid& g = *vaSpread1;
    if ((index == 0 || index == 1) && g.MaxRows() > 1) {
        g.SetCol(1);
        g.SetCol2(g.MaxCols());
        g.SetRow(1);
        g.SetRow2(g.MaxRows());
        g.ClearSortKeys();
        g.SetSortKey(1, kColCode);
        g.SetSortKeyOrder(1, 1);
        if (index == 0) {
            g.SetSortKey(2, 13);
            g.SetSortKeyOrder(2, 1);
            g.SetSortKey(3, 11);
            g.SetSortKeyOrder(3, 2);
        } else {
            g.SetSortKey(2, 14);
            g.SetSortKeyOrder(2, 1);
        }
        g.Action(grid::kActionSort);
    }
    g.Refresh();
}

// --- marking, cut and paste -------------------------------------------------------

std::pair<int, int> kl_08::chosenRows() const
{
    // Gives the first and last row of the selection, both included. A block dragged upwards from
    // row 9 to row 5 comes out as 5 and 9. With no block, or with several, the active row alone
    // counts.
    const grid::SpreadGrid& g = *vaSpread1;
    if (g.SelectedBlockCount() == 1) {
        int first = std::min(g.SelBlockRow(), g.SelBlockRow2());
        int last = std::max(g.SelBlockRow(), g.SelBlockRow2());
        // A block row of -1 stands for whole columns, which is taken as every row of the grid.
        if (first == -1) {
            first = 1;
            last = g.MaxRows();
        }
        // In an empty grid this yields 1 and 0, a range over which the callers' row loops do
        // nothing.
        return {std::max(first, 1), std::min(last, g.MaxRows())};
    }
    return {g.ActiveRow(), g.ActiveRow()};
}

// Clears all four mark cells of each chosen row before setting one, so a row carries at most one
// mark. A number outside 1 to 4, such as the 9 sent by 群区分クリア, leaves the row without a mark. The
// code column is not touched here; it follows when code_in next runs.
void kl_08::SetGroupClass(int n)
{
    // Set by hand because the writes below run under filling_, which the Change handler ignores.
    dirty_ = 1;
    const auto [first, last] = chosenRows();
    filling_ = true;
    for (int r = first; r <= last && r <= vaSpread1->MaxRows(); ++r) {
        if (r < 1) continue;
        for (int c = 1; c <= 4; ++c) setCell(c, r, QString());
        if (n >= 1 && n <= 4) setCell(n, r, groups::MarkOf(n));
    }
    filling_ = false;
    Text1->clear();
}

// Moves the cut rows to just above the active row by inserting blanks, moving the block and
// deleting the emptied rows. For example, with rows 2 to 3 cut and row 6 active, two blanks go in
// at 6, the block moves to 6 and 7, and row 2 is deleted twice. The moved rows end up at 4 and 5,
// with the old row 6 right below them.
bool kl_08::MoveCutRows(int first, int last)
{
    grid::SpreadGrid& g = *vaSpread1;
    const int target = g.ActiveRow();
    if (last < first) std::swap(first, last);
    // Pasting a block into itself would drop one of its rows.
    if (target >= first && target <= last) {
        ui::MsgBox(QStringLiteral("切り取った行の中には貼り付けできません。\r\n別の行を選択してください。"),
                   ui::vbExclamation);
        return false;
    }
    const int n = last - first + 1;
    filling_ = true;
    // The grid grows first so that the inserts have room and push no filled row off the end.
    // harituke trims the spare rows afterwards.
    g.SetMaxRows(g.MaxRows() + n);
    g.SetRow(target);
    for (int i = 0; i < n; ++i) g.Action(grid::kActionInsertRow);
    // Blanks inserted above the cut block push it down. With rows 5 to 6 cut and row 2 active, the
    // block now stands at 7 to 8 and must be moved from there.
    if (target < first) {
        first += n;
        last += n;
    }
    g.SetCol(1);
    g.SetCol2(g.MaxCols());
    g.SetRow(first);
    g.SetRow2(last);
    g.SetDestCol(1);
    g.SetDestRow(target);
    g.Action(grid::kActionMoveBlock);
    g.SetRow(first);
    // The row number stays the same on each pass, because every deletion brings the next emptied
    // row up to it.
    for (int i = 0; i < n; ++i) g.Action(grid::kActionDeleteRow);
    filling_ = false;
    return true;
}

// Two zeros mean that nothing is cut. If the move is refused the cut stays pending, so the user
// can pick another row and paste again.
void kl_08::harituke(int first, int last)
{
    if (first == 0 && last == 0) return;
    if (!MoveCutRows(first, last)) return;
    cutFirst_ = cutLast_ = 0;
    Text1->clear();
    // The trim comes before the codes, and the codes before the sort: the new codes come from the
    // pasted order, which a sort by the old codes would undo. Rows that share a code are then
    // placed by 用途№ and price, not by where they were pasted.
    vaSpread1->SetMaxRows(vaSpread1->DataRowCnt());
    code_in();
    DATA_SORT(0);
}

void kl_08::showGroupMenu(int row)
{
    Q_UNUSED(row);
    Text1->setText(QStringLiteral("選択した宅地の区分を選択して下さい。"));
    // The menu blocks until it closes, and the chosen command has run by then. The hint below can
    // therefore tell whether a cut is now pending.
    GroupMenu->exec(QCursor::pos());
    Text1->setText(cutFirst_ != 0 || cutLast_ != 0
                       ? QStringLiteral("貼り付けたい行で右ボタンの『貼り付け』を選択してください。")
                       : QString());
}

// Commands are told apart by the exact id text, which must match the toolbar ids and
// kGroupCommands. An unknown id does nothing.
void kl_08::HandleToolbarCommand(const QString& id)
{
    if (id == u"ID_戻る") {
        close();
    } else if (id == u"ID_データ授受") {
        exchangeGroups();
    } else if (id == u"ID_群調書印刷") {
        printSheets();
    } else if (id == u"ID_1.基準地に設定") {
        SetGroupClass(1);
    } else if (id == u"ID_2.大代表に設定") {
        SetGroupClass(2);
    } else if (id == u"ID_3.代表に設定") {
        SetGroupClass(3);
    } else if (id == u"ID_4.標準地に設定") {
        SetGroupClass(4);
    } else if (id == u"ID_切り取り") {
        // Cutting only remembers row numbers; the rows stay in the grid until they are pasted.
        const auto [first, last] = chosenRows();
        cutFirst_ = first;
        cutLast_ = last;
    } else if (id == u"ID_貼り付け") {
        harituke(cutFirst_, cutLast_);
    } else if (id == u"ID_選択解除") {
        cutFirst_ = cutLast_ = 0;
    } else if (id == u"ID_群区分クリア") {
        SetGroupClass(9);
    }
}

void kl_08::exchangeGroups()
{
    // The exchange reads and writes the group files themselves: an export carries the
    // record shown only once it is saved, and an import may replace it. So the edits
    // are asked about first, and the municipality shown is read again afterwards: what
    // the exchange left is what the window shows and what its next save starts from.
    if (!askToSaveShown()) return;
    app::OpenWorkWindow(QStringLiteral("kl_fd2"));
    if (key_.number == 0) return;
    dirty_ = 0;  // saved, or thrown away by the user
    // Reads by key_ instead of going through LoadGroupClassTable, so entry fields changed in the
    // meantime do not matter and the user is not asked about saving a second time.
    listShown();
    DATA_SORT(0);
}

// Saves before the print window opens, because the sheets take their groups from the group file
// and not from the grid.
void kl_08::printSheets()
{
    if (ImNumber1[0]->value() == 0) {
        ui::MsgBox(QStringLiteral("市区町村を入力して下さい。"), ui::vbExclamation);
        return;
    }
    if (!pickList_->CheckShownPair()) return;
    CSCmdBtn1_Click(1);
    kl_prn_08::Open(ImNumber1[0]->value(), ImText1[0]->text(), this);
}

// --- buttons ----------------------------------------------------------------------

void kl_08::CSCmdBtn1_Click(int index)
{
    // Index 0 loads the municipality in the fields and puts the cursor on the first cell. Index 1
    // assigns codes from the present row order, sorts by them and saves, so the file receives the
    // rows in code order.
    if (index == 0) {
        LoadGroupClassTable();
        vaSpread1->setFocus();
        DATA_SORT(0);
        vaSpread1->SetCol(1);
        vaSpread1->SetRow(1);
        vaSpread1->Action(grid::kActionActiveCell);
    } else if (index == 1) {
        code_in();
        DATA_SORT(0);
        // After a failed save dirty_ keeps its value, so edits are still asked about on closing or
        // changing municipality.
        if (SaveGroupClassTable()) dirty_ = 0;
    }
}

void kl_08::CSCmdBtn2_Click(int index)
{
    if (index != 0 && index != 1) return;
    // Codes are renewed first so that marks set since the last run take part in the sort. Nothing
    // is written to the file.
    code_in();
    DATA_SORT(index);
}

// --- load and save ----------------------------------------------------------------

bool kl_08::askToSaveShown()
{
    // True means that the caller may replace or close the rows shown. That holds at once when no
    // municipality is listed or nothing was edited; otherwise the user's answer and the save
    // decide.
    if (key_.number == 0 || dirty_ != 1) return true;
    return pickList_->AskToSaveShown(key_.name + QStringLiteral("を保存しますか？"),
                                     [this] { return SaveGroupClassTable(); });
}

void kl_08::fillRows(const std::vector<groups::GroupListRow>& rows)
{
    grid::SpreadGrid& g = *vaSpread1;
    filling_ = true;
    g.SetReDraw(false);
    // The row count is set before any values go in, and an empty list leaves an empty grid.
    g.SetMaxRows(static_cast<int>(rows.size()));
    int r = 0;
    for (const groups::GroupListRow& row : rows) {
        ++r;
        // A 番 or 号 of 0 and a missing price are shown as empty cells instead of 0. Saving turns an
        // empty 番 or 号 back into 0, so the site key survives the round trip.
        g.SetRowValues(
            r, {vb::Variant(row.marks[0]), vb::Variant(row.marks[1]), vb::Variant(row.marks[2]),
                vb::Variant(row.marks[3]), vb::Variant(row.useClass), vb::Variant(row.siteNumber),
                row.siteNumber1 != 0 ? vb::Variant(row.siteNumber1) : vb::Variant(QString()),
                row.siteNumber2 != 0 ? vb::Variant(row.siteNumber2) : vb::Variant(QString()), vb::Variant(row.location),
                vb::Variant(row.appraiser), row.price ? vb::Variant(*row.price) : vb::Variant(QString()),
                vb::Variant(row.code), vb::Variant(row.useClassNumber), vb::Variant(row.orderKey)});
    }
    g.SetReDraw(true);
    filling_ = false;
}

void kl_08::LoadGroupClassTable()
{
    // Checking the pair can make the field take its number, which would start a second load
    // through the taken signal. The flag holds that off while the check runs.
    taking_ = true;
    const bool held = pickList_->CheckShownPair();
    taking_ = false;
    if (!held) return;
    if (ImNumber1[0]->value() == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        // Nothing is left: the rows shown stay, and the fields name their municipality.
        if (key_.number != 0) pickList_->Restore(static_cast<int>(key_.number), key_.name);
        return;
    }
    // The question has to come before key_ changes: a save writes under key_, and the edits belong
    // to the municipality still listed there.
    if (!askToSaveShown()) {
        // Back to the municipality shown, its edits still on screen.
        pickList_->Restore(static_cast<int>(key_.number), key_.name);
        return;
    }
    dirty_ = 0;  // saved, or thrown away by the user: the next municipality starts unchanged
    key_.number = ImNumber1[0]->value();
    key_.name = ImText1[0]->text();
    listShown();
}

// Empties the grid and reads the rows of key_ anew, without asking about edits, so callers settle
// those first. If the read fails or there are no site records, the grid stays empty while key_
// still names the municipality.
void kl_08::listShown()
{
    grid::SpreadGrid& g = *vaSpread1;
    filling_ = true;
    g.SetBlockMode(true);
    g.SetCol(1);
    g.SetCol2(g.MaxCols());
    g.SetRow(1);
    // The lower bound keeps the block's last row from falling below its first when the grid is
    // empty.
    g.SetRow2(std::max(g.MaxRows(), 1));
    if (g.MaxRows() > 0) {
        g.SetBackColor(kWhite);
        g.Action(grid::kActionClearText);
    }
    g.SetBlockMode(false);
    g.SetMaxRows(0);
    filling_ = false;
    // The remembered cut refers to rows that have just been removed.
    cutFirst_ = cutLast_ = 0;

    std::vector<groups::GroupListRow> rows;
    const groups::ListOutcome outcome = groups::ReadGroupList(dataFileFolder(), key_.number, key_.name, rows);
    if (outcome == groups::ListOutcome::NoSiteRecords) {
        ui::MsgBox(key_.name + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
        return;
    }
    if (outcome == groups::ListOutcome::Failed) return;
    fillRows(rows);
}

// Returns true only when the group file was written. An empty grid is refused with a message, so a
// municipality whose read gave no rows cannot have its groups replaced by an empty list.
bool kl_08::SaveGroupClassTable()
{
    if (key_.number == 0 && key_.name.isEmpty()) return false;
    const int rows = vaSpread1->MaxRows();
    if (rows == 0) {
        ui::MsgBox(QStringLiteral("データが表示されていないので保存出来ません！"), ui::vbExclamation);
        return false;
    }
    if (key_.number == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        return false;
    }
    // The name is part of every row's key: nothing is written under a name the master
    // does not give the number.
    if (!kl_mst::MunicipalityKeyAgrees(mst_name(0), key_.number, key_.name, pickList_->Field()->StoredNames()))
        return false;
    std::vector<groups::GroupSaveRow> out;
    out.reserve(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r) {
        groups::GroupSaveRow row;
        row.siteNumber = cellText(6, r);
        row.siteNumber1 = vb::Val(cellText(7, r));
        row.siteNumber2 = vb::Val(cellText(8, r));
        key_.siteNumber = row.siteNumber;
        key_.siteNumber1 = row.siteNumber1;
        key_.siteNumber2 = row.siteNumber2;
        // Turns the four mark cells back into a single class number, the reverse of what
        // SetGroupClass writes.
        row.groupClass = groups::ClassOfMarks({cellText(1, r), cellText(2, r), cellText(3, r), cellText(4, r)});
        row.code = cellText(kColCode, r);
        out.push_back(std::move(row));
    }
    // Marks, codes and row order go out as the grid has them; callers that want fresh codes run
    // code_in and DATA_SORT beforehand.
    if (!groups::WriteGroupFile(dataFileFolder(), kelst::State().CurrentDataFileNumber, key_.number, key_.name, out))
        return false;
    ui::MsgBox(key_.name + QStringLiteral("を保存しました！"), ui::vbInformation);
    dirty_ = 0;
    return true;
}

// --- municipality entry and pick list ---------------------------------------------

QString kl_08::mst_name(int index) const { return kl_mst::PickListMasterPath(index); }

QString kl_08::PickListFile() const { return pickList_->MasterPath(); }

int kl_08::KL_ListInNo(int index) const
{
    Q_UNUSED(index);
    return 0;
}

// With no number entered the name field is next; with one, the 呼出 button is, so that a further key
// press can load it. Other control names are ignored.
void kl_08::kl_SetFocus(const QString& controlName, int index, int keyCode)
{
    Q_UNUSED(keyCode);
    if (controlName == u"ImNumber1" && index == 0) {
        if (ImNumber1[0]->value() == 0) ZkGlobal::FocusFormControl(this, ImText1[0]);
        else ZkGlobal::FocusFormControl(this, CSCmdBtn1[0]);
    }
}

void kl_08::ImNumber1_GotFocus() { pickList_->Open(); }

void kl_08::ImNumber1_KeyDown(int keyCode) { pickList_->PageKey(keyCode); }

// The pair is checked here before anything else, so a refused number leaves the focus where it is
// instead of moving it to the grid. taking_ guards this check just as in LoadGroupClassTable. The
// cursor then goes to column 6, the site, whereas the 呼出 button goes to column 1.
void kl_08::ImNumber1_Enter()
{
    taking_ = true;
    const bool held = pickList_->CheckShownPair();
    taking_ = false;
    if (!held) return;
    LoadGroupClassTable();
    vaSpread1->setFocus();
    DATA_SORT(0);
    vaSpread1->SetCol(6);
    vaSpread1->SetRow(1);
    vaSpread1->Action(grid::kActionActiveCell);
}

void kl_08::List1_DblClick() { pickList_->Choose(); }

// --- closing ----------------------------------------------------------------------

void kl_08::closeEvent(QCloseEvent* event)
{
    // The save question decides whether the window may close, and the second function holds what
    // is done on leaving. The layout is stored under the same two names that Disp restores it
    // from, and the input method context set in Disp is released.
    app::CloseHostedWindowIf(
        event, closed_, [this] { return askToSaveShown(); },
        [this] {
            // A number its master does not hold, or a name not its own, is not kept
            // for the next window to open on.
            if (fieldsHoldKnownPair()) kelst::WriteLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
            DAV_EVI::SaveGridLayout(vaSpread1, QStringLiteral("kl_08"), QStringLiteral("vaSpread1"));
            ime_.ReleaseContext();
        });
}

// Tells whether the number and name in the fields may be remembered. Number 0 passes whatever the
// name says, and so does a number for which NameOf gives no name, as there is nothing to compare.
// Otherwise the typed name, with its outer blanks removed, must equal the one found.
bool kl_08::fieldsHoldKnownPair() const
{
    const kl_mst::CodeField* field = pickList_->Field();
    if (field->Holding()) return false;
    const double code = field->Value();
    if (code == 0) return true;
    const std::optional<QString> name = field->NameOf(code);
    return !name || *name == vb::Trim(ImText1[0]->text());
}
