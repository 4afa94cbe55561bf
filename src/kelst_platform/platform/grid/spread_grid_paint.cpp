// SpreadGrid on the screen: colours, the geometry of cells and scrolling, painting
// of cells and of the header bands.

#include "platform/outside_headers.h"

#include "platform/grid/spread_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QGlyphRun>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace grid {

namespace {

// A header names its column whole: when its text, wrapped at the cell's width, is
// wider or taller than the cell, it is drawn in a smaller font rather than cut.
void drawHeaderText(QPainter& p, const QRect& r, int align, const QString& text)
{
    if (text.isEmpty() || r.width() <= 0 || r.height() <= 0) return;
    // The line breaks are chosen once, for the font as given. The loop below then changes the size
    // alone.
    const QString t = HeaderTextToDraw(text, p.fontMetrics(), r.width(), r.height());
    const int flags = align | Qt::TextWordWrap;
    QFont f = p.font();
    // Lays the text out as drawText will, wrapping included, and compares sizes; the position of
    // the result does not matter.
    const auto fits = [&](const QFont& font) {
        const QRect need = QFontMetrics(font).boundingRect(r, flags, t);
        return need.width() <= r.width() && need.height() <= r.height();
    };
    // A font set in pixels reports a point size of -1 and has to be shrunk by its pixel size
    // instead.
    const bool byPoints = f.pointSizeF() > 0;
    // At most 12 steps. From 9 points, steps of 8 percent give 8.28, 7.62 and so on, and stop
    // after about 4.62, the first size not above 5. A heading that does not fit even then is drawn
    // at the size reached.
    for (int i = 0; i < 12 && !fits(f); ++i) {
        if (byPoints) {
            if (f.pointSizeF() <= 5) break;
            f.setPointSizeF(f.pointSizeF() * 0.92);
        } else {
            if (f.pixelSize() <= 7) break;
            f.setPixelSize(f.pixelSize() - 1);
        }
    }
    // The smaller font must not stay with the painter, which goes on to draw other cells.
    p.save();
    p.setFont(f);
    p.drawText(r, flags, t);
    p.restore();
}

}  // namespace

namespace {

// One line of a heading too wide for the cell, broken where its words meet: at its
// longest run of blanks (the blanks were put in to push the rest to the next line), or
// else after a closing bracket ("（前回）Ｂ標準価格"); of equal places the one that
// leaves the narrower lines. Unchanged when it has neither.
QString BreakHeadingLine(const QString& line, const QFontMetrics& metrics)
{
    // The best break so far: where the first line ends, how many blanks are dropped there, and the
    // width of the wider part. An "at" of -1 means none found.
    struct Place {
        qsizetype at = -1, length = 0;
        int widest = 0;
    } best;
    const auto consider = [&](qsizetype at, qsizetype length) {
        const int widest =
            std::max(metrics.horizontalAdvance(line.left(at)), metrics.horizontalAdvance(line.mid(at + length)));
        // More blanks win whatever the widths; the widths decide between runs of equal length. In
        // "AB  CD E" the two blanks beat the one, giving "AB" and "CD E".
        if (best.at < 0 || length > best.length || (length == best.length && widest < best.widest))
            best = {at, length, widest};
    };
    static const QRegularExpression blanks(QStringLiteral("[ \u3000]+"));
    for (auto it = blanks.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Blanks at either end are passed over, as a break there would leave an empty line.
        if (m.capturedStart() > 0 && m.capturedEnd() < line.size()) consider(m.capturedStart(), m.capturedLength());
    }
    // Brackets are tried only when no blanks served. Their length is 0 because the bracket stays
    // at the end of the first line and nothing is dropped. The loop's bounds leave at least one
    // character after the break.
    if (best.at < 0) {
        for (qsizetype i = 1; i + 1 < line.size(); ++i)
            if (line[i] == u'）' || line[i] == u')') consider(i + 1, 0);
    }
    if (best.at < 0) return line;
    return line.left(best.at) + u'\n' + line.mid(best.at + best.length);
}

// The kind of a character for choosing where a word without blanks may break:
// between kinds ("ランク" | "順位") a word seldom runs on.
enum class CharKind { Kanji, Hiragana, Katakana, Letter, Other };

// Latin letters and digits share a kind, so "A1" has no boundary inside it. The half-width
// katakana from U+FF66 to U+FF9F count as katakana.
CharKind KindOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x3041 && u <= 0x309F) return CharKind::Hiragana;
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F)) return CharKind::Katakana;
    if (c.isLetterOrNumber() && c.script() == QChar::Script_Han) return CharKind::Kanji;
    if (c.isLetterOrNumber()) return CharKind::Letter;
    return CharKind::Other;
}

// A line may not start with a closing bracket, a mark or a small kana, nor end with
// an opening bracket.
bool MayBreakBetween(QChar before, QChar after)
{
    // Static, so the two lists are built once rather than for each pair of characters tried.
    static const QString noStart =
        QStringLiteral(")）]］」』】〕、。，．・：；？！ー々ぁぃぅぇぉっゃゅょァィゥェォッャュョ%％");
    static const QString noEnd = QStringLiteral("(（[［「『【〔");
    return !noStart.contains(after) && !noEnd.contains(before);
}

