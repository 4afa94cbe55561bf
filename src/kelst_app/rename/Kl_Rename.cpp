/*
 * Builds the three-page window in which site rows stand beside their new values for conversion,
 * and runs its fields, pick list and focus. Number and text fields are addressed by index, and
 * small functions map an index to its master file, kind of code, grid column and name field, so
 * renumbering a field touches all of them. Entering a field fills the one shared pick list and
 * sets listOwner_ and workFilePath_. A double click reads both back to look the entry up, fills
 * the field and moves on as Enter does. Command buttons act once the field guards have settled.
 */
#include "platform/outside_headers.h"

#include "rename/Kl_Rename.h"

#include "data/table_names.h"
#include "rename/list_columns.h"
#include "rename/number_item_field.h"
#include "rename/source_municipality_field.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/dialog_kit.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/tab_pages.h"
#include "common/value_conversion.h"
#include "grid/KAN_Cursol.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/code_pair.h"
#include "masters/kl_mst.h"
#include "masters/pick_list_placement.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QAction>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kTeal = 0x808000;  // RGB 0, 128, 128
constexpr std::uint32_t kNavy = 0x800000;  // RGB 0, 0, 128

// Section and key of the stored cursor movement: the constructor reads it and closeEvent writes
// it, 0 for down and 1 for right.
constexpr kelst::StoredName kRenameSection = u"Kl_Rename";
constexpr kelst::StoredName kCursorKey = u"ｶｰｿﾙ移動";

// ZkKelst.ini of the program's folder.
QString programSettings() { return kelst::ProgramSettingsFilePath(app::Folder()); }

using renaming::kColumns;
using renaming::ListColumn;

// List1_DblClick also asks this with listOwner_, which can be -1, 101 or 107; those must fall to
// false here and in isNumberMasterField.
bool isCodeField(int i)
{
    switch (i) {
    case 0:
    case 5:
    case 6:
    case 7:
    case 12:
    case 13:
    case 16:
    case 17:
    case 18: return true;
    default: return false;
    }
}
// With isCodeField this splits the number fields in three: 2, 3, 9, 10, 14 and 15 satisfy neither,
// so they have no master, no pick list and no guard.
bool isNumberMasterField(int i) { return i == 1 || i == 4 || i == 8 || i == 11; }

// What the code of a code field names, for what is said of it.
kl_mst::CodeKind codeKindOf(int i)
{
    // The default serves the municipality fields 0, 7, 16, 17 and 18, but it also answers for an
    // index that holds no code at all, so ask isCodeField first.
    switch (i) {
    case 5:
    case 12: return kl_mst::CodeKind::Block;
    case 6:
    case 13: return kl_mst::CodeKind::Appraiser;
    default: return kl_mst::CodeKind::Municipality;
    }
}

// What a number-master field's number names, for what is said of it.
QString numberItemOf(int i) { return i == 1 || i == 8 ? QStringLiteral("標準宅地番号") : QStringLiteral("用途区分"); }

// The master of a number field: the prefecture's code masters for the code fields,
// the number masters for the others with a master; "" for a field without one.
QString masterOf(int i)
{
    // Prefecture and folders are read from the shared state at each call. The guards therefore
    // keep a lambda that calls this function, not a path worked out when the window was built.
    const int pp = static_cast<int>(kelst::State().CurrentPrefectureCode);
    auto code = [&](int kind) { return kelst::CodeMasterFilePath(kelst::State().CodeFolder, kind, pp); };
    auto master = [&](int n) { return kelst::NumberMasterFilePath(kelst::State().MasterFolder, n); };
    switch (i) {
    case 0:
    case 7:
    case 16:
    case 17:
    case 18: return code(3);
    case 5:
    case 12: return code(5);
    case 6:
    case 13: return code(4);
    case 1:
    case 8: return master(1);
    case 4:
    case 11: return master(2);
    default: return QString();
    }
}

// The grid column a number field stands for (municipality fields: column 2).
int columnOfNumberField(int i)
{
    // Fields 16 to 18 lie outside the condition frames and need no search of kColumns, which is
    // indexed by grid column with the data starting at 2.
    if (i >= 16) return 2;
    for (int c = 2; c <= Kl_Rename::kCols; ++c)
        if (kColumns[c].number && (kColumns[c].before == i || kColumns[c].after == i)) return c;
    // A number field that no column names takes the range and pattern of the municipality column.
    return 2;
}

// The colour carries red in its lowest byte. For 0x808000 the three shifts give 0, 128 and 128,
// hence rgb(0,128,128); passing a value with red on top would swap red and blue.
QString listSheet(std::uint32_t bgr)
{
    return QStringLiteral("QListWidget { background: rgb(%1,%2,%3); color: white; }")
        .arg(bgr & 0xFF)
        .arg((bgr >> 8) & 0xFF)
        .arg((bgr >> 16) & 0xFF);
}

}  // namespace

