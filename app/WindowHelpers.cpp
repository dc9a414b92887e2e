#include "app/WindowHelpers.h"

#include "app/BusyWindows.h"
#include "app/DocFileShared.h"
#include "app/TerravaView.h"
#include "platform/base/NumberField.h"
#include "platform/fs/KnownFolders.h"
#include "frame/MainFrm.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"
#include "ui/ShadowDlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

void EnableMainFrameWindow(bool lock)
{
    if (g_MainFrame && IsWindow(SafeHwnd(g_MainFrame))) g_MainFrame->EnableWindow(lock ? FALSE : TRUE);
}

// The wait cursor and the disabled main frame, then the bar; the bar goes
// before the frame is let go.
class LockedBarPacer final : private CDocFileBusy, public CBarPacer {
public:
    LockedBarPacer(const char* text, int sizePercent, uint64_t maximum, COLORREF color, HWND window)
        : CBarPacer(text, sizePercent, maximum, window, 110, color)
    {
    }
};

std::unique_ptr<ProgressFeedback> MakeLockedBar(const char* text, int sizePercent, uint64_t maximum, COLORREF color,
                                                HWND window)
{
    return std::make_unique<LockedBarPacer>(text, sizePercent, maximum, color, window);
}

} // namespace

void InstallBusyWindows()
{
    BusyWindowHandlers handlers;
    handlers.lockMainFrame = EnableMainFrameWindow;
    handlers.lockedBar = MakeLockedBar;
    InstallBusyWindowHandlers(handlers);
}

int PumpPendingMessages()
{
    if (IUiHost* host = GetUiHost()) host->ProcessEvents();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        bool more = true;
        if (CWinApp* app = AfxGetApp()) {
            more = app->PumpMessage() != FALSE;
        } else if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            more = msg.message != WM_QUIT;
            if (more && !AfxWalkPreTranslate(&msg)) DispatchMessage(&msg);
        }
        if (!more) {
            PostQuitMessage(0);
            return 0;
        }
    }
    return 1;
}

int PumpPendingMessagesExceptCommands()
{
    if (IUiHost* host = GetUiHost()) host->ProcessEvents();
    const UINT ranges[2][2] = {{0, WM_COMMAND - 1}, {WM_COMMAND + 1, 0xFFFFFFFF}};
    MSG msg;
    for (bool any = true; any;) {
        any = false;
        for (const auto& range : ranges) {
            if (!PeekMessage(&msg, nullptr, range[0], range[1], PM_REMOVE)) continue;
            any = true;
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return 0;
            }
            DispatchMessage(&msg);   // no accelerators either: they would run commands now
        }
    }
    return 1;
}

void ShowMainWindowNow()
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    if (!main || !IsWindow(main->GetSafeHwnd()) || main->IsWindowVisible()) return;
    // A window of its own size shows in the middle of the screen, where the
    // viewer puts it after the read, not where it was made.
    if (app->m_nCmdShow != SW_SHOWMAXIMIZED) main->CenterWindow();
    main->ShowWindow(app->m_nCmdShow);
    main->UpdateWindow();
    // The peer puts the window on the screen; the program's queue waits.
    if (IUiHost* host = GetUiHost()) host->ProcessEvents();
}

void PlaceDialogOnView(CWnd* dialog, int horizontal, int vertical)
{
    if (!g_MainView || !IsWindow(SafeHwnd(g_MainView)) || !dialog || !IsWindow(SafeHwnd(dialog))) return;
    CRect view, box;
    g_MainView->GetWindowRect(&view);
    dialog->GetWindowRect(&box);
    const int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
    int x = box.left, y = box.top;
    switch (horizontal) {
    case 0: x = view.left + 2 * fx; break;
    case 6: x = (view.left + view.right) / 2 - box.Width() / 2; break;
    case 2: x = view.right - box.Width() - 2 * fx; break;
    default: break;
    }
    switch (vertical) {
    case 0: y = view.top + 2 * fy; break;
    case 6: y = (view.top + view.bottom) / 2 - box.Height() / 2; break;
    case 8: y = view.bottom - box.Height() - 2 * fy; break;
    default: break;
    }
    dialog->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog->Invalidate();
}

