// The three windows and their reports through the recording report backend.

#include "../groups/groups_fixture.h"
#include "kelst_build_paths.h"

#include "common/paths.h"
#include "data/database_creators.h"
#include "data/schema.h"
#include "neighbour/contact_review.h"
#include "neighbour/kl_opt1.h"
#include "neighbour/kl_opt1_0.h"
#include "neighbour/kl_opt2.h"
#include "neighbour/kl_opt3.h"
#include "neighbour/list_grids.h"
#include "neighbour/side_tables.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/control.h"
#include "platform/report/render.h"
#include "print/MduPrint_V7.h"

#include "longest_values.h"
#include "real_lengths.h"
#include "text_fit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <climits>

namespace windows_test {

namespace {

using namespace groupsfixture;

class NeighbourWindowsTest : public GroupsTest {
protected:
    void SetUp() override
    {
        GroupsTest::SetUp();
        for (const char* f : {"kl_opt1", "kl_OPT3", "kl_OPT3_2", "kl_OPT3_2_1"})
            ASSERT_TRUE(testsupport::writeBytes(
                path(QStringLiteral("Cor_V8/%1.crf").arg(QString::fromUtf8(f))),
                testsupport::readBytes(
                    QStringLiteral(KELST_SOURCE_RESOURCES "/Cor_V8/%1.crf").arg(QString::fromUtf8(f)))));
        report::Control::setRecorder(&pages);
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    }
    void TearDown() override
    {
        report::Control::setRecorder(nullptr);
        MduPrint_V7::AbandonPrint();
        GroupsTest::TearDown();
    }
    void writeTitle(const std::vector<std::pair<double, QString>>& municipalities)
    {
        const QString f = folder() + QStringLiteral("/kl_01.MDB");
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, f, slot);
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto head = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        head->AddNew();
        head->SetValue(QStringLiteral("頁番号"), 1.0);
        head->SetValue(QStringLiteral("価格時点"), QStringLiteral("令和"));
        head->SetValue(QStringLiteral("価格年"), 9.0);
        head->Update();
        auto rs = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        double line = 0;
        for (const auto& [n, name] : municipalities) {
            line += 2;  // a gap between every two lines
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), line);
            rs->SetValue(QStringLiteral("市区町村№"), n);
            rs->SetValue(QStringLiteral("市区町村"), name);
            rs->SetValue(QStringLiteral("分科会"), QStringLiteral("東部"));
            rs->Update();
        }
    }
    void writePairRows(int count, const std::function<QString(int)>& contact, double number = 101)
    {
        const QString f = neighbour::Opt1Path(folder());
        if (!ZkGlobal::FileExists(f)) {
            jet::DatabasePtr slot;
            kelst::CreateOpt1Database(1, f, slot, QStringLiteral("kl_opt1.MDB"));
        }
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (int i = 1; i <= count; ++i) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), number);
            rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("北市"));
            rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("住"));
            rs->SetValue(QStringLiteral("標準宅地番号１"), static_cast<double>(i));
            rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
            rs->SetValue(QStringLiteral("行番号"), static_cast<double>(i));
            rs->SetValue(QStringLiteral("主要接点"), contact(i));
            rs->SetValue(QStringLiteral("価格Ａ"), 45000.0);
            rs->SetValue(QStringLiteral("内外区分"), i % 2 ? QStringLiteral("内") : QStringLiteral("外"));
            rs->SetValue(QStringLiteral("行市区町村"), QStringLiteral("南町"));
            rs->SetValue(QStringLiteral("価格Ｂ"), 40000.0);
            rs->Update();
        }
    }
    static QStringList texts(const report::RecordedPage& p)
    {
        QStringList out;
        for (const report::TextBox& t : p.form.drawnTexts()) out << t.text;
        return out;
    }
    std::vector<report::RecordedPage> pages;
};

TEST_F(NeighbourWindowsTest, ReviewModeOneGroupsFullWidthNumbersWithoutAnEmptyPage)
{
    // 25 distinct contact points, "３" among them in full width, then rows repeating the last.
    writePairRows(28, [](int i) {
        if (i == 3) return QStringLiteral("３");
        return QString::number(std::min(i, 25));
    });
    ui::script::answer(ui::vbNo);
    neighbour::ReviewOptions o;
    o.mode = 1;
    o.kind = MduPrint_V7::kPdf;
    EXPECT_EQ(neighbour::PrintContactReview(o), 1);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList t = texts(pages[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("※－3")));
    EXPECT_EQ(t.count(QStringLiteral("北市")), 25);
    EXPECT_EQ(pages[0].form.item(QStringLiteral("頁"))->value(), QStringLiteral("P.1"));
    EXPECT_EQ(pages[0].settings.orientation, report::Orientation::Landscape);
}

