/*
 * Writes the standard-site records of one municipality's database to a delimited text file, and
 * reads such a file back into a database. On export the sites are counted first, because the
 * header line carries their number, and are then written one line each in key order and handed to
 * the archive step. On import each line is split into values by position, filtered by municipality
 * and appraiser, and stored as a main row and a sub row under the same key. Both directions take
 * the order of the values from SiteLayout, so a change there changes what is written and what is
 * read.
 */
#include "platform/outside_headers.h"

#include "exchange/site_exchange.h"

#include "common/cls_text_file.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/file_operations.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/stored_name.h"
#include "common/text_code_page.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_rows.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>

#include <cmath>

#include <functional>

#include <vector>

namespace exchange {

namespace {

constexpr kelst::StoredName kSiteMainTable = schema::kMainTable;
constexpr kelst::StoredName kSiteSubTable = schema::kSubTable;
constexpr kelst::StoredName kSiteIndex = u"IDX1";

void warnExchange(const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); }

// The site as the status line and the messages name it.
}  // namespace

QString AlteredSiteLabel(const QString& site, double n1, double n2)
{
    return site + NumberText(n1) + u'-' + NumberText(n2);
}

QString AlteredSitesText(const QString& municipalityName, const QStringList& sites)
{
    return QStringLiteral("「") + municipalityName +
           QStringLiteral(
               "」の次の標準宅地は、文字の中の「\"」が区切り文字「|」の直前にあったため、"
               "全角の「＂」に置き換えて作成しました。\n") +
           sites.join(QStringLiteral("\n"));
}

QString MunicipalityDatabasePath(double municipalityNumber, Kind kind)
{
    // The number becomes part of the file name, so it is made whole first, with ties going to the
    // even number: 101.5 and 102.5 both give 102.
    const double number = std::nearbyint(municipalityNumber);
    // The free-column file an exchange makes has always been spelt with a small k
    // (kl_<ccc>_k.MDB, the memo-price window makes _K); either is found regardless of
    // letter case.
    if (kind == Kind::k)
        return ZkGlobal::AddTrailingBackslash(DataFileFolder()) + QStringLiteral("kl_") +
               ExchangeBaseName(number, kind) + QStringLiteral(".MDB");
    return kelst::MunicipalityFilePath(DataFileFolder(), number, FileKindOf(kind));
}

// ---------------------------------------------------------------- export

