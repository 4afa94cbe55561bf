#pragma once
// Row handling the exchange imports and exports share: field look-up by name,
// values as the files carry them, the key of a row as one comparable text, the
// appraiser test of the own-data choice, and the add-or-edit of one row.

#include "exchange/exchange_context.h"
#include "platform/jet/jet.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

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

// The site belongs to the appraiser of the window's own-data choice.
bool IsOwnSite(const vb::Variant& number, const vb::Variant& name, const Choices& choices);
// The same as the own-data query over the site-record file finds it: the name as it
// is stored equals the chosen one (cut of trailing blanks) as the files compare texts.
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

}  // namespace exchange
