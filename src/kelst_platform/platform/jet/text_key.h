#pragma once
// Keys for matching rows in memory as the database matches them: the comparison key
// of a text under the files' JAPANESE collation (jet.h, CompareText).

#include <QByteArray>
#include <QString>

namespace jet {

// The text's comparison key under the files' collation: two keys are equal exactly
// when CompareText calls the texts equal, and compare (as bytes) in its order. Rows
// matched in memory (a hash or map of site numbers, names, codes) are keyed by it, so
// they find each other as an index seek would: "1-5" and "１-５" are one key.
QByteArray TextKey(const QString& text);
// The same key appended to `key`, for a key of several fields: each text part ends in
// a zero byte that no key holds inside, so the parts never run into each other.
void AppendTextKey(QByteArray& key, const QString& text);
// A number field's part of such a key: equal exactly when the numbers are (0 and -0
// alike), always eight bytes.
void AppendNumberKey(QByteArray& key, double number);

}  // namespace jet
