#include "platform/outside_headers.h"

#include "platform/fs/save_file.h"

#include "platform/fs/files.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace fs {

// A link is written through: the file it names is replaced, the link stays.
SaveFile::SaveFile(const QString& target) : target_(writtenPath(target)) {}

SaveFile::~SaveFile() { dropTemporary(); }

void SaveFile::dropTemporary()
{
    if (isOpen()) close();
    if (!temporary_.isEmpty()) removeWrittenDown(temporary_);
    temporary_.clear();
}

bool SaveFile::outOfRoom() const
{
    if (outOfRoom_ || error() == ResourceError) return true;
    if (temporary_.isEmpty() || roomAtOpen_ < 0) return false;
    // The disk ran full under the write: what it holds of the temporary, and what
    // waits to be written, reach the room there was when it began.
    const qint64 written = QFileInfo(temporary_).size() + (isOpen() ? bytesToWrite() : 0);
    return written + kRoomSlack >= roomAtOpen_;
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || !temporary_.isEmpty()) return false;
    if (!(mode & WriteOnly) || (mode & (ReadOnly | Append))) {
        setErrorString(QStringLiteral("書き込み専用でのみ開けます。"));
        return false;
    }
    const QFileInfo there(target_);
    if (there.isDir()) {
        setErrorString(QStringLiteral("フォルダには書き込めません。"));
        return false;
    }
    // A file the user made read-only is not replaced (commit would refuse it too):
    // said before anything is written.
    if (there.exists() && !there.isWritable()) {
        setErrorString(QStringLiteral("ファイルが読み取り専用のため、書き換えられません。"));
        return false;
    }
    cancelled_ = false;
    direct_ = false;
    outOfRoom_ = false;
    roomAtOpen_ = freeBytes(target_);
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
    const bool flushed = flush();
    // Asked while the temporary still holds what was written: once it is gone, a full
    // disk can no longer be told from any other failure.
    outOfRoom_ = !flushed && outOfRoom();
    const bool written = flushed && error() == NoError && !cancelled_;
    close();
    if (!written || error() != NoError) {
        outOfRoom_ = outOfRoom_ || (!cancelled_ && outOfRoom());
        dropTemporary();
        return false;
    }
    // A new file gets the permissions a new file of the user's gets (the temporary
    // itself was made readable by its owner only), unless it holds a secret.
    errno = 0;
    const QString temporary = temporary_;
    temporary_.clear();
    if (!replaceFile(temporary, target_, Replaced::Dropped, secrecy_)) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno ? errno : EACCES)));
        return false;
    }
    setFileName(target_);
    return true;
}

}  // namespace fs
