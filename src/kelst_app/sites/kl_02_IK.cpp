/*
 * Lets the user type or paste new standard site numbers for one municipality into a grid and adds
 * them to its site-record file. An edit marks its row in a hidden flag column, and that flag
 * together with a key part decides what counts as pending. Going back asks whether to register. On
 * yes, the code and name pairs are checked first, then the flagged rows are written in one
 * transaction, with keys already on file painted red. The pop-up menu copies, pastes and numbers
 * cells, and marks the rows it fills in the same way as typing.
 */
#include "platform/outside_headers.h"

#include "sites/kl_02_IK.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "grid/FrmRow.h"
#include "grid/FrmSpreadCursor.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "masters/code_field.h"
#include "masters/code_pair.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "sites/site_record_io.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <map>

namespace {

constexpr kelst::StoredName kWindowName = u"kl_02_IK";
constexpr char16_t kColon = u'：';

// Digits as the numbering reads them: 0-9 in half or full width.
bool isDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９'); }
bool isWideDigit(QChar c) { return c >= u'０' && c <= u'９'; }
// Shifts each full-width digit by its distance from the full-width zero and leaves other
// characters alone, so "１2" becomes "12". The numbering needs this before it can read the digits
// as an integer.
QString toNarrowDigits(QString s)
{
    for (QChar& c : s)
        if (isWideDigit(c)) c = QChar(u'0' + (c.unicode() - u'０'));
    return s;
}
// The reverse of toNarrowDigits: "10" becomes "１０". Used to write a new number back in the width
// of the number the series started from.
QString toWideDigits(QString s)
{
    for (QChar& c : s)
        if (c >= u'0' && c <= u'9') c = QChar(u'０' + (c.unicode() - u'0'));
    return s;
}

// Pads with spaces on the left: "12" in width 5 becomes three spaces and "12". Text already as
// long as the width is returned uncut, so a long code is never shortened.
QString rightAligned(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), u' ') + text;
}

}  // namespace

kl_02_IK::kl_02_IK(QWidget* parent) : QDialog(parent)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("標準宅地番号一括登録"));
    // No close box: the window is left through 戻る.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The sizes are twips, 15 to a pixel: 11910 / 15 = 794 wide and 7785 / 15 = 519 high.
    resize(11910 / 15, 7785 / 15);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    BuildCommandBars();

    PanMainTitle = new QLabel(windowTitle(), this);
    PanMainTitle->setObjectName(QStringLiteral("PanMainTitle"));
    PanMainTitle->setAlignment(Qt::AlignCenter);
    PanMainTitle->setStyleSheet(
        QStringLiteral("QLabel { background: rgb(0,0,128); color: white; font-weight: bold; padding: 4px; }"));
    layout->addWidget(PanMainTitle);
    PanGuide = new QLabel(QStringLiteral("当画面は標準宅地番号を新規で登録するときのみ使用してください。"), this);
    PanGuide->setObjectName(QStringLiteral("PanGuide"));
    PanGuide->setStyleSheet(QStringLiteral("QLabel { color: rgb(192,0,0); padding: 3px; }"));
    layout->addWidget(PanGuide);

    Spd = new grid::SpreadGrid(this);
    Spd->setObjectName(QStringLiteral("Spd"));
    layout->addWidget(Spd, 1);
    SBar = new QStatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    SBar->setSizeGripEnabled(false);
    StatusPanel = new QLabel(SBar);
    SBar->addWidget(StatusPanel, 1);
    layout->addWidget(SBar);

    // These steps all work on Spd or its signals, so they have to follow its creation above. The
    // input context set last is given back in the destructor.
    BuildGridMenu();
    ConnectGrid();
    BuildCodeColumns();
    ime_.SetContext(Spd);
}

// Attaches a code check to the block and appraiser columns. The use class gets none. The master
// path is built inside a lambda, so the prefecture code is read when the path is asked for and not
// once at construction.
void kl_02_IK::BuildCodeColumns()
{
    struct CodeCol {
        int col;
        kl_mst::CodeKind kind;
        std::int16_t master;
    };
    for (const CodeCol c :
         {CodeCol{kBlock, kl_mst::CodeKind::Block, 5}, CodeCol{kAppraiser, kl_mst::CodeKind::Appraiser, 4}}) {
        // A copy of its own for the lambda, which captures by value and outlives this loop.
        const std::int16_t master = c.master;
        auto* column = new kl_mst::CodeColumn(
            c.kind, [master] { return kl_mst::CodeMasterPath(master, kelst::State().CurrentPrefectureCode); }, Spd,
            c.col, 0);
        // Only the rows a registration writes are held to the master.
        column->SetRowsHeld([this](int row) { return IsEdited(row) && HasKeyPart(row); });
    }
}

