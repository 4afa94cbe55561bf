#pragma once
// The sites that the price rankings over several municipalities list: a
// municipality's memo prices joined with its site records (and, with a group
// filter, its site groups), only sites with a value in the order field and of the
// chosen use classes, in the order of that field.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace ranking {

struct ListedSite {
    double number = 0;   // 市区町村№
    QString name;        // 市区町村
    QString site;        // 標準宅地番号
    double number1 = 0;  // 標準宅地番号１
    double number2 = 0;  // 標準宅地番号２
    QString address;     // 所在地番
    QString useClass;    // 用途区分
    double price = 0;
    double rate = 0;
    QString groupText;  // "大代表", "代表", "標準地" with a group filter
    QString bunkakai;   // 分科会
    QString appraiser;  // 担当鑑定士
    double useClassNumber = 0;
    QString siteOrderKey;  // 整理番号 "0000", 市区町村№ "0000", then kelst::SiteOrderText
};

struct ListRequest {
    QString priceField;
    QString rateField;  // empty: no rate is read
    bool orderByRate = false;
    bool descending = true;
    QStringList useClasses;        // compared exactly with 用途区分 of the site record
    std::array<bool, 3> groups{};  // 大代表, 代表, 標準地 (群区分 2, 3, 4)
    bool grouped() const { return groups[0] || groups[1] || groups[2]; }
};

enum class ListOutcome { Listed, NoMemoPrices, NoGroups };

// The municipality's sites of the request in the order field's order (ties as the
// database gives them). The group file is only read through a link of the memo-price
// connection, never opened a second time.
ListOutcome ListSites(const QString& dataFileFolder, double number, const ListRequest& request,
                      std::vector<ListedSite>& sites);

// "大代表", "代表", "標準地" for 群区分 2, 3, 4; empty otherwise.
QString GroupClassText(double groupClass);

// The order of the block ranking: the order value in the chosen direction, then the
// use-class number ascending, then the site-order key ascending.
struct BlockSortKey {
    double value = 0;
    double useClassNumber = 0;
    QString siteOrderKey;
};
bool BlockOrderBefore(const BlockSortKey& a, const BlockSortKey& b, bool descending);

// A municipality's first n sites in the block ranking's order (n <= 0 keeps none).
void KeepFirst(std::vector<ListedSite>& sites, bool orderByRate, bool descending, int n);

}  // namespace ranking
