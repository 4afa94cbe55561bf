/*
 * Reads a municipality's sites for the price rankings by joining three database files over one
 * connection, and holds the order that picks its leading sites. ListSites checks the files, builds
 * the SQL from the request, links the site and group tables into the memo-price database for the
 * query, and turns each record into a ListedSite. The SQL orders by the chosen value alone.
 * KeepFirst sorts the result again with BlockOrderBefore, whose tie-breakers use the site-order
 * key that ListSites put together, and then cuts the list.
 */
#include "platform/outside_headers.h"

#include "ranking/rank_list_sites.h"

#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/site_match_key.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"
#include "platform/vb/number_text.h"
#include "trend/trend_storage.h"

#include <algorithm>

namespace ranking {

namespace {

double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }
QString text(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }

// The names the linked tables carry inside the memo-price connection. The SQL in ListSites also
// spells them out literally, so a change here has to be made there too.
constexpr kelst::StoredName kSites = u"主テーブル1";
constexpr kelst::StoredName kGroups = u"主テーブル2";

// Two records belong together only when all five key fields are equal; a Null in one of them makes
// no match.
QString keyJoin(const QString& left, const QString& right)
{
    QStringList terms;
    for (const char16_t* f : {u"標準宅地番号２", u"標準宅地番号１", u"標準宅地番号", u"市区町村", u"市区町村№"})
        terms << QStringLiteral("(%1.%3 = %2.%3)").arg(left, right, QString::fromUtf16(f));
    return terms.join(QStringLiteral(" AND "));
}

}  // namespace

QString GroupClassText(double groupClass)
{
    if (groupClass == 2) return QStringLiteral("大代表");
    if (groupClass == 3) return QStringLiteral("代表");
    if (groupClass == 4) return QStringLiteral("標準地");
    return QString();
}

