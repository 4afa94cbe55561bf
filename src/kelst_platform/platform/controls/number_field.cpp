/*
 * Keeps a number in value_ and shows it in one of two texts, chosen by editing_: the full display
 * pattern, or the pattern without separators during editing. Typed text is checked by AcceptsTyped
 * through the validator, then onEdited turns it into value_; a value the program sets goes the
 * other way, through showValue into the line. Text written by showValue is not read back, so
 * rounding in the display does not reach value_.
 */
#include "platform/outside_headers.h"

#include "platform/controls/number_field.h"

#include "platform/vb/conversion.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

#include <cmath>

namespace controls {

namespace {

// Focus that comes and goes with the window's activation (a message box shown over
// it, another window in front) is no entry into or exit from the field.
bool windowActivation(const QFocusEvent& e)
{
    return e.reason() == Qt::ActiveWindowFocusReason || e.reason() == Qt::PopupFocusReason;
}

// The low byte is red, so 0x00FF0000 comes out as pure blue.
QColor fromBgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Typing is checked against the pattern's digits and the field's range.
class NumberValidator : public QValidator {
public:
    explicit NumberValidator(NumberField* field) : QValidator(field), field_(field) {}
    // The answer is never Intermediate: half-typed text such as "-" has to pass by itself, counted
    // as 0.
    State validate(QString& input, int&) const override { return field_->AcceptsTyped(input) ? Acceptable : Invalid; }

private:
    NumberField* field_;
};

// The typed text without separators; the number it holds ("" and "-" hold 0).
double typedValue(const QString& text)
{
    QString t = text;
    t.remove(u',');
    if (t.isEmpty() || t == u"-" || t == u"." || t == u"-.") return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

}  // namespace

int WindowKeyCode(const QKeyEvent& e)
{
    const int key = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_Plus: return keypad ? kKeyAdd : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Backspace: return 8;
    default: break;
    }
    // Qt's values for digits and letters already equal the window codes; only the keypad digits
    // move, so keypad 5 gives 96 + 5 = 101.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
    return key;
}

// "##,##0.0000000000" gives 5 whole digits, 10 decimals and a separator; other characters are
// passed over.
NumberPattern NumberPattern::parse(const QString& pattern)
{
    NumberPattern p;
    bool afterPoint = false;
    for (QChar c : pattern) {
        if (c == u'.') afterPoint = true;
        else if (c == u',') p.separator = true;
        else if (c == u'#' || c == u'0') (afterPoint ? p.decimals : p.wholeDigits)++;
    }
    return p;
}

NumberField::NumberField(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    digits_ = NumberPattern::parse(pattern_);
    setValidator(new NumberValidator(this));
    // textEdited comes from the user's edits and not from setText, so showValue does not lead back
    // into onEdited.
    connect(this, &QLineEdit::textEdited, this, &NumberField::onEdited);
    applyColors();
    showValue();
}

NumberField::~NumberField() = default;

void NumberField::SetFormat(const QString& pattern)
{
    pattern_ = pattern;
    digits_ = NumberPattern::parse(pattern);
    showValue();
}

// Neither the present value nor its text is touched; the range applies to what is typed from then
// on.
void NumberField::SetRange(double minValue, double maxValue)
{
    min_ = minValue;
    max_ = maxValue;
}

void NumberField::SetValue(double value)
{
    // NaN differs from itself, so setting it raises Change each time. The text is renewed before
    // the signal, so a handler finds value and text up to date.
    const bool changed = value != value_;
    value_ = value;
    showValue();
    if (changed) emit Change();
}

QString NumberField::DisplayText() const { return vb::Format(vb::Variant(value_), pattern_); }

QString NumberField::EditText() const
{
    QString plain = pattern_;
    plain.remove(u',');
    return vb::Format(vb::Variant(value_), plain);
}

bool NumberField::AcceptsTyped(const QString& text) const
{
    QString t = text;
    t.remove(u',');
    int i = 0;
    if (i < t.size() && t[i] == u'-') {
        if (min_ >= 0) return false;
        ++i;
    }
    int whole = 0, decimals = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (point || digits_.decimals == 0) return false;
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            (point ? decimals : whole)++;
        } else {
            return false;
        }
    }
    // A pattern such as ".00" still lets one whole digit in. With "##0" and -999 to 999, "-12"
    // passes and "1000" has a digit too many.
    if (whole > std::max(digits_.wholeDigits, 1) || decimals > digits_.decimals) return false;
    const double v = typedValue(t);
    return v >= min_ && v <= max_;
}

void NumberField::SetBackColor(std::uint32_t bgr)
{
    backColor_ = bgr;
    applyColors();
}

void NumberField::SetForeColor(std::uint32_t bgr)
{
    foreColor_ = bgr;
    applyColors();
}

void NumberField::applyColors()
{
    QPalette p = palette();
    p.setColor(QPalette::Base, fromBgr(backColor_));
    p.setColor(QPalette::Text, fromBgr(foreColor_));
    setPalette(p);
}

void NumberField::showValue()
{
    const QString text = editing_ ? EditText() : DisplayText();
    // setText would move the cursor and drop the selection and undo history, so equal text is left
    // alone.
    if (QLineEdit::text() != text) setText(text);
}

void NumberField::onEdited(const QString& text)
{
    const double v = typedValue(text);
    // "5" becoming "5." is still 5 and raises nothing.
    if (v == value_) return;
    value_ = v;
    emit Change();
}

void NumberField::focusInEvent(QFocusEvent* e)
{
    editing_ = true;
    showValue();
    QLineEdit::focusInEvent(e);
    // The whole value is selected, so typing replaces it (after a mouse press has
    // placed the cursor).
    if (windowActivation(*e)) return;
    // The focus may have moved on by the time this runs, hence the check; with the field as
    // context, it does not run once the field is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAll();
    });
    emit GotFocus();
}

void NumberField::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (windowActivation(*e)) return;
    // Cleared before showValue, which then writes the display pattern; LostFocus comes last, so
    // its handler sees that text.
    editing_ = false;
    showValue();
    emit LostFocus();
}

void NumberField::keyPressEvent(QKeyEvent* e)
{
    int code = WindowKeyCode(*e);
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (e->modifiers() & Qt::ControlModifier) shift |= 2;
    if (e->modifiers() & Qt::AltModifier) shift |= 4;
    emit KeyDown(code, shift);
    if (code == 0) {
        e->accept();
        return;
    }
    // Enter is accepted here and does not reach QLineEdit, so there is no returnPressed and the
    // key does not travel on to a dialog's default button.
    if (code == kKeyEnter) {
        int ascii = kKeyEnter;
        emit KeyPress(ascii);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// The QWidget version ignores the event, so the wheel can scroll what surrounds the field and
// leaves the value alone.
void NumberField::wheelEvent(QWheelEvent* e) { QWidget::wheelEvent(e); }

}  // namespace controls
