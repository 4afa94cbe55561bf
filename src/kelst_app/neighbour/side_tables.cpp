/*
 * Loads and stores what the neighbour windows keep in the folder of a data file: title lists, site
 * pairs, base sites, and the site list with its volumes. The functions here share no open state:
 * each call builds its paths from the folder, does its work in a lambda run by WithDatabase, and
 * has closed its tables again when it returns. Values read pass through number or text, and shown
 * turns a 0 into an empty cell on the way to a list. The Write functions first make a file that is
 * missing and then change rows inside one transaction, so a save takes effect whole or not at all.
 * Facts about single sites come through SiteFiles, which joins the site-record and memo-price
 * files of a municipality.
 */
#include "platform/outside_headers.h"

#include "neighbour/side_tables.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/site_match_key.h"
#include "common/site_seek.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/jet/text_key.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "platform/vb/number_text.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

namespace neighbour {

namespace {

const QString kMainTable = schema::kMainTable;
const QString kIdx1 = QStringLiteral("IDX1");

double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }
QString text(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
// A 0 becomes an empty string, so a list cell cannot tell a stored 0 from a missing value; number
// brings both back to 0 when the cell is read again.
vb::Variant shown(double v) { return v == 0 ? vb::Variant(QString()) : vb::Variant(v); }

// The values stand in the order in which Seek compares them on IDX1: municipality number, name,
// then the three site parts. WriteVolumes passes the result to SeekOrAddNew, so a changed order
// would look for other rows.
std::vector<vb::Variant> keyOf(const SiteKey& k)
{
    return {vb::Variant(k.number), vb::Variant(k.name), vb::Variant(k.site), vb::Variant(k.site1),
            vb::Variant(k.site2)};
}

QString sidePath(const QString& folder, const QString& fileName)
{
    return ZkGlobal::AddTrailingBackslash(folder) + fileName;
}

// Creates a side table that is not there yet: false, said, where it cannot be made.
using Creator = void (*)(std::int32_t, const QString&, jet::DatabasePtr&, const QString&);
// The creator gets the full path as well as the bare file name. The writers call this before
// opening anything and give up with false when it fails.
bool ensureFile(const QString& path, int dataFileNumber, Creator create)
{
    return kelst::MakeIfMissing(
        path, [&](jet::DatabasePtr& slot) { create(dataFileNumber, path, slot, QFileInfo(path).fileName()); });
}

// A read that finds no side table makes it for the saves to come, except where the
// folder takes no new file: the read goes on with nothing stored, and nothing is said.
void ensureFileForReading(const QString& path, int dataFileNumber, Creator create)
{
    // The result is dropped on purpose: the reader returns its empty answer whether or not the
    // file could be made.
    if (!jet::FolderRefusesWriting(path)) ensureFile(path, dataFileNumber, create);
}

// Runs fn inside one transaction of db; an exception undoes it and passes on.
template <class Fn>
void inTransaction(jet::Database& db, Fn&& fn)
{
    // Only an exception skips the Commit; a plain return from within fn still commits what was
    // written so far. The rows of one save must therefore all be written inside a single call.
    dbscope::Transaction transaction(db);
    fn();
    transaction.Commit();
}

// A municipality's site-record or memo-price table on IDX1, opened once for a run.
struct SeekTable {
    jet::DatabasePtr db;
    jet::RecordsetPtr rs;
    // The look-ups of a run read in one transaction of their own.
    std::unique_ptr<dbscope::ReadTransaction> reading;
    std::unique_ptr<kelst::SiteSeek> finder;

    // fields: those the look-ups read; a seek decodes no other field of the row.
    SeekTable(const QString& path, const QStringList& fields)
    {
        // A missing file or a failed open leaves finder null, and from then on every seek answers
        // false. Callers need no check of their own for a municipality without this file.
        if (!ZkGlobal::FileExists(path)) return;
        DAV_EVI::OpenDatabase(db, path);
        if (!db) return;
        reading = std::make_unique<dbscope::ReadTransaction>(*db);
        rs = db->OpenRecordset(kMainTable, jet::dbOpenTable);
        finder = std::make_unique<kelst::SiteSeek>(*db, *rs, kMainTable);
        // A field this table does not have is left out of the seek fields, and value gives an
        // empty Variant for it.
        QStringList present;
        for (const QString& f : fields)
            if (rs->FieldIndex(f) >= 0) present << f;
        rs->SetSeekFields(present);
    }
    ~SeekTable()
    {
        // The order matters: finder was built on db and rs, and the read transaction runs on db,
        // so both must be gone before the recordset and then the database are closed.
        finder.reset();
        reading.reset();
        DAV_EVI::CloseObjectQuietly(rs);
        DAV_EVI::CloseObjectQuietly(db);
    }
    bool seek(const SiteKey& k) { return finder && finder->seek({k.number, k.name, k.site, k.site1, k.site2}); }
    // Call this only after seek returned true: rs is null when the file was not opened, and
    // otherwise the value is that of the row the last seek found.
    vb::Variant value(const QString& field) const
    {
        return rs->FieldIndex(field) < 0 ? vb::Variant() : rs->Value(field);
    }
};

// The site-record and memo-price files of every municipality a run looks into,
// each opened at its first look-up and closed at the end of the run.
class SiteFiles {
public:
    explicit SiteFiles(QString folder) : folder_(std::move(folder)) {}

    // The two files are asked independently, so a site present in only one of them still yields
    // that half of the facts. A site found in neither gives the same blank facts as an incomplete
    // key.
    SiteFacts lookup(const SiteKey& key)
    {
        SiteFacts facts;
        // Returning here keeps municipality 0, or a row without a site, from looking for and
        // opening files.
        if (!IsCompleteKey(key)) return facts;
        Pair& files = filesOf(key.number);
        if (files.sites->seek(key)) {
            facts.appraiser = text(files.sites->value(QStringLiteral("担当鑑定士")));
            facts.useClass = text(files.sites->value(QStringLiteral("用途区分")));
            facts.subcommittee = text(files.sites->value(QStringLiteral("分科会")));
        }
        if (files.memos->seek(key)) facts.price = number(files.memos->value(QStringLiteral("今回標準価格A")));
        return facts;
    }

    // Reads a single field, yet filesOf still opens both tables of the municipality at its first
    // use.
    QString useClass(const SiteKey& key)
    {
        if (!IsCompleteKey(key)) return QString();
        Pair& files = filesOf(key.number);
        return files.sites->seek(key) ? text(files.sites->value(QStringLiteral("用途区分"))) : QString();
    }

private:
    struct Pair {
        std::unique_ptr<SeekTable> sites;
        std::unique_ptr<SeekTable> memos;
    };
    // A municipality without files is remembered too, as a pair of empty SeekTables, so the folder
    // is searched once for each municipality in a run. The reference returned stays good while
    // others are added, because std::map does not move its entries.
    Pair& filesOf(double municipality)
    {
        auto it = open_.find(municipality);
        if (it != open_.end()) return it->second;
        Pair p;
        p.sites = std::make_unique<SeekTable>(
            kelst::FindMunicipalityFile(folder_, municipality, kelst::SiteRecordFile),
            QStringList{QStringLiteral("担当鑑定士"), QStringLiteral("用途区分"), QStringLiteral("分科会")});
        p.memos = std::make_unique<SeekTable>(kelst::FindMunicipalityFile(folder_, municipality, kelst::MemoPriceFile),
                                              QStringList{QStringLiteral("今回標準価格A")});
        return open_.emplace(municipality, std::move(p)).first->second;
    }

    QString folder_;
    std::map<double, Pair> open_;
};

}  // namespace

// --- title ------------------------------------------------------------------------

TitleLists ReadTitleLists(const QString& folder)
{
    // The flags tell the caller how far the read came: fileFound once the file exists, titleFound
    // once the head record with key 1 is there. Without the head record the lambda returns early
    // and both lists stay empty.
    TitleLists out;
    const QString path = sidePath(folder, kelst::kTitleFileName);
    if (!ZkGlobal::FileExists(path)) return out;
    out.fileFound = true;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto head = db.OpenRecordset(kMainTable, jet::dbOpenTable);
        head->SetIndex(kIdx1);
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (head->NoMatch()) return;
        out.titleFound = true;
        out.eraName = text(head->Value(QStringLiteral("価格時点")));
        out.eraYear = number(head->Value(QStringLiteral("価格年")));
        auto rs = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        rs->SetIndex(kIdx1);
        // Rows are sought by their number instead of scanned, so the list follows the row numbers
        // and gaps are passed over: with rows 1, 2 and 5 filled, three municipalities result. A
        // row numbered above 150 is not read.
        for (int r = 1; r <= 150; ++r) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(r))});
            if (rs->NoMatch()) continue;
            const double n = number(rs->Value(QStringLiteral("市区町村№")));
            if (n == 0) continue;
            out.municipalities.push_back({n, text(rs->Value(QStringLiteral("市区町村"))),
                                          text(rs->Value(QStringLiteral("分科会"))),
                                          number(rs->Value(QStringLiteral("分科会№")))});
        }
        // A title file without the second sub table is accepted; its block list is simply empty.
        if (!db.HasTable(schema::kSubTable2)) return;
        auto blocks = db.OpenRecordset(schema::kSubTable2, jet::dbOpenTable);
        blocks->SetIndex(kIdx1);
        for (int r = 1; r <= 50; ++r) {
            blocks->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(r))});
            if (blocks->NoMatch()) continue;
            const QString b = text(blocks->Value(QStringLiteral("分科会")));
            // The trim only decides whether the block counts as blank; the text is kept with any
            // trailing spaces it has.
            if (!vb::RTrim(b).isEmpty()) out.blocks.push_back(b);
        }
    });
    return out;
}

