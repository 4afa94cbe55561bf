/*
 * Prints the trend table of one municipality and the extract table of selected sites, both from
 * the dialog's hidden site list. The list holds only keys and a few labels; the printed details
 * come from index look-ups in each municipality's site and rate files. Both reports share one page
 * loop, which starts a form per page, fills its header, draws the rows and moves the progress bar,
 * while small drawing helpers place the parts of a row by a layout. PrintTrendTable empties and
 * refills the list itself, whereas PrintRepresentativeTrendTable prints what it finds there, so
 * the extract rows have to be put in after the last trend table has run.
 */
#include "platform/outside_headers.h"

#include "trend/trend_reports.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/report/form.h"
#include "platform/vb/conversion.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"
#include "trend/kl_prn_04.h"
#include "trend/trend_storage.h"

#include <QProgressBar>

#include <algorithm>

namespace trend {

const RowLayout kTrendLayout{4500, 4800, 12500, {14900, 16000, 17600, 18700, 20300, 21400, 23000, 24100, 26500, 27800}};
// The first eight value edges lie 700 further right than in kTrendLayout and the last two stay the
// same. The shift makes room for the municipality and class label that printRow draws at 2100.
const RowLayout kRepresentativeLayout{
    5800, 6100, 13200, {15600, 16700, 18300, 19400, 21000, 22100, 23700, 24800, 26500, 27800}};

// Turns the requested range into pages that exist. With 4 pages, 0 to 3 gives 1 to 3, 2 to 0 gives
// all four, 3 to 2 gives page 3 alone, and 6 to 9 gives page 4 alone.
PageSpan PrintedPages(int fromPage, int toPage, int pageCount)
{
    // A negative page counts as not given.
    fromPage = std::max(fromPage, 0);
    toPage = std::max(toPage, 0);
    if (fromPage == 0 && toPage != 0) fromPage = 1;
    if (fromPage == 0 || toPage == 0) return {1, pageCount};
    if (toPage < fromPage) toPage = fromPage;
    return {std::min(fromPage, pageCount), std::min(toPage, pageCount)};
}

void SetReportFont(report::Form& form, int width)
{
    QString name;
    MduPrint_V7::SetFont(form, width, 300, name);
}

namespace {

QString formatted(double v, const char16_t* format)
{
    QString f = QString::fromUtf16(format);
    return PRINT_V7::FormatNumber(vb::Variant(v), f);
}

}  // namespace

void SetItem(report::Form& form, const QString& name, const QString& value)
{
    // A form without an item of this name is left as it is, so a caller need not know which items
    // a form has.
    if (report::Item* it = form.item(name)) it->setValue(value);
}

void DrawValues(report::Form& form, int top, const ValueRow& values, const RowLayout& layout)
{
    using MduPrint_V7::PrintAlignedText;
    for (int i = 0; i < kValueColumns; ++i) {
        const int edge = layout.edges[i];
        // Even positions are prices and odd ones are rates or ratios, the same order that
        // ComputeStatistics relies on.
        if (i % 2 == 0) {
            PrintAlignedText(form, 0, top + 500, edge, 0, 2, formatted(values[i], u"###,###,###"));
            continue;
        }
        PrintAlignedText(form, 0, top + 250, edge, 0, 2, formatted(values[i], u"##0.0"));
        SetReportFont(form, 300);
        // The same value is drawn a second time below the index, as a change rate and 100 further
        // right.
        PrintAlignedText(form, 0, top + 600, edge + 100, 0, 2, PRINT_V7::FormatChangeRate(vb::Variant(values[i])));
        SetReportFont(form, 300);
    }
}

void DrawSite(report::Form& form, int top, int number, const QString& siteNumber, double siteNumber1,
              double siteNumber2, const RowLayout& layout)
{
    MduPrint_V7::PrintAlignedText(form, 0, top + 500, layout.numberEdge, 0, 2, formatted(number, u"####"));
    kl_print::PrintSiteNumberCell(form, layout.siteCell, top, siteNumber, siteNumber1, siteNumber2, vb::Variant(), -1);
}

void DrawUsage(report::Form& form, int top, const QString& usage, const RowLayout& layout)
{
    MduPrint_V7::PrintAlignedText(form, layout.usageLeft, top + 500, 3500, 0, 1, usage);
}

std::unique_ptr<report::Form> StartPage(const QString& formName, const QString& paper, std::int16_t zoom,
                                        MduPrint_V7::PrintKind kind)
{
    auto form = MduPrint_V7::LoadPageForm(formName, kind);
    // Nothing has been set up on the drawing control yet, so the caller can simply stop on a null
    // form.
    if (!form) return nullptr;
    MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true, kind, zoom);
    return form;
}

}  // namespace trend

