/*
 * Runs the window in which the pairs of one municipality are edited and from which the review
 * report is printed. The entry tab calls the pairs up into vaSpread2 and saves the grid back as a
 * whole; the print tab marks municipalities for the report and for the bulk price update.
 * Opt1Municipality holds which municipality is called up and whether its rows were changed, and
 * loadedPairs_ holds the cell texts as last loaded or saved, so a comparison shows whether there
 * is anything to store. filling_ is raised around writes by the code, so that they are not taken
 * for the user's typing.
 */
#include "platform/outside_headers.h"

#include "neighbour/kl_opt1.h"

#include "common/dialog_kit.h"
#include "common/form_utilities.h"
#include "common/last_municipality.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "kit/hosted_window.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/code_pick_list.h"
#include "masters/kl_mst.h"
#include "masters/pick_list_placement.h"
#include "neighbour/contact_review.h"
#include "neighbour/kl_opt1_0.h"
#include "neighbour/list_grids.h"
#include "neighbour/side_tables.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using grid::ColumnDef;
using neighbour::CellText;

namespace {

// The open window; cleared when it is deleted.
QPointer<kl_opt1>& loadedWindow()
{
    static QPointer<kl_opt1> window;
    return window;
}

// A column's place here, counted from 1, is the number used for it in the rest of the code and the
// index of its value in a PairLine. 9 and 19 are the two prices, 10 their ratio, 11 the 内/外 mark,
// 12 and 13 the partner's code and name, 20 and 21 the two subcommittees. A column put in between
// shifts all the later numbers.
const ColumnDef kPairColumns[neighbour::kPairColumns] = {
    {u"印", grid::kTypeCheck, 2.6, false, 0, 0, 0},
    {u"標準宅地", grid::kTypeEdit, 8, false, 40, 0, 0},
    {u"番", grid::kTypeNumber, 5, false, 0, -9999, 9999},
    {u"号", grid::kTypeNumber, 5, false, 0, -999999, 999999},
    {u"主要接点", grid::kTypeEdit, 6, false, 8, 0, 0},
    {u"公・基  一致", grid::kTypeEdit, 9, false, 8, 0, 0},
    {u"担当者", grid::kTypeEdit, 8, false, 20, 0, 0},
    {u"用途区分", grid::kTypeEdit, 6, false, 4, 0, 0},
    {u"メモ価格  (Ａ)", grid::kTypeNumber, 10, false, 0, 0, 999999999},
    {u"格差率A/B(%)", grid::kTypeNumber, 10, false, 1, -999, 999},
    {u"内外", grid::kTypeCombo, 4, false, 0, 0, 0},
    {u"市区№", grid::kTypeNumber, 5, false, 0, -999, 999},
    {u"市区町村", grid::kTypeEdit, 13, false, 20, 0, 0},
    {u"宅  地", grid::kTypeEdit, 8, false, 20, 0, 0},
    {u"番", grid::kTypeNumber, 5, false, 0, -9999, 9999},
    {u"号", grid::kTypeNumber, 5, false, 0, -999999, 999999},
    {u"公・基", grid::kTypeEdit, 6, false, 8, 0, 0},
    {u"担当者", grid::kTypeEdit, 8, false, 20, 0, 0},
    {u"メモ価格  (Ｂ)", grid::kTypeNumber, 10, false, 0, 0, 999999999},
    {u"分科会A", grid::kTypeEdit, 8, false, 20, 0, 0},
    {u"分科会B", grid::kTypeEdit, 8, false, 20, 0, 0},
};

const ColumnDef kMunicipalityColumns[4] = {
    {u"印", grid::kTypeCheck, 2.6, false, 0, 0, 0},
    {u"ｺｰﾄﾞ", grid::kTypeNumber, 5, true, 0, -999, 999},
    {u"市区町村", grid::kTypeEdit, 13, true, 20, 0, 0},
    {u"分科会", grid::kTypeEdit, 10, true, 20, 0, 0},
};

}  // namespace

// The state is static and outlasts the window, so Disp has to clear it before the next one is
// used.
Opt1MunicipalityState& Opt1Municipality()
{
    static Opt1MunicipalityState state;
    return state;
}

