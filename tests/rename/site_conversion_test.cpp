// A site's new key across every keyed file of the data file: inside one
// municipality, across municipalities (the rows move first), the refusals, and which
// files a conversion opens.

#include "rename_fixture.h"

#include "data/schema_version.h"
#include "rename/boundary_pair_carry.h"
#include "webmap/web_map_records.h"

namespace site_conversion_test {

namespace {

using namespace renamefixture;
using renaming::Kind;

const QString kMain = QStringLiteral("主テーブル");

class SiteConversionTest : public RenameTest {
protected:
    // Site A-1-2 of 中央区 (101) with rows in every keyed file, and a site of 港区 (103)
    // whose neighbour pair and study point name A-1-2 as their partner.
    void SetUp() override
    {
        RenameTest::SetUp();
        oldKey = Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 2);
        partner = Key(103, QStringLiteral("港区"), QStringLiteral("P"), 0, 0);
        addSite(oldKey, QStringLiteral("旧"));
        addSite(Key(101, QStringLiteral("中央区"), QStringLiteral("Z"), 0, 0));
        addRow(101, Kind::MemoPrices, kMain, oldKey, {{QStringLiteral("今回標準価格A"), vb::Variant(1000.0)}});
        for (double row : {1.0, 2.0, 5.0, 21.0})
            addRow(101, Kind::StudyPoints, kMain, oldKey, {{QStringLiteral("行番号"), vb::Variant(row)}});
        addRow(101, Kind::ItemContents, kMain, oldKey);
        addRowTo(file(101, Kind::ItemContents), QStringLiteral("サブテーブル１"),
                 Key(101, QStringLiteral("中央区"), {}, 0, 0), {{QStringLiteral("SS番号"), vb::Variant(1.0)}});
        addRow(101, Kind::CorrectionRates, kMain, oldKey, {{QStringLiteral("価格A"), vb::Variant(7.0)}});
        addRow(101, Kind::SiteGroups, kMain, oldKey);
        jet::DatabasePtr slot;
        kelst::CreateOpt1Database(1, side("kl_opt1.MDB"), slot, QStringLiteral("kl_opt1.MDB"));
        kelst::CreateOpt2Database(1, side("kl_opt2.MDB"), slot, QStringLiteral("kl_opt2.MDB"));
        kelst::CreateOpt3Database(1, side("kl_opt3.MDB"), slot, QStringLiteral("kl_opt3.MDB"));
        kelst::CreatePrefectureDatabase(1, prefectureFile(), slot, QStringLiteral("kl_東京都.MDB"));
        slot.reset();
        addRowTo(side("kl_opt1.MDB"), kMain, oldKey, {{QStringLiteral("行番号"), vb::Variant(1.0)}});
        addRowTo(side("kl_opt1.MDB"), kMain, partner, partnerColumns());
        addRowTo(side("kl_opt2.MDB"), kMain, oldKey);
        addRowTo(side("kl_opt3.MDB"), kMain, oldKey);
        addRowTo(prefectureFile(), kMain, oldKey);
        addSite(partner);
        addRow(103, Kind::StudyPoints, kMain, partner, partnerColumns());
    }

    Values partnerColumns() const
    {
        return {{QStringLiteral("行番号"), vb::Variant(1.0)},
                {QStringLiteral("行市区町村№"), vb::Variant(101.0)},
                {QStringLiteral("行市区町村"), vb::Variant(QStringLiteral("中央区"))},
                {QStringLiteral("行宅地番号"), vb::Variant(QStringLiteral("A"))},
                {QStringLiteral("行宅地番号１"), vb::Variant(1.0)},
                {QStringLiteral("行宅地番号２"), vb::Variant(2.0)}};
    }

    static QString text(const kelst::SiteKey& k)
    {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(k.MunicipalityNo)
            .arg(k.Municipality, k.SiteNumber)
            .arg(k.SiteNumber1)
            .arg(k.SiteNumber2);
    }

    renaming::SiteAttributes attributesOf(const kelst::SiteKey& k)
    {
        renaming::SiteAttributes a;
        a.municipalityNo = k.MunicipalityNo;
        a.municipality = k.Municipality;
        a.shortName = QStringLiteral("新");
        a.serialNumber = 9;
        a.use = QStringLiteral("住宅");
        return a;
    }

