/*
 * Brings site records of the comma layout into a municipality's Jet database, where one site is a
 * row in a main table plus a row in a sub table. Listing only reads the file; the two imports read
 * a record's values into a vector first, then seek, edit or add both rows inside one transaction.
 * One import takes marked records and asks before overwriting, the other takes the file's records
 * under the run's municipality and overwrites unasked. Both share the column lookup and the holder
 * that opens the tables. A database file created for the run survives only if Keep() is reached
 * after the commit.
 */
#include "platform/outside_headers.h"

#include "exchange/old_site_import.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/text_code_page.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_rows.h"
#include "exchange/site_exchange.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace exchange {

namespace {

using old_layout::Edition;

// Converts one file value to the type of its field, so a bad number raises vb::Error here, naming
// the field, before it reaches the recordset. Text passes unchanged, even when empty. The imports
// call this between Edit or AddNew and Update, so a throw can leave a row half edited.
vb::Variant storedValue(const QString& text, const SitePosition& p)
{
    if (p.kind == ValueKind::Text) return vb::Variant(text);
    if (p.kind == ValueKind::Integer) {
        // A 16-bit field: a value beyond it is refused, not wrapped.
        const double v = vb::Val(text);
        // The limits lie one whole step outside the 16-bit range because the cast below drops the
        // fraction: "32767.9" is stored as 32767 and "-32768.5" as -32768, while "32768" raises
        // Overflow. Written as a negated range, the test refuses NaN as well.
        if (!(v > -32769.0 && v < 32768.0))
            throw vb::Error(
                vb::err::Overflow,
                QStringLiteral("オーバーフローしました。(%1：「%2」)").arg(QString::fromUtf16(p.field), text));
        return vb::Variant(static_cast<std::int16_t>(v));
    }
    double v = 0;
    // Unlike the integer branch, which takes what Val makes of the text, this one refuses text
    // that ParseNumber does not accept.
    if (!ParseNumber(text, v))
        throw vb::Error(jet::err::TypeConversion,
                        QStringLiteral("データ型変換エラーです。(%1)").arg(QString::fromUtf16(p.field)));
    return vb::Variant(v);
}

// The fields of both tables by record position.
struct Columns {
    std::array<int, kSiteWidth> main{};  // -1: not a 主テーブル field
    std::array<int, kSiteWidth> sub{};   // -1: not one of the seven texts
    // The sub table's own columns for the five key fields, in the order of kSiteKeyPositions. They
    // are kept apart because the sub array covers only the texts.
    std::array<int, 5> subKey{};
};

// Looks the field names up once per run, so the record loops work with plain indexes. Record
// positions count from 1 and the arrays from 0: value 4 of a record sits at index 3.
Columns siteColumnsOf(const jet::Recordset& main, const jet::Recordset& sub)
{
    const auto& layout = SiteLayout();
    Columns c;
    c.main.fill(-1);
    c.sub.fill(-1);
    for (const SitePosition& p : layout) {
        const auto i = static_cast<std::size_t>(p.position - 1);
        if (p.table == SiteTable::Main) c.main[i] = FieldOf(main, QString::fromUtf16(p.field));
        else if (p.table == SiteTable::Sub) c.sub[i] = FieldOf(sub, QString::fromUtf16(p.field));
    }
    // The key fields carry the same names in both tables, so the main layout's names are looked up
    // in the sub table. Indexing the layout by position minus one relies on its entries standing
    // in position order without gaps.
    for (std::size_t k = 0; k < 5; ++k)
        c.subKey[k] =
            FieldOf(sub, QString::fromUtf16(layout[static_cast<std::size_t>(kSiteKeyPositions[k] - 1)].field));
    return c;
}

// The municipality's site-record file, created when missing, opened with both its
// tables on IDX1, and closed again at the end of the holder's life. db stays empty
// when the open failed (the open has told why). A file made here goes again at the
// end unless made.Keep() was called: an import refused or undone leaves none.
struct SiteTables {
    // Must stay the first member: members are destroyed in reverse order, so the recordsets and
    // the database are released before this one decides whether the new file goes.
    MadeDatabase made;
    jet::DatabasePtr db;
    jet::RecordsetPtr main, sub;

    explicit SiteTables(const QString& dbPath) : made(dbPath)
    {
        if (made.Missing()) {
            // The creator's handle ends with this block, before the file is opened again below for
            // the import.
            jet::DatabasePtr slot;
            kelst::CreateSiteRecordDatabase(kelst::State().CurrentDataFileNumber, dbPath, slot,
                                            QFileInfo(dbPath).fileName());
        }
        DAV_EVI::OpenDatabase(db, dbPath);
        // main and sub stay null here, so a caller has to test db before it touches either of
        // them.
        if (!db) return;
        main = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // Seek works only on a table-type recordset with a current index, and compares its key
        // values with that index's fields in order.
        main->SetIndex(QStringLiteral("IDX1"));
        sub = db->OpenRecordset(schema::kSubTable, jet::dbOpenTable);
        sub->SetIndex(QStringLiteral("IDX1"));
    }
    ~SiteTables()
    {
        // Recordsets are released before the database they came from is closed.
        main.reset();
        sub.reset();
        DAV_EVI::CloseDatabase(db);
    }
    SiteTables(const SiteTables&) = delete;
    SiteTables& operator=(const SiteTables&) = delete;
};

void warnImport(const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); }

}  // namespace