// --- pairs ------------------------------------------------------------------------

const std::array<PairField, 20>& PairFields()
{
    // The one map between grid columns and stored fields, used by ReadPairs, WritePairs and
    // ComparisonLines. The last member says whether a cell is a number, which is read through
    // number and shown, or a text. Column 1 has no field and is not stored. Each column also
    // serves as an index into arrays of kPairColumns + 1 entries, so a new column must stay within
    // that bound.
    static const std::array<PairField, 20> fields{{
        {2, u"標準宅地番号", false}, {3, u"標準宅地番号１", true}, {4, u"標準宅地番号２", true},
        {5, u"主要接点", false},     {6, u"公基Ａ", false},        {7, u"担当者Ａ", false},
        {8, u"用途区分", false},     {9, u"価格Ａ", true},         {10, u"格差率", true},
        {11, u"内外区分", false},    {12, u"行市区町村№", true},   {13, u"行市区町村", false},
        {14, u"行宅地番号", false},  {15, u"行宅地番号１", true},  {16, u"行宅地番号２", true},
        {17, u"公基Ｂ", false},      {18, u"担当者Ｂ", false},     {19, u"価格Ｂ", true},
        {20, u"分科会Ａ", false},    {21, u"分科会Ｂ", false},
    }};
    return fields;
}

