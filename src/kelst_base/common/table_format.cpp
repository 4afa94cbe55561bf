/*
 * Reads the description of a row from a TableFormat object and turns it into single-row SQL,
 * besides resetting such objects and copying between them. Selectors are resolved to column
 * numbers counted from 1, type names decide how a value is reset or bound, and F_CODE is the key
 * that names the row. InsertRecord and UpdateRecord run their statements inside transactions. A
 * database error (vb::Error) met while writing is turned into false on the way up, so callers test
 * the result instead of catching.
 */
#include "platform/outside_headers.h"

#include "common/table_format.h"

#include "common/database_scope.h"
#include "common/stored_name.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <optional>

namespace MduClsTSub {

namespace {

constexpr kelst::StoredName kKey = u"F_CODE";
QString crLf() { return QStringLiteral("\r\n"); }

// At most this many columns are examined for one UPDATE statement.
constexpr std::int32_t kColumnsPerUpdate = 127;

QString tableOf(TableFormat& obj) { return QStringLiteral("[") + obj.TableName() + QStringLiteral("]"); }

QString columnOf(const QString& name) { return QStringLiteral("[") + name + QStringLiteral("]"); }

// A number or Date column without a value has nothing to write: the statement that
// would carry it is refused.
[[noreturn]] void refuseEmpty(const QString& column)
{
    throw vb::Error(3075, QStringLiteral("列 '%1' に値がありません。").arg(column));
}

// The key of the object's row as the WHERE clause binds it. A row without a key
// cannot be named, so the statement is refused.
vb::Variant keyOf(TableFormat& obj)
{
    const vb::Variant key = obj.COLDATA(QString(kKey));
    if (key.isEmpty() || key.isNull()) refuseEmpty(kKey);
    return key;
}

QString whereKey()
{
    return QStringLiteral(" WHERE ( ") + QStringLiteral("     (F_CODE = ?) ") + QStringLiteral("       ) ");
}

// Runs f inside a transaction of the database; false (and everything undone) when
// f reports false or raises.
template <typename F>
bool inTransaction(jet::Database& db, F&& f)
{
    // The optional lets the transaction be opened inside a try block and still live until the
    // function returns. Leaving without Commit destroys it uncommitted.
    std::optional<dbscope::Transaction> transaction;
    try {
        transaction.emplace(db);
    } catch (const vb::Error&) {
        return false;
    }
    bool ok = false;
    try {
        ok = f();
    } catch (const vb::Error&) {
        ok = false;
    }
    if (!ok) return false;  // the transaction undoes everything
    try {
        transaction->Commit();
    } catch (const vb::Error&) {
        return false;
    }
    return true;
}

}  // namespace

std::int32_t IndexOfColumn(TableFormat& obj, const vb::Variant& vIndexOrString)
{
    return ResolveColumn(obj, vIndexOrString);
}

std::int32_t ResolveColumn(TableFormat& obj, const vb::Variant& vIndexOrString)
{
    // Numbers are tested before names, so a text such as "3" selects column 3 even if a column
    // bears that name. The number is not checked against the column count here; ColumnTypeName
    // does that for itself.
    if (vb::IsNumeric(vIndexOrString)) return vb::CLng(vIndexOrString);
    return FindColumnByName(obj, vIndexOrString.toText());
}

std::int32_t ColumnIndexByName(TableFormat& obj, const QString& szName) { return FindColumnByName(obj, szName); }

std::int32_t FindColumnByName(TableFormat& obj, const QString& szName)
{
    const std::int32_t count = obj.ItemCount();
    for (std::int32_t i = 1; i <= count; ++i)
        if (obj.ColName(i) == szName) return i;
    // One past the end serves as "not found": with 10 columns the result is 11, which a range
    // check rejects like any other bad number.
    return count + 1;
}

QString ColumnTypeName(TableFormat& obj, const vb::Variant& vIndexOrString)
{
    const std::int32_t i = ResolveColumn(obj, vIndexOrString);
    // Checked before ColType is asked, because that raises an error for a selector without a
    // column; here the answer is an empty type name, which DbTypeCode turns into 0.
    if (i < 1 || i > obj.ItemCount()) return QString();
    return obj.ColType(vb::Variant(i));
}

std::int16_t DbTypeOfColumn(TableFormat& obj, const vb::Variant& vIndexOrString)
{
    return DbTypeCode(obj, vIndexOrString);
}

std::int16_t DbTypeCode(TableFormat& obj, const vb::Variant& vIndexOrString)
{
    const QString t = ColumnTypeName(obj, vIndexOrString);
    if (t == u"Boolean") return jet::dbBoolean;
    if (t == u"Byte") return jet::dbByte;
    if (t == u"Integer") return jet::dbInteger;
    if (t == u"Long") return jet::dbLong;
    if (t == u"Currency") return jet::dbCurrency;
    if (t == u"Single") return jet::dbSingle;
    if (t == u"Double") return jet::dbDouble;
    if (t == u"Date") return jet::dbDate;
    if (t == u"String") return jet::dbText;
    if (t == u"Memo") return jet::dbMemo;
    return 0;
}

bool IsNumberType(const QString& typeName)
{
    return typeName == u"Byte" || typeName == u"Integer" || typeName == u"Long" || typeName == u"Single" ||
           typeName == u"Double" || typeName == u"Currency";
}

bool IsTextType(const QString& typeName) { return typeName == u"String" || typeName == u"Memo"; }

vb::Variant ToText(const vb::Variant& value)
{
    if (value.isNull()) return vb::Variant(QString());
    return value;
}

double ToNumber(const vb::Variant& value)
{
    if (value.isNull()) return 0;
    QString s = value.toText();
    if (s.isEmpty()) return 0;
    // Val stops at the first character that cannot belong to a number, so "1,234.5" would give 1
    // if its comma stayed; without it the result is 1234.5.
    s.remove(u',');
    try {
        return vb::Val(s);
    } catch (const vb::Error&) {
        return 0;
    }
}

void ResetColumns(TableFormat& obj)
{
    // F_CODE is reset along with the rest. A column whose type is none of those tested keeps its
    // value, and each store can raise the object's change notification while its switch is on.
    const std::int32_t count = obj.ItemCount();
    for (std::int32_t i = 1; i <= count; ++i) {
        const QString t = ColumnTypeName(obj, vb::Variant(i));
        if (IsNumberType(t) || t == u"Date") obj.SetCOLDATA(vb::Variant(i), vb::Variant(std::int32_t(0)));
        else if (t == u"Boolean") obj.SetCOLDATA(vb::Variant(i), vb::Variant(false));
        else if (IsTextType(t)) obj.SetCOLDATA(vb::Variant(i), vb::Variant(QString()));
    }
}

void ClearRecord(TableFormat& obj) { ResetColumns(obj); }

namespace {

template <typename Step>
void copyWithSwitchOff(TableFormat& destination, std::int32_t count, Step&& step)
{
    // The earlier state is put back instead of simply switching on, so a destination that was
    // already silent stays silent.
    const bool remembered = destination.DitryEvent();
    destination.SetDitryEvent(false);
    for (std::int32_t i = 1; i <= count; ++i) {
        // The try block sits inside the loop so that one failing column costs only its own value
        // and the following ones are still copied.
        try {
            step(i);
        } catch (const vb::Error&) {
        }
    }
    destination.SetDitryEvent(remembered);
}

}  // namespace

void CopyColumnsByIndex(TableFormat& source, TableFormat& destination)
{
    // The destination's count governs. If it has 5 columns and the source 3, reading columns 4 and
    // 5 raises an error and the destination keeps what it had there.
    copyWithSwitchOff(destination, destination.ItemCount(),
                      [&](std::int32_t i) { destination.SetCOLDATA(vb::Variant(i), source.COLDATA(vb::Variant(i))); });
}

void CopyColumnsByName(TableFormat& source, TableFormat& destination)
{
    // Here the source's count governs: each value is read by its number in the source and stored
    // by name, so the two objects may order their columns differently.
    copyWithSwitchOff(destination, source.ItemCount(), [&](std::int32_t i) {
        const QString name = source.ColName(i);
        if (destination.CheckIndex(vb::Variant(name)))
            destination.SetCOLDATA(vb::Variant(name), source.COLDATA(vb::Variant(i)));
    });
}

// The key is only read, not reserved: until a row is added under it, a second call gives the same
// number.
std::int32_t NextKey(jet::Database& db, TableFormat& obj)
{
    jet::RecordsetPtr rs;
    std::int32_t result = 0;
    try {
        const QString sql = QStringLiteral(" SELECT ") + QStringLiteral("      MAX(F_CODE) AS F_MAX ") +
                            QStringLiteral(" FROM ") + QStringLiteral(" ") + tableOf(obj);
        rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
        // MAX over an empty table still yields one row, holding Null; ToNumber makes that 0 and
        // the key becomes 1. With 41 as the highest key the result is 42.
        if (!rs->IsEOF()) result = vb::CLng(vb::Variant(ToNumber(rs->Value(QStringLiteral("F_MAX"))))) + 1;
    } catch (const vb::Error&) {
        result = 0;
    }
    CloseRecordset(rs);
    return result;
}

bool InsertRecord(jet::Database& db, TableFormat& obj, bool fullRow)
{
    // Kept because both ways of inserting put the new key into the object before the transaction
    // is committed. If the object held 7, the new key was 42 and a later statement fails, F_CODE
    // goes back to 7.
    vb::Variant previousKey;
    try {
        previousKey = obj.COLDATA(QString(kKey));
    } catch (const vb::Error&) {
        return false;
    }
    const bool ok = inTransaction(db, [&] {
        if (fullRow) {
            const std::int32_t k = NextKey(db, obj);
            // The key has to be in the object before the insert, since BuildInsertLists takes
            // F_CODE from there like the other columns.
            obj.SetCOLDATA(QString(kKey), vb::Variant(k));
            return InsertFullRow(db, obj);
        }
        // The order matters: InsertKeyRow creates the row and stores its key in the object, and
        // UpdateRecord then finds the row by that key. UpdateRecord opens a transaction of its own
        // within this one.
        return InsertKeyRow(db, obj) && UpdateRecord(db, obj);
    });
    if (!ok) {
        // Nothing was added: the object keeps the key it had.
        try {
            obj.SetCOLDATA(QString(kKey), previousKey);
        } catch (const vb::Error&) {
        }
    }
    return ok;
}

bool InsertKeyRow(jet::Database& db, TableFormat& obj)
{
    try {
        const std::int32_t k = NextKey(db, obj);
        const QString sql = QStringLiteral(" Insert Into ") + QStringLiteral("  ") + tableOf(obj) +
                            QStringLiteral(" ( ") + QStringLiteral(" ") + columnOf(kKey) + QStringLiteral(" ) ") +
                            QStringLiteral(" Values ") + QStringLiteral(" ( ") + QStringLiteral(" ") +
                            QStringLiteral("?") + QStringLiteral(" ) ");
        if (!ExecuteSql(db, sql, {vb::Variant(k)})) return false;
        // Stored only after the insert has succeeded, so a refused statement leaves the object's
        // key alone.
        obj.SetCOLDATA(QString(kKey), vb::Variant(k));
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

// Names and parameter marks are built by two passes over the same column numbers, so the third
// name, the third mark and the third value belong together. F_CODE is included. A column that is
// not a text type and has no value raises an error, which InsertFullRow turns into false.
QString BuildInsertLists(TableFormat& obj, std::vector<vb::Variant>& values)
{
    const std::int32_t count = obj.ItemCount();
    QString names = QStringLiteral(" ( ") + crLf();
    for (std::int32_t i = 1; i <= count; ++i) {
        if (i > 1) names += QStringLiteral(" , ") + crLf();
        names += QStringLiteral(" ") + columnOf(obj.ColName(i));
    }
    names += QStringLiteral(" ) ") + crLf() + QStringLiteral(" Values  ") + crLf() + QStringLiteral(" (  ") + crLf();
    QString marks;
    for (std::int32_t i = 1; i <= count; ++i) {
        if (i > 1) marks += QStringLiteral(" , ");
        marks += QStringLiteral(" ?");
        const vb::Variant v = obj.COLDATA(vb::Variant(i));
        if (IsTextType(obj.ColType(vb::Variant(i)))) {
            values.push_back(vb::Variant(ToText(v).toText()));
        } else {
            if (v.isEmpty() || v.isNull()) refuseEmpty(obj.ColName(i));
            values.push_back(v);
        }
    }
    return names + marks + QStringLiteral(" ) ") + crLf();
}

bool InsertFullRow(jet::Database& db, TableFormat& obj)
{
    try {
        std::vector<vb::Variant> values;
        // Building the statement also fills values, so this must be finished before they are
        // passed on.
        const QString sql =
            QStringLiteral(" Insert Into ") + QStringLiteral("  ") + tableOf(obj) + BuildInsertLists(obj, values);
        return ExecuteSql(db, sql, values);
    } catch (const vb::Error&) {
        return false;
    }
}

// n is the last column already examined and is carried from call to call. With 300 columns and n
// starting at 0, the calls cover 1 to 127, 128 to 254 and 255 to 300; the last one leaves n at
// 301, which ends the caller's loop.
QString BuildSetList(TableFormat& obj, std::int32_t& n, std::vector<vb::Variant>& values)
{
    QString clause = QStringLiteral(" SET ");
    const std::int32_t count = obj.ItemCount();
    std::int32_t examined = 0;
    // Commas depend on this flag and not on n, because the skipped key may be the first column of
    // the stretch.
    bool first = true;
    while (true) {
        ++n;
        if (n > count) break;
        const QString name = obj.ColName(n);
        if (name != kKey) {
            if (!first) clause += QStringLiteral(" , ");
            first = false;
            clause += QStringLiteral(" ") + columnOf(name) + QStringLiteral(" = ?");
            const vb::Variant v = obj.COLDATA(vb::Variant(n));
            const QString type = obj.ColType(vb::Variant(n));
            if (IsTextType(type)) {
                values.push_back(vb::Variant(ToText(v).toText()));
            } else if (IsNumberType(type)) {
                if (v.isEmpty() || v.isNull()) refuseEmpty(name);
                values.push_back(v);
            } else {
                values.push_back(vb::Variant(ToNumber(v)));
            }
        }
        // The key counts as examined although it adds nothing, so the stretch that contains it has
        // at most 126 assignments.
        if (++examined >= kColumnsPerUpdate) break;
    }
    return clause;
}

// True means that no statement was refused. The number of rows changed is not looked at, so it
// does not prove that a row with this key exists.
bool UpdateRecord(jet::Database& db, TableFormat& obj)
{
    return inTransaction(db, [&] {
        // Read before the loop, so that a missing key stops the update before the first statement
        // runs.
        const vb::Variant key = keyOf(obj);
        std::int32_t n = 0;
        while (n < obj.ItemCount()) {
            std::vector<vb::Variant> values;
            const QString set = BuildSetList(obj, n, values);
            if (values.empty()) continue;  // a stretch that held only the key
            // Parameters are bound by position, and the mark in the WHERE clause follows those of
            // the SET list, so the key goes last.
            values.push_back(key);
            const QString sql = QStringLiteral(" UPDATE ") + QStringLiteral("  ") + tableOf(obj) + QStringLiteral(" ") +
                                set + whereKey();
            if (!ExecuteSql(db, sql, values)) return false;
        }
        return true;
    });
}

bool DeleteRecord(jet::Database& db, TableFormat& obj)
{
    try {
        // keyOf raises an error for a row without a key; being inside the try block, that too
        // comes back as false, and no DELETE is run.
        const vb::Variant key = keyOf(obj);
        const QString sql =
            QStringLiteral(" DELETE * ") + QStringLiteral(" FROM ") + QStringLiteral("  ") + tableOf(obj) + whereKey();
        return ExecuteSql(db, sql, {key});
    } catch (const vb::Error&) {
        return false;
    }
}

// Turns a raised database error into a result, which lets the functions above leave a transaction
// by returning false.
bool ExecuteSql(jet::Database& db, const QString& statement, const std::vector<vb::Variant>& values)
{
    try {
        db.Execute(statement, values, jet::dbFailOnError);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

// An empty pointer is accepted, as NextKey passes one when opening the query failed. The caller's
// own pointer is cleared, so it cannot be used afterwards by mistake.
void CloseRecordset(jet::RecordsetPtr& rs)
{
    if (rs) {
        try {
            rs->Close();
        } catch (...) {
        }
    }
    rs.reset();
}

}  // namespace MduClsTSub
