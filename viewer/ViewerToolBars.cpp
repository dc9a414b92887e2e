// The viewer's bar kinds; see ViewerToolBars.h.
#include "viewer/ViewerToolBars.h"

#include "ui/AlphaMessage.h"
#include "ui/KEZDialogBar.h"

// Reaches only buttons already in m_Buttons, so buttons added later need another call. Null
// entries are skipped, and without a window the colours are stored but no repaint is requested.
void MakeHighlightBar(CKEZDialogBar& bar)
{
    for (INT_PTR i = 0; i < bar.m_Buttons.GetSize(); ++i)
        if (CColorMenuButton* button = bar.m_Buttons[i].pButton) button->m_CheckedFaceColor = VIEWER_BAR_HIGHLIGHT;
    if (bar.m_hWnd) bar.Invalidate();
}

bool IsLeftReleaseOverBar(const MSG& msg, const CKEZDialogBar& bar)
{
    if (msg.message != WM_LBUTTONUP || !bar.m_hWnd || !msg.hwnd) return false;
    // A button is a child window with its own handle.
    return msg.hwnd == bar.m_hWnd || ::IsChild(bar.m_hWnd, msg.hwnd);
}

void HandleMouseBarRelease(const MSG& msg, const CKEZDialogBar& mouseBar)
{
    if (IsLeftReleaseOverBar(msg, mouseBar)) HideAlphaMessage();
}
