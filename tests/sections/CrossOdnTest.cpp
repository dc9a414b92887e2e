// The cross-shaped layout's centre click snapped to a drawing's end point, line
// or crossing by the window's radios (also in the 3D view without a TIN, where
// only a reference gives a centre).

#include "sections/CrossOdn.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "alignment/SnapRefDlg.h"
#include "app/DataStore.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfStore.h"
#include "modes/SnapClick.h"
#include "modes/ToolWindows.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/user/UiHost.h"
#include "render/ViewProjection.h"
#include "resources/ProgramResources.h"
#include "sections/CrossOdnDlg.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/sections/CrossOdnFixture.h"
#include "tests/support/PlanView.h"
#include "tests/support/ShownTip.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class CrossOdnTest : public CrossOdnFixture {
protected:
    void TearDown() override
    {
        g_View3D = 0;
        g_DxfPick = {};
        if (g_CrossOdnDlg) g_CrossOdnDlg->DestroyWindow();
        DiscardDxfStore();
        g_CrossOdnMode = 0;
        CrossOdnFixture::TearDown();
    }
    // The computed ends added as points by the window's button; the point count
    // before them.
    int32_t AddEndsAsPoints()
    {
        constexpr int IDC_ADD_POINTS = 1737;
        new CCrossOdn;
        ui.Pump();
        auto* w = static_cast<CCrossOdn*>(g_CrossOdnDlg);
        const int32_t before = g_RndCount;
        EXPECT_NE(w, nullptr);
        if (!w) return before;
        w->m_Computed = 1;
        w->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADD_POINTS, BN_CLICKED), 0);
        ui.Pump();
        return before;
    }
    HeadlessUi ui;
};

TEST_F(CrossOdnTest, ACentreClickSnapsToTheChosenDrawingReference)
{
    // Two drawing lines, the diagonals of a 40 m square, crossing at (20, 20).
    ASSERT_EQ(ReadDxfIntoStore(TestDataPath("sections", "cross-snap.dxf").c_str(), DefaultDxfReadOptions()),
              DxfReadResult::Ok);
    ASSERT_EQ(g_DxfVertexCount, 4);
    LoadPlanView(400, 400, 4.0, 20.0, 20.0);   // 4 pixels a metre: quarter metres fall on pixels
    const auto pixel = [](double X, double Y) {
        CPoint p;
        EXPECT_TRUE(PlanViewPixel(X, Y, &p));
        return p;
    };
    const CPoint first = pixel(30.0, 30.0);
    SetCrossOdnCentreAtClick(0, first.x, first.y, first.x, first.y, false);
    auto* w = static_cast<CCrossOdn*>(g_CrossOdnDlg);
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    EXPECT_EQ(ShownTip(w->m_Tips, ::GetDlgItem(w->m_hWnd, 1110)), "画面上の新しい中心点をクリック");
    const struct {
        int radio;          // しない, DXF端点, DXF線上, DXF交点
        double X, Y;        // where the click is
        double cx, cy;      // the centre laid
    } cases[] = {
        {1308, 18.0, 23.0, 18.0, 23.0},   // no reference: the plain position
        {1310, 1.5, 2.0, 0.0, 0.0},       // the end point 10 pixels away
        {1310, 20.0, 21.0, 20.0, 21.0},   // no end point within 69 pixels: the plain position
        {1306, 10.0, 12.0, 11.0, 11.0},   // the foot on the nearer line
        {1305, 18.0, 23.0, 20.0, 20.0},   // the crossing of the two lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        ASSERT_TRUE(d.IsEnabled(c.radio));
        d.Click(c.radio);
        const CPoint at = pixel(c.X, c.Y);
        SetCrossOdnCentreAtClick(0, at.x, at.y, at.x, at.y, false);
        EXPECT_NEAR(g_RsnStations[1].x, c.cx, 1e-9);
        EXPECT_NEAR(g_RsnStations[1].y, c.cy, 1e-9);
        EXPECT_NEAR(w->m_CentreX, c.cx, 1e-9);
    }
    // Without a drawing the three drawing references cannot be chosen.
    w->DestroyWindow();
    DiscardDxfStore();
    SetCrossOdnCentreAtClick(0, first.x, first.y, first.x, first.y, false);
    ASSERT_NE(g_CrossOdnDlg, nullptr);
    DialogDriver empty(ui, g_CrossOdnDlg->m_hWnd);
    for (int radio : {1310, 1306, 1305}) EXPECT_FALSE(empty.IsEnabled(radio)) << radio;
    EXPECT_TRUE(empty.IsEnabled(1706));
}

