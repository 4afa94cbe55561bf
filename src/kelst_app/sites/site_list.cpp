/*
 * Turns a site filter into a parameterised query, runs it on a municipality's site-record file and
 * puts the result into a spreadsheet grid, one site per row. BuildSiteSearch fixes the order of
 * the result fields and FillSiteList reads them by position, so the two must change together.
 * SetUpSiteListGrid has to come before the first fill, because filling sets no columns, captions
 * or cell types. The filter can also be kept as text in a small second grid, written and read
 * through the same tables of cell places.
 */
#include "platform/outside_headers.h"

#include "sites/site_list.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "sites/site_record_io.h"

#include <algorithm>

namespace sites {

namespace {

QString memoPath(double municipalityNo)
{
    return kelst::MunicipalityFilePath(kelst::CurrentDataFileFolder(), municipalityNo, kelst::MemoPriceFile);
}

// A stored value as a number (Null and empty as 0); a stored number is taken as it
// is, without the round trip through its text.
double numberOf(const vb::Variant& v)
{
    if (v.isNumber()) return v.numberValue();
    return DAV_EVI::NullToNumber(v).numberValue();
}

// Null and empty come out as the text of 0, so these cells are not left blank; nonZero is the form
// that blanks them.
QString numberText(const vb::Variant& v) { return vb::Variant(numberOf(v)).toText(); }

// A number shown only when it is not 0.
vb::Variant nonZero(const vb::Variant& v)
{
    const double n = numberOf(v);
    return n != 0 ? vb::Variant(vb::Variant(n).toText()) : vb::Variant(QString());
}

// The memo-price table as the search query names it.
constexpr kelst::StoredName kMemoTable = u"メモ価格";

// The number a cell's text reads as; 0 for an empty or unreadable text.
double cellNumber(const grid::SpreadGrid* g, int col, int row)
{
    vb::Variant v;
    g->GetText(col, row, v);
    // Val can raise vb::Error; turning that into 0 keeps a bad cell from stopping the read of a
    // row key or a filter. In a filter 0 means no condition.
    try {
        return vb::Val(v.toText());
    } catch (const vb::Error&) {
        return 0;
    }
}

QString cellText(const grid::SpreadGrid* g, int col, int row)
{
    vb::Variant v;
    g->GetText(col, row, v);
    return v.toText();
}

// Where each filter box stands in the hand-over grid: (column, row).
struct Place {
    int col, row;
};
// Indexed as SiteFilter::number. Entries 2 and 3 share row 2 with entry 1, so from index 4 on the
// row is the index minus 1: number[4] stands in (1, 3) and number[8] in (1, 7).
constexpr Place kNumberPlaces[SiteFilter::kNumbers] = {{1, 1}, {1, 2}, {3, 2}, {4, 2}, {1, 3},
                                                       {1, 4}, {1, 5}, {1, 6}, {1, 7}};
constexpr Place kTextPlaces[SiteFilter::kTexts] = {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}};

}  // namespace

SiteFilter SiteFilter::OfMunicipality(double municipalityNo)
{
    SiteFilter f;
    // The other boxes stay 0 or empty and give no condition, so the search has a single one, on
    // 市区町村№. A municipalityNo of 0 gives none at all.
    f.number[0] = municipalityNo;
    return f;
}

