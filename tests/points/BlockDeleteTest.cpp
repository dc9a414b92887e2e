// The duplicate-point region editor's arithmetic and its hold on the points:
// the axis frame, handle drags, the duplicate check along the vertical and
// along a tilted axis on a steep face, turning the point set and giving it
// back, and the guard that refuses changes while the points are turned.

#include "points/BlockDelete.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "platform/testkit/HeadlessUi.h"
#include "points/PosInputDlg.h"
#include "points/RegionRange.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/Utf8.h"
#include "tools/DupInvalidate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The check the dialog runs: the grid removal with its progress, marking only.
void MarkWithProgress(bool keepLowest, double distance, int mark)
{
    RunDuplicatePointCheck(nullptr, keepLowest, distance, mark);
}

constexpr double PI = 3.14159265358979323846;

class BlockDeleteDocument : public ::testing::Test {
protected:
    void SetUp() override { ResetDocumentArrays(100, 100); }
    void TearDown() override
    {
        g_PointRotation = stPointRotation{};
        g_TunnelUnfolded = 0;
        FreeDocumentArrays();
    }
};

}  // namespace

TEST(AxisFrame, RowsFollowTiltAndDirection)
{
    const double kAngles[][2] = {{0, 0}, {30, 45}, {-60, 200}, {90, 90}, {179.99, 359.99}};
    for (const auto& a : kAngles) {
        SCOPED_TRACE(testing::Message() << a[0] << " " << a[1]);
        const double t = a[0] * PI / 180, d = a[1] * PI / 180;
        const double want[9] = {-std::cos(d), 0, std::sin(d), std::sin(t) * std::sin(d), std::cos(t),
                                std::sin(t) * std::cos(d), -std::cos(t) * std::sin(d), std::sin(t),
                                -std::cos(t) * std::cos(d)};
        double f[9];
        BuildAxisFrame(a[0], a[1], f);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(f[k], want[k], 1e-12) << k;
        double tilt, dir;
        ReadAxisFrame(f, &tilt, &dir);
        if (a[0] > 0 && a[0] < 179) {
            EXPECT_NEAR(tilt, a[0], 1e-9);
            EXPECT_NEAR(dir, a[1], 1e-9);
        }
    }
}

