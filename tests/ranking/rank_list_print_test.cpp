// The two rankings printed through one list, by municipality (kl_07) and by block
// (kl_072): the same columns, filled with the lengths real data has, on the same checks.

#include "rank_list_fixture.h"
#include "real_lengths.h"
#include "text_fit.h"

#include "../trend/recording.h"
#include "print/cell_text.h"
#include "ranking/kl_07.h"
#include "ranking/kl_072.h"
#include "shell/kl_main.h"

#include <QCheckBox>

#include <climits>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace rank_list_print_test {

namespace {

// One ranking window: its grid columns for the texts a row prints, and how it prints
// its ticked rows to a PDF.
struct Ranking {
    const char* name;
    int bunkakaiCol;
    int appraiserCol;
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<grid::SpreadGrid*(QWidget&)> list;
    std::function<void(QWidget&)> print;
};

// The columns both lists keep in the same place.
constexpr int colMark = 1, colName = 3, colSite = 4, colSite1 = 5, colSite2 = 6, colAddress = 7, colUseClass = 8,
              colPrice = 9;
static_assert(int(kl_07::kColMark) == colMark && int(kl_072::kColMark) == colMark);
static_assert(int(kl_07::kColName) == colName && int(kl_072::kColName) == colName);
static_assert(int(kl_07::kColSite) == colSite && int(kl_072::kColSite) == colSite);
static_assert(int(kl_07::kColSite1) == colSite1 && int(kl_072::kColSite1) == colSite1);
static_assert(int(kl_07::kColSite2) == colSite2 && int(kl_072::kColSite2) == colSite2);
static_assert(int(kl_07::kColAddress) == colAddress && int(kl_072::kColAddress) == colAddress);
static_assert(int(kl_07::kColUseClass) == colUseClass && int(kl_072::kColUseClass) == colUseClass);
static_assert(int(kl_07::kColPrice) == colPrice && int(kl_072::kColPrice) == colPrice);

template <class W>
std::unique_ptr<QWidget> openWindow()
{
    auto w = std::make_unique<W>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Disp();
    ui::script::reset();
    return w;
}

const Ranking kRankings[] = {
    {"kl_07", kl_07::kColBunkakai, kl_07::kColAppraiser, openWindow<kl_07>,
     [](QWidget& w) { return static_cast<kl_07&>(w).vaSpread3; },
     [](QWidget& w) {
         auto& k = static_cast<kl_07&>(w);
         k.Check1[1]->setChecked(true);
         k.Check1[2]->setChecked(true);
         k.kl_07_prn(MduPrint_V7::kPdf);
     }},
    {"kl_072", kl_072::kColBunkakai, kl_072::kColAppraiser, openWindow<kl_072>,
     [](QWidget& w) { return static_cast<kl_072&>(w).vaSpread3; },
     [](QWidget& w) {
         auto& k = static_cast<kl_072&>(w);
         k.Check1[0]->setChecked(true);
         QString block;
         k.kl_072_prn(1, block, MduPrint_V7::kPdf);
     }},
};

class RankListPrintTest : public ranklist::RankListTest {
protected:
    void SetUp() override
    {
        RankListTest::SetUp();
        installForm("kl_07.crf");
        installForm("kl_072.crf");
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    }
    void TearDown() override
    {
        delete kl_main::Loaded();
        RankListTest::TearDown();
    }
};

// Rows at the lengths real data has, the same in both rankings: municipalities of 9 and
// 23 characters, site texts of 10 with a six-digit sub-number, addresses of 80
// characters, appraisers and blocks of 25 and 30 characters, nine-digit prices. Each
// prints whole; a name too long for its line takes the row's second line, as the
// address beside it does; a text ends in "…" only where its row has no room for
// another line, and here none does.
TEST_F(RankListPrintTest, RealLengthsPrintWhole)
{
    using namespace testsupport::real;
    for (const Ranking& ranking : kRankings) {
        SCOPED_TRACE(ranking.name);
        std::unique_ptr<QWidget> window = ranking.open();
        grid::SpreadGrid* g = ranking.list(*window);
        g->SetMaxRows(4);
        for (int r : {2, 4}) {
            const bool longer = r == 4;
            g->SetText(colMark, r - 1, vb::Variant(QStringLiteral("0")));
            g->SetText(colMark, r, vb::Variant(QStringLiteral("1")));
            g->SetText(colName, r, vb::Variant(longer ? kLongMunicipality : kMunicipality));
            g->SetText(colSite, r, vb::Variant(kSiteText));
            g->SetText(colSite1, r, vb::Variant(QStringLiteral("12")));
            g->SetText(colSite2, r, vb::Variant(QStringLiteral("999999")));
            g->SetText(colAddress, r, vb::Variant(testsupport::real::kAddress));
            g->SetText(colUseClass, r, vb::Variant(QStringLiteral("住宅")));
            g->SetText(colPrice, r, vb::Variant(987654321.0));
            g->SetText(ranking.bunkakaiCol, r, vb::Variant(longer ? kName30 : kName25));
            g->SetText(ranking.appraiserCol, r, vb::Variant(longer ? kName30 : kName25));
        }
        trendfixture::PageRecording rec;
        ranking.print(*window);
        ASSERT_EQ(rec.pages.size(), 1u);
        const report::Form& form = rec.pages[0].page->form;
        const testsupport::PageFit fit = testsupport::CheckPage(form, rec.pages[0].page->settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(form, fit);
        EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
        EXPECT_EQ(testsupport::LinesHoldingAlone(fit, QStringLiteral("12－999999")), 2);
        EXPECT_TRUE(testsupport::PrintsWholeText(fit, kSiteText));
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("987,654,321")));
        // Each value whole, on the lines it takes: the 9-character municipality on the
        // cell's two lines, larger than one condensed line would set it.
        const std::pair<QString, int> values[] = {
            {kMunicipality, 2}, {kLongMunicipality, 2}, {kAddress, 2}, {kName25, 2}, {kName30, 2}};
        for (const auto& [whole, lines] : values) {
            int seen = 0;
            for (const auto& t : fit.texts)
                if (t.text == whole) {
                    ++seen;
                    EXPECT_EQ(t.lines.join(QString()), whole);
                    EXPECT_EQ(t.lines.size(), lines) << whole.toStdString();
                }
            EXPECT_GE(seen, 1) << whole.toStdString();
        }
        for (const auto& t : fit.texts)
            EXPECT_FALSE(t.lines.join(QString()).contains(QChar(0x2026))) << t.text.toStdString();
    }
}

