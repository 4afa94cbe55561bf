/*
 * Moves the rows of one kind between a municipality's database and a delimited text file, driven
 * by a KindRecord that fixes the order, type and key part of every value. Both directions read the
 * site list first and match records to sites through byte keys from siteKeyOf, so the two sides
 * must build their keys alike. The export gathers the stored rows in a hash and then writes line
 * by line from the site list. The import checks the file before it touches the database, then
 * stores record by record inside one transaction. ExportKind and ImportKind wrap this with the
 * work folder and the exchange folder.
 */
#include "platform/outside_headers.h"

#include "exchange/memo_kind_exchange.h"

#include "common/cls_text_file.h"
#include "common/database_access.h"
#include "common/file_operations.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/text_code_page.h"
#include "data/database_creators.h"
#include "data/field_patches.h"
#include "data/table_names.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_rows.h"
#include "exchange/site_exchange.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/jet/text_key.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace exchange {

namespace {

constexpr ValueKind N = ValueKind::Number;
constexpr ValueKind T = ValueKind::Text;

// Puts the five key fields ahead of a kind's own. The rest of the code relies on their places:
// index 0 and 1 are the municipality, 2 to 4 the site, so neither their order nor their number can
// change alone.
std::vector<KindField> withKey(std::initializer_list<KindField> rest)
{
    std::vector<KindField> f{{u"市区町村№", N, false},
                             {u"市区町村", T, false},
                             {u"標準宅地番号", T, false},
                             {u"標準宅地番号1", N, false},
                             {u"標準宅地番号2", N, false}};
    f.insert(f.end(), rest);
    return f;
}

// Five key fields and thirteen of its own make 18 values. The first twelve end with the opinion,
// and storedWidth counts on that: a field put in before the correction values would shift its cut.
// Those six last values are read by their leading number, so odd text in them raises no conversion
// error.
const KindRecord kMemo{Kind::m,
                       u"メモ価格",
                       u"のメモ価格で ",
                       u" 鑑定士のデータは有りませんでした。",
                       1,
                       true,
                       false,
                       withKey({{u"今回標準価格A", N, false},
                                {u"前回標準価格B", N, false},
                                {u"今回鑑定価格C", N, false},
                                {u"前回鑑定価格D", N, false},
                                {u"率1", N, false},
                                {u"率2", N, false},
                                {u"代表不動産鑑定士意見", T, false},
                                {u"時点修正1変動率", N, true},
                                {u"時点修正1価格", N, true},
                                {u"時点修正2変動率", N, true},
                                {u"時点修正2価格", N, true},
                                {u"時点修正3変動率", N, true},
                                {u"時点修正3価格", N, true}})};

// With ownDataOnImport off, the import takes the records of every site the receiver has, even when
// only own data is chosen; the export still narrows its site list.
const KindRecord kItems{Kind::k,
                        u"項目内容",
                        u"のメモ価格で ",
                        u" 鑑定士のデータは有りませんでした。",
                        1,
                        false,
                        true,
                        withKey({{u"第1項目", T, false},
                                 {u"第2項目", T, false},
                                 {u"第3項目", T, false},
                                 {u"第4項目", T, false},
                                 {u"第5項目", T, false},
                                 {u"第6項目", T, false},
                                 {u"第7項目", T, false},
                                 {u"第8項目", T, false},
                                 {u"第9項目", T, false},
                                 {u"第10項目", T, false}})};

// Twenty lines per site make keyWidth() 6, so the row number has to stay directly behind the five
// site fields: export and import both take it from index 5 as the last part of the key.
const KindRecord kStudy{Kind::s,
                        u"検討対象地点",
                        u"の検討対象地点で ",
                        u" 鑑定士のデータは有りませんでした。",
                        20,
                        false,
                        false,
                        withKey({{u"行番号", N, false},
                                 {u"行種別", T, false},
                                 {u"行県コード№", N, false},
                                 {u"行県コード", T, false},
                                 {u"行市区町村№", N, false},
                                 {u"行市区町村", T, false},
                                 {u"行宅地番号", T, false},
                                 {u"行宅地番号1", N, false},
                                 {u"行宅地番号2", N, false},
                                 {u"行価格", N, false},
                                 {u"行ランク", T, false}})};

// The record names 変動率E, which a table may still lack; addRateField therefore has to run before
// any lookup of these field names.
const KindRecord kRates{Kind::d,
                        u"時点修正率推移表",
                        u"の時点修正率推移表で ",
                        u" 鑑定士のデータ有りませんでした。",
                        1,
                        true,
                        false,
                        withKey({{u"用途", T, false},
                                 {u"価格A", N, false},
                                 {u"変動率B", N, false},
                                 {u"価格B", N, false},
                                 {u"変動率C", N, false},
                                 {u"価格C", N, false},
                                 {u"変動率D", N, false},
                                 {u"価格D", N, false},
                                 {u"変動率E", N, false},
                                 {u"価格E", N, false},
                                 {u"上昇率", N, false}})};

const QString kMain = schema::kMainTable;
const QString kIdx1 = QStringLiteral("IDX1");

void warn(const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); }

