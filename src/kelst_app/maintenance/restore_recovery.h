#pragma once
// A restore works in a staging folder beside its target (".<name>.restore-XXXXXX")
// and swaps it in with two renames: the target steps aside into the staging folder,
// then the extracted folder takes the target's name. A run cut off between them
// leaves the target missing; one cut off anywhere leaves its staging folder behind.

#include <QString>
#include <QStringList>

#include <vector>

namespace kelst::maintenance {

struct SettledRestore {
    QString target;
    bool broughtBack = false;  // the target was missing and its earlier folder came back
};

// Settles every staging folder of a restore in these folders: a target that is
// missing gets its earlier folder back (the restore did not finish: the user may
// run it again); a target the swap had already replaced keeps the restored files,
// its earlier folder going to the trash (restbak holds a copy of it). The staging
// folder is removed in every case. Returns what was settled.
std::vector<SettledRestore> SettleCutOffRestores(const QStringList& parents);

// The folders a restore may replace lie in these: the data folder and the parents
// of the master, sentence and code folders and of the application's own folders.
QStringList RestoreParents();

// Settles the restores of RestoreParents() and tells the user of every folder that
// came back.
void SettleCutOffRestores();

}  // namespace kelst::maintenance
