// Headings too wide for one line break at the run of blanks put into them, or after
// a closing bracket, so each part stays whole on its own line.

#include "platform/grid/spread_grid.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace header_text_test {

namespace {

TEST(HeaderText, AHeadingTooWideBreaksAtItsRunOfBlanksOrAfterItsBracket)
{
    grid::SpreadGrid g;
    const QFontMetrics metrics(g.font());
    const int eleven = static_cast<int>(11 * g.charPixels());  // a price column of the rank lists
    const int wide = metrics.horizontalAdvance(QStringLiteral("前回　　　　鑑定価格Ｄ")) + 10;
    const struct {
        const char16_t* text;
        int width;
        const char16_t* drawn;
    } cases[] = {
        {u"前回　　　　鑑定価格Ｄ", eleven, u"前回\n鑑定価格Ｄ"},
        {u"今回　　　標準価格Ａ", eleven, u"今回\n標準価格Ａ"},
        {u"前回  順位", metrics.horizontalAdvance(QStringLiteral("前回")) + 4, u"前回\n順位"},
        {u"前回　　　　鑑定価格Ｄ", wide, u"前回　　　　鑑定価格Ｄ"},               // fits: as it is
        {u"担当鑑定評価員", eleven / 2, u"担当鑑定評価員"},                         // no blanks to break at
        {u"Ａ/Ｂ (%)", 10, u"Ａ/Ｂ\n(%)"},                                          // one blank is a break too
        {u"（今回）Ａ 標準価格\r\n時点", eleven, u"（今回）Ａ\n標準価格\r\n時点"},  // each line on its own
        {u"（今回）Ａ 標準価格\r\n時点", wide, u"（今回）Ａ 標準価格\r\n時点"},     // lines that fit stay
        {u"（前回）Ｂ標準価格", eleven, u"（前回）\nＢ標準価格"},                   // after the bracket
        {u"（前回）Ｄ鑑定価格", eleven, u"（前回）\nＤ鑑定価格"},
        {u"　　鑑定価格", 10, u"　　鑑定価格"},  // blanks in front only
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const QString drawn = grid::HeaderTextToDraw(text, metrics, c.width);
        EXPECT_EQ(drawn, QString::fromUtf16(c.drawn));
        if (c.width == eleven && drawn.contains(u'\n')) {
            for (const QString& line : drawn.split(u'\n')) {
                EXPECT_LE(metrics.horizontalAdvance(line), eleven) << line.toStdString();
            }
        }
    }
}

}  // namespace

}  // namespace header_text_test
