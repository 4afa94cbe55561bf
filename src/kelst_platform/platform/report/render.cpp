#include "platform/outside_headers.h"

#include "platform/report/render.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Half-width characters of the fixed-pitch faces: ASCII and half-width katakana.
bool isHalf(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F);
}

// Share of the character height above the baseline, per family.
double ascentShare(const QString& family)
{
    static QHash<QString, double> cache;
    auto it = cache.constFind(family);
    if (it != cache.constEnd()) return *it;
    QFont f(family);
    f.setPixelSize(1000);
    const QFontMetricsF fm(f);
    const double total = fm.ascent() + fm.descent();
    const double share = total > 0 ? fm.ascent() / total : 0.88;
    cache.insert(family, share);
    return share;
}

QFont fontFor(const QString& family, int height)
{
    QFont f(family);
    f.setPixelSize(height > 0 ? height : 1);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QStringList splitLines(const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n')) return {text};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

int advanceOf(QChar c, const Lettering& font) { return isHalf(c) ? font.effHalfPitch() : font.effPitch(); }

// Characters that never start a line: closing brackets and punctuation, small kana,
// the prolonged-sound and iteration marks, and their half-width forms.
bool noLineStart(QChar c)
{
    static const QString chars = QStringLiteral(
        u"、。，．,.)）]］}｝〕〉》」』】〙〗〟’”｠»"
        u"ヽヾゝゞ々〻ー‐゠–〜～"
        u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
        u"?!？！‼⁇⁈⁉・:;：；％%℃゛゜"
        u"｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ");
    return chars.contains(c);
}

// Characters that never end a line: opening brackets.
bool noLineEnd(QChar c)
{
    static const QString chars = QStringLiteral(u"(（[［{｛〔〈《「『【〘〖〝‘“｟«｢");
    return chars.contains(c);
}

// Characters of a number: digits, the separators between them, and the units that
// follow them (floors above and below ground, "15Ｆ 2Ｂ", among them). A line never
// breaks inside such a run.
bool isDigitChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19);
}

bool isNumberSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u',' || u == u'.' || u == 0xFF0C || u == 0xFF0E;
}

bool isUnitChar(QChar c)
{
    static const QString chars = QStringLiteral(u"㎡％%ｍm円坪²㎥㎞ＦＢ");
    return chars.contains(c);
}

// Whether a line may not break between line[cut - 1] and line[cut] to keep a number whole.
bool insideNumber(const QString& line, qsizetype cut)
{
    const QChar a = line[cut - 1];
    const QChar b = line[cut];
    if (isDigitChar(a) && (isDigitChar(b) || isUnitChar(b))) return true;
    if (isDigitChar(a) && isNumberSeparator(b)) return cut + 1 < line.size() && isDigitChar(line[cut + 1]);
    if (isNumberSeparator(a) && isDigitChar(b)) return cut >= 2 && isDigitChar(line[cut - 2]);
    return false;
}

// The lettering at num/den of its size (num == den: as it is).
Lettering scaled(const Lettering& f, int num, int den)
{
    auto s = [num, den](int v) { return v > 0 ? std::max(1, v * num / den) : 0; };
    Lettering l = f;
    l.width = s(f.width);
    l.height = s(f.height);
    l.halfWidth = s(f.halfWidth);
    l.pitch = s(f.pitch);
    l.halfPitch = s(f.halfPitch);
    l.linePitch = s(f.linePitch);
    l.fitWidth = s(f.fitWidth);
    return l;
}

// The lettering with its characters at percent of their width, their height kept.
Lettering narrowed(const Lettering& f, int percent)
{
    if (percent >= 100) return f;
    // Rounded up: the narrowest lettering never falls below its share of the width.
    auto s = [percent](int v) { return v > 0 ? std::max(1, (v * percent + 99) / 100) : 0; };
    Lettering l = f;
    l.width = s(f.width);
    l.halfWidth = s(f.halfWidth);
    l.pitch = s(f.pitch);
    l.halfPitch = s(f.halfPitch);
    l.fitWidth = 0;
    return l;
}

