// The up-down control driven by clicks on its arrows: the parent is asked
// before each step (also at the ends of the range) and may refuse it, the
// position moves within the range or wraps, the buddy shows it, a held arrow
// repeats by its timer, and a disabled control does nothing.

#include "platform/afx/AfxUpDown.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/testkit/UpDownDriver.h"
#include "platform/user/UiHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The parent checks UPDOWN_ID before it logs a step; BUDDY_ID only gives the edit an id of its
// own.
constexpr int BUDDY_ID = 10, UPDOWN_ID = 11;

// The parent: logs "delta <pos> <change>" and "scroll <code> <pos>"; refuses steps on demand.
struct UpDownParent {
    static std::vector<std::string> log;
    // Read only while answering UDN_DELTAPOS. The scroll messages come after the decision and
    // cannot be refused.
    static bool refuse;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
            // Other notifications are answered with 0 and left out of the log, which the tests
            // compare entry by entry.
            if (nm->hdr.code != UDN_DELTAPOS || nm->hdr.idFrom != UPDOWN_ID) return 0;
            // The position is the one before the step and the change is only proposed, so "delta 2
            // -1" asks to go from 2 to 1.
            log.push_back("delta " + std::to_string(nm->iPos) + " " + std::to_string(nm->iDelta));
            return refuse ? 1 : 0;
        }
        if (msg == WM_VSCROLL) {
            // Code 4 reports a new position and 8 the end of the scrolling. The cast to short
            // keeps the sign, so a high word of 0xFFFF would be logged as -1.
            log.push_back("scroll " + std::to_string(LOWORD(wParam)) + " " +
                          std::to_string(static_cast<short>(HIWORD(wParam))));
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
};
std::vector<std::string> UpDownParent::log;
bool UpDownParent::refuse = false;

class UpDownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        if (!GetClassInfo(nullptr, "UpDownParent", &wc)) {
            wc.lpfnWndProc = UpDownParent::Proc;
            wc.lpszClassName = "UpDownParent";
            RegisterClass(&wc);
        }
        UpDownParent::log.clear();
        UpDownParent::refuse = false;
        parent = CreateWindowEx(0, "UpDownParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override { DestroyWindow(parent); }
    // The edit has to be created first: UDS_AUTOBUDDY takes the window just before the control in
    // the z-order as its buddy.
    void Make(DWORD style)
    {
        buddy = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(BUDDY_ID)), nullptr, nullptr);
        updown = CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | style, 70, 10, 16, 20, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(UPDOWN_ID)), nullptr, nullptr);
        // The wrapper only borrows a handle made through the plain API. Each test ends with
        // Detach, so the wrapper no longer refers to the window when it is destroyed.
        spin.Attach(updown);
    }
    std::string BuddyText() const
    {
        char text[32] = {};
        GetWindowText(buddy, text, sizeof text);
        return text;
    }
    HeadlessUi ui;
    HWND parent = nullptr, buddy = nullptr, updown = nullptr;
    CSpinButtonCtrl spin;
    void Detach() { spin.Detach(); }
};

TEST_F(UpDownTest, DefaultRangeAsksBeforeEachStepAndMovesWithinIt)
{
    Make(UDS_AUTOBUDDY | UDS_SETBUDDYINT);
    DialogDriver d(ui, parent);
    EXPECT_EQ(spin.GetBuddy()->m_hWnd, buddy);
    int low = 0, high = 0;
    spin.GetRange32(low, high);
    // The lower bound is the larger number. This reversed range is what turns the direction of the
    // arrows round.
    EXPECT_EQ(low, 100);
    EXPECT_EQ(high, 0);
    // The default range runs from 100 down to 0: the upper arrow lowers the position.
    ClickUpDown(d, UPDOWN_ID, true);   // at 0 already: asked, nothing moves
    // From 0 the lower arrow raises the position to 1 and then 2, and the upper one brings it back
    // to 1.
    ClickUpDown(d, UPDOWN_ID, false);
    ClickUpDown(d, UPDOWN_ID, false);
    ClickUpDown(d, UPDOWN_ID, true);
    // Each click asks first and ends with code 8. Code 4 stands between them only if the position
    // moved, which is why the first click at 0 has two entries and the others three.
    const std::vector<std::string> expected = {"delta 0 -1", "scroll 8 0",  "delta 0 1",  "scroll 4 1",
                                               "scroll 8 1", "delta 1 1",   "scroll 4 2", "scroll 8 2",
                                               "delta 2 -1", "scroll 4 1",  "scroll 8 1"};
    EXPECT_EQ(UpDownParent::log, expected);
    EXPECT_EQ(spin.GetPos32(), 1);
    EXPECT_EQ(BuddyText(), "1");
    Detach();
}