// The second number is left out when it is 0, but the dash stays: 12 and 3 give "東町12－3", 12 and 0
// give "東町12－".
QString OverwriteSiteLabel(const QString& site, double n1, double n2)
{
    return site + NumberText(n1) + QStringLiteral("－") + (n2 != 0 ? NumberText(n2) : QString());
}

OldSiteListing ListOldSiteFile(const QString& path)
{
    OldSiteListing out;
    old_layout::Reader r;
    if (!r.Open(path)) throw vb::Error(vb::err::FileNotFound, QStringLiteral("[%1]が開けません。").arg(path));
    // Read outside the try block, so a failure in the header reaches the caller as an exception
    // and not as a partial listing.
    const auto header = old_layout::ReadSiteFileHeader(r);
    out.edition = header.edition;
    out.count = header.count;
    const int width = old_layout::SiteWidth(header.edition);
    std::vector<QString> v(static_cast<std::size_t>(width));
    try {
        for (long i = 0; i < header.count; ++i) {
            // A record enters the list only after its full width has been read. With a count of 10
            // and a file ending inside record 8, the result holds 7 sites, count 10 and the error
            // number.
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
    } catch (const textio::FileRefused&) {
        // Not a file of this layout: nothing of it is listed.
        throw;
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
    // The edition comes from the caller and must be the one the file carries. It decides both
    // whether a tag is skipped here and how many values make a record, so a wrong one would shift
    // the values that follow.
    if (edition != Edition::Untagged) r.Next();  // the tag
    r.Next();                                    // the count: the marks tell how many records matter

    const QString dbPath = MunicipalityDatabasePath(municipalityNumber, Kind::h);
    SiteTables t(dbPath);
    if (!t.db) throw vb::Error(jet::err::FileNotFound, QStringLiteral("[%1]が開けません。").arg(dbPath));
    jet::Database* db = t.db.get();
    jet::Recordset* main = t.main.get();
    jet::Recordset* sub = t.sub.get();
    const auto& layout = SiteLayout();
    const int width = old_layout::SiteWidth(edition);
    const Columns columns = siteColumnsOf(*main, *sub);
    const auto& mainAt = columns.main;
    const auto& subAt = columns.sub;
    const auto& subKeyAt = columns.subKey;
    // The sub row's key comes from the extension's copy where the edition has one.
    const int subKeyBase = edition == Edition::Untagged ? 0 : 139;

    int choice = 0;  // the last answer of this run
    std::vector<QString> v(static_cast<std::size_t>(width));
    std::vector<vb::Variant> key(5), subKey(5);
    // Declared after the table holder so that it is destroyed first: an uncommitted transaction is
    // undone while the database is still open.
    dbscope::Transaction transaction(*db);
    try {
        for (std::size_t row = 0; row < marked.size(); ++row) {
            // Unmarked records are read too, since only reading moves the file on to the next
            // record. More marks than records run past the end of the file, and that error undoes
            // the whole import.
            for (QString& value : v) value = r.NextTrimmed();
            if (!marked[row]) continue;
            for (std::size_t k = 0; k < 5; ++k) {
                const auto at = static_cast<std::size_t>(kSiteKeyPositions[k] - 1);
                key[k] = storedValue(v[at], layout[at]);
                subKey[k] = storedValue(v[at + static_cast<std::size_t>(subKeyBase)], layout[at]);
            }
            main->Seek(QStringLiteral("="), key);
            const bool exists = !main->NoMatch();
            if (exists) {
                bool overwrite = choice == 2;
                // Answers 2 and 3 hold for the rest of the run; after 0 or 1 the next existing
                // site is asked about again. After 3, existing sites are skipped without a
                // question, while marked sites not yet in the table are still added and the run
                // still commits.
                if (choice != 2 && choice != 3) {
                    const int answer =
                        ask(OverwriteSiteLabel(v[3], old_layout::LeadingNumber(v[4]), old_layout::LeadingNumber(v[5])) +
                            QStringLiteral("は既に存在しています。上書きしても良いですか？"));
                    // Closed by its frame: this site is skipped, the next one asked about.
                    if (answer >= 0) choice = answer;
                    overwrite = answer == 0 || answer == 2;
                }
                if (!overwrite) {
                    // Counts only existing sites that were not overwritten; unmarked records
                    // appear in none of the three counts.
                    ++result.skipped;
                    continue;
                }
                main->Edit();
            } else {
                main->AddNew();
            }
            // Stops at the edition's width, so fields at later positions are not touched and keep
            // what an edited row held.
            for (int p = 1; p <= width; ++p) {
                const auto at = static_cast<std::size_t>(p - 1);
                if (mainAt[at] >= 0) main->SetValue(mainAt[at], storedValue(v[at], layout[at]));
            }
            sub->Seek(QStringLiteral("="), subKey);
            // Decided separately from the main row: a site whose sub row is absent gets one even
            // when its main row is only edited.
            if (sub->NoMatch()) sub->AddNew();
            else sub->Edit();
            for (std::size_t k = 0; k < 5; ++k) sub->SetValue(subKeyAt[k], subKey[k]);
            for (int p = 1; p <= width; ++p) {
                const auto at = static_cast<std::size_t>(p - 1);
                if (subAt[at] >= 0) sub->SetValue(subAt[at], vb::Variant(v[at]));
            }
            // Both rows are filled before either is saved. If the second Update fails, the first
            // is taken back with the transaction.
            main->Update();
            sub->Update();
            if (exists) ++result.overwritten;
            else ++result.added;
        }
        transaction.Commit();
        // Only after the commit: kept any earlier, a failing commit would leave behind a file made
        // for this run.
        t.made.Keep();
    } catch (...) {
        // A record left half written is dropped before the transaction is undone.
        if (main->EditMode() != jet::dbEditNone) main->CancelUpdate();
        if (sub->EditMode() != jet::dbEditNone) sub->CancelUpdate();
        throw;
    }
    return result;
}

SiteImportResult ImportLegacySiteFile(const QString& textPath, double municipalityNumber,
                                      const QString& municipalityName, const Choices& choices, View& view,
                                      const QString& databasePath)
{
    SiteImportResult result;
    view.SetStatus(QStringLiteral("ただ今、「") + municipalityName + QStringLiteral("」標準宅地調書読込み中・・・"));
    // Read from a bundle, the file is named in it, not by its work copy.
    const QString shown =
        choices.bundle.isEmpty() ? textPath : ChosenFileName(choices, QString(), QFileInfo(textPath).fileName());
    // Works on a copy of the error text, putting the name the user knows in place of the work
    // copy's path.
    const auto refusalOf = [&](const vb::Error& e) { return QString(e.description()).replace(textPath, shown); };
    old_layout::Reader r;
    old_layout::SiteFileHeader header;
    try {
        if (!r.Open(textPath)) {
            warnImport(u'[' + shown + QStringLiteral("]が開けません。"));
            result.outcome = Outcome::Failed;
            return result;
        }
        header = old_layout::ReadSiteFileHeader(r);
    } catch (const textio::FileRefused& e) {
        warnImport(refusalOf(e) + QStringLiteral("\r\n\r\n") + municipalityName +
                   QStringLiteral("の標準宅地調書は読み込みませんでした。"));
        result.outcome = Outcome::Failed;
        return result;
    } catch (const vb::Error& e) {
        warnImport(municipalityName + QStringLiteral("の標準宅地調書を読み込めません。\n") + refusalOf(e));
        result.outcome = Outcome::Failed;
        return result;
    }
    // An untagged file leaves the form shown in the view alone, though the result still reports
    // the edition.
    if (header.edition != Edition::Untagged) view.SetForm(header.edition);
    result.form = header.edition;
    const int width = old_layout::SiteWidth(header.edition);
    result.width = width;

    SiteTables t(databasePath.isEmpty() ? MunicipalityDatabasePath(municipalityNumber, Kind::h) : databasePath);
    if (!t.db) {
        result.outcome = Outcome::Failed;  // the open has told why
        return result;
    }
    const Columns columns = siteColumnsOf(*t.main, *t.sub);
    const auto& layout = SiteLayout();

    view.SetMeterRange(static_cast<int>(std::min<long>(header.count, std::numeric_limits<int>::max())));
    std::vector<QString> v(static_cast<std::size_t>(width));
    std::vector<vb::Variant> key(5);
    // As in the marked import, it must come after the table holder. The early returns and
    // exceptions below rely on its destructor to undo what was written.
    dbscope::Transaction transaction(*t.db);
    for (long pass = 1; pass <= header.count; ++pass) {
        // Value by value: a line break inside a text does not end the record.
        try {
            for (QString& value : v) value = r.NextTrimmed();
        } catch (const textio::FileRefused& e) {
            // Not a file of this layout: nothing of it is kept (the transaction is
            // undone as it goes).
            warnImport(refusalOf(e) + QStringLiteral("\r\n\r\n") + municipalityName +
                       QStringLiteral("の標準宅地調書は読み込みませんでした。"));
            result.outcome = Outcome::Failed;
            result.stored = 0;
            return result;
        } catch (const vb::Error& e) {
            // A file that ends early is no failure here, unlike in the marked import: the complete
            // records before it are committed and the unfinished one is dropped. Other errors go
            // up and undo the run.
            if (e.number() != vb::err::InputPastEnd) throw;
            // The record being read counts as lacking too: with a count of 10 and the end met in
            // pass 8, 10 - 8 + 1 = 3 are reported.
            result.shortfall = static_cast<int>(header.count - pass + 1);
            break;
        }
        view.SetMeterPosition(static_cast<int>(pass));
        // Tested only after the whole record has been read, so passing over another appraiser's
        // record leaves the reader at the start of the next one.
        if (choices.ownDataOnly && !IsOwnAppraiser(old_layout::LeadingNumber(v[12]), v[13], choices)) {
            ++result.otherAppraiser;
            continue;
        }
        // Looked up and stored under the run's municipality: a second reading of
        // the same file finds its rows again.
        key[0] = vb::Variant(municipalityNumber);
        key[1] = vb::Variant(municipalityName);
        key[2] = vb::Variant(v[3]);
        key[3] = vb::Variant(old_layout::LeadingNumber(v[4]));
        key[4] = vb::Variant(old_layout::LeadingNumber(v[5]));
        // Said only when the record fails: built then.
        const auto where = [&] {
            return QStringLiteral("%1 の %2 件目の記録（%3%4-%5）")
                .arg(QFileInfo(textPath).fileName())
                .arg(pass)
                .arg(v[3], v[4], v[5]);
        };
        // The first lambda does a whole record, from the seek to both Updates, so it does not
        // depend on where the previous record left the recordsets.
        const RecordStore stored = StoreRecord(
            {t.main.get(), t.sub.get()},
            [&] {
                jet::Recordset& main = *t.main;
                jet::Recordset& sub = *t.sub;
                main.Seek(QStringLiteral("="), key);
                if (main.NoMatch()) main.AddNew();
                else main.Edit();
                for (int p = 1; p <= width; ++p) {
                    const auto at = static_cast<std::size_t>(p - 1);
                    if (columns.main[at] < 0) continue;
                    // Key fields take the run's key instead of the file's value: position 4 is
                    // third in the list and gets key[2], position 1 gets the municipality number
                    // passed in. Storing the file's own number could put the row under a key that
                    // the seek above would not find again.
                    const auto k = std::find(kSiteKeyPositions.begin(), kSiteKeyPositions.end(), p);
                    main.SetValue(columns.main[at], k != kSiteKeyPositions.end()
                                                        ? key[static_cast<std::size_t>(k - kSiteKeyPositions.begin())]
                                                        : storedValue(v[at], layout[at]));
                    // Limits the status text to once per record.
                    if (p == 6)
                        view.SetStatus(QStringLiteral("ただ今、%1 「 ").arg(pass) + v[3] + v[4] + u'-' + v[5] +
                                       QStringLiteral(" 」標準宅地調書読込み中・・・"));
                }
                // The sub row uses the same key as the main row; the second key copy in tagged
                // editions is not consulted here.
                sub.Seek(QStringLiteral("="), key);
                if (sub.NoMatch()) sub.AddNew();
                else sub.Edit();
                for (std::size_t k = 0; k < 5; ++k) sub.SetValue(columns.subKey[k], key[k]);
                for (int p = 1; p <= width; ++p) {
                    const auto at = static_cast<std::size_t>(p - 1);
                    if (columns.sub[at] >= 0) sub.SetValue(columns.sub[at], vb::Variant(v[at]));
                }
                main.Update();
                sub.Update();
            },
            where, result.stored);
        if (stored == RecordStore::Skipped) {
            ++result.skipped;
            continue;
        }
        if (stored == RecordStore::Cancelled) {
            // Nothing of this file is kept: the sites stay as they were.
            transaction.Rollback();
            result.outcome = Outcome::Interrupted;
            result.stored = 0;
            return result;
        }
        ++result.stored;
    }
    transaction.Commit();
    t.made.Keep();
    view.SetMeterPosition(0);
    QStringList notes;
    // A short file and skipped records share one message box after the commit. Records passed over
    // for another appraiser are only counted in the result.
    if (result.shortfall > 0)
        notes << QStringLiteral("ファイルの件数 %1 件に対して、%2 件分の値が有りませんでした。")
                     .arg(header.count)
                     .arg(result.shortfall);
    if (result.skipped > 0) notes << SkippedNote(result.skipped, result.stored);
    if (!notes.isEmpty())
        warnImport(QStringLiteral("「") + municipalityName + QStringLiteral("」の標準宅地調書：\n") +
                   notes.join(u'\n'));
    return result;
}

}  // namespace exchange
