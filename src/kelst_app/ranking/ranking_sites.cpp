/*
 * Fills a list of RankSite rows with the standard sites of one municipality and gives them their
 * memo prices. LoadRankSites takes the whole site-record file or the ticked group classes,
 * LoadItemSites the ticked use classes and, if wanted, one abbreviation. Both check the input and
 * the files first, tell the user what is missing and return the matching outcome. Each row passes
 * through readSite, which also builds the sort keys. Both loaders end in AttachMemoPrices, which
 * reads a second file and joins it in memory through priceKey, so the rows must be complete before
 * it runs.
 */
#include "platform/outside_headers.h"

#include "ranking/ranking_sites.h"

#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/jet/text_key.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "trend/trend_storage.h"

#include <QHash>

namespace ranking {

namespace {

double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }
QString text(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }

// The codes are those LoadRankSites puts into its query, tick 0 to 2 giving 2 to 4. Another code
// gives the empty text.
QString groupText(double cls)
{
    if (cls == 2) return QStringLiteral("大代表");
    if (cls == 3) return QStringLiteral("代表");
    if (cls == 4) return QStringLiteral("標準地");
    return QString();
}

// A site of the municipality as a seek on the memo-price index finds it: "1-5" and
// "１-５" are one site.
QByteArray priceKey(const QString& site, double n1, double n2)
{
    // AttachMemoPrices builds both the stored and the looked-up key here, so a change of the parts
    // or their order stays consistent between the two sides.
    QByteArray k;
    jet::AppendTextKey(k, site);
    jet::AppendNumberKey(k, n1);
    jet::AppendNumberKey(k, n2);
    return k;
}

// Pass grouped as true only for rows of the joined query, which adds 群区分 to the site's own fields.
// The prices are not read here; present stays false until AttachMemoPrices finds the site.
RankSite readSite(const jet::Recordset& rs, bool grouped)
{
    RankSite s;
    s.site = text(rs.Value(QStringLiteral("標準宅地番号")));
    s.number1 = number(rs.Value(QStringLiteral("標準宅地番号１")));
    s.number2 = number(rs.Value(QStringLiteral("標準宅地番号２")));
    s.address = text(rs.Value(QStringLiteral("所在地番")));
    s.bunkakai = text(rs.Value(QStringLiteral("分科会")));
    s.appraiser = text(rs.Value(QStringLiteral("担当鑑定士")));
    if (grouped) s.groupText = groupText(number(rs.Value(QStringLiteral("群区分"))));
    s.rank.useClass = text(rs.Value(QStringLiteral("用途区分")));
    // Needs site, number1 and number2, so it has to come after they are read.
    s.rank.siteOrderKey =
        trend::SiteOrderKey(number(rs.Value(QStringLiteral("整理番号"))), s.site, s.number1, s.number2);
    // The number is padded to two digits so that a text comparison follows its value: 2 and 10
    // give "02" and "10", where "2" would sort after "10". This holds up to 99. The class name
    // behind it separates classes that share a number.
    s.rank.useClassOrderKey =
        vb::Format(vb::Variant(number(rs.Value(QStringLiteral("用途区分№")))), u"00") + s.rank.useClass;
    return s;
}

}  // namespace

