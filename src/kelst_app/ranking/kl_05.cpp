/*
 * Runs the window that tabulates average change rates by municipality and class, with maximum,
 * minimum and average rows on top. Disp loads the lists, the use classes and the saved state, then
 * takes a snapshot that closeEvent compares to decide whether to save. KEISAN turns the labels of
 * the chosen pattern column and the ticked municipalities into a request, has the averages
 * computed row by row and finishes with writeStatistics. The grids themselves hold the working
 * data: labels, marks and results are read back from cells as text. A few members carry state
 * between calls, such as the rows last left and entered and whether a print job is open.
 */
#include "platform/outside_headers.h"

#include "ranking/kl_05.h"

#include "common/ClsIME.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/grid_helpers.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/tab_pages.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "masters/master_files.h"
#include "neighbour/side_tables.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "ranking/aggregation_fields.h"
#include "ranking/grid_cell_store.h"
#include "ranking/ranking_commands.h"
#include "ranking/ranking_grids.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kUseClassLimit = 50;
constexpr int kPatternColumns = 11;  // "フリー", "Ａ" … "Ｊ"

// Index 0 is the free pattern; 1 to 10 count up from the full-width Ａ, so 3 gives Ｃ. The headings,
// the pattern box and PatternColumn all use this text and have to agree on it.
QString patternName(int i) { return i == 0 ? QStringLiteral("フリー") : QString(QChar(char16_t(u'Ａ' + i - 1))); }

// The captions of the rows above the municipalities. setupTable indexes this array for each row
// before kFirstMunicipalityRow, so moving that row down needs more entries here.
const char16_t* const kFixedRows[5] = {u"最 大 値", u"最 小 値", u"平 均 値", u"並 替", u"並 替"};

}  // namespace

kl_05::kl_05(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_05"));
    setWindowTitle(QStringLiteral("市区町村別・用途別変動率表"));
    // Open keeps no pointer to the window it creates; closing the window is what deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    addCommands();

    // The buttons are made before the panels because the build functions place them in their
    // layouts, which then give each one its panel as parent.
    for (int i = 0; i < 16; ++i) {
        CSCmdBtn1[size_t(i)] = new QPushButton(this);
        CSCmdBtn1[size_t(i)]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        connect(CSCmdBtn1[size_t(i)], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    const char16_t* captions[16] = {u"計算開始",
                                    u"全ON",
                                    u"全OFF",
                                    u"区分ｸﾘｱ",
                                    u"再読込",
                                    u"市区町村再読込",
                                    u"全ON",
                                    u"全OFF",
                                    u"全ON",
                                    u"全OFF",
                                    u"一括計算・印刷（ブロック別）",
                                    u"一括計算・印刷（県全体）",
                                    u"プレビュー",
                                    u"プレビュー",
                                    u"PDF出力",
                                    u"PDF出力"};
    for (int i = 0; i < 16; ++i) CSCmdBtn1[size_t(i)]->setText(QString::fromUtf16(captions[i]));

    const std::array<const char16_t*, 3> tabCaptions = {u"設　定", u"集　計", u"一括集計・印刷"};
    kelst::AddTabPages(this, layout, tabCaptions, SSCommand1, SSPanel1, [this](int i) { SSCommand1_Click(i); });

    // The build functions create the grids and boxes that the setup functions fill, so they come
    // first.
    buildSettingsPanel();
    buildTablePanel();
    buildBatchPanel();
    setupTable();
    setupUseClasses();
    setupLists();

    // Connected last, so filling boxes and grids during construction sets off none of the
    // handlers.
    connectGrids();
}

void kl_05::buildSettingsPanel()
{
    // Panel 0: the use classes and their labels.
    auto* panel = new QVBoxLayout(SSPanel1[0]);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("集計する列"), SSPanel1[0]));
    Combo2 = new QComboBox(SSPanel1[0]);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    // Typed text need not match an entry; PatternColumn then falls back to the free pattern.
    Combo2->setEditable(true);
    for (int i = 0; i < kPatternColumns; ++i) Combo2->addItem(patternName(i));
    row->addWidget(Combo2);
    row->addWidget(ranking::MakeGroupChecks(SSPanel1[0], Check1));
    row->addWidget(CSCmdBtn1[4]);
    row->addWidget(CSCmdBtn1[3]);
    row->addWidget(new QLabel(QStringLiteral("※用途区分別に、集計する区分を入力してください。"), SSPanel1[0]));
    row->addStretch();
    panel->addLayout(row);
    vaSpread2 = new grid::SpreadGrid(SSPanel1[0]);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    panel->addWidget(vaSpread2, 1);
}

