/*
 * Keeps one process-wide map from window name to opener and fills it with the program's own
 * windows. OpenWorkWindow looks a name up and runs its opener, which creates the window and passes
 * on the arguments it uses. HostWindow then places a window in the main frame, or shows it alone
 * when no frame exists. InstallShellWindows has to run before the names it registers can be
 * opened.
 */
#include "shell/work_windows.h"

#include "shell/MDI.h"
#include "exchange/kl_fd_2027.h"
#include "masters/SET_001.h"
#include "masters/kl_code1.h"
#include "masters/kl_mst1.h"
#include "shell/kl_01.h"
#include "shell/kl_file.h"
#include "sites/kl_02.h"

#include "platform/vb/conversion.h"

#include <QWidget>

#include <map>

namespace kelst {

namespace {

std::map<QString, WindowOpener>& registry()
{
    // Built on the first call, so a module may register a window at any time, even during static
    // initialisation.
    static std::map<QString, WindowOpener> windows;
    return windows;
}

}  // namespace

// A second registration under the same name replaces the first.
void RegisterWorkWindow(const QString& name, WindowOpener open) { registry()[name] = std::move(open); }

void UnregisterWorkWindow(const QString& name) { registry().erase(name); }

bool IsWorkWindowAvailable(const QString& name) { return registry().count(name) != 0; }

bool OpenWorkWindow(const QString& name, const std::vector<vb::Variant>& args)
{
    auto found = registry().find(name);
    if (found == registry().end()) return false;
    // A copy: the opener may replace registrations while it runs.
    const WindowOpener open = found->second;
    open(args);
    return true;
}

void HostWindow(QWidget* window)
{
    if (!window) return;
    if (MDI* frame = MDI::instance())
        frame->Host(window);
    else
        window->show();
    window->raise();
}

bool ProgramEnding() { return MDI::instance() && MDI::instance()->Ended(); }

void InstallShellWindows()
{
    RegisterWorkWindow(QStringLiteral("kl_01"), [](const std::vector<vb::Variant>&) {
        auto* window = new kl_01;
        HostWindow(window);
        window->Disp();
    });
    RegisterWorkWindow(QStringLiteral("kl_02"), [](const std::vector<vb::Variant>&) {
        auto* window = new kl_02;
        HostWindow(window);
        window->Disp();
    });
    RegisterWorkWindow(QStringLiteral("SET_001"), [](const std::vector<vb::Variant>&) {
        SET_001 dialog;
        dialog.Disp();
    });
    // Without arguments Disp gets 1. The window is a local object and is destroyed as soon as Disp
    // returns.
    RegisterWorkWindow(QStringLiteral("kl_mst1"), [](const std::vector<vb::Variant>& args) {
        kl_mst1 window;
        window.Disp(args.empty() ? 1 : vb::CInt(args[0]));
    });
    RegisterWorkWindow(QStringLiteral("kl_code1"), [](const std::vector<vb::Variant>&) {
        auto* window = new kl_code1;
        // Nobody keeps the pointer, so the window has to delete itself when it closes.
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The list, still loaded beneath, only comes forward again.
        window->Closed = [] {
            if (kl_file* list = kl_file::Loaded()) HostWindow(list);
        };
        window->Disp();
    });
    RegisterWorkWindow(QStringLiteral("kl_fd_2027"), [](const std::vector<vb::Variant>&) { kl_fd_2027::Open(); });
    MDI::SetFileListOpener([](MDI&, int dataFileNumber) { kl_file::ShowList(dataFileNumber); });
}

}  // namespace kelst
