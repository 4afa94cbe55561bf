#pragma once
// The constant text of a name or word the files store (a file, folder, table or
// section name, a tag). It is written into the program as it is built, so it is whole
// before any code runs: a table or a name that another file builds while the program
// starts may read it. A QString constant is not: it is made by code at start, in an
// order between files that the link decides, so one read from another file's start-up
// code can still be empty (and the sanitizer's order check does not see a constant
// defined in a header). It reads as a QString (without a copy of its text) and
// compares with one.

#include <QString>
#include <QStringView>

#include <cstddef>

namespace kelst {

class StoredName : public QStringView {
public:
    template <std::size_t N>
    consteval StoredName(const char16_t (&text)[N]) : QStringView(text, static_cast<qsizetype>(N - 1))
    {}

    operator QString() const { return QString::fromRawData(reinterpret_cast<const QChar*>(data()), size()); }
    QString toUpper() const { return QString(*this).toUpper(); }
    QString toLower() const { return QString(*this).toLower(); }

    // As a QString compares with it (a QStringView would make both comparisons
    // candidates).
    friend bool operator==(const QString& a, StoredName b) noexcept { return QStringView(a) == QStringView(b); }
    friend bool operator==(StoredName a, StoredName b) noexcept { return QStringView(a) == QStringView(b); }
};

}  // namespace kelst
