// Tracing one level on small TINs made by hand: closed rings, open lines walked in
// pieces that meet, the outline ending a walk, holes under both hole flags and a
// level through TIN points; what reaches the work files. Engine level: the
// tracer on the document's arrays, no window.

#include "contour/ContourFiles.h"
#include "contour/ContourSpline.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "app/PickLists.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/TestSupport.h"
#include "tin/Tin.h"
#include "tin/TinHoles.h"
#include "tin/TinOrder.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Segment {
    double x0, y0, x1, y1;
    double Length() const { return std::hypot(x1 - x0, y1 - y0); }
};

// The drawn segments of a trace: to every pen-2 point from the point before.
std::vector<Segment> DrawnSegments(const CContourTracer& t)
{
    std::vector<Segment> s;
    for (int32_t i = 2; i <= t.Count(); ++i)
        if (t.Pen()[i] == CONTOUR_PEN_DRAW) s.push_back({t.X()[i - 1], t.Y()[i - 1], t.X()[i], t.Y()[i]});
    return s;
}

double DrawnLength(const CContourTracer& t)
{
    double sum = 0;
    for (const Segment& s : DrawnSegments(t)) sum += s.Length();
    return sum;
}

// Every traced point lies on the TIN line it names, at the traced height.
void ExpectPointsOnTheirLines(const CContourTracer& t, double h)
{
    for (int32_t i = 1; i <= t.Count(); ++i) {
        const stRndPoint& a = g_RndPoints[TriPoint(t.From()[i])];
        const stRndPoint& b = g_RndPoints[TriPoint(t.To()[i])];
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        const double s = std::fabs(dx) > std::fabs(dy) ? (t.X()[i] - a.X) / dx : (t.Y()[i] - a.Y) / dy;
        EXPECT_GE(s, -1e-12) << i;
        EXPECT_LE(s, 1 + 1e-12) << i;
        EXPECT_NEAR(a.X + s * dx, t.X()[i], 1e-9) << i;
        EXPECT_NEAR(a.Y + s * dy, t.Y()[i], 1e-9) << i;
        if (std::fabs(a.Z - b.Z) > CONTOUR_FLAT_LINE) EXPECT_NEAR(a.Z + s * (b.Z - a.Z), h, 1e-9) << i;
    }
}

class ContourTraceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        tracer.Release();
        FreeDocumentArrays();
        g_RndCount = g_TriLineCount = 0;
        g_TriFlag = 0;
    }
    // Loads the TIN and traces h on it.
    void Trace(double h)
    {
        ASSERT_TRUE(tracer.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
        ASSERT_EQ(tracer.Trace(h, g_TriFlag), 0);
        ExpectPointsOnTheirLines(tracer, h);
    }

    CContourTracer tracer;
};

// A square with its centre raised: four triangles round the top.
GridTin Pyramid(double top)
{
    GridTin g;
    g.points = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {5, 5, top}};
    g.triangles = {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};
    return g;
}

// A strip one unit wide along Y rising across it (z = X), its cells listed from the
// middle outwards so that the lowest-numbered crossing lies in the middle.
GridTin Strip(int cells)
{
    GridTin g;
    for (int i = 0; i <= cells; ++i) g.points.push_back({0, double(i), 0});
    for (int i = 0; i <= cells; ++i) g.points.push_back({1, double(i), 1});
    auto bottom = [](int i) { return static_cast<int32_t>(i + 1); };
    auto top = [cells](int i) { return static_cast<int32_t>(cells + 2 + i); };
    for (int k = 0; k < cells; ++k) {
        const int i = (cells / 2 + k) % cells;
        g.triangles.push_back({bottom(i), bottom(i + 1), top(i + 1)});
        g.triangles.push_back({bottom(i), top(i + 1), top(i)});
    }
    return g;
}

} // namespace

TEST_F(ContourTraceTest, ARingInsideTheTinClosesOnItsFirstPoint)
{
    const GridTin p = Pyramid(10);
    LoadTin(p.points, p.triangles);
    Trace(5.0);
    ASSERT_EQ(tracer.Count(), 5);
    EXPECT_EQ(tracer.Pen()[1], CONTOUR_PEN_MOVE);
    for (int32_t i = 2; i <= 5; ++i) EXPECT_EQ(tracer.Pen()[i], CONTOUR_PEN_DRAW);
    EXPECT_EQ(tracer.X()[5], tracer.X()[1]);
    EXPECT_EQ(tracer.Y()[5], tracer.Y()[1]);
    const ContourLine square = {{2.5, 2.5}, {2.5, 7.5}, {7.5, 7.5}, {7.5, 2.5}, {2.5, 2.5}};
    EXPECT_TRUE(SameLine(TraceRuns(tracer).at(0), square, 1e-12));
}

