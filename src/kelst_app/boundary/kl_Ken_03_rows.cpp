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
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "grid/ClaSpread.h"
#include "grid/FrmSort.h"
#include "grid/title_sort.h"
#include "kit/hosted_window.h"
#include "kit/kelst_shell_utilities.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/master_files.h"
#include "masters/pick_list_placement.h"
#include "platform/grid/spread_grid.h"
#include "platform/grid/spread_model.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/prefecture_build.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

constexpr kelst::StoredName kSortSection = u"Sort(kl_Ken_03)";

// What a row shows past its change mark, to tell whether a look-up changed it.
QStringList rowTexts(const grid::SpreadGrid& g, int row)
{
    QStringList texts;
    for (int col = 2; col <= g.MaxCols(); ++col) texts << g.model()->raw(col, row);
    return texts;
}

}  // namespace

// --- grid events ------------------------------------------------------------------

void kl_Ken_03::CellChanged(int col, int row)
{
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    // A value typed over itself is looked up as any typed value (a master or a site
    // renamed since shows anew), but the row counts as changed only when the look-up
    // changed what it shows: a pair given its own values again is not stored again.
    const bool typedOverItself = vaSpread1->ChangeKeepsValue();
    const QStringList before = typedOverItself ? rowTexts(*vaSpread1, row) : QStringList();
    const bool wasFilling = filling_;
    filling_ = true;
    if (!typedOverItself) {
        vaSpread1->SetText(1, row, vb::Variant(1.0));
        BoundaryDirty = -1;
    }
    vaSpread1->SetText(5, row, vb::Variant(ShownMunicipalityNumber));
    vaSpread1->SetText(6, row, vb::Variant(ShownMunicipalityName));
    if (col == 17) vaSpread1->SetText(18, row, vb::Variant(LookupMunicipalityName(number(17, row))));
    filling_ = wasFilling;
    if (col >= 5 && col <= 9) FetchSiteDetails(row, SideA);
    if (col >= 17 && col <= 21) FetchSiteDetails(row, SideB);
    ComputeRowRatios(row);
    if (typedOverItself && rowTexts(*vaSpread1, row) != before) {
        filling_ = true;
        vaSpread1->SetText(1, row, vb::Variant(1.0));
        filling_ = wasFilling;
        BoundaryDirty = -1;
    }
    if (row == vaSpread1->MaxRows()) AppendEntryRow();
}

void kl_Ken_03::buttonClicked(int col, int row)
{
    if (row <= 1 || (col != 4 && col != 14)) return;
    holdContinuedSites();
    const std::vector<int> copied = col == 4 ? std::vector<int>{5, 7, 8, 9} : std::vector<int>{15, 17, 19, 20, 21};
    const bool wasFilling = filling_;
    filling_ = true;
    for (int c : copied) {
        vb::Variant v;
        vaSpread1->GetText(c, row - 1, v);
        vaSpread1->SetText(c, row, v);
    }
    filling_ = wasFilling;
    CellChanged(col == 4 ? 5 : 17, row);
}

void kl_Ken_03::markTurned(int row)
{
    BoundaryDirty = -1;
    setCell(1, row, vb::Variant(1.0));
}

void kl_Ken_03::leaveCell(int, int row, int newCol, int newRow)
{
    LastEnteredRow = newRow;
    // Site A's key is whole once the cursor leaves its columns.
    if (newRow != keyPickRow_ || newCol < 7 || newCol > 9) keyPickRow_ = 0;
    if (row <= 0 && newRow <= 0) return;
    ShowRowStatus(newRow);
    if (newCol == -1) return;
    List->clear();
    // Side A's lists offer the sites of the shown municipality, the one its sites are
    // fetched from, not a number typed into the field and not yet loaded.
    const QString shown = DAV_EVI::NumberText(ShownMunicipalityNumber);
    switch (newCol) {
    case 7: ShowPickList(List, 2, shown, SideA); break;
    case 8: ShowPickList(List, 3, shown + cell(7, newRow), SideA); break;
    case 9: ShowPickList(List, 4, shown + cell(7, newRow) + DAV_EVI::NumberText(number(8, newRow)), SideA); break;
    case 17: ShowPickList(List, 1, QString(), 0); break;
    case 19: ShowPickList(List, 2, DAV_EVI::NumberText(number(17, newRow)), SideB); break;
    case 20: ShowPickList(List, 3, DAV_EVI::NumberText(number(17, newRow)) + cell(19, newRow), SideB); break;
    case 21:
        ShowPickList(
            List, 4,
            DAV_EVI::NumberText(number(17, newRow)) + cell(19, newRow) + DAV_EVI::NumberText(number(20, newRow)),
            SideB);
        break;
    default: List1->hide(); break;
    }
    ShowDetailPanel(newRow);
}

