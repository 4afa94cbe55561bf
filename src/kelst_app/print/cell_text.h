#pragma once
// Texts of a report cell that must not lose what a reader needs when the cell is short
// of room: a site's number stays whole after its text, and a name or place takes the
// further lines its cell has before any of it is cut. The rule every report shares:
// a text is set narrower while one line holds it; otherwise it breaks onto more lines,
// as many as its cell holds down to the smallest lettering; only when even those are
// too few does its text give way, ending in "…" before the part kept whole.

#include "platform/report/form.h"

#include <QString>
#include <QStringList>

#include <climits>
#include <vector>

namespace MduPrint_V7 {

// A text and the part after it that is printed whole whatever the room (a site's
// number after the site's text); empty for a name.
struct CellText {
    QString text;
    QString end;
    bool endOnOwnLine = false;  // the end stands under the text whatever the room
    // The part of the text that gives way first where the text cannot be whole (a study
    // point's municipality): what is kept of it, then "…", then the rest of the text.
    // What stands before it (a mark; spareFrom with no spare part) never gives way.
    qsizetype spareFrom = 0;
    qsizetype spareSize = 0;
    QString whole() const { return text + end; }
};

// The text with its end of its own line (if any) after a full-width blank on the
// text's last line instead: how a cell short of a line for that end keeps it apart.
CellText EndAfterBlank(const CellText& t);

// True when the text holds one line of the width in the narrowest lettering a fitted
// line is set in (the lettering's own height kept).
bool HoldsOnOneLine(const QString& text, const report::Lettering& font, int width);

// The lettering at another height, every measure in proportion, as the engine makes
// it smaller.
report::Lettering LetteringAtHeight(const report::Lettering& font, int height);

// The lines of a cell text at the width in the lettering, each held by its narrowest
// setting: one line while that holds the whole; otherwise the text broken as Japanese
// is set, the end joined to its last line where that holds it and on a line of its own
// where not (always, for an end on its own line, but in a cell short of a line for it,
// where a full-width blank on the text's last line keeps it apart from the text). Where more than maxLines lines are
// needed, the last line given holds what it can of the rest of the text, "…" and the
// end: the end is never broken nor cut.
QStringList BreakCellText(const CellText& text, const report::Lettering& font, int width, int maxLines = INT_MAX);

// True when the line holds nothing but digits, dashes and blanks, and a digit: how a
// site's number stands on its line under the site's text ("本町1" over "12－3").
bool IsNumberLine(const QString& line);

// A cell's text broken as Japanese is set at the width in the lettering, except that no
// line after the first is a number line, which would read as a site's number
// ("那智勝浦町天満－" over "１２" as the site 那智勝浦町天満－ numbered 12): such a line
// takes the end of the line before it until it reads as text ("那智勝浦町天" over
// "満－１２"), where it still holds then; a line that cannot stays as it was broken.
QStringList WrapCellText(const QString& text, const report::Lettering& font, int width);

// The height a cell needs for the lines of a text at the width in the lettering, set at
// the floor and stacked as a cell's lines are: what a box must give a text so that
// none of it is cut.
int HeightAtFloor(const CellText& text, const report::Lettering& font, int width);

// The lines of one text and the one lettering they are all set in.
struct OneWidthLines {
    QStringList lines;
    report::Lettering font;
};

// The lines BreakCellText gave a text, set in one lettering so that no line of it is
// narrower than another: as many lines or fewer, broken again in the widest lettering
// (at most the font's own) whose lines each fill the width no further; a text that
// gave way to its cell ("…") keeps its lines in the narrowest lettering. One line
// stays as it is, in the font.
OneWidthLines LinesInOneWidth(const CellText& text, const report::Lettering& font, int width, const QStringList& lines);

// The part of a row a cell's texts may use: its column from x, width wide, and the
// row's height from top.
struct CellBox {
    int x = 0;
    int width = 0;
    int top = 0;
    int height = 0;
};

// One text of a cell with the line and lettering it takes while every text of the cell
// holds its own line; item names the form's item that shows it there (empty: drawn),
// x where a drawn one starts there when not at the cell's left edge.
struct StackedText {
    CellText text;
    int y = 0;
    int letterWidth = 250;
    int letterHeight = 300;
    QString item;
    int x = 0;
};

// What may happen to a text before it takes a second line: set narrower only (names,
// which read best at the row's size), or narrower and smaller down to the floor.
enum class OneLine { Narrower, Smaller };

// Prints the texts that share a cell, in order top to bottom. While each one holds its
// own line (by the rule given) it stands there as given; a text alone in a cell of
// several lines takes them where they set it larger than its one line. Otherwise they are stacked in
// the cell in one lettering, the largest that gives every text the lines it needs,
// down to the floor; at the floor each text has one line at least and the others go to
// the texts in order, a text left short ending in "…" before its end. Texts more than
// the cell has lines for keep their own lines, each shortened to it.
// Where even the floor leaves the texts too few lines, a cell of two lines or more
// first takes its whole row between the page's rules (see CellInItsRow); inRow: it
// already has.
void PrintStackedTexts(report::Form& form, const CellBox& cell, const std::vector<StackedText>& texts,
                       OneLine rule = OneLine::Narrower, bool inRow = false);

// The heights of the page's horizontal rules, drawn or of the form (lines and the top
// and bottom of boxes), that run over part of the columns left to right; in no order.
std::vector<int> RulesAcross(const report::Form& form, int left, int right);

// The cell grown to the height of its row: from the nearest horizontal rule over its
// middle to the nearest under it across its width, clear of the texts and items of
// its column over and under it; the cell as it is where nothing closes it or another
// text stands beside it.
CellBox CellInItsRow(const report::Form& form, const CellBox& cell);

// Prints the texts that belong to one row of a column (a listed site's study lines)
// inside the row's band, whole where anything allows, never over its rules, and in one
// lettering for every line of the block:
// - each on its own line (x, y given) while one line of the lettering holds every text,
//   set narrower down to the floor's share;
// - otherwise stacked in the band, each text broken onto the lines it needs, in the
//   largest lettering that gives every text its lines, narrower then smaller down to
//   the floor (an end of its own line under its text where the band has the lines,
//   else after a full-width blank);
// - otherwise whole, one after another, a full-width blank apart: a text starts on the
//   line where the one before it ends (on a line of its own wherever the band still
//   holds them all so, from the top), in the largest
//   lettering that holds them so;
// - where even that does not hold them whole at the floor: one after another as above,
//   the spare parts giving way alike (what is kept of each before "…", the rest of its
//   text after), then the texts' own parts alike (what is kept of them, "…", their ends
//   whole), what the lines have left going to each text in turn, so that no line keeps
//   room beside a text cut short there. No text's spare part is cut further than the
//   others' to keep another whole; a text's own part gives way only after every spare
//   part of the block has, and its end never does;
// - where not even a character of each own part is left: each keeping its start and
//   end, shortened alike, several on a line a full-width blank apart; where even a mark
//   and an end each are too many, the last line says with "…" that more follow.
void PrintTextsInBand(report::Form& form, const CellBox& band, const std::vector<StackedText>& texts);

// One text alone in its cell, in the form's current lettering, on the line y while
// that holds it.
void PrintCellText(report::Form& form, const CellBox& cell, int y, const CellText& text,
                   OneLine rule = OneLine::Narrower);

// Sets the item to a text whose end stays whole: as it is where one line of the item
// holds it, unless two lines or more of its row (the row given, as far as nothing else
// of its column stands in it) set it larger, which it takes then (an end on its own
// line under it where both lines do); otherwise in the lines its box has room for, or
// its row where that sets them larger, as large as they go, down to the floor, the text
// giving way to the end. Where the box is too short for the lines even at the floor, it
// grows to the row given (top, height high), then to its whole row between the page's
// rules (clear of the texts and items over and under it), before the text is cut. An
// item the form lacks is left alone.
void SetItemKeepingEnd(report::Form& form, const QString& itemName, const CellText& text, int rowTop = 0,
                       int rowHeight = 0);

// Every wrapped item of the page whose text its box would cut takes the lines of its
// row as SetItemKeepingEnd gives them: the page's last word before it is printed,
// when every rule and text of the page is known.
void ItemsTakeTheirRows(report::Form& form);

// Sets the item to a name or place by the names rule, using the row beside the item:
// one line, set narrower where needed, while that holds it; otherwise the item's box
// grows to the part of the row from top, height high, and the text breaks onto its
// lines (smaller as needed) before any of it is cut; width, where given, is how wide
// the row leaves it there.
void SetNameItemInRow(report::Form& form, const QString& itemName, const QString& text, int top, int height,
                      int width = 0);

// Sets a name of a page's head (a municipality, a subcommittee) into its item by the
// names rule, using the head's room under the item: where one line does not hold it,
// it breaks onto the lines down to the first rule, text or item of the form under it
// (0.5 mm clear of it); a head with no room for a second line there gives the name the
// room over it as well, from the nearest thing of the form above.
void SetNameItemInHead(report::Form& form, const QString& itemName, const QString& text);

}  // namespace MduPrint_V7
