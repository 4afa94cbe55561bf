#pragma once
// Handing documents, folders and addresses to the desktop. The hand-over goes
// through a hook that tests replace, so that nothing is launched under test.

#include <QString>
#include <QUrl>

#include <functional>

namespace fs {

enum class ShellVerb { Open, Explore };

// Receives each request; true when something took it.
using ShellHook = std::function<bool(ShellVerb verb, const QUrl& target)>;

// Replaces the hand-over; an empty hook restores the desktop's own.
void setShellHook(ShellHook hook);

// Opens a document (a path) or an address (a text with a scheme, such as https:
// or mailto:) with the desktop's application for it. False when nothing took it.
bool shellOpen(const QString& target);

// Shows a folder in the desktop's file manager. False when nothing took it.
bool shellExplore(const QString& folder);

}  // namespace fs