SiteExportResult WriteSiteRecordFile(const QString& databasePath, const QString& textPath, double municipalityNumber,
                                     const QString& municipalityName, const Choices& choices, View& view)
{
    (void)municipalityNumber;
    SiteExportResult result;
    jet::DatabasePtr db;
    // OpenDatabase answers -1 for success; any other value ends the export before the text file is
    // opened.
    if (DAV_EVI::OpenDatabase(db, databasePath) != -1) {
        result.outcome = Outcome::Failed;  // the fatal-error box has told why
        return result;
    }
    // Each site with the sub-table row of the same key, in the order of IDX1; a site
    // without a sub-table row travels with empty texts. Only the fields of the
    // record are read, row by row, once the lines are counted.
    const auto& layout = SiteLayout();
    const jet::TableDef mainDef = db->GetTableDef(kSiteMainTable);
    const jet::TableDef subDef = db->GetTableDef(kSiteSubTable);
    // Gives a field's name as the table itself spells it, comparing folded names. A field the
    // table lacks throws here, while the query is still being put together and no text file exists
    // yet.
    auto stored = [](const jet::TableDef& t, const QString& name) {
        for (const jet::Field& f : t.Fields)
            if (jet::FoldName(f.Name) == jet::FoldName(name)) return f.Name;
        throw vb::Error(jet::err::ItemNotFound, QStringLiteral("項目 '%1' はこのコレクションにありません。").arg(name));
    };
    QStringList fields, on, order;
    // For each record position, less one, the index of its value in the SELECT list. The two
    // differ because key copies add no field of their own, so the write loop has to go through
    // this array.
    std::array<int, kSiteWidth> column{};
    for (const SitePosition& p : layout) {
        const auto i = static_cast<std::size_t>(p.position - 1);
        if (p.table == SiteTable::KeyCopy) {
            // A key copy repeats a value already selected: position 140 takes the column of
            // position 1, position 141 that of position 2. The original must therefore come
            // earlier in the layout than its copy.
            column[i] = column[static_cast<std::size_t>(p.position - 140)];
            continue;
        }
        const QString name = QString::fromUtf16(p.field);
        fields << (p.table == SiteTable::Sub ? QStringLiteral("s.[") + stored(subDef, name)
                                             : QStringLiteral("m.[") + stored(mainDef, name)) +
                      u']';
        column[i] = static_cast<int>(fields.size() - 1);
    }
    // The same five key fields make both the join condition and the sort order. Indexing the
    // layout with k - 1 relies on its entries standing in position order without gaps.
    for (int k : kSiteKeyPositions) {
        const QString f = QString::fromUtf16(layout[static_cast<std::size_t>(k - 1)].field);
        on << QStringLiteral("m.%1 = s.%1").arg(f);
        order << QStringLiteral("m.") + f;
    }
    // Indexes 12 and 13 are positions 13 and 14, the same two values the import tests as vals[12]
    // and vals[13].
    const auto appraiserNumber = static_cast<std::size_t>(column[12]);
    const auto appraiserName = static_cast<std::size_t>(column[13]);

    // The header counts exactly the lines that follow.
    long rows = 0;
    long count = 0;
    {
        // Both names come from the SELECT list with their m. prefix, so the main table needs the
        // alias m here as well. Only these two fields are read, in the order IsOwnSite takes them.
        auto counted = db->OpenRecordset(QStringLiteral("SELECT %1, %2 FROM %3 AS m")
                                             .arg(fields[static_cast<qsizetype>(appraiserNumber)],
                                                  fields[static_cast<qsizetype>(appraiserName)], schema::kMainTable),
                                         jet::dbOpenForwardOnly);
        for (; !counted->IsEOF(); counted->MoveNext()) {
            ++rows;
            // rows counts every main row and sets the range of the meter, while count has only the
            // sites to be written and goes into the header.
            if (!choices.ownDataOnly || IsOwnSite(counted->Value(0), counted->Value(1), choices)) ++count;
        }
    }
    // Only the choice of own data can end here. When all sites are wanted, an empty table goes on
    // and gives a file holding just the header line with count 0.
    if (choices.ownDataOnly && count == 0) {
        db->Close();
        warnExchange(municipalityName + QStringLiteral(" の標準宅地調書で") + vb::RTrim(choices.appraiserName) +
                     QStringLiteral(" 鑑定士のデータは有りませんでした。"));
        result.outcome = Outcome::NotWritten;
        return result;
    }
    // 32,767 sites still pass and 32,768 throw. The test stands before the text file is opened, so
    // a refused export leaves a file already at that path as it was.
    if (count > 32767) throw vb::Error(6, QStringLiteral("1 つのファイルに書き出せる標準宅地は 32,767 件までです。"));

    ClsTextFile file;
    if (!file.WriteOpenText(textPath, true)) {
        warnExchange(u'[' + textPath + QStringLiteral("]が開けません。"));
        result.outcome = Outcome::Failed;
        return result;
    }
    const QChar separator = u'|';
    const QString crlf = QStringLiteral("\r\n");
    // Lines are handed to the file in blocks: one conversion to code page 932 for
    // many lines.
    QString block = u'"' + kCurrentTag + QStringLiteral("\"|") + QString::number(count) + crlf;
    // Each block ends a line, which hands it to the system at once: a full disk is
    // reported here, not lost when the file closes.
    auto flush = [&] {
        if (block.isEmpty()) return;
        // The write ends the line itself, so the block's last CR LF is taken off; left in, it
        // would put an empty line after every block.
        block.chop(crlf.size());
        file.FilePrintNonObj(vb::Variant(block), true);
        block.clear();
    };

    view.SetMeterRange(static_cast<int>(rows));
    // The LEFT JOIN keeps a main row that has no sub row. The lines agree with the header count as
    // long as the sub table holds a key at most once, since a second match would give a second
    // line.
    jet::RecordsetPtr rs =
        db->OpenRecordset(QStringLiteral("SELECT %1 FROM %4 AS m LEFT JOIN %5 AS s ON (%2) ORDER BY %3")
                              .arg(fields.join(u','), on.join(QStringLiteral(" AND ")), order.join(u','),
                                   schema::kMainTable, schema::kSubTable),
                          jet::dbOpenForwardOnly);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const std::vector<vb::Variant>& values = rs->Values();
        // This must stay the same test as in the counting loop above, otherwise the header would
        // promise a different number of lines.
        if (choices.ownDataOnly && !IsOwnSite(values[appraiserNumber], values[appraiserName], choices)) continue;
        bool altered = false;
        for (const SitePosition& p : layout) {
            if (p.position > 1) block += separator;
            const vb::Variant& v = values[static_cast<std::size_t>(column[static_cast<std::size_t>(p.position - 1)])];
            // Every kind other than text is written as a bare number; only texts get quotes.
            if (p.kind != ValueKind::Text) {
                block += NumberText(NumberOf(v));
                continue;
            }
            QString t = TextOf(v);
            // Done before PrepareText, so that the text is checked for a quote at its end or
            // before a separator in the form in which it will be written.
            if (p.lineBreaksRemoved) t.remove(QStringLiteral("\r\n"));
            bool changed = false;
            block += u'"';
            block += PrepareText(t, separator, &changed);
            block += u'"';
            // changed belongs to one text and altered to the whole site, so a site with several
            // changed texts is still listed once.
            altered = altered || changed;
        }
        block += crlf;
        // The size is tested only after a complete record, so a block never ends in the middle of
        // a line. It may grow past 32,768 characters by the length of the last record.
        if (block.size() >= 32768) flush();
        ++result.written;
        if (altered)
            result.alteredSites << AlteredSiteLabel(TextOf(values[static_cast<std::size_t>(column[3])]),
                                                    NumberOf(values[static_cast<std::size_t>(column[4])]),
                                                    NumberOf(values[static_cast<std::size_t>(column[5])]));
        view.SetMeterPosition(result.written);
    }
    // Writes what is left since the last full block, which includes the header when the file is
    // short. If the last record has just filled a block, there is nothing left and flush returns
    // at once.
    flush();
    view.SetMeterPosition(0);
    file.CloseText();
    // The recordset is let go before the database it reads from is closed.
    rs.reset();
    db->Close();
    return result;
}

