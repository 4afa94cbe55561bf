#include "platform/outside_headers.h"

#include "platform/ui/guarded_application.h"

#include "platform/ui/message.h"
#include "platform/ui/user_act.h"
#include "platform/vb/error.h"

#include <new>
#include <stdexcept>

namespace ui {

namespace {

UncaughtFailureHandler& handler()
{
    static UncaughtFailureHandler h;
    return h;
}

void report(long number, const QString& description)
{
    // A command that failed half way may have left the busy pointer on: the
    // windows are to stay usable.
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    try {
        if (handler()) handler()(number, description);
        else MsgBox(QString::number(number) + QStringLiteral(": ") + description, vbExclamation | vbOKOnly);
    } catch (...) {
        // Nothing more can be told; the loop goes on.
    }
}

}  // namespace

void setUncaughtFailureHandler(UncaughtFailureHandler h) { handler() = std::move(h); }

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // What the user's event sets going is one act: a file that fails in it is told once.
    const UserActScope act(*event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const vb::Error& e) {
        report(e.number(), e.description());
    } catch (const std::bad_alloc&) {
        report(7, QStringLiteral("メモリが不足しています。"));
    } catch (const std::exception& e) {
        report(51, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(51, QStringLiteral("内部エラーです。"));
    }
    return false;
}

}  // namespace ui
