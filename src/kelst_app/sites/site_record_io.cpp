/*
 * Carries one site's record between an open site-record database and a SiteRecordValues, and
 * finds, steps through, renumbers and deletes sites. Both directions of the transfer loop over
 * FieldMap(), whose entries give the table, the field, the kind of control and the index into the
 * values. The five key fields go their own way: keyValues for searching, writeKey for storing,
 * keyOf for reading back. Writes run inside a transaction that takes effect at its Commit, so an
 * exception before it leaves the file as it was.
 */
#include "platform/outside_headers.h"

#include "sites/site_record_io.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "data/schema.h"
#include "data/table_names.h"
#include "platform/vb/conversion.h"

#include <algorithm>
#include <optional>

namespace sites {

namespace {

constexpr kelst::StoredName kMainTable = schema::kMainTable;
constexpr kelst::StoredName kSubTable = schema::kSubTable;
constexpr kelst::StoredName kPrimary = u"IDX1";

// The order is that of the fields of IDX1, because Seek matches values to index fields by
// position. FindAdjacentSite binds the same five to its question marks, so its WHERE clause has to
// name the fields in this order too.
std::vector<vb::Variant> keyValues(const kelst::SiteKey& key)
{
    return {vb::Variant(key.MunicipalityNo), vb::Variant(key.Municipality), vb::Variant(key.SiteNumber),
            vb::Variant(key.SiteNumber1), vb::Variant(key.SiteNumber2)};
}

void writeKey(jet::Recordset& rs, const kelst::SiteKey& key)
{
    rs.SetValue(QStringLiteral("市区町村№"), vb::Variant(key.MunicipalityNo));
    rs.SetValue(QStringLiteral("市区町村"), vb::Variant(key.Municipality));
    rs.SetValue(QStringLiteral("標準宅地番号"), vb::Variant(key.SiteNumber));
    rs.SetValue(QStringLiteral("標準宅地番号1"), vb::Variant(key.SiteNumber1));
    rs.SetValue(QStringLiteral("標準宅地番号2"), vb::Variant(key.SiteNumber2));
}

void readInto(const jet::Recordset& rs, const FieldEntry& e, SiteRecordValues& values)
{
    const vb::Variant v = rs.Value(e.field);
    switch (e.control) {
    case Control::Number: values.numbers[e.index] = DAV_EVI::NullToNumber(v).numberValue(); break;
    case Control::Text: values.texts[e.index] = DAV_EVI::NullToEmpty(v).toText(); break;
    // Only a stored 1 counts as ticked; a -1, for instance, reads as 0.
    case Control::Check: values.checks[e.index] = DAV_EVI::NullToNumber(v).numberValue() == 1 ? 1 : 0; break;
    case Control::Confirmed: {
        const double flag = DAV_EVI::NullToNumber(v).numberValue();
        // A stored 2 is kept apart from 1 here, but valueOf turns it into 0 on the way back, so
        // reading and writing a record unchanged does not keep a 2.
        values.confirmed = flag == 1 || flag == 2 ? static_cast<int>(flag) : 0;
        break;
    }
    }
}

vb::Variant valueOf(const FieldEntry& e, const SiteRecordValues& values)
{
    switch (e.control) {
    case Control::Number: return vb::Variant(values.numbers[e.index]);
    case Control::Text: return vb::Variant(values.texts[e.index]);
    case Control::Check: return vb::Variant(static_cast<double>(values.checks[e.index] == 1 ? 1 : 0));
    case Control::Confirmed: return vb::Variant(static_cast<std::int16_t>(values.confirmed == 1 ? 1 : 0));
    }
    return {};
}

// Fields the save writes from the values: all bound fields but the key, which
// comes from CurrentSiteKey (標準宅地番号№ is no key field and is written).
bool writtenFromValues(const FieldEntry& e, bool copyMode) { return !e.key && !(copyMode && e.identity); }

// Characters as the file counts them (a surrogate pair is one).
qsizetype characters(const QString& text)
{
    // Starts from the UTF-16 units and takes one off for each low surrogate: 𠮷野家 has 4 units with
    // 1 low surrogate, so it counts 3.
    qsizetype n = text.size();
    for (QChar c : text)
        if (c.isLowSurrogate()) --n;
    return n;
}

}  // namespace

QString SiteRecordPath(double municipalityNo)
{
    return kelst::MunicipalityFilePath(kelst::CurrentDataFileFolder(), municipalityNo, kelst::SiteRecordFile);
}

bool ReadSiteRecord(jet::Database& db, const kelst::SiteKey& key, SiteRecordValues& values)
{
    auto main = db.OpenRecordset(kMainTable, jet::dbOpenTable);
    main->SetIndex(kPrimary);
    main->Seek(QStringLiteral("="), keyValues(key));
    if (main->NoMatch()) return false;
    auto sub = db.OpenRecordset(kSubTable, jet::dbOpenTable);
    sub->SetIndex(kPrimary);
    sub->Seek(QStringLiteral("="), keyValues(key));
    // Filled as a copy and handed over at the end, so a database error halfway leaves the caller's
    // values whole. Starting from values rather than from an empty record keeps whatever the map
    // does not bind.
    SiteRecordValues read = values;
    for (const FieldEntry& e : FieldMap()) {
        if (e.table == Table::Main) {
            readInto(*main, e, read);
        } else if (sub->NoMatch()) {
            // The index is used for texts without looking at the control, so a サブテーブル entry of the
            // map has to be a Text one.
            read.texts[e.index].clear();
        } else {
            readInto(*sub, e, read);
        }
    }
    values = read;
    return true;
}

// Names are compared in the form jet::FoldName gives them, and the first match decides. A name the
// schema does not hold and a field that is not text both give 0, which makes OverlongTextField
// report any text in such a field.
int TextFieldSize(const QString& fieldName)
{
    const QString folded = jet::FoldName(fieldName);
    for (const schema::TableDef& t : schema::SiteRecord().tables)
        for (const schema::FieldDef& f : t.fields)
            if (jet::FoldName(f.name) == folded) return f.type == schema::Text ? f.size : 0;
    return 0;
}

QString OverlongTextField(const kelst::SiteKey& key, const SiteRecordValues& values, bool copyMode)
{
    if (characters(key.Municipality) > TextFieldSize(QStringLiteral("市区町村"))) return QStringLiteral("市区町村");
    if (characters(key.SiteNumber) > TextFieldSize(QStringLiteral("標準宅地番号")))
        return QStringLiteral("標準宅地番号");
    for (const FieldEntry& e : FieldMap()) {
        if (e.control != Control::Text || !writtenFromValues(e, copyMode)) continue;
        if (characters(values.texts[e.index]) > TextFieldSize(e.field)) return e.field;
    }
    return QString();
}

void WriteSiteRecord(jet::Database& db, const kelst::SiteKey& key, const SiteRecordValues& values, bool copyMode)
{
    dbscope::Transaction transaction(db);
    for (const Table table : {Table::Main, Table::Sub}) {
        auto rs = db.OpenRecordset(table == Table::Main ? kMainTable : kSubTable, jet::dbOpenTable);
        rs->SetIndex(kPrimary);
        rs->SeekOrAddNew(keyValues(key));
        // The key is written on a stored row too, in the spelling of the key.
        writeKey(*rs, key);
        // Fields left out here, such as the identity fields in copy mode, keep what a stored row
        // holds, because that row is edited and not replaced.
        for (const FieldEntry& e : FieldMap())
            if (e.table == table && writtenFromValues(e, copyMode)) rs->SetValue(e.field, valueOf(e, values));
        rs->Update();
    }
    transaction.Commit();
}

int RenumberSiteFile(jet::Database& db)
{
    int count = 0;
    dbscope::Transaction transaction(db);
    // 整理番号 is no part of the ORDER BY, so writing it inside the loop does not change the order
    // being walked. Once numbered, the working order of FindAdjacentSite runs the same way as this
    // one.
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * From %1 ").arg(schema::kMainTable) +
            QStringLiteral(" ORDER BY 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２"),
        jet::dbOpenDynaset);
    while (!rs->IsEOF()) {
        ++count;
        rs->Edit();
        rs->SetValue(QStringLiteral("整理番号"), vb::Variant(static_cast<double>(count)));
        rs->Update();
        rs->MoveNext();
    }
    rs.reset();
    transaction.Commit();
    return count;
}