TEST_F(CrossOdnTest, In3DWithoutATinOnlyADrawingReferenceGivesTheCentre)
{
    ASSERT_EQ(ReadDxfIntoStore(TestDataPath("sections", "cross-snap.dxf").c_str(), DefaultDxfReadOptions()),
              DxfReadResult::Ok);
    LoadPlanView(400, 400, 4.0, 20.0, 20.0);
    g_View3D = 1;
    g_TriValid = 0;
    LoadViewIntoProjection();   // the start-up tilt, seen in perspective
    const auto pixel = [](double X, double Y) {
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        const double world[3] = {X, Y, 0.0};
        int px = 0, py = 0;
        EXPECT_EQ(ProjectPointXY(&g_ViewProj, world, &px, &py), 0);
        return CPoint(px, py);
    };
    // Without a reference the click is ignored: no star, no window.
    const CPoint end = pixel(40.0, 0.0);
    g_CrossOdnMode = SNAP_FREE;
    SetCrossOdnCentreAtClick(0, end.x + 3, end.y + 2, end.x + 3, end.y + 2, false);
    EXPECT_EQ(g_RsnStationCount, 0);
    EXPECT_EQ(g_CrossOdnDlg, nullptr);
    // The end point lays the star.
    g_CrossOdnMode = SNAP_DXF_VERTEX;
    SetCrossOdnCentreAtClick(0, end.x + 3, end.y + 2, end.x + 3, end.y + 2, false);
    ASSERT_EQ(g_RsnStationCount, CROSS_ODN_STATIONS);
    EXPECT_NEAR(g_RsnStations[1].x, 40.0, 1e-9);
    EXPECT_NEAR(g_RsnStations[1].y, 0.0, 1e-9);
    // A point on a line is found under this click, not under the drawing-info
    // tool's last click (here on the other line).
    const CPoint old = pixel(8.0, 32.0);
    g_DxfPick.clickX = old.x, g_DxfPick.clickY = old.y;
    g_CrossOdnMode = SNAP_DXF_LINE;
    const CPoint on = pixel(30.0, 30.0);
    SetCrossOdnCentreAtClick(0, on.x, on.y, on.x, on.y, false);
    EXPECT_NEAR(g_RsnStations[1].x, 30.0, 0.5);
    EXPECT_NEAR(g_RsnStations[1].y, 30.0, 0.5);
    EXPECT_NEAR(g_RsnStations[1].x, g_RsnStations[1].y, 1e-9);   // on the line
    g_View3D = 0;
}

} // namespace

TEST_F(CrossOdnTest, AnIntervalLeftAsShownKeepsItsValueAndTheSectionsComputed)
{
    constexpr int IDC_INTERVAL = 1598, IDC_CURVE = 1284;
    g_OdnSource = 1;
    g_StationPitch[1] = 12.3456789;
    new CCrossOdn;
    ui.Pump();
    auto* w = static_cast<CCrossOdn*>(g_CrossOdnDlg);
    ASSERT_NE(w, nullptr);
    DialogDriver d(ui, w->m_hWnd);
    ASSERT_TRUE(d.IsEnabled(IDC_INTERVAL));
    w->m_Computed = 1;
    const auto passThrough = [&] {
        UserInputFocus(d.Item(IDC_INTERVAL));
        UserInputFocus(d.Item(IDC_CURVE));
        ui.Pump();
    };
    passThrough();
    EXPECT_EQ(g_StationPitch[1], 12.3456789);
    EXPECT_EQ(w->m_Computed, 1);
    // An interval typed with more decimals than the field shows is kept as typed.
    d.SetText(IDC_INTERVAL, "2.12345");
    passThrough();
    EXPECT_EQ(d.Text(IDC_INTERVAL), "     2.123");
    passThrough();
    EXPECT_EQ(g_StationPitch[1], 2.12345);
    g_OdnSource = 0;
}

