/*
 * Fills the check-box list of municipalities and turns its cells back into data for the exchange
 * runs. The grid itself is the only store: ticks, numbers and names live as cell text and are
 * parsed again on each read. The order of calls matters, because loading rewrites the rows as
 * unticked while RestoreTicks only adds ticks, so it has to come after LoadMunicipalities. Saved
 * ticks are keyed by municipality number and not by grid row, so a tick follows its municipality
 * when rows shift.
 */
#include "platform/outside_headers.h"

#include "exchange/municipality_grid.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "exchange/exchange_archives.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

namespace exchange {

namespace {

// Null and empty cells or fields both become "", so callers can compare and trim without testing
// for either.
QString textOf(const vb::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : v.toText(); }

}  // namespace

void SetUpMunicipalityGrid(grid::SpreadGrid* g)
{
    g->SetMaxCols(5);
    g->SetMaxRows(0);
    static const char16_t* heads[5] = {u"印", u"ｺｰﾄﾞ", u"市区町村", u"ｺｰﾄﾞ", u"分科会・ﾌﾟﾛｯｸ名"};
    static const double widths[5] = {3, 6, 16, 6, 20};
    for (int c = 1; c <= 5; ++c) {
        g->SetText(c, 0, vb::Variant(QString::fromUtf16(heads[c - 1])));
        g->SetColWidth(c, widths[c - 1]);
    }
    // Row -1 addresses the whole column, so the formats set below also hold for the rows that
    // loading adds later; at this point the grid has none.
    g->SetRow(-1);
    g->SetCol(1);
    g->SetCellType(grid::kTypeCheck);
    for (int c = 2; c <= 5; ++c) {
        g->SetCol(c);
        g->SetLock(true);
    }
}

int LoadMunicipalities(grid::SpreadGrid* g, TitleFields* title)
{
    g->SetMaxRows(0);
    const QString path = kelst::TitleFilePath(DataFileFolder());
    // FileExists answers -1 for a file that is there; any other value counts as missing. The grid
    // is already empty by then, so no older list stays behind the warning.
    if (ZkGlobal::FileExists(path) != -1) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation | ui::vbOKOnly);
        return 0;
    }
    int count = 0;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        if (title) {
            auto head = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            head->SetIndex(QStringLiteral("IDX1"));
            head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
            // This leaves only the lambda: count is still 0, and that is what the function
            // returns.
            if (head->NoMatch()) return;
            title->found = true;
            title->prefectureCode = DAV_EVI::NullToNumber(head->Value(QStringLiteral("県コード№"))).numberValue();
            title->prefectureName = vb::RTrim(textOf(head->Value(QStringLiteral("県コード"))));
            title->appraiserNumber =
                DAV_EVI::NullToNumber(head->Value(QStringLiteral("担当不動産鑑定士№"))).numberValue();
            title->appraiserName = vb::RTrim(textOf(head->Value(QStringLiteral("担当不動産鑑定士"))));
        }
        auto rows = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        rows->SetIndex(QStringLiteral("IDX1"));
        // Seeking each number instead of walking the table lists the rows in the order 1 to 150,
        // whatever their stored order; a number without a record is passed over.
        for (int i = 1; i <= 150; ++i) {
            rows->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(i))});
            if (rows->NoMatch()) continue;
            const double number = DAV_EVI::NullToNumber(rows->Value(QStringLiteral("市区町村№"))).numberValue();
            // A Null number reads as 0 and is skipped too: such a row could not be told apart in
            // the tick keys.
            if (number == 0) continue;
            // Each municipality takes the next row: a gap in the title record's rows
            // leaves no empty row and loses no municipality.
            const int r = ++count;
            g->SetMaxRows(r);
            const double block = DAV_EVI::NullToNumber(rows->Value(QStringLiteral("分科会№"))).numberValue();
            g->SetText(1, r, vb::Variant(QStringLiteral("0")));
            g->SetText(2, r, vb::Variant(vb::Variant(number).toText()));
            g->SetText(3, r, vb::Variant(textOf(rows->Value(QStringLiteral("市区町村")))));
            // Number 0 means no subcommittee here and is shown as a blank cell.
            g->SetText(4, r, vb::Variant(block != 0 ? vb::Variant(block).toText() : QString()));
            g->SetText(5, r, vb::Variant(textOf(rows->Value(QStringLiteral("分科会")))));
        }
    });
    return count;
}

QString GridText(const grid::SpreadGrid* g, int col, int row)
{
    vb::Variant v;
    g->GetText(col, row, v);
    return textOf(v);
}

// Only the exact text "1" counts as ticked; "0" and an empty cell do not.
bool IsTicked(const grid::SpreadGrid* g, int row) { return GridText(g, 1, row) == QStringLiteral("1"); }

// Moves the grid's current cell to the tick column of this row and leaves it there.
void SetTick(grid::SpreadGrid* g, int row, bool ticked)
{
    g->SetCol(1);
    g->SetRow(row);
    g->SetValue(vb::Variant(ticked ? QStringLiteral("1") : QStringLiteral("0")));
}

void SetAllTicks(grid::SpreadGrid* g, bool ticked)
{
    for (int r = 1; r <= g->MaxRows(); ++r) SetTick(g, r, ticked);
}

void TickRange(grid::SpreadGrid* g, int first, int last)
{
    // The range is cut to the rows that exist: 0 to 99 on a grid of 5 rows ticks 1 to 5.
    for (int r = std::max(first, 1); r <= std::min(last, g->MaxRows()); ++r)
        if (!IsTicked(g, r)) SetTick(g, r, true);
}

std::vector<MunicipalityRow> MunicipalityRows(const grid::SpreadGrid* g)
{
    std::vector<MunicipalityRow> rows;
    // Keeps a negative row count from turning into a huge unsigned size.
    rows.reserve(static_cast<std::size_t>(std::max(g->MaxRows(), 0)));
    for (int r = 1; r <= g->MaxRows(); ++r)
        rows.push_back({vb::Val(GridText(g, 2, r)), GridText(g, 3, r), IsTicked(g, r)});
    return rows;
}

QString DataFileIniPath() { return kelst::SettingsFilePath(DataFileFolder()); }

QString AppIniPath() { return kelst::SettingsFilePath(app::Folder()); }

void RestoreTicks(grid::SpreadGrid* g, const QString& section)
{
    const QString ini = DataFileIniPath();
    for (int r = 1; r <= g->MaxRows(); ++r) {
        const QString key = QStringLiteral("Siku") + MunicipalityCode(vb::Val(GridText(g, 2, r)));
        // A value other than 1 leaves the row as it is; nothing is unticked here.
        if (vb::Val(ZkGlobal::ReadIniString(section, key, ini)) == 1) SetTick(g, r, true);
    }
}

void SaveTicks(const grid::SpreadGrid* g, const QString& section)
{
    const QString ini = DataFileIniPath();
    // Unticked rows are written as "0", which overwrites a "1" saved earlier for the same
    // municipality.
    for (int r = 1; r <= g->MaxRows(); ++r)
        ZkGlobal::WriteIniString(section, QStringLiteral("Siku") + MunicipalityCode(vb::Val(GridText(g, 2, r))), ini,
                                 IsTicked(g, r) ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace exchange
