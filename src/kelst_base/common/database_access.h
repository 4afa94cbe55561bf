#pragma once
// Opening, closing, compacting and rebuilding the system's database files. Every
// open is exclusive; a file the engine reports as damaged or unrecognised is
// compacted and opened again; a file of the old Windows engine is offered for
// conversion first. A database slot is the caller's handle that holds an
// open database or nothing.

#include "data/table_names.h"
#include "platform/fs/files.h"
#include "platform/jet/jet.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>

namespace DAV_EVI {

// Opens the file exclusively into the slot: -1 when it is open there; 0 when not,
// after the fatal-error box showed the engine's error (the slot keeps what it held).
// A damaged or unrecognised file that the repair could not mend is shown each time
// the user's act opens it; within the program's own reads (QuietRepeatedFaults) an
// unchanged file told of before gives 0 without a new box.
// The third argument of some callers is accepted and not used.
// A file in a folder that takes no new file (the user may not write into it, a
// medium mounted read-only) opens for reading only (jet::FolderRefusesWriting); the
// first such open of a run tells the user once, per folder (UnwritableFolderText).
int OpenDatabase(jet::DatabasePtr& slot, const QString& path, const vb::Variant& unused = vb::Variant());

// What the user is told once where the files of a folder open for reading only
// because the folder cannot be written. The first such open of a run names with its
// folder every other of the program's folders that takes no new file then (the data,
// master and code folders, the data files' folders: an application folder copied to a
// read-only medium is one notice), and none of them is told of again.
QString UnwritableFolderText(const QString& folder);
QString UnwritableFoldersText(const QStringList& folders);

// While one stands, the reads the program does of its own accord (the start, which
// reads some files again and again; a window's activation) say a damaged file's fault
// once for the file as it stands, however often they open it. Outside, every open a
// user's act asks for says it: "told once" is for the repeats of one such read, never
// for the user's next act.
class QuietRepeatedFaults {
public:
    QuietRepeatedFaults();
    ~QuietRepeatedFaults();
    QuietRepeatedFaults(const QuietRepeatedFaults&) = delete;
    QuietRepeatedFaults& operator=(const QuietRepeatedFaults&) = delete;
};

// A file of the old Windows engine: asks whether to convert it into the system's
// own file (the old one kept as <name>.old) and does so. True when the file at path
// is now the system's own.
bool OfferConversion(const QString& path);

// Closes the slot's database; always -1, the slot is empty afterwards.
int CloseDatabase(jet::DatabasePtr& slot);

// Opens the file as OpenDatabase does (a failure is shown there, in the fatal-error
// box, and fn does not run), runs fn with the open database, and closes it whatever
// happens. An engine error (vb::Error) fn raises is shown in the fatal-error box;
// any other exception passes on after the close. True when fn ran to its end and,
// for an fn that answers bool, answered true.
//
//     DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
//         auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
//         …
//     });
template <class Fn>
bool WithDatabase(const QString& path, Fn&& fn);

namespace detail {
bool RunWithDatabase(const QString& path, const std::function<bool(jet::Database&)>& fn);
}

// Closes what the slot holds, ignoring every error, and empties it.
void CloseObjectQuietly(jet::DatabasePtr& slot);
void CloseObjectQuietly(jet::RecordsetPtr& slot);

// 0 when the file is missing, opens without a password, or is held by another
// program (it is then reported as in use when opened); -1 when the trial open fails
// for another reason (a password, damage, a foreign format).
int IsPasswordProtected(const QString& path);

// Compacts a ".MDB" file in place: into the first free <name>.000, .001 …, then
// an atomic replace of the original. -1 when done; 0 when not, the original untouched.
int CompactDatabase(const QString& path);
// The same; why, when given, gets the reason a file was not compacted.
int CompactDatabaseFile(const QString& path, QString* why = nullptr);

// Builds a database file that takes path's place. build makes the file at the name
// it is given (a hidden name beside path, written down before the file is made:
// fs::nameTemporaryFor), fills it and closes it; the built file then takes path's
// name in one rename over the old file (a copy of the old one to the trash first
// with Replaced::ToTrash). The old file keeps its name until then, so a cut leaves
// the whole old file or the whole new one, and the next start removes what was
// being built by its name. Whatever build throws, the built file goes, path is as
// it was, and the error passes on. False, path as it was, when no work name could
// be had, a log of the old file's not yet taken in stands beside it (it would be
// read into the new one), or the rename failed.
bool ReplaceWithBuilt(const QString& path, const std::function<void(const QString& building)>& build,
                      fs::Replaced old = fs::Replaced::Dropped);

// Copies every table of from, with its rows, into to (inside to's transaction, which
// the caller holds). AsDefined keeps each table's definition; Fresh makes each anew
// from its fields' names, types and sizes and its indexes, text fields taking "".
// A table whose name holds "]" is refused (3075), nothing of it copied.
enum class TableShape { AsDefined, Fresh };
void CopyEveryTable(jet::Database& from, jet::Database& to, TableShape shape);

// Rebuilds folder/fileName table by table into a fresh file beside it, which then
// takes its place (ReplaceWithBuilt). -1 when rebuilt; 0 when an argument is
// empty, the file is missing or held open here, a "bak_<fileName>" stands beside it
// (what an earlier edition's rebuild cut off left: it may hold the only good copy),
// or the rebuilt file could not take the name. A failure part-way removes the
// half-built file, leaves the original as it was and raises the engine's error.
int RebuildDatabase(const QString& folder, const QString& fileName, const vb::Variant& unused = vb::Variant());

// The database password of protected files: key Password of section Database in
// ZkSystem.ini of the application folder ("" by default).
QString DatabasePassword();

template <class Fn>
bool WithDatabase(const QString& path, Fn&& fn)
{
    return detail::RunWithDatabase(path, [&fn](jet::Database& db) {
        if constexpr (std::is_same_v<std::invoke_result_t<Fn&, jet::Database&>, bool>) {
            return fn(db);
        } else {
            fn(db);
            return true;
        }
    });
}

}  // namespace DAV_EVI

namespace MduDBCom {

// The worker of DAV_EVI::CloseDatabase.
void CloseDatabaseQuietly(jet::DatabasePtr& slot);
void CloseRecordset(jet::RecordsetPtr& slot);

}  // namespace MduDBCom
