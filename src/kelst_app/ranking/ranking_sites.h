#pragma once
// The standard sites of one municipality for the ranking by use class: the site
// records, optionally only the sites of ticked group classes, with the prices and
// rates of the memo prices in the fields the aggregation item chooses.

#include "ranking/ranking_computation.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace ranking {

struct RankSite {
    QString site;                             // 標準宅地番号
    double number1 = 0;                       // 標準宅地番号１
    double number2 = 0;                       // 標準宅地番号２
    QString address;                          // 所在地番
    QString groupText;                        // "大代表", "代表", "標準地" with a group filter
    QString bunkakai;                         // 分科会
    QString appraiser;                        // 担当鑑定士
    std::array<bool, kRankValues> present{};  // which values are not 0
    RankRow rank;
};

struct RankFields {
    QString price;
    QString basePrice;
    QString rate;
    QString baseRate;
};

enum class SitesOutcome { Loaded, NoNumber, NoSiteRecords, NoGroups, NoChoice };

// Fills sites in the site-record order (or the query's with a filter); messages as
// the window shows them. Prices are matched by the municipality number and the name
// given here.
SitesOutcome LoadRankSites(const QString& dataFileFolder, double number, const QString& name,
                           const std::array<bool, 3>& groups, const RankFields& fields, std::vector<RankSite>& sites);

// The prices and rates of the municipality's memo prices for the listed sites,
// matched by the municipality number and the name given here and the site number.
void AttachMemoPrices(const QString& dataFileFolder, double number, const QString& name, const RankFields& fields,
                      std::vector<RankSite>& sites);

// The sites of the ticked use classes, optionally only those of one abbreviation, in
// the order of municipality, 整理番号 and site number; messages as the window shows them.
struct ItemChoice {
    bool byAbbreviation = false;
    QString abbreviation;
    QStringList useClasses;  // ticked classes; blank names do not count
};
SitesOutcome LoadItemSites(const QString& dataFileFolder, double number, const QString& name, const ItemChoice& choice,
                           const RankFields& fields, std::vector<RankSite>& sites);

// The distinct abbreviations of the municipality's site records, ascending (a blank
// one first); the caller has checked that the file exists.
QStringList Abbreviations(const QString& dataFileFolder, double number);

}  // namespace ranking
