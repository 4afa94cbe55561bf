/*
 * Builds the quoted, comma-separated records of sites and neighbour pairs from the database
 * tables, and writes them as CP932 text files. A site line is put together by WebMapRecordLine
 * from the site row, the memo row found by MemoPrices, a location text and a use-class code, while
 * NeighbourPairLines walks the pair table itself. AddSitePairs and AddNeighbourPairs go over the
 * same kinds of rows to collect code and name pairs for checking, and name the rows that are left
 * out. PairFault serves both the check and the pair lines, so the two agree on which rows are
 * dropped. RemadeFile then replaces the old file, or retires it when nothing was written.
 */
#include "platform/outside_headers.h"

#include "webmap/web_map_records.h"

#include "boundary/boundary_pairs.h"
#include "boundary/boundary_sites.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "masters/code_field.h"
#include "masters/master_files.h"
#include "masters/stored_pairs.h"
#include "platform/fs/file_error_text.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/save_file.h"
#include "platform/fs/trash_trial.h"
#include "platform/jet/jet.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace webmap {

namespace {

// The kind settles what an empty value becomes: Number gives "0", the two text kinds give an empty
// string. Either way the item is still written, so the items after it keep their places.
enum class Kind {
    Number,       // N: "0" for an empty value, else its leading number
    Text,         // T: the stored text
    TextOneLine,  // T−: the stored text without CR LF pairs
};

struct Item {
    const char16_t* field;
    Kind kind;
};

// Items 2 to 134 of WebMapRecord, in file order.
constexpr Item kSiteItems[] = {
    {u"市区町村№", Kind::Number},
    {u"市区町村", Kind::Text},
    {u"標準宅地番号№", Kind::Number},
    {u"標準宅地番号", Kind::Text},
    {u"標準宅地番号1", Kind::Number},
    {u"標準宅地番号2", Kind::Number},
    {u"略称", Kind::Text},
    {u"整理番号", Kind::Number},
    {u"用途区分№", Kind::Number},
    {u"用途区分", Kind::Text},
    {u"分科会№", Kind::Number},
    {u"分科会", Kind::Text},
    {u"担当鑑定士№", Kind::Number},
    {u"担当鑑定士", Kind::Text},
    {u"所在地番№", Kind::Number},
    {u"所在地番", Kind::Text},
    {u"住居表示", Kind::Text},
    {u"所有者名", Kind::Text},
    {u"地積", Kind::Number},
    {u"近隣地域", Kind::TextOneLine},
    {u"道路方位№", Kind::Number},
    {u"道路方位", Kind::Text},
    {u"道路幅員", Kind::Number},
    {u"道路舗装№", Kind::Number},
    {u"道路舗装", Kind::Text},
    {u"道路種別№", Kind::Number},
    {u"道路種別", Kind::Text},
    {u"路線名№", Kind::Number},
    {u"路線名", Kind::Text},
    {u"道路系統№", Kind::Number},
    {u"道路系統", Kind::Text},
    {u"側道方位№", Kind::Number},
    {u"側道方位", Kind::Text},
    {u"側道状況№", Kind::Number},
    {u"側道状況", Kind::Text},
    {u"街路その他1№", Kind::Number},
    {u"街路その他1", Kind::Text},
    {u"最寄駅№", Kind::Number},
    {u"最寄駅", Kind::Text},
    {u"最寄駅m", Kind::Number},
    {u"最寄バス停№", Kind::Number},
    {u"最寄バス停", Kind::Text},
    {u"最寄バス停m", Kind::Number},
    {u"圏域中心№", Kind::Number},
    {u"圏域中心", Kind::Text},
    {u"圏域中心m", Kind::Number},
    {u"商業中心№", Kind::Number},
    {u"商業中心", Kind::Text},
    {u"商業中心m", Kind::Number},
    {u"幹線道路№", Kind::Number},
    {u"幹線道路", Kind::Text},
    {u"幹線道路m", Kind::Number},
    {u"交通その他1№", Kind::Number},
    {u"交通その他1", Kind::Text},
    {u"交通その他1m", Kind::Number},
    {u"上水道№", Kind::Number},
    {u"上水道", Kind::Text},
    {u"下水道№", Kind::Number},
    {u"下水道", Kind::Text},
    {u"都市ガス№", Kind::Number},
    {u"都市ガス", Kind::Text},
    {u"公害嫌悪№", Kind::Number},
    {u"公害嫌悪", Kind::Text},
    {u"施設名№", Kind::Number},
    {u"施設名", Kind::Text},
    {u"自然的状態№", Kind::Number},
    {u"自然的状態", Kind::Text},
    {u"営業種別№", Kind::Number},
    {u"営業種別", Kind::Text},
    {u"土地区画№", Kind::Number},
    {u"土地区画", Kind::Text},
    {u"環境その他1№", Kind::Number},
    {u"環境その他1", Kind::Text},
    {u"区域№", Kind::Number},
    {u"区域", Kind::Text},
    {u"用途地域№", Kind::Number},
    {u"用途地域", Kind::Text},
    {u"指定建ぺい率", Kind::Number},
    {u"指定容積率", Kind::Number},
    {u"基準容積率", Kind::Number},
    {u"防火規制№", Kind::Number},
    {u"防火規制", Kind::Text},
    {u"行政その他1№", Kind::Number},
    {u"行政その他1", Kind::Text},
    {u"標準規模", Kind::Number},
    {u"標準形状№", Kind::Number},
    {u"標準形状", Kind::Text},
    {u"標準間口", Kind::Number},
    {u"標準奥行", Kind::Number},
    {u"標準高低差区分№", Kind::Number},
    {u"標準高低差区分", Kind::Text},
    {u"標準高低差1", Kind::Number},
    {u"標準高低差2", Kind::Number},
    {u"標準高低差№", Kind::Number},
    {u"標準高低差", Kind::Text},
    {u"標準接面関係№", Kind::Number},
    {u"標準接面関係", Kind::Text},
    {u"標準その他1№", Kind::Number},
    {u"標準その他1", Kind::Text},
    {u"標準標準的使用№", Kind::Number},
    {u"標準標準的使用", Kind::Text},
    {u"対象規模", Kind::Number},
    {u"対象間口", Kind::Number},
    {u"対象奥行", Kind::Number},
    {u"対象高低差区分№", Kind::Number},
    {u"対象高低差区分", Kind::Text},
    {u"対象高低差1", Kind::Number},
    {u"対象高低差2", Kind::Number},
    {u"対象高低差№", Kind::Number},
    {u"対象高低差", Kind::Text},
    {u"対象形状№", Kind::Number},
    {u"対象形状", Kind::Text},
    {u"対象形状比1", Kind::Number},
    {u"対象形状比2", Kind::Number},
    {u"対象接面関係№", Kind::Number},
    {u"対象接面関係", Kind::Text},
    {u"対象その他1№", Kind::Number},
    {u"対象その他1", Kind::Text},
    {u"対象利用現況№", Kind::Number},
    {u"対象利用現況", Kind::Text},
    {u"対象構造№", Kind::Number},
    {u"対象構造", Kind::Text},
    {u"対象階層F", Kind::Number},
    {u"対象階層B", Kind::Number},
    {u"対象最有効使用№", Kind::Number},
    {u"対象最有効使用", Kind::Text},
    {u"標準比準高低差№", Kind::Number},
    {u"標準比準高低差", Kind::Text},
    {u"対象比準高低差№", Kind::Number},
    {u"対象比準高低差", Kind::Text},
    {u"予備文字", Kind::TextOneLine},
    {u"緯度", Kind::Number},
    {u"経度", Kind::Number},
};
// The reader can tell items only by position, so an entry added, dropped or moved shifts all that
// follow. Item 1, the prefecture code, is not in the table, which leaves 134 - 1 = 133 entries.
static_assert(std::size(kSiteItems) == 133, "items 2 to 134");

// Items 135-140 and 144-149 of the memo part.
constexpr const char16_t* kMemoPrices[] = {u"今回標準価格A", u"前回標準価格B", u"今回鑑定価格C",
                                           u"前回鑑定価格D", u"率1",           u"率2"};
// Kept apart from kMemoPrices because items 141 to 143, the opinion, the location and the
// use-class code, stand between the two groups.
constexpr const char16_t* kMemoCorrections[] = {u"時点修正1価格",   u"時点修正2価格",   u"時点修正3価格",
                                                u"時点修正1変動率", u"時点修正2変動率", u"時点修正3変動率"};

QString numberText(const vb::Variant& value) { return DAV_EVI::NullToNumber(value).toText(); }

QString textOf(const vb::Variant& value) { return DAV_EVI::NullToEmpty(value).toText(); }

// A CR LF pair also ends a record, so it is taken out of these items: "a\r\nb" becomes "ab". A
// lone CR or LF stays.
QString withoutLineBreaks(QString text) { return text.remove(QStringLiteral("\r\n")); }

QString itemText(const jet::Recordset& rs, const Item& item)
{
    const vb::Variant v = rs.Value(QString::fromUtf16(item.field));
    switch (item.kind) {
    case Kind::Number: return numberText(v);
    case Kind::Text: return textOf(v);
    case Kind::TextOneLine: return withoutLineBreaks(textOf(v));
    }
    return QString();
}

void append(QString& line, const QString& value)
{
    // The test for an empty line means "first item", and it holds even when that item is empty,
    // because Quoted returns at least the two quotes. An empty value thus still takes its place as
    // "".
    if (!line.isEmpty()) line += u',';
    line += Quoted(value);
}

// The site A a pair row stands for, fed in IDX1 order: its own, or that of the row it
// continues.
boundary::SiteA siteAOf(const jet::Recordset& rs, boundary::SiteAContinuation& continuation, double prefecture,
                        double municipality)
{
    // The continuation remembers the site from call to call, so each row must be resolved once and
    // in order; a skipped or repeated call could give the next continuing row another site.
    return continuation.Resolve(prefecture, municipality,
                                {textOf(rs.Value(QStringLiteral("標準宅地番号A"))),
                                 DAV_EVI::NullToNumber(rs.Value(QStringLiteral("標準宅地番号1A"))).numberValue(),
                                 DAV_EVI::NullToNumber(rs.Value(QStringLiteral("標準宅地番号2A"))).numberValue()});
}

}  // namespace

