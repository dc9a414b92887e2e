// The two ways of the triangulation core against each other and against an
// independent empty-circle check: the front read from the constrained Delaunay
// triangulation must give the very lines of the search front, and degenerate
// input must reach the search front with nothing half done.

#include "app/DataStore.h"
#include "tests/tin/CoincidentScans.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"
#include "tin/TinFront.h"
#include "tin/TinHeight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each point moves by at most this much in X and in Y while triangulating.
constexpr double JITTER_REACH = 32767 * TIN_JITTER_UNIT;

struct FrontRun {
    stTinFrontResult result;
    std::vector<stTriLine> lines;
    std::vector<uint8_t> marks;
};

// Marks 2 (fan complete) back to 0, as CalcTin leaves them.
std::vector<uint8_t> TakeClosedMarks()
{
    std::vector<uint8_t> marks;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        marks.push_back(g_RndPoints[k].flag2);
        if (g_RndPoints[k].flag2 == 2) g_RndPoints[k].flag2 = 0;
    }
    return marks;
}

// One run on the document's arrays; the marks it wrote are taken back.
FrontRun Triangulate(bool searchFront, ITinFrontEvents* events = nullptr)
{
    FrontRun run;
    run.result = TriangulateOutline(g_RndPoints, g_RndCount, g_BndList, g_TriLines, g_TriLineCapacity, 0.001,
                                    events, searchFront);
    g_TriLineCount = run.result.lineCount;
    run.lines = LineRecords();
    run.marks = TakeClosedMarks();
    return run;
}

double Side(const stRndPoint& a, const stRndPoint& b, const stRndPoint& p)
{
    return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
}

// The first inner line whose right apex lies inside the circle through its start,
// end and left apex by more than the jitter can explain; "" when none. Computed
// in long double on the stored coordinates, apart from the TIN's own predicates.
std::string EmptyCircleViolation()
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (l.left <= 0 || l.right <= 0) continue;
        const stRndPoint &a = g_RndPoints[l.start], &b = g_RndPoints[l.end], &c = g_RndPoints[l.left];
        const stRndPoint& q = g_RndPoints[l.right];
        const long double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
        const long double d = 2 * (bx * cy - by * cx);
        const long double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
        const long double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
        const long double r = std::sqrt(ux * ux + uy * uy);
        const long double qx = q.X - a.X - ux, qy = q.Y - a.Y - uy;
        const long double inside = r - std::sqrt(qx * qx + qy * qy);
        // Moving the four points by the jitter changes the circle by a few times it.
        if (inside > 8 * JITTER_REACH) {
            std::ostringstream s;
            s << "line " << i << ": apex " << l.right << " inside by " << static_cast<double>(inside);
            return s.str();
        }
    }
    return "";
}

// Points 1..N of the document's lines, by point number.
std::vector<uint8_t> TinVertices()
{
    std::vector<uint8_t> vertex(static_cast<size_t>(g_RndCount) + 1, 0);
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        vertex[static_cast<size_t>(TriPoint(g_TriLines[i].start))] = 1;
        vertex[static_cast<size_t>(TriPoint(g_TriLines[i].end))] = 1;
    }
    return vertex;
}

// The points inside the outline by its marks, outline points aside.
std::vector<int32_t> PointsInsideOutline()
{
    std::vector<int32_t> inside;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        if (!(p.state & RND_STATE_OUTLINE) && p.flag1 == 0 && p.flag2 == 0) inside.push_back(k);
    }
    return inside;
}

// The first of `inside` that no line of the TIN reaches, or where the height
// search does not find the point's own height; "" when none.
std::string InsidePointMissing(const std::vector<int32_t>& inside)
{
    const std::vector<uint8_t> vertex = TinVertices();
    for (const int32_t k : inside) {
        if (!vertex[static_cast<size_t>(k)]) return "point " + std::to_string(k) + " left out";
        const stRndPoint& p = g_RndPoints[k];
        double z = 0;
        if (!TinFindTriangleZ(p.X, p.Y, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr) ||
            std::fabs(z - p.Z) > 1e-6)
            return "point " + std::to_string(k) + ": no height or not its own";
    }
    return "";
}