TEST_F(NeighbourWindowsTest, ReviewTwentySixRowsMakeTwoPagesAndBlocksByClass)
{
    writePairRows(26, [](int) { return QString(); });
    ui::script::answer(ui::vbNo);
    neighbour::ReviewOptions o;
    o.marked = 1;
    o.numbers = {101};
    o.block = QStringLiteral("東部");
    o.kind = MduPrint_V7::kPdf;
    EXPECT_EQ(neighbour::PrintContactReview(o), 2);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].form.item(QStringLiteral("頁"))->value(), QStringLiteral("P.2"));
    EXPECT_EQ(pages[1].form.item(QStringLiteral("分科会名"))->value(), QStringLiteral("東部"));
    // Line 1: running number ends at 1100, price A at 11500; "内" puts price B at 20400.
    bool number = false, priceA = false, priceB = false;
    for (const report::TextBox& b : pages[0].form.drawnTexts()) {
        if (b.text == u"1" && b.x + b.w == 1100 && b.y == 4600) number = true;
        if (b.text == u"45,000" && b.x + b.w == 11500 && b.y == 4600) priceA = true;
        if (b.text == u"40,000" && b.x + b.w == 20400 && b.y == 4600) priceB = true;
    }
    EXPECT_TRUE(number);
    EXPECT_TRUE(priceA);
    EXPECT_TRUE(priceB);
    EXPECT_TRUE(texts(pages[1]).contains(QStringLiteral("26")));
}

// A contact point longer than its column wraps inside the column and the row, set
// smaller as needed, instead of running over the columns after it; a short one stays
// a plain line at its place.
TEST_F(NeighbourWindowsTest, ReviewTextsLongerThanTheirColumnStayInIt)
{
    writePairRows(2,
                  [](int i) { return i == 1 ? QStringLiteral("1 国道134号沿い（稲村ヶ崎）") : QStringLiteral("2"); });
    ui::script::answer(ui::vbNo);
    neighbour::ReviewOptions o;
    o.marked = 1;
    o.numbers = {101};
    o.kind = MduPrint_V7::kPdf;
    EXPECT_EQ(neighbour::PrintContactReview(o), 1);
    ASSERT_EQ(pages.size(), 1u);
    const report::TextBox* longPoint = nullptr;
    const report::TextBox* shortPoint = nullptr;
    for (const report::TextBox& b : pages[0].form.drawnTexts()) {
        if (b.text.startsWith(QStringLiteral("※－1"))) longPoint = &b;
        if (b.text == u"※－2") shortPoint = &b;
    }
    ASSERT_NE(longPoint, nullptr);
    ASSERT_NE(shortPoint, nullptr);
    // The column of the contact point runs from 4600 to 6300.
    EXPECT_TRUE(longPoint->wrap);
    EXPECT_EQ(longPoint->x, 4700);
    EXPECT_EQ(longPoint->x + longPoint->w, 6200);
    EXPECT_GE(longPoint->y, 4400);
    EXPECT_LE(longPoint->y + longPoint->h, 5000);
    const report::TextLayout laid = report::layoutText(*longPoint);
    EXPECT_LE(laid.blockHeight, longPoint->h);
    for (const QString& line : laid.lines) EXPECT_LE(report::lineWidth(line, laid.font), longPoint->w);
    EXPECT_FALSE(shortPoint->wrap);
    EXPECT_EQ(shortPoint->x, 4700);
    EXPECT_EQ(shortPoint->y, 5000 + 200);
}

// An appraiser's name longer than its column is set narrower on its line, never
// broken inside the name; a short one is drawn the same way at its full width.
TEST_F(NeighbourWindowsTest, ReviewAppraiserNamesAreFittedNotBroken)
{
    writePairRows(2, [](int i) { return QString::number(i); });
    {
        auto db = jet::OpenDatabase(neighbour::Opt1Path(folder()));
        db->Execute(QStringLiteral(
            "UPDATE 主テーブル SET 担当者A = '勅使河原　三四郎', 担当者B = '高橋　健' WHERE 行番号 = 1"));
        db->Close();
    }
    ui::script::answer(ui::vbNo);
    neighbour::ReviewOptions o;
    o.marked = 1;
    o.numbers = {101};
    o.kind = MduPrint_V7::kPdf;
    EXPECT_EQ(neighbour::PrintContactReview(o), 1);
    ASSERT_EQ(pages.size(), 1u);
    const report::TextBox* longName = nullptr;
    const report::TextBox* shortName = nullptr;
    for (const report::TextBox& b : pages[0].form.drawnTexts()) {
        if (b.text == u"勅使河原　三四郎") longName = &b;
        if (b.text == u"高橋　健") shortName = &b;
    }
    ASSERT_NE(longName, nullptr);
    ASSERT_NE(shortName, nullptr);
    // The column of A's appraiser runs from 7800 to 9300; row 1 is inside (内): B's
    // appraiser column runs from 12700 + 4800 to 12700 + 6300.
    EXPECT_FALSE(longName->wrap);
    EXPECT_TRUE(longName->fit);
    EXPECT_EQ(longName->x, 7900);
    EXPECT_EQ(longName->x + longName->w, 9200);
    EXPECT_EQ(longName->y, 4400 + 200);
    EXPECT_GT(report::lineWidth(longName->text, longName->font), longName->w);  // it needs the narrower lettering
    EXPECT_TRUE(shortName->fit);
    EXPECT_EQ(shortName->x, 12700 + 4900);
    EXPECT_EQ(shortName->x + shortName->w, 12700 + 6200);
    EXPECT_LE(report::lineWidth(shortName->text, shortName->font), shortName->w);
}

