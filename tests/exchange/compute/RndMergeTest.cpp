// Merging a point file along an outline without windows: the polygon index
// against the plain test and against an outside geometry library, the line
// count estimated from a file's returns, the new file, the merge into memory
// with its TIN companion, and the failures. The merges are called directly
// with a view that shows nothing.

#include "exchange/RndMerge.h"

#include "app/DocFileFormats.h"
#include "app/PlaneGeometry.h"
#include "app/PolygonIndex.h"
#include "platform/fs/FileStream.h"
#include "tests/exchange/RndMergeFixture.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// A star-shaped ring of n points around (cx, cy), closed.
void StarRing(int n, double cx, double cy, std::vector<double>* xs, std::vector<double>* ys)
{
    xs->clear();
    ys->clear();
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        const double r = (k % 2 ? 40.0 : 100.0) + 7.0 * std::sin(5.0 * a);
        xs->push_back(cx + r * std::cos(a));
        ys->push_back(cy + r * std::sin(a));
    }
    xs->push_back(xs->front());
    ys->push_back(ys->front());
}

// A view whose stop key is pressed when the merge has done `at` steps.
class StopAt final : public RndMergeView {
public:
    explicit StopAt(int64_t at) : m_at(at) {}
    bool Step(int64_t done) override { return done < m_at; }

private:
    int64_t m_at;
};

// A view that writes the file at path over with bytes as the merge's window
// opens: after the merge checked the file, before it reads the points.
class RewriteOnOpen final : public RndMergeView {
public:
    RewriteOnOpen(std::string path, std::string bytes) : m_path(std::move(path)), m_bytes(std::move(bytes)) {}
    void OpenWindow() override
    {
        if (!rewritten) rewritten = WriteFileBytes(m_path, m_bytes);
    }
    bool rewritten = false;

private:
    std::string m_path, m_bytes;
};

class RndMergeTest : public RndMergeArraysTest {
protected:
    // The six points in memory with the marks and state they had, and the outline.
    void ExpectPointsAsBefore(const std::vector<stRndPoint>& before, const std::vector<int32_t>& outline)
    {
        ASSERT_EQ(g_RndCount, 6);
        ExpectEndMark();
        for (int32_t i = 1; i <= 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(g_RndPoints[i].flag1, before[static_cast<size_t>(i - 1)].flag1);
            EXPECT_EQ(g_RndPoints[i].flag2, before[static_cast<size_t>(i - 1)].flag2);
            EXPECT_EQ(g_RndPoints[i].state, before[static_cast<size_t>(i - 1)].state);
        }
        EXPECT_EQ(list, outline);
    }
    RndMergeView quiet;
    ReportRecorder reports;
};

} // namespace

// ---- The polygon index --------------------------------------------------------------------

TEST(PolygonIndexTest, GivesThePlainTestsAnswersEverywhere)
{
    std::vector<double> xs, ys;
    StarRing(200, 0, 0, &xs, &ys);
    CPolygonIndex index;
    ASSERT_TRUE(index.Build(xs.data(), ys.data(), static_cast<int>(xs.size())));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-120, 120);
    std::vector<std::pair<double, double>> probes;
    for (int i = 0; i < 20000; ++i) probes.emplace_back(u(rng), u(rng));
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        probes.emplace_back(xs[k], ys[k]);                                   // on a vertex
        probes.emplace_back((xs[k] + xs[k + 1]) / 2, (ys[k] + ys[k + 1]) / 2);   // on an edge
        probes.emplace_back(xs[k], ys[k] + 0.5);                             // on a vertex's line
    }
    // A ring with vertical edges (constant X) and a probe on one of them.
    const double sx[] = {0, 0, 10, 10, 0}, sy[] = {0, 10, 10, 0, 0};
    CPolygonIndex square;
    ASSERT_TRUE(square.Build(sx, sy, 5));
    for (const auto& [x, y] : probes)
        ASSERT_EQ(index.Test(x, y), TestPointInPolygon(xs.data(), ys.data(), static_cast<int>(xs.size()), x, y, 1))
            << x << ", " << y;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 5}, {5, 0}, {5, 5}, {10.0000001, 5}, {11, 5}})
        EXPECT_EQ(square.Test(x, y), TestPointInPolygon(sx, sy, 5, x, y, 1)) << x << ", " << y;
    CPolygonIndex tooSmall;
    EXPECT_FALSE(tooSmall.Build(sx, sy, 3));
    EXPECT_TRUE(tooSmall.Outside(5, 5));
}

