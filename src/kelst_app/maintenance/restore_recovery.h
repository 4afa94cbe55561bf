#pragma once
// Replacements made by two renames, and what a run cut off among them leaves.
//
// A restore works in a staging folder beside its target (".<name>.restore-XXXXXX")
// and swaps it in with two renames: the target steps aside into the staging folder,
// then the extracted folder ("extracted") takes the target's name. A data-file copy
// fills ".copying_NNNN" beside the data file, steps the data file aside as
// ".replaced_NNNN" and renames the copy into its place. A conversion of an
// old-edition database in place writes "~conv_<name>", renames the old file to
// "<name>.old" (or .old2 …) and the new one to the name.
//
// The settling brings each such state to the earlier or the new whole copy: the
// earlier one where the run stopped before or between the renames, the new one
// where both renames were done. Where both copies stand and nothing tells which is
// whole, both are kept under names the user sees.

#include <QString>
#include <QStringList>

#include <vector>

namespace kelst::maintenance {

enum class SettledAs {
    Untouched,  // cut off before the first rename: the target is as it was
    Earlier,    // the target's earlier copy came back
    New,        // the swap was done: the new copy stays
    Both,       // which copy is whole cannot be told: both kept (see kept)
};

enum class ReplacementKind { Restore, DataFileCopy, Conversion };

struct SettledRestore {
    QString target;
    bool broughtBack = false;  // the target was missing and its earlier copy came back
    SettledAs as = SettledAs::Untouched;
    ReplacementKind kind = ReplacementKind::Restore;
    QStringList kept;  // Both, or an earlier copy that could not go to the trash: where they stand
};

// Settles every staging folder of a restore in these folders. Returns what was
// settled.
std::vector<SettledRestore> SettleCutOffRestores(const QStringList& parents);

// Settles every data-file copy cut off in the data folder.
std::vector<SettledRestore> SettleCutOffCopies(const QString& dataFolder);

// Settles every conversion in place cut off in these folders.
std::vector<SettledRestore> SettleCutOffConversions(const QStringList& folders);

// The folders a restore may replace lie in these: the data folder and the parents
// of the master, sentence and code folders and of the application's own folders.
QStringList RestoreParents();

// The folders that hold database files a conversion in place may have replaced:
// every data file's folder and the master, sentence, code and case-master folders.
QStringList ConversionFolders();

// The word to the user on one settled replacement.
QString SettledText(const SettledRestore& s);

// Settles the restores of RestoreParents() and tells the user of each.
void SettleCutOffRestores();

// Settles every kind (restores, data-file copies, conversions in place) and tells
// the user of each. The start runs it before anything creates or fills a folder.
void SettleCutOffReplacements();

}  // namespace kelst::maintenance