TEST_F(NeighbourWindowsTest, ReviewWithMarksButNoNumbersPrintsNothing)
{
    writePairRows(3, [](int) { return QString(); });
    neighbour::ReviewOptions o;
    o.marked = 2;
    o.numbers = {0, 0};
    o.kind = MduPrint_V7::kPdf;
    EXPECT_EQ(neighbour::PrintContactReview(o), 0);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("印刷したい市区町村に印をつけて下さい。")});
    // A marked municipality without pairs: no job, and the pair file is closed again.
    ui::script::reset();
    o.numbers = {0, 103};
    EXPECT_EQ(neighbour::PrintContactReview(o), 0);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象データは存在しませんでした！")});
    EXPECT_FALSE(jet::IsOpenHere(neighbour::Opt1Path(folder())));
    EXPECT_FALSE(QFile::exists(kelst::State().PdfOutputPath));
}

TEST_F(NeighbourWindowsTest, ReviewModeTwoTakesRowsWithAnyContactPointText)
{
    writePairRows(4, [](int i) { return i == 1 ? QString() : i == 2 ? QStringLiteral("0") : QStringLiteral("接点"); });
    ui::script::answer(ui::vbNo);
    neighbour::ReviewOptions o;
    o.mode = 2;
    o.marked = 1;
    o.numbers = {101};
    o.kind = MduPrint_V7::kPdf;
    EXPECT_EQ(neighbour::SelectReviewRows(folder(), o).size(), 3u);
    EXPECT_EQ(neighbour::PrintContactReview(o), 1);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(texts(pages[0]).contains(QStringLiteral("※－0")));
    // Three rows: three site texts, each over its number; no fourth running number.
    EXPECT_EQ(texts(pages[0]).count(QStringLiteral("住")), 3);
    EXPECT_EQ(texts(pages[0]).count(QStringLiteral("4")), 1);
    // Mode 1 leaves out every row without a number.
    o.mode = 1;
    EXPECT_TRUE(neighbour::SelectReviewRows(folder(), o).empty());
}

TEST_F(NeighbourWindowsTest, MissingFormEndsTheJobWithAMessageNamingIt)
{
    writePairRows(2, [](int) { return QString(); });
    QFile::remove(path(QStringLiteral("Cor_V8/kl_opt1.crf")));
    neighbour::ReviewOptions o;
    o.marked = 1;
    o.numbers = {101};
    o.kind = MduPrint_V7::kPdf;
    EXPECT_EQ(neighbour::PrintContactReview(o), 0);
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("kl_opt1.crf")));
    EXPECT_FALSE(QFile::exists(kelst::State().PdfOutputPath));
    EXPECT_FALSE(jet::IsOpenHere(neighbour::Opt1Path(folder())));
}

TEST_F(NeighbourWindowsTest, PairWindowLoadsEditsAndSavesTheMunicipality)
{
    writeTitle({{101, QStringLiteral("北市")}, {102, QStringLiteral("南町")}});
    writePairRows(2, [](int) { return QString(); });
    kl_opt1 w;
    w.Disp();
    // Municipality rows pack although the title keeps them on lines 2 and 4.
    EXPECT_EQ(w.vaSpread1->MaxRows(), 2);
    EXPECT_EQ(neighbour::CellText(*w.vaSpread1, 3, 2), QStringLiteral("南町"));
    w.ImNumber1[0]->setValue(101);
    w.ImText1[0]->setText(QStringLiteral("北市"));
    w.CSCmdBtn1_Click(0);
    EXPECT_EQ(w.vaSpread2->MaxRows(), 2);
    EXPECT_EQ(neighbour::CellText(*w.vaSpread2, 3, 2), QStringLiteral("2"));
    w.vaSpread2->SetMaxRows(4);
    ui::script::reset();
    w.CSCmdBtn1_Click(1);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しました！")});
    auto db = jet::OpenDatabase(neighbour::Opt1Path(folder()));
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル"), jet::dbOpenSnapshot)->RecordCount(), 2);
    db->Close();
    Opt1Municipality() = {};
    w.hide();
}

