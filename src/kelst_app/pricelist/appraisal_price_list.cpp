/*
 * Prints a price list as one job, from sites read either out of a municipality's site-record file
 * or from the marked rows of a grid. The sites are copied to the caller's work grid, PlanPages
 * fixes the page range, and printJob draws the pages between BeginPrint and EndPrint. For these
 * lists an empty set of sites ends with a message and noData before a job begins. The
 * representative list is passed on to its own module. The current data file folder and the job
 * state of MduPrint_V7 are shared with the rest of the program, so one job has to end before the
 * next begins.
 */
#include "platform/outside_headers.h"

#include "data/table_names.h"
#include "pricelist/appraisal_price_list.h"
#include "print/print_job_state.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "pricelist/price_list_layout.h"
#include "representative/representative_price_list.h"

#include <QProgressBar>
#include <QWidget>

namespace kl_print {

namespace {

// Null is replaced before the conversion because VB's CStr does not take Null; numberOf does the
// same ahead of CDbl.
QString textOf(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double numberOf(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

// Mirrors the sites into the dialog's grid, one row a site from row 1: municipality number and
// name, the three parts of the site number, the running number. A caller without a work grid
// passes null and the step is skipped.
void fillWorkGrid(grid::SpreadGrid* g, const std::vector<pricelist::ListSite>& sites)
{
    if (!g) return;
    // The grid is only widened: one that already has 11 columns keeps them, and the first six are
    // written.
    if (g->MaxCols() < 6) g->SetMaxCols(6);
    // Going through 0 rows starts the list from nothing instead of resizing the previous one.
    g->SetMaxRows(0);
    g->SetMaxRows(static_cast<int>(sites.size()));
    int r = 0;
    for (const pricelist::ListSite& s : sites)
        g->SetRowValues(
            ++r, {vb::Variant(s.key.MunicipalityNo), vb::Variant(s.key.Municipality), vb::Variant(s.key.SiteNumber),
                  vb::Variant(s.key.SiteNumber1), vb::Variant(s.key.SiteNumber2), vb::Variant(s.rowNumber)});
}

// Runs one job around the shared renderer and reports what came of it. Both callers have already
// turned away an empty list, and first and last are the range PlanPages worked out.
PriceListOutcome printJob(const PriceListCaller& caller, const pricelist::PriceListOptions& options,
                          const std::vector<pricelist::ListSite>& sites, int first, int last,
                          MduPrint_V7::PrintKind kind)
{
    PriceListOutcome outcome;
    const int n = static_cast<int>(sites.size());
    if (caller.meter) {
        caller.meter->setMinimum(0);
        // The maximum depends on the output part as well as on the number of sites, so it must be
        // taken from the same options the renderer gets.
        caller.meter->setMaximum(pricelist::MeterMaximum(n, options.part));
        caller.meter->setValue(0);
    }
    int done = 0;
    // The renderer's progress callback. It holds locals by reference and so must not be kept
    // beyond printJob. repaint draws at once, where update would wait for control to return to the
    // event loop.
    auto siteDone = [&] {
        ++done;
        if (caller.meter) caller.meter->setValue(done);
        if (caller.window) caller.window->repaint();
    };
    MduPrint_V7::BeginPrint(kind);
    const pricelist::RenderResult r = pricelist::RenderPriceListPages(options, sites, first, last, kind, siteDone);
    // A job that could not start has put nothing out, whatever was drawn.
    outcome.pagesOut = MduPrint_V7::JobFailed() ? 0 : r.pagesOut;
    outcome.formMissing = r.formMissing;
    // A missing form has abandoned the job already.
    if (!r.formMissing) MduPrint_V7::EndPrint(kind);
    return outcome;
}

}  // namespace

// The municipality number serves only to find the file; every record in it is returned, without a
// filter. A missing file gives an empty list, which the caller treats like a file without records.
std::vector<pricelist::ListSite> ReadMunicipalitySites(double municipalityNumber)
{
    std::vector<pricelist::ListSite> sites;
    const QString path =
        kelst::FindMunicipalityFile(kelst::CurrentDataFileFolder(), municipalityNumber, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(path)) return sites;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // Within a municipality 整理番号 decides the order and the site number breaks ties: sites 5, 8
        // and 7 with 整理番号 2, 1 and 1 come out as 7, 8, 5.
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 ORDER BY 市区町村№, 市区町村, 整理番号, "
                                                  "標準宅地番号, 標準宅地番号１, 標準宅地番号２")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            pricelist::ListSite s;
            s.key.MunicipalityNo = numberOf(rs->Value(QStringLiteral("市区町村№")));
            s.key.Municipality = textOf(rs->Value(QStringLiteral("市区町村")));
            s.key.SiteNumber = textOf(rs->Value(QStringLiteral("標準宅地番号")));
            s.key.SiteNumber1 = numberOf(rs->Value(QStringLiteral("標準宅地番号1")));
            s.key.SiteNumber2 = numberOf(rs->Value(QStringLiteral("標準宅地番号2")));
            // The size is read before push_back, hence the + 1: the first site gets 1, the third
            // 3.
            s.rowNumber = static_cast<double>(sites.size() + 1);
            sites.push_back(std::move(s));
        }
    });
    return sites;
}

