#include "prefecture/summary_report.h"
#include "kelst_build_paths.h"

#include "prefecture_fixture.h"

#include "common/settings_files.h"
#include "data/schema.h"
#include "longest_values.h"
#include "pdf_text.h"
#include "platform/report/render.h"
#include "platform/text/cp932.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "real_lengths.h"
#include "text_fit.h"

#include <map>

namespace summary_report_test {

namespace {

using prefecture::SummaryLine;

QString itemOf(const SummaryLine& line, const QString& word)
{
    for (const auto& [w, t] : line.items)
        if (w == word) return t;
    return QStringLiteral("<unset>");
}

// A list grid of cells by (column, row).
struct Grid {
    std::map<std::pair<int, int>, QString> cells;
    prefecture::CellText reader() const
    {
        return [this](int col, int row) {
            auto it = cells.find({col, row});
            return it == cells.end() ? QString() : it->second;
        };
    }
};

// Whether a line of a wrapped text ends inside a number: a digit or a separator
// before the break, and a digit, a separator or the unit of that number after it.
bool breaksANumber(const QStringList& lines)
{
    static const QString after = QStringLiteral(",.，．㎡％%ｍmＦＢ");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString before = lines[i - 1], next = lines[i];
        if (before.isEmpty() || next.isEmpty()) continue;
        const QChar a = before.back(), b = next.front();
        if ((a.isDigit() || a == u',' || a == u'.') && (b.isDigit() || after.contains(b))) return true;
    }
    return false;
}

TEST(SummaryLines, SiteLineFromTheListColumns)
{
    Grid g;
    auto set = [&](int col, const QString& t) { g.cells[{col, 1}] = t; };
    set(14, QStringLiteral("中央区"));
    set(16, QStringLiteral("中"));
    set(17, QStringLiteral("12"));
    set(22, QStringLiteral("住宅"));
    set(28, QStringLiteral("課税住宅"));
    set(30, QStringLiteral("銀座1"));
    set(35, QStringLiteral("0"));
    set(36, QStringLiteral("120000"));
    set(39, QStringLiteral("105.5"));
    set(41, QStringLiteral("165.3"));
    set(43, QStringLiteral("駅前"));
    set(62, QStringLiteral("銀座"));
    set(63, QStringLiteral("800"));
    set(66, QStringLiteral("銀座四丁目"));
    set(103, QStringLiteral("非線引き区域"));
    set(105, QStringLiteral("無指定"));
    set(111, QStringLiteral("準防火地域"));
    set(155, QStringLiteral("RC"));
    set(156, QStringLiteral("5"));
    const SummaryLine line = prefecture::SiteLine(g.reader(), 1, 7, true, 0);
    EXPECT_EQ(itemOf(line, QStringLiteral("№")), QStringLiteral("7"));
    EXPECT_EQ(itemOf(line, QStringLiteral("標準宅地番号")), QStringLiteral("中12"));
    EXPECT_EQ(itemOf(line, QStringLiteral("用途区分")), QStringLiteral("住宅"));
    EXPECT_EQ(itemOf(line, QStringLiteral("前回価格")), QStringLiteral("120,000"));
    EXPECT_EQ(itemOf(line, QStringLiteral("率")), QStringLiteral("－"));  // 今回 0
    EXPECT_EQ(itemOf(line, QStringLiteral("地積")), QStringLiteral("165.30㎡"));
    EXPECT_EQ(itemOf(line, QStringLiteral("幅員")), QStringLiteral("駅前広場 "));
    EXPECT_EQ(itemOf(line, QStringLiteral("構造")), QStringLiteral("RC 5"));
    EXPECT_EQ(itemOf(line, QStringLiteral("交通施設名")), QStringLiteral("銀座"));  // the station wins
    EXPECT_EQ(itemOf(line, QStringLiteral("交通施設距離")), QStringLiteral("800 ｍ"));
    EXPECT_EQ(itemOf(line, QStringLiteral("区域")), QStringLiteral("(都)"));
    EXPECT_EQ(itemOf(line, QStringLiteral("防火")), QStringLiteral("準防"));
    EXPECT_EQ(itemOf(prefecture::SiteLine(g.reader(), 1, 7, false, 2), QStringLiteral("用途区分")),
              QStringLiteral("課税住宅"));
    EXPECT_EQ(itemOf(prefecture::SiteLine(g.reader(), 1, 7, false, 1), QStringLiteral("用途区分")), QString());
    EXPECT_EQ(itemOf(prefecture::SiteLine(g.reader(), 1, 7, false, 0), QStringLiteral("標準宅地番号")), QString());
}

TEST(SummaryLines, TextRules)
{
    EXPECT_EQ(prefecture::RoadText(QStringLiteral("南"), 6), QStringLiteral("南 6ｍ"));
    EXPECT_EQ(prefecture::RoadText(QStringLiteral("駅前"), 12.5), QStringLiteral("駅前広場 12.5ｍ"));
    EXPECT_EQ(prefecture::RoadText(QString(), 4.5), QStringLiteral("4.5ｍ"));
    EXPECT_EQ(prefecture::RoadText(QString(), 0), QString());
    EXPECT_EQ(prefecture::StructureText(QStringLiteral("SRC"), 5, 1), QStringLiteral("SRC 5Ｆ 1Ｂ"));
    EXPECT_EQ(prefecture::StructureText(QStringLiteral("W"), 0, 0), QStringLiteral("W "));
    using Z = std::pair<bool, QString>;
    EXPECT_EQ(prefecture::ZoningText(QStringLiteral("市街化区域"), QStringLiteral("1住居"), 60, 200),
              (Z{true, QStringLiteral("1住居(60,200)")}));
    EXPECT_EQ(prefecture::ZoningText(QStringLiteral("市街化調整区域"), QString(), 50, 100),
              (Z{true, QStringLiteral("｢調区｣ (50,100)")}));
    EXPECT_EQ(prefecture::ZoningText(QStringLiteral("市街化区域"), QStringLiteral("指定無"), 0, 0).first, false);
    EXPECT_EQ(prefecture::ZoningText(QStringLiteral("未線引都市計画区域"), QString(), 70, 200),
              (Z{true, QStringLiteral("(都)(70,200)")}));
    EXPECT_EQ(prefecture::ZoningText(QStringLiteral("その他"), QString(), 70, 200).first, false);
}

TEST(SummaryLines, LongLocationsTakeTheSmallerType)
{
    Grid g;
    g.cells[{30, 1}] = QString(46, QChar(u'地'));         // 92 bytes
    g.cells[{30, 2}] = QString(46, QChar(u'地')) + u'1';  // 93 bytes
    EXPECT_FALSE(prefecture::SiteLine(g.reader(), 1, 1, false, 0).compressLocation);
    EXPECT_TRUE(prefecture::SiteLine(g.reader(), 2, 2, false, 0).compressLocation);
}

TEST(SummaryLines, PageCount)
{
    EXPECT_EQ(prefecture::SummaryPageCount(17), 1);
    EXPECT_EQ(prefecture::SummaryPageCount(18), 2);
    EXPECT_EQ(prefecture::SummaryPageCount(37), 2);
    EXPECT_EQ(prefecture::SummaryPageCount(38), 3);
}

class SummaryPdfTest : public PrefectureTest {
protected:
    void SetUp() override
    {
        PrefectureTest::SetUp();
        for (const char* form : {"kl_Ken_02_01", "kl_Ken_02_02"}) {
            const QString name = QString::fromLatin1(form) + QStringLiteral(".crf");
            ASSERT_TRUE(testsupport::writeBytes(
                path(QStringLiteral("Cor_V8/") + name),
                testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES "/Cor_V8/") + name)));
        }
        writeTitle(QStringLiteral("東京都"), {});
        statistics.cells[{2, 1}] = QStringLiteral("95000");
        statistics.cells[{2, 2}] = QStringLiteral("120000");
        statistics.cells[{2, 3}] = QStringLiteral("107500");
    }
    void TearDown() override
    {
        MduPrint_V7::AbandonPrint();
        PrefectureTest::TearDown();
    }

    std::vector<testsupport::PdfWord> print(int rows)
    {
        for (int r = 1; r <= rows; ++r) {
            if (!list.cells.count({14, r})) list.cells[{14, r}] = QStringLiteral("区%1").arg(r);
            if (!list.cells.count({30, r})) list.cells[{30, r}] = QStringLiteral("所%1").arg(r);
            list.cells[{35, r}] = QString::number(100000 + r);
        }
        prefecture::SummaryPrint job;
        job.list = list.reader();
        job.statistics = statistics.reader();
        for (int r = 1; r <= rows; ++r) job.rows.push_back(r);
        job.title = QStringLiteral("集計表題");
        job.heading = QStringLiteral("見出し");
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);
        kl_print::PrintSummaryDataList(job, MduPrint_V7::kPdf);
        return testsupport::pdfWords(kelst::State().PdfOutputPath);
    }

    Grid list, statistics;
};

