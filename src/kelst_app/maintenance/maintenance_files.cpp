#include "maintenance/maintenance_files.h"

#include "common/file_operations.h"
#include "common/runtime_state.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace kelst::maintenance {

namespace {

QString canonical(const QString& folder)
{
    const QFileInfo info(fs::resolve(folder));
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? QString() : QDir::cleanPath(c);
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

bool TrashFiles(const QString& pattern)
{
    bool all = true;
    for (const QString& file : fs::matchingEntries(pattern, true))
        if (fs::moveToTrash(file) == fs::TrashResult::Failed) all = false;
    return all;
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
        if (!AskRetry(ErrorNumberOf(e))) return false;
    }
}

}  // namespace kelst::maintenance
