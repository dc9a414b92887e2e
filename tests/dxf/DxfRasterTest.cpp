// The background drawing drawn into a square picture: colour entries, thin and
// thick lines, points, clipping, the 1-bit layout.

#include "dxf/DxfRaster.h"

#include <gtest/gtest.h>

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
