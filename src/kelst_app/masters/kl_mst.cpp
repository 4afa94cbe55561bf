/*
 * Turns codes and item numbers into names through master databases, and fills list widgets from
 * them. A look-up resets the shared LookupCode and LookupName, seeks one row by an index, stores
 * what it found and closes the database before it returns. A number-master fill reads the table in
 * row order, narrowed by the kana filter where that applies, and on success records the master in
 * the shared PickListState. The lines built for the lists and the parser that reads them back
 * share one format, so they must change together.
 */
#include "platform/outside_headers.h"

#include "masters/kl_mst.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QListWidget>

namespace kl_mst {

namespace {

constexpr kelst::StoredName kMainTable = schema::kMainTable;

// Runs before the first early return of each look-up, so a failed one leaves 0 and an empty text
// instead of the previous answer.
void ResetLookup()
{
    kelst::State().LookupCode = vb::Variant(0.0);
    kelst::State().LookupName = vb::Variant(QString());
}

QString TextOf(const jet::Recordset& rs, const QString& field)
{
    return DAV_EVI::NullToEmpty(rs.Value(field)).toText();
}

double NumberOf(const jet::Recordset& rs, const QString& field)
{
    return DAV_EVI::NullToNumber(rs.Value(field)).numberValue();
}

// Opens the table on the index and seeks the key; the row is current when found.
// Empty when the file did not open.
jet::RecordsetPtr SeekRow(jet::DatabasePtr& db, const QString& path, const QString& indexName, double key)
{
    DAV_EVI::OpenDatabase(db, path);
    if (!db) return nullptr;
    // Seek works on an index of a table-type recordset, so this cannot become a snapshot or a
    // query.
    auto rs = db->OpenRecordset(kMainTable, jet::dbOpenTable);
    rs->SetIndex(indexName);
    // A key that is not there sets NoMatch and the recordset is still returned, so callers test
    // the pointer and NoMatch before reading a field.
    rs->Seek(QStringLiteral("="), {vb::Variant(key)});
    return rs;
}

// Pads on the left, then keeps the last characters: width 5 turns "42" into three blanks and "42".
// A longer number loses its leading digits, "123456" becoming "23456".
QString RightAligned(const QString& number, int width) { return (QString(width, u' ') + number).right(width); }

void ReportMissing(QListWidget* list)
{
    ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
    if (list) list->hide();
}

QString MasterNumberOf(const QString& path)
{
    // The three characters before the last four ("012" of "mst1_012.MDB").
    const QString digits = path.left(path.size() - 4).right(3);
    // Going through a number drops the leading zeros: "012" becomes "12".
    return QString::number(static_cast<long long>(vb::Val(digits)));
}

// Not every number master has the reading column, and a query that names a missing field fails, so
// the table definition is asked first.
bool HasKanaField(jet::Database& db)
{
    const jet::TableDef def = db.GetTableDef(kMainTable);
    for (const jet::Field& f : def.Fields)
        if (f.Name == QStringLiteral("項目２")) return true;
    return false;
}

void FillNumbers(QListWidget* list, jet::Database& db, const QString& filter)
{
    QString sql = QStringLiteral(" SELECT * FROM %1").arg(schema::kMainTable);
    std::vector<vb::Variant> params;
    if (!filter.isEmpty()) {
        sql += QStringLiteral(" WHERE 項目２ LIKE ?");
        // Bound as a parameter, so a quote mark in the typed text cannot end the SQL string.
        params.emplace_back(PrefixPattern(filter));
    }
    sql += QStringLiteral(" ORDER BY 行番号");
    auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot, params);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString item = TextOf(*rs, QStringLiteral("項目"));
        // Blank items are skipped, so a line's position in the list is not its item number; that
        // has to be read from the line.
        if (vb::Trim(item).isEmpty()) continue;
        list->addItem(NumberListLine(NumberOf(*rs, QStringLiteral("行番号")), item));
    }
}

// Serves both public overloads; window is null for a plain list, which then gets no filter. The
// state is recorded last, so a missing or unopened file leaves PickList() describing the earlier
// fill.
void FillNumberMaster(QListWidget* list, PickListWindow* window, const QString& path)
{
    if (!ZkGlobal::FileExists(path)) {
        ReportMissing(list);
        return;
    }
    list->clear();
    {
        dbscope::ScopedDatabase db;
        if (!db.Open(path)) return;
        const bool kana = HasKanaField(*db);
        if (kana && window) {
            window->SetFilterPanelVisible(true);
            window->SetMessageVisible(false);
        }
        // Without a reading column the filter is passed as empty, which selects the whole table
        // whatever the filter box still holds.
        FillNumbers(list, *db, (kana && window) ? window->FilterText() : QString());
    }
    PickListState& state = PickList();
    state.PickListKind = 1;
    state.PickListMasterPath = path;
    state.PickListMasterNumber = MasterNumberOf(path);
    if (window) window->SetMstButtomEnablead();
}

}  // namespace

PickListState& PickList()
{
    static PickListState state;
    return state;
}

