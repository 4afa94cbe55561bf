/*
 * Turns a site's fields into byte keys for matching rows in memory and into texts for ordering
 * them in lists. RowsBySite reads one municipality's rows once and files each under its
 * SitePartKey, so a caller looks a site up by building the same key from its own text and numbers.
 * The order texts carry a tab between site text and numbers; it is taken out for display and put
 * back by SiteOrderSortText when a grid column is sorted.
 */
#include "platform/outside_headers.h"

#include "common/site_match_key.h"

#include "common/grid_text.h"

#include "platform/grid/spread_grid.h"
#include "platform/jet/text_key.h"
#include "platform/vb/conversion.h"
#include "platform/vb/number_text.h"

namespace kelst {

// The fields go in one fixed order, number and name of the municipality first, because keys are
// compared byte by byte. The last three are appended just as SitePartKey appends them, so a change
// to one function belongs in the other too.
QByteArray MatchKey(const SiteKey& key)
{
    QByteArray k;
    k.reserve(96);
    jet::AppendNumberKey(k, key.MunicipalityNo);
    jet::AppendTextKey(k, key.Municipality);
    jet::AppendTextKey(k, key.SiteNumber);
    jet::AppendNumberKey(k, key.SiteNumber1);
    jet::AppendNumberKey(k, key.SiteNumber2);
    return k;
}

QByteArray SitePartKey(const QString& site, double site1, double site2)
{
    QByteArray k;
    jet::AppendTextKey(k, site);
    jet::AppendNumberKey(k, site1);
    jet::AppendNumberKey(k, site2);
    return k;
}

QString SiteOrderText(const QString& site, double site1, double site2)
{
    return site + u'\t' + vb::FormatZeros(site1, 6) + vb::FormatZeros(site2, 6);
}

QString ShownSiteOrderText(const QString& key)
{
    QString shown = key;
    shown.remove(u'\t');
    return shown;
}

QString SiteOrderSortText(const QString& key, const QString& site, double site1, double site2)
{
    const QString numbers = vb::FormatZeros(site1, 6) + vb::FormatZeros(site2, 6);
    // A key that already has the tab must be caught first, so that it does not gain a second one.
    if (key.endsWith(site + u'\t' + numbers)) return key;
    if (!key.endsWith(site + numbers)) return key;
    // The cut is measured on the numbers just built, not on a fixed 12 characters. For site "本町"
    // with 1 and 2, a key ending in "本町000001000002" loses its last 12 characters and gets them
    // back behind a tab.
    return key.chopped(numbers.size()) + u'\t' + numbers;
}

void SortSiteOrderColumn(grid::SpreadGrid& g, int keyCol, int siteCol, int site1Col, int site2Col)
{
    // The function given to the grid holds the grid by reference and the column numbers by value:
    // it can run after this call has returned, but not once the grid is gone. It reads the cells
    // at the time it is called, so it follows later changes to a row.
    g.SetColSortText(keyCol, [&g, keyCol, siteCol, site1Col, site2Col](int row) {
        return SiteOrderSortText(CellText(g, keyCol, row), CellText(g, siteCol, row),
                                 vb::Val(CellText(g, site1Col, row)), vb::Val(CellText(g, site2Col, row)));
    });
}

QHash<QByteArray, std::vector<vb::Variant>> RowsBySite(jet::Database& db, const QString& table, double municipality,
                                                       const QString& name, const QStringList& fields)
{
    // The three key columns stand first in the SELECT, and the reading loop relies on it: values 0
    // to 2 make the key and the asked fields start at 3.
    QString sql = QStringLiteral("SELECT [標準宅地番号], [標準宅地番号１], [標準宅地番号２]");
    for (const QString& f : fields) sql += QStringLiteral(", [") + f + u']';
    sql += QStringLiteral(" FROM [") + table +
           QStringLiteral(
               "] WHERE 市区町村№ = ? AND 市区町村 = ? "
               "ORDER BY 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２");
    auto rs = db.OpenRecordset(sql, jet::dbOpenForwardOnly, {vb::Variant(municipality), vb::Variant(name)});
    QHash<QByteArray, std::vector<vb::Variant>> rows;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const std::vector<vb::Variant>& v = rs->Values();
        if (!v[0].isString() || !v[1].isNumber() || !v[2].isNumber()) continue;
        const QByteArray key = SitePartKey(v[0].stringRef(), v[1].numberValue(), v[2].numberValue());
        // QHash::insert would replace the value already there, so this test is what keeps the
        // first row of a key.
        if (rows.contains(key)) continue;
        // With two fields asked for, a row has five values and the last two are kept, in the order
        // of fields. They are copied here because v refers to the recordset's current row.
        rows.insert(key, std::vector<vb::Variant>(v.begin() + 3, v.end()));
    }
    return rows;
}

}  // namespace kelst