namespace kl_print {

namespace {

using trend::kRowsPerPage;

// One site of the work list.
struct RowKey {
    double number = 0;
    QString municipality;
    QString siteNumber;
    double siteNumber1 = 0;
    double siteNumber2 = 0;

    // Seek matches these values to the fields of IDX1 by position, so their order and number must
    // follow the index.
    std::vector<vb::Variant> values() const
    {
        return {vb::Variant(number), vb::Variant(municipality), vb::Variant(siteNumber), vb::Variant(siteNumber1),
                vb::Variant(siteNumber2)};
    }
};

// Null and empty cells both become an empty string, which Val then reads as 0 in the number
// columns.
QString cell(const grid::SpreadGrid& g, int col, int row)
{
    vb::Variant v;
    g.GetText(col, row, v);
    return v.isNull() || v.isEmpty() ? QString() : v.toText();
}

// Reads list columns 1 to 5, in the order in which PrintTrendTable writes them. A change to one
// side must be made to the other as well.
RowKey keyAt(const grid::SpreadGrid& list, int row)
{
    return {vb::Val(cell(list, 1, row)), cell(list, 2, row), cell(list, 3, row), vb::Val(cell(list, 4, row)),
            vb::Val(cell(list, 5, row))};
}

// Null is replaced before the conversion, because CDbl and CStr raise an error on it.
double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }
QString text(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }

// The two files of a municipality, open for look-ups on IDX1 while the object lives.
class RowSources {
public:
    // A file that is missing or cannot be opened leaves its recordset null. Its look-ups then
    // return false and that part of the row stays blank, while the other file is still used.
    RowSources(const QString& folder, double municipality)
    {
        sites_ = open(kelst::FindMunicipalityFile(folder, municipality, kelst::SiteRecordFile), siteDb_);
        rates_ = open(kelst::FindMunicipalityFile(folder, municipality, kelst::CorrectionRateFile), rateDb_);
    }
    ~RowSources()
    {
        // The recordsets belong to the databases, so they are released before these are closed.
        sites_.reset();
        rates_.reset();
        DAV_EVI::CloseDatabase(siteDb_);
        DAV_EVI::CloseDatabase(rateDb_);
    }
    RowSources(const RowSources&) = delete;
    RowSources& operator=(const RowSources&) = delete;

    // The site record of the key; false when there is none.
    bool site(const RowKey& key, QString& appraiser, QString& address, QString& usage, QString& municipality)
    {
        if (!seek(sites_.get(), key)) return false;
        // An error on one field leaves it and the later ones as the caller passed them. The site
        // still counts as found and is printed with what was read.
        try {
            appraiser = text(sites_->Value(QStringLiteral("担当鑑定士")));
            address = text(sites_->Value(QStringLiteral("所在地番")));
            usage = text(sites_->Value(QStringLiteral("用途区分")));
            municipality = text(sites_->Value(QStringLiteral("市区町村")));
        } catch (const vb::Error&) {
        }
        return true;
    }

    // The stored trend row of the key; false when there is none.
    bool rates(const RowKey& key, trend::ValueRow& values)
    {
        if (!seek(rates_.get(), key)) return false;
        // The order is that of ValueRow, prices at even positions, because DrawValues picks edge
        // and format by position.
        static const char16_t* fields[trend::kValueColumns] = {u"価格A", u"変動率B", u"価格B", u"変動率C",
                                                               u"価格C", u"変動率D", u"価格D", u"変動率E",
                                                               u"価格E", u"上昇率"};
        for (int i = 0; i < trend::kValueColumns; ++i) {
            // Each field has its own try, so one that cannot be read becomes 0 and the others keep
            // their stored values.
            try {
                values[i] = number(rates_->Value(QString::fromUtf16(fields[i])));
            } catch (const vb::Error&) {
                values[i] = 0;
            }
        }
        return true;
    }

private:
    // The database goes into the caller's slot, so the destructor closes it even when opening the
    // table or setting the index fails.
    static jet::RecordsetPtr open(const QString& path, jet::DatabasePtr& slot)
    {
        if (!ZkGlobal::FileExists(path) || DAV_EVI::OpenDatabase(slot, path) != -1 || !slot) return nullptr;
        try {
            // Seek and a current index work only on a table-type recordset, not on a snapshot or
            // dynaset.
            auto rs = slot->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            rs->SetIndex(QStringLiteral("IDX1"));
            return rs;
        } catch (const vb::Error&) {
            return nullptr;
        }
    }
    static bool seek(jet::Recordset* rs, const RowKey& key)
    {
        if (!rs) return false;
        try {
            rs->Seek(QStringLiteral("="), key.values());
            return !rs->NoMatch();
        } catch (const vb::Error&) {
            return false;
        }
    }

