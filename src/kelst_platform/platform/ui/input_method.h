#pragma once
// Input-method control for grids. A desktop input method cannot be switched on or
// off by a program here; what a window can do is tell it what the widget expects.
// Closing the input method of a widget gives it Latin and digit input hints and
// commits any composition in progress; opening it takes back those hints and
// otherwise leaves the input method as the user set it. Every call is recorded
// for the tests.

#include <QPointer>
#include <QWidget>

#include <vector>

namespace ui {

// The input context of a widget: the widget itself; null for none.
using InputContext = QWidget*;

InputContext GetInputContext(QWidget* widget);
void SetInputMethodOpen(InputContext context, bool open);
void ReleaseInputContext(QWidget* widget, InputContext context);

namespace script {
struct InputMethodCall {
    enum class Kind { Get, Open, Close, Release } kind;
    QPointer<QWidget> widget;
};
const std::vector<InputMethodCall>& inputMethodCalls();
void resetInputMethodLog();
}  // namespace script

}  // namespace ui
