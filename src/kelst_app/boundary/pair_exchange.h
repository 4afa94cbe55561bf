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
};
// Reads the whole file first: blank lines are passed over; every other line after
// the first must hold 14 values whose numbers read as numbers. Trailing half-width
// blanks of each value are cut.
ParsedExchange ParseExchangeText(const QByteArray& bytes, double municipality);

// The pairs of a municipality as the file carries them (its number and name), in
// the order the file holds them.
std::vector<PairRecord> ExportedPairs(jet::Database& db, double municipality, const QString& name);

// Free space test: true when the medium at the folder cannot take a file of the
// given length.
using SpaceShort = std::function<bool(const QString& folder, const QString& file)>;
bool MediumIsShort(const QString& folder, const QString& file);

}  // namespace boundary