// Whether any line properly crosses an outline line.
std::string OutlineCrossing()
{
    const int32_t n = g_BndList[0];
    for (int32_t i = n + 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        const stRndPoint &p = g_RndPoints[l.start], &q = g_RndPoints[l.end];
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t s = g_BndList[k], e = g_BndList[k + 1];
            if (s == l.start || s == l.end || e == l.start || e == l.end) continue;
            const stRndPoint &a = g_RndPoints[s], &b = g_RndPoints[e];
            if (Side(a, b, p) * Side(a, b, q) < 0 && Side(p, q, a) * Side(p, q, b) < 0)
                return "line " + std::to_string(i) + " crosses outline line " + std::to_string(k);
        }
    }
    return "";
}

// Survey rows, 1 m apart with a shot every 0.5 m, each off its place by up to
// 5 cm, inside a star of 16 corners (concave), counter-clockwise on the map.
void LoadSurveyRowsInStar()
{
    std::vector<Site> star;
    for (int k = 0; k < 16; ++k) {
        const double a = -2 * M_PI * k / 16, r = k % 2 ? 18.0 : 30.0;
        star.push_back({32 + r * std::cos(a), 32 + r * std::sin(a)});
    }
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    std::vector<Site> rows;
    for (int i = 1; i < 64; ++i)
        for (int j = 1; j < 128; ++j) rows.push_back({i + noise(rng), 0.5 * j + noise(rng)});
    LoadDocument(star, rows);
}

struct PointSet {
    const char* name;
    std::function<void()> load;
    bool small = true;   // checked whole and against the search front (both take long on a large set)
};

class MeshFrontTest : public TinArraysTest {};

TEST_F(MeshFrontTest, MakesTheLinesOfTheSearchFrontWithEmptyCirclesInsideTheOutline)
{
    const PointSet sets[] = {
        {"uniform random", [] { LoadDocument(SquareOutline(100), UniformSites(2000, 0.5, 99.5, 31)); }},
        {"clustered", [] { LoadDocument(SquareOutline(100), ClusteredSites(6, 300, 2.0, 0.5, 99.5, 32)); }},
        {"lattice, co-circular quadruples", [] { LoadDocument(SquareOutline(41), LatticeSites(40)); }},
        {"concave comb", [] { LoadDocument(CombOutline(), UniformSites(2500, 0.3, 99.7, 33)); }},
        {"survey rows in a star", LoadSurveyRowsInStar},
        // Enough triangles that the run gives the memory of whole groups of
        // them back while it goes on: the empty circles and the counts of
        // lines and triangles stand for the longer checks.
        {"uniform random, 30,000 points", [] { LoadDocument(SquareOutline(1000), UniformSites(30000, 0.5, 999.5, 34)); },
         false},
    };
    for (const PointSet& set : sets) {
        SCOPED_TRACE(set.name);
        set.load();
        PrepareOutline();
        const FrontRun mesh = Triangulate(false);
        ASSERT_EQ(mesh.result.stop, TinStop::Complete);
        EXPECT_FALSE(mesh.result.searchFront);
        if (set.small) EXPECT_EQ(CheckTin(), "");
        EXPECT_EQ(EmptyCircleViolation(), "");
        EXPECT_EQ(OutlineCrossing(), "");
        const int32_t v = TinVertexCount(), n = g_BndList[0];
        EXPECT_EQ(g_TriLineCount, 3 * v - n - 3);
        EXPECT_EQ(static_cast<int32_t>(TriangleSet().size()), 2 * v - n - 2);
        if (!set.small) continue;

        const FrontRun search = Triangulate(true);
        ASSERT_EQ(search.result.stop, TinStop::Complete);
        EXPECT_TRUE(search.result.searchFront);
        EXPECT_TRUE(SameLineRecords(mesh.lines, search.lines));
        EXPECT_EQ(mesh.marks, search.marks);
        EXPECT_EQ(mesh.result.usablePoints, search.result.usablePoints);
    }
}

