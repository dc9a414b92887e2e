// Span routines on span records written by the test: the row walk and its
// stop rule, the depth test, flat, shaded and Gouraud colours, texel fetches of
// 32-, 8- and 1-bit textures, perspective-correct coordinates, and blending
// once per frame, for each member of the family.

#include "RasterScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

// The bytes are even, so halving them in a blend loses nothing: 0x204060 becomes 0x102030.
constexpr uint32_t OLD = 0x00204060u;

struct End {
    int x;
    float rhw = 0.5f;
    uint32_t color = 0;
    float u = 0.0f, v = 0.0f;
    // In units of 1/512 above the low 16 bits: 256 stands for q = 0.5 and so matches the default
    // rhw of 0.5.
    int32_t pers = 256 << 16;
};

// A 64 x 8 target with span records written directly.
struct Spans : RasterScene {
    Spans() : RasterScene(64, 8) { ctx.color = 0x00A0B0C0u; }
    // Each row owns two neighbouring records, the right end first and the left end second; row 3
    // uses records 6 and 7. Writing them directly lets a span routine run without any triangle
    // set-up.
    void Row(int r, const End& left, const End& right)
    {
        stSpanEnd* e = target.edgeRecords + 2 * r;
        e[0] = {right.rhw, right.x, right.u, right.v, right.pers, right.color, {0, 0}};
        e[1] = {left.rhw, left.x, left.u, left.v, left.pers, left.color, {0, 0}};
    }
    void Fill(uint32_t c)
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 64; ++x) Pixel(x, y) = c;
    }
    int Drawn(int row, uint32_t background) { return 64 - CountRow(row, background); }
    int CountRow(int row, uint32_t c)
    {
        int n = 0;
        for (int x = 0; x < 64; ++x) n += Pixel(x, row) == c;
        return n;
    }
    // The stride is in bytes: 32 for 8 columns of 32-bit texels, 1 for 8 columns of 1-bit texels.
    // Only the pointers are stored, so the texel and palette arrays must outlive the drawing.
    void Texture(const void* data, uint32_t w, uint32_t h, int stride, int bits, const uint32_t* palette = nullptr)
    {
        ctx.texData = data;
        ctx.texWidth = w;
        ctx.texHeight = h;
        ctx.texStride = stride;
        ctx.texBits = bits;
        ctx.texPalette = palette;
    }
};

}  // namespace

TEST(SpanRoutines, RowWalkAndDepthTest)
{
    {
        SCOPED_TRACE("a reversed row ends the call");
        Spans s;
        s.Row(0, {5}, {9});
        s.Row(1, {9}, {5});
        // Row 2 is well formed, so its count of 0 shows that row 1 ended the whole call and was
        // not merely skipped. Row 0 covers x 5 to 9, five pixels.
        s.Row(2, {5}, {9});
        DrawSpanFlat(&s.ctx, 0, 2);
        EXPECT_EQ(s.CountRow(0, s.ctx.color), 5);
        EXPECT_EQ(s.CountRow(1, s.ctx.color), 0);
        EXPECT_EQ(s.CountRow(2, s.ctx.color), 0);
    }
    {
        SCOPED_TRACE("a negative left x ends the call");
        Spans s;
        s.Row(0, {-1}, {9});
        // This row could be drawn on its own; it stays blank because row 0 ended the call.
        s.Row(1, {5}, {9});
        DrawSpanFlat(&s.ctx, 0, 1);
        EXPECT_EQ(s.CountRow(1, s.ctx.color), 0);
    }
    {
        SCOPED_TRACE("one pixel takes the left end's values; rows count from the bottom");
        Spans s;
        s.ctx.spanA = DrawSpanGouraud;
        s.Row(3, {7, 0.25f, 0x00112233u}, {7, 0.75f, 0x00FFFFFFu});
        DrawSpanGouraud(&s.ctx, 3, 3);
        EXPECT_EQ(s.Pixel(7, 3), 0x00112233u);
        // Raster row 3 of 8 is memory row 4. With both ends at x = 7 there is no width to
        // interpolate over, so neither 0.75 nor a mean of the two depths may appear.
        EXPECT_EQ(s.target.depth[(7 - 3) * s.target.stride + 7], 0.25f);
    }
    {
        SCOPED_TRACE("equal depth: the later span wins; farther: hidden");
        Spans s;
        s.Row(0, {0, 0.5f}, {63, 0.5f});
        DrawSpanFlat(&s.ctx, 0, 0);
        s.ctx.color = 0x00010203u;
        DrawSpanFlat(&s.ctx, 0, 0);
        EXPECT_EQ(s.CountRow(0, 0x00010203u), 64);
        s.Row(0, {0, 0.25f}, {63, 0.75f});  // nearer from the middle on
        s.ctx.color = 0x00090909u;
        DrawSpanFlat(&s.ctx, 0, 0);
        // The new 1/z passes 0.5 between x 31 and 32: at 30 it is 0.25 + 0.5 * 30 / 63 = 0.488 and
        // stays hidden, at 33 it is 0.512 and is drawn.
        EXPECT_EQ(s.Pixel(30, 0), 0x00010203u);
        EXPECT_EQ(s.Pixel(33, 0), 0x00090909u);
    }
}

