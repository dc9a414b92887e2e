// Background images into the render target: the combine modes on both paths,
// 1-bit images, quads thinner than a row, the cut at the view edges, and the
// perspective span path against an outside image library's warp.

#include "background/BackImage.h"
#include "render/BackImageDraw.h"
#include "render/ElevColorTable.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// FRAME marks visible pixels that no draw has touched, GUARD the cells of the block outside the
// visible part. As the two differ, a test can tell an undrawn pixel from a write past the view
// edge.
constexpr uint32_t FRAME = 0x00ABCDEF;
constexpr uint32_t GUARD = 0x5A5A5A5A;

// An image placed on four ground corners (easting, northing).
struct Placed {
    stBackImage rec{};
    stTextureDesc tex{};
    std::vector<uint8_t> bytes;
};

// Takes the corners clockwise from the north-west and derives the side lengths from them, so a
// test states only geometry and format. The pixels start as zeros and tex.pixels stays null until
// Draw sets it.
Placed MakeImage(int width, int height, int bits, const double nw[2], const double ne[2], const double se[2],
                 const double sw[2])
{
    Placed p;
    p.rec.width = width;
    p.rec.height = height;
    p.rec.stride = ImageStride(width, bits);
    p.rec.is1Bit = bits == 1;
    p.rec.is8Bit = bits == 8;
    for (int k = 0; k < 2; ++k) {
        p.rec.cornerNW[k] = nw[k];
        p.rec.cornerNE[k] = ne[k];
        p.rec.cornerSE[k] = se[k];
        p.rec.cornerSW[k] = sw[k];
    }
    p.rec.sideTop = std::hypot(ne[0] - nw[0], ne[1] - nw[1]);
    p.rec.sideBottom = std::hypot(se[0] - sw[0], se[1] - sw[1]);
    p.rec.sideLeft = std::hypot(nw[0] - sw[0], nw[1] - sw[1]);
    p.rec.sideRight = std::hypot(ne[0] - se[0], ne[1] - se[1]);
    p.rec.placeState = BACK_IMAGE_PLACED;
    // Must follow the size, corners and sides, since the record is all it gets. The tests read
    // mapKind after this call to see which path a quad takes.
    PrepareImageMapping(&p.rec);
    p.bytes.assign(static_cast<size_t>(p.rec.stride) * static_cast<size_t>(height), 0);
    p.tex.width = width;
    p.tex.height = height;
    p.tex.stride = p.rec.stride;
    p.tex.bitsPerPixel = bits;
    return p;
}

// Writes whole 32-bit values through the buffer, any row padding included; it suits only images
// made with 32 bits.
void Fill32(Placed* p, uint32_t color)
{
    for (size_t i = 0; i + 4 <= p->bytes.size(); i += 4) std::memcpy(&p->bytes[i], &color, 4);
}

// A test calls Make first, then builds and fills an image, draws it and reads pixels back. target
// and proj belong together: Make renews both, and Draw hands both to the renderer.
class BackImageDrawTest : public ::testing::Test {
protected:
    void Make(int w, int h)
    {
        // One test may call Make many times, so the previous target is released before the new one
        // takes its place.
        ReleaseRenderTarget(&target);
        proj = stViewProj{};
        ASSERT_EQ(CreateRenderTarget(w, h, &target, &proj), TARGET_OK);
        proj.scale = 1.0;
        // The whole block with guard values, the visible part with the frame colour.
        std::fill_n(target.pixels, static_cast<size_t>(target.stride) * static_cast<size_t>(RoundTargetSide(h)), GUARD);
        // Comes after the guard fill, which would otherwise wipe the frame colour. It goes row by
        // row because the stride may exceed w.
        for (int y = 0; y < h; ++y) std::fill_n(target.pixels + static_cast<size_t>(y) * target.stride, w, FRAME);
    }
    void TearDown() override { ReleaseRenderTarget(&target); }
    uint32_t Pixel(int x, int y) const { return target.pixels[static_cast<size_t>(y) * target.stride + x]; }
    void Draw(Placed& p, int mode)
    {
        // Set at draw time, so that the pointer refers to the buffer of the very object passed in,
        // whatever copies or moves came before.
        p.tex.pixels = p.bytes.data();
        DrawBackImage(&target, p.rec, p.tex, proj, mode);
    }
    // Every pixel beyond the visible part still holds its guard value.
    void ExpectGuardsUntouched() const
    {
        // Walks the full stride and the rounded height, the same block that Make filled, so both
        // the columns right of the view and the rows past it are checked.
        for (int y = 0; y < RoundTargetSide(target.height); ++y)
            for (int x = 0; x < target.stride; ++x)
                if (x >= target.width || y >= target.height) ASSERT_EQ(Pixel(x, y), GUARD) << x << "," << y;
    }

