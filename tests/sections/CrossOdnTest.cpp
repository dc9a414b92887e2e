// The cross-shaped layout: 10 or 12 stations with the star's points (square
// corners at h√2, a circle at h), the IP ring, the naming mode, the named
// section ends, the exported ends (5 or 9 rows) as CSV and text, and a centre
// click snapped to a drawing's end point, line or crossing by the window's radios
// (also in the 3D view without a TIN, where only a reference gives a centre).

#include "sections/CrossOdn.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/SnapRefDlg.h"
#include "app/DataStore.h"
#include "dxf/DxfLayers.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfStore.h"
#include "modes/SnapClick.h"
#include "modes/ToolWindows.h"
#include "platform/testkit/HeadlessUi.h"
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
#include <sstream>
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
    // Sections 1..n with one left and one right point at the stations' ends.
    void ComputeEnds(int32_t n)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        for (int32_t i = 1; i <= n; ++i) {
            const stRsnStation& st = g_RsnStations[i];
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            s->number = i;
            s->centreX = st.x;
            s->centreY = st.y;
            s->groundHeight = 50.0;
            s->leftCount = s->rightCount = 1;
            stOdnPoint* p = OdnRow(s, 1);
            p->leftX = st.leftX, p->leftY = st.leftY, p->leftHeight = 51.0;
            p->rightX = st.rightX, p->rightY = st.rightY, p->rightHeight = 49.0;
        }
        g_OdnCount = n;
    }

    HeadlessUi ui;
};

double Dist(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

TEST_F(CrossOdnTest, LayoutWithAndWithoutTheAxisSections)
{
    for (int32_t option : {0, 1}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(LayCrossOdnAlignment(100.0, 200.0, 30.0, 20.0, 1, option), -1);
        EXPECT_EQ(g_RsnStationCount, option ? 12 : 10);
        EXPECT_EQ(g_IpCount, 9);
        EXPECT_EQ(g_RsnCalcMode, RSN_CALC_CROSS_SHAPED);
        EXPECT_EQ(g_RsnStartNumber, option);
        EXPECT_DOUBLE_EQ(g_RsnStartChainage, 30.0);
        EXPECT_DOUBLE_EQ(g_OdnWidth[0], 10.0);
        // a-c runs from C (45 degrees on, a corner) to A (225 degrees on).
        const stRsnStation& ac = g_RsnStations[1];
        EXPECT_NEAR(Dist(ac.leftX, ac.leftY, 100, 200), 10.0 * std::sqrt(2.0), 1e-9);
        EXPECT_NEAR(ac.leftX, 100.0 + 10.0 * std::sqrt(2.0) * std::cos(75.0 * M_PI / 180), 1e-9);
        EXPECT_NEAR(ac.rightX + ac.leftX, 200.0, 1e-9);
        // The square's sides follow one another round the ring, and the IP ring closes.
        const int32_t first = option ? 5 : 3;
        for (int32_t i = first; i < first + 8; ++i) {
            const stRsnStation& a = g_RsnStations[i];
            const stRsnStation& b = g_RsnStations[i == first + 7 ? first : i + 1];
            EXPECT_EQ(a.kind, -2);
            EXPECT_NEAR(a.rightX, b.leftX, 1e-9);
            EXPECT_NEAR(a.rightY, b.leftY, 1e-9);
        }
        EXPECT_STREQ(g_IpPoints[2].name, "C");
        EXPECT_DOUBLE_EQ(g_IpPoints[9].x, g_IpPoints[1].x);
        EXPECT_STREQ(g_RadialSectionLabels[6].GetString(), "(-)");
    }
    // The circle asked for by "20c": every radial point at the half width.
    EXPECT_TRUE(CrossOdnWidthAsksCircle("20c"));
    EXPECT_FALSE(CrossOdnWidthAsksCircle("20"));
    ASSERT_EQ(LayCrossOdnAlignment(0.0, 0.0, 0.0, 20.0, 0, 0), -1);
    EXPECT_NEAR(Dist(g_RsnStations[1].leftX, g_RsnStations[1].leftY, 0, 0), 10.0, 1e-9);
}

TEST_F(CrossOdnTest, EndsAreNamedAndExported)
{
    for (int32_t option : {0, 1}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(LayCrossOdnAlignment(100.0, 200.0, 0.0, 20.0, 1, option), -1);
        ComputeEnds(option ? 4 : 2);
        ASSERT_EQ(NameCrossOdnSectionEnds(option), -1);
        std::string csv, why;
        ASSERT_TRUE(FormatCrossOdnEnds(option, true, &csv, &why));
        std::vector<std::string> lines;
        std::istringstream in(csv);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), option ? 10u : 6u);   // the header and 5 or 9 points
        EXPECT_EQ(lines[0], "X,Y,H,点名,");
        EXPECT_EQ(lines[1], "100.0000,200.0000,50.000,Center,");
        EXPECT_EQ(lines[2].substr(lines[2].size() - 3), ",C,");
        EXPECT_EQ(lines[3].substr(lines[3].size() - 3), ",A,");
        if (option) EXPECT_EQ(lines[9].substr(lines[9].size() - 5), ",(+),");
        std::string text;
        ASSERT_TRUE(FormatCrossOdnEnds(option, false, &text, &why));
        EXPECT_EQ(text.substr(0, text.find('\n')), "X\tY\tH\t点名");
    }
    g_OdnCount = 1;   // section 2 missing
    std::string out, why;
    EXPECT_FALSE(FormatCrossOdnEnds(0, true, &out, &why));
    EXPECT_EQ(why, "メモリー異常です 3");
}

// The random points of the ends take the section's own values and names, not
// the exported text read back: no rounding to the printed decimals, and a name
// with a comma kept whole.
TEST_F(CrossOdnTest, EndsGivePointsWithTheSectionsValues)
{
    ASSERT_EQ(LayCrossOdnAlignment(100.123456789, 200.0, 0.0, 20.0, 1, 0), -1);
    ComputeEnds(2);
    ASSERT_EQ(NameCrossOdnSectionEnds(0), -1);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnPoint* p = OdnRow(GetOdnRecord(lock.Block(), 1), 1);
        p->leftHeight = 51.23456789;
        std::snprintf(p->leftName, sizeof p->leftName, "%s", "C,1");
    }
    std::vector<stCrossOdnEnd> ends;
    std::string why;
    ASSERT_TRUE(CollectCrossOdnEnds(0, &ends, &why));
    ASSERT_EQ(ends.size(), 5u);
    EXPECT_EQ(ends[0].x, 100.123456789);
    EXPECT_EQ(ends[0].name, "Center");
    EXPECT_EQ(ends[1].h, 51.23456789);
    EXPECT_EQ(ends[1].name, "C,1");
    EXPECT_EQ(ends[2].name, "A");
}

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
