// Opening, creating and compacting database files; the catalogue of tables,
// fields and indexes; action queries and transactions.

#include "platform/jet/jet_internal.h"

#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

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

// Joins the field names of an index into the one text column kelst_indexes.fields and splits them
// again in loadCatalog. A control character is used so that names holding spaces or commas survive
// the round trip; a name holding this character would come back as two.
const QChar kFieldSep(0x1f);

// Open connections of this program by canonical path.
std::map<QString, std::weak_ptr<Connection>>& registry()
{
    // Weak pointers, so being listed here does not keep a file open: the connection closes when
    // its last owner lets go. Entries that have expired are dropped when findOpen next meets them.
    static std::map<QString, std::weak_ptr<Connection>> r;
    return r;
}

std::shared_ptr<Connection> findOpen(const QString& key)
{
    auto& r = registry();
    auto it = r.find(key);
    if (it == r.end())
        return nullptr;
    // Locking takes shared ownership in the same step as the test, so the connection cannot close
    // between being found and being used. A failed lock means that the last owner is gone and the
    // entry is stale.
    auto c = it->second.lock();
    if (!c)
        r.erase(it);
    return c;
}

QString canonicalKey(const QString& path)
{
    QFileInfo fi(path);
    // Resolves symbolic links and dot segments, so two spellings of one file give one key. It
    // comes back empty for a file that does not exist, and the absolute path then stands in.
    QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

void applyPragmas(Connection& c, bool exclusive)
{
    // With no waiting time, a lock held by another program shows up at once as SQLITE_BUSY, which
    // mapSqliteError turns into FileInUse.
    sqlite3_busy_timeout(c.db, 0);
    registerExtensions(c.db);
    // Has to come before the switch to WAL. When exclusive mode is set before the first WAL
    // access, SQLite keeps the WAL index in its own memory and needs no shared-memory file.
    if (exclusive)
        c.exec("PRAGMA locking_mode=EXCLUSIVE");
    c.exec("PRAGMA journal_mode=WAL");
    c.exec("PRAGMA synchronous=NORMAL");
    if (exclusive) {
        // Takes the lock now, so that another program is shut out from here on.
        c.exec("BEGIN EXCLUSIVE");
        // In exclusive locking mode SQLite keeps its file locks after the commit, so this empty
        // transaction leaves the file held until the connection closes.
        c.exec("COMMIT");
    }
}

// Guesses a field type from a declared SQLite type, for columns that have no row in kelst_fields.
// The order of the tests decides: "INT" wins over the text words, "VARCHAR(20)" gives dbMemo, and
// an empty or unknown declaration ends as dbDouble.
int typeFromDecl(const QString& decl)
{
    const QString d = decl.toUpper();
    if (d.contains("INT"))
        return dbLong;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return dbMemo;
    if (d.contains("BLOB"))
        return dbLongBinary;
    return dbDouble;
}

// Turns a field's default into an SQL literal. A null QString means there is no default, whereas a
// default written as a pair of quotes on a text field gives the literal '' and so is a real
// default of zero length.
QString defaultLiteral(const Field& f)
{
    QString d = f.DefaultValue.trimmed();
    if (d.isEmpty())
        return QString();
    // Strips one pair of matching quotes. The size test keeps a lone quote character from counting
    // as both the opening and the closing one.
    if (d.size() >= 2 && (d.startsWith('"') || d.startsWith('\'')) && d.endsWith(d[0]))
        d = d.mid(1, d.size() - 2);
    // Text is quoted again in SQL style with inner quotes doubled, so O'Neil becomes 'O''Neil'.
    if (isTextType(f.Type))
        return "'" + QString(d).replace("'", "''") + "'";
    // True is stored as -1, the same number that coerce gives for the word; columnValue reads back
    // whatever is not zero as True.
    if (d.compare("True", Qt::CaseInsensitive) == 0)
        return "-1";
    if (d.compare("False", Qt::CaseInsensitive) == 0)
        return "0";
    bool ok = false;
    double v = d.toDouble(&ok);
    if (!ok)
        raise(err::TypeConversion, QStringLiteral("既定値 '%1' はフィールド '%2' の型に合いません。").arg(f.DefaultValue, f.Name));
    // Seventeen significant digits are enough for a double to come back exactly when SQLite parses
    // the literal.
    return QString::number(v, 'g', 17);
}

// Builds one column definition whose constraints carry the field rules into SQLite itself. The
// kelst_ prefixes matter beyond this function: mapSqliteError searches the error message for them
// to choose the error number, so both places must change together.
QString columnSql(const Field& f, int ord, bool forAlter)
{
    const QString n = quoteIdent(f.Name);
    QString s = n + " " + sqlTypeOf(f.Type);
    // JAPANESE is not among SQLite's built-in collations, so a connection must have it registered
    // before it can compare or index these columns.
    if (isTextType(f.Type))
        s += " COLLATE JAPANESE";
    const QString dl = defaultLiteral(f);
    // SQLite refuses ALTER TABLE ADD COLUMN with NOT NULL unless a default other than null is
    // given, since existing rows need a value. In that case the constraint is left out of the SQL,
    // while recordField still stores the Required flag.
    if (f.Required && (!forAlter || !dl.isEmpty()))
        s += " NOT NULL";
    if (!dl.isEmpty())
        s += " DEFAULT " + dl;
    // The ordinal makes the constraint names differ between columns, so field 2 of type dbText
    // gets kelst_len_2 and, if it refuses empty text, kelst_zls_2.
    const QString tag = QString::number(ord);
    // A size of 0 means 255. SQLite's length() counts characters of text, which agrees with the
    // count made in coerce. A null passes these checks, because SQLite treats a CHECK that
    // evaluates to null as met.
    if (f.Type == dbText)
        s += QStringLiteral(" CONSTRAINT kelst_len_%1 CHECK(length(%2) <= %3)").arg(tag, n).arg(f.Size > 0 ? f.Size : 255);
    if (isTextType(f.Type) && !f.AllowZeroLength)
        s += QStringLiteral(" CONSTRAINT kelst_zls_%1 CHECK(length(%2) > 0)").arg(tag, n);
    if (isNumberType(f.Type) || f.Type == dbBoolean || f.Type == dbDate)
        // Written out: an IN list here costs SQLite several times the whole insert.
        s += QStringLiteral(" CONSTRAINT kelst_num_%1 CHECK(typeof(%2) = 'real' OR typeof(%2) = 'integer' OR %2 IS NULL)").arg(tag, n);
    if (f.Type == dbInteger)
        s += QStringLiteral(" CONSTRAINT kelst_rng_%1 CHECK(%2 BETWEEN -32768 AND 32767)").arg(tag, n);
    if (f.Type == dbLong)
        s += QStringLiteral(" CONSTRAINT kelst_rng_%1 CHECK(%2 BETWEEN -2147483648 AND 2147483647)").arg(tag, n);
    if (f.Type == dbByte)
        s += QStringLiteral(" CONSTRAINT kelst_rng_%1 CHECK(%2 BETWEEN 0 AND 255)").arg(tag, n);
    return s;
}

// Raises if a field cannot be created as described. CreateTable and AppendField call it before
// they open the savepoint, so a bad definition touches neither the file nor the cached table list.
void checkFieldDef(const Field& f)
{
    if (f.Name.trimmed().isEmpty())
        raise(3264, QStringLiteral("フィールドの名前がありません。"));
    switch (f.Type) {
    case dbBoolean: case dbByte: case dbInteger: case dbLong: case dbCurrency: case dbSingle: case dbDouble:
    case dbDate: case dbText: case dbLongBinary: case dbMemo: case dbVarBinary: case dbNumeric: case dbDecimal:
    case dbFloat:
        break;
    default:
        raise(3259, QStringLiteral("フィールド '%1' のデータ型 %2 は使えません。").arg(f.Name).arg(f.Type));
    }
    if (f.Type == dbText && (f.Size < 0 || f.Size > 255))
        raise(3259, QStringLiteral("テキスト型フィールド '%1' のサイズ %2 は使えません。").arg(f.Name).arg(f.Size));
    // Called for its error alone: a default that does not fit the type raises here, before any SQL
    // has run.
    defaultLiteral(f);
}

std::vector<std::shared_ptr<Connection>>& keepAlive()
{
    static std::vector<std::shared_ptr<Connection>> v;
    return v;
}

}  // namespace

