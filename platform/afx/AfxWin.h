/*
 * Declares the window and menu objects and the macros that turn a raw message into a typed handler
 * call. Each ON_WM_ macro expands to message-map entries that unpack wParam and lParam, wrap
 * handles through FromHandle and call the handler of that name; CWnd::OnWndMsg runs them. Most
 * other CWnd and CMenu members pass m_hWnd or m_hMenu straight to the system call of the same
 * name, so they need a live handle. Pointers returned by FromHandle may be temporary wrappers: use
 * them at once, and do not store or delete them.
 */
#pragma once
// CWnd and CMenu: a framework object attached to a window handle, with the
// message map dispatch, command routing, reflection of control notifications
// to the control's own object, and the destroy order in which a window can
// delete itself in PostNcDestroy.

#include "platform/afx/AfxCore.h"
#include "platform/user/ShellApi.h"

class CDC;
class CFont;
class CScrollBar;

// ---- Window message entries ----------------------------------------------------------

#define AFX_WM(msg, call) {msg, 0, 0, 0, AFX_HANDLER(call return true;)},
// Stores the handler's value as the message result. Entries made with AFX_WM leave the result at
// the 0 that OnWndMsg starts with.
#define AFX_WM_RESULT(msg, expr) {msg, 0, 0, 0, AFX_HANDLER(*_m.result = static_cast<LRESULT>(expr); return true;)},
#define AFX_PT (CPoint(_m.lParam))
// The cast to SHORT keeps the sign, needed for positions left of or above the origin: lParam
// 0x0014FFF6 gives x = -10 and y = 20.
#define AFX_CX static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(_m.lParam))))
#define AFX_CY static_cast<int>(static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(_m.lParam))))

// A result of -1 makes the creation fail; 0 lets it go on.
#define ON_WM_CREATE() AFX_WM_RESULT(WM_CREATE, _this->OnCreate(reinterpret_cast<LPCREATESTRUCT>(_m.lParam)))
#define ON_WM_DESTROY() AFX_WM(WM_DESTROY, _this->OnDestroy();)
// A handler that replaces this one should end with the base OnNcDestroy; if it does not,
// AfxWndProc unbinds the object and calls PostNcDestroy.
#define ON_WM_NCDESTROY() AFX_WM(WM_NCDESTROY, _this->OnNcDestroy();)
#define ON_WM_CLOSE() AFX_WM(WM_CLOSE, _this->OnClose();)
#define ON_WM_SIZE() AFX_WM(WM_SIZE, _this->OnSize(static_cast<UINT>(_m.wParam), AFX_CX, AFX_CY);)
#define ON_WM_MOVE() AFX_WM(WM_MOVE, _this->OnMove(AFX_CX, AFX_CY);)
#define ON_WM_PAINT() AFX_WM(WM_PAINT, _this->OnPaint();)
// A nonzero result says the handler has erased the background.
#define ON_WM_ERASEBKGND() AFX_WM_RESULT(WM_ERASEBKGND, _this->OnEraseBkgnd(CWnd::DCFromHandle(reinterpret_cast<HDC>(_m.wParam))))
#define ON_WM_TIMER() AFX_WM(WM_TIMER, _this->OnTimer(static_cast<UINT_PTR>(_m.wParam));)
// The argument is the window losing the focus, null if there was none; for WM_KILLFOCUS it is the
// one gaining it.
#define ON_WM_SETFOCUS() AFX_WM(WM_SETFOCUS, _this->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(_m.wParam)));)
#define ON_WM_KILLFOCUS() AFX_WM(WM_KILLFOCUS, _this->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(_m.wParam)));)
#define ON_WM_SHOWWINDOW() AFX_WM(WM_SHOWWINDOW, _this->OnShowWindow(static_cast<BOOL>(_m.wParam), static_cast<UINT>(_m.lParam));)
#define ON_WM_ENABLE() AFX_WM(WM_ENABLE, _this->OnEnable(static_cast<BOOL>(_m.wParam));)
// The low word of wParam is the activation state, the high word is nonzero for a minimized window.
#define ON_WM_ACTIVATE()                                                                                   \
    AFX_WM(WM_ACTIVATE, _this->OnActivate(LOWORD(_m.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(_m.lParam)), \
                                          static_cast<BOOL>(HIWORD(_m.wParam)));)