// FileExists answers in the Visual Basic manner, with -1 for True, so the result is compared and
// not used as a bool.
bool exists(const QString& path) { return ZkGlobal::FileExists(path) == -1; }

// A record the import cannot take: OK leaves it out and goes on, Cancel ends the
// import with the records taken so far kept. Asking again would fail again.
bool askSkip(const KindRecord& rec, const vb::Error& e, int record)
{
    // The first case that fits supplies the opening of the message: error 71, then a reason for
    // lack of room, then the form with or without the description label. Whichever it is, the
    // question with the record's number follows.
    QString message;
    if (e.number() == 71) message = QStringLiteral("ディスクがセットされていません！");
    else if (const QString full = MduFileOperation::NoRoomReason(e.number()); !full.isEmpty())
        message = full + QStringLiteral("\r\n\r\n");
    else if (rec.describedError)
        message = QStringLiteral("エラー番号%1が発生しました。\r\n\r\nエラー内容：%2\r\n\r\n")
                      .arg(e.number())
                      .arg(e.description());
    else message = QStringLiteral("エラー番号 %1が発生しました。\r\n%2\r\n").arg(e.number()).arg(e.description());
    // ReadKindFile counts a true answer as a skipped record and ends its loop on a false one.
    return MduFileOperation::AskOpenError(message +
                                          QStringLiteral("%1 件目の記録を読み飛ばして継続しますか？").arg(record));
}

using Creator = void (*)(std::int32_t, const QString&, jet::DatabasePtr&, const QString&);

// Pairs with RecordOf: both send every kind other than m, k and s to the correction rates, so a
// kind outside the four would be handled as d without an error. Callers must pass one of the four.
Creator creatorOf(Kind kind)
{
    switch (kind) {
    case Kind::m: return &kelst::CreateMemoPriceDatabase;
    case Kind::k: return &kelst::CreateFreeColumnDatabase;
    case Kind::s: return &kelst::CreateRankingDatabase;
    default: return &kelst::CreateCorrectionRateDatabase;
    }
}

// One line of the site list. The number and name serve the import, which drops sites of other
// municipalities by them; the export writes the number and name its caller gave for a site without
// a stored row.
struct SiteRow {
    double number = 0;
    QString name;
    QString site;
    double n1 = 0;
    double n2 = 0;
    bool own = false;         // the appraiser's, character by character (the import's test)
    bool ownQueried = false;  // the appraiser's as a query over the file finds it (the export's)
};

// Whether a text equals a given one as the files compare texts. Rows of one file
// mostly repeat the same text, so the last answer is kept.
class SameText {
public:
    // The key of the wanted text is built once here, so each later test costs at most one more
    // key.
    explicit SameText(const QString& text) : key_(jet::TextKey(text)) {}
    bool operator()(const QString& text)
    {
        // known_ is needed because last_ starts out empty: without it an empty first text would
        // look like a repeat and get the initial false, even where the wanted text is empty too.
        if (!known_ || text != last_) {
            last_ = text;
            same_ = jet::TextKey(text) == key_;
            known_ = true;
        }
        return same_;
    }

private:
    QByteArray key_;
    QString last_;
    bool known_ = false;
    bool same_ = false;
};

