// Windows by handle: classes, creation and the destroy order, geometry with
// synchronous WM_SIZE, the own enabled and visible flags, text, relations,
// focus and activation.

#include "platform/user/WindowImpl.h"

#include "platform/user/ModalOwners.h"

#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps the windows of the process as records in one shared state object, found by handle, and
// carries out the Win32 window calls on them. A call typically changes the record first, then
// sends the messages that belong to the change, and last tells the window's peer so that the
// native side can follow. Messages run synchronously, and a handler may destroy the window it is
// called for, so code that goes on after a send looks the record up again by handle. Child windows
// hang in their parent's list and top-level windows in a global one; the WS_CHILD bit decides
// which list applies. Focus, activation and capture are single handles in the shared state, set
// before their messages go out.
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
// One hook of each kind at a time: setting another replaces it, and setting null turns it off, as
// the call sites test the pointer first.
CreateHook g_createHook = nullptr;
DestroyHook g_destroyHook = nullptr;
PlacementHooks g_placementHooks;

// Gives the key under which a class is stored and looked up. Only the ASCII letters A to Z are
// lowered, by adding 32, so "MyWnd" and "MYWND" both become "mywnd"; a null name becomes the empty
// key.
std::string ClassKey(LPCSTR name)
{
    std::string key = name ? name : "";
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return key;
}

bool IsTopLevel(const WindowData* w) { return !(w->style & WS_CHILD); }

// Screen position of the client origin of hwnd.
POINT ClientOriginOnScreen(HWND hwnd)
{
    // Adds up the positions from the window to its top-level window, since a child's rect is
    // relative to its parent. A child at (10, 20) in a window at (100, 50) gives (110, 70). An
    // unknown handle gives (0, 0).
    POINT p{0, 0};
    for (WindowData* w = FindWindowData(hwnd); w; w = IsTopLevel(w) ? nullptr : FindWindowData(w->parent)) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        if (IsTopLevel(w)) break;
    }
    return p;
}

