// Files dropped on windows: the drop handles with their CP932 paths and point,
// the queries on them, and the host's entry point that finds the window taking
// the drop and posts it WM_DROPFILES. Like the rest of the window system, the
// handles belong to the UI thread.

#include "platform/user/ShellApi.h"
#include "platform/user/WindowImpl.h"

#include "platform/fs/Path.h"
#include "platform/text/Cp932.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cstring>

namespace {

struct DropData {
    std::vector<std::string> paths;   // CP932
    std::vector<std::string> refused; // UTF-8: no CP932 spelling of their own
    POINT point{};                    // client coordinates of the window posted to
    bool inClient = false;
};

// Handles are numbered from here and never reused in a run, so a handle used
// after DragFinish finds nothing instead of another drop.
constexpr uintptr_t kFirstDropHandle = 0x0D000010;

std::map<uintptr_t, DropData>& Drops()
{
    static auto* drops = new std::map<uintptr_t, DropData>;
    return *drops;
}

uintptr_t g_nextDropHandle = kFirstDropHandle;

DropData* FindDrop(HDROP drop)
{
    auto it = Drops().find(reinterpret_cast<uintptr_t>(drop));
    return it == Drops().end() ? nullptr : &it->second;
}

bool AcceptsFiles(const WindowData* w) { return (w->exStyle & WS_EX_ACCEPTFILES) != 0; }

} // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return;
    const DWORD ex = accept ? (w->exStyle | WS_EX_ACCEPTFILES) : (w->exStyle & ~WS_EX_ACCEPTFILES);
    if (ex != w->exStyle) SetWindowLongPtr(hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(ex));
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size)
{
    const DropData* d = FindDrop(drop);
    if (!d) return 0;
    if (index == kDragQueryFileCount) return static_cast<UINT>(d->paths.size());
    if (index >= d->paths.size()) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    const std::string& path = d->paths[index];
    if (!buffer) return static_cast<UINT>(path.size());
    if (size == 0) return 0;
    size_t n = std::min<size_t>(path.size(), size - 1);
    // A lead byte left without its trail byte would make the text's last
    // character swallow the terminator.
    if (n < path.size() && !MbcsIsBoundary(path.c_str(), n)) --n;
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

std::string DragRefusedText(HDROP drop)
{
    const DropData* d = FindDrop(drop);
    if (!d || d->refused.empty()) return {};
    std::string text;
    for (const std::string& path : d->refused) text += (text.empty() ? "" : "\n") + Utf8ToCp932(path);
    return text + PATH_NOT_HELD_TEXT;
}

BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    const DropData* d = FindDrop(drop);
    if (!d || !point) return FALSE;
    *point = d->point;
    return d->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) { Drops().erase(reinterpret_cast<uintptr_t>(drop)); }

void ReleaseUnreadMessage(const MSG& m)
{
    if (m.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(m.wParam));
}

HWND UserDropTarget(HWND hwnd)
{
    const HWND top = TopLevelOf(hwnd);
    if (!top || !IsWindowEnabled(top)) return nullptr;
    for (WindowData* w = FindWindowData(hwnd); w; w = w->hwnd == top ? nullptr : FindWindowData(w->parent))
        if (AcceptsFiles(w)) return w->hwnd;
    return nullptr;
}

bool UserInputDropFiles(HWND hwnd, const std::vector<std::string>& utf8Paths, POINT clientPoint)
{
    const HWND target = UserDropTarget(hwnd);
    if (!target) return false;
    DropData d;
    for (const std::string& path : utf8Paths) {
        std::string cp932;
        if (path.empty()) continue;
        if (Cp932PathOf(path, &cp932))
            d.paths.push_back(std::move(cp932));
        else
            d.refused.push_back(path);
    }
    if (d.paths.empty() && d.refused.empty()) return false;
    d.point = clientPoint;
    MapWindowPoints(hwnd, target, &d.point, 1);
    RECT client;
    GetClientRect(target, &client);
    d.inClient = PtInRect(&client, d.point) != FALSE;
    const uintptr_t handle = g_nextDropHandle++;
    Drops().emplace(handle, std::move(d));
    if (!PostMessage(target, WM_DROPFILES, static_cast<WPARAM>(handle), 0)) {
        Drops().erase(handle);
        return false;
    }
    return true;
}
