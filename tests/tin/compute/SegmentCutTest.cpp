// Cutting the TIN along plan segments: one triangle against a segment (crossings,
// ends inside, vertices, edges run along), the stretches of a segment through the
// grid against brute force and against its own length, the buffer, point-list,
// count and callback modes, and the chaining of stretches into one line.

#include "tin/TriMeshSearch.h"

#include "tests/tin/TestTin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double EPS = 1e-9;

// Triangle A (0, 0), B (0, 4), C (4, 0) in TIN order, z = X + Y.
TEST(ClipSegmentToTriangle, Cases)
{
    const stRndPoint A{0, 0, 0}, B{0, 4, 4}, C{4, 0, 4};
    struct Case {
        const char* name;
        double px, py, qx, qy;
        int border;
        int result;
        double stretch[2][2];   // plan points; z = X + Y
    };
    const Case cases[] = {
        {"crosses two edges", 1, -1, 1, 5, 0, TRI_CLIP_CROSSING, {{1, 3}, {1, 0}}},
        {"one end inside", 1, 1, 1, 5, 0, TRI_CLIP_ONE_END, {{1, 3}, {1, 1}}},
        {"both ends inside", 1, 1, 2, 1, 0, TRI_CLIP_INSIDE, {{1, 1}, {2, 1}}},
        {"outside", 5, 5, 6, 6, 0, TRI_CLIP_NONE, {}},
        {"through the apex C and across A-B", 6, -1, -2, 3, 0, TRI_CLIP_CROSSING, {{0, 2}, {4, 0}}},
        {"in through vertex B, out across C-A", -1, 6, 3, -2, 0, TRI_CLIP_CROSSING, {{0, 4}, {2, 0}}},
        {"touching vertex C only", 5, 1, 3, -1, 0, TRI_CLIP_NONE, {}},
        {"along the border A-B its way", 0, -1, 0, 5, TRI_BORDER_FIRST_SIDE, TRI_CLIP_INSIDE, {{0, 0}, {0, 4}}},
        {"along A-B its way, no border", 0, 1, 0, 3, 0, TRI_CLIP_INSIDE, {{0, 1}, {0, 3}}},
        {"along A-B against it, no border", 0, 5, 0, -1, 0, TRI_CLIP_NONE, {}},
        {"along the border A-B against it", 0, 5, 0, -1, TRI_BORDER_FIRST_SIDE, TRI_CLIP_INSIDE, {{0, 4}, {0, 0}}},
        {"along A-B meeting it at A only", 0, -2, 0, 0, TRI_BORDER_FIRST_SIDE, TRI_CLIP_NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double stretch[2][3] = {};
        const int r = ClipSegmentToTriangle(&A, &B, &C, c.px, c.py, c.qx, c.qy, stretch, c.border);
        EXPECT_EQ(r, c.result);
        if (r == TRI_CLIP_NONE) continue;
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(stretch[k][0], c.stretch[k][0], EPS);
            EXPECT_NEAR(stretch[k][1], c.stretch[k][1], EPS);
            EXPECT_NEAR(stretch[k][2], c.stretch[k][0] + c.stretch[k][1], EPS);
        }
    }
}

// A segment along a side gives that side's corners as they are surveyed, in plan
// and in height, where it reaches them: heights more than twice apart, as near the
// sea, that stepping the whole side from one corner misses in the last place.
TEST(ClipSegmentToTriangle, AlongASideItsCornersAreExact)
{
    const stRndPoint A{0, 0, 2.105}, B{0.3, 4.1, 7.331}, C{4, 0, 3.1};
    struct Case {
        const char* name;
        double px, py, qx, qy;
        int border;
        const stRndPoint* first;
        const stRndPoint* second;
    };
    const Case cases[] = {
        {"from corner to corner", A.X, A.Y, B.X, B.Y, 0, &A, &B},
        {"beyond both corners", -0.3, -4.1, 0.6, 8.2, 0, &A, &B},
        {"on the border against its way", 0.6, 8.2, A.X, A.Y, TRI_BORDER_FIRST_SIDE, &B, &A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double stretch[2][3] = {};
        ASSERT_EQ(ClipSegmentToTriangle(&A, &B, &C, c.px, c.py, c.qx, c.qy, stretch, c.border), TRI_CLIP_INSIDE);
        const stRndPoint* ends[2] = {c.first, c.second};
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(stretch[k][0], ends[k]->X) << k;
            EXPECT_EQ(stretch[k][1], ends[k]->Y) << k;
            EXPECT_EQ(stretch[k][2], ends[k]->Z) << k;
        }
    }
}