// A row of survey points a hair inside an outline line, at survey coordinates:
// the points are triangulated on jittered coordinates, on which the row zigzags,
// and the empty strip between the row and the outline line was closed with
// triangles of three points of the row, flat on the stored coordinates, and with
// lines along the row over its points. The height found at a point of the row
// then came from its neighbours, millimetres off. Both ways must make a TIN of
// proper triangles only, with every point a corner that gives its own height.
TEST_F(MeshFrontTest, ClosesNoFlatTriangleAlongARowInsideAnOutlineLine)
{
    struct RowCase {
        const char* name;
        double step;
        int count;
        double inset;
    };
    const RowCase cases[] = {
        {"points exactly on one line, 10 um inside", 0.5, 39, 1e-5},
        {"decimal coordinates, 10 um inside", 0.4, 49, 1e-5},
        {"decimal coordinates, 20 um inside", 0.3, 66, 2e-5},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadRowInsideOutline(c.step, c.count, c.inset);
        FrontRun runs[2];
        for (const int way : {0, 1}) {
            SCOPED_TRACE(way ? "search front" : "mesh front");
            runs[way] = Triangulate(way == 1);
            ASSERT_EQ(runs[way].result.stop, TinStop::Complete);
            EXPECT_EQ(runs[way].result.searchFront, way == 1);
            EXPECT_EQ(FlatOrTurnedTriangle(TRI_MIN_DOUBLE_AREA), "");
            EXPECT_EQ(HeightMissAtPoints(1e-6), "");
            EXPECT_EQ(CheckTin(), "");
            EXPECT_EQ(g_TriLineCount, 3 * TinVertexCount() - g_BndList[0] - 3);
            EXPECT_EQ(RightTriangleSet(), TriangleSet());
        }
        EXPECT_TRUE(SameLineRecords(runs[0].lines, runs[1].lines));
    }
}

// A row of survey points 1 to 5 micrometres inside an outline line: nearer the
// line than the jitter, some of them end on or beyond the jittered outline line
// and no line reaches them. Each point inside the outline on its stored
// coordinates is either a corner of the TIN that gives its own height, or is
// counted among the points told as left out; none is lost without a word. A
// row exactly on the line stays outside and is not counted.
TEST_F(MeshFrontTest, TellsThePointsInsideTheOutlineThatNoLineReaches)
{
    constexpr int ROW = 39;
    for (const double inset : {0.0, 1e-6, 3e-6, 5e-6}) {
        SCOPED_TRACE(std::to_string(inset * 1e6) + " um inside");
        LoadRowInsideOutline(0.5, ROW, inset);
        std::vector<int32_t> inside;
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            const stRndPoint& p = g_RndPoints[k];
            if (!(p.state & RND_STATE_OUTLINE) && p.flag1 == 0 && p.flag2 == 0) inside.push_back(k);
        }
        ASSERT_EQ(inside.size(), static_cast<size_t>(g_RndCount - g_BndList[0] - (inset > 0 ? 0 : ROW)));
        for (const int way : {0, 1}) {
            SCOPED_TRACE(way ? "search front" : "mesh front");
            const FrontRun run = Triangulate(way == 1);
            ASSERT_EQ(run.result.stop, TinStop::Complete);
            std::vector<uint8_t> vertex(static_cast<size_t>(g_RndCount) + 1, 0);
            for (int32_t i = 1; i <= g_TriLineCount; ++i) {
                vertex[static_cast<size_t>(TriPoint(g_TriLines[i].start))] = 1;
                vertex[static_cast<size_t>(TriPoint(g_TriLines[i].end))] = 1;
            }
            std::vector<int32_t> missing;
            for (const int32_t k : inside) {
                if (!vertex[static_cast<size_t>(k)]) {
                    missing.push_back(k);
                    continue;
                }
                const stRndPoint& p = g_RndPoints[k];
                double z = 0;
                ASSERT_TRUE(TinFindTriangleZ(p.X, p.Y, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr)) << k;
                EXPECT_NEAR(z, p.Z, 1e-6) << "point " << k;
            }
            EXPECT_EQ(run.result.insideLeftOut, static_cast<int32_t>(missing.size()));
            if (missing.empty()) EXPECT_EQ(run.result.insideLeftOutExample, 0);
            else EXPECT_TRUE(std::find(missing.begin(), missing.end(), run.result.insideLeftOutExample) != missing.end())
                     << "example " << run.result.insideLeftOutExample;
        }
    }
}

