#pragma once
// The kill runs of the runs that change several files of a data file together (the
// municipality merge, the site-number conversion): a data file with two towns that
// share site keys, the run driven through its window, and the folder read as a
// reader finds it. Used by kill_runs.cpp.

#include <QString>

namespace killsets {

bool IsSetKind(const QString& kind);
// The data file before the run.
int Prepare(const QString& dir, const QString& kind);
// The run, killed at the point: none, stepN (the N-th rename, before or after it, or
// database open), copyN (inside the N-th file copy) or box (the end's message).
int Run(const QString& dir, const QString& kind, const QString& point);
// Prints "steps=S copies=C" of a whole run.
int Count(const QString& dir, const QString& kind);
// Prints what the data file's folder holds, as a reader finds it.
int Dump(const QString& dir);
// What a folder holds, as a reader finds it (what Dump prints).
QString DumpText(const QString& folder);
// The start, then the folder compared with before.txt and the expected dump;
// prints one line, exits 0 when the set is whole (all old or all new), nothing of
// the run is left and the start said at most once what it did, naming the kind's run.
int Check(const QString& dir, const QString& kind, const QString& expectedFile);
// The data file's folder as a reader finds it.
QString FolderText();

// The CSV import (kill_runs_csv.cpp): its data file and file before the run, and the
// run through its window.
int PrepareCsv(const QString& dir);
void DriveCsv();

}  // namespace killsets
