// Messages: synchronous sends, the thread-safe posted queue with its quit
// message, the default window procedure, timers, the key and button state,
// cursors, system metrics and the input entry points the host calls.

#include "platform/user/WindowImpl.h"

#include "platform/gdi/Gdi.h"
#include "platform/kernel/Clock.h"
#include "platform/res/Icons.h"

#include <array>
#include <atomic>
#include <cstring>
#include <set>

namespace {

// Every member is guarded by lock, since any thread may post while the UI thread drains. messages
// keeps arrival order. The mutex is not recursive, so the functions here copy what they need under
// it and call the host or release messages only after letting it go.
struct PostedQueue {
    std::mutex lock;
    std::deque<MSG> messages;
    // Window and id of each tick that QueueTimerMessage has put in messages. Code that takes a
    // WM_TIMER out of the queue must erase its key here too, or later ticks of that timer would be
    // refused as still pending.
    std::set<std::pair<HWND, UINT_PTR>> pendingTimers;
    // A flag and not an entry in messages, so that PeekMessage can hold the quit back until no
    // queued message matches.
    bool quit = false;
    int quitCode = 0;
};

PostedQueue& Queue()
{
    // Allocated once and never freed, so a thread that still posts while static objects are being
    // destroyed finds a live mutex.
    static PostedQueue* q = new PostedQueue;
    return *q;
}

// Indexed by virtual key; entry 0 stays unused because the accessors reject vk <= 0. This table
// holds whether the key is down now.
std::array<std::atomic<uint8_t>, 256> g_keyDown{};
// Set when a key goes from up to down and cleared by the next GetAsyncKeyState that reads it, so a
// short tap between two polls is not lost.
std::array<std::atomic<uint8_t>, 256> g_keyPressedSince{};
// Flips on each change from up to down, which gives GetKeyState its toggle bit.
std::array<std::atomic<uint8_t>, 256> g_keyToggled{};
// Asked before the key tables; a negative answer means the tables decide.
KeyStateHook g_keyHook;
PreTranslateHook g_preTranslate = nullptr;
IdleHook g_idle = nullptr;
std::map<int, int> g_metricOverrides;
// Set when a key or character message reached the default handling of the
// window it was sent to (nothing in between consumed it).
bool g_keyReachedDefault = false;

// Handles are numbers made of a base plus an id. CursorIdOf and IsSystemCursor tell the kinds
// apart by range alone, so the three bases must stay in rising order and an id must not reach the
// next base.
constexpr uintptr_t kSystemCursorBase = 0x01000000;
constexpr uintptr_t kResourceCursorBase = 0x02000000;
constexpr uintptr_t kIconBase = ICON_HANDLE_BASE;

// PeekMessage calls this with the queue lock held, so nothing called from here may post or peek. A
// null hwnd accepts every window, and a real one also accepts messages for its children.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT min, UINT max)
{
    // The handle value -1 asks only for messages that belong to no window, such as those from
    // PostThreadMessage.
    if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        if (m.hwnd) return false;
    } else if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
        return false;
    }
    // Both limits at 0 mean no range at all, not just message 0.
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

// Only the top-level window's enabled state counts, so disabling it, as for a modal dialog, shuts
// off input to everything inside it.
bool TopLevelAcceptsInput(HWND hwnd)
{
    HWND top = TopLevelOf(hwnd);
    return top && IsWindowEnabled(top);
}

// A double click counts as a press because it arrives in place of the second button-down message.
// For a message that changes no button vk becomes 0 and isDown is left as it was.
void SetButtonState(UINT msg, bool& isDown, int& vk)
{
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: vk = VK_LBUTTON; isDown = true; break;
    case WM_LBUTTONUP: vk = VK_LBUTTON; isDown = false; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: vk = VK_RBUTTON; isDown = true; break;
    case WM_RBUTTONUP: vk = VK_RBUTTON; isDown = false; break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: vk = VK_MBUTTON; isDown = true; break;
    case WM_MBUTTONUP: vk = VK_MBUTTON; isDown = false; break;
    default: vk = 0; break;
    }
}

