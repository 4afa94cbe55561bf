#pragma once
// The contact-point review report (接点標準宅地価格検討表): the stored pairs as a
// landscape list of 25 lines a page, site A on the left and site B in the block of
// a partner of the same subcommittee ("内") or of another ("外"), on the form
// "kl_opt1".

#include "print/MduPrint_V7.h"

#include <QString>

#include <functional>
#include <vector>

namespace neighbour {

// One stored pair as the report reads it.
struct ReviewRow {
    double number = 0;  // 市区町村№
    QString municipality;
    QString site;
    double site1 = 0;
    double site2 = 0;
    QString contactPoint;  // 主要接点
    QString publicA;       // 公基Ａ
    QString appraiserA;
    QString useClass;
    double priceA = 0;
    double ratio = 0;
    QString innerOuter;
    QString municipalityB;
    QString siteB;
    double siteB1 = 0;
    double siteB2 = 0;
    QString publicB;
    QString appraiserB;
    double priceB = 0;
};

struct ReviewOptions {
    int mode = 0;                 // 0 every pair, 1 main contact points of the file, 2 marked with a contact point
    int marked = 0;               // marked rows of the municipality list
    std::vector<double> numbers;  // their municipality numbers (0 for a row without one)
    QString block;                // the block combo's text
    MduPrint_V7::PrintKind kind = MduPrint_V7::kPreview;
    std::function<void(const QString&)> progress;  // "ただ今、…印刷中・・・"
};

// The number a main contact point stands for: the leading number of its
// half-width form (0 for none).
double ContactPointNumber(const QString& contactPoint);

// The printed site number: the text, the first number, "-" and the second; only the
// second number alone turns into full-width digits.
QString ReviewSiteNumber(const QString& text, double first, double second);

// The rows a mode prints, in print order (mode 1: one row per contact point, from
// the lowest-numbered municipality that has it).
std::vector<ReviewRow> SelectReviewRows(const QString& dataFileFolder, const ReviewOptions& options);

// Prints the report as one job; answers the pages printed (0 when a message ended
// it before the job began). Without rows to print no job is begun.
int PrintContactReview(const ReviewOptions& options);

}  // namespace neighbour