void kl_05::buildTablePanel()
{
    // Panel 1: the table.
    auto* panel = new QVBoxLayout(SSPanel1[1]);
    auto* row = new QHBoxLayout;
    row->addWidget(CSCmdBtn1[1]);
    row->addWidget(CSCmdBtn1[2]);
    row->addWidget(new QLabel(QStringLiteral("ブロック指定ON"), SSPanel1[1]));
    Combo1 = new QComboBox(SSPanel1[1]);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Being editable, the box can also take back a saved block name that is no longer in the list.
    Combo1->setEditable(true);
    Combo1->setMinimumWidth(160);
    row->addWidget(Combo1);
    row->addWidget(CSCmdBtn1[0]);
    auto* rates = new QGroupBox(QStringLiteral("参照する変動率"), SSPanel1[1]);
    auto* rateRow = new QHBoxLayout(rates);
    Option1[0] = new QRadioButton(QStringLiteral("メモ価格Ａ／Ｂ"), rates);
    Option1[1] = new QRadioButton(QStringLiteral("時点修正率推移表Ｅ"), rates);
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        rateRow->addWidget(Option1[size_t(i)]);
    }
    Option1[0]->setChecked(true);
    row->addWidget(rates);
    row->addWidget(CSCmdBtn1[5]);
    row->addStretch();
    panel->addLayout(row);
    vaSpread1 = new grid::SpreadGrid(SSPanel1[1]);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    panel->addWidget(vaSpread1, 1);
}

void kl_05::buildBatchPanel()
{
    // Panel 2: the block and pattern lists of the batch.
    auto* panel = new QHBoxLayout(SSPanel1[2]);
    for (int k = 0; k < 2; ++k) {
        auto* column = new QVBoxLayout;
        // The first list gets buttons 6 and 7, the second 8 and 9; in each pair the first ticks
        // all rows and the second clears them.
        auto* buttons = ranking::ButtonPair(CSCmdBtn1[size_t(6 + 2 * k)], CSCmdBtn1[size_t(7 + 2 * k)]);
        column->addLayout(buttons);
        vaSpread3[size_t(k)] = new grid::SpreadGrid(SSPanel1[2]);
        vaSpread3[size_t(k)]->setObjectName(QStringLiteral("vaSpread3_%1").arg(k));
        vaSpread3[size_t(k)]->setMinimumWidth(300);
        column->addWidget(vaSpread3[size_t(k)], 1);
        panel->addLayout(column);
    }
    // The upper row works block by block (10, 12, 14), the lower on the whole prefecture (11, 13,
    // 15). CSCmdBtn1_Click relies on this spacing of two when it maps preview and PDF to the
    // printing buttons.
    auto* batch = new QGridLayout;
    batch->addWidget(CSCmdBtn1[10], 0, 0);
    batch->addWidget(CSCmdBtn1[12], 0, 1);
    batch->addWidget(CSCmdBtn1[14], 0, 2);
    batch->addWidget(CSCmdBtn1[11], 1, 0);
    batch->addWidget(CSCmdBtn1[13], 1, 1);
    batch->addWidget(CSCmdBtn1[15], 1, 2);
    batch->setRowStretch(2, 1);
    panel->addLayout(batch);
    panel->addStretch();
}