TEST_F(CrossOdnTest, TheDxfTextHeightLeftAsShownKeepsItsDecimals)
{
    constexpr int IDC_TEXT_HEIGHT = 1355, IDC_3D = 1651;
    CCrossOdn_DXF dxf;
    dxf.m_TextHeight = 0.23456;
    ui.OnModal(CCrossOdn_DXF::IDD, [&](DialogDriver& d) {
        const auto passThrough = [&] {
            UserInputFocus(d.Item(IDC_TEXT_HEIGHT));
            UserInputFocus(d.Item(IDC_3D));
            ui.Pump();
        };
        passThrough();
        EXPECT_EQ(dxf.m_TextHeight, 0.23456);
        // A height typed with more decimals than the field shows is kept as typed.
        d.SetText(IDC_TEXT_HEIGHT, "0.12345");
        passThrough();
        EXPECT_EQ(d.Text(IDC_TEXT_HEIGHT), "0.123");
        passThrough();
        EXPECT_EQ(dxf.m_TextHeight, 0.12345);
        d.SetText(IDC_TEXT_HEIGHT, "0.25");
        passThrough();
        EXPECT_EQ(d.Text(IDC_TEXT_HEIGHT), "0.250");
        EXPECT_EQ(dxf.m_TextHeight, 0.25);
        d.Close();
    });
    dxf.DoModal();
}

// Section end names longer than the point file's name columns are shortened as
// the ends become points, and the user told: how many, and the two ends that
// came to one name (both points kept).
TEST_F(CrossOdnTest, EndNamesShortenedForThePointsAreTold)
{
    ASSERT_EQ(LayCrossOdnAlignment(100.0, 200.0, 0.0, 20.0, 1, 0), -1);
    ComputeEnds(2);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnPoint* p = OdnRow(GetOdnRecord(lock.Block(), 1), 1);
        p->leftNamed = p->rightNamed = 1;
        std::snprintf(p->leftName, sizeof p->leftName, "%s", "SECTION-A1");
        std::snprintf(p->rightName, sizeof p->rightName, "%s", "SECTION-B1");
    }
    const int32_t before = AddEndsAsPoints();
    ASSERT_EQ(g_RndCount, before + 5);
    EXPECT_STREQ(g_RndPoints[before + 2].name, "SECTION1");
    EXPECT_STREQ(g_RndPoints[before + 3].name, "SECTION1");
    const std::vector<std::string> told = ui.MessageBoxTexts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("SECTION-A1 -> SECTION1"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("SECTION-B1 -> SECTION1"), std::string::npos) << told[0];
}

// The ends added as points: a centre without ground under it (its height a
// placeholder 0) becomes a point with the first flag, kept out of a TIN, where
// it would have been ground at 0; the ends on ground carry none.
TEST_F(CrossOdnTest, EndsWithoutGroundBecomePointsKeptOutOfATin)
{
    ASSERT_EQ(LayCrossOdnAlignment(100.0, 200.0, 0.0, 20.0, 1, 0), -1);
    ComputeEnds(2);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), 1);
        s->centreFlag = 1;
        s->groundHeight = 0.0;
    }
    const int32_t before = AddEndsAsPoints();
    ASSERT_EQ(g_RndCount, before + 5);
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(g_RndPoints[before + k].flag1, k == 1 ? 1 : 0) << k;
}
