#pragma once
// The three side tables of a data file that balance prices across municipal
// borders: contact-point pairs (kl_opt1.MDB), one base site per municipality
// (kl_opt2.MDB) and the volume number of every site for the standard-site price
// list (kl_opt3.MDB); with the site look-up, ratio and inner/outer class of a pair,
// the bulk refresh of stored pairs, the pairs neighbours recorded against a
// municipality, the site list of a municipality and the numbering of 整理番号.
//
// Every statement binds the municipality's number and name as parameters, and every
// save deletes and rewrites its rows in one transaction.

#include "platform/vb/variant.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace neighbour {

// --- the title record -----------------------------------------------------------

struct TitleMunicipality {
    double number = 0;
    QString name;
    QString block;           // 分科会
    double blockNumber = 0;  // 分科会№, 0 for none
};

struct TitleLists {
    bool fileFound = false;   // kl_01.MDB exists
    bool titleFound = false;  // the row 頁番号 1 exists
    QString eraName;          // 価格時点
    double eraYear = 0;       // 価格年
    // Municipalities of サブテーブル１ with a number, in 行番号 order and packed: a
    // line without a municipality leaves no gap.
    std::vector<TitleMunicipality> municipalities;
    std::vector<QString> blocks;  // 分科会 of サブテーブル２ that are not blank
};

TitleLists ReadTitleLists(const QString& dataFileFolder);

// --- contact-point pairs --------------------------------------------------------

constexpr int kPairColumns = 21;
// One line of the pair grid: index = grid column (1 … 21; 0 unused). Texts are
// strings; numbers are doubles, or an empty string for a number that is 0.
using PairLine = std::array<vb::Variant, kPairColumns + 1>;

struct PairField {
    int column;
    const char16_t* field;
    bool number;
};
// Columns 2 … 21 and the fields of 主テーブル they stand for.
const std::array<PairField, 20>& PairFields();

QString Opt1Path(const QString& dataFileFolder);
QString Opt2Path(const QString& dataFileFolder);
QString Opt3Path(const QString& dataFileFolder);

// The pairs of the municipality in 行番号 order, one line each (numbers of 0 as
// empty cells). A missing file is created empty. nullopt when a file failed (the
// fatal-error box has been shown).
std::optional<std::vector<PairLine>> ReadPairs(const QString& dataFileFolder, int dataFileNumber, double number,
                                               const QString& name);

// Replaces the municipality's pairs by the lines given (行番号 = position from 1;
// every line given is stored, the caller drops trailing empty lines). One
// transaction: a failure keeps the pairs stored before and answers false.
bool WritePairs(const QString& dataFileFolder, int dataFileNumber, double number, const QString& name,
                const std::vector<PairLine>& lines);

// A cell's number: its leading number with the "," removed; 0 for an empty text.
double CellNumber(const vb::Variant& cell);

// 格差率: A / B × 100 half up to one decimal; nullopt (blank) when either is 0.
std::optional<double> PairRatio(double priceA, double priceB);
// 内外区分 of two subcommittees (trailing blanks ignored): "内" equal, "外" different,
// the current class when either is empty.
QString InnerOuterClass(const QString& subcommitteeA, const QString& subcommitteeB, const QString& current);

struct SiteKey {
    double number = 0;
    QString name;
    QString site;
    double site1 = 0;
    double site2 = 0;
};
// False when the municipality number is 0 or the site number wholly empty: such a
// side is looked up in no file. The name is not needed (kelst::SiteSeek).
bool IsCompleteKey(const SiteKey& key);

struct SiteFacts {
    QString appraiser;     // 担当鑑定士
    QString useClass;      // 用途区分
    QString subcommittee;  // 分科会
    double price = 0;      // 今回標準価格A
};
// The site in the municipality's site-record and memo-price files, found as every
// window finds a site of another municipality (kelst::SiteSeek: by the number, the
// name it was stored under whatever the master calls it now); empty facts for a
// missing file or site and for an incomplete key.
SiteFacts LookupSite(const QString& dataFileFolder, const SiteKey& key);

enum class RefreshOutcome {
    NothingMarked,  // "更新したい市区町村に印をつけて下さい。" (also when no marked row has a number)
    NoPairFile,     // "データが存在しません！"
    NoRows,         // "対象データは存在しませんでした！"
    Refreshed,
    Failed,  // reported in the fatal-error box; nothing of the run is kept
};
// Takes appraisers, use class, prices and subcommittees of both sides anew for every
// stored pair of the municipalities given (number 0 entries count as no mark),
// recomputes 格差率 and 内外区分, in one transaction. marked is the count of marked
// rows. progress receives each row's municipality name.
RefreshOutcome RefreshPairs(const QString& dataFileFolder, int marked, const std::vector<double>& numbers,
                            const std::function<void(const QString&)>& progress = {});

// The stored pairs whose side B is the municipality (行市区町村№ and 行市区町村),
// mirrored into the pair grid's layout: this municipality's site in the A columns,
// column 8 its use class from its site records (looked up under lookupNumber and
// lookupName, the window's fields), column 10 the ratio of columns 9 and 19.
// nullopt when kl_opt1.MDB does not exist.
std::optional<std::vector<PairLine>> ComparisonLines(const QString& dataFileFolder, double number, const QString& name,
                                                     double lookupNumber, const QString& lookupName);

// --- base sites -----------------------------------------------------------------

struct BaseSite {
    double number = 0;  // 市区町村№
    QString name;       // 市区町村
    QString site{};     // 基準宅地番号
    double site1 = 0;
    double site2 = 0;
};
// The stored base site of each (number, name) given; nullopt where none is stored.
// A missing file is created empty.
std::vector<std::optional<BaseSite>> ReadBaseSites(const QString& dataFileFolder, int dataFileNumber,
                                                   const std::vector<BaseSite>& keys);
// Adds or edits one row per base site whose number is not 0 and name not empty;
// nothing is deleted. One transaction.
bool WriteBaseSites(const QString& dataFileFolder, int dataFileNumber, const std::vector<BaseSite>& sites);

// --- volume numbers and the site list ------------------------------------------

constexpr int kSiteColumns = 14;
// One line of the site grid: index = grid column (1 … 14).
using SiteLine = std::array<vb::Variant, kSiteColumns + 1>;

struct SiteList {
    bool siteFileFound = false;
    bool memoFileFound = false;
    bool groupFileFound = false;
    bool failed = false;  // a file could not be read (reported)
    std::vector<SiteLine> lines;
};
// Every site of the municipality's site-record file with its prices, volume number
// (1 when none is stored or 0; kl_opt3.MDB is created when missing), group code and
// "主" mark, sorted by standard price (highest first, blank last), 整理番号, group
// code; "基" on the first line.
SiteList ReadSiteList(const QString& dataFileFolder, int dataFileNumber, double number, const QString& name);

struct VolumeLine {
    QString site;
    double site1 = 0;
    double site2 = 0;
    double volume = 0;
};
// Replaces the municipality's volume numbers; a site listed twice keeps the later
// volume. One transaction.
bool WriteVolumes(const QString& dataFileFolder, int dataFileNumber, double number, const QString& name,
                  const std::vector<VolumeLine>& lines);

// 整理番号 1, 2, … in site-number order (the text part ordered as text), or 0 for
// every site when clearing. False when the file is missing or failed.
bool NumberSites(const QString& dataFileFolder, double number, bool clear);

}  // namespace neighbour
