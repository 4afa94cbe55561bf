#include "real_lengths.h"
#include "text_fit.h"

#include "platform/report/form.h"
#include "platform/report/render.h"
#include "print/cell_text.h"

#include <gtest/gtest.h>

namespace cell_text_test {

namespace {

using MduPrint_V7::CellText;

report::Lettering lettering(int width, int height)
{
    report::Lettering l;
    l.width = width;
    l.height = height;
    return l;
}

struct Case {
    const char* label;
    CellText text;
    report::Lettering font;
    int width;
};

std::vector<Case> cases()
{
    using namespace testsupport::real;
    return {
        {"23-character municipality", {kLongMunicipality, {}}, lettering(250, 300), 3000},
        {"appraiser of 25", {kName25, {}}, lettering(320, 320), 2700},
        {"appraiser of 30", {kName30, {}}, lettering(220, 260), 3100},
        {"site text of 35", {SiteTextOfLength(35), {}}, lettering(176, 212), 3450},
        {"site text of 60", {SiteTextOfLength(60), {}}, lettering(176, 212), 3450},
        {"address with its number", {kAddress, QStringLiteral("12－999999")}, lettering(220, 260), 4000},
        {"site text, number under it",
         {SiteTextOfLength(30), QStringLiteral("12－999999"), true},
         lettering(250, 300),
         3500},
    };
}

// A text broken over several lines is set in one lettering: no line needs setting
// narrower than the others, nothing of it is lost, it takes no more lines than
// before, and no wider lettering would set it in as many lines.
TEST(CellTextLines, EveryLineOfATextInOneLettering)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        const QStringList broken = MduPrint_V7::BreakCellText(c.text, c.font, c.width);
        ASSERT_GE(broken.size(), 2);
        const MduPrint_V7::OneWidthLines set = MduPrint_V7::LinesInOneWidth(c.text, c.font, c.width, broken);
        EXPECT_EQ(set.lines.join(QString()), c.text.whole());
        EXPECT_LE(set.lines.size(), broken.size());
        if (c.text.endOnOwnLine) {
            EXPECT_EQ(set.lines.back(), c.text.end);
        }
        for (const QString& line : set.lines)
            EXPECT_LE(report::lineWidth(line, set.font), c.width) << line.toStdString();
        EXPECT_EQ(set.font.height, c.font.height);
        EXPECT_LE(set.font.width, c.font.width);
        EXPECT_GE(set.font.width * 100, c.font.width * report::kFloorWidthPercent);
        // Broken where the narrowest lettering fills a line, the last line was wider
        // than the first; now the lines share a lettering wider than the narrowest.
        EXPECT_GT(set.font.width * 100, c.font.width * report::kFloorWidthPercent);
        if (set.font.width + 2 <= c.font.width) {
            report::Lettering wider = set.font;
            wider.width = wider.pitch = set.font.width + 2;
            wider.halfWidth = wider.halfPitch = wider.width / 2;
            QStringList lines = report::wrapLine(c.text.text, wider, c.width);
            if (!c.text.end.isEmpty()) {
                if (!c.text.endOnOwnLine && report::lineWidth(lines.back() + c.text.end, wider) <= c.width)
                    lines.back() += c.text.end;
                else lines << c.text.end;
            }
            EXPECT_GT(lines.size(), set.lines.size());
        }
    }
}

// One line stays as it is; a text that gave way to its cell keeps its lines, all in the
// narrowest lettering.
TEST(CellTextLines, OneLineStaysAndACutTextFillsItsLinesNarrowest)
{
    const report::Lettering font = lettering(250, 300);
    const CellText shortText{QStringLiteral("那智勝浦町天満"), {}};
    const QStringList one = MduPrint_V7::BreakCellText(shortText, font, 3500);
    ASSERT_EQ(one.size(), 1);
    const auto kept = MduPrint_V7::LinesInOneWidth(shortText, font, 3500, one);
    EXPECT_EQ(kept.lines, one);
    EXPECT_EQ(kept.font.width, 250);

    const CellText longText{testsupport::real::SiteTextOfLength(120), QStringLiteral("12－999999")};
    const QStringList cut = MduPrint_V7::BreakCellText(longText, font, 3500, 2);
    ASSERT_EQ(cut.size(), 2);
    ASSERT_TRUE(cut.back().contains(QChar(0x2026)));
    const auto narrow = MduPrint_V7::LinesInOneWidth(longText, font, 3500, cut);
    EXPECT_EQ(narrow.lines, cut);
    EXPECT_EQ(narrow.font.width, (250 * report::kFloorWidthPercent + 99) / 100);
    for (const QString& line : narrow.lines) EXPECT_LE(report::lineWidth(line, narrow.font), 3500);
}