// A line with no blank or bracket to break at, in two halves as even as can be
// ("取込元" / "列番号", "前回" / "順位"), so that no character is left alone on a
// line of its own. Of places that leave equally wide lines: one between kinds of
// character, then one that leaves an even run of kanji in front (their words are
// mostly two long), then the one with the longer first line.
QString HalveHeadingLine(const QString& line, const QFontMetrics& metrics)
{
    // A candidate with what it is ranked by; "at" is the index of the first character of the
    // second line.
    struct Place {
        qsizetype at = -1;
        int widest = 0;
        bool betweenKinds = false, evenKanji = false;
    } best;
    // The first pass keeps to MayBreakBetween. The second runs only if that left no place at all,
    // and then breaks against the rule rather than leave the line whole.
    for (int pass = 0; pass < 2 && best.at < 0; ++pass) {
        for (qsizetype at = 1; at < line.size(); ++at) {
            if (pass == 0 && !MayBreakBetween(line[at - 1], line[at])) continue;
            // A break here would part the two halves of one character outside the basic plane.
            // This holds in both passes.
            if (line[at - 1].isHighSurrogate()) continue;
            Place p{at, std::max(metrics.horizontalAdvance(line.left(at)), metrics.horizontalAdvance(line.mid(at))),
                    KindOf(line[at - 1]) != KindOf(line[at]), false};
            // Counts the kanji directly in front of the break, going backwards to the first
            // character of another kind.
            qsizetype run = 0;
            while (run < at && KindOf(line[at - 1 - run]) == CharKind::Kanji) ++run;
            p.evenKanji = run > 0 && run % 2 == 0;
            // Compared from left to right, with the width negated so that the narrower wins. With
            // characters of equal width, "ランク順位" breaks after 2 or 3 characters with three on the
            // wider line; after 3 the kinds differ, so "ランク" and "順位" win.
            const auto rank = [](const Place& q) { return std::tuple(-q.widest, q.betweenKinds, q.evenKanji, q.at); };
            if (best.at < 0 || rank(p) > rank(best)) best = p;
        }
    }
    // A line of a single character has no place to break.
    if (best.at < 0) return line;
    return line.left(best.at) + u'\n' + line.mid(best.at);
}

}  // namespace

// Returns the heading with line breaks added where lines are wider than the cell. Each line too
// wide is first broken at blanks or a bracket, whatever the height; lines still too wide are then
// halved as far as the height allows. The result may still not fit, which drawHeaderText answers
// with a smaller font.
QString HeaderTextToDraw(const QString& text, const QFontMetrics& metrics, int width, int height)
{
    // Each line of the heading on its own: the lines it was given stay as they are.
    struct Line {
        QString words;
        bool carriage = false;  // the line the heading was given ended in "\r\n"
    };
    std::vector<Line> lines;
    for (const QString& given : text.split(u'\n')) {
        // The "\r" is taken off so that it is neither measured nor moved into the middle of a
        // broken line; it is put back at the end.
        const bool carriage = given.endsWith(u'\r');
        const QString words = carriage ? given.chopped(1) : given;
        if (metrics.horizontalAdvance(words) <= width) {
            lines.push_back({words, carriage});
            continue;
        }
        const QStringList parts = BreakHeadingLine(words, metrics).split(u'\n');
        // Only the last part stands where the given line ended, so it alone inherits the "\r".
        for (qsizetype i = 0; i < parts.size(); ++i) lines.push_back({parts[i], carriage && i + 1 == parts.size()});
    }
    // A line still too wide is halved while the cell has room for another line; where
    // it has none, the heading keeps its lines and is drawn in a smaller font.
    const auto linesHeight = [&](std::size_t n) {
        // Leading lies between lines, so n lines have n - 1 of it: three lines of 15 with a
        // leading of 2 need 49. A negative leading counts as none.
        return static_cast<int>(n) * metrics.height() + static_cast<int>(n - 1) * std::max(0, metrics.leading());
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Halving adds a line, so the room is tested for one more than there are now.
        if (metrics.horizontalAdvance(lines[i].words) <= width || linesHeight(lines.size() + 1) > height) continue;
        const QStringList halves = HalveHeadingLine(lines[i].words, metrics).split(u'\n');
        // HalveHeadingLine gives the line back whole when it cannot be split.
        if (halves.size() != 2) continue;
        lines[i].words = halves[0];
        // The second half takes over the flag, which is cleared on the first half only afterwards.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, {halves[1], lines[i].carriage});
        lines[i].carriage = false;
        // Steps over the new second half, so a line is halved once at most and its halves are left
        // as they are.
        ++i;
    }
    QString out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += u'\n';
        out += lines[i].words;
        if (lines[i].carriage) out += u'\r';
    }
    return out;
}