    kelst::SiteKey oldKey;
    kelst::SiteKey partner;
};

TEST_F(SiteConversionTest, InsideTheMunicipalityTheKeyReachesEveryFileOfTheSetAndNoOther)
{
    const kelst::SiteKey newKey = Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 3, 0);
    // A memo price left behind under the new key, with no site record of it.
    addRow(101, Kind::MemoPrices, kMain, newKey, {{QStringLiteral("今回標準価格A"), vb::Variant(5.0)}});
    // The same key in another municipality's files stays as it is.
    addRow(102, Kind::MemoPrices, kMain, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 2));

    const renaming::SiteResult r = renaming::ConvertSite(data(), oldKey, newKey, attributesOf(newKey));
    ASSERT_EQ(r.outcome, renaming::SiteOutcome::Converted);
    EXPECT_EQ(r.refused, 0);

    const QString n = text(newKey);
    const QString z = QStringLiteral("101|中央区|Z|0|0");
    EXPECT_EQ(mainRows(101, Kind::SiteRecords,
                       {QStringLiteral("略称"), QStringLiteral("整理番号"), QStringLiteral("用途区分")}),
              (QStringList{n + QStringLiteral("|新|9|住宅"), z + QStringLiteral("||0|")}));
    EXPECT_EQ(rows(file(101, Kind::SiteRecords), QStringLiteral("サブテーブル")), (QStringList{n, z}));
    // The orphan went first; the site's own price took the key.
    EXPECT_EQ(mainRows(101, Kind::MemoPrices, {QStringLiteral("今回標準価格A")}),
              QStringList{n + QStringLiteral("|1000")});
    EXPECT_EQ(mainRows(101, Kind::StudyPoints, {QStringLiteral("行番号")}),
              (QStringList{n + QStringLiteral("|1"), n + QStringLiteral("|2"), n + QStringLiteral("|21"),
                           n + QStringLiteral("|5")}));
    EXPECT_EQ(mainRows(101, Kind::ItemContents), QStringList{n});
    EXPECT_EQ(rows(file(101, Kind::ItemContents), QStringLiteral("サブテーブル１")),
              QStringList{QStringLiteral("101|中央区")});
    EXPECT_EQ(mainRows(101, Kind::CorrectionRates), QStringList{n});
    EXPECT_EQ(mainRows(101, Kind::SiteGroups), QStringList{n});
    EXPECT_EQ(rows(side("kl_opt3.MDB"), kMain), QStringList{n});
    EXPECT_EQ(rows(prefectureFile(), kMain), QStringList{n});
    // The pair's own row takes the key; the partner columns of 港区's rows keep the old one.
    const QStringList partnerCols{QStringLiteral("行市区町村№"), QStringLiteral("行宅地番号"),
                                  QStringLiteral("行宅地番号１"), QStringLiteral("行宅地番号２")};
    EXPECT_EQ(rows(side("kl_opt1.MDB"), kMain, partnerCols),
              (QStringList{QStringLiteral("101|中央区|B|3|0||||"), QStringLiteral("103|港区|P|0|0|101|A|1|2")}));
    EXPECT_EQ(mainRows(103, Kind::StudyPoints, partnerCols), QStringList{QStringLiteral("103|港区|P|0|0|101|A|1|2")});
    // Not in the set.
    EXPECT_EQ(rows(side("kl_opt2.MDB"), kMain), QStringList{QStringLiteral("101|中央区")});
    EXPECT_EQ(mainRows(102, Kind::MemoPrices), QStringList{text(oldKey)});
}

