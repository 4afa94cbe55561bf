/*
 * Prints the chosen sites ten to a page, as list pages with prices, as site pages with parcel and
 * zoning data, or as both in turn. PrintRepresentativePriceList opens the print job, loads a form
 * for each page and hands each slot to listRow or siteRow, which write text at fixed offsets from
 * the row's top or into form items named with the slot number. The record files cover one
 * municipality at a time, so SiteFiles::use must be called for a site before its row is drawn. The
 * open files, the options and the title's era and year travel together in a Job.
 */
#include "platform/outside_headers.h"

#include "representative/representative_price_list.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/municipality_files.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/report/form.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "pricelist/price_list_layout.h"
#include "pricelist/price_list_pages.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/keyed_table.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"

#include <QProgressBar>
#include <QWidget>

namespace representative {

namespace {

QString fieldText(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double fieldNumber(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

// Gives the name of a slot's own item on the form: the base 鑑定士 with slot 3 becomes 鑑定士3.
QString slotItem(const char16_t* base, int slot) { return QString::fromUtf16(base) + QString::number(slot); }

void setFormItem(report::Form& form, const QString& name, const QString& value)
{
    // An item that the form lacks is skipped without an error, so a misspelt item name shows only
    // as a gap on the paper.
    if (report::Item* it = form.item(name)) it->setValue(value);
}

void placeLeft(report::Form& form, int x, int y, const QString& text)
{
    MduPrint_V7::PrintAlignedText(form, x, y, 3500, 0, 1, text);
}

void placeRight(report::Form& form, int rightEdge, int y, const QString& text)
{
    // The box starts at 0 and is rightEdge wide, so its right side falls on rightEdge: 18500 ends
    // the text at x 18500 whatever its length.
    MduPrint_V7::PrintAlignedText(form, 0, y, rightEdge, 0, 2, text);
}

QString formattedValue(const vb::Variant& v, const char* pattern)
{
    QString format = QString::fromLatin1(pattern);
    return PRINT_V7::FormatNumber(v, format);
}

std::vector<vb::Variant> siteKeyOf(const kelst::SiteKey& k)
{
    // Both the site-record and the memo-price table are sought with these five values, so their
    // order must stay that of the tables' index: municipality number and name, then the site
    // number and its two sub-numbers.
    return {vb::Variant(k.MunicipalityNo), vb::Variant(k.Municipality), vb::Variant(k.SiteNumber),
            vb::Variant(k.SiteNumber1), vb::Variant(k.SiteNumber2)};
}

// The site-record, memo-price and study-point files of the municipality whose site is
// printing; a list spans several municipalities, so they follow the site.
class SiteFiles {
public:
    ~SiteFiles() { close(); }

    void use(double number, bool wantStudy)
    {
        // Consecutive sites of one municipality keep the files open. A change of wantStudy reopens
        // them too: when both parts print with review rows, the list page asks for true and the
        // site page for false, so the files are reopened each time the page kind changes.
        if (open_ && number == number_ && wantStudy == wantStudy_) return;
        close();
        const QString folder = kelst::CurrentDataFileFolder();
        sites.open(kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile));
        memos.open(kelst::FindMunicipalityFile(folder, number, kelst::MemoPriceFile));
        const QString studyPath = kelst::FindMunicipalityFile(folder, number, kelst::RankingFile);
        // The study-point file is optional: if it is not wanted or not there, nothing is opened
        // and no message appears, and reviewRows returns no rows while study_ is null.
        if (wantStudy && ZkGlobal::FileExists(studyPath)) DAV_EVI::OpenDatabase(study_, studyPath);
        number_ = number;
        wantStudy_ = wantStudy;
        // Set last, so that an error while opening leaves open_ false and the next call starts
        // afresh instead of taking half-opened files for ready ones.
        open_ = true;
    }

    std::vector<pricelist::StudyRow> reviewRows(const kelst::SiteKey& key)
    {
        return study_ ? ReadReviewRows(*study_, key) : std::vector<pricelist::StudyRow>{};
    }

    void close()
    {
        sites.close();
        memos.close();
        DAV_EVI::CloseDatabase(study_);
        open_ = false;
    }

    kl_print::KeyedTable sites;
    kl_print::KeyedTable memos;

private:
    jet::DatabasePtr study_;
    bool open_ = false;
    bool wantStudy_ = false;
    double number_ = 0;
};

double serialOf(const pricelist::PriceListOptions& o, const pricelist::ListSite& site, int index,
                const kl_print::KeyedTable& sites)
{
    // SiteRecord reads the current record of the table, so the site must have been sought first;
    // both callers get here only after a successful seek. Position, like any value not listed,
    // falls through to index, which counts over the whole run: the third site of page 2 gets 13.
    switch (o.serial) {
    case pricelist::SerialSource::RowNumber: return site.rowNumber;
    case pricelist::SerialSource::SiteRecord: return fieldNumber(sites.value(QStringLiteral("整理番号")));
    case pricelist::SerialSource::None: return 0;
    case pricelist::SerialSource::Position: break;
    }
    return index;
}

// The column of a row that names the site's group class, municipality and appraiser
// (the item), in the form's current lettering: the label 100 and the municipality 500
// below the row's y from x while each holds its line, otherwise stacked in the cell.
void labelMunicipalityAndName(report::Form& form, const MduPrint_V7::CellBox& cell, int x, int y, const QString& label,
                              const QString& municipality, const QString& item, const QString& name)
{
    // The lettering is read from the form's current font, so the caller has to call SetFont before
    // this.
    const report::Lettering f = form.font();
    std::vector<MduPrint_V7::StackedText> texts{{{label, {}}, y + 100, f.width, f.height, {}, x},
                                                {{municipality, {}}, y + 500, f.width, f.height, {}, x}};
    // The appraiser's line takes its y and lettering from the form item, so it follows the item
    // when the form's layout is edited. Callers pass an empty name to leave the line out, and then
    // only the label and the municipality are set.
    if (const report::Item* it = form.item(item); it && !name.isEmpty())
        texts.push_back({{name, {}}, it->box.y, it->box.font.width, it->box.font.height, item});
    MduPrint_V7::PrintStackedTexts(form, cell, texts);
}

struct Job {
    // Held by reference: the options must outlive the job.
    const pricelist::PriceListOptions& options;
    SiteFiles files;
    QString era;
    std::int16_t eraYear = 0;
};

void listHeader(report::Form& form, const Job& job, int page, const QString& block)
{
    const pricelist::PriceListOptions& o = job.options;
    setFormItem(form, QStringLiteral("頁"), QString::number(page));
    MduPrint_V7::SetNameItemInHead(form, QStringLiteral("分科会名"), block);
    std::int16_t style = 2;
    kl_print::SetPriceYearTitles(form, style);
    // An empty or non-numeric year in the settings file reads as 0, and then the titles stay as
    // SetPriceYearTitles left them.
    if (job.eraYear != 0) {
        const QString current = job.era + kelst::FormatEraYear(job.eraYear, QStringLiteral("##"));
        // Three years back can fall in the era before, as year 2 does, so the era goes into the
        // calculation along with the year.
        const QString earlier = kelst::AddYearsEraText(job.era, job.eraYear, -3);
        // A and C take the current year, B and D the earlier one, matching the price columns
        // 今回標準価格A, 前回標準価格B, 今回鑑定価格C and 前回鑑定価格D that listRow prints.
        for (const char16_t* n : {u"年度A", u"年度C"}) setFormItem(form, QString::fromUtf16(n), current);
        for (const char16_t* n : {u"年度B", u"年度D"}) setFormItem(form, QString::fromUtf16(n), earlier);
    }
    if (o.typedTitle) {
        // The form's own title is hidden so that it does not print together with the typed one.
        if (report::Item* it = form.item(QStringLiteral("タイトル"))) it->visible = false;
        setFormItem(form, QStringLiteral("入力タイトル"), o.typedTitle1);
    }
}

void listRow(report::Form& form, Job& job, const pricelist::ListSite& site, int slot, int index)
{
    const pricelist::PriceListOptions& o = job.options;
    // Every offset in this row is counted from here: slot 1 starts at 5400 and slot 10 at 5400 + 9
    // * 1200 = 16200, so a text at y + 500 prints at 5900 and 16700.
    const int y = RowTop(slot);
    QString font;
    MduPrint_V7::SetFont(form, 250, 300, font);
    kl_print::KeyedTable& sites = job.files.sites;
    // A site without a site record leaves these columns blank; its prices and review rows are
    // still looked up below, since they come from other files.
    if (sites.seek(siteKeyOf(site.key))) {
        // The group label, municipality and appraiser share their column: each on its own
        // line while that holds it, otherwise stacked in the row (the form's row is 50 above).
        labelMunicipalityAndName(
            form, {2100, 3100, y, 1100}, 2100, y, GroupLabel(site.groupClass),
            fieldText(sites.value(QStringLiteral("市区町村"))), slotItem(u"鑑定士", slot),
            o.style2NoAppraiser ? QString() : fieldText(sites.value(QStringLiteral("担当鑑定士"))));
        placeRight(form, 6100, y + 500, formattedValue(vb::Variant(serialOf(o, site, index, sites)), "####"));
        kl_print::PrintSiteNumberCell(form, 6500, y, site.key.SiteNumber, site.key.SiteNumber1, site.key.SiteNumber2,
                                      vb::Variant(), -1);
        const QString location = fieldText(sites.value(QStringLiteral("所在地番")));
        if (report::Item* item = form.item(slotItem(u"所在", slot))) {
            // A long address takes smaller lettering so that it stays in its box.
            if (text::byteLength(location) > 96) {
                item->setMember(report::MemberCharWidth, 240);
                item->setMember(report::MemberCharHeight, 240);
                item->setMember(report::MemberLinePitch, 240);
                item->setMember(report::MemberPitch, 240);
                item->setMember(report::MemberFitWidth, 240);
                item->setMember(report::MemberHalfPitch, 120);
            }
            item->setValue(location);
        }
        // Both choices fill the same item, from different fields: TaxClass takes its text from
        // 予備文字. With Omit neither branch runs and the item is left as the form has it.
        if (o.useClass == pricelist::UseClassColumn::Print)
            setFormItem(form, slotItem(u"用途区分", slot), fieldText(sites.value(QStringLiteral("用途区分"))));
        else if (o.useClass == pricelist::UseClassColumn::TaxClass)
            setFormItem(form, slotItem(u"用途区分", slot), fieldText(sites.value(QStringLiteral("予備文字"))));
    }
    // Prices are set in wider lettering than the names above, so the font changes before the first
    // of them is placed.
    MduPrint_V7::SetFont(form, 300, 300, font);
    kl_print::KeyedTable& memos = job.files.memos;
    if (memos.seek(siteKeyOf(site.key))) {
        // Each field is paired with the right edge of its column. The edges belong to the printed
        // form, so a column moved there has to be moved here as well.
        const std::pair<const char16_t*, int> prices[] = {
            {u"今回標準価格A", 18500}, {u"前回標準価格B", 20700}, {u"今回鑑定価格C", 23000}, {u"前回鑑定価格D", 25200}};
        for (const auto& [field, edge] : prices)
            placeRight(form, edge, y + 500, formattedValue(memos.value(QString::fromUtf16(field)), "###,###,###"));
        placeRight(form, 26500, y + 500, formattedValue(memos.value(QStringLiteral("率1")), "##0.0"));
        placeRight(form, 27800, y + 500, formattedValue(memos.value(QStringLiteral("率2")), "##0.0"));
    }
    // The review rows print whether or not the site's records were found, within the
    // site's band.
    if (o.studyRows) pricelist::PrintStudyLines(form, job.files.reviewRows(site.key), 100, y, 1800, y - 50);
}

// The road, services, transport and zoning columns of a site-page row.
void siteItems(report::Form& form, const pricelist::PriceListOptions& o, const kl_print::KeyedTable& t, int slot, int y)
{
    // Both helpers read the table's current record, which siteRow has sought just before the call;
    // fieldText and fieldNumber turn a Null into an empty text or 0.
    auto text = [&t](const char* f) { return fieldText(t.value(QString::fromUtf8(f))); };
    auto number = [&t](const char* f) { return fieldNumber(t.value(QString::fromUtf8(f))); };
    placeLeft(form, 15500, y + 150, pricelist::RoadLine(text("道路方位"), number("道路幅員")));
    placeLeft(form, 15500, y + 500, text("道路種別"));
    placeLeft(form, 15500, y + 850, pricelist::SideRoadLine(text("側道方位"), text("側道状況")));
    placeLeft(form, 18400, y + 500, pricelist::UtilitiesText(text("上水道"), text("都市ガス"), text("下水道")));

    const QString station = text("最寄駅");
    const QString bus = text("最寄バス停");
    double metres = 0;
    bool named = true;
    // The station goes before the bus stop, and the distance is taken from the one that was named.
    // With both filled in, the bus stop and its distance are not printed; a name of blanks only
    // counts as missing.
    if (!vb::RTrim(station).isEmpty()) {
        setFormItem(form, slotItem(u"駅名", slot), station);
        metres = number("最寄駅m");
    } else if (!vb::RTrim(bus).isEmpty()) {
        setFormItem(form, slotItem(u"駅名", slot), bus + QStringLiteral("バス停"));
        metres = number("最寄バス停m");
    } else {
        // A distance stored without a station or bus stop is not printed, as nothing on the page
        // would say what it is measured to.
        named = false;
    }
    if (named) {
        const QString distance = kl_print::FormatDistance(metres);
        if (!distance.isEmpty()) placeRight(form, 25100, y + 700, distance);
    }

    const double coverage = number("指定建ぺい率");
    // The dialog's choice decides which of the two floor-area ratios enters the planning text; the
    // coverage ratio has only one source.
    const double floorArea = o.baseFloorArea ? number("基準容積率") : number("指定容積率");
    const pricelist::PlanningLines lines =
        pricelist::PlanningText(text("区域"), text("用途地域"), coverage, floorArea, o.bothRatios);
    if (!lines.line1.isEmpty()) {
        placeLeft(form, 25700, y + 150, lines.line1);
        if (lines.circled) placeLeft(form, 25700, y + 150, QStringLiteral("○"));
    }
    if (!lines.line2.isEmpty()) placeLeft(form, 25700, y + 500, lines.line2);
    const QString fire = pricelist::FireZoneMark(text("防火規制"));
    if (!fire.isEmpty()) placeLeft(form, 25700, y + 850, fire);
}

void siteRow(report::Form& form, Job& job, const pricelist::ListSite& site, int slot, int index)
{
    const pricelist::PriceListOptions& o = job.options;
    kl_print::KeyedTable& t = job.files.sites;
    // Unlike listRow, which still tries the prices, a missing site record leaves the whole slot
    // blank here. The slot is not reused: the next site keeps its own slot and number, so the rows
    // stay level with those of the list page.
    if (!t.seek(siteKeyOf(site.key))) return;
    const int y = RowTop(slot);
    auto text = [&t](const char* f) { return fieldText(t.value(QString::fromUtf8(f))); };
    auto number = [&t](const char* f) { return fieldNumber(t.value(QString::fromUtf8(f))); };
    QString font;
    // Sets the lettering that labelMunicipalityAndName reads back from the form, so it has to come
    // before that call.
    MduPrint_V7::SetFont(form, 280, 280, font);
    labelMunicipalityAndName(form, {100, 3700, y + 50, 1100}, 1600, y, GroupLabel(site.groupClass), text("市区町村"),
                             slotItem(u"鑑定士", slot), o.style2NoAppraiser ? QString() : text("担当鑑定士"));
    placeRight(form, 4800, y + 500, formattedValue(vb::Variant(serialOf(o, site, index, t)), "####"));
    kl_print::PrintSiteNumberCell(form, 5000, y, site.key.SiteNumber, site.key.SiteNumber1, site.key.SiteNumber2,
                                  vb::Variant(), -1);
    const QString area = pricelist::AreaItemText(number("地積"));
    if (!area.isEmpty()) placeRight(form, 9700, y + 500, area);
    placeLeft(form, 10000, y + 300, text("対象形状"));
    if (o.shapeRatio) {
        const QString ratio = pricelist::ShapeRatioText(number("対象形状比1"), number("対象形状比2"));
        if (!ratio.isEmpty()) placeLeft(form, 10000, y + 700, ratio);
    }
    setFormItem(form, slotItem(u"利用の現況", slot), text("対象利用現況"));
    const QString structure = pricelist::StructureText(text("対象構造"), number("対象階層F"), number("対象階層B"));
    if (!structure.isEmpty()) placeLeft(form, 12000, y + 700, structure);
    siteItems(form, o, t, slot, y);
}

}  // namespace

QString GroupLabel(int groupKind) { return pricelist::GroupClassLabel(groupKind); }

std::vector<pricelist::StudyRow> ReadReviewRows(jet::Database& study, const kelst::SiteKey& key)
{
    std::vector<pricelist::StudyRow> rows;
    try {
        // The municipality is not part of the condition because the file holds a single one. The
        // three values are bound in the order of the question marks. A Null 行種別 fails the
        // comparison with '' and is left out like an empty one.
        auto rs = study.OpenRecordset(
            QStringLiteral("SELECT * From %1 WHERE ((%1.標準宅地番号=?) AND (%1.標準宅地番号１=?) "
                           "AND (%1.標準宅地番号２=?) AND (%1.行種別<>'')) ORDER BY 行番号")
                .arg(schema::kMainTable),
            jet::dbOpenSnapshot,
            {vb::Variant(key.SiteNumber), vb::Variant(key.SiteNumber1), vb::Variant(key.SiteNumber2)});
        for (; !rs->IsEOF(); rs->MoveNext()) {
            pricelist::StudyRow row;
            row.kind = fieldText(rs->Value(QStringLiteral("行種別")));
            if (row.kind.isEmpty()) continue;
            row.municipality = fieldText(rs->Value(QStringLiteral("行市区町村")));
            row.number = fieldText(rs->Value(QStringLiteral("行宅地番号")));
            row.number1 = fieldNumber(rs->Value(QStringLiteral("行宅地番号1")));
            row.number2 = fieldNumber(rs->Value(QStringLiteral("行宅地番号2")));
            rows.push_back(std::move(row));
        }
    } catch (const vb::Error&) {
        // Rows read before the error are dropped too, so a site shows its full set of review rows
        // or none, never a part that looks complete. Only vb::Error is caught.
        rows.clear();
    }
    return rows;
}

kl_print::PriceListOutcome PrintRepresentativePriceList(const kl_print::PriceListCaller& caller,
                                                        const pricelist::PriceListOptions& options,
                                                        const std::vector<pricelist::ListSite>& sites,
                                                        MduPrint_V7::PrintKind kind)
{
    kl_print::PriceListOutcome outcome;
    const int n = static_cast<int>(sites.size());
    // Returns before BeginPrint, so an empty choice opens no print job; the page count and the
    // access to the first site of a page below rely on n being at least 1.
    if (n == 0) return outcome;
    Job job{options, {}, {}, 0};
    const QString ini = kelst::SettingsFilePath(kelst::CurrentDataFileFolder());
    job.era = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini);
    job.eraYear = static_cast<std::int16_t>(
        vb::Val(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini)));

