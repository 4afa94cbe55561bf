/*
 * Carries the shared work of the windows that rank the sites of one municipality. A number taken
 * in the field, Enter or the button leads to listEntered, which has the derived class load the
 * sites; takeSites stores them, and KEISAN ranks them and fills the statistics. Sites and ticks
 * stay in load order in sites_ and marks_, while rows_ is reordered, each row pointing back
 * through its source index. The ticks live in the grid between redraws, so takeMarks has to run
 * before rows_ changes order. The flags entering_, leaving_, closing_ and enterKeyLoaded_ keep one
 * user action from listing twice.
 */
#include "platform/outside_headers.h"

#include "ranking/municipality_ranking_window.h"

#include "common/ClsIME.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/last_municipality.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "kit/hosted_window.h"
#include "masters/code_pick_list.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "ranking/aggregation_fields.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>

#include <algorithm>

namespace ranking {

MunicipalityRankingWindow::MunicipalityRankingWindow(const ListColumns& columns, QWidget* parent)
    : QWidget(parent), columns_(columns)
{}

MunicipalityRankingWindow::~MunicipalityRankingWindow() = default;

void MunicipalityRankingWindow::addMunicipalityFields(QBoxLayout* row, int nameWidth)
{
    row->addWidget(new QLabel(QStringLiteral("市区町村"), this));
    ImNumber1[0] = new QSpinBox(this);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    // The value 0 stands for no municipality throughout this class, so the range has to include
    // it.
    ImNumber1[0]->setRange(0, 999);
    ImNumber1[0]->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ImNumber1[0]->setFixedWidth(60);
    row->addWidget(ImNumber1[0]);
    ImText1[0] = new QLineEdit(this);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    ImText1[0]->setFixedWidth(nameWidth);
    row->addWidget(ImText1[0]);
}

// Needs the number and name fields, so addMunicipalityFields must have run before.
void MunicipalityRankingWindow::addPickList()
{
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: #008080; color: yellow; }"));
    PickList = new kl_mst::CodePickList(this, ImNumber1[0], ImText1[0], List1);
    // Enter lists the municipality typed or chosen; leaving the field by Tab or a click,
    // or a command run with a new number in it, lists it the same way, so the number
    // and name shown always belong to the sites listed and printed.
    connect(PickList, &kl_mst::CodePickList::enterPressed, this, [this] {
        // If the look-up of this same Enter has already listed the sites through
        // municipalityTaken, the flag is set and they are not loaded a second time.
        if (!enterKeyLoaded_) ImNumber1_Enter();
    });
    connect(PickList->Field(), &kl_mst::CodeField::taken, this, [this] { municipalityTaken(); });
    // Watched after the list and its field, so this window sees Enter before them.
    ImNumber1[0]->installEventFilter(this);
    // Focus back into the number field would open the list again.
    connect(PickList, &kl_mst::CodePickList::chosen, this, [this] { focusAfterMunicipality(); });
}

// With a number chosen the focus goes to the calculation button, without one to the name field.
// The button may be created after addPickList, but must exist by the time a choice is made.
void MunicipalityRankingWindow::focusAfterMunicipality()
{
    ZkGlobal::FocusFormControl(
        this, ImNumber1[0]->value() != 0 ? static_cast<QWidget*>(CSCmdBtn1[0]) : static_cast<QWidget*>(ImText1[0]));
}

void MunicipalityRankingWindow::makeDetailFields()
{
    for (int i = 0; i < 4; ++i) {
        Text1[size_t(i)] = new QLineEdit(this);
        Text1[size_t(i)]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[size_t(i)]->setReadOnly(true);
        Text1[size_t(i)]->setFocusPolicy(Qt::NoFocus);
    }
}

// Has to be called while the window is built, because KEISAN and DATA_SORT write to this label
// without testing the pointer.
QLabel* MunicipalityRankingWindow::makeSortCaption(const QString& name)
{
    sortCaption_ = new QLabel(this);
    sortCaption_->setObjectName(name);
    QFont bold = sortCaption_->font();
    bold.setBold(true);
    bold.setPointSize(12);
    sortCaption_->setFont(bold);
    return sortCaption_;
}

grid::SpreadGrid* MunicipalityRankingWindow::makeGrid(const QString& name)
{
    auto* g = new grid::SpreadGrid(this);
    g->setObjectName(name);
    return g;
}

// Both heights are counted in text lines of vaSpread2. With a font height of 12 a line takes 20
// pixels, so vaSpread2 becomes 186 high and seven lines of vaSpread3 become 146.
void MunicipalityRankingWindow::fixGridHeights(int useClassRows)
{
    const int rowPixels = vaSpread2->fontMetrics().height() + 8;
    vaSpread2->setFixedHeight(rowPixels * 9 + 6);
    vaSpread3->setFixedHeight(rowPixels * useClassRows + 6);
}

void MunicipalityRankingWindow::connectGrids()
{
    kelst::TurnTickOnClick(vaSpread1, kColMark);
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        // The two rows are kept for vaSpread1_MouseUp, which ticks the range between them when
        // Shift is held.
        rowLeft_ = row;
        rowEntered_ = newRow;
        if (row != newRow) line_color(row, newRow);
    });
    connect(vaSpread2, &grid::SpreadGrid::ButtonClicked, this, [this](int col, int row, int) {
        // Only the value columns have sort buttons; DATA_SORT itself tests whether the row is one
        // of them.
        if (col >= 2 && col <= 8) DATA_SORT(col, row);
    });
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3})
        connect(g, &grid::SpreadGrid::GotFocus, this, [this] {
            // The input method object is created in Disp, so a grid may get the focus before it
            // exists.
            if (ime_) ime_->SetIMEMode(false);
        });
    // Mouse events of a scrolling Qt view arrive at its viewport, so a filter on the grid itself
    // would miss the release.
    vaSpread1->viewport()->installEventFilter(this);
}

