/*
 * Keeps the table of windows that open by name and the pointer to the main frame that hosts them.
 * Opening looks up the name, compares the argument types and then runs the stored opener, which as
 * a rule ends in HostWindow or ShowOnItsOwn. Both functions consult the frame pointer, so
 * SetMainFrame decides whether a window is hosted or stands alone.
 */
#include "platform/outside_headers.h"

#include "kit/work_windows.h"

#include <QWidget>
#include <QtGlobal>

#include <cstdlib>
#include <map>
#include <memory>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace app {

namespace {

// Built on first call, so registrations can come from static initialisers in any order.
std::map<QString, window_registry::Opener>& registry()
{
    static std::map<QString, window_registry::Opener> windows;
    return windows;
}

// Returns a reference so that SetMainFrame can assign through it; the frame is not owned here.
MainFrame*& mainFrame()
{
    static MainFrame* frame = nullptr;
    return frame;
}

}  // namespace

namespace window_registry {

void Register(const QString& name, Opener opener) { registry().insert_or_assign(name, std::move(opener)); }

QString TypeName(const std::type_info& type)
{
#if defined(__GNUG__)
    int status = 0;
    // The demangler allocates with malloc, hence std::free. With this ABI int is named "i" and is
    // logged as "int"; if demangling fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    if (status == 0 && plain) return QString::fromLatin1(plain.get());
#endif
    return QString::fromLatin1(type.name());
}

bool Open(const QString& name, const std::type_info& arguments, const void* values, QString (*signature)())
{
    auto found = registry().find(name);
    if (found == registry().end()) return false;
    // The opener casts the untyped pointer to its own tuple type, so this check must come before
    // the call. The match is exact: a window registered with int refuses a short. The signature is
    // passed as a function so that its text is built only for the log.
    if (found->second.arguments != std::type_index(arguments)) {
        qCritical("Window %s opens with (%s), not with (%s)", qUtf8Printable(name),
                  qUtf8Printable(found->second.signature), qUtf8Printable(signature()));
        return false;
    }
    // A copy: the window may replace registrations while it runs.
    const std::function<void(const void*)> open = found->second.open;
    open(values);
    return true;
}

}  // namespace window_registry

void UnregisterWorkWindow(const QString& name) { registry().erase(name); }

void SetMainFrame(MainFrame* frame) { mainFrame() = frame; }

bool IsWorkWindowAvailable(const QString& name) { return registry().count(name) != 0; }

QStringList RegisteredWorkWindows()
{
    QStringList names;
    // The map is ordered by key, which gives the sorted order.
    for (const auto& [name, opener] : registry()) names.append(name);
    return names;
}

QString WorkWindowSignature(const QString& name)
{
    auto found = registry().find(name);
    return found == registry().end() ? QString() : found->second.signature;
}

bool OpenWorkWindowWithDefaults(const QString& name)
{
    auto found = registry().find(name);
    // The opener is empty when a parameter type has no default constructor.
    if (found == registry().end() || !found->second.openWithDefaults) return false;
    // A copy: the window may replace registrations while it runs.
    const std::function<void()> open = found->second.openWithDefaults;
    open();
    return true;
}

void HostWindow(QWidget* window)
{
    if (!window) return;
    // The window deletes itself on closing, so it must come from new and callers must not keep its
    // pointer beyond that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (MainFrame* frame = mainFrame()) frame->Host(window);
    else window->show();
    window->raise();
}

void ShowOnItsOwn(QWidget* window)
{
    if (!window) return;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Gone again: the frame, with the window in front of it, comes forward.
    QObject::connect(window, &QObject::destroyed, [] {
        // Looked up when the window goes, not when it was shown, because the frame may have been
        // withdrawn in between; an ending frame is left where it is.
        MainFrame* frame = mainFrame();
        if (!frame || frame->Ended()) return;
        frame->BringForward();
    });
    window->show();
    window->raise();
    window->activateWindow();
}

// Without a frame the program does not count as ending.
bool ProgramEnding() { return mainFrame() && mainFrame()->Ended(); }

}  // namespace app
