// What the geocoding step of the map's drawing run has to say is told once, after
// the run: the wait cursor and the loading note are gone and the map is drawn when
// the box comes, so the box is answered over a whole window, never in the middle of
// the run.

#include "map_window_fixture.h"

#include "geocode_service.h"
#include "local_servers.h"
#include "map/map_point_list.h"
#include "platform/ui/message_watch.h"

#include <QApplication>
#include <QLabel>

namespace map_notes_test {

using namespace sitesfixture;
using mapwindowfixture::MapWindowTest;

struct AtTheBox {
    QString prompt;
    bool waitCursor = false;
    bool loadingNoteShown = true;
    QString status = QStringLiteral("(no map window)");
};

class MapNotesTest : public MapWindowTest {};

TEST_F(MapNotesTest, TheGeocodingNotesWaitForTheEndOfTheRun)
{
    struct Case {
        const char* name;
        bool service;  // a service is set, and it never answers
        const char* told;
    };
    const Case cases[] = {
        {"no service set", false, "緯度経度を取得するサービスのアドレスが設定されていません。"},
        {"a service that never answers", true, "緯度経度を取得するサービスから応答がありません。"},
    };
    // Three sites without a position: one note for them all.
    for (int n : {1, 2, 3})
        addSite(Key(201, QStringLiteral("中央区"), QString::number(10 + n), 0),
                {{QStringLiteral("所在地番"), QStringLiteral("本町%1番").arg(n)}});
    kl_02* record = open();
    enterKey(record, Key(201, QStringLiteral("中央区"), QStringLiteral("11"), 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geocodetest::setService(
            c.service ? QStringLiteral("http://127.0.0.1:%1/latlon").arg(testsupport::freeLocalPort()) : QString(),
            QStringLiteral("1"));
        ui::script::reset();
        std::vector<AtTheBox> boxes;
        ui::script::onMessage([&](const ui::Shown& s) {
            AtTheBox at;
            at.prompt = s.prompt;
            at.waitCursor = QApplication::overrideCursor() != nullptr;
            FrmMapDisp* map = nullptr;
            for (QWidget* w : QApplication::allWidgets())
                if (auto* m = qobject_cast<FrmMapDisp*>(w)) map = m;
            if (map) {
                at.loadingNoteShown = map->DouleClickPanel->isVisibleTo(map);
                at.status = map->lblMessage->text();
            }
            boxes.push_back(at);
        });
        record->HandleToolbarCommand(QStringLiteral("ID_地図表示"));
        QCoreApplication::processEvents();
        FrmMapDisp* map = mapWindow();
        ASSERT_TRUE(map);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].prompt.contains(QString::fromUtf8(c.told))) << boxes[0].prompt.toStdString();
        EXPECT_FALSE(boxes[0].waitCursor);
        EXPECT_FALSE(boxes[0].loadingNoteShown);
        EXPECT_EQ(boxes[0].status, QStringLiteral("表示しました。"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        delete map;
        QCoreApplication::processEvents();
    }
}

}  // namespace map_notes_test
