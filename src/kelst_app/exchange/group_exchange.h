#pragma once
// The site-group records of one municipality (kl_<ccc>_8.MDB) as the text file
// <ccc>_8.txt: a count line, then one line of ten values per site in key order
// (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2, 行番号, 群区分,
// 群区分コード1, 群区分コード2, 群区分コード3), in the comma conventions of the
// previous exchange layout.
//
// Failures that these procedures do not answer themselves come up as vb::Error for
// the exchange window's error box.

#include "exchange/exchange_context.h"

#include <QString>

namespace exchange {

// Writes <ccc>_8.txt into the data file's folder (the copy stays there) and copies
// it to the place; a place without room asks for another disk until there is room
// or the user cancels (Interrupted).
Outcome ExportGroupRecords(double municipalityNumber, const QString& municipalityName, const QString& place,
                           View& view);

// Replaces the municipality's group records by those of <ccc>_8.txt at the place.
// The records are stored in a new file that takes the old one's place only when
// every record of the file was stored; on any failure the old records stay.
// Each record is looked up by the municipality number and name given and the
// site number and sub-numbers of the record; a key that comes twice keeps the
// later record. into names the file that takes the records (the group file of the
// data file's folder when empty).
Outcome ImportGroupRecords(double municipalityNumber, const QString& municipalityName, const QString& place, View& view,
                           const QString& into = QString());

}  // namespace exchange
