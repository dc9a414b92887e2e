// Blits and bitmap memory: raster operations on known pixels, row order of
// bottom-up and top-down DIB sections, 24-bit row padding, stretching and
// mirroring, transparent copies, monochrome conversions both ways, and the
// DIB row copies. Memory contexts only.

#include "GdiTestKit.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

TEST(BitBlt, RasterOperationsCombineSourcePatternAndDestination)
{
    // The channels differ so that each operation shows its own bits. For red, 0xF0 and 0x3C give
    // 0xFC with OR, 0x30 with AND and 0xCC with XOR; the pattern's 0x55 gives 0x50 in MERGECOPY.
    const COLORREF src = RGB(0xF0, 0x0F, 0xCC), dst = RGB(0x3C, 0xFF, 0x0A), pat = RGB(0x55, 0x00, 0xFF);
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expected;
    };
    // Complements are masked to 24 bits because ~ also sets the top byte, which is 0 in a pixel's
    // colour.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, src},
        {"SRCPAINT", SRCPAINT, src | dst},
        {"SRCAND", SRCAND, src & dst},
        {"SRCINVERT", SRCINVERT, src ^ dst},
        {"NOTSRCCOPY", NOTSRCCOPY, ~src & 0xFFFFFF},
        {"DSTINVERT", DSTINVERT, ~dst & 0xFFFFFF},
        {"MERGECOPY", MERGECOPY, src & pat},
        {"PATCOPY", PATCOPY, pat},
        {"PATINVERT", PATINVERT, pat ^ dst},
        {"BLACKNESS", BLACKNESS, kBlack},
        {"WHITENESS", WHITENESS, kWhite},
        {"SRCERASE", SRCERASE, src & ~dst & 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both canvases are made anew for each case, since the destination's old colour takes part
        // in several operations.
        DibCanvas from(2, 2, 32, true, src);
        DibCanvas to(2, 2, 32, true, dst);
        // Declared after the canvas, so it is undone first: the brush leaves the context while
        // that context still exists.
        Selected brush(to.dc, CreateSolidBrush(pat));
        EXPECT_TRUE(BitBlt(to.dc, 0, 0, 2, 2, from.dc, 0, 0, c.rop));
        EXPECT_EQ(to.Pixel(1, 1), c.expected);
    }
}