void kl_05::connectGrids()
{
    connect(Combo1, &QComboBox::currentTextChanged, this, [this] { Combo1_Change(); });
    connect(vaSpread1, &grid::SpreadGrid::ButtonClicked, this, [this](int col, int row, int) {
        if (col >= kColFirstClass && col < kColBlock) DATA_SORT(col, row);
    });
    // Remembered for vaSpread1_MouseUp, which runs when the button is released and by then could
    // not tell where the move began.
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        rowLeft_ = row;
        rowEntered_ = newRow;
    });
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3[0], vaSpread3[1]})
        connect(g, &grid::SpreadGrid::GotFocus, this, [this] {
            // ime_ is created in Disp, so a grid can get the focus while it is still null.
            if (ime_) ime_->SetIMEMode(false);
        });
    // Mouse events of a scrolling area arrive at its viewport, so the filter goes there and not on
    // the grid.
    vaSpread1->viewport()->installEventFilter(this);
}

kl_05::~kl_05() = default;

void kl_05::addCommands()
{
    // Each command is followed by a separator.
    SSActiveToolBars1 = kelst::AddToolbar(this,
                                          {{u"戻る", u"ID_戻る"},
                                           {},
                                           {u"印刷", u"ID_市区町村別用途別変動率印刷"},
                                           {},
                                           {u"PDF出力", u"ID_市区町村別用途別変動率PDF出力"},
                                           {},
                                           {u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"},
                                           {}},
                                          [this](const QString& tool) { HandleToolbarCommand(tool); });
}

void kl_05::setupTable()
{
    grid::SpreadGrid* g = vaSpread1;
    g->SetMaxCols(kColumns);
    // Just the fixed rows exist at first; the municipality rows come from the title file or from
    // the saved state.
    g->SetMaxRows(kFirstMunicipalityRow - 1);
    g->SetHeaderText(kColMark, 0, QStringLiteral("印"));
    g->SetHeaderText(kColNumber, 0, QStringLiteral("コード"));
    g->SetHeaderText(kColName, 0, QStringLiteral("市区町村"));
    g->SetHeaderText(kColBlock, 0, QStringLiteral("ブロック"));
    g->SetColWidth(kColMark, 2.6);
    g->SetColWidth(kColNumber, 5);
    g->SetColWidth(kColName, 12);
    g->SetColWidth(kColBlock, 12);
    for (int n = 1; n <= ranking::kAggregationClasses; ++n) {
        const int c = kColFirstClass + n - 1;
        // Classes 1 to 9 are headed with a full-width digit, 10 to 15 with two digits.
        const QString head =
            n < 10 ? QString(QChar(char16_t(u'０' + n))) + QStringLiteral("区分") : ranking::ClassLabel(n);
        g->SetHeaderText(c, 0, head);
        g->SetColWidth(c, 6.5);
    }
    for (int c = 1; c <= kColumns; ++c) {
        g->SetCol(c);
        // Row -1 addresses the whole column. These settings have to precede the ones for single
        // cells below, which override them in the fixed rows.
        g->SetRow(-1);
        g->SetLock(c != kColMark);
        if (c == kColMark) g->SetCellType(grid::kTypeCheck);
        if (c >= kColFirstClass && c < kColBlock) {
            g->SetCellType(grid::kTypeFloat);
            g->SetNumberDecimalPlaces(1);
            g->SetNumberMin(QStringLiteral("-999.9"));
            g->SetNumberMax(QStringLiteral("999.9"));
        }
    }
    for (int r = 1; r < kFirstMunicipalityRow; ++r) {
        g->SetCol(kColMark);
        g->SetRow(r);
        // The fixed rows are not municipalities, so their mark cell is turned from a check box
        // into a plain one.
        g->SetCellType(grid::kTypeEdit);
        g->SetText(kColName, r, vb::Variant(QString::fromUtf16(kFixedRows[r - 1])));
    }
    for (int r = 4; r <= 5; ++r)
        for (int c = kColFirstClass; c < kColBlock; ++c) {
            g->SetCol(c);
            g->SetRow(r);
            g->SetCellType(grid::kTypeButton);
            g->SetButtonText(r == 4 ? QStringLiteral("昇順") : QStringLiteral("降順"));
            // The class columns were locked as a whole above; the buttons are unlocked again so
            // that they can be pressed.
            g->SetLock(false);
        }
    g->SetColsFrozen(kColName);
}

void kl_05::setupUseClasses()
{
    grid::SpreadGrid* g = vaSpread2;
    g->SetMaxCols(1 + kPatternColumns);
    g->SetMaxRows(0);
    g->SetHeaderText(1, 0, QStringLiteral("用途区分"));
    g->SetColWidth(1, 16);
    QStringList labels;
    for (int n = 1; n <= ranking::kAggregationClasses; ++n) labels << ranking::ClassLabel(n);
    for (int c = 2; c <= 1 + kPatternColumns; ++c) {
        g->SetHeaderText(c, 0, patternName(c - 2));
        g->SetColWidth(c, 7);
        g->SetCol(c);
        g->SetRow(-1);
        g->SetCellType(grid::kTypeCombo);
        // The leading tab makes an empty first entry, with which a label can be taken away again.
        // The other entries are the very texts that ClassesOfLabels compares with.
        g->SetComboList(QString(u'\t') + labels.join(u'\t'));
    }
    g->SetCol(1);
    g->SetRow(-1);
    g->SetLock(true);
}

void kl_05::setupLists()
{
    const char16_t* heads[2] = {u"ブロック名", u"集計パターン"};
    for (int k = 0; k < 2; ++k) {
        grid::SpreadGrid* g = vaSpread3[size_t(k)];
        g->SetMaxCols(2);
        g->SetMaxRows(0);
        g->SetHeaderText(1, 0, QStringLiteral("印"));
        g->SetHeaderText(2, 0, QString::fromUtf16(heads[k]));
        g->SetColWidth(1, 2.6);
        g->SetColWidth(2, 16);
        g->SetCol(1);
        g->SetRow(-1);
        g->SetCellType(grid::kTypeCheck);
        // The row is still -1 from the check-box column, so the lock covers the whole name column.
        g->SetCol(2);
        g->SetLock(true);
    }
    // The patterns are fixed and can be listed now; the block rows wait for the title file in
    // load_kl_01.
    vaSpread3[1]->SetMaxRows(kPatternColumns);
    for (int i = 0; i < kPatternColumns; ++i) vaSpread3[1]->SetText(2, i + 1, vb::Variant(patternName(i)));
}

void kl_05::Open() { app::HostMaximised(new kl_05); }

QString kl_05::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

// Fills and shows the window. Later steps build on earlier ones: the aggregation item and lists
// first, then the use classes, then the saved state laid over them, and last the snapshot.
void kl_05::Disp()
{
    ime_ = std::make_unique<ClsIME>();
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3[0], vaSpread3[1]}) ime_->SetContext(g);
    ZpfGetShukeiKomoku();
    SSCommand1_Click(0);
    if (ZkGlobal::FileExists(kelst::Table05Path())) {
        // The municipality rows come from the saved state.
        load_kl_01(1);
    } else {
        load_kl_01(0);
        // Without a saved state all municipalities start ticked. This follows load_kl_01, which
        // creates the rows to tick.
        CSCmdBtn1_Click(1);
    }
    // Comes before the saved state, whose labels would otherwise be overwritten by the default
    // ones.
    load_mst_02();
    kelst::LoadTable05(*this);
    vaSpread2->SetCol(2);
    vaSpread2->SetRow(1);
    vaSpread2->Action(grid::kActionActiveCell);
    // Taken after loading, so that the filling done above does not count as a change by the user.
    loadedState_ = kelst::Table05(*this);
    show();
}

