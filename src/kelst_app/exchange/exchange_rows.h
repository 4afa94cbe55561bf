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

// Runs store until it succeeds. After a failure the rows of the tables begun or
// opened for editing are dropped and the error box asks: OK runs store again,
// Cancel answers false (the caller then gives up the file).
bool StoreRetrying(std::initializer_list<jet::Recordset*> tables, const std::function<void()>& store);

// Writes one row of a table whose current index is the key: a key the table
// cannot hold yet (mayExist false) is added at once; otherwise the row is sought
// and edited, or added when it is not there.
void StoreRow(jet::Recordset& rs, const std::vector<vb::Variant>& key, bool mayExist,
              const std::function<void()>& setFields);

}  // namespace exchange
