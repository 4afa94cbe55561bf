#pragma once
// A site's key for matching rows in memory as an index seek matches them.

#include "common/runtime_state.h"

#include "platform/jet/jet.h"
#include "platform/vb/variant.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <vector>

namespace kelst {

// Equal exactly when a seek on the five key fields would find the one site by the
// other: texts compare as the files compare them ("1-5" and "１-５" are one site).
QByteArray MatchKey(const SiteKey& key);

// The site's part of that key, for rows of one municipality.
QByteArray SitePartKey(const QString& site, double site1, double site2);

// The site's part of a sortable order text: its text, a tab, then its two numbers
// zero-padded to six digits. Compared as text (plainly or as the lists' collation
// compares), sites order by their text first and by their numbers only within one
// text: the tab sorts before anything a text goes on with, so "本町" with 999999
// comes before "本町1" with 1. A tab shows as a blank, and a copied list quotes it.
QString SiteOrderText(const QString& site, double site1, double site2);

// The municipality's rows of a table (IDX1 on the site key) with the fields asked
// for, by SitePartKey: one read in index order instead of a seek per site, each key
// keeping its first row, the one a seek finds. Rows whose key holds a Null, which no
// seek finds, are left out.
QHash<QByteArray, std::vector<vb::Variant>> RowsBySite(jet::Database& db, const QString& table, double municipality,
                                                       const QString& name, const QStringList& fields);

}  // namespace kelst
