#pragma once
// The records of the web map service's data files, which the data creation window
// and the upload window both write: WebMapRecord (one standard site with its memo
// prices) and NeighbourPairRecord (one pair of sites across a municipal border),
// the location text of a site number, and the writing of such a file in code page
// 932 in one piece, so that a file that fails half-way is never left behind.

#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace jet {
class Database;
class Recordset;
}  // namespace jet

namespace boundary {
struct SiteA;
class SiteACheck;
}  // namespace boundary
namespace kl_mst {
class StoredPairList;
}

namespace webmap {

// The display form of a standard-site number: the text part without its trailing
// half-width blanks, " " and the first number when a text part precedes it, "-" and
// the second number when anything precedes it. The numbers come as decimal texts; 0
// leaves a number out.
QString BuildLocationText(const QString& textPart, const QString& firstNumber, const QString& secondNumber);

// One value of a peer file between double quotes. A double quote directly before a
// comma or a line end inside the value would end the field early for the reader, so
// that one becomes a full-width quote "＂"; every other character stays as it is.
QString Quoted(const QString& value);

// The use classes of the number master mst1_002.MDB, read once: the code of a
// use-class text is the 行番号 of the last row (in 行番号 order) whose 項目 equals
// it exactly; 0 when none does. A missing master gives 0 for every text.
class UseClassCodes {
public:
    explicit UseClassCodes(const QString& masterPath);
    int CodeOf(const QString& useClass) const;

private:
    std::vector<std::pair<QString, int>> rows_;
};

// Looks up the memo-price row of a site in kl_<ccc>_m.MDB by its SiteKey.
class MemoPrices {
public:
    // path "" or a missing file: no memo prices.
    explicit MemoPrices(const QString& path);
    ~MemoPrices();
    MemoPrices(const MemoPrices&) = delete;
    MemoPrices& operator=(const MemoPrices&) = delete;
    bool available() const;
    // The memo row of the site row's SiteKey; nullptr when there is none.
    const jet::Recordset* Find(const jet::Recordset& site);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One WebMapRecord line with its CR LF: items 1-134 from the site row, 135-149
// from the memo row (or the fixed values without one), and item 150, the title
// year, when titleYear is given (the data creation file; the upload file ends after
// item 149).
QString WebMapRecordLine(const jet::Recordset& site, const jet::Recordset* memo, int prefectureCode,
                         const QString& locationText, int useClassCode, std::optional<int> titleYear);

// The location text of a site row (its 標準宅地番号, 標準宅地番号1 and 標準宅地番号2).
QString SiteLocationText(const jet::Recordset& site);

// The NeighbourPairRecord lines of one municipality: the rows of 主テーブル of the
// pair database in IDX1 order whose 市町村№A is the municipality and whose
// 県コード is the prefecture, side A's text that of the site A the row stands for
// (boundary::SiteAContinuation) and side B's empty location text replaced by the last
// non-empty one of that side; a row PairFault names (against the site files of the
// data file's folder) is not written, though the rows
// under it still read it. closingField, when given, is the seventh field of every line (the
// title year or the appraiser code). Each line ends in CR LF.
QStringList NeighbourPairLines(jet::Database& pairs, int prefectureCode, int municipality,
                               const std::optional<QString>& closingField);

// Why the map service cannot take a stored municipality code: it keys what it takes
// on the prefecture's two digits and the municipality's three (the number of the data
// files' names), so only a whole number from 1 to 999 goes (kl_mst::MunicipalityCodeFault).
// Every writer of a site line, a pair line or a file name keyed so asks it. Empty when
// the service can take it.
QString MunicipalityFault(const vb::Variant& stored);

// The same for a site row (its 市区町村№). Such a row is never written into what leaves.
QString SiteFault(const jet::Recordset& site);

// The same for a pair row: its site A's municipality (市町村№A), then its site A, then
// its partner's municipality (市町村№B). siteA is the site A the row stands for, its own
// or that of the row it continues (boundary::SiteAContinuation over the rows in IDX1
// order): a row whose A names no site of its municipality's site file (empty, no row
// above naming one; half a key; a site gone) has no site for the receiver
// (boundary::SiteACheck). Such a row is never written into what leaves.
QString PairFault(const jet::Recordset& pair, const boundary::SiteA& siteA, boundary::SiteACheck& sites);

// The stored pairs the pair lines of the municipalities carry: every municipality code
// of their rows (side A and side B) with the name stored beside it, held against the
// prefecture's municipality master. A row PairFault names is left out instead.
void AddNeighbourPairs(kl_mst::StoredPairList& pairs, jet::Database& db, int prefectureCode,
                       const std::vector<int>& municipalities);

// The stored pairs the site lines of a site-record file carry (municipality and
// appraiser), for the rows sent passes (all when not given); a row SiteFault names is
// left out instead.
void AddSitePairs(kl_mst::StoredPairList& pairs, jet::Database& db, int prefectureCode,
                  const std::function<bool(const jet::Recordset&)>& sent = {});

// A site as the user knows it: "中央区 中央1－0".
QString SiteKeyText(const QString& municipality, const vb::Variant& number, const vb::Variant& number1,
                    const vb::Variant& number2);

// True when a pair of the prefecture has the municipality as its site A.
bool HasNeighbourPair(jet::Database& pairs, int prefectureCode, int municipality);

// Writes the text in code page 932 to path in one piece: the file appears only
// complete, and nothing of it remains when writing fails. False on failure, with
// the reason in error.
bool WriteTextFile(const QString& path, const QString& text, QString* error = nullptr);

// An output file a run makes anew from the data. The one there keeps its name until
// the new one takes it (WriteTextFile), a copy of it going to the trash first, so
// that a cut leaves the old file or the new one; a run that ends without writing
// one sends the old one to the trash as it ends, so that an earlier run's file is
// never taken for this one's.
class RemadeFile {
public:
    explicit RemadeFile(QString path) : path_(std::move(path)) {}
    ~RemadeFile();
    RemadeFile(const RemadeFile&) = delete;
    RemadeFile& operator=(const RemadeFile&) = delete;
    bool write(const QString& text, QString* error = nullptr);

private:
    QString path_;
    bool written_ = false;
};

}  // namespace webmap
