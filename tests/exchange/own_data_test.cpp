// "担当データのみ": which stored sites are the user's. A site under the user's appraiser
// number whose name the master has since replaced (or that the user's settings spell
// otherwise) is the user's when the appraiser master holds the number; without the
// master's word on the number the name must agree as well. The rule is one
// (exchange::IsOwnAppraiser), asked by every reader, writer and counter of the exchange.

#include "exchange/exchange_rows.h"
#include "exchange/kl_fd_2027.h"
#include "exchange/site_exchange.h"

#include "../masters/master_fixtures.h"
#include "exchange_fixture.h"

#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace own_data_test {

using namespace exchangetest;

namespace {

struct OwnCase {
    const char* what;
    double storedNumber;
    const char16_t* storedName;
    double ownNumber;
    const char16_t* ownName;
    const char16_t* masterName;  // the master's name of ownNumber; u"" the master lacks it
    bool own;                    // as the stored row is read (IsOwnSite)
    bool ownQueried;             // as the own-data query compares texts (IsOwnSiteQueried)
};

const OwnCase kCases[] = {
    {"same number and name", 42, u"山田", 42, u"山田", u"山田", true, true},
    {"same name, trailing blanks stored", 42, u"山田  ", 42, u"山田", u"", true, false},
    {"name the master has since replaced", 42, u"山田　旧姓", 42, u"山田　花子", u"山田　花子", true, true},
    {"stored under the master's new name, settings keep the old one", 42, u"山田　花子", 42, u"山田　旧姓",
     u"山田　花子", true, true},
    {"neither the stored nor the master's name is the settings' name", 42, u"山田　旧姓", 42, u"やまだ", u"山田　花子",
     true, true},
    {"another number, same name", 7, u"山田", 42, u"山田", u"山田", false, false},
    {"another number, master holds the own number", 7, u"鈴木", 42, u"山田", u"山田", false, false},
    {"no master word on the number: another name", 42, u"ＹＡＭＡＤＡ", 42, u"山田", u"", false, false},
    {"no master word: the name in other letter case", 42, u"o'hara", 42, u"O'Hara", u"", false, true},
    {"no number chosen: a site without one and the same name", 0, u"山田", 0, u"山田", u"", true, true},
    {"no number chosen: a site with a number", 42, u"山田", 0, u"山田", u"山田", false, false},
};

TEST(OwnDataRuleTest, ASiteUnderTheUsersNumberIsTheUsersWhenTheMasterHoldsTheNumber)
{
    for (const OwnCase& c : kCases) {
        SCOPED_TRACE(c.what);
        exchange::Choices choices;
        choices.ownDataOnly = true;
        choices.appraiserNumber = c.ownNumber;
        choices.appraiserName = QString::fromUtf16(c.ownName);
        choices.appraiserMasterName = QString::fromUtf16(c.masterName);
        const vb::Variant number(c.storedNumber);
        const vb::Variant name(QString::fromUtf16(c.storedName));
        EXPECT_EQ(exchange::IsOwnSite(number, name, choices), c.own);
        EXPECT_EQ(exchange::IsOwnSiteQueried(number, name, choices), c.ownQueried);
        EXPECT_EQ(exchange::IsOwnAppraiser(c.storedNumber, QString::fromUtf16(c.storedName), choices), c.own);
    }
    // A row without a number or a name is no one's.
    exchange::Choices choices;
    choices.appraiserNumber = 42;
    choices.appraiserName = QStringLiteral("山田");
    choices.appraiserMasterName = QStringLiteral("山田");
    EXPECT_FALSE(exchange::IsOwnSite(vb::Variant(vb::NullValue{}), vb::Variant(QStringLiteral("山田")), choices));
    EXPECT_FALSE(
        exchange::IsOwnSiteQueried(vb::Variant(vb::NullValue{}), vb::Variant(QStringLiteral("山田")), choices));
}

class OwnDataWindowTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        writeTitle();  // appraiser 42 山田
    }
    // Three sites of テスト市: two under 42 with the name the master gave before and the
    // one the settings hold, one under another appraiser.
    void storeSites()
    {
        auto site = [](double n1, double appraiser, const char16_t* name) {
            Site s;
            s.n1 = n1;
            s.main = {{QStringLiteral("担当鑑定士№"), vb::Variant(appraiser)},
                      {QStringLiteral("担当鑑定士"), vb::Variant(QString::fromUtf16(name))}};
            return s;
        };
        addSites(siteDb(), {site(1, 42, u"山田　旧姓"), site(2, 42, u"山田"), site(3, 7, u"鈴木")});
    }
    long written(const exchange::Choices& c)
    {
        QDir().mkpath(path(QStringLiteral("work")));
        RecordingView view;
        ui::script::reset();
        const auto r = exchange::WriteSiteRecordFile(siteDb(), path(QStringLiteral("work/012_h.txt")), 12,
                                                     QStringLiteral("テスト市"), c, view);
        return r.outcome == exchange::Outcome::Done ? r.written : -1;
    }
};

// The window reads the appraiser master for the number it sends: with the master holding
// 42 (renamed since), both sites under 42 are sent; without it only the one stored with
// the settings' name, and with no site of that name the box says so.
TEST_F(OwnDataWindowTest, TheWindowsChoiceSendsTheSitesStoredUnderTheUsersNumber)
{
    storeSites();
    const QString master = kelst::State().CodeFolder + QStringLiteral("/code_413.MDB");
    for (const bool withMaster : {true, false}) {
        SCOPED_TRACE(withMaster ? "master holds 42" : "no master");
        QFile::remove(master);
        if (withMaster)
            masterfixtures::MakeCodeMaster(master, 4,
                                           {{1, 42, QStringLiteral("山田　花子")}, {2, 7, QStringLiteral("鈴木")}});
        kl_fd_2027 w;
        w.Disp();
        ASSERT_EQ(w.ImNumber1[1]->value(), 42);
        exchange::Choices c = w.Choices();
        c.ownDataOnly = true;
        c.kinds = {};
        c.kinds[0] = true;
        EXPECT_EQ(c.appraiserMasterName, withMaster ? QStringLiteral("山田　花子") : QString());
        EXPECT_EQ(written(c), withMaster ? 2 : 1);
        c.appraiserName = QStringLiteral("やまだ");
        EXPECT_EQ(written(c), withMaster ? 2 : -1);
        if (!withMaster) {
            EXPECT_EQ(ui::script::prompts(),
                      std::vector<QString>{
                          QStringLiteral("テスト市 の標準宅地調書でやまだ 鑑定士のデータは有りませんでした。")});
        }
    }
}

}  // namespace

}  // namespace own_data_test