void kl_05::ZpfGetShukeiKomoku()
{
    const QString item = kelst::ReadAggregationItem(dataFileFolder());
    // The item is empty when the title file is missing; the window then works with the standard
    // price.
    aggregationItem_ = item.isEmpty() ? QStringLiteral("今回標準価格") : item;
}

// Reads the title file and refreshes the block lists. Flag 0 also writes the municipality rows;
// with 1 they are left to the saved state. Without a title record nothing is touched.
void kl_05::load_kl_01(int flag)
{
    const std::optional<neighbour::TitleLists> lists = ranking::ReadTitleFile(dataFileFolder());
    if (!lists || !lists->titleFound) return;
    if (flag == 0)
        ranking::FillMunicipalityRows(*vaSpread1, lists->municipalities, kFirstMunicipalityRow, kColNumber, kColName,
                                      kColBlock);
    ranking::FillBlocks(Combo1, *vaSpread3[0], lists->blocks);
}

// Reloads the use classes from the number master into the first column of vaSpread2. Without the
// master file the grid ends up with no rows.
void kl_05::load_mst_02()
{
    const QString path = fs::resolve(kl_mst::NumberMasterPath(2));
    QStringList names;
    if (ZkGlobal::FileExists(path))
        DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            rs->SetIndex(QStringLiteral("IDX1"));
            // The rows come in the order of IDX1. The limit counts the names kept, so blank
            // entries do not use up any of the 50.
            for (; !rs->IsEOF() && names.size() < kUseClassLimit; rs->MoveNext()) {
                const QString item = vb::RTrim(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目")))));
                if (!item.isEmpty()) names << item;
            }
        });
    vaSpread2->SetMaxRows(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        vaSpread2->SetText(1, i + 1, vb::Variant(names[i]));
        // The free pattern gets one class per name by default: the third name gets "3区分", and from
        // the sixteenth on no label is written because the classes have run out.
        if (i < ranking::kAggregationClasses) vaSpread2->SetText(2, i + 1, vb::Variant(ranking::ClassLabel(i + 1)));
    }
}