TEST(PolygonIndexTest, AgreesWithAGeometryLibrarysCovers)
{
    ASSERT_TRUE(PythonModules({"shapely"}));
    TestTempDir dir;
    std::vector<double> xs, ys;
    StarRing(60, 500, 300, &xs, &ys);
    CPolygonIndex index;
    ASSERT_TRUE(index.Build(xs.data(), ys.data(), static_cast<int>(xs.size())));
    std::ostringstream ring, probes;
    ring.precision(17);
    probes.precision(17);
    for (size_t k = 0; k < xs.size(); ++k) ring << xs[k] << ' ' << ys[k] << '\n';
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-110, 110);
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 3000; ++i) pts.emplace_back(500 + u(rng), 300 + u(rng));
    for (size_t k = 0; k + 1 < xs.size(); ++k) pts.emplace_back(xs[k], ys[k]);   // on the boundary
    for (const auto& [x, y] : pts) probes << x << ' ' << y << '\n';
    ASSERT_TRUE(WriteFileBytes(dir.File("ring.txt"), ring.str()));
    ASSERT_TRUE(WriteFileBytes(dir.File("probes.txt"), probes.str()));
    ASSERT_TRUE(WriteFileBytes(dir.File("covers.py"), R"(import sys
from shapely.geometry import Polygon, Point
ring = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
poly = Polygon(ring)
with open(sys.argv[3], 'w') as out:
    for l in open(sys.argv[2]):
        if l.strip():
            x, y = map(float, l.split())
            out.write('1\n' if poly.covers(Point(x, y)) else '0\n')
)"));
    const std::string cmd = std::string(SYSTEM_PYTHON) + " " + dir.File("covers.py") + " " + dir.File("ring.txt") +
                            " " + dir.File("probes.txt") + " " + dir.File("answers.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::istringstream answers(ReadFileBytes(dir.File("answers.txt")));
    size_t k = 0;
    int covered;
    while (answers >> covered) {
        ASSERT_LT(k, pts.size());
        const auto [x, y] = pts[k++];
        EXPECT_EQ(!index.Outside(x, y), covered == 1) << x << ", " << y;
    }
    EXPECT_EQ(k, pts.size());
}

// ---- The line estimate ---------------------------------------------------------------------

TEST(RndMergeEstimateTest, CountsLinesFromTheirReturns)
{
    TestTempDir dir;
    std::string text;
    for (int k = 0; k < 1000; ++k) text += RndLine("P", k, k, k);
    ASSERT_TRUE(WriteFileBytes(dir.File("a.RND"), text));
    EXPECT_EQ(EstimateLineCount(dir.File("a.RND").c_str()), 1000 * 63 / 64);
    EXPECT_EQ(EstimateLineCount(dir.File("none.RND").c_str()), 0);
}

// ---- Into a new file ---------------------------------------------------------------------

TEST_F(RndMergeTest, NewFileHoldsThePointsInsideThenTheFileOutside)
{
    const std::string in = File("old.RND", Header() + RndLine("F-IN", 2, 2, 9) + RndLine("F-ON", 10, 5, 9) +
                                               RndLine("F-OUT", -1, 5, 9, 1, 0, 2) + "remark\r\n" +
                                               RndLine("F-FAR", 50, 50, 9));
    const std::string out = dir.File("new.RND");
    MergeRndFiles(list.data(), in.c_str(), out.c_str(), quiet);

    std::istringstream written(ReadFileBytes(out));
    std::vector<std::string> lines;
    for (std::string l; std::getline(written, l);) lines.push_back(l.substr(0, l.find('\r')));
    ASSERT_EQ(lines.size(), 5u + 5u + 2u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], "********************");
    // Points in memory without the outside mark, in order, in the file's columns.
    const char* names[] = {"B1", "B2", "B3", "B4", "IN"};
    for (int i = 0; i < 5; ++i) {
        const std::string& l = lines[5 + static_cast<size_t>(i)];
        SCOPED_TRACE(l);
        ASSERT_EQ(l.size(), 61u);
        EXPECT_EQ(l.substr(0, 8), std::string(names[i]) + std::string(8 - std::strlen(names[i]), ' '));
        stRndPoint p;
        ASSERT_TRUE(ParseRndLine(l.c_str(), l.size(), &p));
        EXPECT_EQ(p.X, g_RndPoints[i + 1].X);
        EXPECT_EQ(p.Y, g_RndPoints[i + 1].Y);
        EXPECT_EQ(p.Z, g_RndPoints[i + 1].Z);
        EXPECT_EQ(l.substr(52, 9), "  0  0  0");
    }
    // The file's points outside unchanged; inside and on the boundary gone.
    EXPECT_EQ(lines[10] + "\r\n", RndLine("F-OUT", -1, 5, 9, 1, 0, 2));
    EXPECT_EQ(lines[11] + "\r\n", RndLine("F-FAR", 50, 50, 9));
    // The line that is no point is not carried into the new file: counted and named.
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    const std::string said = reports.MessageBoxes()[0].text;
    EXPECT_NE(said.find("old.RND"), std::string::npos) << said;
    EXPECT_NE(said.find(U8(u8"の 1 行は点として読めない")), std::string::npos) << said;
    EXPECT_EQ(reader_mutations::LineNamedIn(said), 9) << said;
}

