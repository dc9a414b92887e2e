// Heights at listed coordinates without windows: the searches against a scan of
// every triangle of the document's TIN, input lines read field by field, output
// lines read back by the point reader, and the test of one file under two names.

#include "mesh/HeightCalc.h"

#include "app/DocFileFormats.h"
#include "tests/mesh/HeightCalcReference.h"
#include "tests/mesh/MeshComputeSupport.h"
#include "tests/support/TestSupport.h"
#include "tin/TinHeight.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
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

// The slow search that the height calculation falls back on answers as the grid
// does over holes of either kind: nothing inside the ring, the ground's height
// outside it, also in the triangles along the ring whose lines on the ring the
// contour kind marks.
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
            EXPECT_EQ(fast[i].computed, hole ? 0 : 1) << "(" << pts[i].X << ", " << pts[i].Y << ")";
            EXPECT_EQ(slow[i].computed, fast[i].computed) << "(" << pts[i].X << ", " << pts[i].Y << ")";
            EXPECT_NEAR(slow[i].Z, hole ? -7.0 : RefSurface(pts[i].X, pts[i].Y), 1.0);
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

    EXPECT_EQ(FormatHeightCalcLine(p, false), "1234.568,-98.765,55.125,ABCDEFGHIJK\n");
    // A name whose eighth byte starts a double-byte character keeps seven bytes
    // in the point file.
    const stHeightCalcPoint wide = Parse("1,2,Aあいうえお", false);
    EXPECT_EQ(FormatHeightCalcLine(wide, true).substr(0, 10), "Aあいう   ");
    std::strcpy(p.name, "A,\"B");
    EXPECT_EQ(FormatHeightCalcLine(p, false), "1234.568,-98.765,55.125,\"A,\"\"B      \"\n");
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
