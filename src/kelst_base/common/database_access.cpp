#include "platform/outside_headers.h"

#include "common/database_access.h"

#include "common/app_folder.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/jet_conversion.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace MduDBCom {

void CloseDatabaseQuietly(jet::DatabasePtr& slot)
{
    if (!slot) return;
    try {
        slot->Close();
    } catch (...) {
    }
    slot.reset();
}

void CloseRecordset(jet::RecordsetPtr& slot)
{
    if (slot) {
        try {
            slot->Close();
        } catch (...) {
        }
    }
    slot.reset();
}

}  // namespace MduDBCom

namespace DAV_EVI {

namespace {

bool repairable(long n) { return n == jet::err::NotADatabase || n == jet::err::UnrecognizedFormat; }

QString connectFor(bool isProtected) { return isProtected ? QStringLiteral(";PWD=") + DatabasePassword() : QString(); }

// A file the repair could not mend, as it stood when its fault was shown. The start
// reads some files again and again (the default prefecture at the list's load and
// activation, the list after its upgrade's trial): within those reads an unchanged
// file with the same fault has been told of once and fails again without a new box.
// A file that changed since (replaced, restored, written) is told of again.
struct ToldFault {
    qint64 size = -1;
    QDateTime modified;
    long number = 0;
};

QHash<QString, ToldFault>& toldFaults()
{
    static QHash<QString, ToldFault> told;
    return told;
}

ToldFault faultOf(const QString& file, long number)
{
    const QFileInfo info(file);
    return {info.exists() ? info.size() : -1, info.lastModified(), number};
}

// A file that opened has no fault to remember.
void forgetFault(const QString& path)
{
    if (!toldFaults().isEmpty()) toldFaults().remove(fs::resolve(path));
}

int& quietDepth()
{
    static int depth = 0;
    return depth;
}

// Shows the fault of a file that could not be repaired, unless the program reads of
// its own accord and this very fault of the file as it stands now was shown before.
void showUnrepairedOnce(const QString& path, const vb::Error& e)
{
    const QString file = fs::resolve(path);
    const ToldFault now = faultOf(file, e.number());
    const auto it = toldFaults().constFind(file);
    if (quietDepth() > 0 && it != toldFaults().constEnd() && it->size == now.size && it->modified == now.modified &&
        it->number == now.number)
        return;
    toldFaults().insert(file, now);
    ZkGlobal::ShowFatalError(e);
}

// The folders whose files were opened for reading only because the folder takes no
// new file: the user is told once in a run, at the first such open, and nothing
// more of it; a write into such a file later names the file read-only.
QSet<QString>& toldUnwritableFolders()
{
    static QSet<QString> told;
    return told;
}

// Whether the folder takes no new file: the engine's rule, asked of a name in it.
bool refusesWriting(const QString& folder)
{
    return QFileInfo(folder).isDir() && jet::FolderRefusesWriting(folder + QStringLiteral("/entry"));
}

// The program's folders that take no new file now, besides the one whose file was
// opened: the data, master and code folders and the data files' own folders. An
// application folder on a read-only medium (copied there whole) is told of in one
// notice, not at each of its folders as the program comes to them.
QStringList otherUnwritableFolders(const QString& opened)
{
    const kelst::RuntimeState& st = kelst::State();
    QStringList candidates = {st.DataFolder, st.CodeFolder, st.MasterFolder, st.TextMasterFolder, st.CaseMasterFolder};
    if (!st.DataFolder.isEmpty() && QFileInfo(st.DataFolder).isDir())
        for (const QFileInfo& d : QDir(st.DataFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            candidates << d.absoluteFilePath();
    QStringList out;
    for (const QString& c : candidates) {
        if (c.isEmpty()) continue;
        const QString folder = QDir::cleanPath(QFileInfo(c).absoluteFilePath());
        if (folder == opened || out.contains(folder) || toldUnwritableFolders().contains(folder)) continue;
        if (refusesWriting(folder)) out << folder;
    }
    return out;
}

void tellUnwritableFolderOnce(const QString& path)
{
    // A folder the start holds read-only was said by the start.
    if (!jet::FolderRefusesWriting(path) || jet::HeldReadOnly(path)) return;
    const QString folder = QDir::cleanPath(QFileInfo(fs::resolve(path)).absolutePath());
    if (toldUnwritableFolders().contains(folder)) return;
    QStringList folders = QStringList{folder} + otherUnwritableFolders(folder);
    for (const QString& f : folders) toldUnwritableFolders().insert(f);
    ui::MsgBox(UnwritableFoldersText(folders), ui::vbExclamation | ui::vbOKOnly);
}

}  // namespace

QString UnwritableFolderText(const QString& folder) { return UnwritableFoldersText({folder}); }

QString UnwritableFoldersText(const QStringList& folders)
{
    constexpr qsizetype kNamed = 8;
    QString text = QStringLiteral(
        "フォルダに書き込めないため、データは読み取り専用で開きます。\r\n"
        "表示と印刷はできますが、変更は保存できません。");
    for (qsizetype i = 0; i < folders.size() && i < kNamed; ++i)
        text += QStringLiteral("\r\n【Path】： ") + fs::toNative(folders[i]);
    if (folders.size() > kNamed) text += QStringLiteral("\r\nほか %1 フォルダ").arg(folders.size() - kNamed);
    return text;
}

QuietRepeatedFaults::QuietRepeatedFaults() { ++quietDepth(); }

QuietRepeatedFaults::~QuietRepeatedFaults() { --quietDepth(); }

bool OfferConversion(const QString& path)
{
    const QString file = fs::resolve(path);
    const QString name = QFileInfo(file).fileName();
    const QString question = fs::toNative(file) + QStringLiteral(
                                                      "\r\nは以前の版（旧形式）のデータベースです。\r\n"
                                                      "新しい形式に変換してから開きますか？\r\n\r\n"
                                                      "（元のファイルは %1.old として残ります。）")
                                                      .arg(name);
    if (ui::MsgBox(question, ui::vbQuestion | ui::vbYesNo) != ui::vbYes) return false;
    const kelst::jetconv::Outcome done = kelst::jetconv::ConvertInPlace(file);
    if (!done.ok) {
        ui::MsgBox(fs::toNative(file) + QStringLiteral("\r\nは旧形式のデータベースです。\r\n") + done.report,
                   ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    return true;
}

QString DatabasePassword()
{
    return ZkGlobal::ReadIniString(QStringLiteral("Database"), QStringLiteral("Password"),
                                   kelst::SystemSettingsFilePath(app::Folder()));
}

int OpenDatabase(jet::DatabasePtr& slot, const QString& path, const vb::Variant&)
{
    if (jet::HasForeignSignature(fs::resolve(path)) && !OfferConversion(path)) return 0;
    // A file without a password opens at the first try; only a refused open goes
    // the whole way: the trial for a password, the open, the repair.
    try {
        slot = jet::OpenDatabase(path, true, false, connectFor(false));
        forgetFault(path);
        tellUnwritableFolderOnce(path);
        return -1;
    } catch (const vb::Error&) {
    }
    const bool isProtected = IsPasswordProtected(path) == -1;
    try {
        slot = jet::OpenDatabase(path, true, false, connectFor(isProtected));
        forgetFault(path);
        tellUnwritableFolderOnce(path);
        return -1;
    } catch (const vb::Error& e) {
        if (!repairable(e.number())) {
            ZkGlobal::ShowFatalError(e);
            return 0;
        }
    }
    // Damaged or unrecognised: compact, then one more try.
    CompactDatabaseFile(path);
    try {
        slot = jet::OpenDatabase(path, true, false, connectFor(isProtected));
        forgetFault(path);
        tellUnwritableFolderOnce(path);
        return -1;
    } catch (const vb::Error& e) {
        if (repairable(e.number())) showUnrepairedOnce(path, e);
        else ZkGlobal::ShowFatalError(e);
        return 0;
    }
}

int CloseDatabase(jet::DatabasePtr& slot)
{
    MduDBCom::CloseDatabaseQuietly(slot);
    return -1;
}

namespace detail {

bool RunWithDatabase(const QString& path, const std::function<bool(jet::Database&)>& fn)
{
    jet::DatabasePtr db;
    if (OpenDatabase(db, path) != -1 || !db) return false;
    // Closed on every way out, an exception that passes on included.
    struct Closer {
        jet::DatabasePtr& db;
        ~Closer() { CloseDatabase(db); }
    } closer{db};
    // A write that fails for want of room is named with the folder of the file.
    const MduFileOperation::WritingInto writing(QFileInfo(fs::resolve(path)).absolutePath(), 0);
    try {
        return fn(*db);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

}  // namespace detail

void CloseObjectQuietly(jet::DatabasePtr& slot) { MduDBCom::CloseDatabaseQuietly(slot); }

void CloseObjectQuietly(jet::RecordsetPtr& slot) { MduDBCom::CloseRecordset(slot); }

int IsPasswordProtected(const QString& path)
{
    if (ZkGlobal::FileExists(path) == 0) return 0;
    try {
        auto trial = jet::OpenDatabase(path, false, false, QStringLiteral(";PWD="));
        trial->Close();
        return 0;
    } catch (const vb::Error& e) {
        // Held by another program: in use, not protected.
        return e.number() == jet::err::FileInUse ? 0 : -1;
    }
}

int CompactDatabase(const QString& path) { return CompactDatabaseFile(path); }

int CompactDatabaseFile(const QString& path, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return 0;
    };
    if (path.right(4).toUpper() != QStringLiteral(".MDB"))
        return refuse(QStringLiteral("データベースファイル（*.mdb）ではありません。"));
    const QString file = fs::resolve(path);
    if (!QFileInfo(file).isFile()) return refuse(QStringLiteral("ファイルが見つかりません。"));
    if (jet::IsOpenHere(file)) return refuse(QStringLiteral("使用中のため最適化できません。"));
    // The path up to its last "." (the name has one: it ends in .MDB).
    const QString stem = file.left(file.lastIndexOf(QChar('.')));
    QString temp;
    for (int counter = 0;; ++counter) {
        if (counter > 32767) return refuse(QStringLiteral("作業用のファイル名を決められません。"));
        temp = stem + QStringLiteral(".%1").arg(counter, 3, 10, QChar('0'));
        // Free only when no journal of the name stands either: the engine and the
        // clean-up remove those with the work file.
        if (fs::nameIsFree(temp)) break;
    }
    // Its name is written down before the file is made: a cut leaves nothing the
    // next start cannot find, and no file of another name is ever removed for it.
    fs::writeDownTemporary(temp);
    const auto refuseWith = [&](const QString& reason) {
        fs::removeWrittenDown(temp);
        return refuse(reason);
    };
    try {
        jet::CompactDatabase(file, temp);
    } catch (const vb::Error& e) {
        // The engine's words name the file, which the caller shows already.
        if (e.number() == jet::err::UnrecognizedFormat)
            return refuseWith(
                QStringLiteral("データベースの形式を認識できません（データベースでないか、壊れています）。"));
        return refuseWith(e.description());
    }
    // A journal left beside the original would be applied to the new file.
    if (QFileInfo::exists(file + "-wal") || QFileInfo::exists(file + "-journal"))
        return refuseWith(QStringLiteral("書きかけの記録が残っているため最適化できません。"));
    // Where the copy cannot take the file's place, it goes and the file stays as it
    // was. It takes the file's permissions: the engine makes a new file readable by all.
    if (!fs::replaceFile(temp, file)) return refuseWith(QStringLiteral("最適化したファイルで置き換えられません。"));
    return -1;
}

bool ReplaceWithBuilt(const QString& path, const std::function<void(const QString& building)>& build, fs::Replaced old)
{
    const QString target = fs::resolve(path);
    const QString building = fs::nameTemporaryFor(target);
    if (building.isEmpty()) return false;
    try {
        build(building);
    } catch (...) {
        jet::RemoveDatabaseFile(building);
        throw;
    }
    if (QFileInfo::exists(target + QStringLiteral("-wal"))) {
        jet::RemoveDatabaseFile(building);
        return false;
    }
    // The old file's index of its log would be taken for the new one's.
    QFile::remove(target + QStringLiteral("-shm"));
    // A failed rename removes the built file with its name: the old one is as it was.
    if (!fs::replaceFile(building, target, old)) return false;
    QFile::remove(building + QStringLiteral("-shm"));
    return true;
}

void CopyEveryTable(jet::Database& from, jet::Database& to, TableShape shape)
{
    for (const QString& tableName : from.TableNames()) {
        const jet::TableDef old = from.GetTableDef(tableName);
        // The name goes into a bracketed query below; a name that could close the
        // bracket is not copied, and the original stays as it was.
        if (old.Name.contains(u']'))
            throw vb::Error(
                jet::err::SyntaxError,
                QStringLiteral("テーブル名「%1」には「]」が含まれているため再作成できません。").arg(old.Name));
        if (shape == TableShape::AsDefined) {
            to.CreateTable(old);
        } else {
            jet::TableDef fresh;
            fresh.Name = old.Name;
            for (const jet::Field& f : old.Fields) {
                jet::Field nf;
                nf.Name = f.Name;
                nf.Type = f.Type;
                nf.Size = f.Size;
                nf.AllowZeroLength = f.Type == jet::dbText || f.Type == jet::dbMemo;
                fresh.Fields.push_back(nf);
            }
            for (const jet::Index& ix : old.Indexes) {
                jet::Index ni;
                ni.Name = ix.Name;
                ni.Primary = ix.Primary;
                ni.Fields = ix.Fields;
                fresh.Indexes.push_back(ni);
            }
            to.CreateTable(fresh);
        }
        auto rows = from.OpenRecordset(QStringLiteral("SELECT * FROM [%1]").arg(old.Name), jet::dbOpenSnapshot);
        auto into = to.OpenRecordset(old.Name, jet::dbOpenTable);
        for (; !rows->IsEOF(); rows->MoveNext()) {
            into->AddNew();
            for (int i = 0; i < rows->FieldCount(); ++i) into->SetValue(i, rows->Value(i));
            into->Update();
        }
    }
}

int RebuildDatabase(const QString& folder, const QString& fileName, const vb::Variant&)
{
    if (folder.isEmpty() || fileName.isEmpty()) return 0;
    const QString path = fs::resolve(ZkGlobal::AddTrailingBackslash(folder) + fileName);
    if (ZkGlobal::FileExists(path) == 0) return 0;
    const QString name = QFileInfo(path).fileName();
    const QString backup = fs::resolve(ZkGlobal::AddTrailingBackslash(folder) + QStringLiteral("bak_") + name);
    // What an earlier edition's rebuild left may be the only good copy of the data:
    // it is never touched, and the file is not rebuilt while it stands.
    if (QFileInfo::exists(backup) || jet::IsOpenHere(path)) return 0;

    const bool rebuilt = ReplaceWithBuilt(path, [&](const QString& building) {
        jet::DatabasePtr oldDb;
        jet::DatabasePtr newDb;
        try {
            // Held exclusively while it is read: nothing changes it under the copy.
            oldDb = jet::OpenDatabase(path, true, false, connectFor(IsPasswordProtected(path) == -1));
            newDb = jet::CreateDatabase(building, QStringLiteral(";LANGID=0x0411;CP=932;COUNTRY=0"));
            newDb->BeginTrans();
            CopyEveryTable(*oldDb, *newDb, TableShape::Fresh);
            newDb->CommitTrans();
        } catch (...) {
            MduDBCom::CloseDatabaseQuietly(newDb);
            MduDBCom::CloseDatabaseQuietly(oldDb);
            throw;
        }
        CloseDatabase(newDb);
        CloseDatabase(oldDb);
    });
    return rebuilt ? -1 : 0;
}

}  // namespace DAV_EVI