// Under a text, a line of nothing but digits and dashes is how a site's number stands:
// no line of the text itself reads so. Where the break would leave one ("…天満－" over
// "１２"), the line takes the end of the line before it; the site's own number keeps its
// line whole. Broken for the cell (at the narrowest) and again in one lettering.
TEST(CellTextLines, NoLineOfATextReadsAsANumber)
{
    const report::Lettering font = lettering(250, 300);
    struct Break {
        const char* label;
        CellText text;
        int width;
        QStringList lines;
    };
    const Break cases[] = {
        {"text alone, dash and digits last",
         {QStringLiteral("那智勝浦町天満－１２"), {}},
         1400,
         {QStringLiteral("那智勝浦町天"), QStringLiteral("満－１２")}},
        {"text alone, digits last",
         {QStringLiteral("那智勝浦町天満字中１２"), {}},
         1400,
         {QStringLiteral("那智勝浦町天満字"), QStringLiteral("中１２")}},
        {"text and its number",
         {QStringLiteral("那智勝浦町天満－１２"), QStringLiteral("12－999999"), true},
         1400,
         {QStringLiteral("那智勝浦町天"), QStringLiteral("満－１２"), QStringLiteral("12－999999")}},
        {"a break before text stays",
         {QStringLiteral("那智勝浦町天満字下地蔵ケ谷"), {}},
         1400,
         {QStringLiteral("那智勝浦町天満字下"), QStringLiteral("地蔵ケ谷")}},
    };
    for (const Break& c : cases) {
        EXPECT_EQ(MduPrint_V7::BreakCellText(c.text, font, c.width), c.lines)
            << c.label << ": " << MduPrint_V7::BreakCellText(c.text, font, c.width).join(u'/').toStdString();
    }
    // Set again in the widest lettering that keeps two lines: the same rule.
    const CellText alone{testsupport::real::kSiteText, {}};
    const auto set = MduPrint_V7::LinesInOneWidth(alone, font, 2450, {alone.text.left(8), alone.text.mid(8)});
    EXPECT_EQ(set.lines, (QStringList{QStringLiteral("那智勝浦町天"), QStringLiteral("満－１２")}))
        << set.lines.join(u'/').toStdString();
    EXPECT_EQ(set.font.width, 250);
}

// Drawn into a cell two lines high at the smallest lettering, the two lines of a site's
// text are drawn in one lettering, each within the cell's width.
TEST(CellTextLines, DrawnLinesOfOneTextShareTheirLettering)
{
    using namespace testsupport::real;
    for (const QString& text : {SiteTextOfLength(35), SiteTextOfLength(48), SiteTextOfLength(60)}) {
        auto form = report::Form::fromJson("{}");
        form->setFont(250, 300, QStringLiteral("ＭＳ ゴシック"));
        MduPrint_V7::PrintCellText(*form, {1000, 3500, 1000, 450}, 1250, CellText{text, {}},
                                   MduPrint_V7::OneLine::Smaller);
        const auto& drawn = form->drawnTexts();
        ASSERT_EQ(drawn.size(), 2u) << text.toStdString();
        EXPECT_EQ(drawn[0].text + drawn[1].text, text);
        EXPECT_EQ(drawn[0].font.width, drawn[1].font.width) << text.toStdString();
        EXPECT_EQ(drawn[0].font.height, drawn[1].font.height);
        for (const auto& t : drawn) EXPECT_LE(report::lineWidth(t.text, t.font), t.w) << t.text.toStdString();
    }
}

// A site's number stands under its text while the cell has the line for it; a cell one
// line short keeps it after a full-width blank on the text's last line, so the text stays
// whole and the number apart; where even that cuts the text, the number keeps its line.
TEST(CellTextLines, ANumberShortOfItsLineFollowsAFullWidthBlank)
{
    using namespace testsupport::real;
    const report::Lettering font = lettering(230, 250);
    const CellText site{QStringLiteral("主") + kLongMunicipality + u' ' + kSiteText, QStringLiteral("12"), true};
    const QStringList own = MduPrint_V7::BreakCellText(site, font, 1800);
    ASSERT_GE(own.size(), 3);
    EXPECT_EQ(own.back(), QStringLiteral("12"));
    EXPECT_EQ(own.mid(0, own.size() - 1).join(QString()), site.text);

    const QStringList shorter = MduPrint_V7::BreakCellText(site, font, 1800, int(own.size()) - 1);
    ASSERT_EQ(shorter.size(), own.size() - 1);
    EXPECT_EQ(shorter.join(QString()), site.text + QChar(0x3000) + site.end);
    EXPECT_TRUE(shorter.back().endsWith(QStringLiteral("１２　12"))) << shorter.back().toStdString();
    const auto set = MduPrint_V7::LinesInOneWidth(site, font, 1800, shorter);
    EXPECT_EQ(set.lines.join(QString()), site.text + QChar(0x3000) + site.end);
    EXPECT_GT(set.font.width * 100, font.width * report::kFloorWidthPercent) << "set as a whole, not as a cut text";

    const QStringList cut = MduPrint_V7::BreakCellText(site, font, 1800, 2);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut.front().endsWith(QChar(0x2026)));
    EXPECT_EQ(cut.back(), QStringLiteral("12"));
}

