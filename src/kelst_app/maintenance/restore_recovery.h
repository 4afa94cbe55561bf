#pragma once
// Runs that replace a folder or a file by renames, and what a run cut off among
// them leaves.
//
// A restore, a data-file copy and a conversion of an old-edition database in place
// each record themselves (common/work_records.h) before they make their work folder
// beside the target: the new copy is made inside it, the target steps aside (into
// the work folder, or as "<name>.old" for a conversion), and the new copy takes the
// target's name. The record says how far the run got.
//
// The settling brings each recorded run to the earlier or the new whole copy: the
// earlier one where the run stopped before or between the renames, the new one
// where both renames were done. Where both copies stand and nothing tells which is
// whole, both are kept under names the user sees. Nothing is removed for good: what
// goes, goes to the trash; where none can take it, it stays under a name the user
// sees and the word to the user lists it. A folder or file no record names is left
// alone.

#include "common/work_records.h"

#include <QString>
#include <QStringList>

#include <optional>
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
    QStringList kept;      // Both, or an earlier copy that could not go to the trash: where they stand
    QStringList workKept;  // the run's work folder, where no trash could take it
};

// Settles every recorded run that did not finish (of one operation when given),
// file sets apart (file_set_run.h). Returns what was settled.
std::vector<SettledRestore> SettleUnfinished(std::optional<work::Operation> only = std::nullopt);

// Moves what lives at path to the trash; where none can take it, renames it to a
// free name beside target (target + suffix, then a number). Returns "" when it went
// to the trash, else where it stands now.
QString TrashOrKeepVisible(const QString& path, const QString& target, const QString& suffix);

// The word to the user on one settled replacement.
QString SettledText(const SettledRestore& s);

// Settles the recorded restores and tells the user of each.
void SettleCutOffRestores();

// The word to the user on a record that cannot be read.
QString UnreadableRecordText(const work::UnreadableRecord& r);

// Settles every recorded run (restores, data-file copies, conversions, file sets) and tells
// the user of each; a record that cannot be read is told of, with the target and
// work folder it leaves as they are. The start runs it before anything creates or
// fills a folder.
void SettleCutOffReplacements();

}  // namespace kelst::maintenance
