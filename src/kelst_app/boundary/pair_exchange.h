#pragma once
// The pair exchange file kl_ken_03_<ccc>.txt: the boundary pairs of one
// municipality as code page 932 text with CR LF, line 1 the count of records, then
// one record of 14 comma-separated values a line (numbers bare, texts in double
// quotes).

#include "boundary/boundary_pairs.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace boundary {

// kl_ken_03_007.txt for 7; a four-digit number keeps its four digits.
QString ExchangeFileName(double municipality);

struct ExchangeText {
    QByteArray bytes;
    // Rows (1-based, in file order) whose texts held a double quote or a line break:
    // the quote is written full-width and the break left out, since the layout
    // carries neither.
    std::vector<std::int32_t> alteredRows;
};
ExchangeText WriteExchangeText(const std::vector<PairRecord>& pairs);

struct ParsedExchange {
    std::vector<PairRecord> records;  // those of the municipality asked for
    std::int32_t otherRecords = 0;    // records of other municipalities, left out
    // Empty when the whole file was read; else what stopped it, with the line.
    QString error;
    // The file holds more records than a municipality's pairs can be (records and
    // error empty).
    bool tooMany = false;
    // The line whose bytes read as UTF-8, not code page 932 (records and error
    // empty); 0 when none does.
    std::int32_t utf8Line = 0;
};
// Reads the whole file first: blank lines are passed over; every other line after
// the first must hold 14 values whose numbers read as numbers. Trailing half-width
// blanks of each value are cut. More than kMostPairRecords records (of any
// municipality) set tooMany, a line in UTF-8 sets utf8Line, and either reads none.
ParsedExchange ParseExchangeText(const QByteArray& bytes, double municipality);

// The longest record line: six texts of 255 characters at two bytes each between
// their quotes, eight numbers of at most 24 characters, 13 commas and CR LF.
inline constexpr qint64 kWidestPairLine = 6 * (2 * 255 + 2) + 8 * 24 + 13 + 2;

// The most records one file carries: the exchange counts a municipality's pairs in a
// 16-bit integer, so a file of more is no file of this exchange.
inline constexpr std::int32_t kMostPairRecords = 32767;

// Line 1, the count: a number of a few digits, never more than this.
inline constexpr qint64 kCountLine = 32;

// The largest file a municipality's pairs make: line 1 with its CR LF, then the most
// records at the widest (about 107 MB). Nothing larger is read, whatever line 1 says.
inline constexpr qint64 kLargestPairFile = kCountLine + 2 + kMostPairRecords * kWidestPairLine;

// Reads the file at path (found regardless of letter case) and parses it as
// ParseExchangeText does. Line 1's count is not believed: the records are read as
// the file holds them, within kLargestPairFile bytes and kMostPairRecords records.
// A file in another code page, one whose line 1 holds no count, or one past either
// bound is refused with error naming the file and why, and nothing else read; a
// line that is no record is named with the file ("ファイル「…」の2行目の…").
ParsedExchange ReadExchangeFile(const QString& path, double municipality);

// The pairs of a municipality as the file carries them (its number and name), in
// the order the file holds them, each with the site A it stands for written
// (SiteAContinuation over all the municipality's rows, those under another name too).
// A row whose site A names no site of the municipality's site file in the data file's
// folder (SiteACheck) is left out of the file; leftOut, when given, takes it as the
// list of rows left out names it, with why.
std::vector<PairRecord> ExportedPairs(jet::Database& db, double municipality, const QString& name,
                                      std::vector<std::pair<QString, QString>>* leftOut = nullptr);

// Free space test: true when the medium at the folder cannot take a file of the
// given length.
using SpaceShort = std::function<bool(const QString& folder, const QString& file)>;
bool MediumIsShort(const QString& folder, const QString& file);

}  // namespace boundary
