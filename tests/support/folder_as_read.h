#pragma once
// A folder's files as a reader finds them, to compare a folder before and after a run:
// each table's rows (sorted) of a database, the text of any other file. The kill runs
// under bench/ read a folder so too (they compile folder_as_read.cpp with their own).

#include <QString>
#include <QStringList>

#include <map>

namespace testsupport {

// Every file of the folder (hidden ones too) by its name: for a database each table's
// name followed by its rows, sorted, each row's values joined by "|"; for any other
// file its text.
std::map<QString, QStringList> FolderAsRead(const QString& folder);

// One database as FolderAsRead gives it: each table's name followed by ":" and its
// rows, sorted; opened for reading only when readOnly (a folder a killed run left,
// whose files the reading must not change). Raises vb::Error when it cannot be read.
QStringList DatabaseAsRead(const QString& path, bool readOnly = false);

}  // namespace testsupport
