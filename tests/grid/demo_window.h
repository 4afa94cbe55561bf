#pragma once
// A window with one grid that holds every cell type, filled through the wrapper as a
// list window fills its grid. Used by the tests and for the screenshot.

#include "grid/ClaSpread.h"

#include <QWidget>

class DemoWindow : public QWidget {
public:
    explicit DemoWindow(QWidget* parent = nullptr);
    grid::SpreadGrid* vaSpread1;
    ClaSpread cla;
};
