#pragma once
// Watching the opens of database files: the observer hears the path of every open
// asked of jet::OpenDatabase, before it is tried. Lets a test see which files a run
// opens; an empty observer tells nobody.

#include <QString>

#include <functional>

namespace jet {

void SetOpenObserver(std::function<void(const QString& path)> observer);

}  // namespace jet