TEST_F(ContourTraceTest, LevelsOutsideTheHeightsFindNothing)
{
    const GridTin p = Pyramid(10);
    LoadTin(p.points, p.triangles);
    for (double h : {-0.5, 10.5}) {
        SCOPED_TRACE(h);
        Trace(h);
        EXPECT_EQ(tracer.CrossingCount(), 0);
        EXPECT_EQ(tracer.Count(), 0);
    }
}

TEST_F(ContourTraceTest, AWalkThatReachesTheOutlineDoesNotTurnBack)
{
    const GridTin strip = Strip(8);
    LoadTin(strip.points, strip.triangles);
    Trace(0.5);
    // The first walk starts in the middle and ends at the strip's end: the point
    // after it begins another crossing, not the first one again.
    int32_t next = 2;
    while (next <= tracer.Count() && tracer.Pen()[next] == CONTOUR_PEN_DRAW) ++next;
    ASSERT_LE(next, tracer.Count());
    EXPECT_EQ(std::fabs(tracer.Y()[next - 1] - 8.0) < 1e-12 || std::fabs(tracer.Y()[next - 1]) < 1e-12, true);
    EXPECT_FALSE(tracer.X()[next] == tracer.X()[1] && tracer.Y()[next] == tracer.Y()[1]);

    // The pieces meet: together they are the whole line X = 0.5 through every crossing.
    const std::vector<ContourLine> joined = JoinLines(TraceRuns(tracer));
    ASSERT_EQ(joined.size(), 1u);
    ContourLine expected;
    for (int i = 0; i <= 8; ++i) {
        expected.push_back({0.5, double(i)});
        if (i < 8) expected.push_back({0.5, i + 0.5});
    }
    EXPECT_TRUE(SameLine(joined[0], expected, 1e-12));
    EXPECT_NEAR(DrawnLength(tracer), 8.0, 1e-12);
}

TEST_F(ContourTraceTest, ABasinCutByTheOutlineGivesOneOpenLine)
{
    // z = distance from a centre just outside the west edge of a 10 x 10 grid.
    const GridTin g = MakeGridTin(11, 11, 0, 0, 1, 1, [](double x, double y) { return std::hypot(x - 5.2, y + 1.3); });
    LoadTin(g.points, g.triangles);
    Trace(4.55);
    const std::vector<ContourLine> joined = JoinLines(TraceRuns(tracer));
    ASSERT_EQ(joined.size(), 1u);
    const ContourLine& arc = joined[0];
    EXPECT_FALSE(arc.front() == arc.back());
    for (const auto& end : {arc.front(), arc.back()}) EXPECT_NEAR(end[1], 0.0, 1e-12);   // both ends on the west edge
    // Every crossing of the level is on the line once.
    EXPECT_EQ(arc.size(), static_cast<size_t>(tracer.CrossingCount()));
}