// The order matters: WireFields dereferences every slot of the field and button arrays, so the
// three panels must be built before it, and SSCommand1_Click hides List1, so the first page can be
// chosen only after the list exists.
Kl_Rename::Kl_Rename(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Kl_Rename"));
    setWindowTitle(QStringLiteral("標準宅地変換"));
    resize(app::TwipsToPixels(11760), app::TwipsToPixels(8085));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbar();
    // The position of a caption is the index of its page: 0 the list, 1 the conditions, 2 the
    // municipality conversion. The panels are filled under the same indexes.
    static const char16_t* const captions[] = {u"\u3000標準宅地一覧", u"\u3000 置換条件", u"\u3000 市区町村一括変換"};
    kelst::AddTabPages(this, layout, captions, SSCommand1, SSPanel1, [this](int i) { SSCommand1_Click(i); });
    BuildListPanel();
    BuildConditionPanel();
    BuildMunicipalityPanel();
    WireFields();

    SSBuutom = new QFrame(this);
    SSBuutom->setObjectName(QStringLiteral("SSBuutom"));
    SSBuutom->setFrameShape(QFrame::StyledPanel);
    auto* bottom = new QVBoxLayout(SSBuutom);
    bottom->setContentsMargins(4, 2, 4, 2);
    ImText2 = new QLabel(SSBuutom);
    ImText2->setObjectName(QStringLiteral("ImText2_1"));
    CSMeter1 = new QProgressBar(SSBuutom);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1->setRange(0, 100);
    CSMeter1->setValue(0);
    bottom->addWidget(ImText2);
    bottom->addWidget(CSMeter1);
    layout->addWidget(SSBuutom);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // The list never takes the focus: the field it serves keeps it, so leaving the
    // field is leaving the list.
    List1->setFocusPolicy(Qt::NoFocus);
    List1->hide();
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });

    Menu01 = new QMenu(this);
    Menu01->setObjectName(QStringLiteral("Menu01"));
    Menu01->setTitle(QStringLiteral("編集(&E)"));
    Menu01_01 = Menu01->addAction(QStringLiteral("自動的に番号を振りなおす"));
    Menu01_01->setObjectName(QStringLiteral("Menu01_01_1"));
    connect(Menu01_01, &QAction::triggered, this, [this] { RenumberFromCell(); });

    // Opening.
    for (int g = 0; g < 2; ++g) GridWrappers[g].StartObject(vaSpread1[g]);
    // A stored value that rounds to 0 means down and any other means right. Only the grid of new
    // values gets the action, since the other one is locked.
    const double cursor = vb::Val(ZkGlobal::ReadIniString(kRenameSection, kCursorKey, programSettings()));
    vaSpread1[1]->SetEditEnterAction(std::lround(cursor) != 0 ? grid::kEnterRight : grid::kEnterDown);
    SSCommand1_Click(0);
    ArrangeControls();
}

Kl_Rename::~Kl_Rename()
{
    // Undoes the StartObject of the constructor. The grids are child widgets, which Qt deletes
    // only in the base destructor, so they still exist at this point.
    for (ClaSpread& w : GridWrappers) w.EndObject();
}

void Kl_Rename::Open()
{
    auto* window = new Kl_Rename;
    app::HostWindow(window);
}

void Kl_Rename::BuildToolbar()
{
    // The menu entry and the tool button for 戻る share one id, so both arrive at the same branch of
    // HandleToolbarCommand.
    kelst::AddCommandBars(
        this, {{u"ﾌｧｲﾙ(&F)", {{u"戻る", u"ID_戻る"}}}, {u"編集(&E)", {{u"カーソルの動き", u"ID_カーソルの動き"}}}},
        {{u"戻る", u"ID_戻る"}}, [this](const QString& toolId) { HandleToolbarCommand(toolId); },
        {.menusInWindow = true, .menuBarName = u"SSActiveToolBars1", .toolbarName = u"ToolBar1"});
}

// Both grids get the same columns, so that a column number means the same value on either side.
// The one that is not editable shows the old values, the editable one the new.
void Kl_Rename::SetUpGrid(grid::SpreadGrid* g, bool editable)
{
    g->SetMaxCols(kCols);
    // The grid starts with headings only; rows exist once sites have been listed.
    g->SetMaxRows(0);
    // Three lines of heading: the narrow number columns wrap "市区町村№" into three.
    g->SetRowHeight(0, 3 * g->RowHeight(1));
    for (int c = 1; c <= kCols; ++c) {
        const ListColumn& col = kColumns[c];
        g->SetHeaderText(c, 0, c == 1 && !editable ? QString() : QString::fromUtf16(col.header));
        g->SetColWidth(c, col.width);
        g->SetCol(c);
        // Row -1 addresses the whole column, so type, limits and lock set below also hold for rows
        // added later.
        g->SetRow(-1);
        if (c == 1) {
            g->SetCellType(grid::kTypeCheck);
            g->SetTypeCenter(true);
        } else if (col.number) {
            g->SetCellType(grid::kTypeNumber);
            g->SetNumberMin(QString::number(col.min));
            g->SetNumberMax(QString::number(col.max));
            g->SetNumberDecimalPlaces(0);
        } else {
            g->SetCellType(grid::kTypeEdit);
            g->SetEditMaxLength(col.length);
        }
        g->SetLock(!editable);
    }
    // The mark column is hidden on the side of old values, not left out. Removing it would shift
    // the columns there by one against the other grid.
    if (!editable) {
        g->SetCol(1);
        g->SetRow(-1);
        g->SetColHidden(true);
    }
}

