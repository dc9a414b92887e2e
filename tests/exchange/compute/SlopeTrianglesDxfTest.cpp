// The TIN's triangles of a slope range as a DXF: the slope of one triangle by
// its corners (level, upright, facing down), the triangles a real TIN gives for
// each range read back from the file and by ezdxf and ogrinfo. The writer is
// called directly.

#include "tests/exchange/SlopeTrianglesFixture.h"

#include "tests/exchange/DxfCheck.h"
#include "tests/support/ReportRecorder.h"

#include <cmath>

namespace {

stRndPoint Corner(double X, double Y, double Z)
{
    stRndPoint p{};
    p.X = X, p.Y = Y, p.Z = Z;
    return p;
}

class SlopeTrianglesDxfTest : public SlopeTrianglesArraysTest {
protected:
    ReportRecorder reports;
};

} // namespace

TEST(TriangleSlope, ByTheCornersAsTheTinKeepsThem)
{
    // P1 -> P2 runs north; the right apex P3 of a TIN line lies west of it.
    struct Case {
        const char* name;
        stRndPoint p1, p2, p3;
        bool facesUp;
        double degrees;
    } cases[] = {
        {"level", Corner(0, 0, 5), Corner(10, 0, 5), Corner(0, -10, 5), true, 0.0},
        {"rising 45 degrees to the west", Corner(0, 0, 0), Corner(10, 0, 0), Corner(0, -10, 10), true, 45.0},
        {"falling 30 degrees to the north", Corner(0, 0, 0), Corner(10, 0, -10 * std::tan(M_PI / 6)),
         Corner(0, -10, 0), true, 30.0},
        {"upright", Corner(0, 0, 0), Corner(10, 0, 0), Corner(0, 0, 10), true, 90.0},
        // Scanned ground holds triangles of a centimetre: their slope is that of
        // any triangle of the same shape, however small.
        {"a centimetre, rising 30 degrees to the west", Corner(0, 0, 0), Corner(0.01, 0, 0),
         Corner(0, -0.01, 0.01 * std::tan(M_PI / 6)), true, 30.0},
        {"a millimetre, rising 60 degrees to the west", Corner(0, 0, 0), Corner(0.001, 0, 0),
         Corner(0, -0.001, 0.001 * std::tan(M_PI / 3)), true, 60.0},
        {"a corner on another", Corner(0, 0, 0), Corner(0, 0, 0), Corner(0, -10, 3), true, 0.0},
        {"apex east: faces down", Corner(0, 0, 0), Corner(10, 0, 0), Corner(0, 10, 10), false, 0.0},
        {"level, apex east: faces down", Corner(0, 0, 5), Corner(10, 0, 5), Corner(0, 10, 5), false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double degrees = -1.0;
        EXPECT_EQ(TriangleSlopeDegrees(c.p1, c.p2, c.p3, &degrees), c.facesUp);
        if (c.facesUp) EXPECT_NEAR(degrees, c.degrees, 1e-6);
    }
}

TEST_F(SlopeTrianglesDxfTest, EachRangeWritesItsTrianglesOnly)
{
    struct Case {
        const char* name;
        double min, max;
        int level, steep;   // faces written of each half
    } cases[] = {
        {"every slope", 0, 90, 2, 2},
        {"level only", 0, 0, 2, 0},
        {"around 45", 44.9, 45.1, 0, 2},
        {"above 45", 45.1, 90, 0, 0},
        {"minimum above maximum", 50, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), c.min, c.max, 7, 3), SLOPE_DXF_WRITTEN);
        const std::vector<Face> faces = Faces(ReadFileBytes(path));
        int level = 0, steep = 0;
        for (const Face& f : faces) {
            EXPECT_EQ(f.c[3], f.c[0]) << "the fourth corner repeats the first";
            EXPECT_EQ(f.layer, "7");
            EXPECT_EQ(f.colour, 3);
            // Written in the TIN's order: start, end, right apex (the normal up).
            const auto& p = f.c;
            const double nz = (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]) - (p[2][1] - p[0][1]) * (p[1][0] - p[0][0]);
            EXPECT_GT(nz, 0.0);
            bool low = true, high = true;
            for (int k = 0; k < 3; ++k) {
                low = low && p[static_cast<size_t>(k)][1] <= 10.0;
                high = high && p[static_cast<size_t>(k)][1] >= 10.0;
            }
            level += low, steep += high;
        }
        EXPECT_EQ(faces.size(), static_cast<size_t>(c.level + c.steep));
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(steep, c.steep);
    }
}

