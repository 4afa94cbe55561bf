#include "platform/outside_headers.h"

#include "maintenance/file_set_run.h"

#include "common/paths.h"
#include "common/settings_files.h"
#include "maintenance/maintenance_files.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/replacing.h"
#include "platform/fs/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace kelst::maintenance {

namespace {

using work::Record;
using work::Stage;

const char* runName(FileSetKind kind)
{
    switch (kind) {
    case FileSetKind::MunicipalityMerge: return "municipality";
    case FileSetKind::SiteConversion: return "sites";
    case FileSetKind::CsvImport: return "csv";
    case FileSetKind::ExchangeImport: return "exchange";
    case FileSetKind::MemoPriceSave: return "memo";
    case FileSetKind::BulkDelete: return "delete";
    }
    return "";
}

FileSetKind setKindOf(const QString& run)
{
    for (FileSetKind kind : {FileSetKind::SiteConversion, FileSetKind::CsvImport, FileSetKind::ExchangeImport,
                             FileSetKind::MemoPriceSave, FileSetKind::BulkDelete})
        if (run == QLatin1String(runName(kind))) return kind;
    return FileSetKind::MunicipalityMerge;
}

bool isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// A file of the folder, or one a link of the folder names (followed to the end; it
// need not stand yet): what the run reads and what it replaces.
bool isFileThrough(const QString& path) { return QFileInfo(path).isFile(); }

// Where a link stands at a name of the folder, the set replaces the file it names and
// keeps the link, as every writer of the program does. That file's new copy waits and
// its earlier content steps aside in a folder of the run's own beside it, so that each
// move is a rename within the file's own file system. Whether a name is a link is read
// from the folder each time (the run never moves a link it writes through), so the
// start finds the same places from the plan's names.
bool linkedName(const Record& r, const QString& name) { return QFileInfo(fs::join(r.target, name)).isSymLink(); }
QString placeOf(const Record& r, const QString& name) { return fs::writtenPath(fs::join(r.target, name)); }
QString linkedFolderOf(const Record& r, const QString& name)
{
    return fs::join(QFileInfo(placeOf(r, name)).absolutePath(),
                    QFileInfo(r.work).fileName() + QStringLiteral(".linked"));
}
QString incomingOf(const Record& r, const QString& name)
{
    if (!linkedName(r, name)) return fs::join(r.incoming, name);
    return fs::join(fs::join(linkedFolderOf(r, name), QStringLiteral("new")), QFileInfo(placeOf(r, name)).fileName());
}
QString asideOf(const Record& r, const QString& name)
{
    if (!linkedName(r, name)) return fs::join(r.aside, name);
    return fs::join(fs::join(linkedFolderOf(r, name), QStringLiteral("old")), QFileInfo(placeOf(r, name)).fileName());
}
// The run's folders beside the files its links name, once nothing waits in them.
void dropLinkedFolders(const Record& r)
{
    for (const QString& name : r.replaced) {
        if (!linkedName(r, name)) continue;
        const QString folder = linkedFolderOf(r, name);
        QDir().rmdir(fs::join(folder, QStringLiteral("new")));
        QDir().rmdir(fs::join(folder, QStringLiteral("old")));
        QDir().rmdir(folder);
    }
}

QString beforeFolder(const Record& r) { return fs::join(r.work, QStringLiteral("before")); }
QString settingsName(const Record& r) { return QFileInfo(kelst::SettingsFilePath(r.target)).fileName(); }

bool sameSetBytes(const QString& a, const QString& b)
{
    QFile one(a), two(b);
    if (one.size() != two.size() || !one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly)) return false;
    while (!one.atEnd())
        if (one.read(1 << 16) != two.read(1 << 16)) return false;
    return true;
}

