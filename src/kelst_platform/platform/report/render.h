#pragma once
// Draws a form with its items and drawn content on any painter.

#include "platform/report/form.h"

#include <QStringList>

#include <memory>
#include <vector>

class QPainter;

namespace report {

// The family the lettering name maps to: "ＭＳ 明朝" and other Mincho names give
// IPAMincho, everything else IPAGothic.
QString familyFor(const QString& letteringName);

// Width in 0.01 mm of one line of text in the lettering (half-width characters
// advance by the half pitch, the others by the full pitch).
int lineWidth(const QString& line, const Lettering& font);

// The smallest lettering a text is set in to fit its box, and the narrowest: a
// character at least 2.12 mm (6 pt) high, and at least 60 % of its lettering's own
// width for that height. Below that a printed text is no longer read with ease.
inline constexpr int kFloorHeight = 212;
inline constexpr int kFloorWidthPercent = 60;

// Breaks one line of text (no line breaks in it) into lines no wider than width, as
// Japanese is set: no line starts with closing punctuation, a small kana or a
// prolonged-sound mark, and none ends with an opening bracket; a number with its
// separators and unit ("1,234.5㎡", "１６５㎡") stays on one line. The character that
// would break a rule moves to the next line with its neighbour; a run longer than a
// whole line breaks where the line is full (forcedBreak then tells so). A width of 0
// or less leaves the line whole.
QStringList wrapLine(const QString& line, const Lettering& font, int width, bool* forcedBreak = nullptr);

// The lines of a text box as they are drawn, the lettering each is drawn in, and what
// was done to keep the text inside its box. In order, as the box allows:
//   - a wrapped text breaks onto the lines its box has room for;
//   - a fitted text (or one with a narrower lettering of its own) is set narrower and
//     smaller, down to the floor above;
//   - what still does not fit is cut: the last line that fits ends with "…".
// A box of no width only holds its lines as they are; a box of no height is one line
// of its lettering high.
struct TextLayout {
    Lettering font;  // the block's lettering (a fitted line may be narrower)
    QStringList lines;
    std::vector<Lettering> lineFonts;  // per line
    std::vector<int> lineWidths;       // per line, 0.01 mm
    std::vector<double> lineLefts;     // per line, left edge of its first character
    double top = 0;                    // top of the first line
    int blockHeight = 0;               // first line's height plus the line pitch for each further line
    // What fitting did: the share of the box's own lettering height and of its width
    // at that height the text is set in (100: as designed), whether it was wrapped
    // onto more lines and whether it was cut with "…".
    int heightPercent = 100;
    int widthPercent = 100;
    bool wrapped = false;
    bool cut = false;
    // The text runs out of its box anyway (a box of no width, or a line higher than
    // its box that may not be set smaller).
    bool overflows = false;
    // The smallest character of the text: height and full-width advance, 0.01 mm.
    int minHeight = 0;
    int minWidth = 0;
};
TextLayout layoutText(const TextBox& text);

// Called for every text of a page as it is painted: the text as the page holds it,
// the box it was fitted into (see PageCells) and the layout it is drawn in; nullptr
// stops it. Lets a caller see which texts were fitted, cut or left their box.
using FitObserver = void (*)(void* context, const TextBox& text, const TextBox& fittedInto, const TextLayout& layout);
void setFitObserver(FitObserver observer, void* context);

// A text never crosses a rule of its page nor runs to the paper's edge: the box it is
// fitted into is its own box narrowed to the column it stands in (between the nearest
// vertical rules at its first line, kRuleClearance clear of them) and to the paper
// less kPaperMargin. A text whose box already keeps clear of them is left as it is.
inline constexpr int kRuleClearance = 50;
inline constexpr int kPaperMargin = 300;
class PageCells {
public:
    explicit PageCells(const Form& form);
    TextBox boxFor(const TextBox& text) const;

private:
    struct Data;
    std::shared_ptr<Data> d_;
};

// Paints the page. The painter's coordinates must be 0.01 mm with the origin at the
// top-left corner of the paper; the page is zoomed by zoom percent and shifted by the
// form's offsets.
void paintPage(QPainter& painter, const Form& form, int zoom);

// Paints one text box (without zoom or offsets).
void paintText(QPainter& painter, const TextBox& text);

}  // namespace report

class QImage;

namespace report {

// The page as an image at the given pixels per millimetre, on the form's own paper
// and orientation (zoom 100, the form's offsets).
QImage renderImage(const Form& form, double pixelsPerMm);

// Writes the page as a one-page PDF on the form's own paper. Throws vb::Error 75
// when the file cannot be written.
void renderPdf(const Form& form, const QString& path);

// Sets every item's value to its own name (for looking at a form while drawing it).
void fillWithNames(Form& form);

}  // namespace report
