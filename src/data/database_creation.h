#pragma once
// What every creator of a database file shares: the file made in the Japanese
// locale without a password, tables whose fields keep their listed order (Text and
// Memo allowing zero-length values, listed Double fields defaulting to "0"), index
// IDX1 marked primary and IDX2 plain, the site-key block, the close and the stamp.

#include "jet/jet.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kelst {

struct FieldSpec {
    QString name;
    int type = jet::dbDouble;
    int size = 0;              // Text only (255 when 0)
    bool defaultZero = false;  // default value "0"
};

struct TableSpec {
    QString name;
    std::vector<FieldSpec> fields;
    QStringList idx1;  // key order; empty: no index
    QStringList idx2;  // empty: none
};

// The five key fields of every per-site table, in their order.
std::vector<FieldSpec> SiteKeyFields();
QStringList SiteKeyNames();

// Creates the file with its tables and indexes, stores the database in the slot,
// closes it (the slot then holds a closed database) and, when versionKey is not
// empty, records the schema stamp for dataFileNumber. An existing file, a missing
// folder or any engine error raises to the caller: nothing is stamped then.
void CreateDatabaseFile(int& dataFileNumber, const QString& path, jet::DatabasePtr& slot,
                        const std::vector<TableSpec>& tables, const QString& versionKey);

}  // namespace kelst