TEST_F(SiteConversionTest, AcrossMunicipalitiesTheRowsMoveIntoNewFilesAndTakeTheKeyThere)
{
    const kelst::SiteKey newKey = Key(205, QStringLiteral("北区"), QStringLiteral("A"), 1, 2);
    const renaming::SiteResult r = renaming::ConvertSite(data(), oldKey, newKey, attributesOf(newKey));
    ASSERT_EQ(r.outcome, renaming::SiteOutcome::Converted);
    const QString n = text(newKey);
    // Every kind the old municipality has is made for the new one, stamped.
    for (Kind kind : renaming::kMoveOrder) {
        EXPECT_TRUE(QFileInfo::exists(file(205, kind))) << renaming::FileName(205, kind).toStdString();
        EXPECT_EQ(stamps::ReadDatabaseVersion(folder(), renaming::FileName(205, kind)), stamps::ProgramSchemaStamp());
    }
    EXPECT_EQ(mainRows(205, Kind::SiteRecords, {QStringLiteral("略称")}), QStringList{n + QStringLiteral("|新")});
    EXPECT_EQ(rows(file(205, Kind::SiteRecords), QStringLiteral("サブテーブル")), QStringList{n});
    EXPECT_EQ(mainRows(205, Kind::MemoPrices, {QStringLiteral("今回標準価格A")}),
              QStringList{n + QStringLiteral("|1000")});
    // Study rows 1, 2 and 5 move; 21 stays behind.
    EXPECT_EQ(mainRows(205, Kind::StudyPoints, {QStringLiteral("行番号")}),
              (QStringList{n + QStringLiteral("|1"), n + QStringLiteral("|2"), n + QStringLiteral("|5")}));
    EXPECT_EQ(mainRows(101, Kind::StudyPoints, {QStringLiteral("行番号")}),
              QStringList{text(oldKey) + QStringLiteral("|21")});
    EXPECT_EQ(mainRows(205, Kind::CorrectionRates, {QStringLiteral("価格A")}), QStringList{n + QStringLiteral("|7")});
    // The item contents' municipality table stays with 中央区.
    EXPECT_EQ(rows(file(205, Kind::ItemContents), QStringLiteral("サブテーブル１")), QStringList{});
    EXPECT_EQ(rows(file(101, Kind::ItemContents), QStringLiteral("サブテーブル１")),
              QStringList{QStringLiteral("101|中央区")});
    // The old municipality's files no longer hold the site.
    EXPECT_EQ(mainRows(101, Kind::SiteRecords), QStringList{QStringLiteral("101|中央区|Z|0|0")});
    for (Kind kind : {Kind::MemoPrices, Kind::ItemContents, Kind::CorrectionRates, Kind::SiteGroups})
        EXPECT_EQ(mainRows(101, kind), QStringList{}) << renaming::FileName(101, kind).toStdString();
    EXPECT_EQ(rows(side("kl_opt3.MDB"), kMain), QStringList{n});
    EXPECT_EQ(rows(prefectureFile(), kMain), QStringList{n});
}

TEST_F(SiteConversionTest, AMoveStoppedBetweenSaveAndDeleteLosesNoRow)
{
    const kelst::SiteKey newKey = Key(205, QStringLiteral("北区"), QStringLiteral("A"), 1, 2);
    int calls = 0;
    const renaming::SiteResult r = renaming::ConvertSite(data(), oldKey, newKey, attributesOf(newKey), [&] {
        if (++calls == 2) throw vb::Error(3045, QStringLiteral("simulated"));
    });
    EXPECT_EQ(r.outcome, renaming::SiteOutcome::Failed);
    EXPECT_EQ(ui::script::prompts().size(), 1u);  // the fatal-error box
    // The site records moved; the memo price stands in both files, still under the old key.
    EXPECT_EQ(mainRows(205, Kind::SiteRecords), QStringList{text(oldKey)});
    EXPECT_EQ(mainRows(101, Kind::MemoPrices, {QStringLiteral("今回標準価格A")}),
              QStringList{text(oldKey) + QStringLiteral("|1000")});
    EXPECT_EQ(mainRows(205, Kind::MemoPrices, {QStringLiteral("今回標準価格A")}),
              QStringList{text(oldKey) + QStringLiteral("|1000")});
    EXPECT_EQ(mainRows(101, Kind::CorrectionRates).size(), 1);
}

TEST_F(SiteConversionTest, ARowTheFileRefusesKeepsItsOldKeyAndIsCounted)
{
    // The prefecture file holds the new site number under another municipality and
    // allows each site number once.
    auto pref = jet::OpenDatabase(prefectureFile());
    pref->AppendIndex(kMain, jet::Index{QStringLiteral("IDX9"), false, true, {QStringLiteral("標準宅地番号")}});
    pref->Close();
    pref.reset();
    addRowTo(prefectureFile(), kMain, Key(999, QStringLiteral("他"), QStringLiteral("C"), 0, 0));
    const kelst::SiteKey newKey = Key(101, QStringLiteral("中央区"), QStringLiteral("C"), 0, 0);
    const renaming::SiteResult r = renaming::ConvertSite(data(), oldKey, newKey, attributesOf(newKey));
    ASSERT_EQ(r.outcome, renaming::SiteOutcome::Converted);
    EXPECT_EQ(r.refused, 1);
    EXPECT_EQ(rows(prefectureFile(), kMain), (QStringList{text(oldKey), QStringLiteral("999|他|C|0|0")}));
    EXPECT_EQ(mainRows(101, Kind::MemoPrices), QStringList{text(newKey)});
}