// Creates number field 16, text field 12, buttons 2 to 4 and both grids; the other two panel
// builders fill the remaining slots of the arrays.
void Kl_Rename::BuildListPanel()
{
    QFrame* panel = SSPanel1[0];
    auto* v = new QVBoxLayout(panel);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("市区町村"), panel));
    ImNumber1[16] = new controls::NumberField(panel);
    ImText1[12] = new controls::TextField(false, panel);
    top->addWidget(ImNumber1[16]);
    top->addWidget(ImText1[12]);
    CSCmdBtn1[2] = new QPushButton(QStringLiteral("表示"), panel);
    top->addWidget(CSCmdBtn1[2]);
    top->addWidget(new QLabel(QStringLiteral("※標準宅地番号等のデータを一括して変換します"), panel));
    top->addStretch();
    v->addLayout(top);
    auto* labels = new QHBoxLayout;
    auto* beforeLabel = new QLabel(QStringLiteral("変更前"), panel);
    auto* afterLabel = new QLabel(QStringLiteral("変更後"), panel);
    labels->addWidget(beforeLabel, 1);
    labels->addWidget(afterLabel);
    labels->addWidget(new QLabel(QStringLiteral("↓［置換条件］で指定するか、直接入力も可"), panel), 1);
    v->addLayout(labels);
    auto* grids = new QHBoxLayout;
    for (int g = 0; g < 2; ++g) {
        vaSpread1[g] = new grid::SpreadGrid(panel);
        vaSpread1[g]->setObjectName(QStringLiteral("vaSpread1_%1").arg(g));
        SetUpGrid(vaSpread1[g], g == 1);
        grids->addWidget(vaSpread1[g], 1);
        grid::SpreadGrid* sheet = vaSpread1[g];
        // The grid's own index goes along with each signal, so one handler serves both sides and
        // can tell old values (0) from new ones (1).
        connect(sheet, &grid::SpreadGrid::Change, this, [this, g](int c, int r) { vaSpread1_Change(g, c, r); });
        // The unnamed last argument of LeaveCell is not handed on, so this connection has no say
        // in whether the cell may be left.
        connect(sheet, &grid::SpreadGrid::LeaveCell, this,
                [this, g](int c, int r, int nc, int nr, bool&) { vaSpread1_LeaveCell(g, c, r, nc, nr); });
        connect(sheet, &grid::SpreadGrid::RightClick, this,
                [this, g](int, int c, int r, int, int) { vaSpread1_RightClick(g, c, r); });
        connect(sheet, &grid::SpreadGrid::TopLeftChange, this,
                [this, g](int ol, int ot, int nl, int nt) { vaSpread1_TopLeftChange(g, ol, ot, nl, nt); });
        connect(sheet, &grid::SpreadGrid::GotFocus, this, [this] { List1->hide(); });
    }
    vaSpread1[1]->SetEditModePermanent(false);
    v->addLayout(grids, 1);
    auto* buttons = new QHBoxLayout;
    CSCmdBtn1[3] = new QPushButton(QStringLiteral("変換開始"), panel);
    CSCmdBtn1[4] = new QPushButton(QStringLiteral("全て元に戻す"), panel);
    buttons->addStretch();
    buttons->addWidget(CSCmdBtn1[3]);
    buttons->addWidget(CSCmdBtn1[4]);
    v->addLayout(buttons);
}

