#include "platform/outside_headers.h"

#include "maintenance/maintenance_files.h"

#include "common/file_operations.h"
#include "common/runtime_state.h"
#include "common/work_records.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <utility>
#include <vector>

namespace kelst::maintenance {

namespace {

QString canonical(const QString& folder)
{
    const QFileInfo info(fs::resolve(folder));
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? QString() : QDir::cleanPath(c);
}

// Moves each entry to the trash. Where a trash was there but the move into it failed,
// the user is asked once, as where no trash is, before those entries go for good;
// false when one of them stays. Those no trash takes (none there, or one that
// refuses when tried: fs::trashTakesTried false) were named by the one question every
// caller asked before: they go for good without another.
bool trashAll(const QStringList& entries, const QStringList& shownAs = {})
{
    bool all = true;
    QStringList notTaken;
    for (const QString& entry : entries) {
        if (!QFileInfo::exists(entry) && !QFileInfo(entry).isSymLink()) continue;
        switch (fs::moveToTrash(entry)) {
        case fs::TrashResult::Trashed:
        case fs::TrashResult::DeletedPermanently: break;
        case fs::TrashResult::NotTaken:
            if (!fs::trashTakesTried(entry)) {
                if (!fs::removePermanently(entry)) all = false;
            } else {
                notTaken << entry;
            }
            break;
        case fs::TrashResult::Failed: all = false; break;
        }
    }
    if (notTaken.isEmpty()) return all;
    // Named as the user knows them where they stand in a work folder now.
    QStringList named = notTaken;
    if (shownAs.size() == entries.size())
        for (QString& entry : named) entry = shownAs[entries.indexOf(entry)];
    if (ui::MsgBox(PermanentDeletionQuestion(named), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2) !=
        ui::vbYes)
        return false;
    for (const QString& entry : notTaken)
        if (!fs::removePermanently(entry)) all = false;
    return all;
}

}  // namespace

QStringList OrdinaryFiles(const QString& folder)
{
    QStringList out;
    const QDir dir(fs::resolve(folder));
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (!fi.isHidden()) out << fi.absoluteFilePath();
    return out;
}

bool HoldsAnything(const QString& folder)
{
    const QDir dir(fs::resolve(folder));
    if (!dir.exists()) return false;
    return !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty();
}

bool TrashFiles(const QString& pattern, WithoutTrash how)
{
    const QStringList files = fs::matchingEntries(pattern, true);
    if (files.isEmpty()) return true;
    if (how == WithoutTrash::Ask && !MayDeleteWithoutTrash(files)) return false;
    return trashAll(files);
}

bool TrashEntry(const QString& path, WithoutTrash how)
{
    const QString p = fs::resolve(path);
    const QFileInfo info(p);
    if (!info.exists() && !info.isSymLink()) return true;
    if (how == WithoutTrash::Ask && !MayDeleteWithoutTrash(p)) return false;
    return trashAll({p});
}

QString FirstStuck(const QStringList& entries)
{
    for (const QString& entry : entries)
        if (const QString why = fs::whyStuck(entry); !why.isEmpty()) return why;
    return QString();
}

Disposal TrashTogether(const QStringList& entries, bool& agreed, QString* stuck)
{
    // Whether every entry can go is known before the first moves: a run that stops
    // here has changed nothing.
    if (const QString why = FirstStuck(entries); !why.isEmpty()) {
        if (stuck) *stuck = why;
        return Disposal::Stuck;
    }
    bool all = true;
    std::vector<std::pair<QString, QString>> trashed;  // where in the trash, where it was
    for (const QString& entry : entries) {
        if (!QFileInfo::exists(entry) && !QFileInfo(entry).isSymLink()) continue;
        QString there;
        switch (fs::moveToTrash(entry, &there)) {
        case fs::TrashResult::Trashed:
            if (!there.isEmpty()) trashed.emplace_back(there, entry);
            break;
        case fs::TrashResult::DeletedPermanently: break;
        case fs::TrashResult::NotTaken:
            // Asked the moment the trash fails, before another entry moves; いいえ
            // brings back what the trash took.
            if (!agreed) {
                if (ui::MsgBox(PermanentDeletionQuestion(entries),
                               ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2) != ui::vbYes) {
                    for (auto it = trashed.rbegin(); it != trashed.rend(); ++it)
                        fs::putBackFromTrash(it->first, it->second);
                    return Disposal::Declined;
                }
                agreed = true;
            }
            if (!fs::removePermanently(entry)) all = false;
            break;
        case fs::TrashResult::Failed: all = false; break;
        }
    }
    return all ? Disposal::Done : Disposal::Failed;
}

FolderCopy CopyDataFileFolder(const QString& sourceFolder, const QString& targetFolder,
                              const std::function<void()>& copying, QString* keptEarlier)
{
    // The source's files that are not hidden, a link that leads nowhere included: a
    // file that cannot be copied is no complete copy.
    QStringList files;
    for (const QFileInfo& fi :
         QDir(fs::resolve(sourceFolder)).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (!fi.isHidden()) files << fi.absoluteFilePath();
    QSet<QString> names;
    for (const QString& file : files) names.insert(QFileInfo(file).fileName().toLower());
    // Names are matched regardless of letter case, as every path of the system is.
    QStringList replaced, kept;
    const QString target = fs::resolve(targetFolder);
    for (const QFileInfo& fi :
         QDir(target).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        (names.contains(fi.fileName().toLower()) ? replaced : kept) << fi.fileName();
    QStringList replacedFiles;
    for (const QString& name : replaced) replacedFiles << fs::join(target, name);
    if (!MayDeleteWithoutTrash(replacedFiles)) return FolderCopy::Declined;
    if (copying) copying();
    // The copy is recorded with its work folder before anything goes into it: a
    // start after a cut settles it from the record (restore_recovery.h).
    work::Run run(work::Operation::DataFileCopy, target);
    if (!run) return FolderCopy::Failed;
    const QString incoming = run.record().incoming;
    const QString previous = run.record().aside;
    if (!QDir().mkdir(incoming)) return FolderCopy::Failed;
    for (const QString& file : files)
        if (fs::copyFile(file, fs::join(incoming, QFileInfo(file).fileName())) != fs::FileError::None)
            return FolderCopy::Failed;
    for (const QString& name : kept)
        if (fs::copyFile(fs::join(target, name), fs::join(incoming, name)) != fs::FileError::None)
            return FolderCopy::Failed;
    // The swap: the target steps aside into the work folder, the copy takes its name.
    const QFileInfo targetInfo(target);
    const bool hadTarget = targetInfo.isDir() && !targetInfo.isSymLink();
    if (!run.SetStage(work::Stage::Swapping)) return FolderCopy::Failed;
    if (hadTarget && !fs::rename(target, previous)) return FolderCopy::Failed;
    if (!fs::rename(incoming, target)) {
        if (hadTarget) fs::rename(previous, target);
        return FolderCopy::Failed;
    }
    run.SetStage(work::Stage::Swapped);
    if (hadTarget) {
        // The target's sub-folders stay with it; the files the copy replaced go to
        // the trash. What is left of the earlier folder then are the files now copied
        // into the target. Anything that did not move keeps the earlier folder, and
        // the run's record, for the next start.
        bool keptAll = true;
        for (const QFileInfo& sub : QDir(previous).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            keptAll = fs::rename(sub.absoluteFilePath(), fs::join(target, sub.fileName())) && keptAll;
        if (keptAll) {
            // Where the trash fails to take them the user is asked once; kept files
            // keep the earlier folder beside the target.
            QStringList entries;
            for (const QString& name : replaced) entries << fs::join(previous, name);
            if (trashAll(entries, replacedFiles)) fs::removePermanently(previous);
            // The replaced files the user kept: where they are is said at once, under
            // a name the user sees beside the target.
            else if (const QString kept = TrashOrKeepVisible(previous, target, QStringLiteral("_複写前"));
                     keptEarlier && !kept.isEmpty())
                *keptEarlier = kept;
        }
    }
    run.Finish();
    return FolderCopy::Copied;
}

bool IsDataFileFolder(const QString& folder)
{
    const QString dataFolder = State().DataFolder;
    if (dataFolder.trimmed().isEmpty() || fs::isProtected(fs::resolve(dataFolder))) return false;
    const QString resolved = fs::resolve(folder);
    QString clean = QDir::cleanPath(resolved);
    const QFileInfo info(clean);
    if (info.isSymLink()) return false;
    const QString leaf = info.fileName();
    bool ok = false;
    const int number = leaf.toInt(&ok);
    if (!ok || leaf.size() != 4 || number < 1) return false;
    for (const QChar c : leaf)
        if (c < u'0' || c > u'9') return false;
    const QString parent = canonical(info.path());
    return !parent.isEmpty() && parent == canonical(dataFolder);
}

bool IsExpectedFolder(const QString& folder, const QString& expected)
{
    if (folder.trimmed().isEmpty() || expected.trimmed().isEmpty()) return false;
    const QString at = fs::resolve(folder);
    if (QFileInfo(QDir::cleanPath(at)).isSymLink() || fs::isProtected(at)) return false;
    const QString a = canonical(at), b = canonical(expected);
    return !a.isEmpty() && a == b;
}

int ErrorNumberOf(fs::FileError error)
{
    switch (error) {
    case fs::FileError::None: return 0;
    case fs::FileError::NotReady: return 71;
    case fs::FileError::PathMissing: return 76;
    case fs::FileError::SourceMissing: return 53;
    case fs::FileError::DiskFull: return 61;
    case fs::FileError::AccessDenied: return 70;
    case fs::FileError::DeviceError: return 57;
    default: return 75;
    }
}

bool AskRetry(int errorNumber)
{
    // A bad file name (52) is how some systems report a missing medium.
    return MduFileOperation::AskContinueAfterError(errorNumber == 52 ? vb::err::DiskNotReady : errorNumber);
}

bool CopyWithRetry(const QString& source, const QString& target)
{
    for (;;) {
        const fs::FileError e = fs::copyFile(source, target);
        if (e == fs::FileError::None) return true;
        if (e == fs::FileError::DiskFull) {
            // Trying again helps once the user made room: said with the sizes, not
            // as an error number.
            const QString folder = QFileInfo(fs::resolve(target)).absolutePath();
            const QString text = NoRoomText(folder, QFileInfo(fs::resolve(source)).size(), fs::freeBytes(folder));
            if (!MduFileOperation::AskOpenError(text + QStringLiteral("\r\n\r\n 継続しますか？"))) return false;
            continue;
        }
        if (e == fs::FileError::TargetIsFolder) {
            // A folder standing at the target stays there at every try: said once.
            QApplication::beep();
            ui::MsgBox(QStringLiteral("コピー先に同じ名前のフォルダがあるため、ファイルをコピーできません。\r\n") +
                           QDir::toNativeSeparators(fs::resolve(target)),
                       ui::vbExclamation | ui::vbOKOnly, QStringLiteral("オープンエラー"));
            return false;
        }
        if (!AskRetry(ErrorNumberOf(e))) return false;
    }
}

}  // namespace kelst::maintenance
