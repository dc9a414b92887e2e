/*
 * Looks up the global main frame afresh on each call.
 */
#include "tin/TinUi.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "platform/afx/Afx.h"

HWND TinMessageOwner()
{
    // A frame without a live window also gives null.
    return (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) ? g_MainFrame->m_hWnd : nullptr;
}
