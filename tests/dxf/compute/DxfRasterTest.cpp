// The background drawing drawn into a square picture: colour entries, thin and
// thick lines, points, clipping, the 1-bit layout.

#include "dxf/DxfRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 16 x 16 picture of 16 m around (0, 0): one pixel a metre, ground (X, Y)
// = (0, 0) at pixel column 8, row 8.
struct stPicture {
    stDxfRasterSpec spec;
    std::vector<uint8_t> pixels;
    explicit stPicture(bool oneBit, bool thick = false)
    {
        spec.width = 16;
        spec.oneBit = oneBit;
        spec.stride = oneBit ? 4 : 16;
        spec.size = 16;
        spec.thick = thick;
        pixels.assign(static_cast<size_t>(spec.stride * 16), 0);
    }
    // Rows top (north) first, '#' for a drawn pixel.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int r = 15; r >= 0; --r) {
            std::string s;
            for (int c = 0; c < 16; ++c) {
                const uint8_t* line = pixels.data() + r * spec.stride;
                const bool on = spec.oneBit ? (line[c >> 3] & (0x80 >> (c & 7))) != 0 : line[c] != 0;
                s += on ? '#' : '.';
            }
            rows.push_back(s);
        }
        return rows;
    }
};

stDxfVertex Rec(uint8_t kind, double X, double Y, int32_t colour = 7)
{
    stDxfVertex r{};
    r.kind = kind;
    r.X = X;
    r.Y = Y;
    r.colour = colour;
    return r;
}

} // namespace

TEST(DxfRasterTest, ColourEntries)
{
    const struct {
        int32_t colour;
        int entry;
    } cases[] = {{7, 67}, {256, 60}, {0, 60}, {15, 75}, {16, 60}, {-3, 63}, {INT32_MIN, 60}};
    for (const auto& c : cases) EXPECT_EQ(DxfColourEntry(c.colour), c.entry) << c.colour;
}

TEST(DxfRasterTest, ThinAndThickLinesAndPoints)
{
    // A line along row 8 from column 4 to 11, a point at column 8 row 12, a
    // point on the border (not drawn) and a hidden line (not drawn).
    const std::vector<stDxfVertex> v{{},
                                     Rec(DXF_KIND_FIRST, 0, -4),
                                     Rec(DXF_KIND_CONTINUE, 0, 3),
                                     Rec(DXF_KIND_POINT, 4, 0),
                                     Rec(DXF_KIND_POINT, -8.5, -8.5),
                                     Rec(DXF_KIND_FIRST, -5, -5, -2),
                                     Rec(DXF_KIND_CONTINUE, -5, 5, -2)};
    stPicture thin(false);
    RasterizeDxf(v.data(), 6, thin.spec, thin.pixels.data());
    auto rows = thin.Rows();
    EXPECT_EQ(rows[15 - 13], "........#.......");   // the plus at row 12
    EXPECT_EQ(rows[15 - 12], ".......###......");
    EXPECT_EQ(rows[15 - 11], "........#.......");
    EXPECT_EQ(rows[15 - 8], "....########....");
    EXPECT_EQ(thin.pixels[8 * 16 + 4], 67);
    EXPECT_EQ(rows[15 - 0], "................");   // the border point
    EXPECT_EQ(rows[15 - 3], "................");   // the hidden line

    stPicture thick(true, true);
    RasterizeDxf(v.data(), 2, thick.spec, thick.pixels.data());
    rows = thick.Rows();
    EXPECT_EQ(rows[15 - 9], "....########....");
    EXPECT_EQ(rows[15 - 8], "...##########...");
    EXPECT_EQ(rows[15 - 7], "....########....");
    EXPECT_EQ(rows[15 - 10], "................");
}

