// The pixel rules of lines and figures on tiny bitmaps: which pixels a line,
// rectangle, ellipse, rounded rectangle and polygon cover (right and bottom
// edges left out, a line's last pixel left out, the top-left fill rule), that
// inverted figures drawn twice restore the picture exactly, and the two
// polygon fill modes. Memory contexts only; no window.

#include "GdiTestKit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// ExpectPicture takes this as its default paper, and the polygon and pie tests also use it to say
// that a pixel was never drawn on.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

using Rows = std::vector<std::string>;

// Compares the whole bitmap and not just the figure, so one stray pixel fails a test as surely as
// a missing one. The paper colour is what prints as '.'; the one-bit mask test passes black, which
// makes '#' stand for the set bits.
void ExpectPicture(const DibCanvas& c, const Rows& expected, COLORREF paper = kWhite)
{
    EXPECT_EQ(PictureText(c.Picture(paper)), PictureText(expected));
}

// A background where every pixel differs from its neighbours, so a pixel
// inverted twice or missed shows.
void Speckle(DibCanvas& c)
{
    // The factors 37 and 59 are odd, so red does not repeat within 256 columns nor green within
    // 256 rows. Pixel (1, 1) becomes RGB(37, 59, 11). On the small canvases used here no two
    // pixels share a colour.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) SetPixel(c.dc, x, y, RGB(x * 37 % 256, y * 59 % 256, (x * y * 11) % 256));
}

// Row by row from the top, so pixel (x, y) sits at index y * width + x. The inversion tests rely
// on that order when they look up a single pixel in a snapshot.
std::vector<COLORREF> Pixels(const DibCanvas& c)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) out.push_back(c.Pixel(x, y));
    return out;
}

// ---- Lines ----------------------------------------------------------------------------

struct LineCase {
    const char* name;
    // The pixel at the end point must stay blank, yet the same point must become the current
    // position.
    POINT from, to;
    Rows expected;
};

TEST(LineTo, LeavesOutItsLastPixel)
{
    // The shallow case shows the rounding: from (0, 0) to (6, 2) the line rises a third of a pixel
    // per column, so columns 0 to 5 have y = 0, 0.33, 0.67, 1, 1.33, 1.67, which round to rows 0,
    // 0, 1, 1, 1, 2.
    const LineCase cases[] = {
        {"right", {1, 1}, {5, 1}, {"......", ".####.", "......", "......"}},
        {"left", {5, 2}, {1, 2}, {"......", "......", "..####", "......"}},
        {"down", {0, 0}, {0, 3}, {"#.....", "#.....", "#.....", "......"}},
        {"diagonal", {1, 0}, {4, 3}, {".#....", "..#...", "...#..", "......"}},
        {"shallow", {0, 0}, {6, 2}, {"##....", "..###.", ".....#", "......"}},
        {"one pixel", {2, 2}, {3, 2}, {"......", "......", "..#...", "......"}},
        {"zero length", {2, 2}, {2, 2}, {"......", "......", "......", "......"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case, so that neither pixels nor the current position carry over.
        // The shallow case ends at x = 6, one column past this bitmap.
        DibCanvas canvas(6, 4);
        MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
        LineTo(canvas.dc, c.to.x, c.to.y);
        ExpectPicture(canvas, c.expected);
        POINT pos{};
        // The position moves to the end point although that pixel was not drawn. A following
        // LineTo therefore starts there and draws it, so joined lines paint each joint once. This
        // must hold for the zero-length line and for an end point off the bitmap too.
        GetCurrentPositionEx(canvas.dc, &pos);
        EXPECT_EQ(pos.x, c.to.x);
        EXPECT_EQ(pos.y, c.to.y);
    }
}

TEST(LineTo, DottedPenGapsTakeBackgroundOnlyWhenOpaque)
{
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode == OPAQUE ? "opaque" : "transparent");
        DibCanvas canvas(14, 1);
        // Width 1 matters, since PS_DOT gives dots only for pens no wider than that.
        Selected pen(canvas.dc, CreatePen(PS_DOT, 1, kBlack));
        // Red differs from both the pen and the white canvas, so a gap that was filled can be told
        // from one that was left alone.
        SetBkColor(canvas.dc, RGB(255, 0, 0));
        SetBkMode(canvas.dc, mode);
        MoveToEx(canvas.dc, 0, 0, nullptr);
        LineTo(canvas.dc, 13, 0);
        // Three marks are needed here: '#' for the pen, 'r' for the background colour and '.' for
        // anything else, which is the untouched white.
        std::string seen;
        for (int x = 0; x < 14; ++x) {
            const COLORREF p = canvas.Pixel(x, 0);
            seen += p == kBlack ? '#' : p == RGB(255, 0, 0) ? 'r' : '.';
        }
        // The pattern is three pixels on and three off. Columns 0 to 12 hold two full periods of
        // six and one more pen pixel; column 13 is the line's end point and stays white in both
        // modes.
        EXPECT_EQ(seen, mode == OPAQUE ? "###rrr###rrr#." : "###...###...#.");
    }
}