QString MunicipalityRankingWindow::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

// The order counts. The era name and year are read before ZpfGetShukeiKomoku, whose captions use
// them, and load_mst_02 sets the class columns before resetChoices ticks them. The focus is set
// last, once the window is shown.
void MunicipalityRankingWindow::Disp()
{
    ime_ = std::make_unique<ClsIME>();
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3}) ime_->SetContext(g);
    kelst::ReadLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
    PickList->CheckRemembered();
    const QString ini = kelst::KelstIniPath(dataFileFolder());
    TitleEraName = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini);
    TitleEraYear = std::int16_t(
        vb::Val(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini)));
    ZpfGetShukeiKomoku();
    load_mst_02();
    vaSpread1->SetMaxRows(0);
    DAV_EVI::RestoreGridLayout(vaSpread1, objectName(), QStringLiteral("vaSpread1"));
    resetChoices();
    show();
    PickList->FocusWithoutOpening();
}

// The default item is set first and survives when nothing can be read. Otherwise the headings of
// the list and the statistics are rewritten for the item found.
void MunicipalityRankingWindow::ZpfGetShukeiKomoku()
{
    CachedAggregationItem = QStringLiteral("今回標準価格");
    const QString item = kelst::ReadAggregationItem(dataFileFolder());
    if (item.isEmpty()) return;  // no title file: the captions stay as designed
    CachedAggregationItem = item;
    ShowAggregationItem(vaSpread1, vaSpread2, item, GetPriceCaptionPrefix(), GetBasePriceCaptionPrefix());
}

QString MunicipalityRankingWindow::GetPriceCaptionPrefix() const
{
    return kelst::PriceCaptionPrefix(CachedAggregationItem, TitleEraName, TitleEraYear);
}

QString MunicipalityRankingWindow::GetBasePriceCaptionPrefix() const
{
    return kelst::BasePriceCaptionPrefix(CachedAggregationItem, TitleEraName, TitleEraYear);
}

RankFields MunicipalityRankingWindow::aggregateFields()
{
    return {kelst::GetAggregatePriceField(), kelst::GetAggregateBasePriceField(), kelst::GetAggregateRateField(),
            kelst::GetAggregateBaseRateField()};
}

QString MunicipalityRankingWindow::cellText(grid::SpreadGrid* g, int col, int row) const
{
    return neighbour::CellText(*g, col, row);
}

// Replaces the whole list and drops all ticks. Each row gets the index of its site as source; this
// link stays valid however rows_ is sorted, as sites_ and marks_ are not reordered.
void MunicipalityRankingWindow::takeSites(std::vector<RankSite> sites)
{
    sites_ = std::move(sites);
    marks_.assign(sites_.size(), QString());
    rows_.clear();
    for (size_t i = 0; i < sites_.size(); ++i) {
        rows_.push_back(sites_[i].rank);
        rows_.back().source = int(i);
    }
    showRows(SortScope::WithinUseClass);
    // The sites are listed but not yet ranked, so the rank column is blanked after showRows has
    // filled the list.
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) vaSpread1->SetText(kColRank, r, vb::Variant(QString()));
}