// Opt1 holds the pairs, Opt2 the base sites and Opt3 the volumes of the site list.
QString Opt1Path(const QString& folder) { return sidePath(folder, kelst::kContactPairsName); }
QString Opt2Path(const QString& folder) { return sidePath(folder, kelst::kBenchmarkSitesName); }
QString Opt3Path(const QString& folder) { return sidePath(folder, kelst::kNeighbourPricesName); }

double CellNumber(const vb::Variant& cell) { return number(cell); }

// A missing file is not a failure: it gives an empty vector, as a municipality without pairs does.
// Only a read that failed gives nullopt, so the caller can keep from treating unread rows as no
// rows.
std::optional<std::vector<PairLine>> ReadPairs(const QString& folder, int dataFileNumber, double municipality,
                                               const QString& name)
{
    std::vector<PairLine> lines;
    const QString path = Opt1Path(folder);
    if (!ZkGlobal::FileExists(path)) {
        ensureFileForReading(path, dataFileNumber, &kelst::CreateOpt1Database);
        return lines;
    }
    const bool ok = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 Where %1.市区町村№ = ? And "
                                                  "%1.市区町村 = ? ORDER BY %1.行番号")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenSnapshot, {vb::Variant(municipality), vb::Variant(name)});
        // Field positions are looked up once before the loop and stored under the grid column, so
        // index[9] is the position of the field of column 9.
        std::array<int, kPairColumns + 1> index{};
        for (const PairField& f : PairFields()) index[f.column] = rs->FieldIndex(QString::fromUtf16(f.field));
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const auto& v = rs->Values();
            PairLine line;
            line[1] = vb::Variant(QString());
            for (const PairField& f : PairFields()) {
                // A field the table lacks has a negative position and reads as an empty value,
                // which leaves the cell blank instead of stopping the read.
                const vb::Variant value = index[f.column] < 0 ? vb::Variant() : v[index[f.column]];
                line[f.column] = f.number ? shown(number(value)) : vb::Variant(text(value));
            }
            lines.push_back(std::move(line));
        }
    });
    if (!ok) return std::nullopt;
    return lines;
}