// The list is emptied first, so an early return leaves no sites of an earlier municipality behind.
// Listed therefore also covers an empty result.
ListOutcome ListSites(const QString& folder, double no, const ListRequest& request, std::vector<ListedSite>& sites)
{
    sites.clear();
    const QString memoPath = kelst::FindMunicipalityFile(folder, no, kelst::MemoPriceFile);
    if (!ZkGlobal::FileExists(memoPath)) return ListOutcome::NoMemoPrices;
    const QString groupPath = kelst::FindMunicipalityFile(folder, no, kelst::GroupFile);
    const bool grouped = request.grouped();
    if (grouped && !ZkGlobal::FileExists(groupPath)) return ListOutcome::NoGroups;
    // Without a use class the IN list of the query would be empty, and without a price field there
    // is no column to select. This comes after the file checks, so a missing file is still
    // reported.
    if (request.useClasses.isEmpty() || request.priceField.isEmpty()) return ListOutcome::Listed;
    const QString sitePath = kelst::FindMunicipalityFile(folder, no, kelst::SiteRecordFile);
    const QString orderField = request.orderByRate ? request.rateField : request.priceField;
    // Reached when the order is by rate but the request names no rate field.
    if (orderField.isEmpty()) return ListOutcome::Listed;

    // Use-class names are bound values; the field names come from the fixed choice of
    // the aggregation item.
    QString sql = QStringLiteral(
                      "SELECT %1.市区町村№, %1.市区町村, %1.標準宅地番号, %1.標準宅地番号１, "
                      "%1.標準宅地番号２, 主テーブル1.用途区分№, 主テーブル1.用途区分, %1.[%2] AS 価格値, ")
                      .arg(schema::kMainTable, request.priceField);
    // The column 率値 exists either way, so the reading loop needs no case of its own; without a
    // rate field every rate is 0.
    sql += request.rateField.isEmpty() ? QStringLiteral("0 AS 率値, ")
                                       : QStringLiteral("%1.[%2] AS 率値, ").arg(schema::kMainTable, request.rateField);
    sql += QStringLiteral("主テーブル1.所在地番, 主テーブル1.分科会, 主テーブル1.担当鑑定士, 主テーブル1.整理番号");
    // The parenthesis opened here for the group filter is closed before the second join, because
    // Jet wants nested joins bracketed.
    sql += grouped ? QStringLiteral(", 主テーブル2.群区分 FROM (") : QStringLiteral(" FROM ");
    sql += QStringLiteral("%1 LEFT JOIN 主テーブル1 ON ").arg(schema::kMainTable) + keyJoin(schema::kMainTable, kSites);
    // The groups are matched to the site record's key fields, not to those of the memo prices.
    if (grouped) sql += QStringLiteral(") LEFT JOIN 主テーブル2 ON ") + keyJoin(kSites, kGroups);
    QStringList marks;
    std::vector<vb::Variant> params;
    // One placeholder and one parameter are added per use class in the same step, which keeps
    // their number and order equal.
    for (const QString& u : request.useClasses) {
        marks << QStringLiteral("?");
        params.emplace_back(u);
    }
    // A site without a site record has Null as its use class and fails this test, so the left join
    // drops it after all. The group condition below does the same to sites without a group.
    sql += QStringLiteral(" WHERE (%1.[%2] <> 0) AND (主テーブル1.用途区分 IN (%3))")
               .arg(schema::kMainTable, orderField, marks.join(u','));
    if (grouped) {
        QStringList kinds;
        // The position in groups plus 2 is the stored class: with the first and third chosen, the
        // list becomes "2,4".
        for (int k = 0; k < 3; ++k)
            if (request.groups[size_t(k)]) kinds << QString::number(k + 2);
        sql += QStringLiteral(" AND (主テーブル2.群区分 IN (%1))").arg(kinds.join(u','));
    }
    sql +=
        QStringLiteral(" ORDER BY %1.[%2]%3").arg(schema::kMainTable, orderField, request.descending ? u" DESC" : u"");

    DAV_EVI::WithDatabase(memoPath, [&](jet::Database& db) {
        // The links live in this connection only; a table of the name that the file
        // already holds is used as it is and left in place.
        std::vector<QString> made;
        auto link = [&](const QString& name, const QString& path) {
            if (db.HasTable(name)) return;
            db.LinkTable(name, path, schema::kMainTable);
            made.push_back(name);
        };
        auto unlink = [&] {
            for (const QString& name : made) db.DeleteTable(name);
        };
        link(kSites, sitePath);
        if (grouped) link(kGroups, groupPath);
        // The recordset lives inside the try block, so it is gone before the links are deleted on
        // either way out. An error removes the links first and then goes on to the caller.
        try {
            auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot, params);
            for (; !rs->IsEOF(); rs->MoveNext()) {
                ListedSite s;
                s.number = number(rs->Value(QStringLiteral("市区町村№")));
                s.name = text(rs->Value(QStringLiteral("市区町村")));
                s.site = text(rs->Value(QStringLiteral("標準宅地番号")));
                s.number1 = number(rs->Value(QStringLiteral("標準宅地番号1")));
                s.number2 = number(rs->Value(QStringLiteral("標準宅地番号2")));
                s.useClassNumber = number(rs->Value(QStringLiteral("用途区分№")));
                s.useClass = text(rs->Value(QStringLiteral("用途区分")));
                s.price = number(rs->Value(QStringLiteral("価格値")));
                s.rate = number(rs->Value(QStringLiteral("率値")));
                s.address = text(rs->Value(QStringLiteral("所在地番")));
                s.bunkakai = text(rs->Value(QStringLiteral("分科会")));
                s.appraiser = text(rs->Value(QStringLiteral("担当鑑定士")));
                if (grouped) s.groupText = GroupClassText(number(rs->Value(QStringLiteral("群区分"))));
                const double serial = number(rs->Value(QStringLiteral("整理番号")));
                // Fixed widths let a plain text comparison follow the numbers: serial 12 in
                // municipality 101 starts the key with "00120101".
                s.siteOrderKey = vb::FormatZeros(serial, 4) + vb::FormatZeros(s.number, 4) +
                                 kelst::SiteOrderText(s.site, s.number1, s.number2);
                sites.push_back(std::move(s));
            }
        } catch (...) {
            unlink();
            throw;
        }
        unlink();
    });
    return ListOutcome::Listed;
}

// The direction applies to the value alone; ties run ascending in both directions. Equal keys give
// false, as std::stable_sort requires of its comparison.
bool BlockOrderBefore(const BlockSortKey& a, const BlockSortKey& b, bool descending)
{
    if (a.value != b.value) return descending ? a.value > b.value : a.value < b.value;
    if (a.useClassNumber != b.useClassNumber) return a.useClassNumber < b.useClassNumber;
    return a.siteOrderKey < b.siteOrderKey;
}

void KeepFirst(std::vector<ListedSite>& sites, bool orderByRate, bool descending, int n)
{
    auto key = [orderByRate](const ListedSite& s) {
        return BlockSortKey{orderByRate ? s.rate : s.price, s.useClassNumber, s.siteOrderKey};
    };
    std::stable_sort(sites.begin(), sites.end(), [&](const ListedSite& a, const ListedSite& b) {
        return BlockOrderBefore(key(a), key(b), descending);
    });
    // The clamp keeps a negative n from turning into a huge size and the list from growing: with 7
    // sites, n = -1 keeps 0 and n = 10 keeps 7.
    sites.resize(size_t(std::clamp<long>(n, 0, long(sites.size()))));
}

}  // namespace ranking