    stRenderTarget target{};
    stViewProj proj{};
};

// Corners covering a 120 x 90 view at scale 1 around the origin: a
// parallelogram (row path) and a general quadrilateral (span path).
const double COVER_NW[2] = {-300, 200}, COVER_NE[2] = {300, 200}, COVER_SE[2] = {300, -200}, COVER_SW[2] = {-300, -200};
// In a parallelogram NW + SE equals NE + SW. Here the eastings give -20 against 10, so the quad is
// a general one; the COVER corners give 0 on both sides.
const double PROJ_NW[2] = {-300, 220}, PROJ_NE[2] = {320, 260}, PROJ_SE[2] = {280, -210}, PROJ_SW[2] = {-310, -190};

} // namespace

TEST_F(BackImageDrawTest, CombineModesOnBothPaths)
{
    struct Case {
        int mode;
        uint32_t texel, frame, expected;
    };
    // Half of white over black is 255 / 2 = 127, or 7F, rounded down. A white texel is neutral
    // under AND and a black one under OR, so the frame colour must come back. Mode 5 must leave
    // the frame as it was.
    const Case cases[] = {
        {IMAGE_MODE_OPAQUE, 0x123456, 0x00FFFFFF, 0x123456},
        {IMAGE_MODE_HALF, 0x000000, 0x00FFFFFF, 0x007F7F7F},
        {IMAGE_MODE_AND, 0xFFFFFF, 0x00ABCDEF, 0x00ABCDEF},
        {IMAGE_MODE_OR, 0x000000, 0x00ABCDEF, 0x00ABCDEF},
        {5, 0x123456, 0x00ABCDEF, 0x00ABCDEF},
    };
    for (const bool projective : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "projective " << projective << " mode " << c.mode);
            Make(120, 90);
            // Replaces the colour from Make with the frame of this case, in the visible columns
            // only, so the guards stay intact.
            for (int y = 0; y < 90; ++y) std::fill_n(target.pixels + static_cast<size_t>(y) * target.stride, 120, c.frame);
            Placed p = projective ? MakeImage(8, 8, 32, PROJ_NW, PROJ_NE, PROJ_SE, PROJ_SW)
                                  : MakeImage(8, 8, 32, COVER_NW, COVER_NE, COVER_SE, COVER_SW);
            // Kinds 1 to 4 are the projective ones. Without this check a change in the corners
            // could send both rounds down the same path unnoticed.
            ASSERT_EQ(p.rec.mapKind >= 1 && p.rec.mapKind <= 4, projective);
            Fill32(&p, c.texel);
            Draw(p, c.mode);
            // Counted rather than asserted per pixel, so a broken mode gives one failure instead
            // of up to 10,800.
            int wrong = 0;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 120; ++x) wrong += Pixel(x, y) != c.expected;
            EXPECT_EQ(wrong, 0);
            ExpectGuardsUntouched();
        }
    }
}