// Grid row r matches rows_[r - 1] only until rows_ is reordered, so this must run before any sort.
// If the first row has source 4, its tick is stored in marks_[4] and follows that site to its new
// place.
void MunicipalityRankingWindow::takeMarks()
{
    for (int r = 1; r <= vaSpread1->MaxRows() && r <= int(rows_.size()); ++r)
        marks_[size_t(rows_[size_t(r - 1)].source)] = cellText(vaSpread1, kColMark, r);
}

void MunicipalityRankingWindow::showRows(SortScope scope)
{
    ShowRankRows(vaSpread1, columns_, sites_, rows_, marks_, scope);
}

// The ticks are saved first because showRows redraws the list from marks_, and a tick set since
// the last redraw would be lost. The class names go in by column order, which is also the order of
// the figures handed to showUseClassStatistics.
void MunicipalityRankingWindow::KEISAN()
{
    takeMarks();
    const RankingResult result = ComputeRanking(rows_, useClassNames());
    WriteWholeStatistics(vaSpread2, result.whole);
    showUseClassStatistics(result.byUseClass);
    sortCaption_->setText(result.caption);
    showRows(SortScope::WithinUseClass);
}

// The buttons stand in rows 4 to 7 of the statistics grid; a click in another row changes neither
// the order nor the caption. The choice also decides whether the ranks shown count over the whole
// list or within the use class.
void MunicipalityRankingWindow::DATA_SORT(int column, int buttonRow)
{
    if (buttonRow < 4 || buttonRow > 7) return;
    takeMarks();
    const SortChoice choice{column, buttonRow};
    sortCaption_->setText(SortRows(rows_, choice));
    showRows(choice.scope());
}

// Returns true only when sites were loaded for a real number, and only then are number and name
// remembered as those of the list. Callers must not calculate after false.
bool MunicipalityRankingWindow::listEntered()
{
    const int number = ImNumber1[0]->value();
    const QString name = ImText1[0]->text();
    // The load says that a number is missing, and the list stays.
    loadSites();
    if (number == 0) {
        // Back to the municipality of the sites listed.
        if (listedNumber_ != 0) PickList->Restore(listedNumber_, listedName_);
        else PickList->Field()->SetPair(0, QString());
        return false;
    }
    listedNumber_ = number;
    listedName_ = name;
    return true;
}

void MunicipalityRankingWindow::municipalityTaken()
{
    // The Enter action itself settles the field, and Enter in the field runs it
    // after its look-up (into the grid, as Enter goes); a closing window lists nothing.
    if (entering_ || closing_ || PickList->Field()->TakingOnEnter()) return;
    // Set before the listing, so that an Enter signal from the same key press finds the work done.
    // The next press of Enter resets it in eventFilter.
    enterKeyLoaded_ = true;
    // The focus goes where the user moved it, not on into the list as after Enter.
    const QScopedValueRollback<bool> leaving(leaving_, true);
    ImNumber1_Enter();
}

// Unlike ImNumber1_Enter, the button also writes the rank within the use class into the list after
// the calculation, and it leaves the current row where it is.
void MunicipalityRankingWindow::CSCmdBtn1_Click(int index)
{
    if (index != 0) return;
    // Checking the pair can settle the field and report the number as taken. While this flag is
    // set municipalityTaken ignores that, and the rollback clears the flag on each early return
    // too.
    const QScopedValueRollback<bool> entering(entering_, true);
    if (!PickList->CheckShownPair()) return;
    if (!listEntered()) return;
    KEISAN();
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        vaSpread1->SetText(kColRank, r, vb::Variant(ShownRank(rows_[size_t(r - 1)], SortScope::WithinUseClass)));
    vaSpread1->setFocus();
}

void MunicipalityRankingWindow::ImNumber1_Enter()
{
    const QScopedValueRollback<bool> entering(entering_, true);
    if (!PickList->CheckShownPair()) return;
    if (!listEntered()) return;
    KEISAN();
    // When the user left the field by Tab or a click, the focus stays where it went; after Enter
    // it moves into the list.
    if (!leaving_) vaSpread1->setFocus();
    showFirstRow();
}