// Survey points a few micrometres inside outline lines, nearer them than the
// jitter moves a point: a row 1 to 5 um inside a slanted outline line, and
// points in a sharp corner of the outline, near both its lines. Every point
// inside the outline is a corner of the TIN that gives its own height, on both
// ways, and none is told as left out.
TEST_F(MeshFrontTest, KeepsEveryPointInsideTheOutlineHoweverNearItsLines)
{
    struct NearCase {
        const char* name;
        std::function<void()> load;
    };
    const NearCase cases[] = {
        {"row 1 um inside", [] { LoadRowInsideOutline(0.5, 39, 1e-6); }},
        {"row 3 um inside", [] { LoadRowInsideOutline(0.5, 39, 3e-6); }},
        {"row 5 um inside", [] { LoadRowInsideOutline(0.5, 39, 5e-6); }},
        {"points in a sharp corner", [] {
             // A wedge of 4 degrees: its points 0.15 to 0.45 mm from the tip lie
             // 5 to 16 um from both its lines.
             constexpr double X0 = -29950.123, Y0 = 49870.456, HALF = 2 * M_PI / 180;
             const std::vector<Site> wedge = {{X0, Y0},
                                              {X0 + 60 * std::cos(HALF), Y0 - 60 * std::sin(HALF)},
                                              {X0 + 60 * std::cos(HALF), Y0 + 60 * std::sin(HALF)}};
             std::vector<Site> sites = {{X0 + 1.5e-4, Y0 + 1e-6}, {X0 + 3e-4, Y0 - 2e-6}, {X0 + 4.5e-4, Y0 + 3e-6}};
             for (int i = 3; i < 59; i += 2)
                 for (int j = -i / 40; j <= i / 40; ++j) sites.push_back({X0 + i + 0.1 * (j % 2), Y0 + 0.9 * j});
             LoadDocument(wedge, sites);
             for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = 10.0 + 0.002 * (k % 9);
             PrepareOutline();
         }},
    };
    for (const NearCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.load();
        const std::vector<int32_t> inside = PointsInsideOutline();
        FrontRun runs[2];
        for (const int way : {0, 1}) {
            SCOPED_TRACE(way ? "search front" : "mesh front");
            runs[way] = Triangulate(way == 1);
            ASSERT_EQ(runs[way].result.stop, TinStop::Complete);
            EXPECT_EQ(InsidePointMissing(inside), "");
            EXPECT_EQ(runs[way].result.insideLeftOut, 0);
            EXPECT_EQ(FlatOrTurnedTriangle(TRI_MIN_DOUBLE_AREA), "");
            EXPECT_EQ(CheckTin(), "");
            EXPECT_EQ(g_TriLineCount, 3 * TinVertexCount() - g_BndList[0] - 3);
        }
        EXPECT_TRUE(SameLineRecords(runs[0].lines, runs[1].lines));
    }
}