// True means the hook consumed the message. It gets a pointer to the caller's copy and may change
// it; the key and character paths go on with the changed copy.
bool RunPreTranslate(MSG& m) { return g_preTranslate && g_preTranslate(&m); }

// For input that is delivered directly and never enters the queue. The position comes from the
// shared cursorPos, so a caller with a new position must store it first.
MSG MakeMsg(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wp;
    m.lParam = lp;
    m.time = timeGetTime();
    m.pt = User().cursorPos;
    return m;
}

} // namespace

// ---- Sending and posting ------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !w->proc) return 0;
    // Copied out before the call, because the procedure may destroy its own window and w with it.
    WNDPROC proc = w->proc;
    UserState& u = User();
    // Nested sends add up: a procedure that sends another message runs that one at a depth one
    // higher.
    ++u.sendDepth;
    LRESULT r = proc(hwnd, msg, wParam, lParam);
    --u.sendDepth;
    return r;
}

// A send is a plain call on the caller's own thread, so there is never another thread waiting for
// the reply.
BOOL InSendMessage() { return FALSE; }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Windows may be destroyed by the UI thread at any time; a post to a window
    // that is gone by the time the queue is drained is dropped there.
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    // The time is that of the post, not of the later retrieval. The position stays zero, unlike in
    // MakeMsg.
    m.time = timeGetTime();
    {
        PostedQueue& q = Queue();
        std::lock_guard<std::mutex> guard(q.lock);
        q.messages.push_back(m);
    }
    // The guard has already been released here, so a host that reacts by reading the queue does
    // not deadlock.
    if (IUiHost* host = User().host) host->Wake();
    return TRUE;
}

// The thread id is ignored, as there is one queue. DispatchMessage has no window to send such a
// message to, so only a message loop or the pre-translate hook can act on it.
BOOL PostThreadMessage(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(nullptr, msg, wParam, lParam); }

void PostQuitMessage(int exitCode)
{
    {
        PostedQueue& q = Queue();
        std::lock_guard<std::mutex> guard(q.lock);
        // Messages already queued are still delivered first. A second call before the quit is read
        // only replaces the exit code.
        q.quit = true;
        q.quitCode = exitCode;
    }
    if (IUiHost* host = User().host) host->Wake();
}

// Finds the first message in arrival order that passes the filter, then the quit flag. The loop
// repeats only when the message found belongs to a window that no longer exists.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    PostedQueue& q = Queue();
    for (;;) {
        MSG found{};
        bool have = false;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
                if (!MatchesFilter(*it, hwnd, filterMin, filterMax)) continue;
                found = *it;
                have = true;
                if (removeFlags & PM_REMOVE) {
                    // Frees the timer to queue its next tick. Without PM_REMOVE the tick is still
                    // in the queue, so its key must stay.
                    if (found.message == WM_TIMER) q.pendingTimers.erase({found.hwnd, found.wParam});
                    q.messages.erase(it);
                }
                break;
            }
            // The quit ignores the filter. After PostQuitMessage(3) with nothing matching, the
            // result is WM_QUIT with wParam 3; a mere look leaves the flag set, so the next call
            // reports it again.
            if (!have && q.quit) {
                found = MSG{};
                found.message = WM_QUIT;
                found.wParam = static_cast<WPARAM>(q.quitCode);
                found.time = timeGetTime();
                if (removeFlags & PM_REMOVE) q.quit = false;
                have = true;
            }
        }
        if (!have) return FALSE;
        // A message for a window that has gone is dropped, as if never posted.
        if (found.hwnd && !IsWindow(found.hwnd)) {
            // A removed message is already out of the queue and only needs releasing. One that was
            // merely looked at is still there, and without the purge this loop would find it again
            // forever. Both run after the lock is dropped, as the purge takes it itself.
            if (removeFlags & PM_REMOVE)
                ReleaseUnreadMessage(found);
            else
                PurgeQueuedMessages(found.hwnd);
            continue;
        }
        if (msg) *msg = found;
        // Set for a look as well as for a removal.
        User().lastMessageTime = found.time;
        return TRUE;
    }
}

