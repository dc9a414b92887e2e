// The two-point pick of the plotter drawing (mode 61) in the plan view: the
// second pick opens the drawing dialog with both points as reference marks and
// ends the mode; the same point twice and refused clicks change nothing; a
// right double-click ends the mode.

#include "tests/modes/EditModeFixture.h"

#include "exchange/TraseMDlg.h"
#include "app/EditPoint.h"
#include "modes/ModeFactory.h"

#include <cstring>

namespace {

class TraceMasterModeTest : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        g_RndCapacity = 50;
        ResizeRndArray(g_RndCapacity);
        const char* names[] = {"A1", "B2", "C3"};
        const double xy[3][2] = {{4, 4}, {6, 6}, {4, 6}};
        for (int32_t k = 1; k <= 3; ++k) {
            ClearRndPoint(&g_RndPoints[k]);
            g_RndPoints[k].X = xy[k - 1][0];
            g_RndPoints[k].Y = xy[k - 1][1];
            std::strcpy(g_RndPoints[k].name, names[k - 1]);
        }
        g_RndCount = 3;
        WriteRndEndRecord(g_RndPoints, 3);
        ui.OnModal(CTraseM::IDD, [this](DialogDriver& d) {
            ++opened;
            dialogWhileOpen = g_TraseMDlg != nullptr;
            d.Close();
        });
    }

    int opened = 0;
    bool dialogWhileOpen = false;
};

TEST_F(TraceMasterModeTest, TwoPicksOpenTheDialogAndEndTheMode)
{
    Start(MODE_TRACE_MASTER);
    ASSERT_TRUE(Modes().HasMode(MODE_TRACE_MASTER));
    EXPECT_EQ(g_EditOp, 2);
    EXPECT_EQ(g_RndEditMode, 6);
    ClickPoint(1, MK_SHIFT);   // refused with Shift
    EXPECT_EQ(g_PickPointA, 0);
    ClickPoint(1);
    EXPECT_EQ(g_PickPointA, 1);
    ClickPoint(1);             // the same point again: ignored
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(g_PickPointA, 1);
    ClickPoint(3);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(dialogWhileOpen);
    EXPECT_EQ(g_TraseMDlg, nullptr);
    EXPECT_STREQ(g_TraceRefPoint1.name, "A1");
    EXPECT_STREQ(g_TraceRefPoint2.name, "C3");
    EXPECT_FALSE(Modes().HasMode(MODE_TRACE_MASTER));
    EXPECT_EQ(g_EditOp, 0);
    EXPECT_EQ(g_PickPointA, 0);
}

TEST_F(TraceMasterModeTest, RightDoubleClickEndsIt)
{
    Start(MODE_TRACE_MASTER);
    ClickPoint(2);
    Modes().OnRButtonDblClk(0, PixelOf(2));
    EXPECT_FALSE(Modes().HasMode(MODE_TRACE_MASTER));
    EXPECT_EQ(g_PickPointA, 0);
    EXPECT_EQ(g_RndEditMode, 0);
    EXPECT_EQ(opened, 0);
}

} // namespace