void Kl_Rename::BuildConditionPanel()
{
    QFrame* panel = SSPanel1[1];
    auto* v = new QVBoxLayout(panel);
    auto* frames = new QHBoxLayout;
    // The rows of both condition frames: caption, number field, text field.
    struct Line {
        const char16_t* caption;
        int number[2];
        int text[2];
    };
    // Each pair holds the index for the left frame and the one for the right, and -1 means no such
    // field. For 標準宅地番号 frame 0 makes ImNumber1[1] with ImText1[1], and frame 1 makes ImNumber1[8]
    // with ImText1[7]. A new index here also has to be known to KL_ListInNo, masterOf and
    // kl_SetFocus.
    static const Line lines[] = {
        {u"市区町村", {0, 7}, {0, 6}},  {u"標準宅地番号", {1, 8}, {1, 7}}, {u"番", {2, 9}, {-1, -1}},
        {u"－", {3, 10}, {-1, -1}},     {u"略称", {-1, -1}, {2, 8}},       {u"整理番号", {14, 15}, {-1, -1}},
        {u"用途区分", {4, 11}, {3, 9}}, {u"ブロック", {5, 12}, {4, 10}},   {u"担当鑑定評価員", {6, 13}, {5, 11}},
    };
    for (int f = 0; f < 2; ++f) {
        Frame1[f] = new QGroupBox(f == 0 ? QStringLiteral("対象データ（変更前）") : QStringLiteral("変更"), panel);
        Frame1[f]->setObjectName(QStringLiteral("Frame1_%1").arg(f));
        auto* g = new QGridLayout(Frame1[f]);
        int row = 0;
        for (const Line& line : lines) {
            g->addWidget(new QLabel(QString::fromUtf16(line.caption), Frame1[f]), row, 0);
            if (line.number[f] >= 0) {
                ImNumber1[line.number[f]] = new controls::NumberField(Frame1[f]);
                g->addWidget(ImNumber1[line.number[f]], row, 1);
            }
            if (line.text[f] >= 0) {
                ImText1[line.text[f]] = new controls::TextField(false, Frame1[f]);
                g->addWidget(ImText1[line.text[f]], row, 2);
            }
            ++row;
        }
        cmdClear[f] = new QPushButton(QStringLiteral("条件クリア"), Frame1[f]);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(cmdClear[f]);
        if (f == 1) {
            CSCmdBtn1[1] = new QPushButton(QStringLiteral("一覧表へ代入"), Frame1[f]);
            buttons->addWidget(CSCmdBtn1[1]);
        }
        buttons->addStretch();
        // The nine lines leave row at 9, so the buttons stand right below the last field and the
        // empty row 10 takes the spare height.
        g->addLayout(buttons, row, 0, 1, 3);
        g->setColumnStretch(2, 1);
        g->setRowStretch(row + 1, 1);
        frames->addWidget(Frame1[f]);
        connect(cmdClear[f], &QPushButton::clicked, this, [this, f] { cmdClear_Click(f); });
    }
    // The frames keep to the left: the pick list lies over the right part.
    frames->addStretch(1);
    v->addLayout(frames);
    Frame2 = new QGroupBox(QStringLiteral("追加"), panel);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* h = new QGridLayout(Frame2);
    h->addWidget(new QLabel(QStringLiteral("標準宅地番号の頭に"), Frame2), 0, 0);
    // This text field has no number field beside it and belongs to no frame; cmdClear_Click leaves
    // its content alone.
    ImText1[15] = new controls::TextField(false, Frame2);
    h->addWidget(ImText1[15], 0, 1);
    h->addWidget(new QLabel(QStringLiteral("を追加"), Frame2), 0, 2);
    CSCmdBtn1[0] = new QPushButton(QStringLiteral("一覧表へ代入"), Frame2);
    h->addWidget(CSCmdBtn1[0], 0, 3);
    auto* note = new QLabel(
        QStringLiteral("※標準宅地番号が大幅に変わる場合は、はじめに変更前の番号の頭に「旧」を追加して変換し、"
                       "その後で新しい番号を設定してください。"),
        Frame2);
    note->setWordWrap(true);
    h->addWidget(note, 1, 0, 1, 5);
    h->setColumnStretch(4, 1);
    v->addWidget(Frame2);
    v->addStretch();
}

// Field 17 is the municipality to be replaced and field 18 the one that takes its place. They are
// guarded differently in WireFields: 17 against the data file, 18 against the master.
void Kl_Rename::BuildMunicipalityPanel()
{
    QFrame* panel = SSPanel1[2];
    auto* v = new QVBoxLayout(panel);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("①"), panel));
    ImNumber1[17] = new controls::NumberField(panel);
    ImText1[13] = new controls::TextField(false, panel);
    line->addWidget(ImNumber1[17]);
    line->addWidget(ImText1[13]);
    line->addWidget(new QLabel(QStringLiteral("を"), panel));
    line->addWidget(new QLabel(QStringLiteral("②"), panel));
    ImNumber1[18] = new controls::NumberField(panel);
    ImText1[14] = new controls::TextField(false, panel);
    line->addWidget(ImNumber1[18]);
    line->addWidget(ImText1[14]);
    CSCmdBtn1[5] = new QPushButton(QStringLiteral("③変換開始"), panel);
    line->addWidget(CSCmdBtn1[5]);
    line->addStretch();
    v->addLayout(line);
    v->addWidget(new QLabel(QStringLiteral("※すべてのデータの市区町村を一括変換します。"), panel));
    v->addWidget(new QLabel(QStringLiteral("市区町村合併などに有効です。"), panel));
    v->addStretch();
}

