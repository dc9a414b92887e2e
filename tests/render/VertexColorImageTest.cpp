// The point-colour image: plotting, the two fills, the results, the thread
// count and what a failure leaves.

#include "background/BackImage.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/VertexColorImage.h"
#include "tests/support/DocumentArrays.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Each test loads points, runs PlotVertexColorImage and checks its result code, the pixels in the
// global block g_MainImageBits and the placement in g_MainImage. The colours come from point names
// such as "#FF0000!" or from bytes stored behind a plain name. The fixture clears the document
// arrays and the image on both sides of a test, so nothing carries over.
constexpr uint32_t BG = 0x102030;
constexpr int SIDE = 101;

class VertexColorImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        ReleaseImage();
    }
    void TearDown() override
    {
        // Cancels a failure request still pending, so that it can't hit an allocation of a later
        // test.
        FailNextGlobalAllocations(0);
        ReleaseImage();
        FreeDocumentArrays();
    }
    static void ReleaseImage()
    {
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        // TearDown and the next SetUp both come through here; without the reset the block would be
        // freed twice.
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
        g_ShowBackImage = 0;
    }
    // Two corner points span 0..100 in X and Y; a 101-pixel image then puts
    // point (x, y) at row x, column y.
    static std::vector<stTestPoint> Corners()
    {
        return {{0, 0, 0, "#FF0000!"}, {100, 100, 0, "#00FF00!"}};
    }
    // Copies the image while its block is locked, as width times height pixels without row
    // padding. The copy outlives a later plot that replaces the main image; a failed lock gives an
    // empty vector.
    static std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> out;
        const auto* p = static_cast<const uint32_t*>(GlobalLock(g_MainImageBits));
        if (!p) return out;
        out.assign(p, p + static_cast<size_t>(g_MainImage.width) * static_cast<size_t>(g_MainImage.height));
        GlobalUnlock(g_MainImageBits);
        return out;
    }
    // The row is the point's x and the column its y, each in 0..100. The step of SIDE fits only
    // images of that width.
    static uint32_t At(const std::vector<uint32_t>& px, int row, int col) { return px[static_cast<size_t>(row * SIDE + col)]; }

    HeadlessUi ui;
};

} // namespace

TEST_F(VertexColorImageTest, SimpleFillGrowsALonePointIntoADiamond)
{
    auto points = Corners();
    points.push_back({50, 50, 0, "#0000FF!"});
    LoadTestPoints(points);
    // Zero passes leave the bare plotted pixel; three let it grow.
    for (const int passes : {0, 3}) {
        SCOPED_TRACE(passes);
        ASSERT_EQ(PlotVertexColorImage(SIDE, SIDE, passes, 1, 0, BG), VERTEX_IMAGE_DONE);
        const auto px = Pixels();
        for (int dr = -6; dr <= 6; ++dr)
            for (int dc = -6; dc <= 6; ++dc) {
                // Distance is counted in steps along rows and columns: with 3 passes (2, 1) is
                // filled and (2, 2) is not. The window reaches 6 so that the background around the
                // diamond is checked too.
                const bool inside = std::abs(dr) + std::abs(dc) <= passes;
                // Pixels filled by the simple fill carry the plotted bit as well, unlike the blend
                // of the high quality fill.
                EXPECT_EQ(At(px, 50 + dr, 50 + dc), inside ? (0x0000FFu | VERTEX_IMAGE_PLOTTED) : BG) << dr << "," << dc;
            }
        EXPECT_EQ(At(px, 0, 0), 0xFF0000u | VERTEX_IMAGE_PLOTTED);
        EXPECT_EQ(At(px, 100, 100), 0x00FF00u | VERTEX_IMAGE_PLOTTED);
    }
    // Placed on the extent of the points.
    EXPECT_EQ(g_MainImage.cornerNW[0], 0);
    EXPECT_EQ(g_MainImage.cornerNW[1], 100);
    EXPECT_EQ(g_MainImage.cornerSE[0], 100);
    EXPECT_EQ(g_MainImage.cornerSE[1], 0);
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_PLACED);
    EXPECT_EQ(g_ShowBackImage, 1);
}

TEST_F(VertexColorImageTest, HighQualityKeepsPlottedColoursAndFarPixels)
{
    auto points = Corners();
    points.push_back({50, 50, 0, "#808080!"});
    points.push_back({52, 50, 0, "#FFFFFF!"});
    LoadTestPoints(points);
    ASSERT_EQ(PlotVertexColorImage(SIDE, SIDE, 2, 0, 0, BG), VERTEX_IMAGE_DONE);
    const auto px = Pixels();
    EXPECT_EQ(At(px, 50, 50), 0x808080u | VERTEX_IMAGE_PLOTTED);
    EXPECT_EQ(At(px, 52, 50), 0xFFFFFFu | VERTEX_IMAGE_PLOTTED);
    // This pixel is 20 rows and 20 columns from the nearest point, out of reach of 2 passes.
    EXPECT_EQ(At(px, 30, 30), BG);
    // Between the two, a blend of them without the plotted bit.
    const uint32_t mid = At(px, 51, 50);
    EXPECT_EQ(mid & VERTEX_IMAGE_PLOTTED, 0u);
    // All channels of a grey are equal, so the low byte is enough. Strict bounds rule out a plain
    // copy of either neighbour, 0x80 or 0xFF.
    EXPECT_GT(mid & 0xFF, 0x80u);
    EXPECT_LT(mid & 0xFF, 0xFFu);
}

