/*
 * Prints the list of time correction rates for one municipality, eight sites to a page. The
 * printing function settles the price time point and the calculation method, gathers the sites,
 * then fills one form per page by seeking each site's key in the site-record and memo-price files.
 * The date and site-number helpers only build text and touch no print state. Pages must be set up
 * and passed on between BeginPrint and EndPrint, and both tables stay open for the whole page
 * loop.
 */
#include "platform/outside_headers.h"

#include "representative/correction_rate_list.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/municipality_files.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/report/form.h"
#include "platform/text/cp932.h"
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

constexpr int kRowsPerPage = 8;
// The rules of the rows: the first row's top and the distance between them.
constexpr int kRowAreaTop = 4200;
// Eight rows of 1850 from 4200 end at 19000, which is also where the loop drawing the vertical
// dashes stops. A change to the row count, top or pitch has to be matched there and in the form's
// numbered items.
constexpr int kRowPitch = 1850;

QString textOf(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double numberOf(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

QString dataFileFolder() { return kelst::CurrentDataFileFolder(); }

QString formatted(double v, const char* pattern)
{
    QString format = QString::fromLatin1(pattern);
    return PRINT_V7::FormatNumber(vb::Variant(v), format);
}

// A name the form does not have is passed over silently, so a misspelt item shows up only as an
// empty place on the page.
void setItem(report::Form& form, const QString& name, const QString& value)
{
    if (report::Item* it = form.item(name)) it->setValue(value);
}

QString slotItem(const QString& base, int k) { return base + QString::number(k); }

// The era slot of a Western date: era name and era year ("##", 元 for 1), month
// and day as given.
DateSlot slotOf(const QDate& d, const QString& month, const QString& day)
{
    const QString text = d.toString(QStringLiteral("yyyy/MM/dd"));
    DateSlot s;
    s.era = DAV_EVI::FormatWarekiDate(text, QStringLiteral("ggg"));
    s.year =
        kelst::FormatEraYear(static_cast<std::int32_t>(vb::Val(DAV_EVI::FormatWarekiDate(text, QStringLiteral("ee")))),
                             QStringLiteral("##"));
    s.month = month;
    s.day = day;
    return s;
}

}  // namespace

// The seven slots are the dates in the list's heads. For a time point that converts to 2023/01/01,
// slots 0 and 1 hold 1 January 2023, slot 2 holds 1 July 2023, slot 4 holds 1 July 2024 and slot 6
// holds 1 July 2025. Slots 3 and 5 repeat the July date before them, or go back to 1 January 2023
// when priceTimesEachRate is set.
std::array<DateSlot, 7> RateListDateSlots(const QString& era, std::int16_t eraYear, bool priceTimesEachRate)
{
    std::array<DateSlot, 7> dates{};
    // Without an era or a year, or with a date that does not convert, every slot stays empty and
    // the heads print blank.
    if (eraYear == 0 || era.isEmpty()) return dates;
    const QString digits = kelst::ToGregorianDate(era + QString::number(eraYear) + QStringLiteral("/01/01"));
    const QDate t = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
    if (!t.isValid()) return dates;
    const QString one = QStringLiteral("1"), seven = QStringLiteral("7");
    dates[0] = slotOf(t, one, one);
    dates[1] = dates[0];
    QDate d(t.year(), 7, 1);
    dates[2] = slotOf(d, seven, one);
    dates[3] = priceTimesEachRate ? dates[0] : dates[2];
    d = d.addYears(1);
    dates[4] = slotOf(d, seven, one);
    dates[5] = priceTimesEachRate ? dates[0] : dates[4];
    d = d.addYears(1);
    dates[6] = slotOf(d, seven, one);
    return dates;
}

// The municipality's own ini is asked first and can only rule the method out; otherwise the title
// file's record decides. A missing file, a missing row, a Null or a database error all give false,
// so the list can still print.
bool UsesPriceTimesEachRate(double municipalityNumber)
{
    const QString folder = ZkGlobal::AddTrailingBackslash(dataFileFolder());
    // The number is padded to three digits, so municipality 7 reads Kelst007.ini.
    const QString ini =
        folder + QStringLiteral("Kelst") + vb::Format(vb::Variant(municipalityNumber), u"000") + QStringLiteral(".ini");
    const QString lock = ZkGlobal::ReadIniString(QStringLiteral("kl_03"), QStringLiteral("Option3(0)"), ini);
    // An absent entry is not the same as 0: empty text goes on to the title file, while a value
    // that reads as 0 ends the question here.
    if (!lock.isEmpty() && vb::Val(lock) == 0) return false;
    const QString title = folder + kelst::kTitleFileName;
    if (!ZkGlobal::FileExists(title)) return false;
    bool result = false;
    try {
        auto db = jet::OpenDatabase(title, false, true);
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT 時点修正率計算方法 FROM %1 WHERE 市区町村№ = ?").arg(schema::kSubTable1),
            jet::dbOpenSnapshot, {vb::Variant(municipalityNumber)});
        result = !rs->IsEOF() && textOf(rs->Value(0)) == u"標準価格×各修正率";
    } catch (const vb::Error&) {
        result = false;
    }
    return result;
}

