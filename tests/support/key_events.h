#pragma once
// Input as the user gives it: a key typed (press and release), a click of the
// left button (press and release) at a point of a widget, by default its centre.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace testsupport {

inline void sendKeyTo(QWidget* to, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

inline void key(QWidget* w, int k, const QString& text = QString()) { sendKeyTo(w, k, text); }

// Digits typed one key at a time, as the user types a code.
inline void typeDigits(QWidget* w, const QString& digits)
{
    for (QChar d : digits) key(w, Qt::Key_0 + d.digitValue(), QString(d));
}

inline void click(QWidget* w, QPoint at = QPoint())
{
    if (at.isNull()) at = w->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// A click into a control that takes the focus on a click: the focus goes there first,
// with the reason a click gives, as it does for the windowing system's click (Qt moves
// the focus only for a click the system sends, never for one a test sends), then the
// press and release.
inline void clickInto(QWidget* w, QPoint at = QPoint())
{
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) w->setFocus(Qt::MouseFocusReason);
    click(w, at);
}

// The mouse wheel turned over the centre of a widget by notches (up positive).
inline void wheel(QWidget* w, int notches)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

}  // namespace testsupport