// The site list of the site-record file in key order, with the appraiser test.
std::vector<SiteRow> readSites(jet::Database& db, const Choices& choices)
{
    // Only the fields used, in key order: a table cursor would read every field of
    // every site.
    std::vector<SiteRow> sites;
    // The indexes 0 to 6 used below follow this SELECT list, and the ORDER BY decides the order in
    // which the export writes its sites. A change to the list has to be carried into the loop.
    auto rs =
        db.OpenRecordset(QStringLiteral("SELECT 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, "
                                        "担当鑑定士№, 担当鑑定士 FROM %1 ORDER BY 市区町村№, 市区町村, "
                                        "標準宅地番号, 標準宅地番号１, 標準宅地番号２")
                             .arg(schema::kMainTable),
                         jet::dbOpenSnapshot);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const auto& v = rs->Values();
        // The query-like test is made only when own data is chosen; otherwise ownQueried stays
        // false for every site and means nothing, so it may be read only under that choice. The
        // plain test is made in any case.
        sites.push_back({NumberOf(v[0]), TextOf(v[1]), TextOf(v[2]), NumberOf(v[3]), NumberOf(v[4]),
                         IsOwnSite(v[5], v[6], choices), choices.ownDataOnly && IsOwnSiteQueried(v[5], v[6], choices)});
    }
    return sites;
}

// A row's key after the municipality: the site, and for study points the line.
QByteArray siteKeyOf(const QString& site, double n1, double n2)
{
    QByteArray k;
    k.reserve(64);
    jet::AppendTextKey(k, site);
    jet::AppendNumberKey(k, n1);
    jet::AppendNumberKey(k, n2);
    return k;
}

// The first fields of the kind in record order, under their stored names, as one
// query over its table.
QString selectFields(jet::Database& db, const KindRecord& rec, int count)
{
    // The table is opened only to learn the stored spelling of each field name, which may differ
    // from the record's. Column i of the query is then field i of the record, so callers index the
    // values by record position. The count must not exceed the record's width; the export asks for
    // all fields, the import for the key alone.
    auto table = db.OpenRecordset(kMain, jet::dbOpenTable);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << table->FieldAt(FieldOf(*table, QString::fromUtf16(rec.fields[static_cast<std::size_t>(i)].name))).Name;
    return QStringLiteral("SELECT ") + names.join(u',') + QStringLiteral(" FROM %1").arg(schema::kMainTable);
}

// The same key as values, in record order, for writing and for StoreRow. The row argument counts
// only for study points; for the other kinds it is ignored, and the import passes 0.
std::vector<vb::Variant> keyOf(const KindRecord& rec, double number, const QString& name, const QString& site,
                               double n1, double n2, double row)
{
    std::vector<vb::Variant> key{vb::Variant(number), vb::Variant(name), vb::Variant(site), vb::Variant(n1),
                                 vb::Variant(n2)};
    if (rec.keyWidth() == 6) key.emplace_back(row);
    return key;
}

// Maps record positions to table positions: entry i is the column in which field i lies. The
// import writes through it, so the table's own column order need not match the record's.
std::vector<int> kindColumnsOf(const KindRecord& rec, const jet::Recordset& rs)
{
    std::vector<int> columns;
    for (const KindField& f : rec.fields) columns.push_back(FieldOf(rs, QString::fromUtf16(f.name)));
    return columns;
}

// Does nothing for the other kinds or when the file is missing, so it can be called ahead of the
// open without a check by the caller.
void addRateField(Kind kind, const QString& path)
{
    // Older correction-rate files lack 変動率E; the record always carries it.
    if (kind == Kind::d && exists(path)) kelst::AddCorrectionRateEField(path);
}

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it.
const KindRecord& RecordOf(Kind kind)
{
    switch (kind) {
    case Kind::m: return kMemo;
    case Kind::k: return kItems;
    case Kind::s: return kStudy;
    default: return kRates;
    }
}

// ---------------------------------------------------------------- export