void Kl_Rename::WireFields()
{
    // Every field: its name, pattern, range and events.
    for (int i = 0; i < int(ImNumber1.size()); ++i) {
        controls::NumberField* f = ImNumber1[i];
        f->setObjectName(QStringLiteral("ImNumber1_%1").arg(i));
        // A field inherits the limits of the grid column it feeds, so a value accepted here also
        // fits the cell.
        const ListColumn& col = kColumns[columnOfNumberField(i)];
        // The pattern has as many places as the column's maximum needs, up to six: 9999 falls
        // under the 1000 step and gives ###0, 99999 gives ####0. The closing 0 keeps an empty
        // field showing 0.
        const QString pattern = col.max >= 100000  ? QStringLiteral("#####0")
                                : col.max >= 10000 ? QStringLiteral("####0")
                                : col.max >= 1000  ? QStringLiteral("###0")
                                                   : QStringLiteral("##0");
        f->SetFormat(pattern);
        f->SetRange(col.min, col.max);
        f->setMaximumWidth(80);
        connect(f, &controls::NumberField::GotFocus, this, [this, i] { ImNumber1_GotFocus(i); });
        connect(f, &controls::NumberField::LostFocus, this, [this] { List1->hide(); });
        connect(f, &controls::NumberField::KeyPress, this, [this, i](int& key) {
            if (key == 13) ImNumber1_Enter(i);
        });
    }
    // Each number with a master names its item when left; one the master does not hold
    // is said, the user is taken back to it, and no command or button of the window
    // acts on it. Made after the fields' names, so that each guard finds its field.
    for (int i = 0; i < int(ImNumber1.size()); ++i) {
        // KL_ListInNo answers 0 for a field without a master as well, so name is then the text
        // field of the municipality. That does no harm, because none of the branches below makes a
        // guard for such a field.
        controls::TextField* name = ImText1[KL_ListInNo(i)];
        // This test has to stand before isCodeField, which accepts 16 and 17 too and would bind
        // them to the master.
        if (i == 16 || i == 17)
            // The list's municipality and municipality ① are read from the data file,
            // whatever the master now says of their number.
            guards_[i] = new renaming::SourceMunicipalityField(
                [](double n) { return renaming::StoredMunicipalityName(renaming::CurrentDataFile(), n); },
                [i] { return masterOf(i); }, ImNumber1[i], name);
        else if (isCodeField(i))
            guards_[i] = new kl_mst::CodeField(
                codeKindOf(i), [i] { return masterOf(i); }, ImNumber1[i], name);
        else if (isNumberMasterField(i))
            guards_[i] = new renaming::NumberItemField(
                numberItemOf(i), [i] { return masterOf(i); }, ImNumber1[i], name);
    }
    // The codes typed into the list of new values: the municipality, the block and the
    // appraiser, each with its name beside it. A conversion writes the marked rows; the
    // other rows stand as stored.
    static constexpr std::pair<int, int> kCodeColumns[] = {{2, 0}, {12, 5}, {14, 6}};
    // Each pair is a grid column and the condition field whose master and kind of code it shares.
    // Column 12 takes blocks as field 5 does, and its name goes to column 13.
    for (const auto& [codeCol, codeField] : kCodeColumns) {
        // Plain copies for the lambda: clang 14 cannot capture a structured binding.
        const int col = codeCol, field = codeField;
        auto* column = new kl_mst::CodeColumn(
            codeKindOf(field), [field] { return masterOf(field); }, vaSpread1[1], col, col + 1);
        column->SetRowsHeld([this](int row) { return RowMarked(row); });
        // The name the master gives a code typed is a new value of the row as well.
        connect(column, &kl_mst::CodeColumn::taken, this,
                [this, name = col + 1](int row, double) { vaSpread1_Change(1, name, row); });
    }
    for (int j = 0; j < int(ImText1.size()); ++j) {
        controls::TextField* f = ImText1[j];
        f->setObjectName(QStringLiteral("ImText1_%1").arg(j));
        // 20 holds for a text field that no text column of kColumns names. Where several columns
        // name the same field, the last one decides.
        int length = 20;
        for (int c = 2; c <= kCols; ++c)
            if (!kColumns[c].number && (kColumns[c].before == j || kColumns[c].after == j)) length = kColumns[c].length;
        if (j == 15) length = 10;
        f->SetMaxLength(length);
        f->setMinimumWidth(j == 1 || j == 7 ? 200 : 140);
        f->setMaximumWidth(j == 1 || j == 7 ? 260 : 200);
        connect(f, &controls::TextField::GotFocus, this, [this, j] { ImText1_GotFocus(j); });
        connect(f, &controls::TextField::KeyPress, this, [this, j](int& key) {
            if (key == 13) kl_SetFocus(QStringLiteral("ImText1"), j, 13);
        });
    }
    // The slot of a button is also its command number in CSCmdBtn1_Click, so moving a button to
    // another slot changes what it does.
    for (int b = 0; b < int(CSCmdBtn1.size()); ++b) {
        CSCmdBtn1[b]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(b));
        connect(CSCmdBtn1[b], &QPushButton::clicked, this, [this, b] { CSCmdBtn1_Click(b); });
    }
    for (int f = 0; f < 2; ++f) cmdClear[f]->setObjectName(QStringLiteral("cmdClear_%1").arg(f));
}

// ---- window ----------------------------------------------------------------------------

QString Kl_Rename::DataFileFolder() const { return kelst::CurrentDataFileFolder(); }

void Kl_Rename::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == QStringLiteral("ID_戻る")) close();
    else if (toolId == QStringLiteral("ID_カーソルの動き")) GET_Cursol();
}