// Joins the parts that are present: "中央", "5", "12" gives "中央 5-12", and with a second number of 0
// it gives "中央 5". A number that is 0 or unreadable is left out with its separator, so "", "0",
// "3" gives just "3". With no part at all the result is empty, which NeighbourPairLines takes as
// "same as the row above".
QString BuildLocationText(const QString& textPart, const QString& firstNumber, const QString& secondNumber)
{
    const QString name = vb::RTrim(textPart);
    const double first = vb::Val(firstNumber);
    const double second = vb::Val(secondNumber);
    auto digits = [](double n, const char16_t* pattern) { return vb::Format(vb::Variant(n), QStringView(pattern)); };
    QString out = name;
    if (first != 0) {
        if (!out.isEmpty()) out += u' ';
        out += digits(first, u"####");
    }
    if (second != 0) {
        if (!out.isEmpty()) out += u'-';
        out += digits(second, u"######");
    }
    return out;
}

QString Quoted(const QString& value)
{
    // Only a quote the reader would take for the end of the field is replaced: one
    // directly before the separator or a line end. Any other quote reads as it is.
    QString v = value;
    // Looks one character ahead, so it stops before the last one. The value a",b is written as
    // "a＂,b", with the full-width quote in place of the half-width one; one character replaces
    // one, so the positions stay valid during the loop.
    for (qsizetype i = 0; i + 1 < v.size(); ++i)
        if (v[i] == u'"' && (v[i + 1] == u',' || v[i + 1] == u'\r' || v[i + 1] == u'\n')) v[i] = QChar(0xFF02);
    return u'"' + v + u'"';
}

