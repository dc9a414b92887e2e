// The numeric edit box: formatting with digits and trimmed zeros, wheel steps
// (additive with snapping, multiplicative with 1-2-5 rounding, wrap-around,
// range limits), ApplyLimits, colours by state, select-all on focus and the
// middle-button callback. Headless, on a plain frame.

#include "platform/testkit/HeadlessUi.h"
#include "ui/NumSpinEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Fixture with a real edit box, 100 by 20 pixels, in a visible frame. Input goes in through the
// simulated wheel, mouse and focus calls, and results are read from the window text and the box's
// public fields. Effects that the box leaves to the message queue show only after ui.Pump().
class NumSpinEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made with new and not deleted here: an MFC frame window deletes itself when its window
        // is destroyed.
        parent = new CFrameWnd;
        ASSERT_TRUE(parent->CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr,
                                     nullptr));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 110, 30), parent, 100));
    }
    void TearDown() override
    {
        // The box goes first, while its parent still exists; it is a member of the fixture, so
        // only its window ends here.
        edit.DestroyWindow();
        parent->DestroyWindow();
    }
    std::string Text()
    {
        CString t;
        edit.GetWindowText(t);
        return t.GetString();
    }
    // A wheel notch over the box (or dx pixels right of its left edge).
    void Wheel(short delta, bool shift = false, int dx = 5)
    {
        CRect r;
        edit.GetWindowRect(&r);
        // The position is in screen coordinates. A negative dx puts the pointer left of the box,
        // which the reach check uses.
        UserInputWheel(edit.m_hWnd, delta, shift ? MK_SHIFT : 0, r.left + dx, r.top + 5);
        ui.Pump();
    }

    // Declared first so that it is destroyed last, after the box.
    HeadlessUi ui;
    CFrameWnd* parent = nullptr;
    CNumSpinEdit edit;
};

} // namespace

TEST(NumSpinEditFormat, DigitsTrimAndFormat)
{
    struct Case {
        int digits;
        int trim;
        const char* format;
        double x;
        const char* text;
    };
    const Case cases[] = {
        {3, 1, "", 12.5, " 12.5"},
        {3, 1, "", 12, " 12"},
        {3, 1, "", 100, " 100"},
        {0, 1, "", 100, " 100"},       // no decimal point: zeros of the integer stay
        {3, 0, "", 12.5, " 12.500"},
        {-1, 1, "", 0.25, "0.25"},
        {3, 1, "%.2fm", 1.5, "1.50m"},
    };
    // No window is created: the formatting depends on the fields alone. With digits set the text
    // starts with a blank, with -1 it does not, and a format string overrides both digits and
    // trimming, so 1.5 keeps its zero as 1.50m.
    CNumSpinEdit edit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit.m_nDigits = c.digits;
        edit.m_nTrimZeros = c.trim;
        edit.m_strFormat = c.format;
        EXPECT_EQ(edit.FormatValue(c.x), c.text);
    }
}

