// The slice contours drawn into the render target: the colour of each kind,
// use, highlight and mark, segments left out when an end does not project, and
// the 3D picture at the contour's level.

#include "SceneFixture.h"

#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/ColorTable.h"
#include "render/SliceLayer.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int SIDE = 200;
constexpr uint32_t PAPER = 0x00123456;

uint32_t Pal(int entry)
{
    return g_DisplayPixelColors[entry];
}

uint32_t Pixel(int x, int y)
{
    return g_RenderTarget.pixels[static_cast<size_t>(y) * g_RenderTarget.stride + x] & 0xFFFFFFu;
}

int CountPixels(uint32_t color)
{
    int n = 0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) n += Pixel(x, y) == color;
    return n;
}

void ClearTarget()
{
    for (int y = 0; y < SIDE; ++y)
        std::fill_n(g_RenderTarget.pixels + static_cast<size_t>(y) * g_RenderTarget.stride, SIDE, PAPER);
}

void FreeBlock()
{
    if (g_SliceContourMem) GlobalFree(g_SliceContourMem);
    g_SliceContourMem = nullptr;
    g_SliceContourCapacity = g_SliceContourCount = g_SliceContourUsed = 0;
    g_SliceHighlight = 0;
}

// A contour at a level through plan points {X, Y}.
stSliceContourData Slice(std::vector<stSlicePoint> points, double level = 5.0, int32_t attribute = SLICE_ATTR_GROUND,
                         int32_t use = SLICE_USE_VALID)
{
    stSliceContourData c;
    c.attribute = attribute;
    c.quantityUse = use;
    c.level = level;
    c.points = std::move(points);
    return c;
}

class SliceLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadPoints({{}});
        ResetSceneState();
        MakeTarget(SIDE, SIDE);
        FreeBlock();
    }
    // No target and the plan view again: the tests after these start from that.
    void TearDown() override
    {
        FreeBlock();
        ReleaseRenderTarget(&g_RenderTarget);
        g_RenderTarget = stRenderTarget{};
        ResetSceneState();
        LoadViewIntoProjection();
    }
    // Plan view of scale 1 centred on (50, 50): (X, Y) at pixel (50 + Y, 150 - X).
    static void PlanView()
    {
        g_View3D = 0;
        g_ViewCenterX = g_ViewCenterY = 50.0;
        g_ViewScale = 1.0;
        LoadViewIntoProjection();
        ClearTarget();
    }
    HeadlessUi ui;
};

}  // namespace

TEST_F(SliceLayerTest, EachContourInTheColourOfItsKindUseHighlightAndMark)
{
    struct Case {
        const char* name;
        int32_t attribute, use, mark;
        bool highlighted;
        int entry;
    };
    const Case cases[] = {
        {"ground", SLICE_ATTR_GROUND, SLICE_USE_VALID, 0, false, PAL_CONTOUR},
        {"storage", SLICE_ATTR_STORAGE, SLICE_USE_VALID, 0, false, PAL_CONTOUR_INDEX},
        {"undecided", SLICE_ATTR_UNDECIDED, SLICE_USE_VALID, 0, false, PAL_SLICE_OFF},
        {"storage not in use", SLICE_ATTR_STORAGE, SLICE_USE_INVALID, 0, false, PAL_SLICE_OFF},
        {"not in use but highlighted", SLICE_ATTR_GROUND, SLICE_USE_INVALID, 0, true, PAL_SLICE_MARKED},
        {"marked", SLICE_ATTR_STORAGE, SLICE_USE_VALID, 1, false, PAL_SLICE_MARKED},
    };
    // Contour k: a 200-point line along row X = 10 + 10 k (more than one record).
    for (size_t k = 0; k < std::size(cases); ++k) {
        std::vector<stSlicePoint> line;
        for (int j = 0; j < 200; ++j) line.push_back({10.0 + 10.0 * static_cast<double>(k), 5.0 + 0.4 * j});
        ASSERT_EQ(AppendSliceContour(Slice(line, 5.0, cases[k].attribute, cases[k].use)), 0);
        CSliceBlockLock lock;
        lock.Contour(static_cast<int32_t>(k) + 1)->mark = cases[k].mark;
        if (cases[k].highlighted) g_SliceHighlight = static_cast<int32_t>(k) + 1;
    }
    PlanView();
    DrawSliceContours();
    int drawn = 0;
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        const int y = 140 - 10 * static_cast<int>(k);
        for (int x = 55; x <= 135; ++x) ASSERT_EQ(Pixel(x, y), Pal(cases[k].entry)) << "x " << x;
        drawn += 81;
    }
    EXPECT_EQ(CountPixels(PAPER), SIDE * SIDE - drawn) << "nothing beyond the contours";
}