// --- pick lists -------------------------------------------------------------------

void kl_Ken_03::ShowPickList(QListWidget* list, int kind, const QString& key, int side)
{
    pickOwner_ = list == List1 ? static_cast<QWidget*>(ImNumber1_0) : static_cast<QWidget*>(vaSpread1);
    bool cached = false;
    for (const CacheEntry& e : cache_)
        if (e.kind == kind && e.key == key) {
            list->clear();
            list->addItems(e.items);
            pickItemWidth_ = e.width;
            cached = true;
            break;
        }
    bool filled = cached;
    if (!cached) filled = kind == 1 ? fillMunicipalityList(list) : fillSiteNumberList(list, kind, key, side);
    if (list == List1) {
        // A list that could not be filled is not shown as an empty box.
        if (!filled || list->count() == 0) {
            List1->hide();
            return;
        }
        // Below the field, no higher than its municipalities need, clear of the
        // fields and buttons around, and following the field.
        kl_mst::ShowPickListBeside(List1, ImNumber1_0, nullptr, 167, 400);
    }
}

bool kl_Ken_03::fillMunicipalityList(QListWidget* list)
{
    const QString path = kl_mst::CodeMasterPath(3, static_cast<std::int32_t>(BoundaryPrefectureCode));
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation);
        return false;
    }
    list->clear();
    pickItemWidth_ = 5;
    QStringList items;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY コード").arg(schema::kMainTable),
                                   jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString name = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1"))).toText();
            if (vb::Trim(name).isEmpty()) continue;
            const QString code = QStringLiteral("     ") +
                                 vb::Format(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード"))), u"####0");
            items << code.right(5) + QStringLiteral(" | ") + name;
        }
    });
    list->addItems(items);
    if (!items.isEmpty()) cache_.push_back({items, 1, QString(), 5});
    return true;
}

bool kl_Ken_03::fillSiteNumberList(QListWidget* list, int kind, const QString& key, int side)
{
    const QString path = boundary::PrefectureFilePath(BoundaryPrefectureName);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation);
        return false;
    }
    const int row = LastEnteredRow;
    const double m = side == SideA ? ShownMunicipalityNumber : number(17, row);
    const QString t = cell(side == SideA ? 7 : 19, row);
    const double n = number(side == SideA ? 8 : 20, row);
    QString sql;
    std::vector<vb::Variant> params{vb::Variant(m)};
    QString field;
    if (kind == 2) {
        field = QStringLiteral("標準宅地番号");
        sql = QStringLiteral(
                  "SELECT 市区町村№, 標準宅地番号, 所在地番 FROM %1 WHERE 市区町村№ = ? AND 標準宅地番号 <> '' "
                  "GROUP BY 市区町村№, 標準宅地番号, 所在地番 ORDER BY 市区町村№, 標準宅地番号")
                  .arg(schema::kMainTable);
    } else if (kind == 3) {
        field = QStringLiteral("標準宅地番号１");
        sql = QStringLiteral(
                  "SELECT 市区町村№, 標準宅地番号, 標準宅地番号１, 所在地番 FROM %1 WHERE 市区町村№ = ? AND "
                  "標準宅地番号 = ? AND 標準宅地番号１ <> 0 GROUP BY 市区町村№, 標準宅地番号, 標準宅地番号１, 所在地番 "
                  "ORDER BY 市区町村№, 標準宅地番号, 標準宅地番号１")
                  .arg(schema::kMainTable);
        params.push_back(vb::Variant(t));
    } else if (kind == 4) {
        field = QStringLiteral("標準宅地番号２");
        sql =
            QStringLiteral(
                "SELECT 市区町村№, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, 所在地番 FROM %1 WHERE "
                "市区町村№ = ? AND 標準宅地番号 = ? AND 標準宅地番号１ = ? AND 標準宅地番号２ <> 0 GROUP BY 市区町村№, "
                "標準宅地番号, 標準宅地番号１, 標準宅地番号２, 所在地番 ORDER BY 市区町村№, 標準宅地番号, "
                "標準宅地番号１, 標準宅地番号２")
                .arg(schema::kMainTable);
        params.push_back(vb::Variant(t));
        params.push_back(vb::Variant(n));
    } else {
        return false;
    }
    QStringList items;
    int width = 0;
    const bool read = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot, params);
        std::vector<std::pair<QString, QString>> rows;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const vb::Variant v = DAV_EVI::NullToEmpty(rs->Value(field));
            const QString value =
                kind == 2 ? v.toText() : vb::Format(vb::Variant(vb::CDbl(DAV_EVI::NullToNumber(v))), u"####0");
            width = std::max(width, DAV_EVI::GetTrimmedByteLength(value));
            rows.emplace_back(value, DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("所在地番"))).toText());
        }
        width += 2;
        for (const auto& [value, location] : rows) {
            const QString left =
                kind == 2 ? value : boundary::FitTextRightBytes(QString(width, u' ') + value, width, true);
            items << left + QStringLiteral(" | ") + location;
        }
    });
    if (!read) return false;
    list->clear();
    list->addItems(items);
    pickItemWidth_ = width;
    if (!boundary::IsBlankListKey(key) && !items.isEmpty()) cache_.push_back({items, kind, key, width});
    return true;
}

