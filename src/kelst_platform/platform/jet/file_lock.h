#pragma once
// A shared lock on a byte range of a file, held through a handle of its own so that
// it stays while SQLite opens and closes other handles of the same file. The
// operating system's calls of the layer's link locks live here, one branch a system.

#include <QString>

#include <cstdint>

namespace jet {

// The handle that holds a lock; kNoLock none.
using LockHandle = std::intptr_t;
inline constexpr LockHandle kNoLock = -1;

enum class LockResult { Locked, CannotOpen, InUse };

// SQLite's shared-lock byte range of a database file; an exclusive open write-locks it.
inline constexpr std::int64_t kSharedFirst = 0x40000000 + 2;
inline constexpr std::int64_t kSharedSize = 510;

// Opens the file for reading and takes a shared (read) lock on `size` bytes from
// `first`, failing at once where another holds a write lock there. On Locked,
// `held` is the handle to release.
LockResult lockSharedRange(const QString& path, std::int64_t first, std::int64_t size, LockHandle& held);

// Gives the lock and its handle back; kNoLock does nothing.
void releaseLock(LockHandle held);

}  // namespace jet