    jet::DatabasePtr siteDb_, rateDb_;
    jet::RecordsetPtr sites_, rates_;
};

QString dataFolder() { return kelst::CurrentDataFileFolder(); }

// Indexed directly by the class code 1 to 3; position 0 only fills the gap, and printRow draws no
// label for other codes.
const char16_t* const kClassLabels[4] = {u"", u"(基準宅地)", u"(大代表)", u"(代表)"};

// Draws one slot of a page: the site part from the site record, the values from the
// stored trend row; a part whose record is missing stays empty.
void printRow(report::Form& form, int slot, int k, const RowKey& key, RowSources& sources,
              const trend::RowLayout& layout, bool representative, int classCode)
{
    const int top = trend::SlotTop(slot);
    trend::SetReportFont(form, 250);
    QString appraiser, address, usage, municipality;
    // The running number is drawn inside this branch too, so a key without a site record shows at
    // most its values.
    if (sources.site(key, appraiser, address, usage, municipality)) {
        if (representative) {
            MduPrint_V7::PrintAlignedText(form, 2100, top + 600, 3500, 0, 1, municipality);
            if (classCode >= 1 && classCode <= 3)
                MduPrint_V7::PrintAlignedText(form, 2100, top + 250, 3500, 0, 1,
                                              QString::fromUtf16(kClassLabels[classCode]));
        }
        // The form has one numbered item per slot, so slot 3 fills 鑑定士3 and 所在3.
        trend::SetItem(form, QStringLiteral("鑑定士%1").arg(slot), appraiser);
        trend::DrawSite(form, top, k, key.siteNumber, key.siteNumber1, key.siteNumber2, layout);
        trend::SetItem(form, QStringLiteral("所在%1").arg(slot), address);
        trend::DrawUsage(form, top, usage, layout);
    }
    trend::SetReportFont(form, 300);
    trend::ValueRow values{};
    if (sources.rates(key, values)) trend::DrawValues(form, top, values, layout);
}

void prepareMeter(kl_prn_04& caller, int n)
{
    caller.CSMeter1->setRange(0, std::max(n, 0));
    caller.CSMeter1->setValue(0);
    caller.CSMeter1->setTextVisible(true);
}

void stepMeter(kl_prn_04& caller)
{
    caller.CSMeter1->setValue(caller.CSMeter1->value() + 1);
    // repaint draws at once, whereas update would wait for the event loop and could leave the
    // window unchanged during a long print.
    caller.repaint();
}

// Prints the pages of the span of the caller's work list, 17 rows a page: each page
// a fresh form with its header, each row then the meter. With ownJob the job is begun
// and ended here. False when a form file is missing (the job has then been ended).
template <class Header, class Row>
bool printPages(kl_prn_04& caller, const QString& formName, trend::PageSpan span, MduPrint_V7::PrintKind kind,
                bool ownJob, Header header, Row row)
{
    const int n = caller.vaSpread2->MaxRows();
    // Without ownJob the caller has to begin and end the job, which lets the tables of several
    // municipalities go into one.
    if (ownJob) MduPrint_V7::BeginPrint(kind);
    QString paper;
    std::int16_t zoom = 100;
    // The paper and zoom are looked up under the dialog's object name, so both reports use the
    // same setting.
    ZkGlobal::GetPaperScale(caller.objectName(), paper, zoom);
    for (int p = span.first; p <= span.last; ++p) {
        std::unique_ptr<report::Form> form;
        for (int slot = 1; slot <= kRowsPerPage; ++slot) {
            // Rows are numbered through all pages: slot 1 of page 3 is row 2 × 17 + 1 = 35. With
            // 40 rows that page ends at slot 6 and the remaining slots are skipped.
            const int k = (p - 1) * kRowsPerPage + slot;
            if (k > n) continue;
            // The form is made only once a first row is known to exist, and its header is filled
            // before any row is drawn.
            if (slot == 1) {
                form = trend::StartPage(formName, paper, zoom, kind);
                if (!form) return false;
                header(*form, p, k);
                kl_print::SetTrendYearTitles(*form);
            }
            row(*form, slot, k);
            stepMeter(caller);
        }
        // The page is passed on only after its last row, while its form still exists.
        if (form) MduPrint_V7::NextPage(*form, kind);
    }
    if (ownJob) MduPrint_V7::EndPrint(kind);
    return true;
}

}  // namespace

