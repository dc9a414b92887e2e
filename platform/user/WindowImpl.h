#pragma once
// Inside the window system: the record behind each HWND and the shared state.
// Only platform/user's own sources include this. A WindowData pointer is valid
// only until the next message is sent: any handler may destroy windows, so code
// here looks a handle up again after every SendMessage.

#include "platform/user/UiHost.h"
#include "platform/user/WinUser.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct ListItem {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
};

// State of the standard controls; which members count depends on the class.
struct ControlState {
    // Buttons
    int check = BST_UNCHECKED;
    bool pushed = false;
    HANDLE image = nullptr;
    // Edits
    int selStart = 0;
    int selEnd = 0;
    int limit = 0x7FFFFFFE;
    bool modified = false;
    bool textNotHeld = false;   // the user's text had characters CP932 lacks ('?' in their place)
    char passwordChar = 0;
    // Lists and combos
    std::vector<ListItem> items;
    int curSel = -1;
    int topIndex = 0;
    int caret = 0;
    int itemHeight = 16;              // list boxes: pixels per row
    bool dropped = false;
    // Progress bars and sliders
    int rangeMin = 0;
    int rangeMax = 100;
    int pos = 0;
    int step = 10;
    int pageSize = 0;
    int lineSize = 1;
    int ticFreq = 1;
    COLORREF barColor = 0xFF000000;   // CLR_DEFAULT
    COLORREF bkColor = 0xFF000000;
};

enum class ControlKind { None, Button, Edit, Static, ComboBox, ListBox, Progress, Trackbar, Dialog };

struct WindowClassData {
    std::string name;
    WNDCLASS wc{};
    ControlKind kind = ControlKind::None;
};

struct TimerData {
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
};

struct DescriptorWatch {
    HWND hwnd = nullptr;
    UINT msg = 0;
};

struct WindowData {
    HWND hwnd = nullptr;
    const WindowClassData* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;            // child windows
    HWND owner = nullptr;             // top-level windows
    UINT_PTR id = 0;
    HINSTANCE instance = nullptr;
    RECT rect{};                      // parent client coordinates (screen for top-levels)
    std::string text;
    HFONT font = nullptr;
    HMENU menu = nullptr;
    LONG_PTR userData = 0;
    void* object = nullptr;           // the framework's CWnd, when one is attached
    std::vector<HWND> children;       // creation order = tab order
    IWindowPeer* peer = nullptr;
    std::unique_ptr<Surface, void (*)(Surface*)> surface{nullptr, nullptr};
    RECT invalid{};                   // empty: nothing to paint
    bool eraseBackground = false;
    bool destroying = false;
    bool shownBefore = false;         // a top-level window has been shown once
    bool maximized = false;
    bool minimized = false;
    ControlKind kind = ControlKind::None;
    ControlState control;
    // Dialogs
    DLGPROC dlgProc = nullptr;
    LONG_PTR dlgMsgResult = 0;
    LONG_PTR dlgUser = 0;
    INT_PTR dlgResult = 0;
    bool dlgEnded = false;
    SIZE dlgBaseUnits{7, 13};
    UINT defId = 0;                   // 0: the BS_DEFPUSHBUTTON control, else IDOK
    int templateId = 0;               // dialog template the window was built from
    HWND lastFocus = nullptr;         // control to give the focus back to
};

struct UserState {
    std::unordered_map<uintptr_t, std::unique_ptr<WindowData>> windows;
    std::vector<HWND> topLevels;      // creation order
    uintptr_t nextHandle = 0x10010;
    std::map<std::string, std::unique_ptr<WindowClassData>> classes;   // key: lower-case name
    std::map<std::pair<HWND, UINT_PTR>, TimerData> timers;
    std::map<int, DescriptorWatch> watches;   // by descriptor
    UINT_PTR nextTimerId = 0x7FF0;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    IUiHost* host = nullptr;
    int sendDepth = 0;
    DWORD lastMessageTime = 0;
    POINT cursorPos{0, 0};
    HCURSOR cursor = nullptr;
    int cursorShowCount = 0;
};

UserState& User();
// The record of a live window, or null (ERROR_INVALID_WINDOW_HANDLE set).
WindowData* FindWindowData(HWND hwnd);
// Tell the window's peer what changed.
void NotifyPeer(HWND hwnd, unsigned changes, const RECT* dirty = nullptr);
// Sends a WM_COMMAND notification of a control to its parent.
void NotifyParent(HWND control, int code);
// The top-level window that contains hwnd (hwnd itself for a top-level).
HWND TopLevelOf(HWND hwnd);
// Asks a control that draws its own scroll bars for one of them (wParam
// SB_HORZ or SB_VERT, lParam a SCROLLINFO to fill); non-zero when it has that bar.
constexpr UINT WM_LAYER_GETSCROLLINFO = 0x7F01;
// Built-in control classes (registered on first use of the window system).
void RegisterStandardClasses();
// The list view of CommCtrl.h (ListView.cpp).
void RegisterListViewClass();
// The tree view of TreeView.h (TreeView.cpp).
void RegisterTreeViewClass();
// The tab control of CommCtrl.h (TabControl.cpp).
void RegisterTabControlClass();
// The up-down control of UpDown.h (UpDownControl.cpp).
void RegisterUpDownClass();
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Timer ticks due by the fake or real clock are queued as WM_TIMER.
void QueueTimerMessage(HWND hwnd, UINT_PTR id);
// Drops the timers and descriptor watches of a window that goes away.
void KillWindowTimers(HWND hwnd);
// Frees the surface and paint state of a window that goes away.
void ReleaseWindowSurface(WindowData* w);
// Removes pending posted messages for a window that goes away.
void PurgeQueuedMessages(HWND hwnd);
// A posted message dropped unread lets go of what it carries (the files of
// WM_DROPFILES).
void ReleaseUnreadMessage(const MSG& m);
// A key or character message reached the default handling of a control.
void MarkKeyReachedDefault();
// Mouse input reached target: every other tracked window stops being tracked
// (with WM_MOUSELEAVE when it asked for leave), and a move restarts target's
// hover wait when the mouse left the hover rectangle.
void NoteMouseInput(HWND target, UINT msg);
