#include "platform/outside_headers.h"

#include "boundary/boundary_sites.h"

#include "common/data_file_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/site_seek.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/vb/conversion.h"
#include "prefecture/prefecture_build.h"

namespace boundary {

namespace {

SiteDetails read(const jet::Recordset& rs)
{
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
    auto table = prefecture.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    kelst::SiteSeek sites(prefecture, *table, schema::kMainTable);
    return SeekSite(sites, *table, key);
}

std::optional<SiteDetails> SeekSite(kelst::SiteSeek& sites, const jet::Recordset& table, const kelst::SiteKey& key)
{
    if (!sites.seek(key)) return std::nullopt;
    return read(table);
}

}  // namespace boundary