void RemoveFromList(std::vector<HWND>& list, HWND hwnd)
{
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// Returns the live list that holds this window, not a copy, so it must not be kept across calls
// that create or destroy windows. A child whose parent record is gone falls back to the top-level
// list.
std::vector<HWND>& SiblingList(WindowData* w)
{
    if (!IsTopLevel(w)) {
        if (WindowData* p = FindWindowData(w->parent)) return p->children;
    }
    return User().topLevels;
}

// Last steps of a destroyed window: WM_NCDESTROY, then the record goes.
void FinishDestroy(HWND hwnd)
{
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    // The WM_NCDESTROY handler may itself have ended the window, so the record is fetched only
    // after the send.
    WindowData* w = FindWindowData(hwnd);
    if (!w) return;
    UserState& u = User();
    if (w->peer) w->peer->Detach(hwnd);
    w->peer = nullptr;
    KillWindowTimers(hwnd);
    PurgeQueuedMessages(hwnd);
    ReleaseWindowSurface(w);
    if (u.focus == hwnd) u.focus = nullptr;
    if (u.capture == hwnd) u.capture = nullptr;
    if (u.active == hwnd) u.active = nullptr;
    // Must come before the erase below, because the list is chosen from the style and parent in
    // the record.
    RemoveFromList(SiblingList(w), hwnd);
    // The hook runs while the handle is still in the table, so it can still read the record; the
    // erase after it frees the record and leaves w dangling.
    if (g_destroyHook) g_destroyHook(hwnd);
    u.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

// Destroys a window and its children depth first. The parent gets WM_DESTROY before its children
// do, but its WM_NCDESTROY only after they are gone: parent WM_DESTROY, child WM_DESTROY, child
// WM_NCDESTROY, parent WM_NCDESTROY.
void DestroyTree(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return;
    // Makes a DestroyWindow call from one of the handlers return at once instead of starting a
    // second destruction.
    w->destroying = true;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    w = FindWindowData(hwnd);
    if (!w) return;
    // A copy, because every child that finishes removes itself from the parent's own list.
    const std::vector<HWND> children = w->children;
    for (HWND child : children) DestroyTree(child);
    FinishDestroy(hwnd);
}

// Reports a new rectangle that is already stored in the record; old is the one before it. The move
// and size flags are worked out by comparing the two: from (0, 0, 100, 50) to (10, 0, 110, 50) the
// size is still 100 by 50, so SWP_NOSIZE is added and SWP_NOMOVE is not. The WINDOWPOS lives on
// the stack, so a handler may use the pointer only during the message.
void SendWindowPosChanged(HWND hwnd, const RECT& old, UINT flags)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return;
    WINDOWPOS pos{};
    pos.hwnd = hwnd;
    pos.x = w->rect.left;
    pos.y = w->rect.top;
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
    pos.flags = flags | SWP_NOZORDER;
    if (old.left == w->rect.left && old.top == w->rect.top) pos.flags |= SWP_NOMOVE;
    if (old.right - old.left == pos.cx && old.bottom - old.top == pos.cy) pos.flags |= SWP_NOSIZE;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

// The top-level window whose new place the peer is reporting: that change is
// not sent back to the peer (the windows its handlers move or size are).
HWND g_geometryFromPeer = nullptr;

} // namespace

void SetCreateHook(CreateHook hook) { g_createHook = hook; }
void SetDestroyHook(DestroyHook hook) { g_destroyHook = hook; }
void SetPlacementHooks(const PlacementHooks& hooks) { g_placementHooks = hooks; }

UserState& User()
{
    static UserState* state = new UserState;   // windows may outlive static destructors
    return *state;
}

// Turns a handle into its record. The pointer is good until that window is destroyed, so it has to
// be fetched again after a message, a hook or another call that can run handlers. Null returns
// quietly, while an unknown handle also sets the last error.
WindowData* FindWindowData(HWND hwnd)
{
    if (!hwnd) return nullptr;
    auto& map = User().windows;
    auto it = map.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == map.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

// A window without a peer, as when no host was set at its creation, is passed over silently.
void NotifyPeer(HWND hwnd, unsigned changes, const RECT* dirty)
{
    WindowData* w = FindWindowData(hwnd);
    if (w && w->peer) w->peer->Changed(hwnd, changes, dirty);
}

// Climbs the parent chain to the window without WS_CHILD. If a parent record is missing, the climb
// ends at the last window found, so the result can then still be a child.
HWND TopLevelOf(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    while (w && !IsTopLevel(w)) {
        WindowData* p = FindWindowData(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->hwnd : nullptr;
}

// Disables the owner and the root of its owner chain, and remembers only those that were enabled.
// With two dialogs over the same owner, the second finds it already disabled and does not note it,
// so ending the second leaves the owner disabled for the first.
CModalOwners::CModalOwners(HWND owner)
{
    if (!owner) return;
    const HWND root = GetAncestor(owner, GA_ROOTOWNER);
    // When the owner is its own root the second place stays null, so the window is not handled
    // twice.
    const HWND windows[2] = {owner, root != owner ? root : nullptr};
    for (int i = 0; i < 2; ++i) {
        if (!windows[i] || !IsWindowEnabled(windows[i])) continue;
        EnableWindow(windows[i], FALSE);
        m_disabled[i] = windows[i];
    }
}

void CModalOwners::Restore()
{
    // The root first: the owner, enabled last, is the one activated after.
    for (int i = 1; i >= 0; --i) {
        if (m_disabled[i] && IsWindow(m_disabled[i])) EnableWindow(m_disabled[i], TRUE);
        // Cleared so that a second Restore finds nothing to enable.
        m_disabled[i] = nullptr;
    }
}

void SetUiHost(IUiHost* host) { User().host = host; }
IUiHost* GetUiHost() { return User().host; }

void SetWindowObject(HWND hwnd, void* object)
{
    if (WindowData* w = FindWindowData(hwnd)) w->object = object;
}

void* GetWindowObject(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    return w ? w->object : nullptr;
}

// Lists windows with parents before their children, in list order. The stack takes entries from
// its back, so lists are pushed reversed: top-levels A and B, with C and D inside A, come out as
// A, C, D, B. The result is a snapshot; a handle in it may die while the caller walks it.
std::vector<HWND> AllWindows()
{
    std::vector<HWND> out;
    std::vector<HWND> stack(User().topLevels.rbegin(), User().topLevels.rend());
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        WindowData* w = FindWindowData(h);
        if (!w) continue;
        out.push_back(h);
        stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
    }
    return out;
}

// ---- Classes -------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    RegisterStandardClasses();
    auto& classes = User().classes;
    std::string key = ClassKey(wc->lpszClassName);
    // The lookup uses the lowered key, so a name that differs from a registered one only in ASCII
    // case is refused as a duplicate.
    if (classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto data = std::make_unique<WindowClassData>();
    data->name = wc->lpszClassName;
    data->wc = *wc;
    // The caller's strings need not outlive this call, so their pointers are not kept;
    // GetClassInfo fills the name in again from the stored copy.
    data->wc.lpszClassName = nullptr;   // the name lives in data->name
    data->wc.lpszMenuName = nullptr;
    classes.emplace(key, std::move(data));
    // Computed from the number of classes now in the table, 0xC00C when this is the twelfth, and
    // not stored. Zero is left to mean failure.
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    return User().classes.erase(ClassKey(className)) ? TRUE : FALSE;
}

// With a null out this only tests whether the class exists. The name pointer handed back belongs
// to the class table and ends with the class's registration.
BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out)
{
    RegisterStandardClasses();
    auto it = User().classes.find(ClassKey(className));
    if (it == User().classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    if (out) {
        *out = it->second->wc;
        out->lpszClassName = it->second->name.c_str();
    }
    return TRUE;
}

int GetClassName(HWND hwnd, char* out, int size)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !out || size <= 0) return 0;
    // Cuts the name to leave room for the terminator: "Button" into a buffer of 4 gives "But" and
    // returns 3.
    int n = std::min<int>(static_cast<int>(w->cls->name.size()), size - 1);
    std::memcpy(out, w->cls->name.data(), static_cast<size_t>(n));
    out[n] = '\0';
    return n;
}

// ---- Creation and destruction ----------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    RegisterStandardClasses();
    UserState& u = User();
    auto cit = u.classes.find(ClassKey(className));
    if (cit == u.classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    // A child needs a living parent, as its place in the lists and its screen position both come
    // from the parent.
    if (child && !FindWindowData(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A default x discards the given y as well, and a default width below discards the given
    // height.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 800;
        height = 600;
    }

    auto data = std::make_unique<WindowData>();
    WindowData* w = data.get();
    HWND hwnd = reinterpret_cast<HWND>(u.nextHandle);
    // Moves on for each window, so a stale handle is not handed out again here and fails in the
    // lookup instead of reaching a newer window.
    u.nextHandle += 2;
    w->hwnd = hwnd;
    // A bare pointer into the class table: the class must stay registered for as long as one of
    // its windows lives.
    w->cls = cit->second.get();
    w->proc = w->cls->wc.lpfnWndProc;
    w->kind = w->cls->kind;
    w->style = style;
    w->exStyle = exStyle;
    w->instance = instance;
    // Negative sizes become empty ones, so right and bottom do not fall below left and top. The
    // CREATESTRUCT further down still carries the size as the caller gave it.
    w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    // The same argument is a control id for a child and a menu for a top-level window. An owner is
    // raised to its top-level window, so passing a button as parent makes the window around the
    // button the owner.
    if (child) {
        w->parent = parent;
        w->id = reinterpret_cast<UINT_PTR>(menuOrId);
    } else {
        w->owner = parent ? TopLevelOf(parent) : nullptr;
        w->menu = menuOrId;
    }
    // The record must be in the table and in its list before the first message, because handlers
    // reach the window only through its handle.
    u.windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(data));
    if (child)
        FindWindowData(parent)->children.push_back(hwnd);
    else
        u.topLevels.push_back(hwnd);
    if (u.host) {
        IWindowPeer* peer = u.host->CreatePeer(hwnd);
        // Looked up again because the host's code has just run and could have destroyed the
        // window.
        if (WindowData* again = FindWindowData(hwnd)) again->peer = peer;
    }

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // Runs once the window can be found by handle but before WM_NCCREATE, so the hook can prepare
    // it ahead of its first creation message.
    if (g_createHook) g_createHook(hwnd, &cs);
    // A window refused at this stage never had WM_CREATE, so it gets only WM_NCDESTROY. A refusal
    // of WM_CREATE, the -1 below, goes through the full DestroyWindow, with WM_DESTROY as well.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (FindWindowData(hwnd)) FinishDestroy(hwnd);
        return nullptr;
    }
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    w = FindWindowData(hwnd);
    if (!w) return nullptr;
    // Taken from the record and not from the arguments, since a WM_CREATE handler may have resized
    // the window. Width goes in the low word and height in the high word: 800 by 600 is sent as
    // 0x02580320.
    const int cw = w->rect.right - w->rect.left, ch = w->rect.bottom - w->rect.top;
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(cw), static_cast<WORD>(ch)));
    w = FindWindowData(hwnd);
    if (!w) return nullptr;
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->rect.left), static_cast<WORD>(w->rect.top)));
    // The peer gets the complete state in one call, after the creation messages, so it picks up
    // what their handlers changed.
    NotifyPeer(hwnd, PeerChange::Text | PeerChange::Geometry | PeerChange::Enabled | PeerChange::Style |
                         PeerChange::Visible);
    // A window born visible has everything still to paint.
    if (style & WS_VISIBLE) InvalidateRect(hwnd, nullptr, TRUE);
    if ((style & WS_VISIBLE) && !child && !(style & WS_DISABLED)) SetActiveWindow(hwnd);
    // Activation runs handlers too, so the handle is returned only if the window is still there.
    return FindWindowData(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return FALSE;
    // Reached again from a handler during the destruction; the outer call finishes the work.
    if (w->destroying) return TRUE;
    UserState& u = User();
    w->destroying = true;
    // Kept now, because the record is gone by the time the owner is to be activated.
    const HWND owner = w->owner;
    const bool wasActive = (u.active == hwnd);

    // Owned top-level windows go first, as they would with their owner.
    if (IsTopLevel(w)) {
        // Walks a copy, since each nested DestroyWindow takes windows out of the real list. Chains
        // are covered by the recursion: a window owned by an owned window goes before its own
        // owner.
        const std::vector<HWND> tops = u.topLevels;
        for (HWND t : tops) {
            WindowData* tw = FindWindowData(t);
            if (tw && tw->owner == hwnd) DestroyWindow(t);
        }
    }
    // The focus leaves first.
    if (u.focus && (u.focus == hwnd || IsChild(hwnd, u.focus))) {
        HWND old = u.focus;
        u.focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    if (u.capture && (u.capture == hwnd || IsChild(hwnd, u.capture))) ReleaseCapture();
    // Takes the window off the screen before its tree is torn down. Only the style bit and the
    // peer change; no WM_SHOWWINDOW is sent.
    if (w = FindWindowData(hwnd); w && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Visible));
    }
    // Sent while the window and its children still exist, so the handler can still use them.
    if (wasActive) SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);

    DestroyTree(hwnd);

    if (wasActive) {
        u.active = nullptr;
        // A disabled or hidden owner is passed over. A dialog that disabled its owner therefore
        // has to enable it before being destroyed if activation is to go back there.
        if (owner && IsWindow(owner) && IsWindowEnabled(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
    }
    return TRUE;
}

// Unlike FindWindowData this leaves the last error alone. It stays TRUE during destruction until
// the record is erased.
BOOL IsWindow(HWND hwnd)
{
    if (!hwnd) return FALSE;
    return User().windows.count(reinterpret_cast<uintptr_t>(hwnd)) ? TRUE : FALSE;
}

// ---- Flags -------------------------------------------------------------------------

BOOL IsWindowVisible(HWND hwnd)
{
    // Needs the visible bit on the window and on its ancestors up to the top-level one, so a shown
    // child in a hidden parent counts as not visible.
    for (WindowData* w = FindWindowData(hwnd); w; w = IsTopLevel(w) ? nullptr : FindWindowData(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (IsTopLevel(w)) return TRUE;
    }
    return FALSE;
}

// Looks only at the window's own flag: a child of a disabled parent still counts as enabled.
BOOL IsWindowEnabled(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    return w && w->minimized;
}

BOOL IsZoomed(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    return w && w->maximized;
}

// Follows parents only and stops at the top-level window, so an owned window is not a child of its
// owner, and a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    while (w && !IsTopLevel(w)) {
        if (w->parent == parent) return TRUE;
        w = FindWindowData(w->parent);
    }
    return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Both sides are 0 or 1 here, so a call that changes nothing ends without WM_ENABLE: a
    // disabled window with enable 0 compares 1 with 1. The return value is whether the window was
    // disabled before.
    if (wasDisabled == !enable) return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    UserState& u = User();
    // A disabled child gives up the focus, whether it holds it itself or through a descendant; a
    // disabled top-level window keeps it. The style is already changed, so the WM_KILLFOCUS
    // handler sees the window as disabled.
    if (!enable && u.focus && (u.focus == hwnd || IsChild(hwnd, u.focus)) && !IsTopLevel(w)) SetFocus(nullptr);
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Enabled));
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    const bool show = cmdShow != SW_HIDE;
    const bool top = IsTopLevel(w);
    if (show && !wasVisible && top && !w->shownBefore) {
        // Set before the hook, so a ShowWindow made inside it does not run the hook again. The
        // window is still hidden at this point, so the hook can place it before it appears.
        w->shownBefore = true;
        if (g_placementHooks.firstShow) g_placementHooks.firstShow(hwnd);
        if (!(w = FindWindowData(hwnd))) return FALSE;
    }
    if (show != static_cast<bool>(wasVisible)) {
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        // The WM_SHOWWINDOW handler may have destroyed the window; only the earlier visibility is
        // left to report.
        if (!FindWindowData(hwnd)) return wasVisible;
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Visible));
        if (show) InvalidateRect(hwnd, nullptr, TRUE);
    }
    w = FindWindowData(hwnd);
    if (!w) return wasVisible;
    if (top && (cmdShow == SW_SHOWMAXIMIZED || cmdShow == SW_MAXIMIZE) && !w->maximized) {
        // Without a host a screen of 1920 by 1080 is assumed. With a menu bar 20 high, the window
        // goes to y 20 with a height of 1060.
        SIZE screen = User().host ? User().host->ScreenSize() : SIZE{1920, 1080};
        // Set before the resize, so handlers that ask IsZoomed during it get the new answer.
        w->maximized = true;
        w->minimized = false;
        // The client area fills the screen below the menu bar.
        const int bar = GetMenu(hwnd) ? GetSystemMetrics(SM_CYMENU) : 0;
        SetWindowPos(hwnd, nullptr, 0, bar, screen.cx, screen.cy - bar, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (top && (cmdShow == SW_MINIMIZE || cmdShow == SW_SHOWMINIMIZED)) {
        w->minimized = true;
    } else if (top && cmdShow == SW_RESTORE) {
        w->minimized = false;
        w->maximized = false;
    }
    // The no-activate ways of showing are left out, and so is a disabled window, such as an owner
    // behind a modal dialog.
    if (top && show && cmdShow != SW_SHOWNA && cmdShow != SW_SHOWNOACTIVATE && cmdShow != SW_SHOWMINNOACTIVE &&
        IsWindowEnabled(hwnd))
        SetActiveWindow(hwnd);
    if (!show && User().active == hwnd) {
        // Read before the message, as the handler may destroy the window and its record.
        HWND owner = w->owner;
        SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        User().active = nullptr;
        if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) SetActiveWindow(owner);
    }
    return wasVisible;
}