KindExportResult WriteKindFile(Kind kind, const QString& siteDatabase, const QString& kindDatabase,
                               const QString& textPath, double number, const QString& name, const Choices& choices,
                               View& view)
{
    const KindRecord& rec = RecordOf(kind);
    KindExportResult result;
    addRateField(kind, kindDatabase);

    std::vector<SiteRow> sites;
    {
        jet::DatabasePtr db;
        if (DAV_EVI::OpenDatabase(db, siteDatabase) != -1) {
            result.outcome = Outcome::Failed;  // the open has told why
            return result;
        }
        sites = readSites(*db, choices);
        db->Close();
    }
    // An appraiser without sites ends the export with a box and NotWritten, not Failed, and before
    // the text file is opened, so no file with a header alone comes about.
    if (choices.ownDataOnly) {
        std::erase_if(sites, [](const SiteRow& s) { return !s.ownQueried; });
        if (sites.empty()) {
            warn(name + QString::fromUtf16(rec.noOwnData) + vb::RTrim(choices.appraiserName) +
                 QString::fromUtf16(rec.noOwnDataEnd));
            result.outcome = Outcome::NotWritten;
            return result;
        }
    }

    // The kind's rows of this municipality by key, read in one pass. A row is found
    // as a seek on the key finds it: a municipality name or site number in the other
    // width or letter case is the same key.
    QHash<QByteArray, std::vector<vb::Variant>> rows;
    {
        jet::DatabasePtr db;
        if (DAV_EVI::OpenDatabase(db, kindDatabase) != -1) {
            result.outcome = Outcome::Failed;
            return result;
        }
        auto rs = db->OpenRecordset(selectFields(*db, rec, rec.width()), jet::dbOpenSnapshot);
        SameText municipality(name);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const std::vector<vb::Variant>& values = rs->Values();
            // The number is compared first, which spares the text comparison for rows of other
            // municipalities.
            if (NumberOf(values[0]) != number || !municipality(TextOf(values[1]))) continue;
            QByteArray key = siteKeyOf(TextOf(values[2]), NumberOf(values[3]), NumberOf(values[4]));
            if (rec.keyWidth() == 6) jet::AppendNumberKey(key, NumberOf(values[5]));
            // Insert replaces an entry with the same key: of two stored rows whose keys compare as
            // equal, the one read later is exported.
            rows.insert(key, values);
        }
        rs.reset();
        db->Close();
    }

    ClsTextFile file;
    if (!file.WriteOpenText(textPath, true)) {
        warn(u'[' + textPath + QStringLiteral("]が開けません。"));
        result.outcome = Outcome::Failed;
        return result;
    }
    try {
        const QChar separator = u'|';
        const QString crlf = QStringLiteral("\r\n");
        // The site count is widened to 64 bits before it is multiplied. Three sites give 60 for
        // study points and 3 for the other kinds; the import reads exactly as many records as this
        // header value says, so it must equal the lines written below.
        const auto count = static_cast<qint64>(sites.size()) * rec.linesPerSite;
        QString block = u'"' + kCurrentTag + QStringLiteral("\"|") + QString::number(count) + crlf;
        // Hands over the lines gathered so far without the last CR LF, so the block has line ends
        // only between its lines. The empty test matters for the call after the loop: if the last
        // site filled the block, it has just been flushed and nothing is left to print.
        auto flush = [&] {
            if (block.isEmpty()) return;
            block.chop(crlf.size());
            file.FilePrintNonObj(vb::Variant(block), true);
            block.clear();
        };
        bool altered = false;  // a text of the site had a quote made full-width
        // Writes one value without a separator, which the loop puts between values. Texts are
        // quoted and numbers are bare. The local flag is merged into altered, so a change in one
        // text is not lost when the next one needs none.
        auto put = [&](const KindField& f, const vb::Variant& v) {
            if (f.kind == ValueKind::Text) {
                bool changed = false;
                block += u'"';
                block += PrepareText(TextOf(v), separator, &changed);
                block += u'"';
                altered = altered || changed;
            } else {
                block += NumberText(NumberOf(v));
            }
        };
        view.SetMeterRange(static_cast<int>(sites.size()));
        for (const SiteRow& s : sites) {
            altered = false;
            const QByteArray siteKey = siteKeyOf(s.site, s.n1, s.n2);
            QByteArray rowKey;
            for (int r = 1; r <= rec.linesPerSite; ++r) {
                const auto key = keyOf(rec, number, name, s.site, s.n1, s.n2, r);
                rowKey = siteKey;
                if (rec.keyWidth() == 6) jet::AppendNumberKey(rowKey, r);
                const auto found = rows.constFind(rowKey);
                for (int i = 0; i < rec.width(); ++i) {
                    if (i > 0) block += separator;
                    const KindField& f = rec.fields[static_cast<std::size_t>(i)];
                    if (found != rows.cend()) put(f, (*found)[static_cast<std::size_t>(i)]);
                    else if (i < rec.keyWidth()) put(f, key[static_cast<std::size_t>(i)]);
                    else put(f, vb::Variant());  // no row: zeros and empty texts
                }
                block += crlf;
                ++result.written;
            }
            // Tested after the site's lines are done, so a site with changes in several of its
            // twenty lines is still named once.
            if (altered) result.alteredSites << AlteredSiteLabel(s.site, s.n1, s.n2);
            // Checked once per site, so a block can exceed 32768 characters by up to the lines of
            // one site.
            if (block.size() >= 32768) flush();
            ++result.sites;
            view.SetMeterPosition(result.sites);
        }
        flush();
        file.CloseText();
    } catch (const vb::Error&) {
        // A half-written file never travels.
        file.CloseText();
        // The file has been closed first because Windows does not delete a file that is still held
        // open in the usual way. The error then goes on to the caller.
        QFile::remove(fs::resolve(textPath));
        throw;
    }
    view.SetMeterPosition(0);
    return result;
}

