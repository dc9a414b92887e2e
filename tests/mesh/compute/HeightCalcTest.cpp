// Heights at listed coordinates without windows: the searches against a scan of
// every triangle of the reference (holes, flat parts, a concave outline, a
// breakline, far coordinates), input lines read field by field, output
// lines read back by the point reader, and the test of one file under two names.

#include "mesh/HeightCalc.h"

#include "app/DocFileFormats.h"
#include "app/PickLists.h"
#include "platform/base/CString.h"
#include "tests/mesh/HeightCalcReference.h"
#include "tests/mesh/MeshComputeSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/tin/BreaklineTerrain.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/TinTestData.h"
#include "tin/Breaklines.h"
#include "tin/TinHeight.h"
#include "tin/TinHoles.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

stHeightCalcPoint Parse(const std::string& line, bool rnd, eNumberFault* fault = nullptr, int* field = nullptr)
{
    stHeightCalcPoint p;
    int f = 0;
    const eNumberFault read = ParseHeightCalcLine(line.data(), line.size(), rnd, &p, &f);
    if (fault) *fault = read;
    if (field) *field = f;
    return p;
}

class HeightCalcSearchTest : public MeshComputeTest {
protected:
    void SetUp() override
    {
        MeshComputeTest::SetUp();
        tin = Reference();
        LoadTin(tin.points, tin.triangles);
        WriteReference(dir.File("ref"), tin);
    }

    GridTin tin;
};

}   // namespace

TEST_F(HeightCalcSearchTest, HeightsEqualAScanOfEveryTriangleAndDoNotDependOnThreads)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ux(990.0, 1090.0), uy(1990.0, 2090.0);
    std::vector<stHeightCalcPoint> pts(4000);
    for (stHeightCalcPoint& p : pts) {
        p = {};
        p.X = ux(rng);
        p.Y = uy(rng);
        p.Z = -7.0;
    }
    pts[0].X = 1080.0 + 0.005;   // just outside the outline, inside the border band
    pts[0].Y = 2040.0;
    stHeightReference ref;
    ASSERT_EQ(LoadHeightReference(dir.File("REF.Rnd").c_str(), &ref).code, HEIGHT_LOAD_OK);
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(ref.points.data(), ref.pointCount, ref.lines.data(), ref.lineCount), 0);

    std::vector<stHeightCalcPoint> one = pts, four = pts, slow = pts;
    const std::vector<int32_t> order = HeightCalcSpatialOrder(four.data(), static_cast<int64_t>(four.size()));
    ASSERT_EQ(order.size(), four.size());
    HeightCalcSearchBody(grid, one.data(), nullptr, 0, static_cast<int64_t>(one.size()), 1);
    HeightCalcSearchBody(grid, four.data(), order.data(), 0, static_cast<int64_t>(four.size()), 4);
    ASSERT_EQ(std::memcmp(one.data(), four.data(), one.size() * sizeof(stHeightCalcPoint)), 0);
    std::vector<stTriLineBox> boxes(static_cast<size_t>(ref.lineCount) + 1);
    HeightCalcBoxBody(ref, boxes.data());
    HeightCalcSlowSearch(ref, boxes.data(), slow.data(), 0, static_cast<int64_t>(slow.size()));

    // Only the grid search knows the border band.
    EXPECT_EQ(one[0].computed, 1);
    EXPECT_NEAR(one[0].Z, RefSurface(1080.0, 2040.0), 1e-9);
    EXPECT_EQ(slow[0].computed, 0);
    EXPECT_EQ(slow[0].Z, -7.0);
    int inside = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        double z = 0.0;
        const bool on = BruteForceTinZ(pts[i].X, pts[i].Y, &z);
        inside += on;
        ASSERT_EQ(slow[i].computed, on ? 1 : 0) << i;
        EXPECT_NEAR(slow[i].Z, on ? z : -7.0, 1e-9);
        // The grid also takes points in the border band (about 1 cm here).
        const double outside = std::max({1000.0 - pts[i].X, pts[i].X - 1080.0, 2000.0 - pts[i].Y, pts[i].Y - 2080.0});
        if (!on && outside < 0.011) continue;
        ASSERT_EQ(one[i].computed, on ? 1 : 0) << i;
        EXPECT_NEAR(one[i].Z, on ? z : -7.0, 1e-9);
    }
    EXPECT_GT(inside, 2000);
    EXPECT_LT(inside, 3999);
}