// A grid scan read from a file with three decimals whose edge rows lie on the
// outline through its corners up to the rounding: its edge points are on the
// outline lines, outside, and stay out of the TIN untold, and its inner points
// are corners of a proper TIN that give their own heights, on both ways.
TEST_F(MeshFrontTest, TriangulatesAGridScanWhoseEdgeRowsLieOnTheOutline)
{
    constexpr int COLUMNS = 41, ROWS = 31;
    LoadRoundedGridScan(COLUMNS, ROWS);
    const std::vector<int32_t> inside = PointsInsideOutline();
    ASSERT_EQ(inside.size(), static_cast<size_t>((COLUMNS - 2) * (ROWS - 2)));
    for (const int way : {0, 1}) {
        SCOPED_TRACE(way ? "search front" : "mesh front");
        const FrontRun run = Triangulate(way == 1);
        ASSERT_EQ(run.result.stop, TinStop::Complete);
        EXPECT_EQ(InsidePointMissing(inside), "");
        EXPECT_EQ(run.result.insideLeftOut, 0);
        EXPECT_EQ(TinVertexCount(), static_cast<int32_t>(inside.size()) + 4);
        EXPECT_EQ(FlatOrTurnedTriangle(TRI_MIN_DOUBLE_AREA), "");
        EXPECT_EQ(CheckTin(), "");
        EXPECT_EQ(g_TriLineCount, 3 * TinVertexCount() - g_BndList[0] - 3);
    }
}

// Early ends leave what the search front leaves: the lines so far in the same
// order, the same marks.
TEST_F(MeshFrontTest, StopsAtTheSameLineAsTheSearchFront)
{
    class StopAfter : public ITinFrontEvents {
    public:
        explicit StopAfter(int triangles) : m_left(triangles) {}
        TinGoOn TriangleClosed(int32_t, int32_t, int32_t, int32_t) override
        {
            return --m_left > 0 ? TinGoOn::Continue : TinGoOn::Stop;
        }

    private:
        int m_left;
    };
    LoadDocument(CombOutline(), UniformSites(800, 0.3, 99.7, 34));
    PrepareOutline();
    FrontRun runs[2];
    for (const int way : {0, 1}) {
        StopAfter stop(700);
        runs[way] = Triangulate(way == 1, &stop);
        for (int32_t i = g_TriLineCount + 1; i < g_TriLineCapacity; ++i)
            ASSERT_EQ(g_TriLines[i].start, 0) << "record " << i << " not cleared";
    }
    const stTinFrontResult results[2] = {runs[0].result, runs[1].result};
    EXPECT_EQ(results[0].stop, TinStop::Aborted);
    EXPECT_EQ(results[1].stop, TinStop::Aborted);
    EXPECT_EQ(results[0].stopA, results[1].stopA);
    EXPECT_EQ(results[0].stopB, results[1].stopB);
    EXPECT_TRUE(SameLineRecords(runs[0].lines, runs[1].lines));
    EXPECT_EQ(runs[0].marks, runs[1].marks);
}

// The lines shown while the front runs are those of the search front at the same
// triangle, as are the marks then; enough points that the lines still to come
// outgrow the run's first queue.
TEST_F(MeshFrontTest, ShowsTheLinesOfTheSearchFrontWhileRunning)
{
    class ShowEvery : public ITinFrontEvents {
    public:
        TinGoOn TriangleClosed(int32_t lineCount, int32_t, int32_t, int32_t) override
        {
            m_lineCount = lineCount;
            return ++m_closed % 211 == 0 ? TinGoOn::ShowLines : TinGoOn::Continue;
        }
        void LinesShown() override
        {
            shown.emplace_back(g_TriLines + 1, g_TriLines + 1 + m_lineCount);
            std::vector<uint8_t> marks;
            for (int32_t k = 1; k <= g_RndCount; ++k) marks.push_back(g_RndPoints[k].flag2);
            marksShown.push_back(marks);
        }
        std::vector<std::vector<stTriLine>> shown;
        std::vector<std::vector<uint8_t>> marksShown;

    private:
        int m_closed = 0;
        int32_t m_lineCount = 0;
    };
    LoadDocument(CombOutline(), UniformSites(6000, 0.3, 99.7, 36));
    PrepareOutline();
    ShowEvery events[2];
    FrontRun runs[2];
    for (const int way : {0, 1}) runs[way] = Triangulate(way == 1, &events[way]);
    ASSERT_EQ(runs[0].result.stop, TinStop::Complete);
    EXPECT_FALSE(runs[0].result.searchFront);
    EXPECT_TRUE(SameLineRecords(runs[0].lines, runs[1].lines));
    ASSERT_GT(events[0].shown.size(), 10u);
    ASSERT_EQ(events[0].shown.size(), events[1].shown.size());
    for (size_t i = 0; i < events[0].shown.size(); ++i) {
        SCOPED_TRACE("shown " + std::to_string(i));
        EXPECT_TRUE(SameLineRecords(events[0].shown[i], events[1].shown[i]));
        EXPECT_EQ(events[0].marksShown[i], events[1].marksShown[i]);
    }
}