// The idle handler runs once when the queue is found empty, not after every
// wake-up of the host: a wake-up for a paint or for work the idle handler
// itself caused would otherwise run it again, and an idle handler that changes
// anything on the screen would keep the program busy without end. Input that
// arrives while the host waits is the host's to follow with an idle run.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    // Local to the call, so each GetMessage runs the idle handler at most once however often the
    // host wakes.
    bool idleRun = false;
    for (;;) {
        if (PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
        if (!idleRun) {
            idleRun = true;
            if (g_idle) g_idle();
            // The idle handler may have posted something, so the queue is read again before the
            // host is allowed to wait.
            if (PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
        }
        IUiHost* host = User().host;
        if (!host) {
            // Nothing can arrive without a host: end the loop as a quit would.
            if (msg) {
                *msg = MSG{};
                msg->message = WM_QUIT;
            }
            return FALSE;
        }
        // A wake-up does not promise a matching message, so the loop goes back to PeekMessage.
        host->WaitForEvents();
    }
}

BOOL WaitMessage()
{
    if (IUiHost* host = User().host) host->WaitForEvents();
    return TRUE;
}

// Makes no characters from keys; the host reports those separately through UserInputChar.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !msg->hwnd) return 0;
    // For a timer with a callback, lParam holds its address, put there by QueueTimerMessage. The
    // callback runs in place of the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return User().lastMessageTime; }

// Packs the latest cursor position, x in the low word and y in the high one. Each keeps 16 bits,
// so x = -5 becomes 0xFFFB and must be read back as signed.
DWORD GetMessagePos()
{
    POINT p = User().cursorPos;
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// Drains the queue, including what the handlers post meanwhile. False means a quit is waiting and
// has been left for GetMessage to take.
bool UserDispatchPosted()
{
    MSG m;
    // Look first, so that the quit message is never taken out here; other
    // threads only append, so the message looked at is the one removed.
    while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        if (m.message == WM_QUIT) return false;
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) break;
        // A message the hook consumes is not dispatched.
        if (!RunPreTranslate(m)) DispatchMessage(&m);
    }
    return true;
}

