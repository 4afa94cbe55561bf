// SQLite's failures as the engine's errors: the error numbers the windows test
// and the texts the engine shows with them.

#include "platform/outside_headers.h"

#include "platform/jet/jet_internal.h"

#include <QDir>

namespace jet {

void raise(long number, const QString& description)
{
    throw vb::Error(number, description);
}

long mapSqliteError(sqlite3* db, int rc, QString* description)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int primary = rc & 0xff;
    auto set = [&](const QString& d) {
        if (description)
            *description = d;
    };
    if (primary == SQLITE_CONSTRAINT) {
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
            set(QStringLiteral(
                "インデックス、主キー、またはリレーションシップで値が重複しているので、変更は反映されませんでした。"));
            return err::DuplicateKey;
        }
        if (rc == SQLITE_CONSTRAINT_NOTNULL) {
            // The engine's English names the field after its colon: only the field is shown.
            set(QStringLiteral("フィールドに Null 値は入力できません。(%1)").arg(msg.section(':', 1).trimmed()));
            return err::NullNotAllowed;
        }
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
        // A trigger's refusal carries the words its author wrote; the engine's own
        // constraint messages are English and are not shown.
        set(rc == SQLITE_CONSTRAINT_TRIGGER
                ? msg
                : QStringLiteral("入力規則に違反する値があるため、変更は反映されませんでした。"));
        return 3317;
    }
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: set(QStringLiteral("ファイルは既に使用されています。")); return err::FileInUse;
    case SQLITE_CORRUPT:
        set(QStringLiteral(
            "データベースを開けません。アプリケーションで認識できないデータベースであるか、またはファイルが破損しています。"));
        return err::NotADatabase;
    case SQLITE_NOTADB: set(QStringLiteral("データベースの形式を認識できません。")); return err::UnrecognizedFormat;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        set(QStringLiteral("ファイルを開けません。ファイルへのアクセス権がないか、ファイルの場所が正しくありません。"));
        return err::CannotOpenFile;
    case SQLITE_READONLY:
        set(QStringLiteral("データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
        return err::NotUpdatable;
    case SQLITE_FULL: set(QStringLiteral("ディスクの空き容量が不足しています。")); return err::DiskFull;
    case SQLITE_IOERR:
        switch (rc) {
        case SQLITE_IOERR_NOMEM: set(QStringLiteral("メモリが不足しています。")); return err::OutOfMemory;
        case SQLITE_IOERR_LOCK:
        case SQLITE_IOERR_RDLOCK:
        case SQLITE_IOERR_UNLOCK:
        case SQLITE_IOERR_CHECKRESERVEDLOCK:
            set(QStringLiteral("ファイルをロックできません。"));
            return err::CannotLock;
        default: set(QStringLiteral("ディスクまたはネットワーク エラーです。")); return err::DiskOrNetwork;
        }
    case SQLITE_NOMEM: set(QStringLiteral("メモリが不足しています。")); return err::OutOfMemory;
    case SQLITE_TOOBIG:
        set(QStringLiteral("フィールドのサイズが小さすぎるため、入力しようとしたデータを格納できません。"));
        return err::FieldTooSmall;
    case SQLITE_ERROR: break;
    default:
        // The engine's own words are English: its number stands for them.
        set(QStringLiteral("予約済みエラー (%1) です。このエラーに関するメッセージはありません。").arg(rc));
        return err::Reserved;
    }
    if (msg.contains("no such table")) {
        set(QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりませんでした。")
                .arg(msg.section(':', 1).trimmed()));
        return err::TableNotFound;
    }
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
    set(QStringLiteral("クエリ式の構文エラーです。"));
    return err::SyntaxError;
}

namespace {

// What a file fault of this thread was last, and how many there were.
struct FileFaults {
    unsigned long long count = 0;
    vb::Error last{0, QString()};
    QString file;
};

FileFaults& fileFaults()
{
    thread_local FileFaults faults;
    return faults;
}

// Failures of the file itself rather than of what was asked of it.
bool isFileFault(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_IOERR: return true;
    default: return false;
    }
}

}  // namespace

unsigned long long FileFaultCount()
{
    return fileFaults().count;
}

vb::Error LastFileFault()
{
    return fileFaults().last;
}

QString LastFileFaultFile()
{
    return fileFaults().file;
}

void raiseFileFault(long number, const QString& description, const QString& file)
{
    FileFaults& faults = fileFaults();
    ++faults.count;
    faults.last = vb::Error(number, description);
    faults.file = file;
    raise(number, description);
}

void raiseSqlite(sqlite3* db, int rc, const QString& context)
{
    QString d;
    long n = mapSqliteError(db, rc, &d);
    if (!isFileFault(rc))
        raise(n, d);
    // The file is named: the user must know which of the program's files failed. A
    // statement's failure names the connection's file.
    QString file = context;
    if (file.isEmpty() && db) {
        const char* name = sqlite3_db_filename(db, "main");
        if (name && *name)
            file = QDir::toNativeSeparators(QString::fromUtf8(name));
    }
    if (!file.isEmpty())
        d = QStringLiteral("'%1': %2").arg(file, d);
    raiseFileFault(n, d, file);
}
}  // namespace jet
