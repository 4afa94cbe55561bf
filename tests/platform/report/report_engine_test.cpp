#include "cut_off.h"
#include "kelst_build_paths.h"
#include "pdf_text.h"
#include "test_support.h"

#include "platform/fs/files.h"
#include "platform/report/control.h"
#include "platform/report/form.h"
#include "platform/report/preview_view.h"
#include "platform/report/render.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace report_engine_test {

namespace {

using testsupport::findWord;
using testsupport::pdfWords;
using testsupport::toPoints;

QString sampleForm() { return QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8/sample.crf"); }

const char* kSmallForm = R"({
  "paper": "A4", "orientation": "portrait",
  "font": {"name": "ＭＳ ゴシック", "width": 250, "height": 300},
  "texts": [{"x": 1000, "y": 1000, "w": 5000, "h": 400, "text": "固定文字", "align": "left"}],
  "lines": [{"x1": 0, "y1": 0, "x2": 1000, "y2": 0}],
  "boxes": [{"x": 0, "y": 0, "w": 1000, "h": 1000, "pen": 30}],
  "items": [
    {"name": "左", "x": 2000, "y": 3000, "w": 6000, "h": 500, "align": "left"},
    {"name": "右", "x": 2000, "y": 4000, "w": 6000, "h": 500, "align": "right"},
    {"name": "中", "x": 2000, "y": 5000, "w": 6000, "h": 500, "align": "center"},
    {"name": "隠", "x": 2000, "y": 6000, "w": 6000, "h": 500, "value": "見えない"},
    {"name": "折", "x": 2000, "y": 7000, "w": 2000, "h": 1200, "wrap": true},
    {"name": "明", "x": 2000, "y": 9000, "w": 6000, "h": 500, "font": {"name": "ＭＳ 明朝", "width": 400, "height": 400}},
    {"name": "詰", "x": 2000, "y": 10000, "w": 2000, "h": 500},
    {"name": "半", "x": 2000, "y": 11000, "w": 6000, "h": 500}
  ]})";

