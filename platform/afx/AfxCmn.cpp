#include "AfxCmn.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    InitCommonControls();
    return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0, SafeHwnd(parent), nullptr);
}

TOOLINFO CToolTipCtrl::ToolInfo(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR toolId)
{
    TOOLINFO ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = SafeHwnd(wnd);
    ti.lpszText = const_cast<LPSTR>(text);
    if (!rect && toolId == 0) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(SafeHwnd(wnd));
    } else {
        ti.uId = toolId;
        if (rect) ti.rect = *rect;
    }
    return ti;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR toolId)
{
    TOOLINFO ti = ToolInfo(wnd, text, rect, toolId);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddWindowTool(CWnd* owner, CWnd* tool, LPCSTR text)
{
    TOOLINFO ti = ToolInfo(tool, text, nullptr, 0);
    ti.hwnd = SafeHwnd(owner);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti = ToolInfo(wnd, nullptr, nullptr, toolId);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti = ToolInfo(wnd, text, nullptr, toolId);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}