void Kl_Rename::GET_Cursol()
{
    // The dialog speaks of 0 for down and 1 for right, the grid of its own constants. An answer
    // other than 1 sets down. The choice takes effect at once but reaches the settings file only
    // when the window closes.
    const int action = vaSpread1[1]->EditEnterAction();
    const int answer = KAN_Cursol::Open(action == grid::kEnterDown ? 0 : 1, this);
    vaSpread1[1]->SetEditEnterAction(answer == 1 ? grid::kEnterRight : grid::kEnterDown);
}

void Kl_Rename::ArrangeControls()
{
    // The panels, grids and bottom panel follow the window through their layouts;
    // the pick list lies over the right part of the window.
    if (List1->isVisible()) List1->raise();
}

void Kl_Rename::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeControls();
}

// Asks isHidden and not isVisible: a page of a window not yet shown counts as invisible in Qt,
// though it is already the chosen one. Gives -1 when all three pages are hidden.
int Kl_Rename::VisiblePanel() const
{
    for (int i = 0; i < 3; ++i)
        if (!SSPanel1[i]->isHidden()) return i;
    return -1;
}

void Kl_Rename::SSCommand1_Click(int index)
{
    // The list floats over the pages and belongs to a field of the page being left, so it would
    // otherwise stay on top of the new one.
    List1->hide();
    kelst::ShowTabPage(SSCommand1, SSPanel1, index);
}

// Every command passes the same gate, so even listing the sites or resetting the new values waits
// until the fields have settled.
void Kl_Rename::CSCmdBtn1_Click(int index)
{
    List1->hide();
    // A number its master does not hold, or a name not its code's, is said first, and
    // the command does not run.
    if (!kelst::SettleFields(this)) return;
    switch (index) {
    case 0: AddNumberPrefix(); break;
    case 1: ApplyReplacement(); break;
    case 2: ListSites(); break;
    case 3: ConvertMarkedSites(); break;
    case 4: ResetNewList(); break;
    case 5: DATA_CNV2(); break;
    default: break;
    }
}

void Kl_Rename::cmdClear_Click(int index)
{
    if (!kelst::SettleFields(this)) return;
    // Frame 0 owns numbers 0 to 6 and texts 0 to 5, frame 1 numbers 7 to 13 and texts 6 to 11; the
    // loops below run from these starting points.
    const int n0 = index == 0 ? 0 : 7, t0 = index == 0 ? 0 : 6;
    for (int i = n0; i <= n0 + 6; ++i) ImNumber1[i]->SetValue(0);
    // 整理番号 is numbered outside the run of seven, as 14 and 15, and has to be cleared by itself.
    ImNumber1[index == 0 ? 14 : 15]->SetValue(0);
    for (int j = t0; j <= t0 + 5; ++j) ImText1[j]->SetText(QString());
    // The fields hold 0 and no name: taken as they stand.
    for (int i = n0; i <= n0 + 6; ++i) setPair(i, 0, QString());
}

// Leaves the path in workFilePath_, where filling the list and the later double click both pick it
// up; it is empty for a field without a master.
void Kl_Rename::mst_name(int index) { workFilePath_ = masterOf(index); }

QString Kl_Rename::MasterOfField(int index) { return masterOf(index); }

kl_mst::CodeKind Kl_Rename::CodeKindOfField(int index) { return codeKindOf(index); }

// Text field that shows the name for a number field, for example 8 to 7 and 11 to 9. The default 0
// is also the true answer for field 0, so the result does not tell whether a field has a name.
int Kl_Rename::KL_ListInNo(int index)
{
    switch (index) {
    case 0: return 0;
    case 1: return 1;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    case 8: return 7;
    case 11: return 9;
    case 12: return 10;
    case 13: return 11;
    case 16: return 12;
    case 17: return 13;
    case 18: return 14;
    default: return 0;
    }
}

// Width and height come in twips and the colour with red in the low byte. name may be null, as
// when the list serves a text field that stands alone.
void Kl_Rename::ShowList(QWidget* field, QWidget* name, int width, int height, std::uint32_t color)
{
    List1->setStyleSheet(listSheet(color));
    kl_mst::ShowPickListBeside(List1, field, name, app::TwipsToPixels(width), app::TwipsToPixels(height));
}

void Kl_Rename::ImNumber1_GotFocus(int index)
{
    List1->hide();
    // Until a list has been filled for this field nobody owns it, so a field without a master,
    // which returns early, cannot receive a pick meant for the field before.
    listOwner_ = -1;
    workFilePath_.clear();
    mst_name(index);
    std::uint32_t color = kTeal;
    if (isCodeField(index)) {
        kl_mst::FillCodeList(List1, workFilePath_);
    } else if (isNumberMasterField(index)) {
        // The whole master: a pick takes the item's own number, so no narrowing.
        kl_mst::FillNumberMasterList(List1, workFilePath_);
        if (index == 1 || index == 8) color = kNavy;
    } else {
        return;
    }
    listOwner_ = index;
    // Without a master file there is nothing to choose from, so the list stays hidden although the
    // field is already noted as its owner.
    if (ZkGlobal::FileExists(workFilePath_)) ShowList(ImNumber1[index], ImText1[KL_ListInNo(index)], 4000, 6300, color);
    else List1->hide();
}

