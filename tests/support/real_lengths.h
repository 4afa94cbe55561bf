#pragma once
// Values as long as real data has them, for the page checks of the reports: what a
// page must hold whole, beside the longest values a field can store (longest_values.h),
// which it may cut once its cell is full.

#include <QString>

namespace testsupport::real {

// A municipality of nine characters, and one of 23 (a county, town and former village).
inline const QString kMunicipality = QStringLiteral("東牟婁郡那智勝浦町");
inline const QString kLongMunicipality = QStringLiteral("和歌山県東牟婁郡那智勝浦町（東牟婁郡宇久井村）");

// A site's text of ten characters, its numbers, and the number as the reports print it
// after the text.
inline const QString kSiteText = QStringLiteral("那智勝浦町天満－１２");
inline constexpr double kSiteFirst = 12;
inline constexpr double kSiteSecond = 999999;  // a six-digit sub-number

// A site's text of n characters (up to the 255 the field holds), as a long one reads:
// a district, its lot and the road it stands on, over and over.
inline QString SiteTextOfLength(int n)
{
    const QString words =
        QStringLiteral("大字浦神字西ノ谷口１２３４番地の５６先県道那智勝浦熊野線沿い東牟婁郡那智勝浦町");
    QString s;
    while (s.size() < n) s += words;
    return s.left(n);
}

// An address of 80 characters, four lots with their numbers; the last lot ends it.
inline const QString kAddress = QStringLiteral(
    "東牟婁郡那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６、同字上地蔵ケ谷１２３５番地の７８及び同字中地蔵ケ谷"
    "１２３６番地の９、同字北地蔵ケ谷１２３７番地ほか３筆");
inline const QString kLastLot = QStringLiteral("１２３７番地ほか３筆");

// An appraiser of an appraisal office as the files hold it: 25 and 30 characters.
inline const QString kName25 = QStringLiteral("不動産鑑定士法人紀南総合鑑定事務所　勅使河原　宏之");
inline const QString kName30 = QStringLiteral("一般社団法人和歌山県不動産鑑定士協会紀南事務所　勅使河原　宏");

}  // namespace testsupport::real
