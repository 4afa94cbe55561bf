/*
 * Keeps one table row in memory as a list of typed columns and moves it to and from a text file, a
 * recordset and a database keyed on F_CODE. The constructor lays out columns_, and the numbers and
 * names callers pass are turned into 1-based positions in it. Reading with a bad selector raises
 * an error, while storing with one does nothing. The text-file calls share one ClsTextFile, so a
 * file opened by one call is the file the next ones work on. Failures in file reads and writes,
 * recordset copies and the key lookup come back as return values or skipped fields.
 */
#include "platform/outside_headers.h"

#include "common/cls_tpost.h"

#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

namespace {

[[noreturn]] void outOfRange()
{
    throw vb::Error(vb::err::SubscriptOutOfRange, QStringLiteral("インデックスが有効範囲にありません。"));
}

}  // namespace

ClsTPost::ClsTPost() { BuildColumnTable(); }

ClsTPost::~ClsTPost() = default;

// The order of the rows is what callers selecting by number depend on: F_CODE is column 1 and
// フィールドn is column n + 1, so フィールド15 is column 16.
void ClsTPost::BuildColumnTable()
{
    struct Row {
        QString name;
        QString title;
        QString type;
        // Set for String columns only; Long columns carry 0. It fills both length and dbLength.
        std::int32_t length;
    };
    std::vector<Row> rows;
    rows.push_back({QStringLiteral("F_CODE"), QStringLiteral("ｺｰﾄﾞ"), QStringLiteral("Long"), 0});
    rows.push_back({QStringLiteral("フィールド1"), QStringLiteral("フィールド1"), QStringLiteral("Long"), 0});
    for (int i = 2; i <= 9; ++i) {
        const QString name = QStringLiteral("フィールド%1").arg(i);
        rows.push_back({name, name, QStringLiteral("String"), 255});
    }
    for (int i = 10; i <= 15; ++i) {
        const QString name = QStringLiteral("フィールド%1").arg(i);
        rows.push_back({name, name, QStringLiteral("Long"), 0});
    }
    columns_.clear();
    columns_.reserve(rows.size());
    for (const Row& r : rows) {
        ColumnEntry e;
        e.name = r.name;
        e.length = r.length;
        e.dbLength = r.length;
        e.title = r.title;
        e.typeName = r.type;
        columns_.push_back(std::move(e));
    }
    changeSwitch_ = true;
}

// Numeric selectors are tried first and returned unchecked, so 0 or 99 comes back as it is and the
// caller must test the range before indexing. Names must match exactly, letter case included.
std::int32_t ClsTPost::resolve(const vb::Variant& vIndexOrString) const
{
    if (vb::IsNumeric(vIndexOrString)) return vb::CLng(vIndexOrString);
    const QString name = vIndexOrString.toText();
    for (std::int32_t i = 1; i <= ItemCount(); ++i)
        if (columns_[size_t(i - 1)].name == name) return i;
    return ItemCount() + 1;
}

const ClsTPost::ColumnEntry& ClsTPost::entry(const vb::Variant& vIndexOrString) const
{
    std::int32_t i = 0;
    // An error from the conversion is replaced by the subscript error, so a caller meets the same
    // error number for an unusable selector as for one out of range.
    try {
        i = resolve(vIndexOrString);
    } catch (const vb::Error&) {
        outOfRange();
    }
    if (i < 1 || i > ItemCount()) outOfRange();
    return columns_[size_t(i - 1)];
}

// The column must already be in range, as SetCOLDATA ensures. An unset ChangeData is skipped,
// because calling an empty std::function throws.
void ClsTPost::NotifyChange(std::int32_t column)
{
    if (changeSwitch_ && ChangeData) ChangeData(columns_[size_t(column - 1)].name);
}

// Created at first use and then kept, so the open state lasts from one call to the next.
ClsTextFile& ClsTPost::textFile()
{
    if (!textFile_) textFile_ = std::make_unique<ClsTextFile>();
    return *textFile_;
}

// ---------------------------------------------------------------- text file

bool ClsTPost::ReadOpenText(const QString& szPath) { return textFile().ReadOpenText(szPath); }

bool ClsTPost::WriteOpenText(const QString& szPath, bool& bOpenOutPut)
{
    return textFile().WriteOpenText(szPath, bOpenOutPut);
}

void ClsTPost::CloseText() { textFile().CloseText(); }

std::int16_t ClsTPost::FileRead()
{
    try {
        // The row passes itself as the format object, so a value the file stores through
        // SetCOLDATA raises ChangeData while the switch is on.
        return textFile().FileRead(*this);
    } catch (const std::exception&) {
        return -1;
    }
}

std::int16_t ClsTPost::FileReadEx(bool& bSkipFlg)
{
    try {
        return textFile().FileReadEx(*this, bSkipFlg);
    } catch (const std::exception&) {
        return -1;
    }
}

bool ClsTPost::FileWrite()
{
    try {
        return textFile().FileWrite(*this);
    } catch (const std::exception&) {
        return false;
    }
}

bool ClsTPost::EOFText() { return textFile().EOFText(); }

// ---------------------------------------------------------------- recordset row

