#include "test_support.h"

#include "map/MduMap.h"
#include "platform/vb/error.h"

namespace {

TEST(MduMapTest, MillisecondsBecomeDegrees)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"128520000", "35.7"},
        {"503640000", "139.9"},
        {" 1,800,000 ", "0.5"},
        {"0", "0"},
        {"-3600000", "-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(MduMap::MillisecondsToDegrees(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(MduMapTest, TextThatIsNoNumberIsATypeMismatch)
{
    for (const char* in : {"", "緯度", "12a"}) {
        try {
            MduMap::MillisecondsToDegrees(QString::fromUtf8(in));
            ADD_FAILURE() << in;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), vb::err::TypeMismatch) << in;
        }
    }
}

}  // namespace
