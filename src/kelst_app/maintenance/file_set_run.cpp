#include "platform/outside_headers.h"

#include "maintenance/file_set_run.h"

#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "maintenance/maintenance_files.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/replacing.h"
#include "platform/fs/trash.h"
#include "platform/fs/trash_trial.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
// True when the record may go (the caller removes it last: a work folder is never
// left without it, and the start tells the user before).
bool undoSetWork(const Record& r)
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
        // The disk of the file a link names is away: what the run left beside that
        // file waits, with the record, for the disk.
        if (!QFileInfo(QFileInfo(place).absolutePath()).isDir()) {
            asideEmpty = false;
            continue;
        }
        if (isPlainFile(aside) && (QFileInfo::exists(place) || !fs::rename(aside, place))) asideEmpty = false;
        if (isPlainFile(incoming) && !fs::removePermanently(incoming)) asideEmpty = false;
    }
    if (!asideEmpty) return false;
    dropLinkedFolders(r);
    // Put back only where the run changed it: a folder the user cannot write took no
    // stamp, and a copy into it would fail and keep the run's work for the next start.
    const QString saved = fs::join(beforeFolder(r), settingsName(r));
    const QString settings = fs::join(r.target, settingsName(r));
    if (isPlainFile(saved) && !(isPlainFile(settings) && sameSetBytes(saved, settings)) &&
        fs::copyFile(saved, settings) != fs::FileError::None)
        return false;
    return !QFileInfo::exists(r.work) || fs::removePermanently(r.work);
}

void undoSet(const Record& r)
{
    if (undoSetWork(r)) work::Forget(r);
}

// The folders a walk of the plan renames in: the data file's folder, the work
// folder's two and, for each name a link writes through, the folder of the file it
// names and the run's two beside it. Each is put on the disk once after the walk, so
// that the names stand as the record says (a few syncs a commit, none per file).
void putWalkOnDisk(const Record& r)
{
    QStringList folders{r.target, r.incoming, r.aside};
    for (const QString& name : r.replaced) {
        if (!linkedName(r, name)) continue;
        folders << QFileInfo(placeOf(r, name)).absolutePath() << QFileInfo(incomingOf(r, name)).absolutePath()
                << QFileInfo(asideOf(r, name)).absolutePath();
    }
    folders.removeDuplicates();
    for (const QString& folder : folders)
        if (QFileInfo(folder).isDir()) fs::putOnDisk(folder);
}

// One step of the plan for each file, each step taken only where the file stands as
// the step before left it, so that the walk can be cut and walked again: the earlier
// file steps aside, then the new one takes its name; a removed file only steps aside.
bool forwardSet(const Record& r, QStringList* stuck = nullptr)
{
    bool whole = true;
    for (const QString& name : r.replaced) {
        const QString target = placeOf(r, name), incoming = incomingOf(r, name), aside = asideOf(r, name);
        // A file a link names on a disk that is away: its new copy waits there unseen,
        // so the step is not taken as done; the plan waits for the disk.
        if (linkedName(r, name) && !QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
            whole = false;
            if (stuck)
                *stuck << QDir::toNativeSeparators(fs::join(r.target, name)) + QStringLiteral("：見つかりません。");
            continue;
        }
        if (!isPlainFile(incoming)) continue;
        if (isPlainFile(target) && !QFileInfo::exists(aside) && !fs::rename(target, aside)) {
            whole = false;
            if (stuck) {
                const QString why = fs::whyStuck(target);
                *stuck << (why.isEmpty() ? QDir::toNativeSeparators(target) : why);
            }
            continue;
        }
        const bool moved = !QFileInfo::exists(target) && fs::rename(incoming, target);
        // Something that is neither stands there: left for the user to see.
        whole = moved && whole;
        if (!moved && stuck) {
            const QString why = QFileInfo::exists(target) ? QString() : fs::whyStuck(incoming);
            *stuck << (why.isEmpty() ? QDir::toNativeSeparators(target) : why);
        }
    }
    // A name that goes goes from the folder: a link there goes itself, not the file it
    // names.
    for (const QString& name : r.removed) {
        const QString target = fs::join(r.target, name), aside = fs::join(r.aside, name);
        if ((isPlainFile(target) || QFileInfo(target).isSymLink()) && !QFileInfo::exists(aside) &&
            !QFileInfo(aside).isSymLink() && !fs::rename(target, aside)) {
            whole = false;
            if (stuck) {
                const QString why = fs::whyStuck(target);
                *stuck << (why.isEmpty() ? QDir::toNativeSeparators(target) : why);
            }
        }
    }
    putWalkOnDisk(r);
    return whole;
}

