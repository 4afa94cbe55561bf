#include "platform/outside_headers.h"

#include "exchange/exchange_rows.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/file_operations.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/schema_version.h"
#include "data/table_names.h"
#include "exchange/exchange_file.h"
#include "maintenance/file_set_run.h"
#include "platform/fs/path.h"
#include "platform/jet/text_key.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QFileInfo>

namespace exchange {

bool AskAfterError(const vb::Error& e) { return MduFileOperation::AskContinueAfterError(e.number()); }

int FieldOf(const jet::Recordset& rs, const QString& name)
{
    const int i = rs.FieldIndex(name);
    if (i < 0)
        throw vb::Error(jet::err::ItemNotFound, QStringLiteral("項目 '%1' はこのコレクションにありません。").arg(name));
    return i;
}

double NumberOf(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty()) return 0;
    if (v.isNumber()) return v.numberValue();
    return DAV_EVI::NullToNumber(v).numberValue();
}

QString TextOf(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty()) return QString();
    return v.isString() ? v.stringRef() : v.toText();
}

QByteArray RowKey(const std::vector<vb::Variant>& key)
{
    QByteArray t;
    t.reserve(96);
    for (const vb::Variant& v : key) {
        if (v.isString()) jet::AppendTextKey(t, v.stringRef());
        else jet::AppendNumberKey(t, NumberOf(v));
    }
    return t;
}

namespace {

bool OwnAppraiser(double number, const QString& name, const Choices& choices, bool asFilesCompare)
{
    if (number != choices.appraiserNumber) return false;
    if (number != 0 && !choices.appraiserMasterName.isEmpty()) return true;
    const QString own = vb::RTrim(choices.appraiserName);
    return asFilesCompare ? jet::CompareText(name, own) == 0 : vb::RTrim(name) == own;
}

}  // namespace

bool IsOwnAppraiser(double number, const QString& name, const Choices& choices)
{
    return OwnAppraiser(number, name, choices, false);
}

bool IsOwnSite(const vb::Variant& number, const vb::Variant& name, const Choices& choices)
{
    if (number.isNull() || name.isNull() || number.isEmpty() || name.isEmpty()) return false;
    return OwnAppraiser(NumberOf(number), TextOf(name), choices, false);
}

bool IsOwnSiteQueried(const vb::Variant& number, const vb::Variant& name, const Choices& choices)
{
    if (number.isNull() || name.isNull()) return false;
    return OwnAppraiser(NumberOf(number), TextOf(name), choices, true);
}

void CancelEdit(jet::Recordset& rs)
{
    if (rs.EditMode() != jet::dbEditNone) rs.CancelUpdate();
}

void StoreRow(jet::Recordset& rs, const std::vector<vb::Variant>& key, bool mayExist,
              const std::function<void()>& setFields)
{
    if (!mayExist) {
        rs.AddNew();
        setFields();
        try {
            rs.Update();
            return;
        } catch (const vb::Error& e) {
            // A key equal to a stored one by the database's comparison only.
            if (e.number() != jet::err::DuplicateKey) throw;
            CancelEdit(rs);
        }
    }
    rs.Seek(QStringLiteral("="), key);
    if (rs.NoMatch()) rs.AddNew();
    else rs.Edit();
    setFields();
    rs.Update();
}

bool MayChangeOnRetry(long errorNumber)
{
    switch (errorNumber) {
    case 52:    // bad file name: how some systems report a missing medium
    case 57:    // device input/output error
    case 61:    // disk full
    case 67:    // too many files
    case 70:    // permission denied
    case 71:    // disk not ready
    case 75:    // path/file access error
    case 3006:  // database exclusively locked
    case 3008:  // table exclusively locked
    case 3009:  // table in use
    case 3026:  // not enough space on disk
    case 3043:  // disk or network error
    case 3045:  // file already in use
    case 3050:  // could not lock file
    case 3051:  // could not open file
    case 3186:  // could not save: locked
    case 3187:  // could not read: locked
    case 3188:  // could not update: locked by another session
    case 3189:  // table locked
    case 3197:  // data changed by another user
    case 3211:  // table in use
    case 3212:  // could not lock table
    case 3218:  // could not update: currently locked
    case 3260:  // could not update: locked by another user
    case 3261:  // table exclusively locked
    case 3262:  // could not lock table
        return true;
    default: return false;
    }
}