// The boundary pairs follow the site's new key, inside its municipality and across
// (side A then goes after the new municipality's pairs), where the site is the pair's
// own and where it is the partner, also under a name the pair stored before (the
// boundary list finds a site by number and site number); a pair naming another site of
// the same number stays.
TEST_F(SiteConversionTest, TheBoundaryPairsNamingTheSiteTakeItsNewKeyOnBothSides)
{
    const kelst::SiteKey z = Key(101, QStringLiteral("中央区"), QStringLiteral("Z"), 0, 0);
    const struct Case {
        const char* what;
        kelst::SiteKey newKey;
        QStringList pairs;  // after the conversion
    } cases[] = {
        {"inside",
         Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 3, 0),
         {QStringLiteral("101/1: 101|中央区|B|3|0 = 103|港区|P|0|0"),
          QStringLiteral("101/2: 101|中央区|Z|0|0 = 103|港区|P|0|0"),
          QStringLiteral("103/1: 103|港区|P|0|0 = 101|中央区|B|3|0"),
          QStringLiteral("104/1: 104|他区|R|0|0 = 101|中央区|A|1|3"), QStringLiteral("205/1: 205|北区|Q|0|0 = ||||")}},
        {"across",
         Key(205, QStringLiteral("北区"), QStringLiteral("A"), 1, 2),
         {QStringLiteral("101/2: 101|中央区|Z|0|0 = 103|港区|P|0|0"),
          QStringLiteral("103/1: 103|港区|P|0|0 = 205|北区|A|1|2"),
          QStringLiteral("104/1: 104|他区|R|0|0 = 101|中央区|A|1|3"), QStringLiteral("205/1: 205|北区|Q|0|0 = ||||"),
          QStringLiteral("205/2: 205|北区|A|1|2 = 103|港区|P|0|0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jet::RemoveDatabaseFile(pairsFile());
        addPairs({{1, oldKey, partner},
                  {2, z, partner},
                  {1, partner, Key(101, QStringLiteral("旧中央区"), QStringLiteral("A"), 1, 2)},
                  {1, Key(104, QStringLiteral("他区"), QStringLiteral("R"), 0, 0),
                   Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 3)},
                  {1, Key(205, QStringLiteral("北区"), QStringLiteral("Q"), 0, 0), std::nullopt}});
        const renaming::SiteResult r = renaming::ConvertSite(data(), oldKey, c.newKey, attributesOf(c.newKey));
        ASSERT_EQ(r.outcome, renaming::SiteOutcome::Converted);
        EXPECT_FALSE(r.pairsFailed);
        EXPECT_EQ(pairRows(), c.pairs);
        // Nothing names the converted site's old key; what names a site that is not
        // there was so before (A-1-3 never was, Q has no site record).
        EXPECT_EQ(renaming::PairsNamingGoneSites(data(), {101, 103, 104, 205}),
                  (QStringList{QStringLiteral("他区 R0－0／中央区 A1－3"), QStringLiteral("北区 Q0－0／ 0－0")}));
        // Back again for the next case.
        const renaming::SiteResult back = renaming::ConvertSite(data(), c.newKey, oldKey, attributesOf(oldKey));
        ASSERT_EQ(back.outcome, renaming::SiteOutcome::Converted);
    }
}

// The rows under a pair that continue it (site A empty) stand for its site. When the
// site moves into another municipality they go with it, in their order, and name it
// themselves: none stays behind to continue another site, and the lines the upload
// sends name the site each row was stored under. Inside its municipality they stay as
// stored, continuing the pair that now names the new key.
TEST_F(SiteConversionTest, RowsContinuingAMovedPairGoWithItAndNameItsSite)
{
    const kelst::SiteKey z = Key(101, QStringLiteral("中央区"), QStringLiteral("Z"), 0, 0);
    const kelst::SiteKey continued = Key(101, QStringLiteral("中央区"), QString(), 0, 0);
    const kelst::SiteKey q = Key(103, QStringLiteral("港区"), QStringLiteral("Q"), 0, 0);
    const kelst::SiteKey r = Key(103, QStringLiteral("港区"), QStringLiteral("R"), 0, 0);
    const struct Case {
        const char* what;
        kelst::SiteKey newKey;
        QStringList pairs;  // after the conversion
        QStringList lines;  // the upload's lines of 中央区
    } cases[] = {
        {"across",
         Key(205, QStringLiteral("北区"), QStringLiteral("A"), 1, 2),
         {QStringLiteral("101/1: 101|中央区|Z|0|0 = 103|港区|P|0|0"),
          QStringLiteral("101/5: 101|中央区|Z|0|0 = 103|港区|Q|0|0"),
          QStringLiteral("101/6: 101|中央区||0|0 = 103|港区|R|0|0"), QStringLiteral("205/1: 205|北区|Q|0|0 = ||||"),
          QStringLiteral("205/2: 205|北区|A|1|2 = 103|港区|P|0|0"),
          QStringLiteral("205/3: 205|北区|A|1|2 = 103|港区|Q|0|0"),
          QStringLiteral("205/4: 205|北区|A|1|2 = 103|港区|R|0|0")},
         {QStringLiteral("\"13\",\"101\",\"Z\",\"13\",\"103\",\"P\"\r\n"),
          QStringLiteral("\"13\",\"101\",\"Z\",\"13\",\"103\",\"Q\"\r\n"),
          QStringLiteral("\"13\",\"101\",\"Z\",\"13\",\"103\",\"R\"\r\n")}},
        {"inside",
         Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 3, 0),
         {QStringLiteral("101/1: 101|中央区|Z|0|0 = 103|港区|P|0|0"),
          QStringLiteral("101/2: 101|中央区|B|3|0 = 103|港区|P|0|0"),
          QStringLiteral("101/3: 101|中央区||0|0 = 103|港区|Q|0|0"),
          QStringLiteral("101/4: 101|中央区||0|0 = 103|港区|R|0|0"),
          QStringLiteral("101/5: 101|中央区|Z|0|0 = 103|港区|Q|0|0"),
          QStringLiteral("101/6: 101|中央区||0|0 = 103|港区|R|0|0"), QStringLiteral("205/1: 205|北区|Q|0|0 = ||||")},
         {QStringLiteral("\"13\",\"101\",\"Z\",\"13\",\"103\",\"P\"\r\n"),
          QStringLiteral("\"13\",\"101\",\"B 3\",\"13\",\"103\",\"P\"\r\n"),
          QStringLiteral("\"13\",\"101\",\"B 3\",\"13\",\"103\",\"Q\"\r\n"),
          QStringLiteral("\"13\",\"101\",\"B 3\",\"13\",\"103\",\"R\"\r\n"),
          QStringLiteral("\"13\",\"101\",\"Z\",\"13\",\"103\",\"Q\"\r\n"),
          QStringLiteral("\"13\",\"101\",\"Z\",\"13\",\"103\",\"R\"\r\n")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jet::RemoveDatabaseFile(pairsFile());
        addPairs({{1, z, partner},
                  {2, oldKey, partner},
                  {3, continued, q},
                  {4, continued, r},
                  {5, z, q},
                  {6, continued, r},
                  {1, Key(205, QStringLiteral("北区"), QStringLiteral("Q"), 0, 0), std::nullopt}});
        ASSERT_EQ(renaming::ConvertSite(data(), oldKey, c.newKey, attributesOf(c.newKey)).outcome,
                  renaming::SiteOutcome::Converted);
        EXPECT_EQ(pairRows(), c.pairs);
        {
            auto db = jet::OpenDatabase(pairsFile());
            EXPECT_EQ(webmap::NeighbourPairLines(*db, 13, 101, std::nullopt), c.lines);
        }
        ASSERT_EQ(renaming::ConvertSite(data(), c.newKey, oldKey, attributesOf(oldKey)).outcome,
                  renaming::SiteOutcome::Converted);
    }
}

// A pair file the carry cannot write stops nothing: the site has its new key, the
// pairs keep naming the old one, and they are named as naming a site that is gone,
// the row continuing the converted site's pair (site A empty) with them.
TEST_F(SiteConversionTest, PairsThatCannotBeCarriedAreNamedAsNamingAGoneSite)
{
    addPairs({{1, oldKey, partner},
              {2, Key(101, QStringLiteral("中央区"), QString(), 0, 0),
               Key(103, QStringLiteral("港区"), QStringLiteral("Q"), 0, 0)},
              {1, partner, oldKey},
              {2, partner, Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 3, 0)}});
    // The file allows each partner once: side B of 港区's row 1 cannot take the key
    // row 2 already holds, and the whole carry is undone.
    auto db = jet::OpenDatabase(pairsFile());
    db->AppendIndex(kMain, jet::Index{QStringLiteral("IDX9"),
                                      false,
                                      true,
                                      {QStringLiteral("市町村№B"), QStringLiteral("標準宅地番号B"),
                                       QStringLiteral("標準宅地番号1B"), QStringLiteral("標準宅地番号2B")}});
    db->Close();
    db.reset();
    const QStringList before = pairRows();
    const kelst::SiteKey newKey = Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 3, 0);
    const renaming::SiteResult r = renaming::ConvertSite(data(), oldKey, newKey, attributesOf(newKey));
    EXPECT_EQ(r.outcome, renaming::SiteOutcome::Converted);
    EXPECT_TRUE(r.pairsFailed);
    EXPECT_EQ(ui::script::prompts().size(), 1u);  // the fatal-error box
    EXPECT_EQ(mainRows(101, Kind::SiteRecords), (QStringList{text(newKey), QStringLiteral("101|中央区|Z|0|0")}));
    EXPECT_EQ(pairRows(), before);
    EXPECT_EQ(renaming::PairsNamingGoneSites(data(), {101}),
              (QStringList{QStringLiteral("中央区 A1－2／港区 P0－0"), QStringLiteral("中央区 A1－2／港区 Q0－0"),
                           QStringLiteral("港区 P0－0／中央区 A1－2")}));
    EXPECT_EQ(renaming::GonePairsText(renaming::PairsNamingGoneSites(data(), {101})),
              QStringLiteral("次の市町村境界の組は、存在しない標準宅地を指しています。\r\n"
                             "中央区 A1－2／港区 P0－0\r\n中央区 A1－2／港区 Q0－0\r\n港区 P0－0／中央区 A1－2"));
}

