#include "platform/fs/save_file.h"

#include "platform/fs/files.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace fs {

namespace {

// A link is written through: the file it names is replaced, the link stays.
QString writtenPath(const QString& target)
{
    const QFileInfo info(target);
    if (!info.isSymLink()) return target;
    const QString linked = info.symLinkTarget();
    return linked.isEmpty() ? target : linked;
}

}  // namespace

SaveFile::SaveFile(const QString& target) : target_(writtenPath(target)) {}

SaveFile::~SaveFile() { dropTemporary(); }

void SaveFile::dropTemporary()
{
    if (isOpen()) close();
    if (!temporary_.isEmpty()) QFile::remove(temporary_);
    temporary_.clear();
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || !temporary_.isEmpty()) return false;
    if (!(mode & WriteOnly) || (mode & (ReadOnly | Append))) {
        setErrorString(QStringLiteral("書き込み専用でのみ開けます。"));
        return false;
    }
    if (QFileInfo(target_).isDir()) {
        setErrorString(QStringLiteral("フォルダには書き込めません。"));
        return false;
    }
    cancelled_ = false;
    direct_ = false;
    temporary_ = makeTemporaryFor(target_);
    if (temporary_.isEmpty() && directFallback_) {
        direct_ = true;
        setFileName(target_);
        return QFile::open(mode | Truncate);
    }
    if (temporary_.isEmpty()) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno ? errno : EACCES)));
        return false;
    }
    setFileName(temporary_);
    if (QFile::open(mode | Truncate)) return true;
    const QString why = errorString();
    dropTemporary();
    setErrorString(why);
    return false;
}

void SaveFile::cancelWriting()
{
    if (isOpen()) cancelled_ = true;
}

bool SaveFile::commit()
{
    if (direct_ && isOpen()) {
        const bool written = flush() && error() == NoError && !cancelled_;
        close();
        return written && error() == NoError;
    }
    if (!isOpen() || temporary_.isEmpty()) return false;
    const bool written = flush() && error() == NoError && !cancelled_;
    close();
    if (!written || error() != NoError) {
        dropTemporary();
        return false;
    }
    const QFileInfo target(target_);
    // A new file gets what a file made by the program usually gets; the temporary
    // itself was made readable by its owner only.
    setPermissions(target.exists() ? target.permissions() : ReadOwner | WriteOwner | ReadGroup | ReadOther);
    errno = 0;
    if (!fs::rename(temporary_, target_)) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno ? errno : EACCES)));
        dropTemporary();
        return false;
    }
    temporary_.clear();
    setFileName(target_);
    return true;
}

}  // namespace fs
