/*
 * Keeps the fixed block of twenty review rows of one standard site in the ranking file of its
 * municipality. Loading and saving build the same key from the site and the row's position, so a
 * row's place in the array is also its identity in the table. Loading starts from blank rows and
 * fills in those it finds; saving writes the blank ones as well, so a cleared row replaces what
 * was stored. Inserting and deleting shift the array in memory alone, and the file changes when
 * SaveReviewRows runs.
 */
#include "platform/outside_headers.h"

#include "memoprice/review_rows.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "memoprice/memo_files.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"

#include <algorithm>

namespace memoprice {

namespace {

// Seek compares by position, so the order here must be that of the fields of index IDX1. For site
// numbers 5 and 12, row 3, the key ends in 5, 12, 3.
std::vector<vb::Variant> rowKey(const ReviewSite& s, int row)
{
    return {vb::Variant(s.municipalityNumber), vb::Variant(s.municipality), vb::Variant(s.siteNumber),
            vb::Variant(s.siteNumber1),        vb::Variant(s.siteNumber2),  vb::Variant(static_cast<double>(row))};
}

double rowNumber(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

QString rowText(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }

}  // namespace

// Text made of blanks is not empty, so a kind of one space already makes the row count as filled.
// A field added to ReviewRow has to be tested here too.
bool ReviewRow::isBlank() const
{
    return kind.isEmpty() && prefectureCode == 0 && prefecture.isEmpty() && municipalityCode == 0 &&
           municipality.isEmpty() && pointNumber.isEmpty() && pointNumber1 == 0 && pointNumber2 == 0 && price == 0 &&
           rank.isEmpty();
}

ReviewRows LoadReviewRows(const QString& folder, const ReviewSite& site)
{
    ReviewRows rows;
    const QString path = kelst::FindMunicipalityFile(folder, site.municipalityNumber, kelst::RankingFile);
    if (!ZkGlobal::FileExists(path)) return rows;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // Index and Seek work only on a recordset opened as a table, and the index must be current
        // before the first Seek.
        rs->SetIndex(QStringLiteral("IDX1"));
        for (int n = 1; n <= kReviewRowCount; ++n) {
            rs->Seek(QStringLiteral("="), rowKey(site, n));
            // A position without a record keeps its blank row and later rows do not move up: with
            // records 1 and 3 stored, rows[1] stays blank and rows[2] gets record 3.
            if (rs->NoMatch()) continue;
            ReviewRow& r = rows[n - 1];
            r.kind = rowText(rs->Value(QStringLiteral("行種別")));
            r.prefectureCode = rowNumber(rs->Value(QStringLiteral("行県コード№")));
            r.prefecture = rowText(rs->Value(QStringLiteral("行県コード")));
            r.municipalityCode = rowNumber(rs->Value(QStringLiteral("行市区町村№")));
            r.municipality = rowText(rs->Value(QStringLiteral("行市区町村")));
            r.pointNumber = rowText(rs->Value(QStringLiteral("行宅地番号")));
            r.pointNumber1 = rowNumber(rs->Value(QStringLiteral("行宅地番号1")));
            r.pointNumber2 = rowNumber(rs->Value(QStringLiteral("行宅地番号2")));
            r.price = rowNumber(rs->Value(QStringLiteral("行価格")));
            r.rank = rowText(rs->Value(QStringLiteral("行ランク")));
        }
    });
    return rows;
}

bool ReviewFileExists(const QString& folder, const ReviewSite& site)
{
    return ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, site.municipalityNumber, kelst::RankingFile));
}

bool SaveReviewRows(const QString& folder, int dataFileNumber, const ReviewSite& site, const ReviewRows& rows)
{
    const QString path = kelst::FindMunicipalityFile(folder, site.municipalityNumber, kelst::RankingFile);
    if (!kelst::MakeIfMissing(path, [&](jet::DatabasePtr& slot) {
            kelst::CreateRankingDatabase(dataFileNumber, path, slot,
                                         kelst::MunicipalityFileName(site.municipalityNumber, kelst::RankingFile));
        }))
        return false;
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        // Commit comes after the twentieth Update, so an exception on the way leaves the loop with
        // nothing committed.
        dbscope::Transaction transaction(db);
        for (int n = 1; n <= kReviewRowCount; ++n) {
            const ReviewRow& r = rows[n - 1];
            // Reusing the record of the position keeps a second save from adding twenty more.
            rs->SeekOrAddNew(rowKey(site, n));
            rs->SetValue(QStringLiteral("行種別"), r.kind);
            rs->SetValue(QStringLiteral("行県コード№"), r.prefectureCode);
            rs->SetValue(QStringLiteral("行県コード"), r.prefecture);
            rs->SetValue(QStringLiteral("行市区町村№"), r.municipalityCode);
            rs->SetValue(QStringLiteral("行市区町村"), r.municipality);
            rs->SetValue(QStringLiteral("行宅地番号"), r.pointNumber);
            rs->SetValue(QStringLiteral("行宅地番号1"), r.pointNumber1);
            rs->SetValue(QStringLiteral("行宅地番号2"), r.pointNumber2);
            rs->SetValue(QStringLiteral("行価格"), r.price);
            rs->SetValue(QStringLiteral("行ランク"), r.rank);
            rs->Update();
        }
        transaction.Commit();
    });
}

void InsertReviewRow(ReviewRows& rows, int row)
{
    if (row < 1 || row > kReviewRowCount) return;
    // The ranges overlap, so the move runs from the end. An insert at 3 moves rows 3–19 to 4–20
    // and overwrites the old 20; at 20 the range is empty and that row is just cleared.
    std::move_backward(rows.begin() + (row - 1), rows.end() - 1, rows.end());
    rows[row - 1] = ReviewRow{};
}

void DeleteReviewRow(ReviewRows& rows, int row)
{
    if (row < 1 || row > kReviewRowCount) return;
    // Deleting row 3 moves rows 4–20 to 3–19; for row 20 the range is empty.
    std::move(rows.begin() + row, rows.end(), rows.begin() + (row - 1));
    // The last slot has been moved from or is the deleted row itself, so it has to be reset
    // explicitly.
    rows.back() = ReviewRow{};
}

}  // namespace memoprice
