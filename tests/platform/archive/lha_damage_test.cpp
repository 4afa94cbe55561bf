// An LHA member whose data runs to another length than its header gives is damaged,
// though its checksum matches what is there. The fixture is made by hand: a stored
// member GOOD.TXT of 5 bytes, then DATA.TXT whose header claims 4,294,967,280 bytes
// but which holds 10, its CRC that of the 10.

#include "platform/archive/archive.h"

#include "test_support.h"

#include <QDir>
#include <QFileInfo>

namespace lha_damage_test {

QString fixture() { return testsupport::fixturesFolder() + QStringLiteral("/archive/size_mismatch.lzh"); }

class LhaDamageTest : public testsupport::PlatformTest {};

TEST_F(LhaDamageTest, ListingShowsWhatTheHeadersClaim)
{
    std::vector<archive::Entry> entries;
    ASSERT_TRUE(archive::list(fixture(), entries).ok);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, QStringLiteral("DATA.TXT"));
    EXPECT_EQ(entries[1].size, 4294967280LL);
}

TEST_F(LhaDamageTest, EveryReadingRefusesTheShortMember)
{
    std::vector<archive::Entry> entries;
    const archive::Result verified = archive::verify(fixture(), entries);
    EXPECT_FALSE(verified.ok);
    EXPECT_TRUE(verified.report.contains(QStringLiteral("DATA.TXT"))) << verified.report.toStdString();
    EXPECT_TRUE(verified.report.contains(QStringLiteral("壊れています"))) << verified.report.toStdString();

    const QString out = path(QStringLiteral("out"));
    const archive::Result extracted = archive::extract(fixture(), out, QString());
    EXPECT_FALSE(extracted.ok);
    EXPECT_TRUE(extracted.report.contains(QStringLiteral("DATA.TXT"))) << extracted.report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/DATA.TXT")));

    // A single member taken out: the file there before stays as it was.
    const QString one = path(QStringLiteral("one.txt"));
    ASSERT_TRUE(testsupport::writeBytes(one, "earlier"));
    EXPECT_FALSE(archive::extractMember(fixture(), QStringLiteral("DATA.TXT"), one, QString()).ok);
    EXPECT_EQ(testsupport::readBytes(one), QByteArray("earlier"));
    // The whole member beside it still comes out.
    EXPECT_TRUE(archive::extractMember(fixture(), QStringLiteral("GOOD.TXT"), one, QString()).ok);
    EXPECT_EQ(testsupport::readBytes(one), QByteArray("hello"));
}

}  // namespace lha_damage_test
