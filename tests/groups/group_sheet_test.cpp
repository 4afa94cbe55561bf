// The group sheet through the recording report backend: boxes, texts, paging,
// ratios, connectors; one job for a run of the dialog; a missing form.

#include "grid_cells.h"
#include "groups_fixture.h"

#include "common/settings_files.h"
#include "data/schema.h"
#include "groups/group_records.h"
#include "groups/group_sheet.h"
#include "groups/kl_prn_08.h"
#include "longest_values.h"
#include "pdf_text.h"
#include "platform/grid/spread_grid.h"
#include "platform/report/control.h"
#include "platform/report/render.h"
#include "print/MduPrint_V7.h"
#include "print/kl_print.h"
#include "real_lengths.h"
#include "text_fit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>

namespace group_sheet_test {

using testsupport::cellText;

namespace {

using namespace groupsfixture;

class GroupSheetTest : public GroupsTest {
protected:
    void SetUp() override
    {
        GroupsTest::SetUp();
        installSheetForm();
        report::Control::setRecorder(&pages);
        kl_print::PrintJobOpen() = false;
    }
    void TearDown() override
    {
        report::Control::setRecorder(nullptr);
        MduPrint_V7::AbandonPrint();
        kl_print::PrintJobOpen() = false;
        GroupsTest::TearDown();
    }

    // One large representative "中1" with members "員1" … "員<members>" directly under it.
    void memberGroup(int members, const std::vector<double>& memberPrices = {})
    {
        std::vector<Site> sites{Site{QStringLiteral("中"), 1, 0, QStringLiteral("住宅"), 1,
                                     QStringLiteral("本町一丁目"), QStringLiteral("佐藤")}};
        std::vector<Price> prices{Price{QStringLiteral("中"), 1, 0, 100000, 95000, 105.3}};
        std::vector<Group> group{Group{QStringLiteral("中"), 1, 0, 2, QStringLiteral("001001000000")}};
        for (int i = 1; i <= members; ++i) {
            const QString n = QStringLiteral("員%1").arg(i);
            sites.push_back(Site{n});
            const double a = i - 1 < static_cast<int>(memberPrices.size()) ? memberPrices[i - 1] : 90000;
            prices.push_back(Price{n, 0, 0, a, 88000});
            group.push_back(Group{n, 0, 0, 4, QStringLiteral("001001000%1").arg(i, 3, 10, QLatin1Char('0'))});
        }
        writeSites(12, QStringLiteral("中央区"), sites);
        writePrices(12, QStringLiteral("中央区"), prices);
        writeGroups(12, QStringLiteral("中央区"), group);
    }

    kl_print::SheetOutcome print(const QString& code, std::int16_t ratioFlag = 0)
    {
        kelst::State().PdfOutputPath = path(QStringLiteral("sheet.pdf"));
        return kl_print::PrintSiteGroupSheet(kl_print::GroupSheetCaller{}, 12, QStringLiteral("中央区"), code,
                                             MduPrint_V7::kPdf, ratioFlag);
    }
    void endJob()
    {
        ui::script::answer(ui::vbNo);
        MduPrint_V7::EndPrint(MduPrint_V7::kPdf);
        kl_print::PrintJobOpen() = false;
    }

    static const report::TextBox* textOf(const report::RecordedPage& page, const QString& text)
    {
        for (const report::TextBox& t : page.form.drawnTexts())
            if (t.text == text) return &t;
        return nullptr;
    }
    static bool hasLine(const report::RecordedPage& page, int x1, int y1, int x2, int y2, int pen)
    {
        const auto& lines = page.form.drawnLines();
        return std::any_of(lines.begin(), lines.end(), [&](const report::Line& l) {
            return l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2 && l.pen == pen;
        });
    }

    std::vector<report::RecordedPage> pages;
};

TEST_F(GroupSheetTest, SixteenRowsFlowOntoASecondPage)
{
    memberGroup(15);
    EXPECT_EQ(print(QStringLiteral("001001000000")), kl_print::SheetOutcome::Printed);
    EXPECT_TRUE(kl_print::PrintJobOpen());
    endJob();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].settings.orientation, report::Orientation::Portrait);
    EXPECT_EQ(pages[0].settings.paper, QStringLiteral("A4"));