void SetupPairColumns(grid::SpreadGrid& g)
{
    grid::SetupColumns(g, kPairColumns, neighbour::kPairColumns);
    g.SetCol(11);
    // Row -1 stands for the whole column. It stays selected through the calls below, so only the
    // column is changed before each setting.
    g.SetRow(-1);
    // The tab separates the entries of the list.
    g.SetComboList(QStringLiteral("内\t外"));
    g.SetCol(9);
    g.SetNumberSeparator(true);
    g.SetCol(19);
    g.SetNumberSeparator(true);
}

kl_opt1::kl_opt1(QWidget* parent) : MunicipalityPanelWindow(parent)
{
    setObjectName(QStringLiteral("kl_opt1"));
    setWindowTitle(QStringLiteral("接点標準宅地価格検討表"));
    setAttribute(Qt::WA_DeleteOnClose);
    loadedWindow() = this;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    addCommands({{u"戻る", u"ID_戻る"},
                 {u"行挿入", u"ID_行挿入"},
                 {u"行削除", u"ID_行削除"},
                 {u"印行削除", u"ID_印行削除"},
                 {u"標準宅地番号順並替", u"ID_標準宅地番号順並替"},
                 {u"一括価格更新", u"ID_一括価格更新"}},
                4);

    QHBoxLayout* tabs = neighbour::MakeTabButtons(this, SSCommand1, [this](int i) { SSCommand1_Click(i); });
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    layout->addLayout(tabs);

    buildEntryPanel(layout);
    buildPrintPanel(layout);

    makePickList(&neighbour::Opt1Path);
    // Below the name field, as wide as the name field and 800 twips more up to 3200.
    pickList_->SetPlacement([this] {
        const int nameTwips = ImText1[0]->width() * 15;
        // At 15 twips to the pixel, a field of 200 pixels counts as 3000 and gives a list of 3800
        // twips. A field of 220 pixels counts as 3300 and gives 3200.
        const int twips = nameTwips > 3200 ? 3200 : nameTwips + 800;
        // The field lies inside a panel, so its position is translated to the window's own
        // coordinates.
        const QPoint at = ImText1[0]->mapTo(this, QPoint(0, ImText1[0]->height()));
        return QRect(at.x(), at.y(), app::TwipsToPixels(twips), app::TwipsToPixels(5000));
    });
    connect(pickList_, &kl_mst::CodePickList::chosen, this,
            [this] { kl_SetFocus(QStringLiteral("ImNumber1"), 0, 13); });
    // The partner column's list takes a single click.
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });

    // The address of the flag itself is handed over. It stays valid because the state is static
    // and Disp assigns to it instead of replacing it.
    connectLists(&Opt1Municipality().changed);
    connectPairGrid();
    // The partner's code names its municipality when left; one the master does not hold
    // is said, and the name the user types for it is kept and saved.
    new kl_mst::CodeColumn(kl_mst::CodeKind::Municipality, &kl_opt1::PartnerMaster, vaSpread2, 12, 13,
                           kl_mst::CodeColumn::Mode::SayOnly);
}

// The panel has to exist first, as its layout and its widgets take it as their parent. The numbers
// given to makeButton are the cases of CSCmdBtn1_Click.
void kl_opt1::buildEntryPanel(QVBoxLayout* layout)
{
    // Entry tab.
    makePanel(0);
    auto* entry = new QVBoxLayout(SSPanel1[0]);
    entry->setContentsMargins(6, 4, 6, 4);
    auto* top = new QHBoxLayout;
    addMunicipalityFields(top, SSPanel1[0]);
    top->addSpacing(8);
    top->addWidget(makeButton(0, u"呼出", SSPanel1[0]));
    top->addWidget(makeButton(1, u"保存", SSPanel1[0]));
    top->addSpacing(24);
    top->addWidget(makeButton(5, u"比較検討一覧表", SSPanel1[0]));
    top->addStretch();
    entry->addLayout(top);
    vaSpread2 = new grid::SpreadGrid(SSPanel1[0]);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    SetupPairColumns(*vaSpread2);
    entry->addWidget(vaSpread2, 1);
    layout->addWidget(SSPanel1[0], 1);
}