SiteExportResult ExportSiteRecords(double municipalityNumber, const QString& municipalityName, const Choices& choices,
                                   const QString& exchangeFolder, View& view, bool zipToDestination)
{
    SiteExportResult result;
    if (!PrepareWorkFolder()) {
        result.outcome = Outcome::Failed;
        return result;
    }
    view.SetStatus(QStringLiteral("ただ今、「") + municipalityName + QStringLiteral("」標準宅地調書複写中・・・"));
    const QString base = ExchangeBaseName(municipalityNumber, Kind::h);
    const QString textPath = fs::join(WorkFolder(), base + QStringLiteral(".txt"));
    result = WriteSiteRecordFile(MunicipalityDatabasePath(municipalityNumber, Kind::h), textPath, municipalityNumber,
                                 municipalityName, choices, view);
    // Both a failure and the case of no own data stop here, so neither the box of altered texts
    // nor the archive step follows a file that was not written.
    if (result.outcome != Outcome::Done) return result;
    if (!result.alteredSites.isEmpty()) warnExchange(AlteredSitesText(municipalityName, result.alteredSites));
    // If the archive step fails, only the outcome changes; the number written and the altered
    // sites still describe the text file left in the work folder.
    if (zipToDestination && !ZipToDestination(WorkFolder(), exchangeFolder, base, 1, view))
        result.outcome = Outcome::Failed;
    return result;
}

// ---------------------------------------------------------------- import

