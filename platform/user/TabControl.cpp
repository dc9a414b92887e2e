// The tab control of CommCtrl.h: tabs as texts in a row, the current one drawn
// raised and joined to the page frame below.

#include "platform/gdi/Gdi.h"
#include "platform/user/TabCtrl.h"
#include "platform/user/ControlStates.h"
#include "platform/user/WindowImpl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps a list of texts and a current index for each tab window, and draws and hit-tests them from
// the same rectangles. TabProc creates the state in WM_CREATE and drops it in WM_NCDESTROY; the
// TCM messages change it and invalidate the control. Paint and Click both get their rectangles
// from TabRects, which measures the texts anew, so no layout has to be kept up to date. A click
// asks the parent before the change and tells it afterwards. RegisterTabControlClass has to run
// before a tab window can be created.
constexpr int kTabHeight = 20;
constexpr int kTabPadding = 8;

struct TabState {
    std::vector<std::string> texts;
    // -1 exactly while there are no tabs, otherwise a valid index into texts.
    int current = -1;
};

CControlStates<TabState>& States()
{
    static CControlStates<TabState> states;
    return states;
}

TabState* StateOf(HWND tab) { return States().Find(tab); }

HFONT FontOf(HWND tab)
{
    auto font = reinterpret_cast<HFONT>(SendMessage(tab, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The rectangles of the tabs, left to right, by the widths of their texts.
std::vector<RECT> TabRects(HWND tab, const TabState& s)
{
    // Texts 30 and 50 pixels wide give tabs from x = 2 to 48 and from 48 to 114, each with the
    // padding on both sides. Without a device context the texts count as 0 wide and each tab is 16
    // pixels.
    std::vector<RECT> out;
    HDC dc = GetDC(tab);
    HGDIOBJ old = dc ? SelectObject(dc, FontOf(tab)) : nullptr;
    int x = 2;
    for (const std::string& text : s.texts) {
        SIZE size{0, 0};
        if (dc) GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
        const int width = static_cast<int>(size.cx) + 2 * kTabPadding;
        out.push_back({x, 2, x + width, kTabHeight});
        x += width;
    }
    if (dc) {
        SelectObject(dc, old);
        ReleaseDC(tab, dc);
    }
    return out;
}

LRESULT Notify(HWND tab, UINT code)
{
    NMHDR hdr{tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)), code};
    HWND parent = GetParent(tab);
    // Without a parent the answer is 0, which Click takes as consent to the change.
    return parent ? SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr)) : 0;
}

void Paint(HWND tab)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tab, &ps);
    const TabState* s = StateOf(tab);
    if (dc && s) {
        RECT client;
        GetClientRect(tab, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        // The frame starts one pixel above the tabs' lower end and is drawn first, so that the
        // tabs can paint over it.
        RECT page{client.left, kTabHeight - 1, client.right, client.bottom};
        DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
        HGDIOBJ oldFont = SelectObject(dc, FontOf(tab));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        const std::vector<RECT> rects = TabRects(tab, *s);
        for (size_t i = 0; i < rects.size(); ++i) {
            RECT r = rects[i];
            // The raised edge of the page takes rows 19 and 20. The current tab fills rows 2 to
            // 20, which covers both and opens it to the page; the others start two pixels lower
            // and end at row 19, leaving the line at row 20 beneath them.
            if (static_cast<int>(i) != s->current) r.top += 2;
            else r.bottom += 1;
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
            const std::string& text = s->texts[i];
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(tab, &ps);
}

void Click(HWND tab, POINT at)
{
    TabState* s = StateOf(tab);
    if (!s) return;
    const std::vector<RECT> rects = TabRects(tab, *s);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!PtInRect(&rects[i], at) || static_cast<int>(i) == s->current) continue;
        if (Notify(tab, TCN_SELCHANGING)) return;
        // The parent's handler may have destroyed the control, and its state with it.
        if ((s = StateOf(tab)) == nullptr) return;
        // Set before TCN_SELCHANGE, so that a parent asking TCM_GETCURSEL in its handler gets the
        // new tab.
        s->current = static_cast<int>(i);
        InvalidateRect(tab, nullptr, TRUE);
        Notify(tab, TCN_SELCHANGE);
        return;
    }
}

LRESULT CALLBACK TabProc(HWND tab, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: States().Make(tab); return 0;
    case WM_NCDESTROY: States().Drop(tab); return 0;
    case TCM_GETITEMCOUNT: {
        const TabState* s = StateOf(tab);
        return s ? static_cast<LRESULT>(s->texts.size()) : 0;
    }
    case TCM_INSERTITEM: {
        TabState* s = StateOf(tab);
        const auto* item = reinterpret_cast<const TCITEM*>(lParam);
        if (!s || !item) return -1;
        // An index past the end appends; so does -1, which becomes a huge unsigned value.
        const size_t at = std::min(static_cast<size_t>(wParam), s->texts.size());
        s->texts.insert(s->texts.begin() + static_cast<std::ptrdiff_t>(at),
                        (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "");
        // The first tab becomes the current one. Later the same tab stays current: with current 1,
        // an insertion at 0 moves it to 2.
        if (s->current < 0) s->current = 0;
        else if (static_cast<int>(at) <= s->current && s->texts.size() > 1) ++s->current;
        InvalidateRect(tab, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case TCM_DELETEALLITEMS:
        if (TabState* s = StateOf(tab)) {
            s->texts.clear();
            s->current = -1;
            InvalidateRect(tab, nullptr, TRUE);
        }
        return TRUE;
    case TCM_GETCURSEL: {
        const TabState* s = StateOf(tab);
        return s ? s->current : -1;
    }
    case TCM_SETCURSEL: {
        TabState* s = StateOf(tab);
        const int index = static_cast<int>(wParam);
        // A refused index leaves the current tab as it was.
        if (!s || index < 0 || index >= static_cast<int>(s->texts.size())) return -1;
        const int old = s->current;
        s->current = index;
        InvalidateRect(tab, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT: {
        const TabState* s = StateOf(tab);
        auto* out = reinterpret_cast<RECT*>(lParam);
        // wParam is unsigned, so a negative index fails this test too.
        if (!s || !out || wParam >= s->texts.size()) return FALSE;
        *out = TabRects(tab, *s)[wParam];
        return TRUE;
    }
    case WM_LBUTTONDOWN: Click(tab, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_PAINT: Paint(tab); return 0;
    // Paint fills the whole client area itself, so there is nothing to erase.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(tab, msg, wParam, lParam);
    }
}

} // namespace

void RegisterTabControlClass()
{
    WNDCLASS wc{};
    // A second call finds the class and does nothing.
    if (GetClassInfo(nullptr, WC_TABCONTROL, &wc)) return;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TabProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_TABCONTROL;
    RegisterClass(&wc);
}
