// The background drawing on a few hand-made records in the plan view: colours
// by DXF colour number, hidden layers, one and two picked elements, the picked
// vertex cross, and the crossing points in plan and 3D.

#include "LayerFixture.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "dxf/DxfPicks.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/ColorTable.h"
#include "render/SceneLayers.h"
#include "render/ViewState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// X is the northing and Y the easting, so the two records of a horizontal line have equal X.
stDxfVertex Vertex(uint8_t kind, double X, double Y, int32_t colour)
{
    stDxfVertex v{};
    v.kind = kind;
    v.X = X, v.Y = Y;
    v.colour = colour;
    return v;
}

// Horizontal polylines (two records each) at northings 80, 40, 0, -40, -80
// from easting -100 to 100, in the given colour numbers.
void LoadLines(const std::vector<int32_t>& colours)
{
    std::vector<stDxfVertex> v;
    double X = 80.0;
    for (int32_t c : colours) {
        // Line k, counted from 0, takes records 2k + 1 and 2k + 2: the line at northing 40 is k =
        // 1, records 3 and 4. The picks in the tests rely on this numbering.
        v.push_back(Vertex(DXF_KIND_FIRST, X, -100, c));
        v.push_back(Vertex(DXF_KIND_CONTINUE, X, 100, c));
        X -= 40.0;
    }
    ASSERT_EQ(ResizeDxfVertexArray(static_cast<int32_t>(v.size()) + 2), 0);
    auto* p = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    for (size_t i = 0; i < v.size(); ++i) p[i + 1] = v[i];
    GlobalUnlock(g_DxfVertices);
    g_DxfVertexCount = static_cast<int32_t>(v.size());
}

stDxfEditEntry Entry(int32_t first, int32_t last)
{
    stDxfEditEntry e{};
    e.first = first, e.last = last, e.checked = 1;
    return e;
}

class DxfLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLayerScene();
        g_ShowHiddenDxfLayers = 0;
        g_DxfEditList.clear();
        g_DxfCrossPoints.clear();
        g_DxfPick = stDxfPickState{};
    }
    void TearDown() override
    {
        g_DxfVertexCount = 0;
        g_DxfEditList.clear();
        g_DxfCrossPoints.clear();
        g_DxfPick = stDxfPickState{};
    }
};

}  // namespace

TEST_F(DxfLayerTest, ColourNumbersAndHiddenLayers)
{
    // The lines lie at northings 80, 40, 0 and -40. The negative number means colour 5 on a hidden
    // layer, so the last line appears only in the second pass.
    LoadLines({3, 16, 250, -5});
    for (int hidden : {0, 1}) {
        SCOPED_TRACE(hidden);
        g_ShowHiddenDxfLayers = hidden;
        FillLayerTarget();
        DrawBackgroundDxf();
        EXPECT_TRUE(SegmentHasColor(80, -90, 80, 90, PalColor(PAL_DXF + 3)));
        EXPECT_TRUE(SegmentHasColor(40, -90, 40, 90, PalColor(PAL_DXF)));     // 16 and above: entry 60
        EXPECT_TRUE(SegmentHasColor(0, -90, 0, 90, PalColor(PAL_DXF)));
        EXPECT_EQ(SegmentHasColor(-40, -90, -40, 90, PalColor(PAL_DXF + 5)), hidden != 0);
    }
}

TEST_F(DxfLayerTest, PickedElementsAndThePickedVertex)
{
    LoadLines({1, 1, 1});
    const uint32_t one = PalColor(PAL_TIN_HOLE), plain = PalColor(PAL_DXF + 1);
    g_DxfPick.multiSelColor = 0x0000FF;        // COLORREF red
    struct Case {
        const char* name;
        std::vector<stDxfEditEntry> list;
        // One picked element takes the fixed highlight entry, two take multiSelColor. A COLORREF
        // keeps red in its low byte and the target's pixels keep it in bits 16 to 23, so 0x0000FF
        // is expected as 0xFF0000.
        uint32_t highlight;
    } cases[] = {{"one picked", {Entry(3, 4)}, one}, {"two picked", {Entry(1, 2), Entry(5, 6)}, 0xFF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_DxfEditList = c.list;
        g_DxfPick.record = 3;                  // no cross while elements are picked
        FillLayerTarget();
        DrawBackgroundDxf();
        for (int k = 0; k < 3; ++k) {
            // Follows the numbering of LoadLines: k = 0, 1, 2 begin at records 1, 3, 5, so
            // Entry(3, 4) marks k = 1.
            const int first = 1 + 2 * k;
            bool isPicked = false;
            for (const auto& e : c.list) isPicked |= e.first == first;
            EXPECT_TRUE(SegmentHasColor(80 - 40 * k, -90, 80 - 40 * k, 90, isPicked ? c.highlight : plain)) << k;
        }
        const POINT start = LayerPlanPixel(40, -100);
        // This pixel lies on the upper arm the cross would have, clear of the lines, which are 40
        // pixels apart at scale 1. Radius 0 tests it alone.
        EXPECT_FALSE(ColorNear(start.x, start.y - 7, one, 0));
    }
    // Without a multi-selection: the picked vertex gets its cross and its element is traced.
    g_DxfEditList.clear();
    // The record places the cross, while first and last bound the element to trace. Both use the
    // highlight of a single pick.
    g_DxfPick.record = 3, g_DxfPick.first = 3, g_DxfPick.last = 4;
    FillLayerTarget();
    DrawBackgroundDxf();
    const POINT start = LayerPlanPixel(40, -100);
    EXPECT_EQ(LayerPixel(start.x, start.y - 7), one);
    EXPECT_TRUE(SegmentHasColor(40, -90, 40, 90, one));
    EXPECT_TRUE(SegmentHasColor(80, -90, 80, 90, plain));
}

TEST_F(DxfLayerTest, CrossingPointsFollowThe3DProjection)
{
    LoadLines({1});
    g_DxfCrossPoints = {{20.0, 30.0, 15.0}};
    DrawBackgroundDxf();
    const POINT p = LayerPlanPixel(20, 30);
    EXPECT_EQ(LayerPixel(p.x, p.y), 0x00FFFFu);
    // In a tilted view the elevation 15 also moves the mark on the screen, so the expected pixel
    // comes from the projection and no longer from LayerPlanPixel.
    LayerView3D(-0.6);
    const double w[3] = {20.0, 30.0, 15.0};
    int x, y;
    ASSERT_EQ(ProjectPointXY(&g_ViewProj, w, &x, &y), 0);
    // Wipes the plan view's mark, which would otherwise be counted with the new one: the nine
    // pixels expected below are the mark of the single crossing point.
    FillLayerTarget();
    DrawBackgroundDxf();
    EXPECT_EQ(LayerPixel(x, y), 0x00FFFFu);
    EXPECT_EQ(CountColor(0x00FFFF), 9);
}