TEST(AxisFrame, HandleDraggedToVerticalShowsDirectionZero)
{
    double f[9];
    BuildAxisFrame(0, 120, f);   // vertical, direction remembered as 120
    DragAxisPlan(f, 0, 40);       // tilts away
    double tilt, dir;
    ReadAxisFrame(f, &tilt, &dir);
    EXPECT_NEAR(tilt, 40 * 0.005 * 180 / PI, 1e-9);
    DragAxisPlan(f, 0, -40);      // and back upright
    ReadAxisFrame(f, &tilt, &dir);
    EXPECT_NEAR(tilt, 0, 1e-6);
    EXPECT_EQ(dir, 0);

    const double view[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int sign = 0;
    DragAxis3D(f, view, 0, 20, true, &sign);
    ReadAxisFrame(f, &tilt, &dir);
    EXPECT_NEAR(tilt, 20 * 0.005 * 180 / PI, 1e-9);
}

// A steep face seen from the east: pairs of points one behind the other along
// the east axis, 0.5 m apart, and one point alone.
TEST_F(BlockDeleteDocument, AxisCheckThinsPointsBehindEachOtherAlongTheAxis)
{
    struct CheckCase {
        const char* name;
        bool alongAxis, keepLowest;
        int16_t flags[5];
    } const kCases[] = {
        {"vertical: nothing coincides in plan", false, true, {0, 0, 0, 0, 0}},
        {"east axis, keep the lowest along it", true, true, {0, 1, 0, 1, 0}},
        {"east axis, keep the highest along it", true, false, {1, 0, 1, 0, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // In the axis frame the pairs fall mid-cell of the plan grid.
        LoadTestPoints({{-0.25, 0, -0.45, "a"}, {-0.25, 0.5, -0.45, "a behind"}, {-1.25, 0.2, -2.45, "b"},
                        {-1.25, 0.7, -2.45, "b behind"}, {-3.25, 0, -1.65, "alone"}});
        const std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 6);
        for (int i = 1; i <= 5; ++i) g_RndPoints[i].state = RND_STATE_SELECTED;
        double frame[9];
        BuildAxisFrame(90, 90, frame);   // the axis lies horizontal, pointing east
        const double centre[3] = {0, 0, 0};
        EXPECT_EQ(RunRegionDuplicateCheck(c.alongAxis, c.keepLowest, 0.1, frame, centre, MarkWithProgress), 5);
        for (int i = 1; i <= 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(g_RndPoints[i].flag1, c.flags[i - 1]);
            EXPECT_EQ(g_RndPoints[i].state & RND_STATE_SELECT_BITS, 0);
            EXPECT_EQ(std::memcmp(&g_RndPoints[i].X, &before[static_cast<size_t>(i - 1)].X, 24), 0);
        }
    }
}

TEST_F(BlockDeleteDocument, CheckLeavesUnselectedAndProtectedPointsAlone)
{
    LoadTestPoints({{0, 0, 5, "a"}, {0, 0, 6, "b"}, {0, 0, 7, "c"}, {0, 0, 8, "p"}});
    g_RndPoints[1].state = g_RndPoints[2].state = RND_STATE_SELECTED;
    g_RndPoints[4].state = RND_STATE_SELECTED | RND_STATE_PROTECTED;
    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {0, 0, 0};
    EXPECT_EQ(RunRegionDuplicateCheck(false, true, 0.1, frame, centre, MarkWithProgress), 2);
    EXPECT_EQ(g_RndPoints[1].flag1, 0);
    EXPECT_EQ(g_RndPoints[2].flag1, 1);
    EXPECT_EQ(g_RndPoints[3].flag1, 0);   // not selected
    EXPECT_EQ(g_RndPoints[4].flag1, 0);   // protected
    g_RndPoints[1].state = RND_STATE_SELECTED;   // one alone: nothing happens
    EXPECT_EQ(RunRegionDuplicateCheck(false, true, 0.1, frame, centre, MarkWithProgress), 0);
    EXPECT_EQ(g_RndPoints[3].flag1, 0);
}

TEST_F(BlockDeleteDocument, TurnThenRestoreGivesTheCoordinatesBackExactly)
{
    LoadTestPoints({{0.1, 0.2, 0.3, "a"}, {1e5 + 0.123456789, -3.3, 77.7, "b"}, {-5, 9, 1, "c"}});
    const std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 4);
    const double centre[3] = {1, 2, 3};
    ASSERT_TRUE(RotatePointSet(g_PointRotation, 30, 60, centre));
    EXPECT_NE(g_RndPoints[2].X, before[1].X);
    EXPECT_TRUE(RestorePointSet(g_PointRotation));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(std::memcmp(&g_RndPoints[i].X, &before[static_cast<size_t>(i - 1)].X, 24), 0);
}

TEST_F(BlockDeleteDocument, TiltedTurnStandsTheAxisUpright)
{
    double frame[9];
    BuildAxisFrame(35, 250, frame);
    const double centre[3] = {0, 0, 0};
    // A point one metre along the axis: X from row 1's N, Y from its E, Z from its U.
    LoadTestPoints({{frame[5], frame[3], frame[4], "tip"}});
    ASSERT_TRUE(RotatePointSet(g_PointRotation, 35, 250, centre));
    EXPECT_NEAR(g_RndPoints[1].X, 0, 1e-12);
    EXPECT_NEAR(g_RndPoints[1].Y, 0, 1e-12);
    EXPECT_NEAR(g_RndPoints[1].Z, 1, 1e-12);
}

TEST_F(BlockDeleteDocument, RestoreAfterAnAppendTurnsEveryPointBack)
{
    HeadlessUi ui;
    LoadTestPoints({{1, 2, 3, "a"}, {4, 5, 6, "b"}});
    const double centre[3] = {0, 0, 0};
    ASSERT_TRUE(RotatePointSet(g_PointRotation, 20, 10, centre));
    EXPECT_FALSE(CheckDataRestored());
    ASSERT_EQ(ui.MessageBoxes().size(), 1U);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"回転状態です\n復元処理を行ってください。"));

    // A point appended while turned, at a place in turned coordinates.
    g_RndPoints[3] = g_RndPoints[1];
    g_RndCount = 3;
    RestorePointSetWithMessage();
    ASSERT_EQ(ui.MessageBoxes().size(), 2U);
    EXPECT_EQ(ui.MessageBoxes()[1].text, U8(u8"点数が変化しているので完全に復元できません"));
    for (int i : {1, 3}) {
        EXPECT_NEAR(g_RndPoints[i].X, 1, 1e-12);
        EXPECT_NEAR(g_RndPoints[i].Y, 2, 1e-12);
        EXPECT_NEAR(g_RndPoints[i].Z, 3, 1e-12);
    }
    EXPECT_TRUE(CheckDataRestored());
    g_TunnelUnfolded = 1;
    EXPECT_FALSE(CheckDataRestored());
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"展開状態です\n復元処理を行ってください。"));
}

TEST(PosInputDialog, ShowsThreeDecimalsAndTakesTheTypedPosition)
{
    HeadlessUi ui;
    RegisterTerravaResources();
    ui.OnModal(2012, [](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"回転中心座標を入力"));
        EXPECT_EQ(d.Text(1338), "1.235");
        d.SetText(1338, "1.235");   // passed through as shown: the value stays
        d.SetText(1340, "-7.5");
        d.SetText(2469, "abc");   // no number: 0
        d.SetText(1340, d.Text(1340));
        EXPECT_EQ(d.Text(1340), "-7.500");
        d.Click(IDOK);
    });
    CPosInputDlg dlg("回転中心座標を入力", 1.23456, 2, 3);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_X, 1.23456);
    EXPECT_EQ(dlg.m_Y, -7.5);
    EXPECT_EQ(dlg.m_Z, 0);

    // A position typed with more decimals than shown is taken as typed.
    ui.OnModal(2012, [](DialogDriver& d) {
        d.SetText(1340, "-7.123456");
        d.SetText(2469, "4");
        EXPECT_EQ(d.Text(1340), "-7.123456");
        d.Click(IDOK);
    });
    CPosInputDlg typed("t", 1, 2, 3);
    EXPECT_EQ(typed.DoModal(), IDOK);
    EXPECT_EQ(typed.m_Y, -7.123456);

    ui.OnModal(2012, [](DialogDriver& d) {
        d.SetText(1338, "99");
        d.Click(IDCANCEL);
    });
    CPosInputDlg kept("t", 4, 5, 6);
    EXPECT_EQ(kept.DoModal(), IDCANCEL);
    EXPECT_EQ(kept.m_X, 4);
}
