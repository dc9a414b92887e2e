/*
 * Adds a tab by message, passing only its text; the reply is returned as it comes.
 */
#include "platform/afx/AfxTab.h"

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

LONG CTabCtrl::InsertItem(int item, LPCSTR text)
{
    TCITEM info{};
    info.mask = TCIF_TEXT;
    info.pszText = const_cast<LPSTR>(text);
    return static_cast<LONG>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}
