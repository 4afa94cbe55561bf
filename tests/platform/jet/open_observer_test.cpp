// The open observer hears every open asked of the layer, shared connections and
// refused paths included, and nothing once it is taken away.

#include "test_support.h"

#include "platform/jet/jet.h"
#include "platform/jet/open_observer.h"

namespace open_observer_test {

namespace {

class OpenObserver : public testsupport::PlatformTest {
protected:
    void TearDown() override
    {
        jet::SetOpenObserver({});
        PlatformTest::TearDown();
    }
};

TEST_F(OpenObserver, HearsEveryOpenUntilRemoved)
{
    jet::CreateDatabase(path("a.MDB"))->Close();
    QStringList heard;
    jet::SetOpenObserver([&](const QString& p) { heard << p; });
    auto first = jet::OpenDatabase(path("a.MDB"));
    auto shared = jet::OpenDatabase(path("a.MDB"));
    EXPECT_THROW(jet::OpenDatabase(path("missing.MDB")), vb::Error);
    EXPECT_EQ(heard, (QStringList{path("a.MDB"), path("a.MDB"), path("missing.MDB")}));
    jet::SetOpenObserver({});
    auto third = jet::OpenDatabase(path("a.MDB"));
    EXPECT_EQ(heard.size(), 3);
}

}  // namespace

}  // namespace open_observer_test