RecordStore StoreRecord(std::initializer_list<jet::Recordset*> tables, const std::function<void()>& store,
                        const std::function<QString()>& where, int storedSoFar)
{
    for (;;) {
        try {
            store();
            return RecordStore::Stored;
        } catch (const vb::Error& e) {
            for (jet::Recordset* rs : tables) CancelEdit(*rs);
            // A full disk is no fault of the record: room made, the same record goes in.
            if (MayChangeOnRetry(e.number()) || !MduFileOperation::NoRoomReason(e.number()).isEmpty()) {
                if (!AskAfterError(e)) return RecordStore::Cancelled;
                continue;
            }
            // The same data would fail the same way: no second try.
            QString prompt = MduFileOperation::OpenErrorReason(e.number()) + QStringLiteral("\r\n") + where() +
                             QStringLiteral("：") + e.description() +
                             QStringLiteral("\r\n\r\nこの記録を読み飛ばして継続しますか？");
            if (storedSoFar > 0)
                prompt +=
                    QStringLiteral("\r\n（［ｷｬﾝｾﾙ］で中断すると、このファイルから読み込んだ %1 件も取り消されます。）")
                        .arg(storedSoFar);
            return MduFileOperation::AskOpenError(prompt) ? RecordStore::Skipped : RecordStore::Cancelled;
        }
    }
}

QString SkippedNote(int skipped, int stored)
{
    return QStringLiteral("%1 件の記録を読み飛ばしました（読み込んだ記録は %2 件です）。").arg(skipped).arg(stored);
}

MadeDatabase::MadeDatabase(const QString& path) : path_(path)
{
    missing_ = !QFileInfo::exists(fs::resolve(path));
    if (!missing_) return;
    stampFolder_ = stamps::DatabaseVersionFolder(kelst::State().CurrentDataFileNumber);
    name_ = QFileInfo(path).fileName();
    stampBefore_ = stamps::ReadStamp(stampFolder_, name_);
}

MadeDatabase::~MadeDatabase()
{
    if (!missing_) return;
    const QString made = fs::resolve(path_);
    if (!QFileInfo::exists(made)) return;
    jet::RemoveDatabaseFile(made);
    stamps::RestoreStamp(stampFolder_, name_, stampBefore_);
}

// ---------------------------------------------------------------- the set of an import
namespace {

// Whether the folder's file takes writes, tried by a write that changes nothing (a
// file the user cannot write is said in the fatal-error box): the copies take only
// the places of files the user could have written into.
bool copyMayReplace(const QString& path)
{
    if (!path.endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive)) return true;
    return DAV_EVI::WithDatabase(path, [](jet::Database& db) {
        dbscope::Transaction nothing(db);
        db.Execute(QStringLiteral("DELETE FROM [%1] WHERE 1 = 0").arg(schema::kMainTable));
    });
}

QString copyKey(const QString& path) { return QFileInfo(path).fileName().toLower(); }

}  // namespace

ImportSet::ImportSet() = default;

ImportSet::~ImportSet() = default;

QString ImportSet::Writing(const QString& path)
{
    const QString key = copyKey(path);
    if (const auto at = copies_.find(key); at != copies_.end()) return at->second;
    if (!run_) {
        // The earlier files go for good once the new ones stand, as the writes in
        // place left nothing of them.
        run_ = std::make_unique<kelst::maintenance::FileSetRun>(
            kelst::CurrentDataFileFolder(), kelst::maintenance::FileSetKind::ExchangeImport, /*trashEarlier=*/false);
        if (!*run_) run_.reset();
    }
    // The copy takes the name the folder spells the file with, where it holds one.
    const QString found = fs::resolve(path);
    const QString name = QFileInfo(QFileInfo(found).isFile() ? found : path).fileName();
    if (!run_ || !run_->Stage(name))
        throw vb::Error(jet::err::CannotOpenFile, QStringLiteral("データベースを開けません。(") + name + u')');
    return copies_[key] = fs::join(run_->Staging(), name);
}

QString ImportSet::Seen(const QString& path) const
{
    const auto at = copies_.find(copyKey(path));
    return at == copies_.end() ? path : at->second;
}

bool ImportSet::Commit()
{
    if (!run_) return true;
    const bool placed = run_->Commit(copyMayReplace);
    unfinished_ = run_->UnfinishedText();
    run_.reset();
    copies_.clear();
    return placed;
}

QString ImportSet::RefusedText() const { return unfinished_.isEmpty() ? ImportSetRefusedText() : unfinished_; }

QString ImportSetRefusedText()
{
    return QStringLiteral("ファイルを置き換えられませんでした。データは取込前のままです。");
}

}  // namespace exchange