// A point on the outline's side that is no outline point (a row the outline runs
// along), in memory and in the file: the boundary counts inside for both, so
// the point in memory stays, once, and the file's copy goes.
TEST_F(RndMergeTest, APointOnTheOutlinesSideIsKeptOnceFromMemory)
{
    LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"}, {0, 5, 5, "SIDE"},
                    {5, 5, 5, "IN"}});
    MarkOutline();
    const std::string in = File("old.RND", Header() + RndLine("F-SIDE", 0, 5, 7) + RndLine("F-FAR", 50, 50, 9));

    const std::string out = dir.File("new.RND");
    MergeRndFiles(list.data(), in.c_str(), out.c_str(), quiet);
    std::istringstream written(ReadFileBytes(out));
    std::vector<std::string> names;
    for (std::string l; std::getline(written, l);)
        if (l[0] != '*') names.push_back(l.substr(0, l.find(' ')));
    EXPECT_EQ(names, (std::vector<std::string>{"B1", "B2", "B3", "B4", "SIDE", "IN", "F-FAR"}));

    MergeRndIntoDocument(list.data(), in.c_str(), quiet);
    ASSERT_EQ(g_RndCount, 8);
    EXPECT_EQ(Name(5), "SIDE");
    EXPECT_EQ(g_RndPoints[5].flag1, 0);
    EXPECT_EQ(Name(7), "F-SIDE");
    EXPECT_EQ(g_RndPoints[7].flag1, 1);
    EXPECT_EQ(g_RndPoints[8].flag1, 0);
}

TEST_F(RndMergeTest, NewFileFromAHeaderOnlyFileAndOverItsOwnInput)
{
    const std::string in = File("old.RND", Header());
    MergeRndFiles(list.data(), in.c_str(), in.c_str(), quiet);
    const std::string bytes = ReadFileBytes(in);
    EXPECT_EQ(bytes.size(), 5u * 22u + 5u * 63u);
    EXPECT_TRUE(reports.MessageBoxes().empty());
}

// A merge into a new file stopped part way writes nothing: a file already of
// that name stays as it was, and the user is told, naming the file.
TEST_F(RndMergeTest, StoppedMergeIntoANewFileWritesNothingAndSaysSo)
{
    std::string rnd = Header();
    for (int k = 0; k < 4; ++k) rnd += RndLine("F", 20 + k, 20, 1);
    const std::string in = File("old.RND", rnd), out = File("new.RND", "held\r\n");
    StopAt view(2);
    MergeRndFiles(list.data(), in.c_str(), out.c_str(), view);
    EXPECT_EQ(ReadFileBytes(out), "held\r\n");
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    const std::string said = reports.MessageBoxes()[0].text;
    EXPECT_NE(said.find(in), std::string::npos) << said;
    EXPECT_NE(said.find(U8(u8"中止")), std::string::npos) << said;
}