TEST(SpanRoutines, Colours)
{
    {
        SCOPED_TRACE("Gouraud over 5 pixels: 0, 63, 127, 191, 255");
        Spans s;
        s.Row(0, {10, 0.5f, 0x00000000u}, {14, 0.5f, 0x00FFFFFFu});
        s.ctx.shadeIndex = RASTER_UNSHADED;
        DrawSpanGouraud(&s.ctx, 0, 0);
        // Each step is a quarter of 255, cut to a whole number: 63.75, 127.5 and 191.25 become 63,
        // 127 and 191.
        const int expected[5] = {0, 63, 127, 191, 255};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Pixel(10 + i, 0), static_cast<uint32_t>(expected[i] * 0x010101)) << i;
    }
    {
        SCOPED_TRACE("Gouraud over 7 pixels: weights step by 2731 and end beyond 1, bytes saturate");
        Spans s;
        const uint32_t left = 0x8000FF00u, right = 0x00FF00FFu;
        s.Row(0, {3, 0.5f, left}, {9, 0.5f, right});
        DrawSpanGouraud(&s.ctx, 0, 0);
        for (int i = 0; i <= 6; ++i) {
            // One step is 16384 / 6 = 2730.67, rounded up to 2731, so at the last pixel wr is
            // 16386 and wl is -2.
            const int wl = 16384 - 2731 * i, wr = 2731 * i;
            uint32_t expected = 0;
            for (int sh = 0; sh < 32; sh += 8) {
                // The sum must be signed: at the last pixel the top byte gives 128 * -2 >> 14 =
                // -1, which the clamp turns into 0. Unclamped, its bits would spill into the other
                // bytes.
                const int v = (static_cast<int>((left >> sh) & 0xFF) * wl + static_cast<int>((right >> sh) & 0xFF) * wr) >> 14;
                expected |= static_cast<uint32_t>(std::min(std::max(v, 0), 255)) << sh;
            }
            EXPECT_EQ(s.Pixel(3 + i, 0), expected) << i;
        }
        EXPECT_EQ(s.Pixel(9, 0), right);
    }
    {
        SCOPED_TRACE("Gouraud shades both end colours first");
        Spans s;
        s.Row(0, {10, 0.5f, 0x00FFFFFFu}, {10, 0.5f, 0x00FFFFFFu});
        s.ctx.shadeIndex = 0;  // level 0: 16/79
        DrawSpanGouraud(&s.ctx, 0, 0);
        EXPECT_EQ(s.Pixel(10, 0), 0x00333333u);  // 255 * 13273 >> 16 = 51
    }
    struct Flat {
        const char* name;
        SpanRoutine span;
        int shadeIndex;
        uint32_t expected;
    };
    // At level 0 the colour bytes 0xFF, 0x80 and 0x40 become 51, 25 and 12, that is 0x33, 0x19 and
    // 0x0C, while the top byte 0x80 passes unshaded.
    const Flat flats[] = {
        {"flat ignores the shade level", DrawSpanFlat, 0, 0x80FF8040u},
        {"shaded flat at level 63 is unchanged", DrawSpanFlatShaded, RASTER_UNSHADED, 0x80FF8040u},
        {"shaded flat at level 0: c * 13273 >> 16", DrawSpanFlatShaded, 0, 0x8033190Cu},
    };
    for (const Flat& f : flats) {
        SCOPED_TRACE(f.name);
        Spans s;
        s.ctx.color = 0x80FF8040u;
        s.ctx.shadeIndex = f.shadeIndex;
        s.Row(0, {0}, {63});
        f.span(&s.ctx, 0, 0);
        EXPECT_EQ(s.CountRow(0, f.expected), 64);
    }
}

