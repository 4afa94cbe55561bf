#include "platform/report/render.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStringList>

#include <algorithm>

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

Lettering scaled(const Lettering& f, int percent)
{
    auto s = [percent](int v) { return v > 0 ? std::max(1, v * percent / 100) : 0; };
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

QStringList wrapLine(const QString& line, const Lettering& font, int width)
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
            // at the start of the next line or leave an opening bracket at this end.
            auto bad = [&](qsizetype cut) { return noLineStart(line[cut]) || noLineEnd(line[cut - 1]); };
            qsizetype cut = i;
            while (cut > start + 1 && bad(cut)) --cut;
            if (bad(cut)) cut = i;  // a line of nothing but such characters: break where it fills
            out << line.mid(start, cut - start);
            start = cut;
            used = lineWidth(line.mid(start, i - start), font);
        }
        used += adv;
    }
    out << line.mid(start);
    return out;
}

TextLayout layoutText(const TextBox& text)
{
    TextLayout layout;
    const QStringList paragraphs = splitLines(text.text);
    auto build = [&](const Lettering& f) {
        layout.font = f;
        layout.lines.clear();
        for (const QString& l : paragraphs) {
            if (text.wrap)
                layout.lines << wrapLine(l, f, text.w);
            else
                layout.lines << l;
        }
        layout.blockHeight = f.height + f.effLinePitch() * static_cast<int>(layout.lines.size() - 1);
    };
    build(text.font);
    if ((text.wrap || text.fit) && text.w > 0 && text.h > 0 && layout.blockHeight > text.h) {
        // A text that would cross its box's bottom is set smaller until it fits.
        for (int percent = 95; percent >= 10 && layout.blockHeight > text.h; percent -= 5)
            build(scaled(text.font, percent));
    }
    return layout;
}

namespace {

void paintText(QPainter& painter, const QTransform& base, const TextBox& text, PainterFont& current)
{
    if (text.text.isEmpty()) return;
    const TextLayout layout = layoutText(text);
    if (current.letteringFamily.isEmpty() || current.lettering != layout.font.name) {
        current.lettering = layout.font.name;
        current.letteringFamily = familyFor(layout.font.name);
    }
    const QString& family = current.letteringFamily;
    const double ascent = ascentShare(family);
    const int pitch = layout.font.effLinePitch();
    double top = text.y;
    if (text.h > layout.blockHeight) top += (text.h - layout.blockHeight) / 2.0;

    if (current.height != layout.font.height || current.family != family) {
        painter.setFont(fontFor(family, layout.font.height));
        current.family = family;
        current.height = layout.font.height;
    }
    for (const QString& line : layout.lines) {
        Lettering f = layout.font;
        int w = lineWidth(line, f);
        if (f.fitWidth > 0 && text.w > 0 && w > text.w) {
            // Too long for its box: a narrower lettering set for the item.
            f.width = f.pitch = f.fitWidth;
            f.halfWidth = f.halfPitch = f.fitWidth / 2;
            w = lineWidth(line, f);
        }
        if (text.fit && text.w > 0 && w > text.w) {
            // Narrower characters, the line's height kept, so that the line fills its box.
            int full = f.width * text.w / w;
            full -= full % 2;
            f.width = f.pitch = std::max(2, full);
            f.halfWidth = f.halfPitch = f.width / 2;
            w = lineWidth(line, f);
            while (w > text.w && f.width > 2) {
                f.width = f.pitch = f.width - 2;
                f.halfWidth = f.halfPitch = f.width / 2;
                w = lineWidth(line, f);
            }
        }
        double x = text.x;
        if (text.align == Align::Right)
            x = text.x + text.w - w;
        else if (text.align == Align::Center)
            x = text.x + (text.w - w) / 2.0;
        drawLine(painter, base, line, f, x, top + ascent * f.height);
        top += pitch;
    }
}

}  // namespace

void paintText(QPainter& painter, const TextBox& text)
{
    PainterFont fresh;
    const QTransform base = painter.transform();
    paintText(painter, base, text, fresh);
    painter.setTransform(base);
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
    for (const TextBox& t : form.fixedTexts()) paintText(painter, base, t, current);
    for (const Item& it : form.items())
        if (it.visible) paintText(painter, base, it.box, current);
    for (const TextBox& t : form.drawnTexts()) paintText(painter, base, t, current);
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
