#pragma once
// The work windows the main menu and the data-file list open, found by their window
// names ("kl_01", "kl_02" …). A window's module registers how it is opened; a name
// nobody registered is a window that is not part of this program yet, and the
// command that would open it is offered disabled.

#include "platform/vb/variant.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kelst {

// How the named window is loaded and shown (its Disp with the caller's arguments).
using WindowOpener = std::function<void(const std::vector<vb::Variant>& args)>;
void RegisterWorkWindow(const QString& name, WindowOpener open);
// Forgets a registration (tests).
void UnregisterWorkWindow(const QString& name);

bool IsWorkWindowAvailable(const QString& name);

// Opens the named window; false when no window of that name is registered.
bool OpenWorkWindow(const QString& name, const std::vector<vb::Variant>& args = {});

// Puts a window into the main frame when one is open, else shows it on its own.
void HostWindow(QWidget* window);

// True while the main frame unloads its windows at the end of the program: a
// closing window then brings no other window up.
bool ProgramEnding();

// Registers the windows of the program and hands the data-file list to the main
// frame; once at start.
void InstallShellWindows();

}  // namespace kelst