TEST_F(RndMergeTest, FilesThatDoNotOpenAreReported)
{
    MergeRndFiles(list.data(), dir.File("missing.RND").c_str(), dir.File("out.RND").c_str(), quiet);
    MergeRndIntoDocument(list.data(), dir.File("missing.RND").c_str(), quiet);
    ASSERT_EQ(reports.MessageBoxes().size(), 2u);
    for (const auto& box : reports.MessageBoxes()) EXPECT_NE(box.text.find("missing.RND"), std::string::npos);
    EXPECT_EQ(g_RndCount, 6);
    EXPECT_EQ(ReadFileBytes(dir.File("out.RND")), "");
}

// ---- Into memory -------------------------------------------------------------------------

// File points whose line codes are held in memory already would join the
// points of the other survey in the numbering: the merge says so.
TEST_F(RndMergeTest, LineCodesHeldTwiceAreNamed)
{
    LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"}, {5, 5, 5, "_007"}});
    MarkOutline();
    const std::string in = File("old.RND", Header() + RndLine("_006", 20, 20, 9) + RndLine("_007.006", 30, 30, 9));
    MergeRndIntoDocument(list.data(), in.c_str(), quiet);
    ASSERT_EQ(g_RndCount, 7);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    const std::string& said = reports.MessageBoxes()[0].text;
    EXPECT_NE(said.find("old.RND"), std::string::npos) << said;
    EXPECT_NE(said.find(U8(u8"線番号 1 個")), std::string::npos) << said;
    EXPECT_NE(said.find(U8(u8"点 7 の _007.006")), std::string::npos) << said;
}

TEST_F(RndMergeTest, FilePointsJoinWithTheirFlagsAndNames)
{
    // "ABCDEFG" and the lead byte of a double-byte character in column 8.
    const std::string cut = std::string("ABCDEFG") + "\x82\xA0";
    const std::string in = File("old.RND", Header() + RndLine("F-IN", 2, 2, 9, 0, 0, 1) + RndLine("F-ON", 10, 5, 9) +
                                               RndLine("F-OUT", -1, 5, 9, 3, 7, 2) + RndLine(cut.c_str(), 30, 30, 1));
    MergeRndIntoDocument(list.data(), in.c_str(), quiet);
    ASSERT_EQ(g_RndCount, 10);
    ExpectEndMark();
    struct Case {
        int32_t index;
        const char* name;
        int16_t flag1;
        uint8_t flag2;
        int16_t flag3;
    };
    const Case cases[] = {
        {1, "B1", 0, 0, 0},   {5, "IN", 0, 0, 0},      {6, "OUT", 1, 1, 0},   // memory: outside is set aside
        {7, "F-IN", 1, 0, 1}, {8, "F-ON", 1, 0, 0},    {9, "F-OUT", 3, 0, 2}, // file: inside and on are set aside
        {10, "ABCDEFG", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Name(c.index), c.name);
        EXPECT_EQ(g_RndPoints[c.index].flag1, c.flag1);
        EXPECT_EQ(g_RndPoints[c.index].flag2, c.flag2);
        EXPECT_EQ(g_RndPoints[c.index].flag3, c.flag3);
    }
    EXPECT_EQ(g_RndPoints[9].X, -1);
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_EQ(g_TriLineCount, 0);   // no ".tri" beside the file
}