// The walk back of a plan that could not be carried through in the run itself (its
// own stage, Undoing, so that the start finishes it): each new file back into the
// work folder, each earlier one into its place, each step taken only where the file
// stands as the step before left it. True when the folder holds its earlier files
// again (no new file at a name, no earlier one still aside); else stuck names each
// file not back, and why.
bool backwardSet(const Record& r, QStringList* stuck = nullptr)
{
    bool whole = true;
    auto notBack = [&](const QString& path) {
        whole = false;
        if (!stuck) return;
        const QString why = fs::whyStuck(path);
        *stuck << (why.isEmpty() ? QDir::toNativeSeparators(path) : why);
    };
    for (const QString& name : r.replaced) {
        const QString target = placeOf(r, name), incoming = incomingOf(r, name), aside = asideOf(r, name);
        if (linkedName(r, name) && !QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
            whole = false;
            if (stuck)
                *stuck << QDir::toNativeSeparators(fs::join(r.target, name)) + QStringLiteral("：見つかりません。");
            continue;
        }
        if (!isPlainFile(incoming) && isPlainFile(target) && !fs::rename(target, incoming)) {
            notBack(target);
            continue;
        }
        // Here no new file stands at the name (it went back, or never came, or is
        // gone); what is left is the earlier file's way back.
        if (isPlainFile(aside) && !QFileInfo::exists(target) && !fs::rename(aside, target)) notBack(aside);
        else if (isPlainFile(aside)) notBack(target);
    }
    for (const QString& name : r.removed) {
        const QString target = fs::join(r.target, name), aside = fs::join(r.aside, name);
        if ((isPlainFile(aside) || QFileInfo(aside).isSymLink()) &&
            (QFileInfo::exists(target) || QFileInfo(target).isSymLink() || !fs::rename(aside, target)))
            notBack(aside);
    }
    putWalkOnDisk(r);
    return whole;
}

// The earlier files once the new set stands: to the trash where the run sends them,
// else for good. One the trash does not take (one that stopped taking files since the
// run's question, a note it cannot write) is kept beside its file under a name the
// user sees; only where no trash is there at all, or the trash refused already as the
// run began (agreedForGood), does it go for good, as the run's question said and the
// user agreed (in the run itself; the start keeps it). Then the work folder and the
// record (mayEnd: left to the caller, which tells the user first).
QStringList finishSet(const Record& r, bool inRun, bool agreedForGood = false, bool* mayEnd = nullptr)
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
        } else if (const fs::TrashResult trashed =
                       fs::canTrash(at) || inRun ? fs::moveToTrashAs(at, knownAt) : fs::TrashResult::NotTaken;
                   trashed == fs::TrashResult::Trashed || trashed == fs::TrashResult::DeletedPermanently) {
            continue;
        } else if (inRun && agreedForGood) {
            // The trash refused when the run began: its question said they go for
            // good, and the user agreed.
            fs::removePermanently(at);
        } else if (const QString k =
                       TrashOrKeepVisible(at, knownAt,
                                          setKindOf(r.run) == FileSetKind::BulkDelete ? QStringLiteral("_削除前")
                                                                                      : QStringLiteral("_変換前"));
                   !k.isEmpty()) {
            kept << k;
        }
    }
    // One that could not even step out of the work folder waits there, with the
    // record, for the next start: the work folder is not removed over it.
    for (const auto& [at, knownAt] : earlier)
        if (QFileInfo::exists(at) || QFileInfo(at).isSymLink()) return kept;
    dropLinkedFolders(r);
    if (mayEnd) *mayEnd = true;
    else work::Finish(r);
    return kept;
}

// A file whose saves still stand in the engine's log, and that cannot take them in
// (read-only, held by another program, damaged), is refused by its own name: a copy
// of it, or a new file under its name, would lose what was saved.
bool takeInLogOrRefuse(const QString& path)
{
    if (jet::TakeInLog(path)) return true;
    ui::MsgBox(QDir::toNativeSeparators(path) +
                   QStringLiteral("\r\n\r\nこのファイルには保存した内容が書き込み途中のログに残っていて、"
                                  "ファイルに取り込めません。処理を中止します。"),
               ui::vbExclamation | ui::vbOKOnly);
    return false;
}

}  // namespace