void Kl_Rename::ImNumber1_Enter(int index)
{
    // A number its master does not hold has been said by its field, which keeps Enter.
    kl_SetFocus(QStringLiteral("ImNumber1"), index, 13);
}

// True at once for a field without a guard; otherwise the guard settles the pair and its verdict
// is passed on.
bool Kl_Rename::FieldPairAgrees(int index)
{
    kelst::FieldGuard* guard = GuardOf(index);
    return !guard || guard->Settle();
}

// Sets number and name together through whichever kind of guard the field has. With no guard each
// cast yields null and nothing happens, so callers may pass any number field.
void Kl_Rename::setPair(int index, double number, const QString& name)
{
    if (auto* code = qobject_cast<kl_mst::CodeField*>(GuardOf(index))) code->SetPair(number, name);
    else if (auto* source = qobject_cast<renaming::SourceMunicipalityField*>(GuardOf(index)))
        source->SetPair(number, name);
    else if (auto* item = qobject_cast<renaming::NumberItemField*>(GuardOf(index))) item->SetPair(number, name);
}

void Kl_Rename::ImText1_GotFocus(int index)
{
    List1->hide();
    listOwner_ = -1;
    // Only the two text fields for the site number offer a list here; the other name fields are
    // served from the number field beside them.
    if (index != 1 && index != 7) return;
    // The sites offered are those of the municipality in the same frame: field 0 for text 1, field
    // 7 for text 7.
    Load_Name(ImNumber1[index == 1 ? 0 : 7]->Value(), index);
    // Must follow Load_Name, which resets the owner to -1. The value is 100 plus the text index,
    // so that it cannot be mistaken for a number field.
    listOwner_ = index == 1 ? 101 : 107;
    // Replaces the teal that Load_Name has just given the list through ShowList.
    List1->setStyleSheet(listSheet(kNavy));
}

// Offers the site numbers found in a municipality's site-record file. With municipality 0, no such
// file or a failed read, the list stays empty and hidden.
void Kl_Rename::Load_Name(double dSikuNo, int field)
{
    List1->hide();
    List1->clear();
    listOwner_ = -1;
    workFilePath_ = renaming::FilePath(renaming::CurrentDataFile(), dSikuNo, renaming::Kind::SiteRecords);
    if (dSikuNo == 0 || !ZkGlobal::FileExists(workFilePath_)) return;
    // Gathered apart from the list and added only after the whole read has succeeded, so a read
    // that breaks off never shows half the sites.
    QStringList values;
    const bool read = DAV_EVI::WithDatabase(workFilePath_, [&](jet::Database& db) {
        // The grouping gives one entry per site number however many rows carry it.
        auto rs =
            db.OpenRecordset(QStringLiteral(" SELECT 標準宅地番号 From %1 GROUP BY 標準宅地番号 ORDER BY 標準宅地番号")
                                 .arg(schema::kMainTable),
                             jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) values << DAV_EVI::NullToEmpty(rs->Value(0)).toText();
    });
    if (!read) return;
    List1->addItems(values);
    ShowList(ImText1[field], nullptr, 4000, 6500, kTeal);
}

// The Enter key's way through the condition page. A number field holding 0 leads to its name
// field, so the user can go by name; a filled one skips the name and goes to the next number. With
// field 1 at 5 Enter goes to field 2, with 0 to text 1. Fields 16 to 18 and texts 12 to 15 have no
// successor here, and the focus stays.
void Kl_Rename::kl_SetFocus(const QString& control, int index, int keyCode)
{
    if (keyCode != 13) return;
    QWidget* next = nullptr;
    auto zero = [this](int i) { return ImNumber1[i]->Value() == 0; };
    if (control == QStringLiteral("ImNumber1")) {
        switch (index) {
        case 0: next = zero(0) ? static_cast<QWidget*>(ImText1[0]) : ImNumber1[1]; break;
        case 1: next = zero(1) ? static_cast<QWidget*>(ImText1[1]) : ImNumber1[2]; break;
        case 2: next = ImNumber1[3]; break;
        case 3: next = ImText1[2]; break;
        case 14: next = ImNumber1[4]; break;
        case 4: next = zero(4) ? static_cast<QWidget*>(ImText1[3]) : ImNumber1[5]; break;
        case 5: next = zero(5) ? static_cast<QWidget*>(ImText1[4]) : ImNumber1[6]; break;
        // Here the way crosses from the frame of old values into the frame of new ones, as it does
        // from text 5.
        case 6: next = zero(6) ? static_cast<QWidget*>(ImText1[5]) : ImNumber1[7]; break;
        case 7: next = zero(7) ? static_cast<QWidget*>(ImText1[6]) : ImNumber1[8]; break;
        case 8: next = zero(8) ? static_cast<QWidget*>(ImText1[7]) : ImNumber1[9]; break;
        case 9: next = ImNumber1[10]; break;
        case 10: next = ImText1[8]; break;
        case 15: next = ImNumber1[11]; break;
        case 11: next = zero(11) ? static_cast<QWidget*>(ImText1[9]) : ImNumber1[12]; break;
        case 12: next = zero(12) ? static_cast<QWidget*>(ImText1[10]) : ImNumber1[13]; break;
        case 13: next = zero(13) ? static_cast<QWidget*>(ImText1[11]) : CSCmdBtn1[1]; break;
        default: break;
        }
    } else {
        switch (index) {
        case 0: next = ImNumber1[1]; break;
        case 1: next = ImNumber1[2]; break;
        case 2: next = ImNumber1[14]; break;
        case 3: next = ImNumber1[5]; break;
        case 4: next = ImNumber1[6]; break;
        case 5: next = ImNumber1[7]; break;
        case 6: next = ImNumber1[8]; break;
        case 7: next = ImNumber1[9]; break;
        case 8: next = ImNumber1[15]; break;
        case 9: next = ImNumber1[12]; break;
        case 10: next = ImNumber1[13]; break;
        // The 変更 frame's last name field goes on to its button, as a code does.
        case 11: next = CSCmdBtn1[1]; break;
        default: break;
        }
    }
    if (next) ZkGlobal::FocusFormControl(this, next);
}

