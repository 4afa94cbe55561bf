#pragma once
// The prefecture file kl_<prefecture>.mdb: one row per standard site of every
// municipality of a data file, merged by site key from the municipalities' site
// records (main and sub table), memo prices and item contents. Rows are updated or
// added; a build then removes the rows of sites whose site record is gone and of
// municipalities no longer in the title, so the file holds what the municipalities
// hold now.

#include "platform/jet/jet.h"

#include <QString>

#include <functional>
#include <vector>

namespace kelst {

// The prefecture text as it may stand in a file name: path separators, control
// characters and ".." are left out, so the file always lies in the folder it is
// put in. Ordinary names come back unchanged.
QString PrefectureFileStem(const QString& prefectureText);
// <folder>\kl_<stem>.mdb.
QString PrefectureFilePath(const QString& folder, const QString& prefectureText);

// Builds or refreshes the prefecture file of the open data file from every
// municipality of its title. showProgress receives the progress text and "" at the
// end. A missing title file is reported; a failure shows the fatal-error box and
// stops, with every file released.
void BuildPrefectureDatabase(const std::function<void(const QString&)>& showProgress);

}  // namespace kelst

namespace prefecture {

struct Municipality {
    double number = 0;
    QString name;
};

// The municipalities of the title's サブテーブル１, lines 1 to 150 in order, those
// with a number other than 0.
std::vector<Municipality> TitleMunicipalities(jet::Database& title);

// "ただ今、012 中央区　作成中・・・".
QString ProgressText(const Municipality& m);

// Merges the municipality's site records (主テーブル, then サブテーブル), memo
// prices and item contents from the folder into the open prefecture file; a missing
// file is passed over. Engine errors reach the caller (vb::Error).
void MergeMunicipality(jet::Database& target, const QString& folder, double number);

// Deletes, in one transaction, the rows of the open prefecture file of a site whose
// site record is gone: a row of a municipality in `merged` whose site key the
// municipality's site-record file (主テーブル) no longer holds. A memo price or item
// content left behind by a deleted site keeps no row. When `known` is given, the rows
// of a municipality not in it go too. A site-record file that is missing or does not
// open keeps its municipality's rows. The number of rows deleted.
long PruneVanishedSites(jet::Database& target, const QString& folder, const std::vector<Municipality>& merged,
                        const std::vector<Municipality>* known);

// The build every caller uses: merges each municipality of `merge` in order (before
// and after are told its place in the list), then prunes as above, so the file holds
// what the merged municipalities hold now.
void FillPrefectureFile(jet::Database& target, const QString& folder, const std::vector<Municipality>& merge,
                        const std::vector<Municipality>* known, const std::function<void(std::size_t)>& before,
                        const std::function<void(std::size_t)>& after);

}  // namespace prefecture