void MoveDialogOffWindows(CWnd* dialog, std::initializer_list<const CWnd*> others)
{
    if (!g_MainView || !IsWindow(SafeHwnd(g_MainView)) || !dialog || !IsWindow(SafeHwnd(dialog))) return;
    std::vector<CRect> taken;
    for (const CWnd* other : others) {
        if (!other || other == dialog || !IsWindow(other->GetSafeHwnd()) || !other->IsWindowVisible()) continue;
        CRect r;
        other->GetWindowRect(&r);
        taken.push_back(r);
    }
    const auto isFree = [&](const CRect& box) {
        return std::none_of(taken.begin(), taken.end(), [&](const CRect& t) {
            CRect both;
            return both.IntersectRect(&box, &t) != FALSE;
        });
    };
    CRect box;
    dialog->GetWindowRect(&box);
    if (isFree(box)) return;
    CRect view;
    g_MainView->GetWindowRect(&view);
    const int fx = 2 * GetSystemMetrics(SM_CXDLGFRAME), fy = 2 * GetSystemMetrics(SM_CYDLGFRAME);
    const int w = box.Width(), h = box.Height();
    std::vector<CRect> places = {CRect(view.left + fx, view.top + fy, view.left + fx + w, view.top + fy + h),
                                 CRect(view.right - fx - w, view.top + fy, view.right - fx, view.top + fy + h)};
    for (const CRect& t : taken) {
        const int top = t.bottom + fy;
        const int height = std::min(h, static_cast<int>(view.bottom) - fy - top);
        if (height < h / 2) continue;
        for (int left : {box.left, t.left}) places.emplace_back(left, top, left + w, top + height);
    }
    for (const CRect& place : places) {
        if (!isFree(place)) continue;
        dialog->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE | (place.Height() == h ? SWP_NOSIZE : 0u));
        dialog->Invalidate();
        return;
    }
}

// ---- Places of the tool windows -------------------------------------------------------------