TEST(DibSection, RowOrderAndPaddingOfTheBits)
{
    struct Case {
        const char* name;
        int bpp;
        bool topDown;
        int stride;           // bytes per row: 3 pixels, padded to 4 bytes
        int redPixelOffset;   // where pixel (1, 0), drawn red, lands in the bits
    };
    // Bottom-up sections store the top row last, so in a picture of two rows pixel (1, 0) lies one
    // stride of 12 further on, plus 3 or 4 bytes for the pixel before it.
    const Case cases[] = {
        {"24-bit bottom-up", 24, false, 12, 12 + 3},
        {"24-bit top-down", 24, true, 12, 3},
        {"32-bit bottom-up", 32, false, 12, 12 + 4},
        {"32-bit top-down", 32, true, 12, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibCanvas canvas(3, 2, c.bpp, c.topDown, kBlack);
        EXPECT_EQ(canvas.stride, c.stride);
        SetPixel(canvas.dc, 1, 0, RGB(255, 0, 0));
        const std::vector<uint8_t> bytes = canvas.Bytes();
        EXPECT_EQ(bytes[c.redPixelOffset], 0x00);       // blue
        EXPECT_EQ(bytes[c.redPixelOffset + 2], 0xFF);   // red
        // Three 24-bit pixels take bytes 0 to 8 of a row, so byte 9 is the first of its three
        // padding bytes.
        if (c.bpp == 24) EXPECT_EQ(bytes[9], 0x00);     // padding stays untouched
        DIBSECTION ds{};
        // The size passed selects the answer: a whole DIBSECTION brings the info header along with
        // the BITMAP part.
        ASSERT_EQ(GetObject(canvas.bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
        EXPECT_EQ(ds.dsBm.bmBits, canvas.bits);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
        EXPECT_EQ(ds.dsBmih.biHeight, c.topDown ? -2 : 2);
    }
}

TEST(BitBlt, CopiesBetweenRowOrdersAndDepthsKeepThePicture)
{
    DibCanvas from(3, 2, 24, false, kWhite);
    SetPixel(from.dc, 0, 0, RGB(10, 20, 30));
    SetPixel(from.dc, 2, 1, RGB(200, 100, 50));
    for (int bpp : {32, 24}) {
        SCOPED_TRACE(bpp);
        DibCanvas to(4, 3, bpp, true, kBlack);
        // Source (0, 0) lands on (1, 1) and (2, 1) on (3, 2). The source is stored bottom-up and
        // the target top-down, so copying rows in stored order would swap the two marks
        // vertically.
        BitBlt(to.dc, 1, 1, 3, 2, from.dc, 0, 0, SRCCOPY);
        EXPECT_EQ(to.Pixel(1, 1), RGB(10, 20, 30));
        EXPECT_EQ(to.Pixel(3, 2), RGB(200, 100, 50));
        EXPECT_EQ(to.Pixel(2, 1), kWhite);
        EXPECT_EQ(to.Pixel(0, 0), kBlack);
    }
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapScrolls)
{
    DibCanvas canvas(5, 1, 32, true, kWhite);
    for (int x = 0; x < 5; ++x) SetPixel(canvas.dc, x, 0, RGB(x * 10, 0, 0));
    // The target lies one pixel right of its source. A plain left-to-right copy would read pixels
    // it had just overwritten and spread the first value along the row; the right result is 0, 0,
    // 10, 20, 30.
    BitBlt(canvas.dc, 1, 0, 4, 1, canvas.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 5; ++x) EXPECT_EQ(canvas.Pixel(x, 0), RGB((x - 1) * 10, 0, 0)) << x;
}

TEST(BitBlt, SourceOutsideItsBitmapLeavesTheTargetAlone)
{
    DibCanvas from(2, 2, 32, true, kBlack);
    DibCanvas to(4, 4, 32, true, kWhite);
    // Target pixel (x, y) reads source (x - 1, y - 1), so just columns and rows 1 and 2 have a
    // source pixel. The border around them keeps its white.
    BitBlt(to.dc, 0, 0, 4, 4, from.dc, -1, -1, SRCCOPY);
    EXPECT_EQ(PictureText(to.Picture()), PictureText({"....", ".##.", ".##.", "...."}));
}

TEST(StretchBlt, NearestPixelsAndMirroring)
{
    DibCanvas from(2, 2, 32, true, kWhite);
    SetPixel(from.dc, 0, 0, kBlack);   // one black pixel, top left
    struct Case {
        const char* name;
        // The fields pair each position with its extent, an order that differs from the call
        // below, which takes both positions first.
        int x, w, y, h;
        std::vector<std::string> expected;
    };
    // A negative extent runs back from its starting point: x 4 with width -4 covers columns 0 to 3
    // and reverses them.
    const Case cases[] = {
        {"doubled", 0, 4, 0, 4, {"##..", "##..", "....", "...."}},
        {"mirrored left-right", 4, -4, 0, 4, {"..##", "..##", "....", "...."}},
        {"mirrored top-bottom", 0, 4, 4, -4, {"....", "....", "##..", "##.."}},
        {"halved", 0, 1, 0, 1, {"#...", "....", "....", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibCanvas to(4, 4, 32, true, kWhite);
        StretchBlt(to.dc, c.x, c.y, c.w, c.h, from.dc, 0, 0, 2, 2, SRCCOPY);
        EXPECT_EQ(PictureText(to.Picture()), PictureText(c.expected));
    }
}

TEST(StretchBlt, ShrinkKeepsBlackOnlyInTheAndMode)
{
    DibCanvas from(4, 1, 32, true, kWhite);
    SetPixel(from.dc, 3, 0, kBlack);
    for (int mode : {BLACKONWHITE, COLORONCOLOR}) {
        SCOPED_TRACE(mode);
        DibCanvas to(2, 1, 32, true, kWhite);
        SetStretchBltMode(to.dc, mode);
        StretchBlt(to.dc, 0, 0, 2, 1, from.dc, 0, 0, 4, 1, SRCCOPY);
        // Target pixel 1 stands for source pixels 2 (white) and 3 (black). BLACKONWHITE combines
        // them with AND, which gives black, while COLORONCOLOR drops one of them and here keeps
        // the white.
        EXPECT_EQ(to.Pixel(1, 0), mode == BLACKONWHITE ? kBlack : kWhite);
    }
}

TEST(TransparentBlt, SkipsTheTransparentColourWhileStretching)
{
    const COLORREF key = RGB(255, 0, 255), ink = RGB(0, 0, 255);
    DibCanvas from(2, 2, 24, false, key);
    SetPixel(from.dc, 1, 0, ink);
    DibCanvas to(4, 4, 32, true, kWhite);
    // Each source pixel grows to 2 x 2, so the ink at (1, 0) covers columns 2 and 3 of rows 0 and
    // 1. Elsewhere the key colour is skipped and the paper stays.
    EXPECT_TRUE(TransparentBlt(to.dc, 0, 0, 4, 4, from.dc, 0, 0, 2, 2, key));
    EXPECT_EQ(PictureText(to.Picture()), PictureText({"..##", "..##", "....", "...."}));
    EXPECT_EQ(to.Pixel(3, 1), ink);
}

TEST(AlphaBlend, ConstantAlphaMixesHalfAndHalf)
{
    DibCanvas from(1, 1, 32, true, RGB(200, 0, 100));
    DibCanvas to(1, 1, 32, true, RGB(0, 100, 100));
    // The last field is 0, so the source's own alpha bytes are ignored and 128 of 255 applies
    // throughout. Red is 200 * 128 / 255, about 100, and green 100 * 127 / 255, about 50; the
    // tolerance of 1 allows for rounding.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    EXPECT_TRUE(AlphaBlend(to.dc, 0, 0, 1, 1, from.dc, 0, 0, 1, 1, half));
    const COLORREF p = to.Pixel(0, 0);
    EXPECT_NEAR(GetRValue(p), 100, 1);
    EXPECT_NEAR(GetGValue(p), 50, 1);
    EXPECT_NEAR(GetBValue(p), 100, 1);
}

// A monochrome device bitmap's 0 bits take the target's text colour and its 1
// bits the target's background colour; a colour source onto a monochrome
// bitmap gives 1 exactly where it equals the source's background colour.
TEST(BitBlt, MonochromeConversionsUseTheContextColours)
{
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP bits = CreateCompatibleBitmap(mono, 4, 1);   // the context holds its 1x1 monochrome bitmap
    BITMAP bm{};
    GetObject(bits, sizeof(bm), &bm);
    ASSERT_EQ(bm.bmBitsPixel, 1);
    HGDIOBJ old = SelectObject(mono, bits);

    // Colour to monochrome.
    DibCanvas colour(4, 1, 32, true, RGB(0, 128, 0));
    SetPixel(colour.dc, 2, 0, RGB(255, 0, 0));
    // The colour that turns into 1 bits is read from the source context, so it is set on colour
    // and not on mono.
    SetBkColor(colour.dc, RGB(0, 128, 0));
    BitBlt(mono, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(mono, 2, 0), kBlack);

    // And back: 1 bits (white) take the background colour, 0 bits the text colour.
    DibCanvas back(4, 1, 24, false, kWhite);
    // In this direction the target context supplies both colours, so they are set on back.
    SetTextColor(back.dc, RGB(0, 0, 200));
    SetBkColor(back.dc, RGB(250, 250, 0));
    BitBlt(back.dc, 0, 0, 4, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(back.Pixel(0, 0), RGB(250, 250, 0));
    EXPECT_EQ(back.Pixel(2, 0), RGB(0, 0, 200));

    // A bitmap still selected in a context cannot be deleted, so the starting one goes back first.
    SelectObject(mono, old);
    DeleteObject(bits);
    DeleteDC(mono);
}

TEST(BitBlt, OneBitDibSectionSourceUsesItsColourTable)
{
    // RGBQUAD lists blue, green, red, so entry 1 is magenta. The table decides the colours here,
    // not the text and background colours as with a device bitmap.
    const std::vector<RGBQUAD> table = {{0, 0, 0, 0}, {255, 0, 255, 0}};
    DibCanvas mask(8, 1, 1, true, kBlack, table);
    // The highest bit is the leftmost pixel: 0x40 is 01000000, which sets pixel 1.
    mask.bits[0] = 0x40;   // pixel 1 set
    DibCanvas to(8, 1, 32, true, kWhite);
    BitBlt(to.dc, 0, 0, 8, 1, mask.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(to.Pixel(0, 0), kBlack);
    EXPECT_EQ(to.Pixel(1, 0), RGB(255, 0, 255));
}

TEST(Drawing, OnIndexedTargetsColoursGoToTheNearestEntry)
{
    // In blue, green, red order these are black, red, green and white.
    const std::vector<RGBQUAD> four = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}};
    DibCanvas indexed(4, 1, 8, true, kWhite, four);
    SetPixel(indexed.dc, 0, 0, RGB(255, 128, 0));   // orange: nearest is red (entry 1)
    SetPixel(indexed.dc, 1, 0, RGB(20, 200, 40));   // green, entry 2
    EXPECT_EQ(indexed.bits[0], 1);
    EXPECT_EQ(indexed.bits[1], 2);
    EXPECT_EQ(indexed.bits[2], 3);                  // the white paper

    const std::vector<RGBQUAD> table = {{0, 0, 0, 0}, {255, 0, 255, 0}};
    DibCanvas mask(16, 2, 1, true, kBlack, table);
    // Much nearer to magenta than to black, so the fill writes 1 bits, and its 8 pixels make up
    // exactly the first byte.
    HBRUSH light = CreateSolidBrush(RGB(250, 240, 250));
    RECT r = {0, 0, 8, 1};
    FillRect(mask.dc, &r, light);
    DeleteObject(light);
    SetPixel(mask.dc, 12, 1, RGB(40, 40, 40));
    EXPECT_EQ(mask.bits[0], 0xFF);
    EXPECT_EQ(mask.bits[1], 0x00);
    // Pixel 12 of row 1 lies in that row's second byte. Dark grey is nearer to black, so its bit
    // is 0.
    EXPECT_EQ(mask.bits[mask.stride + 1], 0x00);
}

TEST(PatBlt, PatternInvertDrawnTwiceRestores)
{
    DibCanvas canvas(6, 4, 24, false, RGB(12, 34, 56));
    Selected brush(canvas.dc, CreateHatchBrush(HS_CROSS, RGB(200, 10, 10)));
    const std::vector<uint8_t> before = canvas.Bytes();
    // XOR with the same pattern undoes itself, provided the hatch is aligned alike in both calls.
    // Comparing the raw bytes covers the row padding as well.
    PatBlt(canvas.dc, 1, 1, 4, 2, PATINVERT);
    EXPECT_NE(canvas.Bytes(), before);
    PatBlt(canvas.dc, 1, 1, 4, 2, PATINVERT);
    EXPECT_EQ(canvas.Bytes(), before);
    // From (5, 4) the sizes -4 and -2 cover columns 1 to 4 and rows 2 and 3, so (0, 2) is just
    // outside.
    PatBlt(canvas.dc, 5, 4, -4, -2, DSTINVERT);   // negative sizes reach back from the point
    EXPECT_EQ(canvas.Pixel(1, 2), RGB(255 - 12, 255 - 34, 255 - 56));
    EXPECT_EQ(canvas.Pixel(0, 2), RGB(12, 34, 56));
}

TEST(DibRows, GetAndSetDIBitsCountScanLinesFromTheBottom)
{
    HBITMAP bm = CreateCompatibleBitmap(nullptr, 3, 2);
    DibCanvas src(3, 2, 32, true, kWhite);
    SetPixel(src.dc, 0, 0, RGB(1, 2, 3));   // top left
    // Bitmap contents from the canvas, through 32-bit top-down rows.
    BITMAPINFO info{};
    // The height of -2 describes top-down rows, the same layout as the canvas, so its bits can be
    // passed on directly.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    ASSERT_EQ(SetDIBits(nullptr, bm, 0, 2, src.bits, &info, DIB_RGB_COLORS), 2);

    // Out again as bottom-up 24-bit rows: the top row comes last, rows padded.
    BITMAPINFO out{};
    out.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Two rows of 9 bytes, each padded to 12. The 0xEE filler differs from the values expected
    // below, so bytes that were not written would show.
    std::vector<uint8_t> rows(24, 0xEE);
    ASSERT_EQ(GetDIBits(nullptr, bm, 0, 2, rows.data(), &out, DIB_RGB_COLORS), 2);
    EXPECT_EQ(out.bmiHeader.biSizeImage, 24u);
    EXPECT_EQ(rows[12], 3);    // blue of the top-left pixel, in the second stored row
    EXPECT_EQ(rows[14], 1);    // red
    EXPECT_EQ(rows[0], 255);   // bottom row is white

    // Asking for the format only.
    BITMAPINFO probe{};
    // With a bit count of 0 and no buffer, GetDIBits fills in the header and copies no pixels.
    probe.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_NE(GetDIBits(nullptr, bm, 0, 2, nullptr, &probe, DIB_RGB_COLORS), 0);
    EXPECT_EQ(probe.bmiHeader.biBitCount, 32);
    EXPECT_EQ(probe.bmiHeader.biWidth, 3);
    DeleteObject(bm);
}

TEST(DibRows, StretchDIBitsReadsBottomUpRowsFromTheBottom)
{
    // Two rows of one pixel, stored bottom row first: red at the bottom.
    const uint8_t rows[8] = {0, 0, 255, 0, 255, 0, 0, 0};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    DibCanvas to(1, 2, 32, true, kWhite);
    // The result is the number of rows read. The first four bytes are blue, green, red and a spare
    // one, so the first stored row is red and has to end up at y 1.
    EXPECT_EQ(StretchDIBits(to.dc, 0, 0, 1, 2, 0, 0, 1, 2, rows, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(to.Pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(to.Pixel(0, 1), RGB(255, 0, 0));
}

}  // namespace