// Filter values go into params and not into the SQL text. Each placeholder is added together with
// its value, which keeps the order of the question marks equal to that of params. memoTable is
// pasted in as an identifier, so it must be a table name the database knows.
SiteSearch BuildSiteSearch(const SiteFilter& f, const QString& memoTable)
{
    // The conditions in their fixed order: a number box or a text box, and its field.
    struct Condition {
        bool isNumber;
        int index;
        const char16_t* field;
    };
    // Text 6, the 課税用途区分 box, is matched with the field 予備文字, which also fills the list column
    // headed 課税用途区分. Text 5 is absent because it needs LIKE and is added after the loop.
    static const Condition conditions[] = {
        {true, 0, u"市区町村№"},      {false, 0, u"市区町村"},      {false, 1, u"標準宅地番号"},
        {true, 2, u"標準宅地番号１"}, {true, 3, u"標準宅地番号２"}, {true, 4, u"用途区分№"},
        {false, 2, u"用途区分"},      {false, 6, u"予備文字"},      {true, 5, u"分科会№"},
        {false, 3, u"分科会"},        {true, 6, u"担当鑑定士№"},    {false, 4, u"担当鑑定士"},
    };
    SiteSearch search;
    QStringList groups;
    for (const Condition& c : conditions) {
        const QString field = QStringLiteral("%1.").arg(schema::kMainTable) + QString::fromUtf16(c.field);
        if (c.isNumber) {
            // 0 stands for an empty box, so a filter cannot ask for sites whose stored number is
            // 0.
            if (f.number[c.index] == 0) continue;
            groups << QStringLiteral("((") + field + QStringLiteral(" = ?))");
            search.params.emplace_back(f.number[c.index]);
        } else {
            const QString text = vb::RTrim(f.text[c.index]);
            if (text.isEmpty()) continue;
            groups << QStringLiteral("((") + field + QStringLiteral(" = ?))");
            search.params.emplace_back(text);
        }
    }
    const QString location = vb::RTrim(f.text[5]);
    if (!location.isEmpty()) {
        groups << QStringLiteral("((%1.所在地番 LIKE ?))").arg(schema::kMainTable);
        // The asterisks are Jet's wildcard for any run of characters: 本町 becomes *本町* and matches
        // anywhere in the field. LikeLiteral works on the typed part alone, before they are added.
        search.params.emplace_back(u'*' + jet::LikeLiteral(location) + u'*');
    }
    // FillSiteList reads these as fields 0 to 15 and the memo price as 16; a field inserted or
    // moved here shifts the list's columns.
    search.sql = QStringLiteral(
                     "SELECT %1.市区町村, %1.整理番号, %1.標準宅地番号, %1.標準宅地番号1, "
                     "%1.標準宅地番号2, %1.略称, %1.用途区分, %1.予備文字, %1.分科会, "
                     "%1.担当鑑定士, %1.所在地番, %1.市区町村№, %1.住居表示, %1.確定フラグ, "
                     "%1.緯度, %1.経度")
                     .arg(schema::kMainTable);
    if (memoTable.isEmpty()) {
        search.sql += QStringLiteral(" FROM %1").arg(schema::kMainTable);
    } else {
        // The memo price of each site by its key, compared as the memo file's own index compares.
        const QString m = memoTable + u'.';
        // LEFT JOIN keeps a site that has no memo row; an inner join would drop it from the list.
        search.sql += QStringLiteral(", ") + m +
                      QStringLiteral("今回標準価格A FROM %1 LEFT JOIN ").arg(schema::kMainTable) + memoTable +
                      QStringLiteral(" ON (") + m +
                      QStringLiteral("市区町村№ = %1.市区町村№ AND ").arg(schema::kMainTable) + m +
                      QStringLiteral("市区町村 = %1.市区町村 AND ").arg(schema::kMainTable) + m +
                      QStringLiteral("標準宅地番号 = %1.標準宅地番号 AND ").arg(schema::kMainTable) + m +
                      QStringLiteral("標準宅地番号1 = %1.標準宅地番号1 AND ").arg(schema::kMainTable) + m +
                      QStringLiteral("標準宅地番号2 = %1.標準宅地番号2)").arg(schema::kMainTable);
    }
    if (!groups.isEmpty()) search.sql += QStringLiteral(" WHERE ") + groups.join(QStringLiteral(" AND "));
    search.sql += QStringLiteral(
                      " ORDER BY %1.市区町村№, %1.市区町村, %1.整理番号, %1.標準宅地番号, "
                      "%1.標準宅地番号1, %1.標準宅地番号2")
                      .arg(schema::kMainTable);
    return search;
}

