#pragma once
// The site-record file of the previous comma layout (<ccc>_h.txt of any edition)
// read on its own: the listing of its sites, and the import of the marked ones
// into the municipality's site-record file with a question before each overwrite.

#include "exchange/old_layout.h"
#include "exchange/site_exchange.h"

#include <QString>

#include <functional>
#include <vector>

namespace exchange {

struct ListedSite {
    QString site;       // value 4
    double n1 = 0;      // value 5
    double n2 = 0;      // value 6
    QString shortName;  // value 7
    QString use;        // value 10
    QString location;   // value 16
    QString appraiser;  // value 14
};

struct OldSiteListing {
    old_layout::Edition edition = old_layout::Edition::Untagged;
    long count = 0;                 // as line 1 says
    std::vector<ListedSite> sites;  // the records read, in file order
    long error = 0;                 // why the listing stopped early (62: the file ended), 0 when complete
    QString errorText;
};

// Reads line 1 and the first count records. A file that cannot be opened raises
// vb::Error 53; a failure after line 1 leaves the records read so far and the
// error in the result, except a file refused as not of this layout (another code
// page, a value no record holds), which raises textio::FileRefused.
OldSiteListing ListOldSiteFile(const QString& path);

// The overwrite question: the choice 0 上書き, 1 無視, 2 すべて上書き, 3 ｷｬﾝｾﾙ, or -1
// when the box was closed by its frame (the site is then skipped and the next site
// is asked about again).
using OverwriteQuestion = std::function<int(const QString& message)>;

struct OldSiteImportResult {
    long added = 0;
    long overwritten = 0;
    long skipped = 0;
};

// Imports the marked records (marked[i]: record i + 1 of the file) into
// kl_<ccc>_h.MDB of the municipality number given (created when missing), in one
// transaction: a failure raises vb::Error and leaves the file as it was. Each site
// is looked up by the key it is stored under (values 1, 2, 4, 5, 6). Fields the
// edition does not carry keep their values (new rows: the creator's defaults).
OldSiteImportResult ImportOldSites(const QString& path, old_layout::Edition edition, const std::vector<bool>& marked,
                                   double municipalityNumber, const OverwriteQuestion& ask);

// The site-record reader of the earlier exchange window: reads the file at textPath
// value by value in the width its tag gives (163, 160, 139 values; an unknown "H.."
// tag is refused with a message), tells the view the file's form, and stores each
// record (with "担当データのみ" only the appraiser's) in kl_<ccc>_h.MDB of the
// municipality (created when missing), both tables looked up and keyed by the
// run's municipality number and name and values 4, 5 and 6, in one transaction.
// Fields the form does not carry keep their values. databasePath stands for the file
// when given.
SiteImportResult ImportLegacySiteFile(const QString& textPath, double municipalityNumber,
                                      const QString& municipalityName, const Choices& choices, View& view,
                                      const QString& databasePath = QString());

// "東町12－3": the site as the overwrite question names it.
QString OverwriteSiteLabel(const QString& site, double n1, double n2);

}  // namespace exchange
