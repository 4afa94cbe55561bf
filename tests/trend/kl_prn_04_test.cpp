/*
 * Drives the trend print dialog without a user and checks what comes out. A test writes its data
 * files, has load_kl_01() fill the list in vaSpread1, marks rows, then starts a print through
 * PRN_MAIN, PRN_MAIN2 or a button click. Results are read from recorded pages, the scripted
 * prompts, the dialog's own controls or the finished PDF. Order matters: data goes in before the
 * load, and the recorder is created before the print call. Dialog and tests share the output path
 * in kelst::State(). The page arithmetic is checked first, with no dialog.
 */
#include "grid_cells.h"
#include "recording.h"
#include "trend_fixture.h"

#include "data/schema.h"
#include "longest_values.h"
#include "pdf_text.h"
#include "real_lengths.h"
#include "text_fit.h"

#include <algorithm>
#include "common/runtime_state.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/file_dialog.h"
#include "trend/kl_prn_04.h"
#include "trend/trend_reports.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>

namespace kl_prn_04_test {

using testsupport::cellText;

namespace {

using namespace trendfixture;

TEST(TrendPageRange, TypedPagesOnAFourPageList)
{
    // from and to are the typed pages, with 0 for no entry; first and last are the pages expected
    // to print out of four. An end of 0 means the whole list even when a start is typed, so 3 to 0
    // gives 1 to 4. An end before the start is raised to it (3 to 2 gives 3 to 3), and numbers
    // outside the list are pulled to its nearest page (6 to 9 gives 4 to 4).
    struct Case {
        int from, to, first, last;
    } cases[] = {{0, 0, 1, 4}, {0, 2, 1, 2},  {3, 0, 1, 4},  {3, 2, 3, 3},
                 {6, 9, 4, 4}, {2, 99, 2, 4}, {-1, 2, 1, 2}, {1, 4, 1, 4}};
    for (const Case& c : cases) {
        const auto span = trend::PrintedPages(c.from, c.to, 4);
        EXPECT_EQ(span.first, c.first) << c.from << "-" << c.to;
        EXPECT_EQ(span.last, c.last) << c.from << "-" << c.to;
    }
    // An empty list still counts as one page. A page holds 17 rows, so 18 rows need a second page
    // and 68 = 4 × 17 fill exactly four.
    EXPECT_EQ(trend::PageCount(0), 1);
    EXPECT_EQ(trend::PageCount(17), 1);
    EXPECT_EQ(trend::PageCount(18), 2);
    EXPECT_EQ(trend::PageCount(68), 4);
}

// Gives the tests below a directory with the forms installed and two helpers: makeData() writes
// matching title, site, memo and rate data, and tick() fills the list cells a user would type in.
class KlPrn04Test : public TrendTest {
protected:
    void SetUp() override
    {
        TrendTest::SetUp();
        installForms();
        // The path lives in shared state, so it is set again for each test; a cancelled dialog
        // leaves it empty, and the next test must not depend on that.
        kelst::State().PdfOutputPath = path(QStringLiteral("run.pdf"));
    }

