// The GDI marks over the main view, drawn into a memory picture: which marks,
// lines and texts appear for the picked points, the list selection, the mesh
// node, the alignment selections, the current section, the mesh frame and
// area, the drawing placement, the picked drawing elements and the
// quick-section line, at pixels computed here from the world positions.

#include "LayerFixture.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfPicks.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshModel.h"
#include "modes/ToolWindows.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextLog.h"
#include "render/ViewOverlays.h"
#include "render/ViewState.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "tests/support/DocumentArrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t BACK = 0x000000, ORANGE_RED = 0xFF4500, RED = 0xFF0000, YELLOW = 0xFFFF00, CYAN = 0x00FFFF,
                   WHITE = 0xFFFFFF;

// A memory picture of the view's size, black, with the device context's
// default brush, font and colours.
class Picture {
public:
    Picture()
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), LAYER_W, -LAYER_H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        m_bm = CreateDIBSection(m_dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        m_old = SelectObject(m_dc, m_bm);
        Clear();
    }
    ~Picture()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bm);
        DeleteDC(m_dc);
    }
    void Clear() { std::fill_n(m_bits, LAYER_W * LAYER_H, BACK); }
    void Draw()
    {
        Clear();
        DrawViewOverlays(nullptr, m_dc);
    }
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= LAYER_W || y >= LAYER_H) return BACK;
        return m_bits[y * LAYER_W + x] & 0xFFFFFFu;
    }
    // Pixels of color in the box of half-side r around (x, y).
    int CountNear(int x, int y, uint32_t color, int r = 5) const
    {
        int n = 0;
        for (int yy = y - r; yy <= y + r; ++yy)
            for (int xx = x - r; xx <= x + r; ++xx) n += At(xx, yy) == color;
        return n;
    }
    int Count(uint32_t color) const { return CountNear(LAYER_W / 2, LAYER_H / 2, color, LAYER_W); }
    // color at the points 0.3, 0.5, 0.7 (or the given ones) between two pixels,
    // within one pixel.
    bool Line(POINT a, POINT b, uint32_t color, std::initializer_list<double> at = {0.3, 0.5, 0.7}) const
    {
        for (double t : at)
            if (CountNear(static_cast<int>(std::lround(a.x + t * (b.x - a.x))),
                          static_cast<int>(std::lround(a.y + t * (b.y - a.y))), color, 1) == 0)
                return false;
        return true;
    }

private:
    HDC m_dc;
    HBITMAP m_bm;
    HGDIOBJ m_old;
    uint32_t* m_bits;
};

// Screen pixel of a world point in the current view (plan or 3D).
POINT Px(double X, double Y, double Z = 0.0)
{
    POINT p{-1000, -1000};
    LayerViewPixel(X, Y, Z, &p);
    return p;
}

std::vector<std::string> Texts()
{
    std::vector<std::string> t;
    for (const TextLogEntry& e : TextLogEntries()) t.push_back(e.text);
    return t;
}

class ViewOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLayerScene();   // plan view 320 x 240, 1 px/m, centred on (0, 0)
        ResetDocumentArrays(100, 100, 100);
        LoadTestPoints({{0, 0, 0, "A"}, {0, 40, 0, "B"}, {40, 0, 0, "C"}, {40, 40, 0, "D"}, {500, 0, 0, "far"}});
        ClearEditState();
        ClearPickedPoints();
        g_RndListSel = 0;
    }
    void TearDown() override
    {
        ClearEditState();
        ClearPickedPoints();
        g_RndListSel = g_IpListSel = g_StationListSel = g_MeshEditNode = 0;
        g_IpCount = g_RsnStationCount = 0;
        g_OdnCurrent = g_OdnShownCount = g_OdnCount = 0;
        g_MeshValid = g_ShowMesh = g_MeshAreaPolyCount = 0;
        g_DxfPosSetDlg = g_TowerDlg = nullptr;
        g_ShowBackDxf = g_DxfVertexCount = 0;
        g_DxfEditList.clear();
        g_QdnClickCount = 0;
        g_QdnSection.left.count = g_QdnSection.right.count = 0;
        g_ShowSections = 0;
        FreeDocumentArrays();
    }
    Picture pic;
};

}  // namespace