UseClassCodes::UseClassCodes(const QString& masterPath)
{
    // Without the master the list stays empty, and CodeOf then answers 0 for every use class.
    if (!ZkGlobal::FileExists(masterPath)) return;
    DAV_EVI::WithDatabase(masterPath, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        for (; !rs->IsEOF(); rs->MoveNext())
            rows_.emplace_back(textOf(rs->Value(QStringLiteral("項目"))),
                               vb::CInt(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("行番号")))));
    });
}

int UseClassCodes::CodeOf(const QString& useClass) const
{
    int code = 0;
    for (const auto& [item, row] : rows_)
        if (item == useClass) code = row;
    return code;
}

// The table belongs to the open database and has to be released before it. The destructor and the
// error path below both keep to that order.
struct MemoPrices::Impl {
    jet::DatabasePtr db;
    std::unique_ptr<jet::Recordset> table;
};

// An empty path, a missing file or a database that does not open leaves the object usable but
// without a table: available() is false and Find returns nullptr. Only a failure to open the table
// or set its index is thrown on to the caller.
MemoPrices::MemoPrices(const QString& path) : impl_(std::make_unique<Impl>())
{
    if (path.isEmpty() || !ZkGlobal::FileExists(path)) return;
    // OpenDatabase reports success as -1; any other result, or a null database, is treated as not
    // opened.
    if (DAV_EVI::OpenDatabase(impl_->db, path) != -1 || !impl_->db) {
        DAV_EVI::CloseDatabase(impl_->db);
        return;
    }
    try {
        impl_->table = impl_->db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        impl_->table->SetIndex(QStringLiteral("IDX1"));
    } catch (const vb::Error&) {
        // The destructor does not run for an object whose constructor throws, so the table and the
        // database are released here before the error goes on.
        impl_->table.reset();
        DAV_EVI::CloseDatabase(impl_->db);
        throw;
    }
}

