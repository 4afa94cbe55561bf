// The heads of the time-correction trend list: a municipality or subcommittee name one
// line of the head does not hold breaks onto the head's further lines before any of it
// is cut.

#include "recording.h"
#include "trend_fixture.h"

#include "data/schema.h"
#include "longest_values.h"
#include "real_lengths.h"
#include "text_fit.h"

#include "common/runtime_state.h"
#include "platform/grid/spread_grid.h"
#include "trend/kl_prn_04.h"

#include <QFile>

#include <gtest/gtest.h>

namespace trend_heads_test {

namespace {

using namespace trendfixture;

class TrendHeadsTest : public TrendTest {
protected:
    void SetUp() override
    {
        TrendTest::SetUp();
        installForms();
        kelst::State().PdfOutputPath = path(QStringLiteral("run.pdf"));
    }

    // The list of one municipality (its number given) with three sites under the
    // subcommittee given; the title file is made anew.
    void print(double number, const QString& municipality, const QString& subcommittee)
    {
        QFile::remove(titleFile());
        makeTitle({{1, number, municipality, 1, subcommittee}});
        addSites(number, municipality, numberedSites(3));
        std::vector<std::tuple<QString, double, double>> memo;
        std::vector<Rates> rates;
        for (int i = 1; i <= 3; ++i) {
            memo.emplace_back(QString::number(i), 123456789.0, 98765432.0);
            rates.push_back({QString::number(i), {{QStringLiteral("価格A"), 41500000.0}}});
        }
        addMemo(number, municipality, memo);
        addRates(number, municipality, rates);
        kl_prn_04 d;
        d.load_kl_01();
        d.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
        d.PRN_MAIN(MduPrint_V7::kPdf);
    }
};

// A municipality of 23 characters and subcommittees of real and stored length: the
// head's names print whole where the head's lines hold them, and a name ends in "…"
// only once those lines are full.
TEST_F(TrendHeadsTest, HeadNamesTakeTheHeadsLinesBeforeTheyAreCut)
{
    using namespace testsupport::real;
    const QString longestSubcommittee =
        testsupport::LongestValue(schema::Header(), QStringLiteral("サブテーブル１"), QStringLiteral("分科会"),
                                  QStringLiteral("第１２３分科会（紀南・東牟婁地区）"));
    struct Case {
        double number;
        QString municipality, subcommittee;
        bool whole;
    } cases[] = {{12, kLongMunicipality, QStringLiteral("第１２３分科会（紀南・東牟婁地区）"), true},
                 {13, kMunicipality, longestSubcommittee, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subcommittee.size());
        PageRecording rec;
        print(c.number, c.municipality, c.subcommittee);
        ASSERT_EQ(rec.pages.size(), 1u);
        const report::RecordedPage& page = *rec.pages[0].page;
        const testsupport::PageFit fit = testsupport::CheckPage(
            page.form, page.settings, [&](const QString& t) { return t == longestSubcommittee; });
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(page.form, fit);
        EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
        int heads = 0;
        for (const auto& t : fit.texts) {
            // A head holds its name as broken into its lines, or its start where cut.
            const QString held = QString(t.text).remove(QStringLiteral("\r\n"));
            const bool municipality = held == c.municipality;
            if (!municipality && held != c.subcommittee && (c.whole || !held.startsWith(c.subcommittee.left(10))))
                continue;
            ++heads;
            if (c.whole || municipality) {
                EXPECT_FALSE(t.cut) << t.lines.join(u'/').toStdString();
                EXPECT_EQ(t.lines.join(QString()), held);
            }
        }
        EXPECT_EQ(heads, 2);
    }
}

}  // namespace

}  // namespace trend_heads_test