void kl_Ken_03::ApplyListPick(QListWidget* list)
{
    // The owner is taken before the pick: the cursor's move to the next part of the
    // key fills the list for that part and makes the grid its owner again, and that
    // owner must stay for the next pick.
    QWidget* const owner = std::exchange(pickOwner_, nullptr);
    if (!owner) return;
    const QString item = list->currentItem() ? list->currentItem()->text() : QString();
    const qsizetype bar = item.indexOf(QStringLiteral(" | "));
    const QString left = bar < 0 ? item : item.left(bar);
    if (owner == ImNumber1_0) {
        // The code and name of the line picked, as the master names them.
        const QString code = vb::Trim(item.left(5));
        municipalityField_->SetCheckedPair(code.isEmpty() ? 0 : vb::Val(code), vb::Trim(item.mid(pickItemWidth_ + 3)));
    } else if (owner == vaSpread1) {
        const int row = vaSpread1->ActiveRow();
        const int col = vaSpread1->ActiveCol();
        // The rows continuing this one keep the site it named before its first part was
        // picked; a later part finds its key half made, which names nobody.
        if (row != keyPickRow_) holdContinuedSites(row);
        BoundaryDirty = -1;
        switch (col) {
        case 7:
        case 8:
        case 9:
        case 19:
        case 20:
        case 21: {
            const bool numeric = col != 7 && col != 19;
            setCell(col, row,
                    numeric && !vb::Trim(left).isEmpty() ? vb::Variant(vb::Val(left)) : vb::Variant(vb::Trim(left)));
            const int next = col == 9 ? 11 : col == 21 ? 23 : col + 1;
            if (col == 7 || col == 8) keyPickRow_ = row;
            finishPick(col <= 9 ? SideA : SideB, next);
            break;
        }
        case 17:
            setCell(17, row,
                    vb::Trim(item.left(5)).isEmpty() ? vb::Variant(QString()) : vb::Variant(vb::Val(item.left(5))));
            setCell(18, row, vb::Variant(vb::Trim(item.mid(pickItemWidth_ + 3))));
            finishPick(SideB, 19);
            break;
        default: break;
        }
    }
    // A municipality taken from the list goes on to "呼出": the focus falling back into
    // the number field when the list hides would open the list again.
    if (owner == ImNumber1_0 && List1->hasFocus()) CSCmdBtn1_0->setFocus();
    List1->hide();
}

void kl_Ken_03::finishPick(Side side, int nextColumn)
{
    const int row = vaSpread1->ActiveRow();
    setCell(1, row, vb::Variant(1.0));
    setCell(5, row, vb::Variant(ShownMunicipalityNumber));
    FetchSiteDetails(row, side);
    ComputeRowRatios(row);
    // Entering the next column fills the list for it.
    vaSpread1->userMoveTo(nextColumn, row);
    if (row == vaSpread1->MaxRows()) AppendEntryRow();
    vaSpread1->setFocus();
}

// --- rows -------------------------------------------------------------------------

void kl_Ken_03::AppendEntryRow()
{
    const int n = vaSpread1->MaxRows() + 1;
    vaSpread1->SetMaxRows(n);
    setCopyButtons(n, n > 1);
    setCell(3, n, vb::Variant(QStringLiteral("0")));
    setCell(0, n, vb::Variant(QStringLiteral("*")));
    if (n >= 2) setCell(0, n - 1, vb::Variant(QString::number(n - 1)));
}

void kl_Ken_03::NumberRowHeaders()
{
    int k = 0;
    grid::SpreadGrid& g = *vaSpread1;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        g.SetCol(-1);
        g.SetRow(r);
        if (g.RowHidden()) continue;
        setCell(0, r, vb::Variant(QString::number(++k)));
    }
    for (int r = g.MaxRows(); r >= 1; --r) {
        g.SetCol(-1);
        g.SetRow(r);
        if (g.RowHidden()) continue;
        setCell(0, r, vb::Variant(QStringLiteral("*")));
        break;
    }
}