// Full-width characters of this width, half-width ones half as wide, advancing by their width.
Lettering withFullWidth(const Lettering& f, int full)
{
    Lettering l = f;
    l.width = l.pitch = full;
    l.halfWidth = l.halfPitch = full / 2;
    l.fitWidth = 0;
    return l;
}

// The face and size last given to the painter while a page is painted: a page's
// texts mostly share one, and setting it again costs a font look-up per text.
struct PainterFont {
    QString family;
    int height = -1;
    QString lettering;  // the lettering name last looked up, and its face
    QString letteringFamily;
};

// Draws one line whose first character cell starts at x, baseline at baseline, in
// the painter's font; base is the page's transform. The painter keeps the transform
// of the last call: the caller sets its own back once it is done.
void drawLine(QPainter& p, const QTransform& base, const QString& line, const Lettering& font, double x,
              double baseline)
{
    const double full = font.width;
    const double half = font.effHalfWidth();
    const double em = font.height > 0 ? font.height : 1;
    const bool evenPitch = font.effPitch() == font.width && font.effHalfPitch() == font.effHalfWidth();

    if (evenPitch && 2 * font.effHalfWidth() == font.width) {
        // Half-width and full-width characters take the same stretch: the face's own
        // advances, stretched, are the pitches, so the whole line goes in one call.
        QTransform t = base;
        t.translate(x, baseline);
        t.scale(full / em, 1.0);
        p.setTransform(t);
        p.drawText(QPointF(0, 0), line);
        return;
    }

    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const bool h = isHalf(line[i]);
        qsizetype j = i + 1;
        while (j < n && isHalf(line[j]) == h) ++j;
        const double sx = h ? half / (em / 2) : full / em;
        const double adv = h ? font.effHalfPitch() : font.effPitch();
        if (evenPitch) {
            // One run in one call: the face's own advance, stretched, equals the pitch.
            QTransform t = base;
            t.translate(x, baseline);
            t.scale(sx, 1.0);
            p.setTransform(t);
            p.drawText(QPointF(0, 0), line.mid(i, j - i));
            x += adv * static_cast<double>(j - i);
        } else {
            for (qsizetype k = i; k < j; ++k) {
                QTransform t = base;
                t.translate(x, baseline);
                t.scale(sx, 1.0);
                p.setTransform(t);
                p.drawText(QPointF(0, 0), QString(line[k]));
                x += adv;
            }
        }
        i = j;
    }
}

}  // namespace

QString familyFor(const QString& letteringName)
{
    if (letteringName.contains(u"明朝") || letteringName.contains(u"Mincho", Qt::CaseInsensitive))
        return QStringLiteral("IPAMincho");
    return QStringLiteral("IPAGothic");
}

int lineWidth(const QString& line, const Lettering& font)
{
    int w = 0;
    for (QChar c : line) w += advanceOf(c, font);
    return w;
}

QStringList wrapLine(const QString& line, const Lettering& font, int width, bool* forcedBreak)
{
    QStringList out;
    if (width <= 0) {
        out << line;
        return out;
    }
    qsizetype start = 0;
    int used = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const int adv = advanceOf(line[i], font);
        if (used + adv > width && i > start) {
            // Break before i, or earlier where the break would put closing punctuation
            // at the start of the next line, leave an opening bracket at this end or
            // split a number.
            auto bad = [&](qsizetype cut) {
                return noLineStart(line[cut]) || noLineEnd(line[cut - 1]) || insideNumber(line, cut);
            };
            qsizetype cut = i;
            while (cut > start + 1 && bad(cut)) --cut;
            if (bad(cut)) {
                cut = i;  // a line of nothing but such characters: break where it fills
                if (forcedBreak) *forcedBreak = true;
            }
            out << line.mid(start, cut - start);
            start = cut;
            used = lineWidth(QStringView(line).mid(start, i - start).toString(), font);
        }
        used += adv;
    }
    out << line.mid(start);
    return out;
}

