/*
 * Looks up a field's width, repeats a seed to that width and searches printed text for the
 * results. A failed lookup gives width 0 and so an empty string, which the search skips, so a
 * missing field can never count as found.
 */
#include "longest_values.h"

#include <gtest/gtest.h>

namespace testsupport {

int StoredWidth(const schema::DatabaseSchema& schema, const QString& table, const QString& field)
{
    const schema::TableDef* t = schema.table(table);
    const schema::FieldDef* f = t ? t->field(field) : nullptr;
    if (!f || f->type != schema::Text || f->size <= 0) {
        ADD_FAILURE() << "no Text field " << field.toStdString() << " in " << table.toStdString();
        return 0;
    }
    return f->size;
}

QString LongestOf(const QString& seed, int width)
{
    if (seed.isEmpty() || width <= 0) return QString();
    QString out;
    out.reserve(width + seed.size());
    while (out.size() < width) out += seed;
    // Seed "abc" with width 7 leaves the loop as "abcabcabc", and the cut gives "abcabca".
    out.truncate(width);
    return out;
}

QString LongestValue(const schema::DatabaseSchema& schema, const QString& table, const QString& field,
                     const QString& seed)
{
    return LongestOf(seed, StoredWidth(schema, table, field));
}

bool HoldsOneOf(const QString& text, const QStringList& values)
{
    const QString joined = QString(text).remove(u'\r').remove(u'\n');
    for (const QString& v : values)
        if (!v.isEmpty() && joined.contains(v)) return true;
    return false;
}

}  // namespace testsupport