// The ids given here serve twice: HandleToolbarCommand compares against them, and Tool finds the
// actions by them as object names. A renamed id has to be changed in all of these places.
void kl_02_IK::BuildCommandBars()
{
    kelst::AddCommandBars(
        this,
        {{u"ﾌｧｲﾙ(&F)",
          {{u"戻る(&H)...", u"ID_FILE_HOME"}, {u"保存(&S)", u"ID_FILE_SAVE"}, {u"終了(&X)", u"ID_FILE_EXIT"}},
          u"ID_FILE"},
         {u"編集(&E)",
          {{u"行挿入(指定)(&S)...", u"ID_EDIT_INSERT_ROWEX"},
           {u"行挿入(&I)", u"ID_EDIT_INSERT_ROW"},
           {u"行削除(&D)", u"ID_EDIT_DELETE_ROW"}},
          u"ID_EDIT"},
         {u"ﾃﾞｰﾀ(&D)", {{u"ｶｰｿﾙ移動(&C)...", u"ID_DATA_CURSOR"}}, u"ID_DATA"},
         {u"ﾂｰﾙ(&T)", {{u"ﾃﾞｰﾀ取込(&I)...", u"ID_TOOL_IMPORT"}}, u"ID_TOOL"},
         {u"ﾍﾙﾌﾟ(&H)", {{u"ﾊﾞｰｼﾞｮﾝ情報(&V)...", u"ID_HELP_VERSION"}}, u"ID_HELP"}},
        {{u"戻る(&H)...", u"ID_FILE_HOME"}, {}, {u"ｶｰｿﾙ移動(&C)...", u"ID_DATA_CURSOR"}},
        [this](const QString& command) { HandleToolbarCommand(command); },
        {.menusInWindow = true, .menuBarName = u"TBar", .toolbarName = u"ToolBar1"});
}

// The grid's pop-up menu: copy, paste and numbering.
void kl_02_IK::BuildGridMenu()
{
    Menu01 = new QMenu(QStringLiteral("編集"), this);
    Menu01->setObjectName(QStringLiteral("Menu01"));
    Menu_Copy = Menu01->addAction(QStringLiteral("コピー"));
    Menu_Paste = Menu01->addAction(QStringLiteral("コピーした内容を貼り付け"));
    Menu_Ren = Menu01->addAction(QStringLiteral("自動的に番号を振りなおす"));
    Menu_Copy->setObjectName(QStringLiteral("Menu_Copy"));
    Menu_Paste->setObjectName(QStringLiteral("Menu_Paste"));
    Menu_Ren->setObjectName(QStringLiteral("Menu_Ren"));
    connect(Menu_Copy, &QAction::triggered, this, [this] { CopyActiveCell(); });
    connect(Menu_Paste, &QAction::triggered, this, [this] { PasteClipboard(); });
    connect(Menu_Ren, &QAction::triggered, this, [this] { NumberSelection(); });
}

void kl_02_IK::ConnectGrid()
{
    connect(Spd, &grid::SpreadGrid::Change, this, [this](int c, int r) { Spd_Change(c, r); });
    // Only type 1 opens the menu. PrepareMenu fits the entries to the selection first, and when it
    // finds nothing to offer no menu appears.
    connect(Spd, &grid::SpreadGrid::RightClick, this, [this](int type, int, int, int, int) {
        if (type != 1) return;
        if (PrepareMenu()) Menu01->popup(QCursor::pos());
    });
    connect(Spd, &grid::SpreadGrid::KeyDown, this, [this](int& key, int shift) {
        // Bit 2 of the shift state stands for Ctrl.
        if (key == Qt::Key_V && (shift & 2)) {
            // The paste below is the whole of Ctrl+V: the grid does not paste again.
            key = 0;
            PasteClipboard();
        }
    });
}

kl_02_IK::~kl_02_IK() { ime_.ReleaseContext(); }

void kl_02_IK::Open(double municipalityNo, const QString& municipalityName)
{
    // The window lives on the stack: Disp returns only when the modal run is over, and the window
    // is destroyed with this call.
    kl_02_IK window(QApplication::activeWindow());
    window.Disp(municipalityNo, municipalityName);
}

void kl_02_IK::Disp(double municipalityNo, const QString& municipalityName)
{
    PrepareWindow(municipalityNo, municipalityName);
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    ui::ShowModal(this);
}

// Searches the window's direct children only and gives null for an id that is not there. Callers
// here use the result unchecked, so the ids they pass must be among those declared in
// BuildCommandBars.
QAction* kl_02_IK::Tool(const QString& id) const { return findChild<QAction*>(id, Qt::FindDirectChildrenOnly); }

// Readies the window without showing it. The grid is laid out before the lists are handed over,
// because a combo list belongs to a column that must already be a combo, and the lists are loaded
// before they are assigned.
void kl_02_IK::PrepareWindow(double municipalityNo, const QString& municipalityName)
{
    municipalityNo_ = municipalityNo;
    municipalityName_ = municipalityName;
    ExistingCount = 0;
    FailedCount = 0;
    // Hides the row, save and exit commands, which leaves 戻る as the way out and the place where
    // registration is offered.
    for (const char* id :
         {"ID_EDIT_INSERT_ROWEX", "ID_EDIT_INSERT_ROW", "ID_EDIT_DELETE_ROW", "ID_FILE_EXIT", "ID_FILE_SAVE"})
        Tool(QString::fromUtf8(id))->setVisible(false);
    if (auto* edit = findChild<QAction*>(QStringLiteral("ID_EDIT"))) edit->setVisible(false);
    Tool(QStringLiteral("ID_FILE_HOME"))->setEnabled(true);
    SetUpGrid();
    LoadPickLists();
    Spd->SetCol(kUseClass);
    // Row -1 means the whole column. The grid keeps it as its current row, so the two later lists
    // need only a new SetCol.
    Spd->SetRow(-1);
    Spd->SetComboList(UseClassList);
    Spd->SetCol(kBlock);
    Spd->SetComboList(BlockList);
    Spd->SetCol(kAppraiser);
    Spd->SetComboList(AppraiserList);
    Status(QString());
    LoadEnterDirection();
    // With an empty clipboard PrepareMenu shows the paste entry disabled until something has been
    // copied.
    QApplication::clipboard()->clear();
}