    const bool listPages = options.part == 0 || options.part == 1;
    const bool sitePages = options.part == 0 || options.part == 2;
    int done = 0;
    if (caller.meter) {
        caller.meter->setTextVisible(true);
        caller.meter->setMinimum(0);
        // With both parts each site is counted twice, once per page kind: 25 sites give a maximum
        // of 50. siteDone has to run once for each site and page kind, even for a slot left blank,
        // or the meter would not reach its end.
        caller.meter->setMaximum(options.part == 0 ? 2 * n : n);
        caller.meter->setValue(0);
    }
    auto siteDone = [&] {
        ++done;
        if (caller.meter) caller.meter->setValue(done);
        // The loop does not return to the event loop between sites, so the window is painted at
        // once; a queued update would not show until the run is over.
        if (caller.window) caller.window->repaint();
    };

    // Rounds up to whole pages: 25 sites give 24 / 10 + 1 = 3, and 10 sites give 9 / 10 + 1 = 1.
    const int pages = (n - 1) / 10 + 1;
    MduPrint_V7::BeginPrint(kind);
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(options.reportKey, paper, zoom);
    auto loadPage = [&](const QString& formName) -> std::unique_ptr<report::Form> {
        auto form = MduPrint_V7::LoadPageForm(formName, kind);
        if (!form) {
            // The job is abandoned and the form named; the files are released below.
            outcome.formMissing = true;
            job.files.close();
            return nullptr;
        }
        MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true, kind,
                               zoom);
        return form;
    };

    // With both parts, list page p is followed directly by site page p for the same ten sites, and
    // both carry the number p. The count of pages put out therefore differs from the printed
    // number: 25 sites print pages 1 to 3 but give 6.
    for (int p = 1; p <= pages; ++p) {
        const int first = 10 * (p - 1);
        if (listPages) {
            auto form = loadPage(options.style2PriceTitle ? QStringLiteral("kl_03_23") : QStringLiteral("kl_03_21"));
            if (!form) return outcome;
            // The heading names the subcommittee of the page's first site, also when later rows of
            // the page belong to another one.
            listHeader(*form, job, p, sites[size_t(first)].subcommittee);
            // The second condition ends the last page early: with 25 sites, page 3 has first = 20
            // and fills slots 1 to 5.
            for (int k = 1; k <= 10 && first + k <= n; ++k) {
                const pricelist::ListSite& site = sites[size_t(first + k - 1)];
                job.files.use(site.key.MunicipalityNo, options.studyRows);
                listRow(*form, job, site, k, first + k);
                siteDone();
            }
            MduPrint_V7::NextPage(*form, kind);
            // Counted after the page is handed over, so a run that stops at a missing form still
            // reports the pages before it.
            ++outcome.pagesOut;
        }
        if (sitePages) {
            auto form = loadPage(options.style2PriceTitle ? QStringLiteral("kl_03_24") : QStringLiteral("kl_03_22"));
            if (!form) return outcome;
            setFormItem(*form, QStringLiteral("頁"), QString::number(p));
            if (options.typedTitle) {
                if (report::Item* it = form->item(QStringLiteral("タイトル"))) it->visible = false;
                setFormItem(*form, QStringLiteral("入力タイトル"), options.typedTitle2);
            }
            for (int k = 1; k <= 10 && first + k <= n; ++k) {
                const pricelist::ListSite& site = sites[size_t(first + k - 1)];
                // Site pages print no review rows, so the study-point file is not asked for.
                job.files.use(site.key.MunicipalityNo, false);
                siteRow(*form, job, site, k, first + k);
                siteDone();
            }
            MduPrint_V7::NextPage(*form, kind);
            ++outcome.pagesOut;
        }
    }
    job.files.close();
    MduPrint_V7::EndPrint(kind);
    return outcome;
}

}  // namespace representative
