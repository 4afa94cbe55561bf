// Runs the tests of one folder inside a QApplication on the offscreen platform,
// with message boxes answered by script.

#include "platform/ui/guarded_application.h"
#include "platform/ui/message.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As in the program: a failure that reaches the event loop is shown, not fatal.
    ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelst"));
    ui::script::enable(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