// Gives the grid its columns, cell types and limits. The grid works through a current column and
// row: a property set applies to whatever SetCol and SetRow chose last, with -1 for all. Drawing
// is off until the end, so the intermediate states are not painted.
void kl_02_IK::SetUpGrid()
{
    grid::SpreadGrid& g = *Spd;
    g.SetReDraw(false);
    g.SetMaxCols(kCols);
    g.SetMaxRows(kInitialRows);
    struct ColDef {
        int col;
        const char16_t* head;
        double width;
    };
    const ColDef defs[] = {
        {kMark, u"印", 4},
        {kSiteNumber, u"標準宅地番号", 16},
        {kSiteNumber1, u"標準宅地番号1", 6},
        {kSiteNumber2, u"標準宅地番号2", 8},
        {kShortName, u"略  称", 10},
        {kOrderNumber, u"整理番号", 8},
        {kUseClass, u"用途区分", 10},
        {kBlock, u"ﾌﾞﾛｯｸ名", 16},
        {kAppraiser, u"担当鑑定評価員", 20},
        {kEdited, u"編集", 4},
    };
    g.SetColWidth(0, 6);
    for (const ColDef& d : defs) {
        g.SetText(d.col, 0, vb::Variant(QString::fromUtf16(d.head)));
        g.SetColWidth(d.col, d.width);
    }
    auto column = [&g](int col) {
        g.SetCol(col);
        g.SetRow(-1);
    };
    // Whole numbers without a thousands separator, between -max and max. The maximum is passed as
    // text and the minimum is the same text with a minus before it.
    auto number = [&](int col, const char* max) {
        column(col);
        g.SetCellType(grid::kTypeNumber);
        g.SetNumberMax(QString::fromLatin1(max));
        g.SetNumberMin(QStringLiteral("-") + QString::fromLatin1(max));
        g.SetNumberDecimalPlaces(0);
        g.SetNumberSeparator(false);
    };
    for (int c : {kMark, kEdited}) {
        column(c);
        g.SetCellType(grid::kTypeCheck);
        g.SetTypeCenter(true);
    }
    column(kSiteNumber);
    g.SetCellType(grid::kTypeEdit);
    // NumberSelectedCells works out how far a number may grow from the same 40, and repeats the
    // 9999 and 999999 of the number columns below. Change a limit in both places.
    g.SetEditMaxLength(40);
    number(kSiteNumber1, "9999");
    number(kSiteNumber2, "999999");
    column(kShortName);
    g.SetCellType(grid::kTypeEdit);
    g.SetEditMaxLength(10);
    number(kOrderNumber, "999999");
    for (int c : {kUseClass, kBlock, kAppraiser}) {
        column(c);
        g.SetCellType(grid::kTypeCombo);
        // The user can pick but not type, so a picked cell holds a whole list entry, code, colon
        // and name, which SplitCodeAndName later takes apart.
        g.SetComboEditable(false);
    }
    // Unlocks and colours the whole grid at once. The lock on the edited column must come after
    // this, or it would be undone.
    g.SetCol(-1);
    g.SetRow(-1);
    g.SetLock(false);
    g.SetForeColor(0x00000000u);
    g.SetBackColor(kWhite);
    // Both columns stay in the grid although nobody sees them: the edited column carries the flag
    // that MarkEdited sets and SaveRows clears.
    for (int c : {kMark, kEdited}) {
        g.SetCol(c);
        g.SetColHidden(true);
    }
    column(kEdited);
    g.SetLock(true);
    g.SetRowHeight(0, 40 * 0.75);
    g.SetRowHeight(-1, 13);
    g.SetColsFrozen(4);
    g.SetReDraw(true);
}

// ---- pick lists ----

QString kl_02_IK::LoadPickList(const QString& path, bool codeMaster)
{
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
        return QString();
    }
    QString list;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // Both queries return three columns in the same order, row number, code and name, so the
        // loop can read them by position. In a number master the row number is selected twice
        // because it is also the code.
        const QString sql =
            codeMaster ? QStringLiteral("SELECT 行番号, コード, 項目1 FROM %1 ORDER BY 行番号").arg(schema::kMainTable)
                       : QStringLiteral("SELECT 行番号, 行番号, 項目 FROM %1 ORDER BY 行番号").arg(schema::kMainTable);
        auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const std::vector<vb::Variant>& v = rs->Values();
            const double r = DAV_EVI::NullToNumber(v[0]).numberValue();
            // Rows 1, 2, 3 … by their number; an entry's code is the row's own.
            if (r < 1 || r != std::floor(r)) continue;
            const QString item = DAV_EVI::NullToEmpty(v[2]).toText();
            if (vb::Trim(item).isEmpty()) continue;
            const vb::Variant code = DAV_EVI::NullToNumber(v[1]);
            // The code is padded to 5 places for a code master and 3 for a number master, then
            // joined to the name by a full-width colon. Code 12 of a code master gives three
            // spaces and "12：" before its name. SplitCodeAndName relies on this form.
            const QString entry = (codeMaster ? rightAligned(vb::Format(code, QStringLiteral("####0")), 5)
                                              : rightAligned(vb::Format(code, QStringLiteral("##0")), 3)) +
                                  kColon + item;
            // Row 1 starts the list and later rows follow after a tab, the separator between combo
            // entries.
            if (r == 1) list = entry;
            else list += u'\t' + entry;
        }
    });
    return list;
}

