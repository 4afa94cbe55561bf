// Opening, creating and compacting database files; table definitions, action
// queries and transactions. Beside this file: connection.cpp (statements and the
// catalogue of one open file), linked_tables.cpp, errors.cpp (SQLite's failures as
// the engine's error numbers), file_conditions.cpp (files made read-only or full
// for tests), binding.cpp (values in and out), sql.cpp (the old
// dialect), recordset.cpp and extensions.cpp (collation and functions).
//
// database_notes: what the layer keeps true.
//
// - One connection per file in this program. Open connections are registered by
//   the file's canonical path; a second OpenDatabase of a file held here shares the
//   connection (a Database is a handle on it), whatever its exclusive flag says.
//   The connection closes with its last handle, which first rolls back a
//   transaction left open; recordsets hold the connection weakly and close with it.
// - Locking. An exclusive open sets locking_mode=EXCLUSIVE, WAL and
//   synchronous=NORMAL and takes the lock at once (BEGIN EXCLUSIVE; COMMIT), with a
//   busy timeout of 0: another program meets 3045 at once instead of waiting. A
//   read-only open, and an open of a file the system will not let us write, or of
//   one in a folder that takes no new file (FolderRefusesWriting: the journal
//   cannot be made beside it; it is read, and a write names it read-only), reads a
//   file whole in itself as it
//   stands (immutable), held by a read lock of its own as a linked file is, so
//   that a file only read is left with no log or index beside it. No file held here is read through a
//   second descriptor (HasForeignSignature, links): POSIX locks belong to the
//   process and would go with the first descriptor closed.
// - Linked tables are this connection's own temporary views. A file not held here
//   is attached read-only and immutable and kept against exclusive opens by a read
//   lock of its own descriptor on SQLite's shared-lock range; a file held here is
//   copied through its connection into a temporary table, keeping its lock.
// - The catalogue tables kelst_fields (tbl, ord, name, type, size, zero_len,
//   required, dflt) and kelst_indexes (tbl, ord, name, sqlname, is_primary,
//   is_unique, fields joined by U+001F) hold what SQLite's column types cannot: the
//   engine's type codes, sizes, zero-length and required flags, defaults and the
//   index names (the SQLite index is kelst_<table>_<index>). They are written in
//   the same savepoint as the definition they describe, so a failed change leaves
//   both as they were, and are never listed as tables. A file without them is
//   read with types guessed from the declared column types.
// - What SQLite does not check is checked by named constraints (kelst_len_,
//   kelst_zls_, kelst_num_, kelst_rng_) that errors.cpp turns into FieldTooSmall,
//   ZeroLength, TypeConversion and Overflow; values are made fit by coerce()
//   before they are bound.
// - Names of tables, fields and indexes are found through FoldName; the stored
//   spelling is kept. Nested BeginTrans are savepoints; a rollback reloads the
//   catalogue, as definitions may have gone with the rows. The statement cache is
//   cleared before every change of definitions, attachment or rollback.

#include "platform/outside_headers.h"

#include "platform/jet/jet_internal.h"
#include "platform/jet/open_observer.h"

#include "platform/fs/files.h"
#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>

