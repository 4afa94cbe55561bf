/*
 * Builds a two-page window around two grids: municipalities are ticked on the settings page, and
 * the sites called up for them are listed and marked on the other. Disp fills the municipality
 * grid; the call-up button then runs Data_Load, which reads the ticks and options and refills the
 * result grid, and DATA_SORT, which brings that page forward and orders it. The grids are the only
 * store of this data: ticks, values and marks are read back from their cells, so column positions
 * matter. The print command hands the result grid itself to the print dialog.
 */
#include "platform/outside_headers.h"

#include "representative/kl_09.h"

#include "common/ClsIME.h"
#include "common/data_file_folder.h"
#include "common/grid_helpers.h"
#include "common/runtime_state.h"
#include "common/tab_pages.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "ranking/ranking_commands.h"
#include "representative/kl_prn_09.h"
#include "representative/representative_sites.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Asked anew on each call, so the municipality list and the site list each use the folder current
// at that moment.
QString dataFileFolder() { return kelst::CurrentDataFileFolder(); }

}  // namespace

// The order of steps matters: the page builders lay out the buttons and fill the panels made here,
// the setup methods configure the grids those builders create, and connectGrids needs both grids
// to exist.
kl_09::kl_09(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_09"));
    setWindowTitle(QStringLiteral("基準宅地・大代表・代表一覧表"));
    // Open creates the window with new and keeps no pointer, so an accepted close is what deletes
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    addCommands();

    // The position in this array is the index CSCmdBtn1_Click switches on. 1 and 2 mark the
    // municipality grid, 4 and 5 the result grid; that is why two captions appear twice.
    const char16_t* captions[6] = {u"呼　出", u"全ON", u"全OFF", u"再表示", u"全ON", u"全OFF"};
    for (int i = 0; i < 6; ++i) {
        CSCmdBtn1[size_t(i)] = new QPushButton(QString::fromUtf16(captions[i]), this);
        CSCmdBtn1[size_t(i)]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        connect(CSCmdBtn1[size_t(i)], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }

    const std::array<const char16_t*, 2> tabCaptions = {u"設　定", u"一  覧"};
    kelst::AddTabPages(this, layout, tabCaptions, SSCommand1, SSPanel1, [this](int i) { SSCommand1_Click(i); });

    buildSettingsPage();
    buildListPage();
    setupMunicipalities();
    setupList();

    connectGrids();
}

void kl_09::buildSettingsPage()
{
    // Settings page: the municipalities on the left, what to call up on the right.
    auto* page = new QHBoxLayout(SSPanel1[0]);
    auto* left = new QVBoxLayout;
    auto* marks = ranking::ButtonPair(CSCmdBtn1[1], CSCmdBtn1[2]);
    left->addLayout(marks);
    vaSpread1 = new grid::SpreadGrid(SSPanel1[0]);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setMinimumWidth(430);
    left->addWidget(vaSpread1, 1);
    page->addLayout(left);

    auto* right = new QVBoxLayout;
    Check2 = new QCheckBox(QStringLiteral("基準宅地は､協会ファィル参照する"), SSPanel1[0]);
    Check2->setObjectName(QStringLiteral("Check2"));
    right->addWidget(Check2);
    auto* frame2 = new QGroupBox(QStringLiteral("呼出項目"), SSPanel1[0]);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QHBoxLayout(frame2);
    const char16_t* kinds[3] = {u"基準宅地", u"大代表", u"代表"};
    for (int i = 0; i < 3; ++i) {
        Check1[size_t(i)] = new QCheckBox(QString::fromUtf16(kinds[i]), frame2);
        Check1[size_t(i)]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        f2->addWidget(Check1[size_t(i)]);
    }
    right->addWidget(frame2);
    auto* frame1 = new QGroupBox(QStringLiteral("並替"), SSPanel1[0]);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QHBoxLayout(frame1);
    const char16_t* orders[3] = {u"群調書順", u"標準価格降順", u"標準価格昇順"};
    for (int i = 0; i < 3; ++i) {
        Option1[size_t(i)] = new QRadioButton(QString::fromUtf16(orders[i]), frame1);
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        f1->addWidget(Option1[size_t(i)]);
    }
    // One order is checked from the start, so DATA_SORT always finds a choice: anything other than
    // the first or second button means ascending price.
    Option1[0]->setChecked(true);
    right->addWidget(frame1);
    auto* run = ranking::ButtonPair(CSCmdBtn1[0], CSCmdBtn1[3]);
    right->addLayout(run);
    right->addStretch();
    page->addLayout(right);
    page->addStretch();
}

void kl_09::buildListPage()
{
    // List page.
    auto* page = new QVBoxLayout(SSPanel1[1]);
    auto* marks = ranking::ButtonPair(CSCmdBtn1[4], CSCmdBtn1[5]);
    page->addLayout(marks);
    vaSpread2 = new grid::SpreadGrid(SSPanel1[1]);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    page->addWidget(vaSpread2, 1);
}

void kl_09::connectGrids()
{
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2}) {
        // Remembers the last row change, from and to, for MouseUp, which turns it into a range of
        // ticks. The bool argument is left untouched, so the move itself is not influenced here.
        connect(g, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
            rowLeft_ = row;
            rowEntered_ = newRow;
        });
        connect(g, &grid::SpreadGrid::GotFocus, this, [this] {
            // The grids are connected in the constructor but ime_ is created in Disp, so focus may
            // arrive while it is still null.
            if (ime_) ime_->SetIMEMode(false);
        });
        // Mouse events of a scrolling view reach its viewport rather than the view, so the filter
        // sits there and eventFilter compares against the viewports.
        g->viewport()->installEventFilter(this);
    }
    // The result list's marks switch on a click; the header row is not a row.
    kelst::TurnTickOnClick(vaSpread2, kColMark);
}