    // 中央区 (12) with n sites and their stored trend rows, 北区 (13) with 3.
    void makeData(int central = 60)
    {
        // Only 中央区 and 北区 are fit for the list. The others each break one condition: municipality
        // number 0, no 分科会, and row 151, just past the last row that is read.
        makeTitle({{1, 12, QStringLiteral("中央区"), 1, QStringLiteral("第1分科会")},
                   {2, 0, QStringLiteral("番号なし"), 1, QStringLiteral("x")},
                   {3, 15, QStringLiteral("分科会なし"), 0, QString()},
                   {5, 13, QStringLiteral("北区"), 2, QStringLiteral("第2分科会")},
                   {151, 16, QStringLiteral("範囲外"), 1, QStringLiteral("x")}});
        for (const auto& [number, name, n] :
             {std::tuple{12.0, QStringLiteral("中央区"), central}, std::tuple{13.0, QStringLiteral("北区"), 3}}) {
            addSites(number, name, numberedSites(n));
            std::vector<std::tuple<QString, double, double>> memo;
            std::vector<Rates> rates;
            // Prices grow with the site number, so a printed figure tells which site it came from:
            // site 18 has 価格A 18,000 and 価格B 17,550, which is 97.5% of it. The last site also has
            // the highest price, which decides the key site in the extract print.
            for (int i = 1; i <= n; ++i) {
                memo.emplace_back(QString::number(i), 1000.0 * i, 1100.0 * i);
                rates.push_back({QString::number(i),
                                 {{QStringLiteral("価格A"), 1000.0 * i},
                                  {QStringLiteral("変動率B"), 97.5},
                                  {QStringLiteral("価格B"), 975.0 * i},
                                  {QStringLiteral("価格E"), 1100.0 * i},
                                  {QStringLiteral("上昇率"), 110.0}}});
            }
            addMemo(number, name, memo);
            addRates(number, name, rates);
        }
    }