TEST(LineTo, WidePenCentresOnTheLineWithRoundEnds)
{
    DibCanvas canvas(12, 9);
    Selected pen(canvas.dc, CreatePen(PS_SOLID, 3, kBlack));
    MoveToEx(canvas.dc, 2, 4, nullptr);
    // The pen reaches one pixel to either side of the line, so y = 4 gives rows 3 to 5. The ends
    // add one pixel each, so x = 2..9 gives columns 1 to 10. Unlike the one-pixel line, the end
    // point is covered. At this width the round ends still look square.
    LineTo(canvas.dc, 9, 4);
    ExpectPicture(canvas, {
                              "............",
                              "............",
                              "............",
                              ".##########.",
                              ".##########.",
                              ".##########.",
                              "............",
                              "............",
                              "............",
                          });
}

// ---- Inverted figures --------------------------------------------------------------------

struct InvertCase {
    const char* name;
    // Both widths must pass the same checks, although wide strokes overlap around a corner where
    // thin ones merely meet.
    int penWidth;
    std::vector<POINT> pts;   // a closed polyline: last point equals the first
};

// R2_NOT flips what is already there, so a pixel hit twice within one call comes back to its old
// colour and leaves a hole in the figure. Corners are where that threatens, because two segments
// meet there, and at the closing point the last segment meets the first.
TEST(InvertedDrawing, DrawnTwiceRestoresAndTouchesEachPixelOnce)
{
    const InvertCase cases[] = {
        {"triangle", 1, {{2, 2}, {17, 5}, {6, 14}, {2, 2}}},
        {"steep and shallow", 1, {{1, 1}, {18, 2}, {17, 17}, {3, 16}, {9, 8}, {1, 1}}},
        {"rubber band", 1, {{3, 3}, {15, 3}, {15, 12}, {3, 12}, {3, 3}}},
        {"wide pen", 3, {{3, 3}, {16, 5}, {10, 15}, {3, 3}}},
    };
    for (const InvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        DibCanvas canvas(20, 20);
        Speckle(canvas);
        // Taken before any drawing; the checks after the first and the second pass both compare
        // with this snapshot.
        const std::vector<COLORREF> before = Pixels(canvas);
        Selected pen(canvas.dc, CreatePen(PS_SOLID, c.penWidth, kBlack));
        // With this mode the pen's colour has no effect on the result; only its width and style
        // decide which pixels flip.
        SetROP2(canvas.dc, R2_NOT);
        Polyline(canvas.dc, c.pts.data(), static_cast<int>(c.pts.size()));
        const std::vector<COLORREF> once = Pixels(canvas);
        // Every pixel either kept or inverted; every vertex inverted (none twice).
        for (size_t i = 0; i < once.size(); ++i)
            EXPECT_TRUE(once[i] == before[i] || once[i] == (~before[i] & 0x00FFFFFF)) << "pixel " << i;
        // A COLORREF keeps its top byte zero, so the inverse must be masked: 0x000B3B25 becomes
        // 0x00F4C4DA. The 20 is the canvas width. This check is needed besides the others, because
        // a vertex flipped twice would look kept after one pass and restored after two.
        for (const POINT& p : c.pts) EXPECT_EQ(canvas.Pixel(p.x, p.y), ~before[p.y * 20 + p.x] & 0x00FFFFFF);
        // The same points and the same pen must hit exactly the same pixels again, or traces of
        // the figure stay behind.
        Polyline(canvas.dc, c.pts.data(), static_cast<int>(c.pts.size()));
        EXPECT_EQ(Pixels(canvas), before);
    }
}

