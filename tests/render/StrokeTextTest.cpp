// Stroke-font text in the render target and on a device context: the style
// from icon units, the placement rules of the drawers, and a reference
// picture of ASCII, kana and kanji compared with a tolerance.

#include "PngImage.h"
#include "tests/support/TestSupport.h"

#include "platform/gdi/Gdi.h"
#include "render/RenderTarget.h"
#include "render/StrokeFont.h"
#include "render/ViewProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The drawing tests share one path: a MainTarget creates the global g_RenderTarget, the stroke
// drawers write into it, and Image() copies the pixels out for judging. A copy must be taken
// before Clear() or the next drawing, since the target itself holds one picture at a time.
// Pictures are compared with each other, with computed extents or with a stored reference; the
// style test needs no target.
constexpr uint32_t INK = 0x00FFFFFFu;

// g_RenderTarget at w x h, with g_ViewProj's screen fields, released afterwards.
struct MainTarget {
    // Member initialisers run before the constructor body, so this holds the projection as it was
    // before CreateRenderTarget receives g_ViewProj.
    stViewProj saved = g_ViewProj;
    MainTarget(int w, int h) { EXPECT_EQ(CreateRenderTarget(w, h, &g_RenderTarget, &g_ViewProj), TARGET_OK); }
    ~MainTarget()
    {
        ReleaseRenderTarget(&g_RenderTarget);
        g_RenderTarget = stRenderTarget{};
        g_ViewProj = saved;
    }
    TestImage Image() const
    {
        return CopyImage(g_RenderTarget.pixels, g_RenderTarget.width, g_RenderTarget.height, g_RenderTarget.stride);
    }
    void Clear() const
    {
        // The stride counts pixels, hence the factor 4 for bytes. Zero is black, so INK stands out
        // afterwards.
        std::memset(g_RenderTarget.pixels, 0, static_cast<size_t>(g_RenderTarget.stride) * 4 * g_RenderTarget.height);
    }
};

stStrokeTextStyle Style(int h, int w, int p)
{
    stStrokeTextStyle s;
    InitStrokeTextStyle(&s, h, w, p);
    return s;
}

}  // namespace

