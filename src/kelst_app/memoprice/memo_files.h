#pragma once
// The memo-price sheet of one municipality as the files hold it: the site list from
// the site records (_h), prices, ratios, opinion and time-point corrections from the
// memo-price file (_m), the ten item columns and the two settings grids from the
// item-content file (_K). The window copies a sheet into its grids and back.

#include <QString>

#include <array>
#include <vector>

namespace memoprice {

inline constexpr int kItemColumnCount = 10;
inline constexpr int kItemSettingsRows = 32;
inline constexpr int kItemSettingsColumns = 10;
inline constexpr int kSortPatternRows = 10;
inline constexpr int kSortPatternColumns = 6;

struct MemoRow {
    // From the site record. The municipality name is the one the record stores: the
    // memo-price and item rows of the site are keyed by it.
    QString municipality;
    QString siteNumber;
    double siteNumber1 = 0;
    double siteNumber2 = 0;
    double serialNumber = 0;  // 整理番号
    QString bunkakai;
    QString appraiser;
    QString address;
    QString usage;
    QString spare;
    // From the memo-price file; 0 is a blank cell.
    double priceA = 0;
    double priceB = 0;
    double priceC = 0;
    double priceD = 0;
    double ratio1 = 0;
    double ratio2 = 0;
    QString opinion;
    // Rate ①, price ①, rate ②, price ②, rate ③, price ③ (grid columns 39–44).
    std::array<double, 6> corrections{};
    // 第1項目 … 第10項目.
    std::array<QString, kItemColumnCount> items;
};

struct MemoSheet {
    double municipalityNumber = 0;
    QString municipalityName;  // the name shown in the window
    std::vector<MemoRow> rows;
    // Item-column settings: row 1 the "hidden" ticks ("1" or empty), row 2 the titles,
    // rows 3–32 the choices. Sort patterns: 10 × 6 texts.
    std::array<std::array<QString, kItemSettingsColumns>, kItemSettingsRows> itemSettings;
    std::array<std::array<QString, kSortPatternColumns>, kSortPatternRows> sortPatterns;
};

enum class LoadOutcome {
    NoSiteRecords,  // kl_<ccc>_h.MDB missing: nothing listed
    SitesOnly,      // no memo-price file: sites listed without prices
    Loaded,
    Failed,  // a file could not be opened (already reported)
};

// Fills the sheet of the municipality (rows, prices, items, settings). Creates an
// empty item-content file when the memo-price file exists and it does not.
LoadOutcome LoadMemoSheet(const QString& dataFileFolder, int dataFileNumber, MemoSheet& sheet);

enum class SaveOutcome {
    Saved,
    KeysMatchNothing,  // the memo-price file holds rows, none of them of a listed site
    Failed,            // a file step failed (reported); both files are kept as they were
};

// Writes the sheet as one unit: the memo-price file is rebuilt and a copy of the item
// file refilled (its main table anew, its settings cells written over, each in one
// transaction) in a file set's work folder, and both take their places together
// (maintenance/file_set_run.h): a cut anywhere leaves both old or both new after the
// next start. Refuses (KeysMatchNothing) a save whose rows would replace a memo-price
// file none of whose rows belongs to a listed site, so prices typed under another
// name are never overwritten with blanks.
SaveOutcome SaveMemoSheet(const QString& dataFileFolder, int dataFileNumber, const MemoSheet& sheet);

}  // namespace memoprice