// The use classes come from a master shared by all prefectures, while blocks and appraisers are
// read for the current one. A missing master is reported by LoadPickList and leaves its list
// empty, and the window still opens.
void kl_02_IK::LoadPickLists()
{
    const int pref = kelst::State().CurrentPrefectureCode;
    UseClassList = LoadPickList(kl_mst::NumberMasterPath(2), false);
    BlockList = LoadPickList(kl_mst::CodeMasterPath(5, pref), true);
    AppraiserList = LoadPickList(kl_mst::CodeMasterPath(4, pref), true);
}

// ---- rows ----

QString kl_02_IK::Cell(int col, int row) const
{
    vb::Variant v;
    Spd->GetText(col, row, v);
    return v.toText();
}

void kl_02_IK::SetCell(int col, int row, const QString& text) { Spd->SetText(col, row, vb::Variant(text)); }

// Reads the number at the start of a text as VB's Val does: "    5" gives 5, and empty text or
// text without a leading number gives 0. A conversion error also counts as 0, so callers cannot
// tell a bad entry from a zero.
double kl_02_IK::NumberValue(const QString& text)
{
    try {
        return vb::Val(text);
    } catch (const vb::Error&) {
        return 0;
    }
}

bool kl_02_IK::IsEdited(int row) const { return Cell(kEdited, row) == QStringLiteral("1"); }

// A row has a key when its site number is not blank or either of the two numbers is not 0. A row
// holding only a short name, or only zeros as numbers, has none and is not inserted.
bool kl_02_IK::HasKeyPart(int row) const
{
    return !vb::Trim(Cell(kSiteNumber, row)).isEmpty() || NumberValue(Cell(kSiteNumber1, row)) != 0 ||
           NumberValue(Cell(kSiteNumber2, row)) != 0;
}

// Counts what a registration would try to insert: rows both flagged and keyed. Flagged rows
// without a key do not count, so a grid holding only those closes without a question.
int kl_02_IK::CountPendingRows() const
{
    int n = 0;
    for (int r = 1; r <= Spd->MaxRows(); ++r)
        if (IsEdited(r) && HasKeyPart(r)) ++n;
    return n;
}

// Column -1 colours every cell of the row. This moves the grid's current column and row, so code
// that set them earlier must set them again after the call.
void kl_02_IK::PaintRow(int row, std::uint32_t color)
{
    Spd->SetCol(-1);
    Spd->SetRow(row);
    Spd->SetBackColor(color);
}

// One cell is enough to know the row's colour, since PaintRow colours a row as a whole.
std::uint32_t kl_02_IK::RowColor(int row) const
{
    Spd->SetCol(kSiteNumber);
    Spd->SetRow(row);
    return Spd->BackColor();
}

// Besides setting the flag it paints the row white, which takes away the red of an earlier
// registration: the changed key has yet to be checked again.
void kl_02_IK::MarkEdited(int row)
{
    SetCell(kEdited, row, QStringLiteral("1"));
    PaintRow(row, kWhite);
}

// Row 0 appends a row at the end; another value inserts a blank row there and moves that row and
// those below it down. Returns the number of the new row. Callers adding many rows pass false for
// renumber and redo the headers once themselves.
int kl_02_IK::AddRow(int row, bool renumber)
{
    int at = row;
    if (row == 0) {
        Spd->SetMaxRows(Spd->MaxRows() + 1);
        at = Spd->MaxRows();
    } else {
        // The grid is lengthened before the insert so that the last row has somewhere to move to.
        Spd->SetMaxRows(Spd->MaxRows() + 1);
        Spd->SetCol(-1);
        Spd->SetRow(row);
        Spd->Action(grid::kActionInsertRow);
    }
    if (renumber) RenumberRowHeaders();
    return at;
}

// Moves the "*" to the row that is now last. starRow_ remembers where it was put, and the range
// check skips a remembered row that the grid does not have.
void kl_02_IK::RenumberRowHeaders()
{
    // Headers read their row numbers by themselves; only the last row reads "*".
    if (starRow_ >= 1 && starRow_ <= Spd->MaxRows()) SetCell(0, starRow_, QString());
    starRow_ = Spd->MaxRows();
    SetCell(0, starRow_, QStringLiteral("*"));
}

void kl_02_IK::InsertRowsAtCursor()
{
    const int a = Spd->ActiveRow();
    if (a == 0 || a > Spd->MaxRows()) return;
    const std::optional<int> rows = FrmRow::Open(this);
    if (!rows) return;
    const int n = *rows;
    Status(QStringLiteral("追加作業中です・・・"));
    Spd->SetReDraw(false);
    for (int i = 1; i <= n; ++i) {
        // Each new row goes below the one before: 3 rows at row 5 are inserted at 5, 6 and 7, and
        // the old row 5 ends up as row 8.
        AddRow(a + i - 1, false);
        Status(QStringLiteral("%1/%2").arg(i).arg(n));
    }
    RenumberRowHeaders();
    Spd->SetReDraw(true);
    Status(QString());
}

