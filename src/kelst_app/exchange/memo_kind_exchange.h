#pragma once
// Export and import of the four per-municipality kinds that travel beside the site
// records: memo prices (m), item contents (k), study points (s) and time-point
// correction rates (d).
//
// The export walks the municipality's site list (every site, or the window's
// appraiser's sites) in key order and writes, for every site, the kind's row, or a
// record of the site's key with zeros and empty texts when it has none (study
// points: rows 1 to 20, each from its stored row or as such a placeholder). The
// import takes each record whose site is in the receiver's site list and adds or
// overwrites its row under the municipality number and name the run names; rows
// are never deleted.

#include "exchange/exchange_context.h"
#include "exchange/exchange_file.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace exchange {

// One value of a record, in file order.
struct KindField {
    const char16_t* name;  // as the exchange names it (half-width digits)
    ValueKind kind;        // Number or Text
    bool leadingNumber;    // taken on import as the number its text begins with
};

struct KindRecord {
    Kind kind;
    const char16_t* work;           // the status line's word ("メモ価格")
    const char16_t* noOwnData;      // after the municipality name, when the appraiser has no site
    const char16_t* noOwnDataEnd;   // after the appraiser's name
    int linesPerSite;               // study points: 20
    bool ownDataOnImport;           // memo prices and correction rates
    bool describedError;            // item contents: the error's description in the box
    std::vector<KindField> fields;  // positions 1 … n
    // Key positions of the record (from 1): the SiteKey, and for study points the
    // row number.
    int keyWidth() const { return linesPerSite > 1 ? 6 : 5; }
    int width() const { return static_cast<int>(fields.size()); }
};

// m, k, s or d.
const KindRecord& RecordOf(Kind kind);

struct KindExportResult {
    Outcome outcome = Outcome::Done;
    int sites = 0;
    int written = 0;  // record lines
    // Sites whose texts had a quote before the separator made full-width, each once
    // (AlteredSiteLabel).
    QStringList alteredSites;
};

// Writes the exchange file of the kind's database to textPath. Throws vb::Error;
// a partly written file is removed before the error leaves.
KindExportResult WriteKindFile(Kind kind, const QString& siteDatabase, const QString& kindDatabase,
                               const QString& textPath, double municipalityNumber, const QString& municipalityName,
                               const Choices& choices, View& view);

// The export of one municipality: the file in the work folder, zipped into the
// exchange folder; the sites whose texts were altered are named in one box, as the
// site export names them.
KindExportResult ExportKind(Kind kind, double municipalityNumber, const QString& municipalityName,
                            const Choices& choices, const QString& exchangeFolder, View& view);

struct KindImportResult {
    Outcome outcome = Outcome::Done;
    int count = 0;  // the header's count
    int stored = 0;
    int noSite = 0;          // records whose site the receiver does not have
    int otherAppraiser = 0;  // records of another appraiser's sites (own data)
    int skipped = 0;         // records the user chose to leave out after an error
    int shortfall = 0;       // records the header counted but the file lacked
};

// Reads the exchange file into the kind's database. The file's code page and first
// line are looked at first; the database is created when missing only then, and
// removed again when nothing of the file is kept. The boxes name shownPath when
// given (the file textPath is a copy of).
KindImportResult ReadKindFile(Kind kind, const QString& textPath, const QString& kindDatabase,
                              const QString& siteDatabase, double municipalityNumber, const QString& municipalityName,
                              const Choices& choices, View& view, const QString& shownPath = QString());

// The import of one municipality: the file brought from the exchange folder into
// the work folder and read into kindDatabase against the sites of siteDatabase (each
// the municipality's file of the data file's folder when empty); the copy goes again
// whatever the reading did.
KindImportResult ImportKind(Kind kind, double municipalityNumber, const QString& municipalityName,
                            const Choices& choices, const QString& exchangeFolder, View& view,
                            const QString& kindDatabase = QString(), const QString& siteDatabase = QString());

}  // namespace exchange
