#include "../masters/master_fixtures.h"
#include "grid_cells.h"
#include "masters/code_pick_list.h"
#include "rank_list_fixture.h"

#include "../trend/recording.h"
#include "common/settings_files.h"
#include "data/schema.h"
#include "longest_values.h"
#include "ranking/kl_10.h"
#include "shell/kl_main.h"
#include "text_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace kl_10_test {

using testsupport::cellText;
using testsupport::columnTexts;

namespace {

using ranklist::Priced;

const QString kCity = QStringLiteral("中央市");

class Kl10Test : public ranklist::RankListTest {
protected:
    void SetUp() override
    {
        RankListTest::SetUp();
        // Stored out of 整理番号 order; abbreviations: a quote in one of them.
        addPriced(1, kCity,
                  {{QStringLiteral("5"), QStringLiteral("住宅"), 50000.0, 101.0, 5},
                   {QStringLiteral("1"), QStringLiteral("商業"), 90000.0, 99.0, 1},
                   {QStringLiteral("3"), QStringLiteral("住宅"), 30000.0, 0, 3},
                   {QStringLiteral("2"), QStringLiteral("工業"), 20000.0, 0, 2},
                   {QStringLiteral("4"), QStringLiteral("住宅"), 0.0, 0, 4}});
        {
            auto db = jet::OpenDatabase(file(1, QStringLiteral("h")));
            const std::pair<const char*, const char*> abbreviations[] = {{"5", "駅'前"}, {"1", "駅'前"}, {"3", "本町"}};
            for (const auto& [site, a] : abbreviations)
                db->Execute(QStringLiteral("UPDATE 主テーブル SET 略称 = ? WHERE 標準宅地番号 = ?"),
                            {vb::Variant(QString::fromUtf8(a)), vb::Variant(QString::fromUtf8(site))});
        }
        const QString ini = folder() + QStringLiteral("/Kelst.ini");
        ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini, QStringLiteral("1"));
        ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini, kCity);
        ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini,
                                 QStringLiteral("令和"));
        ZkGlobal::WriteIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini,
                                 QStringLiteral("7"));
        window = new kl_10;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->Disp();
        ui::script::reset();
    }
    void TearDown() override
    {
        delete window;
        delete kl_main::Loaded();
        RankListTest::TearDown();
    }
    QStringList sites() const { return columnTexts(window->vaSpread1, kl_10::kColSite); }
    void tick(const QStringList& classes)
    {
        for (int c = 1; c <= window->vaSpread3->MaxCols(); ++c)
            window->vaSpread3->SetText(
                c, 1,
                vb::Variant(classes.contains(cellText(window->vaSpread3, c, 2)) ? QStringLiteral("1")
                                                                                : QStringLiteral("0")));
    }
    kl_10* window = nullptr;
};

TEST_F(Kl10Test, OpensWithEveryUseClassTicked)
{
    EXPECT_EQ(window->vaSpread3->MaxCols(), 3);
    QStringList names;
    for (int c = 1; c <= 3; ++c) names << cellText(window->vaSpread3, c, 2) + cellText(window->vaSpread3, c, 1);
    EXPECT_EQ(names, (QStringList{"住宅1", "商業1", "工業1"}));
    EXPECT_TRUE(window->Option1[0]->isChecked());
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);
}

