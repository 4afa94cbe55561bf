#pragma once
// One municipality's trend table as the files hold it: the sites from the site
// records (_h), price A and price E from the memo prices (_m), the rates and
// computed columns from the correction-rate file (_d), and the municipality's
// calculation method and rounding from the title file kl_01.MDB.

#include "trend/trend_computation.h"

#include <QString>

#include <array>
#include <vector>

namespace trend {

// Positions in TrendSite::values, in table order (grid columns 6 to 15).
enum ValueIndex : int {
    kPriceA = 0,
    kRateB,
    kPriceB,
    kRateC,
    kPriceC,
    kRateD,
    kPriceD,
    kRatioED,  // 変動率E
    kPriceE,
    kRatioEA,  // 上昇率
};

struct TrendSite {
    double serial = 0;  // 整理番号
    QString siteNumber;
    double siteNumber1 = 0;
    double siteNumber2 = 0;
    QString bunkakai;   // 分科会
    QString appraiser;  // 担当鑑定士
    QString address;    // 所在地番
    QString usage;      // 用途区分, stored as 用途
    QString orderKey;   // SiteOrderKey of the site
    ValueRow values{};
    // Which values a stored record supplied (a Null 変動率E supplies nothing).
    std::array<bool, kValueColumns> present{};
};

struct TrendTable {
    std::vector<TrendSite> rows;
    QString method = QStringLiteral("相乗積にする");
    QString rounding = QStringLiteral("四捨五入");
};

// The site-order key of a site: 整理番号 "0000", then kelst::SiteOrderText (the
// site's text, a tab, its two numbers "000000"). Compared as text, sites order by
// 整理番号, then their text, then their numbers.
QString SiteOrderKey(double serial, const QString& siteNumber, double siteNumber1, double siteNumber2);

enum class LoadOutcome {
    NoSiteRecords,  // the site-record file is missing: nothing read, choice untouched
    Loaded,
    Failed,  // a file would not open or read (already reported)
};

// Reads the table of the municipality. Prices and rates are matched to the sites by
// the municipality number and the name given here (the name the window shows).
// Adds 変動率E to an older correction-rate file first.
LoadOutcome LoadTrendTable(const QString& dataFileFolder, double number, const QString& name, TrendTable& table);

// The method and rounding of the municipality from the first of the rows 1 to 150
// of サブテーブル１ with its number; the defaults when the title file or the row is
// missing.
void ReadCalculationChoice(const QString& dataFileFolder, double number, QString& method, QString& rounding);

// Replaces the rows of the correction-rate file with the table's rows, in one
// transaction: on any failure (already reported) every stored row stays as it was.
// A missing file is created first.
bool SaveTrendTable(const QString& dataFileFolder, int dataFileNumber, double number, const QString& name,
                    const std::vector<TrendSite>& rows);

}  // namespace trend