void kl_02_IK::InsertRowAtCursor()
{
    const int a = Spd->ActiveRow();
    if (a == 0 || a > Spd->MaxRows()) return;
    AddRow(a, true);
}

// Flags the changed row and, when it was the last one, appends another, so the user always has a
// blank row to go on with. Changes in the mark column and in the header row are not edits.
void kl_02_IK::Spd_Change(int col, int row)
{
    if (col == kMark || row < 1) return;
    MarkEdited(row);
    if (row == Spd->MaxRows()) AddRow(0, true);
}

void kl_02_IK::Status(const QString& text)
{
    StatusPanel->setText(text);
    // Paints at once. The loops that report progress do not return to the event loop, so a plain
    // setText would show only after they end.
    StatusPanel->repaint();
}

// ---- closing and registration ----

void kl_02_IK::closeEvent(QCloseEvent* event)
{
    // Only 戻る closes the window.
    if (!closing_) event->ignore();
    else QDialog::closeEvent(event);
}

void kl_02_IK::HandleToolbarCommand(const QString& id)
{
    // The bars ask the code columns before a command; a call of the window's own asks here.
    if (!kelst::IsLeavingCommand(id) && !kelst::SettleFields(this)) return;
    try {
        if (id == QStringLiteral("ID_FILE_HOME")) {
            const int n = CountPendingRows();
            // Nothing to register, so the window goes without asking. closing_ is what lets
            // closeEvent accept a close; otherwise it ignores every one.
            if (n <= 0) {
                ExistingCount = 0;
                closing_ = true;
                hide();
                return;
            }
            const QString prompt = QString::number(n) + QStringLiteral("件のデータが") +
                                   QStringLiteral("変更されています。登録しますか？") + QStringLiteral("\r\n\r\n") +
                                   QStringLiteral("ここで、") + QStringLiteral("\r\n") +
                                   QStringLiteral("「はい」を選択した場合は、登録を行い当画面を終了します。") +
                                   QStringLiteral("\r\n") +
                                   QStringLiteral("「いいえ」を選択した場合は、登録を行わずに当画面を終了します。") +
                                   QStringLiteral("\r\n") +
                                   QStringLiteral("「キャンセル」を選択した場合は、何も行わずに当画面に戻ります。") +
                                   QStringLiteral("\r\n");
            const int answer = ui::MsgBox(prompt, ui::vbQuestion | ui::vbYesNoCancel, windowTitle());
            if (answer == ui::vbYes) {
                // Nothing is written while a row pairs a code with another name.
                if (!PendingPairsAgree()) return;
                // Red rows, and rows the database refused, stay in view; a file that
                // refuses the rows asks whether to go on without them.
                const bool registered = app::SaveOrLeaveUnsaved(QStringLiteral("標準宅地番号"), [this] {
                    // True only when the rows were saved and none was red or refused. Both
                    // counters are set by SaveRows, so they must be read after it, as the order of
                    // the && ensures.
                    return SaveRows() && ExistingCount == 0 && FailedCount == 0;
                });
                SaveEnterDirection();
                if (!registered) return;
                closing_ = true;
                hide();
            } else if (answer == ui::vbNo) {
                // On no, the rows are dropped but the Enter direction is still kept. Cancel
                // reaches neither branch and leaves the window as it was.
                SaveEnterDirection();
                closing_ = true;
                hide();
            }
        } else if (id == QStringLiteral("ID_DATA_CURSOR")) {
            ChooseEnterDirection();
        } else if (id == QStringLiteral("ID_EDIT_INSERT_ROWEX")) {
            InsertRowsAtCursor();
        } else if (id == QStringLiteral("ID_EDIT_INSERT_ROW")) {
            InsertRowAtCursor();
        } else if (id == QStringLiteral("ID_EDIT_DELETE_ROW")) {
        } else {
            ui::MsgBox(QStringLiteral("[ ") + id + QStringLiteral(" ] が存在しません！"),
                       ui::vbCritical | ui::vbOKOnly);
        }
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
}

// Looks for a record with the same municipality number and name, site number and both sub-numbers.
// Empty number cells are compared as 0, the value InsertSite writes for them, so the check and the
// insert agree on what the key is.
bool kl_02_IK::IsSiteKeyFree(jet::Database& db, int row)
{
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT 市区町村№ FROM %1 WHERE 市区町村№ = ? AND 市区町村 = ? "
                       "AND 標準宅地番号 = ? AND 標準宅地番号１ = ? AND 標準宅地番号２ = ?")
            .arg(schema::kMainTable),
        jet::dbOpenSnapshot,
        {vb::Variant(municipalityNo_), vb::Variant(municipalityName_), vb::Variant(Cell(kSiteNumber, row)),
         vb::Variant(NumberValue(Cell(kSiteNumber1, row))), vb::Variant(NumberValue(Cell(kSiteNumber2, row)))});
    return rs->IsEOF();
}

