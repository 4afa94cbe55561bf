/*
 * Builds the A3 appraisal price list of one municipality as an Excel workbook and saves it where
 * the user chooses. The template function lays out title, headings and formatted rows in memory;
 * the export function reads the site keys in list order, then seeks each key in the site file and
 * in the memo-price file to fill one row per site. Reports reach the export through a hook that
 * has to be installed first. Row and column numbers are the contract between the two halves: the
 * export writes to fixed positions that the column and group tables must match.
 */
#include "platform/outside_headers.h"

#include "pricelist/price_list_export.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/file_dialogs.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "print/MduExcel.h"
#include "print/PRINT_V7.h"
#include "print/keyed_table.h"
#include "print/kl_print.h"

#include <QProgressBar>
#include <QWidget>

#include <vector>

namespace {

// Database nulls are turned into empty text before the conversion, so an unfilled field gives an
// empty cell. numberOf does the same with a number in place of null.
QString textOf(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double numberOf(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

// A station or bus stop: the name, a line break, then its distance.
QString placeWithDistance(const kl_print::KeyedTable& sites, const QString& name, const QString& distance)
{
    double metres = numberOf(sites.value(distance));
    return textOf(sites.value(name)) + QStringLiteral("\r\n") + kl_print::FormatDistance(metres);
}

// Gives text, not a number, so that zero can stand for "not entered" and leave the cell empty.
// With "###,##0" a value of 60 gives "60" and 0 gives "".
QString formatted(double v, const QString& format)
{
    if (v == 0) return QString();
    return vb::Format(vb::Variant(v), format);
}

// The same rule for zero as in formatted(), for lengths that have no fixed number of decimals.
QString trimmedNumber(double v)
{
    if (v == 0) return QString();
    return kl_print::FormatNumberTrim(v);
}

}  // namespace

namespace pricelist {

namespace {

// The export counts with the plain numbers 5 and 6 (row 5 + i, pattern row 6), so moving the
// headings means changing these constants and those numbers together.
constexpr int kHeadingRow = 5;
constexpr int kPatternRow = 6;
constexpr int kLastColumn = 42;       // AP
// Rows 6 to 15 make ten formatted rows. The export's test for ten or more sites depends on this
// count.
constexpr int kTemplateLastRow = 15;  // the template's formatted rows: one printed page

constexpr kelst::StoredName kFont = u"ＭＳ Ｐゴシック";

// The headings contain line breaks, which Excel shows as separate lines only in cells that wrap.
xlsx::CellFormat headingFormat()
{
    xlsx::CellFormat f;
    f.fontName = kFont;
    f.fontSize = 9;
    f.hAlign = xlsx::HAlign::Center;
    f.vAlign = xlsx::VAlign::Center;
    f.wrap = true;
    f.fillColour = 0xF2F2F2;
    f.border = {xlsx::BorderStyle::Thin, xlsx::BorderStyle::Thin, xlsx::BorderStyle::Thin, xlsx::BorderStyle::Thin};
    return f;
}

// Describes one sheet column; column col is found at kColumns[col - 1]. A null numberFormat leaves
// the format's default in place, which suits columns that receive ready-made text. Inserting a
// column also shifts kLastColumn, kGroups, the special borders in patternFormat and the column
// numbers written by the export.
struct Column {
    const char16_t* heading;  // row 5, or rows 3 to 5 when the column has no group
    double width;
    xlsx::HAlign align;
    const char16_t* numberFormat;
};

// Columns A to AP.
const Column kColumns[kLastColumn] = {
    {u"整理\n番号", 5, xlsx::HAlign::Center, u"0"},
    {u"標準宅地\n番号", 9, xlsx::HAlign::Center, nullptr},
    {u"所在地番", 24, xlsx::HAlign::Left, nullptr},
    {u"用途\n区分", 6, xlsx::HAlign::Center, nullptr},
    {u"今回標準価格\nA", 10, xlsx::HAlign::Right, u"#,##0"},
    {u"前回標準価格\nB", 10, xlsx::HAlign::Right, u"#,##0"},
    {u"今回鑑定価格\nC", 10, xlsx::HAlign::Right, u"#,##0"},
    {u"前回鑑定価格\nD", 10, xlsx::HAlign::Right, u"#,##0"},
    {u"A/B\n(%)", 6, xlsx::HAlign::Right, u"0.0"},
    {u"C/D\n(%)", 6, xlsx::HAlign::Right, u"0.0"},
    {u"代表不動産鑑定士意見", 30, xlsx::HAlign::Left, nullptr},
    {u"幅員", 6, xlsx::HAlign::Center, nullptr},
    {u"舗装", 6, xlsx::HAlign::Center, nullptr},
    {u"種別", 7, xlsx::HAlign::Center, nullptr},
    {u"系統", 8, xlsx::HAlign::Center, nullptr},
    {u"最寄駅\n距離", 12, xlsx::HAlign::Left, nullptr},
    {u"最寄バス停\n距離", 12, xlsx::HAlign::Left, nullptr},
    {u"上水道", 6, xlsx::HAlign::Center, nullptr},
    {u"下水道", 6, xlsx::HAlign::Center, nullptr},
    {u"都市ガス", 6, xlsx::HAlign::Center, nullptr},
    {u"区域", 10, xlsx::HAlign::Left, nullptr},
    {u"用途地域", 10, xlsx::HAlign::Left, nullptr},
    {u"建ぺい率\n(%)", 6, xlsx::HAlign::Right, nullptr},
    {u"容積率\n(%)", 6, xlsx::HAlign::Right, nullptr},
    {u"規模\n(㎡)", 8, xlsx::HAlign::Right, nullptr},
    {u"形状", 7, xlsx::HAlign::Center, nullptr},
    {u"間口\n(m)", 6, xlsx::HAlign::Right, nullptr},
    {u"奥行\n(m)", 6, xlsx::HAlign::Right, nullptr},
    {u"高低差", 14, xlsx::HAlign::Left, nullptr},
    {u"接面関係", 10, xlsx::HAlign::Left, nullptr},
    {u"標準的使用", 12, xlsx::HAlign::Left, nullptr},
    {u"地積\n(㎡)", 8, xlsx::HAlign::Right, nullptr},
    {u"形状", 7, xlsx::HAlign::Center, nullptr},
    {u"間口\n(m)", 6, xlsx::HAlign::Right, nullptr},
    {u"奥行\n(m)", 6, xlsx::HAlign::Right, nullptr},
    {u"高低差", 14, xlsx::HAlign::Left, nullptr},
    {u"接面関係", 10, xlsx::HAlign::Left, nullptr},
    {u"利用現況", 12, xlsx::HAlign::Left, nullptr},
    {u"最有効使用", 12, xlsx::HAlign::Left, nullptr},
    {u"標準宅地\n番号", 9, xlsx::HAlign::Center, nullptr},
    {u"整理\n番号", 5, xlsx::HAlign::Center, u"0"},
    {u"担当鑑定士", 12, xlsx::HAlign::Left, nullptr},
};

// Headings over several columns (rows 3 and 4), first and last column.
struct Group {
    // Both ends are inclusive. The groups must not overlap, since each becomes a merged block of
    // its own; a column outside them all has its heading merged over rows 3 to 5 instead.
    const char16_t* heading;
    int first, last;
};
const Group kGroups[] = {
    {u"価　格（円／㎡）", 5, 8}, {u"変動率", 9, 10},      {u"街路条件", 12, 15},   {u"交通接近条件", 16, 17},
    {u"供給処理施設", 18, 20},   {u"行政的条件", 21, 24}, {u"標準的画地", 25, 31}, {u"対象画地", 32, 39},
};

bool inGroup(int col)
{
    for (const Group& g : kGroups)
        if (col >= g.first && col <= g.last) return true;
    return false;
}

// Format of one data cell in column col, counted from 1. Cells get hairlines all round, and the
// outer edges of the table are then made thin: the left of column 1 and the right of column 41.
xlsx::CellFormat patternFormat(int col)
{
    const Column& c = kColumns[col - 1];
    xlsx::CellFormat f;
    f.fontName = kFont;
    f.fontSize = 9;
    f.hAlign = c.align;
    f.vAlign = xlsx::VAlign::Center;
    f.wrap = true;
    if (c.numberFormat) f.numberFormat = QString::fromUtf16(c.numberFormat);
    using B = xlsx::BorderStyle;
    f.border = {B::Hair, B::Hair, B::Hair, B::Hair};
    if (col == 1) f.border[xlsx::Left] = B::Thin;
    if (col == kLastColumn - 1) f.border[xlsx::Right] = B::Thin;
    // Column 42, the appraiser, stands outside the table proper, so each of its cells is a closed
    // thin box. That is why the table's closing line in the export stops at column 41.
    if (col == kLastColumn) f.border = {B::Thin, B::Thin, B::Thin, B::Thin};
    return f;
}

}  // namespace

// Joins the three parts of a site number for one cell. "Z", 5 and 12 give "Z", a line break, then
// "5 － 12"; with first 0 the result is "Z － 12", and with second 0 it is "Z", a line break and
// "5". Zero means that the part is absent.
QString SheetSiteNumber(const QString& text, double first, double second)
{
    const QString six = vb::Trim(vb::Format(vb::Variant(second), u"######"));
    // With only the second number present there is nothing for the dash to join, so the number
    // stands alone in wide characters. Text made up of trailing blanks counts as absent here.
    if (vb::RTrim(text).isEmpty() && first == 0 && second != 0) return print_format::toWide(six);
    QString out = text;
    if (first != 0) out += QStringLiteral("\r\n") + vb::Variant(first).toText();
    if (second != 0) out += QStringLiteral(" － ") + six;
    return out;
}

// Builds the empty form anew on each call, so no template file is needed on disk. The export
// selects the sheet by the name given here, so the two names must stay equal.
xlsx::Workbook PriceListWorkbookTemplate()
{
    xlsx::Workbook book;
    xlsx::Sheet& s = book.addSheet(QStringLiteral("様式"));

    xlsx::CellFormat title;
    title.fontName = kFont;
    title.fontSize = 14;
    title.bold = true;
    title.hAlign = xlsx::HAlign::Center;
    title.vAlign = xlsx::VAlign::Center;
    s.setText(1, 1, QStringLiteral("鑑定評価価格一覧表"));
    // Ranges run first row, first column, last row, last column: this one is A1 to K1, which the
    // title is centred over.
    s.setFormat(xlsx::Range{1, 1, 1, 11}, title);
    s.merge({1, 1, 1, 11});
    s.setRowHeight(1, 24);

    xlsx::CellFormat unit;
    unit.fontName = kFont;
    unit.fontSize = 9;
    unit.hAlign = xlsx::HAlign::Right;
    s.setText(2, 8, QStringLiteral("（単位：円／㎡）"));
    s.setFormat(xlsx::Range{2, 5, 2, 8}, unit);
    s.merge({2, 5, 2, 8});

    const xlsx::CellFormat heading = headingFormat();
    // The whole block is formatted before the merges, so the cells hidden under a merged heading
    // carry borders as well.
    s.setFormat(xlsx::Range{3, 1, kHeadingRow, kLastColumn}, heading);
    for (int col = 1; col <= kLastColumn; ++col) {
        const QString text = QString::fromUtf16(kColumns[col - 1].heading);
        // A grouped column keeps its own heading in row 5, because rows 3 and 4 above it are taken
        // by the group heading merged in the next loop.
        if (inGroup(col)) {
            s.setText(kHeadingRow, col, text);
        } else {
            s.setText(3, col, text);
            s.merge({3, col, kHeadingRow, col});
        }
        s.setColumnWidth(col, kColumns[col - 1].width);
    }
    for (const Group& g : kGroups) {
        s.setText(3, g.first, QString::fromUtf16(g.heading));
        s.merge({3, g.first, 4, g.last});
    }
    s.setRowHeight(3, 13.5);
    s.setRowHeight(4, 13.5);
    s.setRowHeight(kHeadingRow, 27);

    // The pattern row and the rows of the first page; the last of them closes the table.
    for (int row = kPatternRow; row <= kTemplateLastRow; ++row) {
        for (int col = 1; col <= kLastColumn; ++col) {
            xlsx::CellFormat f = patternFormat(col);
            // Closes the ten-row table for short lists. A list that reaches this row overwrites
            // the line with the pattern row's formats, and the export then draws it again.
            if (row == kTemplateLastRow) f.border[xlsx::Bottom] = xlsx::BorderStyle::Thin;
            s.setFormat(row, col, f);
        }
        s.setRowHeight(row, 27);
    }

    // One page wide with the height left open (0), so long lists run on over further pages. Rows 1
    // to 5 repeat at the top of each, and the footer shows the page number and the page count in
    // the centre.
    xlsx::PageSetup& page = s.page();
    page.orientation = xlsx::Orientation::Landscape;
    page.paper = 8;  // A3
    page.marginLeft = page.marginRight = 0.4;
    page.marginTop = 0.6;
    page.marginBottom = 0.6;
    page.fitWidth = 1;
    page.fitHeight = 0;
    page.repeatFirstRow = 1;
    page.repeatLastRow = kHeadingRow;
    page.centreHorizontally = true;
    page.footer = QStringLiteral("&C&P / &N");
    return book;
}

// Must run before a report asks for the export, since it fills the exportPriceList hook. The hook
// returns 0 without exporting when the call brings no work grid; otherwise it passes on the
// export's result, 1 for a saved workbook and 0 for none.
void InstallPriceListExport()
{
    OtherReports().exportPriceList = [](const MunicipalityReportCall& call) -> int {
        // The dialog that asked hands over its work grid, meter and export choices.
        if (!call.caller.workGrid) return 0;
        // The values are matched by position, so their order must follow the members of
        // PriceListExportCaller.
        const kl_print::PriceListExportCaller caller{call.caller.workGrid, call.caller.meter, call.caller.window,
                                                     call.useClass, call.serial};
        return kl_print::ExportAppraisalPriceList(caller, call.municipalityNumber, call.municipalityName);
    };
}

}  // namespace pricelist

namespace kl_print {

// Returns 1 only when the workbook was written; an empty list, a cancelled dialog, a declined
// replacement and a failed save all give 0. The meter, window and work grid may each be null and
// are then left out.
int ExportAppraisalPriceList(const PriceListExportCaller& caller, double municipalityNumber,
                             const QString& municipalityName)
{
    using pricelist::SerialSource;
    using pricelist::UseClassColumn;
    // The current data file decides the folder, and with it both the settings and the municipality
    // files that are read below.
    const int dataFile = kelst::State().CurrentDataFileNumber;
    const QString folder = kelst::DataFileFolder(dataFile);
    const QString ini = kelst::SettingsFilePath(folder);

    // 1. The price time point the print run stored before the call.
    const QString era = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini);
    const QString yearText = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini);
    // Year 0 means "unknown": an empty or unconvertible entry ends up here, and the price headings
    // then keep the template's wording without dates.
    std::int16_t year = 0;
    if (!yearText.isEmpty()) {
        try {
            year = static_cast<std::int16_t>(vb::CInt(vb::Variant(yearText)));
        } catch (const vb::Error&) {
            year = 0;
        }
    }

    // 2. The sites in list order.
    KeyedTable sites;
    KeyedTable memos;
    std::vector<kelst::SiteKey> keys;
    sites.open(kelst::FindMunicipalityFile(folder, municipalityNumber, kelst::SiteRecordFile));
    if (sites.db) {
        try {
            // This order fixes the row of each site and also its running number, so a change here
            // renumbers the list. Only the keys are kept; the other fields are sought again record
            // by record in step 9.
            auto rs = sites.db->OpenRecordset(
                QStringLiteral("SELECT * From %1  ORDER BY 市区町村№, 市区町村, 整理番号, 標準宅地番号, "
                               "標準宅地番号１, 標準宅地番号２")
                    .arg(schema::kMainTable),
                jet::dbOpenSnapshot);
            for (; !rs->IsEOF(); rs->MoveNext())
                keys.push_back({numberOf(rs->Value(QStringLiteral("市区町村№"))),
                                textOf(rs->Value(QStringLiteral("市区町村"))),
                                textOf(rs->Value(QStringLiteral("標準宅地番号"))),
                                numberOf(rs->Value(QStringLiteral("標準宅地番号1"))),
                                numberOf(rs->Value(QStringLiteral("標準宅地番号2")))});
        } catch (const vb::Error&) {
            // A read that fails partway drops the keys already collected, so a partial list is not
            // exported and the run ends with the message for an empty one.
            keys.clear();
        }
    }
    const int n = static_cast<int>(keys.size());

    // 3. Nothing to export.
    if (n == 0) {
        // At this point only the site file has been opened; the memo file and the workbook follow
        // later and need no closing here.
        sites.close();
        ui::MsgBox(municipalityName + QStringLiteral("の印刷対象データは存在しません！"), ui::vbExclamation);
        return 0;
    }

    // 4. Progress and the work list.
    if (caller.meter) {
        caller.meter->setRange(0, n);
        caller.meter->setValue(0);
    }
    if (grid::SpreadGrid* g = caller.workGrid) {
        // The grid is widened when it has fewer than six columns but never narrowed. Columns 1 to
        // 5 take the site key and column 6 the position in the list; setting the rows to 0 first
        // drops those of an earlier run.
        if (g->MaxCols() < 6) g->SetMaxCols(6);
        g->SetMaxRows(0);
        g->SetMaxRows(n);
        for (int k = 0; k < n; ++k) {
            const kelst::SiteKey& key = keys[k];
            g->SetRowValues(k + 1, {vb::Variant(key.MunicipalityNo), vb::Variant(key.Municipality),
                                    vb::Variant(key.SiteNumber), vb::Variant(key.SiteNumber1),
                                    vb::Variant(key.SiteNumber2), vb::Variant(static_cast<double>(k + 1))});
        }
    }

    // 5. The look-ups.
    memos.open(kelst::FindMunicipalityFile(folder, municipalityNumber, kelst::MemoPriceFile));

    // 6, 7. The workbook: a copy of the template.
    MduExcel::OpenWorkbook(pricelist::PriceListWorkbookTemplate());
    // The sheet has to be selected before CurrentSheet is asked for, because all the cell writing
    // below goes through the reference s.
    MduExcel::SelectSheet(QStringLiteral("様式"));
    xlsx::Sheet& s = *MduExcel::CurrentSheet();

    // 8. The price headings pair the prices with their time points.
    if (year != 0) {
        const QString now =
            era + vb::Format(vb::Variant(static_cast<double>(year)), u"##") + QStringLiteral("年1月1日");
        const QString before = kelst::AddYearsEraText(era, year, -3) + QStringLiteral("年1月1日");
        const QString crlf = QStringLiteral("\r\n");
        s.setText(5, 5, now + crlf + u'A');
        s.setText(5, 7, now + crlf + u'C');
        s.setText(5, 6, before + crlf + u'B');
        s.setText(5, 8, before + crlf + u'D');
    }

    // 9. One row per site.
    auto put = [&s](int row, int col, const QString& v) { s.setText(row, col, v); };
    auto num = [&s](int row, int col, double v) { s.setNumber(row, col, v); };
    for (int i = 1; i <= n; ++i) {
        const int r = 5 + i;
        // Site 1 lands on row 6, which already has the pattern. Each later row gets a copy of it,
        // which is how the list grows past the template's ten rows.
        if (i > 1) s.copyRowFormats(6, r);
        const kelst::SiteKey& key = keys[i - 1];
        // The parts must stay in this order, the same for both files: municipality number and
        // name, then the site number and its two sub-numbers.
        const std::vector<vb::Variant> seekKey{vb::Variant(key.MunicipalityNo), vb::Variant(key.Municipality),
                                               vb::Variant(key.SiteNumber), vb::Variant(key.SiteNumber1),
                                               vb::Variant(key.SiteNumber2)};
        const bool found = sites.seek(seekKey);
        if (found) {
            // Columns 1 and 41 carry the same serial number at both ends of the wide table.
            // Position and RowNumber coincide here, since the sheet holds a single list counted
            // from 1.
            switch (caller.serial) {
            case SerialSource::Position:
            case SerialSource::RowNumber:
                num(r, 1, i);
                num(r, 41, i);
                break;
            case SerialSource::SiteRecord:
                num(r, 1, numberOf(sites.value(QStringLiteral("整理番号"))));
                num(r, 41, numberOf(sites.value(QStringLiteral("整理番号"))));
                break;
            case SerialSource::None:
                put(r, 1, QString());
                put(r, 41, QString());
                break;
            }
            const QString number = pricelist::SheetSiteNumber(key.SiteNumber, key.SiteNumber1, key.SiteNumber2);
            put(r, 2, number);
            put(r, 40, number);
            put(r, 3, textOf(sites.value(QStringLiteral("所在地番"))));
            // For a choice other than these two, nothing is written and column 4 stays empty.
            if (caller.useClass == UseClassColumn::TaxClass) put(r, 4, textOf(sites.value(QStringLiteral("予備文字"))));
            else if (caller.useClass == UseClassColumn::Print)
                put(r, 4, textOf(sites.value(QStringLiteral("用途区分"))));
            put(r, 42, textOf(sites.value(QStringLiteral("担当鑑定士"))));
        }
        // Sought apart from the site record, so a site without memo prices still gets its row,
        // with columns 5 to 11 empty. The two rates are taken as stored and not worked out from
        // the prices on the sheet. A null price is written as the number 0.
        if (memos.seek(seekKey)) {
            num(r, 5, numberOf(memos.value(QStringLiteral("今回標準価格A"))));
            num(r, 6, numberOf(memos.value(QStringLiteral("前回標準価格B"))));
            num(r, 7, numberOf(memos.value(QStringLiteral("今回鑑定価格C"))));
            num(r, 8, numberOf(memos.value(QStringLiteral("前回鑑定価格D"))));
            num(r, 9, numberOf(memos.value(QStringLiteral("率1"))));
            num(r, 10, numberOf(memos.value(QStringLiteral("率2"))));
            put(r, 11, textOf(memos.value(QStringLiteral("代表不動産鑑定士意見"))));
        }
        if (found) {
            // Short forms for reading the site record that the seek above left current, with nulls
            // already converted.
            auto text = [&](const char16_t* field) { return textOf(sites.value(QString::fromUtf16(field))); };
            auto number = [&](const char16_t* field) { return numberOf(sites.value(QString::fromUtf16(field))); };
            const vb::Variant width = sites.value(QStringLiteral("道路幅員"));
            QString widthFormat = QStringLiteral("##.#");
            // A width of zero leaves the cell empty, so that no unit stands there without a
            // number.
            put(r, 12,
                numberOf(width) != 0 ? PRINT_V7::FormatNumber(width, widthFormat) + QStringLiteral("ｍ") : QString());
            put(r, 13, text(u"道路舗装"));
            put(r, 14, text(u"道路種別"));
            put(r, 15, text(u"道路系統"));
            put(r, 16, placeWithDistance(sites, QStringLiteral("最寄駅"), QStringLiteral("最寄駅m")));
            put(r, 17, placeWithDistance(sites, QStringLiteral("最寄バス停"), QStringLiteral("最寄バス停m")));
            put(r, 18, text(u"上水道"));
            put(r, 19, text(u"下水道"));
            put(r, 20, text(u"都市ガス"));
            put(r, 21, text(u"区域"));
            put(r, 22, text(u"用途地域"));
            // From here on figures go in as finished text, so their columns have no number format.
            // A size of 1234.5 appears as "1,234.50" and a zero as an empty cell.
            put(r, 23, formatted(number(u"指定建ぺい率"), QStringLiteral("###,##0")));
            put(r, 24, formatted(number(u"指定容積率"), QStringLiteral("###,##0")));
            put(r, 25, formatted(number(u"標準規模"), QStringLiteral("###,###,##0.00")));
            put(r, 26, text(u"標準形状"));
            put(r, 27, trimmedNumber(number(u"標準間口")));
            put(r, 28, trimmedNumber(number(u"標準奥行")));
            put(r, 29,
                FormatHeightDifference(vb::Variant(text(u"標準高低差区分")), vb::Variant(number(u"標準高低差1")),
                                       vb::Variant(number(u"標準高低差2")), vb::Variant(text(u"標準高低差"))));
            put(r, 30, text(u"標準接面関係"));
            put(r, 31, text(u"標準標準的使用"));
            put(r, 32, formatted(number(u"対象規模"), QStringLiteral("###,###,##0.00")));
            put(r, 33, text(u"対象形状"));
            put(r, 34, trimmedNumber(number(u"対象間口")));
            put(r, 35, trimmedNumber(number(u"対象奥行")));
            put(r, 36,
                FormatHeightDifference(
                    sites.value(QStringLiteral("対象高低差区分")), sites.value(QStringLiteral("対象高低差1")),
                    sites.value(QStringLiteral("対象高低差2")), sites.value(QStringLiteral("対象高低差"))));
            put(r, 37, text(u"対象接面関係"));
            put(r, 38, text(u"対象利用現況"));
            put(r, 39, text(u"対象最有効使用"));
        }
        if (caller.meter) caller.meter->setValue(i);
        // repaint draws at once instead of waiting for the event loop, so the progress stays
        // visible while this loop runs.
        if (caller.window) caller.window->repaint();
    }

    // 10. The table's lines.
    const QString last = QString::number(n + 5);
    MduExcel::SetInsideBorders(QStringLiteral("A6"), MduExcel::ColumnLetters(41) + last, true, true,
                               MduExcel::xlContinuous, MduExcel::xlHairline, false);
    // Comes after the hairlines so that the thin line between columns 11 and 12, where the opinion
    // meets the road conditions, is not drawn over by them.
    MduExcel::SetInsideBorders(MduExcel::ColumnLetters(11) + u'6', MduExcel::ColumnLetters(12) + last, true, false,
                               MduExcel::xlContinuous, MduExcel::xlThin, false);
    // From ten sites on, the copied row formats have replaced the closing line of row 15, so it is
    // drawn under the last site. With nine sites or fewer the template's line at row 15 is still
    // there and the unused rows stay as empty lines of the form.
    if (n >= 10)
        MduExcel::SetRangeBorders(u'A' + last, MduExcel::ColumnLetters(41) + last, false, true, false, false,
                                  MduExcel::xlContinuous, MduExcel::xlThin, false, false);

    // 11.
    s.select({1, 1, 1, 1});

    // 12. Save under the user's name.
    QString initial = app::Folder();
    QString title;
    const QString answer =
        MduFileOperation::ShowSaveFileDialog(caller.window, QStringLiteral("エクセルファイル (*.xlsx)|*.xlsx"), initial,
                                             title, municipalityName + QStringLiteral("_鑑定評価価格一覧表.xlsx"));
    bool written = false;
    // The workbook replaced goes to the trash; the save dialog's question does not say
    // that it goes for good where no trash takes it, so the one question follows, and
    // いいえ saves nothing.
    if (!vb::Trim(answer).isEmpty() && kelst::MayReplaceWithoutTrash({answer}, kelst::Links::WrittenThrough)) {
        QString why;
        written = MduExcel::SaveWorkbookAs(answer, &why);
        // The reason goes on its own paragraph, and only when the save supplied one; otherwise the
        // message ends after its first sentence.
        if (!written)
            ui::MsgBox(QStringLiteral("「") + answer + QStringLiteral("」に保存できませんでした。") +
                           (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + why),
                       ui::vbExclamation);
    }

    // 13.
    sites.close();
    memos.close();
    MduExcel::CloseExcel();
    return written ? 1 : 0;
}

}  // namespace kl_print