TEST_F(ViewOverlaysTest, PickedPointsMarksAndLines)
{
    const POINT a = Px(0, 0), b = Px(0, 40), c = Px(40, 0), d = Px(40, 40);
    struct Case {
        const char* name;
        int32_t A, B, C, D, rndMode, triMode;
        bool markA, markB, lineAB, lineCD;
    } cases[] = {
        {"A only", 1, 0, 0, 0, 0, 0, true, false, false, false},
        {"A-B in a point edit", 1, 2, 0, 0, 2, 0, true, true, true, false},
        {"A-B in TIN edit 5", 1, 2, 0, 0, 0, 5, true, true, true, false},
        {"A-B in another TIN edit", 1, 2, 0, 0, 0, 3, true, true, false, false},
        {"point edit 5 draws none", 1, 2, 3, 4, 5, 0, false, false, false, false},
        {"C-D white after D's mark", 1, 0, 3, 4, 0, 0, true, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g_PickPointA = k.A, g_PickPointB = k.B, g_PickPointC = k.C, g_PickPointD = k.D;
        g_RndEditMode = k.rndMode, g_TriEditMode = k.triMode;
        pic.Draw();
        EXPECT_EQ(pic.CountNear(a.x, a.y, ORANGE_RED) > 0, k.markA);
        EXPECT_EQ(pic.CountNear(b.x, b.y, ORANGE_RED) > 0, k.markB);
        EXPECT_EQ(pic.Line(a, b, ORANGE_RED), k.lineAB);
        EXPECT_EQ(pic.Line(c, d, WHITE), k.lineCD);
        if (k.lineCD) EXPECT_GT(pic.CountNear(d.x, d.y, ORANGE_RED), 0);
    }
    // A number past the points is no point.
    g_PickPointA = 99, g_PickPointB = g_PickPointC = g_PickPointD = 0, g_RndEditMode = 0;
    pic.Draw();
    EXPECT_EQ(pic.Count(ORANGE_RED), 0);
}

TEST_F(ViewOverlaysTest, SingleMarksListSelectionAndMeshNode)
{
    // The list selection: a red mark inside the view only.
    g_RndListSel = 2;
    pic.Draw();
    const POINT b = Px(0, 40);
    EXPECT_GT(pic.CountNear(b.x, b.y, RED, 3), 0);
    EXPECT_EQ(pic.CountNear(b.x, b.y, RED, 4), pic.Count(RED));
    g_RndListSel = 5;   // projects, outside the view
    pic.Draw();
    EXPECT_EQ(pic.Count(RED), 0);
    g_RndListSel = 0;

    // The mesh node under edit, in plan and in 3D at its plan elevation.
    ASSERT_TRUE(EnsureMeshCellRoom(4));
    {
        CMeshCellLock lock(g_MeshCellsMem);
        lock.Get()[1] = stMeshCell{};
        lock.Get()[1].X = -20, lock.Get()[1].Y = 30, lock.Get()[1].Z = 5, lock.Get()[1].PlanZ = 25;
        lock.Get()[1].PlanFlag = 1;
    }
    g_MeshEditNode = 1;
    pic.Draw();
    const POINT n = Px(-20, 30);
    EXPECT_GT(pic.CountNear(n.x, n.y, ORANGE_RED, 3), 0);
    LayerView3D(-0.6);
    pic.Draw();
    const POINT n3 = Px(-20, 30, 25);
    EXPECT_GT(pic.CountNear(n3.x, n3.y, ORANGE_RED, 3), 0);
    EXPECT_EQ(pic.CountNear(n3.x, n3.y, ORANGE_RED, 4), pic.Count(ORANGE_RED));
    g_MeshEditNode = 1000;   // past the block: nothing
    pic.Draw();
    EXPECT_EQ(pic.Count(ORANGE_RED), 0);
    ResizeMeshCellArray(0);
}

TEST_F(ViewOverlaysTest, SelectedIpStationAndCurrentSection)
{
    g_IpCount = 3;
    g_IpPoints[1] = stIpPoint{};
    g_IpPoints[1].x = 30, g_IpPoints[1].y = 30;
    g_IpPoints[2] = stIpPoint{};
    g_IpPoints[2].x = 0, g_IpPoints[2].y = -50;
    g_IpPoints[3] = g_IpPoints[2];
    ASSERT_EQ(ResizeRsnArray(4), 0);
    for (int i = 1; i <= 2; ++i) {
        stRsnStation s{};
        s.kind = 2;
        s.x = -40.0 + 40.0 * i, s.y = 0;
        s.leftX = s.x, s.leftY = -20, s.rightX = s.x, s.rightY = 20;
        g_RsnStations[i] = s;
    }
    g_RsnStationCount = 2;
    struct Case {
        const char* name;
        int32_t ip;
        bool drawn;
    } ips[] = {{"first", 1, true}, {"(0, Y) not last", 2, true}, {"(0, Y) last", 3, false}, {"past the count", 4, false}};
    for (const Case& c : ips) {
        SCOPED_TRACE(c.name);
        g_IpListSel = c.ip;
        pic.Draw();
        const stIpPoint& ip = g_IpPoints[std::min(c.ip, 3)];
        EXPECT_EQ(pic.CountNear(Px(ip.x, ip.y).x, Px(ip.x, ip.y).y, ORANGE_RED) > 0, c.drawn);
    }
    g_IpListSel = 1;
    g_StationListSel = 1;
    pic.Draw();
    EXPECT_TRUE(pic.Line(Px(0, -20), Px(0, 20), ORANGE_RED));

    // In 3D with the section lines shown neither is drawn; the current section is.
    g_OdnCapacity = 4;
    ASSERT_EQ(ResizeOdnBlocks(), 0);
    ClearOdnBlocks();
    {
        COdnBlockLock lock(g_OdnBlockMem);
        auto* s = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>(lock.Block()) + ODN_RECORD_BYTES);
        s->number = 1, s->centreX = -20, s->centreY = -30, s->leftCount = 1, s->rightCount = 1;
        OdnRow(s, 1)->leftX = -20, OdnRow(s, 1)->leftY = -50, OdnRow(s, 1)->rightX = -20, OdnRow(s, 1)->rightY = -10;
    }
    g_OdnCount = 1;
    LayerView3D(-0.6);
    g_ShowSections = 1;
    g_OdnCurrent = 1;
    g_OdnShownCount = 0;   // not placed on a station: nothing
    pic.Draw();
    EXPECT_EQ(pic.Count(ORANGE_RED), 0);
    g_OdnShownCount = 1;
    pic.Draw();
    EXPECT_TRUE(pic.Line(Px(-20, -30), Px(-20, -50), ORANGE_RED));
    EXPECT_TRUE(pic.Line(Px(-20, -30), Px(-20, -10), ORANGE_RED));
    const POINT ip = Px(30, 30, g_ElevColorParams.DataMaxZ);
    EXPECT_EQ(pic.CountNear(ip.x, ip.y, ORANGE_RED), 0);
    g_ShowSections = 0;
    pic.Draw();
    EXPECT_GT(pic.CountNear(ip.x, ip.y, ORANGE_RED), 0);
    // The plan view draws the current section from its route station.
    LayerPlanView(0, 0, 1);
    g_IpListSel = g_StationListSel = 0;
    pic.Draw();
    EXPECT_FALSE(pic.Line(Px(-20, -30), Px(-20, -50), ORANGE_RED));
    EXPECT_TRUE(pic.Line(Px(0, -20), Px(0, 20), ORANGE_RED));
}