// Replaces all pairs of the municipality, matched by number and name together. Deleting and adding
// share one transaction, so a failure part way leaves the earlier rows in place. An empty lines
// vector clears the municipality.
bool WritePairs(const QString& folder, int dataFileNumber, double municipality, const QString& name,
                const std::vector<PairLine>& lines)
{
    const QString path = Opt1Path(folder);
    if (!ensureFile(path, dataFileNumber, &kelst::CreateOpt1Database)) return false;
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        inTransaction(db, [&] {
            db.Execute(
                QStringLiteral("DELETE FROM %1 Where %1.市区町村№ = ? And %1.市区町村 = ?").arg(schema::kMainTable),
                {vb::Variant(municipality), vb::Variant(name)});
            auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
            const int fNumber = rs->FieldIndex(QStringLiteral("市区町村№"));
            const int fName = rs->FieldIndex(QStringLiteral("市区町村"));
            const int fLine = rs->FieldIndex(QStringLiteral("行番号"));
            std::array<int, kPairColumns + 1> index{};
            for (const PairField& f : PairFields()) index[f.column] = rs->FieldIndex(QString::fromUtf16(f.field));
            // Line numbers are given anew from 1 in the order of lines; ReadPairs sorts by them,
            // which is what brings the rows back in the order of the grid.
            double lineNumber = 0;
            for (const PairLine& line : lines) {
                rs->AddNew();
                rs->SetValue(fNumber, municipality);
                rs->SetValue(fName, name);
                rs->SetValue(fLine, ++lineNumber);
                for (const PairField& f : PairFields()) {
                    const vb::Variant& cell = line[f.column];
                    if (f.number) rs->SetValue(index[f.column], CellNumber(cell));
                    else rs->SetValue(index[f.column], text(cell));
                }
                rs->Update();
            }
        });
    });
}

// Side A as a percentage of side B: 120000 against 100000 is 120 before rounding. With either
// price 0 there is no ratio, which also avoids the division by zero; RefreshPairs then stores 0,
// while ComparisonLines leaves the cell empty.
std::optional<double> PairRatio(double a, double b)
{
    if (a == 0 || b == 0) return std::nullopt;
    return CALCLIB::RoundValue(a / b * 100, 1, -1, 0);
}

// Compares the subcommittees of the two sides with trailing spaces ignored. When either is blank
// nothing can be decided and the class already there is kept, so a value entered by hand survives.
QString InnerOuterClass(const QString& a, const QString& b, const QString& current)
{
    const QString ta = vb::RTrim(a);
    const QString tb = vb::RTrim(b);
    if (ta.isEmpty() || tb.isEmpty()) return current;
    return ta == tb ? QStringLiteral("内") : QStringLiteral("外");
}

// The name is not looked at, and one site part is enough: number 101 with an empty site text,
// site1 5 and site2 0 is complete. A number of 0 never is.
bool IsCompleteKey(const SiteKey& k)
{
    if (k.number == 0) return false;
    return !(k.site.isEmpty() && k.site1 == 0 && k.site2 == 0);
}

// Opens and closes the files for this one site; a run over many rows should hold one SiteFiles
// instead, as RefreshPairs does. An error is shown here and ends in blank facts, as if the site
// were not found.
SiteFacts LookupSite(const QString& folder, const SiteKey& key)
{
    SiteFacts facts;
    try {
        SiteFiles files(folder);
        facts = files.lookup(key);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        facts = SiteFacts{};
    }
    return facts;
}