MemoPrices::~MemoPrices()
{
    impl_->table.reset();
    DAV_EVI::CloseDatabase(impl_->db);
}

bool MemoPrices::available() const { return impl_->table != nullptr; }

// Moves the one shared table to the site's memo row and returns that table, not a copy. The
// pointer therefore shows another row after the next Find and must not outlive this object.
// nullptr means either no memo table or no row with the same five key values.
const jet::Recordset* MemoPrices::Find(const jet::Recordset& site)
{
    if (!impl_->table) return nullptr;
    impl_->table->Seek(QStringLiteral("="),
                       {site.Value(QStringLiteral("市区町村№")), site.Value(QStringLiteral("市区町村")),
                        site.Value(QStringLiteral("標準宅地番号")), site.Value(QStringLiteral("標準宅地番号1")),
                        site.Value(QStringLiteral("標準宅地番号2"))});
    return impl_->table->NoMatch() ? nullptr : impl_->table.get();
}

QString SiteLocationText(const jet::Recordset& site)
{
    return BuildLocationText(textOf(site.Value(QStringLiteral("標準宅地番号"))),
                             numberText(site.Value(QStringLiteral("標準宅地番号1"))),
                             numberText(site.Value(QStringLiteral("標準宅地番号2"))));
}

// Writes the items strictly in file order: the prefecture, the 133 site items, six memo prices,
// the opinion, the location, the use-class code and six corrections, 149 in all. A title year,
// when given, becomes item 150. Without a memo row its numbers are written as "0" and the opinion
// as an empty item, so the count is the same for every site.
QString WebMapRecordLine(const jet::Recordset& site, const jet::Recordset* memo, int prefectureCode,
                         const QString& locationText, int useClassCode, std::optional<int> titleYear)
{
    QString line;
    line.reserve(1024);
    // Padded to two digits, so prefecture 1 is written as "01"; the pair lines write the same code
    // without padding.
    append(line, QStringLiteral("%1").arg(prefectureCode, 2, 10, QLatin1Char('0')));
    for (const Item& item : kSiteItems) append(line, itemText(site, item));
    for (const char16_t* field : kMemoPrices)
        append(line, memo ? numberText(memo->Value(QString::fromUtf16(field))) : QStringLiteral("0"));
    append(line, memo ? textOf(memo->Value(QStringLiteral("代表不動産鑑定士意見"))) : QString());
    append(line, locationText);
    append(line, QString::number(useClassCode));
    for (const char16_t* field : kMemoCorrections)
        append(line, memo ? numberText(memo->Value(QString::fromUtf16(field))) : QStringLiteral("0"));
    if (titleYear) append(line, QString::number(*titleYear));
    return line + QStringLiteral("\r\n");
}

