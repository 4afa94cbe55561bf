// Two commands of the map window on the site-record window's site: the jump to a
// prefecture, asked of a geocoding service on 127.0.0.1 (a point, no point, a
// service that does not answer), and the print preview of the page.

#include "geocode_service.h"
#include "map_window_fixture.h"

namespace map_window_jump_print_test {

namespace {

using namespace sitesfixture;
using geocodetest::asked;
using geocodetest::pathFor;
using geocodetest::setService;
using mapwindowfixture::MapWindowTest;

// The commands are judged by what the page records, so each test starts from an empty call list.
class PrefectureJumpTest : public MapWindowTest {
protected:
    // Opening the map makes calls of its own; they are dropped here so that a test sees only those
    // of its command. Returns null when no map opened, so callers assert on the result before
    // using it.
    FrmMapDisp* openMap()
    {
        kl_02* record = nullptr;
        FrmMapDisp* map = openOnRecord(record);
        if (map) page->calls.clear();
        return map;
    }
};

TEST_F(PrefectureJumpTest, TheMapCentresOnTheAnsweredPrefecture)
{
    FrmMapDisp* map = openMap();
    ASSERT_TRUE(map);
    testsupport::LocalHttpServer server;
    setService(server.base() + QStringLiteral("latlon"));
    // The tool id carries a number and a full stop before the name: "ID_13.東京都" must lead to a
    // request for 東京都 alone.
    struct Case {
        const char16_t* tool;
        const char16_t* name;
        const char* answer;
        const char16_t *lat, *lon;
    } cases[] = {
        {u"ID_13.東京都", u"東京都", "35.6895,139.6917", u"35.6895", u"139.6917"},
        // The caption of 北海道 starts with a full stop; the name alone is asked.
        {u"ID_01.北海道", u"北海道", "43.0642,141.3469", u"43.0642", u"141.3469"},
        {u"ID_47.沖縄県", u"沖縄県", "26.2124,127.6809", u"26.2124", u"127.6809"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        // Set before the click, because the request goes out while the command runs.
        server.set(pathFor(server, name), {200, c.answer});
        page->calls.clear();
        // One server gathers the requests of all the cases. The count taken here cuts off the
        // earlier ones: in the second case it is 1, and mid(1) leaves just 北海道.
        const int before = server.requests().size();
        map->OnToolClick(QString::fromUtf16(c.tool));
        EXPECT_EQ(asked(server).mid(before), QStringList{name});
        // Comparing the whole list fixes the order, centre first and then zoom 16, and rules out
        // further calls. The answer is split at its comma and passed on as two texts.
        EXPECT_EQ(
            page->calls,
            (QStringList{
                QStringLiteral("setMapCenter[\"%1\",\"%2\"]").arg(QString::fromUtf16(c.lat), QString::fromUtf16(c.lon)),
                QStringLiteral("setZoom[16]")}));
    }
    // The direct call gives the result to check; it relies on the answer set for 東京都 in the loop.
    EXPECT_TRUE(map->fssToolBarsToolClick(QStringLiteral("ID_13.東京都")));
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_FALSE(map->Busy());
}

TEST_F(PrefectureJumpTest, NoPointMovesNothing)
{
    FrmMapDisp* map = openMap();
    ASSERT_TRUE(map);
    testsupport::LocalHttpServer server;
    setService(server.base() + QStringLiteral("latlon"));
    server.set(pathFor(server, QStringLiteral("大阪府")), {200, "no such place"});
    // An answer that holds no point still counts as a completed command: the result is true and no
    // box appears.
    EXPECT_TRUE(map->fssToolBarsToolClick(QStringLiteral("ID_27.大阪府")));
    map->OnToolClick(QStringLiteral("ID_27.大阪府"));
    // Two entries for two commands: the failed search is asked again, not remembered.
    EXPECT_EQ(asked(server), QStringList(2, QStringLiteral("大阪府")));
    EXPECT_TRUE(page->calls.isEmpty()) << page->calls.join(u' ').toStdString();
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(PrefectureJumpTest, AServiceThatDoesNotAnswerIsToldOnceAndNothingMoves)
{
    FrmMapDisp* map = openMap();
    ASSERT_TRUE(map);
    struct Case {
        const char* what;
        bool stall;  // a service that takes the request and never answers; else none listens
    } cases[] = {{"never answers", true}, {"refuses the connection", false}};
    // A named object, so it lives to the end of the test and covers both cases; an unnamed
    // temporary would be gone at once.
    const geocodetest::ShortTimeLimit limit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes pile up over the loop, and the counts of 1 and 2 below hold for the second case
        // only after this reset.
        ui::script::reset();
        page->calls.clear();
        testsupport::LocalHttpServer server;
        if (c.stall) {
            setService(server.base() + QStringLiteral("latlon"), QStringLiteral("1"));
            server.set(pathFor(server, QStringLiteral("京都府")), {200, QByteArray(), true});
        } else {
            // The address points at a free port, not at the server above, so the connection is
            // refused and that server sees no request.
            setService(QStringLiteral("http://127.0.0.1:%1/latlon").arg(testsupport::freeLocalPort()),
                       QStringLiteral("1"));
        }
        // Unlike an answer without a point, a service that stays silent makes the command return
        // false.
        EXPECT_FALSE(map->fssToolBarsToolClick(QStringLiteral("ID_26.京都府")));
        // Must stop the test when it fails, since the next lines read element 0.
        ASSERT_EQ(ui::script::shown().size(), 1u);
        EXPECT_EQ(ui::script::shown()[0].title, QStringLiteral("致命的ｴﾗｰ"));
        EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("応答がありません")));
        if (c.stall) {
            EXPECT_EQ(asked(server), QStringList{QStringLiteral("京都府")});
        }
        EXPECT_TRUE(page->calls.isEmpty()) << page->calls.join(u' ').toStdString();
        // Through the tool: the box once more, the window stays usable.
        map->OnToolClick(QStringLiteral("ID_26.京都府"));
        EXPECT_EQ(ui::script::shown().size(), 2u);
        EXPECT_TRUE(page->calls.isEmpty());
        EXPECT_FALSE(map->Busy());
        EXPECT_TRUE(map->isVisible());
    }
}

// ---- the print preview ----

TEST_F(MapWindowTest, PrintOpensThePagesPreviewOnce)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    page->calls.clear();
    map->OnToolClick(QStringLiteral("ID_印刷"));
    EXPECT_EQ(page->previews, 1);
    EXPECT_EQ(page->previewOwner, map);
    // The preview does not go through the recorded script calls, so the list stays empty.
    EXPECT_TRUE(page->calls.isEmpty());
    EXPECT_TRUE(ui::script::shown().empty());
    EXPECT_TRUE(map->fPrint());
    // The tool and the direct call each open one preview, which makes two.
    EXPECT_EQ(page->previews, 2);
}

TEST_F(MapWindowTest, APreviewThatCannotRunIsToldAndTheWindowStays)
{
    kl_02* record = nullptr;
    FrmMapDisp* map = openOnRecord(record);
    ASSERT_TRUE(map);
    // Stays set for the rest of the test, so both print attempts below fail.
    page->previewFails = true;
    EXPECT_FALSE(map->fPrint());
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].title, QStringLiteral("致命的ｴﾗｰ"));
    map->OnToolClick(QStringLiteral("ID_印刷"));
    // Failed attempts are counted too: one from the direct call, one from the tool.
    EXPECT_EQ(page->previews, 2);
    EXPECT_EQ(ui::script::shown().size(), 2u);
    // Lets queued events run first, so a close posted by the failure would show in the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(map->isVisible());
    EXPECT_FALSE(map->Busy());
    // The window goes on taking commands.
    page->calls.clear();
    map->OnToolClick(QStringLiteral("ID_日本全体"));
    EXPECT_EQ(page->calls, QStringList{QStringLiteral("setZoom[6]")});
}

}  // namespace

}  // namespace map_window_jump_print_test