KindExportResult ExportKind(Kind kind, double number, const QString& name, const Choices& choices,
                            const QString& exchangeFolder, View& view)
{
    const KindRecord& rec = RecordOf(kind);
    KindExportResult result;
    view.SetStatus(QStringLiteral("ただ今、「") + name + QStringLiteral("」") + QString::fromUtf16(rec.work) +
                   QStringLiteral("複写中・・・"));
    if (!PrepareWorkFolder()) {
        result.outcome = Outcome::Failed;
        return result;
    }
    const QString kindDatabase = MunicipalityDatabasePath(number, kind);
    // Only item contents are checked for a missing file, which counts as nothing to write. For the
    // other kinds a missing file is left to the opening in WriteKindFile.
    if (kind == Kind::k && !exists(kindDatabase)) {
        warn(QStringLiteral("項目内用は存在しませんでした。"));
        result.outcome = Outcome::NotWritten;
        return result;
    }
    const QString base = ExchangeBaseName(number, kind);
    // The site list comes from the municipality's file of kind h, whatever kind is exported. The
    // assignment replaces the whole result, so nothing may be counted in it before this call.
    result = WriteKindFile(kind, MunicipalityDatabasePath(number, Kind::h), kindDatabase,
                           fs::join(WorkFolder(), base + QStringLiteral(".txt")), number, name, choices, view);
    if (result.outcome != Outcome::Done) return result;
    if (!result.alteredSites.isEmpty()) warn(AlteredSitesText(name, result.alteredSites));
    // Reached only with a complete text file. A failure here changes the outcome alone; the counts
    // and the altered sites stay as the writing left them.
    if (!ZipToDestination(WorkFolder(), exchangeFolder, base, 1, view)) result.outcome = Outcome::Failed;
    return result;
}

// ---------------------------------------------------------------- import

namespace {

// The header's count: value 2 of a current-layout line (after its tag), value 1 of
// a previous-layout line; the number it begins with, a half to the even neighbour.
std::int32_t headerCount(const QString& value)
{
    // Rounding to even makes 2.5 into 2 and 3.5 into 4.
    const double v = std::nearbyint(ParseLeadingNumber(value));
    // Written as a negation so that a value that is not a number gives 0 as well, like zero and
    // negative counts. The cap below comes before the cast because converting a double beyond the
    // 32-bit range is undefined.
    if (!(v > 0)) return 0;
    return v >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                         : static_cast<std::int32_t>(v);
}

vb::Variant numberValue(const QString& text, const KindField& f)
{
    // Fields marked leadingNumber, and empty texts in any number field, take the lenient way and
    // cannot raise the conversion error. Other texts must be accepted whole by ParseNumber; if
    // not, the error reaches the skip question for that record.
    if (f.leadingNumber || text.isEmpty()) return vb::Variant(ParseLeadingNumber(text));
    double v = 0;
    if (!ParseNumber(text, v))
        throw vb::Error(jet::err::TypeConversion,
                        QStringLiteral("データ型変換エラーです。(%1：「%2」)").arg(QString::fromUtf16(f.name), text));
    return vb::Variant(v);
}

// How many values of a record are stored. A memo-price record of the previous
// layout's form "H24" ends after the opinion: the six correction values it does
// not carry keep what the row holds, also when "H27" is chosen; with "H24" chosen
// they are never stored.
int storedWidth(const KindRecord& rec, const Choices& choices, int values)
{
    if (rec.kind != Kind::m || choices.currentLayout) return rec.width();
    // Five key fields and seven values up to and including the opinion.
    constexpr int kH24Width = 12;
    if (!choices.currentLayout && choices.form == old_layout::Edition::H24) return kH24Width;
    // With the other form chosen the record's own length decides: 12 values store 12, 14 store 14
    // and 18 store 18. A record of only 9 still stores 12, the missing three as empty values,
    // which overwrite what the row held.
    return std::clamp(values, kH24Width, rec.width());
}

}  // namespace