TEST_F(NeighbourWindowsTest, PriceListPrintsRowsAndPagesByLayout)
{
    writeTitle({{101, QStringLiteral("北市")}});
    std::vector<Site> sites;
    std::vector<Price> prices;
    for (int i = 1; i <= 23; ++i) {
        sites.push_back(Site{QStringLiteral("住"), static_cast<double>(i)});
        prices.push_back(Price{QStringLiteral("住"), static_cast<double>(i), 0, 100000.0 - i});
    }
    writeSites(101, QStringLiteral("北市"), sites);
    writePrices(101, QStringLiteral("北市"), prices);
    kl_opt3 w;
    ui::script::answer(ui::vbOK);
    w.Disp();
    EXPECT_EQ(w.PreviousYearEraText, QStringLiteral("令和8"));
    ui::script::reset();
    w.ImNumber1[0]->setValue(101);
    w.ImText1[0]->setText(QStringLiteral("北市"));
    ui::script::answer(ui::vbOK);
    w.CSCmdBtn1_Click(0);  // the group-file warning
    ui::script::answer(ui::vbOK);
    w.CSCmdBtn1_Click(1);  // creates kl_opt3.MDB
    w.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    w.Option3[0]->setChecked(true);  // standard price only: landscape, 20 rows
    ui::script::answer(ui::vbNo);
    w.kl_opt3_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].form.item(QStringLiteral("頁"))->value(), QStringLiteral("Ｐ．2"));
    EXPECT_EQ(pages[0].form.item(QStringLiteral("年度"))->value(), QStringLiteral("令和8年１月１日"));
    EXPECT_TRUE(texts(pages[1]).contains(QStringLiteral("23")));
    EXPECT_FALSE(texts(pages[1]).contains(QStringLiteral("24")));

    // Portrait two prices: 25 rows, so one page; the page range 2 … 2 of a one-page list prints page 1.
    pages.clear();
    w.Option3[1]->setChecked(true);
    w.Option4[1]->setChecked(true);
    w.vaSpread1->SetText(5, 1, vb::Variant(2.0));
    ui::script::answer(ui::vbNo);
    w.kl_opt3_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].settings.orientation, report::Orientation::Portrait);
    EXPECT_EQ(pages[0].form.item(QStringLiteral("所在地1"))->value(), QStringLiteral("本町住"));
    // The price column runs from 15250 to 16700: prices end 100 before its right rule,
    // in figures narrow enough that even "1,234,000" stays 100 clear of its left rule.
    const report::TextBox* price = nullptr;
    for (const report::TextBox& b : pages[0].form.drawnTexts())
        if (b.text == u"99,999") price = &b;
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->align, report::Align::Right);
    EXPECT_EQ(price->x + price->w, 16600);
    EXPECT_LE(report::lineWidth(QStringLiteral("1,234,000"), price->font), 16600 - 15250 - 100);
    Opt3Municipality() = {};
    w.hide();
}

// Renders each window at 1366x768 when KELST_SCREENSHOTS names a folder.
// The longest municipality name shows whole in every municipality column of the
// three windows: the pair grid's partner, the municipality lists of the print tabs.
TEST_F(NeighbourWindowsTest, MunicipalityColumnsShowTheLongestNameWhole)
{
    kl_opt1 pairs;
    kl_opt3 prices;
    const struct {
        const char* where;
        grid::SpreadGrid* g;
        int col;
    } cases[] = {{"kl_opt1 pairs", pairs.vaSpread2, 13},
                 {"kl_opt1 list", pairs.vaSpread1, 3},
                 {"kl_opt3 list", prices.vaSpread1, 3}};
    const QString name = QStringLiteral("東牟婁郡那智勝浦町");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QFontMetrics metrics(c.g->font());
        // The cell's width less its margins.
        const int room = static_cast<int>(std::lround(c.g->ColWidth(c.col) * c.g->charPixels())) - 6;
        EXPECT_GE(room, metrics.horizontalAdvance(name));
    }
}