// firstPage and lastPage go in and out: they are adjusted by the page planning, but stay as they
// came when there is no site.
PriceListOutcome PrintAppraisalPriceList(const PriceListCaller& caller, const pricelist::PriceListOptions& options,
                                         double municipalityNumber, std::int16_t& firstPage, std::int16_t& lastPage,
                                         MduPrint_V7::PrintKind kind)
{
    const std::vector<pricelist::ListSite> sites = ReadMunicipalitySites(municipalityNumber);
    if (sites.empty()) {
        PriceListOutcome outcome;
        outcome.noData = true;
        ui::MsgBox(options.municipalityName + QStringLiteral("の印刷対象データは存在しません！"), ui::vbExclamation);
        return outcome;
    }
    fillWorkGrid(caller.workGrid, sites);
    const pricelist::PagePlan plan = pricelist::PlanPages(static_cast<int>(sites.size()), firstPage, lastPage);
    return printJob(caller, options, sites, plan.first, plan.last, kind);
}

// Column 2 is not read; the name comes from municipalityOfRow, which must be callable because it
// is used here without a test. The one variant v is reused for each cell, so a value has to be
// taken out before the next GetText.
std::vector<pricelist::ListSite> MarkedSites(const grid::SpreadGrid& memoGrid, double municipalityNumber,
                                             const RowMunicipality& municipalityOfRow)
{
    std::vector<pricelist::ListSite> sites;
    vb::Variant v;
    for (int r = 1; r <= memoGrid.MaxRows(); ++r) {
        memoGrid.GetText(1, r, v);
        // A cell never ticked can be null or empty and counts as unmarked, just as one holding 0
        // does.
        if (v.isNull() || v.isEmpty() || v.toText() != u"1") continue;
        pricelist::ListSite s;
        s.key.MunicipalityNo = municipalityNumber;
        s.key.Municipality = municipalityOfRow(r);
        memoGrid.GetText(3, r, v);
        s.key.SiteNumber = textOf(v);
        memoGrid.GetText(4, r, v);
        // Val gives 0 for empty text, so a blank cell becomes 0 instead of a conversion error.
        s.key.SiteNumber1 = vb::Val(textOf(v));
        memoGrid.GetText(5, r, v);
        s.key.SiteNumber2 = vb::Val(textOf(v));
        // The grid row is kept, not a count of the marked rows: marks on rows 2 and 5 give 2 and
        // 5.
        s.rowNumber = r;
        sites.push_back(std::move(s));
    }
    return sites;
}

PriceListOutcome PrintAppraisalPriceListOfMarkedSites(const PriceListCaller& caller,
                                                      const pricelist::PriceListOptions& options,
                                                      const grid::SpreadGrid& memoGrid, double municipalityNumber,
                                                      std::int16_t& firstPage, std::int16_t& lastPage,
                                                      MduPrint_V7::PrintKind kind,
                                                      const RowMunicipality& municipalityOfRow)
{
    const QString shown = options.municipalityName;
    // The fallback holds shown by reference, which works because MarkedSites has returned before
    // shown goes out of scope. The explicit RowMunicipality gives both arms of the conditional one
    // type.
    const std::vector<pricelist::ListSite> sites =
        MarkedSites(memoGrid, municipalityNumber,
                    municipalityOfRow ? municipalityOfRow : RowMunicipality([&shown](int) { return shown; }));
    return PrintAppraisalPriceListOfSites(caller, options, sites, firstPage, lastPage, kind);
}

// Follows the same steps as PrintAppraisalPriceList once the sites are known, so a change to the
// empty-list message or to the planning belongs in both.
PriceListOutcome PrintAppraisalPriceListOfSites(const PriceListCaller& caller,
                                                const pricelist::PriceListOptions& options,
                                                const std::vector<pricelist::ListSite>& sites, std::int16_t& firstPage,
                                                std::int16_t& lastPage, MduPrint_V7::PrintKind kind)
{
    if (sites.empty()) {
        PriceListOutcome outcome;
        outcome.noData = true;
        ui::MsgBox(options.municipalityName + QStringLiteral("の印刷対象データは存在しません！"), ui::vbExclamation);
        return outcome;
    }
    fillWorkGrid(caller.workGrid, sites);
    const pricelist::PagePlan plan = pricelist::PlanPages(static_cast<int>(sites.size()), firstPage, lastPage);
    return printJob(caller, options, sites, plan.first, plan.last, kind);
}

PriceListOutcome PrintRepresentativePriceList(const PriceListCaller& caller, const pricelist::PriceListOptions& options,
                                              const std::vector<pricelist::ListSite>& sites,
                                              MduPrint_V7::PrintKind kind)
{
    // One representative list for both dialogs that print it.
    return representative::PrintRepresentativePriceList(caller, options, sites, kind);
}

}  // namespace kl_print
