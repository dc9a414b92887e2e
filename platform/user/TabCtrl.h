#pragma once
// The tab control: a row of tabs along its top, each with a text, one of them
// the current one. The control paints itself (the tabs and the frame of the
// page below them); the pages are the parent's controls, shown and hidden by
// the parent. A click on a tab other than the current one asks the parent
// first (TCN_SELCHANGING through WM_NOTIFY, non-zero refuses), makes it
// current and tells the parent (TCN_SELCHANGE). TCM_SETCURSEL changes the
// current tab without telling.

#include "platform/user/WinUser.h"

constexpr const char* WC_TABCONTROL = "SysTabControl32";

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;     // wParam index, lParam TCITEM*; the index or -1
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;     // the previous tab or -1
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;   // wParam index, lParam RECT*

constexpr UINT TCN_FIRST = 0u - 550u;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

constexpr UINT TCIF_TEXT = 0x0001;

struct TCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