TEST_F(RndMergeTest, CompanionTinIsShiftedBehindThePoints)
{
    // 100 points in memory, the outline their first four.
    std::vector<stTestPoint> points = {{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"}};
    for (int k = 5; k <= 100; ++k) points.push_back({5, 5, 0, "P"});
    LoadTestPoints(points);
    MarkOutline();
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
    g_TriLines[2] = {2, 3, 4, 1, 0};
    g_TriLineCount = 2;
    WriteTriLineEndRecord(g_TriLines, 2);
    const int32_t capacity = g_TriLineCapacity;

    std::string rnd = Header();
    for (int k = 0; k < 4; ++k) rnd += RndLine("F", 20 + k, 20, 1);
    const std::string in = File("old.RND", rnd);
    const int32_t tri[] = {0, 0, 3, 1, 1, 2, 3, 4, -2, 3, TRI_NO_SIDE, 4, 4, 9, 9, 9};
    ASSERT_TRUE(WriteFileBytes(dir.File("old.tri"), std::string(reinterpret_cast<const char*>(tri), sizeof(tri))));
    MergeRndIntoDocument(list.data(), in.c_str(), quiet);

    ASSERT_EQ(g_RndCount, 104);
    ASSERT_EQ(g_TriLineCount, 4);   // the line naming point 9 of the file is left out
    const stTriLine expected[] = {{-1, -2, -1, -3, 0}, {-2, -3, -4, -1, 0}, {101, 102, 103, 104, 0},
                                  {102, 103, TRI_NO_SIDE, 104, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_TriLines[i + 1].start, expected[i].start);
        EXPECT_EQ(g_TriLines[i + 1].end, expected[i].end);
        EXPECT_EQ(g_TriLines[i + 1].left, expected[i].left);
        EXPECT_EQ(g_TriLines[i + 1].right, expected[i].right);
    }
    EXPECT_EQ(g_TriLines[5].start, TRI_END_MARK);
    EXPECT_EQ(g_TriLineCapacity, capacity);
    EXPECT_NE(g_TriValid, 0);
}

// The file's ".tri" names its points 1..4. A record whose left apex names a
// point the file does not have, or whose right apex is 0 (none found), names no
// merged point: it is left out like a record whose ends name none, instead of
// naming a point past the last or the last point in memory.
TEST_F(RndMergeTest, CompanionLinesWithAnApexNamingNoFilePointAreLeftOut)
{
    std::string rnd = Header();
    for (int k = 0; k < 4; ++k) rnd += RndLine("F", 20 + k, 20, 1);
    const std::string in = File("old.RND", rnd);
    const int32_t tri[] = {0, 0, 3, 1,           // header: three lines
                           1, 2, 9, 3,           // left apex 9: no such point
                           2, 3, 1, 0,           // right apex 0
                           3, 4, TRI_NO_SIDE, 1};
    ASSERT_TRUE(WriteFileBytes(dir.File("old.tri"), std::string(reinterpret_cast<const char*>(tri), sizeof(tri))));
    MergeRndIntoDocument(list.data(), in.c_str(), quiet);
    ASSERT_EQ(g_RndCount, 10);
    ASSERT_EQ(g_TriLineCount, 1);
    EXPECT_EQ(g_TriLines[1].start, 9);
    EXPECT_EQ(g_TriLines[1].end, 10);
    EXPECT_EQ(g_TriLines[1].left, TRI_NO_SIDE);
    EXPECT_EQ(g_TriLines[1].right, 7);
}

// A line of the file that is no point is skipped, so the points after it move
// up one number; whether the ".tri" counted that line (a damaged point) or not
// (a note) the file does not say. With such a line before a point the TIN is
// not merged: said, naming the ".tri", and the TIN in memory stays as it was.
// A line that is no point after the last point moves no number: merged.
TEST_F(RndMergeTest, CompanionTinAfterASkippedLineIsRefusedByName)
{
    const std::string points[] = {RndLine("F", 20, 20, 1), RndLine("G", 30, 20, 1), RndLine("H", 25, 30, 1)};
    const int32_t tri[] = {0, 0, 2, 1, 2, 1, TRI_NO_SIDE, 3, 1, 3, TRI_NO_SIDE, 2};
    struct {
        const char* label;
        std::string body;
        bool merged;
    } cases[] = {
        {"note between points", points[0] + "remark\r\n" + points[1] + points[2], false},
        {"note before points", "remark\r\n" + points[0] + points[1] + points[2], false},
        {"note after the last point", points[0] + points[1] + points[2] + "remark\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        ReportRecorder said;
        g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
        g_TriLineCount = 1;
        WriteTriLineEndRecord(g_TriLines, 1);
        const std::string in = File("old.RND", Header() + c.body);
        ASSERT_TRUE(WriteFileBytes(dir.File("old.tri"), std::string(reinterpret_cast<const char*>(tri), sizeof(tri))));
        MergeRndIntoDocument(list.data(), in.c_str(), quiet);
        EXPECT_EQ(g_RndCount, 9);
        if (c.merged) {
            ASSERT_EQ(g_TriLineCount, 3);
            EXPECT_EQ(g_TriLines[2].start, 8);
            EXPECT_EQ(g_TriLines[3].right, 8);
            ASSERT_EQ(said.MessageBoxes().size(), 1u);   // the skipped line only
            continue;
        }
        ASSERT_EQ(g_TriLineCount, 1);
        EXPECT_EQ(g_TriLines[1].start, 1);
        EXPECT_EQ(g_TriLines[1].right, 3);
        EXPECT_EQ(g_TriLines[2].start, TRI_END_MARK);
        ASSERT_EQ(said.MessageBoxes().size(), 2u);
        const std::string& tin = said.MessageBoxes()[1].text;
        EXPECT_NE(tin.find("old.tri"), std::string::npos) << tin;
        EXPECT_NE(tin.find(U8(u8"合成しませんでした")), std::string::npos) << tin;
    }
}

// A set's own read tells of triangles its TIN turns over on its points; the
// TIN of another set merged in was taken without that check. Of the two lines
// below, the same edge with the apex on one side, one turns its triangle over
// whichever way the axes run: told, naming the file and its point numbers, and
// the lines are kept as read.
TEST_F(RndMergeTest, TurnedTrianglesOfTheMergedTinAreTold)
{
    const std::string in =
        File("old.RND", Header() + RndLine("F", 20, 20, 1) + RndLine("G", 30, 20, 1) + RndLine("H", 25, 30, 1));
    const int32_t tri[] = {0, 0, 2, 1, 1, 2, TRI_NO_SIDE, 3, 2, 1, TRI_NO_SIDE, 3};
    ASSERT_TRUE(WriteFileBytes(dir.File("old.tri"), std::string(reinterpret_cast<const char*>(tri), sizeof(tri))));
    MergeRndIntoDocument(list.data(), in.c_str(), quiet);
    ASSERT_EQ(g_RndCount, 9);
    EXPECT_EQ(g_TriLineCount, 2);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    const std::string& said = reports.MessageBoxes()[0].text;
    EXPECT_NE(said.find("old.RND"), std::string::npos) << said;
    EXPECT_NE(said.find(U8(u8"裏返った三角形または面積のない三角形が 1 個")), std::string::npos) << said;
}

TEST_F(RndMergeTest, ShortCompanionTinIsRefusedAndTheTinStays)
{
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
    g_TriLineCount = 1;
    WriteTriLineEndRecord(g_TriLines, 1);
    const int32_t capacity = g_TriLineCapacity;
    const std::string in = File("old.RND", Header() + RndLine("F", 20, 20, 1) + RndLine("G", 21, 20, 1));
    const int32_t tri[] = {0, 0, 5, 1, 1, 2, 0, 0};   // five lines promised, half of one there
    ASSERT_TRUE(WriteFileBytes(dir.File("old.tri"), std::string(reinterpret_cast<const char*>(tri), sizeof(tri))));
    MergeRndIntoDocument(list.data(), in.c_str(), quiet);
    EXPECT_EQ(g_RndCount, 8);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_NE(reports.MessageBoxes()[0].text.find("old.tri"), std::string::npos);
    EXPECT_EQ(g_TriLineCount, 1);
    EXPECT_EQ(g_TriLines[1].start, 1);
    EXPECT_EQ(g_TriLineCapacity, capacity);
}

TEST_F(RndMergeTest, PointArrayThatCannotGrowKeepsThePointsAdded)
{
    ResetDocumentArrays(60);
    LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"}});
    MarkOutline();
    std::string rnd = Header();
    for (int k = 0; k < 10; ++k) rnd += RndLine("F", 20 + k, 20, k);
    const std::string in = File("old.RND", rnd);
    // The growth before the read and the one at the fifth point fail.
    FailNextGlobalAllocations(2);
    MergeRndIntoDocument(list.data(), in.c_str(), quiet);
    FailNextGlobalAllocations(0);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_NE(reports.MessageBoxes()[0].text.find(U8(u8"メモリ確保に失敗")), std::string::npos) << reports.MessageBoxes()[0].text;
    EXPECT_EQ(g_RndCapacity, 60);
    EXPECT_EQ(g_RndCount, 8);   // 51 records are kept free
    EXPECT_EQ(g_RndPoints[8].Z, 3);
    ExpectEndMark();
    EXPECT_EQ(g_DataModified, -1);
}

// The merge into the data stopped by the user part way, at its first point or
// after its last: all or nothing, as the other stopped runs are. The points, their
// flags, the TIN, the outline and the unsaved marks stay as they were before the
// merge, no TIN of the file is joined, and the user is told nothing was merged.
TEST_F(RndMergeTest, StoppedMergeIntoTheDataLeavesTheDataAsItWas)
{
    std::string rnd = Header();
    for (int k = 0; k < 4; ++k) rnd += RndLine("F", 20 + k, 20, 1);
    const std::string in = File("old.RND", rnd);
    const int32_t tri[] = {0, 0, 2, 1, 2, 1, TRI_NO_SIDE, 3, 2, 3, TRI_NO_SIDE, 4};
    ASSERT_TRUE(WriteFileBytes(dir.File("old.tri"), std::string(reinterpret_cast<const char*>(tri), sizeof(tri))));
    for (const int64_t at : {1, 4}) {
        SCOPED_TRACE(at);
        LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"},
                        {5, 5, 5, "IN"}, {20, 20, 6, "OUT"}});
        MarkOutline();
        g_RndPoints[5].flag1 = 2;
        g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
        g_TriLineCount = 1;
        WriteTriLineEndRecord(g_TriLines, 1);
        g_TriValid = 1;
        g_DataModified = 0;
        reports.ClearMessageBoxes();
        const std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 7);
        const std::vector<int32_t> outline = list;

        StopAt view(at);
        EXPECT_FALSE(MergeRndIntoDocument(list.data(), in.c_str(), view));

        ExpectPointsAsBefore(before, outline);
        ASSERT_EQ(g_TriLineCount, 1);
        EXPECT_EQ(g_TriLines[1].start, 1);
        EXPECT_EQ(g_TriLines[1].end, 2);
        EXPECT_EQ(g_TriLines[2].start, TRI_END_MARK);
        EXPECT_EQ(g_TriValid, 1);
        EXPECT_EQ(g_DataModified, 0);
        ASSERT_EQ(reports.MessageBoxes().size(), 1u);
        const std::string said = reports.MessageBoxes()[0].text;
        EXPECT_NE(said.find(in), std::string::npos) << said;
        EXPECT_NE(said.find(U8(u8"中止")), std::string::npos) << said;
    }
}

