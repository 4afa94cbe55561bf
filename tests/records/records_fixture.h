#pragma once
// Record-sheet fixtures: the site-record window's data file (sites fixture), the two
// record-sheet forms of resources/Cor_V8 in the application folder, every page put
// out recorded, printer jobs written to a file, and a calling window whose layout
// and check boxes a test sets.

#include "../sites/sites_fixture.h"
#include "kelst_build_paths.h"

#include "platform/report/control.h"
#include "print/MduPrint_V7.h"
#include "records/site_record_sheet.h"

#include <QDir>

#include <map>
#include <vector>

namespace recordsfixture {

using sitesfixture::Fields;
using sitesfixture::Key;

// A calling window as the sheets read it.
struct Caller : records::SheetForm {
    QString name = QStringLiteral("kl_prn_02");
    int layout = 1;
    std::map<int, int> checks{{1, 1}, {2, 1}, {3, 0}};  // a missing entry: no such box

    QString Name() const override { return name; }
    int Youshiki() const override { return layout; }
    int YOUSHIKI_H21() const override { return 1; }
    int YOUSHIKI_H23() const override { return 2; }
    std::optional<int> CheckValue(int index) const override
    {
        auto it = checks.find(index);
        if (it == checks.end()) return std::nullopt;
        return it->second;
    }
};

class RecordSheetTest : public sitesfixture::SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        installForms();
        report::Control::setRecorder(&pages);
        report::Control::setPrintToFile(path(QStringLiteral("printer.pdf")));
    }
    void TearDown() override
    {
        report::Control::setRecorder(nullptr);
        report::Control::setPrintToFile(QString());
        MduPrint_V7::AbandonPrint();
        SitesTest::TearDown();
    }
    void installForms()
    {
        QDir().mkpath(path(QStringLiteral("Cor_V8")));
        const QString source = QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8/");
        for (const char* f : {"kl_02_1.crf", "Zkkl_02_1.crf"})
            testsupport::writeBytes(path(QStringLiteral("Cor_V8/") + QString::fromLatin1(f)),
                                    testsupport::readBytes(source + QString::fromLatin1(f)));
    }

    // Prints the sites in one printer job through the layout dispatch.
    void print(const Caller& caller, const std::vector<kelst::SiteKey>& keys, std::int16_t locationFlag = 1)
    {
        MduPrint_V7::BeginPrint(MduPrint_V7::kPrinter);
        for (const kelst::SiteKey& k : keys)
            kl_print::PrintSiteRecordByLayout(caller, k.MunicipalityNo, k.Municipality, k.SiteNumber, k.SiteNumber1,
                                              k.SiteNumber2, locationFlag, MduPrint_V7::kPrinter);
        MduPrint_V7::EndPrint(MduPrint_V7::kPrinter);
    }

    // The item of a recorded page (fails the test when the form lacks it).
    static const report::Item& item(const report::RecordedPage& page, const char* name)
    {
        for (const report::Item& i : page.form.items())
            if (i.name == QString::fromUtf8(name)) return i;
        ADD_FAILURE() << "no item " << name;
        static const report::Item none;
        return none;
    }
    static QString value(const report::RecordedPage& page, const char* name) { return item(page, name).value(); }

    std::vector<report::RecordedPage> pages;
};

}  // namespace recordsfixture