// Site texts of real lengths, each with a number of its own: a text ending in a digit
// ("天満－１２" before "2－999999"), texts of 20 and 26 characters, and one of the 255
// the field holds. The number stands on a line of its own under its text in every row,
// so that the two are never read as one; a text the row's line holds prints whole, and
// only the 255-character one gives way, ending in "…" where its row has no room left.
TEST_F(RankListPrintTest, SiteTextsAndTheirNumbersStandApart)
{
    using namespace testsupport::real;
    struct Row {
        QString text;
        const char* number;
        QString printed;  // the number as the row prints it
        bool whole;
    };
    const Row rowsOf[] = {
        {kSiteText, "2", QStringLiteral("2－999999"), true},
        {SiteTextOfLength(20), "3", QStringLiteral("3－999999"), true},
        {SiteTextOfLength(26), "4", QStringLiteral("4－999999"), true},
        {SiteTextOfLength(255), "5", QStringLiteral("5－999999"), false},
        {SiteTextOfLength(19) + QStringLiteral("１"), "6", QStringLiteral("6－999999"), true},
    };
    const QString longest = SiteTextOfLength(255);
    for (const Ranking& ranking : kRankings) {
        SCOPED_TRACE(ranking.name);
        std::unique_ptr<QWidget> window = ranking.open();
        grid::SpreadGrid* g = ranking.list(*window);
        g->SetMaxRows(static_cast<int>(std::size(rowsOf)));
        int r = 0;
        for (const Row& row : rowsOf) {
            ++r;
            g->SetText(colMark, r, vb::Variant(QStringLiteral("1")));
            g->SetText(colName, r, vb::Variant(kMunicipality));
            g->SetText(colSite, r, vb::Variant(row.text));
            g->SetText(colSite1, r, vb::Variant(QString::fromLatin1(row.number)));
            g->SetText(colSite2, r, vb::Variant(QStringLiteral("999999")));
            g->SetText(colPrice, r, vb::Variant(987654321.0));
        }
        trendfixture::PageRecording rec;
        ranking.print(*window);
        ASSERT_EQ(rec.pages.size(), 1u);
        const report::Form& form = rec.pages[0].page->form;
        const testsupport::PageFit fit =
            testsupport::CheckPage(form, rec.pages[0].page->settings, [&](const QString& t) { return t == longest; });
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(form, fit);
        EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
        for (const Row& row : rowsOf) {
            SCOPED_TRACE(row.text.toStdString());
            EXPECT_EQ(testsupport::LinesHoldingAlone(fit, row.printed), 1);
            if (row.whole) {
                EXPECT_TRUE(testsupport::PrintsWholeText(fit, row.text));
            }
        }
    }
}

