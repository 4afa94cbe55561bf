#pragma once
// A key typed into a widget as the user types it: press and release.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace testsupport {

inline void sendKeyTo(QWidget* to, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

}  // namespace testsupport
