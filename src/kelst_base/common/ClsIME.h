#pragma once
// The input-method switch of a grid window: bound to the grid when the window
// loads, switched off for number grids and on for text grids when the grid takes
// the focus, and released exactly once, explicitly or when the object goes.

#include "platform/ui/input_method.h"

#include <QPointer>
#include <QWidget>

class ClsIME {
public:
    ClsIME() = default;
    ~ClsIME();
    ClsIME(const ClsIME&) = delete;
    ClsIME& operator=(const ClsIME&) = delete;

    // Binds the object to hwnd and takes its input context; binds again after a
    // release. True.
    bool SetContext(QWidget* hwnd);
    // Releases the context once; later calls do nothing. True.
    bool ReleaseContext();
    // Opens (true) or closes (false) the input method of the bound window; false,
    // touching nothing, once the context is released.
    bool SetIMEMode(bool bStatus);

private:
    bool release();

    QPointer<QWidget> m_hIMC;
    QPointer<QWidget> m_hWnd;
    bool m_bReleased = false;
};
