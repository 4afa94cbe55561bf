#pragma once
// Opening a document with the program the desktop associates with it. Kept behind
// one call so that tests can replace it.

#include <QString>

#include <functional>

namespace print_shell {

// Opens the file; show mode 1 shows the program normally. Returns false on failure.
bool OpenDocument(const QString& path, int showMode = 1);

// Replaces the opening (tests); an empty function restores the desktop's.
void SetOpener(std::function<bool(const QString& path, int showMode)> opener);

}  // namespace print_shell