TEST_F(SummaryPdfTest, SeventeenRowsFitOnePageWithTheirStatistics)
{
    const auto words = print(17);
    EXPECT_EQ(testsupport::pdfPageCount(kelst::State().PdfOutputPath), 1);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("区17"), 1), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("107,500"), 1), nullptr);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("集計表題"), 1), nullptr);
}

TEST_F(SummaryPdfTest, EighteenRowsPushTheAverageToPageTwo)
{
    const auto words = print(18);
    EXPECT_EQ(testsupport::pdfPageCount(kelst::State().PdfOutputPath), 2);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("120,000"), 1), nullptr);  // maximum ends page 1
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("107,500"), 2), nullptr);  // average alone on page 2
    EXPECT_EQ(testsupport::findWord(words, QStringLiteral("107,500"), 1), nullptr);
    EXPECT_EQ(testsupport::findWord(words, QStringLiteral("区1"), 2), nullptr);
}

// The smaller type of a long location is the floor every report keeps (6 pt): smaller
// than the normal type, never below the floor.
TEST_F(SummaryPdfTest, ALocationOf93BytesPrintsSmallerThanOneOf92)
{
    list.cells[{30, 1}] = QString(46, QChar(u'長'));         // 92 bytes
    list.cells[{30, 2}] = QString(46, QChar(u'短')) + u'1';  // 93 bytes
    const auto words = print(2);
    const testsupport::PdfWord* normal = nullptr;
    const testsupport::PdfWord* smaller = nullptr;
    for (const auto& w : words) {
        if (!normal && w.text.startsWith(u'長')) normal = &w;
        if (!smaller && w.text.startsWith(u'短')) smaller = &w;
    }
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(smaller, nullptr);
    EXPECT_LT(smaller->yMax - smaller->yMin, (normal->yMax - normal->yMin) * 0.9);
    EXPECT_GE(smaller->yMax - smaller->yMin, (normal->yMax - normal->yMin) * 0.8);
}

