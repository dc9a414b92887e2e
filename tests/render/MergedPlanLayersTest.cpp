// The merged drawing of the plan view's points and TIN edges against the plain
// layers drawn on one thread (each point and line in its turn, the last writer
// wins): identical pixels in every view of a table, from lines far below a
// pixel to lines many pixels long, with the window's sides through the data,
// hole and catchment lines, points left out of the TIN, hidden invalid points,
// colour names and every dot size; and the kept data serving only frames that
// move the view.

#include "SceneFixture.h"

#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "points/VisiblePoints.h"
#include "render/ColorTable.h"
#include "render/MergedPlanLayers.h"
#include "render/ParallelLayers.h"
#include "render/PointColors.h"
#include "render/Scene.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tools/WaterDivide.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t PAPER = 0x00123456;

using Picture = std::vector<uint32_t>;

Picture Take()
{
    const stRenderTarget& t = g_RenderTarget;
    Picture p;
    for (int y = 0; y < t.height; ++y)
        p.insert(p.end(), t.pixels + static_cast<size_t>(y) * t.stride,
                 t.pixels + static_cast<size_t>(y) * t.stride + t.width);
    return p;
}

void Paper()
{
    const stRenderTarget& t = g_RenderTarget;
    for (int y = 0; y < t.height; ++y) std::fill_n(t.pixels + static_cast<size_t>(y) * t.stride, t.width, PAPER);
}

// The layer drawn on paper by draw with the given number of threads.
template <class Draw>
Picture DrawnBy(Draw draw, int threads)
{
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    Paper();
    draw();
    omp_set_num_threads(before);
    return Take();
}

// Where two pictures differ first, for the message; "" when they are equal.
std::string FirstDifference(const Picture& a, const Picture& b)
{
    const int w = g_RenderTarget.width;
    int64_t differing = 0;
    size_t first = a.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            if (differing++ == 0) first = i;
        }
    if (differing == 0) return "";
    char text[160];
    std::snprintf(text, sizeof text, "%lld pixels differ, first (%d, %d): plain %06X, merged %06X",
                  static_cast<long long>(differing), static_cast<int>(first % w), static_cast<int>(first / w),
                  a[first] & 0xFFFFFFu, b[first] & 0xFFFFFFu);
    return text;
}

struct ViewCase {
    const char* name;
    double X, Y, scale;   // centre (metres) and pixels per metre
    int w, h;
};

// The terrain lies on 0..480 m, its points about 1 m apart.
const ViewCase kViews[] = {
    {"whole terrain, lines a fifth of a pixel", 240, 240, 0.2, 120, 110},
    {"whole terrain, lines half a pixel", 240, 240, 0.45, 230, 220},
    {"lines about one pixel, window sides through the data", 200, 300, 1.0, 300, 200},
    {"lines a pixel and a half", 120.3, 410.7, 1.5, 257, 181},
    {"lines several pixels, one corner of the data", 15, 20, 6.0, 200, 160},
    {"lines forty pixels", 333.3, 111.1, 40.0, 180, 140},
    {"outline corner at the window's centre", 0, 0, 0.7, 160, 120},
    {"nothing in the window", 900, -300, 1.0, 100, 80},
};

class MergedPlanLayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTerrain();
        ResetSceneState();
        // Hole lines, points left out of the TIN, invalid and colour-named points
        // and points of the pick lists, spread over the terrain.
        for (int32_t i = 1; i <= g_TriLineCount; i += 37) g_TriLines[i].start = -g_TriLines[i].start;
        for (int32_t k = 5; k <= g_RndCount; k += 997) g_RndPoints[k].state |= RND_STATE_NO_TIN;
        for (int32_t k = 7; k <= g_RndCount; k += 89) g_RndPoints[k].flag1 = 1;
        for (int32_t k = 11; k <= g_RndCount; k += 53) std::snprintf(g_RndPoints[k].name, 9, "#%06X@", k * 2654435u % 0xFFFFFF);
        for (int32_t k = 13; k <= g_RndCount; k += 71) g_RndPoints[k].state |= RND_STATE_PICK1;
        std::vector<uint8_t> catchment(static_cast<size_t>(g_TriLineCount) + 1, 0);
        for (int32_t i = 3; i <= g_TriLineCount; i += 41) catchment[static_cast<size_t>(i)] = 1;
        ShowWaterDivideMarks(std::move(catchment));
        ForgetMergedPlanLayers();
    }
    void TearDown() override
    {
        g_WaterDivideMarks.clear();
        g_VisiblePointCount = 0;
        g_HideInvalidPoints = 0;
        ForgetMergedPlanLayers();
    }
    static void View(const ViewCase& c)
    {
        MakeTarget(c.w, c.h);
        PackDisplayColors();
        g_View3D = 0;
        g_ViewCenterX = c.X;
        g_ViewCenterY = c.Y;
        g_ViewScale = c.scale;
        LoadViewIntoProjection();
    }
};

