/*
 * Ties framework objects to window handles and carries messages from the window procedure to their
 * handlers. A new window gets its object from the creation hook during CreateEx; an existing one
 * is bound by SubclassWindow. AfxWndProc then records each message on a per-thread stack and calls
 * WindowProc, which tries OnWndMsg (reflection to controls, command routing, message maps) and
 * falls back to DefWindowProc. Default replays the top of that stack, so a handler reaches default
 * processing without passing parameters. WM_NCDESTROY ends the binding, and PostNcDestroy is the
 * framework's last call on the object.
 */
#include "AfxWin.h"

#include "platform/afx/AfxFrame.h"
#include "platform/gdi/AfxGdi.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/UiHost.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Wrapper objects for windows and menus that no framework object owns; they
// live until their window or menu goes.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& TempWindows()
{
    // Allocated once and not freed, so no wrapper is destroyed at exit. Erasing an entry leaves
    // the window open, because ~CWnd destroys only a window that is registered to it.
    static auto* m = new std::unordered_map<HWND, std::unique_ptr<CWnd>>;
    return *m;
}

std::unordered_map<HMENU, std::unique_ptr<CMenu>>& TempMenus()
{
    // A CMenu destroys the handle it holds, so an entry must have its m_hMenu cleared before it is
    // erased.
    static auto* m = new std::unordered_map<HMENU, std::unique_ptr<CMenu>>;
    return *m;
}

// The object waiting for its window. Being per thread, creations on two threads cannot take each
// other's object.
thread_local CWnd* t_pendingCreate = nullptr;
// Messages inside AfxWndProc on this thread, innermost last. If a WM_COMMAND handler causes a
// WM_SIZE, the stack holds two, and Default sees WM_SIZE until that handler returns.
thread_local std::vector<MSG> t_messageStack;

// Binds the pending object while the window is being created, so messages sent after this hook
// already reach the object's handlers.
void CreateHookProc(HWND hwnd, const CREATESTRUCT*)
{
    CWnd* object = t_pendingCreate;
    if (!object) return;
    // Cleared at once: child windows made during WM_CREATE would otherwise be given their parent's
    // object.
    t_pendingCreate = nullptr;
    object->m_hWnd = hwnd;
    SetWindowObject(hwnd, object);
    // The class's own procedure is kept for default processing. If it is already AfxWndProc, null
    // takes its place, since DefWindowProc would otherwise call back into the object without end.
    object->m_pfnSuper = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    if (object->m_pfnSuper == AfxWndProc) object->m_pfnSuper = nullptr;
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
}

// The pre-translate chain for input: Enter on a dialog's push button, the
// application's PreTranslateMessage (which walks the windows), then the dialog
// keys of a dialog that has no framework object of its own.
bool PreTranslateProc(MSG* msg)
{
    if (PressFocusedDialogButton(msg)) return true;
    if (CWinApp* app = AfxGetApp()) {
        if (app->PreTranslateMessage(msg)) return true;
    } else if (AfxWalkPreTranslate(msg)) {
        return true;
    }
    // A handler above may have destroyed the target without claiming the message. It then counts
    // as consumed, as there is no window left to receive it.
    if (!IsWindow(msg->hwnd)) return true;
    if (HWND top = GetAncestor(msg->hwnd, GA_ROOT); top && !CWnd::FromHandlePermanent(top) &&
                                                     GetDialogTemplateId(top) != 0) {
        if (IsDialogMessage(top, msg)) return true;
    }
    return false;
}

void IdleProc()
{
    if (CWinApp* app = AfxGetApp()) app->RunIdle();
}

// Pushes the message for the length of a scope; the destructor pops it on return and when an
// exception unwinds, so nested dispatches stay in step.
struct MessageScope {
    MessageScope(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        MSG msg{};
        msg.hwnd = h;
        msg.message = m;
        msg.wParam = w;
        msg.lParam = l;
        t_messageStack.push_back(msg);
    }
    ~MessageScope() { t_messageStack.pop_back(); }
};