TEST_F(Kl10Test, SelectionByUseClassOrAbbreviation)
{
    struct Case {
        const char* name;
        bool byAbbreviation;
        QString abbreviation;
        QStringList ticked;
        QString message;  // empty: none
        QStringList listed;
    };
    const std::vector<Case> cases{
        {"every class", false, QString(), {"住宅", "商業", "工業"}, QString(), {"1", "2", "3", "4", "5"}},
        {"two classes", false, QStringLiteral("本町"), {"住宅", "工業"}, QString(), {"2", "3", "4", "5"}},
        {"no class", false, QString(), {}, QStringLiteral("用途区分を選択して下さい！"), {}},
        {"abbreviation, no text", true, QStringLiteral("  "), {"住宅"}, QStringLiteral("略称を選択して下さい！"), {}},
        {"abbreviation, no class", true, QStringLiteral("本町"), {}, QStringLiteral("用途区分を選択して下さい！"), {}},
        {"abbreviation with a quote", true, QStringLiteral("駅'前 "), {"住宅", "商業"}, QString(), {"1", "5"}},
        {"abbreviation, one class", true, QStringLiteral("駅'前"), {"住宅"}, QString(), {"5"}},
    };
    for (const Case& c : cases) {
        // A full list first, so that a refusal shows it cleared.
        tick({QStringLiteral("住宅"), QStringLiteral("商業"), QStringLiteral("工業")});
        window->Option1[0]->setChecked(true);
        window->LoadTable10();
        ASSERT_EQ(window->vaSpread1->MaxRows(), 5) << c.name;
        ui::script::reset();
        window->Option1[c.byAbbreviation ? 1 : 0]->setChecked(true);
        window->Combo1->setCurrentText(c.abbreviation);
        tick(c.ticked);
        window->LoadTable10();
        EXPECT_EQ(ui::script::prompts().empty() ? QString() : ui::script::prompts().back(), c.message) << c.name;
        EXPECT_EQ(sites(), c.listed) << c.name;
    }
    // No municipality: the message, and the list is left as it was.
    tick({QStringLiteral("住宅")});
    window->Option1[0]->setChecked(true);
    window->LoadTable10();
    window->ImNumber1[0]->setValue(0);
    window->LoadTable10();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("市区町村番号を入力して下さい。"));
    EXPECT_EQ(sites(), (QStringList{"3", "4", "5"}));
}

TEST_F(Kl10Test, ComputeRanksAndShowsStatisticsPerUseClass)
{
    window->CSCmdBtn1_Click(0);
    EXPECT_TRUE(ui::script::prompts().empty());
    // Within use class by current price, highest first; classes in their number order.
    EXPECT_EQ(sites(), (QStringList{"5", "3", "4", "1", "2"}));
    EXPECT_EQ(cellText(window->vaSpread1, kl_10::kColAppraiser, 1), QStringLiteral("鑑定5"));
    EXPECT_EQ(cellText(window->vaSpread1, kl_10::kColBunkakai, 1), QStringLiteral("第1分科会"));
    EXPECT_EQ(cellText(window->vaSpread1, kl_10::kColUseClassKey, 1), QStringLiteral("01住宅"));
    EXPECT_EQ(cellText(window->vaSpread3, 1, 3), QStringLiteral("50000"));
    EXPECT_EQ(cellText(window->vaSpread3, 1, 4), QStringLiteral("30000"));
    EXPECT_EQ(cellText(window->vaSpread3, 1, 5), QStringLiteral("40000"));
    EXPECT_EQ(cellText(window->vaSpread3, 3, 3), QStringLiteral("20000"));
    EXPECT_EQ(window->Label2[2]->text(), QStringLiteral("[用途] (今回)標準価格 降順"));
    window->DATA_SORT(3, 5);
    EXPECT_EQ(window->Label2[2]->text(), QStringLiteral("[全体] (今回)標準価格 降順"));
    EXPECT_EQ(sites(), (QStringList{"1", "5", "3", "2", "4"}));
    // No class ticked: the list empties, the statistics read 0 and per class nothing.
    window->HandleToolbarCommand(QStringLiteral("ID_用途区分全OFF"));
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("用途区分を選択して下さい！"));
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);
    EXPECT_EQ(cellText(window->vaSpread2, 3, 1), QStringLiteral("0"));
    EXPECT_EQ(cellText(window->vaSpread3, 1, 3), QString());
}

