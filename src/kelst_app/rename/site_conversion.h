#pragma once
// Giving standard sites new keys across every keyed file of a data file: moving a
// site's rows into another municipality's files, rewriting its key in the files of
// its conversion set, writing its attributes, and turning all rows of one
// municipality into another's. Values reach SQL only as bound parameters; table
// names come from the file's own catalogue.

#include "common/runtime_state.h"
#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace renaming {

// The data file a conversion works in.
struct DataFile {
    QString folder;          // the data file's folder
    int number = 0;          // CurrentDataFileNumber
    QString prefectureName;  // CurrentPrefectureName: names the prefecture file
};

// The open data file of the run-time state.
DataFile CurrentDataFile();

// The per-municipality file kinds, in the order the rows of a site move.
enum class Kind { SiteRecords, MemoPrices, StudyPoints, ItemContents, SiteGroups, CorrectionRates };
inline constexpr std::array<Kind, 6> kMoveOrder = {Kind::SiteRecords,  Kind::MemoPrices, Kind::StudyPoints,
                                                   Kind::ItemContents, Kind::SiteGroups, Kind::CorrectionRates};
// The order in which a municipality's files are copied and removed (_H _M _S _K _D _8).
inline constexpr std::array<Kind, 6> kMunicipalityOrder = {Kind::SiteRecords,  Kind::MemoPrices,      Kind::StudyPoints,
                                                           Kind::ItemContents, Kind::CorrectionRates, Kind::SiteGroups};

// "kl_<ccc>_h.MDB" … (ccc: the number in at least three digits).
QString FileName(double municipalityNo, Kind kind);
// The file in the data file's folder, found regardless of letter case.
QString FilePath(const DataFile& data, double municipalityNo, Kind kind);
// Creates the empty file of the kind, its schema stamp under its own name.
void CreateFile(const DataFile& data, const QString& path, Kind kind);

// The names (upper-cased) of the files whose rows take a site's new key: the six
// files of the municipality, kl_opt1, kl_opt3 and the prefecture file.
QStringList ConversionSet(const DataFile& data, double municipalityNo);
bool InConversionSet(const DataFile& data, double municipalityNo, const QString& path);
// The database files of the folder, in name order (the conversion's listing).
QStringList DatabaseFiles(const QString& folder);

// Moves the site's rows of one kind from the old municipality's file into the new
// municipality's file, still under the old key; creates the target file when the
// source exists and the target does not. The target's rows are saved in one
// transaction and checked before the source's are deleted in another, so a failure
// never leaves a row in neither file. betweenSaveAndDelete runs in that gap (a test
// raises there). False when a step failed (shown in the fatal-error box).
bool MoveSiteKind(const DataFile& data, Kind kind, const kelst::SiteKey& oldKey, double newMunicipalityNo,
                  const std::function<void()>& betweenSaveAndDelete = {});

struct KeyCounts {
    long removed = 0;    // rows that already held the new key
    long converted = 0;  // rows that took the new key
    long refused = 0;    // rows the file refused the new key (they keep the old one)
};
// In every table of the open file with a field 標準宅地番号１: deletes the rows that
// hold the new key (other than the old key's own, when the database holds the two
// keys equal), then gives the old key's rows the new key; one transaction.
KeyCounts ConvertKeyInDatabase(jet::Database& db, const kelst::SiteKey& oldKey, const kelst::SiteKey& newKey);

// The attributes the 変更後 list gives a converted site record.
struct SiteAttributes {
    double municipalityNo = 0;  // 市区町村№
    QString municipality;       // 市区町村
    double siteNumberNo = 0;    // 標準宅地番号№
    QString shortName;          // 略称
    double serialNumber = 0;    // 整理番号
    double useNo = 0;           // 用途区分№
    QString use;                // 用途区分
    double blockNo = 0;         // 分科会№
    QString block;              // 分科会
    double appraiserNo = 0;     // 担当鑑定士№
    QString appraiser;          // 担当鑑定士
};

enum class SiteOutcome {
    Converted,
    NewKeyExists,    // the new key stands in the new site-record file, on another site
    OldFileMissing,  // the old municipality has no site-record file
    OldKeyMissing,   // the old site-record file does not hold the old key
    NoFiles,         // the folder holds no database file
    Failed,          // a file could not be opened or written (shown)
};
struct SiteResult {
    SiteOutcome outcome = SiteOutcome::Failed;
    long refused = 0;          // rows of the set that kept the old key
    bool pairsFailed = false;  // the boundary pairs could not be carried (shown)
};

// Converts one site: the checks, the move when the municipality changes, the key in
// every file of the new key's conversion set (only those files are opened), the
// boundary pairs that name the site (with carryPairs; boundary_pair_carry.h), then
// the attributes.
SiteResult ConvertSite(const DataFile& data, const kelst::SiteKey& oldKey, const kelst::SiteKey& newKey,
                       const SiteAttributes& attributes, const std::function<void()>& betweenSaveAndDelete = {},
                       bool carryPairs = true);

struct MunicipalityCounts {
    long converted = 0;  // rows that took the new number and name
    long refused = 0;    // rows the file refused (their new key is taken): they keep the old number
    long dropped = 0;    // rows of the new number that went first (dropTargetRows)
    long partners = 0;   // rows whose partner took the new number and name (carryPartners)
};
// In every table of the open file with the fields 市区町村№ and 市区町村: the rows of
// the old number, whatever name they were stored under, take the new number and name;
// with dropTargetRows the rows of the new number go first (its data is replaced). With
// carryPartners the partner columns 行市区町村№ and 行市区町村 of a table that has them
// follow too: with dropTargetRows the rows naming a site of the new number as partner
// go first (that site is gone), then the partners of the old number take the new one.
// One transaction. A trial counts the same rows and undoes every change.
MunicipalityCounts ConvertMunicipalityInDatabase(jet::Database& db, double fromNo, double toNo, const QString& toName,
                                                 bool trial = false, bool dropTargetRows = false,
                                                 bool carryPartners = false);

// The contact pairs (kl_opt1) a municipality's data stands in: its own and those naming
// one of its sites as partner, as the user knows them ("中央区 Ａ1－1／港区 Ｂ2－0"), in
// the order of the file's index.
QStringList MunicipalityContactTexts(jet::Database& contacts, double municipality);

// The files a municipality conversion from one number to another converts once the
// old number's files are copied onto the new number's, as they stand before the copy:
// for each kind the old number's file (its copy is converted) or else the new
// number's, then the side files; only those that exist.
QStringList MunicipalityConversionSources(const DataFile& data, double fromNo, double toNo);

// The name the data file stores for a municipality number: the one most of the rows
// of its site records (else of its other files) carry; "" when none holds the number.
QString StoredMunicipalityName(const DataFile& data, double municipalityNo);

// Whether the database file takes writes, tried by a write that changes nothing (a
// file the user cannot write is said in the fatal-error box): a conversion puts its
// new files only in the place of files the user could have written into.
bool TakesWrites(const QString& path);

// The side files a municipality conversion converts besides the municipality's own:
// kl_opt1, kl_opt3 and the prefecture file, in order.
QStringList SideFiles(const DataFile& data);

}  // namespace renaming
