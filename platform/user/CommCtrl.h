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
