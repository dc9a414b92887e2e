// Render target: creation sizes and what a resize keeps, allocation failures,
// the reciprocal tables, and the pixel sets of the point and line primitives,
// depth tests and dimming, counted on small targets.

#include "render/RenderTarget.h"

#include "app/StartValues.h"
#include "platform/kernel/TestSwitches.h"
#include "render/ViewProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t INK = 0x00FF8040u;
constexpr uint32_t PAPER = 0x00000000u;

using PixelSet = std::set<std::pair<int, int>>;

// A target owned by the test (g_RenderTarget when asked, for the DrawFrame* lines).
struct Target {
    // Empty until the constructor runs. With main set it stays unused and t points at
    // g_RenderTarget instead.
    stRenderTarget own{};
    stRenderTarget* t;
    // Overwrites the struct without releasing anything, so g_RenderTarget must not own a bitmap
    // when a Target takes it; the destructor of the previous Target sees to that. Starting from an
    // empty struct also keeps clip and depth state of one test out of the next.
    explicit Target(int w = 64, int h = 48, bool main = false) : t(main ? &g_RenderTarget : &own)
    {
        *t = stRenderTarget{};
        EXPECT_EQ(CreateRenderTarget(w, h, t), TARGET_OK);
    }
    ~Target() { ReleaseRenderTarget(t); }
    // Rows are stride pixels apart, not width: a 64 x 48 target has a 256 x 256 bitmap, so (0, 1)
    // is element 256. There is no bounds check; x up to stride - 1 is valid, which lets tests look
    // at pixels beyond the visible area.
    uint32_t& At(int x, int y) { return t->pixels[static_cast<size_t>(y) * t->stride + x]; }
    // Pixels of the whole bitmap (visible or not) that are not PAPER.
    PixelSet Inked()
    {
        PixelSet s;
        // biHeight is negative for a top-down bitmap, so its negation is the number of rows.
        // Scanning the padding as well makes a write past the visible edge show up as an extra
        // pixel in the comparison.
        for (int y = 0; y < -t->bmi.bmiHeader.biHeight; ++y)
            for (int x = 0; x < t->stride; ++x)
                if (At(x, y) != PAPER) s.insert({x, y});
        return s;
    }
};

// Both ends are inclusive and the order is x range, then y range: Box(4, 6, 4, 5) is three columns
// by two rows, six pixels.
PixelSet Box(int x0, int x1, int y0, int y1)
{
    PixelSet s;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) s.insert({x, y});
    return s;
}

}  // namespace

// ---- Creation -------------------------------------------------------------------------