    // Column 1 holds the print mark, columns 6 and 7 the first and last page. Left out, both page
    // cells become empty text and the whole municipality prints.
    void tick(kl_prn_04& d, int row, const QString& from = QString(), const QString& to = QString())
    {
        d.vaSpread1->SetText(1, row, vb::Variant(QStringLiteral("1")));
        d.vaSpread1->SetText(6, row, vb::Variant(from));
        d.vaSpread1->SetText(7, row, vb::Variant(to));
    }
};

TEST_F(KlPrn04Test, ListsNumberedMunicipalitiesWithBlocksUpToRow150)
{
    makeData(1);
    kl_prn_04 d;
    d.load_kl_01();
    // Five title rows go in and two remain, moved up without gaps: 北区 is title row 5 but list row
    // 2.
    ASSERT_EQ(d.vaSpread1->MaxRows(), 2);
    EXPECT_EQ(cellText(d.vaSpread1, 3, 1), QStringLiteral("中央区"));
    EXPECT_EQ(cellText(d.vaSpread1, 5, 1), QStringLiteral("第1分科会"));
    EXPECT_EQ(cellText(d.vaSpread1, 2, 2), QStringLiteral("13"));
    // A freshly loaded row carries no mark; nothing prints until the user or the all-on button
    // sets one.
    EXPECT_EQ(cellText(d.vaSpread1, 1, 2), QString());
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(KlPrn04Test, NoTitleFileOrNoTickSaySo)
{
    // No title data is written here, so the load itself must report it. The dialog stays usable,
    // and printing with nothing ticked gives its own message, read as the latest prompt.
    kl_prn_04 d;
    d.load_kl_01();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("初期設定を先に行ってください！"));
    d.PRN_MAIN(MduPrint_V7::kPdf);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("印刷したい市区町村に印をつけて下さい。"));
}

// A four-page municipality printed from page 3: pages 3 and 4 only, numbered as in
// the whole list, with the running numbers of the whole list.
TEST_F(KlPrn04Test, FullPrintKeepsPageNumbersOfTheWholeList)
{
    makeData(60);  // 4 pages: 17, 17, 17, 9
    kl_prn_04 d;
    d.load_kl_01();
    // The 3 is replaced by 2.5 before printing. The end page has to be given as well, because an
    // empty one would print the whole list.
    tick(d, 1, QStringLiteral("3"));
    tick(d, 2, QStringLiteral("0"), QStringLiteral("1"));
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Ordinary rounding up would
    // start at page 3 and lose a page.
    d.vaSpread1->SetText(6, 1, vb::Variant(QStringLiteral("2.5")));  // reads as page 2
    d.vaSpread1->SetText(7, 1, vb::Variant(QStringLiteral("3.5")));  // reads as page 4
    PageRecording rec;
    d.PRN_MAIN(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 4u);  // 中央区 pages 2–4, 北区 page 1
    EXPECT_EQ(rec.pages[0].item(QStringLiteral("頁")), QStringLiteral("2"));
    // The first row's number sits at 4700 + 500 = 5200, and further rows follow 800 apart. Page 2
    // opens with 18 because page 1 took 17 sites.
    EXPECT_EQ(rec.pages[0].rightAt(4500, 5200), QStringLiteral("18"));
    EXPECT_EQ(rec.pages[2].item(QStringLiteral("頁")), QStringLiteral("4"));
    // rec.pages[2] is list page 4, with sites 52 to 60. Site 60 is therefore at row offset 8, and
    // offset 9 must be blank.
    EXPECT_EQ(rec.pages[2].rightAt(4500, 4700 + 8 * 800 + 500), QStringLiteral("60"));
    EXPECT_EQ(rec.pages[2].rightAt(4500, 4700 + 9 * 800 + 500), QStringLiteral("<none>"));
    EXPECT_EQ(rec.pages[3].item(QStringLiteral("市区町村")), QStringLiteral("北区"));
    EXPECT_EQ(rec.pages[3].item(QStringLiteral("分科会名")), QStringLiteral("第2分科会"));
    // Values from the stored trend rows: site 18 at the top of page 2.
    EXPECT_EQ(rec.pages[0].rightAt(14900, 5200), QStringLiteral("18,000"));
    EXPECT_EQ(rec.pages[0].rightAt(16000, 4950), QStringLiteral("97.5"));
    // The bracketed figure is the rate less 100: 97.5 gives -2.5, and the stored 上昇率 of 110.0
    // gives +10.0 with its sign written out.
    EXPECT_EQ(rec.pages[0].rightAt(16100, 5300), QStringLiteral("(-2.5)"));
    EXPECT_EQ(rec.pages[0].rightAt(27900, 5300), QStringLiteral("(+10.0)"));
    EXPECT_EQ(rec.pages[0].item(QStringLiteral("所在1")), QStringLiteral("中央町18番"));
    EXPECT_EQ(d.Text1->text(), QStringLiteral("印刷終了しました！"));
    // The progress bar must be back at zero once the run is over.
    EXPECT_EQ(d.CSMeter1->value(), 0);
}

// A PDF run over two municipalities keeps both in the one file.
TEST_F(KlPrn04Test, PdfRunKeepsEveryMunicipalityInOneFile)
{
    makeData(20);  // 2 pages + 1 page
    kl_prn_04 d;
    d.load_kl_01();
    // The answer for the file dialog has to be queued before button 7 is clicked, since the click
    // opens the dialog and goes straight on to print.
    ui::script::answerPath(kelst::State().PdfOutputPath);
    d.CSCmdBtn1_Click(1);  // 全ON
    d.CSCmdBtn1_Click(7);
    EXPECT_EQ(testsupport::pdfPageCount(kelst::State().PdfOutputPath), 3);
    const auto words = testsupport::pdfWords(kelst::State().PdfOutputPath);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("中央区"), 1), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("北区"), 3), nullptr);
    // The completion message must appear once for the run, not once for each municipality.
    int created = 0;
    for (const QString& p : ui::script::prompts())
        if (p.contains(QStringLiteral("ＰＤＦファイルを作成しました。"))) ++created;
    EXPECT_EQ(created, 1);
}

TEST_F(KlPrn04Test, MissingFilesSkipTheMunicipalityWithBothMessages)
{
    makeData(2);
    // Both files of 中央区 go, while its title row stays, so it is still listed and can be ticked.
    // The run must report both files, in the order checked below, and carry on with 北区.
    QFile::remove(file(12, QStringLiteral("h")));
    QFile::remove(file(12, QStringLiteral("d")));
    kl_prn_04 d;
    d.load_kl_01();
    d.CSCmdBtn1_Click(1);
    PageRecording rec;
    d.PRN_MAIN(MduPrint_V7::kPdf);
    const auto prompts = ui::script::prompts();
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], QStringLiteral("中央区の標準宅地調書ファィルが存在しません！"));
    EXPECT_EQ(prompts[1], QStringLiteral("中央区の上昇率ファィルが存在しません！"));
    ASSERT_EQ(rec.pages.size(), 1u);
    EXPECT_EQ(rec.pages[0].item(QStringLiteral("市区町村")), QStringLiteral("北区"));
}