// Ranges that meet, as the map's slope classes do, share no triangle: one
// exactly on the boundary goes into the range it begins (the map's class),
// whatever the slope of the boundary. A range of one slope keeps that slope's
// triangles, and a range up to 90 degrees the upright ones.
TEST_F(SlopeTrianglesDxfTest, ATriangleOnABoundaryGoesIntoTheRangeItBegins)
{
    // The slope the writer finds for the rising half (its corners on whole metres
    // give both its triangles the same one), as the boundary.
    double steep = 0.0;
    ASSERT_TRUE(TriangleSlopeDegrees(g_RndPoints[3], g_RndPoints[6], g_RndPoints[4], &steep) ||
                TriangleSlopeDegrees(g_RndPoints[3], g_RndPoints[4], g_RndPoints[6], &steep));
    ASSERT_NEAR(steep, 45.0, 1e-6);
    const auto written = [&](double min, double max) {
        EXPECT_EQ(WriteSlopeTrianglesDxf(path.c_str(), min, max, 7, 3), SLOPE_DXF_WRITTEN);
        return Faces(ReadFileBytes(path)).size();
    };
    EXPECT_EQ(written(0, steep), 2u);       // the level half only
    EXPECT_EQ(written(steep, 90), 2u);      // the steep half
    EXPECT_EQ(written(0, 0), 2u);           // level only
    EXPECT_EQ(written(steep, steep), 2u);   // that slope only

    LoadTestPoints({{0, 0, 0, "A"}, {10, 0, 0, "B"}, {0, 0, 10, "C"}});
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
    g_TriLineCount = 1;
    WriteTriLineEndRecord(g_TriLines, 1);
    EXPECT_EQ(written(45, 90), 1u) << "upright";
}

TEST_F(SlopeTrianglesDxfTest, AFaceDownTriangleIsNeverWritten)
{
    // One line whose right apex lies on the wrong side: the triangle faces down.
    LoadTestPoints({{0, 0, 0, "A"}, {10, 0, 0, "B"}, {0, 10, 10, "C"}});
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
    g_TriLineCount = 1;
    WriteTriLineEndRecord(g_TriLines, 1);
    ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), -90, 180, 0, 0), SLOPE_DXF_WRITTEN);
    EXPECT_TRUE(Faces(ReadFileBytes(path)).empty());
    // The same corners turned as the TIN keeps them are written.
    g_TriLines[1] = {2, 1, TRI_NO_SIDE, 3, 0};
    ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), 0, 90, 0, 0), SLOPE_DXF_WRITTEN);
    EXPECT_EQ(Faces(ReadFileBytes(path)).size(), 1u);
}

TEST_F(SlopeTrianglesDxfTest, OutsideReadersFindTheFaces)
{
    ASSERT_TRUE(DxfCheckTools());
    ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), 0, 90, 7, 3), SLOPE_DXF_WRITTEN);
    EXPECT_EQ(RunDxfCheck(path, "cp932", true),
              (std::vector<std::string>{"audit 0 0", "entity 3DFACE 7 3 4", "ogr 7 4"}));
    ASSERT_EQ(WriteSlopeTrianglesDxf(path.c_str(), 50, 10, 7, 3), SLOPE_DXF_WRITTEN);
    EXPECT_EQ(RunDxfCheck(path, "cp932", true), (std::vector<std::string>{"audit 0 0"}));
}
