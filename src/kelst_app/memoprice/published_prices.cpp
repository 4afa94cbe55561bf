/*
 * Looks up one site's price in a separate price database. The kind text selects a family, and the
 * family decides the pair of tables and the month of the price date; the site codes and numbers
 * then pick the record. A result of 0 stands for every case without a price, so callers cannot
 * tell the causes apart.
 */
#include "platform/outside_headers.h"

#include "memoprice/published_prices.h"

#include "common/app_folder.h"
#include "common/database_access.h"
#include "common/paths.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QDate>
#include <QDir>

namespace kelst {

QString PublishedPricePath()
{
    return ZkGlobal::AddTrailingBackslash(app::Folder()) + app::kPublishedPricesFolderName + QDir::separator() +
           QStringLiteral("mapping.MDB");
}

namespace {

enum class Family { None, Published, Survey };

Family familyOf(const QString& kind)
{
    // Only trailing blanks are ignored; a leading blank makes the kind unknown.
    const QString k = vb::RTrim(kind);
    if (k == QStringLiteral("公示地") || k == QStringLiteral("●公示地同一") || k == QStringLiteral("○公示地状類"))
        return Family::Published;
    if (k == QStringLiteral("基準地") || k == QStringLiteral("■基準地同一") || k == QStringLiteral("□基準地状類"))
        return Family::Survey;
    return Family::None;
}

}  // namespace

// True for both families, the survey kinds included.
bool IsPublishedPriceKind(const QString& kind) { return familyOf(kind) != Family::None; }

double LookupPublishedPrice(double year, const QString& kind, double prefectureCode, double municipalityCode,
                            const QString& number1, double number2, double number3)
{
    const QString path = PublishedPricePath();
    // Checked before the kind, so a missing file is reported even for a kind that has no price.
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("価格情報のファイルが存在しません！"), ui::vbExclamation);
        return 0;
    }
    const Family family = familyOf(kind);
    if (family == Family::None) return 0;
    const bool published = family == Family::Published;
    const QString prices = published ? QStringLiteral("公示価格") : QStringLiteral("基準価格");
    const QString factors = published ? QStringLiteral("公示要因") : QStringLiteral("基準要因");
    // Prices are matched by exact date: 1 January for the published family, 1 July for the survey
    // family.
    const int month = published ? 1 : 7;
    const QDate day(static_cast<int>(year), month, 1);
    // The cast above drops a fraction, so 2024.5 looks up 2024.
    if (year < 100 || year > 9999 || !day.isValid()) return 0;

    // Every value is bound; the table names are the two fixed families.
    const QString sql = QStringLiteral(
                            "SELECT P.価格 FROM %1 AS P LEFT JOIN %2 AS F ON (P.番号３ = F.番号３) AND "
                            "(P.番号２ = F.番号２) AND (P.番号１ = F.番号１) AND (P.番号コード = F.番号コード) "
                            "AND (P.市区町村コード = F.市区町村コード) AND (P.県コード = F.県コード) AND "
                            "(P.作業番号 = F.作業番号) WHERE P.県コード = ? AND P.市区町村コード = ? AND "
                            "P.番号１ = ? AND P.番号２ = ? AND P.番号３ = ? AND P.価格日付 = ?")
                            .arg(prices, factors);
    // Stays 0 when no record matches or the database cannot be opened, as the result of
    // WithDatabase is not used.
    double price = 0;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // The values fill the question marks by position, so their order must follow the WHERE
        // clause.
        auto rs = db.OpenRecordset(sql, jet::dbOpenDynaset,
                                   {vb::Variant(prefectureCode), vb::Variant(municipalityCode), vb::Variant(number1),
                                    vb::Variant(number2), vb::Variant(number3), vb::Variant(vb::Date::of(day))});
        // Only the first record is read. The left join keeps a price that has no factor record.
        if (!rs->IsEOF()) {
            const vb::Variant v = rs->Value(0);
            price = v.isNull() || v.isEmpty() ? 0.0 : vb::CDbl(v);
        }
    });
    return price;
}

}  // namespace kelst