TEST_F(KlPrn04Test, MissingFormEndsTheRunNamingTheForm)
{
    makeData(2);
    QFile::remove(path(QStringLiteral("Cor_V8/kl_04.crf")));
    kl_prn_04 d;
    d.load_kl_01();
    d.CSCmdBtn1_Click(1);
    d.PRN_MAIN(MduPrint_V7::kPdf);
    // Both municipalities are ticked and need the same form, so a run that carried on would name
    // it twice.
    int missing = 0;
    for (const QString& p : ui::script::prompts())
        if (p.contains(QStringLiteral("kl_04.crf"))) ++missing;
    EXPECT_EQ(missing, 1);  // the run stops at the first municipality
    EXPECT_FALSE(QFile::exists(kelst::State().PdfOutputPath));
    EXPECT_EQ(d.Text1->text(), QStringLiteral("印刷終了しました！"));
}

// The extract print: the key site (highest memo price) and the group sites in
// group-code order, of every ticked municipality, in one job.
TEST_F(KlPrn04Test, ExtractGathersKeyAndGroupSitesIntoOneJob)
{
    makeData(5);
    // Each entry is site number, class and group code. The entries are deliberately out of code
    // order: sorted A01, B01, C01 they give sites 4, 2, 1. Site 3 is in no group and must stay out
    // of the list.
    addGroups(12, QStringLiteral("中央区"),
              {{QStringLiteral("2"), 3, QStringLiteral("B01")},
               {QStringLiteral("4"), 2, QStringLiteral("A01")},
               {QStringLiteral("1"), 2, QStringLiteral("C01")}});
    kl_prn_04 d;
    d.load_kl_01();
    d.CSCmdBtn1_Click(1);
    // Each box selects a class of site; with all of them on, the key sites and both group classes
    // are gathered.
    for (QCheckBox* c : d.Check1) c->setChecked(true);
    PageRecording rec;
    d.PRN_MAIN2(MduPrint_V7::kPdf);
    // 北区 has no site-group file: said, its key site kept.
    const auto prompts = ui::script::prompts();
    EXPECT_EQ(
        std::count(prompts.begin(), prompts.end(), QStringLiteral("北区の標準宅地群調書ファィルが存在しません！")), 1);
    // 中央区 gives its key site and three group sites, 北区 only its key site: 1 + 3 + 1 = 5 rows,
    // which fit on one page.
    ASSERT_EQ(d.vaSpread2->MaxRows(), 5);
    // Joins site number and class from one row, so "4:2" is site 4 in class 2.
    auto listed = [&](int row) { return cellText(d.vaSpread2, 3, row) + u':' + cellText(d.vaSpread2, 9, row); };
    EXPECT_EQ(listed(1), QStringLiteral("5:1"));  // highest 今回標準価格A
    EXPECT_EQ(listed(2), QStringLiteral("4:2"));  // A01
    EXPECT_EQ(listed(3), QStringLiteral("2:3"));  // B01
    EXPECT_EQ(listed(4), QStringLiteral("1:2"));  // C01
    EXPECT_EQ(listed(5), QStringLiteral("3:1"));  // 北区's key site
    ASSERT_EQ(rec.pages.size(), 1u);
    const RecordedPage& p = rec.pages[0];
    EXPECT_EQ(p.item(QStringLiteral("分科会名")), QStringLiteral("第1分科会"));
    EXPECT_EQ(p.rightAt(5800, 5200), QStringLiteral("1"));
    EXPECT_EQ(p.rightAt(15600, 5200), QStringLiteral("5,000"));
    // Collects the texts at height y that start at x = 2100, the column with class label and
    // municipality name. Comparing the whole list also catches a second text printed at the same
    // spot.
    auto leftTexts = [&](int y) {
        QStringList out;
        for (const auto* t : p.at(y))
            if (t->x == 2100) out << t->text;
        return out;
    };
    // Within a row the class label sits 250 below the row top and the municipality name 600 below.
    // Rows start at 4700 + 800 × offset, so 北区 in the fifth row is at 4700 + 3200 + 600.
    EXPECT_EQ(leftTexts(4700 + 250), QStringList{"(基準宅地)"});
    EXPECT_EQ(leftTexts(4700 + 600), QStringList{"中央区"});
    EXPECT_EQ(leftTexts(4700 + 800 + 250), QStringList{"(大代表)"});
    EXPECT_EQ(leftTexts(4700 + 1600 + 250), QStringList{"(代表)"});
    EXPECT_EQ(leftTexts(4700 + 4 * 800 + 600), QStringList{"北区"});
    EXPECT_EQ(d.Text1->text(), QStringLiteral("印刷終了しました！"));
}