namespace {

QChar ellipsis() { return QChar(0x2026); }

// The longest start of the line that fits width with "…" after it, and the "…".
QString cutToWidth(const QString& line, const Lettering& font, int width)
{
    const int room = width - advanceOf(ellipsis(), font);
    int used = 0;
    qsizetype n = 0;
    while (n < line.size() && used + advanceOf(line[n], font) <= room) used += advanceOf(line[n++], font);
    return line.left(n) + ellipsis();
}

// One way of setting the text: its lines, each line's lettering and width.
struct Setting {
    QStringList lines;
    std::vector<Lettering> fonts;
    std::vector<int> widths;
    std::vector<bool> goesOn;  // the line's paragraph goes on on the next line
    int blockHeight = 0;
    bool forced = false;  // a wrapped line broke inside a number or at a forbidden place
};

// The text set in lettering f: wrapped at the box's width when wrap, and each line
// wider than the box set narrower, down to minPercent of f's width.
Setting setText(const QStringList& paragraphs, const Lettering& f, bool wrap, int boxWidth, int minPercent)
{
    Setting st;
    for (const QString& p : paragraphs) {
        const qsizetype from = st.lines.size();
        if (wrap) st.lines << wrapLine(p, f, boxWidth, &st.forced);
        else st.lines << p;
        for (qsizetype i = from; i < st.lines.size(); ++i) st.goesOn.push_back(i + 1 < st.lines.size());
    }
    st.fonts.reserve(st.lines.size());
    st.widths.reserve(st.lines.size());
    for (const QString& line : st.lines) {
        Lettering lf = f;
        int w = lineWidth(line, lf);
        if (boxWidth > 0 && w > boxWidth && f.fitWidth > 0 && f.fitWidth < f.width) {
            // A narrower lettering set for the item comes first.
            lf = withFullWidth(f, f.fitWidth);
            w = lineWidth(line, lf);
        }
        if (boxWidth > 0 && w > boxWidth && minPercent < 100) {
            // Narrower characters, the line's height kept, so that the line fills its box.
            const int least = std::max(2, (f.width * minPercent + 99) / 100);  // never below the share
            int full = lf.width * boxWidth / w;
            full -= full % 2;
            full = std::max(least, full);
            Lettering nf = withFullWidth(f, full);
            int nw = lineWidth(line, nf);
            while (nw > boxWidth && nf.width - 2 >= least) {
                nf = withFullWidth(f, nf.width - 2);
                nw = lineWidth(line, nf);
            }
            lf = nf;
            w = nw;
        }
        st.fonts.push_back(lf);
        st.widths.push_back(w);
    }
    st.blockHeight = f.height + f.effLinePitch() * static_cast<int>(st.lines.size() - 1);
    return st;
}

bool fits(const Setting& st, int boxWidth, int boxHeight)
{
    if (st.forced || st.blockHeight > boxHeight) return false;
    for (int w : st.widths)
        if (w > boxWidth) return false;
    return true;
}

}  // namespace

