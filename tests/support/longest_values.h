#pragma once
// The longest values the system's files hold, for the page checks of the reports: a
// field is filled with a text as long as its stored width (the Text(n) its file's
// creator gives it), made of real words, so that a check sees what the longest name,
// address, site number or title does to a page instead of a length picked by hand.

#include "data/schema.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// The stored width in characters of a Text field of a table of the schema. A field
// that is missing or not Text fails the calling test and gives 0.
int StoredWidth(const schema::DatabaseSchema& schema, const QString& table, const QString& field);

// A text of exactly width characters: the seed over and over, cut at the width.
QString LongestOf(const QString& seed, int width);

// The longest value the field holds, made of the seed.
QString LongestValue(const schema::DatabaseSchema& schema, const QString& table, const QString& field,
                     const QString& seed);

// True when a printed text holds one of the values whole, its line breaks aside: a
// text made from a longest value (a site number with its number after it, a title
// around it, a text broken into lines by its report).
bool HoldsOneOf(const QString& text, const QStringList& values);

}  // namespace testsupport