// Turns a stored colour into a QColor. The lowest byte is red, then green, then blue, so 0x0080FF
// gives red 255, green 128, blue 0. With the top bit set, the low byte picks a palette colour
// instead. The fallback serves for the default and for unlisted palette numbers.
QColor toQColor(std::uint32_t color, const QColor& fallback)
{
    if (color == kColorDefault) return fallback;
    if (color & 0x80000000u) {
        // Read afresh at each call, so these colours follow a change of the application's palette.
        const QPalette pal = QApplication::palette();
        switch (color & 0xFFu) {
        case 0x05: return pal.color(QPalette::Base);
        case 0x08: return pal.color(QPalette::Text);
        case 0x0F: return pal.color(QPalette::Button);
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x10: return pal.color(QPalette::Dark);
        case 0x11: return pal.color(QPalette::PlaceholderText);
        default: return fallback;
        }
    }
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

namespace {

// Letters for a column number from 1: 1 is A, 26 is Z, 27 is AA. Zero or less gives an empty text.
QString columnLetters(int col)
{
    QString s;
    while (col > 0) {
        // The letters have no zero, so one is taken off before each division. For 28: 27 % 26 is
        // 1, a B; 27 / 26 leaves 1, which becomes 0, an A in front: "AB".
        --col;
        s.prepend(QChar(u'A' + col % 26));
        col /= 26;
    }
    return s;
}

// Glyphs and advances of the characters of one font, shared by every grid that
// paints with it: a character is looked up in the font once, instead of every text
// being laid out and shaped at every paint. Characters that need the full text
// layout (marks, controls, formats, surrogates, scripts that are shaped or run
// right to left) and those the font has no glyph for are kept as glyph 0.
class GlyphCache {
public:
    // An index of 0 means that the character cannot be drawn from the cache. drawPlainText gives
    // up on the whole text when it meets one.
    struct Glyph {
        std::uint16_t index = 0;
        float advance = 0;
    };

    // The reference stays good until the application ends: entries are not removed, and growth of
    // the table moves only the pointers to them. There is no locking, so it is for the thread that
    // paints the widgets.
    static GlyphCache& of(const QFont& font)
    {
        // Fonts go with the application: so do the caches.
        struct Caches {
            QHash<QString, std::shared_ptr<GlyphCache>> byKey;
            QFont last;
            GlyphCache* lastCache = nullptr;
        };
        static Caches* caches = nullptr;
        // Made at first use and deleted as the application object goes down, rather than after
        // main, when Qt's font system may be gone already.
        if (!caches) {
            caches = new Caches;
            qAddPostRoutine([] {
                delete caches;
                caches = nullptr;
            });
        }
        // A screen paints with one font: it is looked up once.
        if (caches->lastCache && caches->last == font) return *caches->lastCache;
        // A key not seen before gets an empty entry, filled on the next line. Fonts with equal
        // keys share one cache.
        std::shared_ptr<GlyphCache>& c = caches->byKey[font.key()];
        if (!c) c = std::make_shared<GlyphCache>(font);
        caches->last = font;
        caches->lastCache = c.get();
        return *c;
    }

    explicit GlyphCache(const QFont& font) : raw_(QRawFont::fromFont(font)) {}

    const QRawFont& raw() const { return raw_; }

    const Glyph& at(char16_t ch)
    {
        // The tables are made at the first character asked for. They have one entry for each
        // UTF-16 unit, so a unit serves as an index without a range check; the glyphs take about
        // half a megabyte a font.
        if (known_.empty()) {
            known_.assign(0x10000, false);
            glyphs_.resize(0x10000);
        }
        if (!known_[ch]) {
            // Marked before the lookup, so a character that fails is remembered as glyph 0 and not
            // looked up again.
            known_[ch] = true;
            if (raw_.isValid() && simple(ch)) {
                const QChar c(ch);
                quint32 index = 0;
                int n = 1;
                // The index is stored in 16 bits, so a larger one is treated as if the font had no
                // glyph.
                if (raw_.glyphIndexesForChars(&c, 1, &index, &n) && n == 1 && index != 0 && index <= 0xFFFF) {
                    QPointF advance;
                    raw_.advancesForGlyphIndexes(&index, &advance, 1);
                    glyphs_[ch] = {static_cast<std::uint16_t>(index), static_cast<float>(advance.x())};
                }
            }
        }
        return glyphs_[ch];
    }

private:
    static bool simple(char16_t ch)
    {
        // A list of the ranges allowed, not of those refused. Surrogates, Hebrew, Arabic and the
        // combining marks from U+0300 lie outside it and go to the full layout.
        const bool range = (ch >= 0x20 && ch < 0x0300) || (ch >= 0x0370 && ch < 0x0530) ||
                           (ch >= 0x2000 && ch < 0x2C00) || (ch >= 0x2E80 && ch < 0xA000) ||
                           (ch >= 0xF900 && ch < 0xFB00) || (ch >= 0xFE30 && ch < 0xFE50) ||
                           (ch >= 0xFF00 && ch < 0xFFF0);
        if (!range) return false;
        // A second sieve within the ranges: the combining voiced sound mark U+3099 and the
        // zero-width space U+200B lie inside them, but do not stand as a glyph of their own.
        switch (QChar(ch).category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return false;
        default: return true;
        }
    }

    QRawFont raw_;
    std::vector<bool> known_;
    std::vector<Glyph> glyphs_;
};

}  // namespace

static void drawBorder(QPainter& p, const QRect& rect, const CellStyle& s)
{
    // The border's colour falls back to black, and a style other than dash or dot is drawn solid.
    QPen pen(toQColor(s.borderColor, Qt::black));
    pen.setStyle(s.borderStyle == kBorderStyleDash ? Qt::DashLine
                                                   : (s.borderStyle == kBorderStyleDot ? Qt::DotLine : Qt::SolidLine));
    p.setPen(pen);
    // borderType is a set of bits, one for each side. The corners of a QRect are its last pixels
    // inside, so the lines lie within the cell and not on its neighbour.
    if (s.borderType & kBorderLeft) p.drawLine(rect.topLeft(), rect.bottomLeft());
    if (s.borderType & kBorderRight) p.drawLine(rect.topRight(), rect.bottomRight());
    if (s.borderType & kBorderTop) p.drawLine(rect.topLeft(), rect.topRight());
    if (s.borderType & kBorderBottom) p.drawLine(rect.bottomLeft(), rect.bottomRight());
}

// Borders gathered while the cells are painted, for paintEvent to draw after the grid lines.
struct SpreadGrid::CellLines {
    struct Border {
        QRect rect;
        // Points at the style in the model, so the list must not outlive the paint in which it was
        // filled.
        const CellStyle* style;
    };
    std::vector<Border> borders;
};

// ---------------------------------------------------------------- geometry

int SpreadGrid::colPixels(int col) const
{
    // A hidden column is 0 pixels wide. The callers rely on this: sums pass over it and cellRect
    // gives no rectangle for it.
    if (model_->colHidden(col)) return 0;
    return static_cast<int>(std::lround(model_->colWidth(col) * charPixels()));
}

int SpreadGrid::rowPixels(int row) const
{
    if (model_->rowHidden(row)) return 0;
    // Heights are kept in points, 72 to the inch: 15 points at 96 dots per inch are 20 pixels.
    return static_cast<int>(std::lround(model_->rowHeight(row) * logicalDpiY() / 72.0));
}

// The part of the viewport that headings and cells cover, from its top left corner. The loops stop
// once the viewport is full, so a long grid costs no more than what is on screen.
QRect SpreadGrid::cellsArea() const
{
    const int viewW = viewport()->width(), viewH = viewport()->height();
    int w = colPixels(0);
    for (int c = 1; c <= std::min(colsFrozen_, MaxCols()) && w < viewW; ++c) w += colPixels(c);
    // Starts after the frozen columns even if leftCol_ is smaller, so that none is counted twice.
    for (int c = std::max(leftCol_, colsFrozen_ + 1); c <= MaxCols() && w < viewW; ++c) w += colPixels(c);
    int h = headerPixels();
    for (int r = topRow_; r <= MaxRows() && h < viewH; ++r) h += rowPixels(r);
    return QRect(0, 0, std::min(w, viewW), std::min(h, viewH));
}

// The cell's place in the viewport. The result is null for a cell out of range, hidden, scrolled
// away or beyond the right or lower edge, and callers test for that. A cell partly in view gives
// its full rectangle.
QRect SpreadGrid::cellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col > MaxCols() || row > MaxRows()) return QRect();
    const int headerW = colPixels(0), headerH = headerPixels();
    int x = 0;
    if (col == 0) {
        x = 0;
    } else if (col <= colsFrozen_) {
        x = headerW;
        for (int c = 1; c < col; ++c) x += colPixels(c);
    } else {
        // Between the frozen columns and leftCol_ lie the columns scrolled out of view.
        if (col < leftCol_) return QRect();
        x = headerW;
        for (int c = 1; c <= std::min(colsFrozen_, MaxCols()); ++c) x += colPixels(c);
        for (int c = leftCol_; c < col; ++c) {
            x += colPixels(c);
            // Already past the edge, so the remaining columns need not be added up.
            if (x > viewport()->width()) return QRect();
        }
    }
    int y = headerH - rowPixels(0);  // row 0 is the lowest header band
    if (row > 0) {
        // Rows above the first scrolled one are hidden behind the headings.
        if (row < topRow_) return QRect();
        y = headerH;
        for (int r = topRow_; r < row; ++r) {
            y += rowPixels(r);
            if (y > viewport()->height()) return QRect();
        }
    }
    const int w = colPixels(col), h = rowPixels(row);
    if (w == 0 || h == 0) return QRect();
    return QRect(x, y, w, h);
}