// Reads the pair table in IDX1 order, since a row with a blank site stands for the one above it.
// Each line has six items, prefecture, municipality and location for side A and then for side B,
// and a seventh when closingField is given. Rows with a fault yield no line, so the list can be
// empty although pairs are stored.
QStringList NeighbourPairLines(jet::Database& pairs, int prefectureCode, int municipality,
                               const std::optional<QString>& closingField)
{
    QStringList lines;
    auto rs = pairs.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    boundary::SiteAContinuation continuation;
    boundary::SiteACheck sites(kelst::CurrentDataFileFolder());
    QString keptB;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const double prefecture = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("県コード"))).numberValue();
        const double sideA = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("市町村№A"))).numberValue();
        // Compared by whole part, so a stored 101.4 still counts as municipality 101 and goes on
        // to PairFault instead of being passed over unnoticed.
        if (std::trunc(sideA) != municipality || std::trunc(prefecture) != prefectureCode) continue;
        // Returns the row's own location and remembers it, or the remembered one when the row has
        // none: after "中央 5-12", a blank row also gives "中央 5-12". A blank row with nothing before
        // it gives an empty text.
        auto side = [&](const char16_t* text, const char16_t* first, const char16_t* second, QString& kept) {
            QString location = BuildLocationText(textOf(rs->Value(QString::fromUtf16(text))),
                                                 numberText(rs->Value(QString::fromUtf16(first))),
                                                 numberText(rs->Value(QString::fromUtf16(second))));
            if (location.isEmpty()) location = kept;
            else kept = location;
            return location;
        };
        // A row left out still names the site the rows under it continue: side A is
        // resolved, and side B's text kept, over every stored row, written or not.
        const boundary::SiteA a = siteAOf(*rs, continuation, prefecture, sideA);
        // The resolved site goes through the same builder as side B, so both locations are written
        // in one format.
        const QString textA =
            BuildLocationText(a.site, numberText(vb::Variant(a.site1)), numberText(vb::Variant(a.site2)));
        const QString textB = side(u"標準宅地番号B", u"標準宅地番号1B", u"標準宅地番号2B", keptB);
        // Named before the run as left out: never written.
        if (!PairFault(*rs, a, sites).isEmpty()) continue;
        QString line;
        append(line, QString::number(prefectureCode));
        append(line, QString::number(municipality));
        append(line, textA);
        append(line, QString::number(prefectureCode));
        append(line, numberText(rs->Value(QStringLiteral("市町村№B"))));
        append(line, textB);
        // Even an empty closing text adds the seventh item; only nullopt leaves it out.
        if (closingField) append(line, *closingField);
        lines << line + QStringLiteral("\r\n");
    }
    return lines;
}

// Returns the reason why a stored municipality code cannot be used, or an empty string. The stored
// text is passed along with the number, so the check sees what was really in the field.
QString MunicipalityFault(const vb::Variant& stored)
{
    double code = 0;
    try {
        // Text that is not numeric, and a number CDbl cannot convert, both count as code 0 here;
        // the error must not break off the walk through the table.
        code = vb::IsNumeric(stored) ? vb::CDbl(stored) : 0;
    } catch (const vb::Error&) {
        code = 0;
    }
    return kl_mst::MunicipalityCodeFault(textOf(stored), code, QStringLiteral("市区町村コード"));
}