TEST(ReportForm, LoadErrors)
{
    struct Case {
        const char* json;
        long number;
    };
    const Case cases[] = {
        {"{", 5},
        {R"({"paper": "B5"})", 5},
        {R"({"orientation": "sideways"})", 5},
        {R"({"items": [{"x": 1}]})", 5},
        {R"({"texts": [{"text": "a", "align": "middle"}]})", 5},
    };
    for (const Case& c : cases) {
        try {
            report::Form::fromJson(c.json);
            ADD_FAILURE() << c.json << " loaded";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.json;
        }
    }
    try {
        report::Form::load(QStringLiteral("/nonexistent/x.crf"));
        ADD_FAILURE() << "missing file loaded";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

TEST(ReportForm, ItemsByNameAndClear)
{
    auto form = report::Form::fromJson(kSmallForm);
    ASSERT_NE(form->item(QStringLiteral("左")), nullptr);
    EXPECT_EQ(form->item(QStringLiteral("無い")), nullptr);
    EXPECT_EQ(form->item(QStringLiteral("隠"))->value(), QStringLiteral("見えない"));

    report::Item* left = form->item(QStringLiteral("左"));
    left->setValue(QStringLiteral("値"));
    left->setMember(report::MemberCharWidth, 180);
    left->setProperty(QStringLiteral("HenFontWidth"), 80);
    left->setMember(report::MemberWrap, 1);
    EXPECT_EQ(left->box.font.width, 180);
    EXPECT_EQ(left->box.font.effHalfWidth(), 80);
    EXPECT_TRUE(left->box.wrap);
    EXPECT_THROW(left->setMember(47, 1), vb::Error);
    EXPECT_THROW(left->setProperty(QStringLiteral("Unknown"), 1), vb::Error);

    form->setFont(300, 300, QStringLiteral("ＭＳ ゴシック"));
    form->setAlignment(report::Align::Right);
    form->setOffsets(500, 500);
    form->drawText(0, 0, 100, 0, QStringLiteral("x"));
    form->clear();
    // Everything a page set returns to the form file's state for the next page.
    EXPECT_EQ(form->item(QStringLiteral("左"))->value(), QString());
    EXPECT_EQ(form->item(QStringLiteral("左"))->box.font.width, 250);
    EXPECT_FALSE(form->item(QStringLiteral("左"))->box.wrap);
    EXPECT_TRUE(form->drawnTexts().empty());
    EXPECT_EQ(form->alignment(), report::Align::Left);
    EXPECT_EQ(form->font().width, 250);
    EXPECT_EQ(form->leftOffset(), 0);
}

TEST(ReportRender, LineWidths)
{
    struct Case {
        const char* text;
        int width, halfWidth, pitch;
        int expected;
    };
    const Case cases[] = {
        {"漢字", 250, 0, 0, 500},  {"AB", 250, 0, 0, 250},     {"ｱｲ漢", 300, 0, 0, 600},
        {"A漢", 200, 120, 0, 320}, {"漢字", 250, 0, 300, 600}, {"", 250, 0, 0, 0},
    };
    for (const Case& c : cases) {
        report::Lettering l;
        l.width = c.width;
        l.halfWidth = c.halfWidth;
        l.pitch = c.pitch;
        EXPECT_EQ(report::lineWidth(QString::fromUtf8(c.text), l), c.expected) << c.text;
    }
    EXPECT_EQ(report::familyFor(QStringLiteral("ＭＳ ゴシック")), QStringLiteral("IPAGothic"));
    EXPECT_EQ(report::familyFor(QStringLiteral("ＭＳ 明朝")), QStringLiteral("IPAMincho"));
}

// Wrapping breaks where the box fills, except that no line starts with closing
// punctuation (or a small kana, a prolonged-sound mark) and none ends with an opening
// bracket: the character that would break the rule takes its neighbour along.
TEST(ReportRender, WrapFollowsJapaneseLineBreakingRules)
{
    struct Case {
        const char* text;
        int chars;  // box width in full-width characters of 250
        std::vector<const char*> lines;
    };
    const std::vector<Case> cases = {
        {"あいうえおかきくけこ", 4, {"あいうえ", "おかきく", "けこ"}},
        {"あいう、えお", 3, {"あい", "う、え", "お"}},      // 、 would start line 2
        {"あいう。", 3, {"あい", "う。"}},                  // a lone 。 on a line of its own
        {"あい（うえ）お", 3, {"あい", "（う", "え）お"}},  // （ not at a line end, ） not at a start
        {"あいう」」えお", 3, {"あい", "う」」", "えお"}},  // two closers in a row
        {"あい「うえお", 3, {"あい", "「うえ", "お"}},      // 「 would end line 1
        {"あいうっと", 3, {"あい", "うっと"}},              // small kana
        {"あいうーと", 3, {"あい", "うーと"}},              // prolonged-sound mark
        {"価格は上昇、下落。横ばい", 5, {"価格は上", "昇、下落。", "横ばい"}},
        {"、、、、、", 2, {"、、", "、、", "、"}},  // nothing but closers: broken where full
        {"ab,cd", 1, {"a", "b,", "cd"}},            // half-width: two a full width
        // A number with its separators and unit stays on one line.
        {"規模は１６５㎡程度", 4, {"規模は", "１６５㎡", "程度"}},
        {"地域(60,1300)です", 6, {"地域", "(60,1300)で", "す"}},
        {"約1,234.5円です", 5, {"約", "1,234.5円", "です"}},
        {"ＳＲＣ 15Ｆ 2Ｂ", 5, {"ＳＲＣ ", "15Ｆ 2Ｂ"}},            // floors and basements
        {"１２３４５６７８９", 4, {"１２３４", "５６７８", "９"}},  // longer than a line: broken where full
    };
    report::Lettering l;  // 250 wide, half-width 125
    for (const Case& c : cases) {
        const QStringList got = report::wrapLine(QString::fromUtf8(c.text), l, 250 * c.chars);
        QStringList want;
        for (const char* w : c.lines) want << QString::fromUtf8(w);
        EXPECT_EQ(got, want) << c.text << " in " << c.chars;
        for (const QString& line : got) {
            EXPECT_LE(report::lineWidth(line, l), 250 * c.chars) << c.text;
            EXPECT_FALSE(line.isEmpty()) << c.text;
        }
        EXPECT_EQ(got.join(QString()), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(report::wrapLine(QStringLiteral("あいう"), l, 0), QStringList{QStringLiteral("あいう")});
}

// A wrapped text taller than its box is set smaller until every line fits the box's
// height; one that fits keeps its lettering, and so does a text that does not wrap.
TEST(ReportRender, WrappedTextShrinksToItsBox)
{
    report::TextBox box;
    box.w = 2100;
    box.h = 1000;
    box.wrap = true;
    box.font.width = 200;
    box.font.height = 250;
    box.text = QStringLiteral(
        "前面道路の拡幅工事が完了し、周辺の住環境が改善されたため、前年より上昇した。"
        "駅への接近性も良好であり、今後も需要は堅調に推移する見込み。");
    const report::TextLayout fitted = report::layoutText(box);
    EXPECT_LT(fitted.font.height, 250);
    EXPECT_LT(fitted.font.width, 200);
    EXPECT_LE(fitted.blockHeight, box.h);
    EXPECT_EQ(fitted.blockHeight,
              fitted.font.height + fitted.font.effLinePitch() * static_cast<int>(fitted.lines.size() - 1));
    EXPECT_EQ(fitted.lines.join(QString()), box.text);
    for (const QString& line : fitted.lines) EXPECT_LE(report::lineWidth(line, fitted.font), box.w);
    box.text = QStringLiteral("上昇した。");
    const report::TextLayout small = report::layoutText(box);
    EXPECT_EQ(small.font.height, 250);
    EXPECT_EQ(small.lines.size(), 1);

    // A text that may neither wrap nor be fitted keeps its lettering and is cut.
    box.text = QStringLiteral("前面道路の拡幅工事が完了し、周辺の住環境が改善されたため、前年より上昇した。");
    box.wrap = false;
    box.fit = false;
    const report::TextLayout cut = report::layoutText(box);
    EXPECT_EQ(cut.font.height, 250);
    EXPECT_TRUE(cut.cut);
    ASSERT_EQ(cut.lines.size(), 1);
    EXPECT_TRUE(cut.lines[0].endsWith(QChar(0x2026)));
    EXPECT_LE(report::lineWidth(cut.lines[0], cut.font), box.w);
}

// The rule for every text in a box: wrapped onto the lines the box has room for,
// then set narrower and smaller down to the floor, then cut with "…"; the ink never
// leaves the box, and the lettering never falls below the floor.
TEST(ReportRender, EveryTextStaysInItsBoxAboveTheFloor)
{
    const QString opinion = QStringLiteral(
        "当該地域は幹線道路の背後に位置する戸建住宅を中心とした住宅地域であり、最寄駅まで約１，２００ｍ、"
        "標準的な画地の規模は１６５㎡程度である。近年は区画整理の進捗により街路条件が改善し、"
        "地価は緩やかな上昇傾向にある。前年の価格に対し、周辺の取引事例及び公示地の動向を"
        "勘案して標準価格を査定した。今後も需要は堅調に推移するものと予測される。");
    const QString address = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
    struct Case {
        const char* label;
        QString text;
        int w, h;
        bool wrap, fit;
        bool wrapped, narrowed, smaller, cut;
    };
    const Case cases[] = {
        {"short fits as designed", QStringLiteral("天満"), 3000, 500, true, true, false, false, false, false},
        {"address wraps at full size", address, 4150, 1500, true, true, true, false, false, false},
        {"address on one line is narrower", address, 4150, 500, false, true, false, true, true, false},
        {"price narrower", QStringLiteral("123,456,789"), 1300, 500, false, true, false, true, false, false},
        {"opinion at the floor, cut", opinion, 3000, 900, true, true, true, true, true, true},
        {"no fitting: cut only", address, 4150, 500, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        report::TextBox box;
        box.x = 1000;
        box.y = 2000;
        box.w = c.w;
        box.h = c.h;
        box.wrap = c.wrap;
        box.fit = c.fit;
        box.text = c.text;
        const report::TextLayout l = report::layoutText(box);
        EXPECT_EQ(l.wrapped, c.wrapped) << c.label;
        EXPECT_EQ(l.widthPercent < 100, c.narrowed) << c.label << " " << l.widthPercent;
        EXPECT_EQ(l.heightPercent < 100, c.smaller) << c.label << " " << l.heightPercent;
        EXPECT_EQ(l.cut, c.cut) << c.label;
        EXPECT_FALSE(l.overflows) << c.label;
        EXPECT_GE(l.minHeight, report::kFloorHeight) << c.label;
        EXPECT_GE(l.widthPercent, report::kFloorWidthPercent) << c.label;
        EXPECT_LE(l.blockHeight, box.h) << c.label;
        ASSERT_EQ(l.lineWidths.size(), static_cast<size_t>(l.lines.size())) << c.label;
        for (qsizetype i = 0; i < l.lines.size(); ++i) {
            EXPECT_EQ(report::lineWidth(l.lines[i], l.lineFonts[size_t(i)]), l.lineWidths[size_t(i)]) << c.label;
            EXPECT_GE(l.lineLefts[size_t(i)], box.x) << c.label;
            EXPECT_LE(l.lineLefts[size_t(i)] + l.lineWidths[size_t(i)], box.x + box.w) << c.label;
        }
        EXPECT_EQ(l.lines.last().endsWith(QChar(0x2026)), c.cut) << c.label;
        if (!c.cut) {
            EXPECT_EQ(l.lines.join(QString()), c.text) << c.label;
        }
    }
}

// Lines and boxes of the form and those drawn on the page, with the pen set for
// them, land on the page image where they are placed (offsets included).
TEST(ReportRender, LinesAndBoxes)
{
    auto form = report::Form::fromJson(R"({"lines": [{"x1": 1000, "y1": 2000, "x2": 9000, "y2": 2000, "pen": 60}],
        "boxes": [{"x": 1000, "y": 4000, "w": 8000, "h": 4000, "pen": 60}]})");
    form->setOffsets(1000, 0);
    form->setPen(80, 0, 0x0000FF);  // red, as &HBBGGRR
    form->drawLine(1000, 10000, 9000, 10000);
    form->setPen(80, 0, 0xFF0000);  // blue
    form->drawBox(1000, 12000, 4000, 2000);
    const double ppm = 4.0;  // pixels per mm
    const QImage img = report::renderImage(*form, ppm);
    auto px = [&](double x, double y) { return img.pixelColor(int(x / 100.0 * ppm), int(y / 100.0 * ppm)); };
    struct Probe {
        double x, y;
        QColor expected;
    };
    const Probe probes[] = {
        {6000, 2000, Qt::black},          {1500, 2000, Qt::white},  // shifted right by 10 mm
        {2000, 6000, Qt::black},          {6000, 6000, Qt::white},  // box edge and inside
        {6000, 10000, QColor(255, 0, 0)}, {3000, 12000, QColor(0, 0, 255)}, {4000, 13000, Qt::white},
    };
    for (const Probe& p : probes) {
        const QColor c = px(p.x, p.y);
        EXPECT_NEAR(c.red(), p.expected.red(), 40) << p.x << "," << p.y;
        EXPECT_NEAR(c.green(), p.expected.green(), 40) << p.x << "," << p.y;
        EXPECT_NEAR(c.blue(), p.expected.blue(), 40) << p.x << "," << p.y;
    }
    form->clear();
    EXPECT_TRUE(form->drawnLines().empty());
    EXPECT_TRUE(form->drawnBoxes().empty());
}

// The ink of a text that is too large for its box stays in the box: a fitted line is
// set narrower, a wrapped text smaller; the same texts without either run out of it.
TEST(ReportRender, FittedAndWrappedTextsStayInTheirBoxes)
{
    const double ppm = 8.0;
    // The extent of dark pixels as 0.01 mm: left, top, right, bottom.
    auto ink = [&](const report::Form& form) {
        const QImage img = report::renderImage(form, ppm);
        int l = img.width(), t = img.height(), r = -1, b = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
                }
        return std::array<double, 4>{l * 100 / ppm, t * 100 / ppm, (r + 1) * 100 / ppm, (b + 1) * 100 / ppm};
    };
    const QString longLine = QStringLiteral("小野寺　太郎，長谷川　健一郎，佐々木　美智子");
    const QString opinion = QStringLiteral(
        "駅前の再開発が進み、商業施設の集積により利便性が向上した。"
        "住宅需要は堅調で、前年に比べ緩やかに上昇している。");
    struct Case {
        const char* label;
        QString text;
        bool wrap, fit;
        bool inBox;
    };
    const Case cases[] = {
        {"fitted line", longLine, false, true, true},
        {"fitted lines", longLine + QStringLiteral("\r\n") + longLine + QStringLiteral("\r\n") + longLine, false, true,
         true},
        {"wrapped opinion", opinion, true, false, true},
        {"plain line, cut", longLine, false, false, true},
    };
    for (const Case& c : cases) {
        auto form = report::Form::fromJson(R"({"items": [{"name": "欄", "x": 2000, "y": 3000, "w": 5000, "h": 800,
            "font": {"width": 300, "height": 350}}]})");
        report::Item* item = form->item(QStringLiteral("欄"));
        item->box.wrap = c.wrap;
        item->box.fit = c.fit;
        item->setValue(c.text);
        const auto box = ink(*form);
        const bool inside = box[0] >= 2000 - 15 && box[1] >= 3000 - 15 && box[2] <= 7000 + 15 && box[3] <= 3800 + 15;
        EXPECT_EQ(inside, c.inBox) << c.label << ": " << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
        // What stays in the box still fills most of its width.
        if (c.inBox) {
            EXPECT_GT(box[2] - box[0], 3500) << c.label;
        }
    }
    // A text a report draws to fit its width (a name in a column) does the same.
    auto form = report::Form::fromJson("{}");
    form->setFont(300, 350, QStringLiteral("ＭＳ ゴシック"));
    form->drawFittedText(2000, 3000, 5000, 0, longLine);
    ASSERT_TRUE(form->drawnTexts().back().fit);
    EXPECT_GT(report::lineWidth(longLine, form->drawnTexts().back().font), 5000);
    const auto drawn = ink(*form);
    EXPECT_GE(drawn[0], 2000 - 15);
    EXPECT_LE(drawn[2], 7000 + 15);
    EXPECT_GT(drawn[2] - drawn[0], 3500);
}