// A point file written over between the merge's check and its read, so that
// the read meets what the check refuses (behind the points, a line longer than
// any point file holds): nothing is merged, the file is named, and the data
// stay as they were.
TEST_F(RndMergeTest, AFileChangedBetweenTheCheckAndTheReadMergesNothing)
{
    const std::string checked = Header() + RndLine("F", 20, 20, 1) + RndLine("G", 21, 20, 1);
    const std::string in = File("changing.RND", checked);
    g_RndPoints[5].flag1 = 2;
    const std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 7);
    const std::vector<int32_t> outline = list;
    reports.ClearMessageBoxes();
    RewriteOnOpen view(in, checked + std::string(DOC_LINE_MAX_BYTES + 10, 'x'));
    EXPECT_FALSE(MergeRndIntoDocument(list.data(), in.c_str(), view));
    EXPECT_TRUE(view.rewritten);
    ExpectPointsAsBefore(before, outline);
    ASSERT_EQ(reports.MessageBoxes().size(), 1u);
    EXPECT_EQ(reports.MessageBoxes()[0].text.find(in), 0u) << reports.MessageBoxes()[0].text;
}

// The point file merged into the data swept over files one slip away from a
// good one (tests/support/ReaderMutations.h): refused naming its file and line
// with the data as they were, or merged as exactly the points the file holds.
TEST_F(RndMergeTest, MergeIntoTheDataMutationSweep)
{
    const std::string path = dir.File("in.RND");
    const reader_mutations::Reader read = [&](const std::string& text) {
        LoadTestPoints({{0, 0, 1, "B1"}, {0, 10, 2, "B2"}, {10, 10, 3, "B3"}, {10, 0, 4, "B4"},
                        {5, 5, 5, "IN"}, {20, 20, 6, "OUT"}});
        MarkOutline();
        reports.ClearMessageBoxes();
        WriteFileBytes(path, text);
        MergeRndIntoDocument(list.data(), path.c_str(), quiet);
        const int32_t before = 6;
        reader_mutations::Loaded r;
        r.kind = g_RndCount == before ? reader_mutations::Loaded::NOTHING : reader_mutations::Loaded::WHOLE;
        for (int32_t i = before + 1; i <= g_RndCount; ++i)
            r.values.insert(r.values.end(), {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
        // Lines that are no points are left out, counted and named.
        if (reports.MessageBoxes().size() == 1 &&
            reports.MessageBoxes()[0].text.find(U8(u8"点として読めないため")) != std::string::npos) {
            r.kind = reader_mutations::Loaded::LINES_LEFT_OUT;
            r.line = reader_mutations::LineNamedIn(reports.MessageBoxes()[0].text);
            return r;
        }
        if (!reports.MessageBoxes().empty()) {
            const std::string said = reports.MessageBoxes()[0].text;
            const bool named = reports.MessageBoxes().size() == 1 && said.find(path) == 0 && g_RndCount == before;
            return reader_mutations::Refused(named ? reader_mutations::LineNamedIn(said) : 0);
        }
        return r;
    };
    const reader_mutations::Family merge{"point file merge",
                                         Header() + RndLine("F-IN", 2.25, 2.5, 9.125) +
                                             RndLine("F-OUT", -1.5, 5.75, 8.5, 1, 0, 2) +
                                             RndLine("F-FAR", 50.125, 50.5, 7.25),
                                         true, ' ', read, {0.0}};   // an empty Z is 0
    EXPECT_EQ(reader_mutations::Sweep(merge, reader_mutations::ALL_SLIPS), "");
}

// The merge into a new file swept the same way: the file's lines that are no
// points are left out of the new file, counted and named; the points outside
// the outline are carried over exactly.
TEST_F(RndMergeTest, MergeIntoANewFileMutationSweep)
{
    const std::string in = dir.File("in.RND"), out = dir.File("new.RND");
    const reader_mutations::Reader read = [&](const std::string& text) {
        reports.ClearMessageBoxes();
        WriteFileBytes(in, text);
        kremove(out.c_str());
        MergeRndFiles(list.data(), in.c_str(), out.c_str(), quiet);
        std::istringstream written(ReadFileBytes(out));
        reader_mutations::Loaded r;
        r.kind = reader_mutations::Loaded::WHOLE;
        int32_t n = 0;
        for (std::string l; std::getline(written, l); ++n) {
            if (n < 5 + 5) continue;   // the header and the five points in memory not marked outside
            if (!l.empty() && l.back() == '\r') l.pop_back();
            stRndPoint p;
            // A line of the new file that is no point stands as a value no file holds.
            if (!ParseRndLine(l.c_str(), l.size(), &p)) p.X = p.Y = p.Z = std::nan("");
            r.values.insert(r.values.end(), {p.X, p.Y, p.Z});
        }
        if (reports.MessageBoxes().size() == 1 &&
            reports.MessageBoxes()[0].text.find(U8(u8"点として読めないため")) != std::string::npos) {
            r.kind = reader_mutations::Loaded::LINES_LEFT_OUT;
            r.line = reader_mutations::LineNamedIn(reports.MessageBoxes()[0].text);
        } else if (!reports.MessageBoxes().empty()) {
            const std::string said = reports.MessageBoxes()[0].text;
            return reader_mutations::Refused(said.find(in) == 0 ? reader_mutations::LineNamedIn(said) : 0);
        }
        return r;
    };
    // An empty Z is 0; a coordinate changed to 3.7 or eleven digits moves its
    // point across the outline, which decides what is carried over.
    const reader_mutations::Family merge{"point file merge into a new file",
                                         Header() + RndLine("F-OUT", -1.5, 5.75, 8.5, 1, 0, 2) +
                                             RndLine("F-IN", 2.25, 2.5, 9.125) +
                                             RndLine("F-FAR", 50.125, 50.5, 7.25),
                                         true, ' ', read, {0.0}, nullptr,
                                         [](const std::string& change, const std::string&) {
                                             return change == "fraction" || change == "eleven digits";
                                         }};
    EXPECT_EQ(reader_mutations::Sweep(merge, reader_mutations::ALL_SLIPS), "");
}