// Controls that report to their parent through these messages carry their own
// handle where the parent can find it.
HWND ChildOfNotification(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null means no control to ask: a menu's WM_COMMAND has lParam 0, and WM_MEASUREITEM falls to
    // the default case because its structure holds no window handle.
    switch (msg) {
    case WM_COMMAND: return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY: return reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM: return reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN: case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: return reinterpret_cast<HWND>(lParam);
    case WM_HSCROLL: case WM_VSCROLL: return reinterpret_cast<HWND>(lParam);
    default: (void)wParam; return nullptr;
    }
}

} // namespace

BOOL AfxWalkPreTranslate(MSG* msg)
{
    // Climbs to the parent only from a WS_CHILD window, so the walk ends at the first top-level
    // one. For an edit field in a dialog it visits the field and the dialog, but not the frame
    // owning the dialog.
    for (HWND h = msg->hwnd; h; h = (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->PreTranslateMessage(msg)) return TRUE;
        // A handler that declined may still have destroyed h, which ends the climb; TRUE keeps the
        // message from going further.
        if (!IsWindow(h)) return TRUE;
    }
    return FALSE;
}

void AfxInitWindowLayer()
{
    static bool done = false;
    if (done) return;
    done = true;
    SetCreateHook(CreateHookProc);
    SetPreTranslateHook(PreTranslateProc);
    SetIdleHook(IdleProc);
    // Drops the wrapper with its window; otherwise a reused handle value would find the stale
    // entry in FromHandle.
    SetDestroyHook([](HWND hwnd) {
        TempWindows().erase(hwnd);
    });
}

void AfxHookWindowCreate(CWnd* object)
{
    AfxInitWindowLayer();
    t_pendingCreate = object;
}

// Matters when creation failed before the hook ran: the next window on this thread would then take
// the leftover object.
void AfxUnhookWindowCreate() { t_pendingCreate = nullptr; }

// Null outside AfxWndProc. The pointer leads into a vector that changes as messages nest, so read
// the fields before anything that may dispatch another message.
const MSG* AfxGetCurrentMessage() { return t_messageStack.empty() ? nullptr : &t_messageStack.back(); }

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // Map nodes do not move and no entry is erased, so the returned name stays valid for the life
    // of the process.
    static std::map<std::string, std::string>* names = new std::map<std::string, std::string>;
    char key[128];
    // The four attributes identify the class: equal values reuse the earlier registration, another
    // cursor handle makes a new class. With CS_DBLCLKS (8) the key starts with Afx:8:.
    std::snprintf(key, sizeof(key), "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    auto it = names->find(key);
    if (it != names->end()) return it->second.c_str();
    WNDCLASS wc{};
    wc.style = classStyle;
    // AfxWndProc is installed per window by the creation hook, which then keeps this procedure as
    // the object's m_pfnSuper.
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = key;
    RegisterClass(&wc);
    return names->emplace(key, key).first->second.c_str();
}

LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = CWnd::FromHandlePermanent(hwnd);
    if (!w) return ::DefWindowProc(hwnd, msg, wParam, lParam);
    MessageScope scope(hwnd, msg, wParam, lParam);
    LRESULT r = w->WindowProc(msg, wParam, lParam);
    // The object may have deleted itself in PostNcDestroy, so w is only compared before it is
    // used. A match means the window is still registered to it and the cleanup has not run.
    if (msg == WM_NCDESTROY && GetWindowObject(hwnd) == w) {
        // The handler did not run the base cleanup: detach, then let the
        // object finish (it may delete itself).
        SetWindowObject(hwnd, nullptr);
        // Cleared first, so that ~CWnd does not destroy the window again if PostNcDestroy deletes
        // the object.
        w->m_hWnd = nullptr;
        w->PostNcDestroy();
    }
    return r;
}

// ---- CMenu ----------------------------------------------------------------------------

CMenu::~CMenu()
{
    // A CMenu owns its handle; call Detach first if the menu is to stay.
    if (m_hMenu) ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu) return nullptr;
    auto& temps = TempMenus();
    // No hook reports the end of a menu, so dead entries are swept out before each lookup. A
    // pointer from here can go stale at the next call after its menu is destroyed.
    for (auto it = temps.begin(); it != temps.end();) {
        if (!IsMenu(it->first)) {
            // Without this the wrapper's destructor would pass the dead handle to DestroyMenu.
            it->second->m_hMenu = nullptr;
            it = temps.erase(it);
        } else {
            ++it;
        }
    }
    auto it = temps.find(menu);
    if (it != temps.end()) return it->second.get();
    auto wrapper = std::make_unique<CMenu>();
    wrapper->m_hMenu = menu;
    CMenu* p = wrapper.get();
    temps.emplace(menu, std::move(wrapper));
    return p;
}