TEST(InvertedDrawing, RectangleOutlineTwiceRestores)
{
    // One thin outline and one of even width, which cannot lie evenly around a row of pixels.
    for (int width : {1, 4}) {
        SCOPED_TRACE(width);
        DibCanvas canvas(16, 12);
        Speckle(canvas);
        const std::vector<COLORREF> before = Pixels(canvas);
        Selected pen(canvas.dc, CreatePen(PS_SOLID, width, kBlack));
        // The drawing mode governs the fill as well as the outline, so with a brush selected the
        // interior would be inverted too.
        SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
        SetROP2(canvas.dc, R2_NOT);
        // Right and bottom are exclusive, so the last column is 12 and the last row is 9.
        Rectangle(canvas.dc, 3, 2, 13, 10);
        // The right and bottom sides share this pixel. If each side flipped it, it would show its
        // old colour here, and the restore check below would not notice.
        EXPECT_EQ(canvas.Pixel(12, 9), ~before[9 * 16 + 12] & 0x00FFFFFF);   // the far corner, once
        Rectangle(canvas.dc, 3, 2, 13, 10);
        EXPECT_EQ(Pixels(canvas), before);
    }
}

// ---- Rectangles, ellipses, rounded rectangles ------------------------------------------------

TEST(Rectangle, RightAndBottomEdgesAreLeftOut)
{
    struct Case {
        const char* name;
        // Pen and brush are stock object numbers, handed to GetStockObject when the case runs.
        int pen;
        int brush;
        // Holds the four arguments in call order and need not be a proper rectangle: the last case
        // has left 4 and right 0.
        RECT r;
        Rows expected;
    };
    // With a pen, {1, 1, 5, 4} covers columns 1 to 4 and rows 1 to 3. Without one it loses a
    // further column and row and covers 1 to 3 and 1 to 2. The reversed {4, 3, 0, 0} must give the
    // same pixels as {0, 0, 4, 3}.
    const Case cases[] = {
        {"outline covers 0..3", BLACK_PEN, NULL_BRUSH, {0, 0, 4, 4}, {"####..", "#..#..", "#..#..", "####..", "......"}},
        {"filled", BLACK_PEN, BLACK_BRUSH, {1, 1, 5, 4}, {"......", ".####.", ".####.", ".####.", "......"}},
        {"null pen is one smaller", NULL_PEN, BLACK_BRUSH, {1, 1, 5, 4}, {"......", ".###..", ".###..", "......", "......"}},
        {"reversed corners", BLACK_PEN, NULL_BRUSH, {4, 3, 0, 0}, {"####..", "#..#..", "####..", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibCanvas canvas(6, 5);
        SelectObject(canvas.dc, GetStockObject(c.pen));
        SelectObject(canvas.dc, GetStockObject(c.brush));
        Rectangle(canvas.dc, c.r.left, c.r.top, c.r.right, c.r.bottom);
        ExpectPicture(canvas, c.expected);
    }
}

// A device coordinate is the logical one minus the window origin plus the viewport origin, here x
// - 1 + 3 and y - 1 + 2.
TEST(Rectangle, OriginsAndClipMoveAndLimitIt)
{
    DibCanvas canvas(8, 6);
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    SetViewportOrgEx(canvas.dc, 3, 2, nullptr);
    SetWindowOrgEx(canvas.dc, 1, 1, nullptr);        // logical (1, 1) lands on device (3, 2)
    // Must follow the two origin calls, because the rectangle is converted to device pixels when
    // the clip is set.
    IntersectClipRect(canvas.dc, 1, 1, 4, 3);        // logical, so device (3, 2)..(6, 4)
    // Lands on device (2, 1)..(12, 11), larger than the clip on each side, so the picture shows
    // the clip's shape and not the rectangle's.
    Rectangle(canvas.dc, 0, 0, 10, 10);
    ExpectPicture(canvas, {"........", "........", "...###..", "...###..", "........", "........"});
    RECT box{};
    // The box comes back in logical units, so left is 1 and not 3, and the device bottom 4 reads
    // as 4 - 2 + 1 = 3.
    EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.bottom, 3);
}

TEST(Ellipse, StaysInsideItsBoxAndTouchesEachSide)
{
    // Besides an ordinary box and one that fills the canvas, these are the thin extremes: two
    // pixels wide, two pixels high, and a single pixel.
    const RECT boxes[] = {{2, 3, 12, 9}, {0, 0, 16, 16}, {5, 1, 7, 15}, {1, 7, 15, 9}, {4, 4, 5, 5}};
    for (const RECT& b : boxes) {
        SCOPED_TRACE(testing::Message() << b.left << "," << b.top << "," << b.right << "," << b.bottom);
        for (bool nullPen : {false, true}) {
            DibCanvas canvas(16, 16);
            SelectObject(canvas.dc, GetStockObject(nullPen ? NULL_PEN : BLACK_PEN));
            SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
            Ellipse(canvas.dc, b.left, b.top, b.right, b.bottom);
            // The right and bottom of the ink box are exclusive like those of the figure, so they
            // compare directly with the box that was passed in.
            const RECT ink = canvas.InkBox();
            // Without a pen the figure is one pixel smaller, like Rectangle.
            const int cut = nullPen ? 1 : 0;
            // The one-pixel box has nothing left once a column and a row are taken off, so there
            // are no edges to compare. A box two pixels wide still leaves one column: {5, 1, 7,
            // 15} must give ink from 5 to 6.
            if (nullPen && (b.right - b.left < 2 || b.bottom - b.top < 2)) continue;
            EXPECT_EQ(ink.left, b.left);
            EXPECT_EQ(ink.top, b.top);
            EXPECT_EQ(ink.right, b.right - cut);
            EXPECT_EQ(ink.bottom, b.bottom - cut);
        }
    }
}

TEST(Ellipse, HugeFigureAroundTheTargetFillsIt)
{
    DibCanvas canvas(10, 10);
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    // The squared radius is 4,000,000,000,000, far beyond 32 bits, so the arithmetic behind the
    // curve must be wide enough. No part of the curve itself comes near the ten visible columns.
    Ellipse(canvas.dc, -2000000, -2000000, 2000000, 2000000);
    RoundRect(canvas.dc, -3000000, -3000000, 3000000, 3000000, 50000, 50000);
    EXPECT_EQ(canvas.InkBox(), (RECT{0, 0, 10, 10}));
    EXPECT_EQ(canvas.Pixel(0, 0), kBlack);
}

TEST(Ellipse, SmallCircleIsRoundAndSymmetric)
{
    DibCanvas canvas(8, 8);
    SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
    // The box is six pixels square, so the figure spans columns and rows 1 to 6. The expected
    // picture stays the same when mirrored either way or with rows and columns swapped.
    Ellipse(canvas.dc, 1, 1, 7, 7);
    ExpectPicture(canvas, {
                              "........",
                              "..####..",
                              ".#....#.",
                              ".#....#.",
                              ".#....#.",
                              ".#....#.",
                              "..####..",
                              "........",
                          });
}

TEST(Ellipse, SmallFigureIsTheSameWhereverItStandsAndHoweverClipped)
{
    // Red outline, black inside: the figure whole at (2, 2) is the reference
    // for the same box moved (partly off the target) and cut by a clip.
    const SIZE sizes[] = {{3, 3}, {6, 4}, {9, 9}, {13, 7}, {64, 5}};
    // Each place tests another cut: over the left edge, wholly right of the clip, across the
    // clip's right side, and far to the left, where only the 64-pixel-wide figure still reaches
    // the canvas.
    const POINT places[] = {{-3, 5}, {10, -2}, {7, 7}, {-50, 3}};
    for (const SIZE& z : sizes) {
        DibCanvas whole(70, 20);
        // One pen serves the reference and all the moved canvases of this size, so it can be
        // deleted only after the last of them is done.
        HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        SelectObject(whole.dc, red);
        SelectObject(whole.dc, GetStockObject(BLACK_BRUSH));
        Ellipse(whole.dc, 2, 2, 2 + z.cx, 2 + z.cy);
        for (const POINT& at : places) {
            SCOPED_TRACE(testing::Message() << z.cx << "x" << z.cy << " at " << at.x << "," << at.y);
            DibCanvas moved(70, 20);
            SelectObject(moved.dc, red);
            SelectObject(moved.dc, GetStockObject(BLACK_BRUSH));
            IntersectClipRect(moved.dc, 0, 4, 9, 20);
            Ellipse(moved.dc, at.x, at.y, at.x + z.cx, at.y + z.cy);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 70; ++x) {
                    // Finds the matching reference pixel, whose figure starts at (2, 2). For a
                    // figure at (-3, 5), canvas pixel (0, 5) maps to (5, 2), the fourth column of
                    // the figure.
                    const int wx = x - at.x + 2, wy = y - at.y + 2;
                    // The first two terms repeat the clip. The others keep the lookup on the
                    // reference bitmap: for the place (10, -2), row 19 maps to row 23, which does
                    // not exist there, and white is expected instead.
                    const bool shown = x < 9 && y >= 4 && wx >= 0 && wx < 70 && wy >= 0 && wy < 20;
                    // An assertion that stops at the first difference, since one shifted figure
                    // could otherwise report hundreds of the 1400 pixels.
                    ASSERT_EQ(moved.Pixel(x, y), shown ? whole.Pixel(wx, wy) : RGB(255, 255, 255)) << x << "," << y;
                }
            }
            // Takes the red pen out of this context before the canvas goes away; a pen that is
            // still selected cannot be deleted.
            SelectObject(moved.dc, GetStockObject(BLACK_PEN));
        }
        SelectObject(whole.dc, GetStockObject(BLACK_PEN));
        DeleteObject(red);
    }
}

