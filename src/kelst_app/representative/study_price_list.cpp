/*
 * Prints one municipality's review rows ten to a page, the site's own data on the left and the
 * reviewed point on the right. The ranking file's rows, joined to the site records, are first read
 * into memory in site and line order; the chosen sites and the style then narrow them, and their
 * count fixes the pages. While drawing, each row is sought again by key in the tables held open.
 * The site's standard price is carried from line to line for the ratio, so lines have to be drawn
 * in list order. The ranking database stays open throughout, because the review recordset belongs
 * to it.
 */
#include "platform/outside_headers.h"

#include "representative/study_price_list.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/site_match_key.h"
#include "common/site_seek.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "memoprice/published_prices.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/report/form.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "pricelist/price_list_layout.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/keyed_table.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"

#include <QDate>
#include <QProgressBar>
#include <QWidget>

namespace representative {

namespace {

QString textOf(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double numberOf(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

QString formatted(const vb::Variant& v, const char* pattern)
{
    QString format = QString::fromLatin1(pattern);
    return PRINT_V7::FormatNumber(v, format);
}

// An item the form does not have is passed over, so a page form without one of the names still
// prints.
void setItem(report::Form& form, const QString& name, const QString& value)
{
    if (report::Item* it = form.item(name)) it->setValue(value);
}

// The line number is appended without padding: base 対所 gives 対所1 for the first line and 対所10 for
// the last.
QString lineItem(const char16_t* base, int k) { return QString::fromUtf16(base) + QString::number(k); }

void drawLeft(report::Form& form, int x, double y, const QString& text)
{
    MduPrint_V7::PrintAlignedText(form, x, static_cast<int>(y), 3500, 0, 1, text);
}

// Callers pass the position where the text has to end, not a width: the order number ends at 2700
// and the review price at 26100.
void drawRight(report::Form& form, int rightEdge, double y, const QString& text)
{
    MduPrint_V7::PrintAlignedText(form, 0, static_cast<int>(y), rightEdge, 0, 2, text);
}

// The order of the five values is that of the key fields the tables are sought by, so it must not
// change. The review lookup appends the row's line number as a sixth value.
std::vector<vb::Variant> keyOf(const kelst::SiteKey& k)
{
    return {vb::Variant(k.MunicipalityNo), vb::Variant(k.Municipality), vb::Variant(k.SiteNumber),
            vb::Variant(k.SiteNumber1), vb::Variant(k.SiteNumber2)};
}

// Compares texts exactly, with no folding of width or blanks. That is enough here because both
// keys come out of the same query, where the rows of one site carry the key fields of the same
// site record.
bool sameKey(const kelst::SiteKey& a, const kelst::SiteKey& b)
{
    return a.MunicipalityNo == b.MunicipalityNo && a.Municipality == b.Municipality && a.SiteNumber == b.SiteNumber &&
           a.SiteNumber1 == b.SiteNumber1 && a.SiteNumber2 == b.SiteNumber2;
}

// The distance between the rows' rules.
constexpr int kRowPitch = 1200;

// The review point's address: a long one takes the row's height for its lines before
// any of it is cut.
void setLocationItem(report::Form& form, int k, double y, const QString& location)
{
    // With a pitch of 1200 the address gets a height of 1140, starting 30 below the row's top, so
    // 30 stays free at either rule.
    MduPrint_V7::SetItemKeepingEnd(form, lineItem(u"対所", k), {location, {}}, static_cast<int>(y) + 30,
                                   kRowPitch - 60);
}

// The places of the row printers' texts: road and zoning, three lines each.
constexpr int kRoadX = 22000;
constexpr int kZoningX = 23400;

// The planning cell of a row: zoning, ratios and fire zone, each on its line of the
// row while that holds it; a zoning name one line cannot hold (第一種中高層住居専用地域
// in the narrow review column) takes the row's further lines with the others below it,
// smaller as needed, before any of it is cut. A ringed "都" keeps its line, so that
// the ring stays on it. The cell ends clear of the column's rule at right.
void drawPlanning(report::Form& form, int x, int right, double y, const pricelist::PlanningLines& lines,
                  const QString& fire)
{
    const int top = static_cast<int>(y);
    // The ring is a second text drawn at the same place as the zoning name. Fixed places at 150,
    // 500 and 850 are used here instead of the stacking below, which may move or shrink a text
    // away from its ring.
    if (lines.circled) {
        if (!lines.line1.isEmpty()) {
            drawLeft(form, x, y + 150, lines.line1);
            drawLeft(form, x, y + 150, QStringLiteral("○"));
        }
        if (!lines.line2.isEmpty()) drawLeft(form, x, y + 500, lines.line2);
        if (!fire.isEmpty()) drawLeft(form, x, y + 850, fire);
        return;
    }
    const report::Lettering f = form.font();
    std::vector<MduPrint_V7::StackedText> texts;
    // Empty texts are left out of the stack, so they take no room. The others keep their usual
    // starting places as the wish for where they stand.
    if (!lines.line1.isEmpty()) texts.push_back({{lines.line1, {}}, top + 150, f.width, f.height, {}});
    if (!lines.line2.isEmpty()) texts.push_back({{lines.line2, {}}, top + 500, f.width, f.height, {}});
    if (!fire.isEmpty()) texts.push_back({{fire, {}}, top + 850, f.width, f.height, {}});
    // With nothing to print the stacking call is skipped altogether.
    if (texts.empty()) return;
    // The width stops 50 short of the column's rule: 24700 - 50 - 23400 = 1250 for the review
    // column and 12900 - 50 - 11500 = 1350 for the site column.
    MduPrint_V7::PrintStackedTexts(form, {x, right - 50 - x, top + 30, kRowPitch - 60}, texts,
                                   MduPrint_V7::OneLine::Smaller);
}

// The review part's planning column ends at the rule at 247 mm, the site part's at 129 mm.
constexpr int kZoningRight = 24700;
constexpr int kSitePlanningX = 11500;
constexpr int kSitePlanningRight = 12900;

// The site part of a line: appraiser, site number, location, use, road, zoning, fire
// zone and this year's prices; returns the standard price kept for the ratios.
double printSitePart(report::Form& form, const StudyListRequest& request, const kl_print::KeyedTable& sites,
                     kl_print::KeyedTable& memos, const kelst::SiteKey& key, int k, double y)
{
    // Both readers take the record the site table stands on, so the key must have been sought
    // successfully before this call; the caller prints the site part only after such a seek.
    auto text = [&sites](const char* f) { return textOf(sites.value(QString::fromUtf8(f))); };
    auto number = [&sites](const char* f) { return numberOf(sites.value(QString::fromUtf8(f))); };
    // A name one line cannot hold takes the lines of its column beside the order number
    // (four digits, right-aligned at 2700).
    MduPrint_V7::SetNameItemInRow(form, lineItem(u"鑑定士", k), text("担当鑑定士"), static_cast<int>(y) + 50, 1100,
                                  1950);
    kl_print::PrintSiteNumberCell(form, 4200, y, key.SiteNumber, key.SiteNumber1, key.SiteNumber2);
    // A long address takes the row's height for its lines before any of it is cut.
    MduPrint_V7::SetItemKeepingEnd(form, lineItem(u"所在", k), {text("所在地番"), {}}, static_cast<int>(y) + 30,
                                   kRowPitch - 60);
    // The tax class is read from the field 予備文字. For any setting other than these two the item is
    // left as the form has it.
    if (request.useClass == pricelist::UseClassColumn::TaxClass)
        setItem(form, lineItem(u"用途区分", k), text("予備文字"));
    else if (request.useClass == pricelist::UseClassColumn::Print)
        setItem(form, lineItem(u"用途区分", k), text("用途区分"));
    drawLeft(form, 10100, y + 150, pricelist::RoadLine(text("道路方位"), number("道路幅員")));
    drawLeft(form, 10100, y + 500, text("道路種別"));
    drawLeft(form, 10100, y + 850, pricelist::SideRoadLine(text("側道方位"), text("側道状況")));
    drawPlanning(
        form, kSitePlanningX, kSitePlanningRight, y,
        pricelist::PlanningText(text("区域"), text("用途地域"), number("指定建ぺい率"), number("指定容積率"), false),
        pricelist::FireZoneMark(text("防火規制")));
    // Stays 0 when the site has no memo price record. The caller then prints no ratio on this
    // site's lines.
    double price = 0;
    if (memos.seek(keyOf(key))) {
        QString font;
        MduPrint_V7::SetFont(form, 300, 300, font);
        // Of the two prices printed, only this one is returned; 今回鑑定価格C takes no part in the
        // ratio.
        price = numberOf(memos.value(QStringLiteral("今回標準価格A")));
        drawRight(form, 14200, y + 500, formatted(vb::Variant(price), "###,###,###"));
        drawRight(form, 15800, y + 500,
                  formatted(vb::Variant(numberOf(memos.value(QStringLiteral("今回鑑定価格C")))), "###,###,###"));
    }
    return price;
}

}  // namespace

// Works on runs of neighbouring entries with the same site number, so the input must be sorted by
// site. A run is kept or dropped whole: if a site has three rows and the second is "(外)標準宅地", all
// three stay, and a following site without such a row goes. An empty list gives an empty list.
std::vector<StudyEntry> KeptEntries(const std::vector<StudyEntry>& entries, int style)
{
    if (style != 7) return entries;
    std::vector<StudyEntry> kept;
    std::size_t start = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool last = i + 1 == entries.size();
        const kelst::SiteKey& a = entries[i].key;
        // The test for the last entry comes first, so that the entry after it is not read past the
        // end. The municipality is not compared, since the list covers a single one.
        const bool closes = last || entries[i + 1].key.SiteNumber != a.SiteNumber ||
                            entries[i + 1].key.SiteNumber1 != a.SiteNumber1 ||
                            entries[i + 1].key.SiteNumber2 != a.SiteNumber2;
        if (!closes) continue;
        bool outer = false;
        // Looks at the whole run from its start up to the closing entry, as the deciding row may
        // stand anywhere in it.
        for (std::size_t j = start; j <= i; ++j) outer = outer || vb::RTrim(entries[j].kind) == u"(外)標準宅地";
        if (outer)
            kept.insert(kept.end(), entries.begin() + std::ptrdiff_t(start), entries.begin() + std::ptrdiff_t(i + 1));
        // The next run begins right after the closing entry, whether this one was kept or not.
        start = i + 1;
    }
    return kept;
}

QString StudyKindLabel(const QString& kind)
{
    const QString k = vb::RTrim(kind);
    if (k == u"(内)標準宅地") return QStringLiteral("内宅地");
    if (k == u"(外)標準宅地") return QStringLiteral("外宅地");
    if (k == u"相続税路線価") return QStringLiteral("相路");
    // Any other kind goes back as it was read, trailing blanks included; the trimmed copy serves
    // the comparisons only.
    return kind;
}

// Looks the point up by code, number and price date in the installed price file, which is opened
// anew for each row. The early returns leave the line's location item untouched, while a database
// error empties it.
void PrintPublishedPriceRow(report::Form& form, double year, const QString& kind, double prefectureCode,
                            double municipalityCode, const QString& number, double number1, double number2, int k,
                            double y)
{
    const QString path = kelst::PublishedPricePath();
    if (!ZkGlobal::FileExists(path)) return;
    const QString family = vb::RTrim(kind);
    if (family != u"公示地" && family != u"基準地") return;
    const bool published = family == u"公示地";
    // The two families differ in their price date: for the year 2022 a 公示地 is sought at 2022-01-01
    // and a 基準地 at 2022-07-01.
    const QDate day(static_cast<int>(year), published ? 1 : 7, 1);
    // Also ends the call when the title record was not found: the year is then 0, which QDate does
    // not accept as a year.
    if (!day.isValid()) return;
    // The price table and the factor table must be of the same family, as the query joins them on
    // their shared key fields.
    const QString prices = published ? QStringLiteral("公示価格") : QStringLiteral("基準価格");
    const QString factors = published ? QStringLiteral("公示要因") : QStringLiteral("基準要因");
    // Values are bound, the date as a date; the table names are the two fixed families.
    const QString sql =
        QStringLiteral(
            "SELECT F.所在地番１, F.所在地番２, F.道路状況向１, F.道路状況幅員１, F.道路状況道路種別１, "
            "F.都市計画域, F.用途地区, F.建ぺい率, F.指定容積率, F.防火規制 FROM %1 AS P LEFT JOIN %2 AS F ON "
            "(P.番号３ = F.番号３) AND (P.番号２ = F.番号２) AND (P.番号１ = F.番号１) AND (P.番号コード = "
            "F.番号コード) AND (P.市区町村コード = F.市区町村コード) AND (P.県コード = F.県コード) AND "
            "(P.作業番号 = F.作業番号) WHERE P.県コード = ? AND P.市区町村コード = ? AND P.番号１ = ? AND "
            "P.番号２ = ? AND P.番号３ = ? AND P.価格日付 = ?")
            .arg(prices, factors);
    try {
        // The installed file is only read: no exclusive hold, no repair in place.
        auto db = jet::OpenDatabase(path, false, true);
        // Declared after the database so that it is destroyed before it, on the early returns as
        // well.
        std::unique_ptr<jet::Recordset> rs;
        try {
            rs = db->OpenRecordset(sql, jet::dbOpenSnapshot,
                                   {vb::Variant(prefectureCode), vb::Variant(municipalityCode), vb::Variant(number),
                                    vb::Variant(number1), vb::Variant(number2), vb::Variant(vb::Date::of(day))});
        } catch (const vb::Error&) {
            setItem(form, lineItem(u"対所", k), QString());
            return;
        }
        // The factors are joined from the left, so a price record without factors still arrives
        // here, with its factor fields null. That is why the fields below are tested for null one
        // by one.
        if (rs->IsEOF()) return;
        auto value = [&rs](const char* f) { return rs->Value(QString::fromUtf8(f)); };
        QString font;
        MduPrint_V7::SetFont(form, 250, 300, font);
        setLocationItem(form, k, y, vb::RTrim(textOf(value("所在地番1"))) + vb::RTrim(textOf(value("所在地番2"))));
        QString road;
        const vb::Variant direction = value("道路状況向1");
        // The direction is followed by a blank and then the width with its ｍ. A blank direction or
        // a zero width leaves its part out, so the line may hold just one of the two, or nothing.
        if (!direction.isNull() && !vb::RTrim(textOf(direction)).isEmpty()) road = textOf(direction) + u' ';
        const vb::Variant width = value("道路状況幅員1");
        if (!width.isNull() && numberOf(width) != 0)
            road += formatted(vb::Variant(numberOf(width)), "##.#") + QStringLiteral("ｍ");
        drawLeft(form, kRoadX, y + 150, road);
        const vb::Variant roadKind = value("道路状況道路種別1");
        if (!roadKind.isNull()) drawLeft(form, kRoadX, y + 500, textOf(roadKind));
        const vb::Variant zoning = value("用途地区");
        const vb::Variant area = value("都市計画域");
        pricelist::PlanningLines lines;
        // The planning area stands in when the zoning field is present but empty. With a null
        // zoning the first line stays empty.
        if (!zoning.isNull() && !textOf(zoning).isEmpty()) lines.line1 = textOf(zoning);
        else if (!zoning.isNull() && !area.isNull()) lines.line1 = textOf(area);
        vb::Variant z(textOf(zoning));
        const vb::Variant zero(0.0);
        // Val takes the leading number of a text and gives 0 for an empty one, so ratios stored as
        // text and missing ratios both come through as numbers.
        lines.line2 = PRINT_V7::FormatZoningRatios(z, zero, zero, vb::Variant(vb::Val(textOf(value("建ぺい率")))),
                                                   vb::Variant(vb::Val(textOf(value("指定容積率")))));
        const vb::Variant fire = value("防火規制");
        drawPlanning(form, kZoningX, kZoningRight, y, lines, fire.isNull() ? QString() : vb::RTrim(textOf(fire)));
    } catch (const vb::Error&) {
        // Reached when the file cannot be opened or a field cannot be read. Only the location item
        // is emptied; road or zoning texts already drawn stay on the page.
        setItem(form, lineItem(u"対所", k), QString());
    }
}

// Does not test the row's kind, so the caller has to choose the rows. The neighbour's file is
// opened for this one row and closed again on both ways out after opening.
void PrintNeighbourSiteRow(report::Form& form, double prefectureCode, double municipalityNumber,
                           const QString& municipality, const QString& number, double number1, double number2, int k,
                           double y)
{
    // The file is found by the municipality's number alone; its name is used only in the seek
    // below.
    const QString path =
        kelst::FindMunicipalityFile(kelst::CurrentDataFileFolder(), municipalityNumber, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(path)) return;
    kl_print::KeyedTable t;
    t.open(path);
    // The neighbour's site as every window finds a site of another municipality: the
    // row names it as it was typed, its files as they stored it.
    bool found = false;
    if (t.isOpen()) {
        try {
            // The seek works on the table's own recordset, so a hit leaves it on the found record,
            // and the readers below take their fields from there.
            kelst::SiteSeek sites(*t.db, *t.rs, schema::kMainTable);
            found = sites.seek({municipalityNumber, municipality, number, number1, number2});
        } catch (const vb::Error&) {
            // A database error while seeking counts as a site not found: the row keeps its price
            // and number, without location, road and zoning.
            found = false;
        }
    }
    if (!found) {
        t.close();
        return;
    }
    auto text = [&t](const char* f) { return textOf(t.value(QString::fromUtf8(f))); };
    auto value = [&t](const char* f) { return numberOf(t.value(QString::fromUtf8(f))); };
    QString font;
    MduPrint_V7::SetFont(form, 250, 300, font);
    std::int16_t flag = 1;
    double pref = prefectureCode, muni = municipalityNumber;
    QString location = text("所在地番");
    // The address goes through the code lookup with the prefecture and municipality numbers first,
    // unlike a published point's, which is put together from its two address fields.
    setLocationItem(form, k, y, vb::CStr(kl_print::LookupCodeName(flag, pref, muni, location)));
    drawLeft(form, kRoadX, y + 150, pricelist::RoadLine(text("道路方位"), value("道路幅員")));
    drawLeft(form, kRoadX, y + 500, text("道路種別"));
    drawLeft(form, kRoadX, y + 850, pricelist::SideRoadLine(text("側道方位"), text("側道状況")));
    drawPlanning(
        form, kZoningX, kZoningRight, y,
        pricelist::PlanningText(text("区域"), text("用途地域"), value("指定建ぺい率"), value("指定容積率"), false),
        pricelist::FireZoneMark(text("防火規制")));
    t.close();
}

// Gathers and narrows the rows before anything is sent to print, so the page count is known and an
// empty list starts no job. The page range is passed on by reference to the page planning, and the
// caller sees the changed values.
kl_print::PriceListOutcome PrintStudyPriceList(const kl_print::PriceListCaller& caller, const StudyListRequest& request,
                                               std::int16_t& firstPage, std::int16_t& lastPage,
                                               MduPrint_V7::PrintKind kind)
{
    kl_print::PriceListOutcome outcome;
    const QString folder = kelst::CurrentDataFileFolder();

    // The published prices are those of the survey two years before the title year.
    const QString titlePath = kelst::TitleFilePath(folder);
    // Nothing is open yet at this point, so there is nothing to release, and the outcome goes back
    // with its defaults.
    if (!ZkGlobal::FileExists(titlePath)) return outcome;
    double year = 0;
    DAV_EVI::WithDatabase(titlePath, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // The two fields add up to the title year: a sum of 2024 gives 2022. Without record 1 the
        // year stays 0.
        if (!rs->NoMatch())
            year = numberOf(rs->Value(QStringLiteral("価格時点№"))) + numberOf(rs->Value(QStringLiteral("価格年"))) - 2;
    });

