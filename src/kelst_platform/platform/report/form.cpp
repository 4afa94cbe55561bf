/*
 * Turns the JSON of a form file into a Form and gathers what a report draws on it until the page
 * is put out. Parsing checks the paper, orientation, alignments and item names and throws on a bad
 * one, so a caller gets a complete form or none. Drawing calls paint nothing: they append records
 * stamped with the current font, alignment or pen. Clearing drops those records and restores the
 * items from a copy taken at load, so one loaded form can serve page after page.
 */
#include "platform/outside_headers.h"

#include "platform/report/form.h"

#include "platform/vb/error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace report {

namespace {

[[noreturn]] void badForm(const QString& source, const QString& why)
{
    throw vb::Error(vb::err::InvalidProcedureCall,
                    QStringLiteral("帳票ファイルの内容が正しくありません: %1 (%2)").arg(source, why));
}

// A missing key and a value of another JSON type both give the fallback, so "250" in quotes counts
// as absent. Fractions are cut toward zero: 12.9 becomes 12.
int number(const QJsonObject& o, const char* key, int fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? static_cast<int>(v.toDouble()) : fallback;
}

// Absent or non-string values mean left; any other string is refused. badForm never returns, so
// the function needs no return after it.
Align alignOf(const QJsonObject& o, const QString& source)
{
    const QString a = o.value(QLatin1String("align")).toString(QStringLiteral("left"));
    if (a == u"left") return Align::Left;
    if (a == u"right") return Align::Right;
    if (a == u"center") return Align::Center;
    badForm(source, QStringLiteral("align \"%1\"").arg(a));
}

Lettering fontOf(const QJsonObject& o, const Lettering& fallback)
{
    const QJsonValue v = o.value(QLatin1String("font"));
    if (!v.isObject()) return fallback;
    const QJsonObject f = v.toObject();
    Lettering l = fallback;
    l.name = f.value(QLatin1String("name")).toString(fallback.name);
    l.width = number(f, "width", fallback.width);
    l.height = number(f, "height", fallback.height);
    // These three start again at 0 and are not taken from the fallback, because they belong to the
    // replaced width and height. With a form font of pitch 300, an item font giving only width 200
    // gets pitch 0, which effPitch() turns into 200.
    l.halfWidth = number(f, "halfWidth", 0);
    l.pitch = number(f, "pitch", 0);
    l.linePitch = number(f, "linePitch", 0);
    return l;
}

TextBox boxOf(const QJsonObject& o, const Lettering& font, const QString& source)
{
    TextBox t;
    t.x = number(o, "x");
    t.y = number(o, "y");
    t.w = number(o, "w");
    t.h = number(o, "h");
    t.font = fontOf(o, font);
    t.align = alignOf(o, source);
    t.wrap = o.value(QLatin1String("wrap")).toBool(false);
    t.fit = o.value(QLatin1String("fit")).toBool(true);
    return t;
}

}  // namespace

void Item::setMember(int member, double value)
{
    const int v = static_cast<int>(value);
    switch (member) {
    case MemberCharHeight: box.font.height = v; break;
    case MemberCharWidth: box.font.width = v; break;
    case MemberPitch: box.font.pitch = v; break;
    case MemberLinePitch: box.font.linePitch = v; break;
    case MemberHalfPitch: box.font.halfPitch = v; break;
    // Tests the value before truncation, so 0.5 switches wrapping on although v is 0.
    case MemberWrap: box.wrap = value != 0; break;
    case MemberFitWidth: box.font.fitWidth = v; break;
    default:
        throw vb::Error(438, QStringLiteral("オブジェクトは、このプロパティまたはメソッドをサポートしていません。"));
    }
}

void Item::setProperty(const QString& propertyName, double value)
{
    if (propertyName.compare(u"HenFontWidth", Qt::CaseInsensitive) == 0) {
        box.font.halfWidth = static_cast<int>(value);
        return;
    }
    throw vb::Error(438, QStringLiteral("オブジェクトは、このプロパティまたはメソッドをサポートしていません。"));
}

std::unique_ptr<Form> Form::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw vb::Error(vb::err::FileNotFound, QStringLiteral("ファイルが見つかりません。") + path);
    return fromJson(f.readAll(), path);
}