// lParam carries the hit-test code in the low word and the mouse message in the high word. TRUE
// ends further cursor processing.
#define ON_WM_SETCURSOR()                                                                                   \
    AFX_WM_RESULT(WM_SETCURSOR, _this->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(_m.wParam)),      \
                                                  LOWORD(static_cast<uintptr_t>(_m.lParam)), HIWORD(static_cast<uintptr_t>(_m.lParam))))
#define ON_WM_MOUSEMOVE() AFX_WM(WM_MOUSEMOVE, _this->OnMouseMove(static_cast<UINT>(_m.wParam), AFX_PT);)
#define ON_WM_LBUTTONDOWN() AFX_WM(WM_LBUTTONDOWN, _this->OnLButtonDown(static_cast<UINT>(_m.wParam), AFX_PT);)
#define ON_WM_LBUTTONUP() AFX_WM(WM_LBUTTONUP, _this->OnLButtonUp(static_cast<UINT>(_m.wParam), AFX_PT);)
#define ON_WM_LBUTTONDBLCLK() AFX_WM(WM_LBUTTONDBLCLK, _this->OnLButtonDblClk(static_cast<UINT>(_m.wParam), AFX_PT);)
#define ON_WM_RBUTTONDOWN() AFX_WM(WM_RBUTTONDOWN, _this->OnRButtonDown(static_cast<UINT>(_m.wParam), AFX_PT);)
#define ON_WM_RBUTTONUP() AFX_WM(WM_RBUTTONUP, _this->OnRButtonUp(static_cast<UINT>(_m.wParam), AFX_PT);)
#define ON_WM_RBUTTONDBLCLK() AFX_WM(WM_RBUTTONDBLCLK, _this->OnRButtonDblClk(static_cast<UINT>(_m.wParam), AFX_PT);)
#define ON_WM_MBUTTONDOWN() AFX_WM(WM_MBUTTONDOWN, _this->OnMButtonDown(static_cast<UINT>(_m.wParam), AFX_PT);)
#define ON_WM_MBUTTONUP() AFX_WM(WM_MBUTTONUP, _this->OnMButtonUp(static_cast<UINT>(_m.wParam), AFX_PT);)
#define ON_WM_MBUTTONDBLCLK() AFX_WM(WM_MBUTTONDBLCLK, _this->OnMButtonDblClk(static_cast<UINT>(_m.wParam), AFX_PT);)
// wParam is split here: key flags in the low word, the number of the X button in the high word.
#define ON_WM_XBUTTONDOWN() AFX_WM(WM_XBUTTONDOWN, _this->OnXButtonDown(LOWORD(_m.wParam), HIWORD(_m.wParam), AFX_PT);)
#define ON_WM_XBUTTONUP() AFX_WM(WM_XBUTTONUP, _this->OnXButtonUp(LOWORD(_m.wParam), HIWORD(_m.wParam), AFX_PT);)
// The delta is signed: a high word of 0xFF88 is -120, one notch towards the user. The point is in
// screen coordinates, unlike that of the button messages.
#define ON_WM_MOUSEWHEEL()                                                                                     \
    AFX_WM_RESULT(WM_MOUSEWHEEL, _this->OnMouseWheel(LOWORD(_m.wParam), static_cast<short>(HIWORD(_m.wParam)), AFX_PT))
#define ON_WM_MOUSELEAVE() AFX_WM(WM_MOUSELEAVE, _this->OnMouseLeave();)
// lParam 0x001E0001 gives a repeat count of 1 and flags 0x1E, where the low byte is the scan code.
// The keyboard macros below split it the same way.
#define ON_WM_KEYDOWN()                                                                                         \
    AFX_WM(WM_KEYDOWN, _this->OnKeyDown(static_cast<UINT>(_m.wParam), LOWORD(static_cast<uintptr_t>(_m.lParam)), \
                                        HIWORD(static_cast<uintptr_t>(_m.lParam)));)
#define ON_WM_KEYUP()                                                                                           \
    AFX_WM(WM_KEYUP, _this->OnKeyUp(static_cast<UINT>(_m.wParam), LOWORD(static_cast<uintptr_t>(_m.lParam)),     \
                                    HIWORD(static_cast<uintptr_t>(_m.lParam)));)
#define ON_WM_SYSKEYDOWN()                                                                                      \
    AFX_WM(WM_SYSKEYDOWN, _this->OnSysKeyDown(static_cast<UINT>(_m.wParam), LOWORD(static_cast<uintptr_t>(_m.lParam)), \
                                              HIWORD(static_cast<uintptr_t>(_m.lParam)));)