RefreshOutcome RefreshPairs(const QString& folder, int marked, const std::vector<double>& numbers,
                            const std::function<void(const QString&)>& progress)
{
    std::vector<double> wanted;
    for (double n : numbers)
        if (n != 0) wanted.push_back(n);
    // Marked rows that all lack a number mark no municipality.
    if (marked == 0 || wanted.empty()) return RefreshOutcome::NothingMarked;
    const QString path = Opt1Path(folder);
    if (!ZkGlobal::FileExists(path)) return RefreshOutcome::NoPairFile;

    // Stays Failed unless the lambda gets to one of its own results, so a database that cannot be
    // opened or an error during the update needs no separate handling.
    RefreshOutcome outcome = RefreshOutcome::Failed;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        QString sql = QStringLiteral("SELECT * From %1 WHERE %1.市区町村№ IN (").arg(schema::kMainTable);
        std::vector<vb::Variant> params;
        // One placeholder for each number that is not 0: the numbers 101, 0 and 102 give IN (?, ?)
        // with 101 and 102 as parameters. The list is never empty here because of the check above.
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            params.emplace_back(wanted[i]);
        }
        sql += QStringLiteral(")");
        // A dynaset, because the rows are edited in place below.
        auto rs = db.OpenRecordset(sql, jet::dbOpenDynaset, params);
        if (rs->IsEOF()) {
            outcome = RefreshOutcome::NoRows;
            return;
        }
        // One SiteFiles serves all rows, so neighbours that recur in many pairs are read from
        // tables already open.
        SiteFiles files(folder);
        auto field = [&](const char16_t* name) { return rs->FieldIndex(QString::fromUtf16(name)); };
        const int fNo = field(u"市区町村№"), fName = field(u"市区町村"), fSite = field(u"標準宅地番号"),
                  fSite1 = field(u"標準宅地番号1"), fSite2 = field(u"標準宅地番号2"), fBNo = field(u"行市区町村№"),
                  fBName = field(u"行市区町村"), fBSite = field(u"行宅地番号"), fBSite1 = field(u"行宅地番号1"),
                  fBSite2 = field(u"行宅地番号2"), fAppA = field(u"担当者A"), fUse = field(u"用途区分"),
                  fPriceA = field(u"価格A"), fSubA = field(u"分科会A"), fAppB = field(u"担当者B"),
                  fPriceB = field(u"価格B"), fSubB = field(u"分科会B"), fRatio = field(u"格差率"),
                  fClass = field(u"内外区分");
        // All rows change in one transaction: an error at any row, in a look-up as well as in a
        // write, takes back the rows refreshed before it.
        inTransaction(db, [&] {
            for (; !rs->IsEOF(); rs->MoveNext()) {
                // A copy, not a reference: the old class is still read from v after Edit and
                // several SetValue calls on the same record.
                const std::vector<vb::Variant> v = rs->Values();
                if (progress) progress(text(v[fName]));
                // Side A is the municipality's own site and side B its neighbour. A side that is
                // not found has blank facts, and these overwrite what the pair held before.
                const SiteFacts a = files.lookup(
                    {number(v[fNo]), text(v[fName]), text(v[fSite]), number(v[fSite1]), number(v[fSite2])});
                const SiteFacts b = files.lookup(
                    {number(v[fBNo]), text(v[fBName]), text(v[fBSite]), number(v[fBSite1]), number(v[fBSite2])});
                rs->Edit();
                rs->SetValue(fAppA, a.appraiser);
                rs->SetValue(fUse, a.useClass);
                rs->SetValue(fPriceA, a.price);
                rs->SetValue(fSubA, a.subcommittee);
                rs->SetValue(fAppB, b.appraiser);
                rs->SetValue(fPriceB, b.price);
                rs->SetValue(fSubB, b.subcommittee);
                // A missing ratio is stored as 0, which ReadPairs shows as an empty cell.
                rs->SetValue(fRatio, PairRatio(a.price, b.price).value_or(0));
                rs->SetValue(fClass, InnerOuterClass(a.subcommittee, b.subcommittee, text(v[fClass])));
                rs->Update();
            }
        });
        // Set only after the transaction has committed, so Refreshed is not reported for changes
        // that were undone.
        outcome = RefreshOutcome::Refreshed;
    });
    return outcome;
}

