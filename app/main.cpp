#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "shell/kelst_startup.h"
#include "shell/program_windows.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelst"));
    QApplication::setApplicationVersion(QStringLiteral("2025.11.1"));
    // The frame ends the program itself, after its exit question.
    QApplication::setQuitOnLastWindowClosed(false);

    app::SeedFromResources();
    // The master databases the build made from the shipped rows.
    app::SeedFromResources(QStringLiteral(KELST_GENERATED_RESOURCE_DIR));
    kelst::ResetState();
    app::RegisterProgramWindows();
    kelst::Main();
    return QApplication::exec();
}