TEST_F(NeighbourWindowsTest, ScreenshotsWhenAsked)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP();
    writeTitle({{101, QStringLiteral("北市")}, {102, QStringLiteral("南町")}});
    writePairRows(3, [](int i) { return QString::number(i); });
    writeSites(101, QStringLiteral("北市"), {Site{QStringLiteral("住"), 1}, Site{QStringLiteral("商"), 2}});
    writePrices(101, QStringLiteral("北市"),
                {Price{QStringLiteral("住"), 1, 0, 52000}, Price{QStringLiteral("商"), 2, 0, 81000}});
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbOK);
    kl_opt1 a;
    a.resize(1366, 768);
    a.Disp();
    a.ImNumber1[0]->setValue(101);
    a.ImText1[0]->setText(QStringLiteral("北市"));
    a.CSCmdBtn1_Click(0);
    a.grab().save(out + QStringLiteral("/kl_opt1_entry.png"));
    a.SSCommand1_Click(1);
    a.grab().save(out + QStringLiteral("/kl_opt1_print.png"));
    {
        neighbour::PairLine theirs{};
        theirs[2] = vb::Variant(QStringLiteral("中"));
        theirs[3] = vb::Variant(4.0);
        theirs[5] = vb::Variant(QStringLiteral("1"));
        theirs[9] = vb::Variant(60000.0);
        theirs[11] = vb::Variant(QStringLiteral("内"));
        theirs[12] = vb::Variant(101.0);
        theirs[13] = vb::Variant(QStringLiteral("北市"));
        theirs[14] = vb::Variant(QStringLiteral("住"));
        theirs[15] = vb::Variant(1.0);
        theirs[19] = vb::Variant(52000.0);
        neighbour::WritePairs(folder(), 1, 102, QStringLiteral("南町"), {theirs});
        kl_opt1_0 list(&a);
        list.Kensaku();
        list.show();
        list.grab().save(out + QStringLiteral("/kl_opt1_0.png"));
        list.hide();
    }
    Opt1Municipality() = {};
    a.hide();
    kl_opt2 b;
    b.resize(1366, 768);
    b.Disp();
    b.grab().save(out + QStringLiteral("/kl_opt2.png"));
    b.hide();
    kl_opt3 c;
    c.resize(1366, 768);
    c.Disp();
    c.ImNumber1[0]->setValue(101);
    c.ImText1[0]->setText(QStringLiteral("北市"));
    c.CSCmdBtn1_Click(0);
    c.grab().save(out + QStringLiteral("/kl_opt3_entry.png"));
    c.SSCommand1_Click(1);
    c.grab().save(out + QStringLiteral("/kl_opt3_print.png"));
    Opt3Municipality() = {};
    c.hide();

    // The reports as PDF files beside the screenshots.
    report::Control::setRecorder(nullptr);
    kelst::State().PdfOutputPath = out + QStringLiteral("/review.pdf");
    ui::script::answer(ui::vbNo);
    neighbour::ReviewOptions o;
    o.marked = 1;
    o.numbers = {101};
    o.block = QStringLiteral("東部");
    o.kind = MduPrint_V7::kPdf;
    neighbour::PrintContactReview(o);
    for (auto [twoPrices, portrait, name] :
         {std::tuple{false, false, "list_standard"}, std::tuple{true, false, "list_two"},
          std::tuple{true, true, "list_portrait"}}) {
        kl_opt3 d;
        d.Disp();
        d.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
        d.Option3[twoPrices ? 1 : 0]->setChecked(true);
        d.Option4[portrait ? 1 : 0]->setChecked(true);
        kelst::State().PdfOutputPath = out + QStringLiteral("/%1.pdf").arg(QString::fromUtf8(name));
        ui::script::answer(ui::vbNo);
        d.kl_opt3_prn(MduPrint_V7::kPdf);
        Opt3Municipality() = {};
        d.hide();
    }
}