// ---- Geometry --------------------------------------------------------------------------

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return FALSE;
    // The peer's own report; a change its handlers make again is sent back.
    const bool fromPeer = hwnd == g_geometryFromPeer;
    if (fromPeer) g_geometryFromPeer = nullptr;
    const RECT old = w->rect;
    RECT r = old;
    if (!(flags & SWP_NOMOVE)) {
        // The far edges move before left and top are overwritten, since the distance comes from
        // the old values. With left 10, right 110 and x 30, right becomes 130 and the width stays
        // 100.
        r.right += x - r.left;
        r.bottom += y - r.top;
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the position set above, so a call that moves and resizes ends at x + cx
        // and y + cy. Negative sizes count as 0.
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = SiblingList(w);
        if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
        // An insertAfter that is neither a special value nor a living window leaves the order as
        // it was. The topmost values set or clear the style bit, and both put the window at the
        // front of its list.
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_BOTTOM ||
            insertAfter == HWND_NOTOPMOST || FindWindowData(insertAfter)) {
            RemoveFromList(list, hwnd);
            if (insertAfter == HWND_BOTTOM) {
                list.push_back(hwnd);
            } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
                list.insert(list.begin(), hwnd);
            } else {
                auto it = std::find(list.begin(), list.end(), insertAfter);
                // A living window that is not in this list has no place to go after, so the moved
                // window goes to the end.
                list.insert(it == list.end() ? list.end() : it + 1, hwnd);
            }
        }
    }
    // Stored before the message, so handlers that ask for the window or client rectangle get the
    // new one.
    w->rect = r;
    const bool changed = r.left != old.left || r.top != old.top || r.right != old.right || r.bottom != old.bottom;
    if (changed) {
        SendWindowPosChanged(hwnd, old, flags);
        if (!fromPeer) NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Geometry));
        const bool resized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
        // A plain move keeps the contents; only a new size calls for repainting.
        if (resized && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // SWP_NOZORDER is needed: the null insertAfter equals HWND_TOP and would otherwise bring the
    // window to the front.
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Takes over a rectangle reported by the peer. The marker set here makes SetWindowPos skip the
// geometry notice for this one change, which would otherwise echo back to the peer. The userMoved
// hook runs after the handlers, and only if the window outlived them.
void UserInputGeometry(HWND hwnd, const RECT& rect)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return;
    g_geometryFromPeer = hwnd;
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    g_geometryFromPeer = nullptr;
    if (g_placementHooks.userMoved && IsWindow(hwnd)) g_placementHooks.userMoved(hwnd);
}

