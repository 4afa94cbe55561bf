/*
 * Asks the system, without keeping any state, whether a process number is in use and who owns a
 * path.
 */
#include "platform/outside_headers.h"

#include "platform/fs/process.h"

#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace fs {

bool processRuns(qint64 pid)
{
    // To kill, 0 or a negative number means a process group, so 0 would pass as running.
    if (pid <= 0) return false;
#ifdef _WIN32
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // One that may not be looked at runs all the same.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // An ended process can still be opened while another handle to it is held.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Signal 0 delivers nothing and only checks; EPERM still proves the process exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

bool ownedByCurrentUser(const QString& path)
{
#ifdef _WIN32
    return QFileInfo::exists(path);
#else
    const QFileInfo info(path);
    // A link is judged by the file it names.
    return info.exists() && info.ownerId() == ::getuid();
#endif
}

}  // namespace fs
