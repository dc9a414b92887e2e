#pragma once
// The tree view ("SysTreeView32"): items with a text, a data value and state
// bits, each under a parent (TVI_ROOT for the top level) in sibling order. The
// window system keeps the tree; the peer shows it (expanded items show their
// children) and reports what the user does through the UserInputTree* calls
// below, which the testkit uses too. One item at most is selected (the caret).
//
// Notifications reach the parent as WM_NOTIFY with an NMTREEVIEW:
// TVN_SELCHANGING (non-zero refuses) and TVN_SELCHANGED for every change of
// the caret, with action TVC_BYMOUSE for the user's choice and TVC_UNKNOWN for
// the program's; TVN_ITEMEXPANDING (non-zero refuses) and TVN_ITEMEXPANDED when
// the user opens or closes an item (not for TVM_EXPAND); TVN_DELETEITEM for
// every item that goes, so its data value can be released. Deleting the
// selected item leaves no item selected and tells no change of the caret.
//
// Check boxes (TVS_CHECKBOXES) are state image 1 (clear) or 2 (checked) of an
// item (INDEXTOSTATEIMAGEMASK); every item gets image 1 when inserted, and the
// user's toggle is told as NM_CLICK after the state changed.
//
// Not built: images and image lists, label editing, sorting after insertion,
// drag and drop, hit tests and item rectangles.

#include "platform/user/CommCtrl.h"

constexpr const char* WC_TREEVIEW = "SysTreeView32";

struct TreeItemTag;
using HTREEITEM = TreeItemTag*;
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;

struct TVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;       // CP932; TVM_GETITEM copies at most cchTextMax - 1 bytes
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;       // TVM_GETITEM: 1 when the item has children
    LPARAM lParam;
};
using LPTVITEM = TVITEM*;
using TVITEMA = TVITEM;

struct TVINSERTSTRUCT {
    HTREEITEM hParent;       // TVI_ROOT or null: the top level
    HTREEITEM hInsertAfter;  // TVI_FIRST, TVI_LAST, TVI_SORT (by text among the siblings) or a sibling
    TVITEM item;
};
using LPTVINSERTSTRUCT = TVINSERTSTRUCT*;

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_INSERTITEMA = TV_FIRST + 0;     // lParam: TVINSERTSTRUCT*; the new item or null
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;      // lParam: item, TVI_ROOT or null for every item
constexpr UINT TVM_EXPAND = TV_FIRST + 2;          // wParam: TVE_ code, lParam: item
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;    // wParam: TVGN_ code, lParam: item
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;     // wParam: TVGN_CARET, lParam: item or null
constexpr UINT TVM_GETITEMA = TV_FIRST + 12;       // lParam: TVITEM* with hItem
constexpr UINT TVM_SETITEMA = TV_FIRST + 13;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;  // expands the item's ancestors
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;   // wParam: item, lParam: mask
constexpr UINT TVM_INSERTITEM = TVM_INSERTITEMA;
constexpr UINT TVM_GETITEM = TVM_GETITEMA;
constexpr UINT TVM_SETITEM = TVM_SETITEMA;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;   // the next item shown (children of expanded items count)
constexpr UINT TVGN_CARET = 0x0009;

constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

constexpr UINT TVN_FIRST = 0u - 400u;
constexpr UINT TVN_SELCHANGINGA = TVN_FIRST - 1;
constexpr UINT TVN_SELCHANGEDA = TVN_FIRST - 2;
constexpr UINT TVN_ITEMEXPANDINGA = TVN_FIRST - 5;
constexpr UINT TVN_ITEMEXPANDEDA = TVN_FIRST - 6;
constexpr UINT TVN_DELETEITEMA = TVN_FIRST - 9;
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGA;
constexpr UINT TVN_SELCHANGED = TVN_SELCHANGEDA;
constexpr UINT TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGA;
constexpr UINT TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDA;
constexpr UINT TVN_DELETEITEM = TVN_DELETEITEMA;

struct NMTREEVIEW {
    NMHDR hdr;
    UINT action;         // TVC_ code; for expanding, the TVE_ code
    TVITEM itemOld;      // hItem, state and lParam of the item that loses the caret (or goes)
    TVITEM itemNew;      // ... of the item that gets it (or opens or closes)
    POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;

// ---- Input the host reports on a tree view ----
// The user chose item (null: none) with the mouse.
void UserInputTreeSelect(HWND tree, HTREEITEM item);
// The user opened (expand true) or closed item.
void UserInputTreeExpand(HWND tree, HTREEITEM item, bool expand);
// The user set or cleared the check box of item.
void UserInputTreeCheck(HWND tree, HTREEITEM item, bool checked);
