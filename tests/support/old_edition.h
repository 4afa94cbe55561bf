#pragma once
// Database files of the earlier edition as the reader of old Windows files hands
// them over: built from the system's layouts, with fields left out or added, and
// rows. A test puts them behind the conversion's reader, since no writer of such
// files exists here.

#include "data/jet_conversion.h"
#include "data/schema.h"
#include "platform/jetread/jetread.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace oldedition {

// The table of a layout as the earlier edition stored it: the fields of `leftOut`
// are missing, `added` are appended as Text(50) columns.
inline jetread::Table tableOf(const schema::TableDef& layout, const QStringList& leftOut = {},
                              const QStringList& added = {})
{
    jetread::Table t;
    t.name = layout.name;
    for (const schema::FieldDef& f : layout.fields) {
        if (leftOut.contains(f.name)) continue;
        t.columns.push_back({f.name, f.type, f.type == schema::Text ? f.size : 0});
    }
    for (const QString& a : added) t.columns.push_back({a, 10, 50});
    for (const schema::IndexDef& ix : layout.indexes) t.indexes.push_back({ix.name, ix.primary, ix.unique, ix.fields});
    return t;
}

// Adds a row: values by column name, every other column Null.
inline void addRow(jetread::Table& t, const std::map<QString, vb::Variant>& values)
{
    std::vector<vb::Variant> row(t.columns.size(), vb::Variant::null());
    for (const auto& [name, v] : values) {
        const int i = t.columnIndex(name);
        if (i >= 0) row[static_cast<size_t>(i)] = v;
    }
    t.rows.push_back(std::move(row));
}

// A file that carries the old engine's signature, standing for an old file whose
// content a FakeReader hands over.
inline bool writeMarker(const QString& path)
{
    QByteArray head(4, '\0');
    head += "Standard Jet DB";
    head += QByteArray(2048 - head.size(), '\0');
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size();
}

// Old files by path (a marker file stands at each path on disk); every other path
// goes to the real reader.
class FakeReader {
public:
    FakeReader()
    {
        kelst::jetconv::SetReader([this](const QString& path, jetread::Database& out) {
            for (auto it = files_.begin(); it != files_.end(); ++it)
                if (it.key().compare(path, Qt::CaseInsensitive) == 0) {
                    out = it.value();
                    return jetread::Result{};
                }
            return jetread::ReadDatabase(path, out);
        });
    }
    ~FakeReader() { kelst::jetconv::SetReader({}); }
    FakeReader(const FakeReader&) = delete;
    FakeReader& operator=(const FakeReader&) = delete;

    void put(const QString& path, jetread::Database db) { files_[path] = std::move(db); }

private:
    QMap<QString, jetread::Database> files_;
};

}  // namespace oldedition