// A pair names the site its row stands for: a row continuing the row above (site A
// empty) that row's site, and a row continuing none no site at all. Those naming a site
// the site file does not hold, or none, are named; a row continuing a site that is
// there is not.
TEST_F(SiteConversionTest, PairsNamingGoneSitesReadEachRowAsTheSiteItStandsFor)
{
    const kelst::SiteKey continued = Key(101, QStringLiteral("中央区"), QString(), 0, 0);
    const kelst::SiteKey gone = Key(101, QStringLiteral("中央区"), QStringLiteral("G"), 0, 0);
    const kelst::SiteKey q = Key(103, QStringLiteral("港区"), QStringLiteral("Q"), 0, 0);
    const kelst::SiteKey r = Key(103, QStringLiteral("港区"), QStringLiteral("R"), 0, 0);
    addPairs({{1, continued, q},  // continues none
              {2, Key(101, QStringLiteral("中央区"), QStringLiteral("Z"), 0, 0), partner},
              {3, continued, q},  // continues Z, which is there
              {4, gone, partner},
              {5, continued, r}});  // continues G, which is not
    EXPECT_EQ(renaming::PairsNamingGoneSites(data(), {101}),
              (QStringList{QStringLiteral("中央区 0－0／港区 Q0－0"), QStringLiteral("中央区 G0－0／港区 P0－0"),
                           QStringLiteral("中央区 G0－0／港区 R0－0")}));
    // Read for 港区, whose file holds P alone: the partners Q and R are gone, each pair
    // named by the site its row stands for.
    EXPECT_EQ(renaming::PairsNamingGoneSites(data(), {103}),
              (QStringList{QStringLiteral("中央区 0－0／港区 Q0－0"), QStringLiteral("中央区 Z0－0／港区 Q0－0"),
                           QStringLiteral("中央区 G0－0／港区 R0－0")}));
}

