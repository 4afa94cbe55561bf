/*
 * Closes and opens the input method for a widget by changing its input hints, and logs each call.
 * Closing stores the original hints in a dynamic property of the widget; opening restores them and
 * clears the property, so its presence marks the closed state.
 */
#include "platform/outside_headers.h"

#include "platform/ui/input_method.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QVariant>

namespace ui {

namespace {

constexpr const char* kSavedHints = "kelstSavedInputHints";

std::vector<script::InputMethodCall>& log()
{
    static std::vector<script::InputMethodCall> calls;
    return calls;
}

void record(script::InputMethodCall::Kind kind, QWidget* w) { log().push_back({kind, QPointer<QWidget>(w)}); }

void refresh(QWidget* w)
{
    if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImHints);
}

}  // namespace

InputContext GetInputContext(QWidget* widget)
{
    record(script::InputMethodCall::Kind::Get, widget);
    return widget;
}

void SetInputMethodOpen(InputContext w, bool open)
{
    // Recorded before the null test, so a call without a widget is logged too.
    record(open ? script::InputMethodCall::Kind::Open : script::InputMethodCall::Kind::Close, w);
    if (!w) return;
    const QVariant saved = w->property(kSavedHints);
    if (open) {
        if (saved.isValid()) {
            w->setInputMethodHints(Qt::InputMethodHints(saved.toInt()));
            w->setProperty(kSavedHints, QVariant());
            refresh(w);
        }
        return;
    }
    // Saved only on the first close: a second one would otherwise store the already changed hints
    // as the originals.
    if (!saved.isValid()) w->setProperty(kSavedHints, static_cast<int>(w->inputMethodHints()));
    if (w->hasFocus()) QGuiApplication::inputMethod()->commit();
    w->setInputMethodHints(w->inputMethodHints() | Qt::ImhPreferLatin | Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    refresh(w);
}

void ReleaseInputContext(QWidget* widget, InputContext) { record(script::InputMethodCall::Kind::Release, widget); }

namespace script {
const std::vector<InputMethodCall>& inputMethodCalls() { return log(); }
void resetInputMethodLog() { log().clear(); }
}  // namespace script

}  // namespace ui