// The reverse of cellRect: walks the same columns and rows until an edge passes the point. The
// whole heading height counts as row 0, whichever band was hit. Beyond the last cell it returns
// false and leaves the outputs alone.
bool SpreadGrid::cellAt(const QPoint& p, int* col, int* row) const
{
    const int headerW = colPixels(0), headerH = headerPixels();
    int foundCol = -1, foundRow = -1;
    if (p.x() < headerW) foundCol = 0;
    else {
        int x = headerW;
        for (int c = 1; c <= std::min(colsFrozen_, MaxCols()) && foundCol < 0; ++c) {
            x += colPixels(c);
            // Strictly less, so a hidden column, which does not move the edge, cannot be hit.
            if (p.x() < x) foundCol = c;
        }
        for (int c = leftCol_; c <= MaxCols() && foundCol < 0 && x <= viewport()->width(); ++c) {
            x += colPixels(c);
            if (p.x() < x) foundCol = c;
        }
    }
    if (p.y() < headerH) foundRow = 0;
    else {
        int y = headerH;
        for (int r = topRow_; r <= MaxRows() && foundRow < 0 && y <= viewport()->height(); ++r) {
            y += rowPixels(r);
            if (p.y() < y) foundRow = r;
        }
    }
    if (foundCol < 0 || foundRow < 0) return false;
    *col = foundCol;
    *row = foundRow;
    return true;
}