// ---------------------------------------------------------------- errors

void raise(long number, const QString& description)
{
    throw vb::Error(number, description);
}

// Translates an SQLite result into the engine's error number and, if asked for, a message. The
// text is read from the handle first, because a later call on the same handle could replace it;
// without a handle the generic text for rc is used.
long mapSqliteError(sqlite3* db, int rc, QString* description)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // The low byte of an extended code is its primary code. The constraint tests below compare the
    // full rc, so callers have to pass the extended code to get DuplicateKey or NullNotAllowed
    // rather than the general 3317.
    const int primary = rc & 0xff;
    auto set = [&](const QString& d) {
        if (description)
            *description = d;
    };
    if (primary == SQLITE_CONSTRAINT) {
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
            set(QStringLiteral("インデックス、主キー、またはリレーションシップで値が重複しているので、変更は反映されませんでした。"));
            return err::DuplicateKey;
        }
        if (rc == SQLITE_CONSTRAINT_NOTNULL) {
            set(QStringLiteral("フィールドに Null 値は入力できません。(%1)").arg(msg));
            return err::NullNotAllowed;
        }
        // Failed CHECK constraints share one result code, so the name in the message tells them
        // apart. For example, "CHECK constraint failed: kelst_rng_3" leads to Overflow.
        if (msg.contains("kelst_len_")) {
            set(QStringLiteral("フィールドのサイズが小さすぎるため、入力しようとしたデータを格納できません。"));
            return err::FieldTooSmall;
        }
        if (msg.contains("kelst_zls_")) {
            set(QStringLiteral("フィールドに長さ 0 の文字列は入力できません。"));
            return err::ZeroLength;
        }
        if (msg.contains("kelst_num_")) {
            set(QStringLiteral("データ型変換エラーです。"));
            return err::TypeConversion;
        }
        if (msg.contains("kelst_rng_")) {
            set(QStringLiteral("数値フィールドのオーバーフローです。"));
            return err::Overflow;
        }
        set(msg);
        return 3317;
    }
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        set(QStringLiteral("ファイルは既に使用されています。"));
        return err::FileInUse;
    case SQLITE_CORRUPT:
        set(QStringLiteral("データベースを開けません。アプリケーションで認識できないデータベースであるか、またはファイルが破損しています。"));
        return err::NotADatabase;
    case SQLITE_NOTADB:
        set(QStringLiteral("データベースの形式を認識できません。"));
        return err::UnrecognizedFormat;
    case SQLITE_CANTOPEN:
        set(QStringLiteral("ファイルを開けません。"));
        return err::CannotOpenFile;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        set(QStringLiteral("データベースは読み取り専用です。"));
        return 3051;
    case SQLITE_FULL:
        set(QStringLiteral("ディスクがいっぱいです。"));
        return 3035;
    case SQLITE_TOOBIG:
        set(QStringLiteral("フィールドのサイズが小さすぎるため、入力しようとしたデータを格納できません。"));
        return err::FieldTooSmall;
    default:
        break;
    }
    // Failures in preparing a statement share the plain SQLITE_ERROR code, so the wording of the
    // message is what separates them. The part after the first colon is the name: "no such table:
    // Orders" yields Orders.
    if (msg.contains("no such table")) {
        set(QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(msg.section(':', 1).trimmed()));
        return err::TableNotFound;
    }
    // An unknown name in a query counts as a parameter without a value, hence the error about
    // parameters and not one about a column.
    if (msg.contains("no such column")) {
        set(QStringLiteral("パラメータが少なすぎます。(%1)").arg(msg.section(':', 1).trimmed()));
        return err::TooFewParameters;
    }
    if (msg.contains("no such function")) {
        set(QStringLiteral("式に未定義関数 '%1' があります。").arg(msg.section(':', 1).trimmed()));
        return 3085;
    }
    if (msg.contains("ambiguous column")) {
        set(QStringLiteral("指定したフィールドは SQL ステートメントの FROM 句にある複数のテーブルを参照しています。"));
        return 3079;
    }
    set(QStringLiteral("クエリ式の構文エラーです。(%1)").arg(msg));
    // What none of the tests recognised ends here, so this number can also stand for failures that
    // have nothing to do with syntax; the SQLite text in the message shows the real cause.
    return err::SyntaxError;
}

void raiseSqlite(sqlite3* db, int rc, const QString& context)
{
    QString d;
    long n = mapSqliteError(db, rc, &d);
    // The file name is added for errors that concern the file as a whole. For errors about rows or
    // SQL the context is dropped.
    if (!context.isEmpty() && (n == err::NotADatabase || n == err::UnrecognizedFormat || n == err::FileInUse ||
                               n == err::CannotOpenFile))
        d = QStringLiteral("'%1': %2").arg(context, d);
    raise(n, d);
}

// ---------------------------------------------------------------- helpers

QString quoteIdent(const QString& name)
{
    // Doubling the inner quotes lets a name contain spaces, keywords or quotes: a"b becomes
    // "a""b".
    return '"' + QString(name).replace('"', "\"\"") + '"';
}