TextLayout layoutText(const TextBox& text)
{
    TextLayout layout;
    const QStringList paragraphs = splitLines(text.text);
    const Lettering& base = text.font;
    const int boxW = text.w;
    // A box of no height holds the text's own lines.
    const int boxH = text.h > 0 ? text.h : base.height + base.effLinePitch() * static_cast<int>(paragraphs.size() - 1);
    const bool canWrap = text.wrap && boxW > 0;
    // A box that fits its text, or gives it a narrower lettering of its own, lets it be
    // set narrower and smaller; one that forbids it is only cut.
    const bool canFit = (text.fit || base.fitWidth > 0) && boxW > 0;

    Setting st = setText(paragraphs, base, canWrap, boxW, canFit && !canWrap ? kFloorWidthPercent : 100);
    Lettering blockFont = base;
    int widthPercent = 100;
    bool done = boxW <= 0 || fits(st, boxW, boxH);
    if (!done && canFit) {
        // Narrower first, then smaller, down to the floor: the largest lettering that holds it.
        std::vector<int> heights;
        for (int pct = 95; base.height * pct / 100 > kFloorHeight; pct -= 5) heights.push_back(base.height * pct / 100);
        if (base.height > kFloorHeight) heights.push_back(kFloorHeight);
        auto tryAt = [&](const Lettering& f, int wp) {
            Setting s = canWrap ? setText(paragraphs, narrowed(f, wp), true, boxW, 100)
                                : setText(paragraphs, f, false, boxW, kFloorWidthPercent);
            if (!fits(s, boxW, boxH)) return false;
            st = std::move(s);
            blockFont = canWrap ? narrowed(f, wp) : f;
            widthPercent = canWrap ? wp : 100;
            return true;
        };
        if (canWrap)
            for (int wp = 90; wp >= kFloorWidthPercent && !done; wp -= 10) done = tryAt(base, wp);
        for (int h : heights) {
            if (done) break;
            const Lettering f = scaled(base, h, base.height);
            if (canWrap) {
                for (int wp = 100; wp >= kFloorWidthPercent && !done; wp -= 10) done = tryAt(f, wp);
            } else {
                done = tryAt(f, 100);
            }
        }
    }
    if (!done) {
        // Even the floor does not hold it: the lines the box has room for, the last
        // ending with "…".
        if (canFit && base.height > kFloorHeight) blockFont = scaled(base, kFloorHeight, base.height);
        if (canWrap && canFit) {
            blockFont = narrowed(blockFont, kFloorWidthPercent);
            widthPercent = kFloorWidthPercent;
        }
        st = setText(paragraphs, blockFont, canWrap, boxW, canFit && !canWrap ? kFloorWidthPercent : 100);
        const int pitch = blockFont.effLinePitch();
        const qsizetype room = boxH >= blockFont.height ? 1 + (boxH - blockFont.height) / std::max(1, pitch) : 1;
        if (st.lines.size() > room) {
            st.fonts.resize(static_cast<size_t>(room));
            st.widths.resize(static_cast<size_t>(room));
            // The last line kept takes what it holds of its paragraph's further lines:
            // the rules that ended it early (no break inside a number, none before a
            // closing mark) keep whole lines apart, not a cut from its line's room.
            QString rest;
            for (qsizetype i = room - 1; i + 1 < st.lines.size() && st.goesOn[size_t(i)]; ++i) rest += st.lines[i + 1];
            st.lines = st.lines.mid(0, room);
            QString& last = st.lines.back();
            const Lettering& lf = st.fonts.back();
            last = cutToWidth(last + rest, lf, boxW);
            st.widths.back() = lineWidth(last, lf);
            layout.cut = true;
        }
        for (qsizetype i = 0; i < st.lines.size(); ++i) {
            if (st.widths[size_t(i)] <= boxW) continue;
            st.lines[i] = cutToWidth(st.lines[i], st.fonts[size_t(i)], boxW);
            st.widths[size_t(i)] = lineWidth(st.lines[i], st.fonts[size_t(i)]);
            layout.cut = true;
        }
        st.blockHeight = blockFont.height + pitch * static_cast<int>(st.lines.size() - 1);
    }

    layout.font = blockFont;
    layout.lines = std::move(st.lines);
    layout.lineFonts = std::move(st.fonts);
    layout.lineWidths = std::move(st.widths);
    layout.blockHeight = st.blockHeight;
    layout.wrapped = layout.lines.size() > paragraphs.size();
    layout.heightPercent = base.height > 0 ? blockFont.height * 100 / base.height : 100;
    const int unnarrowed = scaled(base, blockFont.height, std::max(1, base.height)).width;
    layout.minHeight = blockFont.height;
    layout.minWidth = blockFont.width;
    for (const Lettering& lf : layout.lineFonts) layout.minWidth = std::min(layout.minWidth, lf.width);
    layout.widthPercent =
        unnarrowed > 0 ? std::min(100, (layout.minWidth * 100 + unnarrowed / 2) / unnarrowed) : widthPercent;
    layout.overflows =
        boxW > 0 && (layout.blockHeight > boxH || std::any_of(layout.lineWidths.begin(), layout.lineWidths.end(),
                                                              [boxW](int w) { return w > boxW; }));

    layout.top = text.y;
    if (text.h > layout.blockHeight) layout.top += (text.h - layout.blockHeight) / 2.0;
    layout.lineLefts.reserve(layout.lineWidths.size());
    for (int w : layout.lineWidths) {
        double x = text.x;
        if (text.align == Align::Right) x = text.x + text.w - w;
        else if (text.align == Align::Center) x = text.x + (text.w - w) / 2.0;
        layout.lineLefts.push_back(x);
    }
    return layout;
}