KindImportResult ReadKindFile(Kind kind, const QString& textPath, const QString& kindDatabase,
                              const QString& siteDatabase, double number, const QString& name, const Choices& choices,
                              View& view, const QString& shownPath)
{
    const KindRecord& rec = RecordOf(kind);
    KindImportResult result;
    // What the user chose, as the boxes name it (the work copy is ours).
    const QString shown = shownPath.isEmpty() ? textPath : shownPath;

    // The receiver's sites of this municipality, and whether each is the appraiser's.
    // Both tables are looked up by the caller's municipality: only the rows a seek
    // with its number and name can find are kept, keyed by the rest of their key.
    SameText municipality(name);
    // Maps a site key to whether the site is the appraiser's. A record whose key is absent is
    // counted in noSite and not stored.
    QHash<QByteArray, bool> sites;
    {
        jet::DatabasePtr db;
        if (DAV_EVI::OpenDatabase(db, siteDatabase) != -1) {
            result.outcome = Outcome::Failed;
            return result;
        }
        for (const SiteRow& s : readSites(*db, choices))
            if (s.number == number && municipality(s.name)) sites.insert(siteKeyOf(s.site, s.n1, s.n2), s.own);
        db->Close();
    }

    ClsTextFile file;
    if (!file.ReadOpenText(textPath)) {
        warn(u'[' + shown + QStringLiteral("]が開けません。"));
        result.outcome = Outcome::Failed;
        return result;
    }
    const QString separator = FieldSeparator(choices.currentLayout);
    // The text-file class names the file it reads: the user's file is named instead.
    const auto refusalOf = [&] { return QString(file.Refusal()).replace(textPath, shown); };
    // The file is code page 932; its lines end in CR LF or a lone CR.
    QString refusal =
        textio::checkCodePage932(textPath, textio::kCrLf | textio::kCr, QStringLiteral("ファイル"), shown);
    // This first read takes the header line, so the record loop further down begins with the
    // second line. It is made only if the code page check had no objection, and a refusal from
    // either ends the import before a database is created.
    if (refusal.isEmpty()) {
        file.FileReadExNonObj(false, separator);
        refusal = refusalOf();
    }
    if (!refusal.isEmpty()) {
        file.CloseText();
        warn(refusal + QStringLiteral("\r\n\r\n「") + name + QStringLiteral("」の") + QString::fromUtf16(rec.work) +
             QStringLiteral("は読み込みませんでした。"));
        result.outcome = Outcome::Failed;
        return result;
    }
    QStringList header;
    // COLDATA counts from 1 while the list counts from 0. Reading the list through value() gives
    // an empty text for a missing entry, so an empty first line fails the tag test instead of
    // reaching past the end.
    for (std::int32_t i = 1; i <= file.ColCnt(); ++i) header << vb::RTrim(file.COLDATA(i).toText());
    if (choices.currentLayout && header.value(0) != kCurrentTag) {
        file.CloseText();
        warn(QStringLiteral("「") + name + QStringLiteral("」の") + QString::fromUtf16(rec.work) +
             QStringLiteral("は2027形式のファイルではありません。読込みを中止しました。"));
        result.outcome = Outcome::Failed;
        return result;
    }
    // The current layout has its tag in front, which moves the count to index 1; the previous
    // layout begins with it.
    result.count = headerCount(header.value(choices.currentLayout ? 1 : 0));

    // Made only now that the file has been looked at; gone again unless what is read
    // is kept.
    MadeDatabase made(kindDatabase);
    // A missing database is created under the rounded municipality number; an existing one may
    // first need its field added. The creator's slot is separate from the db opened afterwards,
    // which the import works with.
    if (made.Missing()) {
        jet::DatabasePtr slot;
        const QString key = kelst::MunicipalityFileName(std::nearbyint(number), FileKindOf(kind));
        creatorOf(kind)(kelst::State().CurrentDataFileNumber, kindDatabase, slot, key);
    } else {
        addRateField(kind, kindDatabase);
    }
    jet::DatabasePtr db;
    if (DAV_EVI::OpenDatabase(db, kindDatabase) != -1) {
        file.CloseText();
        result.outcome = Outcome::Failed;
        return result;
    }
    auto rs = db->OpenRecordset(kMain, jet::dbOpenTable);
    rs->SetIndex(kIdx1);
    const std::vector<int> columns = kindColumnsOf(rec, *rs);
    // Keys of the rows already in the table for this municipality. StoreRow is told from this set
    // whether the record's row exists, so the set must keep step with what is stored.
    QSet<QByteArray> stored;
    {
        auto keys = db->OpenRecordset(selectFields(*db, rec, rec.keyWidth()), jet::dbOpenSnapshot);
        for (; !keys->IsEOF(); keys->MoveNext()) {
            const auto& v = keys->Values();
            if (NumberOf(v[0]) != number || !municipality(TextOf(v[1]))) continue;
            QByteArray key = siteKeyOf(TextOf(v[2]), NumberOf(v[3]), NumberOf(v[4]));
            if (rec.keyWidth() == 6) jet::AppendNumberKey(key, NumberOf(v[5]));
            stored.insert(key);
        }
    }

    view.SetMeterRange(result.count);
    const int width = rec.width();
    std::vector<QString> vals(static_cast<std::size_t>(width));
    // Every value of it is set anew for each record stored.
    std::vector<vb::Variant> row(static_cast<std::size_t>(width));
    // All records go into one transaction, so a refusal in the middle of the file can take back
    // everything stored before it.
    db->BeginTrans();
    bool cancelled = false;
    // The loop has no step of its own: pass grows only for real records, so blank lines do not use
    // up the header's count. Lines beyond that count are not read.
    for (std::int32_t pass = 0; pass < result.count && !cancelled;) {
        const std::int16_t read = file.FileReadExNonObj(false, separator);
        // The file ended early. With 60 announced and 57 records read the shortfall is 3; the
        // records already read are still committed.
        if (read == -2) {
            result.shortfall = result.count - pass;
            break;
        }
        // Unlike a bad record, a refusal by the text-file class ends the import without a
        // question. Leaving before made.Keep() also lets go of a database created in this run, and
        // stored goes back to 0 because the rollback undid those rows.
        if (read != 0 && !file.Refusal().isEmpty()) {
            // Not a file of this layout: nothing of it is kept.
            db->Rollback();
            file.CloseText();
            rs.reset();
            db->Close();
            warn(refusalOf() + QStringLiteral("\r\n\r\n「") + name + QStringLiteral("」の") +
                 QString::fromUtf16(rec.work) + QStringLiteral("は読み込みませんでした。"));
            view.SetMeterPosition(0);
            result.outcome = Outcome::Failed;
            result.stored = 0;
            return result;
        }
        const std::int32_t values = read == 0 ? file.ColCnt() : 0;
        if (read == 0 && (values == 0 || (values == 1 && file.COLDATA(1).toText().trimmed().isEmpty())))
            continue;  // a blank line is no record
        // Counted before the try block, so the question names the first record as 1, and a record
        // that fails counts towards the header's number like any other.
        ++pass;
        try {
            // A failed read is thrown inside the try block so that it leads to the same skip
            // question as a bad value.
            if (read != 0) throw vb::Error(vb::err::DeviceIO, QStringLiteral("ファイルを読めません。"));
            // Too many values make the record an error; too few are filled up with empty texts
            // below, which also clears what the previous record left in vals.
            if (values > width)
                throw vb::Error(9, QStringLiteral("1 件の値が %1 個を超えています（%2 個）。").arg(width).arg(values));
            for (int j = 0; j < width; ++j)
                vals[static_cast<std::size_t>(j)] = j < values ? vb::RTrim(file.COLDATA(j + 1).toText()) : QString();

            // The municipality in the record, vals[0] and vals[1], is not consulted: the site is
            // looked up by the remaining key fields, and the row is stored under the number and
            // name given by the caller.
            const double n1 = ParseLeadingNumber(vals[3]);
            const double n2 = ParseLeadingNumber(vals[4]);
            QByteArray rowKey = siteKeyOf(vals[2], n1, n2);
            const auto site = sites.constFind(rowKey);
            if (site == sites.cend()) {
                // The filter applies only to kinds with ownDataOnImport. Both this case and a
                // missing site are counted without a question to the user.
                ++result.noSite;
            } else if (rec.ownDataOnImport && choices.ownDataOnly && !site.value()) {
                ++result.otherAppraiser;
            } else {
                // Stored under the key it was looked up by: a second reading of
                // the same file finds its rows again.
                const auto key =
                    keyOf(rec, number, name, vals[2], n1, n2, rec.keyWidth() == 6 ? ParseLeadingNumber(vals[5]) : 0);
                // All values are converted before StoreRow touches the recordset, so a text that
                // is no number throws before an edit has begun.
                for (int i = 0; i < width; ++i) {
                    const auto at = static_cast<std::size_t>(i);
                    const KindField& f = rec.fields[at];
                    if (i < rec.keyWidth()) row[at] = key[at];
                    else row[at] = f.kind == ValueKind::Text ? vb::Variant(vals[at]) : numberValue(vals[at], f);
                }
                // Appended only now because the site lookup above needs the key without the row
                // number, while stored holds it with the number.
                if (rec.keyWidth() == 6) jet::AppendNumberKey(rowKey, NumberOf(key[5]));
                StoreRow(*rs, key, stored.contains(rowKey), [&] {
                    for (int i = 0; i < storedWidth(rec, choices, values); ++i)
                        rs->SetValue(columns[static_cast<std::size_t>(i)], row[static_cast<std::size_t>(i)]);
                });
                // Entered only after the row was stored without an error. If the file holds the
                // same key twice, the second record then overwrites the first instead of being
                // added beside it.
                stored.insert(rowKey);
                ++result.stored;
            }
        } catch (const vb::Error& e) {
            // Drops an edit that the error left unfinished, so the next record starts on a clean
            // recordset; rows stored earlier are not affected.
            CancelEdit(*rs);
            if (askSkip(rec, e, pass)) ++result.skipped;
            else cancelled = true;
        }
        view.SetMeterPosition(pass);
    }
    // Records taken before a Cancel stay taken.
    db->CommitTrans();
    // Comes after the commit and also covers a Cancel and a header count of 0, so a database
    // created in this run stays even if no record was stored in it.
    made.Keep();
    view.SetMeterPosition(0);
    file.CloseText();
    rs.reset();
    db->Close();
    // After a Cancel the closing box is left out; the counts up to that point are still returned
    // with the outcome Interrupted.
    if (cancelled) {
        result.outcome = Outcome::Interrupted;
        return result;
    }

    // Only a shortfall and skipped records are told here. Records without a site and those of
    // other appraisers go back to the caller in the result alone.
    QStringList notes;
    if (result.shortfall > 0)
        notes << QStringLiteral("ファイルの件数 %1 件に対して、%2 件分の行が有りませんでした。")
                     .arg(result.count)
                     .arg(result.shortfall);
    if (result.skipped > 0) notes << QStringLiteral("%1 件の記録を読み飛ばしました。").arg(result.skipped);
    if (!notes.isEmpty())
        warn(QStringLiteral("「") + name + QStringLiteral("」の") + QString::fromUtf16(rec.work) +
             QStringLiteral("：\n") + notes.join(u'\n'));
    return result;
}