TEST_F(NumSpinEditTest, WheelStepsWithinTheRange)
{
    struct Case {
        const char* name;
        std::function<void(CNumSpinEdit&)> setup;
        const char* start;
        short delta;
        bool shift;
        const char* expected;
        bool changed;
    };
    // Stepping 0.35 by 0.1 ends on the multiple 0.4, not on 0.45. With shift, 7 - 10 = -3 is held
    // at the minimum 0. Wrapping takes 180 + 1 to the other end, -180. A step of nothing still
    // sets m_bWheelChanged, whereas a read-only or disabled box leaves it false.
    const Case cases[] = {
        {"additive snaps to the step", [](CNumSpinEdit& e) { e.m_dStep = 0.1; }, "0.35", 120, false, "0.4", true},
        {"shift takes ten steps, then the minimum", [](CNumSpinEdit&) {}, "7", -120, true, "0", true},
        {"multiplicative up rounds to 5", [](CNumSpinEdit& e) { e.m_bMultiplyWheel = true; }, "20", 120, false, "50",
         true},
        {"multiplicative down rounds to 2", [](CNumSpinEdit& e) { e.m_bMultiplyWheel = true; }, "50", -120, false,
         "20", true},
        {"wrap past the maximum",
         [](CNumSpinEdit& e) {
             e.m_bWrapAround = true;
             e.m_dMin = -180;
             e.m_dMax = 180;
         },
         "180", 120, false, "-180", true},
        {"multiplicative from text that is no number gives the minimum",
         [](CNumSpinEdit& e) {
             e.m_bMultiplyWheel = true;
             e.m_dMin = 0.001;
         },
         "abc", 120, false, "0.001", true},
        {"a step of nothing leaves the value", [](CNumSpinEdit& e) { e.m_dStep = 0; }, "5", 120, false, "5", true},
        {"read-only box", [](CNumSpinEdit& e) { e.SetReadOnly(TRUE); }, "5", 120, false, "5", false},
        {"disabled box", [](CNumSpinEdit& e) { e.EnableWindow(FALSE); }, "5", 120, false, "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from step 1 and the range 0 to 100, so a setup names only what
        // differs. It must run after these lines, or they would undo it.
        edit.m_dStep = 1.0;
        edit.m_dMin = 0;
        edit.m_dMax = 100;
        edit.m_bMultiplyWheel = edit.m_bWrapAround = false;
        edit.SetReadOnly(FALSE);
        edit.EnableWindow(TRUE);
        c.setup(edit);
        edit.SetWindowText(c.start);
        Wheel(c.delta, c.shift);
        EXPECT_EQ(Text(), c.expected);
        // The loop does not reset this flag itself. The read-only case follows one that ended with
        // true and must still read false.
        EXPECT_EQ(edit.m_bWheelChanged, c.changed);
    }
    // The wheel acts within half the box height of it, not further.
    edit.EnableWindow(TRUE);
    edit.m_dStep = 1.0;
    edit.SetWindowText("5");
    // The box is 20 pixels high, so its reach is 10: the pointer 9 pixels to the left still steps
    // 5 to 6, and at 11 pixels the text stays 6.
    Wheel(120, false, -9);
    EXPECT_EQ(Text(), "6");
    Wheel(120, false, -11);
    EXPECT_EQ(Text(), "6");
}

TEST_F(NumSpinEditTest, LimitsColoursFocusAndMiddleButton)
{
    edit.m_dMin = 0.1;
    edit.m_dMax = 50;
    // One digit without trimming gives each result a fixed form, so the limit 50 shows as " 50.0".
    edit.m_nDigits = 1;
    edit.m_nTrimZeros = 0;
    // Text that is no finite number reads as text with no number: never NaN or an infinity.
    for (const auto& [typed, shown] : {std::pair{"75", " 50.0"}, {"0.01", " 0.1"}, {"3", " 3.0"}, {"x", " 0.1"},
                                       {"nan", " 0.1"}, {"inf", " 0.1"}, {"-infinity", " 0.1"}, {"1e400", " 0.1"},
                                       {"0x10", " 0.1"}}) {
        // The odd texts are chosen so that a plain strtod would show. It reads "0x10" as 16, which
        // lies within the limits and would stay, and "inf" or "1e400" as infinity, which would be
        // cut to 50.0 instead of giving 0.1.
        SCOPED_TRACE(typed);
        edit.SetWindowText(typed);
        edit.ApplyLimits();
        EXPECT_EQ(Text(), shown);
    }

    // Editable: light yellow; read-only: the button face.
    HDC dc = ::GetDC(edit.m_hWnd);
    LRESULT brush = parent->SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(static_cast<HBRUSH>(edit.m_NormalBrush)));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 210));
    edit.SetReadOnly(TRUE);
    // Windows asks for a read-only edit's colours with the static message, not the edit one, so
    // the box has to answer both.
    brush = parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(static_cast<HBRUSH>(edit.m_ReadOnlyBrush)));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    ::ReleaseDC(edit.m_hWnd, dc);

    // The focus selects the whole text once the click that gave it is over.
    edit.SetWindowText(" 12.5");
    UserInputFocus(edit.m_hWnd);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    // Nothing is selected yet: the selection waits in the message queue, because a click still
    // being handled would set the caret and undo it. The pump then selects all five characters,
    // the leading blank included.
    EXPECT_EQ(end, 0);
    ui.Pump();
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    EXPECT_TRUE(edit.m_bFocusSelected);
    UserInputFocus(nullptr);
    // Losing the focus clears the flag at once, without a pump, so the next focus can select
    // again.
    EXPECT_FALSE(edit.m_bFocusSelected);

    // Static, so that the lambda can reach them without capturing anything.
    static UINT seenFlags = 0;
    static CPoint seenPoint;
    edit.m_pMButtonCallback = [](UINT flags, CPoint point) {
        seenFlags = flags;
        seenPoint = point;
    };
    UserInputMouse(edit.m_hWnd, WM_MBUTTONDOWN, MK_MBUTTON, 7, 3);
    // No pump comes before this check: the callback has run by the time the mouse call returns,
    // with the flags and the point passed on unchanged.
    EXPECT_EQ(seenFlags, static_cast<UINT>(MK_MBUTTON));
    EXPECT_EQ(seenPoint, CPoint(7, 3));
}