void PurgeQueuedMessages(HWND hwnd)
{
    // Messages are gathered under the lock and released after it, so the release may use the queue
    // itself. Timers of the window stay registered; KillWindowTimers ends those.
    std::vector<MSG> purged;
    {
        PostedQueue& q = Queue();
        std::lock_guard<std::mutex> guard(q.lock);
        for (auto it = q.messages.begin(); it != q.messages.end();) {
            if (it->hwnd == hwnd) {
                if (it->message == WM_TIMER) q.pendingTimers.erase({it->hwnd, it->wParam});
                purged.push_back(*it);
                it = q.messages.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const MSG& m : purged) ReleaseUnreadMessage(m);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// ---- Default handling -------------------------------------------------------------------

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return 0;
    switch (msg) {
    // TRUE lets the creation of the window go on.
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        w->text = text ? text : "";
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Text));
        return TRUE;
    }
    case WM_GETTEXT: {
        // wParam is the buffer size with room for the terminator. Size 0 leaves no room even for
        // that, and the subtraction below would wrap around.
        if (wParam == 0) return 0;
        char* out = reinterpret_cast<char*>(lParam);
        // With text "Hello" and wParam 4, n is min(5, 3) = 3: "Hel" is copied, the terminator goes
        // to out[3] and 3 is returned.
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(out, w->text.data(), n);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Font));
        // The low word of lParam is the caller's redraw flag.
        if (LOWORD(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    // Closing destroys by default, so a window that wants to refuse or ask first must handle
    // WM_CLOSE itself.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are reserved for the system and are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // One position change is split into WM_MOVE and WM_SIZE, each sent only if that part was
        // not excluded by its flag.
        if (!(pos->flags & SWP_NOMOVE))
            SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(pos->x), static_cast<WORD>(pos->y)));
        // The WM_MOVE handler may have destroyed the window, so it is checked and its data looked
        // up again; w may be stale by now.
        if (!(pos->flags & SWP_NOSIZE) && IsWindow(hwnd)) {
            WindowData* again = FindWindowData(hwnd);
            WPARAM kind = again && again->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
            SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(pos->cx), static_cast<WORD>(pos->cy)));
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND f = GetFocus();
            // Focus that already lies on this window or one of its children is left alone, so
            // activation does not take it from a control.
            if (!f || (f != hwnd && !IsChild(hwnd, f))) SetFocus(hwnd);
        }
        return 0;
    case WM_SETCURSOR: {
        // The parent decides first; then the class cursor of this window.
        if (!(w->style & WS_CHILD) || !w->parent || !SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) {
            // Looked up again because the parent's handler may have destroyed this window.
            WindowData* again = FindWindowData(hwnd);
            if (again && LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && again->cls->wc.hCursor) {
                SetCursor(again->cls->wc.hCursor);
                return TRUE;
            }
            return FALSE;
        }
        return TRUE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // Passed upwards: a parent that leaves it to this default hands it on in turn, until a
        // window that is not a child ends the chain with 0.
        if ((w->style & WS_CHILD) && w->parent) return SendMessage(w->parent, msg, wParam, lParam);
        return 0;
    case WM_ERASEBKGND: {
        // The class brush, or a system colour given as its index + 1.
        HBRUSH brush = w->cls->wc.hbrBackground;
        // 0 reports that the background was not erased.
        if (!brush) return 0;
        const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
        // Values 1 to 31 cannot be real handles and stand for colour indexes 0 to 30; a class
        // brush of 6 gives index 5.
        if (v > 0 && v <= 31) brush = GetSysColorBrush(static_cast<int>(v - 1));
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_PAINT: {
        // Nothing is drawn, but the pair is still needed: it marks the update region as painted,
        // without which the window would keep being asked to paint.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
        // UserInputKey and UserInputChar read this after their send to tell the host that the
        // window did not use the key.
        g_keyReachedDefault = true;
        return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_MOUSEACTIVATE:
        // A child asks its parent first; a parent's answer other than 0 stands.
        if ((w->style & WS_CHILD) && w->parent) {
            LRESULT r = SendMessage(w->parent, msg, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_RBUTTONUP: {
        // The context menu request follows the release of the right button.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The button message has client coordinates, while WM_CONTEXTMENU carries screen
        // coordinates.
        ClientToScreen(hwnd, &p);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        return 0;
    }
    case WM_GETMINMAXINFO:
    case WM_NCDESTROY:
    case WM_DESTROY:
    default: return 0;
    }
}

// ---- Timers -------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    UserState& u = User();
    if (hwnd && !FindWindowData(hwnd)) return 0;
    if (!hwnd) {
        auto existing = u.timers.find({nullptr, id});
        // A windowless timer keeps the given id only if it replaces an existing one. Otherwise it
        // gets a fresh number, and the caller must use the returned id to kill it.
        if (id == 0 || existing == u.timers.end()) id = ++u.nextTimerId;
    } else if (id == 0) {
        // 0 is the failure result of this function, so a window timer cannot use it as its id.
        id = 1;
    }
    // The same window and id replace the earlier timer. Intervals have a floor of 10 ms, so a
    // request for 1 becomes 10, and the host is given the same value.
    u.timers[{hwnd, id}] = TimerData{std::max<UINT>(elapseMs, 10), proc};
    if (u.host) u.host->TimerSet(hwnd, id, std::max<UINT>(elapseMs, 10));
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    UserState& u = User();
    if (!u.timers.erase({hwnd, id})) return FALSE;
    {
        // A tick may already be queued; it is taken out so that no WM_TIMER arrives after the
        // kill.
        PostedQueue& q = Queue();
        std::lock_guard<std::mutex> guard(q.lock);
        for (auto it = q.messages.begin(); it != q.messages.end();) {
            if (it->message == WM_TIMER && it->hwnd == hwnd && it->wParam == id)
                it = q.messages.erase(it);
            else
                ++it;
        }
        // Without this, a timer set again under the same id would count as pending and never tick.
        q.pendingTimers.erase({hwnd, id});
    }
    if (u.host) u.host->TimerKilled(hwnd, id);
    return TRUE;
}

void KillWindowTimers(HWND hwnd)
{
    UserState& u = User();
    // The ids are collected first, because KillTimer erases from the map being walked. The
    // descriptor watches below follow the same pattern.
    std::vector<UINT_PTR> ids;
    for (auto& [key, t] : u.timers)
        if (key.first == hwnd) ids.push_back(key.second);
    for (UINT_PTR id : ids) KillTimer(hwnd, id);
    std::vector<int> fds;
    for (auto& [fd, watch] : u.watches)
        if (watch.hwnd == hwnd) fds.push_back(fd);
    for (int fd : fds) WatchReadable(hwnd, fd, 0);
}

BOOL WatchReadable(HWND hwnd, int fd, UINT msg)
{
    UserState& u = User();
    if (fd < 0) return FALSE;
    // Message 0 ends the watch. It succeeds even if the descriptor was not watched, and the host
    // is told only if it was.
    if (msg == 0) {
        if (u.watches.erase(fd) && u.host) u.host->WatchDescriptor(fd, false);
        return TRUE;
    }
    // The watch is recorded only once the host has accepted it, so a refusal leaves no entry
    // behind.
    if (!FindWindowData(hwnd) || !u.host || !u.host->WatchDescriptor(fd, true)) return FALSE;
    // One watch per descriptor: a second call replaces the window and message.
    u.watches[fd] = DescriptorWatch{hwnd, msg};
    return TRUE;
}

void UserInputDescriptorReady(int fd)
{
    UserState& u = User();
    auto it = u.watches.find(fd);
    // The host may report a descriptor whose watch has just ended; that report is ignored.
    if (it == u.watches.end()) return;
    PostMessage(it->second.hwnd, it->second.msg, static_cast<WPARAM>(fd), 0);
}

void QueueTimerMessage(HWND hwnd, UINT_PTR id)
{
    UserState& u = User();
    auto it = u.timers.find({hwnd, id});
    // A tick the host delivers after KillTimer finds no entry and is dropped.
    if (it == u.timers.end()) return;
    PostedQueue& q = Queue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        // One pending tick per timer, as the system coalesces them.
        if (!q.pendingTimers.insert({hwnd, id}).second) return;
        MSG m{};
        m.hwnd = hwnd;
        m.message = WM_TIMER;
        m.wParam = id;
        // Carries the callback to DispatchMessage; a null one leaves lParam 0, and the tick goes
        // to the window procedure.
        m.lParam = reinterpret_cast<LPARAM>(it->second.proc);
        m.time = timeGetTime();
        q.messages.push_back(m);
    }
    if (u.host) u.host->Wake();
}

void UserInputTimer(HWND hwnd, UINT_PTR id) { QueueTimerMessage(hwnd, id); }

// ---- Keys and mouse ---------------------------------------------------------------------------

void SetKeyStateHook(KeyStateHook hook) { g_keyHook = std::move(hook); }
void SetPreTranslateHook(PreTranslateHook hook) { g_preTranslate = hook; }
void SetIdleHook(IdleHook hook) { g_idle = hook; }

// Lets the host run the idle handler after input it delivered while GetMessage was waiting.
void UserRunIdle()
{
    if (g_idle) g_idle();
}

void UserSetKeyState(int vk, bool down)
{
    if (vk <= 0 || vk > 255) return;
    const bool was = g_keyDown[vk];
    g_keyDown[vk] = down;
    // Auto-repeat reports a held key as down again; only the first press may flip the toggle or
    // count as new.
    if (down && !was) {
        g_keyPressedSince[vk] = 1;
        g_keyToggled[vk] = !g_keyToggled[vk];
    }
    // The generic shift keys follow their left and right variants.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) UserSetKeyState(VK_SHIFT, g_keyDown[VK_LSHIFT] || g_keyDown[VK_RSHIFT]);
    // The generic key stays down while either side is held: with both down, releasing the left one
    // still leaves VK_CONTROL down. The recursion ends after one step, as the generic codes have
    // no variants of their own.
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) UserSetKeyState(VK_CONTROL, g_keyDown[VK_LCONTROL] || g_keyDown[VK_RCONTROL]);
    if (vk == VK_LMENU || vk == VK_RMENU) UserSetKeyState(VK_MENU, g_keyDown[VK_LMENU] || g_keyDown[VK_RMENU]);
}