TEST_F(BackImageDrawTest, OneBitImageCoversTheViewInItsTwoColours)
{
    Make(120, 90);
    Placed p = MakeImage(16, 16, 1, COVER_NW, COVER_NE, COVER_SE, COVER_SW);
    // A texel is 600 / 16 = 37.5 wide and 400 / 16 = 25 high, so the view shows only about 3 by 4
    // of them. The fixed seed keeps the pattern, and with it the presence of both colours, the
    // same on each run.
    std::mt19937 rng(11);
    for (auto& b : p.bytes) b = static_cast<uint8_t>(rng());
    p.tex.palette[0] = 0x00112233;
    p.tex.palette[1] = 0x00445566;
    Draw(p, IMAGE_MODE_OPAQUE);
    int zero = 0, one = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            zero += Pixel(x, y) == 0x00112233;
            one += Pixel(x, y) == 0x00445566;
        }
    // The sum reaches the full pixel count only if no pixel has a third colour, the frame colour
    // included.
    EXPECT_EQ(zero + one, 120 * 90);
    EXPECT_GT(zero, 0);
    EXPECT_GT(one, 0);
}

TEST_F(BackImageDrawTest, QuadWithinOneRowIsNotDrawn)
{
    Make(120, 90);
    const double nw[2] = {-20, 0.2}, ne[2] = {25, 0.6}, se[2] = {30, 0.1}, sw[2] = {-25, 0.0};
    Placed p = MakeImage(4, 4, 32, nw, ne, se, sw);
    Fill32(&p, 0x123456);
    std::vector<stImageEdge> table(static_cast<size_t>(ImageSpanRecords(90)));
    // Sentinels: upper must still be -7 after the call, which shows that an empty result leaves it
    // unwritten.
    int32_t upper = -7, lower = -7;
    EXPECT_EQ(BuildImageQuadSpans3D(p.rec, proj, &upper, &lower, table.data()), 0);
    EXPECT_EQ(upper, -7);
    Draw(p, IMAGE_MODE_OPAQUE);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(Pixel(x, y), FRAME);
}

TEST_F(BackImageDrawTest, QuadBeyondTheLeftEdgeIsCutAtColumnZero)
{
    Make(120, 90);
    // From 100 m left of the view to its middle; rows 15..75.
    const double nw[2] = {-160, 30}, ne[2] = {0, 28}, se[2] = {2, -30}, sw[2] = {-150, -28};
    Placed p = MakeImage(4, 4, 32, nw, ne, se, sw);
    ASSERT_TRUE(p.rec.mapKind >= 1 && p.rec.mapKind <= 4);
    Fill32(&p, 0x123456);
    Draw(p, IMAGE_MODE_OPAQUE);
    // Column 0 is easting -60 and column 55 is -5, both inside the quad. Column 70 is easting 10,
    // past its right side, and row 5 lies above its top.
    EXPECT_EQ(Pixel(0, 45), 0x123456u);
    EXPECT_EQ(Pixel(55, 45), 0x123456u);
    EXPECT_EQ(Pixel(70, 45), FRAME);
    EXPECT_EQ(Pixel(0, 5), FRAME);
    ExpectGuardsUntouched();
}

