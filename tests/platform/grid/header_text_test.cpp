// Headings too wide for one line break at the run of blanks put into them, or after
// a closing bracket, so each part stays whole on its own line; a heading with neither
// is halved evenly where the cell is tall enough, and never leaves one character alone.

#include "platform/grid/spread_grid.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <cmath>

namespace header_text_test {

namespace {

TEST(HeaderText, AHeadingTooWideBreaksWhereItsWordsMeet)
{
    grid::SpreadGrid g;
    const QFontMetrics metrics(g.font());
    // Text widths of header cells as the windows size them (the cell less its margins).
    const auto inner = [&](double units) { return static_cast<int>(std::lround(units * g.charPixels())) - 6; };
    const int eleven = static_cast<int>(11 * g.charPixels());  // a price column of the rank lists
    const int sourceColumn = inner(8);                         // 取込元列番号 of the CSV import
    const int rankColumn = inner(4.75);                        // 前回順位 of the rank lists
    const int wide = metrics.horizontalAdvance(QStringLiteral("前回　　　　鑑定価格Ｄ")) + 10;
    const auto linesHigh = [&](int n) { return n * metrics.height() + (n - 1) * std::max(0, metrics.leading()); };
    const int two = linesHigh(2), three = linesHigh(3), one = linesHigh(1);
    const struct {
        const char16_t* text;
        int width, height;
        const char16_t* drawn;
    } cases[] = {
        {u"前回　　　　鑑定価格Ｄ", eleven, two, u"前回\n鑑定価格Ｄ"},
        {u"今回　　　標準価格Ａ", eleven, two, u"今回\n標準価格Ａ"},
        {u"前回  順位", metrics.horizontalAdvance(QStringLiteral("前回")) + 4, two, u"前回\n順位"},
        {u"前回　　　　鑑定価格Ｄ", wide, two, u"前回　　　　鑑定価格Ｄ"},                 // fits: as it is
        {u"Ａ/Ｂ (%)", 10, two, u"Ａ/Ｂ\n(%)"},                                            // one blank is a break too
        {u"（今回）Ａ 標準価格\r\n時点", eleven, three, u"（今回）Ａ\n標準価格\r\n時点"},  // each line on its own
        {u"（今回）Ａ 標準価格\r\n時点", wide, two, u"（今回）Ａ 標準価格\r\n時点"},       // lines that fit stay
        {u"（前回）Ｂ標準価格", eleven, two, u"（前回）\nＢ標準価格"},                     // after the bracket
        {u"（前回）Ｄ鑑定価格", eleven, two, u"（前回）\nＤ鑑定価格"},
        {u"　　鑑定価格", 10, one, u"　　鑑定価格"},  // blanks in front only
        // No blank and no bracket: two even halves, not all but one character and the last.
        {u"取込元列番号", sourceColumn, two, u"取込元\n列番号"},
        {u"前回順位", rankColumn, two, u"前回\n順位"},
        {u"取込元列番号", wide, two, u"取込元列番号"},
        {u"担当鑑定評価員", eleven / 2, two, u"担当鑑定\n評価員"},
        {u"鑑定評価額", rankColumn, two, u"鑑定\n評価額"},  // an even run of kanji in front
        {u"データ番号", rankColumn, two, u"データ\n番号"},  // between kinds of character
        {u"取込元列番号\r\n(列)", sourceColumn, three, u"取込元\n列番号\r\n(列)"},
        // No room for another line: the heading stays whole, to be drawn smaller.
        {u"担当鑑定評価員", eleven / 2, one, u"担当鑑定評価員"},
        {u"取込元列番号\r\n(列)", sourceColumn, two, u"取込元列番号\r\n(列)"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const QString drawn = grid::HeaderTextToDraw(text, metrics, c.width, c.height);
        EXPECT_EQ(drawn, QString::fromUtf16(c.drawn));
        // Where the windows' columns broke it, every line fits the cell.
        if (drawn != text && (c.width == eleven || c.width == sourceColumn || c.width == rankColumn)) {
            for (const QString& line : drawn.split(u'\n'))
                EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), c.width) << line.toStdString();
        }
    }
}

}  // namespace

}  // namespace header_text_test