BOOL GetWindowRect(HWND hwnd, RECT* out)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !out) return FALSE;
    POINT origin{0, 0};
    // A child's rect is relative to its parent, so the parent's screen origin is added; a
    // top-level rect is already in screen coordinates.
    if (!IsTopLevel(w)) origin = ClientOriginOnScreen(w->parent);
    *out = w->rect;
    OffsetRect(out, origin.x, origin.y);
    return TRUE;
}

// The client area is the whole rectangle moved to (0, 0): the stored rect includes no frame, title
// or menu bar.
BOOL GetClientRect(HWND hwnd, RECT* out)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !out) return FALSE;
    *out = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    if (!FindWindowData(hwnd) || !pt) return FALSE;
    POINT o = ClientOriginOnScreen(hwnd);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    if (!FindWindowData(hwnd) || !pt) return FALSE;
    POINT o = ClientOriginOnScreen(hwnd);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count)
{
    // Null stands for the screen, whose origin is (0, 0). From a window at (100, 50) to one at
    // (30, 20) each point moves by (70, 30). The shift is also returned, dx in the low word and dy
    // in the high word, cut to 16 bits each.
    POINT a = from ? ClientOriginOnScreen(from) : POINT{0, 0};
    POINT b = to ? ClientOriginOnScreen(to) : POINT{0, 0};
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// ---- Relations ----------------------------------------------------------------------------

HWND GetParent(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return nullptr;
    if (!IsTopLevel(w)) return w->parent;
    // An owner is reported as parent only for popups. For other top-level windows it can be read
    // with GetWindow and GW_OWNER.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// Returns the former parent, so null can mean either failure or a window that was top-level
// before.
HWND SetParent(HWND hwnd, HWND newParent)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || (newParent && !FindWindowData(newParent))) return nullptr;
    HWND old = IsTopLevel(w) ? nullptr : w->parent;
    // Has to come before the style and parent change, since both decide which list the window is
    // removed from.
    RemoveFromList(SiblingList(w), hwnd);
    if (newParent) {
        w->style |= WS_CHILD;
        w->parent = newParent;
        FindWindowData(newParent)->children.push_back(hwnd);
    } else {
        w->style &= ~WS_CHILD;
        w->parent = nullptr;
        User().topLevels.push_back(hwnd);
    }
    NotifyPeer(hwnd, PeerChange::Style | PeerChange::Geometry);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return nullptr;
    switch (flags) {
    case GA_PARENT: return IsTopLevel(w) ? GetDesktopWindow() : w->parent;
    case GA_ROOT: return TopLevelOf(hwnd);
    // GA_ROOT stops at the top-level window, while this goes on through the owners: for a button
    // in a dialog owned by the main window, GA_ROOT gives the dialog and this gives the main
    // window.
    case GA_ROOTOWNER: {
        HWND h = TopLevelOf(hwnd);
        while (WindowData* t = FindWindowData(h)) {
            if (!t->owner) break;
            h = t->owner;
        }
        return h;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER) return IsTopLevel(w) ? w->owner : nullptr;
    std::vector<HWND>& list = SiblingList(w);
    // The position is the end if the window is not in the list, and the next and previous cases
    // test for that before stepping.
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (cmd) {
    case GW_HWNDFIRST: return list.empty() ? nullptr : list.front();
    case GW_HWNDLAST: return list.empty() ? nullptr : list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd) return User().topLevels.empty() ? nullptr : User().topLevels.front();
    return GetWindow(hwnd, GW_CHILD);
}

// The desktop has no record. GetTopWindow and FindWindowEx take null as the top-level list, and
// MapWindowPoints takes it as the screen.
HWND GetDesktopWindow() { return nullptr; }

HWND GetDlgItem(HWND dialog, int id)
{
    WindowData* w = FindWindowData(dialog);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        WindowData* cw = FindWindowData(c);
        // Compared as int, so an id of -1 matches whether it was stored as 32 bits or
        // sign-extended. Only direct children are searched, and the first match wins.
        if (cw && static_cast<int>(cw->id) == id) return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    // A top-level window has no id, because that creation argument was its menu.
    return (w && !IsTopLevel(w)) ? static_cast<int>(w->id) : 0;
}

// ---- Text and long values ------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!IsWindow(hwnd)) return FALSE;
    // Goes through the window procedure instead of writing the record, so a control can react to
    // its new text. A null text is sent as an empty string.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* out, int size)
{
    if (!out || size <= 0) return 0;
    // Leaves the caller a terminated string even if the window is unknown or its handler writes
    // nothing.
    out[0] = '\0';
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLength(HWND hwnd)
{
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return 0;
    const bool dialog = w->kind == ControlKind::Dialog;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(IsTopLevel(w) ? w->owner : w->parent);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    // Goes through a signed 32-bit value, so a style with the top bit, WS_POPUP, comes back
    // negative on 64 bits. SetWindowLongPtr casts to DWORD, which drops the extension again.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    // The dialog slots count only for windows of the dialog kind; others read 0 here, and writes
    // to them are ignored.
    case DWLP_MSGRESULT: return dialog ? w->dlgMsgResult : 0;
    case DWLP_DLGPROC: return dialog ? reinterpret_cast<LONG_PTR>(w->dlgProc) : 0;
    case DWLP_USER: return dialog ? w->dlgUser : 0;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    const bool dialog = w->kind == ControlKind::Dialog;
    switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
        // Changes the owner of a top-level window only. A child's parent is left as it is, because
        // moving between lists is the work of SetParent.
        if (IsTopLevel(w)) w->owner = reinterpret_cast<HWND>(value);
        break;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE: {
        const DWORD before = w->style;
        // Visibility and the enabled flag change only through their own calls
        // here too, so that their messages are sent.
        w->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED)) | (before & (WS_VISIBLE | WS_DISABLED));
        // The record still holds the old disabled and visible bits at this point, so these calls
        // see a real change and do not return early. If WS_VISIBLE was set and the new value lacks
        // it, the XOR leaves that bit and ShowWindow hides the window. Showing uses SW_SHOWNA, so
        // a style change does not activate.
        if ((before ^ static_cast<DWORD>(value)) & WS_DISABLED) EnableWindow(hwnd, !(value & WS_DISABLED));
        if ((before ^ static_cast<DWORD>(value)) & WS_VISIBLE) ShowWindow(hwnd, (value & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Style));
        break;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Style)); break;
    case GWLP_USERDATA: w->userData = value; break;
    case DWLP_MSGRESULT: if (dialog) w->dlgMsgResult = value; break;
    case DWLP_DLGPROC: if (dialog) w->dlgProc = reinterpret_cast<DLGPROC>(value); break;
    case DWLP_USER: if (dialog) w->dlgUser = value; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    return old;
}