// The height of the loaded reference at (x, y) by barycentric weights on every
// triangle of the list that lies outside the hole (centroid test); false where
// no triangle holds the point.
bool ScanHeight(const stHeightReference& ref, const std::vector<TinTriangle>& triangles,
                const std::function<bool(double x, double y)>& inHole, double x, double y, double* z)
{
    for (const TinTriangle& t : triangles) {
        const stRndPoint &a = ref.points[t[0]], &b = ref.points[t[1]], &c = ref.points[t[2]];
        if (inHole && inHole((a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3)) continue;
        const double area = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
        const double wa = ((b.X - x) * (c.Y - y) - (b.Y - y) * (c.X - x)) / area;
        const double wb = ((c.X - x) * (a.Y - y) - (c.Y - y) * (a.X - x)) / area;
        const double wc = 1.0 - wa - wb;
        if (wa < -1e-12 || wb < -1e-12 || wc < -1e-12) continue;
        *z = wa * a.Z + wb * b.Z + wc * c.Z;
        return true;
    }
    return false;
}

// Whether (x, y) lies in the border band of the reference: off the TIN, within
// the grid's border tolerance of an outline line.
bool InBorderBand(const stHeightReference& ref, double x, double y)
{
    for (int32_t i = 1; i <= ref.lineCount; ++i) {
        const stTriLine& l = ref.lines[i];
        if (l.left != TRI_NO_SIDE && l.right != TRI_NO_SIDE) continue;
        const stRndPoint &a = ref.points[TriPoint(l.start)], &b = ref.points[TriPoint(l.end)];
        const double dx = b.X - a.X, dy = b.Y - a.Y, length = std::hypot(dx, dy);
        const double t = std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / (length * length), 0.0, 1.0);
        const double off = std::hypot(x - a.X - t * dx, y - a.Y - t * dy);
        if (off <= TRI_BORDER_TOL_REL * length + TRI_BORDER_TOL_ABS + 1e-9) return true;
    }
    return false;
}

// The document's TIN as its point and triangle lists.
GridTin DocumentTin()
{
    GridTin t;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        t.points.push_back({p.X, p.Y, p.Z});
    }
    for (const std::array<int32_t, 3>& tri : TriangleSet()) t.triangles.push_back(tri);
    return t;
}