    // Titles end in the page number, right-aligned to 19000 above the column heads
    // (y 3000), clear of the first box row (y 3700) on every page.
    // The site's text ends the first line, its number and the page the second.
    const auto* t1 = textOf(pages[0], QStringLiteral("頁 №：中"));
    const auto* n1 = textOf(pages[0], QStringLiteral("1－1"));
    const auto* n2 = textOf(pages[1], QStringLiteral("1－2"));
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(n1, nullptr);
    ASSERT_NE(n2, nullptr);
    EXPECT_GE(t1->y, 2000);
    EXPECT_GE(n1->y, t1->y + t1->font.height);
    EXPECT_LE(n2->y + n2->font.height, 3000);
    EXPECT_EQ(t1->x + t1->w, 19000);
    EXPECT_EQ(t1->align, report::Align::Right);
    EXPECT_EQ(pages[0].form.item(QStringLiteral("市区町村"))->value(), QStringLiteral("中央区"));
    EXPECT_EQ(pages[1].form.item(QStringLiteral("市区町村"))->value(), QStringLiteral("中央区"));

    // 15 boxes on page 1, the 16th at the first box row of page 2.
    auto outlines = [](const report::RecordedPage& p) {
        return std::count_if(p.form.drawnLines().begin(), p.form.drawnLines().end(), [](const report::Line& l) {
            return l.pen == 10 && l.y1 == l.y2 && l.x2 - l.x1 == 5000 && (l.y1 - 3700) % 1600 == 0;
        });
    };
    EXPECT_EQ(outlines(pages[0]), 15);
    EXPECT_EQ(outlines(pages[1]), 1);
    EXPECT_TRUE(hasLine(pages[1], 14500, 3700, 19500, 3700, 10));
    EXPECT_NE(textOf(pages[1], QStringLiteral("員15")), nullptr);

    // The large representative's box: outline, dividers, texts at their places.
    EXPECT_TRUE(hasLine(pages[0], 2500, 3700, 7500, 3700, 10));
    EXPECT_TRUE(hasLine(pages[0], 2500, 4500, 7500, 4500, 8));
    EXPECT_TRUE(hasLine(pages[0], 5300, 3700, 5300, 4500, 8));
    // The site's text and its number on the box's first line, a full-width blank apart.
    const auto* number = textOf(pages[0], QStringLiteral("中　1"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->x, 2600);
    EXPECT_EQ(number->y, 3800);
    EXPECT_EQ(number->font.width, 260);
    const auto* location = textOf(pages[0], QStringLiteral("本町一丁目"));
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->y, 4550);
    const auto* appraiser = textOf(pages[0], QStringLiteral("佐藤"));
    ASSERT_NE(appraiser, nullptr);
    EXPECT_EQ(appraiser->x + appraiser->w, 5200);
    ASSERT_NE(textOf(pages[0], QStringLiteral("(住宅)")), nullptr);
    const auto* price = textOf(pages[0], QStringLiteral("100,000"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->x + price->w, 7300);
    EXPECT_EQ(price->font.width, 320);
    ASSERT_NE(textOf(pages[0], QStringLiteral("(105.3)")), nullptr);
    const auto* before = textOf(pages[0], QStringLiteral("95,000"));
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->x + before->w, 6500);
    // No ratio heading without the flag.
    EXPECT_EQ(textOf(pages[0], QStringLiteral("[大代表との比率]")), nullptr);

    // A member directly under the large representative: one line from its right side
    // to the members' connector column, then the member's own stub and riser.
    EXPECT_TRUE(hasLine(pages[0], 7500, 4300, 14000, 4300, 5));
    EXPECT_TRUE(hasLine(pages[0], 14000, 5900, 14500, 5900, 5));
    EXPECT_TRUE(hasLine(pages[0], 14000, 5900, 14000, 4300, 5));
    // The members run on past the foot of page 1, and rise to the top on page 2.
    EXPECT_TRUE(hasLine(pages[0], 14000, 26700, 14000, 27300, 5));
    EXPECT_TRUE(hasLine(pages[1], 14000, 4300, 14000, 3700, 5));
    EXPECT_TRUE(hasLine(pages[1], 14000, 4300, 14500, 4300, 5));
}

TEST_F(GroupSheetTest, FifteenRowsFitOnOnePage)
{
    memberGroup(14);
    print(QStringLiteral("001001000000"));
    endJob();
    ASSERT_EQ(pages.size(), 1u);
    // The last page has no foot connectors.
    EXPECT_FALSE(hasLine(pages[0], 14000, 26700, 14000, 27300, 5));
}

