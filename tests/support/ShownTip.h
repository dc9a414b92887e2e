#pragma once
// The text a dialog's tool tips show over one of its controls (CP932): a mouse
// move over the control relayed to the tips, then the tip popped up. Header
// only: used by test programs that link the system's code.

#include "platform/afx/Afx.h"

#include <string>

inline std::string ShownTip(CToolTipCtrl& tips, HWND control)
{
    MSG move{};
    move.hwnd = control;
    move.message = WM_MOUSEMOVE;
    move.lParam = MAKELPARAM(3, 3);
    CRect r;
    ::GetWindowRect(control, &r);
    ::SetCursorPos(r.left + 3, r.top + 3);
    tips.RelayEvent(&move);
    tips.Popup();
    CString text;
    tips.GetWindowText(text);
    return text.GetString();
}