// Shows the pairs that other municipalities entered against this one, seen from this side. The
// rows are those whose neighbour is the given municipality, and the two sides change places in the
// line. Number and name for the query may differ from lookupNumber and lookupName, which serve
// only to find the use class.
std::optional<std::vector<PairLine>> ComparisonLines(const QString& folder, double municipality, const QString& name,
                                                     double lookupNumber, const QString& lookupName)
{
    const QString path = Opt1Path(folder);
    if (!ZkGlobal::FileExists(path)) return std::nullopt;
    // List column ← field of the stored pair: this municipality's side B into the
    // A columns and the neighbour's side A into the B columns.
    static const std::array<std::pair<int, const char16_t*>, 19> mirror{{
        {2, u"行宅地番号"},    {3, u"行宅地番号１"},    {4, u"行宅地番号２"},    {5, u"主要接点"},   {6, u"公基Ｂ"},
        {7, u"担当者Ｂ"},      {9, u"価格Ｂ"},          {11, u"内外区分"},       {12, u"市区町村№"}, {13, u"市区町村"},
        {14, u"標準宅地番号"}, {15, u"標準宅地番号１"}, {16, u"標準宅地番号２"}, {17, u"公基Ａ"},    {18, u"担当者Ａ"},
        {19, u"価格Ａ"},       {20, u"分科会Ｂ"},       {21, u"分科会Ａ"},       {8, nullptr},
    }};
    std::vector<PairLine> lines;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 Where %1.行市区町村№ = ? And %1.行市区町村 = ? "
                                                  "ORDER BY %1.市区町村№, %1.市区町村, %1.標準宅地番号, "
                                                  "%1.標準宅地番号１, %1.標準宅地番号２")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenSnapshot, {vb::Variant(municipality), vb::Variant(name)});
        for (; !rs->IsEOF(); rs->MoveNext()) {
            PairLine line;
            line[1] = vb::Variant(QString());
            for (const auto& [column, field] : mirror) {
                // Column 8 has no field to mirror; it is filled from the site files after the pair
                // file has been read.
                if (!field) continue;
                const vb::Variant value = rs->Value(QString::fromUtf16(field));
                bool isNumber = false;
                // The kind is taken from the column, not from the mirrored field: column 3 is a
                // number column, so 行宅地番号１ is read as a number there just as 標準宅地番号１ is in
                // ReadPairs.
                for (const PairField& f : PairFields())
                    if (f.column == column) isNumber = f.number;
                line[column] = isNumber ? shown(number(value)) : vb::Variant(text(value));
            }
            line[8] = vb::Variant(QString());
            // The ratio is worked out again because the sides are exchanged: a pair of 110 to 100
            // is 110 as stored, but seen from the other side 100 / 110 * 100, about 90.9.
            const std::optional<double> ratio = PairRatio(CellNumber(line[9]), CellNumber(line[19]));
            line[10] = ratio ? vb::Variant(*ratio) : vb::Variant(QString());
            lines.push_back(std::move(line));
        }
    });
    // Runs once the pair file is closed. If a look-up fails, the error is shown and the lines are
    // still returned; those not reached keep the empty use class set above.
    try {
        SiteFiles files(folder);
        for (PairLine& line : lines)
            line[8] = vb::Variant(
                files.useClass({lookupNumber, lookupName, text(line[2]), CellNumber(line[3]), CellNumber(line[4])}));
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
    return lines;
}

// --- base sites ------------------------------------------------------------------

std::vector<std::optional<BaseSite>> ReadBaseSites(const QString& folder, int dataFileNumber,
                                                   const std::vector<BaseSite>& keys)
{
    // The result runs parallel to keys: out[i] belongs to keys[i] and stays empty when no row is
    // found, the file is missing or the read fails. Only number and name of a key are used for the
    // search.
    std::vector<std::optional<BaseSite>> out(keys.size());
    const QString path = Opt2Path(folder);
    if (!ZkGlobal::FileExists(path)) {
        ensureFileForReading(path, dataFileNumber, &kelst::CreateOpt2Database);
        return out;
    }
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
        rs->SetIndex(kIdx1);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            rs->Seek(QStringLiteral("="), {vb::Variant(keys[i].number), vb::Variant(keys[i].name)});
            if (rs->NoMatch()) continue;
            out[i] = BaseSite{keys[i].number, keys[i].name, text(rs->Value(QStringLiteral("基準宅地番号"))),
                              number(rs->Value(QStringLiteral("基準宅地番号1"))),
                              number(rs->Value(QStringLiteral("基準宅地番号2")))};
        }
    });
    return out;
}

bool WriteBaseSites(const QString& folder, int dataFileNumber, const std::vector<BaseSite>& sites)
{
    const QString path = Opt2Path(folder);
    if (!ensureFile(path, dataFileNumber, &kelst::CreateOpt2Database)) return false;
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        inTransaction(db, [&] {
            auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
            rs->SetIndex(kIdx1);
            for (const BaseSite& s : sites) {
                // A site without number or name has no key to be stored under; it is passed over
                // and the others are still saved.
                if (s.number == 0 || s.name.isEmpty()) continue;
                // Updates the row of the municipality or adds one. Unlike WritePairs nothing is
                // deleted first, so municipalities absent from sites keep their base site; when
                // one occurs twice, the later entry stands.
                rs->SeekOrAddNew({vb::Variant(s.number), vb::Variant(s.name)});
                rs->SetValue(QStringLiteral("基準宅地番号"), s.site);
                rs->SetValue(QStringLiteral("基準宅地番号1"), s.site1);
                rs->SetValue(QStringLiteral("基準宅地番号2"), s.site2);
                rs->Update();
            }
        });
    });
}

// --- the site list -----------------------------------------------------------------

