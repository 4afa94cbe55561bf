/*
 * Brings site records from a file in the old layout into a municipality's database.
 * ListOldSiteFile reads the file once to show what it holds; ImportOldSites reads it again from
 * the start and stores the marked records. The two passes are tied by position: marked[i] belongs
 * to the i-th record, and the edition passed in must be the one the listing found, as it sets the
 * record width. All rows of an import are written in one transaction over the main and the sub
 * table.
 */
#include "exchange/old_site_import.h"

#include "common/database_access.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_rows.h"
#include "exchange/site_exchange.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QFileInfo>

namespace exchange {

namespace {

using old_layout::Edition;

// Conversion is strict or lenient by kind. An Integer goes through Val, which takes the leading
// number, so "12abc" gives 12 and text without a number gives 0. Any kind other than Text and
// Integer must parse, or the error thrown here ends the whole import.
vb::Variant fieldValue(const QString& text, const SitePosition& p)
{
    if (p.kind == ValueKind::Text) return vb::Variant(text);
    if (p.kind == ValueKind::Integer) return vb::Variant(static_cast<std::int16_t>(vb::Val(text)));
    double v = 0;
    if (!ParseNumber(text, v))
        throw vb::Error(jet::err::TypeConversion,
                        QStringLiteral("データ型変換エラーです。(%1)").arg(QString::fromUtf16(p.field)));
    return vb::Variant(v);
}

}  // namespace

// A second number of 0 leaves the dash standing at the end: 5 and 0 end in "5－", 5 and 2 in "5－2".
QString OverwriteSiteLabel(const QString& site, double n1, double n2)
{
    return site + NumberText(n1) + QStringLiteral("－") + (n2 != 0 ? NumberText(n2) : QString());
}

OldSiteListing ListOldSiteFile(const QString& path)
{
    OldSiteListing out;
    old_layout::Reader r;
    if (!r.Open(path)) throw vb::Error(vb::err::FileNotFound, QStringLiteral("[%1]が開けません。").arg(path));
    const auto header = old_layout::ReadSiteFileHeader(r);
    out.edition = header.edition;
    out.count = header.count;
    const int width = old_layout::SiteWidth(header.edition);
    std::vector<QString> v(static_cast<std::size_t>(width));
    // A vb::Error in the middle of the file keeps the sites read so far and is handed back in the
    // result, so sites can hold fewer entries than count says. Failing to open the file or to read
    // its header is thrown instead.
    try {
        for (long i = 0; i < header.count; ++i) {
            // The reader has no record marks to go by, so all values of a record are taken, even
            // those not listed, to land on the start of the next one.
            for (QString& value : v) value = r.Next();
            ListedSite s;
            s.site = v[3];
            s.n1 = old_layout::LeadingNumber(v[4]);
            s.n2 = old_layout::LeadingNumber(v[5]);
            s.shortName = v[6];
            s.use = v[9];
            s.appraiser = v[13];
            s.location = v[15];
            out.sites.push_back(std::move(s));
        }
    } catch (const vb::Error& e) {
        out.error = e.number();
        out.errorText = e.description();
    }
    return out;
}

OldSiteImportResult ImportOldSites(const QString& path, Edition edition, const std::vector<bool>& marked,
                                   double municipalityNumber, const OverwriteQuestion& ask)
{
    OldSiteImportResult result;
    old_layout::Reader r;
    if (!r.Open(path)) throw vb::Error(vb::err::FileNotFound, QStringLiteral("[%1]が開けません。").arg(path));
    // An untagged file has one value before its records, the others two. A wrong edition here
    // would shift every field that follows.
    if (edition != Edition::Untagged) r.Next();  // the tag
    r.Next();                                     // the count: the marks tell how many records matter

    const QString dbPath = MunicipalityDatabasePath(municipalityNumber, Kind::h);
    // FileExists answers -1 for a file that is there. Creation comes before the transaction, so a
    // rollback later leaves the new file in place.
    if (ZkGlobal::FileExists(dbPath) != -1) {
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(kelst::State().CurrentDataFileNumber, dbPath, slot, QFileInfo(dbPath).fileName());
    }
    jet::DatabasePtr db;
    DAV_EVI::OpenDatabase(db, dbPath);
    if (!db) throw vb::Error(jet::err::FileNotFound, QStringLiteral("[%1]が開けません。").arg(dbPath));
    // Closes the database on every way out from here on, by return or by exception. The recordsets
    // are declared after it and are therefore destroyed before it runs.
    struct Closer {
        jet::DatabasePtr& db;
        ~Closer() { DAV_EVI::CloseDatabase(db); }
    } closer{db};
    // Seek needs a table-type recordset with its index set, hence dbOpenTable and IDX1 on both
    // tables.
    jet::RecordsetPtr main = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    main->SetIndex(QStringLiteral("IDX1"));
    jet::RecordsetPtr sub = db->OpenRecordset(QStringLiteral("サブテーブル"), jet::dbOpenTable);
    sub->SetIndex(QStringLiteral("IDX1"));

    const auto& layout = SiteLayout();
    const int width = old_layout::SiteWidth(edition);
    // For each position of a record, counted from 0, the column it goes to in either table, or -1
    // where that table does not take it. Looking the names up once here spares the row loop from
    // doing so.
    std::array<int, kSiteWidth> mainAt{}, subAt{};
    mainAt.fill(-1);
    subAt.fill(-1);
    for (const SitePosition& p : layout) {
        const auto i = static_cast<std::size_t>(p.position - 1);
        if (p.table == SiteTable::Main) mainAt[i] = FieldOf(*main, QString::fromUtf16(p.field));
        else if (p.table == SiteTable::Sub) subAt[i] = FieldOf(*sub, QString::fromUtf16(p.field));
    }
    std::array<int, 5> subKeyAt{};
    for (std::size_t k = 0; k < 5; ++k)
        subKeyAt[k] = FieldOf(*sub, QString::fromUtf16(layout[static_cast<std::size_t>(kSiteKeyPositions[k] - 1)].field));
    // The sub row's key comes from the extension's copy where the edition has one.
    const int subKeyBase = edition == Edition::Untagged ? 0 : 139;

    // 2 overwrites and 3 skips all further existing sites without asking. After 0 (overwrite) or 1
    // (skip) the next existing site is asked about again.
    int choice = 0;  // the last answer of this run
    std::vector<QString> v(static_cast<std::size_t>(width));
    std::vector<vb::Variant> key(5), subKey(5);
    db->BeginTrans();
    try {
        for (std::size_t row = 0; row < marked.size(); ++row) {
            // Read before the mark is looked at: an unmarked record must still be consumed to keep
            // file and marks in step.
            for (QString& value : v) value = r.NextTrimmed();
            if (!marked[row]) continue;
            for (std::size_t k = 0; k < 5; ++k) {
                const auto at = static_cast<std::size_t>(kSiteKeyPositions[k] - 1);
                key[k] = fieldValue(v[at], layout[at]);
                subKey[k] = fieldValue(v[at + static_cast<std::size_t>(subKeyBase)], layout[at]);
            }
            main->Seek(QStringLiteral("="), key);
            const bool exists = !main->NoMatch();
            if (exists) {
                bool overwrite = choice == 2;
                if (choice != 2 && choice != 3) {
                    const int answer = ask(OverwriteSiteLabel(v[3], old_layout::LeadingNumber(v[4]),
                                                              old_layout::LeadingNumber(v[5])) +
                                           QStringLiteral("は既に存在しています。上書きしても良いですか？"));
                    // Closed by its frame: this site is skipped, the next one asked about.
                    if (answer >= 0) choice = answer;
                    overwrite = answer == 0 || answer == 2;
                }
                if (!overwrite) {
                    ++result.skipped;
                    continue;
                }
                main->Edit();
            } else {
                main->AddNew();
            }
            for (int p = 1; p <= width; ++p) {
                const auto at = static_cast<std::size_t>(p - 1);
                if (mainAt[at] >= 0) main->SetValue(mainAt[at], fieldValue(v[at], layout[at]));
            }
            // The sub row is looked up on its own, so a main row that had none gets one, and a sub
            // row left without its main row is reused.
            sub->Seek(QStringLiteral("="), subKey);
            if (sub->NoMatch()) sub->AddNew();
            else sub->Edit();
            for (std::size_t k = 0; k < 5; ++k) sub->SetValue(subKeyAt[k], subKey[k]);
            for (int p = 1; p <= width; ++p) {
                const auto at = static_cast<std::size_t>(p - 1);
                // Sub fields are stored as the text read, without the conversion by kind that main
                // fields go through.
                if (subAt[at] >= 0) sub->SetValue(subAt[at], vb::Variant(v[at]));
            }
            main->Update();
            sub->Update();
            if (exists) ++result.overwritten;
            else ++result.added;
        }
        db->CommitTrans();
    } catch (...) {
        // A conversion error can strike while a row is half filled, so pending edits are dropped
        // before the rollback. The import is all or nothing: exceptions from ask end here too, and
        // the counts are lost with the rethrow.
        if (main->EditMode() != jet::dbEditNone) main->CancelUpdate();
        if (sub->EditMode() != jet::dbEditNone) sub->CancelUpdate();
        db->Rollback();
        throw;
    }
    main.reset();
    sub.reset();
    return result;
}

}  // namespace exchange
