#pragma once
// Tool tips and mouse tracking. The tool-tip control is a window class of the
// window system ("tooltips_class32"): it keeps its tools, learns where the
// mouse is from the messages relayed to it, asks the owner of a tool for its
// text (TTN_NEEDTEXT through WM_NOTIFY) and shows the text in a small pop-up
// window that paints itself. TrackMouseEvent posts WM_MOUSEHOVER when the
// mouse has rested on a window for the hover time and WM_MOUSELEAVE when it
// goes to another window (or leaves the program's windows).

#include "platform/user/WinUser.h"

// ---- Mouse tracking -------------------------------------------------------------------

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;   // the system hover time
constexpr int SM_CXMOUSEHOVER_DEFAULT = 4;    // pixels the mouse may move and still rest

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;   // milliseconds; HOVER_DEFAULT for the system's
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;

// Starts (or with TME_CANCEL ends) hover and leave tracking of a window. Hover
// fires once, leave once; a window that wants more calls again. Tracking starts
// as if the mouse were on the window (callers ask from its mouse-move handler).
// TME_QUERY fills the record with the current tracking of its window.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
// The system hover time in milliseconds.
UINT GetMouseHoverTime();

// ---- Tool tips ------------------------------------------------------------------------

constexpr const char* TOOLTIPS_CLASS = "tooltips_class32";
// Registers the window classes of this header (idempotent); TRUE.
BOOL InitCommonControls();

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

constexpr UINT TTF_IDISHWND = 0x0001;     // uId is a window: the tool covers it and its descendants
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;     // accepted; messages still come by TTM_RELAYEVENT

#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))

struct TOOLINFO {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;          // window that owns the tool and hears TTN_NEEDTEXT
    UINT_PTR uId;       // tool id, or the tool's window with TTF_IDISHWND
    RECT rect;          // tool area in hwnd's client coordinates (not for TTF_IDISHWND)
    HINSTANCE hinst;
    LPSTR lpszText;     // text (CP932), or LPSTR_TEXTCALLBACK to ask the owner
    LPARAM lParam;
};
using LPTOOLINFO = TOOLINFO*;

