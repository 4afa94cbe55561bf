#pragma once
// The database layer: Jet-style databases, table definitions, recordsets and the
// old SQL dialect, kept in SQLite files.
//
// Names of tables, fields and indexes are found regardless of ASCII letter case and
// of the width of Latin letters and digits; the stored spelling stays readable.
// Every failure is thrown as vb::Error with the engine's error number.

#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace jet {

// Field type codes.
enum DataType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbVarBinary = 17,
    dbNumeric = 19,
    dbDecimal = 20,
    dbFloat = 21,
};

// Recordset kinds.
enum RecordsetType : int { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4, dbOpenForwardOnly = 8 };

// Execute option: stop and undo the statement at the first refused row.
enum : int { dbFailOnError = 128 };

// Edit modes.
enum EditMode : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

// Engine error numbers the system tests.
namespace err {
constexpr long ForeignFormat = 3041;   // a file of the old Windows engine
constexpr long CannotOpenFile = 3051;  // the file cannot be opened (rights, folder)
constexpr long DuplicateKey = 3022;
constexpr long FileNotFound = 3024;
constexpr long FileInUse = 3045;
constexpr long NotADatabase = 3049;  // damaged
constexpr long NoCurrentRecord = 3021;
constexpr long ItemNotFound = 3265;
constexpr long TooFewParameters = 3061;  // unknown name in a query
constexpr long SyntaxError = 3075;
constexpr long TableNotFound = 3078;
constexpr long UpdateWithoutEdit = 3020;
constexpr long FieldTooSmall = 3163;
constexpr long DatabaseExists = 3204;
constexpr long TypeConversion = 3421;
constexpr long Overflow = 3349;  // number out of the field's range
constexpr long ZeroLength = 3315;
constexpr long NullNotAllowed = 3314;
constexpr long NullInIndex = 3058;
constexpr long DuplicateName = 3191;  // a field or index defined twice
constexpr long TableExists = 3010;
constexpr long UnrecognizedFormat = 3343;
constexpr long OperationNotSupported = 3251;
constexpr long NotUpdatable = 3027;  // a read-only file, or a recordset that cannot change
constexpr long DiskFull = 3026;
constexpr long DiskOrNetwork = 3043;  // the system could not read or write the file
constexpr long CannotLock = 3050;
constexpr long OutOfMemory = 7;
constexpr long Reserved = 3000;  // an engine failure without a message of its own
constexpr long ObjectClosed = 3420;
constexpr long IndexNotFound = 3015;
constexpr long NoIndexSet = 3019;
}  // namespace err

// The failures that say a file itself cannot be opened, read or written (damaged or
// unrecognised, read-only, no room on its disk, an error of the disk, held by another
// program, not to be opened): every one raised is counted, and the last is kept, so
// that a caller can tell a save the file refused from one refused for what it held.
unsigned long long FileFaultCount();
// The last of them; number 0 before the first.
vb::Error LastFileFault();
// The file the last of them was of, as the engine named it ("" before the first).
QString LastFileFaultFile();

// The comparison key of a table, field or index name.
QString FoldName(const QString& name);

// Compares two texts as the files' text fields and the queries over them do
// (Japanese order; case, width and kana kind not told apart): < 0, 0 or > 0.
int CompareText(const QString& a, const QString& b);

// The text as a part of a LIKE pattern that matches it literally: the wildcards of
// the old dialect (* ? # [) are put in brackets; every other character, % and _
// included, stands for itself.
QString LikeLiteral(const QString& text);

// Definitions.
struct Field {
    QString Name;
    int Type = dbText;
    int Size = 0;  // Text: characters (255 when 0)
    bool AllowZeroLength = false;
    bool Required = false;
    QString DefaultValue{};  // as written in the definition ("0", "" = none)
};

struct Index {
    QString Name;
    bool Primary = false;
    bool Unique = false;
    QStringList Fields;  // key order
};

struct TableDef {
    QString Name;
    std::vector<Field> Fields;
    std::vector<Index> Indexes;
};

// A field of a recordset: its name as stored (or as the query names it), type code,
// size and current value.
struct FieldInfo {
    QString Name;
    int Type = dbText;
    int Size = 0;
};