SiteList ReadSiteList(const QString& folder, int dataFileNumber, double municipality, const QString& name)
{
    // The site records decide which lines exist; the volume, memo-price and group files then only
    // add to them, matched by indexKey. Without a site-record file the list returns empty with
    // siteFileFound still false.
    SiteList list;
    const QString sitePath = kelst::FindMunicipalityFile(folder, municipality, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(sitePath)) return list;
    list.siteFileFound = true;
    // What each site needs until the sort; its line is made once, in list order.
    struct Work {
        QString site, location, use, appraiser;
        double serial = 0, site1 = 0, site2 = 0;
        // The volume shown for a site that has no stored row, or whose stored volume is 0.
        double volume = 1;
        double price = 0, appraisal = 0;
        bool priced = false, main = false;
        QString code;         // 群区分コード1
        QByteArray indexKey;  // the site as the side files' index compares it
    };
    std::vector<Work> work;
    const bool sitesRead = DAV_EVI::WithDatabase(sitePath, [&](jet::Database& db) {
        // Only the fields the list shows, read row by row.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT 整理番号, 標準宅地番号, 標準宅地番号1, 標準宅地番号2, 所在地番, 用途区分, "
                           "担当鑑定士 From %1 ORDER BY 市区町村№, 市区町村, 整理番号, "
                           "標準宅地番号, 標準宅地番号１, 標準宅地番号２")
                .arg(schema::kMainTable),
            jet::dbOpenForwardOnly);
        // Positions in the SELECT list above; a field added or moved there must be moved here too.
        constexpr int fSerial = 0, fSite = 1, fSite1 = 2, fSite2 = 3, fLoc = 4, fUse = 5, fApp = 6;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const auto& v = rs->Values();
            Work w;
            w.serial = number(v[fSerial]);
            w.site = text(v[fSite]);
            w.site1 = number(v[fSite1]);
            w.site2 = number(v[fSite2]);
            w.location = text(v[fLoc]);
            w.use = text(v[fUse]);
            w.appraiser = text(v[fApp]);
            // Must be built the way RowsBySite keys its rows, since the three look-ups below
            // compare these bytes and not the separate site parts.
            w.indexKey = kelst::SitePartKey(w.site, w.site1, w.site2);
            work.push_back(std::move(w));
        }
    });
    // Without the sites there is nothing to list, so this failure ends the call. A failure in one
    // of the later files only sets failed, and the list is still built from what could be read.
    if (!sitesRead) {
        list.failed = true;
        return list;
    }

    const QString volumePath = Opt3Path(folder);
    if (!ZkGlobal::FileExists(volumePath)) {
        ensureFileForReading(volumePath, dataFileNumber, &kelst::CreateOpt3Database);
    } else {
        // The read stands on the right of |=, so it runs even when an earlier file has already
        // failed.
        list.failed |= !DAV_EVI::WithDatabase(volumePath, [&](jet::Database& db) {
            // The municipality's rows are fetched once and then looked up by key, instead of a
            // search in the table for each site.
            const auto rows = kelst::RowsBySite(db, kMainTable, municipality, name, {QStringLiteral("分冊")});
            for (Work& w : work) {
                const auto row = rows.constFind(w.indexKey);
                if (row == rows.constEnd()) continue;
                const double volume = number((*row)[0]);
                if (volume != 0) w.volume = volume;
            }
        });
    }

    const QString memoPath = kelst::FindMunicipalityFile(folder, municipality, kelst::MemoPriceFile);
    list.memoFileFound = ZkGlobal::FileExists(memoPath);
    if (list.memoFileFound) {
        list.failed |= !DAV_EVI::WithDatabase(memoPath, [&](jet::Database& db) {
            const auto rows = kelst::RowsBySite(db, kMainTable, municipality, name,
                                                {QStringLiteral("今回標準価格A"), QStringLiteral("今回鑑定価格C")});
            for (Work& w : work) {
                const auto row = rows.constFind(w.indexKey);
                if (row == rows.constEnd()) continue;
                w.priced = true;
                w.price = number((*row)[0]);
                w.appraisal = number((*row)[1]);
            }
        });
    }

    const QString groupPath = kelst::FindMunicipalityFile(folder, municipality, kelst::GroupFile);
    list.groupFileFound = ZkGlobal::FileExists(groupPath);
    if (list.groupFileFound) {
        list.failed |= !DAV_EVI::WithDatabase(groupPath, [&](jet::Database& db) {
            const auto rows = kelst::RowsBySite(db, kMainTable, municipality, name,
                                                {QStringLiteral("群区分コード1"), QStringLiteral("群区分")});
            for (Work& w : work) {
                const auto row = rows.constFind(w.indexKey);
                if (row == rows.constEnd()) continue;
                w.code = text((*row)[0]);
                const double cls = number((*row)[1]);
                // Group classes 1, 2 and 3 count as main and bring the mark 主 in column 14; any
                // other class leaves it empty.
                w.main = cls == 1 || cls == 2 || cls == 3;
            }
        });
    }

    // Highest standard price first (a blank price last), then 整理番号, then group code;
    // the sort moves numbers, and each line is made once, in its place.
    std::vector<std::size_t> order(work.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Prices 50000, blank and 80000 come out as 80000, 50000, blank, since a blank price is 0.
    // Being stable, the sort leaves sites equal in price, 整理番号 and code in the order of the query.
    std::stable_sort(order.begin(), order.end(), [&work](std::size_t x, std::size_t y) {
        const Work& a = work[x];
        const Work& b = work[y];
        if (a.price != b.price) return a.price > b.price;
        if (a.serial != b.serial) return a.serial < b.serial;
        return a.code < b.code;
    });
    list.lines.resize(work.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Work& w = work[order[i]];
        SiteLine& l = list.lines[i];
        for (auto& cell : l) cell = vb::Variant(QString());
        l[2] = shown(w.serial);
        l[4] = shown(w.site1);
        l[5] = shown(w.site2);
        // Has to come before the next line, which moves w.site away.
        l[13] = vb::Variant(kelst::ShownSiteOrderText(kelst::SiteOrderText(w.site, w.site1, w.site2)));
        l[3] = vb::Variant(std::move(w.site));
        l[6] = vb::Variant(std::move(w.location));
        l[7] = vb::Variant(std::move(w.use));
        l[10] = vb::Variant(std::move(w.appraiser));
        l[11] = vb::Variant(w.volume);
        if (w.priced) {
            l[8] = shown(w.price);
            l[9] = shown(w.appraisal);
        }
        l[12] = vb::Variant(std::move(w.code));
        if (w.main) l[14] = vb::Variant(QStringLiteral("主"));
    }
    // The first line after the sort is the base site, the one with the highest standard price. Its
    // 基 replaces a 主 set in the loop, so this must follow the loop.
    if (!list.lines.empty()) list.lines.front()[14] = vb::Variant(QStringLiteral("基"));
    return list;
}

