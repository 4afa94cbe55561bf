#pragma once
// What the parts of the database layer share: the connection of one open file,
// its table catalogue, statement cache and value conversions.

#include "platform/jet/file_lock.h"
#include "platform/jet/jet.h"
#include "platform/jet/open_observer.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace jet {

struct TableInfo {
    QString name;  // stored spelling
    std::vector<Field> fields;
    std::vector<Index> indexes;
    std::vector<QString> indexSqlNames;
    QHash<QString, int> fieldByFold;
    bool linked = false;
    QString linkSchema;  // the attached file's schema name ("" for a copy)
    QString linkPath;    // canonical path of the linked file
    QString linkSource;  // the table's name in that file
    QString linkTarget;  // what the view reads: schema.table or the temporary copy
    int fieldIndex(const QString& name) const { return fieldByFold.value(FoldName(name), -1); }
};

struct Connection {
    sqlite3* db = nullptr;
    QString path;  // as opened
    QString key;   // canonical path
    bool exclusive = true;
    int transDepth = 0;
    int linkCount = 0;
    // Files attached for links, by canonical path: one attachment serves every
    // table linked from that file and goes with its last link.
    struct Attachment {
        QString schema;
        LockHandle lock = kNoLock;  // holds the file against exclusive opens while linked
    };
    QHash<QString, Attachment> attachments;
    // A file read as it stands (opened read-only and immutable): the lock that holds
    // it against exclusive opens while it is read.
    LockHandle readLock = kNoLock;
    std::vector<TableInfo> tables;
    QHash<QString, int> tableByFold;
    // Folded name -> stored spellings of every table, field and index.
    QHash<QString, QStringList> names;
    QHash<QString, sqlite3_stmt*> cache;
    // Statements of Database::Prepare still alive; finalized with the connection.
    QSet<sqlite3_stmt*> prepared;
    int catalogVersion = 0;  // changes whenever tables may have moved

    ~Connection();

    // A cached prepared statement, reset and cleared of bindings.
    sqlite3_stmt* cached(const QString& sql);
    // A fresh statement the caller finalizes.
    sqlite3_stmt* prepare(const QString& sql) const;
    void exec(const QString& sql) const;
    void clearCache();
    void loadCatalog();
    TableInfo* table(const QString& name);
    const TableInfo* table(const QString& name) const;
    int tableIndex(const QString& name) const { return tableByFold.value(FoldName(name), -1); }
    void rebuildLookups();
    void rebuildNames();
    // Attaches a file for links, or returns the schema it is attached under.
    QString attachForLink(const QString& key, const QString& shownPath);
    // Detaches the file when no linked table reads it any more.
    void detachUnusedLink(const QString& key);
};

// Finalizes a statement on scope exit.
struct StmtGuard {
    sqlite3_stmt* s = nullptr;
    bool finalize = true;
    ~StmtGuard()
    {
        if (!s)
            return;
        if (finalize)
            sqlite3_finalize(s);
        else {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
};

[[noreturn]] void raise(long number, const QString& description);
// Turns an SQLite failure into the engine's error and throws it.
// Throws a failure of the file itself (counted for FileFaultCount), the file it is of.
[[noreturn]] void raiseFileFault(long number, const QString& description, const QString& file);
[[noreturn]] void raiseSqlite(sqlite3* db, int rc, const QString& context = QString());
long mapSqliteError(sqlite3* db, int rc, QString* description);

QString quoteIdent(const QString& name);
QString sqlTypeOf(int type);
bool isTextType(int type);
bool isNumberType(int type);

void bindValue(sqlite3_stmt* s, int idx, const vb::Variant& v);
// Binds the caller's values to the statement's marks; 3061 when the counts differ.
void bindParams(sqlite3_stmt* s, const std::vector<vb::Variant>& params);
// A column as a value of the given field type (0: by the stored value).
vb::Variant columnValue(sqlite3_stmt* s, int col, int type);
// A value made fit for a field, or the engine's error.
vb::Variant coerce(const Field& f, const vb::Variant& v);

// The old dialect turned into SQLite text. Names are rewritten to their stored
// spelling through the connection's catalogue.
QString translateSql(const Connection& c, const QString& sql);

// A simple single-table SELECT: the table and the alias naming it, and where a
// row-id column can be put (after SELECT). Empty table when not simple.
struct SimpleSelect {
    QString table;
    QString alias;
    int insertPos = -1;
};
SimpleSelect simpleSelect(const Connection& c, const QString& translated);

// Registers the JAPANESE collation and the dialect's functions on a connection.
void registerExtensions(sqlite3* db);

// The connection this program holds on a file, by canonical path; null when none.
std::shared_ptr<Connection> findOpen(const QString& key);
// The key open connections are registered by: the canonical path of a file.
QString canonicalKey(const QString& path);
// The file layer to open a database file with: nullptr (the system's own) unless a
// test set file conditions (open_observer.h).
const char* fileLayerName();
// The condition a test set for the database file at an absolute path (AsIs without one).
FileCondition conditionOfFile(const QString& path);
// Refuses (3343) a file that does not begin as an SQLite file.
void requireDatabaseHeader(const QString& p, const QString& shown);

// The engine's type code for a column's declared SQLite type, where the catalogue
// has none.
int typeFromDecl(const QString& decl);
// Separates the field names of an index in kelst_indexes.
inline const QChar kFieldSep(0x1f);

}  // namespace jet