// Texts of one page in changing faces and sizes, Gothic again after Mincho and small
// again after large, each look as they do on a page of their own: the page's drawing
// is the union of the single texts' drawings, pixel for pixel.
TEST(ReportRender, EveryTextKeepsItsOwnFaceAndSize)
{
    struct Text {
        const char16_t* lettering;
        int width, height, y;
    };
    const Text texts[] = {
        {u"ＭＳ ゴシック", 250, 300, 1000}, {u"ＭＳ 明朝", 250, 300, 2000}, {u"ＭＳ ゴシック", 250, 300, 3000},
        {u"ＭＳ ゴシック", 400, 500, 4000}, {u"ＭＳ 明朝", 400, 500, 5500}, {u"ＭＳ ゴシック", 250, 300, 7000},
    };
    const QString sample = QStringLiteral("境界付近ABC１２３");
    auto draw = [&](report::Form& form, const Text& t) {
        form.setFont(t.width, t.height, QString::fromUtf16(t.lettering));
        form.drawText(1000, t.y, 8000, 0, sample);
    };
    const double ppm = 4.0;
    auto page = report::Form::fromJson("{}");
    for (const Text& t : texts) draw(*page, t);
    const QImage whole = report::renderImage(*page, ppm).convertToFormat(QImage::Format_RGB32);

    QImage parts(whole.size(), QImage::Format_RGB32);
    parts.fill(Qt::white);
    std::vector<QImage> singles;
    for (const Text& t : texts) {
        auto single = report::Form::fromJson("{}");
        draw(*single, t);
        singles.push_back(report::renderImage(*single, ppm).convertToFormat(QImage::Format_RGB32));
        for (int y = 0; y < parts.height(); ++y)
            for (int x = 0; x < parts.width(); ++x) {
                const QRgb a = parts.pixel(x, y), b = singles.back().pixel(x, y);
                parts.setPixel(
                    x, y,
                    qRgb(std::min(qRed(a), qRed(b)), std::min(qGreen(a), qGreen(b)), std::min(qBlue(a), qBlue(b))));
            }
    }
    EXPECT_TRUE(whole == parts);
    // The faces differ, so a Mincho text drawn in Gothic would show: the bands of the
    // first two texts, each from its top, are not alike.
    auto band = [&](const QImage& img, int top) {
        return img.copy(0, int(top / 100.0 * ppm), img.width(), int(400 / 100.0 * ppm));
    };
    EXPECT_FALSE(band(singles[0], 1000) == band(singles[1], 2000));
    EXPECT_TRUE(band(singles[0], 1000) == band(singles[2], 3000));
}