TEST_F(ViewOverlaysTest, MeshFrameHandlesAndAreaVertices)
{
    // W axis east 60 m, L axis north 40 m from the origin.
    g_MeshValid = 1, g_ShowMesh = 1;
    g_MeshOriginX = g_MeshOriginY = 0.0, g_MeshRotation = 0.0, g_MeshLength = 40.0, g_MeshWidth = 60.0;
    const POINT p0 = Px(0, 0), p1 = Px(0, 60), p2 = Px(40, 60), p3 = Px(40, 0);
    pic.Draw();
    // Away from the side handles in the middles of P1-P2 and P2-P3.
    for (auto [a, b] : {std::pair{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}})
        EXPECT_TRUE(pic.Line(a, b, ORANGE_RED, {0.25, 0.75}));
    const int withHandles = pic.CountNear(p2.x, p2.y, ORANGE_RED);
    g_EditOp = 8192;
    pic.Draw();
    EXPECT_LT(pic.CountNear(p2.x, p2.y, ORANGE_RED), withHandles);
    EXPECT_EQ(pic.CountNear(p0.x, p0.y, ORANGE_RED) > 0, true);   // corner 1's square stays

    // The area: an open yellow line; vertex handles from the second on with 8192.
    g_MeshAreaPolyCount = 3;
    g_MeshAreaPoly[1] = {-60, -100, 0};
    g_MeshAreaPoly[2] = {-60, -20, 0};
    g_MeshAreaPoly[3] = {-100, -20, 0};
    const POINT v1 = Px(-60, -100), v2 = Px(-60, -20), v3 = Px(-100, -20);
    int near[2][2];
    for (int32_t op : {0, 8192}) {
        g_EditOp = op;
        pic.Draw();
        EXPECT_TRUE(pic.Line(v1, v2, YELLOW));
        EXPECT_TRUE(pic.Line(v2, v3, YELLOW));
        EXPECT_FALSE(pic.Line(v3, v1, YELLOW));
        near[op != 0][0] = pic.CountNear(v1.x, v1.y, YELLOW);
        near[op != 0][1] = pic.CountNear(v2.x, v2.y, YELLOW);
    }
    EXPECT_EQ(near[1][0], near[0][0]);
    EXPECT_GT(near[1][1], near[0][1]);
    // Not in 3D.
    LayerView3D(-0.6);
    pic.Draw();
    EXPECT_EQ(pic.Count(ORANGE_RED) + pic.Count(YELLOW), 0);
}