// The picture is placed by its outer edges (16 m from -8 to 8 here), so pixel
// column c holds the ground from Y = c - 8 to c - 7, and row r X = r - 8 to
// r - 7: a point a fraction of a metre either side of a pixel's centre lies in
// that pixel, never in its neighbour.
TEST(DxfRasterTest, AGroundPositionLiesInThePixelThatCoversItOnThePlacedPicture)
{
    const struct {
        double X, Y;
        int row, column;
    } cases[] = {{0.3, 0.3, 8, 8}, {0.7, 0.7, 8, 8}, {-0.3, -0.3, 7, 7}, {-0.7, -0.7, 7, 7},
                 {3.6, -5.4, 11, 2}, {-6.2, 5.9, 1, 13}};
    for (const auto& c : cases) {
        // A line that starts and ends at the one place lights the one pixel.
        const std::vector<stDxfVertex> v{{}, Rec(DXF_KIND_FIRST, c.X, c.Y), Rec(DXF_KIND_CONTINUE, c.X, c.Y)};
        stPicture p(false);
        RasterizeDxf(v.data(), 2, p.spec, p.pixels.data());
        std::vector<std::string> expected(16, std::string(16, '.'));
        expected[static_cast<size_t>(15 - c.row)][static_cast<size_t>(c.column)] = '#';
        EXPECT_EQ(p.Rows(), expected) << c.X << ", " << c.Y;
    }
}

TEST(DxfRasterTest, FarLinesAreClipped)
{
    // A line from far off across the picture's diagonal and one wholly outside.
    const std::vector<stDxfVertex> v{{},
                                     Rec(DXF_KIND_FIRST, -1e9, -1e9),
                                     Rec(DXF_KIND_CONTINUE, 1e9, 1e9),
                                     Rec(DXF_KIND_FIRST, 100, 100),
                                     Rec(DXF_KIND_CONTINUE, 200, -100)};
    stPicture p(true);
    RasterizeDxf(v.data(), 4, p.spec, p.pixels.data());
    const auto rows = p.Rows();
    for (int r = 0; r < 16; ++r) {
        std::string expected(16, '.');
        const int row = 15 - r;
        if (row <= 14) expected[static_cast<size_t>(row)] = '#';
        EXPECT_EQ(rows[static_cast<size_t>(r)], expected) << r;
    }
}

// A text of height 3.2 m draws in font units of 0.1 m: "I" (its stroke within
// the 32-unit cell) at 16 px a metre spans at most 3.2 m = 51 pixels; turned a
// quarter it runs north instead of east; a hidden text is not drawn.
TEST(DxfRasterTest, TextsInTheStrokeFont)
{
    stDxfRasterSpec spec;
    spec.width = 256;
    spec.stride = 256;
    spec.size = 16;
    auto extent = [&](double angle, double turn, int32_t colour) {
        stDxfVertex t{};
        t.kind = DXF_KIND_TEXT;
        t.textHeight = 3.2;
        t.textAngle = angle;
        t.colour = colour;
        std::strcpy(t.text, "II");
        const std::vector<stDxfVertex> v{{}, t};
        std::vector<uint8_t> pixels(256 * 256, 0);
        spec.textTurnDeg = turn;
        RasterizeDxf(v.data(), 1, spec, pixels.data());
        int minC = 999, maxC = -1, minR = 999, maxR = -1;
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c)
                if (pixels[static_cast<size_t>(r * 256 + c)])
                    minC = std::min(minC, c), maxC = std::max(maxC, c), minR = std::min(minR, r), maxR = std::max(maxR, r);
        return std::vector<int>{minC, maxC, minR, maxR};
    };
    const auto east = extent(0, 0, 7);
    ASSERT_GE(east[1], 0);
    EXPECT_GE(east[0], 128);            // from the insertion point eastwards
    EXPECT_GT(east[1] - east[0], 16);   // two glyphs, the second 16 units (1.6 m) on
    EXPECT_LE(east[3] - east[2], 52);   // within the 3.2 m height
    EXPECT_GE(east[2], 128);
    const auto north = extent(90, 0, 7);
    EXPECT_EQ(north[3] - north[2], east[1] - east[0]);
    EXPECT_EQ(extent(120, 30, 7), north);   // the georeference's rotation is taken off
    EXPECT_EQ(extent(0, 0, -7)[1], -1);
}