TEST(RoundRect, CornersAreCutAndEdgesExclusive)
{
    DibCanvas canvas(12, 9);
    SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
    // The last two arguments are the full width and height of the corner ellipse, so the radius is
    // 2 and just one pixel goes at each corner. The body spans columns 1 to 10 and rows 1 to 7.
    RoundRect(canvas.dc, 1, 1, 11, 8, 4, 4);
    ExpectPicture(canvas, {
                              "............",
                              "..########..",
                              ".#........#.",
                              ".#........#.",
                              ".#........#.",
                              ".#........#.",
                              ".#........#.",
                              "..########..",
                              "............",
                          });
}

// ---- Polygons ------------------------------------------------------------------------------

const POINT kStar[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};   // a pentagram, drawn in one stroke

// The stroke runs round the centre twice in the same direction. ALTERNATE counts two crossings, an
// even number, and leaves it empty; WINDING sums them to a count that is not zero and fills it.
// The points of the star are enclosed once, so both modes fill them.
TEST(Polygon, WindingFillsThePentagramCentreAlternateDoesNot)
{
    for (int mode : {ALTERNATE, WINDING}) {
        SCOPED_TRACE(mode == WINDING ? "winding" : "alternate");
        DibCanvas canvas(21, 21);
        // Without an outline, the black pixels checked below can come only from the fill.
        SelectObject(canvas.dc, GetStockObject(NULL_PEN));
        SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(canvas.dc, mode);
        Polygon(canvas.dc, kStar, 5);
        EXPECT_EQ(canvas.Pixel(10, 11) == kBlack, mode == WINDING);   // centre
        EXPECT_EQ(canvas.Pixel(10, 3), kBlack);                       // top point
        EXPECT_EQ(canvas.Pixel(2, 7), kBlack);                        // left point
        EXPECT_EQ(canvas.Pixel(10, 18), kWhite);                      // between the lower points
    }
}