void SpreadGrid::updateScrollBars()
{
    // Nothing is set while redrawing is off, so the bars need another call once it is on again.
    if (!redraw_) return;
    const int defaultRowPx =
        std::max(1, static_cast<int>(std::lround(model_->defaultRowHeight() * logicalDpiY() / 72.0)));
    // An estimate by the default row height, not the rows' own; at least 1, also when the headings
    // fill the view.
    const int page = std::max(1, (viewport()->height() - headerPixels()) / defaultRowPx);
    QScrollBar* v = verticalScrollBar();
    // Without the blockers, setting the values would come back through scrollContentsBy and raise
    // TopLeftChange a second time.
    const QSignalBlocker bv(v);
    // The bar counts from 0 and rows from 1, so value v means topRow_ v + 1. With 100 rows and a
    // page of 20 the range is 0 to 80, and the bar reaches row 81 at the top.
    v->setRange(0, std::max(0, MaxRows() - page));
    v->setPageStep(page);
    v->setValue(topRow_ - 1);
    QScrollBar* h = horizontalScrollBar();
    const QSignalBlocker bh(h);
    const int scrollable = std::max(0, MaxCols() - colsFrozen_);
    h->setRange(0, std::max(0, scrollable - 1));
    h->setPageStep(
        std::max(1, viewport()->width() / std::max(1, static_cast<int>(model_->defaultColWidth() * charPixels()))));
    // Value 0 is the first column after the frozen ones: with 2 frozen, leftCol_ 3 gives 0.
    // scrollContentsBy adds the same offset back.
    h->setValue(leftCol_ - colsFrozen_ - 1);
}

// The pixel distances are not used: the bars count rows and columns, so the position is read from
// them and the whole viewport is repainted.
void SpreadGrid::scrollContentsBy(int, int)
{
    const int oldLeft = leftCol_, oldTop = topRow_;
    // Clamped, so that a grid without rows still has topRow_ 1.
    topRow_ = std::clamp(verticalScrollBar()->value() + 1, 1, std::max(1, MaxRows()));
    leftCol_ = std::clamp(horizontalScrollBar()->value() + colsFrozen_ + 1, colsFrozen_ + 1,
                          std::max(colsFrozen_ + 1, MaxCols()));
    // An open editor is a widget of its own and has to be moved along with its cell. A null
    // rectangle means that the cell has gone out of view, and the editor is hidden.
    if (isEditing()) {
        const QRect r = cellRect(editCol_, editRow_);
        QWidget* ed = lineEditor_ ? static_cast<QWidget*>(lineEditor_.data()) : comboEditor_.data();
        if (r.isNull()) ed->hide();
        else {
            ed->setGeometry(r);
            ed->show();
        }
    }
    if (oldLeft != leftCol_ || oldTop != topRow_) emit TopLeftChange(oldLeft, oldTop, leftCol_, topRow_);
    viewport()->update();
}

// The first column not hidden, starting with "from" itself and going by step; -1 when there is
// none. A start outside the grid gives -1 at once, which moveByKey takes as the edge. The step
// must not be 0.
int SpreadGrid::nextVisibleCol(int from, int step) const
{
    for (int c = from; c >= 1 && c <= MaxCols(); c += step)
        if (!model_->colHidden(c)) return c;
    return -1;
}

// The same search for rows, with the same -1 at the edge.
int SpreadGrid::nextVisibleRow(int from, int step) const
{
    for (int r = from; r >= 1 && r <= MaxRows(); r += step)
        if (!model_->rowHidden(r)) return r;
    return -1;
}

void SpreadGrid::ensureVisible(int col, int row)
{
    // A grid not on screen yet has no size to scroll against.
    if (!isVisible()) return;
    // Kept to tell at the end whether anything scrolled; TopLeftChange goes out only then.
    const int oldLeft = leftCol_, oldTop = topRow_;
    const int avail = viewport()->height() - headerPixels();
    if (row >= 1 && row <= MaxRows()) {
        if (row < topRow_) topRow_ = row;
        else {
            int y = 0;
            for (int r = topRow_; r <= row; ++r) y += rowPixels(r);
            // Drops rows from the top until the wanted one fits. With rows of 20 pixels and room
            // for 100, going from top row 1 to row 8 needs 160; three rows go, and row 4 becomes
            // the top. A row taller than the view stops the loop when it is itself at the top.
            while (y > avail && topRow_ < row) {
                y -= rowPixels(topRow_);
                ++topRow_;
            }
        }
    }
    // Frozen columns are not scrolled, so they need no adjustment.
    if (col > colsFrozen_ && col <= MaxCols()) {
        int frozenW = colPixels(0);
        for (int c = 1; c <= std::min(colsFrozen_, MaxCols()); ++c) frozenW += colPixels(c);
        const int availW = viewport()->width() - frozenW;
        if (col < leftCol_) leftCol_ = col;
        else {
            int x = 0;
            for (int c = leftCol_; c <= col; ++c) x += colPixels(c);
            // The same as for rows, within the width the frozen columns leave free.
            while (x > availW && leftCol_ < col) {
                x -= colPixels(leftCol_);
                ++leftCol_;
            }
        }
    }
    // Brings the bars in line with the new position. Their signals are blocked there, so the event
    // is raised once, by the line below.
    updateScrollBars();
    if (oldLeft != leftCol_ || oldTop != topRow_) emit TopLeftChange(oldLeft, oldTop, leftCol_, topRow_);
}

