#pragma once
// Reading database files of the old Windows engine (Jet 3 and Jet 4 .MDB files):
// table definitions, indexes and rows. The reading runs in a child process
// (kelst-jetread, over mdbtools' libmdb), so a malformed file that upsets the
// library is reported here as a failure and the program goes on.

#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace jetread {

struct Column {
    QString name;
    int type = 10;  // the engine's type code (jet::DataType)
    int size = 0;   // Text: characters; 0 for the other types
};

struct Index {
    QString name;
    bool primary = false;
    bool unique = false;
    QStringList fields;  // key order
};

struct Table {
    QString name;
    std::vector<Column> columns;
    std::vector<Index> indexes;
    // One value per column: Null, Long (whole-number kinds), Double (single,
    // double, currency), Date, String, Boolean (-1/0 as Integer).
    std::vector<std::vector<vb::Variant>> rows;

    // Position of the column of that name (ASCII case ignored); -1 when missing.
    int columnIndex(const QString& columnName) const;
};

struct Database {
    int engineVersion = 0;  // 3 or 4
    std::vector<Table> tables;

    const Table* table(const QString& tableName) const;
};

struct Result {
    bool ok = true;
    QString report;  // for the user; empty on success
};

// Reads the named tables (every user table when none is named).
Result ReadDatabase(const QString& path, Database& out, const QStringList& tables = {});

// The names of the user tables.
Result ListTables(const QString& path, QStringList& names);

// The reader program: $KELST_JETREAD when set, otherwise kelst-jetread beside the
// running program, otherwise the one of the build tree.
QString ToolPath();
// A read is stopped and the file reported as damaged when the reader takes longer
// than a few seconds and one more a megabyte of the file (TimeLimitFor, in
// milliseconds), grows beyond a quarter of a gigabyte and eight times the file, or
// writes far more than the file holds.
int TimeLimitFor(qint64 fileSize);
// Tests: another program in its place ("" returns to the default), and the time
// one read may take and the reader's address space (0: scaled to the file).
void SetToolPath(const QString& path);
void SetTimeLimit(int milliseconds);
void SetMemoryLimit(qint64 bytes);

}  // namespace jetread