class Recordset;
class Statement;
struct Connection;

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Full path as opened.
    QString Name() const;
    bool IsOpen() const { return conn_ != nullptr; }
    // Releases this handle; the connection closes with its last handle. Never fails.
    void Close();

    // Runs an action query. Without dbFailOnError rows that a rule refuses are
    // skipped; with it the statement stops and is undone. Syntax errors always raise.
    void Execute(const QString& sql, int options = 0);
    // The same with values bound to the "?" marks of the text, in order; a count
    // that does not match the marks raises 3061.
    void Execute(const QString& sql, const std::vector<vb::Variant>& params, int options = 0);
    long RecordsAffected() const { return affected_; }
    // An action query translated and prepared once, to be run for many rows with
    // values bound to its "?" marks (options as for Execute). Like a recordset it
    // holds the connection weakly and is closed with it.
    std::unique_ptr<Statement> Prepare(const QString& sql, int options = 0);

    // A table name opens a table-type recordset (dbOpenTable by default), anything
    // else a query; type dbOpenDynaset or dbOpenSnapshot. dbOpenForwardOnly reads a
    // query row by row as SQLite gives them, keeping only the current row: MoveNext
    // only, RecordCount counts the rows reached so far, and a column that no table
    // names has type 0 until its first value that is not Null is read.
    std::unique_ptr<Recordset> OpenRecordset(const QString& source, int type = 0);
    // A query with values bound to its "?" marks, in order (3061 when the count
    // does not match the marks).
    std::unique_ptr<Recordset> OpenRecordset(const QString& sql, int type, const std::vector<vb::Variant>& params);

    // Definitions.
    QStringList TableNames() const;  // user tables, creation order
    bool HasTable(const QString& name) const;
    TableDef GetTableDef(const QString& name) const;  // throws 3265
    void CreateTable(const TableDef& def);
    void AppendField(const QString& table, const Field& field);
    void AppendIndex(const QString& table, const Index& index);
    void DeleteTable(const QString& name);

    // Shows a table of another database file under a local name for this
    // connection only; nothing is written into either file nor beside it. Every
    // table linked from one file reads it through one read-only attachment, which
    // keeps exclusive opens out of the file until its last link is deleted. A file
    // that this program holds open stays held: its rows are read into a temporary copy.
    void LinkTable(const QString& localName, const QString& sourcePath, const QString& sourceTable);

    // Merges every row of a table of another file into a table of this one by the
    // target's primary index: a row whose key the target holds updates that row's
    // fields of the source's names (the key fields too), any other row is added and
    // takes the defaults in the fields the source lacks. Fields match by folded name;
    // a source field without a namesake raises 3265. The source must not be open in
    // this program (3045) and no transaction may be open here (3251). The merge is
    // one statement: a row the target refuses undoes that table's merge alone. The
    // number of rows merged.
    long MergeTable(const QString& table, const QString& sourcePath, const QString& sourceTable);

    void BeginTrans();
    void CommitTrans();
    void Rollback();

    // The raw SQLite text an old-dialect statement becomes.
    QString TranslateSql(const QString& sql) const;

    std::shared_ptr<Connection> connection() const { return conn_; }

private:
    friend std::unique_ptr<Database> OpenDatabase(const QString&, bool, bool, const QString&);
    friend std::unique_ptr<Database> CreateDatabase(const QString&, const QString&);
    explicit Database(std::shared_ptr<Connection> c);
    Connection& conn() const;

    std::shared_ptr<Connection> conn_;
    long affected_ = 0;
};

using DatabasePtr = std::unique_ptr<Database>;

