#pragma once
// 主テーブル of a database file kept open on its IDX1 while a report prints, so that
// every look-up of a site is an index seek. Failures read as "not found" and Null:
// a report goes on with what it has.

#include "platform/jet/jet.h"
#include "platform/vb/variant.h"

#include <QString>

#include <memory>
#include <vector>

namespace kl_print {

struct KeyedTable {
    jet::DatabasePtr db;
    std::unique_ptr<jet::Recordset> rs;

    // Opens the file (a failure is shown by the fatal-error box) and its table.
    void open(const QString& path);
    bool isOpen() const { return rs != nullptr; }
    bool seek(const std::vector<vb::Variant>& key);
    // The field of the current row; Null when it cannot be read.
    vb::Variant value(const QString& field) const;
    void close();
};

}  // namespace kl_print
