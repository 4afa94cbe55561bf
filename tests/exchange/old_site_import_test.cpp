// The site-record file of the previous layout read on its own: the listing of
// every edition, and the import of marked sites with the overwrite answers.

#include "exchange/old_site_import.h"
#include "exchange_fixture.h"

namespace old_site_import_test {

using namespace exchangetest;
using exchange::old_layout::Edition;

namespace {

// The tests write a small site file of a chosen edition, then list it or import it into a site
// database and read the stored rows back. writeFile takes the record width and the tag from the
// program, so the files follow its idea of each edition. The header count is separate from the
// records, which lets a test promise more or fewer than there are. An import needs the file
// written first, plus the existing sites where overwriting is tested.
class OldSiteImportTest : public ExchangeTest {
protected:
    QString file() const { return path(QStringLiteral("in/012_h.txt")); }

    // A file of the edition with one record per site (name, n1), 略称 and 緯度 set.
    void writeFile(Edition edition, const std::vector<std::pair<QString, int>>& sites, long count = -1,
                   const QString& shortName = QStringLiteral("新"))
    {
        QDir().mkpath(path(QStringLiteral("in")));
        const int width = exchange::old_layout::SiteWidth(edition);
        QStringList lines;
        // A negative count stands for the real number of records. Any other value is written as
        // given, even when it disagrees with the records.
        const QString n = QString::number(count < 0 ? static_cast<long>(sites.size()) : count);
        lines << (edition == Edition::Untagged
                      ? n
                      : u'"' + exchange::old_layout::EditionTag(edition) + QStringLiteral("\",") + n);
        for (const auto& [site, n1] : sites) {
            // The values are addressed by layout position counted from 1, so v[16] is the address.
            auto v = keyValues(site, n1, 0, width);
            v[7] = shortName;
            v[14] = QStringLiteral("鑑定士");
            v[16] = QStringLiteral("本町1,2\r\n番地");
            v[36] = QStringLiteral("街路");
            // Position 161 lies outside the 139 and 160 value records, so the latitude is set for
            // the widest edition alone.
            if (width >= 161) v[161] = QStringLiteral("35.5");
            lines << recordLine(v, width, u',');
        }
        ASSERT_TRUE(writeText(file(), lines));
    }
};

TEST_F(OldSiteImportTest, ListingReadsEveryEdition)
{
    struct Case {
        Edition edition;
        long count;
        int records;
        long error;
    };
    // The header's count decides how much is read: with 0 the two records are not listed. With 3
    // the reading runs out after two, which are kept, and the listing reports error 62, input past
    // the end of the file.
    for (const Case& c : {Case{Edition::H27, 2, 2, 0}, Case{Edition::Untagged, 2, 2, 0}, Case{Edition::H24, 2, 2, 0},
                          Case{Edition::H27, 0, 0, 0}, Case{Edition::H24, 3, 2, 62}}) {
        SCOPED_TRACE(static_cast<int>(c.edition) * 10 + c.count);
        writeFile(c.edition, {{QStringLiteral("東町"), 1}, {QStringLiteral("西町"), 0}}, c.count);
        const auto listing = exchange::ListOldSiteFile(file());
        EXPECT_EQ(listing.edition, c.edition);
        EXPECT_EQ(listing.count, c.count);
        ASSERT_EQ(static_cast<int>(listing.sites.size()), c.records);
        EXPECT_EQ(listing.error, c.error);
        if (c.records == 2) {
            EXPECT_EQ(listing.sites[0].site, QStringLiteral("東町"));
            EXPECT_EQ(listing.sites[0].n1, 1);
            EXPECT_EQ(listing.sites[0].location, QStringLiteral("本町1,2\r\n番地"));
            EXPECT_EQ(listing.sites[1].site, QStringLiteral("西町"));
            EXPECT_EQ(listing.sites[1].n1, 0);
            EXPECT_EQ(listing.sites[1].appraiser, QStringLiteral("鑑定士"));
        }
    }
    writeFile(Edition::Untagged, {});
    ASSERT_TRUE(writeText(file(), {QStringLiteral("\"X1\",2")}));
    // An unknown tag is thrown, unlike a file that is too short, which the listing reports in its
    // error field.
    EXPECT_THROW(exchange::ListOldSiteFile(file()), vb::Error);
}

// The answers over one existing and two new sites, then two existing ones.
TEST_F(OldSiteImportTest, OverwriteAnswersDecideEachExistingSite)
{
    struct Case {
        std::vector<int> answers;  // what the box answers, in order (-1: closed by its frame)
        int questions;
        long overwritten;
        long skipped;
    };
    // 0 overwrites the site asked about and 1 skips it; 2 and 3 do the same for all that follow
    // without asking again. Closing the box counts as 1. With two existing sites, {1, 0} gives two
    // questions, one skipped and one overwritten.
    for (const Case& c : {Case{{0, 0}, 2, 2, 0}, Case{{1, 0}, 2, 1, 1}, Case{{2}, 1, 2, 0}, Case{{3}, 1, 0, 2},
                          Case{{-1, 0}, 2, 1, 1}}) {
        SCOPED_TRACE(c.answers.front());
        // Each case must start from the same two old rows, without what the case before imported.
        QFile::remove(siteDb());
        Site a;
        a.site = QStringLiteral("東町");
        a.n1 = 1;
        a.main = {{QStringLiteral("略称"), vb::Variant(QStringLiteral("旧"))}};
        Site b = a;
        b.site = QStringLiteral("西町");
        addSites(siteDb(), {a, b});
        // The new site stands between the two existing ones, so an answer given for the first has
        // to hold across it.
        writeFile(Edition::H27,
                  {{QStringLiteral("東町"), 1}, {QStringLiteral("南町"), 2}, {QStringLiteral("西町"), 1}});
        std::size_t asked = 0;
        QStringList messages;
        const auto r = exchange::ImportOldSites(file(), Edition::H27, {true, true, true}, 12, [&](const QString& m) {
            messages << m;
            // A question too many gets the last answer again, and the count of questions below
            // then fails instead of the list access.
            return c.answers.at(std::min(asked++, c.answers.size() - 1));
        });
        EXPECT_EQ(static_cast<int>(asked), c.questions);
        EXPECT_EQ(messages.front(), QStringLiteral("東町1－は既に存在しています。上書きしても良いですか？"));
        // 南町 is new and comes in without a question, even after answer 3 has skipped the existing
        // sites.
        EXPECT_EQ(r.added, 1);
        EXPECT_EQ(r.overwritten, c.overwritten);
        EXPECT_EQ(r.skipped, c.skipped);
        EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), 3);
        EXPECT_EQ(
            row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("南町"), 2, 0)[QStringLiteral("略称")].toText(),
            QStringLiteral("新"));
    }
}

