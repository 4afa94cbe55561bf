#pragma once
// The records of runs that replace a folder or a file by renames: a restore, a
// data-file copy, a conversion of an old-edition database. Each run makes its own
// work folder beside its target and, before anything else, a record in the
// application folder naming the operation, the target, the work folder and how far
// the run got. The start settles a run from its record and from what stands on
// disk; a folder or file no record names is never touched, whatever its name.
//
// A run that changes several files of one folder together (a file set: a municipality
// merge, a site-number conversion) builds the new files in its work folder
// ("new"), records the plan (the names the new files replace or create, the names
// that go), and only then moves the folder's earlier files into "old" and the new
// ones into their place; the start rolls a recorded plan forward and a run without
// one back. "before" holds a copy of the folder's settings file as it stood, put back
// when the run is rolled back (the creators write layout stamps into it as they go).
//
// A run goes through three stages: Preparing (the new copy is made inside the work
// folder; the target is as it was), Swapping (the new copy is whole; the target
// steps aside, then the new copy takes its name) and Swapped (both renames done;
// the earlier copy is being disposed of). A file set whose plan could not be carried
// through in the run walks it back (Undoing: each new file back into the work folder,
// each earlier one into its place), and the start finishes that walk. A finished run
// removes its record.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelst::work {

enum class Operation { Restore, DataFileCopy, Conversion, FileSet };
enum class Stage { Preparing, Swapping, Swapped, Undoing };

struct Record {
    QString file;  // the record itself
    Operation operation = Operation::Restore;
    QString target;    // the folder or file the run replaces
    QString work;      // the work folder made for the run, beside the target
    QString incoming;  // where the new copy is made, inside the work folder
    QString aside;     // where the target steps aside; "" when the new copy replaces it in one rename
    Stage stage = Stage::Preparing;
    // A file set only: which run (named to the user at the start), the plan and
    // whether the earlier files go to the trash (else they go for good, as an edit
    // in place would leave nothing of them).
    QString run;
    QStringList replaced;  // names in target whose new file waits in incoming
    QStringList removed;   // names in target that go
    bool trashEarlier = false;
};

// The folder of the records: in the application folder.
QString RecordFolder();

// From now on (on) the names of the temporary files the program makes beside the
// files it copies and writes are written down in the record folder before each is
// made (fs::makeTemporaryFor), so that the start removes what a cut left of them,
// and nothing else; off: they are no longer written down. The program turns it on
// once it holds its application folder.
void RecordTemporaries(bool on);

// Starts a run on target: writes its record, then makes its work folder beside the
// target (".<name>.restore-XXXXXX", ".<name>.copy-XXXXXX", ".<name>.convert-XXXXXX",
// ".<name>.set-XXXXXX" for a file set, whose target is the folder of its files).
// A restore or copy sets the target aside inside the work folder; a conversion sets
// it aside as keptAs ("" : the new file replaces the target in one rename). A file
// set names its run (Record::run) in the record's first write: a cut before any
// later write still tells the start which run it was. nullopt when the record or the
// folder cannot be made (nothing is left then).
std::optional<Record> Begin(Operation operation, const QString& target, const QString& keptAs = QString(),
                            const QString& run = QString());

// Writes how far the run got; false when the record could not be written.
bool SetStage(Record& record, Stage stage);

// Ends a run: its work folder goes (it holds the run's own copies only), then its
// record. Where the target's earlier copy still lies in the work folder, both stay
// for the next start, which settles them; false then.
bool Finish(const Record& record);

// Removes the record alone (the start, once it has settled what the record names).
void Forget(const Record& record);

// Every record left by a run that did not finish, oldest first. Temporary files of
// records a cut left in the record folder (a record is written beside itself, then
// renamed into place) go: that folder is the program's alone.
std::vector<Record> Unfinished();

// A record that is there but cannot be read (empty or cut short by a damaged disk).
// The work folder is found by the tag the record's name shares with it, wherever
// the program runs work: in the application folder and each folder in it (the
// memo masters' folders among them), beside the configured folders and in them, in
// the data folder and in each folder of the data folder; target and operation are
// what the work folder's name says it was made for.
struct UnreadableRecord {
    QString file;
    QString work;                        // "" when no work folder of the record was found
    QString target;                      // "" with work
    std::optional<Operation> operation;  // none with work
};
std::vector<UnreadableRecord> Unreadable();

// A run held for the length of a scope: Finish on every way out.
class Run {
public:
    Run(Operation operation, const QString& target, const QString& keptAs = QString());
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    explicit operator bool() const { return record_.has_value(); }
    const Record& record() const { return *record_; }
    bool SetStage(Stage stage) { return record_ && work::SetStage(*record_, stage); }
    // Finishes now; the destructor does nothing more.
    bool Finish();

private:
    std::optional<Record> record_;
};

}  // namespace kelst::work
