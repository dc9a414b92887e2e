// Mouse tracking and the tool-tip control, driven through the input entry
// points with the fake clock: hover after the mouse rests, one leave when it
// goes to another window, and a tip that asks its owner for the text, shows
// under the cursor and hides again. No widgets.

#include "platform/afx/Afx.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/user/CommCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window that logs hover and leave and answers TTN_NEEDTEXT with tipText.
struct TrackLog {
    static std::vector<std::string> log;
    static const char* tipText;
    static bool useBuffer;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        char name[32] = "";
        if (msg == WM_MOUSEHOVER || msg == WM_MOUSELEAVE) GetWindowText(hwnd, name, sizeof(name));
        if (msg == WM_MOUSEHOVER)
            log.push_back(std::string("hover ") + name + " " + std::to_string(GET_X_LPARAM(lParam)) + "," +
                          std::to_string(GET_Y_LPARAM(lParam)));
        if (msg == WM_MOUSELEAVE) log.push_back(std::string("leave ") + name);
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXT && tipText) {
            auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
            if (useBuffer) std::snprintf(info->szText, sizeof(info->szText), "%s", tipText);
            else info->lpszText = const_cast<char*>(tipText);
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
};
std::vector<std::string> TrackLog::log;
const char* TrackLog::tipText = nullptr;
bool TrackLog::useBuffer = false;

class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = TrackLog::Proc;
            wc.lpszClassName = "TrackLog";
            RegisterClass(&wc);
            registered = true;
        }
        TrackLog::log.clear();
        TrackLog::tipText = nullptr;
        TrackLog::useBuffer = false;
        top = CreateWindowEx(0, "TrackLog", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
        child = CreateWindowEx(0, "TrackLog", "child", WS_CHILD | WS_VISIBLE, 50, 50, 100, 40, top, nullptr, nullptr,
                               nullptr);
    }
    void TearDown() override { DestroyWindow(top); }

    static void Track(HWND hwnd, DWORD flags, DWORD hoverMs = 1)
    {
        TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), flags, hwnd, hoverMs};
        ASSERT_TRUE(TrackMouseEvent(&t));
    }
    void Move(HWND hwnd, int x, int y)
    {
        UserInputMouse(hwnd, WM_MOUSEMOVE, 0, x, y);
        ui.Pump();
    }

    HeadlessUi ui;
    HWND top = nullptr;
    HWND child = nullptr;
};

} // namespace

TEST_F(ToolTipTest, HoverAfterRestAndOneLeaveWhenTheMouseGoesElsewhere)
{
    Move(top, 10, 10);
    Track(top, TME_HOVER | TME_LEAVE);
    ui.AdvanceClock(50);
    EXPECT_EQ(TrackLog::log, std::vector<std::string>{"hover top 10,10"});

    // Hover fires once; leave stays armed until the mouse goes into the child.
    ui.AdvanceClock(500);
    Move(child, 5, 5);
    Move(child, 6, 5);
    EXPECT_EQ(TrackLog::log, (std::vector<std::string>{"hover top 10,10", "leave top"}));

    // The hover time counts from the last move out of the hover rectangle.
    TrackLog::log.clear();
    Track(child, TME_HOVER | TME_LEAVE, 100);
    ui.AdvanceClock(60);
    Move(child, 30, 20);
    ui.AdvanceClock(99);
    EXPECT_TRUE(TrackLog::log.empty());
    ui.AdvanceClock(1);
    EXPECT_EQ(TrackLog::log, std::vector<std::string>{"hover child 30,20"});

    // Cancelled tracking says nothing; leaving every window of ours is a leave.
    TrackLog::log.clear();
    Track(child, TME_HOVER);
    TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_CANCEL, child, 0};
    TrackMouseEvent(&cancel);
    ui.AdvanceClock(500);
    EXPECT_TRUE(TrackLog::log.empty());
    TRACKMOUSEEVENT query{sizeof(TRACKMOUSEEVENT), TME_QUERY, child, 0};
    TrackMouseEvent(&query);
    EXPECT_EQ(query.dwFlags, TME_LEAVE);
    UserInputMouseGone();
    ui.Pump();
    EXPECT_EQ(TrackLog::log, std::vector<std::string>{"leave child"});
}

TEST_F(ToolTipTest, TipAsksItsOwnerAndShowsUnderTheCursor)
{
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(CWnd::FromHandle(top)));
    ASSERT_TRUE(tip.AddTool(CWnd::FromHandle(top)));
    EXPECT_EQ(tip.GetToolCount(), 1);
    auto relay = [&](HWND hwnd, UINT msg, int x, int y) {
        UserInputMouse(hwnd, WM_MOUSEMOVE, 0, x, y);
        MSG m{hwnd, msg, 0, MAKELPARAM(x, y), 0, {}};
        tip.RelayEvent(&m);
    };
    auto shown = [&] { return IsWindowVisible(tip.m_hWnd) != FALSE; };
    auto text = [&] {
        CString t;
        tip.GetWindowText(t);
        return std::string(t.GetString());
    };

    // A mouse over the child is over the tool (the top window and all inside it).
    relay(child, WM_MOUSEMOVE, 10, 10);
    struct Case {
        const char* name;
        const char* text;
        bool buffer;
        bool active;
        bool shows;
    };
    const Case cases[] = {
        {"text by pointer", "Zoom in", false, true, true},
        {"text copied into the buffer", "Whole view", true, true, true},
        {"owner gives no text", nullptr, false, true, false},
        {"owner gives an empty text", "", false, true, false},
        {"inactive control", "Zoom in", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackLog::tipText = c.text;
        TrackLog::useBuffer = c.buffer;
        tip.Activate(c.active);
        tip.Update();
        EXPECT_EQ(shown(), c.shows);
        if (c.shows) EXPECT_EQ(text(), c.text);
        tip.Pop();
        EXPECT_FALSE(shown());
    }
    tip.Activate(TRUE);

    // Shown below the cursor (child client 10,10 is screen 160,160) in the tip colours.
    TrackLog::tipText = "Zoom in";
    tip.Update();
    CRect at;
    tip.GetWindowRect(&at);
    EXPECT_EQ(at.left, 160);
    EXPECT_GT(at.top, 160);
    const COLORREF infoBk = GetSysColor(COLOR_INFOBK);
    EXPECT_EQ(ui.SurfacePixel(tip.m_hWnd, 2, 2), (GetRValue(infoBk) << 16) | (GetGValue(infoBk) << 8) | GetBValue(infoBk));

    // A press hides it; after the initial delay over the tool it shows by itself.
    relay(child, WM_LBUTTONDOWN, 10, 10);
    EXPECT_FALSE(shown());
    HWND other = CreateWindowEx(0, "TrackLog", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    relay(other, WM_MOUSEMOVE, 5, 5);     // off the tool
    relay(top, WM_MOUSEMOVE, 300, 250);   // back on it, beside the child
    EXPECT_FALSE(shown());
    ui.AdvanceClock(static_cast<uint64_t>(tip.GetDelayTime(TTDT_INITIAL)));
    EXPECT_TRUE(shown());
    // Deleting the tool leaves nothing to show.
    tip.DelTool(CWnd::FromHandle(top));
    EXPECT_EQ(tip.GetToolCount(), 0);
    EXPECT_FALSE(shown());
    DestroyWindow(other);
}
