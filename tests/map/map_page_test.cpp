// The page bridge: URI encoding, and the exact function and JSON arguments of every
// page call.

#include "recording_page.h"
#include "test_support.h"

#include "map/map_page.h"
#include "platform/ui/message.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace map_page_test {

namespace {

// The expected texts are the UTF-8 bytes of the input, percent-encoded with upper-case hex digits.
// Each of these characters takes three bytes, so it becomes three groups: 東 gives %E6%9D%B1.
TEST(MapPageConversionTest, UriComponentAsTheScriptFunctionGivesIt)
{
    // Expected texts from Python's quote with the script function's unreserved set.
    EXPECT_EQ(
        MduMap::EncodeUriComponent(QStringLiteral("東京都千代田区丸の内一丁目")),
        QStringLiteral("%E6%9D%B1%E4%BA%AC%E9%83%BD%E5%8D%83%E4%BB%A3%E7%94%B0%E5%8C%BA%E4%B8%B8%E3%81%AE%E5%86%85"
                       "%E4%B8%80%E4%B8%81%E7%9B%AE"));
    // A space becomes %20 and not a plus sign, and a literal plus becomes %2B, so the two stay
    // apart after decoding. The marks ' ( ) * ! ~ _ . - pass through unchanged.
    EXPECT_EQ(MduMap::EncodeUriComponent(QStringLiteral("a b&c=d/e?f#g+h'i(j)k*l!m~n_o.p-q")),
              QStringLiteral("a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh'i(j)k*l!m~n_o.p-q"));
    // Qt treats a null and an empty QString as equal, so this only asks for a result without text.
    EXPECT_EQ(MduMap::EncodeUriComponent(QString()), QString());
}

class MapPageCallTest : public testsupport::AppTest {};

// Each row pins the whole call as recorded: the script function's name followed directly by its
// arguments as a compact JSON array. The script names do not follow the C++ names everywhere
// (AllMarkerZoom sends AllMaerkerZoom, ChgLatLon sends ChgLatlon), so tidying a spelling on one
// side alone breaks the match.
TEST_F(MapPageCallTest, EveryCallWithItsArguments)
{
    // Declared before the table because the lambdas in it hold the page by reference.
    RecordingPage page;
    struct Case {
        std::function<bool()> call;
        // Some arguments are converted on the way. Colours come in with red in the lowest byte:
        // 8388863 is 0x8000FF, so red FF, green 00, blue 80, sent as "#FF0080"; 16711680 is
        // 0xFF0000 and becomes "#0000FF". Map style numbers become names, and 7, which has none,
        // sends the same empty text as 0. SetLabel puts "ID_" before the key, while the feature
        // and marker calls send it bare.
        const char16_t* expected;
    } cases[] = {
        {[&] { return MduMap::InitLayer(&page); }, u"initLayer[]"},
        {[&] { return MduMap::SetMapCenter(&page, "33.59", "130.40"); }, u"setMapCenter[\"33.59\",\"130.40\"]"},
        {[&] { return MduMap::SetZoom(&page, 16); }, u"setZoom[16]"},
        {[&] { return MduMap::GetMapScale(&page); }, u"getMapScale[]"},
        {[&] { return MduMap::AllMarkerZoom(&page, 0); }, u"AllMaerkerZoom[0]"},
        {[&] { return MduMap::LoadLayer(&page, "./Xml/12-3_対象地.xml", "対象地", 1); },
         u"loadLayer[\"./Xml/12-3_対象地.xml\",\"対象地\",1]"},
        {[&] { return MduMap::AttachEventLayer(&page, "kl_02"); }, u"attachEventLayer[\"kl_02\"]"},
        {[&] { return MduMap::DisplayLayer(&page, "公示地", 0); }, u"displayLayer[\"公示地\",0]"},
        {[&] { return MduMap::ClearLayer(&page, "対象地までの距離"); }, u"clearLayer[\"対象地までの距離\"]"},
        {[&] { return MduMap::DisplayFeature(&page, "対象地", "12 3-4", 1); },
         u"displayFeature[\"対象地\",\"12 3-4\",1]"},
        {[&] { return MduMap::DeleteFeature(&page, "対象地", "12"); }, u"deleteFeature[\"対象地\",\"12\"]"},
        {[&] { return MduMap::ChgLatLon(&page, 1); }, u"ChgLatlon[1]"},
        {[&] { return MduMap::ActivateMarker(&page, "対象地", "12"); }, u"ActiveMarker[\"対象地\",\"12\",1]"},
        {[&] { return MduMap::DeactivateMarker(&page, "対象地", "12"); }, u"ActiveMarker[\"対象地\",\"12\",0]"},
        {[&] { return MduMap::LayerRedraw(&page, "取引事例"); }, u"LayerRedraw[\"取引事例\"]"},
        {[&] { return MduMap::OpenMeasure(&page); }, u"openMeasure[]"},
        {[&] { return MduMap::CloseMeasure(&page); }, u"closeMeasure[]"},
        {[&] { return MduMap::SetSearchBlock(&page, 1); }, u"setSearchBlock[1]"},
        {[&] { return MduMap::SetSakuzuBlock(&page, 0); }, u"setSakuzuBlock[0]"},
        {[&] { return MduMap::ChangeMapStyle(&page, 0); }, u"chgMap[\"\"]"},
        {[&] { return MduMap::ChangeMapStyle(&page, 1); }, u"chgMap[\"250002\"]"},
        {[&] { return MduMap::ChangeMapStyle(&page, 2); }, u"chgMap[\"Grey\"]"},
        {[&] { return MduMap::ChangeMapStyle(&page, 3); }, u"chgMap[\"Blank\"]"},
        {[&] { return MduMap::ChangeMapStyle(&page, 7); }, u"chgMap[\"\"]"},
        {[&] { return MduMap::SetLabel(&page, "対象地", "008", 1); }, u"setLabel[\"対象地\",\"ID_008\",1]"},
        {[&] { return MduMap::RefreshProperty(&page); }, u"refreshProperty[]"},
        {[&] { return MduMap::SetLabelProperty(&page, "ＭＳ ゴシック", 10.5, -1, 0, 0, 0, 8388863); },
         u"setLabelProperty[\"ＭＳ ゴシック\",10.5,-1,0,0,0,\"#FF0080\"]"},
        {[&] { return MduMap::SetLineProperty(&page, "ＭＳ 明朝", 12, 0, 0, 0, 0, 16711680, 32768); },
         u"setLineProperty[\"ＭＳ 明朝\",12,0,0,0,0,\"#0000FF\",\"#008000\"]"},
        {[&] { return MduMap::SetMove(&page, "左上"); }, u"setMove[\"左上\"]"},
    };
    for (const Case& c : cases) {
        // Clearing before each row makes the list comparison below also prove that one C++ call
        // makes exactly one page call.
        page.calls.clear();
        EXPECT_TRUE(c.call());
        EXPECT_EQ(page.calls, QStringList{QString::fromUtf16(c.expected)});
    }
    // Checked once after the loop: no successful call may have put up a message.
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(MapPageCallTest, TextsTravelAsDataNotAsScript)
{
    // Quotes, a backslash and the end of a script element stay part of the value.
    RecordingPage page;
    // Pasted into script text unescaped, the quotes would end the string and the closing tag would
    // end the script element.
    const QString key = QStringLiteral("12'3\\4</script><script>alert(1)</script>\"");
    ASSERT_TRUE(MduMap::DisplayFeature(&page, QStringLiteral("対象地"), key, 1));
    // With nothing recorded, value(0) yields an empty string, which parses to an empty array and
    // fails the size check instead of reading out of range.
    const QString sent = page.CallsOf(QStringLiteral("displayFeature")).value(0);
    // Parsing the arguments back makes the check independent of how the JSON escapes the
    // characters; only the round trip has to be exact.
    const QJsonArray received = QJsonDocument::fromJson(sent.toUtf8()).array();
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received.at(1).toString(), key);
    EXPECT_EQ(received.at(2).toInt(), 1);
}

TEST_F(MapPageCallTest, ARefusedCallOrNoPageIsShownAndAnswersFalse)
{
    RecordingPage page;
    // The recorder turns this function down and does not add it to its calls.
    page.refuse.insert(QStringLiteral("LayerRedraw"));
    EXPECT_FALSE(MduMap::RedrawPointLayers(&page));
    EXPECT_TRUE(page.calls.isEmpty());
    // One message and not five: the redraw uses the same function for five layers, so going on
    // after the first refusal would show one message per layer.
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].title, QStringLiteral("致命的ｴﾗｰ"));
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("438")));
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("LayerRedraw refused")));

    // A null page takes the same path as a refusal, a message and false, rather than being
    // dereferenced.
    EXPECT_FALSE(MduMap::SetZoom(nullptr, 6));
    // Messages accumulate over the test, so the second one is at index 1.
    ASSERT_EQ(ui::script::shown().size(), 2u);
    EXPECT_TRUE(ui::script::shown()[1].prompt.contains(QStringLiteral("91")));
}

TEST_F(MapPageCallTest, PointLayersAreRedrawnInTheirOrder)
{
    RecordingPage page;
    ASSERT_TRUE(MduMap::RedrawPointLayers(&page));
    // Comparing the whole list catches a missing, repeated or swapped layer.
    EXPECT_EQ(page.calls,
              (QStringList{QStringLiteral("LayerRedraw[\"対象地\"]"), QStringLiteral("LayerRedraw[\"公示地\"]"),
                           QStringLiteral("LayerRedraw[\"基準地\"]"), QStringLiteral("LayerRedraw[\"取引事例\"]"),
                           QStringLiteral("LayerRedraw[\"賃貸事例\"]")}));
}

}  // namespace

}  // namespace map_page_test