void kl_opt1::buildPrintPanel(QVBoxLayout* layout)
{
    // Print tab.
    makePanel(1);
    auto* print = new QHBoxLayout(SSPanel1[1]);
    print->setContentsMargins(6, 4, 6, 4);
    auto* left = new QVBoxLayout;
    QHBoxLayout* blockRow = makeBlockRow();
    blockRow->addStretch();
    left->addLayout(blockRow);
    auto* marks = new QHBoxLayout;
    marks->addWidget(makeButton(2, u"全ON", SSPanel1[1]));
    marks->addWidget(makeButton(3, u"全OFF", SSPanel1[1]));
    marks->addStretch();
    left->addLayout(marks);
    makeMunicipalityList(kMunicipalityColumns, 4, 6000);
    left->addWidget(vaSpread1, 1);
    print->addLayout(left);
    auto* right = new QVBoxLayout;
    auto* frame = new QGroupBox(QStringLiteral("表示形式"), SSPanel1[1]);
    auto* options = new QVBoxLayout(frame);
    const char16_t* optionCaptions[] = {u"全データ表示", u"主要接点のみ表示(県全体)", u"主要接点のみ表示(ブロック別)"};
    // The position of a button is the report mode kl_opt1_prn derives from it, so the captions
    // cannot be reordered on their own.
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf16(optionCaptions[i]), frame);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        options->addWidget(Option1[i]);
    }
    right->addWidget(frame);
    addPrintControls(right);
    print->addLayout(right, 1);
    layout->addWidget(SSPanel1[1], 1);
}

// Wires the keys and cell events of the pair grid. The key arrives by reference, and setting it to
// 0 uses it up, so the grid does not act on it as well.
void kl_opt1::connectPairGrid()
{
    connect(vaSpread2, &grid::SpreadGrid::KeyPress, this, [this](int& key) {
        if (key != 13) return;
        key = 0;
        PairEnter();
    });
    connect(vaSpread2, &grid::SpreadGrid::KeyDown, this, [this](int& key, int) {
        // Only Down on the last row is taken over, to add a row; elsewhere the key keeps its usual
        // meaning.
        if (key != Qt::Key_Down || vaSpread2->ActiveRow() != vaSpread2->MaxRows()) return;
        key = 0;
        PairDownReleased();
    });
    connect(vaSpread2, &grid::SpreadGrid::LeaveCell, this,
            [this](int, int, int newCol, int newRow, bool&) { PairCellEntered(newCol, newRow); });
    // A partner code the user types anew leaves no name of the code before beside it:
    // the master's name comes when the cell is left, or the user types one.
    connect(vaSpread2, &grid::SpreadGrid::Change, this, [this](int col, int row) {
        // Without the filling_ test, a partner taken from the pick list would lose its name at
        // once, because List1_Click writes the name before the code.
        if (col != 12 || filling_ || row < 1) return;
        filling_ = true;
        vaSpread2->SetText(13, row, vb::Variant(QString()));
        filling_ = false;
    });
}

kl_opt1::~kl_opt1() = default;

// Null while no window is open.
kl_opt1* kl_opt1::Loaded() { return loadedWindow().data(); }

// Nobody has to delete the window: it carries WA_DeleteOnClose.
void kl_opt1::Open() { Host(new kl_opt1); }

// Prepares the window for a fresh start and then shows it. The shared state is cleared first,
// because it may still name the municipality of an earlier window.
void kl_opt1::Disp()
{
    Opt1Municipality() = {};
    SSCommand1_Click(0);
    Option1[0]->setChecked(true);
    load_kl_01();
    vaSpread2->SetMaxRows(0);
    vaSpread2->SetCol(2);
    vaSpread2->SetRow(1);
    vaSpread2->Action(grid::kActionActiveCell);
    // The remembered municipality only goes into the fields. Its pairs are not read until
    // LoadOpt1Table runs, so the grid starts without rows and nothing counts as called up.
    kelst::ReadLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
    pickList_->CheckRemembered();
    show();
}

void kl_opt1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    List1->raise();
}

void kl_opt1::load_kl_01() { showMunicipalities(neighbour::ReadTitleLists(dataFileFolder())); }

// --- load and save ----------------------------------------------------------------

