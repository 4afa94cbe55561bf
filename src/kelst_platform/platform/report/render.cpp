#include "platform/report/render.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStringList>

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
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

// Breaks a line into pieces no wider than the box.
void wrapInto(const QString& line, const Lettering& font, int width, QStringList& out)
{
    if (width <= 0) {
        out << line;
        return;
    }
    QString piece;
    int used = 0;
    for (QChar c : line) {
        const int adv = isHalf(c) ? font.effHalfPitch() : font.effPitch();
        if (used + adv > width && !piece.isEmpty()) {
            out << piece;
            piece.clear();
            used = 0;
        }
        piece += c;
        used += adv;
    }
    out << piece;
}

// Draws one line whose first character cell starts at x, baseline at baseline.
void drawLine(QPainter& p, const QString& line, const Lettering& font, const QFont& qf, double x, double baseline)
{
    const double full = font.width;
    const double half = font.effHalfWidth();
    const double em = font.height > 0 ? font.height : 1;
    const bool evenPitch = font.effPitch() == font.width && font.effHalfPitch() == font.effHalfWidth();
    const QTransform base = p.transform();
    p.setFont(qf);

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
    p.setTransform(base);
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
    for (QChar c : line) w += isHalf(c) ? font.effHalfPitch() : font.effPitch();
    return w;
}

void paintText(QPainter& painter, const TextBox& text)
{
    if (text.text.isEmpty()) return;
    QStringList lines;
    for (const QString& l : splitLines(text.text)) {
        if (text.wrap)
            wrapInto(l, text.font, text.w, lines);
        else
            lines << l;
    }
    const QString family = familyFor(text.font.name);
    const double ascent = ascentShare(family);
    const int pitch = text.font.effLinePitch();
    const int block = text.font.height + pitch * static_cast<int>(lines.size() - 1);
    double top = text.y;
    if (text.h > block) top += (text.h - block) / 2.0;

    const QFont normal = fontFor(family, text.font.height);
    for (const QString& line : lines) {
        Lettering f = text.font;
        int w = lineWidth(line, f);
        if (f.fitWidth > 0 && text.w > 0 && w > text.w) {
            // Too long for its box: a narrower lettering set for the item.
            f.width = f.pitch = f.fitWidth;
            f.halfWidth = f.halfPitch = f.fitWidth / 2;
            w = lineWidth(line, f);
        }
        double x = text.x;
        if (text.align == Align::Right)
            x = text.x + text.w - w;
        else if (text.align == Align::Center)
            x = text.x + (text.w - w) / 2.0;
        drawLine(painter, line, f, normal, x, top + ascent * f.height);
        top += pitch;
    }
}

void paintPage(QPainter& painter, const Form& form, int zoom)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(zoom / 100.0, zoom / 100.0);
    painter.translate(form.leftOffset(), form.topOffset());
    painter.setBrush(Qt::NoBrush);

    auto pen = [&](int width, int style, int colour) {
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
    for (const TextBox& t : form.fixedTexts()) paintText(painter, t);
    for (const Item& it : form.items())
        if (it.visible) paintText(painter, it.box);
    for (const TextBox& t : form.drawnTexts()) paintText(painter, t);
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