std::unique_ptr<Form> Form::fromJson(const QByteArray& json, const QString& source)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) badForm(source, pe.errorString());
    const QJsonObject root = doc.object();

    auto form = std::make_unique<Form>();
    form->paper_ = root.value(QLatin1String("paper")).toString(QStringLiteral("A4"));
    int w = 0, h = 0;
    // Called only to check the name; the sizes are dropped. The comparison is exact, so "a4" is
    // refused.
    if (!paperSize(form->paper_, w, h)) badForm(source, QStringLiteral("paper \"%1\"").arg(form->paper_));
    const QString orient = root.value(QLatin1String("orientation")).toString(QStringLiteral("portrait"));
    if (orient == u"portrait") form->orientation_ = Orientation::Portrait;
    else if (orient == u"landscape") form->orientation_ = Orientation::Landscape;
    else badForm(source, QStringLiteral("orientation \"%1\"").arg(orient));
    // Must be read before the texts and items, which take this font when they have none of their
    // own.
    form->formFont_ = fontOf(root, Lettering{});

    // A missing key or one that is not an array yields an empty array, so the loop is skipped
    // without an error. The same holds for the lists below.
    for (const QJsonValue& v : root.value(QLatin1String("texts")).toArray()) {
        const QJsonObject o = v.toObject();
        TextBox t = boxOf(o, form->formFont_, source);
        t.text = o.value(QLatin1String("text")).toString();
        form->texts_.push_back(std::move(t));
    }
    for (const QJsonValue& v : root.value(QLatin1String("lines")).toArray()) {
        const QJsonObject o = v.toObject();
        // The width 20 stands in only for a missing or non-numeric pen; an explicit 0 stays 0.
        form->lines_.push_back(Line{number(o, "x1"), number(o, "y1"), number(o, "x2"), number(o, "y2"),
                                    number(o, "pen", 20), number(o, "style"), number(o, "colour")});
    }
    for (const QJsonValue& v : root.value(QLatin1String("boxes")).toArray()) {
        const QJsonObject o = v.toObject();
        form->boxes_.push_back(Box{number(o, "x"), number(o, "y"), number(o, "w"), number(o, "h"), number(o, "pen", 20),
                                   number(o, "style"), number(o, "colour")});
    }
    for (const QJsonValue& v : root.value(QLatin1String("items")).toArray()) {
        const QJsonObject o = v.toObject();
        Item it;
        it.name = o.value(QLatin1String("name")).toString();
        if (it.name.isEmpty()) badForm(source, QStringLiteral("item without a name"));
        it.box = boxOf(o, form->formFont_, source);
        it.box.text = o.value(QLatin1String("value")).toString();
        it.visible = o.value(QLatin1String("visible")).toBool(true);
        form->items_.push_back(std::move(it));
    }
    // Taken once all items are in, since clear() copies this list back over items_.
    form->pristineItems_ = form->items_;
    form->font_ = form->formFont_;
    return form;
}

// With duplicate names, which loading accepts, the first in file order is found. The pointer leads
// into items_, so it must not be kept past a change that reallocates that vector.
Item* Form::item(const QString& name)
{
    for (Item& it : items_)
        if (it.name == name) return &it;
    return nullptr;
}

// Starts from a fresh Lettering, so pitches and half widths of the previous font do not carry
// over. Texts already drawn hold their own copy and stay as they are.
void Form::setFont(int width, int height, const QString& name)
{
    font_ = Lettering{};
    font_.name = name;
    font_.width = width;
    font_.height = height;
}

void Form::drawText(int x, int y, int width, int height, const QString& text)
{
    TextBox t;
    t.x = x;
    t.y = y;
    t.w = width;
    t.h = height;
    t.font = font_;
    t.align = align_;
    t.text = text;
    drawnTexts_.push_back(std::move(t));
}

void Form::drawWrappedText(int x, int y, int width, int height, const QString& text)
{
    // drawText appends exactly one record, so back() on the next line is the text just drawn.
    drawText(x, y, width, height, text);
    drawnTexts_.back().wrap = true;
}

void Form::drawFittedText(int x, int y, int width, int height, const QString& text)
{
    drawText(x, y, width, height, text);
    drawnTexts_.back().fit = true;
}

void Form::drawLine(int x1, int y1, int x2, int y2)
{
    drawnLines_.push_back(Line{x1, y1, x2, y2, pen_, penStyle_, penColour_});
}

void Form::drawBox(int x, int y, int w, int h) { drawnBoxes_.push_back(Box{x, y, w, h, pen_, penStyle_, penColour_}); }

// Fixed texts, lines, boxes and the paper set-up stay, as drawing never changes them. Values set
// on items since loading are lost, so they must be set again for each page.
void Form::clear()
{
    drawnTexts_.clear();
    drawnLines_.clear();
    drawnBoxes_.clear();
    items_ = pristineItems_;
    font_ = formFont_;
    align_ = Align::Left;
    left_ = top_ = 0;
    // The pen values equal the member initialisers in the class; change both together, or the
    // first page would differ from later ones.
    pen_ = 20;
    penStyle_ = 0;
    penColour_ = 0;
}

// Leaves width and height untouched when it returns false. Orientation is not considered: a
// landscape A4 page still gets 21000 by 29700 here, and swapping is up to the caller.
bool paperSize(const QString& paper, int& width, int& height)
{
    if (paper == u"A4") {
        width = 21000;
        height = 29700;
    } else if (paper == u"B4") {
        width = 25700;
        height = 36400;
    } else if (paper == u"A3") {
        width = 29700;
        height = 42000;
    } else {
        return false;
    }
    return true;
}

}  // namespace report