// ---------------------------------------------------------------- painting

bool SpreadGrid::drawPlainText(QPainter& p, const QRect& inner, int hAlign, int vAlign, const QString& text) const
{
    GlyphCache& cache = GlyphCache::of(p.font());
    const qsizetype n = text.size();
    QList<quint32> indexes(n);
    QList<QPointF> positions(n);
    qreal x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const GlyphCache::Glyph& g = cache.at(text[i].unicode());
        // One character without a glyph is enough to give up. Nothing has been drawn by then, so
        // paintCell can hand the whole text to the ordinary layout.
        if (g.index == 0) return false;
        indexes[i] = g.index;
        positions[i] = QPointF(x, 0);
        // The characters stand side by side by their advances, without kerning; at the end x is
        // the width of the text.
        x += g.advance;
    }
    const QRawFont& raw = cache.raw();
    const qreal height = raw.ascent() + raw.descent();
    qreal left = inner.left();
    // Computed from left and width because QRect::right() is one pixel short of the edge. A text
    // wider than the cell starts left of it: 70 pixels in a width of 50 start 20 to the left, so
    // its beginning is cut.
    if (hAlign == Qt::AlignRight) left = inner.left() + inner.width() - x;
    else if (hAlign == Qt::AlignHCenter) left = inner.left() + (inner.width() - x) / 2;
    qreal top = inner.top() + (inner.height() - height) / 2;
    if (vAlign == Qt::AlignTop) top = inner.top();
    else if (vAlign == Qt::AlignBottom) top = inner.top() + inner.height() - height;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    // Glyphs are placed by their baseline, the ascent below the top. It is rounded to a whole
    // pixel, so the texts of a row stand on one line.
    const QPointF origin(left, std::round(top + raw.ascent()));
    // Clipping is set up only when it is needed, which spares the usual short text the save and
    // restore.
    if (x <= inner.width()) {
        p.drawGlyphRun(origin, run);
    } else {
        // A text wider than its cell is cut at the cell's margins, as a laid-out text is.
        p.save();
        p.setClipRect(inner);
        p.drawGlyphRun(origin, run);
        p.restore();
    }
    return true;
}