// A study point as the price lists print it: its mark, the municipality that gives way
// first, the point's own text, and its number after it.
CellText studyPoint(const QString& mark, const QString& municipality, const QString& site, const QString& number)
{
    CellText t{mark + municipality + (municipality.isEmpty() ? QString() : QStringLiteral(" ")) + site, number,
               site.back().isDigit()};
    t.spareFrom = mark.size();
    if (!municipality.isEmpty()) t.spareSize = municipality.size() + 1;
    return t;
}

QString bare(QString s) { return s.remove(u' ').remove(QChar(0x3000)); }

// The texts of one row's block (a site's study points) stay inside the row's band in one
// lettering, never under the floor: at their own places while each holds its line,
// else sharing the band's lines whole, and only where even the smallest lettering
// cannot hold them whole does the municipality give way, the point's text and number
// kept.
TEST(TextsInBand, StayInTheirBandInOneLettering)
{
    using namespace testsupport::real;
    const QString nine = QStringLiteral("東牟婁郡那智勝浦町");
    auto points = [&](const QString& municipality, int n) {
        std::vector<CellText> out;
        const QString marks = QStringLiteral("■主相内外●○□▲△");
        for (int i = 0; i < n; ++i)
            out.push_back(
                i == 0
                    ? studyPoint(marks.mid(0, 1), {}, kSiteText + QStringLiteral("(県)"), QStringLiteral("5－999999"))
                    : studyPoint(marks.mid(i % marks.size(), 1), municipality, kSiteText, QString::number(10 + i)));
        return out;
    };
    // What the band shows of the texts: all of them whole; the municipalities giving
    // way, each point's text and number whole; only their numbers whole.
    enum Shown { Whole, TextAndNumber, Numbers };
    struct BandCase {
        const char* label;
        std::vector<CellText> texts;
        int width;
        bool atTheirPlaces;
        Shown shown;
    };
    const BandCase bandCases[] = {
        {"two short points",
         {{QStringLiteral("●京橋"), QStringLiteral("1－2")}, {QStringLiteral("■京橋"), QStringLiteral("(都)1－2")}},
         1800,
         true,
         Whole},
        {"three points, nine-character municipality, 18 mm", points(nine, 3), 1800, false, Whole},
        {"three points, nine-character municipality, 27 mm", points(nine, 3), 2700, false, Whole},
        {"five points, nine-character municipality, 33 mm", points(nine, 5), 3300, false, Whole},
        {"seven points, nine-character municipality, 33 mm", points(nine, 7), 3300, false, TextAndNumber},
        {"three points, 23-character municipality, 18 mm", points(kLongMunicipality, 3), 1800, false, TextAndNumber},
        {"seven points, 23-character municipality, 18 mm", points(kLongMunicipality, 7), 1800, false, Numbers},
    };
    const int top = 1000, height = 1160;
    for (const BandCase& c : bandCases) {
        auto form = report::Form::fromJson("{}");
        form->setFont(300, 300, QStringLiteral("ＭＳ ゴシック"));
        std::vector<MduPrint_V7::StackedText> texts;
        for (size_t i = 0; i < c.texts.size(); ++i)
            texts.push_back({c.texts[i], top + 80 + 260 * int(i), 230, 250, {}});
        MduPrint_V7::PrintTextsInBand(*form, {100, c.width, top, height}, texts);
        const auto& drawn = form->drawnTexts();
        ASSERT_FALSE(drawn.empty()) << c.label;
        QString shown;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const report::TextBox& t = drawn[i];
            shown += t.text;
            EXPECT_GE(t.y, top) << c.label << ": " << t.text.toStdString();
            EXPECT_LE(t.y + t.font.height, top + height) << c.label << ": " << t.text.toStdString();
            EXPECT_LE(report::lineWidth(t.text, t.font), c.width) << c.label << ": " << t.text.toStdString();
            EXPECT_EQ(t.font.height, drawn[0].font.height) << c.label;
            EXPECT_EQ(t.font.width, drawn[0].font.width) << c.label;
            EXPECT_GE(t.font.height, report::kFloorHeight) << c.label;
            if (c.atTheirPlaces) {
                EXPECT_EQ(t.y, texts[i].y) << c.label;
            }
        }
        EXPECT_EQ(form->font().height, 300) << c.label << ": the form's lettering as it was";
        QString wanted;
        for (const CellText& t : c.texts) wanted += bare(t.whole());
        if (c.shown == Whole) {
            EXPECT_EQ(bare(shown), wanted) << c.label;
            continue;
        }
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << c.label;
        for (const CellText& t : c.texts) {
            const QString kept = c.shown == TextAndNumber ? t.text.mid(t.spareFrom + t.spareSize) + t.end : t.end;
            EXPECT_TRUE(bare(shown).contains(bare(kept))) << c.label << ": " << t.whole().toStdString();
        }
    }
}