TEST(InitStrokeTextStyle, SizesFromIconUnits)
{
    // The icon is 32 pixels wide, so a unit is a pixel.
    struct Case {
        const char* name;
        int h, w, p;
        float along, across;
        int pitch, gap;
    };
    // The rows fit width / 16 and height / 32 after limits, and a gap of pitch minus limited
    // width, not below zero: 7 - 6 = 1, 100 - 80 = 20, and 1 - 4 gives 0.
    const Case cases[] = {
        {"grid labels", 12, 6, 7, 6 / 16.0f, 12 / 32.0f, 7, 1},
        {"tiny width: 4 pixels", 2, 1, 0, 0.25f, 5 / 32.0f, 1, 0},
        {"large: capped", 500, 500, 500, 80 / 16.0f, 100 / 32.0f, 100, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const stStrokeTextStyle s = Style(c.h, c.w, c.p);
        // Exact comparison works because sixteenths and thirty-seconds of small integers have no
        // rounding error in a float.
        EXPECT_EQ(s.alongScale, c.along);
        EXPECT_EQ(s.acrossScale, c.across);
        EXPECT_EQ(s.pitch, c.pitch);
        EXPECT_EQ(s.gap, c.gap);
        EXPECT_EQ(s.alignX, -0.5f);
        EXPECT_EQ(s.alignY, 0.3f);
        EXPECT_EQ(s.rot[0], 1.0f);
        EXPECT_EQ(s.rot[1], 0.0f);
    }
}

TEST(StrokeTextDrawers, PlacementRules)
{
    MainTarget target(128, 64);
    {
        SCOPED_TRACE("single-byte label stops at the first byte 128 or above");
        DrawStrokeLabelAscii("AB", -40, 0, 16, 12, INK);
        const TestImage ab = target.Image();
        target.Clear();
        // The literal is split because a hex escape takes every hex digit that follows, and C
        // would become part of it.
        DrawStrokeLabelAscii("AB\x81" "C", -40, 0, 16, 12, INK);
        EXPECT_EQ(CountDifferentPixels(target.Image(), ab, 0), 0);
        // Two empty pictures would also be equal, so the label must have left real ink.
        EXPECT_GT(std::count(ab.pixels.begin(), ab.pixels.end(), INK), 20);
    }
    {
        SCOPED_TRACE("a character without glyph advances like the one before it");
        target.Clear();
        DrawStrokeLabel("A B", 10, 20, 16, 12, INK, 0, 40);
        const TestImage spaced = target.Image();
        target.Clear();
        DrawStrokeLabel("A\x80" "B", 10, 20, 16, 12, INK, 0, 40);
        EXPECT_EQ(CountDifferentPixels(target.Image(), spaced, 0), 0);
    }
    {
        SCOPED_TRACE("styled text is centred on its point");
        target.Clear();
        const stStrokeTextStyle style = Style(16, 10, 12);
        DrawStrokeTextAscii(&style, INK, "HHHH", 64.0f, 40.0f);
        const TestImage img = target.Image();
        // Without ink these stay 128 and -1. Their middle, 63.5, would pass the centre check, but
        // the width of -129 fails the one after it.
        int left = 128, right = -1;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                if (img.At(x, y) == INK) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_NEAR((left + right) / 2.0, 64.0, 4.0);
        // Four characters at pitch 12 take 48 pixels, less the gap of 12 - 10 = 2 after the last
        // one.
        EXPECT_NEAR(right - left, 4 * 12 - 2, 6.0);
    }
}

TEST(StrokeTextDrawers, ReferencePicture)
{
    MainTarget target(480, 240);
    const stStrokeTextStyle ascii = Style(20, 12, 14);
    DrawStrokeTextAscii(&ascii, 0x00FFFFFFu, "Terrava 0123456789 +-=/() xyz", 240.0f, 26.0f);
    stStrokeTextStyle kana = Style(32, 16, 17);
    DrawStrokeTextStyled(&kana, 0x0080FF80u, "あいうえお アイウエオ ｶﾅ", 240.0f, 70.0f);
    DrawStrokeTextStyled(&kana, 0x00FFC040u, "日本語の地形測量と断面", 240.0f, 114.0f);
    // Changes the shared style in place, so the two kana lines above must be drawn first to stay
    // level.
    SetStrokeTextDirection(&kana, 4.0, -1.0);
    DrawStrokeTextStyled(&kana, 0x0060A0FFu, "標高 12.5m", 130.0f, 176.0f);
    DrawStrokeLabelAscii("X=-123.45", -230, -100, 16, 12, 0x00FF6060u);
    DrawStrokeLabel("点名Ａ１", 270, 40, 24, 18, 0x00FFFFFFu, 0, 230);

    // Rotated text on the target's device context with a pen.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
    HGDIOBJ old = SelectObject(g_RenderTarget.hdc, pen);
    DrawStrokeTextRotated(g_RenderTarget.hdc, "測点No.3", 455.0, 160.0, 0.0, 1.0, 26.0, 1.0, 0.5, 0.5);
    // GDI needs the pen out of the device context before DeleteObject, so the former one goes back
    // first.
    SelectObject(g_RenderTarget.hdc, old);
    DeleteObject(pen);

    const TestImage actual = target.Image();
    // Written before the reference is read, so the picture exists even when the assertion below
    // ends the test.
    WritePng(RenderOutputPath("stroke_text.png"), actual);
    TestImage reference;
    ASSERT_TRUE(ReadPng(TestDataPath("render", "stroke_text.png"), &reference))
        << "no reference picture; the one drawn is " << RenderOutputPath("stroke_text.png");
    TestImage diff;
    const int different = CountDifferentPixels(actual, reference, 16, &diff);
    // One differing pixel is enough for the diff picture, although the test accepts up to 8.
    if (different > 0) WritePng(RenderOutputPath("stroke_text_diff.png"), diff);
    EXPECT_LE(different, 8) << "see " << RenderOutputPath("stroke_text.png") << " and stroke_text_diff.png";
}