TEST(CreateRenderTarget, Sizes)
{
    struct Case {
        const char* name;
        int w, h;
        int result;
        int stride, rows;
    };
    // Each side is rounded up to a multiple of 256 on its own, so 300 x 257 gives 512 x 512. 7936
    // is 31 * 256, the last width that is rounded; 8000 is kept as it is while its height of 10
    // still becomes 256.
    const Case cases[] = {
        {"width 7 refused", 7, 100, TARGET_REFUSED, 0, 0},
        {"height 7 refused", 100, 7, TARGET_REFUSED, 0, 0},
        {"negative height refused", 100, -300, TARGET_REFUSED, 0, 0},
        {"8 pixels: 256 x 256", 8, 8, TARGET_OK, 256, 256},
        {"rounded to 256", 300, 257, TARGET_OK, 512, 512},
        {"last rounded size", 7936, 10, TARGET_OK, 7936, 256},
        {"above 7936 unrounded", 8000, 10, TARGET_OK, 8000, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh empty target for each case: a refusal leaves the struct alone, so the null check
        // on pixels means something only if it was null before.
        stRenderTarget t{};
        stViewProj vp{};
        ASSERT_EQ(CreateRenderTarget(c.w, c.h, &t, &vp), c.result);
        if (c.result != TARGET_OK) {
            EXPECT_EQ(t.pixels, nullptr);
            continue;
        }
        EXPECT_EQ(t.stride, c.stride);
        EXPECT_EQ(t.bmi.bmiHeader.biWidth, c.stride);
        EXPECT_EQ(t.bmi.bmiHeader.biHeight, -c.rows);
        EXPECT_EQ(t.bmi.bmiHeader.biBitCount, 32);
        // Four bytes per pixel over the rounded size, not the visible one: the 8 x 8 case expects
        // 256 * 256 * 4 = 262144.
        EXPECT_EQ(t.bmi.bmiHeader.biSizeImage, static_cast<DWORD>(c.stride * c.rows * 4));
        EXPECT_NE(t.hdc, nullptr);
        EXPECT_EQ(t.width, c.w);
        EXPECT_EQ(t.height, c.h);
        EXPECT_EQ(t.centreX, c.w / 2);
        // Bounds and clip edges name the last pixel inside, hence width - 1 and height - 1.
        EXPECT_EQ(t.boundsRight, c.w - 1);
        EXPECT_EQ(t.clipBottom, c.h - 1);
        EXPECT_EQ(t.depthState, TARGET_DEPTH_NONE);
        EXPECT_EQ(vp.screenWidth, c.w);
        EXPECT_EQ(vp.screenCenterY, c.h / 2);
        EXPECT_EQ(vp.viewportRect.right, c.w - 1);
        EXPECT_EQ(vp.viewportRect.bottom, c.h - 1);
        t.pixels[static_cast<size_t>(c.rows) * c.stride - 1] = INK;  // the whole bitmap is writable
        ReleaseRenderTarget(&t);
        EXPECT_EQ(t.pixels, nullptr);
        EXPECT_EQ(t.hdc, nullptr);
    }
}

TEST(CreateRenderTarget, RefusalKeepsTheTarget)
{
    Target tg(300, 200);
    // Kept to show that the refused call neither frees nor replaces the bitmap.
    uint32_t* pixels = tg.t->pixels;
    EXPECT_EQ(CreateRenderTarget(7, 200, tg.t), TARGET_REFUSED);
    EXPECT_EQ(tg.t->pixels, pixels);
    EXPECT_EQ(tg.t->width, 300);
    EXPECT_EQ(CreateRenderTarget(100, 100, nullptr), TARGET_REFUSED);
}

TEST(CreateRenderTarget, ResizeKeepsTheBitmapWhileTheRoundedSizeStays)
{
    Target tg(300, 200);
    AllocDepthBuffers(tg.t);
    uint32_t* pixels = tg.t->pixels;
    // A marker pixel: it survives as long as the bitmap is reused and is gone once a new one is
    // made. 300 x 200 and 500 x 250 both round to 512 x 256.
    tg.At(10, 10) = INK;
    // Moved off its default so that the reset to the full visible area by the next call can be
    // seen.
    tg.t->clipLeft = 5;
    EXPECT_EQ(CreateRenderTarget(500, 250, tg.t), TARGET_OK);
    EXPECT_EQ(tg.t->pixels, pixels);
    EXPECT_EQ(tg.At(10, 10), INK);
    EXPECT_EQ(tg.t->width, 500);
    EXPECT_EQ(tg.t->clipLeft, 0);
    EXPECT_EQ(tg.t->clipRight, 499);

    // 520 rounds to 768: a new bitmap, and the depth buffers come back at the new size.
    EXPECT_EQ(CreateRenderTarget(520, 250, tg.t), TARGET_OK);
    EXPECT_EQ(tg.t->stride, 768);
    EXPECT_EQ(tg.At(10, 10), PAPER);
    // These two must stop the test on failure, because the write below goes through the depth
    // pointer.
    ASSERT_NE(tg.t->depth, nullptr);
    ASSERT_NE(tg.t->edgeRecords, nullptr);
    EXPECT_EQ(tg.t->depthState, TARGET_DEPTH_READY);
    // Touches the last element for 768 x 256, which a buffer still at the old 512 x 256 size would
    // not have.
    tg.t->depth[768 * 256 - 1] = 1.0f;
}

TEST(CreateRenderTarget, ReciprocalTables)
{
    Target tg(300, 200);
    const float* r = tg.t->recip;
    EXPECT_EQ(r[0], 1.0f);
    // 768 entries are checked, the rounded width 512 plus the rounded height 256. Entry 0 has no
    // reciprocal and holds 1 instead.
    for (int i = 1; i < 512 + 256; ++i) ASSERT_EQ(r[i], 1.0f / i) << i;
    // Entry i holds 512 / i and i / 512. Index 0 is treated as 1, which avoids the division by
    // zero, and the second value stops at 1: entry 513 gives 1.0, not 513 / 512.
    EXPECT_EQ(g_RecipTable[0][0], 512.0f);
    EXPECT_EQ(g_RecipTable[0][1], 1.0f / 512.0f);
    EXPECT_EQ(g_RecipTable[256][0], 2.0f);
    EXPECT_EQ(g_RecipTable[256][1], 0.5f);
    EXPECT_EQ(g_RecipTable[511][1], 511.0f / 512.0f);
    EXPECT_EQ(g_RecipTable[512][0], 1.0f);
    EXPECT_EQ(g_RecipTable[513][1], 1.0f);
}

TEST(CreateRenderTarget, AllocationFailures)
{
    {
        SCOPED_TRACE("reciprocal table");
        stRenderTarget t{};
        FailNextGlobalAllocations(1);
        EXPECT_EQ(CreateRenderTarget(100, 100, &t), TARGET_NO_BUFFERS);
        // Clears any failure still pending, so that the later calls get their memory.
        FailNextGlobalAllocations(0);
        EXPECT_EQ(t.allocFailed, 1);
        // A failed table does not undo the bitmap: the target keeps its pixels and its new size,
        // and only allocFailed and the result tell of the failure.
        EXPECT_NE(t.pixels, nullptr);
        EXPECT_EQ(t.width, 100);
        // 600 rounds to 768, so this builds a new bitmap, tries the allocation again and clears
        // the flag.
        EXPECT_EQ(CreateRenderTarget(600, 100, &t), TARGET_OK);
        EXPECT_EQ(t.allocFailed, 0);
        ReleaseRenderTarget(&t);
    }
    {
        SCOPED_TRACE("depth buffers again at a new size");
        Target tg(100, 100);
        AllocDepthBuffers(tg.t);
        FailNextGlobalAllocations(2);  // the reciprocal table and the depth buffer
        EXPECT_EQ(CreateRenderTarget(600, 100, tg.t), TARGET_NO_BUFFERS);
        FailNextGlobalAllocations(0);
        // The depth buffer and the edge records come as a pair: when the first cannot be had, the
        // second is null too.
        EXPECT_EQ(tg.t->depth, nullptr);
        EXPECT_EQ(tg.t->edgeRecords, nullptr);
        EXPECT_EQ(tg.t->allocFailed, 1);
    }
    {
        SCOPED_TRACE("AllocDepthBuffers");
        Target tg(100, 100);
        FailNextGlobalAllocations(1);
        AllocDepthBuffers(tg.t);
        FailNextGlobalAllocations(0);
        EXPECT_EQ(tg.t->depthState, TARGET_DEPTH_FAILED);
        EXPECT_EQ(tg.t->depth, nullptr);
        EXPECT_EQ(tg.t->edgeRecords, nullptr);
        // A failed state does not block another attempt; the same call succeeds once memory is
        // available.
        AllocDepthBuffers(tg.t);
        EXPECT_EQ(tg.t->depthState, TARGET_DEPTH_READY);
        // The buffer holds reciprocals of depth, so 0 stands for infinitely far and marks a pixel
        // nothing has been drawn to.
        EXPECT_EQ(*std::max_element(tg.t->depth, tg.t->depth + 256 * 256), 0.0f);
    }
    {
        SCOPED_TRACE("no bitmap: no depth buffers");
        stRenderTarget t{};
        AllocDepthBuffers(&t);
        EXPECT_EQ(t.depthState, TARGET_DEPTH_NONE);
    }
}

// ---- Lines ------------------------------------------------------------------------------

TEST(TargetLines, ClippingAndStepping)
{
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        PixelSet expected;
    };
    // Worked through for the slope below: 5, 1, then -3 at x = 2, so y becomes 1 and 10 is added
    // back, giving 7; then 3, and -1 at x = 4 takes y to 2. The next steps down come at x = 7 and
    // x = 9.
    PixelSet xMajor, yMajor;
    // (0,0)-(10,4): error starts at 5, loses 4 per column.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2},
                                                         {6, 2}, {7, 3}, {8, 3}, {9, 4}, {10, 4}})
        xMajor.insert({x, y});
    for (int i = 0; i <= 4; ++i) yMajor.insert({i, i});
    // Clipping works on inclusive edges, so the last visible column is 63 and the last row 47. A
    // line coming from outside that merely ends on the left edge is expected to draw nothing,
    // while one that goes on past it draws column 0 too.
    const Case cases[] = {
        {"x-major, 11 pixels", 0, 0, 10, 4, xMajor},
        {"45 degrees is y-major, 5 pixels", 4, 4, 0, 0, yMajor},
        {"along the top clip row", -5, 0, 5, 0, Box(0, 5, 0, 0)},
        {"touching the left edge only at its end", -10, 5, 0, 5, {}},
        {"from beyond the right edge", 70, 10, 60, 10, Box(60, 63, 10, 10)},
        {"vertical, clipped top and bottom", 20, -5, 20, 60, Box(20, 20, 0, 47)},
        {"wholly below", 0, 50, 30, 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target tg;
        const stFrameLine line = {c.x1, c.y1, c.x2, c.y2, INK};
        DrawTargetLine(tg.t, &line);
        EXPECT_EQ(tg.Inked(), c.expected);
    }
}