bool ClsTPost::RsToObj(jet::Recordset& obRs)
{
    for (ColumnEntry& e : columns_) {
        // The try is inside the loop so that one failing field costs only its own column. The
        // assignment comes last, so a failed read or conversion keeps the old value.
        try {
            const vb::Variant v = obRs.Value(e.name);
            e.value = MduClsTSub::IsTextType(e.typeName) ? MduClsTSub::ToText(v) : vb::Variant(MduClsTSub::ToNumber(v));
        } catch (const vb::Error&) {
        }
    }
    return true;
}

bool ClsTPost::ObjToRs(jet::Recordset& obRs)
{
    // Only sets fields: the caller must still call Update on the recordset.
    for (const ColumnEntry& e : columns_) {
        try {
            obRs.SetValue(e.name, MduClsTSub::IsTextType(e.typeName) ? MduClsTSub::ToText(e.value)
                                                                     : vb::Variant(MduClsTSub::ToNumber(e.value)));
        } catch (const vb::Error&) {
        }
    }
    return true;
}

// ---------------------------------------------------------------- columns

bool ClsTPost::CheckIndex(const vb::Variant& vIndexOrString)
{
    std::int32_t i = 0;
    try {
        i = MduClsTSub::IndexOfColumn(*this, vIndexOrString);
    } catch (const vb::Error&) {
        return false;
    }
    // A number outside the columns also means no match: with sixteen columns, 0 and 17 both give
    // false.
    return i >= 1 && i <= ItemCount();
}

void ClsTPost::Clear() { MduClsTSub::ClearRecord(*this); }

QString ClsTPost::ColTitle(const vb::Variant& vIndexOrString) const { return entry(vIndexOrString).title; }

QString ClsTPost::ColType(const vb::Variant& vIndexOrString) const { return entry(vIndexOrString).typeName; }

vb::Variant ClsTPost::COLDATA(const vb::Variant& vIndexOrString) const { return entry(vIndexOrString).value; }

std::int32_t ClsTPost::FieldLength(const vb::Variant& vIndexOrString) const { return entry(vIndexOrString).length; }

std::int32_t ClsTPost::FieldDBLength(const vb::Variant& vIndexOrString) const { return entry(vIndexOrString).dbLength; }

QString ClsTPost::ColName(std::int32_t lnIndex) const
{
    if (lnIndex < 1 || lnIndex > ItemCount()) outOfRange();
    return columns_[size_t(lnIndex - 1)].name;
}

// Stores the value as given, without converting it to the column's type or checking its length.
// The notification comes after the store, so a handler that reads the column sees the new value;
// it is raised even when the value is unchanged.
void ClsTPost::SetCOLDATA(const vb::Variant& vIndexOrString, const vb::Variant& vData)
{
    std::int32_t i = 0;
    try {
        i = resolve(vIndexOrString);
    } catch (const vb::Error&) {
        return;
    }
    if (i < 1 || i > ItemCount()) return;
    columns_[size_t(i - 1)].value = vData;
    NotifyChange(i);
}

std::int16_t ClsTPost::ColTypeDB(const vb::Variant& vIndexOrString)
{
    try {
        return MduClsTSub::DbTypeOfColumn(*this, vIndexOrString);
    } catch (const vb::Error&) {
        return 0;
    }
}

std::int32_t ClsTPost::ColIndex(const QString& szName) { return MduClsTSub::ColumnIndexByName(*this, szName); }

// ---------------------------------------------------------------- SQL

bool ClsTPost::ReadPrimary(jet::Database& obDB)
{
    // Declared outside the try so that the close below is reached with it whether the query
    // succeeded or failed.
    jet::RecordsetPtr rs;
    bool found = false;
    try {
        const QString sql = QStringLiteral(" SELECT ") + QStringLiteral("      * ") + QStringLiteral(" FROM ") +
                            QStringLiteral("  ") + QStringLiteral("[") + TableName() + QStringLiteral("]") +
                            QStringLiteral(" WHERE ( ") + QStringLiteral("     (F_CODE = ?) ") +
                            QStringLiteral("       ) ");
        // The key travels as a parameter, not as part of the SQL text.
        rs = obDB.OpenRecordset(sql, jet::dbOpenSnapshot, {COLDATA(vb::Variant("F_CODE"))});
        // With no matching row the columns keep their current values.
        if (!rs->IsEOF()) {
            RsToObj(*rs);
            found = true;
        }
    } catch (const vb::Error&) {
        found = false;
    }
    MduClsTSub::CloseRecordset(rs);
    return found;
}

// Insert, update and delete catch nothing here, so an error the helper lets through reaches the
// caller.
bool ClsTPost::InsertRec(jet::Database& obDB) { return MduClsTSub::InsertRecord(obDB, *this, false); }

bool ClsTPost::UpdateRec(jet::Database& obDB) { return MduClsTSub::UpdateRecord(obDB, *this); }

bool ClsTPost::DeleteRec(jet::Database& obDB) { return MduClsTSub::DeleteRecord(obDB, *this); }

void ClsTPost::CopyData(TableFormat& obTFmt) { MduClsTSub::CopyColumnsByIndex(obTFmt, *this); }

void ClsTPost::CopyDataETC(TableFormat& obTFmt) { MduClsTSub::CopyColumnsByName(obTFmt, *this); }