// The points are triangulated before the first line: the front says how many at
// its start and how far it is every 65,536 points, so that a bar can move then;
// the search front has no such step.
TEST_F(MeshFrontTest, TellsHowFarTheTriangulationIsBeforeTheLines)
{
    class Recorder : public ITinFrontEvents {
    public:
        void FrontStarted(int64_t, int32_t points) override { toTriangulate = points; }
        bool Preparing(int32_t done) override
        {
            preparing.push_back(done);
            return true;
        }
        int32_t toTriangulate = -1;
        std::vector<int32_t> preparing;
    };
    LoadDocument(CombOutline(), UniformSites(140000, 0.3, 99.7, 37));
    PrepareOutline();
    Recorder mesh;
    ASSERT_EQ(Triangulate(false, &mesh).result.stop, TinStop::Complete);
    ASSERT_GT(mesh.toTriangulate, 65536);   // the points inside the comb and its corners
    std::vector<int32_t> steps;
    for (int32_t done = 65536; done <= mesh.toTriangulate; done += 65536) steps.push_back(done);
    EXPECT_EQ(mesh.preparing, steps);

    LoadDocument(CombOutline(), UniformSites(2000, 0.3, 99.7, 38));
    PrepareOutline();
    Recorder search;
    ASSERT_EQ(Triangulate(true, &search).result.stop, TinStop::Complete);
    EXPECT_EQ(search.toTriangulate, 0);
    EXPECT_TRUE(search.preparing.empty());
}

// An outline that touches or crosses itself: the search front makes the TIN (or
// stops) as it always did. (Points at one X, Y are left out before either front
// runs: CoincidentPointsTest.)
TEST_F(MeshFrontTest, DegenerateInputGoesToTheSearchFront)
{
    const PointSet sets[] = {
        {"outline touching itself at a corner",
         [] {
             // Two squares meeting at (10, 10): the outline passes that point twice.
             LoadDocument({{0, 0}, {0, 10}, {10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 0}},
                          UniformSites(150, 0.5, 19.5, 36));
             const int32_t ring[] = {1, 2, 3, 4, 5, 6, 3, 7};
             g_BndList[0] = 8;
             for (int32_t i = 0; i < 8; ++i) g_BndList[i + 1] = ring[i];
             g_BndList[9] = 1;
         }},
        {"outline crossing itself",
         [] { LoadDocument({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, UniformSites(60, 0.5, 9.5, 5)); }},
    };
    for (const PointSet& set : sets) {
        SCOPED_TRACE(set.name);
        set.load();
        PrepareOutline();
        const FrontRun mesh = Triangulate(false);
        const FrontRun search = Triangulate(true);
        EXPECT_TRUE(mesh.result.searchFront);
        EXPECT_EQ(mesh.result.stop, search.result.stop);
        EXPECT_TRUE(SameLineRecords(mesh.lines, search.lines));
        EXPECT_EQ(mesh.marks, search.marks);
    }
}

} // namespace
