#pragma once
// The sites of a boundary pair as the prefecture file holds them: location,
// prices, use classes, land, road, access, zoning, subcommittee and appraiser.

#include "boundary/boundary_pairs.h"
#include "common/site_seek.h"
#include "platform/jet/jet.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>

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

// Whether a pair row may go out of the program (the upload, the web-map data, the
// exchange file, the print): its site A, the one it stands for, must name a site its
// municipality's site file holds (kl_<ccc>_h.MDB of the data file's folder, matched as
// an index seek matches it, trailing blanks aside). A row whose A is empty, or half a
// key ("Ａ" with no 番), or a site since gone, names none and is left out and named.
// Each municipality's file is read once.
class SiteACheck {
public:
    explicit SiteACheck(QString dataFolder) : folder_(std::move(dataFolder)) {}
    // Why the row does not go: "" when its site A names a site of the municipality.
    QString Fault(double municipality, const SiteA& a);

private:
    QString folder_;
    std::map<double, std::set<QByteArray>> sites_;
};

// A pair as the lists of rows left out name it: "隣接地 千代田区 A1－0／中央区 B2－0".
QString PairKeyText(const QString& nameA, const SiteA& a, const vb::Variant& nameB, const vb::Variant& siteB,
                    const vb::Variant& site1B, const vb::Variant& site2B);

}  // namespace boundary
