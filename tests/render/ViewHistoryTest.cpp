// The view history ring of 300 views and the reset to the whole data: what a
// paint records, what stepping back restores and where it stops, the ring
// wrapping, and the reset keeping the elevation colouring. Headless: mouse
// buttons come from the test host.

#include "SceneFixture.h"

#include "alignment/IpPoints.h"
#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "contour/ElevColorParams.h"
#include "frame/WindowRequests.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/DataExtents.h"
#include "render/ViewHistory.h"
#include "render/ViewState.h"

#include <gtest/gtest.h>

namespace {

// Loads two points spanning X 0 to 100 and Y 0 to 40, then drives the view through globals, as a
// paint would. Each simulated paint sets centre and scale first and pushes afterwards, so the
// checks follow the ring's position, start and step-back count. A step back rewrites the view
// globals, and the push after it stands for the repaint it causes. The reset and refit tests rely
// on the same two points, whose extent gives size 120 and centre (50, 20).
class ViewHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Element 0 is a placeholder, because points are numbered from 1; the two real points
        // follow it.
        std::vector<stRndPoint> pts(1);
        pts.push_back(MakePoint(0, 0, 1));
        pts.push_back(MakePoint(100, 40, 9));
        LoadPoints(pts);
        ResetSceneState();
        g_ViewCenterX = g_ViewCenterY = 0.0;
    }

    // A paint of the view at centre X = x (scale s).
    static void PaintAt(double x, double s = 1.0)
    {
        g_ViewCenterX = x;
        g_ViewScale = s;
        PushViewHistory();
    }

    // Steps back until nothing changes; the centres restored, in order.
    static std::vector<double> StepBackToTheEnd()
    {
        std::vector<double> restored;
        // An unchanged step-back count ends the loop. The bound of 600 steps only keeps a ring
        // that never stops from hanging the test.
        for (int k = 0; k < 2 * VIEW_HISTORY_SIZE; ++k) {
            const int32_t back = g_ViewHistoryBack;
            RestorePreviousView();
            if (g_ViewHistoryBack == back) break;
            restored.push_back(g_ViewCenterX);
            PushViewHistory();   // the paint the step causes records nothing
        }
        return restored;
    }

    HeadlessUi ui;
};

}  // namespace

TEST_F(ViewHistoryTest, FirstPaintGivesNothingToRestore)
{
    PaintAt(5.0);
    EXPECT_EQ(g_ViewHistoryPos, 1);
    // The first paint leaves its view in slot 0 as well, although the position has already moved
    // on to 1.
    EXPECT_EQ(g_ViewHistory[0].centreX, 5.0);
    EXPECT_EQ(g_ViewHistoryBack, 0);
    PaintAt(5.0);
    RestorePreviousView();
    EXPECT_EQ(g_ViewCenterX, 5.0);
    EXPECT_EQ(g_ViewHistoryRestoring, 0);
}

