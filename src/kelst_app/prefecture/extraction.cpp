/*
 * Turns what the user set in the condition grid into one parameterised SELECT on the main table.
 * The fixed row table gives the label, field and kind of each grid row; the settings arrive as
 * Condition records, and BuildExtraction joins the rows that carry something with "and" and the
 * cells inside one list or text row with OR. MissingBound is a separate check on the same records:
 * BuildExtraction does not call it and reads an empty bound as 0, so a caller that wants gaps
 * noticed has to ask it first.
 */
#include "platform/outside_headers.h"

#include "prefecture/extraction.h"

#include "data/table_names.h"
#include "platform/vb/conversion.h"

namespace prefecture {

namespace {

using Kind = ConditionKind;

// The rows stand in grid order. Labels repeat (距離(ｍ) stands on six rows), so the field is what
// tells rows apart. A row too many fails to compile, but a row too few compiles and leaves null
// label and field pointers at the end, so kConditionRows has to change together with this list.
const ConditionRow kRows[kConditionRows] = {
    {u"条件", u"", Kind::Heading, 0, 0},
    {u"市区町村", u"市区町村", Kind::List, 0, 0},
    {u"比準表用途区分", u"用途区分", Kind::List, 0, 0},
    {u"課税用途区分", u"予備文字", Kind::List, 0, 0},
    {u"分科会", u"分科会", Kind::Text, 0, 0},
    {u"担当鑑定士", u"担当鑑定士", Kind::List, 0, 0},
    {u"所在地番", u"所在地番", Kind::List, 0, 0},
    {u"住居表示", u"住居表示", Kind::List, 0, 0},
    {u"地積", u"地積", Kind::Range, 1, 99999999.9},
    {u"街路条件", u"", Kind::Heading, 0, 0},
    {u"道路方位", u"道路方位", Kind::List, 0, 0},
    {u"幅員(ｍ)", u"道路幅員", Kind::Range, 1, 99999999.9},
    {u"舗装", u"道路舗装", Kind::List, 0, 0},
    {u"道路の種別", u"道路種別", Kind::List, 0, 0},
    {u"路線名", u"路線名", Kind::List, 0, 0},
    {u"系統連続性", u"道路系統", Kind::Text, 0, 0},
    {u"街路その他", u"街路その他1", Kind::List, 0, 0},
    {u"交通・接近条件", u"", Kind::Heading, 0, 0},
    {u"最寄り駅名", u"最寄駅", Kind::List, 0, 0},
    {u"距離(ｍ)", u"最寄駅m", Kind::Range, 0, 999999999999},
    {u"最寄バス停名", u"最寄バス停", Kind::List, 0, 0},
    {u"距離(ｍ)", u"最寄バス停m", Kind::Range, 0, 999999999999},
    {u"園域の中心名", u"圏域中心", Kind::List, 0, 0},
    {u"距離(ｍ)", u"圏域中心m", Kind::Range, 0, 999999999999},
    {u"商業中心名", u"商業中心", Kind::List, 0, 0},
    {u"距離(ｍ)", u"商業中心m", Kind::Range, 0, 999999999999},
    {u"幹線道路名", u"幹線道路", Kind::List, 0, 0},
    {u"距離(ｍ)", u"幹線道路m", Kind::Range, 0, 999999999999},
    {u"交通その他", u"交通その他1", Kind::List, 0, 0},
    {u"距離(ｍ)", u"交通その他1m", Kind::Range, 0, 999999999999},
    {u"環境条件", u"", Kind::Heading, 0, 0},
    {u"上水道", u"上水道", Kind::List, 0, 0},
    {u"下水道", u"下水道", Kind::List, 0, 0},
    {u"都市ガス", u"都市ガス", Kind::List, 0, 0},
    {u"公害嫌悪施設の影響", u"公害嫌悪", Kind::List, 0, 0},
    {u"施設名", u"施設名", Kind::List, 0, 0},
    {u"自然的状態", u"自然的状態", Kind::List, 0, 0},
    {u"営業の種別", u"営業種別", Kind::List, 0, 0},
    {u"土地区画整理事業", u"土地区画", Kind::List, 0, 0},
    {u"環境その他", u"環境その他1", Kind::List, 0, 0},
    {u"行政的条件", u"", Kind::Heading, 0, 0},
    {u"区域", u"区域", Kind::List, 0, 0},
    {u"用途地域", u"用途地域", Kind::List, 0, 0},
    {u"指定建ペイ率(％)", u"指定建ぺい率", Kind::Range, 0, 999999999999},
    {u"指定容積率(％)", u"指定容積率", Kind::Range, 0, 999999999999},
    {u"基準容積率(％)", u"基準容積率", Kind::Range, 0, 999999999999},
    {u"防火規制", u"防火規制", Kind::List, 0, 0},
    {u"行政その他", u"行政その他1", Kind::List, 0, 0},
    {u"標準的画地", u"", Kind::Heading, 0, 0},
    {u"規模(㎡)", u"標準規模", Kind::Range, 0, 999999999999},
    {u"形状", u"標準形状", Kind::List, 0, 0},
    {u"間口(ｍ)", u"標準間口", Kind::Range, 1, 999999999999},
    {u"奥行(ｍ)", u"標準奥行", Kind::Range, 1, 999999999999},
    {u"接面関係", u"標準接面関係", Kind::List, 0, 0},
    {u"標準的画地その他", u"標準その他1", Kind::List, 0, 0},
    {u"標準的使用", u"標準標準的使用", Kind::List, 0, 0},
    {u"対象地の画地条件", u"", Kind::Heading, 0, 0},
    {u"規模(㎡)", u"対象規模", Kind::Range, 2, 999999999999},
    {u"形状", u"対象形状", Kind::List, 0, 0},
    {u"間口(ｍ)", u"対象間口", Kind::Range, 1, 999999999999},
    {u"奥行(ｍ)", u"対象奥行", Kind::Range, 1, 999999999999},
    {u"接面関係", u"対象接面関係", Kind::List, 0, 0},
    {u"対象地画地その他", u"対象その他1", Kind::List, 0, 0},
    {u"利用の現況", u"対象利用現況", Kind::List, 0, 0},
    {u"最有効使用", u"対象最有効使用", Kind::List, 0, 0},
    {u"自由項目", u"", Kind::Heading, 0, 0},
    {u"第1項目", u"第1項目", Kind::List, 0, 0},
    {u"第2項目", u"第2項目", Kind::List, 0, 0},
    {u"第3項目", u"第3項目", Kind::List, 0, 0},
    {u"第4項目", u"第4項目", Kind::List, 0, 0},
    {u"第5項目", u"第5項目", Kind::List, 0, 0},
    {u"第6項目", u"第6項目", Kind::List, 0, 0},
    {u"第7項目", u"第7項目", Kind::List, 0, 0},
    {u"第8項目", u"第8項目", Kind::List, 0, 0},
    {u"第9項目", u"第9項目", Kind::List, 0, 0},
    {u"第10項目", u"第10項目", Kind::List, 0, 0},

};

QString trimmed(const QString& s) { return vb::Trim(s); }

bool carriesCondition(const Condition& c)
{
    // The operator alone decides for a range row: bounds typed without one are ignored, while an
    // operator counts even when its bounds are empty.
    if (c.kind == Kind::Range) return !trimmed(c.cells[1]).isEmpty();
    // Asterisks go before the trim, so "*" or "**" counts as empty and "*本*" as a value; one such
    // cell is enough for the row.
    for (const QString& v : c.cells)
        if (!trimmed(QString(v).remove(u'*')).isEmpty()) return true;
    return false;
}

}  // namespace

const std::array<ConditionRow, kConditionRows>& ConditionRows()
{
    // Filled once, on the first call, and kept for the life of the program, so the reference
    // handed out stays valid.
    static const std::array<ConditionRow, kConditionRows> rows = [] {
        std::array<ConditionRow, kConditionRows> a{};
        for (int i = 0; i < kConditionRows; ++i) a[i] = kRows[i];
        return a;
    }();
    return rows;
}

QString ContainsPattern(const QString& text)
{
    QString p = QStringLiteral("*");
    for (const QChar ch : text) {
        // A pattern character in brackets stands for itself: "A#1" becomes "*A[#]1*". A "]" needs
        // none, as it has a meaning only after an open "[", and that one is bracketed here.
        if (ch == u'*' || ch == u'?' || ch == u'#' || ch == u'[') p += u'[' + QString(ch) + u']';
        else p += ch;
    }
    return p + u'*';
}

Extraction BuildExtraction(const std::vector<Condition>& rows)
{
    Extraction e;
    QString sql = QStringLiteral("SELECT * From %1 WHERE ").arg(schema::kMainTable);
    // Counts the rows used: the first opens with "(", later ones with " and (", and n still 0 at
    // the end means no condition at all.
    int n = 0;
    for (const Condition& c : rows) {
        if (c.field.isEmpty() || c.kind == Kind::Heading || !carriesCondition(c)) continue;
        ++n;
        sql += n == 1 ? QStringLiteral("(") : QStringLiteral(" and (");
        // The field name becomes part of the statement text, unlike the values, so it must be a
        // column name of the main table. Parameters are matched to the ? marks by position, so
        // each mark added below needs its value appended in the same order.
        const QString f = QStringLiteral("%1.").arg(schema::kMainTable) + c.field;
        if (c.kind == Kind::Range) {
            const QString op = trimmed(c.cells[1]);
            const double lower = vb::Val(trimmed(c.cells[0]));
            // With ～, 100 and 200 on 地積 this gives "地積 >= ? And 地積 <= ?" (each with the table name
            // in front) and the parameters 100 and 200; both ends are included.
            if (op == kRangeBetween) {
                sql += QStringLiteral("(%1 >= ? And %1 <= ?)").arg(f);
                e.params.emplace_back(lower);
                e.params.emplace_back(vb::Val(trimmed(c.cells[2])));
            } else if (op == kRangeAtMost) {
                sql += QStringLiteral("(%1 <= ?)").arg(f);
                e.params.emplace_back(lower);
            } else {
                // Takes 以上 and also any operator text that is neither ～ nor 以下.
                sql += QStringLiteral("(%1 >= ?)").arg(f);
                e.params.emplace_back(lower);
            }
        } else {
            bool first = true;
            for (const QString& cell : c.cells) {
                QString v = trimmed(cell);
                // An asterisk anywhere in the cell asks for a match anywhere in the field: "本*"
                // and "*本" both become the pattern "*本*". Without one the whole field must equal
                // the text.
                const bool pattern = v.contains(u'*');
                if (pattern) v.remove(u'*');
                // Empty cells are skipped before the OR is written, so gaps between filled cells
                // leave no dangling OR.
                if (v.isEmpty()) continue;
                if (!first) sql += QStringLiteral(" OR ");
                first = false;
                if (pattern) {
                    sql += QStringLiteral("(%1 Like ?)").arg(f);
                    e.params.emplace_back(ContainsPattern(v));
                } else {
                    sql += QStringLiteral("(%1 = ?)").arg(f);
                    e.params.emplace_back(v);
                }
            }
        }
        sql += u')';
    }
    // Here the text still ends in a bare WHERE, so it is dropped: sql stays empty and the caller
    // has to go by the kind.
    if (n == 0) {
        e.kind = Extraction::Kind::Whole;
        e.params.clear();
        return e;
    }
    e.kind = Extraction::Kind::Query;
    e.sql = sql;
    return e;
}

// The result is a position in the vector given, counted from 0, and only the first gap is
// reported.
int MissingBound(const std::vector<Condition>& rows)
{
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const Condition& c = rows[i];
        if (c.kind != Kind::Range || c.field.isEmpty()) continue;
        const QString op = trimmed(c.cells[1]);
        // Without an operator the row carries no condition, so its bounds may stay empty.
        if (op.isEmpty()) continue;
        if (trimmed(c.cells[0]).isEmpty()) return i;
        // Only ～ reads the third cell: ～ with 10 and nothing is reported, 以上 with 10 and nothing
        // is not.
        if (op == kRangeBetween && trimmed(c.cells[2]).isEmpty()) return i;
    }
    return -1;
}

}  // namespace prefecture