TEST_F(UpDownTest, EndsOfTheRangeRefusalsAndWrapping)
{
    struct Case {
        const char* name;
        DWORD style;
        bool refuse, up;
        int expectedPos;
    };
    // Each case starts at 5 in a range of 1 to 5. Going up, the proposed 6 is held at 5 without
    // UDS_WRAP and becomes 1 with it.
    const Case cases[] = {
        {"at the maximum, asked and held", 0, false, true, 5},
        {"refused", 0, true, false, 5},
        {"stepped down", 0, false, false, 4},
        {"wrapped past the maximum", UDS_WRAP, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpDownParent::log.clear();
        // The style is fixed at creation, so each case builds its own pair of controls and
        // destroys it at the end of the loop.
        Make(c.style);
        spin.SetRange32(1, 5);
        spin.SetPos32(5);
        UpDownParent::refuse = c.refuse;
        DialogDriver d(ui, parent);
        ClickUpDown(d, UPDOWN_ID, c.up);
        // Has to stop the test, since front() on an empty vector is undefined.
        ASSERT_FALSE(UpDownParent::log.empty());
        // The question is the first entry, so setting the range and the position notified nobody.
        EXPECT_EQ(UpDownParent::log.front(), std::string("delta 5 ") + (c.up ? "1" : "-1"));
        EXPECT_EQ(spin.GetPos32(), c.expectedPos);
        EXPECT_EQ(BuddyText(), "");   // no UDS_SETBUDDYINT
        Detach();
        DestroyWindow(updown);
        DestroyWindow(buddy);
    }
}

TEST_F(UpDownTest, HeldArrowRepeatsUntilReleasedAndDisabledDoesNothing)
{
    Make(0);
    // Here the lower bound is the smaller one, so the upper arrow raises the position.
    spin.SetRange32(0, 50);
    const POINT up = UpDownArrowPoint(updown, true);
    // The press itself makes the first step, before the clock moves.
    UserInputMouse(updown, WM_LBUTTONDOWN, MK_LBUTTON, up.x, up.y);
    EXPECT_EQ(spin.GetPos32(), 1);
    // The first repeat is due at 500 milliseconds: nothing happens at 499, and one more brings the
    // second step.
    ui.AdvanceClock(499);
    EXPECT_EQ(spin.GetPos32(), 1);
    ui.AdvanceClock(1);
    EXPECT_EQ(spin.GetPos32(), 2);
    // Later repeats come faster than the first: 300 milliseconds bring three steps, from 2 to 5.
    ui.AdvanceClock(300);
    EXPECT_EQ(spin.GetPos32(), 5);
    UserInputMouse(updown, WM_LBUTTONUP, 0, up.x, up.y);
    // A timer still running after the release would move the position during this second.
    ui.AdvanceClock(1000);
    EXPECT_EQ(spin.GetPos32(), 5);

    EnableWindow(updown, FALSE);
    // The held arrow has filled the log, so it is emptied to show that a disabled control does not
    // even ask.
    UpDownParent::log.clear();
    DialogDriver d(ui, parent);
    ClickUpDown(d, UPDOWN_ID, true);
    EXPECT_TRUE(UpDownParent::log.empty());
    EXPECT_EQ(spin.GetPos32(), 5);
    Detach();
}

} // namespace
