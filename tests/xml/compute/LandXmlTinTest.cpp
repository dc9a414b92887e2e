// LandXML surfaces to TIN line files: the converter's cases, and a generated
// surface whose TIN is checked edge by edge and by its heights.
#include "xml/LandXml.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "tests/support/TestSupport.h"
#include "tests/xml/LandXmlGen.h"
#include "tin/TinHeight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using Record = std::array<int32_t, 4>;   // start, end, left, right

std::vector<Record> ReadTri(const std::string& path)
{
    std::string bytes = ReadFileBytes(path);
    std::vector<Record> out;
    if (bytes.size() < 16)
        return out;
    int32_t header[4];
    std::memcpy(header, bytes.data(), 16);
    EXPECT_EQ(bytes.size(), 16u + 16u * static_cast<size_t>(header[2]));
    out.resize(header[2]);
    std::memcpy(out.data(), bytes.data() + 16, 16 * out.size());
    return out;
}

stLandXmlPoint P(double x, double y, double z, int32_t id)
{
    stLandXmlPoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.id = id;
    return p;
}

std::vector<Record> Convert(std::vector<stLandXmlPoint> points, std::vector<stLandXmlFace> faces,
                            bool* written = nullptr)
{
    TestTempDir dir;
    convert_rnd_tri c;
    EXPECT_TRUE(c.Prepare(points, faces));
    bool ok = c.WriteTri(dir.File("t.tri").c_str(), faces);
    if (written)
        *written = ok;
    return ok ? ReadTri(dir.File("t.tri")) : std::vector<Record>{};
}

constexpr int32_t NS = TRI_NO_SIDE;

}  // namespace

TEST(LandXmlTin, ConverterCases)
{
    // A right triangle and its neighbour across the hypotenuse (X north, Y east).
    const std::vector<stLandXmlPoint> square = {P(0, 0, 1, 1), P(10, 0, 2, 2), P(0, 10, 3, 3), P(10, 10, 4, 4)};

    EXPECT_EQ(Convert(square, {{0, 1, 2}}), (std::vector<Record>{{1, 3, NS, 2}, {3, 2, NS, 1}, {2, 1, NS, 3}}));

    // Four outside lines (the second face's, then the first's), then the shared
    // line once, owned by the first face.
    const std::vector<Record> two = {{3, 4, NS, 2}, {4, 2, NS, 3}, {1, 3, NS, 2}, {2, 1, NS, 3}, {3, 2, 4, 1}};
    EXPECT_EQ(Convert(square, {{0, 1, 2}, {1, 3, 2}}), two);
    // All faces turned the other way give the same file.
    EXPECT_EQ(Convert(square, {{0, 2, 1}, {1, 2, 3}}), two);

    // A face against the majority is written reversed against its neighbour:
    // the shared edge stays an outside line on both.
    std::vector<Record> mixed = Convert(
        {P(0, 0, 1, 1), P(10, 0, 2, 2), P(0, 10, 3, 3), P(10, 10, 4, 4), P(-10, 0, 5, 5)},
        {{0, 1, 2}, {1, 3, 2}, {0, 4, 2}});
    int inner = 0;
    for (const Record& r : mixed)
        inner += r[2] != NS;
    EXPECT_EQ(mixed.size(), 8u);
    EXPECT_EQ(inner, 1);

    // Duplicate points (ids 5 and 6 repeat 1 and 4 within rounding) merge; a Z
    // three millimetres apart stays a point of its own.
    std::vector<stLandXmlPoint> dup = square;
    dup.push_back(P(0.0004, 0, 1.0002, 5));
    dup.push_back(P(10, 10, 4.003, 6));
    convert_rnd_tri c;
    std::vector<stLandXmlFace> faces = {{4, 1, 2}, {1, 5, 2}};
    ASSERT_TRUE(c.Prepare(dup, faces));
    EXPECT_EQ(c.outputPoints.size(), 5u);
    EXPECT_EQ(faces[0].a, 1);   // id 5 became point 1 (X 0, Y 0)
    EXPECT_NE(faces[1].b, 4);   // 4.003 is not 4.000
    EXPECT_TRUE(dup.empty());

    // A face that collapses in the merge is left out.
    bool written = false;
    std::vector<Record> collapsed =
        Convert({P(0, 0, 1, 1), P(0.0005, 0, 1, 2), P(0, 10, 3, 3), P(10, 0, 2, 4)}, {{0, 1, 2}, {0, 3, 2}}, &written);
    EXPECT_TRUE(written);
    EXPECT_EQ(collapsed.size(), 3u);

    // Points without faces: nothing to convert.
    std::vector<stLandXmlPoint> pts = square;
    std::vector<stLandXmlFace> none;
    EXPECT_FALSE(c.Prepare(pts, none));
}

