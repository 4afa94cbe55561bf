#pragma once
// Reading and writing one standard-site record (its 主テーブル row and its
// サブテーブル row) through the field map, and renumbering the order numbers of a
// municipality's sites. These work on an open database; the procedures of
// site_record.h open and close the file around them and report to the user.

#include "common/runtime_state.h"
#include "platform/jet/jet.h"
#include "sites/site_field_map.h"

#include <QString>

namespace sites {

// The municipality's site-record file kl_<ccc>_h.MDB in the folder of the open data
// file (common/municipality_files.h).
QString SiteRecordPath(double municipalityNo);

// Reads the record of the key into values through the map: numbers Null or empty
// as 0, texts as stored (Null as ""), check boxes 0 or 1. The key fields take their
// stored form. A record without its サブテーブル row has the seven long texts empty.
// False (values untouched) when 主テーブル holds no row for the key.
bool ReadSiteRecord(jet::Database& db, const kelst::SiteKey& key, SiteRecordValues& values);

// A site stored under the key's number and site numbers beside another municipality name
// (the master renamed the municipality since): key takes the stored name, and true. The
// record stays reachable by its key whatever the master now calls its municipality.
bool FindSiteStoredUnderAnotherName(jet::Database& db, kelst::SiteKey& key);

// The name of the first written text field (the key's texts included) whose text is
// longer than its field in the file; "" when every text fits.
QString OverlongTextField(const kelst::SiteKey& key, const SiteRecordValues& values, bool copyMode);
// The longest text a text field of the site-record file takes.
int TextFieldSize(const QString& fieldName);

// Writes both rows of the key (added when missing, edited in place otherwise) in
// one transaction: the key from key, every other bound field from values as they
// stand, 確定フラグ 1 when ticked and 0 otherwise; in copy mode the eight identity
// fields keep what is stored. 入力済 and 住居表示№ are never written. A database
// error undoes both rows and reaches the caller.
void WriteSiteRecord(jet::Database& db, const kelst::SiteKey& key, const SiteRecordValues& values, bool copyMode);

// Gives every row of 主テーブル the order number 1, 2, 3 … in site-key order
// (標準宅地番号 as text, the numbers as numbers) in one transaction; the count of
// rows numbered. A database error undoes every row and reaches the caller.
int RenumberSiteFile(jet::Database& db);

// Deletes the key's rows of both tables in one transaction (a missing サブテーブル row
// does not keep the main row); true when 主テーブル held the key. The site's rows in
// the municipality's other files stay.
bool DeleteSiteRecord(jet::Database& db, const kelst::SiteKey& key);

// The site before or after the key's site in the working order (市区町村№, 市区町村,
// 整理番号 with 0 and empty first, 標準宅地番号№, then the key), as stored.
enum class AdjacentStep { Moved, AtFirst, AtLast };
struct AdjacentSite {
    AdjacentStep step = AdjacentStep::AtFirst;
    kelst::SiteKey key;  // the site stepped to (Moved)
};
// A key the file does not hold steps to the file's first site, whichever way; an
// empty file answers AtFirst. The key's values are bound, never pasted into the text.
AdjacentSite FindAdjacentSite(jet::Database& db, const kelst::SiteKey& key, bool next);

}  // namespace sites
