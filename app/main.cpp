#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "shell/MDI.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelst"));
    QApplication::setApplicationVersion(QStringLiteral("2025.11.1"));

    app::SeedFromResources();
    kelst::ResetState();

    MDI frame;
    frame.Disp(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    return QApplication::exec();
}