// ---- Finding windows ------------------------------------------------------------------------

HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName)
{
    std::vector<HWND> list;
    if (parent) {
        WindowData* p = FindWindowData(parent);
        if (!p) return nullptr;
        list = p->children;
    } else {
        list = User().topLevels;
    }
    auto it = list.begin();
    if (childAfter) {
        // The search starts behind childAfter, so passing the last result finds the next match. If
        // childAfter is not in the list the position is the end and the result is null.
        it = std::find(list.begin(), list.end(), childAfter);
        if (it != list.end()) ++it;
    }
    for (; it != list.end(); ++it) {
        WindowData* w = FindWindowData(*it);
        if (!w) continue;
        // A null or numeric class name matches any class, and case does not matter. The title
        // below must match exactly and is compared with the text in the record, without sending
        // WM_GETTEXT.
        if (className && !IS_INTRESOURCE(className) && MbcsCompareNoCase(w->cls->name.c_str(), className) != 0) continue;
        if (windowName && w->text != windowName) continue;
        return *it;
    }
    return nullptr;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) { return FindWindowEx(nullptr, nullptr, className, windowName); }

// Looks through the direct children only, from the end of the list, and skips hidden ones. The
// point is in the parent's client coordinates, as are the children's rects. With no hit the parent
// itself is returned, which is how WindowFromPoint knows it has reached the innermost window.
HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    WindowData* w = FindWindowData(parent);
    if (!w) return nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        WindowData* c = FindWindowData(*it);
        if (c && (c->style & WS_VISIBLE) && PtInRect(&c->rect, pt)) return *it;
    }
    return parent;
}

