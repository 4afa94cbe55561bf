#pragma once
// ClsTPost: one row of the postal-code table KEN_ALL as sixteen typed columns (the
// key F_CODE and フィールド1 … フィールド15), with a change notification, a text-file
// form of the row, copies to and from a recordset row, and single-row SQL on a
// database the caller opened.
//
// The row also answers the column count and the type names a text file asks of its
// format object, so it can be written to and read from a delimited text file.

#include "common/cls_text_file.h"
#include "common/table_format.h"
#include "platform/jet/jet.h"
#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ClsTPost : public TableFormat, public ClsTextFile::Format {
public:
    ClsTPost();
    ~ClsTPost() override;
    ClsTPost(const ClsTPost&) = delete;
    ClsTPost& operator=(const ClsTPost&) = delete;

    // Raised with the column's name after a value was stored through SetCOLDATA
    // while the change switch is on.
    std::function<void(const QString& szFldName)> ChangeData;

    // --- the text file ---
    bool ReadOpenText(const QString& szPath);
    bool WriteOpenText(const QString& szPath, bool& bOpenOutPut);
    void CloseText();
    // The file's status, or -1 when an error reached it.
    std::int16_t FileRead();
    std::int16_t FileReadEx(bool& bSkipFlg);
    // False when an error reached it.
    bool FileWrite();
    // As the text file answers (raises when no file is open for reading).
    bool EOFText();

    // --- the recordset row ---
    // Copies the recordset's current row into the values (no ChangeData); a field
    // the recordset lacks leaves its column as it was. Always true.
    bool RsToObj(jet::Recordset& obRs);
    // Copies the values into the recordset's current row, which the caller has put
    // into edit or add mode; a field that cannot be written is skipped. Always true.
    bool ObjToRs(jet::Recordset& obRs);

    // --- columns ---
    bool CheckIndex(const vb::Variant& vIndexOrString) override;
    void Clear() override;
    void CheckClass() {}
    // The column's description and value; vb::Error 9 when the selector names no
    // column.
    QString ColTitle(const vb::Variant& vIndexOrString) const;
    QString ColType(const vb::Variant& vIndexOrString) const override;
    vb::Variant COLDATA(const vb::Variant& vIndexOrString) const override;
    std::int32_t FieldLength(const vb::Variant& vIndexOrString) const;
    std::int32_t FieldDBLength(const vb::Variant& vIndexOrString) const;
    QString ColName(std::int32_t lnIndex) const override;
    void SetCOLDATA(const vb::Variant& vIndexOrString, const vb::Variant& vData) override;
    std::int16_t ColTypeDB(const vb::Variant& vIndexOrString);
    std::int32_t ColIndex(const QString& szName);
    std::int32_t ItemCount() const override { return std::int32_t(columns_.size()); }
    QString TableName() const override { return QStringLiteral("KEN_ALL"); }
    bool DitryEvent() const override { return changeSwitch_; }
    void SetDitryEvent(bool bEvent) override { changeSwitch_ = bEvent; }

    // --- single-row SQL ---
    // Reads the row whose F_CODE is the current one; false when there is none or
    // the query fails.
    bool ReadPrimary(jet::Database& obDB);
    // Adds the row under the next free key (left in F_CODE); false, with nothing
    // added, when the database refused it.
    bool InsertRec(jet::Database& obDB);
    // Writes every column to the row with the current key; false when refused.
    bool UpdateRec(jet::Database& obDB);
    // Deletes the row with the current key; false when refused.
    bool DeleteRec(jet::Database& obDB);

    // --- copies from another object, raising no ChangeData ---
    void CopyData(TableFormat& obTFmt);
    void CopyDataETC(TableFormat& obTFmt);

    // --- what a text file asks of its format object ---
    std::int32_t ItemCnt() override { return ItemCount(); }
    QString ColType(std::int32_t column) override { return ColType(vb::Variant(column)); }
    QString ColTitle(std::int32_t column) override { return ColTitle(vb::Variant(column)); }
    vb::Variant COLDATA(std::int32_t column) override { return COLDATA(vb::Variant(column)); }
    void SetCOLDATA(std::int32_t column, const vb::Variant& value) override { SetCOLDATA(vb::Variant(column), value); }
    QString DBTYPE_BYTE() override { return QStringLiteral("Byte"); }
    QString DBTYPE_BOOLEAN() override { return QStringLiteral("Boolean"); }
    QString DBTYPE_INTEGER() override { return QStringLiteral("Integer"); }
    QString DBTYPE_LONG() override { return QStringLiteral("Long"); }
    QString DBTYPE_SINGLE() override { return QStringLiteral("Single"); }
    QString DBTYPE_DOUBLE() override { return QStringLiteral("Double"); }
    QString DBTYPE_CURRENCY() override { return QStringLiteral("Currency"); }
    QString DBTYPE_DATE() override { return QStringLiteral("Date"); }
    QString DBTYPE_STRING() override { return QStringLiteral("String"); }
    QString DBTYPE_MEMO() override { return QStringLiteral("Memo"); }

private:
    struct ColumnEntry {
        vb::Variant value;
        QString title;
        QString typeName;
        std::int32_t length = 0;
        QString name;
        std::int32_t dbLength = 0;
    };

    void BuildColumnTable();
    void NotifyChange(std::int32_t column);
    // The column number of a selector; ItemCount() + 1 for a name that matches none.
    std::int32_t resolve(const vb::Variant& vIndexOrString) const;
    // The entry of a selector, or vb::Error 9.
    const ColumnEntry& entry(const vb::Variant& vIndexOrString) const;
    ClsTextFile& textFile();

    std::vector<ColumnEntry> columns_;  // column n at n - 1
    bool changeSwitch_ = true;
    std::unique_ptr<ClsTextFile> textFile_;
};