TEST(TargetLines, StayInsideTheClipRectangle)
{
    Target tg(64, 48);
    // Set after creation, since CreateRenderTarget resets the clip rectangle to the whole visible
    // area.
    tg.t->clipLeft = 5;
    tg.t->clipTop = 7;
    tg.t->clipRight = 50;
    tg.t->clipBottom = 40;
    // A fixed seed gives the same 2000 lines on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    // Returns -span / 4 up to span - span / 4 - 1: next(128) gives -32 to 95 and next(96) gives
    // -24 to 71, so ends fall beyond all four sides. The shift drops the low bits, which repeat
    // quickly in such a generator.
    const auto next = [&seed](int span) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(span)) - span / 4;
    };
    for (int i = 0; i < 2000; ++i) {
        // Values in braces are evaluated left to right, so the four draws from the generator keep
        // a fixed order.
        const stFrameLine line = {next(128), next(96), next(128), next(96), INK};
        DrawTargetLine(tg.t, &line);
    }
    for (auto [x, y] : tg.Inked()) {
        ASSERT_GE(x, 5);
        ASSERT_LE(x, 50);
        ASSERT_GE(y, 7);
        ASSERT_LE(y, 40);
    }
    // Guards against passing with little or nothing drawn; the clip rectangle holds 46 * 34 = 1564
    // pixels.
    EXPECT_GT(tg.Inked().size(), 500u);
}

