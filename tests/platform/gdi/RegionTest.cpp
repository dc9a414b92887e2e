// Regions: the pixels of rectangle, rounded-rectangle, elliptic and polygon
// regions, the set operations, framing and filling, and a region as the clip
// of a context. Pure memory; no window.

#include "GdiTestKit.h"

#include <gtest/gtest.h>

namespace {

// A fresh canvas has this colour, so a pixel that differs from it has been drawn on.
const COLORREF kWhite = RGB(255, 255, 255);

// Counts the pixels of a region inside a box.
int Area(HRGN rgn, const RECT& box)
{
    // Asks for each pixel on its own, so the count does not depend on how the region is stored.
    // The box must enclose the region, or pixels outside it go uncounted.
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) n += PtInRegion(rgn, x, y) ? 1 : 0;
    return n;
}

TEST(Region, RoundRectCornersAreOutsideAndEdgesExclusive)
{
    // The corner ellipse is 10 x 10, a radius of 5 around (5, 5). The middle of pixel (0, 0) is
    // about 6.4 away and falls outside; that of (2, 2) is about 3.5 away and falls inside.
    HRGN rgn = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
    struct Case {
        const char* name;
        POINT p;
        bool inside;
    };
    const Case cases[] = {
        {"top left corner", {0, 0}, false},     {"top right corner", {19, 0}, false},
        {"bottom left corner", {0, 19}, false}, {"bottom right corner", {19, 19}, false},
        {"top edge middle", {10, 0}, true},     {"left edge middle", {0, 10}, true},
        {"right column", {19, 10}, true},       {"past the right edge", {20, 10}, false},
        {"past the bottom", {10, 20}, false},   {"inside the corner arc", {2, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PtInRegion(rgn, c.p.x, c.p.y) != FALSE, c.inside);
    }
    RECT box{};
    // The cut corners make it more than one rectangle, yet the box is still the full 20 x 20,
    // since the middle of each side reaches the edge.
    EXPECT_EQ(GetRgnBox(rgn, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
    DeleteObject(rgn);
}

TEST(Region, EllipticRegionMatchesTheFilledEllipseWithoutPen)
{
    // A region leaves out its right and bottom edges just once, so it covers columns 1 to 14 and
    // rows 2 to 10. Drawing without a pen drops one more of each, which is why the two boxes
    // differ by one.
    HRGN rgn = CreateEllipticRgn(1, 2, 15, 11);
    DibCanvas canvas(16, 12);
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(canvas.dc, 1, 2, 16, 12);   // without a pen the figure is one pixel smaller
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(PtInRegion(rgn, x, y) != FALSE, canvas.Pixel(x, y) != kWhite) << x << "," << y;
    DeleteObject(rgn);
}

TEST(Region, CombineModes)
{
    // Reaches past both squares, which end at 15, so Area misses nothing.
    const RECT all = {0, 0, 20, 20};
    struct Case {
        const char* name;
        int mode;
        // The areas follow from the 25 shared pixels: or is 100 + 100 - 25 = 175, xor is 175 - 25
        // = 150 and diff is 100 - 25 = 75.
        int area;
        // The value CombineRgn must return. The overlap and the copy are single rectangles; the
        // other three results need several.
        int type;
    };
    // a = 10 x 10 at (0, 0); b = 10 x 10 at (5, 5); they share 5 x 5.
    const Case cases[] = {
        {"and", RGN_AND, 25, SIMPLEREGION},  {"or", RGN_OR, 175, COMPLEXREGION},
        {"xor", RGN_XOR, 150, COMPLEXREGION}, {"diff", RGN_DIFF, 75, COMPLEXREGION},
        {"copy", RGN_COPY, 100, SIMPLEREGION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target must already be a valid region, because CombineRgn replaces its contents and
        // creates no handle. An empty rectangle is enough.
        HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type);
        EXPECT_EQ(Area(out, all), c.area);
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(out);
    }
    HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(8, 8, 9, 9), out = CreateRectRgn(0, 0, 0, 0);
    // The two squares do not touch. An empty result has its own return value and is not an error.
    EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), NULLREGION);
    // Back to the same set by another way: equal regions compare equal.
    HRGN twice = CreateRectRgn(0, 0, 2, 4), rest = CreateRectRgn(2, 0, 4, 4);
    // The target is also one of the sources, which is allowed. Columns 0 to 1 and 2 to 3 join
    // without a gap, and the result must equal the 4 x 4 square although it was built from two
    // parts.
    CombineRgn(twice, twice, rest, RGN_OR);
    EXPECT_TRUE(EqualRgn(twice, a));
    for (HRGN r : {a, b, out, twice, rest}) DeleteObject(r);
}

TEST(Region, PolygonRegionFillModes)
{
    const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
    HRGN winding = CreatePolygonRgn(star, 5, WINDING);
    // The centre is wound twice, so the even-odd rule leaves it out and the winding rule keeps it.
    EXPECT_FALSE(PtInRegion(alternate, 10, 11));
    EXPECT_TRUE(PtInRegion(winding, 10, 11));
    EXPECT_TRUE(PtInRegion(alternate, 10, 3));
    OffsetRgn(winding, 100, 50);
    // The region moves in place: the centre (10, 11) shifted by (100, 50) is (110, 61).
    EXPECT_TRUE(PtInRegion(winding, 110, 61));
    DeleteObject(alternate);
    DeleteObject(winding);
}

TEST(Region, FillFrameAndClip)
{
    DibCanvas canvas(10, 8);
    HRGN rgn = CreateRectRgn(1, 1, 9, 7);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The 2 is the thickness of the upright sides and the 1 that of the level ones. The frame lies
    // wholly inside the region, leaving columns 3 to 6 and rows 2 to 5 clear.
    FrameRgn(canvas.dc, rgn, black, 2, 1);
    EXPECT_EQ(PictureText(canvas.Picture()), PictureText({
                                                  "..........",
                                                  ".########.",
                                                  ".##....##.",
                                                  ".##....##.",
                                                  ".##....##.",
                                                  ".##....##.",
                                                  ".########.",
                                                  "..........",
                                              }));
    // As the clip region: only its pixels take the fill.
    canvas.Fill(kWhite);
    HRGN clip = CreateEllipticRgn(0, 0, 10, 8);
    SelectClipRgn(canvas.dc, clip);
    DeleteObject(clip);   // the context keeps its own copy
    // The fill covers the whole bitmap, so a pixel that stays white was kept out by the clip
    // alone.
    PatBlt(canvas.dc, 0, 0, 10, 8, BLACKNESS);
    EXPECT_EQ(canvas.Pixel(0, 0), kWhite);
    EXPECT_EQ(canvas.Pixel(5, 4), RGB(0, 0, 0));
    EXPECT_FALSE(PtVisible(canvas.dc, 0, 0));
    // A null region removes the clip, so the corner becomes visible again.
    SelectClipRgn(canvas.dc, nullptr);
    EXPECT_TRUE(PtVisible(canvas.dc, 0, 0));
    DeleteObject(rgn);
}

TEST(Region, SavedStateRestoresTheClip)
{
    DibCanvas canvas(6, 1);
    // Must come before the clip calls, since the restore goes back to the state at this moment.
    const int saved = SaveDC(canvas.dc);
    IntersectClipRect(canvas.dc, 0, 0, 2, 1);
    // The first call leaves columns 0 and 1 and this one takes away column 0, so only column 1 can
    // be painted.
    ExcludeClipRect(canvas.dc, 0, 0, 1, 1);
    PatBlt(canvas.dc, 0, 0, 6, 1, BLACKNESS);
    EXPECT_EQ(PictureText(canvas.Picture()), PictureText({".#...."}));
    // Brings back the context's state but not its pixels; the second fill is what blackens the
    // other five.
    RestoreDC(canvas.dc, saved);
    PatBlt(canvas.dc, 0, 0, 6, 1, BLACKNESS);
    EXPECT_EQ(PictureText(canvas.Picture()), PictureText({"######"}));
}

}  // namespace