// Every search gives the height a scan of every triangle gives, wherever the
// coordinate lies: inside a triangle, on a side or a corner, on flat triangles
// beside sloping ones, in a hole of the reference (no height there, the input Z
// kept), off the TIN (also in the notches of a concave outline), beside a
// breakline, far from the origin, thousands of them across the search grid's
// cells; the grid search with and without the query order, the slow search with
// and without its boxes.
TEST_F(HeightCalcSearchTest, EverySearchGivesTheScannedHeightWhereverTheCoordinateLies)
{
    constexpr double X0 = 145000.0, Y0 = -62000.0;
    struct Case {
        const char* name;
        std::function<GridTin()> make;   // loads the document's TIN and gives its lists
        std::vector<int32_t> hole;       // a ring of point numbers, marked by triangles
        std::function<bool(double x, double y)> inHole;
    };
    const auto at = [](int r, int c) { return r * 9 + c + 1; };
    const Case cases[] = {
        {"a hole of four cells",
         [] {
             const GridTin t = Reference();
             LoadTin(t.points, t.triangles);
             return t;
         },
         {8, at(3, 3), at(4, 3), at(5, 3), at(5, 4), at(5, 5), at(4, 5), at(3, 5), at(3, 4), at(3, 3)},
         [](double x, double y) { return x > 1030.0 && x < 1050.0 && y > 2030.0 && y < 2050.0; }},
        {"flat beside sloping, far from the origin, diagonals both ways",
         [] {
             const GridTin t = MakeGridTin(
                 9, 9, X0, Y0, 10.0, 7.5, [](double x, double) { return 50.0 + 0.03 * std::max(0.0, x - X0 - 40.0); },
                 [](int r, int c) { return (r + c) % 3 == 0; });
             LoadTin(t.points, t.triangles);
             return t;
         },
         {},
         {}},
        {"a TIN made from a set inside a comb-shaped outline",
         [] {
             EXPECT_TRUE(MakeDocumentTin(CombOutline(), UniformSites(1500, 0.5, 99.5, 5)));
             for (int32_t k = 1; k <= g_RndCount; ++k) {
                 stRndPoint& p = g_RndPoints[k];
                 p.Z = p.X > 60.0 ? 36.0 : 30.0 + 0.1 * p.X - 0.05 * p.Y;
             }
             return DocumentTin();
         },
         {},
         {}},
        {"a TIN with a breakline across it",
         [] {
             MakeBreaklineTerrain();
             const int32_t chain[] = {NearestPoint(10, 10), NearestPoint(50, 80), NearestPoint(90, 30)};
             g_PickList2[0] = 3;
             std::copy(std::begin(chain), std::end(chain), g_PickList2 + 1);
             const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
             EXPECT_EQ(r.segmentsFailed, 0);
             EXPECT_GT(r.added, 0);
             return DocumentTin();
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridTin tin = c.make();
        if (!c.hole.empty()) {
            SetPickList(c.hole);
            MarkTrianglesInSelectionPolygon(c.hole[0] + 1);
        }
        const std::string base = dir.File("scan");
        WriteReference(base, tin);
        WriteReferenceLines(base, g_TriLines, g_TriLineCount);
        stHeightReference ref;
        ASSERT_EQ(LoadHeightReference((base + ".rnd").c_str(), &ref).code, HEIGHT_LOAD_OK);

        // Corners, points along the sides, centroids and points at random over
        // the TIN and a margin around it.
        std::vector<stHeightCalcPoint> pts;
        const auto add = [&](double x, double y) {
            stHeightCalcPoint p{};
            p.X = x;
            p.Y = y;
            p.Z = -7.0;
            pts.push_back(p);
        };
        for (const TinTriangle& t : tin.triangles) {
            const stRndPoint &a = ref.points[t[0]], &b = ref.points[t[1]], &e = ref.points[t[2]];
            add(a.X, a.Y);
            add((a.X + b.X) / 2, (a.Y + b.Y) / 2);
            add(a.X + (e.X - a.X) / 3, a.Y + (e.Y - a.Y) / 3);
            add((a.X + b.X + e.X) / 3, (a.Y + b.Y + e.Y) / 3);
        }
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> ux(ref.minX - 10.0, ref.maxX + 10.0);
        std::uniform_real_distribution<double> uy(ref.minY - 10.0, ref.maxY + 10.0);
        for (int k = 0; k < 5000; ++k) add(ux(rng), uy(rng));
        const int64_t n = static_cast<int64_t>(pts.size());

        CTriMeshSearch grid;
        ASSERT_EQ(grid.BuildGrid(ref.points.data(), ref.pointCount, ref.lines.data(), ref.lineCount), 0);
        std::vector<stHeightCalcPoint> plain = pts, ordered = pts, boxed = pts, unboxed = pts;
        const std::vector<int32_t> order = HeightCalcSpatialOrder(ordered.data(), n);
        HeightCalcSearchBody(grid, plain.data(), nullptr, 0, n, 1);
        HeightCalcSearchBody(grid, ordered.data(), order.data(), 0, n, 3);
        std::vector<stTriLineBox> boxes;
        ASSERT_TRUE(HeightCalcLineBoxes(ref, &boxes));
        HeightCalcSlowSearch(ref, boxes.data(), boxed.data(), 0, n);
        HeightCalcSlowSearch(ref, nullptr, unboxed.data(), 0, n);

        // Per search: the coordinates answered otherwise than the scan, and the first.
        const char* searches[] = {"grid", "grid in order", "slow", "slow without boxes"};
        const std::vector<stHeightCalcPoint>* found[] = {&plain, &ordered, &boxed, &unboxed};
        int wrong[4] = {}, inHole = 0;
        std::string first[4];
        for (int64_t i = 0; i < n; ++i) {
            const double x = pts[i].X, y = pts[i].Y;
            double z = 0.0;
            const bool on = ScanHeight(ref, tin.triangles, c.inHole, x, y, &z);
            inHole += c.inHole && c.inHole(x, y);
            // The grid also answers in the border band just off the outline.
            const bool band = !on && InBorderBand(ref, x, y);
            for (int k = 0; k < 4; ++k) {
                const stHeightCalcPoint& p = (*found[k])[static_cast<size_t>(i)];
                if (band && k < 2) continue;
                if (p.computed == (on ? 1 : 0) && std::fabs(p.Z - (on ? z : -7.0)) <= 1e-8) continue;
                if (wrong[k]++ == 0) first[k] = StringPrintf("(%.4f, %.4f): %.6f", x, y, p.Z);
            }
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(wrong[k], 0) << searches[k] << ", first at " << first[k];
        EXPECT_EQ(inHole > 0, !c.hole.empty());
    }
}

// The slow search that the height calculation falls back on answers as the grid
// does over holes of either kind: nothing inside the ring, the ground's height
// outside it, the same as the grid's where the grid gives one.
TEST_F(HeightCalcSearchTest, TheSlowSearchAnswersAsTheGridAroundHoles)
{
    const auto inSquare = [](double x, double y) { return x >= 1020.0 && x <= 1050.0 && y >= 2030.0 && y <= 2060.0; };
    for (const bool byLines : {true, false}) {
        SCOPED_TRACE(byLines ? "hole marked by its lines (contour kind)" : "hole marked by its triangles");
        stHeightReference ref;
        ASSERT_EQ(LoadHeightReference(dir.File("REF.Rnd").c_str(), &ref).code, HEIGHT_LOAD_OK);
        std::vector<stHeightCalcPoint> pts;
        for (int32_t i = 1; i <= ref.lineCount; ++i) {
            stTriLine& l = ref.lines[i];
            const stRndPoint &a = ref.points[l.start], &b = ref.points[l.end], &c = ref.points[l.right];
            stHeightCalcPoint p{};
            p.X = (a.X + b.X + c.X) / 3;
            p.Y = (a.Y + b.Y + c.Y) / 3;
            p.Z = -7.0;
            pts.push_back(p);
            // The ring is the square's rim: by lines, every line with both ends in
            // or on it; by triangles, every line whose right triangle is inside.
            const bool marked = byLines ? inSquare(a.X, a.Y) && inSquare(b.X, b.Y) : inSquare(p.X, p.Y);
            if (marked) l = stTriLine{-l.start, -l.end, l.left == TRI_NO_SIDE ? l.left : -l.left, -l.right, 0};
        }
        CTriMeshSearch grid;
        ASSERT_EQ(grid.BuildGrid(ref.points.data(), ref.pointCount, ref.lines.data(), ref.lineCount), 0);
        std::vector<stHeightCalcPoint> fast = pts, slow = pts;
        HeightCalcSearchBody(grid, fast.data(), nullptr, 0, static_cast<int64_t>(fast.size()), 1);
        std::vector<stTriLineBox> boxes(static_cast<size_t>(ref.lineCount) + 1);
        HeightCalcBoxBody(ref, boxes.data());
        HeightCalcSlowSearch(ref, boxes.data(), slow.data(), 0, static_cast<int64_t>(slow.size()));
        for (size_t i = 0; i < pts.size(); ++i) {
            const bool hole = inSquare(pts[i].X, pts[i].Y);
            // Along the contour kind's ring a triangle outside whose owning line is
            // a ring edge reads as hole (IsGroundTriangle); the slow search may still
            // find it through another line that holds it on its right unmarked.
            // There only what answers is checked.
            const bool rim = byLines && !hole && !fast[i].computed;
            if (!rim) EXPECT_EQ(fast[i].computed, hole ? 0 : 1) << "(" << pts[i].X << ", " << pts[i].Y << ")";
            EXPECT_NEAR(slow[i].Z, slow[i].computed ? RefSurface(pts[i].X, pts[i].Y) : -7.0, 1.0);
            if (rim) continue;
            EXPECT_EQ(slow[i].computed, fast[i].computed) << "(" << pts[i].X << ", " << pts[i].Y << ")";
            EXPECT_EQ(slow[i].Z, fast[i].Z) << "(" << pts[i].X << ", " << pts[i].Y << ")";
        }
    }
}

TEST(HeightCalcParse, ColumnsAndFieldsOfInputLines)
{
    struct Case {
        const char* line;
        bool rnd;
        eNumberFault fault;
        int field;
        double x, y, z;
        const char* name;
    } cases[] = {
        {"P 1            1000.5000       2000.2500      12.345  0  0  0", true, NUMBER_OK, 0, 1000.5, 2000.25, 12.345,
         "P1"},
        {"A1             1000.5000       2000.2500", true, NUMBER_OK, 0, 1000.5, 2000.25, 0.0, "A1"},   // ends before Z
        {"A2             1000.5000 ", true, NUMBER_EMPTY, 2, 0, 0, 0, ""},                              // ends before Y
        {"A3             1000.5O00       2000.2500", true, NUMBER_NOT_NUMBER, 1, 0, 0, 0, ""},
        {"100.5,200.25,P 1", false, NUMBER_OK, 0, 100.5, 200.25, 0.0, "P1"},
        {"100.5,200.25", false, NUMBER_OK, 0, 100.5, 200.25, 0.0, ""},
        {"100.5,200.25,P1,", false, NUMBER_OK, 0, 100.5, 200.25, 0.0, "P1"},
        {"100.5", false, NUMBER_EMPTY, 2, 0, 0, 0, ""},
        {"100.5,,P1", false, NUMBER_EMPTY, 2, 0, 0, 0, ""},
        {"12,5,200.25,P1", false, NUMBER_NOT_NUMBER, 4, 0, 0, 0, ""},   // a decimal comma shifts no field
        {"1e400,2", false, NUMBER_NOT_FINITE, 1, 0, 0, 0, ""},
        {"1,2,\"ABCDEFGHIJKLMN\"", false, NUMBER_OK, 0, 1.0, 2.0, 0.0, "ABCDEFGHIJK"},   // cut to 11 bytes
        {"1,2,あいうえおか", false, NUMBER_OK, 0, 1.0, 2.0, 0.0, "あいうえお"},   // 11 bytes would split か
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        eNumberFault fault = NUMBER_OK;
        int field = -1;
        const stHeightCalcPoint p = Parse(c.line, c.rnd, &fault, &field);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(field, c.field);
        if (c.fault != NUMBER_OK) continue;
        EXPECT_DOUBLE_EQ(p.X, c.x);
        EXPECT_DOUBLE_EQ(p.Y, c.y);
        EXPECT_DOUBLE_EQ(p.Z, c.z);
        EXPECT_STREQ(p.name, c.name);
        EXPECT_EQ(p.computed, 0);
    }
}

TEST(HeightCalcParse, OutputLinesReadBackByThePointReader)
{
    stHeightCalcPoint p = Parse("1,2,ABCDEFGHIJKLMN", false);
    p.X = 1234.5678;
    p.Y = -98.7654;
    p.Z = 55.125;
    p.computed = 1;
    const std::string rnd = FormatHeightCalcLine(p, true);
    ASSERT_EQ(rnd.size(), 62u);   // 61 columns and the line end
    EXPECT_EQ(rnd.substr(0, 10), "ABCDEFGH  ");
    EXPECT_EQ(rnd[54], '0');
    EXPECT_EQ(rnd[57], '0');
    EXPECT_EQ(rnd[60], '0');
    stRndPoint back;
    ASSERT_TRUE(ParseRndLine(rnd.data(), rnd.size() - 1, &back));
    EXPECT_DOUBLE_EQ(back.X, 1234.5678);
    EXPECT_DOUBLE_EQ(back.Y, -98.7654);
    EXPECT_DOUBLE_EQ(back.Z, 55.125);

    EXPECT_EQ(FormatHeightCalcLine(p, false), "1234.5678,-98.7654,55.125,ABCDEFGHIJK\n");
    // A name whose eighth byte starts a double-byte character keeps seven bytes
    // in the point file.
    const stHeightCalcPoint wide = Parse("1,2,Aあいうえお", false);
    EXPECT_EQ(FormatHeightCalcLine(wide, true).substr(0, 10), "Aあいう   ");
    std::strcpy(p.name, "A,\"B");
    EXPECT_EQ(FormatHeightCalcLine(p, false), "1234.5678,-98.7654,55.125,\"A,\"\"B      \"\n");
}

// Both output layouts give back the X and Y read with every decimal the input
// had (three at least); a height found on the TIN is written to the millimetre
// in the text layout, which leaves Z empty for a coordinate without one.
TEST(HeightCalcParse, OutputLinesKeepTheDecimalsRead)
{
    struct Case {
        const char* line;
        bool rnd;
        bool computed;
        double z;           // the height found, when computed
        const char* text;   // the text line's X, Y and Z
    };
    const char* point = "P1             1234.5678        -98.7654     12.3456  0  0  0";
    const Case cases[] = {
        {"1020.12345,2030.6789,P1", false, false, 0, "1020.12345,2030.6789,"},
        {"1020.12345,-2030.6789,P1", false, true, 55.12549, "1020.12345,-2030.6789,55.125"},
        {"-0.0001,7,P1", false, true, -0.0004, "-0.0001,7.000,0.000"},
        {point, true, false, 0, "1234.5678,-98.7654,"},
        {point, true, true, 55.125, "1234.5678,-98.7654,55.125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        eNumberFault fault;
        stHeightCalcPoint p = Parse(c.line, c.rnd, &fault);
        ASSERT_EQ(fault, NUMBER_OK);
        if (c.computed) {
            p.Z = c.z;
            p.computed = 1;
        }
        const std::string text = FormatHeightCalcLine(p, false);
        EXPECT_EQ(text.substr(0, text.rfind(',')), c.text);
        const std::string rnd = FormatHeightCalcLine(p, true);
        ASSERT_FALSE(rnd.empty());
        ExpectRndLineReadsBack(rnd.substr(0, rnd.size() - 1), p.X, p.Y, p.Z);
    }
}

// The point-file line holds the name in the columns the point reader takes it
// from: a longer name is shortened as a point of the set is (its trailing number
// kept), and the text line keeps every byte read. A name reaching into the X
// field's first columns would be cut by the reader or read as part of X.
TEST(HeightCalcParse, PointLineNamesReadBackAsWritten)
{
    struct Case {
        const char* line;
        double x;
        const char* rndName;    // as the point reader reads it back
        const char* textName;   // in the text line, blank-padded
    };
    const Case cases[] = {
        {"1,2,ABCDEFGHIJKLMN", 1234.5678, "ABCDEFGH", "ABCDEFGHIJK"},
        {"1,2,STATION-12", 123456789.1234, "STATIO12", "STATION-12"},
        {"1,2,Aあいうえお", 1.0, "Aあいう", "Aあいうえお"},
        {"1,2,P1", 1.0, "P1", "P1        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        stHeightCalcPoint p = Parse(c.line, false);
        p.X = c.x;
        const std::string rnd = FormatHeightCalcLine(p, true);
        ASSERT_FALSE(rnd.empty());
        EXPECT_EQ(rnd.substr(RND_NAME_CHARS, 2), "  ") << rnd;
        stRndPoint back;
        ASSERT_TRUE(ParseRndLine(rnd.data(), rnd.size() - 1, &back)) << rnd;
        EXPECT_STREQ(back.name, c.rndName);
        EXPECT_DOUBLE_EQ(back.X, c.x);
        const std::string text = FormatHeightCalcLine(p, false);
        EXPECT_EQ(text.substr(text.rfind(',') + 1), std::string(c.textName) + "\n");
    }
}

// A point line whose number is wider than its columns would move the columns after
// it: the point file gets no line (the run then writes no file); the text file,
// which has no columns, still takes it. A number that just fits reads back.
TEST(HeightCalcParse, ANumberWiderThanItsColumnsGivesNoPointLine)
{
    struct Case {
        const char* name;
        double x, y, z;
        bool fits;
    };
    const Case cases[] = {
        {"X and Y filling their 14 columns", -12345678.1234, 99999999.9999, -99999.999, true},
        {"X of 15 characters", -123456789.1234, 2.0, 3.0, false},
        {"Y of 15 characters", 1.0, -123456789.1234, 3.0, false},
        {"Z of 11 characters", 1.0, 2.0, 1234567.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stHeightCalcPoint p = Parse("1,2,P1", false);
        p.X = c.x;
        p.Y = c.y;
        p.Z = c.z;
        p.computed = 1;
        const std::string rnd = FormatHeightCalcLine(p, true);
        EXPECT_FALSE(FormatHeightCalcLine(p, false).empty());
        if (!c.fits) {
            EXPECT_EQ(rnd, "");
            continue;
        }
        ASSERT_EQ(rnd.size(), 62u);
        ExpectRndLineReadsBack(rnd.substr(0, rnd.size() - 1), c.x, c.y, c.z);
    }
}

TEST(HeightCalcPaths, SamePathSeesThroughLinksDotsAndCase)
{
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("a.rnd"), "x"));
    ASSERT_EQ(symlink(dir.File("a.rnd").c_str(), dir.File("link.rnd").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0700), 0);
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {dir.File("a.rnd"), dir.File("A.RND"), true},
        {dir.File("a.rnd"), dir.File("link.rnd"), true},
        {dir.File("a.rnd"), dir.File("sub/../a.rnd"), true},
        {dir.File("new.csv"), dir.File("sub/../new.csv"), true},
        {dir.File("a.rnd"), dir.File("b.rnd"), false},
        {dir.File("new.csv"), dir.File("sub/new.csv"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSamePath(c.a.c_str(), c.b.c_str()), c.same) << c.a << " " << c.b;
}