namespace {

struct Observer {
    FitObserver call = nullptr;
    void* context = nullptr;
};

Observer& observer()
{
    static Observer o;
    return o;
}

void paintText(QPainter& painter, const QTransform& base, const TextBox& original, const TextBox& text,
               PainterFont& current)
{
    if (text.text.isEmpty()) return;
    const TextLayout layout = layoutText(text);
    if (observer().call) observer().call(observer().context, original, text, layout);
    if (current.letteringFamily.isEmpty() || current.lettering != layout.font.name) {
        current.lettering = layout.font.name;
        current.letteringFamily = familyFor(layout.font.name);
    }
    const QString& family = current.letteringFamily;
    const double ascent = ascentShare(family);
    const int pitch = layout.font.effLinePitch();
    double top = layout.top;

    if (current.height != layout.font.height || current.family != family) {
        painter.setFont(fontFor(family, layout.font.height));
        current.family = family;
        current.height = layout.font.height;
    }
    for (qsizetype i = 0; i < layout.lines.size(); ++i) {
        const Lettering& f = layout.lineFonts[size_t(i)];
        drawLine(painter, base, layout.lines[i], f, layout.lineLefts[size_t(i)], top + ascent * f.height);
        top += pitch;
    }
}

}  // namespace

void setFitObserver(FitObserver call, void* context)
{
    observer().call = call;
    observer().context = context;
}

void paintText(QPainter& painter, const TextBox& text)
{
    PainterFont fresh;
    const QTransform base = painter.transform();
    paintText(painter, base, text, text, fresh);
    painter.setTransform(base);
}

// The rules that part a page into columns, and the paper, as a text's box meets them.
struct PageCells::Data {
    // A vertical rule of the page: a line or a box's side. A member type, not one of the
    // file's anonymous namespace: this class is known to other files by its header.
    struct Rule {
        int x, top, bottom;
    };
    std::vector<Rule> rules;
    double left = 0, right = 0;  // the paper's printable width in the form's coordinates
};

PageCells::PageCells(const Form& form) : d_(std::make_shared<Data>())
{
    auto line = [this](const Line& l) {
        if (l.x1 == l.x2 && l.y1 != l.y2)
            d_->rules.push_back(Data::Rule{l.x1, std::min(l.y1, l.y2), std::max(l.y1, l.y2)});
    };
    auto box = [this](const Box& b) {
        if (b.h == 0) return;
        const int top = std::min(b.y, b.y + b.h), bottom = std::max(b.y, b.y + b.h);
        d_->rules.push_back(Data::Rule{b.x, top, bottom});
        d_->rules.push_back(Data::Rule{b.x + b.w, top, bottom});
    };
    for (const Line& l : form.lines()) line(l);
    for (const Line& l : form.drawnLines()) line(l);
    for (const Box& b : form.boxes()) box(b);
    for (const Box& b : form.drawnBoxes()) box(b);
    int w = 21000, h = 29700;
    paperSize(form.paper(), w, h);
    if (form.orientation() == Orientation::Landscape) std::swap(w, h);
    d_->left = kPaperMargin - form.leftOffset();
    d_->right = w - kPaperMargin - form.leftOffset();
}