void kl_opt1::LoadOpt1Table()
{
    // m refers to the shared state. The order is to settle unsaved rows, take over the
    // municipality, read its pairs and only then touch the grid, so a refusal or a failed read
    // leaves the old rows on display.
    Opt1MunicipalityState& m = Opt1Municipality();
    // Pairs given back as they were loaded are no change to ask about.
    if (storedPairTexts() == loadedPairs_) m.changed = 0;
    // The save goes in as a callback, so that changed rows can be stored before the state moves to
    // another municipality. The read below uses the number and name in m after this call.
    if (!takeMunicipality(m, true, [this] { return SaveOpt1Table(); })) return;
    const auto lines = neighbour::ReadPairs(dataFileFolder(), kelst::State().CurrentDataFileNumber, m.number, m.name);
    if (!lines) return;  // reported; the grid stays as it was
    grid::SpreadGrid& g = *vaSpread2;
    filling_ = true;
    g.SetReDraw(false);
    // Going down to 0 rows first drops the old cells, so no earlier text shows through. At least
    // one row is then made, which gives a municipality without pairs a line to type in.
    g.SetMaxRows(0);
    g.SetMaxRows(std::max<int>(static_cast<int>(lines->size()), 1));
    int r = 0;
    // A PairLine is indexed by column number, so element 0 is passed over and element 1 lands in
    // column 1.
    for (const neighbour::PairLine& line : *lines)
        g.SetRowValues(++r, std::vector<vb::Variant>(line.begin() + 1, line.end()));
    g.SetReDraw(true);
    filling_ = false;
    m.changed = 0;
    // Read back from the grid and not from the lines, so that both sides of the later comparison
    // have gone through the same cell formatting.
    loadedPairs_ = storedPairTexts();
}

// Lists the grid row by row from column 2 on. Column 1 is left out, so ticking a mark is no
// change. The order of rows counts, so a sort that moves a row is a change.
QStringList kl_opt1::storedPairTexts() const
{
    constexpr int kCells = neighbour::kPairColumns - 1;
    // Finds the last row holding any text. With rows 1 and 3 filled out of five, last is 3: the
    // blank row 2 is kept and rows 4 and 5 are dropped.
    int last = 0;
    for (int r = 1; r <= vaSpread2->MaxRows(); ++r)
        for (int c = 2; c <= neighbour::kPairColumns; ++c)
            if (!CellText(*vaSpread2, c, r).isEmpty()) last = r;
    QStringList texts;
    texts.reserve(last * kCells);
    for (int r = 1; r <= last; ++r)
        for (int c = 2; c <= neighbour::kPairColumns; ++c) texts << CellText(*vaSpread2, c, r);
    return texts;
}

// Stores the grid under the municipality called up, not the one now in the fields. False means
// nothing was confirmed as stored, and the flag and the loaded texts then stay as they were, so
// the rows still count as unsaved.
bool kl_opt1::SaveOpt1Table()
{
    Opt1MunicipalityState& m = Opt1Municipality();
    if (!canSave(m)) return false;
    // A partner the master does not hold keeps the name the user gave it: such pairs
    // are the user's to make (a neighbour across the prefecture's border).
    const QStringList texts = storedPairTexts();
    constexpr int kCells = neighbour::kPairColumns - 1;
    // The list holds whole rows, so the division leaves no remainder.
    std::vector<neighbour::PairLine> lines(static_cast<std::size_t>(texts.size() / kCells));
    // With 20 texts to a row, column 5 of the second row (r = 1) is at 20 + 5 - 2 = 23. Elements 0
    // and 1 of the line stay empty, as the mark is not stored.
    for (std::size_t r = 0; r < lines.size(); ++r)
        for (int c = 2; c <= neighbour::kPairColumns; ++c)
            lines[r][c] = vb::Variant(texts[static_cast<qsizetype>(r) * kCells + c - 2]);
    if (!neighbour::WritePairs(dataFileFolder(), kelst::State().CurrentDataFileNumber, m.number, m.name, lines))
        return false;
    ui::MsgBox(m.name + QStringLiteral("を保存しました！"), ui::vbInformation);
    m.changed = 0;
    // The saved texts become the new basis for comparison, so closing right after a save asks
    // nothing.
    loadedPairs_ = texts;
    return true;
}

// --- toolbar ----------------------------------------------------------------------

