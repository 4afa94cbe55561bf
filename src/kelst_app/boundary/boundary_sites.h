#pragma once
// The sites of a boundary pair as the prefecture file holds them: location,
// prices, use classes, land, road, access, zoning, subcommittee and appraiser.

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

// The first site of the municipality number with the three site-number parts (the
// municipality's name is not compared); nothing when there is none.
std::optional<SiteDetails> FindSite(jet::Database& prefecture, double municipality, const QString& site, double number1,
                                    double number2);

// The site of the whole key, name included.
std::optional<SiteDetails> SeekSite(jet::Recordset& table, double municipality, const QString& municipalityName,
                                    const QString& site, double number1, double number2);

}  // namespace boundary
