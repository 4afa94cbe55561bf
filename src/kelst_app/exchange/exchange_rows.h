#pragma once
// Row handling the exchange imports and exports share: field look-up by name,
// values as the files carry them, the key of a row as one comparable text, the
// appraiser test of the own-data choice, the add-or-edit of one row, and the files
// an import writes as one set.

#include "exchange/exchange_context.h"
#include "platform/jet/jet.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kelst::maintenance {
class FileSetRun;
}

namespace exchange {

// The error box of the exchange procedures: a beep, then the error ("エラー番号 n
// が発生しました。", or for error 71 "ディスクがセットされていません！") and " 継続しますか？"
// with OK and Cancel, titled "オープンエラー". True for OK (try the step again).
bool AskAfterError(const vb::Error& e);

// The field's index; error 3265 when the table has no such field.
int FieldOf(const jet::Recordset& rs, const QString& name);

// Null and empty as 0 and "".
double NumberOf(const vb::Variant& v);
QString TextOf(const vb::Variant& v);

// A key as one value, to remember which rows a table holds: texts compare as the
// index compares them, so a key in the other width finds its row.
QByteArray RowKey(const std::vector<vb::Variant>& key);

// The one rule of "担当データのみ", for every site read, written, counted or taken in:
// a site stored (or sent) under an appraiser number and name belongs to the appraiser of
// the window's choice when it carries that appraiser's number and
// - the same name (trailing blanks aside), or
// - any name, when the appraiser master holds the number (Choices::appraiserMasterName):
//   the name beside a number is a copy made when the site was saved, and a site under
//   the user's number with a name the master has since replaced (or one the user's own
//   settings spell otherwise) is the user's, as the upload and the web-map data set pick
//   the user's sites by the number alone.
// Without the master's word on the number the name must agree as well; with no number
// chosen (0), a site without a number and with the same name is the user's.
bool IsOwnAppraiser(double number, const QString& name, const Choices& choices);
// The same for the values of a stored row: a site without an appraiser number or name is
// no one's.
bool IsOwnSite(const vb::Variant& number, const vb::Variant& name, const Choices& choices);
// The same rule as the own-data query over the site-record file finds the rows: where the
// name decides, the stored one is compared as the files compare texts (letter case
// aside, its trailing blanks counted).
bool IsOwnSiteQueried(const vb::Variant& number, const vb::Variant& name, const Choices& choices);

// Drops a row begun or opened for editing and not saved.
void CancelEdit(jet::Recordset& rs);

// True for an error that can go away between two tries: no medium, a device or
// disk error, a full disk, no permission, a file or table another program holds.
// Any other error lies in the data and comes back at every try.
bool MayChangeOnRetry(long errorNumber);

// How the store of one record ended.
enum class RecordStore { Stored, Skipped, Cancelled };

// Runs store for one record. After a failure the rows of the tables begun or opened
// for editing are dropped. A failure that can go away (MayChangeOnRetry) asks with
// the error box: OK runs store again, Cancel ends. A failure of the record's data is
// said once, with where() (file and record) and what is wrong, and never tried again:
// OK goes on without the record (Skipped), Cancel ends; storedSoFar, the records of
// the file already stored, are named as undone by the end.
RecordStore StoreRecord(std::initializer_list<jet::Recordset*> tables, const std::function<void()>& store,
                        const std::function<QString()>& where, int storedSoFar);

// The note after a file some records of which were passed over.
QString SkippedNote(int skipped, int stored);

// Writes one row of a table whose current index is the key: a key the table
// cannot hold yet (mayExist false) is added at once; otherwise the row is sought
// and edited, or added when it is not there.
void StoreRow(jet::Recordset& rs, const std::vector<vb::Variant>& key, bool mayExist,
              const std::function<void()>& setFields);

// A municipality file an import is about to make because it is missing. Unless the
// import keeps it, the file goes again when the holder ends, with the stamp its
// making wrote put back: a file refused or an import undone leaves no empty file
// behind. Declared before the database is opened, so that it is closed first.
class MadeDatabase {
public:
    explicit MadeDatabase(const QString& path);
    ~MadeDatabase();
    MadeDatabase(const MadeDatabase&) = delete;
    MadeDatabase& operator=(const MadeDatabase&) = delete;

    // Whether the file was missing when the holder began.
    bool Missing() const { return missing_; }
    // The import stored what it read: the file stays.
    void Keep() { missing_ = false; }

private:
    QString path_, stampFolder_, name_;
    std::optional<QString> stampBefore_;
    bool missing_ = false;
};

// The files an exchange import writes into the data file's folder, one set: each file
// is copied beside the folder when the run first reads into it (one the run makes is
// made there), the readers work on the copies, and the set takes the files' places in
// one step at the end (kelst::maintenance::FileSetRun). A run cut anywhere leaves the
// folder all old or all new; the next start settles it and says which.
class ImportSet {
public:
    ImportSet();
    // A set not committed is rolled back: the folder keeps its files.
    ~ImportSet();
    ImportSet(const ImportSet&) = delete;
    ImportSet& operator=(const ImportSet&) = delete;

    // The run's copy of the folder's file at path (any letter case), made now where
    // the run has none yet. Throws vb::Error when it cannot be made (the run's error
    // box).
    QString Writing(const QString& path);
    // The file at path as the run sees it: its copy where the run reads into one,
    // else the folder's.
    QString Seen(const QString& path) const;
    // Puts the set in place. A file of the folder that does not take writes (said in
    // the fatal-error box) stops it before anything moves. False when the set could not
    // take its place: the folder then keeps its files.
    bool Commit();
    // The word when Commit was false: ImportSetRefusedText(), or where the commit
    // could not walk back either, what stands.
    QString RefusedText() const;

private:
    std::unique_ptr<kelst::maintenance::FileSetRun> run_;
    std::map<QString, QString> copies_;  // by the file's name in lower case
    QString unfinished_;
};

// The word to the user when Commit was false.
QString ImportSetRefusedText();

}  // namespace exchange