BOOL CMenu::Attach(HMENU menu)
{
    if (m_hMenu || !menu) return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

// A failed system call returns null, which Attach turns into FALSE. The object must hold no menu
// beforehand.
BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenu(nullptr, MAKEINTRESOURCE(id))); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu) return FALSE;
    BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return ok;
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    // The call without a buffer returns only the length. One more character is reserved for the
    // terminator, so a 4-character item gets a buffer of 5.
    int n = ::GetMenuString(m_hMenu, id, nullptr, 0, flags);
    char* buf = text.GetBuffer(n + 1);
    ::GetMenuString(m_hMenu, id, buf, n + 1, flags);
    text.ReleaseBuffer();
    return text.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, SafeHwnd(owner), rect);
}

// ---- CWnd: objects and handles -------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::~CWnd()
{
    // A temporary wrapper fails the last test, so erasing it leaves its window alone.
    if (m_hWnd && IsWindow(m_hWnd) && GetWindowObject(m_hWnd) == this) {
        // The object goes first: the window must not call back into it.
        HWND h = m_hWnd;
        // From here WM_DESTROY and WM_NCDESTROY no longer find the object and PostNcDestroy is not
        // called; the derived parts are already gone at this point.
        SetWindowObject(h, nullptr);
        // The control's own procedure must see the destruction messages to free its data.
        if (m_pfnSuper) SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_hWnd = nullptr;
        ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd) return nullptr;
    return static_cast<CWnd*>(GetWindowObject(hwnd));
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    // A dead handle gets no wrapper, since no destroy hook would come to remove it.
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    if (CWnd* p = FromHandlePermanent(hwnd)) return p;
    auto& temps = TempWindows();
    auto it = temps.find(hwnd);
    if (it != temps.end()) return it->second.get();
    AfxInitWindowLayer();
    auto wrapper = std::make_unique<CWnd>();
    wrapper->m_hWnd = hwnd;
    CWnd* p = wrapper.get();
    temps.emplace(hwnd, std::move(wrapper));
    return p;
}

CDC* CWnd::DCFromHandle(HDC dc) { return CDC::FromHandle(dc); }

// Registers the object but leaves the window procedure alone; SubclassWindow adds the routing of
// messages. A window that already has a permanent object is refused.
BOOL CWnd::Attach(HWND hwnd)
{
    if (m_hWnd || !IsWindow(hwnd) || GetWindowObject(hwnd)) return FALSE;
    // The permanent object replaces the wrapper. Pointers kept from an earlier FromHandle end here
    // and must be fetched again.
    if (auto it = TempWindows().find(hwnd); it != TempWindows().end()) {
        it->second->m_hWnd = nullptr;
        TempWindows().erase(it);
    }
    m_hWnd = hwnd;
    SetWindowObject(hwnd, this);
    return TRUE;
}

