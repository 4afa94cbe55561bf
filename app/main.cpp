#include "platform/outside_headers.h"

#include "common/app_folder.h"
#include "common/fatal_error_guard.h"
#include "common/runtime_state.h"
#include "common/single_program.h"
#include "common/work_records.h"
#include "kelst_build_paths.h"
#include "map/web_maps.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/language.h"
#include "platform/ui/message.h"
#include "platform/ui/screen_colormap.h"
#include "program_windows.h"
#include "shell/kelst_startup.h"

#include <QApplication>

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own library frees some objects with a size that differs from the
// one they were made with, which the address sanitizer's check aborts on when the map
// window closes; that check is off for the program (the rest stays on).
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

int main(int argc, char** argv)
{
    // The map window's web engine runs its page without the engine's own sandbox,
    // which needs privileges a desktop program does not have in every setting.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The OpenGL context the web engine shares is made when the first map opens
    // (map/web_page_loader.cpp), not here: a start that opens no map loads no graphics driver.
    ui::PreferJapaneseLocale();
    // A failure no command caught shows in the fatal-error box; the program goes on.
    ui::GuardedApplication application(argc, argv);
    ui::UseTheScreenColormap(application);
    ZkGlobal::ShowFatalErrorsFromTheEventLoop();
    ui::UseJapanese();
    ui::setApplicationTitle(QStringLiteral("カルネアン"));
    QApplication::setApplicationName(QStringLiteral("kelst"));
    QApplication::setApplicationVersion(QStringLiteral("2025.11.1"));
    // The frame ends the program itself, after its exit question.
    QApplication::setQuitOnLastWindowClosed(false);

    // One program per application folder, before anything of the folder is touched:
    // a second start would take the first one's running work for work cut off.
    app::ProgramLock lock(app::Folder());
    if (!app::MayStart(lock)) return 1;
    // Every temporary file made from here on is written down first: the next start
    // removes what a cut left of them, and nothing that only looks like one.
    kelst::work::RecordTemporaries(true);

    app::SeedFromResources();
    // The master databases the build made from the shipped rows.
    app::SeedFromResources(QStringLiteral(KELST_GENERATED_RESOURCE_DIR));
    kelst::ResetState();
    app::RegisterProgramWindows();
    // A login page with its password, left by a run that ended within its minute.
    MduZkValos::RemoveStaleLoginPages();
    kelst::Main();
    return QApplication::exec();
}
