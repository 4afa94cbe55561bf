#pragma once
// Other processes and the user this one runs as: what a start needs to tell the files
// of a program still running, and a user's own, from the rest.

#include <QString>

namespace fs {

// True when a process of that number runs on this machine, another user's included.
bool processRuns(qint64 pid);

// True when the entry at path belongs to the user this program runs as. (On Windows
// a user's temporary folder is their own: every entry there is taken as theirs.)
bool ownedByCurrentUser(const QString& path);

}  // namespace fs