TEST_F(ContourTraceTest, SegmentsOverAHoleAreNotDrawnAndInvertedHolesShowOnlyThem)
{
    // A tilted plane z = X + 0.3 on a 9 x 9 grid; the hole is the square of rows and
    // columns 3..5 (its lines marked as the contour kind of hole marks them).
    const GridTin g = MakeGridTin(9, 9, 0, 0, 1, 1, [](double x, double) { return x + 0.3; });
    auto id = [](int r, int c) { return static_cast<int32_t>(r * 9 + c + 1); };
    const int32_t ring[] = {id(3, 3), id(3, 4), id(3, 5), id(4, 5), id(5, 5), id(5, 4), id(5, 3), id(4, 3)};
    auto load = [&](bool inverted) {
        LoadTin(g.points, g.triangles);
        g_PickList[0] = 8;
        for (int i = 0; i < 8; ++i) g_PickList[i + 1] = ring[i];
        g_PickList[9] = ring[0];
        MarkLinesInSelectionPolygon(9, 0);
        if (inverted) {
            for (int32_t i = 1; i <= g_TriLineCount; ++i)
                for (int32_t* v : {&g_TriLines[i].start, &g_TriLines[i].end, &g_TriLines[i].left, &g_TriLines[i].right})
                    if (*v != TRI_NO_SIDE) *v = -*v;
            g_TriFlag = 1;
        }
    };
    const double h = 4.0;   // X = 3.7, across the hole from Y = 3 to Y = 5
    struct Case {
        const char* name;
        bool inverted;
        double drawn;
        bool (*inside)(double y);
    };
    const Case cases[] = {
        {"holes as stored", false, 6.0, [](double y) { return y <= 3 + 1e-9 || y >= 5 - 1e-9; }},
        {"holes inverted", true, 2.0, [](double y) { return y >= 3 - 1e-9 && y <= 5 + 1e-9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.inverted);
        Trace(h);
        for (const Segment& s : DrawnSegments(tracer)) {
            EXPECT_TRUE(c.inside(s.y0) && c.inside(s.y1)) << s.y0 << " - " << s.y1;
            EXPECT_NEAR(s.x0, 3.7, 1e-12);
        }
        EXPECT_NEAR(DrawnLength(tracer), c.drawn, 1e-9);
        tracer.Release();
    }
}

TEST_F(ContourTraceTest, ALevelThroughTinPointsFollowsTheLineOnce)
{
    // z = X + 0.5 Y on a 6 x 6 grid: the level 2 runs from (2, 0) through the point
    // (1, 2) to (0, 4), passing three TIN points.
    const GridTin g = MakeGridTin(6, 6, 0, 0, 1, 1, [](double x, double y) { return x + 0.5 * y; });
    LoadTin(g.points, g.triangles);
    Trace(2.0);
    for (const Segment& s : DrawnSegments(tracer)) {
        EXPECT_NEAR(s.x0 + 0.5 * s.y0, 2.0, 1e-12);
        EXPECT_NEAR(s.x1 + 0.5 * s.y1, 2.0, 1e-12);
    }
    EXPECT_NEAR(DrawnLength(tracer), std::hypot(2.0, 4.0), 1e-9);
}

TEST_F(ContourTraceTest, ATopExactlyAtTheLevelWritesNothing)
{
    const GridTin p = Pyramid(7);
    LoadTin(p.points, p.triangles);
    Trace(7.0);
    EXPECT_NEAR(DrawnLength(tracer), 0.0, 1e-12);
}

// What the level writer makes of traces with lone points and closed runs of two
// points: neither reaches the files, and every part has at least two points.
TEST_F(ContourTraceTest, LonePointsAndClosedTwoPointRunsNeverReachTheFiles)
{
    TestTempDir dir;
    const GridTin pyramid = Pyramid(7);
    const GridTin strip = Strip(6);
    const GridTin plane = MakeGridTin(6, 6, 0, 0, 1, 1, [](double x, double y) { return x + 0.5 * y; });
    const struct {
        const char* name;
        const GridTin* tin;
        double h;
    } cases[] = {{"top at the level", &pyramid, 7.0}, {"strip in pieces", &strip, 0.5}, {"through points", &plane, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTin(c.tin->points, c.tin->triangles);
        ASSERT_EQ(AllocContourTraceBuffers(), 0);
        ASSERT_EQ(TraceContourLevel(c.h), 0);
        CContourWorkFiles files;
        const double leading[4] = {0, 10, 1, 5};
        ASSERT_TRUE(files.Open(dir.File("s").c_str(), dir.File("i").c_str(), false, leading));
        EXPECT_FALSE(WriteContourLevel(files, CONTOUR_METHOD_LINES, c.h).fileFailed);
        ASSERT_TRUE(files.Close());
        FreeContourTraceBuffers();
        const ContourFilesRead read = ReadContourFiles(ReadFileBytes(dir.File("s")), ReadFileBytes(dir.File("i")));
        ASSERT_TRUE(read.sound) << read.problem;
        for (const ContourPartRead& part : read.parts) {
            ASSERT_GE(part.points.size(), 2u);
            if (part.points.size() == 2) EXPECT_NE(part.points[0], part.points[1]);
        }
    }
}

namespace {

// Two traces of a level, point by point, bit for bit.
bool SameTrace(const stContourTrace& a, const stContourTrace& b)
{
    if (a.count != b.count) return false;
    for (int32_t i = 1; i <= a.count; ++i)
        if (std::memcmp(&a.x[i], &b.x[i], sizeof(double)) != 0 || std::memcmp(&a.y[i], &b.y[i], sizeof(double)) != 0 ||
            a.from[i] != b.from[i] || a.to[i] != b.to[i] || a.pen[i] != b.pen[i])
            return false;
    return true;
}

} // namespace

// Reading the points through a memory order (a copy in curve order) is only a way
// to read memory near memory read before: the traces of a TIN whose points and
// lines come in random order, with holes as stored and inverted, planned or not,
// and after its lines changed, are those read from the records, bit for bit.
TEST_F(ContourTraceTest, TracesReadThroughAMemoryOrderAreTheSame)
{
    const GridTin g = MakeGridTin(200, 200, 0, 0, 1, 1, [](double x, double y) {
        return 20 + 6 * std::sin(x / 23) * std::cos(y / 31) + 0.01 * x + 0.003 * y;
    }, [](int r, int c) { return (r * 7 + c * 3) % 5 == 0; });
    LoadTin(g.points, g.triangles);
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {   // a hole
        stTriLine& l = g_TriLines[i];
        if (std::hypot(g_RndPoints[l.start].X - 60, g_RndPoints[l.start].Y - 120) < 25) l.start = -l.start;
    }
    ShuffleDocumentTin(3, true);
    CTinOrder order;
    ASSERT_TRUE(order.Make(g_RndPoints, g_RndCount));
    std::vector<double> heights;
    for (double h = 14.05; h < 27; h += 0.75) heights.push_back(h);
    // The lines changing after the order was made (their number kept, as an edit
    // of the TIN leaves it) make the order look their ends up again.
    for (const int32_t triFlag : {0, 1}) {
        if (triFlag == 1) std::reverse(g_TriLines + 1, g_TriLines + g_TriLineCount + 1);
        for (const bool planned : {false, true}) {
            SCOPED_TRACE(std::to_string(triFlag) + (planned ? " planned" : " one by one"));
            CContourTracer records, ordered;
            ASSERT_TRUE(records.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
            ASSERT_TRUE(ordered.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, &order));
            if (planned) ASSERT_TRUE(ordered.PlanHeights(heights.data(), static_cast<int32_t>(heights.size())));
            int32_t traced = 0;
            for (const double h : heights) {
                ASSERT_EQ(records.Trace(h, triFlag), 0);
                ASSERT_EQ(ordered.Trace(h, triFlag), 0);
                EXPECT_TRUE(SameTrace(records.Last(), ordered.Last())) << h;
                traced += ordered.Count();
            }
            EXPECT_GT(traced, 5000);
        }
    }
}

// A command that changes the lines of a scattered TIN renews the document's order:
// the lines' ends are those of the lines as they now are, and with another number
// of points the order is made anew for them.
TEST_F(ContourTraceTest, RenewingTheDocumentOrderFollowsTheLines)
{
    const GridTin g = MakeGridTin(200, 200, 0, 0, 1, 1, [](double x, double y) { return x + 0.5 * y; });
    LoadTin(g.points, g.triangles);
    ShuffleDocumentTin(5, false);
    MakeDocumentTinOrder();
    ASSERT_TRUE(DocumentTinOrderKept());
    EXPECT_TRUE(DocumentOrderFollowsTheLines());
    std::reverse(g_TriLines + 1, g_TriLines + g_TriLineCount + 1);
    EXPECT_FALSE(DocumentOrderFollowsTheLines());
    RenewDocumentTinOrder();
    EXPECT_TRUE(DocumentOrderFollowsTheLines());
    --g_RndCount;
    RenewDocumentTinOrder();
    EXPECT_TRUE(DocumentTinOrderKept());
    EXPECT_EQ(DocumentTinOrder()->PointCount(), g_RndCount);
    EXPECT_TRUE(DocumentOrderFollowsTheLines());
    ++g_RndCount;
    ForgetDocumentTinOrder();
}

// The memory order is the points sorted stably by the cell they lie in along the
// curve, whatever the number of threads that sort them (a sort of two passes
// shared by two threads at 700,000 points): the cell codes here are worked out
// bit by bit, apart from the order's own. Points without a plan position, a
// single point, points all at one place and a TIN whose points lie on one line
// are ordered too.
TEST(TinOrder, MemoryOrderIsTheCurveSortOfTheCellsOnAnyThreadCount)
{
    struct Case {
        const char* name;
        int32_t count;
        std::function<void(stRndPoint&, int32_t, std::mt19937&)> place;
    };
    std::uniform_real_distribution<double> across(-500.0, 1500.0);
    const Case cases[] = {
        {"700,000 points at random", 700000, [&](stRndPoint& p, int32_t, std::mt19937& rng) {
             p.X = across(rng);
             p.Y = 0.5 * across(rng);
         }},
        {"some without a plan position", 5000, [&](stRndPoint& p, int32_t k, std::mt19937& rng) {
             p.X = k % 97 == 0 ? std::nan("") : across(rng);
             p.Y = k % 89 == 0 ? HUGE_VAL : across(rng);
         }},
        {"one point", 1, [](stRndPoint& p, int32_t, std::mt19937&) { p.X = p.Y = 3; }},
        {"all at one place", 300, [](stRndPoint& p, int32_t, std::mt19937&) { p.X = p.Y = 7; }},
        {"on one line", 4000, [](stRndPoint& p, int32_t k, std::mt19937&) {
             p.X = (k * 7919) % 4000;
             p.Y = 2;
         }},
    };
    const int before = omp_get_max_threads();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(17);
        std::vector<stRndPoint> points(static_cast<size_t>(c.count) + 1);
        for (int32_t k = 1; k <= c.count; ++k) c.place(points[static_cast<size_t>(k)], k, rng);
        // The cells as the order's rules state them, codes by interleaving bits one by one.
        double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
        for (int32_t k = 1; k <= c.count; ++k) {
            const stRndPoint& p = points[static_cast<size_t>(k)];
            if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
            lo[0] = std::min(lo[0], p.X), hi[0] = std::max(hi[0], p.X);
            lo[1] = std::min(lo[1], p.Y), hi[1] = std::max(hi[1], p.Y);
        }
        int bits = 0;
        while (bits < 12 && (int64_t{1} << (2 * bits)) * 2 < c.count) ++bits;
        const double side = double(1 << bits), span = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-300});
        const auto cellOf = [&](double v, int a) {
            const double f = (v - lo[a]) * (side / span);
            return !(f >= 0.0) ? 0u : f >= side ? static_cast<uint32_t>(side) - 1 : static_cast<uint32_t>(f);
        };
        std::vector<uint64_t> code(static_cast<size_t>(c.count) + 1);
        for (int32_t k = 1; k <= c.count; ++k) {
            const stRndPoint& p = points[static_cast<size_t>(k)];
            const uint32_t cx = cellOf(p.X, 0), cy = cellOf(p.Y, 1);
            for (int b = 0; b < bits; ++b)
                code[static_cast<size_t>(k)] |= uint64_t{(cx >> b) & 1u} << (2 * b) | uint64_t{(cy >> b) & 1u} << (2 * b + 1);
        }
        std::vector<int32_t> expected(static_cast<size_t>(c.count));
        std::iota(expected.begin(), expected.end(), 1);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int32_t a, int32_t b) { return code[static_cast<size_t>(a)] < code[static_cast<size_t>(b)]; });
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            omp_set_num_threads(threads);
            CTinOrder order;
            ASSERT_TRUE(order.Make(points.data(), c.count));
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), order.PointAt()));
            for (int32_t at = 0; at < c.count; ++at) ASSERT_EQ(order.PlaceOf()[order.PointAt()[at]], at);
        }
    }
    omp_set_num_threads(before);
}