TEST_F(SiteConversionTest, RefusalsAndTheSitesOwnKeyLeaveEveryFileAsItWas)
{
    const QString before = mainRows(101, Kind::SiteRecords).join(u',') + mainRows(101, Kind::MemoPrices).join(u',');
    // New key equal to the old one: the site's own key, no collision; with the same
    // attributes nothing changes.
    EXPECT_EQ(renaming::ConvertSite(data(), oldKey, oldKey, attributesOf(oldKey)).outcome,
              renaming::SiteOutcome::Converted);
    // The new key is another stored site.
    EXPECT_EQ(renaming::ConvertSite(data(), oldKey, Key(101, QStringLiteral("中央区"), QStringLiteral("Z"), 0, 0),
                                    attributesOf(oldKey))
                  .outcome,
              renaming::SiteOutcome::NewKeyExists);
    EXPECT_EQ(renaming::ConvertSite(data(), Key(101, QStringLiteral("中央区"), QStringLiteral("Q"), 0, 0),
                                    Key(101, QStringLiteral("中央区"), QStringLiteral("R"), 0, 0), attributesOf(oldKey))
                  .outcome,
              renaming::SiteOutcome::OldKeyMissing);
    EXPECT_EQ(renaming::ConvertSite(data(), Key(777, QStringLiteral("無"), QStringLiteral("Q"), 0, 0),
                                    Key(101, QStringLiteral("中央区"), QStringLiteral("R"), 0, 0), attributesOf(oldKey))
                  .outcome,
              renaming::SiteOutcome::OldFileMissing);
    EXPECT_EQ(mainRows(101, Kind::SiteRecords).join(u',') + mainRows(101, Kind::MemoPrices).join(u','), before);
}