// Gives the column of vaSpread2 that holds the chosen pattern. "Ｃ" is index 3 and so column 5, the
// column setupUseClasses heads with the same name; "フリー", an empty box and unknown text give
// column 2.
int kl_05::PatternColumn() const
{
    const QString text = vb::RTrim(Combo2->currentText());
    for (int i = 1; i < kPatternColumns; ++i)
        if (text == patternName(i)) return 2 + i;
    return 2;
}

QString kl_05::cellText(grid::SpreadGrid* g, int col, int row) const { return neighbour::CellText(*g, col, row); }

// Also serves the two batch lists, which have their check boxes in column 1, so kColMark has to be
// that column.
void kl_05::setMarks(grid::SpreadGrid* g, int firstRow, const QString& value)
{
    for (int r = firstRow; r <= g->MaxRows(); ++r) g->SetText(kColMark, r, vb::Variant(value));
}

// Computes the table for the ticked municipalities. With autofg 0 an unmet condition is reported
// to the user; with another value no message appears and skip_ tells the caller that this pass has
// nothing to show. Both conditions are checked before a cell is cleared, so a refused run leaves
// the old table standing.
void kl_05::KEISAN(int autofg)
{
    skip_ = false;
    const int pattern = PatternColumn();
    std::vector<std::pair<QString, QString>> labels;
    int labelled = 0;
    for (int r = 1; r <= vaSpread2->MaxRows(); ++r) {
        const QString label = cellText(vaSpread2, pattern, r);
        if (!label.isEmpty()) ++labelled;
        labels.emplace_back(cellText(vaSpread2, 1, r), label);
    }
    // One label in the chosen column is enough to go on; classes without a label simply stay
    // empty.
    if (labelled == 0) {
        if (autofg == 0) {
            ui::MsgBox(QStringLiteral("計算したい用途を設定して下さい。"), ui::vbExclamation);
            SSCommand1_Click(0);
        } else {
            skip_ = true;
        }
        return;
    }
    int marked = 0;
    for (int r = kFirstMunicipalityRow; r <= vaSpread1->MaxRows(); ++r)
        if (cellText(vaSpread1, kColMark, r) == u"1") ++marked;
    if (marked == 0) {
        if (autofg == 0) ui::MsgBox(QStringLiteral("計算したい市区町村に印をつけて下さい。"), ui::vbExclamation);
        else skip_ = true;
        return;
    }
    ranking::AverageRequest request;
    request.source = Option1[1]->isChecked() ? ranking::RateSource::Trend : ranking::RateSource::Memo;
    request.aggregationItem = aggregationItem_;
    // Names with the same label share one class: if two use classes carry "1区分", their sites go
    // into a single average and not into an average of two averages.
    request.classes = ranking::ClassesOfLabels(labels);
    for (int k = 0; k < 3; ++k) request.groups[size_t(k)] = Check1[size_t(k)]->isChecked();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    vaSpread1->SetReDraw(false);
    const QString folder = dataFileFolder();
    for (int r = kFirstMunicipalityRow; r <= vaSpread1->MaxRows(); ++r) {
        // Cleared ahead of the mark test, so a row that is not ticked, or whose municipality is
        // left out, shows no figures from an earlier run.
        for (int c = kColFirstClass; c < kColBlock; ++c) vaSpread1->SetText(c, r, vb::Variant(QString()));
        // A row without a code reads as 0 and is passed over even when it is ticked.
        const double number = vb::Val(cellText(vaSpread1, kColNumber, r));
        if (cellText(vaSpread1, kColMark, r) != u"1" || number == 0) continue;
        ranking::ClassAverages averages;
        if (ranking::MunicipalityAverages(folder, number, request, averages) != ranking::AverageOutcome::Computed)
            continue;
        // Classes without an average are skipped and keep the blank written above.
        for (int n = 0; n < ranking::kAggregationClasses; ++n)
            if (averages[size_t(n)]) vaSpread1->SetText(kColFirstClass + n, r, vb::Variant(*averages[size_t(n)]));
    }
    // Needs the finished rows, since it reads the figures back from the cells.
    writeStatistics();
    vaSpread1->SetReDraw(true);
    QApplication::restoreOverrideCursor();
}

