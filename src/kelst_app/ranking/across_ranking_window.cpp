/*
 * Keeps the marking and row-writing logic that ranking windows share. Once a derived window has
 * made its grids, connectLists records every row change of the two marking grids in rowLeft_ and
 * rowEntered_ and sends their viewport events through eventFilter. A release found there goes to
 * MouseUp, which marks the recorded span. Ranking rows are filled separately by writeListedSite,
 * through a column map supplied by the caller.
 */
#include "platform/outside_headers.h"

#include "ranking/across_ranking_window.h"

#include "common/ClsIME.h"
#include "common/data_file_folder.h"
#include "common/grid_helpers.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/site_match_key.h"
#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "ranking/rank_list_sites.h"
#include "ranking/ranking_grids.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

namespace ranking {

namespace {
constexpr int kColMark = 1;
}

AcrossRankingWindow::AcrossRankingWindow(QWidget* parent) : QWidget(parent) {}

// Defined here because unique_ptr needs the complete ClsIME to delete it, and the header only
// forward-declares that class.
AcrossRankingWindow::~AcrossRankingWindow() = default;

QString AcrossRankingWindow::PriceCaption(const QString& item)
{
    // The match is exact: "②時点修正後価格" comes back unchanged, while an empty item or "④時点修正後価格" gives
    // "標準価格".
    for (const char16_t* k : {u"①", u"②", u"③"})
        if (item == QString::fromUtf16(k) + QStringLiteral("時点修正後価格")) return item;
    return QStringLiteral("標準価格");
}

void AcrossRankingWindow::connectLists()
{
    kelst::TurnTickOnClick(vaSpread3, kColMark);
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread3}) {
        connect(g, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
            rowLeft_ = row;
            rowEntered_ = newRow;
        });
        // Mouse events of a scrolling view arrive at its viewport, so a filter on the grid itself
        // would miss the release.
        g->viewport()->installEventFilter(this);
    }
}

void AcrossRankingWindow::MouseUp(grid::SpreadGrid* g, int shift)
{
    if (shift != 1 || (g == vaSpread1 && g->ActiveCol() != kColMark)) return;
    // Rows count from 1, so the initial 0 means no row was left yet. Moving from 3 to 6 marks 3,
    // 4, 5 and 6; moving upwards marks nothing.
    if (rowLeft_ < 1 || rowEntered_ < rowLeft_) return;
    // A freshly computed list has empty marks; they count as unmarked, as the click
    // rule counts them, so the range marks them too.
    for (int r = rowLeft_; r <= rowEntered_ && r <= g->MaxRows(); ++r)
        if (neighbour::CellText(*g, kColMark, r) != u"1") g->SetText(kColMark, r, vb::Variant(QStringLiteral("1")));
}

void AcrossRankingWindow::writeListedSite(int row, const ListedSite& s, const ListedSiteColumns& columns, bool grouped)
{
    auto set = [&](int col, const vb::Variant& value) {
        if (col != 0) vaSpread3->SetText(col, row, value);
    };
    auto subNumber = [](double v) { return v == 0 ? vb::Variant(QString()) : vb::Variant(v); };
    set(columns.number, vb::Variant(s.number));
    set(columns.name, vb::Variant(s.name));
    set(columns.site, vb::Variant(s.site));
    set(columns.site1, subNumber(s.number1));
    set(columns.site2, subNumber(s.number2));
    set(columns.address, vb::Variant(s.address));
    set(columns.useClass, vb::Variant(s.useClass));
    set(columns.price, vb::Variant(s.price));
    set(columns.rate, vb::Variant(s.rate));
    // When not grouped the cell is left untouched, so text already in it stays.
    if (grouped) set(columns.group, vb::Variant(s.groupText));
    set(columns.bunkakai, vb::Variant(s.bunkakai));
    set(columns.appraiser, vb::Variant(s.appraiser));
    set(columns.useClassNumber, vb::Variant(s.useClassNumber));
    set(columns.siteKey, vb::Variant(kelst::ShownSiteOrderText(s.siteOrderKey)));
}

QString AcrossRankingWindow::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

bool AcrossRankingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (vaSpread1 && vaSpread3) {
        if (const auto [g, shift] = ReleasedOver(watched, event, {vaSpread1, vaSpread3}); g) MouseUp(g, shift);
    }
    // The release is passed on after marking, so the grid still handles it itself.
    return QWidget::eventFilter(watched, event);
}

}  // namespace ranking
