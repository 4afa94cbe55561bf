#pragma once
// Draws a form with its items and drawn content on any painter.

#include "platform/report/form.h"

#include <QStringList>

class QPainter;

namespace report {

// The family the lettering name maps to: "ＭＳ 明朝" and other Mincho names give
// IPAMincho, everything else IPAGothic.
QString familyFor(const QString& letteringName);

// Width in 0.01 mm of one line of text in the lettering (half-width characters
// advance by the half pitch, the others by the full pitch).
int lineWidth(const QString& line, const Lettering& font);

// Breaks one line of text (no line breaks in it) into lines no wider than width, as
// Japanese is set: no line starts with closing punctuation, a small kana or a
// prolonged-sound mark, and none ends with an opening bracket; the character that
// would break the rule moves to the next line with its neighbour. A width of 0 or
// less leaves the line whole.
QStringList wrapLine(const QString& line, const Lettering& font, int width);

// The lines of a text box as they are drawn and the lettering they are drawn in.
// A wrapped text taller than its box is set in proportionally smaller lettering,
// step by step, until it fits the box's height.
struct TextLayout {
    Lettering font;
    QStringList lines;
    int blockHeight = 0;  // first line's height plus the line pitch for each further line
};
TextLayout layoutText(const TextBox& text);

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