TEST_F(MergedPlanLayersTest, EdgesEqualThePlainLayerInEveryView)
{
    for (const ViewCase& c : kViews) {
        SCOPED_TRACE(c.name);
        View(c);
        const Picture plain = DrawnBy([] { DrawTinEdgesParallel(); }, 1);
        bool merged = false;
        const Picture fast = DrawnBy([&] { merged = DrawTinEdgesMerged(); }, 4);
        ASSERT_TRUE(merged);
        EXPECT_EQ(FirstDifference(plain, fast), "");
    }
}

TEST_F(MergedPlanLayersTest, PointsEqualThePlainLayerForEveryDotSize)
{
    struct DotCase {
        const char* name;
        int size;
        int hideInvalid;
        int32_t visible;
    };
    const DotCase dots[] = {
        {"3 x 3", POINT_SIZE_3X3, 0, 0},
        {"one pixel, invalid points hidden", POINT_SIZE_1, 1, 0},
        {"two pixels, the first 100,000 points", POINT_SIZE_2, 0, 100000},
        {"3 x 2", POINT_SIZE_3X2, 1, 0},
    };
    for (const ViewCase& c : kViews) {
        View(c);
        for (const DotCase& d : dots) {
            SCOPED_TRACE(std::string(c.name) + "; " + d.name);
            g_RndDotSize = d.size;
            g_HideInvalidPoints = d.hideInvalid;
            g_VisiblePointCount = d.visible;
            const Picture plain = DrawnBy([] { DrawPointsParallel(); }, 1);
            bool merged = false;
            const Picture fast = DrawnBy([&] { merged = DrawPointsMerged(); }, 4);
            ASSERT_TRUE(merged);
            EXPECT_EQ(FirstDifference(plain, fast), "");
        }
    }
}

// The kept data stand for the arrays only while frames move the view: a frame
// asked for otherwise draws what the arrays hold now.
TEST_F(MergedPlanLayersTest, OnlyFramesThatMoveTheViewUseWhatWasKept)
{
    View(kViews[1]);
    g_RedrawFlags = REDRAW_ALL;
    DrawScene(nullptr, nullptr);
    ASSERT_TRUE(MergedPlanLayersKept());
    g_RedrawFlags = REDRAW_ALL;
    g_RedrawViewMoveOnly = -1;
    DrawScene(nullptr, nullptr);
    EXPECT_TRUE(MergedPlanLayersKept()) << "a frame that moves the view keeps what it used";
    EXPECT_EQ(g_RedrawViewMoveOnly, 0) << "the frame clears the request";

    // A change of the data, then a frame asked for by the change: it draws what
    // the arrays hold, as a frame with nothing kept does.
    for (int32_t k = 1; k <= g_RndCount; k += 3) g_RndPoints[k].state ^= RND_STATE_NO_TIN;
    for (int32_t k = 2; k <= g_RndCount; k += 1000) g_RndPoints[k].X += 60.0;
    g_RedrawFlags = REDRAW_ALL;
    DrawScene(nullptr, nullptr);
    const Picture afterChange = Take();
    ForgetMergedPlanLayers();
    g_RedrawFlags = REDRAW_ALL;
    DrawScene(nullptr, nullptr);
    EXPECT_EQ(FirstDifference(Take(), afterChange), "");
}

}  // namespace
