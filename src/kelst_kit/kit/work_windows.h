#pragma once
// The windows that menus, tool bars and lists open by name ("kl_01", "kl_02" …).
//
// A window joins with one line in the program's window list (app/program_windows.cpp,
// which no window includes):
//
//     app::RegisterWorkWindow(QStringLiteral("kl_mst1"), &kl_mst1::Open);
//
// Its static Open takes typed arguments (explicit parameters, or one small struct) and
// owns the window's lifetime: hosted in the main frame (HostWindow), modal
// (ui::ShowModal), or on its own, deleted when it closes (ShowOnItsOwn). A caller opens
// it by name with exactly the argument types Open takes:
//
//     app::OpenWorkWindow(QStringLiteral("kl_mst1"), 1);
//
// A registration keeps the parameter types of its Open; an open with other types is a
// fault of the caller: nothing opens, the log names the window and OpenWorkWindow
// returns false. A name nobody registered is a window that is not part of this program
// yet: the command that would open it is offered disabled (IsWorkWindowAvailable).
//
// This header includes no window.

#include <QString>
#include <QStringList>

#include <functional>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

class QWidget;

namespace app {

namespace window_registry {

// An Open with its arguments' types erased: called with a pointer to a tuple of the
// decayed parameter types.
struct Opener {
    std::type_index arguments;
    QString signature;  // the parameter types as the log names them
    std::function<void(const void* arguments)> open;
    // Open with every argument made by its type's default (0, "", an empty struct);
    // empty when a parameter type has none.
    std::function<void()> openWithDefaults;
};

void Register(const QString& name, Opener opener);
// False when the name is not registered or takes other arguments (the log then names
// both lists of types).
bool Open(const QString& name, const std::type_info& arguments, const void* values, QString (*signature)());

// A type's name as the log shows it.
QString TypeName(const std::type_info& type);

template <class... P>
QString Signature()
{
    QString text;
    ((text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + TypeName(typeid(P))), ...);
    return text;
}

template <class R, class... P>
void RegisterTyped(const QString& name, std::function<R(P...)> open)
{
    using Arguments = std::tuple<std::decay_t<P>...>;
    auto call = [open = std::move(open)](const void* values) {
        std::apply([&open](const auto&... a) { open(a...); }, *static_cast<const Arguments*>(values));
    };
    std::function<void()> withDefaults;
    if constexpr (std::is_default_constructible_v<Arguments>)
        withDefaults = [call] {
            const Arguments values{};
            call(&values);
        };
    Register(name, Opener{typeid(Arguments), Signature<std::decay_t<P>...>(), call, std::move(withDefaults)});
}

}  // namespace window_registry

// Registers how the named window opens: a function (as a rule the window's static
// Open) or a lambda with fixed parameter types; what it returns is not used. A second
// registration of a name replaces the first.
template <class OpenFunction>
void RegisterWorkWindow(const QString& name, OpenFunction open)
{
    window_registry::RegisterTyped(name, std::function(std::move(open)));
}

// Forgets a registration (tests).
void UnregisterWorkWindow(const QString& name);

bool IsWorkWindowAvailable(const QString& name);

// The names registered, in sorted order (the tests that open every window).
QStringList RegisteredWorkWindows();

// The parameter types of the named window's Open as the log names them; "" when the
// name is not registered.
QString WorkWindowSignature(const QString& name);

// Opens the named window with every argument made by its type's default: 0 for a
// number, "" for a text, a default struct (the tests that open every window). False
// when the name is not registered or a parameter type has no default.
bool OpenWorkWindowWithDefaults(const QString& name);

// Opens the named window with the arguments; false when no window of that name is
// registered or its Open takes other argument types. Texts are passed as QString.
template <class... Args>
bool OpenWorkWindow(const QString& name, Args&&... args)
{
    static_assert((!std::is_pointer_v<std::decay_t<Args>> && ...),
                  "pass texts as QString and objects by value: a pointer never matches an Open");
    using Arguments = std::tuple<std::decay_t<Args>...>;
    const Arguments values(std::forward<Args>(args)...);
    return window_registry::Open(name, typeid(Arguments), &values, &window_registry::Signature<std::decay_t<Args>...>);
}

// The main frame as the kit sees it. The frame hands itself over while it lives
// (SetMainFrame), so the kit reaches it without including it.
class MainFrame {
public:
    // Puts a window into the frame in front of the others.
    virtual void Host(QWidget* window) = 0;
    // Whether the frame was closed and the program is ending.
    virtual bool Ended() const = 0;
    // Brings the frame to the front.
    virtual void BringForward() = 0;

protected:
    ~MainFrame() = default;
};

// The frame of the running program; nullptr when it goes (no frame: hosted windows
// are shown on their own).
void SetMainFrame(MainFrame* frame);

// The lifetimes an Open gives its window.
//
// Hosted: the window goes into the main frame in front of the others (shown on its
// own when no frame is open) and is deleted when it closes; the window below comes
// to the front again.
void HostWindow(QWidget* window);
// On its own: a top-level window beside the frame, shown and raised, deleted when it
// closes; the frame comes forward again then.
void ShowOnItsOwn(QWidget* window);
// Modal windows are shown with ui::ShowModal (platform/ui/modal.h) on a window that
// lives on Open's stack.

// True while the main frame unloads its windows at the end of the program: a
// closing window then brings no other window up.
bool ProgramEnding();

}  // namespace app
