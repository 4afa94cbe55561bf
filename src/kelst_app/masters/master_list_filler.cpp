/*
 * Fills the pick list of a window from a master database, with the list kind choosing the table,
 * the walk over its rows and the layout of an item. FillMasterList clears the list and takes one
 * of two ways: kinds 0 to 9 read the master alone through fillFromTable, while kinds 21 to 24
 * query the case database in fillFromCases and, except for kind 23, look the values up in the
 * master. Both ways write through Target. A vb::Error is shown and ends the fill, and the shared
 * pick-list state is then set before the window is called a last time.
 */
#include "platform/outside_headers.h"

#include "masters/master_list_filler.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "masters/kl_mst.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QListWidget>

#include <optional>
#include <unordered_map>

namespace DAV_EVI {

namespace {

const QChar kTab = u'\t';

QString textOf(const jet::Recordset& rs, const QString& field) { return NullToEmpty(rs.Value(field)).toText(); }

double numberOf(const jet::Recordset& rs, const QString& field) { return NullToNumber(rs.Value(field)).numberValue(); }

// The field's text in exactly n bytes: padded with blanks, cut at n bytes (a
// double-byte character the cut would split is dropped).
QString inBytes(const QString& text, int n)
{
    // The n blanks are added before the cut, so even an empty text fills the column: with n = 4,
    // "AB" grows to six bytes and is cut to "AB" and two blanks.
    if (n <= 0) return QString();
    return GLOBAL::MidBytes(vb::Variant(text + QString(n, u' ')), vb::Variant(1), static_cast<std::int16_t>(n));
}

// A number right-aligned in five characters (only the last five of a longer one).
QString codeColumn(const vb::Variant& value)
{
    // Null keeps the column's width with five blanks, whereas 0 is shown as a digit by the format
    // below: 12 becomes "   12" and 123456 becomes "23456".
    if (value.isNull()) return QString(5, u' ');
    return (QStringLiteral("     ") + vb::Format(value, u"####0")).right(5);
}

// What each kind of the table walks read.
struct TableKind {
    const char16_t* table;
    // True walks the table to its end in index order; false seeks the row numbers one by one from
    // 1. A kind with false must have a stopField, because the walk reads that field without a null
    // test.
    bool wholeTable;
    const char16_t* stopField;  // row-number walks: the walk ends at the first empty one
};

// An empty result also tells FillMasterList that the kind is not a plain table walk. A kind added
// here needs its layout in tableItem too, or its rows give no item.
std::optional<TableKind> tableKind(int kind)
{
    switch (kind) {
    case 0: return TableKind{u"マスタ", true, nullptr};
    case 1:
    case 2: return TableKind{u"マスタ", false, u"内容"};
    case 3:
    case 4:
    case 5: return TableKind{u"コード表", false, u"内容"};
    case 6: return TableKind{u"マスタ", true, nullptr};
    case 7: return TableKind{u"コード表", true, nullptr};
    case 8: return TableKind{u"マスタ", false, u"標準地番号"};
    case 9: return TableKind{u"マスタ", false, u"基準地番号"};
    default: return std::nullopt;
    }
}

// The item of a table row; nothing for a row the kind passes over.
std::optional<QString> tableItem(int kind, const jet::Recordset& rs, int n)
{
    auto t = [&rs](const char16_t* f) { return textOf(rs, QString::fromUtf16(f)); };
    // Read before the kind is looked at, so the field is asked of the table even for kinds 1, 6, 8
    // and 9, whose items do not show it.
    const QString code = codeColumn(rs.Value(QStringLiteral("コード")));
    const QString tabs = QString(2, kTab);
    switch (kind) {
    case 0:
        if (vb::Trim(t(u"評価員")).isEmpty()) return std::nullopt;
        // Fixed byte widths line the columns up: with n = 20 the telephone starts at byte 21 and
        // the address at byte 33.
        return inBytes(t(u"評価員"), n) + inBytes(t(u"TEL"), 12) + inBytes(t(u"住所"), 60) + tabs + code;
    case 1:
    case 6: return inBytes(t(u"内容"), n);
    case 2: return inBytes(t(u"内容"), n) + tabs + code;
    // Kinds 3 to 5 put a second text, uncut, between the second and third tab, so their code
    // follows three tabs where kinds 0, 2 and 7 have two.
    case 3: return inBytes(t(u"内容"), n) + tabs + t(u"官報公示") + kTab + code;
    case 4: return inBytes(t(u"官報公示"), n) + tabs + t(u"内容") + kTab + code;
    case 5: return inBytes(t(u"評価書"), n) + tabs + t(u"内容") + kTab + code;
    case 7:
        if (numberOf(rs, QStringLiteral("コード")) == 0) return std::nullopt;
        return inBytes(t(u"内容"), n) + tabs + code;
    case 8: return inBytes(t(u"標準地番号"), n);
    case 9: return inBytes(t(u"基準地番号"), n);
    default: return std::nullopt;
    }
}

// The pick list as a fill writes it, through the window's own calls.
class Target {
public:
    explicit Target(kl_mst::PickListWindow& window) : window_(window) {}
    void clear() { window_.Clear(QStringLiteral("マスタ")); }
    void add(const QString& item) { window_.List1()->addItem(item); }
    // Hides the list and says the file is missing.
    void hideMissing()
    {
        window_.HideList();
        ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
    }

private:
    // Held by reference, so the window must outlive the Target; FillMasterList keeps the Target as
    // a local for that one call.
    kl_mst::PickListWindow& window_;
};

void fillFromTable(Target& target, jet::Database& db, int kind, int n)
{
    // Taken without a test: the caller must have checked that tableKind knows the kind.
    const TableKind k = *tableKind(kind);
    auto rs = db.OpenRecordset(QString::fromUtf16(k.table), jet::dbOpenTable);
    // The index sets the order of the whole-table walk and is also what Seek uses below, so it
    // must be chosen before either.
    rs->SetIndex(QStringLiteral("IDX1"));
    if (k.wholeTable) {
        if (!rs->IsEOF()) rs->MoveFirst();
        for (; !rs->IsEOF(); rs->MoveNext())
            if (const auto item = tableItem(kind, *rs, n)) target.add(*item);
        return;
    }
    // An empty table leaves an empty list without a message; only a missing file hides it for
    // these kinds.
    if (rs->IsEOF()) return;
    rs->MoveLast();
    // The last row in index order gives the upper bound of the row numbers to seek.
    const double last = numberOf(*rs, QStringLiteral("行番号"));
    for (double row = 1; row <= last; ++row) {
        rs->Seek(QStringLiteral("="), {vb::Variant(row)});
        // A gap in the numbers is passed over, but a blank stop field ends the list: with rows 1,
        // 2, 4 and 5 and row 4 blank, 3 is skipped and 5 is not reached.
        if (rs->NoMatch()) continue;
        if (vb::Trim(textOf(*rs, QString::fromUtf16(k.stopField))).isEmpty()) break;
        if (const auto item = tableItem(kind, *rs, n)) target.add(*item);
    }
}

// The case database's own spelling of a table the caller named, in brackets; a name
// that is no table of the database is refused before any text is built from it.
QString tableOf(jet::Database& db, const QString& name)
{
    const QString folded = jet::FoldName(name);
    // Both names are folded for the comparison, and the database's own spelling is returned, so
    // the caller's text does not enter the SQL. Table names need this because only values can be
    // bound to a question mark.
    for (const QString& t : db.TableNames())
        if (jet::FoldName(t) == folded) return u'[' + t + u']';
    throw vb::Error(jet::err::TableNotFound,
                    QStringLiteral("テーブル '") + name + QStringLiteral("' が見つかりません。"));
}

// The value query of kinds 21–24 and its bound values.
std::pair<QString, std::vector<vb::Variant>> valueQuery(jet::Database& cases, int kind, const QString& table1,
                                                        const QString& table2, double key)
{
    switch (kind) {
    case 21: {
        // Grouping gives each value once, however many records hold it. It is the same value
        // number 2 that kinds 22 and 23 compare with their key.
        const QString t = tableOf(cases, table2);
        return {QStringLiteral(" SELECT 値 FROM ") + t + QStringLiteral(" WHERE 頁番号 = 1 AND 値番号 = 2 GROUP BY 値"),
                {}};
    }
    case 22: {
        // The table is joined to itself on the two 管理 fields: w finds the records whose value 2 is
        // the key, and v supplies value 3 of those same records.
        const QString t = tableOf(cases, table2);
        return {QStringLiteral(" SELECT v.値 FROM ") + t + QStringLiteral(" AS w INNER JOIN ") + t +
                    QStringLiteral(" AS v ON (w.管理２ = v.管理２) AND (w.管理１ = v.管理１)"
                                   " WHERE v.頁番号 = 1 AND v.値番号 = 3 AND w.頁番号 = 1 AND w.値番号 = 2 AND w.値 = ?"
                                   " GROUP BY v.値 ORDER BY v.値"),
                {vb::Variant(key)}};
    }
    case 23: {
        const QString a = tableOf(cases, table1), b = tableOf(cases, table2);
        return {QStringLiteral(" SELECT a.評価員 FROM ") + a + QStringLiteral(" AS a INNER JOIN ") + b +
                    QStringLiteral(" AS b ON (a.管理２ = b.管理２) AND (a.管理１ = b.管理１)"
                                   " WHERE b.頁番号 = 1 AND b.値番号 = 2 AND b.値 = ?"
                                   " GROUP BY a.評価員 ORDER BY a.評価員"),
                {vb::Variant(key)}};
    }
    // Reached for kind 24 alone, as FillMasterList passes only 21 to 24 here.
    default: {
        const QString a = tableOf(cases, table1);
        return {QStringLiteral(" SELECT a.番号№ FROM ") + a + QStringLiteral(" AS a GROUP BY a.番号№ ORDER BY a.番号№"),
                {}};
    }
    }
}

void fillFromCases(Target& target, const QString& masterPath, const QString& casePath, int kind, int n,
                   const QString& table1, const QString& table2, double key)
{
    // Both files must exist for all four kinds, even for 23, which does not open the master. If
    // one is missing, the cleared list simply stays empty.
    if (!ZkGlobal::FileExists(casePath) || !ZkGlobal::FileExists(masterPath)) return;
    // Both files close on every way out, the master first.
    dbscope::ScopedDatabase cases, master;
    if (!cases.Open(casePath)) return;
    const auto [sql, params] = valueQuery(*cases, kind, table1, table2, key);
    auto values = cases->OpenRecordset(sql, jet::dbOpenSnapshot, params);
    jet::RecordsetPtr byRow;
    // Kind 23 lists names that stand in the case database itself, so it needs no master.
    if (kind != 23) {
        if (!master.Open(masterPath)) return;
        if (kind == 21) {
            // Kind 21 seeks its value in the index that fillFromTable uses for row numbers, while
            // kinds 22 and 24 match theirs against コード.
            byRow = master->OpenRecordset(QStringLiteral("マスタ"), jet::dbOpenTable);
            byRow->SetIndex(QStringLiteral("IDX1"));
        }
    }
    // Kinds 22 and 24 name each value by its code in the master: read once.
    std::unordered_map<double, QString> textOfCode;
    if (kind == 22 || kind == 24) {
        auto rs = master->OpenRecordset(QStringLiteral(" SELECT コード, 内容 FROM マスタ"), jet::dbOpenForwardOnly);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const vb::Variant code = rs->Value(QStringLiteral("コード"));
            // When a code occurs twice, emplace keeps the text read first. Rows without a code are
            // left out.
            if (!code.isNull()) textOfCode.emplace(code.numberValue(), textOf(*rs, QStringLiteral("内容")));
        }
    }
    if (values->IsEOF()) {
        target.hideMissing();
    } else {
        const QString valueField = kind == 24 ? QStringLiteral("番号№") : QStringLiteral("値");
        for (; !values->IsEOF(); values->MoveNext()) {
            if (kind == 23) {
                const QString name = textOf(*values, QStringLiteral("評価員"));
                if (!name.isEmpty()) target.add(name);
                continue;
            }
            const double value = numberOf(*values, valueField);
            // A value that reads as 0 stands for no choice and takes no item; a value the master
            // does not know is dropped further down in the same way.
            if (value == 0) continue;
            QString text;
            if (kind == 21) {
                byRow->Seek(QStringLiteral("="), {vb::Variant(value)});
                if (byRow->NoMatch()) continue;
                text = textOf(*byRow, QStringLiteral("内容"));
            } else {
                const auto found = textOfCode.find(value);
                if (found == textOfCode.end()) continue;
                text = found->second;
            }
            // With n = 10 and value 12 the item is ten bytes of text, two tabs and "   12", the
            // same layout as kind 2.
            target.add(inBytes(text, n) + QString(2, kTab) + codeColumn(vb::Variant(value)));
        }
    }
}

}  // namespace