// Five to nine study points of a site in bands as wide as the price lists' review
// columns (18, 22 and 33 mm) and five lines high at the floor: the municipalities give
// way before any point's own text; each point keeps its mark, the start of its own text
// and its number whole; a point whose own text is cut keeps nothing of its
// municipality; the lines stay in the band in one lettering, and none keeps room beside
// a text cut short there.
TEST(TextsInBand, AStudyPointsOwnTextGivesWayLast)
{
    using namespace testsupport::real;
    const QString marks = QStringLiteral("■主相▲内外△□○");
    const QStringList places{QStringLiteral("天満"), QStringLiteral("浦神"), QStringLiteral("宇久"),
                             QStringLiteral("下里"), QStringLiteral("太田"), QStringLiteral("色川"),
                             QStringLiteral("市野"), QStringLiteral("湯川"), QStringLiteral("二河")};
    const int top = 1000, height = 1160;
    for (const bool longer : {false, true})
        for (const int points : {5, 6, 7, 9})
            for (const int width : {1800, 2200, 3300}) {
                const std::string label = std::to_string(points) + " points, " + std::to_string(width / 100) + " mm" +
                                          (longer ? ", longer" : "");
                std::vector<CellText> texts;
                for (int i = 0; i < points; ++i) {
                    const QString own =
                        (places[i] + QStringLiteral("字西ノ谷口下地蔵ケ谷上地蔵ケ谷")).left(longer ? 20 : 10);
                    texts.push_back(
                        i == 0 ? studyPoint(marks.mid(0, 1), {}, own + QStringLiteral("(県)"), QStringLiteral("10"))
                               : studyPoint(marks.mid(i, 1), longer ? kLongMunicipality : kMunicipality, own,
                                            QString::number(10 + i)));
                }
                auto form = report::Form::fromJson("{}");
                form->setFont(300, 300, QStringLiteral("ＭＳ ゴシック"));
                std::vector<MduPrint_V7::StackedText> stacked;
                for (size_t i = 0; i < texts.size(); ++i)
                    stacked.push_back({texts[i], top + 80 + 260 * int(i), 230, 250, {}});
                MduPrint_V7::PrintTextsInBand(*form, {100, width, top, height}, stacked);
                const auto& drawn = form->drawnTexts();
                ASSERT_FALSE(drawn.empty()) << label;
                QString shown;
                for (const report::TextBox& t : drawn) {
                    shown += t.text;
                    EXPECT_GE(t.y, top) << label;
                    EXPECT_LE(t.y + t.font.height, top + height) << label;
                    EXPECT_EQ(t.font.height, drawn[0].font.height) << label;
                    EXPECT_GE(t.font.height, report::kFloorHeight) << label;
                }
                shown = bare(shown);
                const testsupport::PageFit fit =
                    testsupport::CheckPage(*form, report::PageSettings{}, [](const QString&) { return true; });
                EXPECT_TRUE(fit.faults.isEmpty()) << label << ":\n" << fit.faults.join(u'\n').toStdString();
                for (const CellText& t : texts) {
                    const std::string what = label + ": " + t.whole().toStdString() + " in " + shown.toStdString();
                    const QString own = t.text.mid(t.spareFrom + t.spareSize);
                    const QString mark = t.text.left(1);
                    EXPECT_TRUE(shown.contains(bare(t.end))) << what;
                    EXPECT_TRUE(shown.contains(mark)) << what;
                    EXPECT_TRUE(shown.contains(own.left(2))) << what;
                    if (t.spareSize > 0 && !shown.contains(bare(own + t.end))) {
                        EXPECT_FALSE(shown.contains(mark + t.text.mid(t.spareFrom, 1))) << what;
                    }
                }
            }
}

}  // namespace

}  // namespace cell_text_test