#define ON_WM_CHAR()                                                                                            \
    AFX_WM(WM_CHAR, _this->OnChar(static_cast<UINT>(_m.wParam), LOWORD(static_cast<uintptr_t>(_m.lParam)),       \
                                  HIWORD(static_cast<uintptr_t>(_m.lParam)));)
// The bar is null for the window's own scroll bar. The position has only 16 bits: 70000 arrives as
// 4464, so long ranges need the position read from the scroll bar.
#define ON_WM_HSCROLL()                                                                                         \
    AFX_WM(WM_HSCROLL, _this->OnHScroll(LOWORD(_m.wParam), HIWORD(_m.wParam),                                   \
                                        reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(_m.lParam))));)
#define ON_WM_VSCROLL()                                                                                         \
    AFX_WM(WM_VSCROLL, _this->OnVScroll(LOWORD(_m.wParam), HIWORD(_m.wParam),                                   \
                                        reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(_m.lParam))));)
// The point is in screen coordinates; a menu called up from the keyboard gives -1, -1.
#define ON_WM_CONTEXTMENU() AFX_WM(WM_CONTEXTMENU, _this->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(_m.wParam)), AFX_PT);)
// wParam is the control's id, or 0 when a menu sends the message.
#define ON_WM_DRAWITEM() \
    AFX_WM(WM_DRAWITEM, _this->OnDrawItem(static_cast<int>(_m.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(_m.lParam));)
#define ON_WM_MEASUREITEM() \
    AFX_WM(WM_MEASUREITEM, _this->OnMeasureItem(static_cast<int>(_m.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(_m.lParam));)
// One handler serves five messages, told apart by the last argument, which has the values of the
// Win32 CTLCOLOR_ constants: 1 for an edit field, 6 for a static. Scroll bars (5) have no entry
// and get default processing.
#define ON_WM_CTLCOLOR()                                                                                        \
    {WM_CTLCOLOREDIT, 0, 0, 0, AFX_HANDLER(*_m.result = reinterpret_cast<LRESULT>(_this->OnCtlColor(CWnd::DCFromHandle(reinterpret_cast<HDC>(_m.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(_m.lParam)), 1)); return true;)}, \
    {WM_CTLCOLORLISTBOX, 0, 0, 0, AFX_HANDLER(*_m.result = reinterpret_cast<LRESULT>(_this->OnCtlColor(CWnd::DCFromHandle(reinterpret_cast<HDC>(_m.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(_m.lParam)), 2)); return true;)}, \
    {WM_CTLCOLORBTN, 0, 0, 0, AFX_HANDLER(*_m.result = reinterpret_cast<LRESULT>(_this->OnCtlColor(CWnd::DCFromHandle(reinterpret_cast<HDC>(_m.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(_m.lParam)), 3)); return true;)}, \
    {WM_CTLCOLORDLG, 0, 0, 0, AFX_HANDLER(*_m.result = reinterpret_cast<LRESULT>(_this->OnCtlColor(CWnd::DCFromHandle(reinterpret_cast<HDC>(_m.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(_m.lParam)), 4)); return true;)}, \
    {WM_CTLCOLORSTATIC, 0, 0, 0, AFX_HANDLER(*_m.result = reinterpret_cast<LRESULT>(_this->OnCtlColor(CWnd::DCFromHandle(reinterpret_cast<HDC>(_m.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(_m.lParam)), 6)); return true;)},
#define ON_WM_GETMINMAXINFO() AFX_WM(WM_GETMINMAXINFO, _this->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(_m.lParam));)
// lParam holds the position of the submenu in the low word and the system-menu flag in the high
// word.
#define ON_WM_INITMENUPOPUP()                                                                                   \
    AFX_WM(WM_INITMENUPOPUP, _this->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(_m.wParam)),       \
                                                    LOWORD(static_cast<uintptr_t>(_m.lParam)), static_cast<BOOL>(HIWORD(static_cast<uintptr_t>(_m.lParam))));)
// The id is passed on whole. Windows uses its low four bits internally, so mask it with 0xFFF0
// before comparing it with an SC_ value.
#define ON_WM_SYSCOMMAND() AFX_WM(WM_SYSCOMMAND, _this->OnSysCommand(static_cast<UINT>(_m.wParam), _m.lParam);)
#define ON_WM_WINDOWPOSCHANGED() AFX_WM(WM_WINDOWPOSCHANGED, _this->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(_m.lParam));)
// lParam is the window gaining the capture, null if the capture was just released.
#define ON_WM_CAPTURECHANGED() AFX_WM(WM_CAPTURECHANGED, _this->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(_m.lParam)));)
#define ON_WM_MOUSEACTIVATE()                                                                                   \
    AFX_WM_RESULT(WM_MOUSEACTIVATE, _this->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(_m.wParam)),  \
                                                          LOWORD(static_cast<uintptr_t>(_m.lParam)), HIWORD(static_cast<uintptr_t>(_m.lParam))))
// UpdateDialogControls sends this message to tell push buttons from other controls.
#define ON_WM_GETDLGCODE() AFX_WM_RESULT(WM_GETDLGCODE, _this->OnGetDlgCode())
// By the Win32 contract the handler frees the drop handle with DragFinish.
#define ON_WM_DROPFILES() AFX_WM(WM_DROPFILES, _this->OnDropFiles(reinterpret_cast<HDROP>(_m.wParam));)

// ---- CMenu -----------------------------------------------------------------------------

class CMenu : public CObject {
public:
    // Owned by the object and destroyed with it; null while the object is empty.
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    ~CMenu() override;
    // Not copyable, as two objects would each destroy the same menu.
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // A wrapper of a menu handle that lives as long as the menu; null for null.
    static CMenu* FromHandle(HMENU menu);
    // Takes ownership. FALSE if the object already holds a menu or the handle is null.
    BOOL Attach(HMENU menu);
    // Leaves the object empty; the caller then has to destroy the menu or pass it on.
    HMENU Detach();
    HMENU GetSafeHmenu() const { return this ? m_hMenu : nullptr; }
    operator HMENU() const { return m_hMenu; }

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT id);
    // FALSE for an empty object. The object is empty afterwards, whatever the system call returns.
    BOOL DestroyMenu();
    // With MF_POPUP the id is the handle of a submenu. The menu then owns it, so a CMenu that
    // created the submenu must Detach it.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::AppendMenu(m_hMenu, flags, id, text); }
    BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::InsertMenu(m_hMenu, pos, flags, id, text); }
    BOOL ModifyMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::ModifyMenu(m_hMenu, pos, flags, id, text); }
    // Also destroys the submenu of a deleted item; RemoveMenu only takes the item out and keeps
    // its submenu usable.
    BOOL DeleteMenu(UINT pos, UINT flags) { return ::DeleteMenu(m_hMenu, pos, flags); }
    BOOL RemoveMenu(UINT pos, UINT flags) { return ::RemoveMenu(m_hMenu, pos, flags); }
    // The system's -1 for a bad handle appears here as 0xFFFFFFFF, so do not use the value as a
    // loop bound unchecked.
    UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
    // Returns 0xFFFFFFFF for an item that opens a submenu.
    UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
    // Flags say whether id is a command or a position (MF_BYCOMMAND, MF_BYPOSITION).
    UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    int GetMenuString(UINT id, char* out, int size, UINT flags) const { return ::GetMenuString(m_hMenu, id, out, size, flags); }
    // Null for an item without a submenu. The wrapper belongs to the framework, not the caller.
    CMenu* GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(m_hMenu, pos)); }
    // Returns the previous check state, or 0xFFFFFFFF if there is no such item.
    UINT CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
    UINT EnableMenuItem(UINT id, UINT enable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, enable)); }
    // Checks item and clears the others from first to last, both included.
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) { return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags); }
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);
};