// Writes one row as a new record. The values must stay in the order of the column list, as they
// are bound by position. A list cell fills two columns: "    5：北部" gives the code 5 and the name
// 北部, and an empty cell gives 0 and an empty name. A refused insert raises an error, which
// SaveRows handles.
void kl_02_IK::InsertSite(jet::Database& db, int row)
{
    auto code = [this, row](int col) { return vb::Variant(NumberValue(SplitCodeAndName(Cell(col, row), 0))); };
    auto name = [this, row](int col) { return vb::Variant(SplitCodeAndName(Cell(col, row), 1)); };
    db.Execute(QStringLiteral("INSERT INTO %1 (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, "
                              "略称, 整理番号, 用途区分№, 用途区分, 分科会№, 分科会, 担当鑑定士№, 担当鑑定士) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(schema::kMainTable),
               {vb::Variant(municipalityNo_), vb::Variant(municipalityName_), vb::Variant(Cell(kSiteNumber, row)),
                vb::Variant(NumberValue(Cell(kSiteNumber1, row))), vb::Variant(NumberValue(Cell(kSiteNumber2, row))),
                vb::Variant(Cell(kShortName, row)), vb::Variant(NumberValue(Cell(kOrderNumber, row))), code(kUseClass),
                name(kUseClass), code(kBlock), name(kBlock), code(kAppraiser), name(kAppraiser)},
               jet::dbFailOnError);
}

// Inserts the flagged rows and returns false when the file could not be made or opened. True means
// only that the run went through: red and refused rows are reported in ExistingCount and
// FailedCount, which the caller has to look at as well.
bool kl_02_IK::SaveRows()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status(QStringLiteral("ただ今更新作業中です・・・"));
    // Counts flagged rows with or without a key, because the loop below passes over both and
    // advances the progress for both.
    int total = 0;
    for (int r = 1; r <= Spd->MaxRows(); ++r)
        if (IsEdited(r)) ++total;
    const QString path = sites::SiteRecordPath(municipalityNo_);
    // A municipality without a site-record file gets one first. The new database is closed again
    // before the file is opened for the inserts.
    if (!ZkGlobal::FileExists(path)) {
        jet::DatabasePtr slot;
        try {
            kelst::CreateSiteRecordDatabase(kelst::State().CurrentDataFileNumber, path, slot,
                                            kelst::MunicipalityFileName(municipalityNo_, kelst::SiteRecordFile));
        } catch (const vb::Error& e) {
            ZkGlobal::ShowFatalError(e);
        }
        DAV_EVI::CloseDatabase(slot);
    }
    int existing = 0, failed = 0, done = 0;
    std::vector<int> written;
    // The file is tested once more because creating it may have failed just above.
    const bool opened = ZkGlobal::FileExists(path) && DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
                            dbscope::Transaction transaction(db);
                            for (int r = 1; r <= Spd->MaxRows(); ++r) {
                                if (!IsEdited(r)) continue;
                                if (HasKeyPart(r)) {
                                    // The check runs inside the same transaction as the inserts,
                                    // so two equal new rows are caught too: the first is inserted,
                                    // the second finds it and turns red.
                                    if (!IsSiteKeyFree(db, r)) {
                                        PaintRow(r, kRed);
                                        ++existing;
                                    } else {
                                        // Taken before the insert to tell two kinds of failure
                                        // apart. If the count has moved when the error arrives,
                                        // the file itself is at fault and the error ends the loop
                                        // before Commit; if not, only this row was refused and the
                                        // others go on.
                                        const unsigned long long faults = jet::FileFaultCount();
                                        try {
                                            InsertSite(db, r);
                                            PaintRow(r, kWhite);
                                        } catch (const vb::Error& e) {
                                            // The file refusing a row refuses them all: the
                                            // registration stops, said once.
                                            if (jet::FileFaultCount() != faults) throw;
                                            // The row stays flagged: the next registration tries it again.
                                            // A file that refuses every row is said once.
                                            if (ZkGlobal::TellInThisAct(e.number(), e.description()))
                                                ui::MsgBox(e.description(), ui::vbOKOnly);
                                            ++failed;
                                            ++done;
                                            continue;
                                        }
                                    }
                                }
                                // Inserted rows, red rows and flagged rows without a key all come
                                // here; refused rows have left by the continue above. A red row
                                // therefore loses its flag and is tried again only after it has
                                // been edited.
                                written.push_back(r);
                                ++done;
                                Status(QStringLiteral("%1/%2").arg(done).arg(total));
                            }
                            transaction.Commit();
                        });
    QApplication::restoreOverrideCursor();
    Status(QString());
    if (!opened) return false;
    // The flags are cleared after the transaction has ended and not in the loop, so a run that did
    // not open or finish leaves the rows pending.
    for (int r : written) SetCell(kEdited, r, QStringLiteral("0"));
    ExistingCount = existing;
    FailedCount = failed;
    if (ExistingCount > 0)
        ui::MsgBox(QStringLiteral("登録が完了しましたが、") + QStringLiteral("\r\n") +
                       QStringLiteral("すでに存在している標準宅地番号がありました。") + QStringLiteral("\r\n") +
                       QStringLiteral("赤く表示されているデータをご確認ください。"),
                   ui::vbInformation | ui::vbOKOnly, windowTitle());
    return true;
}