class ReportPdf : public testsupport::PlatformTest {};

// Texts land where the form puts them: left edges, right edges, centres, offsets,
// the character width and the wrapped lines, read back from the PDF.
TEST_F(ReportPdf, TextPositionsInThePdf)
{
    auto form = report::Form::fromJson(kSmallForm);
    form->item(QStringLiteral("左"))->setValue(QStringLiteral("左寄せ"));
    form->item(QStringLiteral("右"))->setValue(QStringLiteral("右寄せ１２３"));
    form->item(QStringLiteral("中"))->setValue(QStringLiteral("中央"));
    form->item(QStringLiteral("隠"))->visible = false;
    form->item(QStringLiteral("折"))->setValue(QStringLiteral("一二三四五六七八九十"));
    form->item(QStringLiteral("明"))->setValue(QStringLiteral("明朝体"));
    form->item(QStringLiteral("左"))->setFontName(QStringLiteral("ＭＳ 明朝"));
    // Too long for its 20 mm box: narrowed to the fit width set for the item.
    form->item(QStringLiteral("詰"))->setValue(QStringLiteral("一二三四五六七八九十"));
    form->item(QStringLiteral("詰"))->setMember(report::MemberFitWidth, 180);
    form->item(QStringLiteral("半"))->setValue(QStringLiteral("ABCD"));
    form->item(QStringLiteral("半"))->setProperty(QStringLiteral("HenFontWidth"), 200);
    form->setOffsets(500, 250);
    form->setFont(300, 300, QStringLiteral("ＭＳ ゴシック"));
    form->setAlignment(report::Align::Right);
    form->drawText(0, 12000, 10000, 0, QStringLiteral("描画ABC"));

    const QString pdf = path(QStringLiteral("positions.pdf"));
    report::renderPdf(*form, pdf);
    const auto words = pdfWords(pdf);
    ASSERT_FALSE(words.empty());
    const double tol = 0.6;  // points

    const auto* fixed = findWord(words, QStringLiteral("固定文字"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_NEAR(fixed->xMin, toPoints(1000 + 500), tol);
    EXPECT_NEAR(fixed->xMax - fixed->xMin, toPoints(4 * 250), tol);

    const auto* left = findWord(words, QStringLiteral("左寄せ"));
    ASSERT_NE(left, nullptr);
    EXPECT_NEAR(left->xMax - left->xMin, toPoints(3 * 250), tol);
    EXPECT_NEAR(left->xMin, toPoints(2000 + 500), tol);

    const auto* right = findWord(words, QStringLiteral("右寄せ１２３"));
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(right->xMax, toPoints(8000 + 500), tol);

    const auto* centre = findWord(words, QStringLiteral("中央"));
    ASSERT_NE(centre, nullptr);
    EXPECT_NEAR((centre->xMin + centre->xMax) / 2, toPoints(5000 + 500), tol);
    // Vertically centred in its 5 mm box: the word sits below the box top.
    EXPECT_GT(centre->yMin, toPoints(5000 + 250));
    EXPECT_LT(centre->yMax, toPoints(5500 + 250));

    EXPECT_EQ(findWord(words, QStringLiteral("見えない")), nullptr);

    // Eight characters of 2.5 mm in a 20 mm box, the last two on a second line.
    const auto* first = findWord(words, QStringLiteral("一二三四五六七八"));
    const auto* second = findWord(words, QStringLiteral("九十"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->yMin, first->yMin + toPoints(250));
    EXPECT_NEAR(second->xMin, first->xMin, tol);

    const auto* mincho = findWord(words, QStringLiteral("明朝体"));
    ASSERT_NE(mincho, nullptr);
    EXPECT_NEAR(mincho->xMax - mincho->xMin, toPoints(3 * 400), tol);

    const auto* fitted = findWord(words, QStringLiteral("一二三四五六七八九十"));
    ASSERT_NE(fitted, nullptr);
    EXPECT_NEAR(fitted->xMax - fitted->xMin, toPoints(10 * 180), tol);
    const auto* half = findWord(words, QStringLiteral("ABCD"));
    ASSERT_NE(half, nullptr);
    EXPECT_NEAR(half->xMax - half->xMin, toPoints(4 * 200), tol);

    // A drawn text right-aligned with x 0: it ends at the box's right edge; half-width
    // letters take half the width.
    const auto* drawn = findWord(words, QStringLiteral("描画ABC"));
    ASSERT_NE(drawn, nullptr);
    EXPECT_NEAR(drawn->xMax, toPoints(10000 + 500), tol);
    EXPECT_NEAR(drawn->xMax - drawn->xMin, toPoints(2 * 300 + 3 * 150), tol);
}

// Zoom enlarges positions and sizes about the paper's corner; the page takes the paper.
TEST_F(ReportPdf, ZoomAndPaper)
{
    report::Control c;
    c.setOutputDevice(1);
    const QString pdf = path(QStringLiteral("zoom.pdf"));
    c.openPdf(pdf);
    auto form = c.loadForm(sampleForm());
    c.setPaper(QStringLiteral("A3"));
    c.setZoom(141);
    form->setOffsets(500, 500);
    form->item(QStringLiteral("所在1"))->setValue(QStringLiteral("東京都千代田区"));
    c.putPage(*form);
    c.closePdf();
    const auto words = pdfWords(pdf);
    const auto* w = findWord(words, QStringLiteral("東京都千代田区"));
    ASSERT_NE(w, nullptr);
    const report::Item* item = form->item(QStringLiteral("所在1"));
    EXPECT_NEAR(w->xMin, toPoints((item->box.x + 500) * 1.41), 0.8);
    EXPECT_NEAR(w->xMax - w->xMin, toPoints(7 * 250 * 1.41), 0.8);
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 1);
}

// A PDF written over an earlier one: the pages go beside it under a hidden name that
// takes the file's name when the PDF is closed. A job that ends without closing it,
// or is cut off before the rename, leaves the earlier file byte for byte, and the next
// start removes what was written beside it by its name alone.
TEST_F(ReportPdf, AnEarlierPdfStaysWholeUntilTheNewOneIsClosed)
{
    const QString records = path(QStringLiteral("records"));
    fs::setTemporaryRecordFolder([records] { return records; });
    const QString pdf = path(QStringLiteral("job.pdf"));
    const QString own = path(QStringLiteral(".job.pdf.abcdef"));
    ASSERT_TRUE(testsupport::writeBytes(pdf, "the earlier pdf"));
    ASSERT_TRUE(testsupport::writeBytes(own, "the user's"));
    const auto beside = [&] {
        QStringList there = QDir(appFolder()).entryList({QStringLiteral("*job.pdf*")}, QDir::Files | QDir::Hidden);
        there.sort();
        return there;
    };
    const QStringList alone{QStringLiteral(".job.pdf.abcdef"), QStringLiteral("job.pdf")};
    const auto job = [&](bool close) {
        report::Control c;
        c.setOutputDevice(1);
        c.openPdf(pdf);
        auto form = c.loadForm(sampleForm());
        form->drawText(1000, 2000, 3000, 0, QStringLiteral("新しい頁"));
        c.putPage(*form);
        EXPECT_EQ(testsupport::readBytes(pdf), QByteArray("the earlier pdf"));
        if (close) c.closePdf();
    };
    // Given up before it was closed.
    job(false);
    EXPECT_EQ(testsupport::readBytes(pdf), QByteArray("the earlier pdf"));
    EXPECT_EQ(beside(), alone);
    // Cut off before the new file takes the name.
    {
        testsupport::CutOff cut(appFolder());
        cut.atRename(QStringLiteral("job.pdf"), 1, false);
        job(true);
        ASSERT_TRUE(cut.putBack());
    }
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_EQ(testsupport::readBytes(pdf), QByteArray("the earlier pdf"));
    EXPECT_EQ(beside(), alone);
    // Closed: the new PDF under the name, nothing else beside it.
    job(true);
    EXPECT_NE(findWord(pdfWords(pdf), QStringLiteral("新しい頁")), nullptr);
    EXPECT_EQ(beside(), alone);
    EXPECT_EQ(testsupport::readBytes(own), QByteArray("the user's"));
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    fs::setTemporaryRecordFolder({});
}

// Preview pages replay the same drawing as direct painting.
TEST(ReportPreview, PicturePageMatchesDirectDrawing)
{
    auto form = report::Form::load(sampleForm());
    report::fillWithNames(*form);
    form->setOffsets(500, 500);

    report::Control c;
    report::PreviewView view;
    view.setOrientation(1);
    view.startDoc();
    c.setPaper(form->paper());
    c.setOrientation(form->orientation());
    c.setPreviewTarget(view.currentPageHandle());
    c.putPage(*form);
    view.endDoc();
    ASSERT_EQ(view.pageCount(), 1);

    const QImage fromPicture = view.renderPage(1, 4.0);
    const QImage direct = report::renderImage(*form, 4.0);
    ASSERT_EQ(fromPicture.size(), direct.size());
    long differing = 0, inked = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x) {
            const int a = qGray(direct.pixel(x, y));
            const int b = qGray(fromPicture.pixel(x, y));
            if (a < 128) ++inked;
            if (std::abs(a - b) > 96) ++differing;
        }
    EXPECT_GT(inked, 5000);
    EXPECT_LT(differing, inked / 50);
}

TEST(ReportPreview, PageAndZoomLimits)
{
    report::PreviewView view;
    view.startDoc();
    view.newPage();
    view.endDoc();
    EXPECT_EQ(view.pageCount(), 2);
    view.setPreviewPage(2);
    EXPECT_EQ(view.previewPage(), 2);
    EXPECT_THROW(view.setPreviewPage(3), vb::Error);
    EXPECT_THROW(view.setZoom(report::PreviewView::kMaxZoom + 1), vb::Error);
    view.setZoom(150);
    EXPECT_EQ(view.zoomMode(), report::PreviewView::ZoomPercent);
    EXPECT_EQ(view.zoom(), 150);
}

}  // namespace