    const QString studyPath = kelst::FindMunicipalityFile(folder, request.municipalityNumber, kelst::RankingFile);
    const QString sitePath = kelst::FindMunicipalityFile(folder, request.municipalityNumber, kelst::SiteRecordFile);
    std::vector<StudyEntry> entries;
    // The site records are held open first: the link then reads the held file.
    kl_print::KeyedTable sites, memos, reviews;
    sites.open(sitePath);
    jet::DatabasePtr study;
    DAV_EVI::OpenDatabase(study, studyPath);
    if (study) {
        try {
            // The site records are linked for this connection only; neither file is written.
            study->LinkTable(QStringLiteral("主テーブル1"), sitePath, schema::kMainTable);
            // Rows with an empty kind are left out, and so are rows with a null one, because a
            // comparison with null is not true in SQL.
            QString where = QStringLiteral("%1.行種別 <> ''").arg(schema::kMainTable);
            if (!request.rowKindFilter.isEmpty()) where += QStringLiteral(" AND ") + request.rowKindFilter;
            // The inner join drops review rows whose site has no site record, and the key is taken
            // from the site record's fields. The order by site and line number keeps a site's rows
            // together, which both the runs of style 7 and the test for a new site rely on.
            auto rs = study->OpenRecordset(
                QStringLiteral(
                    "SELECT 主テーブル1.市区町村№ AS 主テーブル1市区町村№, 主テーブル1.市区町村 AS 主テーブル1市区町村, "
                    "主テーブル1.標準宅地番号 AS 主テーブル1標準宅地番号, 主テーブル1.標準宅地番号１ AS 主テーブル1標準宅地番号１, "
                    "主テーブル1.標準宅地番号２ AS 主テーブル1標準宅地番号２, %1.行番号, %1.行種別 "
                    "FROM %1 INNER JOIN 主テーブル1 ON (%1.標準宅地番号２ = 主テーブル1.標準宅地番号２) AND "
                    "(%1.標準宅地番号１ = 主テーブル1.標準宅地番号１) AND (%1.標準宅地番号 = 主テーブル1.標準宅地番号) "
                    "AND (%1.市区町村 = 主テーブル1.市区町村) AND (%1.市区町村№ = 主テーブル1.市区町村№) WHERE ")
                        .arg(schema::kMainTable) +
                    where +
                    QStringLiteral(" ORDER BY %1.市区町村№, %1.市区町村, %1.標準宅地番号, "
                                   "%1.標準宅地番号１, %1.標準宅地番号２, %1.行番号")
                        .arg(schema::kMainTable),
                jet::dbOpenSnapshot);
            for (; !rs->IsEOF(); rs->MoveNext()) {
                StudyEntry e;
                e.key.MunicipalityNo = numberOf(rs->Value(QStringLiteral("主テーブル1市区町村№")));
                e.key.Municipality = textOf(rs->Value(QStringLiteral("主テーブル1市区町村")));
                e.key.SiteNumber = textOf(rs->Value(QStringLiteral("主テーブル1標準宅地番号")));
                e.key.SiteNumber1 = numberOf(rs->Value(QStringLiteral("主テーブル1標準宅地番号1")));
                e.key.SiteNumber2 = numberOf(rs->Value(QStringLiteral("主テーブル1標準宅地番号2")));
                e.line = numberOf(rs->Value(QStringLiteral("行番号")));
                e.kind = textOf(rs->Value(QStringLiteral("行種別")));
                entries.push_back(std::move(e));
            }
        } catch (const vb::Error&) {
            // A failure halfway discards the rows already read, so the call ends with the message
            // for no data rather than with a partial list.
            entries.clear();
        }
    }
    if (!request.onlySites.empty()) {
        // The chosen sites as the join found them: keys compared as the files compare them.
        QSet<QByteArray> wanted;
        for (const kelst::SiteKey& k : request.onlySites) wanted.insert(kelst::MatchKey(k));
        // Rows go by site key, so a site's run is removed or kept whole, and the style's choice
        // below still sees complete runs.
        std::erase_if(entries, [&](const StudyEntry& e) { return !wanted.contains(kelst::MatchKey(e.key)); });
    }
    // This list must stay unchanged until the last page, as the loop below keeps a pointer to the
    // key of the line before.
    const std::vector<StudyEntry> list = KeptEntries(entries, request.style);
    if (list.empty()) {
        // The ranking database and the site records are closed by hand here, because the memo
        // prices and the review table are not opened until the list is known to hold something.
        DAV_EVI::CloseDatabase(study);
        sites.close();
        outcome.noData = true;
        ui::MsgBox(QStringLiteral("印刷対象データが有りません！"), ui::vbExclamation);
        return outcome;
    }
    const int n = static_cast<int>(list.size());
    // The grid receives a copy of the rows, numbered from 1. Printing reads the list itself, so it
    // works the same without a grid.
    if (grid::SpreadGrid* g = caller.workGrid) {
        if (g->MaxCols() < 8) g->SetMaxCols(8);
        g->SetMaxRows(0);
        g->SetMaxRows(n);
        int r = 0;
        for (const StudyEntry& e : list)
            g->SetRowValues(++r, {vb::Variant(e.key.MunicipalityNo), vb::Variant(e.key.Municipality),
                                  vb::Variant(e.key.SiteNumber), vb::Variant(e.key.SiteNumber1),
                                  vb::Variant(e.key.SiteNumber2), vb::Variant(e.line), vb::Variant(e.kind)});
    }
    if (caller.meter) {
        caller.meter->setMinimum(0);
        caller.meter->setMaximum(n);
        caller.meter->setValue(0);
    }