// The settings file as it stood when the run began comes back; the run's work goes.
// The record goes last: a work folder is never left without it.
void undoSet(const Record& r)
{
    // An earlier file a failed commit could not put back waits, with the record, for
    // the next start: the work folder is not removed while it holds one.
    bool asideEmpty = true;
    for (const QFileInfo& f : QDir(r.aside).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = fs::join(r.target, f.fileName());
        if (QFileInfo::exists(target) || !fs::rename(f.absoluteFilePath(), target)) asideEmpty = false;
    }
    for (const QString& name : r.replaced) {
        if (!linkedName(r, name)) continue;
        const QString place = placeOf(r, name), aside = asideOf(r, name), incoming = incomingOf(r, name);
        if (isPlainFile(aside) && (QFileInfo::exists(place) || !fs::rename(aside, place))) asideEmpty = false;
        if (isPlainFile(incoming) && !fs::removePermanently(incoming)) asideEmpty = false;
    }
    if (!asideEmpty) return;
    dropLinkedFolders(r);
    // Put back only where the run changed it: a folder the user cannot write took no
    // stamp, and a copy into it would fail and keep the run's work for the next start.
    const QString saved = fs::join(beforeFolder(r), settingsName(r));
    const QString settings = fs::join(r.target, settingsName(r));
    if (isPlainFile(saved) && !(isPlainFile(settings) && sameSetBytes(saved, settings)) &&
        fs::copyFile(saved, settings) != fs::FileError::None)
        return;
    if (QFileInfo::exists(r.work) && !fs::removePermanently(r.work)) return;
    work::Forget(r);
}

// One step of the plan for each file, each step taken only where the file stands as
// the step before left it, so that the walk can be cut and walked again: the earlier
// file steps aside, then the new one takes its name; a removed file only steps aside.
bool forwardSet(const Record& r)
{
    bool whole = true;
    for (const QString& name : r.replaced) {
        const QString target = placeOf(r, name), incoming = incomingOf(r, name), aside = asideOf(r, name);
        if (!isPlainFile(incoming)) continue;
        if (isPlainFile(target) && !QFileInfo::exists(aside) && !fs::rename(target, aside)) {
            whole = false;
            continue;
        }
        if (!QFileInfo::exists(target)) whole = fs::rename(incoming, target) && whole;
        else whole = false;  // something stands there that is neither: left for the user's start to see
    }
    // A name that goes goes from the folder: a link there goes itself, not the file it
    // names.
    for (const QString& name : r.removed) {
        const QString target = fs::join(r.target, name), aside = fs::join(r.aside, name);
        if ((isPlainFile(target) || QFileInfo(target).isSymLink()) && !QFileInfo::exists(aside) &&
            !QFileInfo(aside).isSymLink())
            whole = fs::rename(target, aside) && whole;
    }
    return whole;
}

// The walk back of a plan that could not be carried through in the run itself: each
// new file back into the work folder, each earlier one into its place.
void backwardSet(const Record& r)
{
    for (const QString& name : r.replaced) {
        const QString target = placeOf(r, name), incoming = incomingOf(r, name), aside = asideOf(r, name);
        if (!isPlainFile(incoming) && isPlainFile(target) && !fs::rename(target, incoming)) continue;
        if (isPlainFile(aside) && !QFileInfo::exists(target)) fs::rename(aside, target);
    }
    for (const QString& name : r.removed) {
        const QString target = fs::join(r.target, name), aside = fs::join(r.aside, name);
        if ((isPlainFile(aside) || QFileInfo(aside).isSymLink()) && !QFileInfo::exists(target) &&
            !QFileInfo(target).isSymLink())
            fs::rename(aside, target);
    }
}

// The earlier files once the new set stands: to the trash where the run sends them
// (where none takes one, kept beside its file under a name the user sees, or, in the
// run itself, gone as the user agreed before it began), else for good. Then the
// work folder and the record.
QStringList finishSet(const Record& r, bool inRun)
{
    QStringList kept;
    std::vector<std::pair<QString, QString>> earlier;  // where it waits, the place it had
    for (const QFileInfo& f :
         QDir(r.aside).entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        earlier.emplace_back(f.absoluteFilePath(), fs::join(r.target, f.fileName()));
    for (const QString& name : r.replaced)
        if (linkedName(r, name) && isPlainFile(asideOf(r, name)))
            earlier.emplace_back(asideOf(r, name), placeOf(r, name));
    for (const auto& [at, knownAt] : earlier) {
        // Its note in the trash names the place the user knew it in, not the work
        // folder: putting it back from the trash puts it there.
        if (!r.trashEarlier) {
            fs::removePermanently(at);
        } else if (inRun) {
            if (fs::moveToTrashAs(at, knownAt) != fs::TrashResult::Trashed) TrashFiles(at, WithoutTrash::Agreed);
        } else if (fs::canTrash(at) && fs::moveToTrashAs(at, knownAt) == fs::TrashResult::Trashed) {
            continue;
        } else if (const QString k =
                       TrashOrKeepVisible(at, knownAt,
                                          setKindOf(r.run) == FileSetKind::BulkDelete ? QStringLiteral("_削除前")
                                                                                      : QStringLiteral("_変換前"));
                   !k.isEmpty()) {
            kept << k;
        }
    }
    dropLinkedFolders(r);
    work::Finish(r);
    return kept;
}

}  // namespace

