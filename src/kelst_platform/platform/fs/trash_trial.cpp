#include "platform/outside_headers.h"

#include "platform/fs/trash_trial.h"

#include "platform/fs/path.h"
#include "platform/fs/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>

#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace fs {

namespace {

std::function<bool(const QString&)>& trialFault()
{
    static std::function<bool(const QString&)> refuses;
    return refuses;
}

// What the trials of this run found, by the folder left and the trash it would go
// to: a trial takes a millisecond or two, and a writer asks before every file it
// replaces. The answer holds while the folder and the trash's files folder are the
// same ones: a trash mounted anew, another file system mounted over the folder, or
// another trash (another home, another data folder) is tried afresh, as is every
// folder once the trials are injected otherwise (setTrashTrialFault). A trash that
// refuses a move after its trial took is the caller's to handle (the write fails,
// the old file staying), and its folder is tried again at the next question
// (forgetTrial).
struct Trials {
    std::mutex lock;
    QHash<QString, bool> found;
};

Trials& trials()
{
    static Trials t;
    return t;
}

// The key of a trial: the folder left and the trash's files folder, each with the
// file system and the node it is, and the mount the files folder lies in (a folder
// bound onto itself is the same node on the same file system, and a rename into it
// fails all the same).
QString trialKey(const QString& folder, const QString& files)
{
    QString key = folder + u'\n' + files + u'\n' + QStorageInfo(files).rootPath();
#ifdef Q_OS_UNIX
    for (const QString& p : {folder, files}) {
        struct stat st {};
        if (::stat(QFile::encodeName(p).constData(), &st) != 0) return QString();
        key += QStringLiteral("\n%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    }
#endif
    return key;
}

void forgetTrial(const QString& folder)
{
    Trials& t = trials();
    const std::lock_guard<std::mutex> held(t.lock);
    const QString prefix = folder + u'\n';
    for (auto it = t.found.begin(); it != t.found.end();) it = it.key().startsWith(prefix) ? t.found.erase(it) : ++it;
}

// The folder an entry leaves on its way to the trash: its own folder, or for a path
// not there yet the nearest folder above it that is.
QString folderLeft(const QString& path)
{
    const QFileInfo info(resolve(path));
    QString folder = QDir::cleanPath(info.absolutePath());
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        if (up == folder) return QString();
        folder = up;
    }
    return folder;
}

// Takes the trial's file out of the trash again, with the note the trash keeps of it.
void takeOut(const QString& inTrash)
{
    QFile::remove(inTrash);
#ifndef Q_OS_WIN
    const QFileInfo there(inTrash);
    QFile::remove(QDir::cleanPath(there.absolutePath() + QStringLiteral("/../info/") + there.fileName() +
                                  QStringLiteral(".trashinfo")));
#endif
}

// One trial in folder, canTrash having said yes.
bool triedIn(const QString& folder)
{
    const QString trial = makeTemporaryFor(join(folder, QStringLiteral("kelst-trash-trial")));
    if (trial.isEmpty()) return true;
    bool moved = false;
    if (!trialFault() || !trialFault()(folder)) {
        QString there;
        moved = QFile::moveToTrash(trial, &there) && !QFileInfo(there).isRelative();
        if (moved) takeOut(there);
    }
    // Gone into the trash or still here: either way its name has served.
    removeWrittenDown(trial);
    return moved;
}

bool takesIn(const QString& path)
{
    const QString files = trashTakingFolder(path);
    if (files.isEmpty()) return false;
    const QString folder = folderLeft(path);
    if (folder.isEmpty()) return true;
    const QString key = trialKey(folder, files);
    Trials& t = trials();
    if (!key.isEmpty()) {
        const std::lock_guard<std::mutex> held(t.lock);
        const auto it = t.found.constFind(key);
        if (it != t.found.constEnd()) return *it;
    }
    const bool takes = triedIn(folder);
    if (!key.isEmpty()) {
        const std::lock_guard<std::mutex> held(t.lock);
        t.found.insert(key, takes);
    }
    return takes;
}

}  // namespace

bool trashTakesTried(const QString& path) { return takesIn(path); }

QStringList refusedByTrash(const QStringList& paths)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& path : paths) {
        const QString p = resolve(path);
        if (seen.contains(p)) continue;
        seen.insert(p);
        if (!takesIn(p)) out << p;
    }
    return out;
}

// The file a write of target writes (through a link: the file it names); "" where
// no file stands there.
static QString writtenFile(const QString& target)
{
    const QFileInfo info(resolve(target));
    if (!info.isFile()) return QString();
    return info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
}

Replaced replacedOldFor(const QString& target)
{
    const QString written = writtenFile(target);
    return written.isEmpty() || trashTakesTried(written) ? Replaced::ToTrash : Replaced::Dropped;
}

bool keepOldBeforeWriting(const QString& path)
{
    if (replacedOldFor(path) == Replaced::Dropped || trashCopyBeforeWriting(path)) return true;
    // The trash refused the copy though its trial took: asked again, it is tried again.
    const QString written = writtenFile(path);
    if (!written.isEmpty()) forgetTrial(folderLeft(written));
    return false;
}

void setTrashTrialFault(std::function<bool(const QString& folder)> refuses)
{
    trialFault() = std::move(refuses);
    Trials& t = trials();
    const std::lock_guard<std::mutex> held(t.lock);
    t.found.clear();
}

}  // namespace fs