// Works on the row change noted last. Going from row 3 to row 7 with Shift held ticks rows 3 to 7;
// an upward move is ignored. Rows outside the list are cut off, and ticks already set are not
// written again.
void MunicipalityRankingWindow::vaSpread1_MouseUp(int shift)
{
    if (shift != 1 || rowLeft_ > rowEntered_) return;
    for (int r = std::max(rowLeft_, 1); r <= std::min(rowEntered_, vaSpread1->MaxRows()); ++r)
        if (cellText(vaSpread1, kColMark, r) != u"1") vaSpread1->SetText(kColMark, r, vb::Variant(QStringLiteral("1")));
    update();
}

// False tells the caller that the command is not one of the shared ones, so a derived window can
// tell it from a handled one.
bool MunicipalityRankingWindow::handleListCommand(const QString& toolId, AddressTie tie)
{
    if (toolId == u"ID_戻る") {
        close();
    } else if (toolId == u"ID_全ON" || toolId == u"ID_全OFF") {
        neighbour::MarkAll(*vaSpread1, toolId == u"ID_全ON");
    } else if (toolId == u"ID_所在地並替") {
        sortByAddress(tie);
    } else if (toolId == u"ID_一覧ｺﾋﾟｰ") {
        kelst::CopyGridToClipboard(vaSpread1);
    } else {
        return false;
    }
    return true;
}

void MunicipalityRankingWindow::sortByAddress(AddressTie tie)
{
    // Rows move with their shown rank; the caption stays.
    takeMarks();
    // The ranks shown are read now, since showRows redraws the list and the old texts would be
    // gone.
    std::vector<QString> shown;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) shown.push_back(cellText(vaSpread1, kColRank, r));
    // Positions are sorted instead of the rows, so that rows and shown ranks can be moved alike.
    // If the second of two rows has the lower address, order becomes 1, 0 and both vectors are
    // filled in that order.
    std::vector<size_t> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sites equal in address and in the second key keep their present order because the sort is
    // stable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const RankSite& x = sites_[size_t(rows_[a].source)];
        const RankSite& y = sites_[size_t(rows_[b].source)];
        if (const int k = x.address.compare(y.address)) return k < 0;
        return tie == AddressTie::Appraiser ? x.appraiser < y.appraiser : rows_[a].siteOrderKey < rows_[b].siteOrderKey;
    });
    std::vector<RankRow> sorted;
    std::vector<QString> ranks;
    for (size_t i : order) {
        sorted.push_back(rows_[i]);
        // A grid with fewer rows than rows_ gives an empty rank for the rest instead of a read
        // past the end.
        ranks.push_back(i < shown.size() ? shown[i] : QString());
    }
    rows_ = std::move(sorted);
    showRows(SortScope::WithinUseClass);
    // Written after showRows, so each site shows the rank it had before the sort and not one from
    // the redraw.
    for (int r = 1; r <= int(ranks.size()); ++r) vaSpread1->SetText(kColRank, r, vb::Variant(ranks[size_t(r - 1)]));
}

bool MunicipalityRankingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImNumber1[0] && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A new Enter: its own look-up may list (the field's taken), else the list's Enter does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) enterKeyLoaded_ = false;
    }
    // The filter is already installed on the number field while the window is being built, when
    // the list may not exist yet; hence the test of the pointer.
    if (vaSpread1 && watched == vaSpread1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto mods = static_cast<QMouseEvent*>(event)->modifiers();
        // Shift must be the only modifier held. Ctrl and Shift together count as a plain click and
        // tick no range.
        vaSpread1_MouseUp(mods == Qt::ShiftModifier ? 1 : 0);
    }
    return QWidget::eventFilter(watched, event);
}

// The flag is set before the field is taken below, because taking it can report a new number and
// municipalityTaken would then list sites in a closing window.
void MunicipalityRankingWindow::closeEvent(QCloseEvent* event)
{
    const QScopedValueRollback<bool> closing(closing_, true);
    app::CloseHostedWindow(event, closed_, [this] {
        // Taken quietly: the name beside a number typed and not left is its own, and a
        // number the master does not hold is not kept for the next opening.
        if (PickList->Field()->Take()) kelst::WriteLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
        // The layout is stored under the same window and grid names that Disp uses to restore it,
        // so a changed object name loses the saved layout.
        DAV_EVI::SaveGridLayout(vaSpread1, objectName(), QStringLiteral("vaSpread1"));
        if (ime_) ime_->ReleaseContext();
    });
}

}  // namespace ranking