HWND WindowFromPoint(POINT pt)
{
    for (HWND top : User().topLevels) {
        WindowData* w = FindWindowData(top);
        if (!w || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, pt)) continue;
        HWND h = top;
        for (;;) {
            // Converted from the screen point afresh at every level, as each window has its own
            // client origin.
            POINT local = pt;
            ScreenToClient(h, &local);
            HWND c = ChildWindowFromPoint(h, local);
            if (!c || c == h) return h;
            h = c;
        }
    }
    return nullptr;
}

// Calls proc for the descendants depth first, a child before its own children. It works on copies
// of the lists, so proc may destroy windows; those already gone are skipped.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    WindowData* w = FindWindowData(parent);
    if (!w) return FALSE;
    const std::vector<HWND> children = w->children;
    for (HWND c : children) {
        if (!IsWindow(c)) continue;
        if (!proc(c, lParam)) return FALSE;
        // The nested call also returns FALSE when proc has destroyed c, because its lookup fails.
        // Testing that c still exists and has children keeps that case from ending the enumeration
        // as if proc had asked to stop.
        if (!EnumChildWindows(c, proc, lParam) && IsWindow(c) && FindWindowData(c)->children.size()) return FALSE;
    }
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    const std::vector<HWND> tops = User().topLevels;
    for (HWND t : tops)
        if (IsWindow(t) && !proc(t, lParam)) return FALSE;
    return TRUE;
}