bool isTextType(int t)
{
    return t == dbText || t == dbMemo;
}

bool isNumberType(int t)
{
    switch (t) {
    case dbByte: case dbInteger: case dbLong: case dbCurrency: case dbSingle: case dbDouble: case dbNumeric:
    case dbDecimal: case dbFloat:
        return true;
    default:
        return false;
    }
}

QString sqlTypeOf(int t)
{
    switch (t) {
    case dbText: case dbMemo: return "TEXT";
    case dbBoolean: case dbByte: case dbInteger: case dbLong: return "INTEGER";
    case dbLongBinary: case dbVarBinary: return "BLOB";
    // Currency, date and the decimal types are kept as REAL along with the floating types. The
    // exact type lives in kelst_fields, and columnValue needs it to rebuild the right Variant.
    default: return "REAL";
    }
}

// Binds one value at a 1-based position. Empty and Null both become SQL NULL, and types without a
// case of their own, such as currency and dates, go in as doubles.
void bindValue(sqlite3_stmt* s, int idx, const vb::Variant& v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        sqlite3_bind_null(s, idx);
        break;
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Byte:
    case vb::VarType::Boolean:
        sqlite3_bind_int64(s, idx, static_cast<sqlite3_int64>(v.numberValue()));
        break;
    case vb::VarType::String: {
        const QString& str = v.stringRef();
        // The length is given in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite
        // copy the text, so the Variant may be gone by the time the statement is stepped.
        sqlite3_bind_text16(s, idx, str.utf16(), int(str.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_bind_double(s, idx, v.numberValue());
    }
}

// Reads a column as the given engine type. A type without a case in the first switch falls through
// to the second, which goes by what SQLite has actually stored in that row.
vb::Variant columnValue(sqlite3_stmt* s, int col, int type)
{
    // The storage class must be read before the value, because SQLite leaves it undefined once a
    // column call has converted the value.
    const int st = sqlite3_column_type(s, col);
    if (st == SQLITE_NULL)
        return vb::Null;
    auto text = [&]() {
        // The text is fetched before its length, since this call may convert the value to UTF-16
        // and the byte count has to describe the converted form. Half the bytes gives the number
        // of QChars.
        const void* p = sqlite3_column_text16(s, col);
        int n = sqlite3_column_bytes16(s, col);
        return QString(reinterpret_cast<const QChar*>(p), n / 2);
    };
    switch (type) {
    case dbText:
    case dbMemo:
        if (st == SQLITE_FLOAT)
            return vb::Variant(sqlite3_column_double(s, col)).toText();
        return text();
    case dbBoolean:
        return vb::Variant(sqlite3_column_int64(s, col) != 0);
    case dbByte:
        return vb::Variant(static_cast<std::uint8_t>(sqlite3_column_int(s, col)));
    case dbInteger:
        return vb::Variant(static_cast<std::int16_t>(sqlite3_column_int(s, col)));
    case dbLong:
        return vb::Variant(static_cast<std::int32_t>(sqlite3_column_int64(s, col)));
    case dbSingle:
        return vb::Variant(static_cast<float>(sqlite3_column_double(s, col)));
    case dbCurrency:
        // Currency counts ten-thousandths, so 12.5 becomes 125000. Rounding, not truncating,
        // absorbs the small binary error of the stored double.
        return vb::Variant(vb::Currency{std::llround(sqlite3_column_double(s, col) * 10000.0)});
    case dbDate:
        return vb::Variant(vb::Date{sqlite3_column_double(s, col)});
    case dbDouble: case dbFloat: case dbNumeric: case dbDecimal:
        // Text sitting in a numeric column is returned as text; reading it as a double would turn
        // words into 0.
        if (st == SQLITE_TEXT)
            return text();
        return vb::Variant(sqlite3_column_double(s, col));
    default:
        break;
    }
    switch (st) {
    case SQLITE_INTEGER: {
        sqlite3_int64 i = sqlite3_column_int64(s, col);
        // Whole numbers that fit 32 bits come back as a Long, and larger ones as a double:
        // 3000000000 is past 2147483647 and takes the second path.
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
            return vb::Variant(static_cast<std::int32_t>(i));
        return vb::Variant(static_cast<double>(i));
    }
    case SQLITE_FLOAT:
        return vb::Variant(sqlite3_column_double(s, col));
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(s, col)), sqlite3_column_bytes(s, col));
    default:
        return text();
    }
}

// Converts a value to the type of a field before it is stored, raising if it does not fit. Null
// passes even for a required field and empty text even where it is not allowed; those rules are
// left to the constraints written by columnSql.
vb::Variant coerce(const Field& f, const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return vb::Null;
    if (isTextType(f.Type)) {
        QString t = v.isString() ? v.stringRef() : v.toText();
        if (f.Type == dbText) {
            const int limit = f.Size > 0 ? f.Size : 255;
            // Characters, not UTF-16 units.
            qsizetype chars = t.size();
            for (QChar ch : t)
                if (ch.isLowSurrogate())
                    --chars;
            if (chars > limit)
                raise(err::FieldTooSmall,
                      QStringLiteral("フィールドのサイズが小さすぎるため、入力しようとしたデータを格納できません。(%1)").arg(f.Name));
        }
        return t;
    }
    if (f.Type == dbLongBinary || f.Type == dbVarBinary)
        return v;
    double d = 0;
    if (v.isString()) {
        bool ok = false;
        QString t = v.stringRef().trimmed();
        d = t.toDouble(&ok);
        if (!ok) {
            if (t.compare("True", Qt::CaseInsensitive) == 0)
                d = -1, ok = true;
            else if (t.compare("False", Qt::CaseInsensitive) == 0)
                d = 0, ok = true;
        }
        if (!ok)
            raise(err::TypeConversion, QStringLiteral("データ型変換エラーです。(%1)").arg(f.Name));
    } else {
        d = v.numberValue();
    }
    auto range = [&](double lo, double hi) {
        // In the default rounding mode halves go to the even neighbour, so 2.5 becomes 2 and 3.5
        // becomes 4. Rounding comes before the test: 255.4 fits a Byte as 255, while 255.5 becomes
        // 256 and overflows.
        double r = std::nearbyint(d);
        // Written as a negated range test so that NaN, which fails both comparisons, is refused as
        // well.
        if (!(r >= lo && r <= hi))
            raise(err::Overflow, QStringLiteral("数値フィールドのオーバーフローです。(%1)").arg(f.Name));
        return r;
    };
    switch (f.Type) {
    case dbBoolean: return vb::Variant(d != 0);
    case dbByte: return vb::Variant(static_cast<std::uint8_t>(range(0, 255)));
    case dbInteger: return vb::Variant(static_cast<std::int16_t>(range(-32768, 32767)));
    case dbLong: return vb::Variant(static_cast<std::int32_t>(range(-2147483648.0, 2147483647.0)));
    case dbSingle: return vb::Variant(static_cast<float>(d));
    case dbCurrency: return vb::Variant(vb::Currency{std::llround(d * 10000.0)});
    case dbDate: return vb::Variant(vb::Date{d});
    default: return vb::Variant(d);
    }
}