FileSetRun::FileSetRun(const QString& folder, FileSetKind kind, bool trashEarlier)
{
    std::optional<Record> r = work::Begin(work::Operation::FileSet, folder, QString(), QLatin1String(runName(kind)));
    if (!r) return;
    r->trashEarlier = trashEarlier;
    const QString settings = fs::resolve(kelst::SettingsFilePath(r->target));
    const bool made = work::SetStage(*r, Stage::Preparing) && QDir().mkdir(r->incoming) && QDir().mkdir(r->aside) &&
                      QDir().mkdir(beforeFolder(*r)) &&
                      (!isPlainFile(settings) ||
                       fs::copyFile(settings, fs::join(beforeFolder(*r), settingsName(*r))) == fs::FileError::None);
    if (!made) {
        fs::removePermanently(r->work);
        work::Forget(*r);
        return;
    }
    record_ = r;
}

FileSetRun::~FileSetRun() { rollBack(); }

void FileSetRun::rollBack()
{
    if (!record_) return;
    undoSet(*record_);
    record_.reset();
}

QString FileSetRun::Staging() const { return record_ ? record_->incoming : QString(); }

bool FileSetRun::StageAs(const QString& sourceName, const QString& name)
{
    if (!record_) return false;
    const QString source = fs::resolve(fs::join(record_->target, sourceName));
    // A link of the folder is read through: the run works on what it names.
    if (!isFileThrough(source)) return true;
    // The name the folder spells the target with, where it holds one.
    const QString there = fs::resolve(fs::join(record_->target, name));
    const QString copy = fs::join(record_->incoming, QFileInfo(there).fileName());
    if (fs::copyFile(source, copy) != fs::FileError::None) return false;
    // The copy is written as the file it stands for would be: a file the user made
    // read-only refuses the run's writes as it did before.
    if (isFileThrough(there)) QFile::setPermissions(copy, QFile::permissions(there));
    return true;
}

bool FileSetRun::Stage(const QString& name) { return StageAs(name, name); }

void FileSetRun::Remove(const QString& name)
{
    const QString there = fs::resolve(fs::join(record_ ? record_->target : QString(), name));
    if (record_ && (isPlainFile(there) || QFileInfo(there).isSymLink())) removed_ << QFileInfo(there).fileName();
}

bool FileSetRun::Commit(const std::function<bool(const QString& path)>& mayReplace)
{
    if (!record_) return false;
    Record& r = *record_;
    QStringList replaced;
    for (const QFileInfo& f : QDir(r.incoming).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = placeOf(r, f.fileName());
        // A file the run left as it was keeps its place (and stays out of the trash).
        if (isPlainFile(target) && sameSetBytes(target, f.absoluteFilePath())) continue;
        replaced << f.fileName();
    }
    for (const QString& name : removed_) replaced.removeAll(name);
    // Only plain files step aside and take names: anything else standing at a file's
    // place (a folder, a link that goes round) would stop the walk half way, where the
    // start could not carry it on either, so it stops the commit before the plan is
    // written.
    for (const QString& name : replaced) {
        const QFileInfo target(placeOf(r, name));
        if ((target.exists() || target.isSymLink()) && !isPlainFile(target.filePath())) {
            rollBack();
            return false;
        }
    }
    if (mayReplace)
        for (const QString& name : replaced) {
            const QString target = placeOf(r, name);
            if (isPlainFile(target) && !mayReplace(target)) {
                rollBack();
                return false;
            }
        }
    r.replaced = replaced;
    r.removed = removed_;
    // The new copy of a file a link names waits beside that file. The names are
    // written down first, so that the start finds and removes what a cut leaves there.
    bool linkedReady = true;
    for (const QString& name : r.replaced)
        if (linkedName(r, name)) linkedReady = false;
    if (!linkedReady) {
        linkedReady = work::SetStage(r, Stage::Preparing);
        for (const QString& name : r.replaced) {
            if (!linkedReady || !linkedName(r, name)) continue;
            const QString folder = linkedFolderOf(r, name), staged = fs::join(r.incoming, name);
            linkedReady = QDir().mkpath(fs::join(folder, QStringLiteral("new"))) &&
                          QDir().mkpath(fs::join(folder, QStringLiteral("old"))) &&
                          (fs::rename(staged, incomingOf(r, name)) ||
                           (fs::copyFile(staged, incomingOf(r, name)) == fs::FileError::None &&
                            QFile::setPermissions(incomingOf(r, name), QFile::permissions(staged)) &&
                            fs::removePermanently(staged)));
        }
    }
    if (!linkedReady) {
        rollBack();
        return false;
    }
    // The plan written is the point of no return: from here on the start carries it
    // through.
    if (!work::SetStage(r, Stage::Swapping)) {
        rollBack();
        return false;
    }
    if (!forwardSet(r)) {
        backwardSet(r);
        work::SetStage(r, Stage::Preparing);
        rollBack();
        return false;
    }
    work::SetStage(r, Stage::Swapped);
    changed_ = r.replaced + r.removed;
    finishSet(r, true);
    record_.reset();
    return true;
}

