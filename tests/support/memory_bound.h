#pragma once
// Runs a piece of work in a child process held to a memory bound and a time limit,
// so that a read that grows without end fails the test instead of starving the
// machine. Without a sanitizer the child's address space is limited (RLIMIT_AS) to
// what it holds at the start plus the bound. AddressSanitizer reserves terabytes of
// address space, so there the live heap is counted instead: the sanitizer's
// allocator hooks end the child as soon as the bytes allocated and not yet freed
// pass what they were at the start plus the bound.

#include <QString>

#include <functional>

namespace testsupport {

struct BoundedRun {
    bool finished = false;   // the work returned within the bound and the time
    bool overBound = false;  // the memory bound was passed (or an allocation failed)
    bool timedOut = false;   // the time limit passed
    bool crashed = false;    // ended otherwise (a signal, another exit status)
    QString result;          // what the work returned, when finished
    QString how;             // how the child ended, for a failure's message
};

// The work runs in a forked child; what it returns comes back through a pipe.
BoundedRun runWithinMemory(const std::function<QString()>& work, qint64 boundBytes, int seconds = 60);

// Whether the bound is on the address space (false: on the live heap, under the
// sanitizer).
bool memoryBoundIsAddressSpace();

}  // namespace testsupport