SitesOutcome LoadRankSites(const QString& folder, double no, const QString& name, const std::array<bool, 3>& groups,
                           const RankFields& fields, std::vector<RankSite>& sites)
{
    if (no == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        return SitesOutcome::NoNumber;
    }
    // Cleared only after the number check: a number of 0 leaves the caller's list as it was, while
    // a missing file leaves it empty.
    sites.clear();
    const bool grouped = groups[0] || groups[1] || groups[2];
    const QString sitePath = kelst::FindMunicipalityFile(folder, no, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(sitePath)) {
        ui::MsgBox(name + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
        return SitesOutcome::NoSiteRecords;
    }
    const QString groupPath = kelst::FindMunicipalityFile(folder, no, kelst::GroupFile);
    // The group file is required only when a group class is ticked.
    if (grouped && !ZkGlobal::FileExists(groupPath)) {
        ui::MsgBox(name + QStringLiteral("の群調書は存在しません！"), ui::vbExclamation);
        return SitesOutcome::NoGroups;
    }
    DAV_EVI::WithDatabase(sitePath, [&](jet::Database& db) {
        if (!grouped) {
            auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            // The walk follows this index, which gives the unfiltered list its order.
            rs->SetIndex(QStringLiteral("IDX1"));
            for (; !rs->IsEOF(); rs->MoveNext()) sites.push_back(readSite(*rs, false));
            return;
        }
        // The group file is read through a link of this connection only.
        if (db.HasTable(QStringLiteral("主テーブル1"))) db.DeleteTable(QStringLiteral("主テーブル1"));
        // Both files name their table by kMainTable, so the group table needs a name of its own
        // for the join.
        db.LinkTable(QStringLiteral("主テーブル1"), groupPath, schema::kMainTable);
        QStringList kinds;
        // Ticks 0 and 2 give "2,4". The list cannot be empty here, because this part runs only
        // with at least one tick.
        for (int k = 0; k < 3; ++k)
            if (groups[size_t(k)]) kinds << QString::number(k + 2);
        // The condition on 群区分 also drops sites without a row in the group file, since the left
        // join leaves that field Null for them. Only digits made above go into the IN list, so it
        // needs no bound values.
        const QString sql =
            QStringLiteral(
                "SELECT %1.*, 主テーブル1.群区分 FROM %1 LEFT JOIN 主テーブル1 ON "
                "(%1.標準宅地番号２ = 主テーブル1.標準宅地番号２) AND (%1.標準宅地番号１ = 主テーブル1.標準宅地番号１) "
                "AND (%1.標準宅地番号 = 主テーブル1.標準宅地番号) AND (%1.市区町村 = 主テーブル1.市区町村) "
                "AND (%1.市区町村№ = 主テーブル1.市区町村№) WHERE 主テーブル1.群区分 IN (%2)")
                .arg(schema::kMainTable, kinds.join(u','));
        // The recordset lives inside the try block and is gone before the link is deleted. The
        // link is removed on success and on failure alike, and the error then goes on to the
        // caller.
        try {
            auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
            for (; !rs->IsEOF(); rs->MoveNext()) sites.push_back(readSite(*rs, true));
        } catch (...) {
            db.DeleteTable(QStringLiteral("主テーブル1"));
            throw;
        }
        db.DeleteTable(QStringLiteral("主テーブル1"));
    });

    AttachMemoPrices(folder, no, name, fields, sites);
    return SitesOutcome::Loaded;
}

void AttachMemoPrices(const QString& folder, double no, const QString& name, const RankFields& fields,
                      std::vector<RankSite>& sites)
{
    const QString memoPath = kelst::FindMunicipalityFile(folder, no, kelst::MemoPriceFile);
    // No memo file is no error: the sites stay listed without prices, and the loaders still report
    // Loaded. An empty price field skips the rates as well.
    if (sites.empty() || !ZkGlobal::FileExists(memoPath) || fields.price.isEmpty()) return;
    // One read of the municipality's memo prices, matched to the sites by key.
    const std::array<QString, kRankValues> names{
        fields.price, fields.basePrice, QStringLiteral("今回鑑定価格C"), QStringLiteral("前回鑑定価格D"),
        fields.rate,  fields.baseRate};
    // Maps each key to a position in sites, so the vector must not change its size or order until
    // the reading is done. If two sites had the same key, the later position would replace the
    // earlier one.
    QHash<QByteArray, int> index;
    for (int i = 0; i < int(sites.size()); ++i)
        index.insert(priceKey(sites[size_t(i)].site, sites[size_t(i)].number1, sites[size_t(i)].number2), i);
    DAV_EVI::WithDatabase(memoPath, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE 市区町村№ = ? AND 市区町村 = ?").arg(schema::kMainTable),
            jet::dbOpenSnapshot, {vb::Variant(no), vb::Variant(name)});
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const auto it = index.constFind(priceKey(text(rs->Value(QStringLiteral("標準宅地番号"))),
                                                     number(rs->Value(QStringLiteral("標準宅地番号１"))),
                                                     number(rs->Value(QStringLiteral("標準宅地番号２")))));
            // The memo file may hold sites that a filter has left out of the list.
            if (it == index.cend()) continue;
            RankSite& s = sites[size_t(*it)];
            // The position in names is the position in values and present: price, base price, the
            // two appraisal prices, rate, base rate. Changing the order here changes what each
            // value means to the ranking.
            for (int j = 0; j < kRankValues; ++j) {
                const double v = number(rs->Value(names[size_t(j)]));
                s.rank.values[size_t(j)] = v;
                // A stored 0 counts as no value.
                s.present[size_t(j)] = v != 0;
            }
        }
    });
}

