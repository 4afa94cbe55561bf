/*
 * Ties an input context to a widget; one flag keeps the destructor from releasing again after an
 * explicit release.
 */
#include "platform/outside_headers.h"

#include "common/ClsIME.h"

ClsIME::~ClsIME() { release(); }

bool ClsIME::SetContext(QWidget* hwnd)
{
    m_bReleased = false;
    m_hWnd = hwnd;
    m_hIMC = ui::GetInputContext(hwnd);
    return true;
}

bool ClsIME::ReleaseContext() { return release(); }

bool ClsIME::SetIMEMode(bool bStatus)
{
    if (m_bReleased) return false;
    ui::SetInputMethodOpen(m_hIMC.data(), bStatus);
    return true;
}

bool ClsIME::release()
{
    if (m_bReleased) return true;
    // Either pointer is null here if its widget has already been destroyed.
    ui::ReleaseInputContext(m_hWnd.data(), m_hIMC.data());
    m_bReleased = true;
    return true;
}
