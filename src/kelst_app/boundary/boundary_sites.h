#pragma once
// The sites of a boundary pair as the prefecture file holds them: location,
// prices, use classes, land, road, access, zoning, subcommittee and appraiser.

#include "common/site_seek.h"
#include "platform/jet/jet.h"

#include <QString>

#include <optional>

namespace boundary {

struct SiteDetails {
    QString location;      // 所在地番
    double current = 0;    // 今回標準価格A
    double previous = 0;   // 前回標準価格B
    QString useClass;      // 用途区分
    QString taxUseClass;   // 予備文字
    double area = 0;       // 地積
    QString shape;         // 対象形状
    double roadWidth = 0;  // 道路幅員
    QString roadKind;      // 道路種別
    QString currentUse;    // 対象利用現況
    QString structure;     // 対象構造
    QString fire;          // 防火規制
    QString subcommittee;  // 分科会
    QString appraiser;     // 担当鑑定士
    QString station;       // 最寄駅
    double stationMetres = 0;
    QString busStop;  // 最寄バス停
    double busStopMetres = 0;
    QString district;      // 区域
    QString zoning;        // 用途地域
    double coverage = 0;   // 指定建ぺい率
    double floorArea = 0;  // 指定容積率
};

// <DataFileFolder>\kl_<prefecture name>.mdb.
QString PrefectureFilePath(const QString& prefectureName);

// The site in the prefecture file as every window finds a site of another
// municipality (kelst::SiteSeek: by the number; the name asked for wins only between
// rows of one number stored under two names); nothing when there is none.
std::optional<SiteDetails> FindSite(jet::Database& prefecture, const kelst::SiteKey& key);

// The same over a table opened once for many look-ups: sites seeks in table.
std::optional<SiteDetails> SeekSite(kelst::SiteSeek& sites, const jet::Recordset& table, const kelst::SiteKey& key);

}  // namespace boundary
