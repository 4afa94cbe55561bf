/*
 * Adapts two reports of this program to the function pointers through which another dialog starts
 * reports per municipality. Each adapter takes the municipality, page range and print kind from
 * the call, finds the calling dialog by its object name, and reads the remaining choices from that
 * dialog's widgets, also by object name. It fills the report's request from both and returns the
 * number of pages put out. The widget names are therefore a contract with the dialogs: a renamed
 * control raises no error, it just reads as unchecked or empty. The adapters can be called once
 * RegisterMunicipalityReports has stored them.
 */
#include "platform/outside_headers.h"

#include "representative/report_hooks.h"

#include "common/settings_files.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "pricelist/print_run.h"
#include "representative/correction_rate_list.h"
#include "representative/study_price_list.h"

#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QRadioButton>

namespace representative {

namespace {

// The open dialog that called the report: the report reads its options by name.
QWidget* callerWindow(const QString& name)
{
    // Top-level windows are searched first, so a dialog wins over a nested widget of the same
    // name; the second pass finds one embedded in another window. With no match the result is
    // null, which child() accepts.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

template <class T>
T* child(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

bool chosen(QWidget* w, const char* name)
{
    // A missing window or control counts as not chosen, so a dialog without the options gets the
    // last branch of the choices below.
    if (auto* b = child<QRadioButton>(w, name)) return b->isChecked();
    if (auto* c = child<QCheckBox>(w, name)) return c->isChecked();
    return false;
}

kl_print::PriceListCaller callerOf(QWidget* w)
{
    return kl_print::PriceListCaller{child<grid::SpreadGrid>(w, "vaSpread2"), child<QProgressBar>(w, "CSMeter1"), w};
}

QString typedText(QWidget* w, const char* name)
{
    auto* field = child<controls::TextField>(w, name);
    return field ? field->Text() : QString();
}

int correctionRateList(const pricelist::MunicipalityReportCall& call)
{
    QWidget* w = callerWindow(call.callerName);
    RateListRequest request;
    request.reportKey = call.callerName;
    request.municipalityNumber = call.municipalityNumber;
    request.municipalityName = call.municipalityName;
    request.sites = call.sites;
    request.sitesGiven = !call.sites.empty();
    request.remarks = chosen(w, "Option8_1")   ? Remarks::Prices
                      : chosen(w, "Option8_2") ? Remarks::Opinion
                                               : Remarks::None;
    std::int16_t first = call.firstPage, last = call.lastPage;
    return PrintTimeCorrectionRateList(callerOf(w), request, first, last, call.kind).pagesOut;
}

int studyPriceList(const pricelist::MunicipalityReportCall& call)
{
    QWidget* w = callerWindow(call.callerName);
    StudyListRequest request;
    request.reportKey = call.callerName;
    // Only 7 is passed through; any other style, such as 0, prints as 6.
    request.style = call.style == 7 ? 7 : 6;
    request.municipalityNumber = call.municipalityNumber;
    request.municipalityName = call.municipalityName;
    request.typedTitle = chosen(w, "Check1_6");
    request.title = typedText(w, "ImText1_2");
    // The column prints unless one of the two buttons is on, so it also prints for a dialog that
    // has neither.
    request.useClass = chosen(w, "Option5_1")   ? pricelist::UseClassColumn::Omit
                       : chosen(w, "Option5_2") ? pricelist::UseClassColumn::TaxClass
                                                : pricelist::UseClassColumn::Print;
    request.rowKindFilter = call.rowKindFilter;
    for (const pricelist::ListSite& site : call.sites) request.onlySites.push_back(site.key);
    std::int16_t first = call.firstPage, last = call.lastPage;
    return PrintStudyPriceList(callerOf(w), request, first, last, call.kind).pagesOut;
}

}  // namespace

void RegisterMunicipalityReports()
{
    pricelist::OtherMunicipalityReports& reports = pricelist::OtherReports();
    reports.timeCorrectionRateList = &correctionRateList;
    reports.studyPriceList = &studyPriceList;
}

}  // namespace representative