// Paints one cell in steps: background, content by type, then its lines. With a list given, a data
// cell adds its border to it and leaves the grid lines to paintEvent. Without one, or for a
// heading, the cell draws its own lines.
void SpreadGrid::paintCell(QPainter& p, int col, int row, const QRect& rect, CellLines* lines)
{
    const CellStyle& s = model_->style(col, row);
    const QPalette pal = palette();
    const bool header = row == 0 || col == 0;
    QColor bg = toQColor(s.backColor, header ? pal.color(QPalette::Button) : pal.color(QPalette::Base));
    QColor fg = toQColor(s.foreColor, pal.color(QPalette::Text));

    const bool inRowHighlight = !header && operationMode_ == kModeRowHighlight && row == activeRow_;
    const bool rowSelected = !header && selectedRows_.contains(row);
    bool inBlock = false;
    if (hasSelection_ && !header) {
        // A first corner of -1 stands for all columns, or all rows, as in copyToClipboard.
        // Otherwise the corners may come in either order, as a drag leaves them.
        const int c1 = selCol1_ == -1 ? 1 : std::min(selCol1_, selCol2_),
                  c2 = selCol1_ == -1 ? MaxCols() : std::max(selCol1_, selCol2_);
        const int r1 = selRow1_ == -1 ? 1 : std::min(selRow1_, selRow2_),
                  r2 = selRow1_ == -1 ? MaxRows() : std::max(selRow1_, selRow2_);
        // A block of a single cell is not tinted; the frame of the active cell shows it.
        inBlock = col >= c1 && col <= c2 && row >= r1 && row <= r2 && !(c1 == c2 && r1 == r2);
    }
    // A highlighted or selected row takes precedence over the block and replaces the cell's own
    // colours.
    if (inRowHighlight || rowSelected) {
        bg = pal.color(QPalette::Highlight);
        fg = pal.color(QPalette::HighlightedText);
    } else if (inBlock) {
        const QColor h = pal.color(QPalette::Highlight);
        // Halfway between the cell's colour and the highlight, so a cell with its own background
        // can still be told apart within the block: 200 and 100 give 150.
        bg = QColor((bg.red() + h.red()) / 2, (bg.green() + h.green()) / 2, (bg.blue() + h.blue()) / 2);
    }
    p.fillRect(rect, bg);

    const QRect inner = rect.adjusted(3, 1, -3, -1);
    int hAlign = s.hAlign == 1 ? Qt::AlignRight : (s.hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    int vAlign = s.vAlign == 0 ? Qt::AlignTop : (s.vAlign == 1 ? Qt::AlignBottom : Qt::AlignVCenter);

    if (header) {
        QString t = model_->raw(col, row);
        // Headings without a text of their own show letters for columns and numbers for rows; the
        // corner stays blank.
        if (t.isEmpty() && row == 0 && col > 0) t = columnLetters(col);
        if (t.isEmpty() && col == 0 && row > 0) t = QString::number(row);
        p.setPen(fg);
        drawHeaderText(p, inner, hAlign | vAlign, t);
    } else {
        switch (s.type) {
        case kTypeCheck: {
            QStyleOptionButton opt;
            opt.initFrom(this);
            // The box takes the style's size but leaves four pixels free in a low row.
            const int box = std::min(rect.height() - 4, style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this));
            const int x = s.center ? rect.left() + (rect.width() - box) / 2 : rect.left() + 4;
            opt.rect = QRect(x, rect.top() + (rect.height() - box) / 2, box, box);
            // Only "1" shows as checked, the same reading as in userClickCell.
            opt.state = QStyle::State_Enabled | (model_->raw(col, row) == u"1" ? QStyle::State_On : QStyle::State_Off);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
            break;
        }
        case kTypeButton: {
            QStyleOptionButton opt;
            opt.initFrom(this);
            opt.rect = rect.adjusted(1, 1, -1, -1);
            opt.text = s.buttonText;
            opt.state = QStyle::State_Enabled | QStyle::State_Raised;
            // The button's own text colour comes first, then the cell's, then the palette's.
            opt.palette.setColor(QPalette::ButtonText,
                                 toQColor(s.buttonTextColor, toQColor(s.foreColor, pal.color(QPalette::ButtonText))));
            style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
            break;
        }
        case kTypeCombo: {
            // The arrow takes 16 pixels, or half the cell when it is narrower than 32, so some
            // room is left for the text.
            const int arrowW = std::min(16, rect.width() / 2);
            const QRect arrow(rect.right() - arrowW, rect.top() + 1, arrowW, rect.height() - 2);
            p.setPen(fg);
            p.drawText(inner.adjusted(0, 0, -arrowW, 0), hAlign | vAlign | Qt::TextSingleLine, model_->raw(col, row));
            p.fillRect(arrow, pal.color(QPalette::Button));
            QStyleOption opt;
            opt.initFrom(this);
            opt.rect = arrow.adjusted(3, 3, -3, -3);
            style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &p, this);
            break;
        }
        default: {
            const QString t = model_->displayText(col, row);
            if (!t.isEmpty()) {
                p.setPen(fg);
                // Static cells wrap by wordWrap and edit cells by multiLine; other types stay on
                // one line.
                const bool wrap = (s.type == kTypeStatic && s.wordWrap) || (s.type == kTypeEdit && s.multiLine);
                // A text of one line needs no layout.
                if (wrap || !drawPlainText(p, inner, hAlign, vAlign, t)) {
                    p.save();
                    p.setClipRect(rect);
                    p.drawText(inner, hAlign | vAlign | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine), t);
                    p.restore();
                }
            }
        }
        }
    }
    const bool border = s.borderType != 0 && s.borderStyle != kBorderStyleNone;
    if (lines && !header) {
        // The grid lines come with the screen's other lines, the borders over them.
        if (border) lines->borders.push_back({rect, &s});
        return;
    }
    // Grid lines.
    p.setPen(header ? pal.color(QPalette::Dark) : QColor(0xC0, 0xC0, 0xC0));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    if (border) drawBorder(p, rect, s);
}

// Repaints the whole viewport in layers whose order matters: cells, grid lines, borders, heading
// bands, the frozen edge and last the active cell's frame, each over the ones before.
void SpreadGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    p.fillRect(area, palette().color(QPalette::Window));
    p.setFont(font());

    // Columns in view: row headings, frozen, then from the first scrolled column.
    std::vector<std::pair<int, int>> columns;  // column, x
    int x = 0;
    // Hidden columns are left out of the list, so neighbours in it are neighbours on the screen;
    // paintHeaderBands builds on this.
    auto addCol = [&](int c) {
        const int w = colPixels(c);
        if (w > 0) columns.emplace_back(c, x);
        x += w;
    };
    addCol(0);
    for (int c = 1; c <= std::min(colsFrozen_, MaxCols()); ++c) addCol(c);
    // The x at which the scrolled columns begin. paintHeaderBands uses it to recognise the first
    // of them.
    const int frozenRight = x;
    for (int c = std::max(leftCol_, colsFrozen_ + 1); c <= MaxCols() && x < area.width(); ++c) addCol(c);

    std::vector<std::pair<int, int>> rows;
    int y = headerPixels();
    for (int r = topRow_; r <= MaxRows() && y < area.height(); ++r) {
        const int h = rowPixels(r);
        if (h > 0) rows.emplace_back(r, y);
        y += h;
    }
    // Computed once for each column here rather than again for each cell.
    std::vector<int> widths;
    for (const auto& [c, cx] : columns) widths.push_back(colPixels(c));
    CellLines lines;
    for (const auto& [r, ry] : rows) {
        const int h = rowPixels(r);
        for (size_t i = 0; i < columns.size(); ++i)
            paintCell(p, columns[i].first, r, QRect(columns[i].second, ry, widths[i], h), &lines);
    }
    // The grid lines of the data cells: each cell's right and bottom edge, drawn as
    // one line along each column and row of the screen.
    if (!rows.empty()) {
        const QColor line(0xC0, 0xC0, 0xC0);
        const int top = rows.front().second, bottom = rows.back().second + rowPixels(rows.back().first);
        int left = -1, right = -1;
        for (size_t i = 0; i < columns.size(); ++i) {
            // The row headings are heading cells, and paintCell has already drawn their lines.
            if (columns[i].first == 0) continue;
            const int edge = columns[i].second + widths[i];
            // The horizontal lines begin at the first data column in view and end at the right
            // edge of the last; -1 means there is none.
            if (left < 0) left = columns[i].second;
            right = edge;
            p.fillRect(QRect(edge - 1, top, 1, bottom - top), line);
        }
        if (left >= 0)
            for (const auto& [r, ry] : rows) p.fillRect(QRect(left, ry + rowPixels(r) - 1, right - left, 1), line);
    }
    // After the grid lines, which would otherwise cover the right and bottom borders.
    for (const CellLines::Border& b : lines.borders) drawBorder(p, b.rect, *b.style);
    paintHeaderBands(p, columns, frozenRight);

    if (colsFrozen_ > 0) {
        p.setPen(QPen(palette().color(QPalette::Dark), 2));
        p.drawLine(frozenRight, 0, frozenRight, y);
    }
    // The active cell.
    if (operationMode_ != kModeRowHighlight && activeCol_ >= 1 && activeRow_ >= 1) {
        // Null when the active cell is hidden or out of view; no frame is drawn then.
        const QRect r = cellRect(activeCol_, activeRow_);
        if (!r.isNull()) {
            // The pen is two pixels wide and centred on its path, so the frame is moved in by one
            // to stay within the cell.
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }
}

void SpreadGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

QImage SpreadGrid::renderToImage()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Draws the widget as it would appear on screen, its child widgets included.
    render(&image);
    return image;
}

// ---------------------------------------------------------------- header bands

void SpreadGrid::paintHeaderBands(QPainter& p, const std::vector<std::pair<int, int>>& columns, int frozenRight)
{
    // Each band is as high as row 0, and hiding that row hides them all.
    const int bandH = rowPixels(0);
    if (bandH == 0) return;
    const int bands = std::max(1, headerRows_);
    for (int b = 0; b < bands; ++b) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto [c, cx] = columns[i];
            if (c == 0) {
                // The corner above the row headings is drawn once, across all bands. No line list
                // is passed, so it draws its own edges.
                if (b == 0) paintCell(p, 0, 0, QRect(cx, 0, colPixels(0), bandH * bands));
                continue;
            }
            const Span* sp = spanAt(c, b);
            int width = colPixels(c), height = bandH, top = b * bandH;
            if (sp) {
                // Drawn once from its top band, starting at its first column in view
                // on each side of the frozen edge; the cells it covers are skipped.
                auto inSpan = [&](int col) { return col >= sp->col && col < sp->col + sp->cols; };
                // The frozen edge is found by position: the first scrolled column is the one that
                // starts at frozenRight.
                auto crossesFrozenEdge = [&](size_t j) { return colsFrozen_ > 0 && columns[j].second == frozenRight; };
                // True when the column to the left, on the same side of the frozen edge, belongs
                // to the same span and has therefore drawn this part already.
                const bool continues = i > 0 && inSpan(columns[i - 1].first) && !crossesFrozenEdge(i);
                if (sp->band != b || continues) continue;
                width = 0;
                // Adds up the columns in view as far as the span or the frozen edge. A span over
                // columns 2 to 5 with 3 frozen is drawn in two pieces, 2 to 3 and 4 to 5.
                for (size_t j = i; j < columns.size() && inSpan(columns[j].first); ++j) {
                    if (j > i && crossesFrozenEdge(j)) break;
                    width += colPixels(columns[j].first);
                }
                // A span that asks for more bands than remain below it is cut at the last one.
                height = bandH * std::min(sp->bands, bands - b);
            }
            const QRect rect(cx, top, width, height);
            const bool bottom = b + (sp ? std::min(sp->bands, bands - b) : 1) == bands;
            // The text belongs to the first cell of the span, even when that column is scrolled
            // out and the piece drawn starts further right.
            const int textCol = sp ? sp->col : c;
            const int textBand = sp ? sp->band : b;
            // Letters may stand in for a missing text only in the lowest band and outside spans,
            // so a column does not show its letter twice.
            paintHeaderCell(p, c, rect, HeaderText(textCol, textBand), bottom && !sp);
        }
    }
}

void SpreadGrid::paintHeaderCell(QPainter& p, int col, const QRect& rect, const QString& text, bool letters)
{
    // The look comes from row 0 of the given column in every band; for a span that is the first
    // column drawn in this piece.
    const CellStyle& s = model_->style(col, 0);
    const QPalette pal = palette();
    p.fillRect(rect, toQColor(s.backColor, pal.color(QPalette::Button)));
    QString t = text;
    if (t.isEmpty() && letters) t = columnLetters(col);
    p.setPen(toQColor(s.foreColor, pal.color(QPalette::Text)));
    const int hAlign = s.hAlign == 1 ? Qt::AlignRight : (s.hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    // Band headings are centred vertically whatever the style says; only the horizontal alignment
    // is read from it.
    drawHeaderText(p, rect.adjusted(3, 1, -3, -1), hAlign | Qt::AlignVCenter, t);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
}

}  // namespace grid
