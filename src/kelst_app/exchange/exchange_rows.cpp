#include "exchange/exchange_rows.h"

#include "common/file_operations.h"
#include "common/value_conversion.h"
#include "exchange/exchange_file.h"
#include "platform/jet/text_key.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QApplication>

namespace exchange {

bool AskAfterError(const vb::Error& e) { return MduFileOperation::AskContinueAfterError(e.number()); }

int FieldOf(const jet::Recordset& rs, const QString& name)
{
    const int i = rs.FieldIndex(name);
    if (i < 0)
        throw vb::Error(jet::err::ItemNotFound, QStringLiteral("項目 '%1' はこのコレクションにありません。").arg(name));
    return i;
}

double NumberOf(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty()) return 0;
    if (v.isNumber()) return v.numberValue();
    return DAV_EVI::NullToNumber(v).numberValue();
}

QString TextOf(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty()) return QString();
    return v.isString() ? v.stringRef() : v.toText();
}

QByteArray RowKey(const std::vector<vb::Variant>& key)
{
    QByteArray t;
    t.reserve(96);
    for (const vb::Variant& v : key) {
        if (v.isString()) jet::AppendTextKey(t, v.stringRef());
        else jet::AppendNumberKey(t, NumberOf(v));
    }
    return t;
}

bool IsOwnSite(const vb::Variant& number, const vb::Variant& name, const Choices& choices)
{
    if (number.isNull() || name.isNull() || number.isEmpty() || name.isEmpty()) return false;
    return NumberOf(number) == choices.appraiserNumber && vb::RTrim(TextOf(name)) == vb::RTrim(choices.appraiserName);
}

bool IsOwnSiteQueried(const vb::Variant& number, const vb::Variant& name, const Choices& choices)
{
    if (number.isNull() || name.isNull()) return false;
    return NumberOf(number) == choices.appraiserNumber &&
           jet::CompareText(TextOf(name), vb::RTrim(choices.appraiserName)) == 0;
}

void CancelEdit(jet::Recordset& rs)
{
    if (rs.EditMode() != jet::dbEditNone) rs.CancelUpdate();
}

void StoreRow(jet::Recordset& rs, const std::vector<vb::Variant>& key, bool mayExist,
              const std::function<void()>& setFields)
{
    if (!mayExist) {
        rs.AddNew();
        setFields();
        try {
            rs.Update();
            return;
        } catch (const vb::Error& e) {
            // A key equal to a stored one by the database's comparison only.
            if (e.number() != jet::err::DuplicateKey) throw;
            CancelEdit(rs);
        }
    }
    rs.Seek(QStringLiteral("="), key);
    if (rs.NoMatch()) rs.AddNew();
    else rs.Edit();
    setFields();
    rs.Update();
}

bool StoreRetrying(std::initializer_list<jet::Recordset*> tables, const std::function<void()>& store)
{
    for (;;) {
        try {
            store();
            return true;
        } catch (const vb::Error& e) {
            for (jet::Recordset* rs : tables) CancelEdit(*rs);
            if (!AskAfterError(e)) return false;
        }
    }
}

}  // namespace exchange
