#pragma once
// A run that changes several files of one folder together (a municipality merge, a
// site-number conversion, a CSV import, an exchange import, the save of a
// municipality's memo prices with its item file, a bulk delete) leaves them all old
// or all new, whenever it is cut off.
//
// The run copies the files it will change into its work folder beside the folder
// (common/work_records.h, a file set) and changes only those copies; the folder
// stays as it was. Its commit drops the copies that came out the same as their
// files, records the plan (the names the new files replace or create, the names
// that go) and then moves each earlier file aside and each new one into its place.
// The start settles what a cut left: without a plan the work folder goes and the
// folder keeps its earlier files (the settings file the run wrote layout stamps into
// is put back as it was); with one the plan is carried to its end. Either way the
// user is told once which.

#include "common/work_records.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kelst::maintenance {

// The runs that work on file sets, as the start names them to the user.
enum class FileSetKind { MunicipalityMerge, SiteConversion, CsvImport, ExchangeImport, MemoPriceSave, BulkDelete };

class FileSetRun {
public:
    // Begins a run on the folder: its record, its work folder and the copy of the
    // folder's settings file. With trashEarlier the earlier files go to the trash
    // once the new set stands (else they go for good). Check with operator bool.
    FileSetRun(const QString& folder, FileSetKind kind, bool trashEarlier);
    // A run not committed is rolled back: the folder keeps its earlier files.
    ~FileSetRun();
    FileSetRun(const FileSetRun&) = delete;
    FileSetRun& operator=(const FileSetRun&) = delete;

    explicit operator bool() const { return record_.has_value(); }
    // Where the new set is built: it stands for the folder during the run.
    QString Staging() const;

    // Copies the folder's file of that name (any letter case) into the staging
    // folder under the name given; true when there was none to copy.
    bool Stage(const QString& name);
    // Copies a file of the folder into the staging folder under another name.
    bool StageAs(const QString& sourceName, const QString& name);
    // A file of the folder that goes with the commit.
    void Remove(const QString& name);

    // Puts the new set in place: every staged file that differs from the folder's
    // replaces it (or is added), every removed name goes, the earlier files to the
    // trash or for good. A file of the folder that mayReplace refuses (one the user
    // cannot write, said by the check), or a link or folder at a name the set
    // replaces, stops the commit before anything moves. False
    // when it stopped, the plan could not be recorded or the files could not be
    // swapped: the folder then holds its earlier files again.
    bool Commit(const std::function<bool(const QString& path)>& mayReplace = {});
    // The names the commit replaced, added or removed.
    QStringList Changed() const { return changed_; }
    // The earlier files the trash did not take at the commit (it stopped taking files
    // after the run's question, or could not write its note), kept beside the data
    // under a name the user sees ("<name>_削除前", "<name>_変換前"): the run's end names
    // them.
    QStringList Kept() const { return kept_; }
    // After a commit that failed half way and could not walk back (the folder turned
    // read-only between its renames): the files not as they were, and why. The record
    // stays; the next start finishes the walk back. Empty otherwise: the folder holds
    // its earlier files.
    QStringList Unfinished() const { return unfinished_; }
    // The word on such a commit, naming the folder and the files not back; empty when
    // the folder holds its earlier files. The run's box says it in place of "…前のままです".
    QString UnfinishedText() const;

private:
    void rollBack();
    std::optional<work::Record> record_;
    QStringList removed_;
    QStringList changed_;
    QStringList kept_;
    QStringList unfinished_;
    QString folder_;
    bool agreedForGood_ = false;  // the trash refused as the run began: its question said "for good"
};

// What the start did with one cut-off file set.
struct SettledFileSet {
    // Done: as forward says. Stuck: a plan it could not carry through (stuck says what
    // stands), waiting for the next start with its record. Refused: a record naming
    // places that are not a file set's own, obeyed in nothing.
    enum class As { Done, Stuck, Refused };
    QString folder;
    FileSetKind kind = FileSetKind::MunicipalityMerge;
    bool forward = false;  // the plan was recorded: the new set stands
    QStringList kept;      // earlier files no trash took, where they stand
    As as = As::Done;
    QStringList stuck;  // Stuck: each file not where the plan puts it (or back), and why
    QString record;     // Refused: the record, where it was put
    QString work;       // Refused: the work folder it named
};

// Settles every file set a cut left (the start, before anything opens a file); tell
// is given each before its record goes.
std::vector<SettledFileSet> SettleFileSets(const std::function<void(const SettledFileSet&)>& tell = {});

// The word to the user on one.
QString SettledFileSetText(const SettledFileSet& s);

}  // namespace kelst::maintenance