struct Stretch {
    double p[2][4];
};

bool Before(const Stretch& a, const Stretch& b)
{
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i)
            if (a.p[k][i] != b.p[k][i]) return a.p[k][i] < b.p[k][i];
    return false;
}

// The stretches of every stored triangle, nearer point first, as the grid should report them.
std::vector<Stretch> BruteStretches(const TestTin& tin, double x1, double y1, double x2, double y2)
{
    std::vector<Stretch> out;
    const std::vector<uint8_t> owners = ExpectedOwners(tin);
    for (int32_t i = 1; i <= tin.LineCount(); ++i) {
        const stTriLine& l = tin.lines[i];
        if (!owners[i] || l.start <= 0 || l.end <= 0 || l.right <= 0) continue;
        int border = l.left == TRI_NO_SIDE ? TRI_BORDER_FIRST_SIDE : 0;
        const stTriLine& n = tin.lines[i + 1];
        if (border && i < tin.LineCount() && n.left == TRI_NO_SIDE && n.start == l.end && n.end == l.right)
            border |= TRI_BORDER_SECOND_SIDE;
        double raw[2][3];
        if (ClipSegmentToTriangle(&tin.points[l.start], &tin.points[l.end], &tin.points[l.right], x1, y1, x2, y2, raw,
                                  border) == TRI_CLIP_NONE)
            continue;
        Stretch p;
        for (int k = 0; k < 2; ++k) {
            for (int j = 0; j < 3; ++j) p.p[k][j] = raw[k][j];
            p.p[k][3] = std::hypot(raw[k][0] - x1, raw[k][1] - y1);
        }
        if (p.p[1][3] < p.p[0][3]) std::swap(p.p[0], p.p[1]);
        out.push_back(p);
    }
    return out;
}

class SegmentCut : public ::testing::Test {
protected:
    void SetUp() override
    {
        tin = JitteredGrid(20, 20, 5.0, 1.0, 17,
                           [](double x, double y) { return 10.0 + 0.2 * x - 0.1 * y + 0.001 * x * y; });
        grid.m_FourValues = 1;
        grid.m_StretchStride = 64;
        ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    }
    std::vector<Stretch> Cut(double x1, double y1, double x2, double y2, int maxStretches = 10000)
    {
        std::vector<Stretch> buffer(maxStretches + 1);
        const int n = grid.IntersectSegment(x1, y1, x2, y2, buffer.data(), maxStretches, 1, 1, 0.001, 0);
        buffer.resize(n);
        return buffer;
    }

    TestTin tin;
    CTriMeshSearchODN grid;
};

// On the point records, then on the grid's copy of the corners (bit for bit the
// same stretches), the TIN numbered as made and numbered at random.
TEST_F(SegmentCut, StretchesEqualBruteForceAndTileTheSegment)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> pos(0.5, 99.5);
    for (int k = 0; k < 1200; ++k) {
        if (k % 300 == 0) {
            SetUp();
            if (k >= 600)
                ShuffleTinNumbering(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount(), 5, false);
            ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
            if (k % 600 == 300) ASSERT_TRUE(grid.BuildCornerCopy());
        }
        const double x1 = pos(rng), y1 = pos(rng), x2 = pos(rng), y2 = pos(rng);
        SCOPED_TRACE(testing::Message() << "(" << x1 << ", " << y1 << ") -> (" << x2 << ", " << y2 << ")"
                                        << (grid.HasCornerCopy() ? " on the corner copy" : " on the records")
                                        << (k >= 600 ? ", numbered at random" : ""));
        std::vector<Stretch> got = Cut(x1, y1, x2, y2);
        std::vector<Stretch> want = BruteStretches(tin, x1, y1, x2, y2);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(grid.IntersectSegment(x1, y1, x2, y2, nullptr, 1, 1, 1, 0.001, 0), static_cast<int>(want.size()));
        // Slot 0 holds the stretch that begins nearest the start.
        for (const Stretch& p : got) EXPECT_LE(got[0].p[0][3], p.p[0][3]);
        std::sort(got.begin(), got.end(), Before);
        std::sort(want.begin(), want.end(), Before);
        double length = 0.0;
        for (size_t i = 0; i < got.size(); ++i) {
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 4; ++b) EXPECT_EQ(got[i].p[a][b], want[i].p[a][b]);
            length += got[i].p[1][3] - got[i].p[0][3];
            // Heights on the TIN at both ends.
            for (int a = 0; a < 2; ++a) {
                double z = 0.0;
                ASSERT_NE(grid.FindZ(got[i].p[a][0], got[i].p[a][1], &z), 0);
                EXPECT_NEAR(got[i].p[a][2], z, 1e-9);
            }
        }
        EXPECT_NEAR(length, std::hypot(x2 - x1, y2 - y1), 1e-9);
    }
}