namespace {

constexpr const char* PLACES_SECTION = "WindowPlaces";   // settings: "x,y" by dialog template id
constexpr int32_t PLACE_MIN = -100000, PLACE_MAX = 100000;   // screen pixels, any monitor
constexpr int PLACE_GAP = 4;                             // pixels between two windows' frames
constexpr int CASCADE_STEP = 24;                         // where nothing is free, each window steps on so far

// A modeless dialog window of the program with a caption: the windows placed here.
bool IsToolWindow(HWND hwnd)
{
    if (!IsWindow(hwnd) || GetAncestor(hwnd, GA_ROOT) != hwnd || GetDialogTemplateId(hwnd) == 0) return false;
    if ((GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) return false;
    const auto* dialog = dynamic_cast<const CDialog*>(CWnd::FromHandlePermanent(hwnd));
    return dialog && !dialog->IsModal();
}

// The rectangles of the shown tool windows but one, each grown by the frame
// and caption a window manager puts around it.
std::vector<CRect> OtherToolWindows(HWND self)
{
    const int frameX = GetSystemMetrics(SM_CXFRAME), frameY = GetSystemMetrics(SM_CYFRAME);
    std::vector<CRect> taken;
    for (HWND h : AllWindows()) {
        if (h == self || !IsWindowVisible(h) || !IsToolWindow(h)) continue;
        CRect r;
        ::GetWindowRect(h, &r);
        r.InflateRect(frameX, frameY + GetSystemMetrics(SM_CYCAPTION), frameX, frameY);
        taken.push_back(r);
    }
    return taken;
}

bool CoversAny(const CRect& box, const std::vector<CRect>& taken)
{
    return std::any_of(taken.begin(), taken.end(), [&](const CRect& t) {
        CRect both;
        return both.IntersectRect(&box, &t) != FALSE;
    });
}

bool OnScreen(const CRect& box)
{
    return box.left >= 0 && box.top >= 0 && box.right <= GetSystemMetrics(SM_CXSCREEN) &&
           box.bottom <= GetSystemMetrics(SM_CYSCREEN);
}

// Where the tool windows start: the main view's upper left corner (the main
// window's client area's without a view).
CPoint StartCorner()
{
    CRect area(0, 0, 0, 0);
    if (g_MainView && IsWindow(SafeHwnd(g_MainView))) {
        g_MainView->GetWindowRect(&area);
    } else if (CWnd* main = AfxGetMainWnd(); main && IsWindow(main->m_hWnd)) {
        main->GetClientRect(&area);
        main->ClientToScreen(&area);
    }
    return {area.left + 2 * GetSystemMetrics(SM_CXDLGFRAME), area.top + 2 * GetSystemMetrics(SM_CYDLGFRAME)};
}

CString PlaceKey(HWND hwnd)
{
    CString key;
    key.Format("%d", GetDialogTemplateId(hwnd));
    return key;
}

bool RememberedPlace(HWND hwnd, CPoint* at)
{
    CWinApp* app = AfxGetApp();
    if (!app) return false;
    const CString text = app->GetProfileString(PLACES_SECTION, PlaceKey(hwnd), "");
    // "x,y" from the settings file: two whole integers or no place.
    const char* begin = text.GetString();
    const char* end = begin + text.GetLength();
    const char* comma = std::find(begin, end, ',');
    int32_t x = 0, y = 0;
    if (comma == end || ReadIntegerField(begin, comma, PLACE_MIN, PLACE_MAX, &x) != NUMBER_OK ||
        ReadIntegerField(comma + 1, end, PLACE_MIN, PLACE_MAX, &y) != NUMBER_OK)
        return false;
    *at = {x, y};
    return true;
}

void MoveTo(HWND hwnd, const CPoint& at)
{
    ::SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A tool window about to show for the first time: at the place the user last
// left it, else where its own code put it, else at the first place in reading
// order (from the main view's corner) where it covers no other tool window;
// where none is free, a step down and right of the corner for each one open.
void PlaceOnFirstShow(HWND hwnd)
{
    if (!IsToolWindow(hwnd)) return;
    const std::vector<CRect> taken = OtherToolWindows(hwnd);
    CRect box;
    ::GetWindowRect(hwnd, &box);
    const auto freeAt = [&](const CPoint& at) {
        CRect r(at, box.Size());
        return OnScreen(r) && !CoversAny(r, taken);
    };
    CPoint at;
    if (RememberedPlace(hwnd, &at) && freeAt(at)) {
        MoveTo(hwnd, at);
        return;
    }
    if (!CoversAny(box, taken)) return;
    const CPoint corner = StartCorner();
    const int gapX = GetSystemMetrics(SM_CXFRAME) + PLACE_GAP;
    const int gapY = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + PLACE_GAP;
    std::vector<CPoint> spots = {corner};
    for (const CRect& t : taken) {
        spots.emplace_back(t.right + gapX, t.top + gapY);
        spots.emplace_back(t.right + gapX, corner.y);
        spots.emplace_back(t.left + gapX, t.bottom + gapY);
        spots.emplace_back(corner.x, t.bottom + gapY);
    }
    std::sort(spots.begin(), spots.end(), [](const CPoint& a, const CPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (const CPoint& spot : spots) {
        if (!freeAt(spot)) continue;
        MoveTo(hwnd, spot);
        return;
    }
    const int step = CASCADE_STEP * static_cast<int>(taken.size());
    MoveTo(hwnd, {corner.x + step, corner.y + step});
}

// The user moved or sized a tool window: the place is kept for its next opening.
void RememberPlace(HWND hwnd)
{
    CWinApp* app = AfxGetApp();
    if (!app || !IsToolWindow(hwnd)) return;
    CRect box;
    ::GetWindowRect(hwnd, &box);
    CString text;
    text.Format("%ld,%ld", box.left, box.top);
    app->WriteProfileString(PLACES_SECTION, PlaceKey(hwnd), text);
}

} // namespace

void InstallToolWindowPlacement()
{
    PlacementHooks hooks;
    hooks.firstShow = PlaceOnFirstShow;
    hooks.userMoved = RememberPlace;
    SetPlacementHooks(hooks);
}

int ShowShadowMessage(const char* title, const char* text, unsigned style)
{
    CShadowDlg dlg(title, text, style);
    return static_cast<int>(dlg.DoModal());
}

void SayUnheldUserFolders()
{
    const std::string text = UnheldUserFoldersText();
    if (text.empty()) return;
    AfxMessageBox((text + "\n設定と最近使ったファイルは、このフォルダーに保存できません。").c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
}