TEST(SpanRoutines, TexelFetch)
{
    std::vector<uint32_t> tex32(8 * 4);
    // Each texel holds its own index, so a wrong pixel shows which texel was read instead.
    for (int i = 0; i < 32; ++i) tex32[i] = 0x00100000u + i;
    const uint8_t tex8[2 * 4] = {3, 1, 4, 1, 5, 9, 2, 6};  // 4 columns, 2 rows
    const uint8_t tex1[2] = {0x80, 0x01};                   // 8 columns, 2 rows
    const uint32_t palette[10] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
    {
        SCOPED_TRACE("32-bit texels along u, outside the texture only the depth");
        Spans s;
        s.Fill(OLD);
        s.Texture(tex32.data(), 8, 4, 32, 32);
        // u from -1 to 8 over 10 pixels on texel row 2.
        s.Row(0, {20, 0.5f, 0, -1.0f, 2.0f}, {29, 0.5f, 0, 8.0f, 2.0f});
        DrawSpanTexAffine(&s.ctx, 0, 0);
        // Columns -1 and 8 lie just outside the 8 columns. They neither wrap nor clamp to the
        // border texel: the background stays.
        EXPECT_EQ(s.Pixel(20, 0), OLD);
        EXPECT_EQ(s.Pixel(29, 0), OLD);
        // Texel row 2 starts at index 16, so pixel 21 must read texel 16 and pixel 28 texel 23.
        for (int c = 0; c < 8; ++c) EXPECT_EQ(s.Pixel(21 + c, 0), tex32[2 * 8 + c]) << c;
        for (int x = 20; x <= 29; ++x) EXPECT_EQ(s.target.depth[7 * s.target.stride + x], 0.5f);
    }
    {
        SCOPED_TRACE("8-bit palette indices");
        Spans s;
        s.Texture(tex8, 4, 2, 4, 8, palette);
        // Reading texel row 1 makes the stride matter: the indices are 5, 9, 2 and 6, not those of
        // the first four bytes.
        s.Row(0, {0, 0.5f, 0, 0.0f, 1.0f}, {3, 0.5f, 0, 3.0f, 1.0f});
        DrawSpanTexAffine(&s.ctx, 0, 0);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(s.Pixel(c, 0), palette[tex8[4 + c]]) << c;
    }
    {
        SCOPED_TRACE("1-bit: byte 0x80 sets column 0 only");
        Spans s;
        s.Texture(tex1, 8, 2, 1, 1, palette);
        s.Row(0, {0, 0.5f, 0, 0.0f, 0.0f}, {7, 0.5f, 0, 7.0f, 0.0f});
        s.Row(1, {0, 0.5f, 0, 0.0f, 1.0f}, {7, 0.5f, 0, 7.0f, 1.0f});
        DrawSpanTexAffine(&s.ctx, 0, 1);
        EXPECT_EQ(s.Pixel(0, 0), palette[1]);
        for (int c = 1; c < 8; ++c) EXPECT_EQ(s.Pixel(c, 0), palette[0]) << c;
        // The highest bit is the leftmost column, so 0x01 sets column 7 alone.
        EXPECT_EQ(s.Pixel(7, 1), palette[1]);
        EXPECT_EQ(s.Pixel(6, 1), palette[0]);
    }
    {
        SCOPED_TRACE("texels shaded below level 63 only");
        for (int shade : {RASTER_UNSHADED, 0}) {
            Spans s;
            s.Texture(tex32.data(), 8, 4, 32, 32);
            s.ctx.shadeIndex = shade;
            s.Row(0, {0, 0.5f, 0, 7.0f, 3.0f}, {0, 0.5f, 0, 7.0f, 3.0f});
            DrawSpanTexAffine(&s.ctx, 0, 0);
            // At level 0, byte 0x10 becomes 16 * 13273 >> 16 = 3 and byte 0x1F becomes 31 * 13273
            // >> 16 = 6.
            EXPECT_EQ(s.Pixel(0, 0), shade == RASTER_UNSHADED ? tex32[31] : 0x00030006u);  // 0x10001F at level 0
        }
    }
}

