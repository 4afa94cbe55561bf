/*
 * Renders the pages of a price list: for a range of pages it loads a form, fills its heading,
 * writes a row for each site and sends the page out. RenderPriceListPages drives the run and hands
 * each list row to printListRow, which looks the site up in the site and memo-price tables and
 * places what the style's columns ask for. One MunicipalityFiles object lives through the run, and
 * it must be switched to a site's municipality before that site's row is printed. Year texts come
 * in layers: the title record is applied first and the dialog's time point overwrites it.
 */
#include "pricelist/price_list_pages.h"

#include "common/database_access.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "memoprice/memo_files.h"
#include "platform/jet/jet.h"
#include "platform/report/form.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "pricelist/price_list_layout.h"
#include "print/PRINT_V7.h"
#include "print/keyed_table.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"
#include "shell/kelst_work_files.h"

#include <initializer_list>

namespace pricelist {

namespace {

// Null becomes an empty text here and a number in numberOf, so table values can go straight into
// items and arithmetic without a Null test at each call.
QString textOf(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double numberOf(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

// Styles use different forms, so an item that the loaded form lacks is passed over; callers may
// set names without knowing the form.
void setItem(report::Form& form, const QString& name, const QString& value)
{
    if (report::Item* it = form.item(name)) it->setValue(value);
}

// An item of a row: the base name and the row's slot in plain digits.
QString rowItem(const char16_t* base, int slot) { return QString::fromUtf16(base) + QString::number(slot); }

// The files of the municipality whose sites are printing; opened again when the list
// moves on to another municipality (extracted lists span several).
class MunicipalityFiles {
public:
    // With studyRows false the study database is never opened, and studyRows() then gives an empty
    // list for each site.
    MunicipalityFiles(bool studyRows) : studyRows_(studyRows) {}
    ~MunicipalityFiles() { close(); }

    // Must run before sites, memos or studyRows() are used for a site. Consecutive sites of one
    // municipality reuse the open files; a change of number closes the old set first.
    void use(double number)
    {
        if (open_ && number == number_) return;
        close();
        const QString folder = kelst::DataFileFolder(kelst::State().CurrentDataFileNumber);
        sites.open(memoprice::MunicipalityFile(folder, number, u"_h"));
        const QString studyPath = memoprice::MunicipalityFile(folder, number, u"_s");
        // The study file is optional: when it does not exist, study stays null and the rows print
        // without study lines.
        if (studyRows_ && ZkGlobal::FileExists(studyPath)) DAV_EVI::OpenDatabase(study, studyPath);
        memos.open(memoprice::MunicipalityFile(folder, number, u"_m"));
        // Recorded after the opens have succeeded. If one of them throws, open_ is still false
        // from close(), so the next call tries again instead of taking half-opened files for ready
        // ones.
        number_ = number;
        open_ = true;
    }

    // The study rows of a site with a kind, in 行番号 order. The site number goes to
    // the engine as a parameter, so a number with an apostrophe finds its rows too.
    std::vector<StudyRow> studyRows(const kelst::SiteKey& key)
    {
        std::vector<StudyRow> rows;
        if (!study) return rows;
        try {
            // The three parameters fill the question marks by position, so their order must follow
            // the order of the conditions in the statement.
            auto rs = study->OpenRecordset(
                QStringLiteral("SELECT * From 主テーブル WHERE ((主テーブル.標準宅地番号=?) AND (主テーブル.標準宅地番号１=?) "
                               "AND (主テーブル.標準宅地番号２=?) AND (主テーブル.行種別<>'')) ORDER BY 行番号"),
                jet::dbOpenSnapshot,
                {vb::Variant(key.SiteNumber), vb::Variant(key.SiteNumber1), vb::Variant(key.SiteNumber2)});
            for (; !rs->IsEOF(); rs->MoveNext()) {
                StudyRow row;
                row.kind = textOf(rs->Value(QStringLiteral("行種別")));
                if (row.kind.isEmpty()) continue;
                row.municipality = textOf(rs->Value(QStringLiteral("行市区町村")));
                row.number = textOf(rs->Value(QStringLiteral("行宅地番号")));
                row.number1 = numberOf(rs->Value(QStringLiteral("行宅地番号1")));
                row.number2 = numberOf(rs->Value(QStringLiteral("行宅地番号2")));
                rows.push_back(std::move(row));
            }
        } catch (const vb::Error&) {
            // An error part-way through drops the rows already read, so a site shows its complete
            // study lines or none, and the print run goes on.
            rows.clear();
        }
        return rows;
    }

    // Clearing open_ makes the next use() open files even for the same number. The destructor
    // calls this too, so leaving the run early also releases the files.
    void close()
    {
        sites.close();
        memos.close();
        DAV_EVI::CloseDatabase(study);
        open_ = false;
    }

    kl_print::KeyedTable sites;
    kl_print::KeyedTable memos;

private:
    bool studyRows_;
    jet::DatabasePtr study;
    bool open_ = false;
    // Has a meaning only while open_ is true; the starting 0 is therefore not mistaken for an open
    // municipality 0.
    double number_ = 0;
};

// Builds the search key that the site table and the memo-price table share. The values are matched
// by position, so the order here must stay as the tables' key expects it.
std::vector<vb::Variant> keyOf(const kelst::SiteKey& k)
{
    return {vb::Variant(k.MunicipalityNo), vb::Variant(k.Municipality), vb::Variant(k.SiteNumber),
            vb::Variant(k.SiteNumber1), vb::Variant(k.SiteNumber2)};
}

// The box starts at 0, so its width is at the same time the right edge that the text is set
// against.
void drawRight(report::Form& form, int rightEdge, int y, const QString& text)
{
    MduPrint_V7::PrintAlignedText(form, 0, y, rightEdge, 0, 2, text);
}

// A number of the memo-price row at its column; Null and 0 print nothing.
void drawNumber(report::Form& form, const kl_print::KeyedTable& memos, const char16_t* field, int rightEdge, int y,
                const QString& pattern)
{
    // A column position of 0 means that the style does not have this column, so the value is not
    // even read.
    if (rightEdge == 0) return;
    const vb::Variant v = memos.value(QString::fromUtf16(field));
    if (v.isNull()) return;
    // Formats with a local copy, so the pattern that several columns share stays unchanged.
    QString format = pattern;
    const QString text = PRINT_V7::FormatNumber(v, format);
    if (!text.isEmpty()) drawRight(form, rightEdge, y, text);
}

// Holds references, so the options, columns and files must outlive it; RenderPriceListPages keeps
// all three for the whole run.
struct RowContext {
    const PriceListOptions& options;
    const StyleColumns& columns;
    MunicipalityFiles& files;
};

// Prints one site in two independent halves: the first needs a record in the site table, the
// second one in the memo-price table. A site missing from one still gets what the other provides.
// slot is the place on the page from 1, index the place in the whole list from 1.
void printListRow(report::Form& form, const RowContext& c, const ListSite& site, int slot, int index)
{
    const PriceListOptions& o = c.options;
    const StyleColumns& col = c.columns;
    const int top = ListRowTop(slot);
    QString font;
    kl_print::KeyedTable& sites = c.files.sites;
    if (sites.seek(keyOf(site.key))) {
        const std::vector<StudyRow> study = c.files.studyRows(site.key);
        int line = 0;
        for (const StudyRow& r : study) {
            MduPrint_V7::SetFont(form, 230, 250, font);
            // line++ moves each study row to its own height, counted from 0 at the row's top.
            MduPrint_V7::PrintAlignedText(form, 100, StudyLineY(top, line++), 3500, 0, 1, StudyLine(r));
        }
        if (col.subcommitteeItems) {
            setItem(form, rowItem(u"分科会", slot), o.subcommitteeName);
            setItem(form, rowItem(u"代表鑑定士", slot), o.representativeText);
        }
        if (col.municipalityLeft != 0)
            MduPrint_V7::PrintAlignedText(form, col.municipalityLeft, top + 500, 3500, 0, 1,
                                          textOf(sites.value(QStringLiteral("市区町村"))));
        // Two rules lead to the appraiser's name: Always, which style 2 can switch off by its own
        // option, and WhenOpinionTicked, which follows the opinion option.
        const bool appraiser = (col.appraiser == AppraiserRule::Always && !(o.style == 2 && o.style2NoAppraiser)) ||
                               (col.appraiser == AppraiserRule::WhenOpinionTicked && o.appraiserInOpinion);
        if (appraiser) setItem(form, rowItem(u"鑑定士", slot), textOf(sites.value(QStringLiteral("担当鑑定士"))));

        // Position counts through the whole list and does not restart on a new page; RowNumber
        // comes with the site, SiteRecord from the stored 整理番号. None leaves the 0.
        double serial = 0;
        switch (o.serial) {
        case SerialSource::Position: serial = index; break;
        case SerialSource::RowNumber: serial = site.rowNumber; break;
        case SerialSource::SiteRecord: serial = numberOf(sites.value(QStringLiteral("整理番号"))); break;
        case SerialSource::None: break;
        }
        QString serialFormat = QStringLiteral("####");
        drawRight(form, col.serialRight, top + 500, PRINT_V7::FormatNumber(vb::Variant(serial), serialFormat));

        kl_print::PrintSiteNumberCell(form, col.siteCellX, top, site.key.SiteNumber, site.key.SiteNumber1,
                                      site.key.SiteNumber2, vb::Variant(), -1);
        // Class 0 marks a site without a group label. Class 2, for example, prints (大代表) below the
        // site number, 900 under the row's top against 500 for the figures.
        if (site.groupClass != 0) {
            MduPrint_V7::SetFont(form, 220, 250, font);
            MduPrint_V7::PrintAlignedText(form, col.siteCellX, top + 900, 3500, 0, 1, GroupClassLabel(site.groupClass));
        }

        const QString location = textOf(sites.value(QStringLiteral("所在地番")));
        // The length is measured in bytes, not characters: 90 bytes still get the form's normal
        // lettering, 91 get the smaller one.
        if (report::Item* item = form.item(rowItem(u"所在", slot))) {
            // A long address is set in smaller lettering so that it stays in its box.
            if (text::byteLength(location) > 90) {
                item->setMember(report::MemberCharWidth, 220);
                item->setMember(report::MemberHalfPitch, 110);
                item->setMember(report::MemberCharHeight, 220);
                item->setMember(report::MemberLinePitch, 220);
                item->setMember(report::MemberPitch, 220);
                item->setMember(report::MemberFitWidth, 210);
            }
            item->setValue(location);
        }

        // TaxClass takes its text from 予備文字, the other choices from 用途区分, which styles 9 and 10
        // shorten. Omit leaves the form's item untouched.
        if (o.useClass != UseClassColumn::Omit) {
            QString use;
            if (o.useClass == UseClassColumn::TaxClass) {
                use = textOf(sites.value(QStringLiteral("予備文字")));
            } else {
                use = textOf(sites.value(QStringLiteral("用途区分")));
                if (o.style == 9 || o.style == 10) use = UseClassShortName(use);
            }
            setItem(form, rowItem(u"用途区分", slot), use);
        }
    }

    MduPrint_V7::SetFont(form, col.priceFontSize, col.priceFontSize, font);
    kl_print::KeyedTable& memos = c.files.memos;
    // Everything below reads the memo-price record, so without one the row ends here with its
    // prices, ratios and opinion left blank.
    if (!memos.seek(keyOf(site.key))) return;
    const QString thousands = QStringLiteral("###,###,###");
    const QString ratio = QStringLiteral("##0.0");
    const int y = top + 500;
    drawNumber(form, memos, u"今回標準価格A", col.priceA, y, thousands);
    drawNumber(form, memos, u"前回標準価格B", col.priceB, y, thousands);
    drawNumber(form, memos, u"今回鑑定価格C", col.priceC, y, thousands);
    drawNumber(form, memos, u"前回鑑定価格D", col.priceD, y, thousands);
    drawNumber(form, memos, u"率1", col.ratio1, y, ratio);
    drawNumber(form, memos, u"率2", col.ratio2, y, ratio);
    // The style must have an opinion column and the option must not suppress it; either one alone
    // keeps the item empty.
    if (col.opinion && !o.noOpinion)
        setItem(form, rowItem(u"意見", slot), textOf(memos.value(QStringLiteral("代表不動産鑑定士意見"))));
}

// The year texts of the column heads from the title record of the data file, read once
// a run: the defaults that the dialog's title time point may replace.
struct TitleRecordYear {
    bool found = false;
    QString era;
    std::int16_t year = 0;
};

// A year of 0 and a failed read are treated alike: found is false, fillHeader skips the record's
// years, and printing continues.
TitleRecordYear readTitleRecordYear()
{
    TitleRecordYear t;
    try {
        kl_print::ReadPriceTimePoint(t.era, t.year);
        t.found = t.year != 0;
    } catch (const vb::Error&) {
        t.found = false;
    }
    return t;
}

// An empty text changes nothing, so a year set earlier or the form's own wording remains.
void setYearItems(report::Form& form, std::initializer_list<const char16_t*> names, const QString& text)
{
    if (text.isEmpty()) return;
    for (const char16_t* n : names) setItem(form, QString::fromUtf16(n), text);
}

// Later steps overwrite earlier ones, so their order matters: title record, then the dialog's time
// point, then the typed title. Items not used by a style keep what the form holds.
void fillHeader(report::Form& form, const PriceListOptions& o, int page, const TitleRecordYear& titleRecord)
{
    setItem(form, QStringLiteral("頁"), QString::number(page));
    const int s = o.style;
    const bool municipality = s == 1 || s == 8 || s == 9 || s == 10 || (s >= 12 && s <= 15);
    const bool subcommittee = s == 2 || s == 3 || s == 8 || s == 12 || s == 15;
    const bool appraiser = municipality;
    if (municipality) setItem(form, QStringLiteral("市区町村"), o.municipalityName);
    if (subcommittee) setItem(form, QStringLiteral("分科会名"), o.subcommitteeName);
    // Styles 13 and 14 are not among the subcommittee styles above; they show the organisation in
    // the same item, and nothing is written there if it is empty.
    if ((s == 13 || s == 14) && !o.organisation.isEmpty())
        setItem(form, QStringLiteral("分科会名"), vb::Trim(o.organisation));
    if (appraiser) setItem(form, QStringLiteral("担当不動産鑑定士"), o.appraiserText);
    if (s == 3) setItem(form, QStringLiteral("代表鑑定士"), o.representativeText);
    if (s == 12 || s == 13) setItem(form, QStringLiteral("タイトル"), QStringLiteral("鑑定評価価格一覧表（メモ価格用）（１）"));
    if (s == 14 || s == 15) setItem(form, QStringLiteral("タイトル"), QStringLiteral("鑑定評価価格一覧表（最終価格用）（１）"));
    if (s == 13)
        for (const char16_t* n : {u"記載年度1", u"記載年度2"})
            if (report::Item* it = form.item(QString::fromUtf16(n))) it->setFontName(QStringLiteral("ＭＳ 明朝"));

    // Has to come before the titleYear block, whose texts replace these wherever both set the same
    // item.
    if (titleRecord.found) kl_print::SetPriceYearTitlesFor(form, static_cast<std::int16_t>(s), titleRecord.era, titleRecord.year);

    if (o.titleYear != 0) {
        // Gives the year text shifted by a number of years from the dialog's time point. The A and
        // C columns are three years ahead of B and D in each branch: +1 against -2, or 0 against
        // -3.
        auto T = [&o](int years) { return EraYearText(o.titleEra, o.titleYear, years); };
        if (s == 1 || s == 8) {
            setYearItems(form, {u"年度A", u"年度C", u"記載年度1", u"記載年度2"}, T(1));
            setYearItems(form, {u"年度B", u"年度D"}, T(-2));
        } else if (s == 12 || s == 15) {
            setYearItems(form, {u"年度A", u"年度C"}, T(0));
            setYearItems(form, {u"年度B", u"年度D"}, T(-3));
        } else if (s == 13 || s == 14) {
            // In these two styles the items ending in 1 next to A, B, C and D carry the year after
            // their partner: for a time point of year 6 the offsets ask for 6 and 7 in A and A1, 3
            // and 4 in B and B1.
            setYearItems(form, {u"年度A", u"年度C"}, T(0));
            setYearItems(form, {u"年度A1", u"年度C1"}, T(1));
            setYearItems(form, {u"記載年度1", u"記載年度2"}, T(0));
            setYearItems(form, {u"年度B", u"年度D"}, T(-3));
            setYearItems(form, {u"年度B1", u"年度D1"}, T(-2));
        } else {
            setYearItems(form, {u"年度A", u"年度C"}, T(1));
            setYearItems(form, {u"年度B", u"年度D"}, T(-2));
        }
    }
    if (o.typedTitle) {
        // The typed title has an item of its own, so the standard title, including one set above,
        // is hidden to keep the two from printing together.
        if (report::Item* it = form.item(QStringLiteral("タイトル"))) it->visible = false;
        setItem(form, QStringLiteral("入力タイトル"), o.typedTitle1);
    }
}

}  // namespace

// A class outside 1 to 3 gives an empty text.
QString GroupClassLabel(int groupClass)
{
    switch (groupClass) {
    case 1: return QStringLiteral("(基準宅地)");
    case 2: return QStringLiteral("(大代表)");
    case 3: return QStringLiteral("(代表)");
    default: return QString();
    }
}

// Pages count from 1 and first must be at least 1, because the page number is turned directly into
// an index into sites. last may lie beyond the end of the list. siteDone may be empty.
RenderResult RenderPriceListPages(const PriceListOptions& options, const std::vector<ListSite>& sites, int first,
                                  int last, MduPrint_V7::PrintKind kind, const std::function<void()>& siteDone)
{
    RenderResult result;
    const int n = static_cast<int>(sites.size());
    // An empty list returns before any file or form is opened, with the result as it was created.
    if (n == 0) return result;
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(options.reportKey, paper, zoom);
    const StyleColumns columns = ColumnsFor(options.style);
    const TitleRecordYear titleRecord = readTitleRecordYear();
    // Created outside the page loop so that a municipality running over several pages is opened
    // once; its destructor closes the files on each way out, including a missing form.
    MunicipalityFiles files(options.studyRows);
    const RowContext context{options, columns, files};
    // Part 0 prints both kinds of page, 1 the list pages alone, 2 the site pages alone. With 0
    // they alternate, list page first, for each page number.
    const bool listPages = options.part == 0 || options.part == 1;
    const bool sitePages = options.part == 0 || options.part == 2;

    // Loads the page's form and sets it up; nullptr when the form is missing (the
    // job is then abandoned and the user told).
    auto loadPage = [&](const QString& formName) -> std::unique_ptr<report::Form> {
        auto form = MduPrint_V7::LoadPageForm(formName, kind);
        if (!form) {
            // The caller of loadPage returns at once on nullptr, so pages already sent out stay
            // counted in pagesOut while formMissing tells that the run broke off.
            result.formMissing = true;
            return nullptr;
        }
        MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true, kind, zoom);
        return form;
    };

    for (int p = first; p <= last; ++p) {
        // Place of the page's first site, counted from 1. With 10 sites to a page, page 3 would
        // start at 21; in a list of 25 it would fill five slots and page 4 would end the loop.
        const int firstIndex = kSitesPerPage * (p - 1) + 1;
        if (firstIndex > n) break;
        // A fresh copy for each page, so a subcommittee name taken from one page's first site does
        // not carry over to the heading of the next.
        PriceListOptions pageOptions = options;
        // An extracted list names the subcommittee of the page's first site.
        if (!sites[firstIndex - 1].subcommittee.isEmpty()) pageOptions.subcommitteeName = sites[firstIndex - 1].subcommittee;
        if (listPages) {
            auto form = loadPage(ListFormName(options.style, options.style2PriceTitle));
            if (!form) return result;
            fillHeader(*form, pageOptions, p, titleRecord);
            QString font;
            for (int slot = 1; slot <= kSitesPerPage; ++slot) {
                const int i = firstIndex + slot - 1;
                if (i > n) break;
                const ListSite& site = sites[i - 1];
                // Comes before printListRow, which searches whichever tables are open at that
                // moment.
                files.use(site.key.MunicipalityNo);
                MduPrint_V7::SetFont(*form, 250, 300, font);
                printListRow(*form, context, site, slot, i);
                // Called once per site and kind of page, so a run with part 0 reports each printed
                // site twice; a progress maximum has to allow for that.
                if (siteDone) siteDone();
            }
            // Reached after the last slot is filled, including on a final page with fewer sites,
            // whose remaining slots stay as the form has them.
            MduPrint_V7::NextPage(*form, kind);
            ++result.pagesOut;
        }
        if (sitePages) {
            auto form = loadPage(SiteFormName(options.style, options.style2PriceTitle));
            if (!form) return result;
            setItem(*form, QStringLiteral("頁"), QString::number(p));
            QString font;
            for (int slot = 1; slot <= kSitesPerPage; ++slot) {
                const int i = firstIndex + slot - 1;
                if (i > n) break;
                MduPrint_V7::SetFont(*form, 250, 280, font);
                if (siteDone) siteDone();
            }
            MduPrint_V7::NextPage(*form, kind);
            ++result.pagesOut;
        }
    }
    return result;
}

}  // namespace pricelist