KindImportResult ImportKind(Kind kind, double number, const QString& name, const Choices& choices,
                            const QString& exchangeFolder, View& view, const QString& kindDatabase,
                            const QString& siteDatabase)
{
    const KindRecord& rec = RecordOf(kind);
    KindImportResult result;
    view.SetStatus(QStringLiteral("ただ今、「") + name + QStringLiteral("」") + QString::fromUtf16(rec.work) +
                   QStringLiteral("読込み中・・・"));
    const QString base = ExchangeBaseName(number, kind);
    // The cleanup runs here too, as a failed fetch may leave a copy in the work folder.
    if (!BringExchangeFile(exchangeFolder, base, choices, view)) {
        RemoveBroughtFile(base);
        result.outcome = Outcome::Failed;
        return result;
    }
    // Reads the copy in the work folder but passes the name of the user's own file, so the boxes
    // show the file that was chosen. An empty database path stands for the municipality's usual
    // file: the kind's own for the rows, kind h for the sites.
    result = ReadKindFile(kind, fs::join(WorkFolder(), base + QStringLiteral(".txt")),
                          kindDatabase.isEmpty() ? MunicipalityDatabasePath(number, kind) : kindDatabase,
                          siteDatabase.isEmpty() ? MunicipalityDatabasePath(number, Kind::h) : siteDatabase, number,
                          name, choices, view, BroughtFileName(exchangeFolder, base, choices));
    RemoveBroughtFile(base);
    return result;
}

}  // namespace exchange