// ---------------------------------------------------------------- connection

Connection::~Connection()
{
    // Statements go first, because sqlite3_close_v2 would otherwise put off the real close until
    // the last of them is finalized.
    clearCache();
    if (db)
        sqlite3_close_v2(db);
    // The lock descriptors are released after the database handle, so the linked files stay held
    // for as long as SQLite can read them.
    for (const Attachment& a : std::as_const(attachments))
        if (a.lockFd >= 0)
            ::close(a.lockFd);
}

// Compiles one statement, which the caller then owns and must finalize, normally through
// StmtGuard. The tail pointer is not asked for, so text after the first statement is ignored;
// several statements at once need exec.
sqlite3_stmt* Connection::prepare(const QString& sql) const
{
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &s, nullptr);
    if (rc != SQLITE_OK) {
        if (s)
            sqlite3_finalize(s);
        raiseSqlite(db, rc);
    }
    return s;
}

// Returns a statement that the cache owns, so callers must not finalize it or keep it across
// clearCache. Two users of the same SQL text share one statement, and the second request rewinds
// the first.
sqlite3_stmt* Connection::cached(const QString& sql)
{
    auto it = cache.find(sql);
    if (it != cache.end()) {
        sqlite3_reset(it.value());
        sqlite3_clear_bindings(it.value());
        return it.value();
    }
    sqlite3_stmt* s = prepare(sql);
    cache.insert(sql, s);
    return s;
}

// Needed before changes of definition, a detach or a rollback: a cached statement that was stepped
// and not reset still counts as reading, and SQLite answers DROP TABLE or DETACH with a lock error
// while one is active.
void Connection::clearCache()
{
    for (auto* s : std::as_const(cache))
        sqlite3_finalize(s);
    cache.clear();
}

void Connection::exec(const QString& sql) const
{
    QByteArray u = sql.toUtf8();
    // Runs a whole list of statements separated by semicolons, which the two CREATE TABLE commands
    // in kCatalogSql rely on.
    int rc = sqlite3_exec(db, u.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(db, sqlite3_extended_errcode(db), path);
}

// The pointer leads into the tables vector, so it goes stale when a table is added or removed or
// the catalogue is reloaded. Code that changes definitions copies the name first for that reason.
TableInfo* Connection::table(const QString& name)
{
    int i = tableIndex(name);
    return i < 0 ? nullptr : &tables[size_t(i)];
}

const TableInfo* Connection::table(const QString& name) const
{
    int i = tableIndex(name);
    return i < 0 ? nullptr : &tables[size_t(i)];
}

// Rebuilds the lookups from tables. They store positions, not pointers, so an insertion or removal
// in the middle makes them wrong until this has run.
void Connection::rebuildNames()
{
    names.clear();
    tableByFold.clear();
    auto add = [&](const QString& n) {
        // Collects the different spellings that fold to the same key, across tables, fields and
        // indexes, each spelling once and in the order met.
        QStringList& l = names[FoldName(n)];
        if (!l.contains(n))
            l.append(n);
    };
    for (size_t i = 0; i < tables.size(); ++i) {
        TableInfo& t = tables[i];
        tableByFold.insert(FoldName(t.name), int(i));
        add(t.name);
        t.fieldByFold.clear();
        for (size_t k = 0; k < t.fields.size(); ++k) {
            t.fieldByFold.insert(FoldName(t.fields[k].Name), int(k));
            add(t.fields[k].Name);
        }
        for (const Index& ix : t.indexes)
            add(ix.Name);
    }
}

// Rebuilds the table list from the file in two passes: SQLite's own schema gives tables and
// columns with guessed types, then kelst_fields overrides the guesses. A file without the
// catalogue therefore still opens, with types taken from its declarations.
void Connection::loadCatalog()
{
    std::vector<TableInfo> linked;
    // Linked tables exist in this list and the temp schema but not in the file's sqlite_master, so
    // they are set aside here and put back at the end.
    for (auto& t : tables)
        if (t.linked)
            linked.push_back(std::move(t));
    tables.clear();

    bool hasCatalog = false;
    {
        // The underscore is a wildcard in LIKE, so it is escaped; otherwise a table named sqliteX1
        // would be hidden together with SQLite's internal ones.
        StmtGuard g{prepare("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
                            " ORDER BY rowid")};
        int rc;
        while ((rc = sqlite3_step(g.s)) == SQLITE_ROW) {
            QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 0)));
            if (n == "kelst_fields" || n == "kelst_indexes") {
                hasCatalog = true;
                // The catalogue's own tables are noted but kept out of the list, so callers do not
                // see them as tables of the database.
                continue;
            }
            TableInfo t;
            t.name = n;
            tables.push_back(std::move(t));
        }
        if (rc != SQLITE_DONE)
            raiseSqlite(db, rc, path);
    }
    for (TableInfo& t : tables) {
        StmtGuard g{prepare("SELECT name, type FROM pragma_table_info(?1)")};
        bindValue(g.s, 1, t.name);
        while (sqlite3_step(g.s) == SQLITE_ROW) {
            Field f;
            f.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 0)));
            f.Type = typeFromDecl(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 1))));
            f.AllowZeroLength = true;
            t.fields.push_back(f);
        }
    }
    // The lookups have to exist already here, because the catalogue rows below are matched to
    // tables and fields by name. A second rebuild at the end takes in the indexes and the linked
    // tables.
    rebuildNames();
    if (hasCatalog) {
        {
            StmtGuard g{prepare("SELECT tbl, name, type, size, zero_len, required, dflt FROM kelst_fields")};
            while (sqlite3_step(g.s) == SQLITE_ROW) {
                TableInfo* t = table(columnValue(g.s, 0, dbText).toText());
                // A catalogue row whose table or field is not in the schema is passed over, since
                // the schema decides what exists.
                if (!t)
                    continue;
                int k = t->fieldIndex(columnValue(g.s, 1, dbText).toText());
                if (k < 0)
                    continue;
                Field& f = t->fields[size_t(k)];
                f.Type = sqlite3_column_int(g.s, 2);
                f.Size = sqlite3_column_int(g.s, 3);
                f.AllowZeroLength = sqlite3_column_int(g.s, 4) != 0;
                f.Required = sqlite3_column_int(g.s, 5) != 0;
                f.DefaultValue = columnValue(g.s, 6, dbText).toText();
            }
        }
        // Ordering by ord brings the indexes back in the order they were added. The lists indexes
        // and indexSqlNames run in parallel, so both grow together for each row.
        StmtGuard g{prepare("SELECT tbl, name, sqlname, is_primary, is_unique, fields FROM kelst_indexes ORDER BY tbl, ord")};
        while (sqlite3_step(g.s) == SQLITE_ROW) {
            TableInfo* t = table(columnValue(g.s, 0, dbText).toText());
            if (!t)
                continue;
            Index ix;
            ix.Name = columnValue(g.s, 1, dbText).toText();
            ix.Primary = sqlite3_column_int(g.s, 3) != 0;
            ix.Unique = sqlite3_column_int(g.s, 4) != 0;
            ix.Fields = columnValue(g.s, 5, dbText).toText().split(kFieldSep, Qt::SkipEmptyParts);
            t->indexes.push_back(ix);
            t->indexSqlNames.push_back(columnValue(g.s, 2, dbText).toText());
        }
    }
    for (auto& l : linked)
        tables.push_back(std::move(l));
    rebuildNames();
}