TEST_F(GroupSheetTest, RatiosToTheLargeRepresentative)
{
    memberGroup(2, {80000, 0});
    print(QStringLiteral("001001000000"), 1);
    endJob();
    ASSERT_EQ(pages.size(), 1u);
    const auto* heading = textOf(pages[0], QStringLiteral("[大代表との比率]"));
    ASSERT_NE(heading, nullptr);
    // Under the title, above the column heads and the first box row.
    const auto* title = textOf(pages[0], QStringLiteral("1－1"));
    ASSERT_NE(title, nullptr);
    EXPECT_GE(heading->y, title->y + title->font.height);
    EXPECT_LE(heading->y + heading->font.height, 3000);
    const auto* own = textOf(pages[0], QStringLiteral("[100.0]"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->x + own->w, 7400);
    // Just below its box (13 mm high).
    EXPECT_EQ(own->y, 3700 + 1300 + 10);
    const auto* member = textOf(pages[0], QStringLiteral("[80.0]"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->x + member->w, 19400);
    EXPECT_EQ(member->y, 5300 + 1300 + 10);
    // A member priced 0 shows no price and empty brackets.
    EXPECT_NE(textOf(pages[0], QStringLiteral("[]")), nullptr);
    EXPECT_NE(textOf(pages[0], QStringLiteral("80,000")), nullptr);
    EXPECT_EQ(textOf(pages[0], QStringLiteral("0")), nullptr);
}

// Representatives and their members; a representative after members of the large
// representative joins down its own column from the first row's middle.
TEST_F(GroupSheetTest, RepresentativesAndTheirMembersAreLinked)
{
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("L")}, Site{QStringLiteral("m")}, Site{QStringLiteral("R")},
                Site{QStringLiteral("r1")}, Site{QStringLiteral("R2")}, Site{QStringLiteral("X")}});
    writePrices(12, QStringLiteral("中央区"), {});
    writeGroups(12, QStringLiteral("中央区"),
                {Group{QStringLiteral("L"), 0, 0, 2, QStringLiteral("001001000000")},
                 Group{QStringLiteral("m"), 0, 0, 4, QStringLiteral("001001000001")},
                 Group{QStringLiteral("R"), 0, 0, 3, QStringLiteral("001001001000")},
                 Group{QStringLiteral("r1"), 0, 0, 4, QStringLiteral("001001001001")},
                 Group{QStringLiteral("R2"), 0, 0, 3, QStringLiteral("001001002000")},
                 // Another large representative's group is not printed.
                 Group{QStringLiteral("X"), 0, 0, 2, QStringLiteral("001002000000")}});
    print(QStringLiteral("001001000000"));
    endJob();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(textOf(pages[0], QStringLiteral("X")), nullptr);
    // R (line 3, middle 7500) after the member m: from 4300 on the representatives' column.
    EXPECT_TRUE(hasLine(pages[0], 8500, 4300, 8000, 4300, 5));
    EXPECT_TRUE(hasLine(pages[0], 8000, 4300, 8000, 7500, 5));
    // r1 (line 4) under R: from R's right side 500 across and down to r1's middle.
    EXPECT_TRUE(hasLine(pages[0], 13500, 7500, 14000, 7500, 5));
    EXPECT_TRUE(hasLine(pages[0], 14000, 7500, 14000, 9100, 5));
    // R2 (line 5) after r1: joins R, its previous sibling.
    EXPECT_TRUE(hasLine(pages[0], 8500, 7500, 8000, 7500, 5));
    EXPECT_TRUE(hasLine(pages[0], 8000, 7500, 8000, 10700, 5));
    // Every box but the first has its stub.
    EXPECT_TRUE(hasLine(pages[0], 8000, 10700, 8500, 10700, 5));
}

// A site number longer than 20 bytes prints small; a large representative's long
// number without numeric parts keeps the title above the boxes; paper and zoom are the
// dialog's.
TEST_F(GroupSheetTest, LongSiteNumbersAndTheStoredPaper)
{
    const QString longText = QStringLiteral("あいうえおかきくけこさ");  // 22 bytes
    writeSites(12, QStringLiteral("中央区"), {Site{longText}, Site{QStringLiteral("短")}});
    writePrices(12, QStringLiteral("中央区"), {});
    writeGroups(12, QStringLiteral("中央区"),
                {Group{longText, 0, 0, 2, QStringLiteral("001001000000")},
                 Group{QStringLiteral("短"), 0, 0, 4, QStringLiteral("001001000001")}});
    ZkGlobal::WriteIniString(QStringLiteral("PaperSize"), QStringLiteral("kl_prn_08"),
                             path(QStringLiteral("Kelst.ini")), QStringLiteral("B4"));
    print(QStringLiteral("001001000000"));
    endJob();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].settings.paper, QStringLiteral("B4"));
    EXPECT_EQ(pages[0].settings.zoom, 122);
    const auto* title = textOf(pages[0], QStringLiteral("頁 №：") + longText + QStringLiteral("－1"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->y, 2200);  // a long number does not push the title into the boxes
    const auto* number = textOf(pages[0], longText);
    ASSERT_NE(number, nullptr);
    // Set narrower in its box at the sheet's lettering, whole and above the floor.
    EXPECT_EQ(number->font.width, 260);
    EXPECT_EQ(number->font.height, 300);
    const report::TextLayout laid = report::layoutText(*number);
    EXPECT_FALSE(laid.cut);
    EXPECT_LE(laid.lineWidths.front(), number->w);
    EXPECT_GE(laid.minHeight, report::kFloorHeight);
    EXPECT_GE(laid.widthPercent, report::kFloorWidthPercent);
    const auto* shortNumber = textOf(pages[0], QStringLiteral("短"));
    ASSERT_NE(shortNumber, nullptr);
    EXPECT_EQ(shortNumber->font.width, 260);
}