SitesOutcome LoadItemSites(const QString& folder, double no, const QString& name, const ItemChoice& choice,
                           const RankFields& fields, std::vector<RankSite>& sites)
{
    if (no == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        return SitesOutcome::NoNumber;
    }
    sites.clear();
    // Trimmed first, so that an abbreviation of blanks counts as none chosen.
    const QString abbreviation = vb::RTrim(choice.abbreviation);
    if (choice.byAbbreviation && abbreviation.isEmpty()) {
        ui::MsgBox(QStringLiteral("略称を選択して下さい！"), ui::vbExclamation);
        return SitesOutcome::NoChoice;
    }
    std::vector<vb::Variant> params;
    QStringList marks;
    // Marks and values grow together, one "?" for each class that is not blank: two named classes
    // and a blank one give "?,?" and two values.
    for (const QString& u : choice.useClasses) {
        const QString trimmed = vb::RTrim(u);
        if (trimmed.isEmpty()) continue;
        marks << QStringLiteral("?");
        params.emplace_back(trimmed);
    }
    if (marks.isEmpty()) {
        ui::MsgBox(QStringLiteral("用途区分を選択して下さい！"), ui::vbExclamation);
        return SitesOutcome::NoChoice;
    }
    const QString sitePath = kelst::FindMunicipalityFile(folder, no, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(sitePath)) {
        ui::MsgBox(name + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
        return SitesOutcome::NoSiteRecords;
    }
    // Names and the abbreviation are bound values, so a quote in them is only a character.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(schema::kMainTable);
    if (choice.byAbbreviation) {
        sql += QStringLiteral("(%1.略称 = ?) AND ").arg(schema::kMainTable);
        // Values are bound by position. The abbreviation's "?" stands before those of the IN list,
        // so its value has to go to the front, although the classes were collected first.
        params.insert(params.begin(), vb::Variant(abbreviation));
    }
    sql += QStringLiteral(
               "(%1.用途区分 IN (%2)) ORDER BY 市区町村№, 市区町村, 整理番号, 標準宅地番号, 標準宅地番号１, "
               "標準宅地番号２")
               .arg(schema::kMainTable, marks.join(u','));
    DAV_EVI::WithDatabase(sitePath, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot, params);
        for (; !rs->IsEOF(); rs->MoveNext()) sites.push_back(readSite(*rs, false));
    });
    AttachMemoPrices(folder, no, name, fields, sites);
    return SitesOutcome::Loaded;
}

QStringList Abbreviations(const QString& folder, double no)
{
    QStringList out;
    const QString sitePath = kelst::FindMunicipalityFile(folder, no, kelst::SiteRecordFile);
    DAV_EVI::WithDatabase(sitePath, [&](jet::Database& db) {
        // Grouping by the one selected column gives a row for each distinct abbreviation.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT %1.略称 FROM %1 GROUP BY %1.略称 ORDER BY %1.略称").arg(schema::kMainTable),
            jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) out << text(rs->Value(QStringLiteral("略称")));
    });
    return out;
}

}  // namespace ranking