SHORT GetAsyncKeyState(int vk)
{
    if (vk <= 0 || vk > 255) return 0;
    if (g_keyHook) {
        // The second argument tells the hook which query this is: true here, false from
        // GetKeyState.
        int r = g_keyHook(vk, true);
        if (r >= 0) return static_cast<SHORT>(r);
    }
    SHORT r = g_keyDown[vk] ? static_cast<SHORT>(0x8000) : 0;
    // Reads and clears in one step, so a press is reported by one call only.
    if (g_keyPressedSince[vk].exchange(0)) r |= 1;
    return r;
}

SHORT GetKeyState(int vk)
{
    if (vk <= 0 || vk > 255) return 0;
    if (g_keyHook) {
        int r = g_keyHook(vk, false);
        if (r >= 0) return static_cast<SHORT>(r);
    }
    // Nothing is cleared by reading. A toggled key gives 1 when released and 0x8001 in its low 16
    // bits while held.
    return static_cast<SHORT>((g_keyDown[vk] ? 0x8000 : 0) | (g_keyToggled[vk] ? 1 : 0));
}

// Takes client coordinates of hwnd. The order is: record position and keys, redirect to the
// capture, check that input is accepted, offer to the hook, settle activation, set the cursor, and
// send the message last.
void UserInputMouse(HWND hwnd, UINT msg, UINT keys, int x, int y)
{
    if (!IsWindow(hwnd)) return;
    UserState& u = User();
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    u.cursorPos = screen;
    bool isDown = false;
    int vk = 0;
    SetButtonState(msg, isDown, vk);
    // Recorded before the enabled check, so a button released over a disabled window does not stay
    // down in the tables.
    if (vk) UserSetKeyState(vk, isDown);
    // The modifier flags that come with the mouse event bring the generic keys up to date, even if
    // a key event went elsewhere.
    UserSetKeyState(VK_SHIFT, (keys & MK_SHIFT) != 0);
    UserSetKeyState(VK_CONTROL, (keys & MK_CONTROL) != 0);

    // A captured mouse goes to the capturing window.
    if (u.capture && u.capture != hwnd && IsWindow(u.capture)) {
        // Converted by way of the screen: x = 5 in a window whose client area starts at 100 is
        // screen x 105, which is 55 in a capturing window starting at 50.
        POINT local = screen;
        ScreenToClient(u.capture, &local);
        hwnd = u.capture;
        x = local.x;
        y = local.y;
    }
    NoteMouseInput(hwnd, msg);
    if (!TopLevelAcceptsInput(hwnd)) return;
    WindowData* w = FindWindowData(hwnd);
    // A class that did not ask for double clicks gets the second press as an ordinary one. This
    // comes before the message is built, so the hook sees the same kind as the window.
    if (!(w->cls->wc.style & CS_DBLCLKS)) {
        if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
        if (msg == WM_RBUTTONDBLCLK) msg = WM_RBUTTONDOWN;
        if (msg == WM_MBUTTONDBLCLK) msg = WM_MBUTTONDOWN;
    }
    const LPARAM lp = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    MSG m = MakeMsg(hwnd, msg, keys, lp);
    // The sends below use the local values, so changes the hook makes to m have no effect here,
    // unlike for keys.
    if (RunPreTranslate(m)) return;
    const bool buttonDown = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                            msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
    if (buttonDown) {
        HWND top = TopLevelOf(hwnd);
        // The window under the click decides about activation first; the
        // "eat" answers swallow the click.
        const LRESULT how = SendMessage(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                        MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
        // Any handler may destroy the window, so it is checked again after each send before it is
        // used.
        if (!IsWindow(hwnd)) return;
        if ((how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) && u.active != top) SetActiveWindow(top);
        // Checked after the activation, so MA_ACTIVATEANDEAT still activates the window although
        // the click goes no further.
        if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) return;
    }
    if (!IsWindow(hwnd)) return;
    if (msg == WM_MOUSEMOVE || buttonDown) {
        // Sent before the message itself, so the cursor already fits when the window handles the
        // move or press. Releases skip it.
        SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
        if (!IsWindow(hwnd)) return;
    }
    SendMessage(hwnd, msg, keys, lp);
}

