#pragma once
// Checks a printed page as a reader would: every text inside its box and the paper,
// no text over another, none set below the floor of the engine's fitting.

#include "platform/report/control.h"
#include "platform/report/form.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace testsupport {

// What the engine did to one text of a page while it was painted.
struct FittedText {
    QString text;       // the text as given
    QStringList lines;  // as drawn
    int heightPercent = 100, widthPercent = 100;
    int minHeight = 0, minWidth = 0;  // 0.01 mm
    bool cut = false, fixed = false;
    report::Lettering font;                    // the lettering it was given
    QRectF box;                                // the box it was fitted into, in the form's coordinates
    std::vector<QRectF> lineRects;             // the cell of each drawn line that holds ink
    std::vector<report::Lettering> lineFonts;  // the lettering of each of those lines
};

// Paints the page and returns, for every text on it, what was done to it; faults
// get one line each: a text out of its box or the paper, over another text, set below
// the floor, a line a rule of the page runs through (across its lettering), or a line on which a text's full-width digit runs on into a half-width
// number ("天満－１２12－999999": a site's text into its number, read as lot 1212), or on which a text whose
// report gave its number apart (TextBox::endFrom) runs a digit of its own into that number, half-width or not
// ("谷口1" and "2－999999" drawn as "谷口12－999999"), or a line holding the "…" of a text cut short while it has
// room beside it for two more full-width characters. mayBeCut says which texts may lose their end to "…" (by default
// none: a fixed text of the form never may); none may keep nothing but "…".
struct PageFit {
    std::vector<FittedText> texts;
    QStringList faults;
};
// mayMeet says which two texts may share their place (alternatives a report fills
// one of); by default none may.
PageFit CheckPage(const report::Form& form, const report::PageSettings& settings,
                  const std::function<bool(const QString& text)>& mayBeCut = {},
                  const std::function<bool(const report::TextBox& a, const report::TextBox& b)>& mayMeet = {});

// The texts of a checked page that end in "…" (cut by the engine or shortened by their
// report) although their cell had room for another line: between the rules above and
// below the text (its own first line where nothing stands above it), clear of every
// other text and every other item's place of its column, there is height for one more line of the smallest lettering
// (6 pt, lines 1.08 of it apart). The room is the row's, not the box's the form or the
// report gave the text: a text filling a box of several lines in a taller row has not
// had its cell. One line each.
QStringList CutsWithRoomLeft(const report::Form& form, const PageFit& fit);

// The texts of a checked page (those which names) set in a lettering smaller than
// their cell allows: the room of their row (between the rules over and under them,
// clear of every other text and item's place of their column) holds their lines as
// drawn, or a text of one line broken in two, in a lettering larger by more than 15 %
// (height by width), no larger than largest (by default the lettering the text was
// given) and no narrower than the floor's share. One line each.
QStringList SmallerThanTheirCellAllows(const report::Form& form, const PageFit& fit,
                                       const std::function<bool(const FittedText& text)>& which,
                                       const report::Lettering* largest = nullptr);

// True when one drawn line of the page holds the part whole (a site's or a lot's
// number): it is neither broken over two lines nor lost to "…".
bool PrintsWhole(const PageFit& fit, const QString& part);

// How many drawn lines of the page hold the part (a site's number) and nothing else,
// blanks aside: a part on a line of its own cannot be read as one with the text before
// it. -1 when a line holds it together with something else.
int LinesHoldingAlone(const PageFit& fit, const QString& part);

// The drawn lines of the page on which a site's text runs on into its number, half-width
// blanks aside ("天満－１２12－999999" reads as lot 1212): the text's last character
// straight before the number's first. Empty when the number stands apart everywhere:
// on a line of its own, or after a full-width blank in a cell of one line.
QStringList LinesRunningIntoNumber(const PageFit& fit, const QString& siteText, const QString& number);

// True when the page shows the text whole, blanks aside: one text of the page holds it,
// broken into lines or not, or the lines of texts drawn one after another do (a cell
// whose report sets its lines itself), and none of it is lost to "…".
bool PrintsWholeText(const PageFit& fit, const QString& text);

}  // namespace testsupport
