#pragma once
// Shorthands for writing the schema tables: one call per field, in stored order.

#include "data/schema.h"

#include <initializer_list>

namespace schema::build {

inline QString s(const char16_t* text) { return QString::fromUtf16(text); }

// Double, with the default "0" where asked.
inline FieldDef D(const char16_t* name, const char16_t* defaultValue = nullptr)
{
    FieldDef f;
    f.name = s(name);
    f.type = Double;
    if (defaultValue) f.defaultValue = s(defaultValue);
    return f;
}

// Text of the given size, zero-length values allowed.
inline FieldDef T(const char16_t* name, int size = 255)
{
    FieldDef f;
    f.name = s(name);
    f.type = Text;
    f.size = size;
    f.allowZeroLength = true;
    return f;
}

// Memo, zero-length values allowed.
inline FieldDef M(const char16_t* name)
{
    FieldDef f;
    f.name = s(name);
    f.type = Memo;
    f.allowZeroLength = true;
    return f;
}

inline FieldDef Dt(const char16_t* name)
{
    FieldDef f;
    f.name = s(name);
    f.type = Date;
    return f;
}

// 16-bit Integer.
inline FieldDef I(const char16_t* name)
{
    FieldDef f;
    f.name = s(name);
    f.type = Integer;
    return f;
}

inline IndexDef Idx(const char16_t* name, bool primary, std::initializer_list<const char16_t*> fields)
{
    IndexDef x;
    x.name = s(name);
    x.primary = primary;
    for (const char16_t* f : fields) x.fields << s(f);
    return x;
}

// The SiteKey block that opens every per-site table.
inline std::vector<FieldDef> SiteKeyFields()
{
    return {D(u"市区町村№"), T(u"市区町村"), T(u"標準宅地番号"), D(u"標準宅地番号１"), D(u"標準宅地番号２")};
}

// IDX1 on the five SiteKey fields.
inline IndexDef SiteKeyPrimary()
{
    return Idx(u"IDX1", true, {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号１", u"標準宅地番号２"});
}

inline std::vector<FieldDef> operator+(std::vector<FieldDef> a, const std::vector<FieldDef>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace schema::build