void UserInputWheel(HWND hwnd, int delta, UINT keys, int screenX, int screenY)
{
    if (!IsWindow(hwnd) || !TopLevelAcceptsInput(hwnd)) return;
    User().cursorPos = {screenX, screenY};
    // The delta goes in the high word as a signed 16-bit value: -120 becomes 0xFF88. The position
    // stays in screen coordinates, as wheel messages expect.
    const WPARAM wp = MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<SHORT>(delta)));
    const LPARAM lp = MAKELPARAM(static_cast<WORD>(screenX), static_cast<WORD>(screenY));
    MSG m = MakeMsg(hwnd, WM_MOUSEWHEEL, wp, lp);
    if (RunPreTranslate(m)) return;
    SendMessage(hwnd, WM_MOUSEWHEEL, wp, lp);
}

// True tells the host the key is dealt with, which includes keys that find no window or a disabled
// one. False means it reached the default handling unused.
bool UserInputKey(HWND hwnd, UINT msg, int vk, LPARAM flags)
{
    const bool down = (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN);
    // Recorded before any early return, so a key released while input is blocked does not appear
    // held.
    UserSetKeyState(vk, down);
    if (!hwnd) hwnd = GetFocus();
    if (!hwnd) hwnd = GetActiveWindow();
    if (!IsWindow(hwnd) || !TopLevelAcceptsInput(hwnd)) return true;
    MSG m = MakeMsg(hwnd, msg, static_cast<WPARAM>(vk), flags);
    if (RunPreTranslate(m)) return true;
    // The hook may have changed the target or destroyed it, so the window in m is checked, not
    // hwnd.
    if (!IsWindow(m.hwnd)) return true;
    // Cleared right before the send, so the answer reflects this key and not an earlier one.
    g_keyReachedDefault = false;
    SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
    return !g_keyReachedDefault;
}