TEST_F(SliceLayerTest, SegmentsWithAnEndThatDoesNotProjectAreLeftOut)
{
    // A closed square, then a segment running 40 km off the screen and back.
    ASSERT_EQ(AppendSliceContour(Slice({{20, 20}, {20, 80}, {80, 80}, {80, 20}, {20, 20}})), 0);
    ASSERT_EQ(AppendSliceContour(Slice({{50, 30}, {50, 40000}, {60, 30}, {60, 50}})), 0);
    PlanView();
    DrawSliceContours();
    EXPECT_EQ(CountPixels(Pal(PAL_CONTOUR)), 4 * 60 + 21) << "the square and the last segment only";
    EXPECT_EQ(Pixel(80, 100), PAPER);
    EXPECT_EQ(Pixel(80, 90), Pal(PAL_CONTOUR));

    FreeBlock();
    ClearTarget();
    DrawSliceContours();
    EXPECT_EQ(CountPixels(PAPER), SIDE * SIDE) << "no block draws nothing";
}

TEST_F(SliceLayerTest, In3DAContourLiesAtItsLevel)
{
    g_View3D = 1;
    g_ViewCenterX = g_ViewCenterY = 50.0;
    g_ViewScale = 1.0;
    g_ViewElevation = -0.6;
    ApplyViewToProjection(0);
    const stViewProj* vp = &g_ViewProj;
    // Two contours of the same plan line at levels 0 and 30, and one whose
    // second point lies behind the eye.
    const std::vector<stSlicePoint> line{{40, 30}, {40, 70}};
    ASSERT_EQ(AppendSliceContour(Slice(line, 0.0, SLICE_ATTR_GROUND)), 0);
    ASSERT_EQ(AppendSliceContour(Slice(line, 30.0, SLICE_ATTR_STORAGE)), 0);
    const stSlicePoint behind{2.0 * vp->eyeX - 50.0, 2.0 * vp->eyeY - 50.0};
    ASSERT_EQ(AppendSliceContour(Slice({{50, 50}, behind}, 0.0, SLICE_ATTR_UNDECIDED)), 0);
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double behindWorld[3] = {behind.X, behind.Y, 0.0};
    POINT unused{};
    ASSERT_EQ(ProjectPoint(vp, behindWorld, &unused), OUT_DEPTH);
    ClearTarget();
    DrawSliceContours();
    struct Case {
        double level;
        int entry;
    };
    for (const Case c : {Case{0.0, PAL_CONTOUR}, Case{30.0, PAL_CONTOUR_INDEX}}) {
        SCOPED_TRACE(c.level);
        const double mid[3] = {40.0, 50.0, c.level};
        POINT s{};
        ASSERT_EQ(ProjectPoint(vp, mid, &s), 0);
        ASSERT_TRUE(s.x >= 0 && s.x < SIDE && s.y >= 0 && s.y < SIDE);
        EXPECT_EQ(Pixel(s.x, s.y), Pal(c.entry));
    }
    EXPECT_EQ(CountPixels(Pal(PAL_SLICE_OFF)), 0) << "the segment through the eye is left out";
}