QString SiteFault(const jet::Recordset& site) { return MunicipalityFault(site.Value(QStringLiteral("市区町村№"))); }

// Checks side A's municipality, then the site A the row stands for, then side B's municipality,
// and returns the first fault found; empty means the row may be written. The caller passes the
// resolved site, because a continuing row does not hold it in its own fields.
QString PairFault(const jet::Recordset& pair, const boundary::SiteA& siteA, boundary::SiteACheck& sites)
{
    const vb::Variant municipality = pair.Value(QStringLiteral("市町村№A"));
    if (QString fault = MunicipalityFault(municipality); !fault.isEmpty()) return fault;
    if (QString fault = sites.Fault(DAV_EVI::NullToNumber(municipality).numberValue(), siteA); !fault.isEmpty())
        return fault;
    return MunicipalityFault(pair.Value(QStringLiteral("市町村№B")));
}

// Goes through the pair table once for all the given municipalities. A row with a fault is
// recorded through Leave and adds nothing else; a row without one adds the code and name of both
// sides, each to be looked up in this prefecture's municipality master.
void AddNeighbourPairs(kl_mst::StoredPairList& pairs, jet::Database& db, int prefectureCode,
                       const std::vector<int>& municipalities)
{
    const QString master = kl_mst::CodeMasterPath(3, prefectureCode);
    auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    boundary::SiteAContinuation continuation;
    boundary::SiteACheck sites(kelst::CurrentDataFileFolder());
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const double prefecture = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("県コード"))).numberValue();
        const double sideA = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("市町村№A"))).numberValue();
        if (std::trunc(prefecture) != prefectureCode ||
            std::find(municipalities.begin(), municipalities.end(), std::trunc(sideA)) == municipalities.end())
            continue;
        const QString nameA = textOf(rs->Value(QStringLiteral("市町村A")));
        const double sideB = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("市町村№B"))).numberValue();
        const QString nameB = textOf(rs->Value(QStringLiteral("市町村B")));
        // A row continuing the one above is named by the site it stands for.
        const boundary::SiteA a = siteAOf(*rs, continuation, prefecture, sideA);
        const QString record =
            QStringLiteral("隣接地 ") +
            SiteKeyText(nameA, vb::Variant(a.site), vb::Variant(a.site1), vb::Variant(a.site2)) + QStringLiteral("／") +
            SiteKeyText(nameB, rs->Value(QStringLiteral("標準宅地番号B")), rs->Value(QStringLiteral("標準宅地番号1B")),
                        rs->Value(QStringLiteral("標準宅地番号2B")));
        if (const QString fault = PairFault(*rs, a, sites); !fault.isEmpty()) {
            pairs.Leave(record, fault);
            continue;
        }
        pairs.Add(kl_mst::CodeKind::Municipality, master, sideA, nameA, record);
        pairs.Add(kl_mst::CodeKind::Municipality, master, sideB, nameB, record);
    }
}

// Walks the site table and hands over two pairs per record, the municipality and the appraiser,
// under the same record text. An empty sent function takes every record; otherwise only those it
// accepts are looked at.
void AddSitePairs(kl_mst::StoredPairList& pairs, jet::Database& db, int prefectureCode,
                  const std::function<bool(const jet::Recordset&)>& sent)
{
    const QString municipalities = kl_mst::CodeMasterPath(3, prefectureCode);
    const QString appraisers = kl_mst::CodeMasterPath(4, prefectureCode);
    auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        if (sent && !sent(*rs)) continue;
        const QString municipality = textOf(rs->Value(QStringLiteral("市区町村")));
        const QString record =
            SiteKeyText(municipality, rs->Value(QStringLiteral("標準宅地番号")),
                        rs->Value(QStringLiteral("標準宅地番号１")), rs->Value(QStringLiteral("標準宅地番号２")));
        // The fault is tested before either pair is added, so a record that is left out does not
        // also have its names checked.
        if (const QString fault = SiteFault(*rs); !fault.isEmpty()) {
            pairs.Leave(record, fault);
            continue;
        }
        pairs.Add(kl_mst::CodeKind::Municipality, municipalities,
                  DAV_EVI::NullToNumber(rs->Value(QStringLiteral("市区町村№"))).numberValue(), municipality, record);
        pairs.Add(kl_mst::CodeKind::Appraiser, appraisers,
                  DAV_EVI::NullToNumber(rs->Value(QStringLiteral("担当鑑定士№"))).numberValue(),
                  textOf(rs->Value(QStringLiteral("担当鑑定士"))), record);
    }
}