// ---------------------------------------------------------------- files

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
    // Both signatures are 15 bytes long and begin at offset 4. A shorter file simply fails to
    // match, and a file that cannot be opened also gives false, so false does not mean that the
    // file is usable.
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

namespace {

// Only files that begin as SQLite files are handed to SQLite, which would take an
// empty file for an empty database and write into it.
void requireDatabaseHeader(const QString& p, const QString& shown)
{
    // Opens and closes a descriptor of its own, so it must run only when this program has no
    // connection to the file; closing it would drop that connection's POSIX locks. Its callers ask
    // findOpen first.
    QFile f(p);
    QByteArray head;
    if (f.open(QIODevice::ReadOnly))
        head = f.read(16);
    // The signature includes its final zero byte, which is why the length 16 is given explicitly.
    // A file that could not be read leaves head empty and is refused here too.
    if (head != QByteArray("SQLite format 3\0", 16))
        raise(err::UnrecognizedFormat, QStringLiteral("'%1': データベースの形式を認識できません。").arg(shown));
}

}  // namespace

bool IsOpenHere(const QString& path)
{
    const QString p = fs::resolve(path);
    return QFileInfo::exists(p) && findOpen(canonicalKey(p)) != nullptr;
}

// Returns a handle on the file, sharing one Connection among the handles of this program. That
// connection, its transactions and its linked tables are common to them.
DatabasePtr OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect)
{
    const QString p = fs::resolve(path);
    QFileInfo fi(p);
    if (!fi.exists() || !fi.isFile())
        raise(err::FileNotFound, QStringLiteral("ファイル '%1' が見つかりませんでした。").arg(path));
    const QString key = canonicalKey(p);
    // A file that is already open keeps the mode of its first opening; exclusive and readOnly of
    // this call are not applied.
    if (auto c = findOpen(key))
        return DatabasePtr(new Database(c));
    // Tested before the SQLite header so that an old-format file gets the error asking for
    // conversion instead of the general one about an unknown format.
    if (HasForeignSignature(p))
        raise(err::ForeignFormat,
              QStringLiteral("'%1' は旧形式のデータベースファイルです。このままでは開けません。変換してから使用してください。").arg(path));
    requireDatabaseHeader(p, path);

    auto c = std::make_shared<Connection>();
    c->path = path;
    c->key = key;
    c->exclusive = exclusive;
    // Absolute, so that the name is never taken for a URI (links attach by URI).
    const QByteArray u = QFileInfo(p).absoluteFilePath().toUtf8();
    // NOMUTEX leaves out SQLite's own locking, so a connection must not be used from two threads
    // at the same time. The URI flag is also what lets attachForLink pass a file: address to
    // ATTACH.
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(u.constData(), &c->db, flags, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(c->db, rc, path);
    // Makes sqlite3_step return codes such as SQLITE_CONSTRAINT_UNIQUE directly, which
    // mapSqliteError needs to tell a duplicate key from other refusals.
    sqlite3_extended_result_codes(c->db, 1);
    // The journal mode is left alone here, because switching it would write to a file that was
    // opened for reading.
    if (readOnly) {
        sqlite3_busy_timeout(c->db, 0);
        registerExtensions(c->db);
    } else {
        applyPragmas(*c, exclusive);
    }
    // Registration waits until the catalogue has loaded, so a file that fails to load is not found
    // by later calls.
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
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        // The path was free at the check above, so this takes away what the failed attempt may
        // have left and not a file of the user's.
        QFile::remove(p);
        raiseSqlite(c->db, rc, path);
    }
    sqlite3_extended_result_codes(c->db, 1);
    try {
        applyPragmas(*c, true);
        c->exec(kCatalogSql);
    } catch (...) {
        // Closes the database before the file is deleted, so that SQLite has let go of it and of
        // its journal by then.
        c.reset();
        QFile::remove(p);
        throw;
    }
    // Worked out only now, because the canonical path can be resolved only once the file exists.
    // Computed earlier, it could differ from the key that a later OpenDatabase finds.
    c->key = canonicalKey(p);
    c->loadCatalog();
    registry()[c->key] = c;
    return DatabasePtr(new Database(c));
}