void WriteHandOverFilter(grid::SpreadGrid* g, const SiteFilter& f)
{
    // The former state is put back at the end, so a caller that had already switched drawing off
    // keeps it off.
    const bool redraw = g->ReDraw();
    g->SetReDraw(false);
    g->SetMaxRows(0);
    g->SetMaxCols(4);
    g->SetMaxRows(7);
    // Numbers are stored as text, 0 included, and ReadHandOverFilter turns them back with
    // cellNumber.
    for (int i = 0; i < SiteFilter::kNumbers; ++i)
        g->SetText(kNumberPlaces[i].col, kNumberPlaces[i].row, vb::Variant(vb::CStr(vb::Variant(f.number[i]))));
    for (int i = 0; i < SiteFilter::kTexts; ++i)
        g->SetText(kTextPlaces[i].col, kTextPlaces[i].row, vb::Variant(f.text[i]));
    g->SetReDraw(redraw);
}

SiteFilter ReadHandOverFilter(const grid::SpreadGrid* g)
{
    SiteFilter f;
    for (int i = 0; i < SiteFilter::kNumbers; ++i)
        f.number[i] = cellNumber(g, kNumberPlaces[i].col, kNumberPlaces[i].row);
    for (int i = 0; i < SiteFilter::kTexts; ++i) f.text[i] = cellText(g, kTextPlaces[i].col, kTextPlaces[i].row);
    return f;
}

// The row must be a site's row, since row 0 holds the captions. FillSiteList blanks a 0 in columns
// 5 and 6, and cellNumber reads the blank as 0 again, so the key survives the trip through the
// grid.
kelst::SiteKey SiteListRowKey(const grid::SpreadGrid* g, int row)
{
    kelst::SiteKey key;
    key.MunicipalityNo = cellNumber(g, kListMunicipalityNo, row);
    key.Municipality = cellText(g, kListMunicipality, row);
    key.SiteNumber = cellText(g, kListSiteNumber, row);
    key.SiteNumber1 = cellNumber(g, kListSiteNumber1, row);
    key.SiteNumber2 = cellNumber(g, kListSiteNumber2, row);
    return key;
}

void SetUpSiteListGrid(grid::SpreadGrid* g)
{
    // Captions and widths are both taken by column number minus 1, so they must keep the order of
    // SiteListCol.
    static const char16_t* heads[kSiteListCols] = {
        u"印",         u"市区町村",     u"整理番号",         u"標準宅地",          u"番",
        u"号",         u"略称",         u" 用  途 (比準表)", u"課税用途区分",      u"ﾌﾞﾛｯｸ名",
        u"担当鑑定士", u"所在及び地番", u"市ｺｰﾄﾞ",           u"住居表示",          u"確定",
        u"緯度",       u"経度",         u"GEO住所",          u"(今回メモ)標準価格"};
    static const double widths[kSiteListCols] = {4, 12, 10, 14, 6, 6, 10, 14, 12, 12, 12, 24, 6, 20, 5, 12, 12, 16, 16};
    g->SetMaxCols(kSiteListCols);
    g->SetMaxRows(0);
    for (int c = 1; c <= kSiteListCols; ++c) {
        g->SetText(c, 0, vb::Variant(QString::fromUtf16(heads[c - 1])));
        g->SetColWidth(c, widths[c - 1]);
    }
    // Row and column -1 address the whole sheet. The row stays -1 below, so each later setting
    // covers an entire column. Everything is locked first and the mark column unlocked afterwards;
    // the other way round its check boxes would be locked too.
    g->SetRow(-1);
    g->SetCol(-1);
    g->SetLock(true);
    g->SetCol(kListMark);
    g->SetCellType(grid::kTypeCheck);
    g->SetTypeCenter(true);
    g->SetLock(false);
    for (int c : {kListOrderNumber, kListSiteNumber1, kListSiteNumber2, kListMunicipalityNo, kListLatitude,
                  kListLongitude, kListPrice}) {
        g->SetCol(c);
        g->SetHAlign(1);
    }
    g->SetCol(kListConfirmed);
    g->SetHAlign(2);
}

