#pragma once
// The boundary pairs (kl_ken_03.MDB) follow the sites they name through a conversion.
// A pair names each of its two sites by municipality number and the three parts of
// the site number (its own site A, its partner B), as the boundary list finds them in
// the site records; the municipality's name is not compared. When a site takes a new
// key, or a municipality a new number, every side that names it takes the new one,
// whether the site is the pair's own or its partner; a side A moved into another
// municipality is put after that municipality's pairs, with the rows under it that
// continue it (site A empty), which then name it themselves. A pair the conversion could
// not carry (its file could not be written) or whose site stayed behind names a site
// that is gone: the run names it.

#include "common/runtime_state.h"
#include "platform/jet/jet.h"
#include "rename/site_conversion.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace renaming {

// <data file folder>\kl_ken_03.MDB, found regardless of letter case.
QString BoundaryPairsPath(const DataFile& data);

// Every side naming the old site takes the new key (number, name and site number);
// one transaction. The number of sides carried.
long CarryBoundaryPairs(jet::Database& pairs, const kelst::SiteKey& oldKey, const kelst::SiteKey& newKey);

// Every side of the municipality fromNo takes toNo and toName; one transaction. The
// number of sides carried.
long CarryBoundaryPairs(jet::Database& pairs, double fromNo, double toNo, const QString& toName);

// The pairs a municipality's data stands in: its own (site A there) and those naming
// one of its sites as partner.
long CountMunicipalityPairs(jet::Database& pairs, double municipality);

// Those pairs as the user knows them ("中央区 Ａ1－1／港区 Ｂ2－0"), a row continuing
// the row above it named by that row's site, in the order of the file's index.
QStringList MunicipalityPairTexts(jet::Database& pairs, double municipality);

// Removes those pairs in one transaction, as the municipality's data is replaced; a
// row under a removed one that continues it (site A empty) names that row's site A
// itself. The number removed.
long RemoveMunicipalityPairs(jet::Database& pairs, double municipality);

// The pairs with a side in one of the municipalities that names a site its site-record
// file does not hold, as the user knows them ("中央区 Ａ1－1／港区 Ｂ2－0"), in the
// order of the file's index. Side A is the site the row stands for (a row continuing
// the one above, site A empty, names that row's site, boundary::SiteAContinuation); a
// row of such a municipality that continues none names no site and is among them
// ("中央区 0－0／…"). Each site-record file is read once.
QStringList PairsNamingGoneSites(const DataFile& data, jet::Database& pairs, const std::vector<double>& municipalities);

// The same read from the data file's pair file: empty when there is none, or when it
// cannot be read (said in the fatal-error box).
QStringList PairsNamingGoneSites(const DataFile& data, const std::vector<double>& municipalities);

// The sentence the end of a conversion adds for such pairs: at most ten named, the
// rest counted; "" when there are none.
QString GonePairsText(const QStringList& pairs);

}  // namespace renaming