namespace {

// The fields of both tables by record position, found once per file.
struct ImportColumns {
    std::array<int, kSiteWidth> main{};  // -1: not a 主テーブル field
    std::array<int, kSiteWidth> sub{};   // -1: not one of the seven texts
    // The layout names the key fields as fields of the main table, so their places in the sub
    // table are looked up separately, in the order of kSiteKeyPositions.
    std::array<int, 5> subKey{};
};

ImportColumns importColumnsOf(const jet::Recordset& main, const jet::Recordset& sub)
{
    ImportColumns c;
    c.main.fill(-1);
    c.sub.fill(-1);
    // A key copy matches neither branch and stays -1 in both arrays: the import reads its value
    // from the line but does not store it.
    for (const SitePosition& p : SiteLayout()) {
        const QString name = QString::fromUtf16(p.field);
        const auto i = static_cast<std::size_t>(p.position - 1);
        if (p.table == SiteTable::Main) c.main[i] = FieldOf(main, name);
        else if (p.table == SiteTable::Sub) c.sub[i] = FieldOf(sub, name);
    }
    for (std::size_t k = 0; k < 5; ++k)
        c.subKey[k] =
            FieldOf(sub, QString::fromUtf16(SiteLayout()[static_cast<std::size_t>(kSiteKeyPositions[k] - 1)].field));
    return c;
}

// Turns a text into a number or throws a type conversion error that names the field, so that the
// box can tell which value of the record was wrong.
double positionNumber(const QString& text, const SitePosition& p)
{
    double v = 0;
    if (!ParseNumber(text, v))
        throw vb::Error(jet::err::TypeConversion,
                        QStringLiteral("データ型変換エラーです。(%1)").arg(QString::fromUtf16(p.field)));
    return v;
}

vb::Variant fieldValue(const QString& text, const SitePosition& p)
{
    // Integer positions go through Val and accept an empty text, while the remaining number kinds
    // are parsed strictly and throw on a text that is not a number.
    switch (p.kind) {
    case ValueKind::Text: return vb::Variant(text);
    case ValueKind::Integer: return vb::Variant(vb::Val(text));  // 確定フラグ: "" gives 0
    default: return vb::Variant(positionNumber(text, p));
    }
}

// The keys of the sites a table holds.
QSet<QByteArray> storedKeys(jet::Database& db, const QString& table)
{
    // Reads the key of every row once, so that the import can tell an update from an addition by a
    // look in the set. RowKey has to give the same bytes for a key read here and for the same key
    // built from the file's text.
    QSet<QByteArray> keys;
    QStringList fields;
    for (int k : kSiteKeyPositions) fields << QString::fromUtf16(SiteLayout()[static_cast<std::size_t>(k - 1)].field);
    auto rs = db.OpenRecordset(QStringLiteral("SELECT %1 FROM %2").arg(fields.join(u','), table), jet::dbOpenSnapshot);
    std::vector<vb::Variant> key(5);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const auto& v = rs->Values();
        for (std::size_t k = 0; k < 5; ++k) key[k] = v[k];
        keys.insert(RowKey(key));
    }
    return keys;
}

// Stores one record: the 主テーブル row, then the サブテーブル row, both found and
// keyed by positions 1, 2, 4, 5 and 6.
void storeRecord(jet::Recordset& main, jet::Recordset& sub, const ImportColumns& c, const std::vector<QString>& vals,
                 int width, const std::vector<vb::Variant>& key, QSet<QByteArray>& mainKeys, QSet<QByteArray>& subKeys,
                 long pass, View& view)
{
    const auto& layout = SiteLayout();
    const QByteArray k = RowKey(key);
    // The third argument says whether the table already holds the key, and the lambda fills in the
    // fields of the row in either case.
    StoreRow(main, key, mainKeys.contains(k), [&] {
        // The first six positions are set without a test for -1, so all of them must be fields of
        // the main table. They hold the key and the site's name, and once they are accepted the
        // status line shows that site.
        for (int i = 0; i < 6; ++i) {
            const auto at = static_cast<std::size_t>(i);
            main.SetValue(c.main[at], fieldValue(vals[at], layout[at]));
        }
        view.SetStatus(QStringLiteral("ただ今、%1 「 ").arg(pass) + vals[3] + vals[4] + u'-' + vals[5] +
                       QStringLiteral(" 」標準宅地調書読込み中・・・"));
        // Stops at the width of the file's layout. With a file of 139 values, the fields of later
        // positions are not set at all.
        for (int i = 6; i < width; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (c.main[at] < 0) continue;
            main.SetValue(c.main[at], fieldValue(vals[at], layout[at]));
        }
    });
    // Noted only after the row has been stored, so a row that throws does not count as present. A
    // second record with the same key later in the file then updates the row instead of adding
    // another.
    mainKeys.insert(k);
    StoreRow(sub, key, subKeys.contains(k), [&] {
        // The sub row gets its key from the converted values, since the loop below sets only the
        // texts that belong to the sub table.
        for (std::size_t n = 0; n < 5; ++n) sub.SetValue(c.subKey[n], key[n]);
        for (int i = 0; i < width; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (c.sub[at] >= 0) sub.SetValue(c.sub[at], vb::Variant(vals[at]));
        }
    });
    subKeys.insert(k);
}

}  // namespace

