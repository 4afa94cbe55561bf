// Runs the tests of one folder inside a QApplication on the offscreen platform,
// with message boxes answered by script.

#include "platform/ui/guarded_application.h"
#include "platform/ui/message.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tests never read or write the home of whoever runs them: the per-user folders
    // (settings, data with its trash, caches) lie in a folder of this run's own.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    // As in the program: a failure that reaches the event loop is shown, not fatal.
    ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelst"));
    ui::script::enable(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