FileSetRun::FileSetRun(const QString& folder, FileSetKind kind, bool trashEarlier)
{
    // A folder whose earlier run the start could not finish stands half changed: no
    // run builds on it until a start settles it.
    if (jet::HeldReadOnly(fs::join(folder, QStringLiteral("any")))) return;
    std::optional<Record> r = work::Begin(work::Operation::FileSet, folder, QString(), QLatin1String(runName(kind)));
    if (!r) return;
    r->trashEarlier = trashEarlier;
    folder_ = r->target;
    // Whether the trash takes the folder's files as the run begins, right after its
    // question: where it did not, the question said they go for good.
    agreedForGood_ = trashEarlier && !fs::trashTakesTried(fs::join(r->target, QStringLiteral("kelst-earlier")));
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

QString FileSetRun::UnfinishedText() const
{
    if (unfinished_.isEmpty()) return QString();
    return QStringLiteral(
               "ファイルを置き換えられず、置き換える前のデータにも戻しきれませんでした。"
               "データは置き換えの途中のままです。\r\n") +
           QDir::toNativeSeparators(folder_) + QStringLiteral("\r\n\r\n戻せなかったファイル：\r\n") +
           unfinished_.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\n\r\n次に起動したときに、元に戻す処理を続けます。");
}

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
    // Saves still in the file's log are taken into the file first: the copy holds
    // every saved row.
    if (!takeInLogOrRefuse(source)) return false;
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
    // A file the run built anew (never staged) meets no log of the file it replaces,
    // and the folder keeps none of a file that goes: each takes its log in first.
    for (const QStringList* names : {&replaced, &removed_})
        for (const QString& name : *names) {
            const QString target = names == &replaced ? placeOf(r, name) : fs::join(r.target, name);
            if (isFileThrough(target) && !takeInLogOrRefuse(target)) {
                rollBack();
                return false;
            }
        }
    // Every new file takes the mode of the file it replaces, as a write in place kept
    // it (a file the user keeps to himself stays his).
    for (const QString& name : replaced)
        if (const QString target = placeOf(r, name); isPlainFile(target))
            QFile::setPermissions(fs::join(r.incoming, name), QFile::permissions(target));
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
        // The walk back is a stage of its own: where it cannot be finished now (the
        // folder turned read-only half way), the record says so and the start
        // finishes it; nothing calls the folder as it was before then.
        work::SetStage(r, Stage::Undoing);
        if (!backwardSet(r, &unfinished_)) {
            jet::HoldReadOnly(r.target);
            record_.reset();
            return false;
        }
        unfinished_.clear();
        rollBack();
        return false;
    }
    work::SetStage(r, Stage::Swapped);
    changed_ = r.replaced + r.removed;
    kept_ = finishSet(r, true, agreedForGood_);
    record_.reset();
    return true;
}

namespace {

// Whether a record names only what a file set of this program makes: a data file's
// folder in the data folder (where one is configured) as its target, its work folder
// ".<name>.set-<letters>" beside it with "new" and "old" inside. A record written by
// hand, or damaged, naming any other folder is obeyed in nothing: the start would
// move, trash or delete files of that folder.
bool namesItsOwnPlaces(const Record& r)
{
    const QFileInfo target(r.target);
    static const QRegularExpression tag(QStringLiteral("^[a-z]+$"));
    const QString prefix = u'.' + target.fileName() + QStringLiteral(".set-");
    const QString workName = QFileInfo(r.work).fileName();
    if (target.fileName().isEmpty() || QDir::cleanPath(r.work) != r.work ||
        QFileInfo(r.work).absolutePath() != target.absolutePath() || !workName.startsWith(prefix) ||
        !tag.match(workName.mid(prefix.size())).hasMatch() || r.incoming != fs::join(r.work, QStringLiteral("new")) ||
        r.aside != fs::join(r.work, QStringLiteral("old")))
        return false;
    const QString data = kelst::State().DataFolder.trimmed();
    return data.isEmpty() ||
           QDir::cleanPath(QFileInfo(fs::resolve(data)).absoluteFilePath()) == QDir::cleanPath(target.absolutePath());
}

// A refused record leaves the records the start reads, kept where the user can look
// at it: it is said once.
QString setRefusedAside(const Record& r)
{
    const QString folder = fs::join(work::RecordFolder(), QStringLiteral("refused"));
    const QString to = fs::join(folder, QFileInfo(r.file).fileName());
    if (!QDir().mkpath(folder) || QFileInfo::exists(to) || !fs::rename(r.file, to)) return r.file;
    return to;
}

}  // namespace