bool DeleteSiteRecord(jet::Database& db, const kelst::SiteKey& key)
{
    bool found = false;
    dbscope::Transaction transaction(db);
    for (const kelst::StoredName& table : {kMainTable, kSubTable}) {
        auto rs = db.OpenRecordset(table, jet::dbOpenTable);
        rs->SetIndex(kPrimary);
        rs->Seek(QStringLiteral("="), keyValues(key));
        // A row missing in one table does not stop the other: a サブテーブル row without its main row is
        // deleted too, and the answer is still false.
        if (rs->NoMatch()) continue;
        if (table == kMainTable) found = true;
        rs->Delete();
    }
    transaction.Commit();
    return found;
}

namespace {

kelst::SiteKey keyOf(const jet::Recordset& rs)
{
    kelst::SiteKey k;
    k.MunicipalityNo = DAV_EVI::NullToNumber(rs.Value(QStringLiteral("市区町村№"))).numberValue();
    k.Municipality = DAV_EVI::NullToEmpty(rs.Value(QStringLiteral("市区町村"))).toText();
    k.SiteNumber = DAV_EVI::NullToEmpty(rs.Value(QStringLiteral("標準宅地番号"))).toText();
    k.SiteNumber1 = DAV_EVI::NullToNumber(rs.Value(QStringLiteral("標準宅地番号1"))).numberValue();
    k.SiteNumber2 = DAV_EVI::NullToNumber(rs.Value(QStringLiteral("標準宅地番号2"))).numberValue();
    return k;
}

}  // namespace

