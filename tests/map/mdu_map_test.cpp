/*
 * Checks the conversions of MduMap against tables of input and expected text: milliseconds to
 * degrees, degrees to degrees, minutes and seconds, and colour numbers to HTML colours. The tests
 * share no state. Text that is no number is handled in two ways: the first conversion throws a
 * type mismatch, the second returns an empty text.
 */
#include "test_support.h"

#include "map/MduMap.h"
#include "platform/vb/error.h"

namespace mdu_map_test {

namespace {

TEST(MduMapTest, MillisecondsBecomeDegrees)
{
    // One degree is 3,600,000 milliseconds: 128520000 / 3600000 = 35.7. Outer spaces and grouping
    // commas are accepted.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"128520000", "35.7"}, {"503640000", "139.9"}, {" 1,800,000 ", "0.5"}, {"0", "0"}, {"-3600000", "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MduMap::MillisecondsToDegrees(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(MduMapTest, TextThatIsNoNumberIsATypeMismatch)
{
    for (const char* in : {"", "緯度", "12a"}) {
        try {
            MduMap::MillisecondsToDegrees(QString::fromUtf8(in));
            // Reached only when nothing was thrown.
            ADD_FAILURE() << in;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), vb::err::TypeMismatch) << in;
        }
    }
}

TEST(MduMapTest, DegreesAsDegreesMinutesSeconds)
{
    // Worked case: 139.766084 leaves 0.766084 * 60 = 45.965 minutes, and 0.965 * 60 = 57.9
    // seconds, rounded to 58.
    struct Case {
        const char* in;
        const char16_t* out;
    } cases[] = {
        {"35.5", u"35度30分00秒"},
        {"139.766084", u"139度45分58秒"},
        {"0", u"00度00分00秒"},
        // 59.5 seconds round to the even 60 and carry into minutes and degrees.
        {"35.99999", u"36度00分00秒"},
        {"5.25", u"05度15分00秒"},
        {" 33.59 ", u"33度35分24秒"},
        {"abc", u""},
        {"", u""},
        {"12a", u""},
        // West and south: every part keeps the sign, a part of 0 has none; at least two
        // digits after the sign, more as needed.
        {"-35.5", u"-35度-30分00秒"},
        {"-0.5", u"00度-30分00秒"},
        {"-139.766084", u"-139度-45分-58秒"},
        {"-5.25", u"-05度-15分00秒"},
        {"1234.5", u"1234度30分00秒"},
        {"1e3", u"1000度00分00秒"},
        {"0.0001", u"00度00分00秒"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MduMap::DegreesToDmsText(QString::fromUtf8(c.in)), QString::fromUtf16(c.out)) << c.in;
}

TEST(MduMapTest, WindowsColoursAsHtmlColours)
{
    // Red sits in the lowest byte: 8388863 is 0x8000FF, so red FF, green 00, blue 80. The top byte
    // is dropped, as 0x80000011 shows.
    struct Case {
        std::uint32_t in;
        const char* out;
    } cases[] = {
        {255, "#FF0000"},      {8388863, "#FF0080"}, {0x80000011u, "#110000"}, {32768, "#008000"},
        {16711680, "#0000FF"}, {0, "#000000"},       {0xFFFFFFu, "#FFFFFF"},   {0x00ABCDEFu, "#EFCDAB"},
    };
    for (const Case& c : cases) EXPECT_EQ(MduMap::ColorToHtml(c.in), QString::fromLatin1(c.out)) << c.in;
}

}  // namespace

}  // namespace mdu_map_test