// ---- Focus, activation and capture -------------------------------------------------------

HWND SetFocus(HWND hwnd)
{
    UserState& u = User();
    if (hwnd && !FindWindowData(hwnd)) return nullptr;
    HWND old = u.focus;
    if (old == hwnd) return old;
    if (hwnd) {
        HWND top = TopLevelOf(hwnd);
        // Activation comes before the focus change. Its handlers may already set the focus to this
        // window, and then the next line ends the call without sending the messages twice.
        if (top && u.active != top) SetActiveWindow(top);
        if (u.focus == hwnd) return old;
    }
    // Stored before the messages, so GetFocus in the WM_KILLFOCUS handler returns the new window.
    u.focus = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed this window;
    // WM_SETFOCUS then no longer applies.
    if (hwnd && IsWindow(hwnd) && u.focus == hwnd) {
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Focus));
    }
    return old;
}

HWND GetFocus() { return User().focus; }

void UserInputFocus(HWND hwnd)
{
    if (hwnd && !IsWindow(hwnd)) return;
    if (User().focus != hwnd) SetFocus(hwnd);
}

// Activates the top-level window around hwnd, or none for null, and returns the one active before.
// The new value is stored first; if the handler of the deactivated window activates another one,
// WA_ACTIVE is not sent for this one.
HWND SetActiveWindow(HWND hwnd)
{
    UserState& u = User();
    HWND top = hwnd ? TopLevelOf(hwnd) : nullptr;
    HWND old = u.active;
    if (top == old) return old;
    u.active = top;
    if (old && IsWindow(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top));
    if (top && IsWindow(top) && u.active == top) {
        SendMessage(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
        NotifyPeer(top, static_cast<unsigned>(PeerChange::Focus));
    }
    return old;
}

HWND GetActiveWindow() { return User().active; }

void UserInputActivate(HWND hwnd)
{
    // Checks the top-level window's enabled flag, which SetActiveWindow does not, so user input
    // cannot activate an owner that a modal dialog has disabled.
    if (IsWindow(hwnd) && IsWindowEnabled(TopLevelOf(hwnd))) SetActiveWindow(hwnd);
}

// Foreground and active are the same state here, so for a living window this only activates and
// reports success.
BOOL SetForegroundWindow(HWND hwnd)
{
    if (!IsWindow(hwnd)) return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return User().active; }

// The zeros are not used as position or size, because the two flags turn both parts off.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND SetCapture(HWND hwnd)
{
    UserState& u = User();
    HWND old = u.capture;
    // An unknown or null handle ends the capture instead of failing. The former holder is told
    // only when the capture really moves to another window or to none.
    u.capture = IsWindow(hwnd) ? hwnd : nullptr;
    if (old && old != u.capture && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(u.capture));
    return old;
}

BOOL ReleaseCapture()
{
    UserState& u = User();
    HWND old = u.capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds no holder and
    // the calls do not loop.
    u.capture = nullptr;
    if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return User().capture; }

BOOL FlashWindow(HWND hwnd, BOOL) { return IsWindow(hwnd); }

HMENU GetMenu(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    return (w && IsTopLevel(w)) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !IsTopLevel(w)) return FALSE;
    // The menu replaced here is only dropped from the record, not destroyed; that stays with the
    // caller.
    w->menu = menu;
    NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Menu));
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd)
{
    if (!IsWindow(hwnd)) return FALSE;
    // The menu handle is the same as before, so the peer learns of changed items only through this
    // notice.
    NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Menu));
    return TRUE;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    if (!info || !IsWindow(hwnd)) return FALSE;
    // The window procedure fills in info; a result of 0 from it is reported as failure.
    return SendMessage(hwnd, WM_LAYER_GETSCROLLINFO, static_cast<WPARAM>(bar), reinterpret_cast<LPARAM>(info)) != 0;
}