bool FindSiteStoredUnderAnotherName(jet::Database& db, kelst::SiteKey& key)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %1.市区町村№ = ? AND %1.標準宅地番号 = ?"
                                              " AND %1.標準宅地番号１ = ? AND %1.標準宅地番号２ = ?")
                                   .arg(schema::kMainTable),
                               jet::dbOpenSnapshot,
                               {vb::Variant(key.MunicipalityNo), vb::Variant(key.SiteNumber),
                                vb::Variant(key.SiteNumber1), vb::Variant(key.SiteNumber2)});
    if (rs->IsEOF()) return false;
    // The name alone is replaced; the rest of the key stays as the caller gave it. With several
    // names stored for these numbers, the first row the engine returns decides.
    key.Municipality = vb::RTrim(keyOf(*rs).Municipality);
    return true;
}

AdjacentSite FindAdjacentSite(jet::Database& db, const kelst::SiteKey& key, bool next)
{
    // The shown site as the file spells it (the engine's comparison finds it).
    std::optional<kelst::SiteKey> stored;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２ FROM %1"
                           " WHERE 市区町村№ = ? AND 市区町村 = ? AND 標準宅地番号 = ? AND 標準宅地番号１ = ?"
                           " AND 標準宅地番号２ = ?")
                .arg(schema::kMainTable),
            jet::dbOpenSnapshot, keyValues(key));
        if (!rs->IsEOF()) stored = keyOf(*rs);
    }
    std::vector<kelst::SiteKey> order;
    {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT %1.市区町村№, %1.市区町村, %1.整理番号, %1.標準宅地番号№,"
                                                  " %1.標準宅地番号, %1.標準宅地番号１, %1.標準宅地番号２ From %1"
                                                  " ORDER BY %1.市区町村№, %1.市区町村,%1.整理番号,"
                                                  " %1.標準宅地番号№, %1.標準宅地番号, %1.標準宅地番号１,"
                                                  " %1.標準宅地番号２")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenForwardOnly);
        for (; !rs->IsEOF(); rs->MoveNext()) order.push_back(keyOf(*rs));
    }
    AdjacentSite answer;
    if (order.empty()) return answer;
    // std::find compares the keys exactly, while the WHERE above follows the engine's own text
    // comparison; that is why the stored spelling is searched for and not the caller's.
    const auto at = stored ? std::find(order.begin(), order.end(), *stored) : order.end();
    if (at == order.end()) {
        answer.step = AdjacentStep::Moved;
        answer.key = order.front();
        return answer;
    }
    const auto index = at - order.begin();
    // With three sites, index 2 and next, 3 >= 3 answers AtLast; index 1 going back passes both
    // tests and gets order[0].
    if (next && index + 1 >= static_cast<std::ptrdiff_t>(order.size())) {
        answer.step = AdjacentStep::AtLast;
        return answer;
    }
    if (!next && index == 0) return answer;
    answer.step = AdjacentStep::Moved;
    answer.key = order[static_cast<std::size_t>(index + (next ? 1 : -1))];
    return answer;
}

}  // namespace sites
