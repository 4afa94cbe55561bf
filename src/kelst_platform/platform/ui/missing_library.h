#pragma once
// The check a command makes before it uses a library opened on demand
// (platform/fs/on_demand_library.h): a library that is missing or broken is said in a
// box, and the command fails through its own error path while the program goes on.

#include "platform/fs/on_demand_library.h"

#include <QString>

namespace ui {

// True when the library loads with every function the program calls from it.
// Otherwise false, *reason (when given) says which library is missing and what cannot
// be done without it, and so does a box: once a run for each library file, on the
// window thread also when the check runs on another.
bool LibraryReady(fs::Library library, QString* reason = nullptr);

}  // namespace ui