kl_09::~kl_09() = default;

void kl_09::addCommands()
{
    // Each command is followed by a separator.
    SSActiveToolBars1 = kelst::AddToolbar(
        this, {{u"戻る", u"ID_戻る"}, {}, {u"印刷", u"ID_印刷"}, {}, {u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"}, {}},
        [this](const QString& tool) { HandleToolbarCommand(tool); });
}

// Row -1 addresses the whole column, so lock and cell type are set here once, while the grid has
// no rows, and load_kl_01 only writes values. Column 1 alone stays unlocked, so the user can tick
// it directly.
void kl_09::setupMunicipalities()
{
    grid::SpreadGrid* g = vaSpread1;
    g->SetMaxCols(5);
    g->SetMaxRows(0);
    const char16_t* heads[5] = {u"印", u"ｺｰﾄﾞ", u"市区町村", u"コード", u"分科会"};
    const double widths[5] = {2.6, 5, 14, 5, 14};
    for (int c = 1; c <= 5; ++c) {
        g->SetHeaderText(c, 0, QString::fromUtf16(heads[c - 1]));
        g->SetColWidth(c, widths[c - 1]);
        g->SetCol(c);
        g->SetRow(-1);
        g->SetLock(c != 1);
        if (c == 1) g->SetCellType(grid::kTypeCheck);
        if (c == 2 || c == 4) {
            g->SetCellType(grid::kTypeNumber);
            g->SetNumberMax(c == 2 ? QStringLiteral("999") : QStringLiteral("99"));
        }
    }
}

// Every column is locked, the mark included; marks change only through code, by the click handler
// from connectGrids, the all-on and all-off buttons or MouseUp.
void kl_09::setupList()
{
    grid::SpreadGrid* g = vaSpread2;
    g->SetMaxCols(13);
    g->SetMaxRows(0);
    const char16_t* heads[13] = {u"印",           u"ｺｰﾄﾞ",     u"市区町村",      u"標準宅地", u"番",
                                 u"号",           u"所在地番", u"用途",          u"標準価格", u"区分",
                                 u"群調書コード", u"分科会",   u"担当鑑定評価員"};
    const double widths[13] = {2.6, 5, 12, 12, 5, 6, 24, 10, 11, 7, 14, 12, 14};
    // Indexed by the column number itself, hence 14 entries with the first unused, while heads and
    // widths use c - 1. A null entry leaves the column without the number type: maxima[9], for
    // instance, makes the price column numeric with nine digits at most.
    const char* maxima[14] = {nullptr, nullptr, "9999",      nullptr, nullptr, "9999",  "999999",
                              nullptr, nullptr, "999999999", nullptr, nullptr, nullptr, nullptr};
    for (int c = 1; c <= 13; ++c) {
        g->SetHeaderText(c, 0, QString::fromUtf16(heads[c - 1]));
        g->SetColWidth(c, widths[c - 1]);
        g->SetCol(c);
        g->SetRow(-1);
        g->SetLock(true);
        if (c == kColMark) g->SetCellType(grid::kTypeCheck);
        if (maxima[c]) {
            g->SetCellType(grid::kTypeNumber);
            g->SetNumberMax(QString::fromLatin1(maxima[c]));
        }
    }
}

void kl_09::Open() { app::HostMaximised(new kl_09); }

// The IME helper must exist before the grids are registered with it. The saved layout is restored
// under the same window and grid names that closeEvent saves it with; changing either name on one
// side loses the user's layout.
void kl_09::Disp()
{
    ime_ = std::make_unique<ClsIME>();
    ime_->SetContext(vaSpread1);
    ime_->SetContext(vaSpread2);
    SSCommand1_Click(0);
    load_kl_01();
    DAV_EVI::RestoreGridLayout(vaSpread2, objectName(), QStringLiteral("vaSpread2"));
    show();
}

QString kl_09::cellText(grid::SpreadGrid* g, int col, int row) const { return neighbour::CellText(*g, col, row); }

// Serves both grids, because the mark is column 1 in each. Ticked is the text "1", unticked "0".
void kl_09::setMarks(grid::SpreadGrid* g, const QString& value)
{
    for (int r = 1; r <= g->MaxRows(); ++r) g->SetText(kColMark, r, vb::Variant(value));
}

// The grid is emptied first, so without a title file it stays empty after the warning and a
// call-up has no municipality to work on.
void kl_09::load_kl_01()
{
    vaSpread1->SetMaxRows(0);
    const representative::TitleMunicipalities title = representative::ReadMunicipalities(dataFileFolder());
    if (!title.fileFound) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    vaSpread1->SetMaxRows(int(title.rows.size()));
    int r = 0;
    for (const representative::Municipality& m : title.rows) {
        ++r;
        // Each row starts as "0" rather than blank, since MouseUp only ticks cells that read "0".
        // A block number of 0 is shown as an empty cell.
        vaSpread1->SetRowValues(
            r, {vb::Variant(QStringLiteral("0")), vb::Variant(m.number), vb::Variant(m.name),
                m.blockNumber != 0 ? vb::Variant(m.blockNumber) : vb::Variant(QString()), vb::Variant(m.block)});
    }
}

// Rebuilds the municipalities from the grid instead of reading the title file again. Unticked rows
// are passed too, with marked false. The block number in column 4 is not read back, so that field
// keeps its default.
void kl_09::Data_Load()
{
    vaSpread2->SetMaxRows(0);
    std::vector<representative::Municipality> municipalities;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        representative::Municipality m;
        m.marked = cellText(vaSpread1, 1, r) == u"1";
        m.number = vb::Val(cellText(vaSpread1, 2, r));
        m.name = cellText(vaSpread1, 3, r);
        m.block = cellText(vaSpread1, 5, r);
        municipalities.push_back(std::move(m));
    }
    representative::LoadOptions o;
    o.keySite = Check1[0]->isChecked();
    o.largeRepresentatives = Check1[1]->isChecked();
    o.representatives = Check1[2]->isChecked();
    o.keySiteFromBaseFile = Check2->isChecked();
    const std::vector<representative::ListedSite> sites =
        representative::LoadSites(dataFileFolder(), municipalities, o);
    // Drawing is held back while the rows are filled; it must be switched on again at the end or
    // the grid would stay frozen.
    vaSpread2->SetReDraw(false);
    vaSpread2->SetMaxRows(int(sites.size()));
    // Zero numbers and prices become empty cells. The print dialog reads the number cells with
    // Val, which turns an empty text into 0 again.
    auto unlessZero = [](double v) { return v != 0 ? vb::Variant(v) : vb::Variant(QString()); };
    int r = 0;
    // The values must stand in the order of the Column enum, which the sort keys and the print
    // dialog rely on. Marks restart at "0", so a new call-up drops earlier ones.
    for (const representative::ListedSite& s : sites)
        vaSpread2->SetRowValues(++r, {vb::Variant(QStringLiteral("0")), vb::Variant(s.municipalityNumber),
                                      vb::Variant(s.municipality), vb::Variant(s.siteNumber), unlessZero(s.number1),
                                      unlessZero(s.number2), vb::Variant(s.location), vb::Variant(s.useClass),
                                      unlessZero(s.price), vb::Variant(representative::GroupClassText(s.groupClass)),
                                      vb::Variant(s.groupCode), vb::Variant(s.block), vb::Variant(s.appraiser)});
    vaSpread2->SetReDraw(true);
}

// Also run alone by the redisplay button, which reorders the rows already loaded without reading
// files. The sort block spans all columns, so a mark travels with its site. With fewer than two
// rows there is nothing to sort.
void kl_09::DATA_SORT()
{
    SSCommand1_Click(1);
    const int last = vaSpread2->DataRowCnt();
    if (last > 1) {
        vaSpread2->SetCol(1);
        vaSpread2->SetRow(1);
        vaSpread2->SetCol2(vaSpread2->MaxCols());
        vaSpread2->SetRow2(last);
        vaSpread2->ClearSortKeys();
        // By group code, the municipality number comes first and the code orders within it. By
        // price, the price leads across all municipalities and the number only separates equal
        // prices. Sort order 1 is ascending, 2 descending.
        if (Option1[0]->isChecked()) {
            vaSpread2->SetSortKey(1, kColNumber);
            vaSpread2->SetSortKeyOrder(1, 1);
            vaSpread2->SetSortKey(2, kColCode);
            vaSpread2->SetSortKeyOrder(2, 1);
        } else {
            vaSpread2->SetSortKey(1, kColPrice);
            vaSpread2->SetSortKeyOrder(1, Option1[1]->isChecked() ? 2 : 1);
            vaSpread2->SetSortKey(2, kColNumber);
            vaSpread2->SetSortKeyOrder(2, 1);
        }
        vaSpread2->Action(grid::kActionSort);
    }
    vaSpread2->Refresh();
}

void kl_09::SSCommand1_Click(int index)
{
    neighbour::ShowTab(SSCommand1, SSPanel1, index);
    SSPanel1[size_t(index)]->raise();
}

void kl_09::CSCmdBtn1_Click(int index)
{
    // Loading comes before sorting in case 0, since DATA_SORT works on whatever the grid holds.
    switch (index) {
    case 0:
        Data_Load();
        DATA_SORT();
        break;
    case 3: DATA_SORT(); break;
    case 1: setMarks(vaSpread1, QStringLiteral("1")); break;
    case 2: setMarks(vaSpread1, QStringLiteral("0")); break;
    case 4: setMarks(vaSpread2, QStringLiteral("1")); break;
    case 5: setMarks(vaSpread2, QStringLiteral("0")); break;
    default: break;
    }
}

void kl_09::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_戻る") close();
    else if (toolId == u"ID_印刷") kl_prn_09::Open(vaSpread2, this);
    else if (toolId == u"ID_一覧ｺﾋﾟｰ") kelst::CopyGridToClipboard(vaSpread2);
}

