#include "shell/work_windows.h"

#include "shell/MDI.h"
#include "exchange/kl_fd_2027.h"
#include "masters/SET_001.h"
#include "masters/kl_code1.h"
#include "masters/kl_mst1.h"
#include "shell/kl_01.h"
#include "shell/kl_file.h"
#include "maintenance/KAN_BAKREST.h"
#include "maintenance/KAN_COPY.h"
#include "maintenance/KL_DEL.h"
#include "maintenance/frmDlgFileRemake.h"

#include "platform/vb/conversion.h"

#include <QWidget>

#include <map>

namespace kelst {

namespace {

std::map<QString, WindowOpener>& registry()
{
    static std::map<QString, WindowOpener> windows;
    return windows;
}

}  // namespace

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
    RegisterWorkWindow(QStringLiteral("SET_001"), [](const std::vector<vb::Variant>&) {
        SET_001 dialog;
        dialog.Disp();
    });
    RegisterWorkWindow(QStringLiteral("kl_mst1"), [](const std::vector<vb::Variant>& args) {
        kl_mst1 window;
        window.Disp(args.empty() ? 1 : vb::CInt(args[0]));
    });
    RegisterWorkWindow(QStringLiteral("kl_code1"), [](const std::vector<vb::Variant>&) {
        auto* window = new kl_code1;
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The list, still loaded beneath, only comes forward again.
        window->Closed = [] {
            if (kl_file* list = kl_file::Loaded()) HostWindow(list);
        };
        window->Disp();
    });
    // Data-file maintenance: modal windows over the list or the main menu.
    RegisterWorkWindow(QStringLiteral("KAN_BAKREST"), [](const std::vector<vb::Variant>& args) {
        KAN_BAKREST window(kl_file::Loaded());
        window.Disp(args.size() > 0 ? vb::CStr(args[0]) : QString(), args.size() > 1 ? vb::CStr(args[1]) : QString());
    });
    RegisterWorkWindow(QStringLiteral("KAN_COPY"), [](const std::vector<vb::Variant>& args) {
        KAN_COPY window(kl_file::Loaded());
        window.Disp(args.size() > 0 ? vb::CStr(args[0]) : QString(), args.size() > 1 ? vb::CLng(args[1]) : 0,
                    args.size() > 2 ? vb::CLng(args[2]) : 0);
    });
    RegisterWorkWindow(QStringLiteral("frmDlgFileRemake"), [](const std::vector<vb::Variant>&) {
        frmDlgFileRemake window(kl_file::Loaded());
        window.Disp();
    });
    RegisterWorkWindow(QStringLiteral("KL_DEL"), [](const std::vector<vb::Variant>& args) {
        KL_DEL window;
        window.Disp(args.empty() ? std::int16_t(-1) : vb::CInt(args[0]));
    });
    RegisterWorkWindow(QStringLiteral("kl_fd_2027"), [](const std::vector<vb::Variant>&) { kl_fd_2027::Open(); });
    MDI::SetFileListOpener([](MDI&, int dataFileNumber) { kl_file::ShowList(dataFileNumber); });
}

}  // namespace kelst