namespace {

// The recorder keeps every page as it went out, drawn content and settings with it,
// beside the real output; once released it records nothing more.
TEST_F(ReportPdf, RecorderKeepsEveryPageBesideTheOutput)
{
    std::vector<report::RecordedPage> pages;
    report::Control::setRecorder(&pages);
    report::Control c;
    c.setOutputDevice(1);
    const QString pdf = path(QStringLiteral("recorded.pdf"));
    c.openPdf(pdf);
    auto form = c.loadForm(sampleForm());
    c.setPaper(QStringLiteral("B4"));
    c.setZoom(122);
    form->setPen(5);
    form->drawLine(100, 200, 300, 400);
    form->drawText(1000, 2000, 3000, 0, QStringLiteral("一頁目"));
    form->item(QStringLiteral("所在1"))->setValue(QStringLiteral("千代田"));
    c.putPage(*form);
    form->clear();
    form->drawText(1000, 2000, 3000, 0, QStringLiteral("二頁目"));
    c.putPage(*form);
    report::Control::setRecorder(nullptr);
    c.putPage(*form);
    c.closePdf();

    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 3);
    EXPECT_EQ(pages[0].settings.paper, QStringLiteral("B4"));
    EXPECT_EQ(pages[0].settings.zoom, 122);
    ASSERT_EQ(pages[0].form.drawnLines().size(), 1u);
    EXPECT_EQ(pages[0].form.drawnLines()[0].pen, 5);
    EXPECT_EQ(pages[0].form.drawnLines()[0].y2, 400);
    ASSERT_EQ(pages[0].form.drawnTexts().size(), 1u);
    EXPECT_EQ(pages[0].form.drawnTexts()[0].text, QStringLiteral("一頁目"));
    EXPECT_EQ(pages[0].form.item(QStringLiteral("所在1"))->value(), QStringLiteral("千代田"));
    ASSERT_EQ(pages[1].form.drawnTexts().size(), 1u);
    EXPECT_EQ(pages[1].form.drawnTexts()[0].text, QStringLiteral("二頁目"));
    EXPECT_TRUE(pages[1].form.drawnLines().empty());
}