SiteImportResult ReadSiteRecordFile(const QString& textPath, const QString& databasePath, double municipalityNumber,
                                    const QString& municipalityName, const Choices& choices, View& view,
                                    const QString& shownPath)
{
    SiteImportResult result;
    // What the user chose, as the boxes name it (the work copy is ours).
    const QString shown = shownPath.isEmpty() ? textPath : shownPath;
    const QString notRead =
        QStringLiteral("\r\n\r\n「") + municipalityName + QStringLiteral("」の標準宅地調書は読み込みませんでした。");
    // The file is looked at before anything is made for it: a file refused leaves the
    // data file as it was.
    const QString separator = FieldSeparator(choices.currentLayout);
    ClsTextFile file;
    SiteHeader header;
    if (!file.ReadOpenText(textPath)) {
        warnExchange(u'[' + shown + QStringLiteral("]が開けません。"));
        result.outcome = Outcome::Failed;
        return result;
    }
    // The file is code page 932; its lines end in CR LF or a lone CR.
    if (const QString fault =
            textio::checkCodePage932(textPath, textio::kCrLf | textio::kCr, QStringLiteral("ファイル"), shown);
        !fault.isEmpty()) {
        file.CloseText();
        warnExchange(fault + notRead);
        result.outcome = Outcome::Failed;
        return result;
    }
    // The text-file class names the file it reads: the user's file is named instead.
    const auto refusal = [&] { return QString(file.Refusal()).replace(textPath, shown); };
    file.FileReadExNonObj(false, separator);
    if (!file.Refusal().isEmpty()) {
        warnExchange(refusal() + notRead);
        result.outcome = Outcome::Failed;
        return result;
    }
    // COLDATA counts from 1, here as well as in the record loop, where value i of vals comes from
    // column i + 1.
    QStringList first;
    for (std::int32_t i = 1; i <= file.ColCnt(); ++i) first << file.COLDATA(i).toText();
    header = ReadSiteHeader(first);
    if (header.error != 0) {
        // A first line that does not read reads no better a second time: said once,
        // and the file is not read.
        file.CloseText();
        warnExchange(MduFileOperation::OpenErrorReason(header.error) + QStringLiteral("\r\n") +
                     QFileInfo(shown).fileName() + QStringLiteral("：") +
                     (header.errorText.isEmpty() ? vb::description(header.error) : header.errorText) + notRead);
        result.outcome = Outcome::Failed;
        return result;
    }

    // Made when missing; gone again unless the records read are kept.
    MadeDatabase made(databasePath);
    // The new database is created through a pointer of its own, which ends with this block; the
    // file is then opened below in the same way as one that already existed.
    if (made.Missing()) {
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(kelst::State().CurrentDataFileNumber, databasePath, slot,
                                        MduFileOperation::GetFileName(fs::toNative(databasePath)));
    }
    // The database, its recordsets and the transaction are declared after made. On an early return
    // they are destroyed in reverse order, so the database is let go before made can remove the
    // file. Keep this order of declarations.
    jet::DatabasePtr db;
    if (DAV_EVI::OpenDatabase(db, databasePath) != -1) {
        result.outcome = Outcome::Failed;
        return result;
    }
    // Opened as tables, because in DAO an index can be set only on a recordset of the table type.
    jet::RecordsetPtr main = db->OpenRecordset(kSiteMainTable, jet::dbOpenTable);
    main->SetIndex(kSiteIndex);
    jet::RecordsetPtr sub = db->OpenRecordset(kSiteSubTable, jet::dbOpenTable);
    sub->SetIndex(kSiteIndex);
    const ImportColumns columns = importColumnsOf(*main, *sub);
    result.width = header.width;

    // A negative count would make a meter range below zero. The loop does not run for it, nor for
    // a count of 0, and the import then ends with nothing stored.
    view.SetMeterRange(std::max<std::int32_t>(header.count, 0));
    std::vector<QString> vals(static_cast<std::size_t>(header.width));
    std::vector<vb::Variant> key(5);
    // Both sets are filled before the transaction starts and are kept up to date by storeRecord
    // from then on.
    QSet<QByteArray> mainKeys = storedKeys(*db, kSiteMainTable);
    QSet<QByteArray> subKeys = storedKeys(*db, kSiteSubTable);
    dbscope::Transaction transaction(*db);
    // pass is the number of the record line in the file, not of stored records: lines that are
    // filtered out or skipped count too, and the boxes use it to point to the line.
    for (std::int32_t pass = 1; pass <= header.count; ++pass) {
        const std::int16_t read = file.FileReadExNonObj(false, separator);
        if (read == -2) {
            // The header promised more lines than the file holds.
            result.shortfall = header.count - pass + 1;
            break;
        }
        // The refusal has to be tested before the general read error below, since both come with a
        // nonzero result and only the latter offers another try.
        if (read != 0 && !file.Refusal().isEmpty()) {
            // Not a file of this layout: nothing of it is kept, and reading again
            // would not help.
            transaction.Rollback();
            warnExchange(refusal() + notRead);
            result.outcome = Outcome::Failed;
            result.stored = 0;
            return result;
        }
        if (read != 0) {
            // A line that cannot be read: the same box as any other failure.
            if (AskAfterError(vb::Error(vb::err::DeviceIO, QStringLiteral("ファイルを読めません。")))) {
                // Undoes the coming increment, so that the next try runs under the same line
                // number and the header count still fits.
                --pass;
                continue;
            }
            transaction.Rollback();
            result.outcome = Outcome::Interrupted;
            return result;
        }
        // Every element is overwritten for each line, so nothing of the previous record remains.
        // Blanks at the end of a value are dropped before the filters and the key see it.
        for (int i = 0; i < header.width; ++i)
            vals[static_cast<std::size_t>(i)] = vb::RTrim(file.COLDATA(i + 1).toText());

        view.SetMeterPosition(pass);
        double recordMunicipality = 0;
        // A first value that is not a number counts as another municipality too, and the record is
        // passed over without an error box.
        if (!ParseNumber(vals[0], recordMunicipality) || recordMunicipality != municipalityNumber) {
            ++result.otherMunicipality;
            continue;
        }
        // Tested after the municipality, so one record is never counted under both reasons.
        if (choices.ownDataOnly && !IsOwnAppraiser(vb::Val(vals[12]), vals[13], choices)) {
            ++result.otherAppraiser;
            continue;
        }
        // Said only when the record fails: built then.
        const auto where = [&] {
            return QStringLiteral("%1 の %2 件目の記録（%3%4-%5）")
                .arg(QFileInfo(shown).fileName())
                .arg(pass)
                .arg(vals[3], vals[4], vals[5]);
        };
        const RecordStore stored = StoreRecord(
            {main.get(), sub.get()},
            [&] {
                // The key is converted inside the callback, so a key value that does not convert
                // fails like any other value of this record. The order is that of
                // kSiteKeyPositions, as in storedKeys, or the two keys would not match.
                for (std::size_t k = 0; k < 5; ++k) {
                    const auto at = static_cast<std::size_t>(kSiteKeyPositions[k] - 1);
                    key[k] = fieldValue(vals[at], SiteLayout()[at]);
                }
                storeRecord(*main, *sub, columns, vals, header.width, key, mainKeys, subKeys, pass, view);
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
    // Commit comes before Keep: if the commit throws, made has not been told to keep the file, and
    // a database created for this import goes again.
    transaction.Commit();
    made.Keep();
    view.SetMeterPosition(0);
    file.CloseText();
    main.reset();
    sub.reset();
    db->Close();

    // Everything left out is told in one box after the database is closed. None of these notes
    // changes the outcome, which stays Done.
    QStringList notes;
    if (result.otherMunicipality > 0)
        notes << QStringLiteral("市区町村№が %1 と異なる %2 件は読み込みませんでした。")
                     .arg(MunicipalityCode(municipalityNumber))
                     .arg(result.otherMunicipality);
    if (result.shortfall > 0)
        notes << QStringLiteral("ファイルの件数 %1 件に対して、%2 件分の行が有りませんでした。")
                     .arg(header.count)
                     .arg(result.shortfall);
    if (result.skipped > 0) notes << SkippedNote(result.skipped, result.stored);
    if (!notes.isEmpty())
        warnExchange(QStringLiteral("「") + municipalityName + QStringLiteral("」の標準宅地調書：\n") +
                     notes.join(u'\n'));
    return result;
}

SiteImportResult ImportSiteRecords(double municipalityNumber, const QString& municipalityName, const Choices& choices,
                                   const QString& exchangeFolder, View& view, const QString& databasePath)
{
    SiteImportResult result;
    view.SetStatus(QStringLiteral("ただ今、「") + municipalityName + QStringLiteral("」標準宅地調書読込み中・・・"));
    const QString base = ExchangeBaseName(municipalityNumber, Kind::h);
    // A copy that failed may have left something in the work folder, so it is removed on this path
    // as well.
    if (!BringExchangeFile(exchangeFolder, base, choices, view)) {
        RemoveBroughtFile(base);
        result.outcome = Outcome::Failed;
        return result;
    }
    result = ReadSiteRecordFile(
        fs::join(WorkFolder(), base + QStringLiteral(".txt")),
        databasePath.isEmpty() ? MunicipalityDatabasePath(municipalityNumber, Kind::h) : databasePath,
        municipalityNumber, municipalityName, choices, view, BroughtFileName(exchangeFolder, base, choices));
    RemoveBroughtFile(base);
    return result;
}

}  // namespace exchange