// Neither destroys the window nor restores its procedure; UnsubclassWindow does the latter.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h && GetWindowObject(h) == this) SetWindowObject(h, nullptr);
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd)) return FALSE;
    // The object is attached first, so the first message through AfxWndProc already finds it.
    WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    m_pfnSuper = (old == AfxWndProc) ? nullptr : old;
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND h = ::GetDlgItem(SafeHwnd(parent), static_cast<int>(id));
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // Needs m_hWnd, which Detach clears, so the order matters.
    if (m_pfnSuper) SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- CWnd: creation and destruction ---------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // An override picks its own class by filling lpszClass before calling this. The default class
    // has no background brush, so default processing erases nothing.
    if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU idOrMenu, LPVOID param)
{
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = param;
    // The override may change cs, and the creation below uses the changed values. On refusal
    // PostNcDestroy still runs, so an object that deletes itself there must not be used after
    // FALSE.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                              cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    return h != nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parentOrOwner, UINT id, LPVOID param)
{
    // Turns corners into a size: {10, 20, 110, 70} becomes position 10, 20 and size 100 by 50. The
    // id travels as the menu handle, which Win32 reads as the control id for a WS_CHILD window.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, SafeHwnd(parentOrOwner),
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // WM_NCDESTROY is handled inside this call, so an object whose PostNcDestroy deletes it must
    // not be touched afterwards.
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

// ---- CWnd: dispatch -----------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(msg, wParam, lParam, &result)) result = DefWindowProc(msg, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The replaced procedure holds the control's real behaviour, which the system default lacks.
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, msg, wParam, lParam);
    return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Replays the original parameters, so changing a handler's argument has no effect here. To
    // pass other values, call DefWindowProc directly.
    const MSG* m = AfxGetCurrentMessage();
    if (!m || !m_hWnd) return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    // Commands and notifications have their own routing and do not reach the map loop below; FALSE
    // leaves them to DefWindowProc.
    if (msg == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (msg == WM_NOTIFY) {
        if (OnNotify(wParam, lParam, &r)) {
            *result = r;
            return TRUE;
        }
        return FALSE;
    }
    // Notifications a control draws or colours itself for go to its object first.
    if (msg == WM_DRAWITEM || msg == WM_MEASUREITEM || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) ||
        ((msg == WM_HSCROLL || msg == WM_VSCROLL) && lParam)) {
        HWND child = ChildOfNotification(msg, wParam, lParam);
        CWnd* c = child ? FromHandlePermanent(child) : nullptr;
        if (c && c != this && c->OnChildNotify(msg, wParam, lParam, &r)) {
            *result = r;
            return TRUE;
        }
    }
    // Searches the most derived map first, then its bases. A handler returning true ends the
    // search; false lets later entries and base maps try. An nMessage of 0 closes a table.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != 0; ++e) {
            if (e->nMessage != msg || msg == WM_COMMAND || msg == WM_NOTIFY) continue;
            AfxMessage m{msg, wParam, lParam, 0, 0, nullptr, &r};
            if (e->handler(this, m)) {
                *result = r;
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // For wParam 0x03000065 the id is 0x65 (101) and the code 0x0300 (EN_CHANGE). The code is
    // sign-extended: 0xFFFF becomes -1.
    const UINT id = LOWORD(wParam);
    const int code = static_cast<SHORT>(HIWORD(wParam));
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control) {
        // The control's own object may take its notification first.
        if (CWnd* c = FromHandlePermanent(control); c && c != this) {
            LRESULT r = 0;
            if (c->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
        }
        // The control's object may have destroyed this window and still declined; the command then
        // counts as handled.
        if (!IsWindow(m_hWnd)) return TRUE;
        return OnCmdMsg(id, code, nullptr, nullptr);
    }
    // A menu or bar command: routed only while update-UI leaves it enabled.
    class CTestCmdUI : public CCmdUI {
    public:
        // Stays TRUE when no update handler answers, so such a command is routed as enabled.
        BOOL enabled = TRUE;
        void Enable(BOOL on) override
        {
            enabled = on;
            m_bEnableChanged = TRUE;
        }
    } state;
    state.m_nID = id;
    // Asked again at the moment of the command, because an accelerator can send it without its
    // menu having been opened.
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.enabled) return TRUE;
    return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm) return FALSE;
    if (CWnd* c = FromHandlePermanent(nm->hwndFrom); c && c != this) {
        if (c->OnChildNotify(WM_NOTIFY, 0, lParam, result)) return TRUE;
    }
    AFX_NOTIFY notify{result, nm};
    // WM_NOTIFY in the high word keeps these codes apart from WM_COMMAND codes on the shared
    // route. NM_CLICK (-2) has the low word 0xFFFE and becomes 0x004EFFFE.
    const int code = static_cast<int>(MAKELONG(static_cast<WORD>(nm->code), static_cast<WORD>(WM_NOTIFY)));
    // A tool named by its window asks for its text under the id 0: the handler
    // finds the window in the notification.
    UINT id = static_cast<UINT>(nm->idFrom);
    if (nm->code == TTN_NEEDTEXTA && (reinterpret_cast<NMTTDISPINFO*>(nm)->uFlags & TTF_IDISHWND)) id = 0;
    return OnCmdMsg(id, code, &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(msg, wParam, lParam, result);
}