// Names a record for the user, with both numbers shown even when they are 0: "中央市", "住宅", 5 and 0
// give "中央市 住宅5－0". BuildLocationText would drop the zero, so the two texts are not
// interchangeable.
QString SiteKeyText(const QString& municipality, const vb::Variant& number, const vb::Variant& number1,
                    const vb::Variant& number2)
{
    return municipality + u' ' + textOf(number) + numberText(number1) + QStringLiteral("－") + numberText(number2);
}

// Tells only that a pair row is stored under these two codes. PairFault is not asked, so true does
// not promise that NeighbourPairLines returns a line.
bool HasNeighbourPair(jet::Database& pairs, int prefectureCode, int municipality)
{
    auto rs = pairs.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    rs->Seek(QStringLiteral("="),
             {vb::Variant(static_cast<double>(prefectureCode)), vb::Variant(static_cast<double>(municipality))});
    return !rs->NoMatch();
}

// Writes the whole text or reports failure, with the reason in error when the caller passed a
// pointer. The name gets its new content at commit, except where the direct write has to be used.
bool WriteTextFile(const QString& path, const QString& text, QString* error)
{
    fs::SaveFile out(path);
    // Some shares refuse the rename a safe save needs; the direct write then still
    // leaves no half file behind, as a failed write removes it below.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = fs::FileErrorText(out);
        return false;
    }
    const QByteArray bytes = text::toCp932(text);
    // Compared in bytes after the conversion, not in characters, as one kana takes two bytes in
    // CP932. A short write, as on a full disk, is cancelled so that it can never be committed.
    if (out.write(bytes) != bytes.size()) {
        if (error) *error = fs::FileErrorText(out);
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        if (error) *error = fs::FileErrorText(out);
        // Only a direct write leaves half a file under the name; a failed rename
        // leaves the old file as it was, and it stays.
        if (out.writesDirect()) QFile::remove(path);
        return false;
    }
    return true;
}

// An object destroyed without a successful write retires the old file, so a run with nothing left
// to write does not leave outdated content under the name. After a successful write, or with no
// file there, it does nothing.
RemadeFile::~RemadeFile()
{
    if (written_ || !ZkGlobal::FileExists(path_)) return;
    // A trash that refuses is no trash: the file goes for good, as where none is.
    const QString path = fs::resolve(path_);
    // Permanent removal needs both conditions: the trash did not take the file, and it is not one
    // that takes files. When a working trash refuses just this file, the file stays where it is.
    if (fs::moveToTrash(path) == fs::TrashResult::NotTaken && !fs::trashTakesTried(path)) fs::removePermanently(path);
}

bool RemadeFile::write(const QString& text, QString* error)
{
    // The old content goes to the trash first (through a link, that of the file it
    // names, which the write replaces); where a trash that takes files did not take
    // it, the old file stays and nothing is written.
    if (!fs::keepOldBeforeWriting(path_)) {
        if (error) *error = QStringLiteral("元のファイルをごみ箱に移せませんでした。");
        return false;
    }
    // Set from the result, since the destructor goes by it: after success it must leave the new
    // file alone.
    written_ = WriteTextFile(path_, text, error);
    return written_;
}

}  // namespace webmap