bool PrintTrendTable(kl_prn_04& caller, std::int16_t fromPage, std::int16_t toPage, double number,
                     const QString& municipality, const QString& bunkakai, MduPrint_V7::PrintKind kind, bool ownJob)
{
    const QString folder = dataFolder();
    grid::SpreadGrid& list = *caller.vaSpread2;
    // Clears every column, including those the extract print reads, so rows prepared for it do not
    // survive this call.
    for (int r = 1; r <= list.MaxRows(); ++r)
        for (int c = 1; c <= list.MaxCols(); ++c) list.SetText(c, r, vb::Variant(QString()));
    list.SetMaxRows(0);
    std::vector<RowKey> keys;
    DAV_EVI::WithDatabase(kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile), [&](jet::Database& db) {
        // This order decides the running numbers and on which page a site falls, so a requested
        // page range depends on it.
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1  ORDER BY 市区町村№, 市区町村, 整理番号, "
                                                  "標準宅地番号, 標準宅地番号１, 標準宅地番号２")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenSnapshot);
        const int f[5] = {rs->FieldIndex(QStringLiteral("市区町村№")), rs->FieldIndex(QStringLiteral("市区町村")),
                          rs->FieldIndex(QStringLiteral("標準宅地番号")),
                          rs->FieldIndex(QStringLiteral("標準宅地番号1")),
                          rs->FieldIndex(QStringLiteral("標準宅地番号2"))};
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const auto& v = rs->Values();
            // A column that was not found has a negative index and yields an empty value instead
            // of reading outside the record.
            auto at = [&](int i) { return f[i] < 0 ? vb::Variant() : v[f[i]]; };
            keys.push_back(
                {kl_print::number(at(0)), text(at(1)), text(at(2)), kl_print::number(at(3)), kl_print::number(at(4))});
        }
    });
    const int n = static_cast<int>(keys.size());
    prepareMeter(caller, n);
    // The keys are collected first because the number of rows must be known before the list and
    // the meter are sized.
    list.SetMaxRows(n);
    for (int k = 1; k <= n; ++k) {
        const RowKey& key = keys[k - 1];
        list.SetRowValues(k, {vb::Variant(key.number), vb::Variant(key.municipality), vb::Variant(key.siteNumber),
                              vb::Variant(key.siteNumber1), vb::Variant(key.siteNumber2)});
    }

    // All rows belong to one municipality, so its two files are opened once and stay open until
    // the last page is printed.
    RowSources sources(folder, number);
    return printPages(
        caller, QStringLiteral("kl_04"), trend::PrintedPages(fromPage, toPage, trend::PageCount(n)), kind, ownJob,
        [&](report::Form& form, int p, int) {
            trend::SetItem(form, QStringLiteral("頁"), QString::number(p));
            MduPrint_V7::SetNameItemInHead(form, QStringLiteral("市区町村"), municipality);
            MduPrint_V7::SetNameItemInHead(form, QStringLiteral("分科会名"), bunkakai);
        },
        [&](report::Form& form, int slot, int k) {
            printRow(form, slot, k, keyAt(list, k), sources, trend::kTrendLayout, false, 0);
        });
}

// Expects the list to be filled already: the key in columns 1 to 5, the class code in column 9 and
// the 分科会 name in column 11. It prints all pages and always runs as a job of its own.
bool PrintRepresentativeTrendTable(kl_prn_04& caller, MduPrint_V7::PrintKind kind)
{
    const QString folder = dataFolder();
    const grid::SpreadGrid& list = *caller.vaSpread2;
    const int n = list.MaxRows();
    prepareMeter(caller, n);
    return printPages(
        caller, QStringLiteral("kl_04_2"), {1, trend::PageCount(n)}, kind, true,
        [&](report::Form& form, int p, int k) {
            trend::SetItem(form, QStringLiteral("頁"), QString::number(p));
            // The name comes from the first row of the page, so a page whose rows differ in this
            // column is headed by that row's name.
            MduPrint_V7::SetNameItemInHead(form, QStringLiteral("分科会名"), cell(list, 11, k));
        },
        [&](report::Form& form, int slot, int k) {
            // Each row opens the files of its own municipality and closes them again.
            const RowKey key = keyAt(list, k);
            RowSources sources(folder, key.number);
            printRow(form, slot, k, key, sources, trend::kRepresentativeLayout, true,
                     static_cast<int>(vb::Val(cell(list, 9, k))));
        });
}

}  // namespace kl_print
