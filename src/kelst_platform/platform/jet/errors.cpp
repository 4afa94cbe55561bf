// SQLite's failures as the engine's errors: the error numbers the windows test
// and the texts the engine shows with them.

#include "platform/jet/jet_internal.h"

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
    case SQLITE_CANTOPEN: set(QStringLiteral("ファイルを開けません。")); return err::CannotOpenFile;
    case SQLITE_READONLY:
    case SQLITE_PERM: set(QStringLiteral("データベースは読み取り専用です。")); return 3051;
    case SQLITE_FULL: set(QStringLiteral("ディスクがいっぱいです。")); return 3035;
    case SQLITE_TOOBIG:
        set(QStringLiteral("フィールドのサイズが小さすぎるため、入力しようとしたデータを格納できません。"));
        return err::FieldTooSmall;
    default: break;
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

void raiseSqlite(sqlite3* db, int rc, const QString& context)
{
    QString d;
    long n = mapSqliteError(db, rc, &d);
    if (!context.isEmpty() &&
        (n == err::NotADatabase || n == err::UnrecognizedFormat || n == err::FileInUse || n == err::CannotOpenFile))
        d = QStringLiteral("'%1': %2").arg(context, d);
    raise(n, d);
}
}  // namespace jet