TEST_F(GroupSheetTest, ACodeReachesTheQueryAsAValueOnly)
{
    memberGroup(2);
    const QString path8 = file(12, "8");
    EXPECT_EQ(kl_print::ReadSheetGroup(path8, QStringLiteral("001001000000")).size(), 3u);
    for (const char* code : {"0' OR '1'='1", "00100'", "'"}) {
        EXPECT_TRUE(kl_print::ReadSheetGroup(path8, QString::fromUtf8(code)).empty()) << code;
    }
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(GroupSheetTest, AMissingFormEndsTheJobWithAMessageNamingIt)
{
    memberGroup(2);
    QFile::remove(path(QStringLiteral("Cor_V8/kl_08.crf")));
    EXPECT_EQ(print(QStringLiteral("001001000000")), kl_print::SheetOutcome::JobEnded);
    EXPECT_FALSE(kl_print::PrintJobOpen());
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("kl_08.crf")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("sheet.pdf"))));
}

TEST_F(GroupSheetTest, AMissingGroupFileBeginsNoJob)
{
    EXPECT_EQ(print(QStringLiteral("001001000000")), kl_print::SheetOutcome::Printed);
    EXPECT_FALSE(kl_print::PrintJobOpen());
    EXPECT_TRUE(pages.empty());
}

// The dialog: its list, the warning without ticks, one job for two sheets.
class GroupDialogTest : public GroupSheetTest {
protected:
    void twoGroups()
    {
        writeSites(12, QStringLiteral("中央区"),
                   {Site{QStringLiteral("A"), 5, 0}, Site{QStringLiteral("b")}, Site{QStringLiteral("C")}});
        writePrices(12, QStringLiteral("中央区"), {});
        writeGroups(12, QStringLiteral("中央区"),
                    {Group{QStringLiteral("C"), 0, 0, 2, QStringLiteral("001002000000")},
                     Group{QStringLiteral("A"), 5, 0, 2, QStringLiteral("001001000000")},
                     Group{QStringLiteral("b"), 0, 0, 4, QStringLiteral("001001000001")}});
    }
};

TEST_F(GroupDialogTest, ListsTheLargeRepresentativesInCodeOrder)
{
    twoGroups();
    kl_prn_08 dialog(12, QStringLiteral("中央区"));
    dialog.load_kl_08();
    ASSERT_EQ(dialog.vaSpread1->MaxRows(), 2);
    EXPECT_EQ(cellText(dialog.vaSpread1, 2, 1), QStringLiteral("A"));
    EXPECT_EQ(cellText(dialog.vaSpread1, 3, 1), QStringLiteral("5"));
    EXPECT_EQ(cellText(dialog.vaSpread1, 4, 1), QString());
    EXPECT_EQ(cellText(dialog.vaSpread1, 5, 1), QStringLiteral("001001000000"));
    EXPECT_EQ(cellText(dialog.vaSpread1, 2, 2), QStringLiteral("C"));
    dialog.PRN_MAIN(0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{"印刷したい代表標準地に印をつけて下さい。"});
    dialog.CSCmdBtn1_Click(1);
    EXPECT_EQ(cellText(dialog.vaSpread1, 1, 2), QStringLiteral("1"));
    dialog.CSCmdBtn1_Click(2);
    EXPECT_EQ(cellText(dialog.vaSpread1, 1, 1), QStringLiteral("0"));

    // No group file: an empty list.
    kl_prn_08 other(13, QStringLiteral("北区"));
    other.load_kl_08();
    EXPECT_EQ(other.vaSpread1->MaxRows(), 0);
}