void kl_opt1::HandleToolbarCommand(const QString& id)
{
    grid::SpreadGrid& g = *vaSpread2;
    // Taken before any question is shown, so the row named in the message is the row acted on.
    const int row = g.ActiveRow();
    auto ask = [](const QString& q) { return ui::MsgBox(q, ui::vbOKCancel | ui::vbQuestion) == ui::vbOK; };
    auto rowText = [row] { return vb::Format(vb::Variant(static_cast<double>(row)), u"###"); };
    if (id == u"ID_戻る") {
        close();
    } else if (id == u"ID_行挿入") {
        if (!ask(rowText() + QStringLiteral("行目に行を挿入しても良いですか？"))) return;
        filling_ = true;
        // The extra row is added first; otherwise the insert would push the last pair out of the
        // grid.
        g.SetMaxRows(g.MaxRows() + 1);
        // A grid without rows may have no active row, so the insert then goes to row 1.
        g.SetRow(std::max(row, 1));
        g.Action(grid::kActionInsertRow);
        g.SetRowHeight(-1, 11.59);
        filling_ = false;
        Opt1Municipality().changed = 1;
    } else if (id == u"ID_行削除") {
        if (!ask(rowText() + QStringLiteral("行目を削除しても良いですか？"))) return;
        if (row < 1 || row > g.MaxRows()) return;
        filling_ = true;
        g.SetRow(row);
        g.Action(grid::kActionDeleteRow);
        g.SetRowHeight(-1, 11.59);
        // Deleting moves the later rows up and leaves a blank one at the end, which is taken off
        // here.
        g.SetMaxRows(g.MaxRows() - 1);
        filling_ = false;
        Opt1Municipality().changed = 1;
    } else if (id == u"ID_印行削除") {
        if (!ask(QStringLiteral("印のついている行を削除しても良いですか？"))) return;
        filling_ = true;
        const int count = g.MaxRows();
        bool deleted = false;
        // After a deletion the next row slides into r, so r advances only past rows that stay.
        // With marks on 2 and 3 of four rows, r stays at 2 for both deletions and then looks at
        // the former row 4. examined ends the loop after the original number of rows.
        for (int r = 1, examined = 0; examined < count; ++examined) {
            if (CellText(g, 1, r) == u"1") {
                g.SetRow(r);
                g.Action(grid::kActionDeleteRow);
                deleted = true;
            } else {
                ++r;
            }
        }
        // The grid keeps its length, and the rows freed at the end are blank. storedPairTexts
        // ignores them.
        g.SetMaxRows(count);
        filling_ = false;
        if (deleted) Opt1Municipality().changed = 1;
    } else if (id == u"ID_標準宅地番号順並替") {
        // Only the part down to the last row with data is sorted, so the blank rows below it stay
        // there.
        const int last = g.DataRowCnt();
        if (last < 2) return;
        filling_ = true;
        // The block spans all columns, so each pair moves as a whole together with its mark.
        g.SetCol(1);
        g.SetCol2(g.MaxCols());
        g.SetRow(1);
        g.SetRow2(last);
        g.ClearSortKeys();
        // Keys 1 to 3 are columns 2 to 4: the site text first, then its two numbers, each
        // ascending.
        for (int k = 1; k <= 3; ++k) {
            g.SetSortKey(k, k + 1);
            g.SetSortKeyOrder(k, 1);
        }
        g.Action(grid::kActionSort);
        filling_ = false;
        Opt1Municipality().changed = 1;
    } else if (id == u"ID_一括価格更新") {
        // The marks the question speaks of are in the list on the print tab, so that tab is
        // brought up first.
        SSCommand1_Click(1);
        if (ask(QStringLiteral("印のついている市区町村の情報を更新しても良いですか？"))) data_kousin();
    }
}

// --- buttons ----------------------------------------------------------------------

void kl_opt1::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0:
        LoadOpt1Table();
        vaSpread2->setFocus();
        vaSpread2->SetCol(2);
        vaSpread2->SetRow(1);
        vaSpread2->Action(grid::kActionActiveCell);
        break;
    case 1: SaveOpt1Table(); break;
    case 2: neighbour::MarkAll(*vaSpread1, true); break;
    case 3: neighbour::MarkAll(*vaSpread1, false); break;
    case 4: kl_opt1_prn(MduPrint_V7::kPrinter); break;
    case 12: kl_opt1_prn(MduPrint_V7::kPreview); break;
    case 5: kl_opt1_0::Open(this); break;
    default: break;
    }
}

