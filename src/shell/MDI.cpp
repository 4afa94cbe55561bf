/*
 * Builds the main frame around a single central MDI area and shows it maximised or at 1024 by 768.
 */
#include "shell/MDI.h"

#include <QCoreApplication>
#include <QMdiArea>

MDI::MDI(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MDI"));
    setWindowTitle(QCoreApplication::applicationName());
    setCentralWidget(area_);
    resize(1024, 768);
}

void MDI::Disp(bool bWindowMax)
{
    if (bWindowMax)
        showMaximized();
    else
        show();
}
