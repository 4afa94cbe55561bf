/*
 * Wraps a single-line or a multi-line Qt editor in a frame and gives both the same text, limit,
 * colours and signals. shown_ holds the last accepted text. A user's edit arrives in onUserEdit,
 * which has FitEdit cut the insertion, puts shortened text back into the editor, updates shown_
 * and raises Change; SetText updates editor and shown_ without the limit. setting_ marks the
 * field's own writes, and eventFilter turns the editor's focus and key events into signals.
 */
#include "platform/outside_headers.h"

#include "platform/controls/text_field.h"

#include "platform/controls/number_field.h"
#include "platform/text/cp932.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace controls {

namespace {

QColor paletteColor(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

// Finds the changed stretch by stripping the common start and end, then refills it as far as the
// limit allows. With limit 5, "abcd" turned into "abXYZcd" has prefix 2, suffix 2 and room 5 - 4 =
// 1, giving "abXcd".
QString FitEdit(const QString& oldText, const QString& newText, int limit,
                const std::function<qsizetype(QStringView)>& length)
{
    // Text the program set may already exceed the limit; an edit that does not lengthen it still
    // passes, so the user can shorten it step by step.
    if (limit <= 0 || length(newText) <= limit || length(newText) <= length(oldText)) return newText;
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    while (prefix < shorter && oldText[prefix] == newText[prefix]) ++prefix;
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps start and end from overlapping: "aa" to "aaa" has prefix
    // 2 and suffix 0.
    while (suffix < shorter - prefix && oldText[oldText.size() - 1 - suffix] == newText[newText.size() - 1 - suffix])
        ++suffix;
    // Never split a surrogate pair at either end of the inserted part.
    if (prefix > 0 && newText[prefix - 1].isHighSurrogate()) --prefix;
    if (suffix > 0 && newText[newText.size() - suffix].isLowSurrogate()) --suffix;
    const QString head = newText.left(prefix);
    const QString tail = newText.right(suffix);
    const QString inserted = newText.mid(prefix, newText.size() - prefix - suffix);
    // Negative when the surroundings alone exceed the limit; the loop then keeps nothing of the
    // insertion.
    const qsizetype room = limit - length(head + tail);
    QString kept;
    for (qsizetype i = 0; i < inserted.size() && room > 0;) {
        const qsizetype step = inserted[i].isHighSurrogate() && i + 1 < inserted.size() ? 2 : 1;
        const QString next = kept + inserted.mid(i, step);
        // With room 3 and two-byte characters, one is kept and a byte stays free.
        if (length(next) > room) break;
        kept = next;
        i += step;
    }
    return head + kept + tail;
}

TextField::TextField(bool multiLine, QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (multiLine) {
        plain_ = new QPlainTextEdit(this);
        plain_->setTabChangesFocus(true);
        plain_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        layout->addWidget(plain_);
        // textChanged also fires for setPlainText, unlike textEdited below for setText, so
        // setting_ has to tell the field's own writes from typing.
        connect(plain_, &QPlainTextEdit::textChanged, this, [this] {
            if (!setting_) onUserEdit();
        });
    } else {
        line_ = new QLineEdit(this);
        layout->addWidget(line_);
        connect(line_, &QLineEdit::textEdited, this, [this] { onUserEdit(); });
    }
    editor()->installEventFilter(this);
    // Focus given to the frame goes to the editor.
    setFocusProxy(editor());
    setFocusPolicy(editor()->focusPolicy());
    applyColors();
}

TextField::~TextField() = default;

QWidget* TextField::editor() const { return line_ ? static_cast<QWidget*>(line_) : plain_; }

QString TextField::Text() const { return shown_; }

void TextField::SetText(const QString& text)
{
    const bool changed = text != shown_;
    setting_ = true;
    if (line_ && line_->text() != text) line_->setText(text);
    if (plain_ && (changed || plain_->toPlainText() != text)) plain_->setPlainText(text);
    setting_ = false;
    // Stored before Change, so a handler that calls Text gets the new text.
    shown_ = text;
    if (changed) emit Change();
}

qsizetype TextField::LengthOf(QStringView text) const { return lengthAsByte_ ? text::byteLength(text) : text.size(); }

void TextField::onUserEdit()
{
    const QString typed = line_ ? line_->text() : plain_->toPlainText();
    const QString fitted = FitEdit(shown_, typed, maxLength_, [this](QStringView t) { return LengthOf(t); });
    if (fitted != typed) {
        // The cursor stays at the end of what was kept of the insertion.
        qsizetype prefix = 0;
        while (prefix < std::min(fitted.size(), typed.size()) && fitted[prefix] == typed[prefix]) ++prefix;
        // Keeps setPlainText from entering onUserEdit again through textChanged.
        setting_ = true;
        if (line_) {
            line_->setText(fitted);
            // Setting the text moved the cursor; for "abXYZcd" cut to "abXcd" it goes to 3, behind
            // the X.
            line_->setCursorPosition(static_cast<int>(prefix));
        } else {
            plain_->setPlainText(fitted);
            QTextCursor c = plain_->textCursor();
            c.setPosition(static_cast<int>(prefix));
            plain_->setTextCursor(c);
        }
        setting_ = false;
    }
    // An insertion that was cut away entirely leaves the old text, and no Change follows.
    if (fitted == shown_) return;
    shown_ = fitted;
    emit Change();
}

void TextField::userType(const QString& text)
{
    if (line_) {
        line_->insert(text);
        // If the edit has been taken over already, the text equals shown_ and this call does
        // nothing more.
        onUserEdit();
    } else {
        // textChanged leads from here to onUserEdit, so no call of its own is needed.
        plain_->insertPlainText(text);
    }
}

void TextField::SetBackColor(std::uint32_t bgr)
{
    backColor_ = bgr;
    applyColors();
}

void TextField::SetForeColor(std::uint32_t bgr)
{
    foreColor_ = bgr;
    applyColors();
}

void TextField::SetReadOnly(bool on)
{
    if (line_) line_->setReadOnly(on);
    if (plain_) plain_->setReadOnly(on);
}

void TextField::applyColors()
{
    QWidget* e = editor();
    QPalette p = e->palette();
    p.setColor(QPalette::Base, paletteColor(backColor_));
    p.setColor(QPalette::Text, paletteColor(foreColor_));
    e->setPalette(p);
}

bool TextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor()) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Focus that comes and goes with the window's activation is no entry
            // into or exit from the field.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            // The filter runs before the editor handles the event, so these handlers act first.
            if (event->type() == QEvent::FocusIn) emit GotFocus();
            else emit LostFocus();
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            int code = WindowKeyCode(*key);
            int shift = 0;
            if (key->modifiers() & Qt::ShiftModifier) shift |= 1;
            if (key->modifiers() & Qt::ControlModifier) shift |= 2;
            if (key->modifiers() & Qt::AltModifier) shift |= 4;
            emit KeyDown(code, shift);
            if (code == 0) return true;
            // Returning true for Enter is what keeps the multi-line editor from breaking the line;
            // keys that leave the switch go on to the editor.
            if (code == kKeyEnter) {
                int ascii = kKeyEnter;
                emit KeyPress(ascii);
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace controls
