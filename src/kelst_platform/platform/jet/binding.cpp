// Values between the layer and SQLite: bound parameters, column values as the
// field types read them, and a value made fit for a field before it is written.

#include "platform/outside_headers.h"

#include "platform/jet/jet_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jet {

// ---------------------------------------------------------------- helpers

QString quoteIdent(const QString& name)
{
    // A quote inside the name is doubled so it cannot end the identifier early: a"b becomes
    // "a""b".
    return '"' + QString(name).replace('"', "\"\"") + '"';
}

bool isTextType(int t)
{
    return t == dbText || t == dbMemo;
}

bool isNumberType(int t)
{
    switch (t) {
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbNumeric:
    case dbDecimal:
    case dbFloat: return true;
    default: return false;
    }
}

// Currency, dates and the floating types fall to REAL, which matches bindValue sending them as
// doubles and columnValue reading them back as doubles.
QString sqlTypeOf(int t)
{
    switch (t) {
    case dbText:
    case dbMemo: return "TEXT";
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong: return "INTEGER";
    case dbLongBinary:
    case dbVarBinary: return "BLOB";
    default: return "REAL";
    }
}

// idx counts from 1, as SQLite numbers its parameters. The variant's own type picks the binding;
// the field's type plays no part here, so coerce has to run first where that matters.
void bindValue(sqlite3_stmt* s, int idx, const vb::Variant& v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: sqlite3_bind_null(s, idx); break;
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Byte:
    case vb::VarType::Boolean: sqlite3_bind_int64(s, idx, static_cast<sqlite3_int64>(v.numberValue())); break;
    case vb::VarType::String: {
        const QString& str = v.stringRef();
        // The files store UTF-8: Qt's encoder is much quicker than SQLite's UTF-16
        // translation. A text holding surrogates goes the old way, so that a stray
        // half of a pair is stored exactly as before.
        const bool surrogates = std::any_of(str.cbegin(), str.cend(), [](QChar c) { return c.isSurrogate(); });
        if (surrogates) {
            // The length is in bytes, two for each UTF-16 unit.
            sqlite3_bind_text16(s, idx, str.utf16(), int(str.size() * 2), SQLITE_TRANSIENT);
        } else {
            const QByteArray utf8 = str.toUtf8();
            // Given as terminated (length -1), SQLite's copy keeps the terminator and the
            // checks that read the text as C text need not copy it again; a text holding
            // a NUL keeps its full length.
            const bool nul = utf8.contains('\0');
            // SQLITE_TRANSIENT makes SQLite take its copy during the call; utf8 is gone when this
            // block ends, before the statement runs.
            sqlite3_bind_text(s, idx, utf8.constData(), nul ? int(utf8.size()) : -1, SQLITE_TRANSIENT);
        }
        break;
    }
    default: sqlite3_bind_double(s, idx, v.numberValue());
    }
}

vb::Variant columnValue(sqlite3_stmt* s, int col, int type)
{
    // Asked before any value is read: reading a column as another type may convert it, and SQLite
    // leaves the reported type undefined after that.
    const int st = sqlite3_column_type(s, col);
    if (st == SQLITE_NULL)
        return vb::Null;
    auto text = [&]() {
        // Texts are kept as UTF-8: decoded straight into the string, without SQLite's
        // own UTF-16 copy first.
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        // The byte count is asked after the text, so that it measures the UTF-8 form just
        // produced.
        return QString::fromUtf8(p, sqlite3_column_bytes(s, col));
    };
    switch (type) {
    case dbText:
    case dbMemo:
        // A float in a text field is spelled by the variant's own conversion, as SQLite's would
        // write 5 as "5.0".
        if (st == SQLITE_FLOAT)
            return vb::Variant(sqlite3_column_double(s, col)).toText();
        return text();
    case dbBoolean: return vb::Variant(sqlite3_column_int64(s, col) != 0);
    case dbByte: return vb::Variant(static_cast<std::uint8_t>(sqlite3_column_int(s, col)));
    case dbInteger: return vb::Variant(static_cast<std::int16_t>(sqlite3_column_int(s, col)));
    case dbLong: return vb::Variant(static_cast<std::int32_t>(sqlite3_column_int64(s, col)));
    case dbSingle: return vb::Variant(static_cast<float>(sqlite3_column_double(s, col)));
    // Currency holds whole ten-thousandths: 12.34 becomes 123400. Rounding rather than truncating
    // keeps a product just under the whole number from losing a unit.
    case dbCurrency: return vb::Variant(vb::Currency{std::llround(sqlite3_column_double(s, col) * 10000.0)});
    case dbDate: return vb::Variant(vb::Date{sqlite3_column_double(s, col)});
    case dbDouble:
    case dbFloat:
    case dbNumeric:
    case dbDecimal:
        // A REAL column still keeps text that is no number. It is handed back as text, since
        // reading it as a double would turn "abc" into 0.
        if (st == SQLITE_TEXT)
            return text();
        return vb::Variant(sqlite3_column_double(s, col));
    default: break;
    }
    // No field type settled the result, so the form in which SQLite holds this value decides.
    switch (st) {
    case SQLITE_INTEGER: {
        sqlite3_int64 i = sqlite3_column_int64(s, col);
        // An integer beyond 32 bits, such as 3000000000, is returned as a double instead of being
        // cut to its low bits.
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
            return vb::Variant(static_cast<std::int32_t>(i));
        return vb::Variant(static_cast<double>(i));
    }
    case SQLITE_FLOAT: return vb::Variant(sqlite3_column_double(s, col));
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(s, col)), sqlite3_column_bytes(s, col));
    default: return text();
    }
}