// Fills the three top rows from the ticked municipalities. Blank cells read as 0, which Statistics
// leaves out: ticked rows with 1.2, a blank and -0.4 give maximum 1.2, minimum -0.4 and average
// 0.8 / 2 = 0.4.
void kl_05::writeStatistics()
{
    for (int c = kColFirstClass; c < kColBlock; ++c) {
        std::vector<double> values;
        for (int r = kFirstMunicipalityRow; r <= vaSpread1->MaxRows(); ++r)
            if (cellText(vaSpread1, kColMark, r) == u"1") values.push_back(vb::Val(cellText(vaSpread1, c, r)));
        // Digits of -1 round the average to one decimal, which is also what the cells display.
        const ranking::ColumnStatistics s = ranking::Statistics(values, -1);
        // The order has to follow the captions in kFixedRows. A result of 0 is written as a blank,
        // whether no value was found or, as with 1.0 and -1.0, the average comes to 0.
        const double shown[3] = {s.maximum, s.minimum, s.average};
        for (int r = 1; r <= 3; ++r)
            vaSpread1->SetText(c, r, shown[r - 1] == 0 ? vb::Variant(QString()) : vb::Variant(shown[r - 1]));
    }
}

// Sorts the municipality rows by the class column whose button was pressed: row 4 ascending, row 5
// descending. Presses in other rows are ignored.
void kl_05::DATA_SORT(int retuno, int gyouno)
{
    if (gyouno != 4 && gyouno != 5) return;
    const int last = vaSpread1->DataRowCnt();
    // With one municipality row or none there is nothing to sort.
    if (last <= kFirstMunicipalityRow) return;
    // The block begins below the fixed rows, so statistics and buttons stay in place, and spans
    // all columns, so mark, code, name and figures move together.
    vaSpread1->SetCol(1);
    vaSpread1->SetRow(kFirstMunicipalityRow);
    vaSpread1->SetCol2(vaSpread1->MaxCols());
    vaSpread1->SetRow2(last);
    vaSpread1->ClearSortKeys();
    vaSpread1->SetSortKey(1, retuno);
    vaSpread1->SetSortKeyOrder(1, gyouno == 4 ? 1 : 2);
    // The code is the second key and ascends in both directions, so municipalities with equal
    // rates keep a settled order.
    vaSpread1->SetSortKey(2, kColNumber);
    vaSpread1->SetSortKeyOrder(2, 1);
    vaSpread1->Action(grid::kActionSort);
    vaSpread1->Refresh();
}

