#pragma once
// A folder's files as a reader finds them, to compare a folder before and after a run:
// each table's rows (sorted) of a database, the text of any other file.

#include <QString>
#include <QStringList>

#include <map>

namespace testsupport {

// Every file of the folder (hidden ones too) by its name: for a database each table's
// name followed by its rows, sorted, each row's values joined by "|"; for any other
// file its text.
std::map<QString, QStringList> FolderAsRead(const QString& folder);

}  // namespace testsupport