// Ticks the span of the last row change: leaving row 3 for row 7 with Shift ticks rows 3 to 7. An
// upward move does nothing, and rows already ticked stay so. The bounds are clamped to existing
// rows; with both rows still 0 the loop runs from 1 to 0, so not at all.
void kl_09::MouseUp(grid::SpreadGrid* g, int shift)
{
    if (shift != 1 || rowLeft_ > rowEntered_) return;
    for (int r = std::max(rowLeft_, 1); r <= std::min(rowEntered_, g->MaxRows()); ++r)
        if (cellText(g, kColMark, r) == u"0") g->SetText(kColMark, r, vb::Variant(QStringLiteral("1")));
}

bool kl_09::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Compared for equality, so Ctrl+Shift does not count as Shift.
        const bool shift = static_cast<QMouseEvent*>(event)->modifiers() == Qt::ShiftModifier;
        if (watched == vaSpread1->viewport()) MouseUp(vaSpread1, shift ? 1 : 0);
        else if (watched == vaSpread2->viewport()) MouseUp(vaSpread2, shift ? 1 : 0);
    }
    // The release is passed on, not swallowed, so the grid still handles the click itself.
    return QWidget::eventFilter(watched, event);
}

void kl_09::closeEvent(QCloseEvent* event)
{
    // The cleanup runs as a callback while the grid still exists, as its layout is read there.
    // ime_ is null if the window closes without Disp having run.
    app::CloseHostedWindow(event, closed_, [this] {
        if (ime_) ime_->ReleaseContext();
        DAV_EVI::SaveGridLayout(vaSpread2, objectName(), QStringLiteral("vaSpread2"));
    });
}