// The smaller type of a location is set at the floor (2.12 mm, 6 pt) in the item, not
// below it.
TEST_F(SummaryPdfTest, TheSmallerTypeIsTheFloor)
{
    list.cells[{30, 1}] = QString(46, QChar(u'短')) + u'1';  // 93 bytes
    std::vector<report::RecordedPage> pages;
    report::Control::setRecorder(&pages);
    print(1);
    report::Control::setRecorder(nullptr);
    ASSERT_EQ(pages.size(), 1u);
    const report::Item* it = const_cast<report::Form&>(pages[0].form).item(QStringLiteral("1所在"));
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->box.font.height, report::kFloorHeight);
    const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
    for (const auto& t : fit.texts) EXPECT_GE(t.minHeight, report::kFloorHeight) << t.text.toStdString();
}

// The lengths real data reaches (a municipality of 9 or 23 characters, a site text of
// 10 with a six-digit sub-number, an address of 80 characters) and a site text as long
// as the field stores: every site's number prints whole after its text, the longest
// text giving way to it; the addresses print whole with their last lot; a text ends in
// "…" only where its cell has no room for another line.
TEST_F(SummaryPdfTest, SiteNumbersAndAddressesOfRealLengthPrintWhole)
{
    using namespace testsupport::real;
    const QString longest = testsupport::LongestValue(schema::SiteRecord(), QStringLiteral("主テーブル"),
                                                      QStringLiteral("標準宅地番号"), kSiteText);
    for (int r = 1; r <= 4; ++r) {
        auto set = [&](int col, const QString& t) { list.cells[{col, r}] = t; };
        set(14, r % 2 ? kMunicipality : kLongMunicipality);
        set(16, r <= 3 ? kSiteText : longest);
        set(17, QString::number(10 + r));
        set(18, QStringLiteral("999999"));
        set(30, kAddress);
    }
    // Row 5: a site's text with no number.
    const QString alone = QStringLiteral("天満字下地蔵－１２");
    list.cells[{16, 5}] = alone;
    list.cells[{30, 5}] = kAddress;
    ZkGlobal::WriteIniString(QStringLiteral("kl_prn_Ken_02"), QStringLiteral("ChkTakuchi"),
                             file(QStringLiteral("kelst.ini")), QStringLiteral("1"));
    std::vector<report::RecordedPage> pages;
    report::Control::setRecorder(&pages);
    print(5);
    report::Control::setRecorder(nullptr);
    ASSERT_EQ(pages.size(), 1u);
    const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
    EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
    const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
    EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE(testsupport::PrintsWhole(fit, QString::number(10 + r) + QStringLiteral("－999999"))) << r;
    // The site's text whole and its number on a line of its own: the text's last digit
    // never runs on into the number.
    EXPECT_TRUE(testsupport::PrintsWholeText(fit, kSiteText));
    EXPECT_EQ(testsupport::LinesHoldingAlone(fit, QStringLiteral("11－999999")), 1);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(testsupport::LinesRunningIntoNumber(fit, kSiteText, QString::number(10 + r)), QStringList()) << r;
    EXPECT_TRUE(testsupport::PrintsWholeText(fit, kLongMunicipality));
    // The text alone is whole, and no line of it reads as a number ("那智勝浦町天満－"
    // over "１２" would read as the site numbered 12).
    int alones = 0;
    for (const auto& t : fit.texts) {
        if (QString(t.text).remove(QStringLiteral("\r\n")) != alone) continue;
        ++alones;
        EXPECT_FALSE(t.cut) << t.lines.join(u'/').toStdString();
        EXPECT_EQ(t.lines.join(QString()), alone) << t.lines.join(u'/').toStdString();
        for (const QString& line : t.lines)
            EXPECT_FALSE(MduPrint_V7::IsNumberLine(line)) << t.lines.join(u'/').toStdString();
    }
    EXPECT_EQ(alones, 1);
    int addresses = 0, cut = 0;
    for (const auto& t : fit.texts) {
        if (t.lines.join(QString()).contains(QChar(0x2026))) {
            ++cut;
            // The report breaks the cell's lines itself: the text is the lines joined.
            EXPECT_TRUE(QString(t.text).remove(QStringLiteral("\r\n")).startsWith(longest.left(20)))
                << t.text.toStdString();
        }
        if (t.text != kAddress) continue;
        ++addresses;
        EXPECT_FALSE(t.cut) << t.lines.join(u'/').toStdString();
        EXPECT_TRUE(t.lines.join(QString()).endsWith(kLastLot)) << t.lines.join(u'/').toStdString();
        EXPECT_FALSE(breaksANumber(t.lines)) << t.lines.join(u'/').toStdString();
    }
    EXPECT_EQ(addresses, 5);
    EXPECT_EQ(cut, 1);
}