TEST_F(VertexColorImageTest, ResultsAndTheRulesOfWhichPointsCount)
{
    // One shared X: no extent.
    LoadTestPoints({{5, 0, 0, "#FF0000!"}, {5, 100, 0, "#00FF00!"}});
    EXPECT_EQ(PlotVertexColorImage(SIDE, SIDE, 0, 1, 0, BG), VERTEX_IMAGE_NO_POINTS);
    // The name holds no colour, so this point doesn't count.
    LoadTestPoints({{5, 0, 0, "P1"}});
    EXPECT_EQ(PlotVertexColorImage(SIDE, SIDE, 0, 1, 0, BG), VERTEX_IMAGE_NO_POINTS);
    EXPECT_EQ(g_MainImageBits, nullptr);

    // Valid-only leaves out a point not used; a cached colour behind a plain
    // name is plotted, and one beyond the extent is left out.
    auto points = Corners();
    points.push_back({200, 200, 0, "#0000FF!", 1});   // would widen the extent
    points.push_back({40, 40, 0, "C"});
    points.push_back({400, -50, 0, "D"});
    LoadTestPoints(points);
    // Points count from 1: the corners are 1 and 2, the unused one 3, so these are C and D. The
    // bytes are written after LoadTestPoints because they go into the loaded g_RndPoints.
    for (int32_t i : {4, 5}) {
        auto* b = reinterpret_cast<uint8_t*>(g_RndPoints[i].name);
        b[8] = 0;
        b[9] = 0x11;   // blue
        b[10] = 0x21;
        b[11] = 0x31;  // red
    }
    ASSERT_EQ(PlotVertexColorImage(SIDE, SIDE, 0, 1, 1, BG), VERTEX_IMAGE_DONE);
    const auto px = Pixels();
    // Neither the unused point at 200 nor D at 400 has widened the extent.
    EXPECT_EQ(g_MainImage.cornerNE[0], 100);
    EXPECT_EQ(At(px, 40, 40), 0x312111u | VERTEX_IMAGE_PLOTTED);
    size_t plotted = 0;
    for (uint32_t p : px) plotted += (p & VERTEX_IMAGE_PLOTTED) != 0;
    // The two corners and C; with no passes each leaves exactly one pixel.
    EXPECT_EQ(plotted, 3u);
}

TEST_F(VertexColorImageTest, SameImageAtOneAndFourThreads)
{
    // The fixed seed repeats the same points on each run, so a failure can be reproduced.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 100);
    std::vector<stTestPoint> points = Corners();
    static char names[60][12];
    for (int k = 0; k < 60; ++k) {
        // The mask keeps the number to six hex digits, so the text is 8 characters plus the
        // terminator and fits in 12 bytes.
        std::snprintf(names[k], sizeof(names[k]), "#%06X!", static_cast<unsigned>(rng() & 0xFFFFFF));
        points.push_back({u(rng), u(rng), 0, names[k]});
    }
    LoadTestPoints(points);
    for (const int simple : {1, 0}) {
        SCOPED_TRACE(simple);
        ASSERT_EQ(PlotVertexColorImage(SIDE, SIDE, 7, simple, 0, BG, nullptr, 1), VERTEX_IMAGE_DONE);
        const auto one = Pixels();
        // Only the last argument, the thread count, differs from the call above.
        ASSERT_EQ(PlotVertexColorImage(SIDE, SIDE, 7, simple, 0, BG, nullptr, 4), VERTEX_IMAGE_DONE);
        EXPECT_EQ(Pixels(), one);
    }
}

TEST_F(VertexColorImageTest, FailureKeepsTheOldMainImage)
{
    LoadTestPoints(Corners());
    HGLOBAL old = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
    // The global now owns the block, and TearDown frees it through ReleaseImage.
    g_MainImageBits = old;
    g_MainImage.width = 4;
    g_ShowBackImage = 1;
    // Set only after the points and the old block are allocated, so that the failure falls inside
    // the plot.
    FailNextGlobalAllocations(1);
    EXPECT_EQ(PlotVertexColorImage(SIDE, SIDE, 1, 0, 0, BG), VERTEX_IMAGE_NO_MEMORY);
    EXPECT_EQ(g_MainImageBits, old);
    EXPECT_EQ(g_MainImage.width, 4);
    EXPECT_EQ(g_ShowBackImage, 1);
}