// The standard-site price list in its three layouts with the longest values the site
// file holds beside ordinary ones: site 1 with a site number, address and appraiser as
// long as their stored width, site 2 with an 80-character address (the most the site
// window takes) and a 24-character appraiser, site 3 with a 28-character address; a
// 9-character municipality and 9-digit prices. No text leaves its box or the paper or
// runs over another, none is set below the floor; only a longest value may end in
// "…": the 80-character address and the long name print whole, on the lines their
// row holds, and the longest site number keeps its number whole on a line of its own.
TEST_F(NeighbourWindowsTest, PriceListKeepsTheLongestValuesInTheirColumns)
{
    const schema::DatabaseSchema& db = schema::SiteRecord();
    const QString table = QStringLiteral("主テーブル");
    const QString name = QStringLiteral("東牟婁郡那智勝浦町");
    const QString number = QStringLiteral("那智勝浦町天満－１２");
    const QString location = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
    const QString appraiser = QStringLiteral("株式会社那智勝浦不動産鑑定事務所　長谷川　健一郎");
    const QString longAddress = testsupport::LongestOf(location, 80);
    // A site's text with no number, 19 characters long.
    const QString alone = QStringLiteral("大字浦神字西ノ谷口１２３４番地の５６先");
    const QStringList longest{testsupport::LongestValue(db, table, QStringLiteral("標準宅地番号"), number),
                              testsupport::LongestValue(db, table, QStringLiteral("所在地番"), location),
                              testsupport::LongestValue(db, table, QStringLiteral("担当鑑定士"), appraiser)};
    writeTitle({{101, name}});
    const std::vector<Site> sites{
        Site{longest[0], 1, 999999, QStringLiteral("併用住宅"), 1, longest[1], longest[2]},
        Site{number, 2, 999999, QStringLiteral("併用住宅"), 1, longAddress, appraiser},
        Site{number, 3, 999999, QStringLiteral("併用住宅"), 1, location, QStringLiteral("長谷川　健一郎")},
        Site{alone, 0, 0, QStringLiteral("住宅"), 1, QStringLiteral("所"), QStringLiteral("山田")},
        Site{alone, 4, 999999, QStringLiteral("住宅"), 1, QStringLiteral("所"), QStringLiteral("山田")}};
    std::vector<Price> prices;
    for (const Site& s : sites) prices.push_back(Price{s.number, s.n1, s.n2, 123456789.0 - s.n1, 98765432.0});
    writeSites(101, name, sites);
    writePrices(101, name, prices);
    kl_opt3 w;
    ui::script::answer(ui::vbOK);
    w.Disp();
    ui::script::reset();
    w.ImNumber1[0]->setValue(101);
    w.ImText1[0]->setText(name);
    ui::script::answer(ui::vbOK);
    w.CSCmdBtn1_Click(0);  // the group-file warning
    ui::script::answer(ui::vbOK);
    w.CSCmdBtn1_Click(1);  // creates kl_opt3.MDB
    w.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    struct Layout {
        const char* label;
        int prices, orientation;  // Option3 and Option4 indexes
    };
    const Layout layouts[] = {{"standard price", 0, 0}, {"two prices", 1, 0}, {"two prices, portrait", 1, 1}};
    auto whole = [](const testsupport::FittedText& t) { return !t.cut && t.lines.join(QString()) == t.text; };
    for (const Layout& l : layouts) {
        pages.clear();
        w.Option3[l.prices]->setChecked(true);
        w.Option4[l.orientation]->setChecked(true);
        ui::script::answer(ui::vbNo);
        w.kl_opt3_prn(MduPrint_V7::kPdf);
        ASSERT_EQ(pages.size(), 1u) << l.label;
        const testsupport::PageFit fit = testsupport::CheckPage(
            pages[0].form, pages[0].settings, [&](const QString& t) { return testsupport::HoldsOneOf(t, longest); });
        EXPECT_TRUE(fit.faults.isEmpty()) << l.label << ":\n" << fit.faults.join(u'\n').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
        EXPECT_TRUE(room.isEmpty()) << l.label << ":\n" << room.join(u'\n').toStdString();
        int located = 0, long80 = 0, names = 0, numbers = 0, shortNames = 0;
        for (const auto& t : fit.texts) {
            // The longest site number gives up the end of its text, never its number.
            if (t.text == QStringLiteral("1－999999")) numbers += t.lines == QStringList{t.text};
            if (t.text == location) {
                ++located;
                // Each layout has room for the address at its full height.
                EXPECT_EQ(t.heightPercent, 100) << l.label << ": " << t.lines.join(u'/').toStdString();
            }
            if (t.text == longAddress) {
                ++long80;
                EXPECT_TRUE(whole(t)) << l.label << ": " << t.lines.join(u'/').toStdString();
                // The 7 mm landscape row holds it on two lines; the portrait one has three.
                if (l.orientation == 0) {
                    EXPECT_EQ(t.lines.size(), 2) << l.label;
                }
            }
            if (t.text == appraiser) {
                ++names;
                EXPECT_TRUE(whole(t)) << l.label << ": " << t.lines.join(u'/').toStdString();
            }
            // A name of family and given name is broken, if at all, between the two:
            // never inside either ("長谷川　健一 / 郎").
            if (QString(t.text).remove(QStringLiteral("\r\n")).remove(QChar(0x3000)) ==
                QStringLiteral("長谷川健一郎")) {
                ++shortNames;
                EXPECT_TRUE(t.lines == QStringList{QStringLiteral("長谷川　健一郎")} ||
                            t.lines == (QStringList{QStringLiteral("長谷川"), QStringLiteral("健一郎")}))
                    << l.label << ": " << t.lines.join(u'/').toStdString();
            }
        }
        EXPECT_EQ(shortNames, 1) << l.label;
        EXPECT_EQ(located, 1) << l.label;
        EXPECT_EQ(long80, 1) << l.label;
        EXPECT_EQ(names, 1) << l.label;
        EXPECT_EQ(numbers, 1) << l.label;
        // Every number on a line of its own under its text, so that "…天満－１２" and
        // "2－999999" are never read as one; the text of real length whole.
        for (const char* n : {"1－999999", "2－999999", "3－999999"})
            EXPECT_EQ(testsupport::LinesHoldingAlone(fit, QString::fromUtf8(n)), 1) << l.label << ": " << n;
        EXPECT_TRUE(testsupport::PrintsWholeText(fit, number)) << l.label;
        // The text with no number whole on the lines of its cell, never cut, and in
        // lettering no smaller than the same text's over its number (it has the number's
        // line too), not on one line of small letters.
        EXPECT_TRUE(testsupport::PrintsWholeText(fit, alone)) << l.label;
        QStringList aloneLines;
        long long aloneSize = LLONG_MAX, numberedSize = LLONG_MAX;
        for (const auto& t : fit.texts) {
            // Its lines, drawn one by one.
            if (t.text.size() < 4 || !alone.contains(QString(t.text).remove(QChar(0x2026)))) continue;
            EXPECT_FALSE(t.cut) << l.label << ": " << t.lines.join(u'/').toStdString();
            // The text alone is drawn in the row above the one with its number.
            const bool numbered = std::any_of(fit.texts.begin(), fit.texts.end(), [&](const auto& n) {
                return n.text == QStringLiteral("4－999999") && n.box.top() > t.box.top() &&
                       n.box.top() - t.box.top() < 500;
            });
            for (const report::Lettering& f : t.lineFonts)
                (numbered ? numberedSize : aloneSize) =
                    std::min(numbered ? numberedSize : aloneSize, static_cast<long long>(f.height) * f.width);
            if (!numbered) aloneLines += t.lines;
        }
        EXPECT_EQ(aloneLines.join(QString()), alone) << l.label << ": " << aloneLines.join(u'/').toStdString();
        EXPECT_GE(aloneSize, numberedSize) << l.label << ": " << aloneLines.join(u'/').toStdString();
    }
    Opt3Municipality() = {};
    w.hide();
}

