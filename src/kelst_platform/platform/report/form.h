#pragma once
// A report form: the page set-up, fixed texts, lines, boxes and named items of one
// printed page, read from a form file of our own JSON format (".crf"), together with
// what a report draws on it before the page is put out.
//
// Every position, size and character measure is in 0.01 mm on an unzoomed page whose
// origin is the top-left corner of the paper.
//
// Form file layout (all keys optional but "items" names):
//   { "paper": "A4" | "B4" | "A3", "orientation": "portrait" | "landscape",
//     "font":  { "name": "ＭＳ ゴシック", "width": 250, "height": 300 },
//     "texts": [ { "x", "y", "w", "h", "text", "align": "left"|"right"|"center", "font" } ],
//     "lines": [ { "x1", "y1", "x2", "y2", "pen": 20, "style": 0, "colour": 0 } ],
//     "boxes": [ { "x", "y", "w", "h", "pen": 20, "style": 0, "colour": 0 } ],
//     "items": [ { "name", "x", "y", "w", "h", "align", "font", "value", "visible", "wrap", "fit" } ] }
// A text or item without "font" takes the form's font; "pen" is the line width. "wrap"
// lets a text break onto more lines; "fit": false forbids setting it narrower or smaller.

#include <QString>

#include <memory>
#include <vector>

class QByteArray;

namespace report {

// Horizontal alignment, numbered as the engine's text attribute 0 takes it.
enum class Align { Left = 0, Right = 1, Center = 2 };

enum class Orientation { Portrait = 1, Landscape = 2 };

// Lettering: a fixed-pitch face stretched so that a full-width character is `width`
// wide and `height` high; half-width characters take half the width unless set.
struct Lettering {
    QString name = QStringLiteral("ＭＳ ゴシック");
    int width = 250;
    int height = 300;
    int halfWidth = 0;  // 0: width / 2
    int pitch = 0;      // advance of a full-width character; 0: its width
    int halfPitch = 0;  // advance of a half-width character; 0: its width
    int linePitch = 0;  // distance between lines; 0: 1.15 × height
    int fitWidth = 0;   // narrower full-width character used when a line does not fit; 0: none

    int effHalfWidth() const { return halfWidth > 0 ? halfWidth : width / 2; }
    int effPitch() const { return pitch > 0 ? pitch : width; }
    int effHalfPitch() const { return halfPitch > 0 ? halfPitch : effHalfWidth(); }
    int effLinePitch() const { return linePitch > 0 ? linePitch : height + height * 15 / 100; }
};

// A text placed in a box. It never leaves the box: a wrapped text breaks its lines at
// the box's width; a fitted one (the default) is set narrower and smaller down to a
// readable floor; what even that cannot hold is cut with "…" (see layoutText).
struct TextBox {
    int x = 0, y = 0, w = 0, h = 0;
    Lettering font;
    Align align = Align::Left;
    QString text;
    bool wrap = false;
    bool fit = true;
    // Where the part a report gives apart from the text (a site's number after the site's
    // text) starts in it; -1 where the text is one value.
    int endFrom = -1;
};

// Line style of a pen: 0 solid, 1 dashed, 2 dotted. Colours are &HBBGGRR values.
struct Line {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int pen = 20;
    int style = 0;
    int colour = 0;
};

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    int pen = 20;
    int style = 0;
    int colour = 0;
};

// Numbered size properties an item takes from the reports.
enum ItemMember : int {
    MemberCharHeight = 41,
    MemberCharWidth = 42,
    MemberPitch = 43,
    MemberLinePitch = 45,
    MemberHalfPitch = 46,
    MemberWrap = 50,
    MemberFitWidth = 51,
};

// A named field of the form.
class Item {
public:
    QString name;
    TextBox box;  // box.text is the value shown
    bool visible = true;