bool UserInputChar(HWND hwnd, unsigned ch)
{
    if (!hwnd) hwnd = GetFocus();
    // Characters fall back only to the focus window, not to the active one as keys do.
    if (!IsWindow(hwnd) || !TopLevelAcceptsInput(hwnd)) return true;
    // The lParam of 1 is a repeat count of one.
    MSG m = MakeMsg(hwnd, WM_CHAR, ch, 1);
    if (RunPreTranslate(m)) return true;
    if (!IsWindow(m.hwnd)) return true;
    g_keyReachedDefault = false;
    SendMessage(m.hwnd, WM_CHAR, m.wParam, m.lParam);
    return !g_keyReachedDefault;
}

// Marks a key or character message as reaching the default handling of a
// control (the control procedures call it).
void MarkKeyReachedDefault() { g_keyReachedDefault = true; }

void UserInputClose(HWND hwnd)
{
    if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd)) return;
    // Goes the long way round: the default handling turns this into WM_CLOSE and that into
    // DestroyWindow, so a window can step in at either stage.
    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void UserInputMenuCommand(HWND hwnd, UINT id)
{
    if (!IsWindow(hwnd) || !IsWindowEnabled(TopLevelOf(hwnd))) return;
    // The high word 0 marks the command as coming from a menu; the id is cut to 16 bits.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}

void UserInputMenuOpening(HWND hwnd, HMENU popup, int position)
{
    if (!IsWindow(hwnd)) return;
    // Gives the program the chance to update the items of the popup.
    SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(static_cast<WORD>(position), 0));
}

// ---- Cursor -----------------------------------------------------------------------------------