TEST(SpanRoutines, PerspectiveCoordinates)
{
    // 256 texels along u, each holding its column; the left end four times as far as the right.
    std::vector<uint32_t> tex(256);
    // The colour is the column number, so a pixel read back is directly the u that was fetched.
    for (uint32_t c = 0; c < 256; ++c) tex[c] = c;
    Spans s;
    s.Texture(tex.data(), 256, 1, 256 * 4, 32);
    const int iL = 128, iR = 512;  // q = 1/4 and 1
    s.Row(0, {0, 0.25f, 0, 0.0f, 0.0f, iL << 16}, {63, 1.0f, 0, 252.0f, 0.0f, iR << 16});
    DrawSpanTexPersp(&s.ctx, 0, 0);
    const double qL = iL / 512.0, qR = iR / 512.0;
    for (int x = 0; x < 64; ++x) {
        const double t = x / 63.0;
        // Both u * q and q are linear along the row, u itself is not. Half way, u = 126 / 0.625 =
        // 201.6, where an affine span would give 126, so the tolerance of 1.5 tells the two apart
        // clearly.
        const double u = (0.0 * qL * (1 - t) + 252.0 * qR * t) / (qL * (1 - t) + qR * t);
        EXPECT_NEAR(static_cast<double>(s.Pixel(x, 0)), u, 1.5) << x;
    }
}

TEST(SpanRoutines, BlendOncePerFrame)
{
    const uint32_t tex[1] = {0x00FFFFFFu};
    struct Case {
        const char* name;
        SpanRoutine span;
        bool textured;
        uint32_t blended;  // half of OLD (0x102030) plus half of the colour, bit 31 set
    };
    // Flat: half of the scene's 0xA0B0C0 is 0x505860, plus 0x102030 gives 0x607890. Gouraud takes
    // 0xC0C0C0 from the span ends, half 0x606060. A white texel halves to 0x7F7F7F because the
    // lowest bit is dropped.
    const Case cases[] = {
        {"flat", DrawSpanFlatBlend, false, 0x80607890u},
        {"shaded flat at level 63", DrawSpanFlatShadedBlend, false, 0x80607890u},
        {"Gouraud", DrawSpanGouraudBlend, false, 0x80708090u},
        {"affine texture", DrawSpanTexAffineBlend, true, 0x808F9FAFu},
        {"perspective texture", DrawSpanTexPerspBlend, true, 0x808F9FAFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spans s;
        s.Fill(OLD);
        s.ctx.shadeIndex = RASTER_UNSHADED;
        if (c.textured) s.Texture(tex, 1, 1, 4, 32);
        s.Row(0, {10, 0.5f, 0x00C0C0C0u}, {12, 0.5f, 0x00C0C0C0u});
        c.span(&s.ctx, 0, 0);
        EXPECT_EQ(s.Pixel(11, 0), c.blended);
        // Drawn again nearer in the same frame: the colour stays, the depth moves.
        s.Row(0, {10, 0.75f, 0x00C0C0C0u}, {12, 0.75f, 0x00C0C0C0u});
        c.span(&s.ctx, 0, 0);
        // Blended twice, the flat case would read 0x8094A8 in its colour bytes: half of 0x607890
        // plus 0x505860.
        EXPECT_EQ(s.Pixel(11, 0), c.blended);
        EXPECT_EQ(s.target.depth[7 * s.target.stride + 11], 0.75f);
        // The pixel just left of the span must keep the background.
        EXPECT_EQ(s.Pixel(9, 0), OLD);
    }
}