void kl_opt1::kl_opt1_prn(std::int16_t kind)
{
    neighbour::ReviewOptions o;
    // The numbers are the modes SelectReviewRows tells apart; with no button chosen every pair is
    // printed.
    o.mode = Option1[0]->isChecked() ? 0 : Option1[1]->isChecked() ? 1 : Option1[2]->isChecked() ? 2 : 0;
    const neighbour::Marked marked = neighbour::MarkedRows(*vaSpread1);
    // The count goes along with the numbers, so that no mark at all and marks on rows without a
    // number can both be recognised.
    o.marked = marked.count;
    o.numbers = marked.numbers;
    o.block = Combo1->currentText();
    o.kind = kind;
    o.progress = [this](const QString& t) { status(t); };
    // Qt stacks override cursors, so this call needs exactly one restore after the print.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    neighbour::PrintContactReview(o);
    QApplication::restoreOverrideCursor();
    status(QStringLiteral("印刷は終わりました。"));
}

void kl_opt1::data_kousin()
{
    const neighbour::Marked marked = neighbour::MarkedRows(*vaSpread1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The update gets the folder, the marks and a callback for the status text. The entry grid is
    // neither passed nor reloaded here.
    const neighbour::RefreshOutcome outcome = neighbour::RefreshPairs(
        dataFileFolder(), marked.count, marked.numbers,
        [this](const QString& name) { status(QStringLiteral("ただ今、") + name + QStringLiteral("処理中・・・")); });
    QApplication::restoreOverrideCursor();
    // Without marks or without a pair file the method returns before the closing status text;
    // NoRows goes on to it after its message.
    switch (outcome) {
    case neighbour::RefreshOutcome::NothingMarked:
        ui::MsgBox(QStringLiteral("更新したい市区町村に印をつけて下さい。"), ui::vbExclamation);
        return;
    case neighbour::RefreshOutcome::NoPairFile:
        ui::MsgBox(QStringLiteral("データが存在しません！"), ui::vbExclamation);
        return;
    case neighbour::RefreshOutcome::NoRows:
        ui::MsgBox(QStringLiteral("対象データは存在しませんでした！"), ui::vbExclamation);
        break;
    default: break;
    }
    status(QStringLiteral("更新処理は終了しました。"));
}

// --- pair editing -----------------------------------------------------------------

void kl_opt1::mst_name(int index)
{
    // Cleared first, so an index without a master leaves an empty path. 0 and 1 are tested as they
    // are, while grid cells come in as 100 plus their column, which makes 112 the partner's code
    // in column 12.
    pickListFile_.clear();
    const int pp = kelst::State().CurrentPrefectureCode;
    const QString folder = kelst::State().CodeFolder;
    if (index == 0) pickListFile_ = kelst::CodeMasterFilePath(folder, 3, pp);
    else if (index == 1) pickListFile_ = kelst::CodeMasterFilePath(folder, 4, pp);
    else if (index == 112) pickListFile_ = PartnerMaster();
}

// The code column and the pick list both take their path from here, so a typed code and a chosen
// one are looked up in the same file.
QString kl_opt1::PartnerMaster() { return kelst::CodeMasterFilePath(kelst::State().CodeFolder, 3, 40); }

int kl_opt1::KL_ListInNo(int index) const
{
    Q_UNUSED(index);
    return 0;
}

// After a choice in the list, a number other than 0 leads straight to the 呼出 button. With 0 the
// focus goes to the name field. The cast gives both branches one type.
void kl_opt1::kl_SetFocus(const QString& controlName, int index, int keyCode)
{
    Q_UNUSED(keyCode);
    if (controlName == u"ImNumber1" && index == 0)
        ZkGlobal::FocusFormControl(this, ImNumber1[0]->value() == 0 ? static_cast<QWidget*>(ImText1[0]) : CSCmdBtn1[0]);
}

// Looks up the site whose last number was just entered and fills in its facts: column 4 completes
// site A and column 16 the partner. Any other column is ignored.
void kl_opt1::taku_get()
{
    grid::SpreadGrid& g = *vaSpread2;
    const int col = g.ActiveCol();
    const int row = g.ActiveRow();
    neighbour::SiteKey key;
    if (col == 4) {
        // Site A belongs to the municipality in the window's fields, while the partner's comes
        // from columns 12 and 13 of its own row.
        key = {static_cast<double>(ImNumber1[0]->value()), ImText1[0]->text(), CellText(g, 2, row),
               vb::Val(CellText(g, 3, row)), vb::Val(CellText(g, 4, row))};
    } else if (col == 16) {
        key = {vb::Val(CellText(g, 12, row)), CellText(g, 13, row), CellText(g, 14, row), vb::Val(CellText(g, 15, row)),
               vb::Val(CellText(g, 16, row))};
    } else {
        return;
    }
    // A key still incomplete leaves the cells as they are, so nothing typed there is lost.
    if (!neighbour::IsCompleteKey(key)) return;
    const neighbour::SiteFacts f = neighbour::LookupSite(dataFileFolder(), key);
    filling_ = true;
    // The facts replace what stood in these cells. The use class is filled for site A alone, as
    // the partner has no such column.
    if (col == 4) {
        g.SetText(7, row, vb::Variant(f.appraiser));
        g.SetText(8, row, vb::Variant(f.useClass));
        g.SetText(9, row, vb::Variant(f.price));
        g.SetText(20, row, vb::Variant(f.subcommittee));
    } else {
        g.SetText(18, row, vb::Variant(f.appraiser));
        g.SetText(19, row, vb::Variant(f.price));
        g.SetText(21, row, vb::Variant(f.subcommittee));
    }
    filling_ = false;
    // Ratio and class depend on the price and subcommittee just written, so they come last. Both
    // raise and lower filling_ themselves.
    RecomputeRatio(row);
    RecomputeClass(row);
}

void kl_opt1::AppendPairLines(const std::vector<neighbour::PairLine>& lines)
{
    grid::SpreadGrid& pairs = *vaSpread2;
    // Cuts the blank rows at the end, so the new lines follow the last pair directly: with three
    // pairs in a grid of ten rows, the first goes to row 4.
    pairs.SetMaxRows(pairs.DataRowCnt());
    for (const neighbour::PairLine& line : lines) {
        const int to = pairs.MaxRows() + 1;
        pairs.SetMaxRows(to);
        for (int c = 2; c <= neighbour::kPairColumns; ++c) {
            const vb::Variant& v = line[static_cast<std::size_t>(c)];
            // Empty values are skipped, so their cells stay blank as the new row made them.
            if (!v.isEmpty()) pairs.SetText(c, to, v);
        }
    }
}

// Derives column 10 from the prices in 9 and 19. Without a ratio the cell is emptied, so no figure
// from earlier prices is left. A ratio typed by hand gives way to the derived one when Enter is
// pressed on it.
void kl_opt1::RecomputeRatio(int row)
{
    const auto ratio = neighbour::PairRatio(neighbour::CellNumber(vb::Variant(CellText(*vaSpread2, 9, row))),
                                            neighbour::CellNumber(vb::Variant(CellText(*vaSpread2, 19, row))));
    filling_ = true;
    vaSpread2->SetText(10, row, ratio ? vb::Variant(*ratio) : vb::Variant(QString()));
    filling_ = false;
}

// Derives the 内/外 mark from the two subcommittees. The present mark is passed along too, and the
// cell is written only when the answer differs from it.
void kl_opt1::RecomputeClass(int row)
{
    const QString current = CellText(*vaSpread2, 11, row);
    const QString cls =
        neighbour::InnerOuterClass(CellText(*vaSpread2, 20, row), CellText(*vaSpread2, 21, row), current);
    if (cls == current) return;
    filling_ = true;
    vaSpread2->SetText(11, row, vb::Variant(cls));
    filling_ = false;
}

// Enter first finishes the work of the current cell and then moves on. The path through a row is 2
// to 6, then 12 to 17, then column 2 of the next row; 7 to 11 are jumped over.
void kl_opt1::PairEnter()
{
    grid::SpreadGrid& g = *vaSpread2;
    const int col = g.ActiveCol();
    const int row = g.ActiveRow();
    if (col == 4 || col == 16) {
        taku_get();
    } else if (col == 9 || col == 10 || col == 19) {
        RecomputeRatio(row);
    } else if (col == 12) {
        // The code is looked up as the cell is left for the next.
        List1->hide();
    }
    int nextCol = col, nextRow = row;
    if ((col >= 2 && col <= 5) || (col >= 12 && col <= 16)) {
        nextCol = col + 1;
    } else if (col == 6 || col == 11) {
        nextCol = 12;
    } else if (col == 17) {
        // The new row has to exist before the cursor can go to it, so Enter at the end of the last
        // pair opens a line for the next.
        if (row == g.MaxRows()) g.SetMaxRows(g.MaxRows() + 1);
        nextCol = 2;
        nextRow = row + 1;
    }
    if (nextCol != col || nextRow != row) g.userMoveTo(nextCol, nextRow);
}

void kl_opt1::PairDownReleased() { vaSpread2->SetMaxRows(vaSpread2->MaxRows() + 1); }

void kl_opt1::PairCellEntered(int newCol, int newRow)
{
    pickList_->Hide();
    // A column of -1 means that the focus is leaving the grid, not going to another cell.
    if (newCol == -1) return;
    pickList_->Close();
    // The mode is reset before the column is looked at, so a click in the list cannot act for a
    // cell already left.
    pickListMode_ = -1;
    mst_name(newCol + 100);
    if (newCol != 12) {
        pickListFile_.clear();
        return;
    }
    kl_mst::FillCodeList(List1, pickListFile_);
    // 112 is 100 plus column 12. List1_Click takes only modes from 100 up as belonging to the
    // grid.
    pickListMode_ = 112;
    if (!ZkGlobal::FileExists(pickListFile_)) return;
    // At the partner's code cell and its name, over no cell the user enters.
    kl_mst::ShowPickListAtCell(List1, vaSpread2, 12, newRow, true, app::TwipsToPixels(2000), app::TwipsToPixels(5000));
}

void kl_opt1::List1_Click()
{
    // The municipality field's list is chosen by a double click.
    if (pickListMode_ < 100 || pickList_->Owner() != -1) return;
    List1->hide();
    QListWidgetItem* chosen = List1->currentItem();
    if (!chosen) return;
    // Each entry carries its own code.
    const QString name = kl_mst::ParseCodeListItem(chosen->text());
    // Parsing the entry returns its name and leaves the code in the shared LookupCode, so it is
    // read before another entry can be parsed.
    const double code = kelst::State().LookupCode.numberValue();
    const int row = vaSpread2->ActiveRow();
    // The flag keeps the change of column 12 from clearing the name just written to 13.
    filling_ = true;
    vaSpread2->SetText(13, row, vb::Variant(name));
    vaSpread2->SetText(12, row, vb::Variant(code));
    filling_ = false;
}

// --- municipality field -------------------------------------------------------------

void kl_opt1::ImNumber1_Enter()
{
    pickList_->Hide();
    // A municipality that fails the check stops here, with the pairs on display untouched.
    if (!CheckShownMunicipality()) return;
    LoadOpt1Table();
    vaSpread2->setFocus();
    vaSpread2->SetCol(1);
    vaSpread2->SetRow(1);
    vaSpread2->Action(grid::kActionActiveCell);
}

// Closing stores the rows when they differ from those loaded (a row put in, taken out
// or sorted is a difference); a save refused for what they hold while rows were changed
// keeps the window, so the changes are not lost behind the message. A save its file
// refused asks whether to go on without it (app::SaveOrLeaveUnsaved, or for rows not
// changed app::SaveOnLeaving). Nothing called up holds nothing to store, and rows left
// as they were loaded (or typed again as they were) are not stored again. A grid with
// no row left is no sign of nothing called up: every row of a municipality called up
// deleted is a change the save refuses, so the close says why in the leaving question
// ("データが表示されていないので保存出来ません！" and "…を保存しないで続けますか？"):
// はい leaves with the pairs still stored, いいえ keeps the window. The pairs are
// the shown municipality's: a number typed since in the municipality field is no part
// of the save, never stops it and loads nothing; every other field is settled first.
bool kl_opt1::mayClose()
{
    // Comes before the comparison, because a field still being settled could refuse the close.
    if (!pickList_->SettleFieldsButNumber()) return false;
    const Opt1MunicipalityState& m = Opt1Municipality();
    // Comparing texts also catches edits that did not set the changed flag, and it lets rows typed
    // back to their loaded state pass without a question.
    if ((m.number == 0 && m.name.isEmpty()) || storedPairTexts() == loadedPairs_) return true;
    if (vaSpread2->MaxRows() == 0)
        return app::AskToLeaveUnsaved(m.name, QStringLiteral("データが表示されていないので保存出来ません！"));
    const auto save = [this] { return SaveOpt1Table(); };
    // The flag only chooses which way of leaving is used; that there is something to store was
    // settled above.
    return m.changed == 1 ? app::SaveOrLeaveUnsaved(m.name, save) : app::SaveOnLeaving(m.name, save);
}

void kl_opt1::keepOnClose() {}
