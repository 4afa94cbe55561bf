#pragma once
// A print fixture: the application folder holds the sample form and a portrait form.

#include "kelst_build_paths.h"
#include "test_support.h"

#include "common/app_folder.h"
#include "common/settings_files.h"

#include "platform/report/preview_view.h"
#include "platform/ui/modal.h"
#include "print/MduPrint_V7.h"
#include "print/kl_Ctl.h"
#include "print/kl_Preview.h"

#include <QFile>

// Kelst.ini of the application folder.
inline void writeKelst(const QString& section, const QString& key, const QString& value)
{
    ZkGlobal::WriteIniString(section, key, app::Folder() + QStringLiteral("/Kelst.ini"), value);
}
inline QString readKelst(const QString& section, const QString& key)
{
    return ZkGlobal::ReadIniString(section, key, app::Folder() + QStringLiteral("/Kelst.ini"));
}

class PrintTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(testsupport::writeBytes(
            path(QStringLiteral("Cor_V8/sample.crf")),
            testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8/sample.crf"))));
        ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("Cor_V8/tate.crf")),
                                            R"({"paper": "A4", "orientation": "portrait",
              "items": [{"name": "頁", "x": 1000, "y": 1000, "w": 3000, "h": 400}]})"));
    }
    void TearDown() override
    {
        MduPrint_V7::AbandonPrint();
        ui::modal::reset();
        AppTest::TearDown();
    }

    // One page of the sample form in the report protocol, "頁" set to the page text.
    void printPage(MduPrint_V7::PrintKind kind, const QString& pageText, const QString& paper = QStringLiteral("A4"),
                   const QString& orientation = QStringLiteral("横"), const QString& form = QStringLiteral("sample"))
    {
        auto f = MduPrint_V7::LoadPageForm(form, kind);
        ASSERT_TRUE(f);
        MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *f, paper, orientation, 500, 500, 0, true, kind, 100);
        QString font;
        MduPrint_V7::SetFont(*f, 250, 300, font);
        if (report::Item* it = f->item(QStringLiteral("頁"))) it->setValue(pageText);
        MduPrint_V7::NextPage(*f, kind);
    }

    // A preview job of n pages, ended up to the point where the window is shown.
    kl_Preview& preview(int pages)
    {
        MduPrint_V7::BeginPrint(MduPrint_V7::kPreview);
        for (int i = 1; i <= pages; ++i) printPage(MduPrint_V7::kPreview, QStringLiteral("%1頁目").arg(i));
        kl_Preview& w = *kl_Preview::Loaded();
        w.VsP->endDoc();
        w.Refresh_Botton();
        return w;
    }
};
