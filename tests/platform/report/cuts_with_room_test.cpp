// The page check's finding of texts cut while their cell has room for another line: the
// room is measured in the row the text stands in, between its rules, not in the box the
// form or the report gave it. A one-line text cut in a tall row, and a text filling a box
// of several lines that leaves room in its row, are found; a cut in a row that has no room
// for a further line is not a finding. Its rule of a text's digit run on into a number
// on one drawn line is found where it holds and only there, and so is a line holding
// the "…" of a text cut short while it has room beside it for more of the text.

#include "text_fit.h"

#include "platform/report/form.h"
#include "platform/report/render.h"

#include <gtest/gtest.h>

namespace cuts_with_room_test {

// A row 19.5 mm high between two rules across the page (as the boundary list's rows),
// with one item in it.
QByteArray formWith(int y, int h, int w, bool wrap, int ruleBelow)
{
    return QStringLiteral(R"({ "paper": "A4", "orientation": "landscape",
        "lines": [ { "x1": 1000, "y1": 3800, "x2": 28700, "y2": 3800, "pen": 30 },
                   { "x1": 1000, "y1": %5, "x2": 28700, "y2": %5, "pen": 10 } ],
        "items": [ { "name": "cell", "x": 1100, "y": %1, "w": %3, "h": %2, "align": "left",
                     "font": { "name": "ＭＳ ゴシック", "width": 200, "height": 240 }, "wrap": %4 } ] })")
        .arg(y)
        .arg(h)
        .arg(w)
        .arg(wrap ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(ruleBelow)
        .toUtf8();
}

TEST(CutsWithRoomLeft, FindsOnlyACutThatLeftRoomInItsCell)
{
    const QString remark =
        QString(QStringLiteral("大橋川を挟み用途・街路条件が異なるため、境界の価格差は妥当と判断した。")).repeated(6);
    const QString siteText = QStringLiteral("東牟婁郡那智勝浦町大字浦神字西ノ谷口１２３４番地の５６ほか３筆");
    struct Case {
        const char* what;
        int y, h, w;
        bool wrap;
        int ruleBelow;
        QString text;
        bool found;
    } cases[] = {
        // The remark fills its 15 mm box, but the row is 19.5 mm high: room for more lines.
        {"a box of several lines in a taller row", 4000, 1500, 1650, true, 5750, remark, true},
        // The same box in a row of 16 mm, 0.5 mm clear of its rules: the cell is full.
        {"a box of several lines that fills its row", 3850, 1500, 1650, true, 5400, remark, false},
        // An address cut at two 6-pt lines in a row of 22.6 pt (8 mm): a third line goes there.
        {"two lines at the floor in a row of three", 3850, 500, 2450, true, 4597, remark, true},
        // The same two lines in a row of 5.2 mm: nothing more goes there.
        {"two lines at the floor in a row of two", 3850, 500, 2450, true, 4320, remark, false},
        // A 40-character text cut on one line 5 mm high in the same row.
        {"one line in a tall row", 4500, 500, 2450, false, 5750, siteText, true},
        // The same line in a row 4 mm high: nothing more goes there.
        {"one line in a row of one line", 3850, 300, 2450, false, 4200, siteText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = report::Form::fromJson(formWith(c.y, c.h, c.w, c.wrap, c.ruleBelow));
        form->item(QStringLiteral("cell"))->setValue(c.text);
        report::PageSettings settings;
        settings.orientation = report::Orientation::Landscape;
        const testsupport::PageFit fit = testsupport::CheckPage(*form, settings, [](const QString&) { return true; });
        ASSERT_EQ(fit.texts.size(), 1u);
        ASSERT_TRUE(fit.texts[0].cut) << fit.texts[0].lines.join(u'/').toStdString();
        const QStringList room = testsupport::CutsWithRoomLeft(*form, fit);
        EXPECT_EQ(!room.isEmpty(), c.found) << room.join(u'\n').toStdString();
    }
}

// A site's text and its number on one drawn line: a full-width digit run on into a
// half-width number is a fault whatever the report said of the parts; a half-width digit
// of the text run on into the number is one where the report gave the number apart
// (the page cannot tell "谷口1" and "2－999999" from a text "谷口12－999999" otherwise);
// a text and number a full-width blank apart, on lines of their own, or a text given
// whole, are not.
TEST(CheckPage, FindsATextsDigitRunIntoItsNumber)
{
    struct Case {
        const char* what;
        QString value;
        int endFrom;
        bool found;
    } cases[] = {
        {"full-width digits into a half-width number", QStringLiteral("天満－１２12－999999"), -1, true},
        {"the same with a half-width blank between", QStringLiteral("天満－１２ 12－999999"), -1, true},
        {"a full-width blank between", QStringLiteral("天満－１２　12－999999"), 6, false},
        {"a half-width digit into the number given apart", QStringLiteral("谷口12－999999"), 3, true},
        {"a half-width digit into a full-width number given apart", QStringLiteral("谷口1２－９９９９９９"), 3, true},
        {"the same text given whole", QStringLiteral("谷口12－999999"), -1, false},
        {"the number on a line of its own", QStringLiteral("谷口1\r\n2－999999"), 5, false},
        {"the number after a line of its own", QStringLiteral("天満\r\n谷口12－999999"), 7, true},
        {"a text not ending in a digit", QStringLiteral("天満2－999999"), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = report::Form::fromJson(formWith(4000, 900, 6000, false, 5750));
        form->item(QStringLiteral("cell"))->setValue(c.value, c.endFrom);
        report::PageSettings settings;
        settings.orientation = report::Orientation::Landscape;
        const testsupport::PageFit fit = testsupport::CheckPage(*form, settings);
        ASSERT_EQ(fit.texts.size(), 1u);
        EXPECT_EQ(fit.texts[0].lines.size(), c.value.contains(u'\n') ? 2 : 1);
        EXPECT_EQ(!fit.faults.isEmpty(), c.found) << fit.faults.join(u'\n').toStdString();
    }
}

// A text cut short with "…" on a line that has room beside it for one more full-width
// character is a fault; a cut line that fills its width (room for less than one), a
// whole text with room, and the engine's own cuts, at the end of its line and of a box
// of wrapped lines, are not.
TEST(CheckPage, FindsACutLineWithRoomBesideIt)
{
    const QString font = QStringLiteral("ＭＳ ゴシック");
    report::Lettering l;
    l.width = 230;
    l.height = 250;
    l.name = font;
    const int one = report::lineWidth(QStringLiteral("国"), l);
    // The longest start of the point's text that, with "…" and its number, fills 20 mm.
    const QString own = QStringLiteral("大字浦神字西ノ谷口１２３４番地の５６ほか３筆");
    const QString number = QStringLiteral("(県)10");
    QString full;
    for (qsizetype k = own.size(); k >= 1 && full.isEmpty(); --k) {
        const QString line = QStringLiteral("■") + own.left(k) + QChar(0x2026) + number;
        if (report::lineWidth(line, l) <= 2000) full = line;
    }
    ASSERT_FALSE(full.isEmpty());
    const int fullWidth = report::lineWidth(full, l);
    ASSERT_LT(2000 - fullWidth, one);
    struct Case {
        const char* what;
        QString text;
        int width;
        bool found;
    } cases[] = {
        {"a point's text cut to five characters in 33 mm", QStringLiteral("■大字浦神…(県)10"), 3300, true},
        {"a cut line that fills its width", full, 2000, false},
        {"the same line with room for not quite one character", full, fullWidth + one - 10, false},
        {"the same line with room for one character", full, fullWidth + one, true},
        {"the same line with room for one character and a half", full, fullWidth + one * 3 / 2, true},
        {"a whole text with room beside it", QStringLiteral("■大字浦神(県)10"), 3300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = report::Form::fromJson(formWith(4000, 300, 1000, false, 5750));
        form->setFont(l.width, l.height, font);
        form->drawText(1100, 4500, c.width, 0, c.text);
        report::PageSettings settings;
        settings.orientation = report::Orientation::Landscape;
        const testsupport::PageFit fit = testsupport::CheckPage(*form, settings, [](const QString&) { return true; });
        ASSERT_EQ(fit.texts.size(), 1u);  // the empty item paints nothing
        EXPECT_EQ(fit.texts[0].lines, QStringList{c.text});
        EXPECT_EQ(!fit.faults.isEmpty(), c.found) << fit.faults.join(u'\n').toStdString();
    }
    // The engine's own cuts fill their line: of a text one line cannot hold, and of a
    // box of wrapped lines whose last line broke before a run of digits (lines never
    // break inside a number, a cut takes what the line holds of it).
    struct Own {
        const char* what;
        int h;
        bool wrap;
        QString text;
    } owns[] = {
        {"one line", 300, false, QStringLiteral("■") + own + number},
        {"wrapped lines breaking before numbers", 600, true, QStringLiteral("さしすせ1234567890123456").repeated(12)},
        {"wrapped lines breaking before a closing mark", 600, true,
         QStringLiteral("大字浦神字西ノ谷口、「天満」。").repeated(16)},
    };
    for (const Own& o : owns) {
        SCOPED_TRACE(o.what);
        auto form = report::Form::fromJson(formWith(4000, o.h, 2000, o.wrap, 5750));
        form->item(QStringLiteral("cell"))->setValue(o.text);
        report::PageSettings settings;
        settings.orientation = report::Orientation::Landscape;
        const testsupport::PageFit fit = testsupport::CheckPage(*form, settings, [](const QString&) { return true; });
        ASSERT_EQ(fit.texts.size(), 1u);
        ASSERT_TRUE(fit.texts[0].cut) << fit.texts[0].lines.join(u'/').toStdString();
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        // What is kept is the text's start, whole up to the "…".
        const QString kept = fit.texts[0].lines.join(QString());
        ASSERT_TRUE(kept.endsWith(QChar(0x2026)));
        EXPECT_TRUE(o.text.startsWith(kept.chopped(1))) << kept.toStdString();
    }
}

}  // namespace cuts_with_room_test