TEST_F(GroupDialogTest, TwoTickedRowsPrintTwoSheetsInOneJob)
{
    twoGroups();
    kl_prn_08 dialog(12, QStringLiteral("中央区"));
    dialog.load_kl_08();
    dialog.CSCmdBtn1_Click(1);
    dialog.CheckBox1->setChecked(true);
    const QString pdf = path(QStringLiteral("群調書.pdf"));
    ui::script::answerText(pdf);
    kelst::State().PdfOutputPath = pdf;
    ui::script::answer(ui::vbNo);
    dialog.PRN_MAIN(MduPrint_V7::kPdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(textOf(pages[0], QStringLiteral("頁 №：A")), nullptr);
    EXPECT_NE(textOf(pages[0], QStringLiteral("5－1")), nullptr);
    EXPECT_NE(textOf(pages[1], QStringLiteral("頁 №：C－1")), nullptr);
    EXPECT_NE(textOf(pages[0], QStringLiteral("[大代表との比率]")), nullptr);
    // One job: one question about the PDF, one file of two pages.
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("ＰＤＦファイルを作成しました。")));
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 2);
    const auto words = testsupport::pdfWords(pdf);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("中央区"), 2), nullptr);
    EXPECT_FALSE(kl_print::PrintJobOpen());
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("印刷終了しました！"));
    EXPECT_EQ(dialog.CSMeter1->value(), 0);
    EXPECT_EQ(dialog.CSMeter1->maximum(), 2);
    // The work list holds the group of the last sheet.
    EXPECT_EQ(dialog.vaSpread2->MaxRows(), 1);
}

TEST_F(GroupDialogTest, AMissingSiteFileWarnsForEveryTickedRow)
{
    twoGroups();
    jet::RemoveDatabaseFile(file(12, "h"));
    kl_prn_08 dialog(12, QStringLiteral("中央区"));
    dialog.load_kl_08();
    dialog.CSCmdBtn1_Click(1);
    dialog.PRN_MAIN(MduPrint_V7::kPdf);
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{"中央区の標準宅地調書ファィルが存在しません！",
                                                           "中央区の標準宅地調書ファィルが存在しません！"}));
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("印刷終了しました！"));
}

TEST_F(GroupDialogTest, AMissingFormStopsTheRunAfterOneMessage)
{
    twoGroups();
    QFile::remove(path(QStringLiteral("Cor_V8/kl_08.crf")));
    kl_prn_08 dialog(12, QStringLiteral("中央区"));
    dialog.load_kl_08();
    dialog.CSCmdBtn1_Click(1);
    kelst::State().PdfOutputPath = path(QStringLiteral("x.pdf"));
    dialog.PRN_MAIN(MduPrint_V7::kPdf);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("kl_08.crf")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.pdf"))));
    EXPECT_NE(dialog.Text1->text(), QStringLiteral("印刷終了しました！"));
}