// Pages only recorded go into the recorder and not into the output, which is still
// opened and closed (the PDF is left an empty file); a page put out with no output
// open is refused as ever. Released, the recorder takes nothing more and the
// pages go out again.
TEST_F(ReportPdf, PagesOnlyRecordedLeaveTheOutputWithoutThem)
{
    std::vector<report::RecordedPage> pages;
    report::Control::setRecorder(&pages, report::Control::Recording::PagesOnlyRecorded);
    report::Control c;
    c.setOutputDevice(1);
    auto form = c.loadForm(sampleForm());
    form->drawText(1000, 2000, 3000, 0, QStringLiteral("記録頁"));
    EXPECT_THROW(c.putPage(*form), vb::Error);
    pages.clear();
    const QString pdf = path(QStringLiteral("only.pdf"));
    c.openPdf(pdf);
    c.putPage(*form);
    c.putPage(*form);
    EXPECT_EQ(c.pagesOut(), 2);
    c.closePdf();
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[1].form.drawnTexts().size(), 1u);
    EXPECT_EQ(pages[1].form.drawnTexts()[0].text, QStringLiteral("記録頁"));
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(QFileInfo(pdf).size(), 0);

    report::Control::setRecorder(nullptr);
    const QString next = path(QStringLiteral("next.pdf"));
    c.openPdf(next);
    c.putPage(*form);
    c.closePdf();
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(testsupport::pdfPageCount(next), 1);
    EXPECT_NE(findWord(pdfWords(next), QStringLiteral("記録頁")), nullptr);
}