// Compares each pending block and appraiser cell with its master, and at the first mismatch shows
// the message, moves to the cell and returns false. A cell "5：北部" fails if the master has another
// name for 5 or no code 5. Code 0, which an empty cell also gives, passes. Blocks are checked for
// all rows before appraisers.
bool kl_02_IK::PendingPairsAgree()
{
    const int pref = kelst::State().CurrentPrefectureCode;
    struct Pair {
        int col;
        kl_mst::CodeKind kind;
        QString master;
    };
    const Pair pairs[] = {{kBlock, kl_mst::CodeKind::Block, kl_mst::CodeMasterPath(5, pref)},
                          {kAppraiser, kl_mst::CodeKind::Appraiser, kl_mst::CodeMasterPath(4, pref)}};
    for (const Pair& p : pairs) {
        // Without the master nothing can be asked: the cell stands as it is.
        if (!ZkGlobal::FileExists(p.master)) continue;
        // Read once for each master, so the rows below are compared without opening the file
        // again.
        const std::map<double, QString> names = kl_mst::MasterNames(p.master);
        for (int r = 1; r <= Spd->MaxRows(); ++r) {
            if (!IsEdited(r) || !HasKeyPart(r)) continue;
            const QString cell = Cell(p.col, r);
            const double code = NumberValue(SplitCodeAndName(cell, 0));
            if (code == 0) continue;
            const QString name = vb::Trim(SplitCodeAndName(cell, 1));
            const auto found = names.find(code);
            if (found != names.end() && found->second == name) continue;
            // Said in the words of the one code check (the master read once more).
            kl_mst::CodePairAgrees(p.kind, p.master, code, name);
            Spd->userMoveTo(p.col, r);
            return false;
        }
    }
    return true;
}

// ---- Enter direction ----

void kl_02_IK::LoadEnterDirection()
{
    const QString text = ZkGlobal::LoadSpreadDirect(kWindowName);
    // Without a stored setting Enter moves down; otherwise the stored text is the number of the
    // direction.
    Spd->SetEditEnterAction(text.isEmpty() ? grid::kEnterDown : static_cast<int>(NumberValue(text)));
}

// A dialog left without a choice returns nothing, and the direction stays. A choice applies to the
// grid at once and is stored only by SaveEnterDirection.
void kl_02_IK::ChooseEnterDirection()
{
    if (const std::optional<int> direction = FrmSpreadCursor::Open(Spd->EditEnterAction(), this))
        Spd->SetEditEnterAction(*direction);
}

void kl_02_IK::SaveEnterDirection()
{
    ZkGlobal::SaveSpreadDirect(kWindowName, static_cast<qint16>(Spd->EditEnterAction()));
}

// ---- editing aids ----

kl_02_IK::Block kl_02_IK::SelectedBlock() const
{
    // The corners come in the order the user dragged, so they are swapped where needed: a drag
    // from row 9 up to row 4 becomes 4 to 9. Callers can count on c1 <= c2 and r1 <= r2.
    Block b{Spd->SelBlockCol(), Spd->SelBlockCol2(), Spd->SelBlockRow(), Spd->SelBlockRow2()};
    if (b.c1 > b.c2) std::swap(b.c1, b.c2);
    if (b.r1 > b.r2) std::swap(b.r1, b.r2);
    const int ac = Spd->ActiveCol(), ar = Spd->ActiveRow();
    // A block the active cell has left (moved by the keys) no longer counts.
    if (b.c1 < 1 || b.r1 < 1 || ac < b.c1 || ac > b.c2 || ar < b.r1 || ar > b.r2) return {ac, ac, ar, ar};
    return b;
}

// Copy needs a single cell, paste a single column, and numbering a selection that touches one of
// the four number columns. Returns false when none applies, as for a block spanning only the use
// class and block columns.
bool kl_02_IK::PrepareMenu()
{
    const Block b = SelectedBlock();
    for (QAction* a : {Menu_Copy, Menu_Paste, Menu_Ren}) a->setVisible(true);
    const bool oneCol = b.c1 == b.c2, oneRow = b.r1 == b.r2;
    Menu_Copy->setVisible(oneCol && oneRow);
    Menu_Paste->setVisible(oneCol);
    bool numberable = false;
    for (int k : {kSiteNumber, kSiteNumber1, kSiteNumber2, kOrderNumber})
        if (b.c1 <= k && k <= b.c2) numberable = true;
    if (!numberable) {
        if (!Menu_Copy->isVisible() && !Menu_Paste->isVisible()) return false;
        Menu_Ren->setVisible(false);
    }
    Menu_Paste->setEnabled(!vb::Trim(QApplication::clipboard()->text()).isEmpty());
    return true;
}

void kl_02_IK::CopyActiveCell() { QApplication::clipboard()->setText(Cell(Spd->ActiveCol(), Spd->ActiveRow())); }