MduPrint_V7::CellText RateListSiteNumberParts(const QString& s, double a, double b)
{
    return kl_print::SiteNumberText(s, RateListSiteNumber(s, a, b));
}

// The text goes on the first line and the numbers on an indented second one: "A", 1, 2 gives "A",
// a line break, then "1 － 2". Without a first number there is no break, so "A", 0, 3 gives "A －
// 3". A second number standing alone is printed in wide characters, with no dash.
QString RateListSiteNumber(const QString& s, double a, double b)
{
    const QString bText = vb::Trim(formatted(b, "######"));
    const QString lineBreak = QStringLiteral("\r\n      ");
    if (!vb::RTrim(s).isEmpty() && a != 0 && b != 0)
        return s + lineBreak + vb::Variant(a).toText() + QStringLiteral(" － ") + bText;
    if (vb::RTrim(s).isEmpty() && a == 0 && b != 0) return print_format::toWide(bText);
    QString out = s;
    if (a != 0) out += lineBreak + vb::Variant(a).toText();
    if (b != 0) out += QStringLiteral(" － ") + bText;
    return out;
}

// Returns early with noData before any print job is begun, or with formMissing when a page form
// cannot be loaded. firstPage and lastPage are the caller's own variables and may come back
// changed.
kl_print::PriceListOutcome PrintTimeCorrectionRateList(const kl_print::PriceListCaller& caller,
                                                       const RateListRequest& request, std::int16_t& firstPage,
                                                       std::int16_t& lastPage, MduPrint_V7::PrintKind kind)
{
    kl_print::PriceListOutcome outcome;
    // The time point: the dialog's title settings, else the title record.
    const QString folder = ZkGlobal::AddTrailingBackslash(dataFileFolder());
    const QString ini = kelst::SettingsFilePath(folder);
    QString era = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini);
    auto eraYear = static_cast<std::int16_t>(
        vb::Val(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini)));
    // Both halves are needed, so if either is missing the title record is read for both. A failed
    // read is not fatal: if the era or year is still lacking, the date heads are left blank.
    if (era.isEmpty() || eraYear == 0) {
        try {
            kl_print::ReadPriceTimePoint(era, eraYear);
        } catch (const vb::Error&) {
        }
    }
    const bool method = UsesPriceTimesEachRate(request.municipalityNumber);

    const std::vector<pricelist::ListSite> sites =
        request.sitesGiven ? request.sites : kl_print::ReadMunicipalitySites(request.municipalityNumber);
    const int n = static_cast<int>(sites.size());
    if (n == 0) {
        outcome.noData = true;
        ui::MsgBox(request.municipalityName + QStringLiteral("の印刷対象データは存在しません！"), ui::vbExclamation);
        return outcome;
    }
    // The optional work grid receives the five key parts and the row number, hence at least six
    // columns. Its rows are taken to zero first so that the list is built afresh.
    if (grid::SpreadGrid* g = caller.workGrid) {
        if (g->MaxCols() < 6) g->SetMaxCols(6);
        g->SetMaxRows(0);
        g->SetMaxRows(n);
        int r = 0;
        for (const pricelist::ListSite& s : sites)
            g->SetRowValues(
                ++r, {vb::Variant(s.key.MunicipalityNo), vb::Variant(s.key.Municipality), vb::Variant(s.key.SiteNumber),
                      vb::Variant(s.key.SiteNumber1), vb::Variant(s.key.SiteNumber2), vb::Variant(s.rowNumber)});
    }
    if (caller.meter) {
        caller.meter->setMinimum(0);
        caller.meter->setMaximum(n);
        caller.meter->setValue(0);
    }

    // The page range, clamped in place by the rule of every list (counted in pages).
    const int pages = (n - 1) / kRowsPerPage + 1;
    // PlanPages counts in sites at its own number per page, so the page count is scaled by that
    // number to give the same pages back. With 17 sites, (17 - 1) / 8 + 1 makes 3 pages, and 3 *
    // kSitesPerPage is what gets planned.
    const pricelist::PagePlan plan = pricelist::PlanPages(pages * pricelist::kSitesPerPage, firstPage, lastPage);
    const int first = plan.first, last = plan.last;

    const QString municipalityFolder = dataFileFolder();
    kl_print::KeyedTable siteTable, memoTable;
    siteTable.open(kelst::FindMunicipalityFile(municipalityFolder, request.municipalityNumber, kelst::SiteRecordFile));
    memoTable.open(kelst::FindMunicipalityFile(municipalityFolder, request.municipalityNumber, kelst::MemoPriceFile));
    MduPrint_V7::BeginPrint(kind);
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(request.reportKey, paper, zoom);
    const std::array<DateSlot, 7> dates = RateListDateSlots(era, eraYear, method);

    int done = 0;
    for (int p = first; p <= last; ++p) {
        // Each page starts from a newly loaded form, so rows left unfilled on the last page do not
        // show the sites of the page before.
        auto form = MduPrint_V7::LoadPageForm(QStringLiteral("kl_03_16"), kind);
        if (!form) {
            // The job is abandoned and the form named; the files go with it.
            outcome.formMissing = true;
            siteTable.close();
            memoTable.close();
            return outcome;
        }
        MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true, kind,
                               zoom);
        setItem(*form, QStringLiteral("頁"), QString::number(p));
        setItem(*form, QStringLiteral("市区町村"), request.municipalityName);
        for (int i = 0; i < 7; ++i) {
            setItem(*form, slotItem(QStringLiteral("和暦"), i + 1), dates[size_t(i)].era);
            setItem(*form, slotItem(QStringLiteral("年"), i + 1), dates[size_t(i)].year);
            setItem(*form, slotItem(QStringLiteral("月"), i + 1), dates[size_t(i)].month);
            setItem(*form, slotItem(QStringLiteral("日"), i + 1), dates[size_t(i)].day);
        }
        // A thin dashed rule under the price heads and between the two price columns.
        form->setPen(10, 1, 0);
        for (int x = 10800; x <= 16200; x += 200) form->drawLine(x, 3000, x + 100, 3000);
        for (int y = 3000; y <= 19000; y += 200) form->drawLine(13600, y, 13600, y + 100);

        for (int k = 1; k <= kRowsPerPage; ++k) {
            // i counts sites from 1 over the whole list: row 3 of page 2 is site 11, held at index
            // 10. A chosen page range therefore still prints the sites that belong to those pages.
            const int i = k + kRowsPerPage * (p - 1);
            if (i > n) break;
            const pricelist::ListSite& site = sites[size_t(i - 1)];
            const kelst::SiteKey& key = site.key;
            QString font;
            MduPrint_V7::SetFont(*form, 250, 300, font);
            // Both tables are sought with these same five values, so their order has to agree with
            // the key of each file.
            const std::vector<vb::Variant> lookup{vb::Variant(key.MunicipalityNo), vb::Variant(key.Municipality),
                                                  vb::Variant(key.SiteNumber), vb::Variant(key.SiteNumber1),
                                                  vb::Variant(key.SiteNumber2)};
            // A site without a record leaves its row blank but keeps its place, so the rows below
            // do not move up. The number's box starts 50 below the row's top and is 100 shorter
            // than the pitch: row 2 runs from 6100 to 7850, clear of the next rule at 7900.
            if (siteTable.seek(lookup)) {
                // The number stays whole under its text: a long text takes the row's
                // height for its lines, and gives way to the number only when even those
                // are too few.
                MduPrint_V7::SetItemKeepingEnd(
                    *form, slotItem(QStringLiteral("宅地"), k),
                    RateListSiteNumberParts(key.SiteNumber, key.SiteNumber1, key.SiteNumber2),
                    kRowAreaTop + kRowPitch * (k - 1) + 50, kRowPitch - 100);
                const QString location = textOf(siteTable.value(QStringLiteral("所在地番")));
                if (report::Item* it = form->item(slotItem(QStringLiteral("所在地番"), k))) {
                    // The length is measured in bytes, where a full-width character counts two, so
                    // 150 is reached by 75 such characters.
                    if (text::byteLength(location) > 150) {
                        // Smaller lettering keeps a long address in its box.
                        for (int m : {report::MemberCharHeight, report::MemberCharWidth, report::MemberPitch,
                                      report::MemberLinePitch})
                            it->setMember(m, 220);
                        it->setMember(report::MemberHalfPitch, 110);
                        it->setMember(report::MemberFitWidth, 210);
                    }
                    it->setValue(location);
                }
                // A site with no memo record still shows its number and address; only the prices,
                // rates and remarks stay empty.
                if (memoTable.seek(lookup)) {
                    auto value = [&memoTable](const char* field) { return memoTable.value(QString::fromUtf8(field)); };
                    // Null is caught before numberOf, which would turn it into a number, so a
                    // price never entered prints as nothing.
                    auto price = [&](const char* field) {
                        const vb::Variant v = value(field);
                        return v.isNull() ? QString() : formatted(numberOf(v), "###,###,###,###");
                    };
                    setItem(*form, slotItem(QStringLiteral("標準価格"), k), price("今回標準価格A"));
                    setItem(*form, slotItem(QStringLiteral("鑑定価格"), k), price("今回鑑定価格C"));
                    for (int r = 1; r <= 3; ++r) {
                        // The temporary UTF-8 bytes live until the whole expression ends, so the
                        // pointer stays valid during the lookup.
                        const QString rate = formatted(
                            numberOf(value(QStringLiteral("時点修正%1変動率").arg(r).toUtf8().constData())), "##0.0");
                        // The test is on the formatted text, so a rate that rounds to 0.0, such as
                        // 0.04, is left out as well.
                        if (vb::Val(rate) != 0) setItem(*form, QStringLiteral("修正率%1_%2").arg(r).arg(k), rate);
                    }
                    // This item has no row number and belongs to the whole page. Each row with a
                    // memo record sets it again, always to the same state, because the remarks
                    // choice is fixed for the job.
                    if (report::Item* b = form->item(QStringLiteral("Bikou3"))) b->visible = false;
                    if (request.remarks == Remarks::Prices) {
                        if (report::Item* b = form->item(QStringLiteral("Bikou3"))) b->visible = true;
                        for (int r = 1; r <= 3; ++r)
                            setItem(
                                *form, QStringLiteral("備考%1_%2").arg(r).arg(k),
                                formatted(numberOf(value(QStringLiteral("時点修正%1価格").arg(r).toUtf8().constData())),
                                          "###,###,###,###"));
                    } else if (request.remarks == Remarks::Opinion) {
                        setItem(*form, QStringLiteral("備考4_%1").arg(k), textOf(value("代表不動産鑑定士意見")));
                    }
                }
            }
            // Sites that were not found count too, so the meter advances with every row handled.
            ++done;
            if (caller.meter) caller.meter->setValue(done);
            // repaint draws at once, without waiting for the event loop, which does not run during
            // this loop.
            if (caller.window) caller.window->repaint();
        }
        // The page is handed on only after all its rows are filled. pagesOut grows afterwards, so
        // if a later form is missing it still tells how many pages went out.
        MduPrint_V7::NextPage(*form, kind);
        ++outcome.pagesOut;
    }
    siteTable.close();
    memoTable.close();
    MduPrint_V7::EndPrint(kind);
    return outcome;
}

}  // namespace representative
