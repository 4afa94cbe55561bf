/*
 * Shows a window modally in one of three ways: run by a queued driver in the scripted mode,
 * through QDialog's own exec, or, for a plain widget, in a local event loop that its hide event
 * ends. Drivers must be queued before the call that shows their dialog, and each scripted call
 * takes at most one from the front.
 */
#include "platform/outside_headers.h"

#include "platform/ui/modal.h"

#include "platform/ui/message.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <deque>

namespace ui {

namespace {
struct ModalScript {
    std::deque<std::function<void(QWidget&)>> drivers;
    int shown = 0;
};
ModalScript& modalState()
{
    static ModalScript s;
    return s;
}
}  // namespace

namespace modal {
void drive(std::function<void(QWidget&)> driver) { modalState().drivers.push_back(std::move(driver)); }
void reset()
{
    modalState().drivers.clear();
    modalState().shown = 0;
}
int shownCount() { return modalState().shown; }
}  // namespace modal

void ShowModal(QWidget* dialog)
{
    if (!dialog) return;
    if (script::enabled()) {
        ModalScript& s = modalState();
        ++s.shown;
        // Processing events or running the driver may delete the dialog; the guard then reads null
        // and the dialog is not touched again.
        QPointer<QWidget> guard(dialog);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        QCoreApplication::processEvents();
        if (!s.drivers.empty()) {
            // Leaves the queue before it runs: with A and B queued, a dialog that A opens gets B,
            // not A again.
            auto driver = std::move(s.drivers.front());
            s.drivers.pop_front();
            if (guard) driver(*guard);
        }
        if (guard && guard->isVisible()) guard->close();
        return;
    }
    if (auto* d = qobject_cast<QDialog*>(dialog)) {
        d->exec();
        return;
    }
    // A plain window: wait until it is hidden.
    QEventLoop loop;
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    struct Watcher : QObject {
        QEventLoop* loop;
        explicit Watcher(QEventLoop* l) : loop(l) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide) loop->quit();
            return false;
        }
    } watcher(&loop);
    dialog->installEventFilter(&watcher);
    loop.exec();
    dialog->removeEventFilter(&watcher);
}

}  // namespace ui