TEST_F(ViewHistoryTest, ChangedViewsAreRecordedAndRestoredInTurn)
{
    struct Step {
        const char* name;
        double x, scale, height;
        bool held;          // a mouse button is down during the paint
        int32_t wantPos;
    };
    // The position is cumulative, so a row depends on those before it. Centres 3 and 4 are painted
    // with the button down and leave it at 2; centre 5, painted after the release, takes it to 3.
    const Step steps[] = {
        {"start", 1.0, 1.0, 1.0, false, 1},
        {"pan", 2.0, 1.0, 1.0, false, 2},
        {"drag paints are not recorded", 3.0, 1.0, 1.0, true, 2},
        {"more drag", 4.0, 1.0, 1.0, true, 2},
        {"the paint after the release", 5.0, 1.0, 1.0, false, 3},
        {"zoom out alone", 5.0, 0.5, 1.0, false, 4},
        {"exaggeration alone updates the newest entry", 5.0, 0.5, 3.0, false, 4},
        {"a repaint of the same view", 5.0, 0.5, 3.0, false, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ui.SetKeyDown(VK_LBUTTON, s.held);
        g_HeightScale = s.height;
        PaintAt(s.x, s.scale);
        EXPECT_EQ(g_ViewHistoryPos, s.wantPos);
    }
    ui.SetKeyDown(VK_LBUTTON, false);
    EXPECT_EQ(g_ViewHistory[4].heightFactor, 3.0f);

    RestorePreviousView();
    EXPECT_EQ(g_ViewHistoryRestoring, -1);
    EXPECT_EQ(g_ViewCenterX, 5.0);
    EXPECT_EQ(g_ViewScale, 1.0) << "the view before the zoom";
    // Centres 3 and 4 are missing because the drag never entered the ring.
    EXPECT_EQ(StepBackToTheEnd(), (std::vector<double>{2.0, 1.0}));
    EXPECT_EQ(g_ViewHistoryPos, 4) << "stepping back keeps the newest position";
}

TEST_F(ViewHistoryTest, RepaintOfAnUnchangedViewAddsNoEntry)
{
    // A scale and centre that single precision does not hold exactly.
    g_ViewAzimuth = 0.1;
    // 512 / 120 is 4.2666..., which changes when rounded to single precision. Comparing a rounded
    // entry with the unrounded view would make each repaint look new and take the position to 3.
    PaintAt(512.0 / 120.0, 512.0 / 120.0);
    PaintAt(512.0 / 120.0, 512.0 / 120.0);
    PaintAt(512.0 / 120.0, 512.0 / 120.0);
    EXPECT_EQ(g_ViewHistoryPos, 1);
}

TEST_F(ViewHistoryTest, RingKeeps298RestorableViews)
{
    // After 310 distinct paints the position is 310 % 300 = 10 and the start is 11. Centre 310 is
    // the current view, so stepping back runs from 309 down to 12, which is 298 views.
    for (int k = 1; k <= VIEW_HISTORY_SIZE + 10; ++k) PaintAt(k);
    EXPECT_EQ(g_ViewHistoryStart, (g_ViewHistoryPos + 1) % VIEW_HISTORY_SIZE);
    const std::vector<double> restored = StepBackToTheEnd();
    ASSERT_EQ(restored.size(), 298u);
    EXPECT_EQ(restored.front(), VIEW_HISTORY_SIZE + 9.0);
    EXPECT_EQ(restored.back(), 12.0) << "the start, entry 11, is never restored";
}

TEST_F(ViewHistoryTest, NothingIsRecordedWithoutData)
{
    // A list holding just the placeholder element means no points, so the position stays 0 where a
    // first paint would otherwise make it 1.
    LoadPoints({{}});
    PaintAt(1.0);
    PaintAt(2.0);
    EXPECT_EQ(g_ViewHistoryPos, 0);
}

TEST_F(ViewHistoryTest, ResetShowsTheWholeDataAndKeepsTheColouring)
{
    struct Case {
        const char* name;
        int32_t width, height;
        double wantScale;    // the data size is 120 (X 0..100)
    };
    const Case cases[] = {
        {"the view's shorter side over the data", 800, 600, 600.0 / 120.0},
        {"before the view has a size: the fit's scale", 0, 0, 512.0 / 120.0},
    };
    // Every setting is moved off its reset value again for each case, so the second case cannot
    // pass on what the first one left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ViewWidth = c.width;
        g_ViewHeight = c.height;
        g_View3D = 1;
        g_ViewAzimuth = 1.0;
        g_ViewRoll = 0.5;
        g_HeightScale = 4.0;
        g_ViewElevation = -1.0;
        g_RotCenterMode = ROT_CENTER_FIXED;
        // Both values lie far outside the loaded heights of 1 to 9, so colouring recomputed from
        // the data would show.
        g_ElevColorParams.HighElev = 1234.0;
        g_ElevColorParams.WaterLevel = -55.0;
        ResetViewToExtents();
        EXPECT_EQ(g_ElevColorParams.HighElev, 1234.0);
        EXPECT_EQ(g_ElevColorParams.WaterLevel, -55.0);
        EXPECT_EQ(g_RotCenterMode, 0);
        EXPECT_EQ(g_View3D, 0);
        EXPECT_EQ(g_ViewAzimuth, 0.0);
        EXPECT_EQ(g_ViewRoll, 0.0);
        EXPECT_EQ(g_HeightScale, 1.0);
        EXPECT_EQ(g_ViewElevation, VIEW_START_ELEVATION);
        EXPECT_EQ(g_ViewCenterX, 50.0);
        EXPECT_EQ(g_ViewCenterY, 20.0);
        EXPECT_DOUBLE_EQ(g_ViewScale, c.wantScale);
    }
}

TEST_F(ViewHistoryTest, EditedIpOutsideTheCentralSquareRefits)
{
    CalcDataExtents(0);   // size 120, centre (50, 20): half extent 50
    struct Case {
        const char* name;
        double x, y;
        bool refit;
    };
    // The square covers X 0 to 100 and Y -30 to 70. The first case sits exactly on its corner and
    // still counts as inside; the second is half a metre past the X limit.
    const Case cases[] = {
        {"inside", 100.0, 70.0, false},
        {"outside", 100.5, 20.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_IpPoints[1] = stIpPoint{};
        g_IpPoints[1].x = c.x;
        g_IpPoints[1].y = c.y;
        g_IpCount = 1;
        g_ElevColorParams.HighElev = 99.0;
        const double before = g_DataSize;
        UpdateExtentsForIp(1);
        EXPECT_EQ(g_DataSize != before, c.refit);
        EXPECT_EQ(g_ElevColorParams.HighElev, 99.0);
        // The IP is dropped before the extents are computed again, so the next case starts from
        // the points alone.
        g_IpCount = 0;
        CalcDataExtents(0);
    }
}

TEST_F(ViewHistoryTest, ResetFromAFixedRotationCentreHidesTheOverlayMessage)
{
    // Static, so the lambda can count without a capture; it keeps its value between cases and is
    // therefore zeroed in each.
    static int hides;
    OverlayMessageHandlers record;
    record.hide = [] { ++hides; };
    InstallOverlayMessage(record);
    const uint8_t modes[] = {0, ROT_CENTER_FIXED};
    for (const uint8_t mode : modes) {
        SCOPED_TRACE(mode);
        hides = 0;
        g_RotCenterMode = mode;
        ResetViewToExtents();
        EXPECT_EQ(hides, mode ? 1 : 0);
    }
    InstallWindowRequests();
}
