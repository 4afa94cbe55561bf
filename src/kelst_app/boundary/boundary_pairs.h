#pragma once
// The boundary pairs of a data file, kl_ken_03.MDB: site A of the municipality
// worked on against site B of a neighbouring one, one row of 主テーブル a pair; the
// file's version mark; and the value rules the pair grid, its report and its
// exchange file share (change rates, ratios, texts of cells).

#include "platform/jet/jet.h"
#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace boundary {

// One stored pair. Side A's numbers are never Null; side B and the remark keep
// what the grid held, so an empty side B is stored as Null.
struct PairRecord {
    vb::Variant mark;  // 印: 1 ticked
    double prefectureCode = 0;
    QString prefectureName;
    double row = 0;  // 行番号
    double municipalityA = 0;
    QString municipalityNameA;
    QString siteA;
    double site1A = 0;
    double site2A = 0;
    vb::Variant municipalityB, municipalityNameB, siteB, site1B, site2B, remark;
    // Site A empty and meant to name no site (the window's mark): it continues no row,
    // whatever stands above it.
    bool namesNoSite = false;
};

// Site A of a pair: the text part and the two numbers of its site number.
struct SiteA {
    QString site;
    double site1 = 0;
    double site2 = 0;
    // No text part (or only half-width blanks) and both numbers 0.
    bool isEmpty() const;
    bool operator==(const SiteA&) const = default;
};

// A pair whose site A is empty continues the row above it: the user lists one site A
// with several partners by leaving A empty under the row that names it, and every
// reader takes the site of the nearest row above, among the pairs of the same
// prefecture and municipality in 行番号 order, that names one. Feed each group's rows
// in that order (groups may follow one another or interleave); Resolve gives the site A
// the row stands for, empty where no row above names one.
class SiteAContinuation {
public:
    SiteA Resolve(double prefectureCode, double municipality, const SiteA& stored);

private:
    std::map<std::pair<double, double>, SiteA> last_;
};

// What every writer of pairs stores: each row whose site A is empty and that continues
// a row naming one takes that site A itself (rows of the same prefecture and
// municipality in 行番号 order, as SiteAContinuation reads them; ties keep their order).
// Stored so, a row reads the same to every reader and peer, and no later insert,
// deletion, sort, merge or conversion can hand it to another site. A row that continues
// none (no row above it names a site) stays empty: it names no site. A row with nothing
// else in it (HoldsPartnerOrRemark false) is no pair yet and is left blank.
void NameContinuedSites(std::vector<PairRecord>& rows);
// Whether the row holds anything besides its site A: a partner (side B) or a remark.
bool HoldsPartnerOrRemark(const PairRecord& p);

// Rows read in that order of which some are left out (the rows a merge removes): a row
// kept that continues one left out names that
// row's site A itself, or its reader would take it for a further partner of the row
// kept before. Feed every row, kept or not.
class KeptContinuation {
public:
    // The site A a kept row carries: its own, or that of the row left out it continues.
    // For a row not kept, its own.
    SiteA Take(double prefectureCode, double municipality, const SiteA& stored, bool kept);

private:
    struct Named {
        SiteA site;
        bool kept = false;
    };
    std::map<std::pair<double, double>, Named> named_;
};

// <DataFileFolder>\kl_ken_03.mdb of the open data file.
QString BoundaryFilePath();

// The file ready for use: created when missing, T_VAR added when the file lacks
// it, and, while its mark is below this program's version, the field 印 added and
// the mark raised. Engine errors reach the caller.
void PrepareBoundaryFile(const QString& path);

// The pairs of the prefecture's municipality in 行番号 order.
std::vector<PairRecord> LoadPairs(jet::Database& db, double prefectureCode, double municipality);

// Replaces the pairs of the prefecture's municipality by the rows given, 行番号
// 1, 2, … in their order, each row continuing the one above it with that row's site A
// written (NameContinuedSites), in one transaction: a failure leaves the stored pairs
// as they were and reaches the caller. A row that names no site (namesNoSite, A empty)
// goes before every row naming one, in the order given, as the file can hold it: under
// one it would read as continuing it.
void SavePairs(jet::Database& db, double prefectureCode, const QString& prefectureName, double municipality,
               std::vector<PairRecord> rows);

// "---" when either price is 0; else (current ÷ previous − 1) × 100 rounded half up
// to one decimal, as "##,###0.0".
QString FormatChangeRate(std::int32_t current, std::int32_t previous);
// The same followed by "%" where it is a number, as the printed list shows it.
QString FormatChangeRatePercent(std::int32_t current, std::int32_t previous);
// numerator ÷ denominator × 100 rounded half up to one decimal; Empty when the
// denominator is 0.
vb::Variant Ratio(double numerator, double denominator);

// The last characters of the text that fit in maxBytes code page 932 bytes, ""
// when the whole text fits; with padToWidth a result one byte short (a double-byte
// character that did not fit) gets a blank in front.
QString FitTextRightBytes(const QString& text, std::int32_t maxBytes, bool padToWidth);

// The text as a number; a text that is no number, or one beyond the range of a
// double, is told ("入力可能な桁数を超えてます。") and gives 0.
double TextToDouble(const QString& text);
// Whether a pick-list key names nothing worth keeping: empty, or a number that
// reads as 0 (one too long for a double is told and reads as 0).
bool IsBlankListKey(const QString& key);

// "" for Null or Empty, the value's text otherwise.
QString VariantToText(const vb::Variant& v);

// Price of a cell or field as the whole number the change rate takes (halves to
// the even number).
std::int32_t WholePrice(double value);

}  // namespace boundary