// A full page of the review: row 1 with the contact point, municipality, site number,
// public-site mark and names as long as their stored width; the others with
// 9-character municipalities, 20-byte site numbers and numbers with the largest 番
// and 号, 9-digit prices, the widest rate and names of 24 and 22 characters (an
// office's name with the appraiser's), on rows inside (内) and outside (外). Only a
// longest value may be cut; the long names print whole, broken onto the row's second
// line.
TEST_F(NeighbourWindowsTest, ReviewKeepsTheLongestValuesInTheirColumns)
{
    const QString name = QStringLiteral("東牟婁郡那智勝浦町");
    const QString nameA = QStringLiteral("株式会社那智勝浦不動産鑑定事務所　勅使河原　三四郎");
    const QString nameB = QStringLiteral("紀南不動産鑑定事務所　長谷川　健一郎");
    const schema::DatabaseSchema& opt1 = schema::Opt1();
    auto longestOf = [&](const char16_t* field, const QString& seed) {
        return testsupport::LongestValue(opt1, QStringLiteral("主テーブル"), QString::fromUtf16(field), seed);
    };
    const QStringList longest{longestOf(u"主要接点", QStringLiteral("本町通り")),
                              longestOf(u"公基Ａ", QStringLiteral("公基一致")),
                              longestOf(u"担当者Ａ", nameA),
                              longestOf(u"行市区町村", name),
                              longestOf(u"行宅地番号", QStringLiteral("那智勝浦町天満－１２")),
                              longestOf(u"公基Ｂ", QStringLiteral("公基一致")),
                              longestOf(u"担当者Ｂ", nameB)};
    {
        const QString f = neighbour::Opt1Path(folder());
        jet::DatabasePtr slot;
        kelst::CreateOpt1Database(1, f, slot, QStringLiteral("kl_opt1.MDB"));
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (int i = 1; i <= 25; ++i) {
            const bool numbered = i % 4 >= 2;  // a text with the largest 番 and 号, or a text alone
            auto set = [&](const char16_t* field, const vb::Variant& v) { rs->SetValue(QString::fromUtf16(field), v); };
            rs->AddNew();
            set(u"市区町村№", 101.0);
            set(u"市区町村", name);
            set(u"標準宅地番号",
                numbered ? QStringLiteral("天満") : QStringLiteral("那智勝浦町天満－%1").arg(QChar(u'０' + i % 10)));
            set(u"標準宅地番号１", numbered ? 9999.0 - i : 0.0);
            set(u"標準宅地番号２", numbered ? 999999.0 : 0.0);
            set(u"行番号", static_cast<double>(i));
            const bool atLongest = i == 1;
            set(u"主要接点", atLongest ? longest[0] : QStringLiteral("本町通り"));
            set(u"公基Ａ", atLongest ? longest[1] : QStringLiteral("公基一致"));
            set(u"担当者Ａ", atLongest ? longest[2] : nameA);
            set(u"用途区分", QStringLiteral("併住"));
            set(u"価格Ａ", 999999999.0 - i);
            set(u"格差率", -999.0);
            set(u"内外区分", i % 2 ? QStringLiteral("内") : QStringLiteral("外"));
            set(u"行市区町村", atLongest ? longest[3] : name);
            set(u"行宅地番号", atLongest  ? longest[4]
                               : numbered ? QStringLiteral("天満")
                                          : QStringLiteral("那智勝浦町天満－１２"));
            set(u"行宅地番号１", numbered ? 9999.0 : 0.0);
            set(u"行宅地番号２", numbered ? 999999.0 : 0.0);
            set(u"公基Ｂ", atLongest ? longest[5] : QStringLiteral("公基一致"));
            set(u"担当者Ｂ", atLongest ? longest[6] : nameB);
            set(u"価格Ｂ", 999999999.0 - i);
            rs->Update();
        }
    }
    ui::script::answer(ui::vbNo);
    neighbour::ReviewOptions o;
    o.marked = 1;
    o.numbers = {101};
    o.block = QStringLiteral("東牟婁・那智勝浦分科会");
    o.kind = MduPrint_V7::kPdf;
    EXPECT_EQ(neighbour::PrintContactReview(o), 1);
    ASSERT_EQ(pages.size(), 1u);
    auto isLongest = [&](const QString& t) { return testsupport::HoldsOneOf(t, longest); };
    const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings, isLongest);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    int names = 0, appraisers = 0;
    for (const auto& t : fit.texts) {
        if (t.text == name) ++names;
        if (isLongest(t.text)) continue;
        EXPECT_FALSE(t.cut) << t.text.toStdString() << ": " << t.lines.join(u'/').toStdString();
        if (t.text == nameA || t.text == nameB) {
            ++appraisers;
            EXPECT_EQ(t.lines.join(QString()), t.text);
            EXPECT_EQ(t.lines.size(), 2) << t.lines.join(u'/').toStdString();
        }
    }
    EXPECT_EQ(names, 49);       // row 1 names the other municipality at its longest
    EXPECT_EQ(appraisers, 48);  // A and B on every row but the first
}