std::vector<SettledFileSet> SettleFileSets(const std::function<void(const SettledFileSet&)>& tell)
{
    std::vector<SettledFileSet> out;
    auto told = [&](const SettledFileSet& s) {
        // Settled, the folder is no longer held read-only.
        if (s.as == SettledFileSet::As::Done) jet::HoldReadOnly(s.folder, false);
        if (tell) tell(s);
        out.push_back(s);
    };
    for (const Record& r : work::Unfinished()) {
        if (r.operation != work::Operation::FileSet) continue;
        SettledFileSet s;
        s.folder = r.target;
        s.kind = setKindOf(r.run);
        s.forward = r.stage != Stage::Preparing;
        if (!namesItsOwnPlaces(r)) {
            s.as = SettledFileSet::As::Refused;
            s.record = r.file;
            s.work = r.work;
            // Nothing it names is touched; it is told before it leaves the records.
            if (tell) tell(s);
            s.record = setRefusedAside(r);
            out.push_back(s);
            continue;
        }
        if (r.stage == Stage::Undoing) {
            // A walk back the run could not finish: finished now, or said as it stands.
            s.forward = false;
            if (!backwardSet(r, &s.stuck)) {
                s.as = SettledFileSet::As::Stuck;
                jet::HoldReadOnly(r.target);
                told(s);
                continue;
            }
        }
        if (!s.forward) {
            // The folder holds its earlier files. What the run left on a disk that is
            // away waits, with the record, and is said once it is settled.
            if (undoSetWork(r)) {
                told(s);
                work::Forget(r);
            }
            continue;
        }
        // A plan that cannot be carried through now (a file held open or unchangeable,
        // a folder that takes no writes, a disk that is away) waits for the next start
        // with its record, and is said at every start with what stands.
        if (!forwardSet(r, &s.stuck)) {
            s.as = SettledFileSet::As::Stuck;
            jet::HoldReadOnly(r.target);
            told(s);
            continue;
        }
        Record done = r;
        work::SetStage(done, Stage::Swapped);
        bool mayEnd = false;
        s.kept = finishSet(done, false, false, &mayEnd);
        // The box before the record goes: a cut between them says it again, never
        // nothing.
        told(s);
        if (mayEnd) work::Finish(done);
    }
    return out;
}

QString SettledFileSetText(const SettledFileSet& s)
{
    const QString where = QDir::toNativeSeparators(s.folder);
    const QString crlf = QStringLiteral("\r\n");
    if (s.as == SettledFileSet::As::Refused)
        return QStringLiteral(
                   "作業の記録に、データファイルのフォルダとその作業フォルダではない場所が書かれていたため、"
                   "記録のとおりには処理しませんでした。どのファイルにも手を加えていません。\r\n\r\n対象：") +
               where + crlf + QStringLiteral("作業フォルダ：") + QDir::toNativeSeparators(s.work) + crlf +
               QStringLiteral("記録：") + QDir::toNativeSeparators(s.record);
    QString text;
    if (s.as == SettledFileSet::As::Stuck) {
        const bool deleting = s.kind == FileSetKind::BulkDelete;
        QString what = QStringLiteral("市区町村一括変換");
        if (s.kind == FileSetKind::SiteConversion) what = QStringLiteral("標準宅地番号の変換");
        if (s.kind == FileSetKind::CsvImport) what = QStringLiteral("CSV取込");
        if (s.kind == FileSetKind::ExchangeImport) what = QStringLiteral("データ授受の取込");
        if (s.kind == FileSetKind::MemoPriceSave) what = QStringLiteral("メモ価格の保存");
        if (deleting) what = QStringLiteral("一括削除");
        const QString step = deleting ? QStringLiteral("削除") : QStringLiteral("置き換え");
        // Forward: the plan is carried on; else the walk back of a commit that failed.
        const QString how = s.forward ? QStringLiteral("を始めたところで終わっていましたが、") + step +
                                            QStringLiteral("を最後まで行えませんでした。")
                                      : QStringLiteral(
                                            "に失敗して元に戻す途中で終わっていましたが、"
                                            "元に戻しきれませんでした。");
        return QStringLiteral("前回の") + what + QStringLiteral("は、ファイルの") + step + how +
               QStringLiteral("データは") + step + QStringLiteral("の途中のままです。") + crlf + where + crlf + crlf +
               (s.forward ? (deleting ? QStringLiteral("削除できなかったファイル：")
                                      : QStringLiteral("置き換えられなかったファイル："))
                          : QStringLiteral("戻せなかったファイル：")) +
               crlf + s.stuck.join(crlf) + crlf + crlf +
               QStringLiteral(
                   "このデータは読み取り専用で開きます。ファイルを使用できる状態にしてから、"
                   "もう一度起動してください。起動のたびに続きを行います。");
    }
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