TEST_F(BackImageDrawTest, PerspectiveSpansAgreeWithAnImageLibrarysWarp)
{
    // Without these Python modules the test fails; it is not skipped.
    ASSERT_TRUE(PythonModules({"cv2", "numpy"}));
    constexpr int W = 480, H = 320, IW = 4, IH = 4;
    Make(W, H);
    // Vertical sides on whole columns; top and bottom converge: a projective trapezoid.
    const double nw[2] = {-220, 140}, sw[2] = {-220, -150}, ne[2] = {200, 100}, se[2] = {200, -120};
    Placed p = MakeImage(IW, IH, 32, nw, ne, se, sw);
    ASSERT_TRUE(p.rec.mapKind >= 1 && p.rec.mapKind <= 4);
    std::mt19937 rng(2);
    for (size_t i = 0; i < p.bytes.size(); i += 4) {
        const uint32_t c = rng() & 0x00FFFFFF;
        std::memcpy(&p.bytes[i], &c, 4);
    }
    Draw(p, IMAGE_MODE_OPAQUE);

    TestTempDir dir;
    // The screen positions of the corners (rows from the top) and the texel
    // positions they carry in an image stored top row first.
    std::ostringstream params;
    params.precision(17);
    const double* corners[4] = {nw, ne, se, sw};
    // Texel centres lie on whole numbers, so the outer edges of a 4-texel row are at -0.5 and 3.5.
    const double tex[4][2] = {{-0.5, -0.5}, {IW - 0.5, -0.5}, {IW - 0.5, IH - 0.5}, {-0.5, IH - 0.5}};
    params << W << ' ' << H << ' ' << IW << ' ' << IH << ' ' << FRAME << '\n';
    // Same corner order as tex. NW (-220, 140) becomes column 240 - 220 = 20 and row 319 - 300 =
    // 19.
    for (int k = 0; k < 4; ++k)
        params << W / 2.0 + corners[k][0] << ' ' << (H - 1) - (H / 2.0 + corners[k][1]) << ' ' << tex[k][0] << ' '
               << tex[k][1] << '\n';
    std::string image;
    // Row 0 of the drawn image is its southern one, so the rows are written in reverse.
    for (int row = IH - 1; row >= 0; --row)
        image.append(reinterpret_cast<const char*>(&p.bytes[static_cast<size_t>(row) * p.rec.stride]), IW * 4);
    ASSERT_TRUE(WriteFileBytes(dir.File("params.txt"), params.str()));
    ASSERT_TRUE(WriteFileBytes(dir.File("image.raw"), image));
    // The matrix leads from screen to texel, hence the inverse-map flag. A warped mask of ones
    // separates black texels from places outside the image, which get the frame colour.
    ASSERT_TRUE(WriteFileBytes(dir.File("warp.py"), R"(import sys
import numpy as np
import cv2
d = sys.argv[1]
lines = open(d + '/params.txt').read().split('\n')
W, H, IW, IH, frame = map(int, lines[0].split())
pts = np.array([list(map(float, l.split())) for l in lines[1:5]], dtype=np.float32)
src = np.frombuffer(open(d + '/image.raw', 'rb').read(), dtype=np.uint32).reshape(IH, IW)
M = cv2.getPerspectiveTransform(pts[:, :2].copy(), pts[:, 2:].copy())
b = src.view(np.uint8).reshape(IH, IW, 4)
out = cv2.warpPerspective(b, M, (W, H), flags=cv2.INTER_NEAREST | cv2.WARP_INVERSE_MAP,
                          borderMode=cv2.BORDER_CONSTANT, borderValue=(0, 0, 0, 0))
mask = cv2.warpPerspective(np.ones((IH, IW), np.uint8), M, (W, H), flags=cv2.INTER_NEAREST | cv2.WARP_INVERSE_MAP,
                           borderMode=cv2.BORDER_CONSTANT, borderValue=0)
res = out.reshape(H, W * 4).view(np.uint32).reshape(H, W).copy()
res[mask == 0] = frame
open(d + '/warped.raw', 'wb').write(res.astype(np.uint32).tobytes())
)"));
    ASSERT_EQ(std::system((std::string(SYSTEM_PYTHON) + " " + dir.File("warp.py") + " " + dir.Path()).c_str()), 0);
    const std::string warped = ReadFileBytes(dir.File("warped.raw"));
    ASSERT_EQ(warped.size(), static_cast<size_t>(W) * H * 4);
    int drawn = 0, agree = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t theirs;
            std::memcpy(&theirs, &warped[(static_cast<size_t>(y) * W + x) * 4], 4);
            const uint32_t ours = Pixel(x, y);
            // Pixels that both sides left alone would inflate the agreement. One drawn by a single
            // side still counts, as a mismatch.
            if (ours == FRAME && theirs == FRAME) continue;
            ++drawn;
            agree += (ours & 0x00FFFFFF) == (theirs & 0x00FFFFFF);
        }
    // The trapezoid covers 420 x (290 + 220) / 2 = 107,100 pixels, so this fails if a sizeable
    // part is missing. The one percent allowed below leaves room for rounding at texel and quad
    // edges.
    ASSERT_GT(drawn, 100000);
    EXPECT_GE(agree, drawn * 0.99) << agree << " of " << drawn;
}
