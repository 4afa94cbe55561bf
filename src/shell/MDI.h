#pragma once
// The program's main window: a frame inside which the data-file list, the main
// menu and every work window open as child windows.

#include <QMainWindow>

class QMdiArea;

class MDI : public QMainWindow {
    Q_OBJECT
public:
    explicit MDI(QWidget* parent = nullptr);

    // Shows the frame; bWindowMax opens it maximised.
    void Disp(bool bWindowMax);

    QMdiArea* area() const { return area_; }

private:
    QMdiArea* area_;
};
