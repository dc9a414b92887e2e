// Point colours (the colour rule, colour names, their cache and point classes)
// and the parallel layers drawn into the render target: points with the visible
// limit and hidden invalid points in both views, contours traced on one
// triangle, and TIN edges in line, hole and colour-name colours.

#include "SceneFixture.h"

#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "platform/testkit/HeadlessUi.h"
#include "points/VisiblePoints.h"
#include "render/ColorTable.h"
#include "render/ParallelLayers.h"
#include "render/PointColors.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tools/WaterDivide.h"
#include "tests/tin/TestTin.h"
#include "render/FlowDraw.h"
#include "tools/FlowLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int SIDE = 200;
constexpr uint32_t PAPER = 0x00123456;

uint32_t Pal(int entry)
{
    return g_DisplayPixelColors[entry];
}

void ClearTarget()
{
    for (int y = 0; y < g_RenderTarget.height; ++y)
        std::fill_n(g_RenderTarget.pixels + static_cast<size_t>(y) * g_RenderTarget.stride, g_RenderTarget.width,
                    PAPER);
}

uint32_t Pixel(int x, int y)
{
    return g_RenderTarget.pixels[static_cast<size_t>(y) * g_RenderTarget.stride + x] & 0xFFFFFFu;
}

int CountPixels(uint32_t color)
{
    int n = 0;
    for (int y = 0; y < g_RenderTarget.height; ++y)
        for (int x = 0; x < g_RenderTarget.width; ++x) n += Pixel(x, y) == color;
    return n;
}

// A plan view of scale s centred on (X, Y), cleared.
void PlanView(double X, double Y, double s)
{
    g_View3D = 0;
    g_ViewCenterX = X;
    g_ViewCenterY = Y;
    g_ViewScale = s;
    LoadViewIntoProjection();
    ClearTarget();
}

class LayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadPoints({{}});
        ResetSceneState();
        MakeTarget(SIDE, SIDE);
    }
    void TearDown() override
    {
        g_VisiblePointCount = 0;
        g_HideInvalidPoints = 0;
    }
    HeadlessUi ui;
};

}  // namespace

TEST(PointColors, NamesDecodeToColoursAndGreys)
{
    struct Case {
        const char* name;
        int intensity;
        int result;
        int32_t color;
    };
    const Case cases[] = {
        {"#FF8000A", 0, 1, 0xFF8000},
        {"#ff80zzA", 0, 1, 0xFF8000},     // a character that is no digit counts as 0
        {"#FF8000A", 1, 1, 0x7F7F7F},     // the grey of 'A'
        {"#000000#", 1, 1, 0x404040},     // the first intensity character
        {"#000000}", 1, 1, 0xFEFEFE},     // the last
        {"#000000~", 1, 1, 0xFFFFFF},     // beyond the table
        {"P-17", 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.intensity ? " grey" : ""));
        g_RndIntensityMode = c.intensity;
        int32_t color = -1;
        EXPECT_EQ(DecodeNameColor(c.name, &color), c.result);
        EXPECT_EQ(color, c.color);
    }
    g_RndIntensityMode = 0;
}

