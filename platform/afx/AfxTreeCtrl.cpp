/*
 * Wraps tree view messages in typed calls. The item accessors each fill a zeroed TVITEM, whose
 * mask names the fields that count, and send it through GetItem or SetItem. The insert overloads
 * funnel into the one that takes a TVINSERTSTRUCT. The tree itself stays in the control, and
 * nothing is cached here.
 */
#include "AfxTreeCtrl.h"

#include <cstring>
#include <string>

// ---- CTreeCtrl ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(0, WC_TREEVIEW, "", style | WS_CHILD, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(insert)));
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after)
{
    // The mask names the text alone, so the zeros for images, state and data are not applied.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM data, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCT is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = mask;
    is.item.pszText = const_cast<LPSTR>(text);
    is.item.iImage = image;
    is.item.iSelectedImage = selectedImage;
    is.item.state = state;
    is.item.stateMask = stateMask;
    is.item.lParam = data;
    return InsertItem(&is);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // Doubles the buffer until the text fits.
    for (int size = 256;; size *= 2) {
        std::string buffer(static_cast<size_t>(size), '\0');
        TVITEM info{};
        info.mask = TVIF_TEXT;
        info.hItem = item;
        info.pszText = buffer.data();
        info.cchTextMax = size;
        if (!GetItem(&info)) return CString();
        // A text that fills the buffer may have been cut, so it is read again with more room: at
        // size 256, 254 characters are accepted, while 255 lead to another try with 512.
        if (std::strlen(buffer.c_str()) < static_cast<size_t>(size - 1)) return CString(buffer.c_str());
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text)
{
    TVITEM info{};
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = const_cast<LPSTR>(text);
    return SetItem(&info);
}

// Returns 0 on failure too, which can't be told from a stored 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEM info{};
    info.mask = TVIF_PARAM;
    info.hItem = item;
    return GetItem(&info) ? static_cast<DWORD_PTR>(info.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    TVITEM info{};
    info.mask = TVIF_PARAM;
    info.hItem = item;
    info.lParam = static_cast<LPARAM>(data);
    return SetItem(&info);
}

// Only the bits set in mask change; the item's other state bits stay as they are.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEM info{};
    info.mask = TVIF_STATE;
    info.hItem = item;
    info.state = state;
    info.stateMask = mask;
    return SetItem(&info);
}
