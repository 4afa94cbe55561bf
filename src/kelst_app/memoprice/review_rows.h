#pragma once
// The twenty review rows of one standard site (kl_<ccc>_s.MDB): the points whose
// prices the appraiser weighs against the site's memo price.

#include <QString>

#include <array>

namespace memoprice {

inline constexpr int kReviewRowCount = 20;

struct ReviewRow {
    QString kind;  // 行種別 ("●公示地同一" …), empty for a blank row
    double prefectureCode = 0;
    QString prefecture;
    double municipalityCode = 0;
    QString municipality;
    QString pointNumber;
    double pointNumber1 = 0;
    double pointNumber2 = 0;
    double price = 0;
    QString rank;  // "Ａ" or "Ｂ"

    bool isBlank() const;
    bool operator==(const ReviewRow&) const = default;
};

using ReviewRows = std::array<ReviewRow, kReviewRowCount>;

// The site whose rows these are.
struct ReviewSite {
    double municipalityNumber = 0;
    QString municipality;
    QString siteNumber;
    double siteNumber1 = 0;
    double siteNumber2 = 0;
};

// Rows of the site from the data file's folder; blank rows when the file is missing.
ReviewRows LoadReviewRows(const QString& dataFileFolder, const ReviewSite& site);

// Whether the municipality of the site has its review file in the data file's folder.
bool ReviewFileExists(const QString& dataFileFolder, const ReviewSite& site);

// Writes all twenty rows (blank ones too) in one transaction, creating the file when
// missing. False when a file step failed (reported).
bool SaveReviewRows(const QString& dataFileFolder, int dataFileNumber, const ReviewSite& site, const ReviewRows& rows);

// A blank row before row (1–20); the last row is pushed out.
void InsertReviewRow(ReviewRows& rows, int row);
// Removes the row (1–20); the last row becomes blank.
void DeleteReviewRow(ReviewRows& rows, int row);

}  // namespace memoprice