// Memo-price rows keyed in the other width ("５" for site "5", as records from peers
// and CSV files come) are their sites' own, as the index finds them: the prices show
// and rank as they do under the sites' own spelling.
TEST_F(Kl10Test, PricesKeyedInTheOtherWidthShowWithTheirSites)
{
    {
        auto db = jet::OpenDatabase(file(1, QStringLiteral("m")));
        for (const auto& [site, wide] : {std::pair{"5", "５"}, std::pair{"1", "１"}, std::pair{"3", "３"}})
            db->Execute(QStringLiteral("UPDATE 主テーブル SET 標準宅地番号 = ? WHERE 標準宅地番号 = ?"),
                        {vb::Variant(QString::fromUtf8(wide)), vb::Variant(QString::fromUtf8(site))});
    }
    window->CSCmdBtn1_Click(0);
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(sites(), (QStringList{"5", "3", "4", "1", "2"}));
    EXPECT_EQ(cellText(window->vaSpread3, 1, 3), QStringLiteral("50000"));
    EXPECT_EQ(cellText(window->vaSpread3, 1, 4), QStringLiteral("30000"));
    EXPECT_EQ(cellText(window->vaSpread3, 1, 5), QStringLiteral("40000"));
    EXPECT_EQ(cellText(window->vaSpread3, 2, 3), QStringLiteral("90000"));
}

TEST_F(Kl10Test, AbbreviationListOfTheMunicipality)
{
    window->Combo1->setCurrentText(QStringLiteral("typed"));
    window->load_riyaku();
    EXPECT_EQ(window->Combo1->currentText(), QString());
    QStringList items;
    for (int i = 0; i < window->Combo1->count(); ++i) items << window->Combo1->itemText(i);
    EXPECT_EQ(items, (QStringList{"", "駅'前", "本町"}));  // in the database's order
    window->ImNumber1[0]->setValue(2);
    window->ImText1[0]->setText(QStringLiteral("北町"));
    window->load_riyaku();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("北町の標準宅地調書は存在しません！"));
    EXPECT_EQ(window->Combo1->count(), 0);
    window->ImNumber1[0]->setValue(0);
    window->load_riyaku();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("市区町村コードを入力して下さい。"));
}

TEST_F(Kl10Test, LocationSortKeepsRanksAndTiesBySiteOrder)
{
    {
        auto db = jet::OpenDatabase(file(1, QStringLiteral("h")));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 所在地番 = ?"), {vb::Variant(QStringLiteral("同じ町"))});
    }
    window->CSCmdBtn1_Click(0);
    window->HandleToolbarCommand(QStringLiteral("ID_所在地並替"));
    EXPECT_EQ(sites(), (QStringList{"1", "2", "3", "4", "5"}));
}

class Kl10PrintTest : public Kl10Test {
protected:
    void SetUp() override
    {
        Kl10Test::SetUp();
        installForm("KL_10.crf");
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
    }
    // The five sites of the three use classes listed by price and all marked for print.
    void listAllMarked()
    {
        tick({QStringLiteral("住宅"), QStringLiteral("商業"), QStringLiteral("工業")});
        window->Option1[0]->setChecked(true);
        window->LoadTable10();
        ASSERT_EQ(window->vaSpread1->MaxRows(), 5);
        window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    }
    // Prints the list and checks its one page: nothing runs over another text or out
    // of its box, and only mayBeCut may end in "…".
    testsupport::PageFit printedPage(const QString& mayBeCut)
    {
        trendfixture::PageRecording rec;
        window->KL_10_prn(MduPrint_V7::kPdf);
        EXPECT_EQ(rec.pages.size(), 1u);
        if (rec.pages.empty()) return {};
        testsupport::PageFit fit = testsupport::CheckPage(rec.pages[0].page->form, rec.pages[0].page->settings,
                                                          [&](const QString& t) { return t == mayBeCut; });
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        return fit;
    }
};