std::vector<SettledFileSet> SettleFileSets()
{
    std::vector<SettledFileSet> out;
    for (const Record& r : work::Unfinished()) {
        if (r.operation != work::Operation::FileSet) continue;
        SettledFileSet s{r.target, setKindOf(r.run), r.stage != Stage::Preparing, {}};
        if (!s.forward) {
            undoSet(r);
        } else {
            // A plan that cannot be carried through now (a file held open) waits for
            // the next start with its record.
            if (!forwardSet(r)) continue;
            Record done = r;
            work::SetStage(done, Stage::Swapped);
            s.kept = finishSet(done, false);
        }
        out.push_back(s);
    }
    return out;
}

QString SettledFileSetText(const SettledFileSet& s)
{
    const QString where = QDir::toNativeSeparators(s.folder);
    QString text;
    if (s.kind == FileSetKind::BulkDelete) {
        // Nothing replaces what a delete takes away: its files only go.
        text = s.forward ? QStringLiteral(
                               "前回の一括削除は、ファイルの削除を始めたところで終わっていたため、"
                               "削除を最後まで行いました。\r\n") +
                               where
                         : QStringLiteral("前回の一括削除が途中で終わっていたため、削除前のデータに戻しました。\r\n") +
                               where + QStringLiteral("\r\n\r\nもう一度、削除を行ってください。");
    } else {
        // The run as the user named it, and what its new and earlier data are called.
        QString what = QStringLiteral("市区町村一括変換"), done = QStringLiteral("変換");
        if (s.kind == FileSetKind::SiteConversion) what = QStringLiteral("標準宅地番号の変換");
        if (s.kind == FileSetKind::CsvImport || s.kind == FileSetKind::ExchangeImport) {
            what = s.kind == FileSetKind::CsvImport ? QStringLiteral("CSV取込") : QStringLiteral("データ授受の取込");
            done = QStringLiteral("取込");
        }
        if (s.kind == FileSetKind::MemoPriceSave) {
            what = QStringLiteral("メモ価格の保存");
            done = QStringLiteral("保存");
        }
        text = s.forward ? QStringLiteral("前回の") + what +
                               QStringLiteral(
                                   "は、ファイルの置き換えを始めたところで終わっていたため、置き換えを最後まで行い、") +
                               done + QStringLiteral("後のデータにそろえました。\r\n") + where
                         : QStringLiteral("前回の") + what + QStringLiteral("が途中で終わっていたため、") + done +
                               QStringLiteral("前のデータに戻しました。\r\n") + where +
                               QStringLiteral("\r\n\r\nもう一度、") + done + QStringLiteral("を行ってください。");
    }
    if (!s.kept.isEmpty()) {
        QStringList places;
        for (const QString& k : s.kept) places << QDir::toNativeSeparators(k);
        text +=
            (s.kind == FileSetKind::BulkDelete
                 ? QStringLiteral("\r\n\r\nごみ箱へ移動できなかったため、削除したデータは次の場所に残しました。\r\n")
                 : QStringLiteral("\r\n\r\n置き換える前のデータは次の場所に残しました。\r\n")) +
            places.join(QStringLiteral("\r\n"));
    }
    return text;
}

}  // namespace kelst::maintenance