// The frames filled with the longest values the files hold beside ordinary ones: the
// large representative with a site number, location and appraiser as long as their
// stored width, the members with a 20-byte number, a 28-character location, 9-digit
// prices and a use class beside a name of 7 characters and of 24 (an office's name with
// the appraiser's). Nothing leaves its frame or runs over another text; only a longest
// value may end in "…", and the members' texts are whole.
TEST_F(GroupSheetTest, TheLongestTextsStayInsideTheirFrames)
{
    const schema::DatabaseSchema& db = schema::SiteRecord();
    const QString table = QStringLiteral("主テーブル");
    const QString number = QStringLiteral("那智勝浦町天満－１２");
    const QString location = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
    const QStringList longest{
        testsupport::LongestValue(db, table, QStringLiteral("標準宅地番号"), number),
        testsupport::LongestValue(db, table, QStringLiteral("所在地番"), location),
        testsupport::LongestValue(db, table, QStringLiteral("担当鑑定士"), QStringLiteral("長谷川　健一郎"))};
    const QString office = QStringLiteral("株式会社那智勝浦不動産鑑定事務所　長谷川　健一郎");
    std::vector<Site> sites{
        Site{longest[0], 1, 0, QStringLiteral("併用住宅"), 1, longest[1], longest[2]},
        Site{number, 0, 0, QStringLiteral("併用住宅"), 1, location, QStringLiteral("長谷川　健一郎")},
        Site{number, 2, 0, QStringLiteral("併用住宅"), 1, location, office}};
    writeSites(12, QStringLiteral("中央区"), sites);
    writePrices(12, QStringLiteral("中央区"),
                {Price{longest[0], 1, 0, 123456789, 98765432, 101.5}, Price{number, 0, 0, 123456789, 98765432, 101.5},
                 Price{number, 2, 0, 123456789, 98765432, 101.5}});
    writeGroups(12, QStringLiteral("中央区"),
                {Group{longest[0], 1, 0, 2, QStringLiteral("001001000000")},
                 Group{number, 0, 0, 4, QStringLiteral("001001000001")},
                 Group{number, 2, 0, 4, QStringLiteral("001001000002")}});
    print(QStringLiteral("001001000000"));
    endJob();
    ASSERT_EQ(pages.size(), 1u);
    auto isLongest = [&](const QString& t) { return testsupport::HoldsOneOf(t, longest); };
    const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings, isLongest);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    // The locations keep to the frame of their site (2500-7500 for a large
    // representative, 14500-19500 for a member).
    // The longest location takes the lines its box grows to hold under its second line,
    // three, each drawn on its own.
    int seen = 0, longestLines = 0;
    for (const report::TextBox& t : pages[0].form.drawnTexts()) {
        const bool ofLongest =
            t.text != location && t.text.size() >= 10 && longest[1].contains(QString(t.text).remove(QChar(0x2026)));
        if (t.text != location && !ofLongest) continue;
        ++seen;
        longestLines += ofLongest;
        const bool member = t.x > 14000;
        EXPECT_GE(t.x, member ? 14500 : 2500);
        EXPECT_LE(t.x + t.w, member ? 19500 : 7500);
    }
    EXPECT_EQ(longestLines, 3);
    EXPECT_EQ(seen, 5);
    int cut = 0, names = 0;
    for (const auto& t : fit.texts) {
        // Cut by the engine, or shortened before its number by the sheet itself.
        const bool shortened = t.cut || t.lines.join(QString()).contains(QChar(0x2026));
        // A line of the longest location, drawn on its own, ends in "…" on the box's
        // last line.
        const bool locationLine =
            t.text != location && t.text.size() >= 10 && longest[1].contains(QString(t.text).remove(QChar(0x2026)));
        if (isLongest(t.text) || locationLine || t.text.startsWith(longest[0].left(12)) ||
            t.text.startsWith(QStringLiteral("頁 №：") + longest[0].left(12)))
            cut += shortened;
        else EXPECT_FALSE(shortened) << t.text.toStdString();
        // The office's name does not hold beside the use class: it takes two lines, whole.
        if (t.text == office) {
            ++names;
            EXPECT_EQ(t.lines.size(), 2);
            EXPECT_EQ(t.lines.join(QString()), office);
        }
        if (t.text == u"長谷川　健一郎") {
            EXPECT_EQ(t.lines.size(), 1);
        }
    }
    EXPECT_EQ(names, 1);
    // The longest number, location (on the second of its lines) and name, each at the
    // floor; the site's number stays whole after the text that gives way to it. The page's title takes the
    // lines between the heading's double rule and the column heads and prints whole.
    EXPECT_EQ(cut, 3);
    const QString ellipsis(QChar(0x2026));
    EXPECT_TRUE(testsupport::PrintsWholeText(fit, QStringLiteral("頁 №：") + longest[0] + QStringLiteral("1－1")));
    // Its lines are one value: one lettering for all of them, however they were broken.
    std::vector<report::Lettering> titleFonts;
    for (const auto& t : fit.texts)
        if (!t.lineRects.empty() && t.box.left() == 8600) {
            EXPECT_GE(t.lineRects.front().top(), 1960) << "title under the double rule";
            EXPECT_LE(t.lineRects.back().bottom(), 3000) << "title above the column heads";
            titleFonts.insert(titleFonts.end(), t.lineFonts.begin(), t.lineFonts.end());
        }
    EXPECT_GE(titleFonts.size(), 2u);
    for (const report::Lettering& f : titleFonts)
        EXPECT_TRUE(f.width == titleFonts.front().width && f.height == titleFonts.front().height)
            << f.width << "x" << f.height << " against " << titleFonts.front().width << "x"
            << titleFonts.front().height;
    EXPECT_TRUE(std::any_of(fit.texts.begin(), fit.texts.end(), [&](const auto& t) {
        return t.text.startsWith(longest[0].left(12)) && t.lines.size() == 1 &&
               t.lines[0].endsWith(ellipsis + QChar(0x3000) + u'1');
    }));
    const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
    EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
}

