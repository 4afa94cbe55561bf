#pragma once
// Turning database files of the earlier edition (files of the old Windows engine)
// into the system's own files. A file whose name names a kind the system knows is
// made by the creator of that kind and receives the old rows field by field by
// name; any other file takes the old tables' own definitions. The old file is read
// through the reader of such files (platform/jetread), which tests replace.

#include "platform/jetread/jetread.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace kelst::jetconv {

using Reader = std::function<jetread::Result(const QString& path, jetread::Database& out)>;

// Replaces the reader (tests); an empty function returns to the child reader.
void SetReader(Reader reader);

// Reads an old file through the current reader.
jetread::Result Read(const QString& path, jetread::Database& out);

struct Outcome {
    bool ok = true;
    QString report;    // for the user; empty on success
    long rows = 0;     // rows written
    long refused = 0;  // rows the new tables refused (a duplicate key, a missing key value): the conversion fails
};

// Writes the new file targetPath (which must not exist) from the old tables.
// fileName gives the kind and the stamp key (the name the file will carry), folder
// the kind's folder for names that depend on it (MST, CODE, BUN); selector is the
// data-file number (or -1 master, -2 sentence master) under which a creator stamps.
// All rows go in one transaction; a row a new table refuses fails the whole file,
// naming the table. On failure nothing is left at targetPath.
Outcome WriteConverted(const jetread::Database& source, const QString& targetPath, const QString& fileName,
                       const QString& folder, std::int32_t selector);

// Reads the old file sourcePath and writes it as targetPath, replacing an existing
// target only once the new file is complete. The new file is made in a recorded
// work folder beside the target (common/work_records.h).
Outcome ConvertFile(const QString& sourcePath, const QString& targetPath, std::int32_t selector);

// Converts the old file at path where it stands; the old file is kept beside it as
// <name>.old (or .old2 …). On failure the old file stays as it was. The run is
// recorded, so that a start after a cut settles it wherever the file lies.
Outcome ConvertInPlace(const QString& path);

// The selector of the folder that holds a file: the number of a data file's
// folder, -1 the master folder, -2 the sentence-master folder, 0 otherwise.
std::int32_t SelectorOfFolder(const QString& folder);

}  // namespace kelst::jetconv