TEST_F(SegmentCut, RunningAlongTheBorderGivesItsSidesOnce)
{
    // The border X = 0 from Y = 2 to Y = 18 in both directions, and an inner grid line.
    struct Case {
        const char* name;
        double x1, y1, x2, y2, length;
    };
    const Case cases[] = {
        {"border, its way round", 0.0, 18.0, 0.0, 2.0, 16.0},
        {"border, against it", 0.0, 2.0, 0.0, 18.0, 16.0},
        {"border beyond the corner", 0.0, -3.0, 0.0, 7.0, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double length = 0.0;
        for (const Stretch& p : Cut(c.x1, c.y1, c.x2, c.y2)) length += p.p[1][3] - p.p[0][3];
        EXPECT_NEAR(length, c.length, 1e-9);
    }
}

TEST_F(SegmentCut, BufferPointListCountAndCallbackModes)
{
    const double x1 = 3.3, y1 = 4.1, x2 = 71.0, y2 = 55.5;
    const std::vector<Stretch> all = Cut(x1, y1, x2, y2);
    ASSERT_GT(all.size(), 10u);

    EXPECT_EQ(Cut(x1, y1, x2, y2, 3).size(), 3u);   // room for three: the first three found

    grid.m_PointListMode = 1;
    std::vector<Stretch> points(all.size() + 2);
    const int n = grid.IntersectSegment(x1, y1, x2, y2, points.data(), 1000, 1, 1, 0.001, 0);
    grid.m_PointListMode = 0;
    ASSERT_EQ(n, static_cast<int>(all.size()) + 1);
    EXPECT_NEAR(points[0].p[0][3], 0.0, EPS);   // the start lies in the TIN
    std::vector<double> seconds, listed;
    for (const Stretch& p : all) seconds.push_back(p.p[1][3]);
    for (int i = 1; i < n; ++i) listed.push_back(points[i].p[0][3]);
    std::sort(seconds.begin(), seconds.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(seconds, listed);

    // Callback mode: every stretch, then the nearest first point once more when the
    // segment starts off the TIN.
    static std::vector<Stretch> received;
    received.clear();
    grid.m_StretchCallback = [](const double* a, const double* b, double, double, void*, int side, int station,
                              double value, int extra) {
        EXPECT_EQ(side, 2);
        EXPECT_EQ(station, 7);
        EXPECT_EQ(value, 0.5);
        EXPECT_EQ(extra, 9);
        Stretch p;
        std::copy(a, a + 4, p.p[0]);
        std::copy(b, b + 4, p.p[1]);
        received.push_back(p);
    };
    EXPECT_EQ(grid.IntersectSegment(x1, y1, x2, y2, nullptr, 0, 2, 7, 0.5, 9), static_cast<int>(all.size()));
    EXPECT_EQ(received.size(), all.size());
    received.clear();
    const int offStart = grid.IntersectSegment(-20.0, y1, x2, y2, nullptr, 0, 2, 7, 0.5, 9);
    EXPECT_EQ(offStart, static_cast<int>(received.size()) - 1);
    ASSERT_FALSE(received.empty());
    const Stretch& repeat = received.back();
    EXPECT_GT(repeat.p[0][3], 1e-5);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(repeat.p[0][j], repeat.p[1][j]);
    grid.m_StretchCallback = nullptr;
}

TEST_F(SegmentCut, NothingToCut)
{
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        int maxStretches;
    };
    const Case cases[] = {
        {"zero length", 50.0, 50.0, 50.0, 50.0, 100},
        {"wholly outside the grid", 500.0, 0.0, 600.0, 90.0, 100},
        {"no room and no callback", 10.0, 10.0, 60.0, 60.0, 0},
    };
    std::vector<Stretch> buffer(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid.IntersectSegment(c.x1, c.y1, c.x2, c.y2, buffer.data(), c.maxStretches, 1, 1, 0.001, 0), 0);
    }
    CTriMeshSearchODN empty;
    EXPECT_EQ(empty.IntersectSegment(10.0, 10.0, 60.0, 60.0, buffer.data(), 100, 1, 1, 0.001, 0), 0);
}

