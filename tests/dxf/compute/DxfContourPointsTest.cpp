// Interval points along contour lines that an independent program made: a
// synthetic height grid through gdal_contour (3D lines), written as DXF by
// ogr2ogr, read by our reader; the points must lie on the lines ogrinfo reads,
// at their level, every interval along them.

#include "dxf/DxfLayers.h"
#include "dxf/DxfPointGen.h"
#include "dxf/DxfReader.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct stLine {
    std::vector<double> x, y, z, along;   // along: distance from the start
};

// The LINESTRING Z geometries ogrinfo prints for the file.
std::vector<stLine> OgrLines(const std::string& path)
{
    std::vector<stLine> lines;
    const std::string text = CommandOutput("ogrinfo -ro -al -q '" + path + "' 2>/dev/null");
    size_t at = 0;
    while ((at = text.find("LINESTRING Z (", at)) != std::string::npos) {
        at += 14;
        const size_t end = text.find(')', at);
        std::string body = text.substr(at, end - at);
        for (char& c : body)
            if (c == ',') c = ' ';
        std::istringstream in(body);
        stLine line;
        double x, y, z;
        while (in >> x >> y >> z) {
            line.along.push_back(line.x.empty() ? 0 : line.along.back() + std::hypot(x - line.x.back(), y - line.y.back()));
            line.x.push_back(x), line.y.push_back(y), line.z.push_back(z);
        }
        lines.push_back(line);
    }
    return lines;
}

// Distance of (x, y) from the line and how far along it its nearest position lies.
void Project(const stLine& l, double x, double y, double& dist, double& along)
{
    dist = INFINITY;
    for (size_t i = 0; i + 1 < l.x.size(); ++i) {
        const double dx = l.x[i + 1] - l.x[i], dy = l.y[i + 1] - l.y[i], len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - l.x[i]) * dx + (y - l.y[i]) * dy) / len2, 0.0, 1.0) : 0;
        const double d = std::hypot(l.x[i] + t * dx - x, l.y[i] + t * dy - y);
        if (d < dist) dist = d, along = l.along[i] + t * std::sqrt(len2);
    }
}

} // namespace

TEST(DxfContourPointsTest, IntervalPointsLieOnContoursMadeByGdal)
{
    ASSERT_TRUE(OutsideTools({"gdal_contour", "ogr2ogr"}));
    TestTempDir dir;
    std::ostringstream dem;
    dem << "ncols 40\nnrows 40\nxllcorner 1000\nyllcorner 2000\ncellsize 1\nNODATA_value -9999\n";
    for (int r = 0; r < 40; ++r) {
        for (int c = 0; c < 40; ++c)
            dem << ' ' << 10 + 5 * std::sin(c / 9.0) * std::cos((40 - r) / 11.0) + c * 0.05;
        dem << '\n';
    }
    ASSERT_TRUE(WriteFileBytes(dir.File("dem.asc"), dem.str()));
    const std::string cmd = "cd '" + dir.Path() +
                            "' && gdal_contour -q -3d -i 1 -f GeoJSON dem.asc c.geojson >/dev/null 2>&1 && "
                            "ogr2ogr -f DXF c.dxf c.geojson >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::vector<stLine> lines = OgrLines(dir.File("c.dxf"));
    ASSERT_GT(lines.size(), 5u);

    ResetDocumentArrays(100, 100, 1000);
    DiscardDxfStore();
    stDxfReadOptions opt;
    opt.axisMode = 1;   // X from drawing x, as ogrinfo prints it
    ASSERT_EQ(ReadDxfIntoStore(dir.File("c.dxf").c_str(), opt), DxfReadResult::Ok);
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    constexpr double D = 2.5, MM = 0.001;
    size_t elements = 0, points = 0;
    ForEachDxfElement(v, g_DxfVertexCount, [&](int32_t first, int32_t last) {
        if (first == last) return;
        ++elements;
        // The ogrinfo line that starts where the element does.
        const stLine* line = nullptr;
        for (const stLine& l : lines)
            if (l.x.size() == size_t(last - first + 1) && std::hypot(l.x[0] - v[first].X, l.y[0] - v[first].Y) < 1e-6)
                line = &l;
        ASSERT_NE(line, nullptr) << "element at record " << first;
        std::vector<double> along;
        WalkDxfRange(v, first, last, DXF_POINTS_INTERVAL, D, nullptr, [&](double X, double Y, double Z, int32_t r) {
            double dist = 0, a = 0;
            Project(*line, X, Y, dist, a);
            EXPECT_LE(dist, MM);
            EXPECT_NEAR(Z, line->z[0], 1e-9);
            if (r == 0) along.push_back(a);
            ++points;
        });
        // Every multiple of D short of the end, unless within 1 mm of a vertex.
        size_t next = 0;
        for (int k = 1; k * D < line->along.back() - MM; ++k) {
            bool nearVertex = false;
            for (const double s : line->along) nearVertex = nearVertex || std::fabs(s - k * D) < MM;
            if (next < along.size() && std::fabs(along[next] - k * D) < 1e-6) ++next;
            else EXPECT_TRUE(nearVertex) << "no point " << k * D << " m along the line at record " << first;
        }
        EXPECT_EQ(next, along.size());
    });
    GlobalUnlock(g_DxfVertices);
    EXPECT_EQ(elements, lines.size());
    EXPECT_GT(points, 100u);
    DiscardDxfStore();
}