TEST_F(Kl10PrintTest, AbbreviationHeadsThePageAndNoDateIsPrinted)
{
    window->Option1[1]->setChecked(true);
    window->Combo1->setCurrentText(QStringLiteral("駅'前"));
    window->CSCmdBtn1_Click(0);
    window->HandleToolbarCommand(QStringLiteral("ID_全ON"));
    window->Check1[3]->setChecked(true);
    trendfixture::PageRecording rec;
    window->KL_10_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    const trendfixture::RecordedPage p = rec.pages[0];
    EXPECT_EQ(p.item(QStringLiteral("市区町村")), kCity);
    EXPECT_EQ(p.item(QStringLiteral("並替")), QStringLiteral("[用途] (今回)標準価格 降順"));
    EXPECT_EQ(p.item(QStringLiteral("年度A")), QStringLiteral("令和７年度"));
    EXPECT_EQ(p.item(QStringLiteral("年度C")), QStringLiteral("令和７年度"));
    EXPECT_EQ(p.item(QStringLiteral("鑑定士1")), QStringLiteral("鑑定5"));
    ASSERT_FALSE(p.at(3300).empty());
    EXPECT_EQ(p.at(3300).front()->text, QStringLiteral("駅'前"));
    EXPECT_EQ(p.at(3300).front()->x, 2200);
    EXPECT_TRUE(p.at(1800).empty());  // no creation date
    // By use class nothing stands there.
    window->Option1[0]->setChecked(true);
    trendfixture::PageRecording again;
    window->KL_10_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(again.pages.size(), 1u);
    EXPECT_TRUE(again.pages[0].at(3300).empty());
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        window->Option1[1]->setChecked(true);
        kelst::State().PdfOutputPath = qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/KL_10.pdf");
        window->KL_10_prn(MduPrint_V7::kPdf);
    }
}

// The appraiser of a row takes the two lines of the row when one does not hold the
// name: 24 characters (an office's name with the appraiser's) print whole; a name as
// long as its stored width fills both lines and ends in "…"; nothing runs over
// another text or out of its box.
TEST_F(Kl10PrintTest, LongNamesBreakOntoTheSecondLineOfTheirRow)
{
    const QString office = QStringLiteral("株式会社那智勝浦不動産鑑定事務所　長谷川　健一郎");
    const QString longest = testsupport::LongestValue(schema::SiteRecord(), QStringLiteral("主テーブル"),
                                                      QStringLiteral("担当鑑定士"), office);
    listAllMarked();
    if (HasFatalFailure()) return;
    window->vaSpread1->SetText(kl_10::kColAppraiser, 1, vb::Variant(office));
    window->vaSpread1->SetText(kl_10::kColAppraiser, 2, vb::Variant(longest));
    const testsupport::PageFit fit = printedPage(longest);
    int names = 0;
    for (const auto& t : fit.texts) {
        if (t.text == office) {
            ++names;
            EXPECT_FALSE(t.cut);
            EXPECT_EQ(t.lines.size(), 2) << t.lines.join(u'/').toStdString();
            EXPECT_EQ(t.lines.join(QString()), office);
        }
        // The longest takes its row's lines and gives way to "…" once they are full.
        if (t.text == longest || (t.text.contains(QChar(0x2026)) && t.text.startsWith(longest.left(10)))) {
            ++names;
            EXPECT_TRUE(t.cut || t.lines.join(QString()).contains(QChar(0x2026)));
            EXPECT_GE(t.lines.size(), 2) << t.lines.join(u'/').toStdString();
        }
    }
    EXPECT_EQ(names, 2);
}