TEST(SegmentCutFilter, OnlyTrianglesOfPlanPoints)
{
    TestTin tin = JitteredGrid(4, 1, 10.0, 0.0, 1, [](double, double) { return 1.0; });
    // Cells 0 and 1 (X 0..20) of plan points, the rest ground.
    for (int32_t p = 1; p <= tin.PointCount(); ++p)
        std::snprintf(tin.points[p].name, RND_NAME_BYTES, "%s", tin.points[p].X <= 20.0 ? "_F1" : "G1");
    CTriMeshSearchODN grid;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    std::vector<Stretch> buffer(100);
    EXPECT_EQ(grid.IntersectSegment(1.0, 5.0, 39.0, 5.0, buffer.data(), 100, 1, 1, 0.001, 0), 8);
    grid.m_ClassFilter = 1;
    const int n = grid.IntersectSegment(1.0, 5.0, 39.0, 5.0, buffer.data(), 100, 1, 1, 0.001, 0);
    EXPECT_EQ(n, 4);
    for (int i = 0; i < n; ++i) EXPECT_LE(std::max(buffer[i].p[0][0], buffer[i].p[1][0]), 20.0 + EPS);
}

// ---- Chaining ----------------------------------------------------------------

// A chainer of four-value stretches.
struct FourValueChainer : CTriMeshSearchODN {
    FourValueChainer()
    {
        m_FourValues = 1;
        m_StretchStride = sizeof(Stretch);
    }
};

Stretch Seg(double x1, double y1, double x2, double y2, double d = 1.0)
{
    return Stretch{{{x1, y1, 0.0, d}, {x2, y2, 0.0, d}}};
}

TEST(ChainSegments, ShuffledStretchesBecomeOneLineAndGapsAreMarked)
{
    // A zigzag of 12 stretches with one gap of 2 m after the eighth.
    std::vector<Stretch> line;
    double x = 0.0;
    for (int i = 0; i < 12; ++i) {
        line.push_back(Seg(x, i % 2, x + 1.0, (i + 1) % 2, 1.0 + i));
        x += (i == 7) ? 3.0 : 1.0;
    }
    for (const int mark : {0, 1}) {
        SCOPED_TRACE(mark ? "breaks marked" : "breaks not marked");
        std::vector<Stretch> stretches = line;
        std::mt19937 rng(mark + 3);
        std::shuffle(stretches.begin() + 1, stretches.end(), rng);
        for (size_t i = 1; i < stretches.size(); ++i)
            if (rng() & 1) std::swap(stretches[i].p[0], stretches[i].p[1]);
        FourValueChainer().ChainSegments(stretches.data(), static_cast<int>(stretches.size()), mark);
        int breaks = 0;
        for (size_t i = 0; i < stretches.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(stretches[i].p[0][0], line[i].p[0][0], EPS);
            EXPECT_NEAR(stretches[i].p[1][0], line[i].p[1][0], EPS);
            breaks += stretches[i].p[0][3] < 0.0;
        }
        EXPECT_EQ(breaks, mark ? 1 : 0);
        if (mark) EXPECT_LT(stretches[8].p[0][3], 0.0);
    }
}

TEST(ChainSegments, RunLeftFarAwayMovesBehindTheStretchItContinues)
{
    // A straight line of 60 stretches along X and a branch of 10 stretches along Y that
    // starts at the end of stretch 9 but is reached only after the line's far end.
    std::vector<Stretch> stretches;
    for (int i = 0; i < 60; ++i) stretches.push_back(Seg(i, 0, i + 1, 0));
    // The branch starts 1 m off the line: not close enough to be chained after the
    // line's stretch 9, so the nearest-end chain reaches it last, after a jump.
    for (int i = 0; i < 10; ++i) stretches.push_back(Seg(10, i + 1, 10, i + 2));
    FourValueChainer chainer;
    chainer.ChainSegments(stretches.data(), static_cast<int>(stretches.size()), 0);
    // Stretches 0..9 of the line, then the branch, then the rest of the line.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(stretches[i].p[0][0], i) << i;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(stretches[10 + i].p[0][0], 10.0) << i;
        EXPECT_EQ(stretches[10 + i].p[0][1], i + 1.0) << i;
    }
    for (int i = 10; i < 60; ++i) EXPECT_EQ(stretches[10 + i].p[0][0], i) << i;
}

} // namespace
