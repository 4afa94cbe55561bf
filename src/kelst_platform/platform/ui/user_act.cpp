#include "platform/outside_headers.h"

#include "platform/ui/user_act.h"

#include <QEvent>
#include <QThread>

#include <vector>

namespace ui {

namespace {

// The acts going on, the innermost last, each with the depth of the event loop it
// began in: an event of a deeper loop is the user acting in a box the act showed.
struct Act {
    quint64 number;
    int loopLevel;
};

std::vector<Act>& acts()
{
    static std::vector<Act> going;
    return going;
}

quint64& lastNumber()
{
    static quint64 last = 0;
    return last;
}

int loopLevel()
{
    QThread* thread = QThread::currentThread();
    return thread ? thread->loopLevel() : 0;
}

}  // namespace

quint64 CurrentAct() { return acts().empty() ? 0 : acts().back().number; }

bool ActGoingOn(quint64 act)
{
    for (const Act& a : acts())
        if (a.number == act) return true;
    return false;
}

bool IsUserEvent(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::Close: return true;
    default: return false;
    }
}

UserActScope::UserActScope(const QEvent& event)
{
    if (!IsUserEvent(event)) return;
    const int level = loopLevel();
    if (!acts().empty() && acts().back().loopLevel >= level) return;
    acts().push_back({++lastNumber(), level});
    began_ = true;
}

UserActScope::UserActScope()
{
    acts().push_back({++lastNumber(), loopLevel()});
    began_ = true;
}

UserActScope::~UserActScope()
{
    if (began_) acts().pop_back();
}

}  // namespace ui
