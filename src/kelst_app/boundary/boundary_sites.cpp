/*
 * Looks sites up in two places: the prefecture file, which gives the details the report prints,
 * and a municipality's own site file, which decides whether a pair's site A exists. For the
 * details, a seek moves the table to the matching row and that row is copied into a SiteDetails.
 * For the check, a municipality's sites are loaded once as a set of keys, and later questions
 * about it are answered from memory. A pair that fails the check can be named for the user in one
 * line of text.
 */
#include "platform/outside_headers.h"

#include "boundary/boundary_sites.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/site_seek.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/jet/text_key.h"
#include "platform/vb/conversion.h"
#include "prefecture/prefecture_build.h"

namespace boundary {

namespace {

SiteDetails read(const jet::Recordset& rs)
{
    // A Null text arrives as an empty string and a Null number as 0, so a missing price and a
    // price of 0 look alike from here on; the report prints neither.
    auto text = [&](const char16_t* f) { return DAV_EVI::NullToEmpty(rs.Value(QString::fromUtf16(f))).toText(); };
    auto number = [&](const char16_t* f) { return vb::CDbl(DAV_EVI::NullToNumber(rs.Value(QString::fromUtf16(f)))); };
    SiteDetails d;
    d.location = text(u"所在地番");
    d.current = number(u"今回標準価格A");
    d.previous = number(u"前回標準価格B");
    d.useClass = text(u"用途区分");
    d.taxUseClass = text(u"予備文字");
    d.area = number(u"地積");
    d.shape = text(u"対象形状");
    d.roadWidth = number(u"道路幅員");
    d.roadKind = text(u"道路種別");
    d.currentUse = text(u"対象利用現況");
    d.structure = text(u"対象構造");
    d.fire = text(u"防火規制");
    d.subcommittee = text(u"分科会");
    d.appraiser = text(u"担当鑑定士");
    d.station = text(u"最寄駅");
    d.stationMetres = number(u"最寄駅m");
    d.busStop = text(u"最寄バス停");
    d.busStopMetres = number(u"最寄バス停m");
    d.district = text(u"区域");
    d.zoning = text(u"用途地域");
    d.coverage = number(u"指定建ぺい率");
    d.floorArea = number(u"指定容積率");
    return d;
}

}  // namespace

QString PrefectureFilePath(const QString& prefectureName)
{
    return kelst::PrefectureFilePath(kelst::CurrentDataFileFolder(), prefectureName);
}

std::optional<SiteDetails> FindSite(jet::Database& prefecture, const kelst::SiteKey& key)
{
    // Opens the table and builds a finder for this one look-up. A caller with many sites keeps
    // both open and calls SeekSite instead, as the report does for a municipality's pages.
    auto table = prefecture.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    kelst::SiteSeek sites(prefecture, *table, schema::kMainTable);
    return SeekSite(sites, *table, key);
}

// The table must be the recordset the finder was built on: the seek leaves it on the found row,
// and the details are read from wherever it stands.
std::optional<SiteDetails> SeekSite(kelst::SiteSeek& sites, const jet::Recordset& table, const kelst::SiteKey& key)
{
    if (!sites.seek(key)) return std::nullopt;
    return read(table);
}

namespace {

// Stored sites and the site asked for must both get their keys here, or equal sites would not
// match. Trailing spaces are dropped, so "本町 " and "本町" with the same numbers give one key.
QByteArray siteKey(const QString& site, double first, double second)
{
    QByteArray key;
    jet::AppendTextKey(key, vb::RTrim(site));
    jet::AppendNumberKey(key, first);
    jet::AppendNumberKey(key, second);
    return key;
}

}  // namespace

QString SiteACheck::Fault(double municipality, const SiteA& a)
{
    if (a.isEmpty()) return QStringLiteral("標準宅地番号がありません");
    auto found = sites_.find(municipality);
    if (found == sites_.end()) {
        // The set is entered before the file is looked for, so a municipality without a site file
        // keeps an empty one: its sites are all reported as not found, and the file is not looked
        // for again.
        found = sites_.emplace(municipality, std::set<QByteArray>()).first;
        const QString path = kelst::MunicipalityFilePath(folder_, municipality, kelst::SiteRecordFile);
        if (ZkGlobal::FileExists(path))
            DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
                // The columns are read by position below, so their order here must stay text,
                // first number, second number.
                auto rs = db.OpenRecordset(QStringLiteral("SELECT 標準宅地番号, 標準宅地番号１, 標準宅地番号２ FROM %1")
                                               .arg(schema::kMainTable),
                                           jet::dbOpenSnapshot);
                for (; !rs->IsEOF(); rs->MoveNext())
                    found->second.insert(siteKey(DAV_EVI::NullToEmpty(rs->Value(0)).toText(),
                                                 vb::CDbl(DAV_EVI::NullToNumber(rs->Value(1))),
                                                 vb::CDbl(DAV_EVI::NullToNumber(rs->Value(2)))));
            });
    }
    // An empty string means no fault; callers test for that.
    if (found->second.count(siteKey(a.site, a.site1, a.site2)) > 0) return QString();
    return QStringLiteral("標準宅地番号に当たる標準宅地がありません");
}

QString PairKeyText(const QString& nameA, const SiteA& a, const vb::Variant& nameB, const vb::Variant& siteB,
                    const vb::Variant& site1B, const vb::Variant& site2B)
{
    auto text = [](const vb::Variant& v) { return DAV_EVI::NullToEmpty(v).toText(); };
    auto number = [](const vb::Variant& v) { return DAV_EVI::NullToNumber(v).toText(); };
    auto key = [](const QString& name, const QString& site, const QString& first, const QString& second) {
        return name + u' ' + site + first + QStringLiteral("－") + second;
    };
    // Site A's numbers are wrapped as variants to take the same conversion as B's fields. Site 本町
    // with 1 and 2 in 甲市 begins the line "隣接地 甲市 本町1－2／".
    return QStringLiteral("隣接地 ") + key(nameA, a.site, number(vb::Variant(a.site1)), number(vb::Variant(a.site2))) +
           QStringLiteral("／") + key(text(nameB), text(siteB), number(site1B), number(site2B));
}

}  // namespace boundary