void FillMasterList(kl_mst::PickListWindow& list, const QString& DBNAME, std::int16_t LISTTYPE, std::int16_t LISTBYTE,
                    const QString& DBNAME2, const QString& TABLENAME1, const QString& TABLENAME2, double KEYVALUE)
{
    Target target(list);
    target.clear();
    const int kind = LISTTYPE;
    const int n = LISTBYTE;
    try {
        // A kind that fits neither branch, such as 10 to 20, leaves the list empty but still
        // reaches the state below.
        if (tableKind(kind)) {
            if (!ZkGlobal::FileExists(DBNAME)) {
                target.hideMissing();
            } else {
                WithDatabase(DBNAME, [&](jet::Database& db) { fillFromTable(target, db, kind, n); });
            }
        } else if (kind >= 21 && kind <= 24) {
            fillFromCases(target, DBNAME, DBNAME2, kind, n, TABLENAME1, TABLENAME2, KEYVALUE);
        }
    } catch (const vb::Error& e) {
        // A case table that is not there, or a query the engine refuses: the list stays
        // as far as it was filled and the user is told; nothing stays open.
        ZkGlobal::ShowFatalError(e);
    }
    // Set after a missing file or a caught error too, so the state tells which list was asked for,
    // not whether it has items.
    kl_mst::PickListState& state = kl_mst::PickList();
    switch (kind) {
    case 1:
    // Kinds 1 and 6 are set apart with 3; kinds 8, 9 and 23 show no code either, yet take 2.
    case 6: state.PickListKind = 3; break;
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 21:
    case 22:
    case 23: state.PickListKind = 2; break;
    default: break;
    }
    state.PickListMasterPath = DBNAME;
    state.PickListMasterNumber = QString::number(LISTTYPE);
    list.SetMstButtomEnablead();
}

}  // namespace DAV_EVI
