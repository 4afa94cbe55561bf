#pragma once
// A site's key for matching rows in memory as an index seek matches them.

#include "common/runtime_state.h"

#include "platform/jet/jet.h"
#include "platform/vb/variant.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <vector>

namespace grid {
class SpreadGrid;
}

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
// comes before "本町1" with 1. The tab is for ordering only: a list shows, copies and
// stores the key without it (ShownSiteOrderText) and sorts it by SiteOrderSortText.
QString SiteOrderText(const QString& site, double site1, double site2);

// A site-order key as the lists' layout shows it: the site's text run straight into its
// numbers ("0041Ａ000001000011"), the tab left out.
QString ShownSiteOrderText(const QString& key);

// The order of a key shown, stored or built (with the tab or without), given the site
// of its row: the tab before the site's numbers, so that sorted as text it orders as
// SiteOrderText does. A key that does not end in that site's text and numbers is given
// back as it is.
QString SiteOrderSortText(const QString& key, const QString& site, double site1, double site2);

// Shows the grid's key column as the layout does and sorts it by SiteOrderSortText of
// the row's site columns (the text and its two numbers).
void SortSiteOrderColumn(grid::SpreadGrid& g, int keyCol, int siteCol, int site1Col, int site2Col);

// The municipality's rows of a table (IDX1 on the site key) with the fields asked
// for, by SitePartKey: one read in index order instead of a seek per site, each key
// keeping its first row, the one a seek finds. Rows whose key holds a Null, which no
// seek finds, are left out.
QHash<QByteArray, std::vector<vb::Variant>> RowsBySite(jet::Database& db, const QString& table, double municipality,
                                                       const QString& name, const QStringList& fields);

}  // namespace kelst