TEST(TargetLines, Variants)
{
    {
        SCOPED_TRACE("dotted: pixels 1, 3, 5");
        Target tg(64, 48, true);
        const stFrameLine line = {10, 5, 14, 5, INK};
        DrawFrameLineDotted(&line);
        EXPECT_EQ(tg.Inked(), (PixelSet{{10, 5}, {12, 5}, {14, 5}}));
    }
    {
        SCOPED_TRACE("pattern continues over segments");
        Target tg;
        // Bit 0 decides the current pixel and the word turns right by one per pixel. The four set
        // bits ink x = 10 to 13, the next two pixels stay blank, and the turned word is handed
        // back for the next segment.
        uint32_t pattern = 0xF;
        const stFrameLine line = {10, 5, 15, 5, INK};
        DrawTargetLinePattern(tg.t, &line, &pattern);
        EXPECT_EQ(tg.Inked(), Box(10, 13, 5, 5));
        EXPECT_EQ(pattern, 0x3C000000u);  // 0xF turned right by 6
        // Lies wholly left of the target: a line that is clipped away must not advance the
        // pattern.
        const stFrameLine away = {-20, 5, -10, 5, INK};
        DrawTargetLinePattern(tg.t, &away, &pattern);
        EXPECT_EQ(pattern, 0x3C000000u);
    }
    {
        SCOPED_TRACE("thick: three rows, kept inside the target");
        Target tg(64, 48, true);
        const stFrameLine line = {0, 0, 20, 2, INK};
        // The thin line serves as the reference; the thick one should be its pixels plus the rows
        // directly above and below, without the row above y = 0.
        DrawFrameLine(0, 0, 20, 2, INK);
        PixelSet expected;
        for (auto [x, y] : tg.Inked()) {
            expected.insert({x, y});
            expected.insert({x, y + 1});
            if (y > 0) expected.insert({x, y - 1});
        }
        // Wipes the reference line so that only the thick line is counted. Inked returns a copy,
        // so changing pixels inside the loop is harmless.
        for (auto [x, y] : tg.Inked()) tg.At(x, y) = PAPER;
        DrawFrameLineThick(&line);
        EXPECT_EQ(tg.Inked(), expected);
    }
    {
        SCOPED_TRACE("float ends round to even");
        Target tg(64, 48, true);
        // 2.5 goes to 2 and 3.5 to 4, the even neighbours; rounding halves up would start the line
        // at x = 3. The other end, (6.4, 3.6), becomes (6, 4).
        const stFrameLineF line = {2.5f, 3.5f, 6.4f, 3.6f, INK};
        DrawFrameLineF(&line);
        EXPECT_EQ(tg.Inked(), (PixelSet{{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}));
    }
    {
        SCOPED_TRACE("centred ends, colour of the left end");
        Target tg(64, 48);
        // Offsets count from the centre (32, 24) with y upwards: x = 5 and -5 become 37 and 27, y
        // = 1 becomes row 23. The second point is the left one, so its colour is the one expected.
        DrawTargetLineCentred2(tg.t, POINT{5, 1}, POINT{-5, 1}, 0x111111, 0x222222);
        EXPECT_EQ(tg.Inked(), Box(27, 37, 23, 23));
        EXPECT_EQ(tg.At(30, 23), 0x222222u);
    }
}

TEST(TargetLines, DepthTestedLine)
{
    Target tg;
    AllocDepthBuffers(tg.t);
    DrawTargetLineDepth(tg.t, 0, 5, 9, 5, 0x111111, 10.0f);
    // Lines need to be strictly nearer to replace a pixel, unlike the depth-tested dots, where an
    // equal depth wins.
    DrawTargetLineDepth(tg.t, 0, 5, 4, 5, 0x222222, 10.0f);  // equal depth: not nearer
    DrawTargetLineDepth(tg.t, 5, 5, 9, 5, 0x333333, 5.0f);   // nearer
    DrawTargetLineDepth(tg.t, 0, 5, 9, 5, 0x444444, 0.0f);   // never drawn
    EXPECT_EQ(tg.At(2, 5), 0x111111u);
    EXPECT_EQ(tg.At(7, 5), 0x333333u);
    // The stored value is 1 / depth, here 1 / 5, so larger means nearer.
    EXPECT_EQ(tg.t->depth[5 * tg.t->stride + 7], 0.2f);
}

// ---- Points -----------------------------------------------------------------------------

TEST(TargetPoints, SizesAndBounds)
{
    struct Case {
        const char* name;
        int x, y, size, result;
        PixelSet expected;
    };
    // PutTargetPoint draws the whole shape or nothing. The shapes reach left and up from the
    // point: two pixels cover x - 1 and x, 3 x 2 covers rows y - 1 and y, so it fits on row 47 but
    // not on row 0.
    const Case cases[] = {
        {"3 x 3", 5, 5, POINT_SIZE_3X3, POINT_DRAWN, Box(4, 6, 4, 6)},
        {"3 x 3 at x = 0", 0, 5, POINT_SIZE_3X3, POINT_OUTSIDE, {}},
        {"one pixel at the corner", 0, 0, POINT_SIZE_1, POINT_DRAWN, Box(0, 0, 0, 0)},
        {"two pixels", 5, 5, POINT_SIZE_2, POINT_DRAWN, Box(4, 5, 5, 5)},
        {"two pixels at x = 0", 0, 5, POINT_SIZE_2, POINT_OUTSIDE, {}},
        {"3 x 2", 5, 5, POINT_SIZE_3X2, POINT_DRAWN, Box(4, 6, 4, 5)},
        {"3 x 2 on the last row", 5, 47, 7, POINT_DRAWN, Box(4, 6, 46, 47)},
        {"3 x 2 on row 0", 5, 0, POINT_SIZE_3X2, POINT_OUTSIDE, {}},
        {"3 x 3 on the last column", 63, 5, POINT_SIZE_3X3, POINT_OUTSIDE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target tg;
        EXPECT_EQ(PutTargetPoint(tg.t, c.x, c.y, INK, c.size), c.result);
        EXPECT_EQ(tg.Inked(), c.expected);
    }
}

TEST(TargetPoints, FrameDotNearTheEdge)
{
    struct Case {
        const char* name;
        int x, y;
        PixelSet expected;
    };
    // Unlike PutTargetPoint, this dot is clipped pixel by pixel: centred at (-1, -1) it spans -2
    // to 0 both ways and leaves just pixel (0, 0).
    const Case cases[] = {
        {"inside", 5, 5, Box(4, 6, 4, 6)},
        {"x = 0: the two right columns", 0, 5, Box(0, 1, 4, 6)},
        {"just outside the corner", -1, -1, Box(0, 0, 0, 0)},
        {"two outside", -2, 5, {}},
        {"one below the last row", 10, 48, Box(9, 11, 47, 47)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target tg(64, 48, true);
        PutFrameDot3x3(c.x, c.y, INK);
        EXPECT_EQ(tg.Inked(), c.expected);
    }
}

TEST(TargetPoints, DepthTests)
{
    Target tg;
    EXPECT_EQ(PutTargetPointDepth(tg.t, 5, 5, INK, 2.0f, POINT_SIZE_3X3), POINT_HIDDEN);  // no depth buffer
    EXPECT_EQ(PutTargetPointDepth(tg.t, 5, 5, INK, 2.0f, POINT_SIZE_1), POINT_DRAWN);
    EXPECT_EQ(PutTargetDot3x3Depth(tg.t, 5, 5, INK, 2.0f), POINT_HIDDEN);
    // Without a depth buffer nothing can cover a pixel, so the query reports it visible, although
    // the 3 x 3 drawing calls above report hidden.
    EXPECT_EQ(TestTargetDepth(tg.t, 5, 5, 2.0f), POINT_DRAWN);

    AllocDepthBuffers(tg.t);
    struct Step {
        const char* name;
        int x, y;
        uint32_t color;
        float depth;
        int result;
    };
    // The steps share one depth buffer, so their order matters: the second and third are judged
    // against what the earlier ones stored. A dot at x = 64 still reaches column 63; at x = 66 it
    // starts at column 65 and misses the target.
    const Step steps[] = {
        {"first", 20, 20, 0x111111, 10.0f, POINT_DRAWN},
        {"same depth: the later wins", 20, 20, 0x222222, 10.0f, POINT_DRAWN},
        {"farther: hidden", 20, 20, 0x333333, 11.0f, POINT_HIDDEN},
        {"depth 0", 30, 30, 0x444444, 0.0f, POINT_HIDDEN},
        {"negative depth", 30, 30, 0x444444, -1.0f, POINT_HIDDEN},
        {"partly in front", 21, 21, 0x555555, 10.0f, POINT_DRAWN},
        {"half outside", 64, 10, 0x666666, 1.0f, POINT_DRAWN},
        {"wholly outside", 66, 10, 0x666666, 1.0f, POINT_FAR_OUTSIDE},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(PutTargetDot3x3Depth(tg.t, s.x, s.y, s.color, s.depth), s.result);
    }
    // (19, 19) belongs only to the dots centred on (20, 20), so it shows which of those three won;
    // (21, 21) is shared with the later dot.
    EXPECT_EQ(tg.At(19, 19), 0x222222u);
    EXPECT_EQ(tg.At(21, 21), 0x555555u);
    EXPECT_EQ(tg.At(63, 10), 0x666666u);
    EXPECT_EQ(tg.At(30, 30), PAPER);
    EXPECT_EQ(PutTargetPointDepth(tg.t, 20, 20, 0x777777, 10.5f, POINT_SIZE_1), POINT_HIDDEN);
    // The plain point call refuses a shape that does not fit, even where the dot call would clip
    // it.
    EXPECT_EQ(PutTargetPointDepth(tg.t, 0, 20, 0x777777, 1.0f, POINT_SIZE_3X3), POINT_OUTSIDE);

    struct Probe {
        const char* name;
        int x, y;
        float depth;
        int result;
    };
    // The query must leave the buffer as it was: had the probe at 9 been stored, the one at 10
    // after it would come back hidden. An empty pixel holds 0, so even 1 / 1e6 counts as nearer.
    const Probe probes[] = {
        {"nearer", 20, 20, 9.0f, POINT_DRAWN},
        {"equal", 20, 20, 10.0f, POINT_DRAWN},
        {"behind", 20, 20, 12.0f, POINT_HIDDEN},
        {"empty pixel", 40, 40, 1e6f, POINT_DRAWN},
        {"depth 0", 40, 40, 0.0f, POINT_HIDDEN},
        {"outside", 64, 40, 1.0f, POINT_FAR_OUTSIDE},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(TestTargetDepth(tg.t, p.x, p.y, p.depth), p.result);
    }
}

TEST(DimRenderTarget, Brightness)
{
    struct Case {
        const char* name;
        int brightness;
        uint32_t in, out;
    };
    // At 50 each colour byte is scaled and cut down: 0xFF (255) gives 127 = 0x7F, 0x64 (100) gives
    // 50 = 0x32, 2 gives 1. A negative value acts as 0.
    const Case cases[] = {
        {"100 changes nothing", 100, 0x80FFFFFFu, 0x80FFFFFFu},
        {"50 halves, fourth byte kept", 50, 0x80FF6402u, 0x807F3201u},
        {"negative is black", -5, 0x00FFFFFFu, 0x00000000u},
    };
    // The brightness is a global, so it is put back at the end to keep other tests unaffected.
    const int saved = g_BackImageBrightness;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target tg(20, 10);
        // Fills the padding too, all 256 x 256 pixels behind the 20 x 10 target, so that dimming
        // beyond the visible area would be noticed.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) tg.At(x, y) = c.in;
        g_BackImageBrightness = c.brightness;
        DimRenderTarget(tg.t);
        EXPECT_EQ(tg.At(0, 0), c.out);
        EXPECT_EQ(tg.At(19, 9), c.out);
        EXPECT_EQ(tg.At(20, 9), c.in);  // outside the visible area
        EXPECT_EQ(tg.At(0, 10), c.in);
    }
    g_BackImageBrightness = saved;
}