// Writes a compacted copy of src to dst and leaves src in place. Both paths are checked first,
// since a failure further on deletes dst and must not hit a file that was there before.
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
              QStringLiteral("'%1' は旧形式のデータベースファイルです。このままでは開けません。変換してから使用してください。").arg(src));
    requireDatabaseHeader(s, src);
    {
        // A connection of its own, not entered in the registry. The enclosing block closes it
        // before the copy is opened below.
        Connection c;
        c.path = src;
        const QByteArray u = s.toUtf8();
        int rc = sqlite3_open_v2(u.constData(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            raiseSqlite(c.db, rc, src);
        sqlite3_extended_result_codes(c.db, 1);
        try {
            // The exclusive lock keeps other programs from changing the source while it is being
            // copied.
            applyPragmas(c, true);
            // The target path is bound as a value, so quotes in the file name need no escaping.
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
        int rc = sqlite3_open_v2(u.constData(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            raiseSqlite(c.db, rc, dst);
        // WAL mode is recorded in the file itself, so setting it once here carries over to later
        // openings.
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

// The way for the other methods to reach the connection: on a closed handle it raises
// ObjectClosed, so they need no null test of their own.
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
    // With other owners left, an open transaction stays open, because its depth belongs to the
    // shared connection and not to this handle.
    if (conn_.use_count() == 1) {
        // The last handle: an open transaction is undone, as the engine does.
        while (conn_->transDepth > 0) {
            try {
                Rollback();
            } catch (...) {
                // The destructor runs this code, so no error may escape. Setting the depth to 0
                // ends the loop even if undoing keeps failing, and closing the connection then
                // discards what was not committed.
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

void bindParams(sqlite3_stmt* s, const std::vector<vb::Variant>& params)
{
    // The counts must agree exactly. SQLite reports the highest parameter number, so a statement
    // that uses ?1 twice still needs one value.
    if (sqlite3_bind_parameter_count(s) != int(params.size()))
        raise(err::TooFewParameters, QStringLiteral("パラメータが少なすぎます。%1 を指定してください。").arg(sqlite3_bind_parameter_count(s)));
    for (size_t i = 0; i < params.size(); ++i)
        bindValue(s, int(i) + 1, params[i]);
}

void Database::Execute(const QString& sql, int options)
{
    Execute(sql, std::vector<vb::Variant>{}, options);
}

// Translates the SQL, runs it to its end and notes the number of changed rows. The keyword is
// looked at after translation, so it is the SQLite form of the statement that gets altered.
void Database::Execute(const QString& sql, const std::vector<vb::Variant>& params, int options)
{
    Connection& c = conn();
    QString t = translateSql(c, sql);
    const QString head = t.trimmed().section(' ', 0, 0).toUpper();
    // Without the option, "INSERT INTO t" becomes "INSERT OR IGNORE INTO t"; both keywords handled
    // here are six letters long. SQLite then passes over rows that break a unique, NOT NULL or
    // CHECK rule and stores the others.
    if (!(options & dbFailOnError)) {
        // Refused rows are skipped; everything else still raises.
        if (head == "INSERT")
            t = t.trimmed().replace(0, 6, "INSERT OR IGNORE");
        else if (head == "UPDATE")
            t = t.trimmed().replace(0, 6, "UPDATE OR IGNORE");
    }
    // One statement is atomic in SQLite: with dbFailOnError a refused row undoes it.
    StmtGuard g{c.prepare(t)};
    bindParams(g.s, params);
    int rc = sqlite3_step(g.s);
    // Rows that the statement returns are thrown away, but it must be stepped to the end, since a
    // change is complete only when SQLITE_DONE comes back.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(g.s);
    if (rc != SQLITE_DONE)
        raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
    // Rows skipped by OR IGNORE are not part of this count, so comparing it with the number
    // expected shows whether some were refused.
    affected_ = sqlite3_changes(c.db);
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

// Checks an index against the table as it is known in memory: a name not yet used on that table,
// at most one primary key, and fields that exist. createIndex depends on the last point, as it
// uses fieldIndex without testing for -1.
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

// Creates the index in SQLite, records it in the catalogue and adds it to the table entry. It runs
// inside definitionChange, which undoes the first two and reloads the entry if a step fails.
void createIndex(Connection& c, TableInfo& t, Index ix)
{
    QStringList cols;
    for (QString& f : ix.Fields) {
        // Replaces the caller's spelling by the one stored in the table. The index was passed by
        // value, so the caller's definition stays as it was.
        f = t.fields[size_t(t.fieldIndex(f))].Name;
        cols << quoteIdent(f);
    }
    // Index names share one namespace across an SQLite database, while here they need to differ
    // only within a table. The table name is therefore built in: index Key on Orders becomes
    // kelst_Orders_Key.
    const QString sqlName = QStringLiteral("kelst_%1_%2").arg(t.name, ix.Name);
    const bool unique = ix.Primary || ix.Unique;
    c.exec(QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
               .arg(unique ? "UNIQUE " : "", quoteIdent(sqlName), quoteIdent(t.name), cols.join(',')));
    StmtGuard g{c.prepare("INSERT INTO kelst_indexes(tbl, ord, name, sqlname, is_primary, is_unique, fields)"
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
    StmtGuard g{c.prepare("INSERT INTO kelst_fields(tbl, ord, name, type, size, zero_len, required, dflt)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")};
    bindValue(g.s, 1, table);
    bindValue(g.s, 2, std::int32_t(ord));
    bindValue(g.s, 3, f.Name);
    bindValue(g.s, 4, std::int32_t(f.Type));
    // Stores the size that is really in force, so a text field given as 0 is recorded as 255,
    // matching the CHECK from columnSql.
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
    // The statement cache is emptied first, because a leftover active reader would make DROP or
    // ALTER fail.
    c.clearCache();
    // A savepoint works both inside a transaction of the caller and without one. Outside, it
    // starts a transaction that the RELEASE commits; inside, the change stays subject to the
    // caller's commit or rollback.
    c.exec("SAVEPOINT kelst_ddl");
    try {
        body();
        c.exec("RELEASE kelst_ddl");
    } catch (...) {
        try {
            c.exec("ROLLBACK TO kelst_ddl");
            // ROLLBACK TO undoes the work but leaves the savepoint open, so it has to be released
            // as well or the transaction would stay open.
            c.exec("RELEASE kelst_ddl");
        } catch (...) {
        }
        // The body may have changed the table list before it failed, so the list is read again
        // from the file to match what was rolled back.
        c.loadCatalog();
        throw;
    }
    c.rebuildNames();
}

void ensureCatalog(Connection& c)
{
    // A file made elsewhere may lack the catalogue tables. They are created at the first change of
    // definition, inside its savepoint, and IF NOT EXISTS makes repeated calls harmless.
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
    // Names are compared in folded form, so two spellings that fold alike are refused before any
    // SQL is built.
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
            // Entered by hand because the index steps below look fields up by name, while
            // rebuildNames runs only after this body has finished.
            t.fieldByFold.insert(FoldName(f.Name), int(i));
        }
        for (const Index& ix : def.Indexes) {
            // Checked against the table built so far, which also catches two indexes of one
            // definition with the same name or two primary keys. An error here undoes the new
            // table too.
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
    // Keeps the stored spelling in a copy, so the change does not depend on the pointer t or on
    // how the caller wrote the name.
    const QString tname = t->name;
    definitionChange(c, [&] {
        ensureCatalog(c);
        TableInfo* tt = c.table(tname);
        // The new field takes the next ordinal: with three fields present it is 3, which also
        // numbers its constraints, such as kelst_len_3.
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

// Removes a table of the file with its catalogue rows, or just the link if the name is a linked
// table; the source file and its rows are then left alone.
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
        // The entry goes before the tests below, because both the sharing loop and
        // detachUnusedLink search the list for remaining users and would otherwise find this very
        // link.
        c.tables.erase(c.tables.begin() + c.tableIndex(tname));
        // An empty schema marks a link whose rows were copied into a temporary table. Several
        // names can share that copy, so it is dropped with the last one.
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
            // The catalogue rows go in the same savepoint as the table; if they stayed, a new
            // table of the same name would pick up the old types and indexes.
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

namespace {

// The definition of a table of an attached file, from that file's own catalogue.
bool readAttachedTable(const Connection& c, const QString& schema, const QString& name, TableInfo& t)
{
    bool hasCatalog = false;
    QString stored;
    {
        StmtGuard g{c.prepare("SELECT name FROM " + schema + ".sqlite_master WHERE type='table'")};
        int rc;
        while ((rc = sqlite3_step(g.s)) == SQLITE_ROW) {
            const QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 0)));
            if (n == "kelst_fields")
                hasCatalog = true;
            else if (n != "kelst_indexes" && !n.startsWith("sqlite_") && FoldName(n) == FoldName(name))
                stored = n;
        }
        if (rc != SQLITE_DONE)
            raiseSqlite(c.db, rc, c.path);
    }
    if (stored.isEmpty())
        return false;
    t.name = stored;
    {
        StmtGuard g{c.prepare("SELECT name, type FROM pragma_table_info(?1, ?2)")};
        bindValue(g.s, 1, stored);
        bindValue(g.s, 2, schema);
        while (sqlite3_step(g.s) == SQLITE_ROW) {
            Field f;
            f.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 0)));
            f.Type = typeFromDecl(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 1))));
            f.AllowZeroLength = true;
            // The table is not in the connection's list yet, so its field lookup is filled here;
            // the catalogue pass below already searches by name.
            t.fieldByFold.insert(FoldName(f.Name), int(t.fields.size()));
            t.fields.push_back(f);
        }
    }
    if (hasCatalog) {
        StmtGuard g{c.prepare("SELECT tbl, name, type, size, zero_len, required, dflt FROM " + schema + ".kelst_fields")};
        while (sqlite3_step(g.s) == SQLITE_ROW) {
            if (FoldName(columnValue(g.s, 0, dbText).toText()) != FoldName(stored))
                continue;
            const int k = t.fieldIndex(columnValue(g.s, 1, dbText).toText());
            if (k < 0)
                continue;
            Field& f = t.fields[size_t(k)];
            f.Type = sqlite3_column_int(g.s, 2);
            f.Size = sqlite3_column_int(g.s, 3);
            f.AllowZeroLength = sqlite3_column_int(g.s, 4) != 0;
            f.Required = sqlite3_column_int(g.s, 5) != 0;
            f.DefaultValue = columnValue(g.s, 6, dbText).toText();
        }
    }
    return true;
}

// SQLite's shared-lock byte range on POSIX systems; an exclusive open writes-locks it.
constexpr off_t kSharedFirst = 0x40000000 + 2;
// Together with the start this covers bytes 0x40000002 to 0x400001FF. The range must match the one
// SQLite locks, or an exclusive open elsewhere would not collide with the lock taken here.
constexpr off_t kSharedSize = 510;

}  // namespace

// Attaches a file for linked tables and returns its schema name. A file is attached once per
// connection, and later links to it get the same schema. Either the lock and the attachment both
// succeed or neither is left behind.
QString Connection::attachForLink(const QString& key, const QString& shownPath)
{
    auto it = attachments.find(key);
    if (it != attachments.end())
        return it->schema;
    Attachment a;
    // Reading an immutable attachment takes no lock and writes no journal or
    // index file beside the user's file. The file is held instead through a lock
    // of its own descriptor (not dropped when SQLite closes other descriptors of
    // the file), which an exclusive open runs into like into any reader's lock.
    a.lockFd = ::open(QFile::encodeName(key).constData(), O_RDONLY | O_CLOEXEC);
    if (a.lockFd < 0)
        raise(err::CannotOpenFile, QStringLiteral("ファイル '%1' を開けません。").arg(shownPath));
    // Zero-filled on purpose: locks of the F_OFD kind require l_pid to be 0.
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kSharedFirst;
    fl.l_len = kSharedSize;
    // This form does not wait, so a file locked for writing by another program is reported at once
    // as in use.
    if (::fcntl(a.lockFd, F_OFD_SETLK, &fl) != 0) {
        ::close(a.lockFd);
        raise(err::FileInUse, QStringLiteral("ファイル '%1' は既に使用されています。").arg(shownPath));
    }
    // The counter only goes up, so a schema name is not used twice on a connection, even after a
    // detach.
    a.schema = "kelst_link" + QString::number(++linkCount);
    // Full encoding keeps characters such as a question mark or # in the file name from being read
    // as URI syntax; a space becomes %20.
    const QString uri = QUrl::fromLocalFile(key).toString(QUrl::FullyEncoded) + "?mode=ro&immutable=1";
    clearCache();
    try {
        {
            StmtGuard g{prepare("ATTACH DATABASE ?1 AS " + a.schema)};
            bindValue(g.s, 1, uri);
            if (sqlite3_step(g.s) != SQLITE_DONE)
                raiseSqlite(db, sqlite3_extended_errcode(db), shownPath);
        }
        try {
            // The first read finds a damaged file.
            StmtGuard g{prepare("SELECT count(*) FROM " + a.schema + ".sqlite_master")};
            const int rc = sqlite3_step(g.s);
            if (rc != SQLITE_ROW)
                raiseSqlite(db, sqlite3_extended_errcode(db), shownPath);
        } catch (...) {
            // The statement guard has already been destroyed when this handler runs, so no open
            // statement stands in the way of the detach.
            exec("DETACH DATABASE " + a.schema);
            throw;
        }
    } catch (...) {
        ::close(a.lockFd);
        throw;
    }
    attachments.insert(key, a);
    return a.schema;
}

void Connection::detachUnusedLink(const QString& key)
{
    auto it = attachments.find(key);
    if (it == attachments.end())
        return;
    // Another linked table may still read through this schema. Callers take their own entry out of
    // the list first, or have not added it yet.
    for (const TableInfo& t : tables)
        if (t.linked && t.linkPath == key && t.linkSchema == it->schema)
            return;
    clearCache();
    // Detached before the lock descriptor is closed, so the file is held until SQLite has finished
    // with it.
    exec("DETACH DATABASE " + it->schema);
    if (it->lockFd >= 0)
        ::close(it->lockFd);
    attachments.erase(it);
}

// Makes a table of another file readable under a local name. A temporary view stands for it, over
// either an attached schema or, when this program has the source open, a temporary copy of the
// rows. Nothing is written to the main file, so the link lasts as long as the connection.
void Database::LinkTable(const QString& localName, const QString& sourcePath, const QString& sourceTable)
{
    Connection& c = conn();
    if (c.table(localName))
        raise(err::TableExists, QStringLiteral("テーブル '%1' は既に存在します。").arg(localName));
    const QString p = fs::resolve(sourcePath);
    if (!QFileInfo::exists(p))
        raise(err::FileNotFound, QStringLiteral("ファイル '%1' が見つかりませんでした。").arg(sourcePath));
    if (HasForeignSignature(p))
        raise(err::ForeignFormat,
              QStringLiteral("'%1' は旧形式のデータベースファイルです。このままでは開けません。変換してから使用してください。").arg(sourcePath));
    const QString key = canonicalKey(p);
    if (key == c.key)
        raise(err::OperationNotSupported, QStringLiteral("データベース自身のテーブルはリンクできません。"));

    // A second name for a table already linked shares it.
    for (const TableInfo& t : c.tables) {
        if (!t.linked || t.linkPath != key || FoldName(t.linkSource) != FoldName(sourceTable))
            continue;
        // Copied before the push_back below, which may move the vector's storage and leave t
        // dangling. The copy keeps linkTarget and linkSchema, so both names read the same source.
        TableInfo copy = t;
        copy.name = localName;
        c.clearCache();
        c.exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2").arg(quoteIdent(localName), t.linkTarget));
        c.tables.push_back(std::move(copy));
        c.rebuildNames();
        return;
    }

    auto notFound = [&] {
        raise(err::TableNotFound, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。").arg(sourceTable));
    };
    TableInfo t;
    // Holding shared ownership keeps the source connection alive while its rows are read, even if
    // its last handle were closed.
    std::shared_ptr<Connection> holder = findOpen(key);
    if (holder) {
        const TableInfo* st = holder->table(sourceTable);
        // A link cannot serve as the source of another link; the table must belong to the source
        // file itself.
        if (!st || st->linked)
            notFound();
        t = *st;
    } else {
        requireDatabaseHeader(p, sourcePath);
        t.linkSchema = c.attachForLink(key, sourcePath);
        bool found = false;
        try {
            found = readAttachedTable(c, t.linkSchema, sourceTable, t);
        } catch (...) {
            c.detachUnusedLink(key);
            throw;
        }
        if (!found) {
            // The attachment made just above is given up before the error is raised, unless
            // another link still uses it.
            c.detachUnusedLink(key);
            notFound();
        }
    }
    // The source's own name has to be saved before the local name replaces it, because the view
    // and the copy query are built from it.
    t.linkSource = t.name;
    t.name = localName;
    t.linked = true;
    t.linkPath = key;
    // The indexes belong to the source table, so the linked entry lists none.
    t.indexes.clear();
    t.indexSqlNames.clear();
    const QString n = QString::number(++c.linkCount);
    c.clearCache();
    try {
        if (holder) {
            // A file this program holds open keeps its exclusive lock: the link reads
            // its rows through that connection into a temporary table of this one.
            t.linkTarget = "temp.kelst_linkcopy" + n;
            QStringList cols, names, params;
            for (const Field& f : t.fields) {
                cols << quoteIdent(f.Name) + " " + sqlTypeOf(f.Type) + (isTextType(f.Type) ? " COLLATE JAPANESE" : "");
                names << quoteIdent(f.Name);
                // Numbers the placeholders from the list's size before the addition, giving ?1, ?2
                // and so on to match the 1-based positions bound below.
                params << QStringLiteral("?%1").arg(params.size() + 1);
            }
            c.exec(QStringLiteral("CREATE TEMP TABLE kelst_linkcopy%1(%2)").arg(n, cols.join(',')));
            // The rows are those the source holds at this moment, including uncommitted changes of
            // that connection. Later changes there do not reach the copy.
            StmtGuard rd{holder->prepare(QStringLiteral("SELECT %1 FROM %2").arg(names.join(','), quoteIdent(t.linkSource)))};
            StmtGuard wr{c.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(t.linkTarget, params.join(',')))};
            int rc;
            while ((rc = sqlite3_step(rd.s)) == SQLITE_ROW) {
                for (int i = 0; i < int(t.fields.size()); ++i)
                    bindValue(wr.s, i + 1, columnValue(rd.s, i, t.fields[size_t(i)].Type));
                if (sqlite3_step(wr.s) != SQLITE_DONE)
                    raiseSqlite(c.db, sqlite3_extended_errcode(c.db));
                // A finished statement must be reset before it can be bound again. Old bindings
                // need no clearing, since the next row sets every parameter anew.
                sqlite3_reset(wr.s);
            }
            // The loop also ends on a read error, so the code is checked; otherwise a partial copy
            // would pass for the whole table.
            if (rc != SQLITE_DONE)
                raiseSqlite(holder->db, rc, sourcePath);
        } else {
            t.linkTarget = t.linkSchema + "." + quoteIdent(t.linkSource);
        }
        c.exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2").arg(quoteIdent(localName), t.linkTarget));
    } catch (...) {
        try {
            // Undoes in reverse order: the view first, then the copy or the attachment beneath it.
            // The new entry is not in the list yet, so detachUnusedLink sees only links that
            // existed before.
            c.exec("DROP VIEW IF EXISTS temp." + quoteIdent(localName));
            if (t.linkSchema.isEmpty())
                c.exec("DROP TABLE IF EXISTS temp.kelst_linkcopy" + n);
            else
                c.detachUnusedLink(key);
        } catch (...) {
        }
        throw;
    }
    c.tables.push_back(std::move(t));
    c.rebuildNames();
}

// The outermost level is a real transaction and deeper ones are savepoints named after the depth:
// a second call makes kelst_t1, a third kelst_t2. The depth is raised after the SQL has succeeded,
// so a failed BEGIN leaves it unchanged.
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
        raise(3034, QStringLiteral("BeginTrans を実行せずに、トランザクションをコミットまたはロールバックしようとしました。"));
    // Lowered first so that the number names the savepoint of the level being closed: from depth 2
    // it becomes 1, and kelst_t1 is released. Inner commits become permanent only with the
    // outermost COMMIT.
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
        raise(3034, QStringLiteral("BeginTrans を実行せずに、トランザクションをコミットまたはロールバックしようとしました。"));
    --c.transDepth;
    // Finalizes cached statements that may still be reading, so that none is left halfway through
    // rows which the rollback takes away.
    c.clearCache();
    if (c.transDepth == 0) {
        c.exec("ROLLBACK");
    } else {
        c.exec(QStringLiteral("ROLLBACK TO kelst_t%1").arg(c.transDepth));
        // Returning to a savepoint does not remove it; without the release the next BeginTrans
        // would stack a second one of the same name on top.
        c.exec(QStringLiteral("RELEASE kelst_t%1").arg(c.transDepth));
    }
    // Definitions may have been undone with the rows.
    c.loadCatalog();
}

}  // namespace jet