// The notification that asks for a tool's text: set lpszText, or copy at most
// 79 bytes into szText. Left untouched, no tip shows.
struct NMTTDISPINFO {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
using TOOLTIPTEXT = NMTTDISPINFO;
using LPTOOLTIPTEXT = NMTTDISPINFO*;

constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0;
constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFO;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;         // wParam: active
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;     // wParam: TTDT_*, lParam: milliseconds (-1 default)
constexpr UINT TTM_ADDTOOL = WM_USER + 4;          // lParam: TOOLINFO*
constexpr UINT TTM_DELTOOL = WM_USER + 5;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;       // lParam: MSG*
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;  // lParam: pixels (-1 none); returns the old
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
constexpr UINT TTM_POPUP = WM_USER + 34;

constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

// ---- Common notifications -------------------------------------------------------------

constexpr UINT NM_FIRST = 0u;
constexpr UINT NM_CLICK = NM_FIRST - 2;         // NMITEMACTIVATE from list views
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;   // NMCUSTOMDRAW (NMLVCUSTOMDRAW from list views)

// Custom drawing: the control asks its parent before it draws (the result
// chooses what comes next) and draws by default what the answer leaves it.
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_PREERASE = 0x00000003;
constexpr DWORD CDDS_POSTERASE = 0x00000004;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr DWORD CDDS_SUBITEM = 0x00020000;

constexpr LRESULT CDRF_DODEFAULT = 0x00000000;
constexpr LRESULT CDRF_NEWFONT = 0x00000002;        // accepted; the colours of the record are always read
constexpr LRESULT CDRF_SKIPDEFAULT = 0x00000004;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x00000010;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x00000020;
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x00000020;
constexpr LRESULT CDRF_NOTIFYPOSTERASE = 0x00000040;

constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_GRAYED = 0x0002;
constexpr UINT CDIS_DISABLED = 0x0004;
constexpr UINT CDIS_CHECKED = 0x0008;
constexpr UINT CDIS_FOCUS = 0x0010;
constexpr UINT CDIS_HOT = 0x0040;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;               // what the stage draws: the client area, a row or a cell
    DWORD_PTR dwItemSpec;  // the row
    UINT uItemState;       // CDIS_ bits
    LPARAM lItemlParam;    // the row's data
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// ---- List view (report view) ----------------------------------------------------------
// A list of rows under a header of columns, each row with one text per column
// (the first column's is the item's own text), a data value and state bits.
// The control draws itself (header, rows, selection, grid lines, a vertical
// scroll bar when the rows do not fit) and asks its parent through
// NM_CUSTOMDRAW for every row and cell. Rows are all of one height; rectangles are client coordinates, rows above the first shown one
// lie above the header. A click anywhere in a row's columns selects the row.
// Notifications go to the parent through WM_NOTIFY: NM_CLICK, NM_DBLCLK and
// NM_RCLICK (NMITEMACTIVATE, on the button's release, iItem -1 off the rows),
// NM_SETFOCUS, NM_KILLFOCUS, NM_CUSTOMDRAW, LVN_ITEMCHANGING (non-zero refuses)
// and LVN_ITEMCHANGED for every state change, LVN_INSERTITEM, LVN_DELETEITEM,
// LVN_DELETEALLITEMS, LVN_COLUMNCLICK (a header click), LVN_BEGINDRAG (the
// left button moved past the drag distance on a row), LVN_KEYDOWN (before the
// control's own keys: arrows, page keys, Home, End, Space in multiple
// selection). Column widths change by dragging a header divider; the header
// tells the list itself (WM_NOTIFY with id 0, as a list control class hears its
// header) HDN_ENDTRACK after a drag set the new width and HDN_DIVIDERDBLCLICK
// before a double click fits a column.
//
// Check boxes (LVS_EX_CHECKBOXES): state image 1 unchecked, 2 checked
// (INDEXTOSTATEIMAGEMASK); a click on the box at the start of the first column
// or Space toggles it, and the change is told as any state change.
//
// Virtual lists (LVS_OWNERDATA): the list keeps only a row count
// (LVM_SETITEMCOUNT), the selected rows as ranges and the focused row; every
// text is asked of the parent when it is needed (LVN_GETDISPINFO), so nothing
// is kept per row. LVM_INSERTITEM and LVM_DELETEITEM add or remove one row and
// move the states behind it. A change of many rows at once (select all, clear
// the selection, Shift extending it) is told once with iItem -1. Rows of a
// virtual list have no data value and no check box.
//
// Not built: icons and image lists, label editing, sorting, the icon and list
// views.

constexpr const char* WC_LISTVIEW = "SysListView32";

constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;   // selected rows stay marked without the focus
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_OWNERDATA = 0x1000;       // a virtual list (see above)
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;   // selection drawn over the whole row
constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;    // accepted; drawing is always buffered

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;     // lParam: RECT*, its left the LVIR_ code
constexpr UINT LVM_GETSTRINGWIDTH = LVM_FIRST + 17;  // lParam: text; pixels in the list's font
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;          // wParam: dx pixels, lParam: dy pixels (whole rows)
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_GETCOLUMNA = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMNA = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;    // wParam: row, -1 every row
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;    // returns the bytes copied
constexpr UINT LVM_SETITEMTEXTA = LVM_FIRST + 46;
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;    // wParam: rows of a virtual list
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;   // wParam: mask (0 all), lParam: styles
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;  // lParam: RECT*, top the column, left the LVIR_ code
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
constexpr UINT LVM_GETITEM = LVM_GETITEMA;
constexpr UINT LVM_SETITEM = LVM_SETITEMA;
constexpr UINT LVM_INSERTITEM = LVM_INSERTITEMA;
constexpr UINT LVM_GETCOLUMN = LVM_GETCOLUMNA;
constexpr UINT LVM_SETCOLUMN = LVM_SETCOLUMNA;
constexpr UINT LVM_INSERTCOLUMN = LVM_INSERTCOLUMNA;
constexpr UINT LVM_GETITEMTEXT = LVM_GETITEMTEXTA;
constexpr UINT LVM_SETITEMTEXT = LVM_SETITEMTEXTA;

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr UINT LVCF_ORDER = 0x0020;

constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

constexpr int LVSCW_AUTOSIZE = -1;              // widest text of the column
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;    // widest of texts and heading; the last column fills the rest

struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
using LPLVCOLUMN = LVCOLUMN*;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;

constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
constexpr UINT STATEIMAGEMASKTOINDEX(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }

struct LVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;       // LPSTR_TEXTCALLBACK is taken as an empty text
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LPLVITEM = LVITEM*;

constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVNI_ABOVE = 0x0100;
constexpr UINT LVNI_BELOW = 0x0200;

constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
constexpr UINT LVHT_ABOVE = 0x0008;
constexpr UINT LVHT_BELOW = 0x0010;
constexpr UINT LVHT_TORIGHT = 0x0020;
constexpr UINT LVHT_TOLEFT = 0x0040;

struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
    int iGroup;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;

constexpr UINT LVN_FIRST = 0u - 100u;
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
constexpr UINT LVN_GETDISPINFO = LVN_FIRST - 50;     // NMLVDISPINFO: the parent fills a text of a virtual list
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;

constexpr UINT LVIF_DI_SETITEM = 0x1000;

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;       // LVIF_ bits
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;      // LVKF_ALT, LVKF_CONTROL, LVKF_SHIFT
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;
constexpr UINT LVKF_ALT = 0x0001;
constexpr UINT LVKF_CONTROL = 0x0002;
constexpr UINT LVKF_SHIFT = 0x0004;

// The text of row item.iItem, column item.iSubItem: the parent copies at
// most item.cchTextMax - 1 bytes into item.pszText, or points item.pszText at
// its own text (valid until it returns).
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};
using LPNMLVDISPINFO = NMLVDISPINFO*;

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
using LPNMLVKEYDOWN = NMLVKEYDOWN*;

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;      // text colour of the row or cell; the handler may change it
    COLORREF clrTextBk;    // its background
    int iSubItem;
    DWORD dwItemType;
    COLORREF clrFace;
    int iIconEffect;
    int iIconPhase;
    int iPartId;
    int iStateId;
    RECT rcText;
    UINT uAlign;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;

// Colours: CLR_NONE (platform/gdi) draws no background.
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// ---- Header notifications ---------------------------------------------------------------

constexpr UINT HDN_FIRST = 0u - 300u;
constexpr UINT HDN_ENDTRACK = HDN_FIRST - 1;          // a divider drag ended: pitem->cxy the new width
constexpr UINT HDN_DIVIDERDBLCLICK = HDN_FIRST - 5;   // a divider was double-clicked
constexpr UINT HDN_ENDTRACKA = HDN_ENDTRACK;
constexpr UINT HDN_DIVIDERDBLCLICKA = HDN_DIVIDERDBLCLICK;

constexpr UINT HDI_WIDTH = 0x0001;

struct HDITEM {
    UINT mask;
    int cxy;             // width of the column
    LPSTR pszText;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
};
using LPHDITEM = HDITEM*;

struct NMHEADER {
    NMHDR hdr;
    int iItem;           // the column
    int iButton;
    HDITEM* pitem;       // null for HDN_DIVIDERDBLCLICK
};
using LPNMHEADER = NMHEADER*;
