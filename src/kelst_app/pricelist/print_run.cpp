/*
 * Builds the texts a memo-price print run needs and keeps one table of report callbacks for the
 * life of the program.
 */
#include "platform/outside_headers.h"

#include "pricelist/print_run.h"

#include "data/table_names.h"
#include "platform/vb/conversion.h"

namespace pricelist {

const std::array<QString, kRowKindCount>& RowKinds()
{
    // The index here is also the index into ticked in BuildRowKindFilter, so reordering the texts
    // would make a box select another kind.
    static const std::array<QString, kRowKindCount> kinds{
        QStringLiteral("●公示地同一"), QStringLiteral("○公示地状類"), QStringLiteral("■基準地同一"),
        QStringLiteral("□基準地状類"), QStringLiteral("▲相続税同一"), QStringLiteral("△相続税状類"),
        QStringLiteral("内近接接点"),  QStringLiteral("外近接接点"),  QStringLiteral("主要接点")};
    return kinds;
}

QString BuildRowKindFilter(const std::array<bool, kRowKindCount>& ticked)
{
    QString terms;
    for (int i = 0; i < kRowKindCount; ++i) {
        if (!ticked[i]) continue;
        if (!terms.isEmpty()) terms += QStringLiteral(" OR ");
        terms += QStringLiteral("( %1.行種別='").arg(schema::kMainTable) + RowKinds()[i] + QStringLiteral("')");
    }
    return terms.isEmpty() ? QString() : u'(' + terms + u')';
}

QString PdfPathForMunicipality(const QString& chosenPath, double municipalityNumber, bool severalMunicipalities)
{
    // An empty path stays empty instead of turning into a bare "_007.pdf".
    if (!severalMunicipalities || chosenPath.isEmpty()) return chosenPath;
    // The ending is cut in any letter case and written back in lower case: "list.PDF" with number
    // 7 gives "list_007.pdf".
    const QString stem =
        chosenPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? chosenPath.chopped(4) : chosenPath;
    return stem + u'_' + vb::Format(vb::Variant(municipalityNumber), u"000") + QStringLiteral(".pdf");
}

QString JoinAppraiserNames(const std::array<QString, 10>& names)
{
    // Counted beforehand so that the last name gets no separator: four names give "a，b，c", a line
    // break and "d"; three end without a break.
    int count = 0;
    for (const QString& n : names)
        if (!n.isEmpty()) ++count;
    QString out;
    int k = 0;
    for (const QString& n : names) {
        if (n.isEmpty()) continue;
        ++k;
        out += vb::Trim(n);
        if (k != count) out += (k % 3 == 0) ? QStringLiteral("\r\n") : QStringLiteral("，");
    }
    return out;
}

OtherMunicipalityReports& OtherReports()
{
    static OtherMunicipalityReports reports;
    return reports;
}

}  // namespace pricelist