// Looks for a reflected entry in the control's own maps. Messages other than WM_COMMAND and
// WM_NOTIFY return FALSE, so a control that draws itself has to override OnChildNotify.
BOOL CWnd::ReflectChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Reflected entries: WM_COMMAND with the control's code, WM_NOTIFY with its code.
    UINT reflectMsg = 0;
    int code = 0;
    void* extra = nullptr;
    if (msg == WM_COMMAND) {
        reflectMsg = WM_COMMAND;
        code = static_cast<SHORT>(HIWORD(wParam));
    } else if (msg == WM_NOTIFY) {
        reflectMsg = WM_NOTIFY;
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // The code is used whole here, without the packing OnNotify applies.
        code = static_cast<int>(nm->code);
        extra = nm;
    } else {
        return FALSE;
    }
    const UINT reflectId = (reflectMsg == WM_COMMAND) ? AFX_REFLECT_COMMAND : AFX_REFLECT_NOTIFY;
    LRESULT dummy = 0;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map->lpEntries, reflectMsg, code, reflectId);
        if (!e) continue;
        AfxMessage m{reflectMsg, wParam, lParam, reflectId, code, extra, result ? result : &dummy};
        // The first map with a match decides. If its handler returns false, base maps are not
        // tried and the parent may handle the notification.
        return e->handler(this, m) ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    CWnd* c = FromHandlePermanent(child);
    // Repeats the message now being handled, so it works only from within the parent's handler.
    const MSG* m = AfxGetCurrentMessage();
    if (!c || !m) return FALSE;
    return c->OnChildNotify(m->message, m->wParam, m->lParam, result);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        ::SendMessage(c, msg, wParam, lParam);
        // The message may have destroyed c, so it is checked before descending.
        if (deep && IsWindow(c)) FromHandle(c)->SendMessageToDescendants(msg, wParam, lParam, deep);
    }
}

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler)
{
    class CControlCmdUI : public CCmdUI {
    public:
        void Enable(BOOL on) override
        {
            m_bEnableChanged = TRUE;
            ::EnableWindow(m_pOther->m_hWnd, on);
        }
        void SetCheck(int check) override
        {
            if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)
                m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
        }
        void SetText(LPCSTR text) override { m_pOther->SetWindowText(text); }
    } state;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // The state object is reused, so control and id are set anew for each child. Ids 1 to
        // 0xEFFF take part; an id of -1 becomes 0xFFFFFFFF as UINT and drops out.
        state.m_pOther = FromHandle(c);
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(c));
        // Only controls that stand for commands take part (not labels).
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(IDC_STATIC) || state.m_nID >= 0xF000) continue;
        // Only push buttons are disabled for want of a handler; check boxes
        // and the like keep their state.
        const LRESULT code = ::SendMessage(c, WM_GETDLGCODE, 0, 0);
        // A push button reports DLGC_BUTTON with one of the two push-button flags, a check box
        // DLGC_BUTTON without them.
        const bool push = (code & DLGC_BUTTON) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
        state.DoUpdate(target, disableIfNoHandler && push);
    }
}

// ---- CWnd: state, geometry and text ---------------------------------------------------------

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
{
    HWND insert = after ? after->m_hWnd : nullptr;
    if (after == reinterpret_cast<const CWnd*>(HWND_TOPMOST)) insert = HWND_TOPMOST;
    if (after == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST)) insert = HWND_NOTOPMOST;
    if (after == reinterpret_cast<const CWnd*>(HWND_BOTTOM)) insert = HWND_BOTTOM;
    return ::SetWindowPos(m_hWnd, insert, x, y, cx, cy, flags);
}

// A RECT is laid out as two POINTs, left/top and right/bottom, so each corner is converted on its
// own.
void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(r) + 1);
}