// ---- CWnd --------------------------------------------------------------------------------

class CWnd;
// The window of a CWnd pointer that may be null: null for null. Callers holding
// a pointer use this, never a member call through it.
HWND SafeHwnd(const CWnd* window);

// An object is bound to at most one window and a window to at most one permanent object. The
// binding begins with creation, Attach or SubclassWindow and ends with WM_NCDESTROY, Detach or the
// destructor; destroying a bound object destroys its window too.
class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    // Null before creation and again once WM_NCDESTROY has been handled.
    HWND m_hWnd = nullptr;

    CWnd() = default;
    ~CWnd() override;
    // Not copyable: the window is registered to the address of one object.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The object of a window: its permanent one, else a wrapper that lives as
    // long as the window. Null for null.
    static CWnd* FromHandle(HWND hwnd);
    // Only a permanent object (one that created or subclassed the window).
    static CWnd* FromHandlePermanent(HWND hwnd);
    // The CDC wrapper of a device context handle, for handlers that take a CDC*.
    static CDC* DCFromHandle(HDC dc);
    // FALSE if the object already has a window, the handle is dead or the window already has a
    // permanent object.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
    operator HWND() const { return this ? m_hWnd : nullptr; }

    // ---- Creation
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* context = nullptr);
    // Both virtual creators end in the CreateEx below that takes coordinates, so PreCreateWindow
    // and the creation hook apply to each.
    virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parentOrOwner, UINT id, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                  HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();
    // Last chance to change class, style or placement. FALSE cancels the creation, and
    // PostNcDestroy is then called.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Puts AfxWndProc in front of the window's own procedure, which stays reachable through
    // m_pfnSuper and Default.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // Called once the object is attached to a window it subclassed (a dialog's
    // control bound by DDX_Control): the place to build what the control adds.
    virtual void PreSubclassWindow() {}
    // Restores the procedure saved by SubclassWindow, then detaches; the window lives on.
    HWND UnsubclassWindow();

    // ---- Messages
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendMessage(m_hWnd, msg, wParam, lParam); }
    // Returns before the message is handled, so pointers in wParam or lParam must stay valid until
    // then; locals do not.
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::PostMessage(m_hWnd, msg, wParam, lParam); }
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::SendDlgItemMessage(m_hWnd, id, msg, wParam, lParam); }
    // Sends to each child before that child's own children; with deep FALSE only direct children
    // get it.
    void SendMessageToDescendants(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    // Override this to see each message before the maps do. Call the base version, or reflection,
    // routing and default processing do not take place.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // FALSE means nobody handled the message, and WindowProc then runs DefWindowProc. The result
    // counts only with TRUE.
    virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Calls the replaced procedure if there is one, else the system default.
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Takes the message from the thread's stack, not from the caller. Returns 0 if no message is
    // being handled or the window is gone.
    LRESULT Default();
    // Called before dispatch for the target and its parents; TRUE consumes the message, so the
    // window procedure does not see it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offers a control's notification to the control's own object first, then to OnCmdMsg. A menu
    // command runs only if its update handler leaves it enabled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // The control's object comes first here as well; what it declines is routed by control id and
    // code.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification a parent reflects to its control; TRUE when the control
    // handled it (then the parent does not).
    virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Runs the reflected map entry of this control, if it has one. OnChildNotify does no more than
    // this by default.
    BOOL ReflectChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // For use inside a parent's handler: passes the message being handled to the child's object,
    // and returns FALSE if the child has none.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    // The one place where an object made with new may delete itself. The handle is already null by
    // then.
    virtual void PostNcDestroy();
    virtual void OnFinalRelease() {}
    // Runs update-UI for the controls of this window (dialog bars).
    void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

    // ---- State and geometry
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    // Returns nonzero if the window was disabled before, not whether the call succeeded.
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    // FALSE also when the window itself is shown but a parent is hidden.
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(const CWnd* wnd) const { return ::IsChild(m_hWnd, SafeHwnd(wnd)); }
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
    // The rectangle gives corners: {10, 20, 110, 70} moves to 10, 20 with a size of 100 by 50.
    void MoveWindow(const RECT* r, BOOL repaint = TRUE) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    // Left and top are 0, so right and bottom are the width and height.
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const;
    void MapWindowPoints(CWnd* to, LPPOINT pts, UINT count) const { ::MapWindowPoints(m_hWnd, SafeHwnd(to), pts, count); }
    // Converts the rectangle as two points, hence the count of 2. A null target means screen
    // coordinates.
    void MapWindowPoints(CWnd* to, LPRECT r) const { ::MapWindowPoints(m_hWnd, SafeHwnd(to), reinterpret_cast<POINT*>(r), 2); }
    void CenterWindow(CWnd* alternateOwner = nullptr);
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }
    // Returns TRUE only if the style changed. Nonzero flags add a SetWindowPos call that can
    // refresh the frame.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Returns the previous id.
    int SetDlgCtrlID(int id);

    // ---- Text
    void SetWindowText(LPCSTR text) { ::SetWindowText(m_hWnd, text); }
    // Cuts the text to size - 1 characters plus the terminator; the CString version below sizes
    // its buffer to fit.
    int GetWindowText(char* out, int size) const { return ::GetWindowText(m_hWnd, out, size); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
    // The window only uses the font, so the CFont must live as long as the window draws with it.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    // ---- Relations
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    // Returns the previous parent, null if there was none.
    CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, SafeHwnd(parent))); }
    // The owner of a top-level window; for a child without one, its parent.
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
    CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    // Gives the bare handle and makes no wrapper, null if there is no such control.
    void GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
    CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const { return FromHandle(::GetNextDlgTabItem(m_hWnd, SafeHwnd(ctl), previous)); }
    // Searches children of children too, while GetDlgItem looks only at direct children.
    CWnd* GetDescendantWindow(int id, BOOL onlyPermanent = FALSE) const;
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    // Returns the window that had the focus before, which can be null.
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    // A null argument matches any class or any title.
    static CWnd* FindWindow(LPCSTR className, LPCSTR windowName) { return FromHandle(::FindWindow(className, windowName)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
    // Looks only at direct children. A point in the client area but on no child gives this window
    // itself.
    CWnd* ChildWindowFromPoint(POINT p) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, p)); }
    CMenu* GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
    // Null takes the menu off the window. The previous menu is not destroyed and needs an owner.
    BOOL SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
    BOOL FlashWindow(BOOL invert) { return ::FlashWindow(m_hWnd, invert); }
    // Files dropped from the desktop come as WM_DROPFILES (ON_WM_DROPFILES).
    void DragAcceptFiles(BOOL accept = TRUE) { ::DragAcceptFiles(m_hWnd, accept); }

    // ---- Painting
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    // A null rectangle stands for the whole client area.
    void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void ValidateRect(const RECT* r) { ::ValidateRect(m_hWnd, r); }
    // Sends WM_PAINT at once if part of the window is invalid, instead of waiting for the queue to
    // empty.
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* r = nullptr, void* rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Pair each call with ReleaseDC on the same window.
    CDC* GetDC();
    CDC* GetWindowDC() { return GetDC(); }
    int ReleaseDC(CDC* dc);

    // ---- Timers
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    // A WM_TIMER already in the queue can still arrive after this.
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

    // ---- Dialog helpers
    void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemText(m_hWnd, id, text); }
    int GetDlgItemText(int id, char* out, int size) const { return static_cast<int>(::GetDlgItemText(m_hWnd, id, out, size)); }
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
    // A field that holds no number gives 0; only translated tells that apart from a real 0.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const { return ::GetDlgItemInt(m_hWnd, id, translated, isSigned); }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    // Checks one button and clears the others from first to last.
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
    // Tests the ids from first to last, both included, and returns 0 if none is checked.
    int GetCheckedRadioButton(int first, int last) const;
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(class CDataExchange* dx);
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);

    // ---- Handlers with default processing (message-map targets)
    int OnCreate(LPCREATESTRUCT cs);
    // None of these handlers is virtual. Declaring one again in a derived class takes effect only
    // for messages that the class's own map lists; otherwise the inherited entries and default
    // processing apply.
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnTimer(UINT_PTR id);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnShowWindow(BOOL show, UINT status);
    void OnEnable(BOOL enable);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    void OnMButtonDblClk(UINT flags, CPoint point);
    void OnXButtonDown(UINT flags, UINT button, CPoint point);
    void OnXButtonUp(UINT flags, UINT button, CPoint point);
    // A wheel turned away from the user gives a positive delta, normally in steps of 120.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnMouseLeave();
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnWindowPosChanged(WINDOWPOS* pos);
    void OnCaptureChanged(CWnd* wnd);
    int OnMouseActivate(CWnd* top, UINT hitTest, UINT message);
    UINT OnGetDlgCode();
    void OnDropFiles(HDROP drop);

    DECLARE_MESSAGE_MAP()

public:
    // Null if that procedure was AfxWndProc itself or nothing was replaced; DefWindowProc then
    // goes to the system default.
    WNDPROC m_pfnSuper = nullptr;   // the window procedure replaced by ours
};

// Tests the pointer before reading the handle, so optional parents and owners can be passed as
// null.
inline HWND SafeHwnd(const CWnd* window) { return window ? window->m_hWnd : nullptr; }

// The window procedure of every window that has a framework object.
LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The next window created on this thread gets object (the framework's creation hook).
void AfxHookWindowCreate(CWnd* object);
// Must follow the creation call even if it failed, or a later window on the thread could be bound
// to the wrong object.
void AfxUnhookWindowCreate();
// Registers (once) and names a window class with these attributes.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr, HICON icon = nullptr);
// Gives each window from msg's target up to its top-level window the chance
// to consume msg in PreTranslateMessage.
BOOL AfxWalkPreTranslate(MSG* msg);
// The message being dispatched on this thread (for Default()).
const MSG* AfxGetCurrentMessage();
// Starts the framework's hooks into the window system (creation, destruction,
// pre-translation, idle). Idempotent.
void AfxInitWindowLayer();