    void setValue(const QString& v)
    {
        box.text = v;
        box.endFrom = -1;
    }
    // The value and where the part given apart from its text starts in it (-1: none).
    void setValue(const QString& v, int endFrom)
    {
        box.text = v;
        box.endFrom = endFrom;
    }
    const QString& value() const { return box.text; }
    void setFontName(const QString& name) { box.font.name = name; }
    // Sets a numbered size property; an unknown number throws vb::Error 438.
    void setMember(int member, double value);
    // Sets a size property by name ("HenFontWidth": half-width character width);
    // an unknown name throws vb::Error 438.
    void setProperty(const QString& propertyName, double value);
};

class Form {
public:
    // Reads a form file. Throws vb::Error (53 missing file, 5 bad content).
    static std::unique_ptr<Form> load(const QString& path);
    static std::unique_ptr<Form> fromJson(const QByteArray& json, const QString& source = QString());

    QString paper() const { return paper_; }
    Orientation orientation() const { return orientation_; }
    const Lettering& formFont() const { return formFont_; }

    // The item of that name (exact spelling), or nullptr.
    Item* item(const QString& name);
    const std::vector<Item>& items() const { return items_; }
    std::vector<Item>& items() { return items_; }
    const std::vector<TextBox>& fixedTexts() const { return texts_; }
    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Box>& boxes() const { return boxes_; }

    // Drawing state of the page.
    void setFont(int width, int height, const QString& name);
    const Lettering& font() const { return font_; }
    void setAlignment(Align a) { align_ = a; }
    Align alignment() const { return align_; }
    void setOffsets(double left, double top)
    {
        left_ = left;
        top_ = top;
    }
    double leftOffset() const { return left_; }
    double topOffset() const { return top_; }
    // The pen of the lines and boxes drawn from now on: width (0.01 mm), style, colour.
    void setPen(int width, int style = 0, int colour = 0)
    {
        pen_ = width;
        penStyle_ = style;
        penColour_ = colour;
    }

    // Draws a text with the current font and alignment in the box x, y, width; a
    // height of 0 means one line high.
    void drawText(int x, int y, int width, int height, const QString& text);
    // Draws a text wrapped in the box x, y, width, height with the current font and
    // alignment, in smaller lettering when it does not fit the box's height.
    void drawWrappedText(int x, int y, int width, int height, const QString& text);
    // Draws a text with the current font and alignment whose lines are set in narrower
    // characters, their height kept, where they are wider than width.
    void drawFittedText(int x, int y, int width, int height, const QString& text);
    // The text drawn last has a part given apart from its text, from endFrom on.
    void markDrawnEnd(int endFrom)
    {
        if (!drawnTexts_.empty()) drawnTexts_.back().endFrom = endFrom;
    }
    void drawLine(int x1, int y1, int x2, int y2);
    void drawBox(int x, int y, int w, int h);

    const std::vector<TextBox>& drawnTexts() const { return drawnTexts_; }
    const std::vector<Line>& drawnLines() const { return drawnLines_; }
    const std::vector<Box>& drawnBoxes() const { return drawnBoxes_; }

    // After a page is put out: drawn content goes, items return to the form file's
    // values, the drawing state to its start.
    void clear();

private:
    QString paper_ = QStringLiteral("A4");
    Orientation orientation_ = Orientation::Portrait;
    Lettering formFont_;
    std::vector<TextBox> texts_;
    std::vector<Line> lines_;
    std::vector<Box> boxes_;
    std::vector<Item> items_;
    std::vector<Item> pristineItems_;

    Lettering font_;
    Align align_ = Align::Left;
    double left_ = 0, top_ = 0;
    int pen_ = 20;
    int penStyle_ = 0;
    int penColour_ = 0;
    std::vector<TextBox> drawnTexts_;
    std::vector<Line> drawnLines_;
    std::vector<Box> drawnBoxes_;
};

// Paper sizes in 0.01 mm, portrait, for "A4", "B4" (JIS) and "A3"; false for others.
bool paperSize(const QString& paper, int& width, int& height);

}  // namespace report