// Replaces all volumes of the municipality: a site not in lines loses its stored row, and
// ReadSiteList then shows volume 1 for it.
bool WriteVolumes(const QString& folder, int dataFileNumber, double municipality, const QString& name,
                  const std::vector<VolumeLine>& lines)
{
    const QString path = Opt3Path(folder);
    if (!ensureFile(path, dataFileNumber, &kelst::CreateOpt3Database)) return false;
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        inTransaction(db, [&] {
            db.Execute(
                QStringLiteral("DELETE FROM %1 Where %1.市区町村№ = ? And %1.市区町村 = ?").arg(schema::kMainTable),
                {vb::Variant(municipality), vb::Variant(name)});
            auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
            rs->SetIndex(kIdx1);
            const int fVolume = rs->FieldIndex(QStringLiteral("分冊"));
            for (const VolumeLine& l : lines) {
                // After the DELETE a row is found here only when a site occurs twice in lines;
                // both then go to the same row and the later volume stands.
                rs->SeekOrAddNew(keyOf({municipality, name, l.site, l.site1, l.site2}));
                rs->SetValue(fVolume, l.volume);
                rs->Update();
            }
        });
    });
}

// Writes 整理番号 as 1, 2, 3 and so on in site order, or 0 throughout when clear is set, which the
// site list shows as blank. The municipality only selects the file: the query has no condition, so
// every row of it is numbered in one run. A missing file gives false without a message.
bool NumberSites(const QString& folder, double municipality, bool clear)
{
    const QString path = kelst::FindMunicipalityFile(folder, municipality, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(path)) return false;
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        inTransaction(db, [&] {
            auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 ORDER BY 市区町村№, 市区町村, "
                                                      "標準宅地番号, 標準宅地番号１, 標準宅地番号２")
                                           .arg(schema::kMainTable),
                                       jet::dbOpenDynaset);
            const int fSerial = rs->FieldIndex(QStringLiteral("整理番号"));
            double counter = 0;
            for (; !rs->IsEOF(); rs->MoveNext()) {
                ++counter;
                rs->Edit();
                rs->SetValue(fSerial, clear ? 0.0 : counter);
                rs->Update();
            }
        });
    });
}

}  // namespace neighbour