// A large representative and a member with site texts of real length and six-digit
// sub-numbers, appraisers of 25 and 30 characters and addresses of 80: the site
// numbers print whole in their boxes and in the title, the names whole on the two
// lines their boxes have; an address of 40 characters prints whole on the two lines of
// its box, one of 80 gives way only at the floor of both.
TEST_F(GroupSheetTest, RealLengthsKeepNumbersAndNamesWhole)
{
    using namespace testsupport::real;
    writeSites(12, QStringLiteral("中央区"),
               {Site{kSiteText, kSiteFirst, kSiteSecond, QStringLiteral("併用住宅"), 1, kAddress, kName25},
                Site{kSiteText, 13, kSiteSecond, QStringLiteral("住宅"), 1, kAddress.left(40), kName30}});
    writePrices(12, QStringLiteral("中央区"),
                {Price{kSiteText, kSiteFirst, kSiteSecond, 123456789, 98765432, 101.5},
                 Price{kSiteText, 13, kSiteSecond, 12345678, 9876543, 101.5}});
    writeGroups(12, QStringLiteral("中央区"),
                {Group{kSiteText, kSiteFirst, kSiteSecond, 2, QStringLiteral("001001000000")},
                 Group{kSiteText, 13, kSiteSecond, 4, QStringLiteral("001001000001")}});
    print(QStringLiteral("001001000000"));
    endJob();
    ASSERT_EQ(pages.size(), 1u);
    const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
    EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
    // Each site's text whole and its number whole apart from it: in the page's head on a
    // line of its own, in the boxes' one line after a full-width blank. The text's last
    // digit never runs on into the number.
    EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("頁 №：") + kSiteText));
    EXPECT_EQ(testsupport::LinesHoldingAlone(fit, QStringLiteral("12－999999－1")), 1);
    EXPECT_TRUE(testsupport::PrintsWhole(fit, kSiteText + QChar(0x3000) + QStringLiteral("12－999999")));
    EXPECT_TRUE(testsupport::PrintsWhole(fit, kSiteText + QChar(0x3000) + QStringLiteral("13－999999")));
    EXPECT_EQ(testsupport::LinesRunningIntoNumber(fit, kSiteText, QStringLiteral("1")), QStringList());
    EXPECT_TRUE(testsupport::PrintsWholeText(fit, kName25));
    EXPECT_TRUE(testsupport::PrintsWholeText(fit, kName30));
    // An address of 40 characters takes the box's second line and prints whole; one of
    // 80 takes a third line under the box's second, its last lot whole, and the box
    // closes under it, clear of the next row.
    EXPECT_TRUE(testsupport::PrintsWholeText(fit, kAddress.left(40)));
    EXPECT_TRUE(testsupport::PrintsWholeText(fit, kAddress));
    int bottom = 0;
    for (const report::Line& l : pages[0].form.drawnLines())
        if (l.pen == 10 && l.x1 == 2500 && l.x2 == 7500 && l.y1 == l.y2) bottom = std::max(bottom, l.y1);
    EXPECT_GT(bottom, 3700 + 1300) << "the box grows under its address";
    EXPECT_LE(bottom, 3700 + 1600 - 80) << "clear of the next row";
    int addressLines = 0;
    for (const auto& t : fit.texts)
        if (t.box.left() == 2600 && t.text.size() >= 10 && kAddress.contains(t.text)) {
            ++addressLines;
            for (const QRectF& r : t.lineRects) EXPECT_LE(r.bottom(), bottom) << "the address inside its box";
        }
    EXPECT_EQ(addressLines, 3);

    // With the ratios the large representative's box, whose next row stands in another
    // column, grows the same and its ratio stands under it.
    pages.clear();
    print(QStringLiteral("001001000000"), 1);
    endJob();
    ASSERT_EQ(pages.size(), 1u);
    const testsupport::PageFit withRatio = testsupport::CheckPage(pages[0].form, pages[0].settings);
    EXPECT_TRUE(withRatio.faults.isEmpty()) << withRatio.faults.join(u'\n').toStdString();
    EXPECT_TRUE(testsupport::PrintsWholeText(withRatio, kAddress));
    const auto* ratio = textOf(pages[0], QStringLiteral("[100.0]"));
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(ratio->y, bottom + 10);
}

