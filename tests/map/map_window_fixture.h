#pragma once
// The map window over a recording page, opened as its callers open it: the
// site-record window with one site (written into data file 1), or the site list
// with its ticked sites. The map page is Map/index.html of the test's application
// folder; outside pages the window opens are recorded instead of shown.

#include "../sites/sites_fixture.h"
#include "data_file_fixture.h"
#include "recording_page.h"

#include "common/app_folder.h"
#include "common/lookup_helpers.h"
#include "kit/work_windows.h"
#include "map/FrmMapDisp.h"
#include "platform/fs/shell.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace mapwindowfixture {

using namespace sitesfixture;

class MapWindowTest : public SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        writeTitle();
        QDir().mkpath(QDir(appFolder()).filePath(QStringLiteral("Map")));
        ASSERT_TRUE(testsupport::writeBytes(FrmMapDisp::PagePath(), "<html></html>"));
        FrmMapDisp::SetPageFactory([this](QWidget*) {
            auto p = std::make_unique<RecordingPage>();
            p->loadAtOnce = loadAtOnce;
            page = p.get();
            return p;
        });
        fs::setShellHook([this](fs::ShellVerb, const QUrl& url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
        app::RegisterWorkWindow(QStringLiteral("FrmMapDisp"), &FrmMapDisp::Open);
        FrmMapDisp::InstallLoader();
    }
    void TearDown() override
    {
        std::vector<QPointer<FrmMapDisp>> maps;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* map = qobject_cast<FrmMapDisp*>(w)) maps.emplace_back(map);
        for (const QPointer<FrmMapDisp>& map : maps)
            if (map) delete map.data();
        flush();
        DAV_EVI::SetMapDisplayLoader({});
        app::UnregisterWorkWindow(QStringLiteral("FrmMapDisp"));
        FrmMapDisp::SetPageFactory(nullptr);
        fs::setShellHook({});
        SitesTest::TearDown();
    }

    static void writeTitle()
    {
        testsupport::WriteTitleFile(folder() + QStringLiteral("/kl_01.MDB"), QStringLiteral("東京都"), 13,
                                    QStringLiteral("令和"), 7, {});
    }

    static kelst::SiteKey site() { return Key(201, QStringLiteral("中央区"), QStringLiteral("12"), 3); }

    // The record window on the site, and the map opened from it as its map tool does.
    FrmMapDisp* openOnRecord(kl_02*& record)
    {
        addSite(site(), {{QStringLiteral("緯度"), 33.590361},
                         {QStringLiteral("経度"), 130.401726},
                         {QStringLiteral("所在地番"), QStringLiteral("本町1番")}});
        record = open();
        enterKey(record, site());
        record->HandleToolbarCommand(QStringLiteral("ID_地図表示"));
        QCoreApplication::processEvents();
        return mapWindow();
    }
    static FrmMapDisp* mapWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* map = qobject_cast<FrmMapDisp*>(w); map && map->isVisible()) return map;
        return nullptr;
    }

    RecordingPage* page = nullptr;
    bool loadAtOnce = true;
    QStringList opened;
};

}  // namespace mapwindowfixture