// A prepared action query of Database::Prepare.
class Statement {
public:
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the statement with the values bound to its marks, in order (3061 when
    // the count does not match the marks); failures raise as Database::Execute's,
    // and 3420 once the connection is closed.
    void Execute(const std::vector<vb::Variant>& params);
    long RecordsAffected() const { return affected_; }

private:
    friend class Database;
    Statement(std::shared_ptr<Connection> c, void* stmt);

    std::weak_ptr<Connection> conn_;
    void* stmt_;  // the SQLite statement, finalized with this object or its connection
    long affected_ = 0;
};

// Opens a database file. Exclusive opens keep every other program out of the file;
// a second open of a file that this program holds shares its connection. The
// connect text may carry ";PWD=…" (accepted; files of this layer carry no password).
DatabasePtr OpenDatabase(const QString& path, bool exclusive = true, bool readOnly = false,
                         const QString& connect = QString());

// Whether the folder of the file at path takes no new file from this user (its write
// permission withheld, a medium mounted read-only). The engine keeps its journal
// beside the file it writes, so a file there opens for reading only, as a file the
// system will not let us write does, whatever the file's own permission.
bool FolderRefusesWriting(const QString& path);

// From now on for this run of the program, the files of the folder open for reading
// only, as those of a folder that takes no new file do (a write names the file
// read-only): the start keeps a data file's folder so while a change of several of
// its files stands half done (hold false: no longer, once it is settled).
// HeldReadOnly: whether the folder of the file at path is so held.
void HoldReadOnly(const QString& folder, bool hold = true);
bool HeldReadOnly(const QString& path);

// Creates an empty database file; an existing file is refused with 3204.
DatabasePtr CreateDatabase(const QString& path, const QString& locale = QString());

// Writes a compacted copy of src to dst (which must not exist). src must not be
// open in this program.
void CompactDatabase(const QString& src, const QString& dst);

// True when the file carries the old Windows engine's signature.
bool HasForeignSignature(const QString& path);

// Whether the file is held open by this program.
bool IsOpenHere(const QString& path);

// Takes what the file's write-ahead log holds (saves another run of the program made
// and did not close: cut off, or killed) into the file itself, so that a copy of the
// file alone holds every saved row: a file held here is checkpointed through its
// connection, any other is opened for writing and closed. True when the file then
// stands whole in itself (nothing in its log, or no log): also when there was none.
// False where it cannot be written (read-only, its folder refusing a new file, held
// by another program, damaged): its log is left as it stands.
bool TakeInLog(const QString& path);

// Deletes a database file with the journal files SQLite keeps beside it (-wal,
// -shm, -journal); true when the file is gone.
bool RemoveDatabaseFile(const QString& path);

// Renames a database file with its write-ahead log (the shared-memory index beside
// it is dropped); false when the source is missing, the target exists or the
// rename fails.
bool RenameDatabaseFile(const QString& from, const QString& to);

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void Close();
    bool IsOpen() const;
    int Type() const { return type_; }

    // Table type only.
    void SetIndex(const QString& indexName);
    QString Index() const { return indexName_; }
    // comparison "=", ">=", ">", "<=", "<"; keys in index order (a prefix may be given).
    void Seek(const QString& comparison, const std::vector<vb::Variant>& keys);
    bool NoMatch() const { return noMatch_; }
    // The fields a Seek reads with the record it finds (by name, in any order; an
    // empty list: every field), for callers that use a few fields of a wide table.
    // Value() of another field, Values(), Edit() and the moves read the whole
    // record as before. A name the table lacks raises 3265.
    void SetSeekFields(const QStringList& names);
    // The record of the keys (in index order, a prefix may be given), ready to be
    // written: Edit when the index holds it, else AddNew with the key fields set to
    // the keys. True when the record was there. Set the other fields, then Update.
    bool SeekOrAddNew(const std::vector<vb::Variant>& keys);

    // Criteria in the old dialect ("市区町村№ = 12 AND 標準宅地番号 = 'A'").
    void FindFirst(const QString& criteria);
    void FindNext(const QString& criteria);

    bool IsEOF() const;
    bool IsBOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long rows);
    long RecordCount() const;
    long AbsolutePosition() const;

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    int EditMode() const { return editMode_; }

    // Fields.
    int FieldCount() const;
    FieldInfo FieldAt(int i) const;
    int FieldIndex(const QString& name) const;  // -1 when missing
    vb::Variant Value(const QString& name) const;
    vb::Variant Value(int i) const;
    // Every value of the current record at once (index = field), as Value(i) gives
    // each; valid until the recordset moves, is edited or closes.
    const std::vector<vb::Variant>& Values() const;
    void SetValue(const QString& name, const vb::Variant& v);
    void SetValue(int i, const vb::Variant& v);

private:
    friend class Database;
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl, int type);
    std::unique_ptr<Impl> d_;
    int type_ = 0;
    QString indexName_;
    bool noMatch_ = false;
    int editMode_ = dbEditNone;
};

using RecordsetPtr = std::unique_ptr<Recordset>;

}  // namespace jet
