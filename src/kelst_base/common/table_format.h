#pragma once
// Table-format objects: one row of a database table described as numbered, typed
// columns, and MduClsTSub, the procedures that reset such a row, copy it between
// objects, and read and write it by single-row SQL on a database the caller opened.
//
// A column selector is a value of any kind: a number, or a text that reads as a
// number, selects the column of that number (rounded to a whole number); anything
// else is a column name, compared letter for letter with the names in table order.
// A name that matches nothing resolves to ItemCount() + 1, which names no column.
//
// Every value reaches the database as a bound parameter; table and column names
// come from the object's own description.

#include "platform/jet/jet.h"
#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>
#include <vector>

// What MduClsTSub needs of an object.
class TableFormat {
public:
    virtual ~TableFormat() = default;
    virtual std::int32_t ItemCount() const = 0;
    virtual QString TableName() const = 0;
    // Name of column lnIndex; vb::Error 9 when it names no column.
    virtual QString ColName(std::int32_t lnIndex) const = 0;
    // Type name of the selected column ("Long", "String" …); vb::Error 9 when none.
    virtual QString ColType(const vb::Variant& vIndexOrString) const = 0;
    // Value of the selected column; vb::Error 9 when none.
    virtual vb::Variant COLDATA(const vb::Variant& vIndexOrString) const = 0;
    // Stores the value (unchanged) and raises the change notification while the
    // change switch is on; a selector that names no column stores nothing.
    virtual void SetCOLDATA(const vb::Variant& vIndexOrString, const vb::Variant& vData) = 0;
    virtual bool CheckIndex(const vb::Variant& vIndexOrString) = 0;
    // The change switch.
    virtual bool DitryEvent() const = 0;
    virtual void SetDitryEvent(bool bEvent) = 0;
};

namespace MduClsTSub {

// Column numbers.
std::int32_t IndexOfColumn(TableFormat& obj, const vb::Variant& vIndexOrString);
std::int32_t ResolveColumn(TableFormat& obj, const vb::Variant& vIndexOrString);
// The first column, 1 … ItemCount, whose name equals szName exactly; ItemCount + 1
// when none.
std::int32_t ColumnIndexByName(TableFormat& obj, const QString& szName);
std::int32_t FindColumnByName(TableFormat& obj, const QString& szName);

// Type of the resolved column; "" when the selector names no column.
QString ColumnTypeName(TableFormat& obj, const vb::Variant& vIndexOrString);
// Database type codes: Boolean 1, Byte 2, Integer 3, Long 4, Currency 5, Single 6,
// Double 7, Date 8, String 10, Memo 12; 0 for any other type and for no column.
std::int16_t DbTypeOfColumn(TableFormat& obj, const vb::Variant& vIndexOrString);
std::int16_t DbTypeCode(TableFormat& obj, const vb::Variant& vIndexOrString);
// Byte, Integer, Long, Single, Double and Currency.
bool IsNumberType(const QString& typeName);
bool IsTextType(const QString& typeName);

// Null becomes ""; every other value stays as it is.
vb::Variant ToText(const vb::Variant& value);
// Null and "" become 0; anything else is read as text, without its ",", as the
// leading decimal number of the text (0 when there is none).
double ToNumber(const vb::Variant& value);

// Number types and Date get 0, Boolean false, text types "", through SetCOLDATA.
void ResetColumns(TableFormat& obj);
void ClearRecord(TableFormat& obj);

// Copies values from source into destination by column number (1 … the
// destination's count) or by column name (names the destination has), with the
// destination's change switch off; a step that fails is passed over.
void CopyColumnsByIndex(TableFormat& source, TableFormat& destination);
void CopyColumnsByName(TableFormat& source, TableFormat& destination);

// The next free key: MAX(F_CODE) + 1 (1 for an empty table); 0 when the query fails.
std::int32_t NextKey(jet::Database& db, TableFormat& obj);

// Adds the row under the next free key, which lands in F_CODE. fullRow false: a key
// row, then the other columns by UpdateRecord, in one transaction; true: the whole
// row in one statement. False, with nothing added, when the database refused a
// statement.
bool InsertRecord(jet::Database& db, TableFormat& obj, bool fullRow);
bool InsertKeyRow(jet::Database& db, TableFormat& obj);
bool InsertFullRow(jet::Database& db, TableFormat& obj);
// " ( <names> ) Values ( ?, … ) " and the values in column order.
QString BuildInsertLists(TableFormat& obj, std::vector<vb::Variant>& values);

// Writes every column but F_CODE to the row whose F_CODE is the object's, at most
// 127 columns per statement, all statements in one transaction. False when the
// database refused one (nothing is then changed).
bool UpdateRecord(jet::Database& db, TableFormat& obj);
// One SET clause from column n + 1 on; n advances past the columns examined (at most
// 127). The values are appended to values.
QString BuildSetList(TableFormat& obj, std::int32_t& n, std::vector<vb::Variant>& values);

// Deletes the row whose F_CODE is the object's. False when the database refused.
bool DeleteRecord(jet::Database& db, TableFormat& obj);

// Runs the statement with its values, stopping at the first refused row; false when
// the database refused it.
bool ExecuteSql(jet::Database& db, const QString& statement, const std::vector<vb::Variant>& values = {});

// Closes the recordset, ignoring any error, and releases it.
void CloseRecordset(jet::RecordsetPtr& rs);

}  // namespace MduClsTSub