// Null and Empty both become Null for every field type, before any conversion. Other values are
// converted to the field's type, or raise an error naming the field; binary fields take them
// unchanged.
vb::Variant coerce(const Field& f, const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return vb::Null;
    if (isTextType(f.Type)) {
        QString t = v.isString() ? v.stringRef() : v.toText();
        if (f.Type == dbText) {
            // A text field without a positive size gets a limit of 255 characters. Memo fields
            // skip this check.
            const int limit = f.Size > 0 ? f.Size : 255;
            // Characters, not UTF-16 units.
            qsizetype chars = t.size();
            // Each surrogate pair counts once: 254 letters and one emoji are 256 units but 255
            // characters, which still fits a limit of 255.
            for (QChar ch : t)
                if (ch.isLowSurrogate())
                    --chars;
            if (chars > limit)
                raise(err::FieldTooSmall,
                      QStringLiteral("フィールドのサイズが小さすぎるため、入力しようとしたデータを格納できません。(%1)")
                          .arg(f.Name));
        }
        return t;
    }
    if (f.Type == dbLongBinary || f.Type == dbVarBinary)
        return v;
    double d = 0;
    if (v.isString()) {
        bool ok = false;
        QString t = v.stringRef().trimmed();
        // This parse follows the C locale, so "1.5" is accepted while "1,234" and an empty text
        // are not; what is neither a number nor True or False raises the conversion error below.
        d = t.toDouble(&ok);
        if (!ok) {
            // True counts as -1, so the word written to a Long field stores -1, while a Byte field
            // refuses it as an overflow.
            if (t.compare("True", Qt::CaseInsensitive) == 0)
                d = -1, ok = true;
            else if (t.compare("False", Qt::CaseInsensitive) == 0)
                d = 0, ok = true;
        }
        if (!ok)
            raise(err::TypeConversion, QStringLiteral("データ型変換エラーです。(%1)").arg(f.Name));
    } else {
        d = v.numberValue();
    }
    auto range = [&](double lo, double hi) {
        // Rounding comes before the range test, and halves go to the even neighbour in the default
        // rounding mode: 2.5 gives 2 and 3.5 gives 4. For a Byte, 255.4 passes as 255, but 255.5
        // becomes 256 and overflows.
        double r = std::nearbyint(d);
        // Written as a negated test so that NaN, for which both comparisons are false, raises the
        // error too.
        if (!(r >= lo && r <= hi))
            raise(err::Overflow, QStringLiteral("数値フィールドのオーバーフローです。(%1)").arg(f.Name));
        return r;
    };
    switch (f.Type) {
    case dbBoolean: return vb::Variant(d != 0);
    case dbByte: return vb::Variant(static_cast<std::uint8_t>(range(0, 255)));
    case dbInteger: return vb::Variant(static_cast<std::int16_t>(range(-32768, 32767)));
    case dbLong: return vb::Variant(static_cast<std::int32_t>(range(-2147483648.0, 2147483647.0)));
    case dbSingle: return vb::Variant(static_cast<float>(d));
    case dbCurrency: return vb::Variant(vb::Currency{std::llround(d * 10000.0)});
    case dbDate: return vb::Variant(vb::Date{d});
    default: return vb::Variant(d);
    }
}
void bindParams(sqlite3_stmt* s, const std::vector<vb::Variant>& params)
{
    // The counts must be equal: too many values raise this error just as too few do, and the
    // message gives the number the statement expects.
    if (sqlite3_bind_parameter_count(s) != int(params.size()))
        raise(err::TooFewParameters,
              QStringLiteral("パラメータが少なすぎます。%1 を指定してください。").arg(sqlite3_bind_parameter_count(s)));
    for (size_t i = 0; i < params.size(); ++i)
        bindValue(s, int(i) + 1, params[i]);
}

}  // namespace jet