// The whole surface of a generated document: every source face is one
// triangle of the TIN, each edge is listed once, both sides agree, all
// triangles turn the same way and cover the grid once, and the TIN's heights
// are the source terrain's planes.
TEST(LandXmlTin, GeneratedSurfaceBecomesAConsistentTin)
{
    TestTempDir dir;
    const std::string xml = dir.File("ground.xml"), work = dir.File("w") + "/";
    std::filesystem::create_directory(dir.File("w"));
    LandXmlGenOptions opt;
    opt.alignment = opt.contours = opt.cgPoints = false;
    LandXmlGenResult gen;
    ASSERT_TRUE(WriteLandXmlFixture(xml, opt, &gen));

    landxml reader;
    ASSERT_TRUE(reader.Parse(xml.c_str(), false));
    for (LandXmlImportItem& it : reader.items)
        it.selected = it.kind == LANDXML_SURFACE;
    reader.workFolder = work;
    ASSERT_TRUE(reader.Parse(xml.c_str(), true));
    ASSERT_EQ(reader.createdFiles, std::vector<std::string>{"ground.rnd"});

    // Points of the ".rnd", 1-based.
    std::vector<stRndPoint> pts(1);
    std::istringstream in(ReadFileBytes(work + "ground.rnd"));
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i < 5)
            continue;
        stRndPoint p{};
        ASSERT_TRUE(ParseRndLine(line.c_str(), line.size(), &p)) << line;
        pts.push_back(p);
    }
    ASSERT_EQ(pts.size() - 1, gen.points.size());
    auto numberOf = [&](int32_t id) {
        const LandXmlGenPoint& g = gen.points[id - 1];
        for (size_t k = 1; k < pts.size(); ++k)
            if (pts[k].X == g.x && pts[k].Y == g.y && pts[k].Z == g.z)
                return static_cast<int32_t>(k);
        return 0;
    };
    std::set<std::array<int32_t, 3>> source;
    for (size_t f = 0; f < gen.faces.size(); f += 3) {
        std::array<int32_t, 3> t = {numberOf(gen.faces[f]), numberOf(gen.faces[f + 1]), numberOf(gen.faces[f + 2])};
        std::sort(t.begin(), t.end());
        source.insert(t);
    }

    std::vector<Record> recs = ReadTri(work + "ground.tri");
    std::map<std::pair<int32_t, int32_t>, int> edges;
    std::set<std::array<int32_t, 3>> tris;
    double area = 0;
    auto cross = [&](int32_t a, int32_t b, int32_t c) {
        return (pts[b].Y - pts[a].Y) * (pts[c].X - pts[a].X) - (pts[b].X - pts[a].X) * (pts[c].Y - pts[a].Y);
    };
    std::set<std::array<int32_t, 3>> counted;
    for (const Record& r : recs) {
        ++edges[{std::min(r[0], r[1]), std::max(r[0], r[1])}];
        for (int32_t apex : {r[3], r[2]}) {
            if (apex == NS)
                continue;
            std::array<int32_t, 3> t = {r[0], r[1], apex};
            std::sort(t.begin(), t.end());
            tris.insert(t);
        }
        // The owner on the right, the neighbour on the left: opposite turns.
        double right = cross(r[0], r[1], r[3]);
        EXPECT_GT(right, 0) << r[0] << "-" << r[1];
        if (r[2] != NS)
            EXPECT_LT(cross(r[0], r[1], r[2]), 0);
        std::array<int32_t, 3> own = {r[0], r[1], r[3]};
        std::sort(own.begin(), own.end());
        if (counted.insert(own).second)
            area += right / 2;
    }
    EXPECT_EQ(tris, source);
    for (const auto& [edge, count] : edges)
        EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
    EXPECT_NEAR(area, (opt.nx - 1) * (opt.ny - 1) * opt.spacing * opt.spacing, 1e-6);

    std::vector<stTriLine> lines(1);
    for (const Record& r : recs)
        lines.push_back({r[0], r[1], r[2], r[3], 0});
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < 200; ++k) {
        double x = GEN_GRID_X0 + u(rng) * (opt.nx - 1) * opt.spacing;
        double y = GEN_GRID_Y0 + u(rng) * (opt.ny - 1) * opt.spacing;
        int i = static_cast<int>((x - GEN_GRID_X0) / opt.spacing), j = static_cast<int>((y - GEN_GRID_Y0) / opt.spacing);
        double a = (x - GEN_GRID_X0) / opt.spacing - i, b = (y - GEN_GRID_Y0) / opt.spacing - j;
        auto z = [&](int di, int dj) { return gen.points[(i + di) * opt.ny + (j + dj)].z; };
        double expected = a >= b ? z(0, 0) + a * (z(1, 0) - z(0, 0)) + b * (z(1, 1) - z(1, 0))
                                 : z(0, 0) + b * (z(0, 1) - z(0, 0)) + a * (z(1, 1) - z(0, 1));
        double got = 0;
        ASSERT_NE(TinFindTriangleZ(x, y, pts.data(), lines.data(), static_cast<int32_t>(lines.size() - 1), &got,
                                   nullptr),
                  0)
            << x << " " << y;
        EXPECT_NEAR(got, expected, 1e-9);
    }
}
