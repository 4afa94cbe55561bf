#pragma once
// Export and import of one municipality's standard-site records (kind h).
//
// The export writes <ccc>_h.txt in the current layout into the work folder, every
// site or the window's appraiser's sites, and hands it to the archive step. The
// import reads a site-record file of any layout (163, 160 or 139 values by its
// tag) and updates or adds each site of kl_<ccc>_h.MDB by its SiteKey, in one
// transaction.
//
// Failures the procedures do not handle themselves (a database that refuses a
// value, a full disk) come up as vb::Error; the import asks the user in its own
// error box.

#include "exchange/exchange_context.h"

#include <QString>
#include <QStringList>

namespace exchange {

// kl_<ccc>_h.MDB (and the other kinds) in the data file's folder.
QString MunicipalityDatabasePath(double municipalityNumber, Kind kind);

struct SiteExportResult {
    Outcome outcome = Outcome::Done;
    int written = 0;
    // Sites whose texts had a quote before the separator made full-width.
    QStringList alteredSites;
};

// A site as the box of altered texts names it: its number and sub-numbers
// ("中1" 1 0 → "中11-0").
QString AlteredSiteLabel(const QString& site, double n1, double n2);

// The box after an export whose texts had a quote before the separator made
// full-width, naming the municipality and each such site.
QString AlteredSitesText(const QString& municipalityName, const QStringList& sites);

// Writes the file into the work folder and, unless told otherwise, zips it to the
// exchange folder.
SiteExportResult ExportSiteRecords(double municipalityNumber, const QString& municipalityName, const Choices& choices,
                                   const QString& exchangeFolder, View& view, bool zipToDestination = true);

// Writes the exchange file of the municipality's site-record database to path
// (the export without its work folder and archive). Throws vb::Error.
SiteExportResult WriteSiteRecordFile(const QString& databasePath, const QString& textPath, double municipalityNumber,
                                     const QString& municipalityName, const Choices& choices, View& view);

struct SiteImportResult {
    Outcome outcome = Outcome::Done;
    int stored = 0;
    int otherMunicipality = 0;  // records of another municipality, skipped
    int otherAppraiser = 0;     // records of another appraiser (own data), skipped
    int shortfall = 0;          // lines the header counted but the file lacked
    int skipped = 0;            // records whose data the database refused, passed over
    int width = 0;
    old_layout::Edition form = old_layout::Edition::Untagged;  // the previous layout's tag
};

// Brings <ccc>_h.zip (current layout) or <ccc>_h.txt (previous) from the exchange
// folder into the work folder and reads it into databasePath (the municipality's file
// of the data file's folder when empty); the copy goes again whatever the reading
// did, and the boxes name the file of the exchange folder.
SiteImportResult ImportSiteRecords(double municipalityNumber, const QString& municipalityName, const Choices& choices,
                                   const QString& exchangeFolder, View& view, const QString& databasePath = QString());

// Reads the exchange file at textPath into the database. The file's code page and
// first line are looked at first; the database is created when missing only then,
// and removed again when nothing of the file is kept (refused, undone). The boxes
// name shownPath when given (the file textPath is a copy of).
SiteImportResult ReadSiteRecordFile(const QString& textPath, const QString& databasePath, double municipalityNumber,
                                    const QString& municipalityName, const Choices& choices, View& view,
                                    const QString& shownPath = QString());

}  // namespace exchange