TEST_F(SiteConversionTest, QuotesInNamesAndNumbersAreValuesNotSql)
{
    const kelst::SiteKey quoted = Key(101, QStringLiteral("中央'区"), QStringLiteral("A'1"), 4, 0);
    addSite(quoted);
    addRow(101, Kind::MemoPrices, kMain, quoted);
    const kelst::SiteKey newKey = Key(101, QStringLiteral("中央'区"), QStringLiteral("B'') OR ('1'='1"), 4, 0);
    const renaming::SiteResult r = renaming::ConvertSite(data(), quoted, newKey, attributesOf(newKey));
    ASSERT_EQ(r.outcome, renaming::SiteOutcome::Converted);
    EXPECT_TRUE(mainRows(101, Kind::MemoPrices).contains(text(newKey)));
    EXPECT_TRUE(mainRows(101, Kind::MemoPrices).contains(text(oldKey)));
    EXPECT_EQ(mainRows(101, Kind::SiteRecords).size(), 3);
}

// With 100 municipalities' files in the folder, one conversion opens only its own
// set's files.
TEST_F(SiteConversionTest, OnlyTheFilesOfTheConversionSetAreOpened)
{
    renaming::CreateFile(data(), file(300, Kind::SiteRecords), Kind::SiteRecords);
    for (int n = 301; n < 400; ++n) ASSERT_TRUE(QFile::copy(file(300, Kind::SiteRecords), file(n, Kind::SiteRecords)));
    QStringList opened;
    jet::SetOpenObserver([&](const QString& p) { opened << QFileInfo(p).fileName().toUpper(); });
    const kelst::SiteKey newKey = Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 3, 0);
    ASSERT_EQ(renaming::ConvertSite(data(), oldKey, newKey, attributesOf(newKey)).outcome,
              renaming::SiteOutcome::Converted);
    jet::SetOpenObserver({});
    const QStringList set = renaming::ConversionSet(data(), 101);
    EXPECT_EQ(set.size(), 9);
    for (const QString& name : opened) EXPECT_TRUE(set.contains(name)) << name.toStdString();
    // Each file of the set present in the folder is opened for the key.
    for (const QString& name : set) EXPECT_TRUE(opened.contains(name)) << name.toStdString();
}

// The name a municipality's rows are stored under, as the conversion reads it back:
// the most frequent one, half-width blanks around it trimmed and nothing else (a
// full-width blank or a tab is part of the stored name).
TEST_F(SiteConversionTest, AStoredMunicipalityNameLosesOnlyHalfWidthBlanks)
{
    const struct Case {
        double number;
        const char16_t* stored;
        const char16_t* read;
    } cases[] = {
        {201, u"  北区  ", u"北区"},
        {202, u"南区\u3000", u"南区\u3000"},
        {203, u"\u3000東区", u"\u3000東区"},
        {204, u"西区\t", u"西区\t"},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf16(c.stored);
        for (int i = 0; i < 2; ++i) addSite(Key(c.number, stored, QStringLiteral("S%1").arg(i), i, 0));
        addSite(Key(c.number, QStringLiteral("別名"), QStringLiteral("T"), 0, 0));
        EXPECT_EQ(renaming::StoredMunicipalityName(data(), c.number), QString::fromUtf16(c.read))
            << QString(stored).toStdString();
    }
}

}  // namespace

}  // namespace site_conversion_test
