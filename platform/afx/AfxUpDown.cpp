/*
 * Passes the buddy calls on as messages and turns the returned handles into CWnd pointers, null
 * for none.
 */
#include "platform/afx/AfxUpDown.h"

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    const LRESULT old = SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(SafeHwnd(buddy)));
    return CWnd::FromHandle(reinterpret_cast<HWND>(old));
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)));
}
