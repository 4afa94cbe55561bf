#include "platform/outside_headers.h"

#include "maintenance/file_set_run.h"

#include "common/paths.h"
#include "common/settings_files.h"
#include "maintenance/maintenance_files.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    case FileSetKind::BulkDelete: return "delete";
    }
    return "";
}

FileSetKind setKindOf(const QString& run)
{
    for (FileSetKind kind : {FileSetKind::SiteConversion, FileSetKind::CsvImport, FileSetKind::BulkDelete})
        if (run == QLatin1String(runName(kind))) return kind;
    return FileSetKind::MunicipalityMerge;
}

bool isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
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
    if (!asideEmpty) return;
    const QString saved = fs::join(beforeFolder(r), settingsName(r));
    if (isPlainFile(saved) && fs::copyFile(saved, fs::join(r.target, settingsName(r))) != fs::FileError::None) return;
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
        const QString target = fs::join(r.target, name), incoming = fs::join(r.incoming, name),
                      aside = fs::join(r.aside, name);
        if (!isPlainFile(incoming)) continue;
        if (isPlainFile(target) && !QFileInfo::exists(aside) && !fs::rename(target, aside)) {
            whole = false;
            continue;
        }
        if (!QFileInfo::exists(target)) whole = fs::rename(incoming, target) && whole;
        else whole = false;  // something stands there that is neither: left for the user's start to see
    }
    for (const QString& name : r.removed) {
        const QString target = fs::join(r.target, name), aside = fs::join(r.aside, name);
        if (isPlainFile(target) && !QFileInfo::exists(aside)) whole = fs::rename(target, aside) && whole;
    }
    return whole;
}

// The walk back of a plan that could not be carried through in the run itself: each
// new file back into the work folder, each earlier one into its place.
void backwardSet(const Record& r)
{
    for (const QString& name : r.replaced) {
        const QString target = fs::join(r.target, name), incoming = fs::join(r.incoming, name),
                      aside = fs::join(r.aside, name);
        if (!isPlainFile(incoming) && isPlainFile(target) && !fs::rename(target, incoming)) continue;
        if (isPlainFile(aside) && !QFileInfo::exists(target)) fs::rename(aside, target);
    }
    for (const QString& name : r.removed) {
        const QString target = fs::join(r.target, name), aside = fs::join(r.aside, name);
        if (isPlainFile(aside) && !QFileInfo::exists(target)) fs::rename(aside, target);
    }
}

// The earlier files once the new set stands: to the trash where the run sends them
// (where none takes one, kept beside its file under a name the user sees, or, in the
// run itself, gone as the user agreed before it began), else for good. Then the
// work folder and the record.
QStringList finishSet(const Record& r, bool inRun)
{
    QStringList kept;
    for (const QFileInfo& f : QDir(r.aside).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Its note in the trash names the place the user knew it in, not the work
        // folder: putting it back from the trash puts it there.
        const QString knownAt = fs::join(r.target, f.fileName());
        if (!r.trashEarlier) {
            fs::removePermanently(f.absoluteFilePath());
        } else if (inRun) {
            if (fs::moveToTrashAs(f.absoluteFilePath(), knownAt) != fs::TrashResult::Trashed)
                TrashFiles(f.absoluteFilePath(), WithoutTrash::Agreed);
        } else if (fs::canTrash(f.absoluteFilePath()) &&
                   fs::moveToTrashAs(f.absoluteFilePath(), knownAt) == fs::TrashResult::Trashed) {
            continue;
        } else if (const QString k =
                       TrashOrKeepVisible(f.absoluteFilePath(), knownAt,
                                          setKindOf(r.run) == FileSetKind::BulkDelete ? QStringLiteral("_削除前")
                                                                                      : QStringLiteral("_変換前"));
                   !k.isEmpty()) {
            kept << k;
        }
    }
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
    if (!isPlainFile(source)) return true;
    // The name the folder spells the target with, where it holds one.
    const QString there = fs::resolve(fs::join(record_->target, name));
    const QString copy = fs::join(record_->incoming, QFileInfo(there).fileName());
    if (fs::copyFile(source, copy) != fs::FileError::None) return false;
    // The copy is written as the file it stands for would be: a file the user made
    // read-only refuses the run's writes as it did before.
    if (isPlainFile(there)) QFile::setPermissions(copy, QFile::permissions(there));
    return true;
}

bool FileSetRun::Stage(const QString& name) { return StageAs(name, name); }

void FileSetRun::Remove(const QString& name)
{
    const QString there = fs::resolve(fs::join(record_ ? record_->target : QString(), name));
    if (record_ && isPlainFile(there)) removed_ << QFileInfo(there).fileName();
}

bool FileSetRun::Commit(const std::function<bool(const QString& path)>& mayReplace)
{
    if (!record_) return false;
    Record& r = *record_;
    QStringList replaced;
    for (const QFileInfo& f : QDir(r.incoming).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = fs::join(r.target, f.fileName());
        // A file the run left as it was keeps its place (and stays out of the trash).
        if (isPlainFile(target) && sameSetBytes(target, f.absoluteFilePath())) continue;
        replaced << f.fileName();
    }
    if (mayReplace)
        for (const QString& name : replaced) {
            const QString target = fs::join(r.target, name);
            if (isPlainFile(target) && !mayReplace(target)) {
                rollBack();
                return false;
            }
        }
    r.replaced = replaced;
    r.removed = removed_;
    for (const QString& name : r.removed) r.replaced.removeAll(name);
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
        if (s.kind == FileSetKind::CsvImport) {
            what = QStringLiteral("CSV取込");
            done = QStringLiteral("取込");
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