// Planning the levels is only a faster way to the same traces: with any list
// budget (several passes, levels given up and listed again), with the pass over
// the lines shared by threads on a large TIN, with levels traced at once, and
// when the lists find no memory.
TEST_F(ContourTraceTest, PlannedLevelsTraceAsEachLevelAlone)
{
    // 300 x 300 points, some 270,000 lines.
    const GridTin g = MakeGridTin(300, 300, 0, 0, 1, 1, [](double x, double y) {
        return 20 + 6 * std::sin(x / 23) * std::cos(y / 31) + 0.01 * x + 0.003 * y;
    }, [](int r, int c) { return (r * 7 + c * 3) % 5 == 0; });
    LoadTin(g.points, g.triangles);
    std::vector<double> heights;
    for (double h = 14.05; h < 27; h += 0.75) heights.push_back(h);

    CContourTracer alone;
    ASSERT_TRUE(alone.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
    std::vector<stContourTrace> expected;
    for (double h : heights) {
        ASSERT_EQ(alone.Trace(h, 0), 0);
        expected.push_back(alone.Last());
    }
    const auto same = SameTrace;
    struct Listing {
        const char* name;
        int64_t budget;
        int32_t sampleStep;
        int64_t share;   // lines and crossings a thread
    };
    constexpr int64_t ALONE = int64_t{1} << 40;
    const Listing listings[] = {
        {"every level in one pass", int64_t{4} << 20, 64, ALONE},
        {"several passes", 2500, 64, ALONE},
        {"a pass a level", 1, 64, ALONE},
        {"rooms all too small", 2500, 1 << 30, ALONE},
        {"lines shared by the threads", int64_t{4} << 20, 64, 1000},
        {"lines shared by the threads, several passes", 2500, 64, 1000},
    };
    const int threads = omp_get_max_threads();
    std::vector<std::pair<int, Listing>> runs;   // each listing on 2, 3, 4 and 8 threads
    for (const int team : {2, 3, 4, 8})
        for (const Listing& l : listings) runs.emplace_back(team, l);
    for (const auto& [team, l] : runs) {
        SCOPED_TRACE(testing::Message() << l.name << ", " << team << " threads");
        omp_set_num_threads(team);
        ASSERT_TRUE(tracer.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
        tracer.SetListBudget(l.budget);
        tracer.SetSharing(l.sampleStep, l.share, l.share);
        ASSERT_TRUE(tracer.PlanHeights(heights.data(), static_cast<int32_t>(heights.size())));
        int32_t traced = 0;
        for (size_t i = 0; i < heights.size(); ++i) {
            ASSERT_EQ(tracer.Trace(heights[i], 0), 0);
            EXPECT_TRUE(same(tracer.Last(), expected[i])) << heights[i];
            traced += tracer.Count();
        }
        EXPECT_GT(traced, 10000);
        std::vector<stContourTrace> many;
        std::vector<int> results;
        tracer.TraceMany(heights.data(), static_cast<int32_t>(heights.size()), 0, many, results);
        for (size_t i = 0; i < heights.size(); ++i) {
            EXPECT_EQ(results[i], 0);
            EXPECT_TRUE(same(many[i], expected[i])) << heights[i];
        }
    }
    omp_set_num_threads(threads);
    // With no memory for the lists, each level is found by a pass of its own.
    ASSERT_TRUE(tracer.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
    FailNextGlobalAllocations(1 << 20);
    EXPECT_FALSE(tracer.PlanHeights(heights.data(), static_cast<int32_t>(heights.size())));
    std::vector<stContourTrace> many;
    std::vector<int> results;
    tracer.TraceMany(heights.data(), static_cast<int32_t>(heights.size()), 0, many, results);
    FailNextGlobalAllocations(0);
    for (size_t i = 0; i < heights.size(); ++i) {
        EXPECT_EQ(results[i], 0);
        EXPECT_TRUE(same(many[i], expected[i])) << heights[i];
    }
}

namespace {

// A drawn segment by its ends in a fixed order, for comparing segments whichever
// way they were walked.
std::array<double, 4> Unordered(const Segment& s)
{
    if (std::make_pair(s.x0, s.y0) <= std::make_pair(s.x1, s.y1)) return {s.x0, s.y0, s.x1, s.y1};
    return {s.x1, s.y1, s.x0, s.y0};
}

// What a level's trace must be however it passes TIN points: every drawn segment
// has a length and is drawn once, and no run turns back along the segment it
// came by.
void ExpectEachSegmentOnce(const CContourTracer& t)
{
    std::vector<std::array<double, 4>> seen;
    for (const Segment& s : DrawnSegments(t)) {
        EXPECT_GT(s.Length(), 1e-9) << s.x0 << ", " << s.y0;
        const std::array<double, 4> u = Unordered(s);
        for (const auto& v : seen) {
            bool same = true;
            for (int i = 0; i < 4; ++i) same = same && std::fabs(u[i] - v[i]) <= 1e-9;
            EXPECT_FALSE(same) << "drawn twice: " << u[0] << ", " << u[1] << " - " << u[2] << ", " << u[3];
        }
        seen.push_back(u);
    }
    for (int32_t i = 3; i <= t.Count(); ++i) {
        if (t.Pen()[i] != CONTOUR_PEN_DRAW || t.Pen()[i - 1] != CONTOUR_PEN_DRAW) continue;
        EXPECT_FALSE(std::fabs(t.X()[i] - t.X()[i - 2]) <= 1e-9 && std::fabs(t.Y()[i] - t.Y()[i - 2]) <= 1e-9)
            << "turns back at point " << i;
    }
}

} // namespace

// A level exactly at the height of TIN points, traced without a tolerance: a
// line through one point, a valley floor at the TIN's foot (reaching the outline,
// and inside it: walked round, it would turn back at its ends), a flat floor, a
// flat band across the TIN, and a ridge and a plateau at its top. Points at the
// level count as below it, as with the level tolerance: the level is drawn where
// the ground rises above it, each segment once, closed where that edge is.
TEST_F(ContourTraceTest, ALevelAtTinPointHeightsDrawsEachSegmentOnce)
{
    const auto tilted = [](double x, double y) { return x + 0.3 * y; };
    const auto valley = [](double, double y) { return std::fabs(y - 2); };
    const auto inner = [](double x, double y) { return std::fabs(y - 3) + std::max(0.0, std::fabs(x - 2) - 1); };
    const auto basin = [](double x, double y) { return std::max(2.0, std::max(std::fabs(x - 4), std::fabs(y - 4))); };
    const auto band = [](double x, double) { return x < 2 ? x : x > 4 ? x - 2 : 2.0; };
    const auto ridge = [](double, double y) { return -std::fabs(y - 2); };
    const auto plateau = [](double x, double y) {
        return std::min(2.0, 4 - std::max(std::fabs(x - 4), std::fabs(y - 4)));
    };
    struct Case {
        const char* name;
        GridTin tin;
        double h;
        double length;   // drawn in all
        size_t lines;    // after joining
        bool closed;
    };
    const Case cases[] = {
        {"a line through one point", MakeGridTin(5, 5, 0, 0, 1, 1, tilted), tilted(2, 2), std::hypot(1.2, 4.0), 1,
         false},
        {"a valley at the foot", MakeGridTin(5, 5, 0, 0, 1, 1, valley), 0.0, 4.0, 1, false},
        {"a valley at the foot inside the TIN", MakeGridTin(5, 7, 0, 0, 1, 1, inner), 0.0, 2.0, 1, false},
        {"a flat floor", MakeGridTin(9, 9, 0, 0, 1, 1, basin), 2.0, 16.0, 1, true},
        {"a flat band", MakeGridTin(7, 5, 0, 0, 1, 1, band), 2.0, 4.0, 1, false},
        {"a ridge at the top", MakeGridTin(5, 5, 0, 0, 1, 1, ridge), 0.0, 0.0, 0, false},
        {"a plateau at the top", MakeGridTin(9, 9, 0, 0, 1, 1, plateau), 2.0, 0.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTin(c.tin.points, c.tin.triangles);
        Trace(c.h);
        ExpectEachSegmentOnce(tracer);
        EXPECT_NEAR(DrawnLength(tracer), c.length, 1e-9);
        const std::vector<ContourLine> joined = JoinLines(TraceRuns(tracer));
        EXPECT_EQ(joined.size(), c.lines);
        for (const ContourLine& l : joined) EXPECT_EQ(l.front() == l.back(), c.closed);
        tracer.Release();
    }
}

namespace {

// The segments of level h worked out triangle by triangle, apart from the tracer:
// in each triangle the level runs between the crossings of its sides that have
// one end above h and the other at or below it (an end at h is the crossing);
// segments without length are left out, and a segment met in two triangles (a
// valley floor at h) counts once. Only the triangles drawn(t) says are looked at.
std::vector<std::array<double, 4>> SegmentsByTriangle(const GridTin& g, double h,
                                                      const std::function<bool(const TinTriangle&)>& drawn)
{
    std::vector<std::array<double, 4>> out;
    for (const TinTriangle& t : g.triangles) {
        if (!drawn(t)) continue;
        std::vector<std::array<double, 2>> ends;
        for (int k = 0; k < 3; ++k) {
            const TinPoint& p = g.points[static_cast<size_t>(t[k] - 1)];
            const TinPoint& q = g.points[static_cast<size_t>(t[(k + 1) % 3] - 1)];
            if ((p.z > h) == (q.z > h)) continue;
            const TinPoint& lo = p.z > h ? q : p;
            const TinPoint& hi = p.z > h ? p : q;
            const double s = (h - lo.z) / (hi.z - lo.z);
            ends.push_back({lo.x + s * (hi.x - lo.x), lo.y + s * (hi.y - lo.y)});
        }
        if (ends.size() != 2 || std::hypot(ends[0][0] - ends[1][0], ends[0][1] - ends[1][1]) < 1e-9) continue;
        const std::array<double, 4> u = Unordered({ends[0][0], ends[0][1], ends[1][0], ends[1][1]});
        const auto same = [&u](const std::array<double, 4>& v) {
            for (int i = 0; i < 4; ++i)
                if (std::fabs(u[i] - v[i]) > 1e-9) return false;
            return true;
        };
        if (std::none_of(out.begin(), out.end(), same)) out.push_back(u);
    }
    return out;
}

// The segments one list has and the other lacks, as text (empty when both hold
// the same segments, each as often).
std::string SegmentDifference(const std::vector<std::array<double, 4>>& expected, std::vector<std::array<double, 4>> drawn)
{
    const auto text = [](const char* what, const std::array<double, 4>& s) {
        return std::string(what) + " " + std::to_string(s[0]) + ", " + std::to_string(s[1]) + " - " +
               std::to_string(s[2]) + ", " + std::to_string(s[3]) + "\n";
    };
    std::string diff;
    for (const auto& e : expected) {
        const auto hit = std::find_if(drawn.begin(), drawn.end(), [&e](const std::array<double, 4>& d) {
            for (int i = 0; i < 4; ++i)
                if (std::fabs(e[i] - d[i]) > 1e-9) return false;
            return true;
        });
        if (hit == drawn.end()) diff += text("missing", e);
        else drawn.erase(hit);
    }
    for (const auto& d : drawn) diff += text("drawn over", d);
    return diff;
}

} // namespace

// Small TINs of random heights 0 to 3, so that the levels 0, 0.5, ... 3 meet many
// TIN points, flat triangles and flat areas exactly, traced without a tolerance:
// the drawn segments are those worked out triangle by triangle, none twice and
// none without length. The TIN has a notch in its outline, and a contour hole
// shaped like an L (its corner at (3, 3) turns inwards, so the triangle outside
// it there has two sides on the hole's edge): no segment is drawn in the hole
// and every one outside it is; with the holes inverted, the other way round.
TEST_F(ContourTraceTest, EverySegmentIsThatOfItsTriangleAtTinPointsAndRoundHoles)
{
    constexpr int ROWS = 7, COLS = 7;
    const auto id = [](int r, int c) { return static_cast<int32_t>(r * COLS + c + 1); };
    const std::array<int32_t, 8> ring = {id(2, 2), id(2, 3), id(2, 4), id(3, 4), id(3, 3), id(4, 3), id(4, 2), id(3, 2)};
    const auto inHole = [](double x, double y) {
        return x > 2 && y > 2 && ((x < 3 && y < 4) || (x < 4 && y < 3));
    };
    enum class Holes { None, Stored, Inverted };
    std::mt19937 rng(20261217);
    for (int tin = 0; tin < 150; ++tin) {
        std::array<double, ROWS * COLS> z{};
        for (double& v : z) v = static_cast<double>(rng() % 4);
        const uint64_t flips = (uint64_t{rng()} << 32) | rng();
        GridTin g = MakeGridTin(ROWS, COLS, 0, 0, 1, 1, [&](double x, double y) { return z[size_t(x * COLS + y)]; },
                                [&](int r, int c) { return (flips >> (r * COLS + c)) & 1; });
        // The notch: the cells of the last row from column 4 on.
        g.triangles.erase(std::remove_if(g.triangles.begin(), g.triangles.end(),
                                         [&](const TinTriangle& t) {
                                             return std::all_of(t.begin(), t.end(), [&](int32_t p) {
                                                 return g.points[size_t(p - 1)].x >= 5 && g.points[size_t(p - 1)].y >= 4;
                                             });
                                         }),
                          g.triangles.end());
        for (const Holes holes : {Holes::None, Holes::Stored, Holes::Inverted}) {
            LoadTin(g.points, g.triangles);
            if (holes != Holes::None) {
                g_PickList[0] = static_cast<int32_t>(ring.size());
                std::copy(ring.begin(), ring.end(), g_PickList + 1);
                g_PickList[ring.size() + 1] = ring[0];
                MarkLinesInSelectionPolygon(static_cast<int32_t>(ring.size() + 1), 0);
            }
            if (holes == Holes::Inverted) {
                for (int32_t i = 1; i <= g_TriLineCount; ++i)
                    for (int32_t* v : {&g_TriLines[i].start, &g_TriLines[i].end, &g_TriLines[i].left, &g_TriLines[i].right})
                        if (*v != TRI_NO_SIDE) *v = -*v;
                g_TriFlag = 1;
            }
            const auto drawn = [&](const TinTriangle& t) {
                double x = 0, y = 0;
                for (const int32_t p : t) {
                    x += g.points[size_t(p - 1)].x / 3;
                    y += g.points[size_t(p - 1)].y / 3;
                }
                return holes == Holes::None || inHole(x, y) == (holes == Holes::Inverted);
            };
            for (int k = 0; k <= 6; ++k) {
                const double h = 0.5 * k;
                SCOPED_TRACE("TIN " + std::to_string(tin) + ", holes " + std::to_string(int(holes)) + ", level " +
                             std::to_string(h));
                Trace(h);
                std::vector<std::array<double, 4>> traced;
                for (const Segment& s : DrawnSegments(tracer)) traced.push_back(Unordered(s));
                const std::string diff = SegmentDifference(SegmentsByTriangle(g, h, drawn), traced);
                ASSERT_TRUE(diff.empty()) << diff;
                tracer.Release();
            }
        }
    }
}