TEST_F(OldSiteImportTest, H24KeepsTheCoordinatesAndOnlyTheLastMarkedRecordComesIn)
{
    Site a;
    a.site = QStringLiteral("西町");
    a.n1 = 1;
    // An H24 record has no positions for these two fields, so the stored 33.25 and 1 must survive
    // the overwriting.
    a.main = {{QStringLiteral("緯度"), vb::Variant(33.25)},
              {QStringLiteral("確定フラグ"), vb::Variant(std::int16_t(1))}};
    addSites(siteDb(), {a});
    writeFile(Edition::H24, {{QStringLiteral("東町"), 1}, {QStringLiteral("南町"), 2}, {QStringLiteral("西町"), 1}});
    // The marks go by record order. The two unmarked records still have to be read past to reach
    // the third.
    const auto r =
        exchange::ImportOldSites(file(), Edition::H24, {false, false, true}, 12, [](const QString&) { return 0; });
    EXPECT_EQ(r.overwritten, 1);
    EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), 1);
    auto m = row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("西町"), 1, 0);
    EXPECT_EQ(m[QStringLiteral("略称")].toText(), QStringLiteral("新"));
    EXPECT_EQ(m[QStringLiteral("所在地番")].toText(), QStringLiteral("本町1,2\r\n番地"));
    EXPECT_EQ(m[QStringLiteral("緯度")].numberValue(), 33.25);
    EXPECT_EQ(m[QStringLiteral("確定フラグ")].numberValue(), 1);
    // The site had no sub row before, so the import has to create one to hold this text.
    EXPECT_EQ(row(siteDb(), QStringLiteral("サブテーブル"), QStringLiteral("西町"), 1, 0)[QStringLiteral("街路その他")]
                  .toText(),
              QStringLiteral("街路"));
}

// A file that ends before the marked rows do: nothing of it is kept.
// Without a site file the import makes none; one there keeps its rows.
TEST_F(OldSiteImportTest, AShortFileChangesNothing)
{
    // The header promises two records and the file holds one.
    writeFile(Edition::Untagged, {{QStringLiteral("東町"), 1}}, 2);
    for (const bool there : {false, true}) {
        SCOPED_TRACE(there ? "site file there" : "no site file");
        QFile::remove(siteDb());
        // The first record is complete and marked, yet the row count must stay at 1: what was read
        // before the failure is not kept.
        if (there) addSites(siteDb(), {Site{}});
        EXPECT_THROW(
            exchange::ImportOldSites(file(), Edition::Untagged, {true, true}, 12, [](const QString&) { return 0; }),
            vb::Error);
        if (there) EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), 1);
        else EXPECT_FALSE(QFileInfo::exists(siteDb()));
    }
}

}  // namespace

}  // namespace old_site_import_test