// A station name longer than its cell is set narrower (or smaller) and stays inside
// the cell (the transport column ends at 25540), as a short one does at its full size.
TEST_F(SummaryPdfTest, ALongStationNameStaysInItsCell)
{
    list.cells[{62, 1}] = QStringLiteral("ＪＲ東海道線藤沢駅");
    list.cells[{63, 1}] = QStringLiteral("345");
    list.cells[{62, 2}] = QStringLiteral("藤沢");
    list.cells[{63, 2}] = QStringLiteral("390");
    const auto words = print(2);
    const testsupport::PdfWord* longName = nullptr;
    const testsupport::PdfWord* shortName = nullptr;
    for (const auto& w : words) {
        if (!longName && w.text.startsWith(QStringLiteral("ＪＲ"))) longName = &w;
        if (!shortName && w.text == u"藤沢") shortName = &w;
    }
    ASSERT_NE(longName, nullptr);
    ASSERT_NE(shortName, nullptr);
    EXPECT_EQ(longName->text, QStringLiteral("ＪＲ東海道線藤沢駅"));
    const double cellLeft = 23660 / 2540.0 * 72, cellRight = 25540 / 2540.0 * 72;
    EXPECT_GE(longName->xMin, cellLeft - 0.5);
    EXPECT_LE(longName->xMax, cellRight + 0.5);
    // Each of its nine characters is narrower than each of the short name's two, or lower.
    const bool narrower = (longName->xMax - longName->xMin) / 9 < (shortName->xMax - shortName->xMin) / 2 * 0.95;
    const bool lower = longName->yMax - longName->yMin < shortName->yMax - shortName->yMin;
    EXPECT_TRUE(narrower || lower);
}