// Site texts with no number, of 10 to 19 characters: each prints whole, uncut, and no
// line of it reads as a number ("那智勝浦町天満字下地蔵ケ谷中" over "－１２" would read
// as that site numbered －12).
TEST_F(RankListPrintTest, ASiteTextWithoutANumberReadsAsText)
{
    const QStringList texts{testsupport::real::kSiteText,
                            QStringLiteral("那智勝浦町天満字下地蔵ケ谷中"),
                            QStringLiteral("那智勝浦町天満字下地蔵ケ谷中－１２"),
                            QStringLiteral("大字浦神字西ノ谷口１２３４番地の５６先"),
                            QStringLiteral("那智勝浦町天満字下地蔵ケ－１２"),
                            QStringLiteral("那智勝浦町天満字下地蔵－１２")};
    for (const Ranking& ranking : kRankings) {
        SCOPED_TRACE(ranking.name);
        std::unique_ptr<QWidget> window = ranking.open();
        grid::SpreadGrid* g = ranking.list(*window);
        g->SetMaxRows(static_cast<int>(texts.size()));
        for (int r = 1; r <= static_cast<int>(texts.size()); ++r) {
            g->SetText(colMark, r, vb::Variant(QStringLiteral("1")));
            g->SetText(colName, r, vb::Variant(testsupport::real::kMunicipality));
            g->SetText(colSite, r, vb::Variant(texts[r - 1]));
            g->SetText(colPrice, r, vb::Variant(987654321.0));
        }
        trendfixture::PageRecording rec;
        ranking.print(*window);
        ASSERT_EQ(rec.pages.size(), 1u);
        const report::Form& form = rec.pages[0].page->form;
        const testsupport::PageFit fit = testsupport::CheckPage(form, rec.pages[0].page->settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(testsupport::PrintsWholeText(fit, text));
            QStringList lines;
            for (const testsupport::FittedText& t : fit.texts) {
                if (QString(t.text).remove(QStringLiteral("\r\n")) != text) continue;
                EXPECT_FALSE(t.cut) << t.lines.join(u'/').toStdString();
                lines += t.lines;
            }
            for (const QString& line : lines)
                EXPECT_FALSE(MduPrint_V7::IsNumberLine(line)) << lines.join(u'/').toStdString();
        }
    }
}

// Municipalities of every length from 5 characters to 23: each prints whole. One line
// holds a name at the row's height while its narrowest lettering does; a longer one is
// set as large as the row holds it, on the lines that give the larger characters, so
// that no name is set smaller than a longer one: a name of 10 characters no longer
// stands on one narrow line of smaller lettering while one of 11 takes two full lines.
TEST_F(RankListPrintTest, MunicipalitiesOfEveryLengthPrintWholeAndNoneSmallerThanALongerOne)
{
    using namespace testsupport::real;
    const QString source = kLongMunicipality;
    const int first = 5, last = static_cast<int>(source.size());
    for (const Ranking& ranking : kRankings) {
        SCOPED_TRACE(ranking.name);
        std::unique_ptr<QWidget> window = ranking.open();
        grid::SpreadGrid* g = ranking.list(*window);
        g->SetMaxRows(last - first + 1);
        for (int n = first; n <= last; ++n) {
            const int r = n - first + 1;
            g->SetText(colMark, r, vb::Variant(QStringLiteral("1")));
            g->SetText(colName, r, vb::Variant(source.left(n)));
            g->SetText(colSite, r, vb::Variant(kSiteText));
        }
        trendfixture::PageRecording rec;
        ranking.print(*window);
        ASSERT_EQ(rec.pages.size(), 1u);
        const testsupport::PageFit fit = testsupport::CheckPage(rec.pages[0].page->form, rec.pages[0].page->settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        std::map<int, const testsupport::FittedText*> names;
        for (const auto& t : fit.texts)
            if (t.text.size() >= first && source.startsWith(t.text)) names[int(t.text.size())] = &t;
        ASSERT_EQ(int(names.size()), last - first + 1);
        long long before = LLONG_MAX;
        for (const auto& [n, t] : names) {
            EXPECT_FALSE(t->cut) << n;
            EXPECT_EQ(t->lines.join(QString()), source.left(n)) << n;
            if (t->lines.size() == 1 && t->heightPercent == 100) continue;  // one line at the row's height
            const long long size = static_cast<long long>(t->minHeight) * t->minWidth;
            EXPECT_LE(size, before) << n << " characters: " << t->minHeight << " high, " << t->minWidth << " wide";
            before = size;
        }
        EXPECT_EQ(names[10]->lines.size(), 2) << names[10]->lines.join(u'/').toStdString();
        EXPECT_EQ(names[10]->minHeight, names[11]->minHeight);
        EXPECT_EQ(names[10]->minWidth, names[11]->minWidth);
    }
}

}  // namespace

}  // namespace rank_list_print_test
