// A start of the program measured as a whole process: what main does (resources
// seeded, windows registered, the start-up run and its frame shown), up to the frame's
// first paint, then the process ends. Prints the CPU time and the peak memory the
// process reached by then; run it under /usr/bin/time -v for the operating system's
// own count. The application folder is $KELST_APP_FOLDER (a temporary one when unset;
// start twice on the same folder to leave the first start's seeding out). Linked as
// the program is; its reference is bare_first_window, a bare Qt window measured the
// same way.

#include "kelst_build_paths.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "platform/ui/language.h"
#include "platform/ui/message.h"
#include "program_windows.h"
#include "shell/MDI.h"
#include "shell/kelst_startup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// Ends the event loop once a main window has been painted.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && qobject_cast<MDI*>(watched)) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                struct rusage u {};
                getrusage(RUSAGE_SELF, &u);
                const double cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                                   double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
                std::printf("first window painted: cpu %.3f s, peak memory %.1f MB\n", cpu,
                            double(u.ru_maxrss) / 1024.0);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::unique_ptr<QTemporaryDir> temporary;
    if (qEnvironmentVariableIsEmpty("KELST_APP_FOLDER")) {
        temporary = std::make_unique<QTemporaryDir>();
        qputenv("KELST_APP_FOLDER", temporary->path().toLocal8Bit());
    }
    ui::PreferJapaneseLocale();
    QApplication application(argc, argv);
    ui::UseJapanese();
    QApplication::setApplicationName(QStringLiteral("kelst"));
    QApplication::setQuitOnLastWindowClosed(false);
    FirstPaint watch;
    application.installEventFilter(&watch);

    app::SeedFromResources();
    app::SeedFromResources(QStringLiteral(KELST_GENERATED_RESOURCE_DIR));
    kelst::ResetState();
    app::RegisterProgramWindows();
    kelst::Main();
    return QApplication::exec();
}