TEST(PointColors, ClassesOfTriangleCorners)
{
    struct Case {
        const char* a;
        const char* b;
        const char* c;
        int index;
    };
    const Case cases[] = {
        {"_C", "_F", "_N", 1}, {"_H", "_H", "_H", 3}, {"P1", "P2", "P3", 0}, {"_N", "_N", "_F", 2},
        {"_W", "_N", "_W", 4}, {"_W", "_C", "_C", 1}, {"_F", "_W", "P", 1},  {"_N", "_W", "P", 4},
        {"_C", "_H", "_H", 0}, {"_x", "_x", "_x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + c.b + c.c);
        EXPECT_EQ(ClassColorIndex(PointClass(c.a) | PointClass(c.b) | PointClass(c.c)), c.index);
    }
}

TEST(PointColors, ColourRuleOfAPoint)
{
    InitDisplayColors();
    PackDisplayColors();
    auto named = [](const char* name, uint8_t b8, uint8_t b9, uint8_t b10, uint8_t b11) {
        stRndPoint p = MakePoint(0, 0, 0, name);
        auto* n = reinterpret_cast<uint8_t*>(p.name);
        n[8] = b8;
        n[9] = b9;
        n[10] = b10;
        n[11] = b11;
        return p;
    };
    struct Case {
        const char* name;
        stRndPoint point;
        char marker;
        int hide;
        bool drawn;
        uint32_t color;
    };
    stRndPoint work = MakePoint(0, 0, 0);
    work.flag2 = 1;
    stRndPoint invalid = MakePoint(0, 0, 1);   // kept out, with a height
    invalid.flag1 = 1;
    stRndPoint outlineNoTin = MakePoint(0, 0, 0);
    outlineNoTin.state = RND_STATE_OUTLINE | RND_STATE_NO_TIN;
    stRndPoint pick1 = MakePoint(0, 0, 0);
    pick1.state = RND_STATE_PICK1 | RND_STATE_PICK2;
    stRndPoint pick2 = MakePoint(0, 0, 0, "#FF0000A");
    pick2.state = RND_STATE_PICK2;
    stRndPoint dark = MakePoint(0, 0, 0);
    dark.state = RND_STATE_DARK;
    const Case cases[] = {
        {"plain", MakePoint(0, 0, 0, "P1"), '#', 0, true, Pal(PAL_RND)},
        {"TIN work mark", work, '#', 0, true, Pal(PAL_RND_WORK)},
        {"colour name", MakePoint(0, 0, 0, "#FF8000A"), '#', 0, true, 0xFF8000},
        {"colour names not shown", MakePoint(0, 0, 0, "#FF8000A"), '*', 0, true, Pal(PAL_RND)},
        {"cached colour", named("#FF8000A", 0, 0x11, 0x23, 0x33), '#', 0, true, 0x332311},
        {"colour tail behind a plain name", named("P1", 0, 0x11, 0x23, 0x33), '#', 0, true, 0x332311},
        {"no tail mark behind a plain name", named("P1", 0, 0x10, 0x23, 0x33), '#', 0, true, Pal(PAL_RND)},
        {"invalid point", invalid, '#', 0, true, Pal(PAL_RND_FLAG1)},
        {"invalid point hidden", invalid, '#', 1, false, 0},
        {"outline point left out of the TIN", outlineNoTin, '#', 0, true, (Pal(PAL_RND_OUTLINE) >> 2) & 0x3F3F3F},
        {"first pick list first", pick1, '#', 0, true, Pal(PAL_RND_PICK1)},
        {"second pick list over a colour name", pick2, '#', 0, true, Pal(PAL_RND_WORK)},
        {"darkened", dark, '#', 0, true, (Pal(PAL_RND) >> 2) & 0x3F3F3F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ColorNameMarker = c.marker;
        g_HideInvalidPoints = c.hide;
        uint32_t color = 0;
        EXPECT_EQ(RndPointColor(c.point, &color), c.drawn);
        if (c.drawn) EXPECT_EQ(color, c.color);
    }
    g_ColorNameMarker = '#';
    g_HideInvalidPoints = 0;
}

// A point without a height (kept out at Z 0) has no place in 3D: the 3D view
// draws neither its dot nor its labels; the plan view draws it. A kept-out
// point with a height is drawn in both.
TEST(PointColors, APointWithoutAHeightIsDrawnInPlanOnly)
{
    stRndPoint noHeight = MakePoint(5, 5, 0);
    noHeight.flag1 = 1;
    stRndPoint keptOut = MakePoint(5, 5, 12.5);
    keptOut.flag1 = 1;
    const struct {
        const char* name;
        const stRndPoint& point;
        int32_t view3D;
        bool drawn;
    } cases[] = {
        {"no height, plan", noHeight, 0, true},
        {"no height, 3D", noHeight, 1, false},
        {"kept out with a height, 3D", keptOut, 1, true},
        {"at 0 in the TIN, 3D", MakePoint(5, 5, 0), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_View3D = c.view3D;
        uint32_t color = 0;
        EXPECT_EQ(RndPointColor(c.point, &color), c.drawn);
    }
    g_View3D = 0;
}

TEST_F(LayersTest, PointsUpToTheVisibleLimitAndNoHiddenInvalidOnes)
{
    // 1000 points 3 m apart, every tenth invalid (with a height: a kept-out
    // point at 0 has none, and is not drawn in 3D).
    std::vector<stRndPoint> pts(1);
    for (int i = 0; i < 1000; ++i) {
        pts.push_back(MakePoint((i / 40) * 3.0, (i % 40) * 3.0, 0.0));
        if (i % 10 == 9) pts.back().flag1 = 1, pts.back().Z = 0.001;
    }
    LoadPoints(pts);
    AllocDepthBuffers(&g_RenderTarget);
    struct Case {
        const char* name;
        int view3D;
        int32_t limit;
        int hide;
        int plain, invalid;    // pixels of each colour
    };
    const Case cases[] = {
        {"plan, all", 0, 0, 0, 900, 100},
        {"plan, first 100", 0, 100, 0, 90, 10},
        {"plan, invalid hidden", 0, 0, 1, 900, 0},
        {"3D, first 100", 1, 100, 0, 90, 10},
        {"3D, invalid hidden", 1, 0, 1, 900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_VisiblePointCount = c.limit;
        g_HideInvalidPoints = c.hide;
        if (c.view3D) {
            g_View3D = 1;
            g_ViewCenterX = 36.0;
            g_ViewCenterY = 60.0;
            g_ViewScale = 1.0;
            g_ViewElevation = -1.5;
            ApplyViewToProjection(0);
            ClearTarget();
            std::fill_n(g_RenderTarget.depth, static_cast<size_t>(g_RenderTarget.stride) * 256, 0.0f);
            DrawPointsDepthParallel();
        } else {
            PlanView(36.0, 60.0, 1.0);
            DrawPointsParallel();
        }
        EXPECT_EQ(CountPixels(Pal(PAL_RND)), c.plain);
        EXPECT_EQ(CountPixels(Pal(PAL_RND_FLAG1)), c.invalid);
    }
}

TEST_F(LayersTest, ContoursOfOneTriangleEveryFifthAnIndex)
{
    // Heights 0, 0 and 10; the line 1 -> 2 has point 3 on its right.
    LoadPoints({{}, MakePoint(0, 0, 0), MakePoint(0, 100, 0), MakePoint(100, 50, 10)});
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
    g_TriLineCount = 1;
    g_SimpleContourInterval = 1.0;
    g_SimpleContourIndex = 5.0;
    PlanView(50.0, 50.0, 1.5);
    DrawSimpleContoursParallel(nullptr);
    // Level k runs at X = 10 k from Y = 5 k to 100 - 5 k: screen row 175 - 15 k.
    int drawn = 0;
    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const uint32_t want = k % 5 == 0 ? Pal(PAL_SIMPLE_CONTOUR_INDEX) : Pal(PAL_SIMPLE_CONTOUR);
        const int y = 175 - 15 * k;
        const int x0 = static_cast<int>(std::nearbyint(100 + (5 * k - 50) * 1.5));
        const int x1 = static_cast<int>(std::nearbyint(100 + (50 - 5 * k) * 1.5));
        for (int x = x0; x <= x1; ++x) ASSERT_EQ(Pixel(x, y), want) << "x " << x;
        drawn += x1 - x0 + 1;
    }
    EXPECT_EQ(CountPixels(PAPER), SIDE * SIDE - drawn) << "nothing beyond the levels";

    g_SimpleContourInterval = 0.0;
    ClearTarget();
    DrawSimpleContoursParallel(nullptr);
    EXPECT_EQ(CountPixels(PAPER), SIDE * SIDE) << "interval 0 draws nothing";
}

// The index lines of the simple contours are the levels at multiples of the index
// interval, whatever its ratio to the interval and whatever the sign of the
// heights: the interval 0.5 takes the index interval 1 from the contour window,
// 0.1 takes 1 from its own; -0.9 + 4 x 0.1 is a hair off -0.5 in binary. Every
// fifth level from an index level on, they were 2.5 m apart for 0.5 and 1, and
// fell a level off on negative decimal heights.
TEST_F(LayersTest, SimpleIndexContoursAreTheLevelsAtMultiplesOfTheIndexInterval)
{
    struct Case {
        double low, high, interval, index;
        std::vector<int> indexLevels;   // k of the levels low + k interval that are index lines
    };
    const Case cases[] = {
        {0.0, 10.0, 1.0, 5.0, {0, 5, 10}},
        {0.0, 5.0, 0.5, 1.0, {0, 2, 4, 6, 8, 10}},
        {-1.0, 0.0, 0.1, 1.0, {0, 10}},
        {-0.9, 0.1, 0.1, 0.5, {4, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high << " by " << c.interval << ", index " << c.index);
        // The line 1 -> 2 has point 3 on its right; level k runs at X = 10 k, screen row 175 - 15 k.
        LoadPoints({{}, MakePoint(0, 0, c.low), MakePoint(0, 100, c.low), MakePoint(100, 50, c.high)});
        g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
        g_TriLineCount = 1;
        g_SimpleContourInterval = c.interval;
        g_SimpleContourIndex = c.index;
        PlanView(50.0, 50.0, 1.5);
        DrawSimpleContoursParallel(nullptr);
        for (int k = 0; k <= 10; ++k) {
            const bool index = std::find(c.indexLevels.begin(), c.indexLevels.end(), k) != c.indexLevels.end();
            EXPECT_EQ(Pixel(100, 175 - 15 * k), index ? Pal(PAL_SIMPLE_CONTOUR_INDEX) : Pal(PAL_SIMPLE_CONTOUR))
                << "level " << k;
        }
    }
}

TEST_F(LayersTest, EdgesInLineHoleAndNameColours)
{
    LoadPoints({{}, MakePoint(50, 0, 0, "#FF0000A"), MakePoint(50, 100, 0, "#0000FFA"), MakePoint(0, 0, 0)});
    struct Case {
        const char* name;
        stTriLine line;
        int32_t useNames;
        uint32_t color;
    };
    const Case cases[] = {
        {"a line", {1, 2, TRI_NO_SIDE, 0, 0}, 0, Pal(PAL_TIN)},
        {"a hole line", {-1, -2, TRI_NO_SIDE, 0, 0}, 0, Pal(PAL_TIN_HOLE)},
        {"named ends: the left end's colour", {2, 1, TRI_NO_SIDE, 0, 0}, 1, 0xFF0000},
        {"one end unnamed", {1, 3, TRI_NO_SIDE, 0, 0}, 1, Pal(PAL_TIN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TriLines[1] = c.line;
        g_TriLineCount = 1;
        g_ElevColorParams.UseVertexColors = c.useNames;
        PlanView(50.0, 50.0, 1.0);
        DrawTinEdgesParallel();
        const int drawn = SIDE * SIDE - CountPixels(PAPER);
        EXPECT_GT(drawn, 40);
        EXPECT_EQ(CountPixels(c.color), drawn);
    }
    g_ElevColorParams.UseVertexColors = 0;
}

TEST_F(LayersTest, CatchmentLinesTakeTheSecondEdgeColourWhileTheyFitTheTin)
{
    LoadPoints({{}, MakePoint(50, 0, 0), MakePoint(50, 100, 0)});
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 0, 0};
    g_TriLineCount = 1;
    ShowWaterDivideMarks({0, 1});
    struct Case { const char* name; int32_t shownFor; uint32_t color; };
    const Case cases[] = {{"shown catchment", 1, Pal(PAL_TIN_HOLE)}, {"stale: other line count", 2, Pal(PAL_TIN)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_WaterDivideLineCount = c.shownFor;
        ClearTarget();
        PlanView(50.0, 50.0, 1.0);
        DrawTinEdgesParallel();
        const int drawn = SIDE * SIDE - CountPixels(PAPER);
        EXPECT_GT(drawn, 40);
        EXPECT_EQ(CountPixels(c.color), drawn);
    }
    TraceWaterDivide(-1, -1);
}

TEST_F(LayersTest, FlowLinesDrawPathsArrowsAndStartDots)
{
    // 100 m square falling towards X = 0; a path from (70, 50) runs down to X = 0.
    const TestTin t = JitteredGrid(4, 4, 25.0, 0.0, 3, [](double x, double) { return 0.5 * x; });
    CFlowTin tin;
    ASSERT_TRUE(tin.Build(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()));
    const stFlowPoint seeds[] = {{70.0, 50.0, 35.0}, {70.0, 150.0, 0.0}};   // the second off the TIN
    const uint32_t line = static_cast<uint32_t>(g_FlowSettings.mainColor), arrow = static_cast<uint32_t>(g_FlowSettings.arrowColor);
    struct Case { const char* name; int options; double interval; bool arrows, dot; };
    const Case cases[] = {
        {"arrows and dots", FLOW_DRAW_ARROWS | FLOW_DRAW_DOTS, 20.0, true, true},
        {"interval 0", FLOW_DRAW_ARROWS | FLOW_DRAW_DOTS, 0.0, false, true},
        {"plain", 0, 20.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_FlowSettings.arrowInterval = c.interval;
        PlanView(50.0, 50.0, 1.0);
        DrawFlowLines(tin, seeds, 2, c.options);
        EXPECT_GT(CountPixels(line), 60);
        EXPECT_EQ(CountPixels(arrow) > 0, c.arrows);
        EXPECT_EQ(CountPixels(FLOW_DOT_COLOR), c.dot ? 2 : 0);   // only the seed on the TIN
    }
    g_FlowSettings = g_FlowDefaults;
}