void kl_Ken_03::InsertPairRow()
{
    // The row the new one pushes down, and those under it, keep the site they continue
    // whatever is put into the new row.
    holdContinuedSites();
    const int r = std::max(1, vaSpread1->ActiveRow());
    wrapper_->InsertRow(r, 1);
    setCopyButtons(r, r > 1);
    if (r == 1) setCopyButtons(2, true);
    setCell(3, r, vb::Variant(QStringLiteral("0")));
    ShowDetailPanel(r);
    BoundaryDirty = -1;
    setCell(1, r, vb::Variant(1.0));
    setCell(5, r, vb::Variant(ShownMunicipalityNumber));
    setCell(6, r, vb::Variant(ShownMunicipalityName));
    NumberRowHeaders();
}

bool kl_Ken_03::HasMarkedRows() const
{
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (cell(3, r) == u"1") return true;
    return false;
}

int kl_Ken_03::lastPairRow() const
{
    int last = vaSpread1->MaxRows();
    if (last >= 1 && cell(0, last) == u"*") --last;
    return last;
}

bool kl_Ken_03::namesNoSite(int row) const { return cell(kNamesNoSite, row) == u"1"; }

void kl_Ken_03::holdContinuedSites(int except, bool fetch)
{
    // Any other row's edit, a row command or the row left ends a key picked part by part.
    if (except != keyPickRow_) keyPickRow_ = 0;
    boundary::SiteAContinuation above;
    bool fetched = false;
    for (int r = 1; r <= lastPairRow(); ++r) {
        const boundary::SiteA stored{cell(7, r), number(8, r), number(9, r)};
        // A row given a site A names it: whatever it named before is over.
        if (!stored.isEmpty() && namesNoSite(r)) setCell(kNamesNoSite, r, vb::Variant());
        // A row that names no site never takes one from a row put above it later.
        if (stored.isEmpty() && namesNoSite(r)) continue;
        const boundary::SiteA a = above.Resolve(0, 0, stored);
        if (r == except || !stored.isEmpty()) continue;
        // A row with nothing in it yet is no pair: it is left blank for the user to fill.
        bool holds = false;
        for (int c : {17, 19, 20, 21, 28}) holds = holds || !cell(c, r).isEmpty();
        if (!holds) continue;
        // A pair under no row naming a site names none, now and after any edit above it.
        if (a.isEmpty()) {
            setCell(kNamesNoSite, r, vb::Variant(QStringLiteral("1")));
            continue;
        }
        auto nonZero = [](double v) { return v != 0 ? vb::Variant(v) : vb::Variant(); };
        setCell(7, r, vb::Variant(a.site));
        setCell(8, r, nonZero(a.site1));
        setCell(9, r, nonZero(a.site2));
        setCell(1, r, vb::Variant(1.0));
        BoundaryDirty = -1;
        if (!fetch) continue;
        FetchSiteDetails(r, SideA);
        ComputeRowRatios(r);
        fetched = true;
    }
    // The panel shows the row the cursor is on (or goes to), not the row named.
    if (fetched) ShowDetailPanel(except > 0 ? except : vaSpread1->ActiveRow());
}

void kl_Ken_03::DeleteMarkedRows()
{
    if (ui::MsgBox(QStringLiteral("削除しますか？"), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
        return;
    BoundaryDirty = -1;
    // The rows under a deleted one that continue it keep naming its site.
    holdContinuedSites();
    for (int r = vaSpread1->MaxRows() - 1; r >= 1; --r) {
        if (cell(3, r) != u"1") continue;
        wrapper_->DeleteRow(r, 1);
        if (r == 1) setCopyButtons(1, false);
    }
    ShowDetailPanel(vaSpread1->ActiveRow());
}

void kl_Ken_03::SortRows()
{
    const QString ini = kelst::SystemSettingsFilePath(dataFileFolder());
    QStringList items;
    for (int c = 4; c <= vaSpread1->MaxCols(); ++c) {
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(-1);
        if (!vaSpread1->ColHidden()) items << vaSpread1->HeaderText(c, 0);
    }
    QStringList names;
    QList<bool> ascending;
    FrmSort::SplitKeys(FrmSort::ReadStoredKeys(kSortSection, ini), names, ascending);
    if (!FrmSort::ChooseStoredKeys(items, kSortSection, ini, names, ascending, this)) return;
    ApplySortKeys(names, ascending);
}

void kl_Ken_03::ApplySortKeys(const QStringList& titles, const QList<bool>& ascending)
{
    // A row continuing the row above names its site first: sorted, it may stand under
    // any row.
    holdContinuedSites();
    // The new row at the end ("*") stays last.
    grid_sort::SortRowsByTitles(*vaSpread1, lastPairRow(), titles, ascending);
}

void kl_Ken_03::RestoreCopyButtons()
{
    vaSpread1->SetReDraw(false);
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) setCopyButtons(r, r > 1);
    vaSpread1->SetReDraw(true);
}