TEST_F(SummaryPdfTest, SiteNumberOptionChoosesTheSecondForm)
{
    ZkGlobal::WriteIniString(QStringLiteral("kl_prn_Ken_02"), QStringLiteral("ChkTakuchi"),
                             file(QStringLiteral("kelst.ini")), QStringLiteral("1"));
    list.cells[{16, 1}] = QStringLiteral("中");
    list.cells[{17, 1}] = QStringLiteral("12");
    const auto words = print(1);
    // The site's text, and its number under it on a line of its own.
    const testsupport::PdfWord* text = testsupport::findWord(words, QStringLiteral("中"));
    const testsupport::PdfWord* number = testsupport::findWord(words, QStringLiteral("12"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_GE(number->yMin, text->yMax - 0.5);
}

// Every line of the list filled with the longest values the list takes: a 9-character
// municipality, site numbers of 20 bytes or with the largest 番 and 号, addresses of 28
// characters and of the full 160 bytes, a zoning from a user's own master, 9-digit
// prices and every name at its stored width, on both forms. Each text
// keeps to its cell, crosses no rule and no other text, none is set below the floor and
// none breaks a number from its digits or its unit.
TEST_F(SummaryPdfTest, TheLongestValuesStayInTheirCells)
{
    const QString shortAddress = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
    const QString longAddress = QStringLiteral(
        "東牟婁郡那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６、同字上地蔵ケ谷１２３５番地の７８、"
        "同字中地蔵ケ谷１２３６番地の９０、同字北地蔵ケ谷１２３７番地ほか３筆");
    ASSERT_EQ(longAddress.size(), 80);
    for (int r = 1; r <= 4; ++r) {
        auto set = [&](int col, const QString& t) { list.cells[{col, r}] = t; };
        set(14, QStringLiteral("東牟婁郡那智勝浦町"));
        set(16, r % 2 ? QStringLiteral("那智勝浦町天満－１２") : QStringLiteral("那智勝浦町天満"));
        set(17, r % 2 ? QStringLiteral("0") : QStringLiteral("9999"));
        set(18, r % 2 ? QStringLiteral("0") : QStringLiteral("999999"));
        set(22, QStringLiteral("併住"));
        set(28, QStringLiteral("課税併用住宅（店舗付き）"));
        set(30, r % 2 ? shortAddress : longAddress);
        set(36, QStringLiteral("98765432"));
        set(39, QStringLiteral("125.0"));
        set(41, QStringLiteral("99999.99"));
        set(43, QStringLiteral("北西"));
        set(44, QStringLiteral("12.5"));
        set(48, QStringLiteral("建築基準法４２条２項道路"));
        set(103, r <= 2 ? QStringLiteral("市街化区域") : QStringLiteral("非線引き区域"));
        set(105, QStringLiteral("第一種中高層住居専用地域"));
        set(106, QStringLiteral("60"));
        set(107, QStringLiteral("200"));
        set(111, QStringLiteral("準防火地域"));
        set(143, QStringLiteral("不整形地（台形）"));
        set(153, QStringLiteral("共同住宅兼店舗事務所及び駐車場"));
        set(155, QStringLiteral("ＳＲＣ"));
        set(156, QStringLiteral("15"));
        set(157, QStringLiteral("2"));
        if (r <= 2) {
            set(62, QStringLiteral("ＪＲきのくに線紀伊勝浦駅"));
            set(63, QStringLiteral("12500"));
        } else {
            set(66, QStringLiteral("那智勝浦町立体育文化会館"));
            set(67, QStringLiteral("1250"));
        }
    }
    statistics.cells[{2, 1}] = QStringLiteral("98765432");
    statistics.cells[{2, 2}] = QStringLiteral("123456789");
    statistics.cells[{2, 3}] = QStringLiteral("111111111");
    statistics.cells[{3, 2}] = QStringLiteral("98765432");
    statistics.cells[{6, 2}] = QStringLiteral("125.0");
    struct Case {
        const char* label;
        const char* siteNumbers;  // the print dialog's option
        int useClass;
    };
    const Case cases[] = {{"without site numbers", "0", 0}, {"with site numbers", "1", 2}};
    for (const Case& c : cases) {
        ZkGlobal::WriteIniString(QStringLiteral("kl_prn_Ken_02"), QStringLiteral("ChkTakuchi"),
                                 file(QStringLiteral("kelst.ini")), QString::fromLatin1(c.siteNumbers));
        std::vector<report::RecordedPage> pages;
        report::Control::setRecorder(&pages);
        for (int r = 1; r <= 4; ++r) list.cells[{35, r}] = QStringLiteral("123456789");
        prefecture::SummaryPrint job;
        job.list = list.reader();
        job.statistics = statistics.reader();
        job.rows = {1, 2, 3, 4};
        job.useClassOption = c.useClass;
        job.title = QStringLiteral("令和８年度　東牟婁郡那智勝浦町　標準宅地価格集計表");
        job.heading = QStringLiteral("用途区分別・価格帯別（住宅地域・併用住宅地域）");
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);
        kl_print::PrintSummaryDataList(job, MduPrint_V7::kPdf);
        report::Control::setRecorder(nullptr);
        ASSERT_EQ(pages.size(), 1u) << c.label;
        const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << c.label << ":\n" << fit.faults.join(u'\n').toStdString();
        int addresses = 0;
        for (const auto& t : fit.texts) {
            EXPECT_FALSE(breaksANumber(t.lines)) << c.label << ": " << t.lines.join(u'/').toStdString();
            if (t.text != shortAddress && t.text != longAddress) continue;
            ++addresses;
            EXPECT_FALSE(t.cut) << c.label << ": " << t.lines.join(u'/').toStdString();
        }
        EXPECT_EQ(addresses, 4) << c.label;
    }
}

}  // namespace

}  // namespace summary_report_test