void Kl_Rename::List1_DblClick()
{
    // currentRow counts from 0 and is -1 without a selection, so p is 0 exactly when there is
    // nothing to take.
    const int p = List1->currentRow() + 1;
    List1->hide();
    if (p <= 0) return;
    const QString item = List1->item(p - 1)->text();
    // Copied because moving the focus on runs the next field's GotFocus, which sets listOwner_
    // anew.
    const int owner = listOwner_;
    if (isCodeField(owner) || isNumberMasterField(owner)) {
        // The entry's own code (or row number), whatever the rows before it.
        kl_mst::ParseCodeListItem(item);
        // Parsing leaves the entry's code in the shared state. The lookup below then uses the same
        // state for its result, so the code is taken out first and code and name are read back
        // right after.
        const double code = kelst::State().LookupCode.numberValue();
        // Relies on workFilePath_ still naming the master that was set when the owning field got
        // the focus.
        if (isCodeField(owner)) kl_mst::LookupCodeName(workFilePath_, code, QStringLiteral("IDX2"));
        else kl_mst::LookupNumberMasterItem(workFilePath_, code);
        setPair(owner, kelst::State().LookupCode.numberValue(), kelst::State().LookupName.toText());
        kl_SetFocus(QStringLiteral("ImNumber1"), owner, 13);
    } else if (owner == 101 || owner == 107) {
        // Owner 101 stands for text 1 and 107 for text 7. The entry is the site number itself, so
        // it goes in as it is, without a lookup.
        const int j = owner == 101 ? 1 : 7;
        ImText1[j]->SetText(item);
        kl_SetFocus(QStringLiteral("ImText1"), j, 13);
    }
}

// Any Enter action other than down is stored as 1, which the constructor reads back as right.
void Kl_Rename::closeEvent(QCloseEvent* event)
{
    app::CloseHostedWindow(event, closed_, [this] {
        ZkGlobal::WriteIniString(
            kRenameSection, kCursorKey, programSettings(),
            vaSpread1[1]->EditEnterAction() != grid::kEnterDown ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// ---- cells -------------------------------------------------------------------------------

QString Kl_Rename::Cell(int g, int col, int row) const
{
    vb::Variant v;
    vaSpread1[g]->GetText(col, row, v);
    return v.toText();
}

// Blank cells and text that cannot be converted count as 0, so a caller cannot tell them from a
// typed 0. Val reads only the leading digits: 12-3 gives 12.
double Kl_Rename::CellNumber(int g, int col, int row) const
{
    const QString text = Cell(g, col, row).trimmed();
    if (text.isEmpty()) return 0;
    try {
        return vb::Val(text);
    } catch (...) {
        return 0;
    }
}

void Kl_Rename::SetCell(int g, int col, int row, const QString& text)
{
    vaSpread1[g]->SetText(col, row, vb::Variant(text));
}

// The mark is the check box in column 1 of the grid of new values; the other grid has that column
// hidden.
bool Kl_Rename::RowMarked(int row) const { return CellNumber(1, 1, row) != 0; }

// The text colour is itself the record that a cell was changed. Giving a cell another colour for
// some other purpose would make it count as unchanged.
bool Kl_Rename::CellChanged(int col, int row) { return GridWrappers[1].CellForeColor(col, row) == kChangedColor; }

// 0 means not filled in, so 0 itself cannot be given as a condition or as a new value by a caller
// that goes by this.
bool Kl_Rename::NumberFilled(int index) const { return ImNumber1[index]->Value() != 0; }

// The text is not trimmed: a field holding just a space counts as filled.
bool Kl_Rename::TextFilled(int index) const { return !ImText1[index]->Text().isEmpty(); }