BOOL GetCursorPos(POINT* pt)
{
    if (!pt) return FALSE;
    *pt = User().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Stored at once, so GetCursorPos gives the new position without waiting for the host to
    // report a move.
    User().cursorPos = {x, y};
    if (IUiHost* host = User().host) host->WarpCursor(x, y);
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    if (!IS_INTRESOURCE(name)) return nullptr;
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // No resource is read. Id 5 gives 0x02000005 with an instance and 0x01000005 without one.
    return reinterpret_cast<HCURSOR>((instance ? kResourceCursorBase : kSystemCursorBase) + id);
}

UINT CursorIdOf(HCURSOR cursor)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(cursor);
    // Undoes LoadCursor by range. A null handle or an icon handle lies in neither range and gives
    // 0.
    if (v >= kResourceCursorBase && v < kIconBase) return static_cast<UINT>(v - kResourceCursorBase);
    if (v >= kSystemCursorBase && v < kResourceCursorBase) return static_cast<UINT>(v - kSystemCursorBase);
    return 0;
}

bool IsSystemCursor(HCURSOR cursor)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(cursor);
    return v >= kSystemCursorBase && v < kResourceCursorBase;
}

// An icon handle carries its resource id (low 16 bits) and its size.
HICON MakeIconHandle(UINT id, int size)
{
    InstallIconLookup();
    // Held within 1 to 1024 and stored above the id: id 5 at size 32 is the base plus 0x200000
    // plus 5.
    const uintptr_t s = static_cast<uintptr_t>(std::clamp(size, 1, 1024));
    return reinterpret_cast<HICON>(kIconBase + (s << 16) + (id & 0xFFFF));
}

HICON LoadIcon(HINSTANCE, LPCSTR name)
{
    if (!IS_INTRESOURCE(name)) return nullptr;
    return MakeIconHandle(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)), GetSystemMetrics(SM_CXICON));
}

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int, UINT)
{
    if (!IS_INTRESOURCE(name)) return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    // The width alone decides the size and the height is ignored; 0 or less takes the default icon
    // size.
    if (type == IMAGE_ICON) return MakeIconHandle(id, cx > 0 ? cx : GetSystemMetrics(SM_CXICON));
    if (type == IMAGE_CURSOR) return LoadCursor(instance, name);
    return nullptr;
}

// Icon and cursor handles are plain numbers that own nothing, so there is nothing to free.
BOOL DestroyIcon(HICON) { return TRUE; }
BOOL DestroyCursor(HCURSOR) { return TRUE; }

HCURSOR SetCursor(HCURSOR cursor)
{
    UserState& u = User();
    HCURSOR old = u.cursor;
    u.cursor = cursor;
    // The host hears only of real changes, so setting the same cursor on every mouse move costs it
    // nothing.
    if (old != cursor && u.host) u.host->CursorChanged(cursor);
    return old;
}

HCURSOR GetCursor() { return User().cursor; }

int ShowCursor(BOOL show)
{
    UserState& u = User();
    // The count nests: two hides need two shows to return to where it was.
    u.cursorShowCount += show ? 1 : -1;
    return u.cursorShowCount;
}

BOOL ClipCursor(const RECT*) { return TRUE; }

// ---- System metrics -------------------------------------------------------------------------

void SetSystemMetricForTesting(int index, int value)
{
    // A negative value removes the override, so a negative metric cannot be set.
    if (value < 0)
        g_metricOverrides.erase(index);
    else
        g_metricOverrides[index] = value;
}

int GetSystemMetrics(int index)
{
    // Overrides win over both the host and the fixed values below.
    auto it = g_metricOverrides.find(index);
    if (it != g_metricOverrides.end()) return it->second;
    // Without a host a screen of 1920 by 1080 is assumed.
    SIZE screen = User().host ? User().host->ScreenSize() : SIZE{1920, 1080};
    switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: case SM_CXVIRTUALSCREEN: return screen.cx;
    case SM_CYSCREEN: case SM_CYFULLSCREEN: case SM_CYMAXIMIZED: case SM_CYVIRTUALSCREEN: return screen.cy;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CYMENU: return User().host ? User().host->MenuBarHeight() : 20;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    // An index not listed gives 0.
    default: return 0;
    }
}

DWORD GetDoubleClickTime() { return 500; }

BOOL MessageBeep(UINT) { return TRUE; }