// Rows with real-length values: a site number as long as its stored width, one of ten
// characters with six and six digits, one of ten characters with 12－3, a location of
// 東牟婁郡那智勝浦町, nine-digit prices. Every number takes a line of its own under its
// text, whole, so that "…沿い" and "12－3" are never read as one; nothing runs over
// another text or out of its box, and only the longest text may end in "…".
TEST_F(Kl10PrintTest, RealLengthSiteNumbersAndPricesStayInTheirColumns)
{
    const QString ten = QStringLiteral("路線価国道１６号沿い");
    const QString longest = testsupport::LongestValue(schema::SiteRecord(), QStringLiteral("主テーブル"),
                                                      QStringLiteral("標準宅地番号"), ten);
    listAllMarked();
    if (HasFatalFailure()) return;
    grid::SpreadGrid* g = window->vaSpread1;
    const struct {
        QString text;
        const char* first;
        const char* second;
    } rows[] = {{longest, "123456", "789012"}, {ten, "123456", "789012"}, {ten, "12", "3"}};
    for (int r = 1; r <= 3; ++r) {
        g->SetText(kl_10::kColSite, r, vb::Variant(rows[r - 1].text));
        g->SetText(kl_10::kColSite1, r, vb::Variant(QString::fromLatin1(rows[r - 1].first)));
        g->SetText(kl_10::kColSite2, r, vb::Variant(QString::fromLatin1(rows[r - 1].second)));
        g->SetText(kl_10::kColAddress, r, vb::Variant(QStringLiteral("東牟婁郡那智勝浦町大字天満字天満4567番地の12")));
        for (int col = 8; col <= 11; ++col) g->SetText(col, r, vb::Variant(987654321.0));
    }
    trendfixture::PageRecording rec;
    window->KL_10_prn(MduPrint_V7::kPdf);
    ASSERT_EQ(rec.pages.size(), 1u);
    const testsupport::PageFit fit = testsupport::CheckPage(rec.pages[0].page->form, rec.pages[0].page->settings,
                                                            [&](const QString& t) { return t == longest; });
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    int numbers = 0;
    for (const auto& t : fit.texts) {
        if (t.text == longest) continue;
        EXPECT_FALSE(t.cut) << t.text.toStdString() << ": " << t.lines.join(u'/').toStdString();
        if (t.text == u"123456－789012") {
            ++numbers;
            EXPECT_EQ(t.lines, QStringList{t.text});
        }
    }
    EXPECT_EQ(numbers, 2);  // under the two long texts
    // Row 3 (5400 + 800 * 2 to 8000): the text whole, its number under it on a line of its own.
    const report::TextBox* site = nullptr;
    const report::TextBox* number = nullptr;
    for (const auto& t : rec.pages[0].page->form.drawnTexts()) {
        if (t.y < 7000 || t.y >= 7800 || t.x != 4100) continue;
        if (t.text == ten) site = &t;
        if (t.text == u"12－3") number = &t;
    }
    ASSERT_TRUE(site && number);
    EXPECT_LT(site->y + site->font.height, number->y);
    EXPECT_EQ(testsupport::LinesHoldingAlone(fit, QStringLiteral("12－3")), 1);
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        kelst::State().PdfOutputPath = qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/KL_10_longest.pdf");
        window->KL_10_prn(MduPrint_V7::kPdf);
    }
}

// The municipality pick list: the entry of the number field shows it, a double click
// takes a municipality without loading, Enter looks a changed number's name up and loads.
TEST_F(Kl10Test, PickListChoosesAndEnterLooksTheNameUpAndLoads)
{
    kelst::State().CodeFolder = path(QStringLiteral("code"));
    kelst::State().CurrentPrefectureCode = 13;
    QDir().mkpath(kelst::State().CodeFolder);
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                   {{1, 1, kCity}, {3, 2, QStringLiteral("北町")}});
    window->ImNumber1[0]->setValue(0);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(window->ImNumber1[0], &in);
    EXPECT_EQ(window->PickList->Owner(), 0);
    ASSERT_EQ(window->List1->count(), 2);
    EXPECT_FALSE(window->List1->isHidden());
    window->List1->setCurrentRow(1);
    emit window->List1->itemDoubleClicked(window->List1->item(1));
    EXPECT_EQ(window->ImNumber1[0]->value(), 2);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北町"));
    EXPECT_TRUE(window->List1->isHidden());
    EXPECT_EQ(window->vaSpread1->MaxRows(), 0);

    // On a shown window the choice moves on to "計算", and the list stays closed.
    window->resize(1366, 768);
    window->show();
    window->activateWindow();
    window->vaSpread1->setFocus();
    QCoreApplication::processEvents();
    window->ImNumber1[0]->setFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->List1->isHidden());
    window->List1->setCurrentRow(0);
    emit window->List1->itemDoubleClicked(window->List1->item(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->ImNumber1[0]->value(), 1);
    EXPECT_EQ(QApplication::focusWidget(), window->CSCmdBtn1[0]);
    EXPECT_TRUE(window->List1->isHidden());

    window->ImNumber1[0]->setValue(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->ImNumber1[0], &enter);
    EXPECT_EQ(window->ImText1[0]->text(), kCity);
    EXPECT_EQ(sites().size(), 5);
}

}  // namespace

}  // namespace kl_10_test
