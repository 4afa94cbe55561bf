#pragma once
// The shipped master sets (Kihon/Bun, Code, Mst) are kept as text rows, one .tsv
// per master database; this makes the databases from them. Each file is made by
// the creator of its kind and filled row by row; an empty field is stored as Null.

#include <QString>

namespace kihon_sets {

// Builds <outputFolder>/<set>/<name>.MDB for every <tsvFolder>/<set>/<name>.tsv of
// the sets Bun, Code and Mst, replacing older builds. "" when every file was built
// (their number in *built), otherwise the first problem.
QString Build(const QString& tsvFolder, const QString& outputFolder, int* built = nullptr);

}  // namespace kihon_sets