TEST_F(KlPrn04Test, ExtractWithoutDataNamesTheTickedMunicipalities)
{
    makeData(2);
    kl_prn_04 d;
    d.load_kl_01();
    d.CSCmdBtn1_Click(1);
    PageRecording rec;
    d.PRN_MAIN2(MduPrint_V7::kPdf);  // no class ticked
    EXPECT_TRUE(rec.pages.empty());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区、北区の印刷対象データは存在しません！"));
    EXPECT_EQ(d.Text1->text(), QStringLiteral("印刷終了しました！"));
}

TEST_F(KlPrn04Test, CancelledPdfDialogPrintsNothing)
{
    makeData(2);
    kl_prn_04 d;
    d.load_kl_01();
    d.CSCmdBtn1_Click(1);
    // An empty path stands for a cancelled dialog. The click must then clear the path set in SetUp
    // and leave Text1 empty, with no finishing message.
    ui::script::answerPath(QString());
    d.CSCmdBtn1_Click(7);
    EXPECT_TRUE(d.Text1->text().isEmpty());
    EXPECT_TRUE(kelst::State().PdfOutputPath.isEmpty());
}

// Six numbered sites whose texts run from 10 characters to the longest the file holds,
// with 8- and 9-digit prices, rates and change rates: every figure stays in its column,
// none runs into the rate beside it or crosses a rule. Each site follows a numbered row:
// a text on two lines keeps to its own row, clear of the number of the row before, and
// every site's number prints whole under its text. A text gives way ("…") only where
// its two lines are full; the last site has its address and appraiser as long as their
// stored width too, and only those may end in "…" besides.
TEST_F(KlPrn04Test, LongPricesStayInTheirColumns)
{
    const schema::DatabaseSchema& db = schema::SiteRecord();
    const QString table = QStringLiteral("主テーブル");
    QStringList siteTexts;
    for (int n : {10, 35, 48, 60, 120}) siteTexts << testsupport::real::SiteTextOfLength(n);
    siteTexts << testsupport::LongestValue(db, table, QStringLiteral("標準宅地番号"),
                                           testsupport::real::SiteTextOfLength(40));
    const QStringList longest{
        siteTexts.back(),
        testsupport::LongestValue(db, table, QStringLiteral("所在地番"),
                                  QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆")),
        testsupport::LongestValue(db, table, QStringLiteral("担当鑑定士"), QStringLiteral("長谷川　健一郎"))};
    makeTitle({{1, 12, QStringLiteral("東牟婁郡那智勝浦町"), 1, QStringLiteral("第１２３分科会")}});
    const int n = static_cast<int>(siteTexts.size());
    std::vector<Site> sites = numberedSites(n);
    // The long text is the key that ties a site to its memo and rate rows, so the same
    // siteTexts[i] has to be used in all three. number1 differs by site, which lets the checks
    // tell the rows apart.
    for (int i = 0; i < n; ++i) {
        sites[size_t(i)].number = siteTexts[i];
        sites[size_t(i)].number1 = i + 1;
        sites[size_t(i)].number2 = 999999;
    }
    sites.back().address = longest[1];
    sites.back().appraiser = longest[2];
    addSites(12, QStringLiteral("東牟婁郡那智勝浦町"), sites);
    std::vector<std::tuple<QString, double, double>> memo;
    std::vector<Rates> rates;
    for (int i = 0; i < n; ++i) {
        memo.emplace_back(siteTexts[i], 123456789.0, 98765432.0);
        // 価格B to 価格D follow from the price before and its rate, rounded to hundreds: 41,292,500 ×
        // 100.4% = 41,457,670, stored as 41,457,700. 価格E leaves that chain for a nine-digit
        // figure, and 上昇率 297.5 is 価格E as a percentage of 価格A.
        rates.push_back({siteTexts[i],
                         {{QStringLiteral("標準宅地番号１"), double(i + 1)},
                          {QStringLiteral("標準宅地番号２"), 999999.0},
                          {QStringLiteral("価格A"), 41500000.0},
                          {QStringLiteral("変動率B"), 99.5},
                          {QStringLiteral("価格B"), 41292500.0},
                          {QStringLiteral("変動率C"), 100.4},
                          {QStringLiteral("価格C"), 41457700.0},
                          {QStringLiteral("変動率D"), 102.2},
                          {QStringLiteral("価格D"), 42369800.0},
                          {QStringLiteral("変動率E"), 99.7},
                          {QStringLiteral("価格E"), 123456789.0},
                          {QStringLiteral("上昇率"), 297.5}}});
    }
    addMemo(12, QStringLiteral("東牟婁郡那智勝浦町"), memo);
    addRates(12, QStringLiteral("東牟婁郡那智勝浦町"), rates);
    kl_prn_04 d;
    d.load_kl_01();
    tick(d, 1);
    PageRecording rec;
    d.PRN_MAIN(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    const report::Form& form = rec.pages[0].page->form;
    // The callback names the texts that may be shortened: the site texts and the longest address
    // and appraiser. A cut in any other text, such as a price, counts as a fault.
    const testsupport::PageFit fit = testsupport::CheckPage(form, rec.pages[0].page->settings, [&](const QString& t) {
        return testsupport::HoldsOneOf(t, longest) || siteTexts.contains(t);
    });
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    // Being allowed to shorten is not enough: a cut text must also have used up the room in its
    // cell.
    const QStringList room = testsupport::CutsWithRoomLeft(form, fit);
    EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
    // Texts that two lines of the cell hold print whole; every number does.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(testsupport::PrintsWholeText(fit, siteTexts[i])) << siteTexts[i].size();
    for (int i = 0; i < n; ++i) {
        // The site's first number at the left of its cell (4800).
        EXPECT_EQ(std::count_if(fit.texts.begin(), fit.texts.end(),
                                [&](const auto& t) {
                                    // The running numbers 1 to 6 print on this page too, so the
                                    // left edge at 4800 is what singles out the site's own number.
                                    return !t.cut && t.text == QString::number(i + 1) && t.box.left() == 4800;
                                }),
                  1)
            << i + 1;
    }
    EXPECT_EQ(std::count_if(fit.texts.begin(), fit.texts.end(),
                            [](const auto& t) { return !t.cut && t.text == u" － 999999"; }),
              n);
    EXPECT_TRUE(std::any_of(fit.texts.begin(), fit.texts.end(), [](const auto& t) { return t.text == u"41,500,000"; }));
    // Every site's row is there, the longest one's too: the latest price of each.
    EXPECT_EQ(std::count_if(fit.texts.begin(), fit.texts.end(), [](const auto& t) { return t.text == u"123,456,789"; }),
              n);
}

}  // namespace

}  // namespace kl_prn_04_test
