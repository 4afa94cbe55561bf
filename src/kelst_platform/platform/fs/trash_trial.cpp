#include "platform/outside_headers.h"

#include "platform/fs/trash_trial.h"

#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace fs {

namespace {

std::function<bool(const QString&)>& trialFault()
{
    static std::function<bool(const QString&)> refuses;
    return refuses;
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

bool takesIn(const QString& path, QHash<QString, bool>& tried)
{
    if (!canTrash(path)) return false;
    const QString folder = folderLeft(path);
    if (folder.isEmpty()) return true;
    const auto it = tried.constFind(folder);
    if (it != tried.constEnd()) return *it;
    const bool takes = triedIn(folder);
    tried.insert(folder, takes);
    return takes;
}

}  // namespace

bool trashTakesTried(const QString& path)
{
    QHash<QString, bool> tried;
    return takesIn(path, tried);
}

QStringList refusedByTrash(const QStringList& paths)
{
    QStringList out;
    QSet<QString> seen;
    QHash<QString, bool> tried;
    for (const QString& path : paths) {
        const QString p = resolve(path);
        if (seen.contains(p)) continue;
        seen.insert(p);
        if (!takesIn(p, tried)) out << p;
    }
    return out;
}

Replaced replacedOldFor(const QString& target)
{
    const QFileInfo info(resolve(target));
    if (!info.isFile()) return Replaced::ToTrash;
    const QString written = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    return written.isEmpty() || trashTakesTried(written) ? Replaced::ToTrash : Replaced::Dropped;
}

bool keepOldBeforeWriting(const QString& path)
{
    return replacedOldFor(path) == Replaced::Dropped || trashCopyBeforeWriting(path);
}

void setTrashTrialFault(std::function<bool(const QString& folder)> refuses) { trialFault() = std::move(refuses); }

}  // namespace fs