void kl_05::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0: KEISAN(0); break;
    case 1: setMarks(vaSpread1, kFirstMunicipalityRow, QStringLiteral("1")); break;
    case 2: setMarks(vaSpread1, kFirstMunicipalityRow, QStringLiteral("0")); break;
    case 3:
        // Clears column 2, the free pattern; the labels of Ａ to Ｊ stay.
        if (ranking::Ask(QStringLiteral("要素をクリアしても良いですか？")))
            for (int r = 1; r <= vaSpread2->MaxRows(); ++r) vaSpread2->SetText(2, r, vb::Variant(QString()));
        break;
    case 4:
        // Replaces the names and the default labels of the free pattern, so the user is asked
        // first.
        if (ranking::Ask(QStringLiteral("用途区分を再読込しても良いですか？"))) load_mst_02();
        break;
    case 5:
        // Flag 0 writes the municipality rows anew from the title file, which the saved state
        // otherwise supplies.
        if (ranking::Ask(QStringLiteral("市区町村を再読込しても良いですか？"))) load_kl_01(0);
        break;
    case 6: setMarks(vaSpread3[0], 1, QStringLiteral("1")); break;
    case 7: setMarks(vaSpread3[0], 1, QStringLiteral("0")); break;
    case 8: setMarks(vaSpread3[1], 1, QStringLiteral("1")); break;
    case 9: setMarks(vaSpread3[1], 1, QStringLiteral("0")); break;
    case 10:
    case 11: keisan_auto(index, MduPrint_V7::kPrinter); break;
    case 12:
    // keisan_auto gets 10 for the run by block and 11 for the whole prefecture, whatever the
    // output: preview button 12 becomes 10, and PDF button 15 becomes 11 below.
    case 13: keisan_auto(index - 2, MduPrint_V7::kPreview); break;
    case 14:
    case 15: {
        // The output is chosen before the batch starts, so cancelling costs no computing.
        if (!MduFileOperation::ChoosePdfOutput(this)) break;
        keisan_auto(index - 4, MduPrint_V7::kPdf);
        break;
    }
    default: break;
    }
}

void kl_05::SSCommand1_Click(int index)
{
    kelst::ShowTabPage(SSCommand1, SSPanel1, index);
    SSPanel1[size_t(index)]->raise();
}

// Ticks the rows of the chosen block and clears all others. The box is editable and this runs at
// each change of its text, so while a name is being typed the rows stay cleared until it matches
// in full.
void kl_05::Combo1_Change()
{
    const QString block = vb::RTrim(Combo1->currentText());
    // An emptied box leaves the marks alone; otherwise it would tick the rows that have no block.
    if (block.isEmpty()) return;
    for (int r = kFirstMunicipalityRow; r <= vaSpread1->MaxRows(); ++r)
        vaSpread1->SetText(kColMark, r,
                           vb::Variant(vb::RTrim(cellText(vaSpread1, kColBlock, r)) == block ? QStringLiteral("1")
                                                                                             : QStringLiteral("0")));
    vaSpread1->Refresh();
}