// Rows of the review with site texts as long as the field stores and of real length,
// each with its numbers, municipalities of 9 and 23 characters and appraisers of 25 and
// 30 on both sides: every site's number prints whole, its text giving way to it; the
// municipalities and the 25-character names print whole; a 30-character name, longer
// than the row's two lines hold, ends in "…" only because the row has no room for
// another line.
TEST_F(NeighbourWindowsTest, ReviewKeepsSiteNumbersAndRealNamesWhole)
{
    using namespace testsupport::real;
    const QString longest = testsupport::LongestValue(schema::Opt1(), QStringLiteral("主テーブル"),
                                                      QStringLiteral("行宅地番号"), kSiteText);
    const QString longestA = testsupport::LongestValue(schema::Opt1(), QStringLiteral("主テーブル"),
                                                       QStringLiteral("標準宅地番号"), kSiteText);
    {
        const QString f = neighbour::Opt1Path(folder());
        jet::DatabasePtr slot;
        kelst::CreateOpt1Database(1, f, slot, QStringLiteral("kl_opt1.MDB"));
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (int i = 1; i <= 4; ++i) {
            auto set = [&](const char16_t* field, const vb::Variant& v) { rs->SetValue(QString::fromUtf16(field), v); };
            const bool atLongest = i <= 2;
            rs->AddNew();
            set(u"市区町村№", 101.0);
            set(u"市区町村", i % 2 ? kMunicipality : kLongMunicipality);
            set(u"標準宅地番号", atLongest ? longestA : kSiteText);
            set(u"標準宅地番号１", 10.0 + i);
            set(u"標準宅地番号２", kSiteSecond);
            set(u"行番号", static_cast<double>(i));
            set(u"主要接点", QStringLiteral("本町通り"));
            set(u"公基Ａ", QStringLiteral("公基一致"));
            set(u"担当者Ａ", i % 2 ? kName25 : kName30);
            set(u"用途区分", QStringLiteral("併住"));
            set(u"価格Ａ", 999999999.0 - i);
            set(u"格差率", -999.0);
            set(u"内外区分", i % 2 ? QStringLiteral("内") : QStringLiteral("外"));
            set(u"行市区町村", i % 2 ? kLongMunicipality : kMunicipality);
            set(u"行宅地番号", atLongest ? longest : kSiteText);
            set(u"行宅地番号１", 20.0 + i);
            set(u"行宅地番号２", kSiteSecond);
            set(u"公基Ｂ", QStringLiteral("公基一致"));
            set(u"担当者Ｂ", i % 2 ? kName30 : kName25);
            set(u"価格Ｂ", 999999999.0 - i);
            rs->Update();
        }
    }
    ui::script::answer(ui::vbNo);
    neighbour::ReviewOptions o;
    o.marked = 1;
    o.numbers = {101};
    o.kind = MduPrint_V7::kPdf;
    EXPECT_EQ(neighbour::PrintContactReview(o), 1);
    ASSERT_EQ(pages.size(), 1u);
    const testsupport::PageFit fit =
        testsupport::CheckPage(pages[0].form, pages[0].settings, [&](const QString& t) { return t == kName30; });
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
    EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("%1-999999").arg(10 + i))) << "A " << i;
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("%1-999999").arg(20 + i))) << "B " << i;
    }
    // The site's text whole and its number on a line of its own under it.
    EXPECT_TRUE(testsupport::PrintsWholeText(fit, kSiteText));
    for (const char* number : {"13-999999", "24-999999"}) {
        EXPECT_EQ(testsupport::LinesHoldingAlone(fit, QString::fromLatin1(number)), 1) << number;
        EXPECT_EQ(testsupport::LinesRunningIntoNumber(fit, kSiteText, QString::fromLatin1(number)), QStringList())
            << number;
    }
    int municipalities = 0, names = 0;
    for (const auto& t : fit.texts) {
        if (t.text == kLongMunicipality || t.text == kMunicipality) {
            ++municipalities;
            EXPECT_EQ(t.lines.join(QString()), t.text);
        }
        if (t.text == kName25) {
            ++names;
            EXPECT_EQ(t.lines.join(QString()), t.text);
        }
        const bool shortened = t.lines.join(QString()).contains(QChar(0x2026));
        if (shortened) {
            // Only the longest site text gives way, on its own line over its number, and the
            // 30-character name, on the last of its row's lines (drawn one by one).
            const QString kept = QString(t.text).remove(QChar(0x2026));
            EXPECT_TRUE(t.text == kName30 || (!kept.isEmpty() && kName30.contains(kept)) ||
                        (t.text.startsWith(kSiteText) && !t.text.contains(u'-')))
                << t.text.toStdString();
        }
    }
    EXPECT_EQ(municipalities, 8);
    EXPECT_EQ(names, 4);
}

}  // namespace

}  // namespace windows_test