bool FillSiteList(grid::SpreadGrid* g, double municipalityNo)
{
    // The number serves twice, choosing the file and restricting the rows read from it.
    return FillSiteList(g, municipalityNo, SiteFilter::OfMunicipality(municipalityNo));
}

// The file is chosen by fileMunicipalityNo alone. A filter naming another municipality still
// searches that file, and a search that finds nothing empties the list and returns true.
bool FillSiteList(grid::SpreadGrid* g, double fileMunicipalityNo, const SiteFilter& filter)
{
    const QString path = SiteRecordPath(fileMunicipalityNo);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("データが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    const QString memo = memoPath(fileMunicipalityNo);
    const bool hasMemo = ZkGlobal::FileExists(memo);
    const bool redraw = g->ReDraw();
    // Turns true only once the query is open. A failure before that leaves the old rows and the
    // redraw state untouched.
    bool filling = false;
    int rows = 0;
    const bool read = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // The memo-price file is read in the same query; one that cannot be read is
        // told and leaves the price column empty.
        bool linked = false;
        if (hasMemo) {
            try {
                db.LinkTable(kMemoTable, memo, schema::kMainTable);
                linked = true;
            } catch (const vb::Error& e) {
                ZkGlobal::ShowFatalError(e);
            }
        }
        // The choice rests on linked, not hasMemo: after a failed link the query must not name the
        // memo table.
        const SiteSearch search = BuildSiteSearch(filter, linked ? kMemoTable : QString());
        // Each site goes into its grid row as the query gives it; no list of the
        // sites is held on the way.
        auto rs = db.OpenRecordset(search.sql, jet::dbOpenForwardOnly, search.params);
        filling = true;
        g->SetReDraw(false);
        g->SetMaxRows(0);
        // One buffer serves all rows. The mark, the GEO住所 cell and, without a linked memo file,
        // the price are not assigned and stay empty; the other cells are overwritten for each
        // site, so nothing carries over from the row before.
        std::vector<vb::Variant> row(kSiteListCols);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const std::vector<vb::Variant>& v = rs->Values();
            auto text = [&](int i) { return vb::Variant(DAV_EVI::NullToEmpty(v[i]).toText()); };
            row[kListMunicipality - 1] = text(0);
            row[kListOrderNumber - 1] = text(1);
            row[kListSiteNumber - 1] = text(2);
            row[kListSiteNumber1 - 1] = nonZero(v[3]);
            row[kListSiteNumber2 - 1] = nonZero(v[4]);
            // Columns 7 to 12 take fields 5 to 10: 略称, column 7, is field 5 and 所在地番, column 12,
            // is field 10.
            for (int c = kListShortName; c <= kListLocation; ++c) row[c - 1] = text(c - 2);
            row[kListMunicipalityNo - 1] = vb::Variant(numberText(v[11]));
            row[kListAddress - 1] = text(12);
            row[kListConfirmed - 1] = vb::Variant(numberText(v[13]));
            row[kListLatitude - 1] = vb::Variant(numberText(v[14]));
            row[kListLongitude - 1] = vb::Variant(numberText(v[15]));
            if (linked) row[kListPrice - 1] = nonZero(v[16]);
            // Rows are added ahead in growing steps; those left over go at the end.
            if (++rows > g->MaxRows()) g->SetMaxRows(g->MaxRows() + std::clamp(g->MaxRows(), 256, 65536));
            // From an empty grid the row count goes 0, 256, 512, 1024 and so on, doubling up to
            // 131072 and then growing by 65536, so a long list does not resize the grid for each
            // site.
            g->SetRowValues(rows, row);
        }
    });
    if (filling) {
        // A read that failed part-way shows no rows rather than some.
        g->SetMaxRows(read ? rows : 0);
        // Restored outside the lambda so that a read failing part-way gets its drawing back too,
        // and after the surplus rows are cut.
        g->SetReDraw(redraw);
    }
    if (!read) return false;
    // An empty result has no cell to make active, yet still counts as success.
    if (rows > 0) {
        g->SetCol(1);
        g->SetRow(1);
        g->Action(grid::kActionActiveCell);
    }
    return true;
}

}  // namespace sites