// A member's address of 40 and of 80 characters, with the ratios and without, the next
// row's box under it in the members' column or in the representatives': the address
// prints whole inside its box in one lettering, the ratio whole at its own lettering,
// and no text meets another, a rule of the page or the next box, nor comes nearer than
// 4.6 mm to the paper's edge.
TEST_F(GroupSheetTest, AddressesOfRealLengthPrintWholeBesideTheRatio)
{
    using namespace testsupport::real;
    struct Case {
        std::int16_t ratio;
        bool nextInColumn;
        int length;
    };
    for (const Case& k : {Case{0, true, 40}, Case{0, true, 80}, Case{0, false, 40}, Case{0, false, 80},
                          Case{1, true, 40}, Case{1, true, 80}, Case{1, false, 40}, Case{1, false, 80}}) {
        SCOPED_TRACE(testing::Message() << "ratio " << k.ratio
                                        << (k.nextInColumn ? ", next member" : ", next representative")
                                        << ", address of " << k.length);
        const QString address = kAddress.left(k.length);
        const QString next = k.nextInColumn ? QStringLiteral("員2") : QStringLiteral("代1");
        writeSites(12, QStringLiteral("中央区"),
                   {Site{QStringLiteral("中"), 1},
                    Site{QStringLiteral("員1"), 0, 0, QStringLiteral("住宅"), 1, address}, Site{next}});
        writePrices(12, QStringLiteral("中央区"),
                    {Price{QStringLiteral("中"), 1, 0, 100000, 95000}, Price{QStringLiteral("員1"), 0, 0, 80000, 78000},
                     Price{next, 0, 0, 90000, 88000}});
        writeGroups(12, QStringLiteral("中央区"),
                    {Group{QStringLiteral("中"), 1, 0, 2, QStringLiteral("001001000000")},
                     Group{QStringLiteral("員1"), 0, 0, 4, QStringLiteral("001001000001")},
                     k.nextInColumn ? Group{next, 0, 0, 4, QStringLiteral("001001000002")}
                                    : Group{next, 0, 0, 3, QStringLiteral("001001001000")}});
        pages.clear();
        print(QStringLiteral("001001000000"), k.ratio);
        endJob();
        ASSERT_EQ(pages.size(), 1u);
        const report::Form& form = pages[0].form;
        const testsupport::PageFit fit = testsupport::CheckPage(form, pages[0].settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        EXPECT_TRUE(testsupport::PrintsWholeText(fit, address));

        // The member's box on the second row (top 5300), the next row's box at 6900.
        constexpr int top = 5300, nextTop = 6900;
        int bottom = 0;
        for (const report::Line& l : form.drawnLines())
            if (l.pen == 10 && l.x1 == 14500 && l.x2 == 19500 && l.y1 == l.y2 && l.y1 > top && l.y1 < nextTop)
                bottom = std::max(bottom, l.y1);
        EXPECT_GE(bottom, top + 1300);
        EXPECT_LE(bottom, nextTop - 80) << "clear of the next row";
        EXPECT_EQ(hasLine(pages[0], 14500, nextTop, 19500, nextTop, 10), k.nextInColumn);

        // The address's lines in its box under the divider, all in one lettering.
        int lines = 0;
        std::vector<report::Lettering> fonts;
        for (const auto& t : fit.texts) {
            if (t.box.left() != 14600 || t.box.top() < top + 800 || t.box.top() >= nextTop ||
                !address.contains(QString(t.text).remove(QChar(0x2026))))
                continue;
            for (size_t i = 0; i < t.lineRects.size(); ++i) {
                ++lines;
                fonts.push_back(t.lineFonts[i]);
                EXPECT_GE(t.lineRects[i].top(), top + 800);
                EXPECT_LE(t.lineRects[i].bottom(), bottom) << "the address inside its box";
            }
        }
        EXPECT_GE(lines, k.length == 80 ? 3 : 1);
        for (const report::Lettering& f : fonts) {
            EXPECT_EQ(f.height, fonts.front().height);
            EXPECT_EQ(f.width, fonts.front().width);
        }

        // The ratio whole, at the lettering it is given, in the member's column and clear
        // of the next row's box.
        const auto ratio = std::find_if(fit.texts.begin(), fit.texts.end(),
                                        [](const auto& t) { return t.text == QStringLiteral("[80.0]"); });
        if (k.ratio == 1) {
            ASSERT_NE(ratio, fit.texts.end());
            EXPECT_EQ(ratio->lines, QStringList{QStringLiteral("[80.0]")});
            ASSERT_EQ(ratio->lineRects.size(), 1u);
            EXPECT_EQ(ratio->heightPercent, 100);
            EXPECT_EQ(ratio->widthPercent, 100);
            const QRectF& r = ratio->lineRects.front();
            EXPECT_GE(r.left(), 14500);
            EXPECT_LE(r.right(), 19500);
            EXPECT_GT(r.top(), top + 800);
            EXPECT_LE(r.bottom(), k.nextInColumn ? nextTop - 10 : nextTop + 400);
        } else {
            EXPECT_EQ(ratio, fit.texts.end());
        }

        // No line of any text crosses a rule across it, nor comes near the paper's edge.
        int paperW = 21000, paperH = 29700;
        report::paperSize(pages[0].settings.paper, paperW, paperH);
        const QRectF inked(-form.leftOffset() + 460, -form.topOffset() + 460, paperW - 920, paperH - 920);
        for (const auto& t : fit.texts)
            for (const QRectF& r : t.lineRects) {
                EXPECT_TRUE(inked.contains(r)) << t.text.toStdString();
                for (const report::Line& l : form.drawnLines())
                    if (l.y1 == l.y2 && std::min(l.x1, l.x2) < r.right() - 10 && std::max(l.x1, l.x2) > r.left() + 10) {
                        EXPECT_FALSE(l.y1 > r.top() + 10 && l.y1 < r.bottom() - 10)
                            << t.text.toStdString() << " over the rule at " << l.y1;
                    }
            }
    }
}

}  // namespace

}  // namespace group_sheet_test