QString LookupPointCodeName(const QString& path, double key, const QString& indexName, const QString& pointKind)
{
    ResetLookup();
    if (!ZkGlobal::FileExists(path)) return QString();
    jet::DatabasePtr db;
    QString answer;
    auto rs = SeekRow(db, path, indexName, key);
    // A row whose 項目1 is blank counts as not found: LookupCode stays 0 although the key matched.
    if (rs && !rs->NoMatch() && !vb::Trim(TextOf(*rs, QStringLiteral("項目1"))).isEmpty()) {
        kelst::State().LookupCode = vb::Variant(NumberOf(*rs, QStringLiteral("コード")));
        QString field;
        if (pointKind == QStringLiteral("公示地")) field = QStringLiteral("項目3");
        if (pointKind == QStringLiteral("基準地")) field = QStringLiteral("項目4");
        if (!field.isEmpty()) {
            answer = vb::Trim(TextOf(*rs, field));
            kelst::State().LookupName = vb::Variant(answer);
        }
    }
    rs.reset();
    DAV_EVI::CloseDatabase(db);
    return answer;
}

QString LookupNumberMasterItem(const QString& path, double itemNumber)
{
    ResetLookup();
    if (!ZkGlobal::FileExists(path)) return QString();
    jet::DatabasePtr db;
    QString answer;
    auto rs = SeekRow(db, path, QStringLiteral("IDX1"), itemNumber);
    if (rs && !rs->NoMatch()) {
        const QString item = vb::Trim(TextOf(*rs, QStringLiteral("項目")));
        if (!item.isEmpty()) {
            answer = item;
            kelst::State().LookupCode = vb::Variant(NumberOf(*rs, QStringLiteral("行番号")));
            kelst::State().LookupName = vb::Variant(item);
        }
    }
    rs.reset();
    DAV_EVI::CloseDatabase(db);
    return answer;
}

std::optional<QString> NameForChangedCode(const NameSource& source, double entered, double code)
{
    // The file is tested here because LookupNumberMasterItem answers a missing file with an empty
    // text, which the caller would take as a name to show. Going from 5 to 5 gives no value; going
    // from 5 to an unlisted 7 gives an empty name.
    if (code == entered || code == 0 || source.path.isEmpty() || !ZkGlobal::FileExists(source.path)) return {};
    return source.codeMaster ? LookupCodeName(source.path, code, source.indexName)
                             : LookupNumberMasterItem(source.path, code);
}

QString ParseCodeListItem(const QString& item)
{
    ResetLookup();
    const qsizetype bar = item.indexOf(u'|');
    if (bar < 0) return QString();
    // Only the first bar separates, so a bar inside the name survives.
    const QString name = vb::Trim(item.mid(bar + 1));
    double code = 0;
    try {
        code = vb::Val(vb::Trim(item.left(bar)));
    } catch (...) {
        // A number that Val refuses counts as 0, and the name is still returned.
        code = 0;
    }
    kelst::State().LookupCode = vb::Variant(code);
    kelst::State().LookupName = vb::Variant(name);
    return name;
}

QString CodeListLine(double code, const QString& name)
{
    // Code 7 formats as "7" and is padded to four blanks and "7" before the bar; ParseCodeListItem
    // trims the blanks off again.
    return RightAligned(vb::Format(vb::Variant(code), u"####0"), 5) + u'|' + name;
}

QString NumberListLine(double itemNumber, const QString& item)
{
    return RightAligned(vb::Format(vb::Variant(itemNumber), u"##0"), 3) + u'|' + item;
}

void FillNumberMasterList(QListWidget* list, const QString& path)
{
    list->clear();
    FillNumberMaster(list, nullptr, path);
}

void FillNumberMasterList(PickListWindow& window, const QString& path)
{
    window.Clear(QStringLiteral("マスタ"));
    // Hidden first, because FillNumberMaster shows the panel again only for a master with a
    // reading column.
    window.SetFilterPanelVisible(false);
    FillNumberMaster(window.List1(), &window, path);
}

// The star is added after the literal text has been prepared, so it stays a wildcard while one
// typed by the user does not.
QString PrefixPattern(const QString& literal) { return jet::LikeLiteral(literal) + u'*'; }

void WriteNumberMasterItem(const QString& path, double itemNumber, const QString& item)
{
    if (!ZkGlobal::FileExists(path) || itemNumber == 0) {
        QApplication::beep();
        return;
    }
    jet::DatabasePtr db;
    DAV_EVI::OpenDatabase(db, path);
    if (!db) return;
    try {
        auto rs = db->OpenRecordset(kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(itemNumber)});
        // The seek decides between adding and replacing, so storing a number again does not make a
        // second row.
        if (rs->NoMatch()) rs->AddNew();
        else rs->Edit();
        rs->SetValue(QStringLiteral("行番号"), vb::Variant(itemNumber));
        rs->SetValue(QStringLiteral("項目"), vb::Variant(item));
        rs->Update();
    } catch (const vb::Error& e) {
        // The master keeps its old row; the user is told instead of the typed text
        // silently not being offered from then on.
        DAV_EVI::CloseDatabase(db);
        // The database is closed before the box, so the file is not held open while the user reads
        // it.
        ZkGlobal::ShowFatalError(e);
        return;
    }
    DAV_EVI::CloseDatabase(db);
}

}  // namespace kl_mst