// A recorded page written out on its own (to look at it) is painted from where the
// recorder keeps it: writing it adds nothing to the recorder, so the page stays where
// it is while it is painted, and the PDF holds it.
TEST_F(ReportPdf, ARecordedPageWrittenOnItsOwnIsNotRecordedAgain)
{
    std::vector<report::RecordedPage> pages;
    report::Control::setRecorder(&pages);
    {
        report::Control c;
        c.setOutputDevice(1);
        c.openPdf(path(QStringLiteral("job.pdf")));
        auto form = c.loadForm(sampleForm());
        form->drawText(1000, 2000, 3000, 0, QStringLiteral("記録頁"));
        c.putPage(*form);
        c.closePdf();
    }
    pages.shrink_to_fit();  // no spare room: one more page would move the vector
    ASSERT_EQ(pages.size(), 1u);
    const QString pdf = path(QStringLiteral("kept.pdf"));
    report::renderPdf(pages[0].form, pdf);
    report::Control::setRecorder(nullptr);

    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 1);
    EXPECT_NE(findWord(pdfWords(pdf), QStringLiteral("記録頁")), nullptr);
}

}  // namespace

// A text a report draws in a box wider than its column keeps to the column it stands
// in, clear of its rules: a long text from the left, a price from the right; a text
// on no column keeps to the paper.
TEST(ReportRender, ATextKeepsToTheColumnItStandsIn)
{
    auto form = report::Form::fromJson(R"({"lines": [
        {"x1": 5000, "y1": 1000, "x2": 5000, "y2": 5000, "pen": 10},
        {"x1": 9000, "y1": 1000, "x2": 9000, "y2": 5000, "pen": 10}]})");
    const QString longText = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
    form->drawText(1000, 2000, 20000, 0, longText);  // left, box across both rules
    form->setAlignment(report::Align::Right);
    form->drawText(0, 3000, 9000, 0, QStringLiteral("123,456,789"));  // ends on the rule at 9000
    form->setAlignment(report::Align::Left);
    form->drawText(15000, 6000, 9000, 0, longText);  // below the rules, off the paper's edge
    const double ppm = 8.0;
    const QImage img = report::renderImage(*form, ppm);
    // The extent of dark pixels in a band of rows, leaving out the rules' own columns.
    auto ink = [&](int top, int bottom) {
        int l = img.width(), r = -1;
        for (int y = int(top * ppm / 100); y < int(bottom * ppm / 100); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const double mm100 = x * 100 / ppm;
                if (std::abs(mm100 - 5000) < 20 || std::abs(mm100 - 9000) < 20) continue;
                if (qGray(img.pixel(x, y)) < 128) l = std::min(l, x), r = std::max(r, x);
            }
        return std::pair<double, double>{l * 100 / ppm, (r + 1) * 100 / ppm};
    };
    const auto [l1, r1] = ink(2000, 2300);
    EXPECT_GE(l1, 1000 - 15);
    EXPECT_LE(r1, 5000 - 20);
    const auto [l2, r2] = ink(3000, 3300);
    EXPECT_GE(l2, 5000 + 20);
    EXPECT_LE(r2, 9000 - 20);
    const auto [l3, r3] = ink(6000, 6300);
    EXPECT_GE(l3, 15000 - 15);
    EXPECT_LE(r3, 21000 - 300 + 15);  // A4 portrait, 210 mm wide, 3 mm kept clear
}

}  // namespace report_engine_test
