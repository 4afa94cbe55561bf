/*
 * Pairs each table of the schema objects with a hand-written expectation, so that a check can walk
 * one list instead of naming tables itself. Cases supplies the list: the schema and table position
 * come from data/schema.h, the field strings from expected_layouts.h, and the indexes are spelled
 * out in place. Describe turns a real field into the notation of those strings, which reduces a
 * comparison to string equality. A change to a schema therefore has to be made in the expectations
 * too.
 */
#pragma once
// The expected layout of every table of every file kind, as the layout tables of the
// data files give them, shared by the checks of the layouts and of the creators.

#include "data/schema.h"
#include "expected_layouts.h"

#include <QString>

#include <iterator>
#include <vector>

namespace layouts {

using namespace schema;

inline QString S(const char16_t* s) { return QString::fromUtf16(s); }

// "name:type[:0]" of a field as the expected tables write it.
inline QString Describe(const FieldDef& f)
{
    // A Text field of width 255 without a default gives name:T255, and a Double whose default is 0
    // gives name:D:0. A type not handled here shows as a question mark.
    QString t;
    switch (f.type) {
    case Double: t = QStringLiteral("D"); break;
    case Integer: t = QStringLiteral("I"); break;
    case Memo: t = QStringLiteral("M"); break;
    case Text: t = QStringLiteral("T") + QString::number(f.size); break;
    default: t = QStringLiteral("?"); break;
    }
    QString out = f.name + QLatin1Char(':') + t;
    // The suffix is whatever default the field has, and is left out when there is none, so a
    // missing default and a default of 0 stay distinct.
    if (!f.defaultValue.isEmpty()) out += QLatin1Char(':') + f.defaultValue;
    return out;
}

// The order of the fields matters, as it is part of what defines an index.
struct IndexExpect {
    const char16_t* name;
    bool primary;
    std::vector<const char16_t*> fields;
};

// The schema is pointed to, not owned. The position is an index into its tables, so reordering
// them there means renumbering here.
struct LayoutCase {
    const char* label;
    const DatabaseSchema* schema;
    int tablePosition;
    const char16_t* tableName;
    std::vector<const char16_t*> fields;
    std::vector<IndexExpect> indexes;
};

// Takes the array by reference so that its length is deduced; a plain pointer would not compile.
// Only the pointers are copied, not the text.
template <size_t N>
inline std::vector<const char16_t*> V(const char16_t* const (&a)[N])
{
    return std::vector<const char16_t*>(std::begin(a), std::end(a));
}

inline const std::vector<const char16_t*> kSiteKey = {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号１",
                                                      u"標準宅地番号２"};
// Works on a copy, so the shared five-field key is unchanged. With 行番号 added as the sixth field,
// one site can have several rows.
inline std::vector<const char16_t*> SiteKeyPlus(const char16_t* f)
{
    auto v = kSiteKey;
    v.push_back(f);
    return v;
}

inline std::vector<LayoutCase> Cases()
{
    using namespace expected;
    // A schema with several tables has one entry for each, as Header does at positions 0, 1 and 2.
    // The position need not follow the table name: サブテーブル１ is at 1 in Header but at 0 in
    // GridCellStore. IDX1 is the primary key throughout, and IDX2, where present, is not.
    return {
        {"file list", &FileList(), 0, u"主テーブル", V(kFileListMain), {{u"IDX1", true, {u"行番号"}}}},
        {"title main", &Header(), 0, u"主テーブル", V(kTitleMain), {{u"IDX1", true, {u"頁番号"}}}},
        {"title municipalities",
         &Header(),
         1,
         u"サブテーブル１",
         V(kTitleSub1),
         {{u"IDX1", true, {u"行番号"}}, {u"IDX2", false, {u"市区町村№"}}}},
        {"title blocks",
         &Header(),
         2,
         u"サブテーブル２",
         V(kTitleSub2),
         {{u"IDX1", true, {u"行番号"}}, {u"IDX2", false, {u"分科会№"}}}},
        {"site records",
         &SiteRecord(),
         0,
         u"主テーブル",
         V(kSiteMain),
         {{u"IDX1", true, kSiteKey}, {u"IDX2", false, {u"市区町村№", u"市区町村", u"整理番号"}}}},
        {"site remarks", &SiteRecord(), 1, u"サブテーブル", V(kSiteSub), {{u"IDX1", true, kSiteKey}}},
        {"memo prices", &MemoPrice(), 0, u"主テーブル", V(kMemoMain), {{u"IDX1", true, kSiteKey}}},
        {"study points", &Ranking(), 0, u"主テーブル", V(kStudyMain), {{u"IDX1", true, SiteKeyPlus(u"行番号")}}},
        {"item contents", &FreeColumn(), 0, u"主テーブル", V(kItemMain), {{u"IDX1", true, kSiteKey}}},
        {"item settings",
         &FreeColumn(),
         1,
         u"サブテーブル１",
         V(kItemSub1),
         {{u"IDX1", true, {u"市区町村№", u"市区町村", u"SS番号", u"行番号", u"列番号"}}}},
        {"correction trend", &CorrectionRate(), 0, u"主テーブル", V(kTrendMain), {{u"IDX1", true, kSiteKey}}},
        {"site groups", &Group(), 0, u"主テーブル", V(kGroupMain), {{u"IDX1", true, kSiteKey}}},
        {"numeric cells",
         &GridCellStore(),
         0,
         u"サブテーブル１",
         V(kCellsSub1),
         {{u"IDX1", true, {u"頁番号", u"SS番号", u"行番号", u"列番号"}}}},
        {"text cells",
         &GridCellStore(),
         1,
         u"サブテーブル２",
         V(kCellsSub2),
         {{u"IDX1", true, {u"頁番号", u"SS番号", u"行番号", u"列番号"}}}},
        {"contact pairs", &Opt1(), 0, u"主テーブル", V(kOpt1Main), {{u"IDX1", true, SiteKeyPlus(u"行番号")}}},
        {"base sites", &Opt2(), 0, u"主テーブル", V(kOpt2Main), {{u"IDX1", true, {u"市区町村№", u"市区町村"}}}},
        {"volume numbers", &Opt3(), 0, u"主テーブル", V(kOpt3Main), {{u"IDX1", true, kSiteKey}}},
        {"boundary pairs",
         &BorderAdjustment(),
         0,
         u"主テーブル",
         V(kBorderMain),
         {{u"IDX1", true, {u"県コード", u"市町村№A", u"行番号"}}}},
        {"prefecture",
         &Prefecture(),
         0,
         u"主テーブル",
         V(kPrefectureMain),
         {{u"IDX1", true, kSiteKey}, {u"IDX2", false, {u"市区町村№", u"市区町村", u"整理番号"}}}},
    };
}

}  // namespace layouts
