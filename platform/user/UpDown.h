#pragma once
// The up-down control ("msctls_updown32"): two arrow buttons that step a
// position. Each press of an arrow (and each repeat while it is held) first
// asks the parent with UDN_DELTAPOS through WM_NOTIFY (an NMUPDOWN with the
// position and the proposed change; non-zero refuses the step), also at the
// ends of the range, so a parent may step something of its own; then the
// position moves by the change, clamped to the range (UDS_WRAP: round to the
// other end), the buddy shows it (UDS_SETBUDDYINT) and the parent gets
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION; the release
// sends SB_ENDSCROLL. The upper arrow (the right one with UDS_HORZ) moves
// towards the maximum: with the default range, minimum 100 and maximum 0, its
// change is -1.

#include "platform/user/WinUser.h"

constexpr const char* UPDOWN_CLASS = "msctls_updown32";

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;    // the buddy is the control made just before
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

constexpr UINT UDM_SETRANGE = WM_USER + 101;     // lParam MAKELONG(maximum, minimum)
constexpr UINT UDM_GETRANGE = WM_USER + 102;     // MAKELONG(maximum, minimum)
constexpr UINT UDM_SETPOS = WM_USER + 103;       // lParam position; the previous one
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;     // wParam HWND; the previous buddy
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;   // wParam minimum, lParam maximum
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;   // wParam int* minimum, lParam int* maximum
constexpr UINT UDM_SETPOS32 = WM_USER + 113;     // lParam position; the previous one
constexpr UINT UDM_GETPOS32 = WM_USER + 114;     // lParam BOOL* error (may be null)

constexpr UINT UDN_FIRST = 0u - 721u;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;      // the position before the step
    int iDelta;    // the proposed change
};

// Client point of the middle of one arrow of an up-down window (what a click on
// it hits): the upper (right with UDS_HORZ) arrow when up.
POINT UpDownArrowPoint(HWND updown, bool up);