TextBox PageCells::boxFor(const TextBox& text) const
{
    if (text.w <= 0) return text;
    // The point the text hangs from: its start, its end or its middle; kept a little
    // inside the box, so that a box ending just past a rule still finds its own column.
    const int inset = std::min(kRuleClearance * 3, text.w / 2);
    const int anchor = text.align == Align::Left    ? text.x + inset
                       : text.align == Align::Right ? text.x + text.w - inset
                                                    : text.x + text.w / 2;
    const int middle = text.y + (text.h > 0 ? std::min(text.h, text.font.height) : text.font.height) / 2;
    double left = d_->left, right = d_->right;
    for (const Data::Rule& r : d_->rules) {
        if (r.top >= middle || r.bottom <= middle) continue;
        if (r.x <= anchor) left = std::max(left, double(r.x + kRuleClearance));
        else right = std::min(right, double(r.x - kRuleClearance));
    }
    TextBox box = text;
    const int l = std::max(text.x, static_cast<int>(std::ceil(left)));
    const int r = std::min(text.x + text.w, static_cast<int>(std::floor(right)));
    if (r - l >= text.font.effHalfPitch()) {
        box.x = l;
        box.w = r - l;
    }
    return box;
}

void paintPage(QPainter& painter, const Form& form, int zoom)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(zoom / 100.0, zoom / 100.0);
    painter.translate(form.leftOffset(), form.topOffset());
    painter.setBrush(Qt::NoBrush);

    // Rules mostly share one pen: it is made and set only when it changes.
    int penWidth = -1, penStyle = -1, penColour = -1;
    auto pen = [&](int width, int style, int colour) {
        if (width == penWidth && style == penStyle && colour == penColour) return;
        penWidth = width;
        penStyle = style;
        penColour = colour;
        // &HBBGGRR
        QPen p(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        p.setWidthF(width > 0 ? width : 1);
        p.setStyle(style == 1 ? Qt::DashLine : style == 2 ? Qt::DotLine : Qt::SolidLine);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        painter.setPen(p);
    };
    auto boxes = [&](const std::vector<Box>& list) {
        for (const Box& b : list) {
            pen(b.pen, b.style, b.colour);
            painter.drawRect(QRectF(b.x, b.y, b.w, b.h));
        }
    };
    auto lines = [&](const std::vector<Line>& list) {
        for (const Line& l : list) {
            pen(l.pen, l.style, l.colour);
            painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
        }
    };
    boxes(form.boxes());
    lines(form.lines());
    boxes(form.drawnBoxes());
    lines(form.drawnLines());
    painter.setPen(Qt::black);
    // The texts leave the painter in the transform of the last line they drew; the
    // restore below ends the page in the transform it began with.
    PainterFont current;
    const QTransform base = painter.transform();
    // Every text keeps to the column it stands in and to the paper.
    const PageCells cells(form);
    auto text = [&](const TextBox& t) {
        if (!t.text.isEmpty()) paintText(painter, base, t, cells.boxFor(t), current);
    };
    for (const TextBox& t : form.fixedTexts()) text(t);
    for (const Item& it : form.items())
        if (it.visible) text(it.box);
    for (const TextBox& t : form.drawnTexts()) text(t);
    painter.restore();
}

}  // namespace report

#include "platform/report/control.h"

#include <QImage>

namespace report {

namespace {
void orientedSize(const Form& form, int& w, int& h)
{
    w = 21000;
    h = 29700;
    paperSize(form.paper(), w, h);
    if (form.orientation() == Orientation::Landscape) std::swap(w, h);
}
}  // namespace

QImage renderImage(const Form& form, double pixelsPerMm)
{
    int w = 0, h = 0;
    orientedSize(form, w, h);
    const double s = pixelsPerMm / 100.0;
    QImage img(static_cast<int>(w * s), static_cast<int>(h * s), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(s, s);
    paintPage(p, form, 100);
    p.end();
    return img;
}

void renderPdf(const Form& form, const QString& path)
{
    Control c;
    c.recorded_ = false;
    c.setOutputDevice(1);
    c.openPdf(path);
    c.setPaper(form.paper());
    c.setOrientation(form.orientation());
    c.putPage(form);
    c.closePdf();
}

void fillWithNames(Form& form)
{
    for (Item& it : form.items()) it.setValue(it.name);
}

}  // namespace report
