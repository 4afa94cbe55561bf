/*
 * Forks a child that sets its own alarm and memory bound, runs the work and sends the result as
 * UTF-8 through a pipe; the parent reads it, reaps the child and sorts its exit status into a
 * BoundedRun. Under AddressSanitizer an allocation hook checks a ceiling, otherwise the kernel
 * refuses the memory and the work meets std::bad_alloc. Both paths leave with the same exit code,
 * so the parent tells them apart from a crash in one place.
 */
#include "memory_bound.h"

#include <QByteArray>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <new>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KELST_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELST_TEST_ASAN 1
#endif
#endif

#ifdef KELST_TEST_ASAN
// The sanitizer's allocator interface (its header comes with clang, not with GCC;
// the run-time library holds the functions for both).
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
}
#endif

namespace testsupport {

namespace {

constexpr int kOverBound = 86;

#ifdef KELST_TEST_ASAN
std::size_t heapCeiling = 0;

void onAllocation(const volatile void*, std::size_t)
{
    // Zero means no ceiling. _exit ends the child on the spot, with no exit handlers or stream
    // flushing inherited from the test program.
    if (heapCeiling != 0 && __sanitizer_get_current_allocated_bytes() > heapCeiling) _exit(kOverBound);
}

void onFree(const volatile void*) {}
#endif

#ifndef KELST_TEST_ASAN
// The child's address space now, in bytes (the first field of /proc/self/statm, in pages).
qint64 addressSpaceNow()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0;
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
    return static_cast<qint64>(pages) * sysconf(_SC_PAGESIZE);
}
#endif

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (n <= 0) return;
        at += n;
    }
}

}  // namespace

bool memoryBoundIsAddressSpace()
{
#ifdef KELST_TEST_ASAN
    return false;
#else
    return true;
#endif
}

BoundedRun runWithinMemory(const std::function<QString()>& work, qint64 boundBytes, int seconds)
{
    BoundedRun run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    // Pending stdio output would be copied into the child by the fork and could appear twice if
    // the work flushes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return run;
    if (child == 0) {
        ::close(pipeFds[0]);
        ::alarm(static_cast<unsigned>(seconds));
#ifdef KELST_TEST_ASAN
        heapCeiling = __sanitizer_get_current_allocated_bytes() + static_cast<std::size_t>(boundBytes);
        __sanitizer_install_malloc_and_free_hooks(onAllocation, onFree);
#else
        // RLIMIT_AS counts the whole address space, so what is already mapped is added: 200 MB
        // mapped and a bound of 50 MB give a limit of 250 MB.
        const rlim_t space = static_cast<rlim_t>(addressSpaceNow() + boundBytes);
        const rlimit limit{space, space};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        QByteArray out;
        try {
            out = work().toUtf8();
        } catch (const std::bad_alloc&) {
            _exit(kOverBound);
        }
#ifdef KELST_TEST_ASAN
        // The result and its UTF-8 form were still counted; sending them is not.
        heapCeiling = 0;
#endif
        writeAll(pipeFds[1], out);
        ::close(pipeFds[1]);
        _exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray got;
    char buf[4096];
    // Drains the pipe before waitpid: a result larger than the pipe's buffer would block the child
    // in write while the parent waited for its end. End of file comes only because the parent has
    // closed its own write end.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.how = WIFEXITED(status)     ? QStringLiteral("exit %1").arg(WEXITSTATUS(status))
              : WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                    : QStringLiteral("status %1").arg(status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.finished = true;
        run.result = QString::fromUtf8(got);
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        run.timedOut = true;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kOverBound) {
        // Passed the bound: the hook's exit, or an allocation that failed.
        run.overBound = true;
    } else {
        run.crashed = true;
    }
    return run;
}

}  // namespace testsupport