namespace jet {

namespace {

// Our own catalogue inside each file: the engine's type codes, sizes and flags that
// SQLite column types cannot hold, and the index definitions under their names.
const char* kCatalogSql =
    "CREATE TABLE IF NOT EXISTS kelst_fields(tbl TEXT NOT NULL, ord INTEGER NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, size INTEGER NOT NULL, zero_len INTEGER NOT NULL, required INTEGER NOT NULL,"
    " dflt TEXT);"
    "CREATE TABLE IF NOT EXISTS kelst_indexes(tbl TEXT NOT NULL, ord INTEGER NOT NULL, name TEXT NOT NULL,"
    " sqlname TEXT NOT NULL, is_primary INTEGER NOT NULL, is_unique INTEGER NOT NULL, fields TEXT NOT NULL);";

// Open connections of this program by canonical path.
std::map<QString, std::weak_ptr<Connection>>& registry()
{
    static std::map<QString, std::weak_ptr<Connection>> r;
    return r;
}

void applyPragmas(Connection& c, bool exclusive)
{
    sqlite3_busy_timeout(c.db, 0);
    registerExtensions(c.db);
    if (exclusive)
        c.exec("PRAGMA locking_mode=EXCLUSIVE");
    c.exec("PRAGMA journal_mode=WAL");
    c.exec("PRAGMA synchronous=NORMAL");
    if (exclusive) {
        // Takes the lock now, so that another program is shut out from here on.
        c.exec("BEGIN EXCLUSIVE");
        c.exec("COMMIT");
    }
}

QString defaultLiteral(const Field& f)
{
    QString d = f.DefaultValue.trimmed();
    if (d.isEmpty())
        return QString();
    if (d.size() >= 2 && (d.startsWith('"') || d.startsWith('\'')) && d.endsWith(d[0]))
        d = d.mid(1, d.size() - 2);
    if (isTextType(f.Type))
        return "'" + QString(d).replace("'", "''") + "'";
    if (d.compare("True", Qt::CaseInsensitive) == 0)
        return "-1";
    if (d.compare("False", Qt::CaseInsensitive) == 0)
        return "0";
    bool ok = false;
    double v = d.toDouble(&ok);
    if (!ok)
        raise(err::TypeConversion,
              QStringLiteral("既定値 '%1' はフィールド '%2' の型に合いません。").arg(f.DefaultValue, f.Name));
    return QString::number(v, 'g', 17);
}

QString columnSql(const Field& f, int ord, bool forAlter)
{
    const QString n = quoteIdent(f.Name);
    QString s = n + " " + sqlTypeOf(f.Type);
    if (isTextType(f.Type))
        s += " COLLATE JAPANESE";
    const QString dl = defaultLiteral(f);
    if (f.Required && (!forAlter || !dl.isEmpty()))
        s += " NOT NULL";
    if (!dl.isEmpty())
        s += " DEFAULT " + dl;
    const QString tag = QString::number(ord);
    if (f.Type == dbText)
        s += QStringLiteral(" CONSTRAINT kelst_len_%1 CHECK(length(%2) <= %3)")
                 .arg(tag, n)
                 .arg(f.Size > 0 ? f.Size : 255);
    if (isTextType(f.Type) && !f.AllowZeroLength)
        s += QStringLiteral(" CONSTRAINT kelst_zls_%1 CHECK(length(%2) > 0)").arg(tag, n);
    if (isNumberType(f.Type) || f.Type == dbBoolean || f.Type == dbDate)
        // Written out: an IN list here costs SQLite several times the whole insert.
        s += QStringLiteral(
                 " CONSTRAINT kelst_num_%1 CHECK(typeof(%2) = 'real' OR typeof(%2) = 'integer' OR %2 IS NULL)")
                 .arg(tag, n);
    if (f.Type == dbInteger)
        s += QStringLiteral(" CONSTRAINT kelst_rng_%1 CHECK(%2 BETWEEN -32768 AND 32767)").arg(tag, n);
    if (f.Type == dbLong)
        s += QStringLiteral(" CONSTRAINT kelst_rng_%1 CHECK(%2 BETWEEN -2147483648 AND 2147483647)").arg(tag, n);
    if (f.Type == dbByte)
        s += QStringLiteral(" CONSTRAINT kelst_rng_%1 CHECK(%2 BETWEEN 0 AND 255)").arg(tag, n);
    return s;
}

void checkFieldDef(const Field& f)
{
    if (f.Name.trimmed().isEmpty())
        raise(3264, QStringLiteral("フィールドの名前がありません。"));
    switch (f.Type) {
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDate:
    case dbText:
    case dbLongBinary:
    case dbMemo:
    case dbVarBinary:
    case dbNumeric:
    case dbDecimal:
    case dbFloat: break;
    default: raise(3259, QStringLiteral("フィールド '%1' のデータ型 %2 は使えません。").arg(f.Name).arg(f.Type));
    }
    if (f.Type == dbText && (f.Size < 0 || f.Size > 255))
        raise(3259, QStringLiteral("テキスト型フィールド '%1' のサイズ %2 は使えません。").arg(f.Name).arg(f.Size));
    defaultLiteral(f);
}

}  // namespace

// ---------------------------------------------------------------- files

std::shared_ptr<Connection> findOpen(const QString& key)
{
    auto& r = registry();
    auto it = r.find(key);
    if (it == r.end())
        return nullptr;
    auto c = it->second.lock();
    if (!c)
        r.erase(it);
    return c;
}

QString canonicalKey(const QString& path)
{
    QFileInfo fi(path);
    QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

bool HasForeignSignature(const QString& path)
{
    // A file this program holds is ours; reading it through another descriptor
    // would also drop the lock SQLite holds on it (locks belong to the process
    // and go with the first descriptor closed).
    if (findOpen(canonicalKey(fs::resolve(path))))
        return false;
    QFile f(fs::resolve(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

// Only files that begin as SQLite files are handed to SQLite, which would take an
// empty file for an empty database and write into it.
void requireDatabaseHeader(const QString& p, const QString& shown)
{
    QFile f(p);
    QByteArray head;
    if (f.open(QIODevice::ReadOnly))
        head = f.read(16);
    if (head != QByteArray("SQLite format 3\0", 16))
        raiseFileFault(err::UnrecognizedFormat, QStringLiteral("'%1': データベースの形式を認識できません。").arg(shown),
                       shown);
}

bool IsOpenHere(const QString& path)
{
    const QString p = fs::resolve(path);
    return QFileInfo::exists(p) && findOpen(canonicalKey(p)) != nullptr;
}

bool RemoveDatabaseFile(const QString& path)
{
    const QString p = fs::resolve(path);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(p + QLatin1String(suffix));
    const bool gone = !QFileInfo::exists(p) || QFile::remove(p);
    // A work file written down as a temporary one: its name has served.
    if (gone)
        fs::removeWrittenDown(p);
    return gone;
}

bool RenameDatabaseFile(const QString& from, const QString& to)
{
    const QString f = fs::resolve(from);
    const QString t = fs::resolve(to);
    if (!QFileInfo::exists(f) || QFileInfo::exists(t) || !fs::rename(f, t))
        return false;
    QFile::remove(f + QStringLiteral("-shm"));
    if (QFileInfo::exists(f + QStringLiteral("-wal"))) {
        QFile::remove(t + QStringLiteral("-wal"));
        fs::rename(f + QStringLiteral("-wal"), t + QStringLiteral("-wal"));
    }
    return true;
}

namespace {

// Whether everything of the file stands in the file itself: no log with pages in it
// and no journal of a write cut off beside it.
bool wholeInItself(const QString& p)
{
    const QFileInfo log(p + QStringLiteral("-wal"));
    return (!log.exists() || log.size() == 0) && !QFileInfo::exists(p + QStringLiteral("-journal"));
}

// A connection that only reads a file in log mode makes the log and its index beside
// the file as it reads, and cannot take them away at its close (that needs a write
// lock, which a reader never gets): a file the program only read would keep an empty
// log and an index beside it. A file whole in itself is therefore read as it stands:
// read-only and immutable, with no lock of SQLite's and nothing made beside it, and
// held against exclusive opens by a read lock of its own, as a linked file is. A file
// with a log that holds pages (another program writing, a write cut off) is read the
// engine's own way, which reads the log; so is one another program holds exclusively.
void readAsItStands(Connection& c, const QString& p)
{
    if (!wholeInItself(p))
        return;
    LockHandle lock = kNoLock;
    if (lockSharedRange(c.key, kSharedFirst, kSharedSize, lock) != LockResult::Locked)
        return;
    const QByteArray uri =
        (QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded) + "?mode=ro&immutable=1")
            .toUtf8();
    sqlite3* standing = nullptr;
    const int rc = sqlite3_open_v2(uri.constData(), &standing,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, fileLayerName());
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(standing);
        releaseLock(lock);
        return;
    }
    sqlite3_extended_result_codes(standing, 1);
    sqlite3_close_v2(c.db);
    c.db = standing;
    c.readLock = lock;
}

}  // namespace

bool TakeInLog(const QString& path)
{
    // The engine keeps the log beside the file a link names.
    const QString p = QFileInfo(fs::resolve(path)).canonicalFilePath();
    if (p.isEmpty() || wholeInItself(p))
        return true;
    try {
        if (const std::shared_ptr<Connection> held = findOpen(canonicalKey(p))) {
            if (sqlite3_db_readonly(held->db, "main") != 0)
                return false;
            int frames = 0, done = 0;
            if (sqlite3_wal_checkpoint_v2(held->db, "main", SQLITE_CHECKPOINT_TRUNCATE, &frames, &done) != SQLITE_OK)
                return false;
            return wholeInItself(p);
        }
        DatabasePtr db = OpenDatabase(p);
        const bool writing = sqlite3_db_readonly(db->connection()->db, "main") == 0;
        db->Close();
        db.reset();
        return writing && wholeInItself(p);
    } catch (const vb::Error&) {
        return false;
    }
}

namespace {

std::function<void(const QString&)>& openObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}
}  // namespace

void SetOpenObserver(std::function<void(const QString& path)> observer)
{
    openObserver() = std::move(observer);
}

namespace {

QSet<QString>& heldFolders()
{
    static QSet<QString> held;
    return held;
}

}  // namespace

void HoldReadOnly(const QString& folder, bool hold)
{
    const QString key = QDir::cleanPath(QFileInfo(fs::resolve(folder)).absoluteFilePath());
    if (hold)
        heldFolders().insert(key);
    else
        heldFolders().remove(key);
}

bool HeldReadOnly(const QString& path)
{
    return !heldFolders().isEmpty() &&
           heldFolders().contains(QDir::cleanPath(QFileInfo(fs::resolve(path)).absolutePath()));
}

bool FolderRefusesWriting(const QString& path)
{
    const QFileInfo file(fs::resolve(path));
    if (conditionOfFile(file.absoluteFilePath()) == FileCondition::ReadOnlyMedium)
        return true;
    // The folder's own answer for this user: its permission, or the medium's.
    return !QFileInfo(file.absolutePath()).isWritable();
}

DatabasePtr OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect)
{
    if (openObserver())
        openObserver()(path);
    const QString p = fs::resolve(path);
    QFileInfo fi(p);
    if (!fi.exists() || !fi.isFile())
        raise(err::FileNotFound, QStringLiteral("ファイル '%1' が見つかりませんでした。").arg(path));
    const QString key = canonicalKey(p);
    if (auto c = findOpen(key))
        return DatabasePtr(new Database(c));
    if (HasForeignSignature(p))
        raise(err::ForeignFormat,
              QStringLiteral(
                  "'%1' は旧形式のデータベースファイルです。このままでは開けません。変換してから使用してください。")
                  .arg(path));
    requireDatabaseHeader(p, path);

    auto c = std::make_shared<Connection>();
    c->path = path;
    c->key = key;
    c->exclusive = exclusive;
    // Absolute, so that the name is never taken for a URI (links attach by URI).
    const QByteArray u = QFileInfo(p).absoluteFilePath().toUtf8();
    // A file in a folder that takes no new file is written with a journal beside it
    // that cannot be made: it is only read, as a file the system will not let us write.
    const bool reading = readOnly || FolderRefusesWriting(p) || HeldReadOnly(p);
    int flags = (reading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(u.constData(), &c->db, flags, fileLayerName());
    if (rc != SQLITE_OK)
        raiseSqlite(c->db, rc, path);
    sqlite3_extended_result_codes(c->db, 1);
    // A file the system lets us read but not write (its write permission taken away,
    // made immutable, on a read-only medium, in a folder that takes nothing new)
    // opens for reading: it is read as any other, and what would write into it fails
    // naming it read-only. Neither the log mode nor the lock can be set on it, so it
    // is opened as a read-only open is.
    if (reading || sqlite3_db_readonly(c->db, "main") == 1) {
        readAsItStands(*c, p);
        sqlite3_busy_timeout(c->db, 0);
        registerExtensions(c->db);
    } else {
        applyPragmas(*c, exclusive);
    }
    c->loadCatalog();
    registry()[key] = c;
    return DatabasePtr(new Database(c));
}

DatabasePtr CreateDatabase(const QString& path, const QString& locale)
{
    const QString p = fs::resolve(path);
    if (QFileInfo::exists(p))
        raise(err::DatabaseExists, QStringLiteral("データベース '%1' は既に存在します。").arg(path));
    if (!QFileInfo(p).absoluteDir().exists())
        raise(3044, QStringLiteral("'%1' は正しいパスではありません。").arg(QFileInfo(p).absolutePath()));
    auto c = std::make_shared<Connection>();
    c->path = path;
    const QByteArray u = QFileInfo(p).absoluteFilePath().toUtf8();
    int rc = sqlite3_open_v2(u.constData(), &c->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                             fileLayerName());
    if (rc != SQLITE_OK) {
        QFile::remove(p);
        raiseSqlite(c->db, rc, path);
    }
    sqlite3_extended_result_codes(c->db, 1);
    try {
        applyPragmas(*c, true);
        c->exec(kCatalogSql);
    } catch (...) {
        c.reset();
        QFile::remove(p);
        throw;
    }
    c->key = canonicalKey(p);
    c->loadCatalog();
    registry()[c->key] = c;
    return DatabasePtr(new Database(c));
}

void CompactDatabase(const QString& src, const QString& dst)
{
    const QString s = fs::resolve(src);
    const QString d = fs::resolve(dst);
    if (!QFileInfo::exists(s))
        raise(err::FileNotFound, QStringLiteral("ファイル '%1' が見つかりませんでした。").arg(src));
    if (QFileInfo::exists(d))
        raise(err::DatabaseExists, QStringLiteral("データベース '%1' は既に存在します。").arg(dst));
    if (findOpen(canonicalKey(s)))
        raise(3356, QStringLiteral("'%1' は使用中のため最適化できません。").arg(src));
    if (HasForeignSignature(s))
        raise(err::ForeignFormat,
              QStringLiteral(
                  "'%1' は旧形式のデータベースファイルです。このままでは開けません。変換してから使用してください。")
                  .arg(src));
    requireDatabaseHeader(s, src);
    {
        Connection c;
        c.path = src;
        const QByteArray u = s.toUtf8();
        int rc = sqlite3_open_v2(u.constData(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, fileLayerName());
        if (rc != SQLITE_OK)
            raiseSqlite(c.db, rc, src);
        sqlite3_extended_result_codes(c.db, 1);
        try {
            applyPragmas(c, true);
            StmtGuard g{c.prepare("VACUUM INTO ?1")};
            bindValue(g.s, 1, d);
            rc = sqlite3_step(g.s);
            if (rc != SQLITE_DONE)
                raiseSqlite(c.db, sqlite3_extended_errcode(c.db), src);
        } catch (...) {
            QFile::remove(d);
            throw;
        }
    }
    // The copy gets the same settings as any file of ours.
    try {
        Connection c;
        const QByteArray u = d.toUtf8();
        int rc = sqlite3_open_v2(u.constData(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, fileLayerName());
        if (rc != SQLITE_OK)
            raiseSqlite(c.db, rc, dst);
        applyPragmas(c, true);
    } catch (...) {
        QFile::remove(d);
        throw;
    }
}

// ---------------------------------------------------------------- database

Database::Database(std::shared_ptr<Connection> c) : conn_(std::move(c)) {}

Database::~Database()
{
    Close();
}

Connection& Database::conn() const
{
    if (!conn_)
        raise(err::ObjectClosed, QStringLiteral("オブジェクトは閉じられています。"));
    return *conn_;
}

QString Database::Name() const
{
    return conn_ ? conn_->path : QString();
}

void Database::Close()
{
    if (!conn_)
        return;
    if (conn_.use_count() == 1) {
        // The last handle: an open transaction is undone, as the engine does.
        while (conn_->transDepth > 0) {
            try {
                Rollback();
            } catch (...) {
                conn_->transDepth = 0;
            }
        }
    }
    conn_.reset();
}

QString Database::TranslateSql(const QString& sql) const
{
    return translateSql(conn(), sql);
}

void Database::Execute(const QString& sql, int options)
{
    Execute(sql, std::vector<vb::Variant>{}, options);
}

namespace {

// The SQLite text of an action query: without dbFailOnError refused rows are
// skipped; everything else still raises.
QString actionSql(const Connection& c, const QString& sql, int options)
{
    QString t = translateSql(c, sql);
    const QString head = t.trimmed().section(' ', 0, 0).toUpper();
    if (!(options & dbFailOnError)) {
        if (head == "INSERT")
            t = t.trimmed().replace(0, 6, "INSERT OR IGNORE");
        else if (head == "UPDATE")
            t = t.trimmed().replace(0, 6, "UPDATE OR IGNORE");
    }
    return t;
}

// Runs a bound statement to its end; the number of rows changed.
long runAction(Connection& c, sqlite3_stmt* s)
{
    int rc = sqlite3_step(s);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(s);
    if (rc != SQLITE_DONE)
        raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
    return sqlite3_changes(c.db);
}

}  // namespace

void Database::Execute(const QString& sql, const std::vector<vb::Variant>& params, int options)
{
    Connection& c = conn();
    // One statement is atomic in SQLite: with dbFailOnError a refused row undoes it.
    StmtGuard g{c.prepare(actionSql(c, sql, options))};
    bindParams(g.s, params);
    affected_ = runAction(c, g.s);
}

std::unique_ptr<Statement> Database::Prepare(const QString& sql, int options)
{
    Connection& c = conn();
    sqlite3_stmt* s = c.prepare(actionSql(c, sql, options));
    c.prepared.insert(s);
    return std::unique_ptr<Statement>(new Statement(conn_, s));
}

Statement::Statement(std::shared_ptr<Connection> c, void* stmt) : conn_(std::move(c)), stmt_(stmt) {}

Statement::~Statement()
{
    // A closed connection has finalized it already.
    if (auto c = conn_.lock()) {
        c->prepared.remove(static_cast<sqlite3_stmt*>(stmt_));
        sqlite3_finalize(static_cast<sqlite3_stmt*>(stmt_));
    }
}

void Statement::Execute(const std::vector<vb::Variant>& params)
{
    const auto c = conn_.lock();
    if (!c)
        raise(err::ObjectClosed, QStringLiteral("オブジェクトは閉じられています。"));
    auto* s = static_cast<sqlite3_stmt*>(stmt_);
    // Reset and cleared on the way out, whatever happens, for the next row.
    StmtGuard g{s, false};
    bindParams(s, params);
    affected_ = runAction(*c, s);
}

QStringList Database::TableNames() const
{
    QStringList l;
    for (const auto& t : conn().tables)
        l << t.name;
    return l;
}

bool Database::HasTable(const QString& name) const
{
    return conn().table(name) != nullptr;
}

TableDef Database::GetTableDef(const QString& name) const
{
    const TableInfo* t = conn().table(name);
    if (!t)
        raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(name));
    return TableDef{t->name, t->fields, t->indexes};
}

namespace {

void checkIndexDef(const TableInfo& t, const Index& ix)
{
    if (ix.Name.trimmed().isEmpty())
        raise(3264, QStringLiteral("インデックスの名前がありません。"));
    if (ix.Fields.isEmpty())
        raise(3264, QStringLiteral("インデックス '%1' にフィールドがありません。").arg(ix.Name));
    for (const auto& o : t.indexes)
        if (FoldName(o.Name) == FoldName(ix.Name))
            raise(3284, QStringLiteral("インデックス '%1' は既に存在します。").arg(ix.Name));
    if (ix.Primary)
        for (const auto& o : t.indexes)
            if (o.Primary)
                raise(3283, QStringLiteral("主キーは既に存在します。"));
    for (const QString& f : ix.Fields)
        if (t.fieldIndex(f) < 0)
            raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(f));
}

void createIndex(Connection& c, TableInfo& t, Index ix)
{
    QStringList cols;
    for (QString& f : ix.Fields) {
        f = t.fields[size_t(t.fieldIndex(f))].Name;
        cols << quoteIdent(f);
    }
    const QString sqlName = QStringLiteral("kelst_%1_%2").arg(t.name, ix.Name);
    const bool unique = ix.Primary || ix.Unique;
    c.exec(QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
               .arg(unique ? "UNIQUE " : "", quoteIdent(sqlName), quoteIdent(t.name), cols.join(',')));
    StmtGuard g{
        c.prepare("INSERT INTO kelst_indexes(tbl, ord, name, sqlname, is_primary, is_unique, fields)"
                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")};
    bindValue(g.s, 1, t.name);
    bindValue(g.s, 2, std::int32_t(t.indexes.size()));
    bindValue(g.s, 3, ix.Name);
    bindValue(g.s, 4, sqlName);
    bindValue(g.s, 5, std::int32_t(ix.Primary));
    bindValue(g.s, 6, std::int32_t(unique));
    bindValue(g.s, 7, ix.Fields.join(kFieldSep));
    if (sqlite3_step(g.s) != SQLITE_DONE)
        raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
    t.indexes.push_back(ix);
    t.indexSqlNames.push_back(sqlName);
}

void recordField(Connection& c, const QString& table, int ord, const Field& f)
{
    StmtGuard g{
        c.prepare("INSERT INTO kelst_fields(tbl, ord, name, type, size, zero_len, required, dflt)"
                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")};
    bindValue(g.s, 1, table);
    bindValue(g.s, 2, std::int32_t(ord));
    bindValue(g.s, 3, f.Name);
    bindValue(g.s, 4, std::int32_t(f.Type));
    bindValue(g.s, 5, std::int32_t(f.Type == dbText && f.Size == 0 ? 255 : f.Size));
    bindValue(g.s, 6, std::int32_t(f.AllowZeroLength));
    bindValue(g.s, 7, std::int32_t(f.Required));
    bindValue(g.s, 8, f.DefaultValue);
    if (sqlite3_step(g.s) != SQLITE_DONE)
        raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
}

// Runs a definition change in one transaction of its own (or a savepoint).
template <class F>
void definitionChange(Connection& c, F&& body)
{
    c.clearCache();
    c.exec("SAVEPOINT kelst_ddl");
    try {
        body();
        c.exec("RELEASE kelst_ddl");
    } catch (...) {
        try {
            c.exec("ROLLBACK TO kelst_ddl");
            c.exec("RELEASE kelst_ddl");
        } catch (...) {
        }
        c.loadCatalog();
        throw;
    }
    c.rebuildNames();
}

void ensureCatalog(Connection& c)
{
    c.exec(kCatalogSql);
}

}  // namespace

void Database::CreateTable(const TableDef& def)
{
    Connection& c = conn();
    if (def.Name.trimmed().isEmpty())
        raise(3125, QStringLiteral("テーブル名が正しくありません。"));
    if (c.table(def.Name))
        raise(err::TableExists, QStringLiteral("テーブル '%1' は既に存在します。").arg(def.Name));
    if (def.Fields.empty())
        raise(3264, QStringLiteral("テーブル '%1' にフィールドがありません。").arg(def.Name));
    QSet<QString> seen;
    for (const Field& f : def.Fields) {
        checkFieldDef(f);
        if (seen.contains(FoldName(f.Name)))
            raise(err::DuplicateName, QStringLiteral("フィールド '%1' を複数回定義することはできません。").arg(f.Name));
        seen.insert(FoldName(f.Name));
    }
    definitionChange(c, [&] {
        ensureCatalog(c);
        QStringList cols;
        for (size_t i = 0; i < def.Fields.size(); ++i)
            cols << columnSql(def.Fields[i], int(i), false);
        c.exec(QStringLiteral("CREATE TABLE %1(%2)").arg(quoteIdent(def.Name), cols.join(", ")));
        TableInfo t;
        t.name = def.Name;
        for (size_t i = 0; i < def.Fields.size(); ++i) {
            Field f = def.Fields[i];
            if (f.Type == dbText && f.Size == 0)
                f.Size = 255;
            recordField(c, def.Name, int(i), f);
            t.fields.push_back(f);
            t.fieldByFold.insert(FoldName(f.Name), int(i));
        }
        for (const Index& ix : def.Indexes) {
            checkIndexDef(t, ix);
            createIndex(c, t, ix);
        }
        // Linked tables stay last.
        auto pos = std::find_if(c.tables.begin(), c.tables.end(), [](const TableInfo& x) { return x.linked; });
        c.tables.insert(pos, std::move(t));
    });
}

void Database::AppendField(const QString& table, const Field& field)
{
    Connection& c = conn();
    TableInfo* t = c.table(table);
    if (!t || t->linked)
        raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(table));
    checkFieldDef(field);
    if (t->fieldIndex(field.Name) >= 0)
        raise(err::DuplicateName, QStringLiteral("フィールド '%1' を複数回定義することはできません。").arg(field.Name));
    const QString tname = t->name;
    definitionChange(c, [&] {
        ensureCatalog(c);
        TableInfo* tt = c.table(tname);
        const int ord = int(tt->fields.size());
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(tname), columnSql(field, ord, true)));
        Field f = field;
        if (f.Type == dbText && f.Size == 0)
            f.Size = 255;
        recordField(c, tname, ord, f);
        tt->fields.push_back(f);
        tt->fieldByFold.insert(FoldName(f.Name), ord);
    });
}

void Database::AppendIndex(const QString& table, const Index& index)
{
    Connection& c = conn();
    TableInfo* t = c.table(table);
    if (!t || t->linked)
        raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(table));
    checkIndexDef(*t, index);
    const QString tname = t->name;
    definitionChange(c, [&] {
        ensureCatalog(c);
        createIndex(c, *c.table(tname), index);
    });
}

void Database::DeleteTable(const QString& name)
{
    Connection& c = conn();
    TableInfo* t = c.table(name);
    if (!t)
        raise(err::ItemNotFound, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(name));
    const QString tname = t->name;
    const bool linked = t->linked;
    const QString schema = t->linkSchema;
    const QString linkPath = t->linkPath;
    if (linked) {
        // The link is this connection's own: no transaction of the file is involved.
        const QString target = t->linkTarget;
        c.clearCache();
        c.exec("DROP VIEW temp." + quoteIdent(tname));
        c.tables.erase(c.tables.begin() + c.tableIndex(tname));
        if (schema.isEmpty()) {
            bool shared = false;
            for (const TableInfo& o : c.tables)
                shared = shared || (o.linked && o.linkTarget == target);
            if (!shared)
                c.exec("DROP TABLE " + target);
        } else {
            c.detachUnusedLink(linkPath);
        }
        c.rebuildNames();
        return;
    }
    definitionChange(c, [&] {
        {
            c.exec("DROP TABLE " + quoteIdent(tname));
            StmtGuard g1{c.prepare("DELETE FROM kelst_fields WHERE tbl = ?1")};
            bindValue(g1.s, 1, tname);
            sqlite3_step(g1.s);
            StmtGuard g2{c.prepare("DELETE FROM kelst_indexes WHERE tbl = ?1")};
            bindValue(g2.s, 1, tname);
            sqlite3_step(g2.s);
        }
        c.tables.erase(c.tables.begin() + c.tableIndex(tname));
    });
}

void Database::BeginTrans()
{
    Connection& c = conn();
    if (c.transDepth == 0)
        c.exec("BEGIN");
    else
        c.exec(QStringLiteral("SAVEPOINT kelst_t%1").arg(c.transDepth));
    ++c.transDepth;
}

void Database::CommitTrans()
{
    Connection& c = conn();
    if (c.transDepth == 0)
        raise(3034, QStringLiteral(
                        "BeginTrans を実行せずに、トランザクションをコミットまたはロールバックしようとしました。"));
    --c.transDepth;
    if (c.transDepth == 0)
        c.exec("COMMIT");
    else
        c.exec(QStringLiteral("RELEASE kelst_t%1").arg(c.transDepth));
}

void Database::Rollback()
{
    Connection& c = conn();
    if (c.transDepth == 0)
        raise(3034, QStringLiteral(
                        "BeginTrans を実行せずに、トランザクションをコミットまたはロールバックしようとしました。"));
    --c.transDepth;
    c.clearCache();
    if (c.transDepth == 0) {
        c.exec("ROLLBACK");
    } else {
        c.exec(QStringLiteral("ROLLBACK TO kelst_t%1").arg(c.transDepth));
        c.exec(QStringLiteral("RELEASE kelst_t%1").arg(c.transDepth));
    }
    // Definitions may have been undone with the rows.
    c.loadCatalog();
}

}  // namespace jet