TEST_F(ViewOverlaysTest, DrawingPlacementAndPickedElementNumbers)
{
    CWnd placement;
    g_DxfPosSetDlg = &placement;
    stDxfGeoref& g = g_DxfGeoref;
    const stDxfGeoref saved = g;
    g.currentX = 10, g.currentY = 10;
    std::fill(std::begin(g.pointFlag), std::end(g.pointFlag), 0);
    g.pointFlag[0] = 1;                       // both inside the view
    g.survey[0][0] = -50, g.survey[0][1] = 20;   // (Y, X)
    g.picked[0][0] = -30, g.picked[0][1] = 40;
    g.pointFlag[1] = 1;                       // both outside
    g.survey[1][0] = 1000, g.survey[1][1] = 0;
    g.picked[1][0] = 1000, g.picked[1][1] = 50;
    pic.Draw();
    EXPECT_GT(pic.CountNear(Px(10, 10).x, Px(10, 10).y, CYAN, 3), 0);
    EXPECT_TRUE(pic.Line(Px(20, -50), Px(40, -30), CYAN));
    RECT box{LAYER_W, LAYER_H, -1, -1};
    for (int y = 0; y < LAYER_H; ++y)
        for (int x = 0; x < LAYER_W; ++x)
            if (pic.At(x, y) == CYAN) box = {std::min<LONG>(box.left, x), 0, std::max<LONG>(box.right, x), 0};
    EXPECT_GE(box.left, Px(20, -50).x - 4);
    EXPECT_LE(box.right, Px(10, 10).x + 3);
    g_DxfPosSetDlg = nullptr;
    pic.Draw();
    EXPECT_EQ(pic.Count(CYAN), 0);
    g = saved;

    // Numbers only for two or more picked elements, at (x, y - 5) of each anchor.
    g_ShowBackDxf = 1;
    g_DxfVertexCount = 1;
    ScopedTextLog log;
    g_DxfEditList = {{10, 20, 0, 0, 1, 2, 0, 0}};
    pic.Draw();
    EXPECT_TRUE(Texts().empty());
    g_DxfEditList.push_back({-30, -40, 0, 0, 3, 4, 1, 0});
    g_DxfEditList.push_back({900, 0, 0, 0, 5, 6, 2, 0});   // outside the view
    ClearTextLog();
    pic.Draw();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2"}));
    const auto entries = TextLogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].pos.x, Px(-30, -40).x);
    EXPECT_EQ(entries[1].pos.y, Px(-30, -40).y - 5);
}

TEST_F(ViewOverlaysTest, QuickSectionLineInPlanAnd3D)
{
    ScopedTextLog log;
    g_QdnClickCount = 2;
    g_LineEnds[0] = {0, -60, 0, 0, 0};
    g_LineEnds[1] = {0, 60, 0, 0, 0};
    // Plan: "S" and "E" only once a profile exists.
    pic.Draw();
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(pic.Count(RED), 0);
    stQdnSide& r = g_QdnSection.right;
    stQdnSide& l = g_QdnSection.left;
    r.count = 3;
    for (int j = 1; j <= 3; ++j) r.x[j] = 0, r.y[j] = -60.0 + 60.0 * (j - 1), r.height[j] = 10.0;
    pic.Draw();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"S", "E"}));
    EXPECT_TRUE(pic.Line(Px(0, -60), Px(0, 60), RED));
    EXPECT_EQ(g_LineEnds[0].screenX, Px(0, -60).x);

    // 3D: the profile, or rungs from the second set when its count is -n.
    LayerView3D(-0.6);
    for (int j = 1; j <= 3; ++j) l.x[j] = 20, l.y[j] = r.y[j], l.height[j] = 0.0;
    struct Case {
        int32_t m;
        bool profile, rungs;
    } cases[] = {{0, true, false}, {-3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m);
        l.count = c.m;
        ClearTextLog();
        pic.Draw();
        EXPECT_EQ(pic.Line(Px(0, -55, 10), Px(0, -5, 10), RED), c.profile);
        EXPECT_EQ(pic.Line(Px(20, 0, 0), Px(0, 0, 10), RED), c.rungs);
        const auto e = TextLogEntries();
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0].text, "S");
        EXPECT_EQ(e[0].pos.x, Px(0, -60, 10).x);
        EXPECT_EQ(e[1].pos.x, Px(0, 60, 10).x);
    }
    // With the tower window the letters stand at the picked ends, marked.
    CWnd tower;
    g_TowerDlg = &tower;
    ClearTextLog();
    pic.Draw();
    const auto e = TextLogEntries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].pos.x, Px(0, -60, 0).x);
    EXPECT_EQ(e[0].pos.y, Px(0, -60, 0).y);
    EXPECT_EQ(e[1].text, "E");
    // One end only: nothing in 3D.
    g_QdnClickCount = 1;
    ClearTextLog();
    pic.Draw();
    EXPECT_EQ(pic.Count(RED), 0);
    EXPECT_TRUE(Texts().empty());
}