// Works in two ways. On a single cell the grid pastes the clipboard itself, line by line
// downwards; on a larger block the whole text is put into each cell. Both flag the rows they fill
// and append a row if the last one was reached.
void kl_02_IK::PasteClipboard()
{
    const QString t = QApplication::clipboard()->text();
    const Block b = SelectedBlock();
    if (b.c1 < 1 || b.r1 < 1) return;
    if (b.c1 == b.c2 && b.r1 == b.r2) {
        Spd->SetCol(b.c1);
        Spd->SetCol2(b.c1);
        Spd->SetRow(b.r1);
        Spd->SetRow2(b.r1);
        Spd->Action(grid::kActionSelectBlock);
        Spd->Action(grid::kActionClipboardPaste);
        // The grid's paste raises no change: the rows it filled are edits all the same.
        QString lines = t;
        // A closing line break does not begin another row: "a\r\nb\r\n" counts as 2 lines, so from
        // row 4 the rows 4 and 5 are flagged. Lines past the end of the grid are cut off by the
        // minimum below.
        if (lines.endsWith(QStringLiteral("\r\n"))) lines.chop(2);
        else if (lines.endsWith(u'\n')) lines.chop(1);
        const int count = static_cast<int>(lines.count(u'\n')) + 1;
        const int last = std::min(Spd->MaxRows(), b.r1 + count - 1);
        for (int r = b.r1; r <= last; ++r) MarkEdited(r);
        if (last == Spd->MaxRows()) AddRow(0, true);
        return;
    }
    for (int r = b.r1; r <= b.r2; ++r) {
        for (int c = b.c1; c <= b.c2; ++c) SetCell(c, r, t);
        MarkEdited(r);
    }
    if (b.r2 == Spd->MaxRows()) AddRow(0, true);
}

// Splits a text around its last run of digits, searching from the end: "A-12(3)b" gives "A-12(",
// "3" and ")b". Half and full-width digits count as one run. Without a digit there is no result.
std::optional<kl_02_IK::DigitSplit> kl_02_IK::SplitAtLastDigits(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && !isDigit(text[end - 1])) --end;
    if (end == 0) return std::nullopt;
    qsizetype start = end;
    while (start > 0 && isDigit(text[start - 1])) --start;
    return DigitSplit{text.left(start), text.mid(start, end - start), text.mid(end)};
}

// Part 0 is the text before the first full-width colon, any other part the text after it; further
// colons stay in the name. Without a colon both parts are the whole cell, so a plain text serves
// as name and, read as a number, as code.
QString kl_02_IK::SplitCodeAndName(const QString& cell, int part)
{
    const qsizetype at = cell.indexOf(kColon);
    if (at < 0) return cell;
    return part == 0 ? cell.left(at) : cell.mid(at + 1);
}

// Each number column in the selection is numbered as a series of its own, starting from its own
// first row.
void kl_02_IK::NumberSelection()
{
    const Block b = SelectedBlock();
    for (int k : {kSiteNumber, kSiteNumber1, kSiteNumber2, kOrderNumber})
        if (b.c1 <= k && k <= b.c2) NumberSelectedCells(k);
}

// Counts up from the first selected cell and overwrites the cells below it. "A-09" over three rows
// gives "A-10" and "A-11". The first cell is only read, and if it is blank, or is text without a
// digit, nothing changes.
void kl_02_IK::NumberSelectedCells(int col)
{
    const Block b = SelectedBlock();
    const QString s = Cell(col, b.r1);
    if (vb::Trim(s).isEmpty()) return;
    Spd->SetCol(col);
    Spd->SetRow(b.r1);
    const int type = Spd->CellType();
    QString prefix, suffix;
    int width = 0;
    bool wide = false;
    qint64 start = 0, bound = 0;
    if (type == grid::kTypeEdit) {
        const std::optional<DigitSplit> split = SplitAtLastDigits(s);
        if (!split) return;
        prefix = split->prefix;
        suffix = split->suffix;
        // The first digit decides the width of the whole series, also when the run mixes both
        // kinds.
        wide = isWideDigit(split->digits[0]);
        const QString digits = toNarrowDigits(split->digits);
        width = static_cast<int>(digits.size());
        // The number may grow as long as the whole still fits the cell's 40 bytes
        // (a full-width digit takes two).
        const int room = 40 - text::byteLength(prefix + suffix);
        // With the prefix "A-" 38 bytes are left: 38 half-width or 19 full-width digits, both cut
        // to 18. The largest bound is then eighteen nines, which still fits a 64-bit integer, and
        // a longer starting number is turned away below.
        const int nines = std::min(18, wide ? room / 2 : room);
        if (nines <= 0) return;
        bound = 1;
        for (int i = 0; i < nines; ++i) bound *= 10;
        bound -= 1;
        if (digits.size() > 18) return;
        start = digits.toLongLong();
    } else if (type == grid::kTypeNumber || type == grid::kTypeFloat) {
        bound = col == kSiteNumber1 ? 9999 : 999999;
        start = static_cast<qint64>(NumberValue(s));
    } else {
        return;
    }
    qint64 n = start;
    for (int r = b.r1 + 1; r <= b.r2; ++r) {
        ++n;
        // Past the bound a cell keeps its old content and its row is not flagged.
        if (n > bound) continue;
        QString t = QString::number(n);
        if (type == grid::kTypeEdit) {
            // Leading zeros keep the length of the first number: "007" is followed by "008". A
            // number that outgrows it is not cut, so "99" goes on to "100".
            if (width > 1 && t.size() < width) t = QString(width - t.size(), u'0') + t;
            if (wide) t = toWideDigits(t);
            SetCell(col, r, prefix + t + suffix);
        } else {
            SetCell(col, r, t);
        }
        MarkEdited(r);
    }
    if (b.r2 == Spd->MaxRows()) AddRow(0, true);
}
