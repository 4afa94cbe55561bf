/*
 * Takes and gives back shared byte-range locks, once through the Windows API and once through
 * POSIX calls. Each lock lives on a handle opened just for it, so lockSharedRange hands that
 * handle to the caller and releaseLock ends the lock by closing it. A failed attempt closes its
 * handle and leaves kNoLock, which releaseLock accepts.
 */
#include "platform/outside_headers.h"

#include "platform/jet/file_lock.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDir>

#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace jet {

#ifdef Q_OS_WIN

LockResult lockSharedRange(const QString& path, std::int64_t first, std::int64_t size, LockHandle& held)
{
    held = kNoLock;
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    HANDLE h = ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return LockResult::CannotOpen;
    OVERLAPPED at{};
    // The 64-bit offset goes in as two 32-bit halves: kSharedFirst, 0x40000002, gives Offset
    // 0x40000002 and OffsetHigh 0.
    at.Offset = static_cast<DWORD>(first & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(first >> 32);
    // Without LOCKFILE_EXCLUSIVE_LOCK the lock is shared.
    if (!::LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, static_cast<DWORD>(size & 0xFFFFFFFF),
                      static_cast<DWORD>(size >> 32), &at)) {
        ::CloseHandle(h);
        // Every failure of the lock call ends up here, not just a conflicting lock.
        return LockResult::InUse;
    }
    held = reinterpret_cast<LockHandle>(h);
    return LockResult::Locked;
}

void releaseLock(LockHandle held)
{
    // Closing the handle gives its locks back.
    if (held != kNoLock)
        ::CloseHandle(reinterpret_cast<HANDLE>(held));
}

#else

LockResult lockSharedRange(const QString& path, std::int64_t first, std::int64_t size, LockHandle& held)
{
    held = kNoLock;
    // O_CLOEXEC matters for the lock too: a descriptor inherited across exec would keep it alive
    // after releaseLock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LockResult::CannotOpen;
    // An open-file-description lock: not dropped when SQLite closes another
    // descriptor of the same file, as a process-wide record lock would be.
    struct flock fl {};
    // A read lock needs a descriptor open for reading. The zeroed l_pid is required by
    // F_OFD_SETLK.
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(first);
    fl.l_len = static_cast<off_t>(size);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        ::close(fd);
        return LockResult::InUse;
    }
    held = fd;
    return LockResult::Locked;
}

void releaseLock(LockHandle held)
{
    if (held != kNoLock)
        ::close(static_cast<int>(held));
}

#endif

}  // namespace jet