// Ticks a range when the mark column is clicked with Shift held: from the row left to the row
// entered. Leaving row 8 for row 12 ticks 8 to 12. An upward move does nothing, and rows already
// ticked are not written again.
void kl_05::vaSpread1_MouseUp(int shift)
{
    if (shift != 1 || vaSpread1->ActiveCol() != kColMark || rowLeft_ > rowEntered_) return;
    // The bounds keep the range off the fixed rows and within the grid.
    for (int r = std::max(rowLeft_, kFirstMunicipalityRow); r <= std::min(rowEntered_, vaSpread1->MaxRows()); ++r)
        if (cellText(vaSpread1, kColMark, r) == u"0" || cellText(vaSpread1, kColMark, r).isEmpty())
            vaSpread1->SetText(kColMark, r, vb::Variant(QStringLiteral("1")));
}

void kl_05::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_戻る") {
        close();
    } else if (toolId == u"ID_市区町村別用途別変動率印刷" || toolId == u"ID_市区町村別用途別変動率PDF出力") {
        // Printing works on the ticked rows, so one is looked for before a job or an output file
        // is started; the search stops at the first.
        bool any = false;
        for (int r = kFirstMunicipalityRow; r <= vaSpread1->MaxRows() && !any; ++r)
            any = cellText(vaSpread1, kColMark, r) == u"1";
        if (!any) {
            QApplication::beep();
            ui::MsgBox(QStringLiteral("印刷したい宅地に印をつけて下さい。"), ui::vbExclamation);
            return;
        }
        const bool pdf = toolId == u"ID_市区町村別用途別変動率PDF出力";
        if (pdf) {
            // A cancelled file choice ends the command before a job exists.
            if (!MduFileOperation::ChoosePdfOutput(this)) return;
        }
        const int kind = pdf ? MduPrint_V7::kPdf : MduPrint_V7::kPrinter;
        // Reset before printing, so that afterwards it tells whether this run opened a job;
        // EndPrint is called just in that case.
        jobOpen_ = false;
        kl_05_prn(0, QString(), kind);
        if (jobOpen_) MduPrint_V7::EndPrint(MduPrint_V7::PrintKind(kind));
        jobOpen_ = false;
    } else if (toolId == u"ID_一覧ｺﾋﾟｰ") kelst::CopyGridToClipboard(vaSpread1);
}

bool kl_05::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == vaSpread1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto mods = static_cast<QMouseEvent*>(event)->modifiers();
        // The modifiers have to be Shift alone; Shift together with Ctrl counts as no Shift.
        vaSpread1_MouseUp(mods == Qt::ShiftModifier ? 1 : 0);
    }
    // The release is observed and not consumed, so the grid still handles its own click.
    return QWidget::eventFilter(watched, event);
}

void kl_05::closeEvent(QCloseEvent* event)
{
    // A close keeps the table the user changed; a file that cannot take it asks before
    // it is lost. A table left as the window opened on it is not stored again, once it
    // is stored at all: the first close makes the file, whose patterns the block
    // ranking takes over (its defaults, for a table only looked at).
    app::CloseHostedWindowIf(
        event, closed_,
        [this] {
            // The window may go without saving when nothing changed and the store exists;
            // otherwise the outcome of the save decides. Since the comparison covers what Table05
            // collects, a change in the batch lists or the choice of rate causes no save.
            return (kelst::Table05(*this) == loadedState_ && ZkGlobal::FileExists(kelst::Table05Path())) ||
                   app::SaveOnLeaving(windowTitle(), [this] { return kelst::SaveTable05(*this); });
        },
        [this] {
            // A window closed before Disp has run has no ime_ to release.
            if (ime_) ime_->ReleaseContext();
        });
}