TEST(Polygon, FillFollowsTheTopLeftRule)
{
    DibCanvas canvas(6, 6);
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    // The same box as the null-pen case of the Rectangle test, but with another result: a polygon
    // fill loses nothing further, so this gives 4 x 3 pixels where Rectangle gave 3 x 2.
    const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    Polygon(canvas.dc, square, 4);
    ExpectPicture(canvas, {"......", ".####.", ".####.", ".####.", "......", "......"});
}

// The lasso mask: a one-bit top-down DIB filled black, a WINDING polygon with
// the context's default black pen and white brush. The interior becomes 1, the
// one-pixel outline stays 0; without a pen the fill alone covers the top and
// left edges but not the right and bottom ones.
TEST(Polygon, LassoMaskOnOneBitBitmap)
{
    // Entry 0 is black and entry 1 is magenta. The default white brush has no exact match and must
    // land on the nearer entry, magenta, and so set the bit to 1.
    const std::vector<RGBQUAD> table = {{0, 0, 0, 0}, {255, 0, 255, 0}};
    // An L shape: columns 2 to 9 in its upper part, only 5 to 9 below row 3. The inner corner at
    // (5, 3) checks the outline where the loop turns inwards.
    const POINT loop[] = {{2, 1}, {9, 1}, {9, 5}, {5, 5}, {5, 3}, {2, 3}};
    struct Case {
        const char* name;
        bool defaultPen;
        Rows expected;
    };
    const Case cases[] = {
        {"default pen and brush", true,
         {"................................", "................................",
          "...######.......................", "......###.......................",
          "......###.......................", "................................"}},
        {"null pen", false,
         {"................................", "..#######.......................",
          "..#######.......................", ".....####.......................",
          ".....####.......................", "................................"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibCanvas mask(32, 6, 1, true, kBlack, table);
        // Sets each bit to 0, so a 1 found later was put there by the polygon's fill.
        PatBlt(mask.dc, 0, 0, 32, 6, BLACKNESS);
        SetPolyFillMode(mask.dc, WINDING);
        // Only the pen changes; the default white brush does the filling in both cases.
        if (!c.defaultPen) SelectObject(mask.dc, GetStockObject(NULL_PEN));
        Polygon(mask.dc, loop, 6);
        ExpectPicture(mask, c.expected, kBlack);
        // The bits themselves: row 2, most significant bit first.
        const uint8_t row2 = mask.bits[2 * mask.stride];
        // 0x1F is 00011111, columns 3 to 7, because the outline keeps column 2 at 0. 0x3F is
        // 00111111 and includes column 2. Column 8 is set in both cases but falls in the next
        // byte.
        EXPECT_EQ(row2, c.defaultPen ? 0x1F : 0x3F);
    }
}

TEST(Pie, FillsTheSectorInsideTheBox)
{
    DibCanvas canvas(12, 12);
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    // The upper right quarter: from the right (3 o'clock) counterclockwise to the top.
    Pie(canvas.dc, 1, 1, 11, 11, 11, 6, 6, 0);
    const RECT ink = canvas.InkBox();
    // The centre of the box is (6, 6). The limits 5 and 7 leave a pixel of room around it for the
    // outline, which runs along both radii.
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.bottom, 7);
    EXPECT_EQ(ink.right, 11);
    EXPECT_EQ(ink.top, 1);
    EXPECT_EQ(canvas.Pixel(8, 3), kBlack);
    // Lies in the opposite quarter, so it would turn black if the sector were swept the wrong way
    // round.
    EXPECT_EQ(canvas.Pixel(3, 8), kWhite);
}

}  // namespace