void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(r) + 1);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Centres on the given window, else on the owner, else on the screen. A child uses its
    // parent's client area instead, since SetWindowPos places a child in those coordinates.
    HWND ref = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    if (GetStyle() & WS_CHILD) {
        ref = ::GetParent(m_hWnd);
        ::GetClientRect(ref, &area);
    } else if (ref) {
        ::GetWindowRect(ref, &area);
    }
    RECT me;
    ::GetWindowRect(m_hWnd, &me);
    // In an area from 100 to 900, a window 300 wide gets its left edge at (100 + 900 - 300) / 2 =
    // 350.
    const int w = me.right - me.left, h = me.bottom - me.top;
    ::SetWindowPos(m_hWnd, nullptr, (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetStyle();
    // Removal comes first, so a bit named in both arguments ends up set: style 5, remove 1, add 3
    // gives (5 & ~1) | 3 = 7.
    DWORD next = (style & ~remove) | add;
    // FALSE means that nothing had to change.
    if (style == next) return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    // SWP_FRAMECHANGED, for one, makes a changed border take effect; the fixed flags keep place,
    // size and order.
    if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    DWORD style = GetExStyle();
    DWORD next = (style & ~remove) | add;
    if (style == next) return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
    return TRUE;
}

int CWnd::SetDlgCtrlID(int id)
{
    return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, id));
}

void CWnd::GetWindowText(CString& text) const
{
    // An empty text gives n = 0 and a buffer of one for the terminator.
    int n = ::GetWindowTextLength(m_hWnd);
    char* buf = text.GetBuffer(n + 1);
    ::GetWindowText(m_hWnd, buf, n + 1);
    text.ReleaseBuffer();
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(font->GetSafeHandle()) : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    // A control that uses the system font answers 0, which gives null.
    HFONT f = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    return f ? CFont::FromHandle(f) : nullptr;
}

CWnd* CWnd::GetOwner() const
{
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // A child window has no owner in Win32, so its parent stands in.
    if (!owner && (GetStyle() & WS_CHILD)) owner = ::GetParent(m_hWnd);
    return FromHandle(owner);
}

CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(c) == id) {
            // With onlyPermanent, a match without its own object is passed over and the search
            // goes on.
            CWnd* w = onlyPermanent ? FromHandlePermanent(c) : FromHandle(c);
            if (w) return w;
        }
        // Depth first: a child's subtree is searched before its next sibling. The children visited
        // get wrappers even with onlyPermanent.
        if (CWnd* found = FromHandle(c)->GetDescendantWindow(id, onlyPermanent)) return found;
    }
    return nullptr;
}

BOOL CWnd::RedrawWindow(const RECT* r, void*, UINT flags) { return ::RedrawWindow(m_hWnd, r, nullptr, flags); }

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND c = ::GetDlgItem(m_hWnd, id);
    if (!c) {
        // Clears the caller's old text when the control does not exist.
        text.Empty();
        return 0;
    }
    FromHandle(c)->GetWindowText(text);
    return text.GetLength();
}

int CWnd::GetCheckedRadioButton(int first, int last) const
{
    // Both ends are included. 0 means none is checked, so it cannot serve as a button id.
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
    return 0;
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    if (!caption) caption = AfxGetAppName();
    return ::MessageBox(m_hWnd, text, caption, type);
}

// ---- Handlers with default processing --------------------------------------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// The defaults from here on ignore their arguments and let Default replay the current message, so
// call them only while that message is being handled.
void CWnd::OnDestroy() { Default(); }

void CWnd::OnNcDestroy()
{
    // The window goes: the object lets go of it, then may delete itself.
    HWND h = m_hWnd;
    // The default procedure needs this message and m_hWnd, so it runs before the object lets go.
    Default();
    if (h && GetWindowObject(h) == this) SetWindowObject(h, nullptr);
    m_hWnd = nullptr;
    // The object may be gone after this call; nothing may use it.
    PostNcDestroy();
}

void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
// Nonzero tells the sender that the background has been erased.
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnXButtonDown(UINT, UINT, CPoint) { Default(); }
void CWnd::OnXButtonUp(UINT, UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnDropFiles(HDROP) { Default(); }

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    // The item's control may draw itself; default processing follows only if it declines.
    if (!ReflectLastMsg(dis->hwndItem)) Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }

// An override that returns its own brush must keep it alive, as the system does not delete it.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }

void CWnd::DoDataExchange(CDataExchange*) {}