    memos.open(kelst::FindMunicipalityFile(folder, request.municipalityNumber, kelst::MemoPriceFile));
    if (study) {
        try {
            // Only the recordset is set in this table holder; its database is the ranking
            // connection already open.
            reviews.rs = study->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            reviews.rs->SetIndex(QStringLiteral("IDX1"));
        } catch (const vb::Error&) {
            reviews.rs.reset();
        }
    }
    // The review recordset goes before the ranking database it was opened on. Both the missing
    // form and the normal end come through here.
    auto release = [&] {
        reviews.rs.reset();
        sites.close();
        memos.close();
        DAV_EVI::CloseDatabase(study);
    };

    const pricelist::PagePlan plan = pricelist::PlanPages(n, firstPage, lastPage);
    MduPrint_V7::BeginPrint(kind);
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(request.reportKey, paper, zoom);
    int done = 0;
    double sitePrice = 0;
    const kelst::SiteKey* previous = nullptr;
    for (int p = plan.first; p <= plan.last; ++p) {
        auto form = MduPrint_V7::LoadPageForm(QStringLiteral("kl_03_s"), kind);
        if (!form) {
            // The job is abandoned and the form named; the files are released.
            outcome.formMissing = true;
            release();
            return outcome;
        }
        MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true, kind,
                               zoom);
        setItem(*form, QStringLiteral("頁"), QString::number(p));
        setItem(*form, QStringLiteral("市区町村"), request.municipalityName);
        // The form's own title is hidden and the typed one goes into an item of its own, so the
        // two do not print over each other.
        if (request.typedTitle) {
            if (report::Item* it = form->item(QStringLiteral("タイトル"))) it->visible = false;
            setItem(*form, QStringLiteral("入力タイトル"), request.title);
        }
        for (int k = 1; k <= 10; ++k) {
            const int r = k + 10 * (p - 1);
            if (r > n) break;
            const double y = 5400 + kRowPitch * (k - 1);
            const StudyEntry& e = list[size_t(r - 1)];
            // Every page repeats the site part of its first line.
            const bool newSite = k == 1 || !previous || !sameKey(*previous, e.key);
            previous = &e.key;
            QString font;
            MduPrint_V7::SetFont(*form, 250, 300, font);
            if (sites.seek(keyOf(e.key))) {
                drawRight(*form, 2700, y + 500, formatted(vb::Variant(double(r)), "####"));
                // Further lines of the same site on the page get only their order number here and
                // go on using the price found on its first line.
                if (newSite) sitePrice = printSitePart(*form, request, sites, memos, e.key, k, y);
            } else if (newSite) {
                // Without this the price of the site before would enter this site's ratios.
                sitePrice = 0;
            }
            // The size is set again for the review part, because the site part may have left
            // either the narrow or the wide lettering in force.
            MduPrint_V7::SetFont(*form, 300, 300, font);
            std::vector<vb::Variant> reviewKey = keyOf(e.key);
            reviewKey.emplace_back(e.line);
            if (reviews.seek(reviewKey)) {
                auto value = [&reviews](const char* f) { return reviews.value(QString::fromUtf8(f)); };
                const QString rowKind = textOf(value("行種別"));
                const QString trimmed = vb::RTrim(rowKind);
                setItem(*form, lineItem(u"種別", k), StudyKindLabel(rowKind));
                QString number = textOf(value("行宅地番号"));
                const double n1 = numberOf(value("行宅地番号1"));
                const double n2 = numberOf(value("行宅地番号2"));
                // The changed number is both printed and handed on below, where the published
                // record is sought by it.
                if (trimmed == u"基準地") number = PRINT_V7::AppendPrefectureKind(vb::Variant(number), vb::Variant(n1));
                kl_print::PrintSiteNumberCell(*form, 16800, y, number, n1, n2);
                const double rowPrice = numberOf(value("行価格"));
                drawRight(*form, 26100, y + 500, formatted(vb::Variant(rowPrice), "###,###,###"));
                // The site's price as a percentage of the reviewed point's: 120000 against 100000
                // gives 120.0. If either price is 0 the cell stays empty, which also keeps the
                // division from a zero divisor.
                if (sitePrice != 0 && rowPrice != 0)
                    drawRight(*form, 27200, y + 500, formatted(vb::Variant(sitePrice / rowPrice * 100), "##0.0"));
                drawLeft(*form, 27500, y + 500, textOf(value("行ランク")));
                const double pref = numberOf(value("行県コード№"));
                const double muni = numberOf(value("行市区町村№"));
                // Kinds outside these four, such as 相続税路線価, keep their number, price and rank but
                // get no location, road or zoning.
                if (trimmed == u"公示地" || trimmed == u"基準地")
                    PrintPublishedPriceRow(*form, year, rowKind, pref, muni, number, n1, n2, k, y);
                else if (trimmed == u"(内)標準宅地" || trimmed == u"(外)標準宅地")
                    PrintNeighbourSiteRow(*form, pref, muni, textOf(value("行市区町村")), number, n1, n2, k, y);
            }
            ++done;
            if (caller.meter) caller.meter->setValue(done);
            // Repaints at once, since the loop does not return to the event loop between lines.
            if (caller.window) caller.window->repaint();
        }
        MduPrint_V7::NextPage(*form, kind);
        // Counted after the page has been handed on, so a page whose form could not be loaded is
        // not included.
        ++outcome.pagesOut;
    }
    release();
    MduPrint_V7::EndPrint(kind);
    return outcome;
}

}  // namespace representative
