// The crossings of two surfaces (FindTinCrossings) against an all-pairs search
// at several thread counts, and near duplicates dropped. No window.

#include "tin/TinCrossings.h"

#include "app/DataStore.h"
#include "tests/tin/TestTin.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinHeight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Ground (points 1..n) and a bridge over it whose deck dips through the ground
// along its middle; the bridge's lines negated, as a merge leaves them. Every
// point selected.
TestTin BridgeOverGround(int cells)
{
    TestTin ground = JitteredGrid(cells, cells, 10.0, 2.0, 11, [](double x, double y) {
        return 0.3 * std::sin(x / 17.0) + 0.2 * std::cos(y / 13.0);
    });
    const double span = 10.0 * cells;
    TestTin bridge = JitteredGrid(cells, cells / 3, 10.0, 2.0, 12, [span](double x, double) {
        return std::fabs(x - span / 2.0) / 10.0 - 3.0;
    }, 0.0, span / 3.0 + 1.3);
    const int32_t base = ground.PointCount();
    TestTin both = ground;
    both.lines.pop_back();   // the end record
    for (size_t k = 1; k < bridge.points.size(); ++k) both.points.push_back(bridge.points[k]);
    auto neg = [base](int32_t v) { return v == TRI_NO_SIDE ? v : -(v + base); };
    for (int32_t i = 1; i <= bridge.LineCount(); ++i) {
        const stTriLine& l = bridge.lines[i];
        both.lines.push_back({neg(l.start), neg(l.end), neg(l.left), neg(l.right), 0});
    }
    both.lines.push_back({TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0});
    for (size_t k = 1; k < both.points.size(); ++k) both.points[k].state = RND_STATE_MARKED;
    return both;
}

std::vector<uint8_t> Owners(const TestTin& t)
{
    std::vector<uint8_t> owners(t.lines.size() + 16, 0);
    EXPECT_EQ(BuildLineTriangleIndex(t.lines.data(), t.LineCount(), t.PointCount(), nullptr, nullptr, owners.data()),
              -1);
    return owners;
}

// Every owned triangle against every segment of the other sign, in line order,
// near duplicates dropped in that order.
std::vector<stCrossPoint> AllPairs(const TestTin& t, const std::vector<uint8_t>& owners)
{
    const auto& P = t.points;
    auto sel = [&](int32_t v) { return (P[TriPoint(v)].state & RND_STATE_MARKED) != 0; };
    std::vector<stCrossPoint> out;
    for (int32_t i = 1; i <= t.LineCount(); ++i) {
        const stTriLine& tl = t.lines[i];
        if (!owners[i] || !sel(tl.start) || !sel(tl.end) || !sel(tl.right)) continue;
        for (int32_t j = 1; j <= t.LineCount(); ++j) {
            const stTriLine& sl = t.lines[j];
            if ((sl.start < 0) == (tl.start < 0) || !sel(sl.start) || !sel(sl.end)) continue;
            stRndPoint hit;
            if (!IntersectSegmentTriangle(0, &P[TriPoint(tl.start)], &P[TriPoint(tl.end)], &P[TriPoint(tl.right)],
                                          &P[TriPoint(sl.start)], &P[TriPoint(sl.end)], &hit))
                continue;
            bool near = false;
            for (const stCrossPoint& c : out)
                near = near || (std::fabs(c.x - hit.X) < TIN_CROSS_SAME && std::fabs(c.y - hit.Y) < TIN_CROSS_SAME &&
                                std::fabs(c.z - hit.Z) < TIN_CROSS_SAME);
            if (!near) out.push_back({hit.X, hit.Y, hit.Z});
        }
    }
    return out;
}

bool Same(const std::vector<stCrossPoint>& a, const std::vector<stCrossPoint>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].x != b[k].x || a[k].y != b[k].y || a[k].z != b[k].z) return false;
    return true;
}

TEST(TinCrossings, EqualAnAllPairsSearchAtEveryThreadCount)
{
    TestTin t = BridgeOverGround(12);
    // Half the ground unselected: its triangles and segments take no part.
    for (int32_t k = 1; k <= 13 * 6; ++k) t.points[k].state = 0;
    const auto owners = Owners(t);
    const auto expected = AllPairs(t, owners);
    ASSERT_GT(expected.size(), 10u);
    for (const int threads : {1, 2, 4}) {
        ThreadCount scope(threads);
        std::vector<stCrossPoint> found;
        ASSERT_TRUE(FindTinCrossings(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount(), owners.data(),
                                     &found));
        EXPECT_TRUE(Same(found, expected)) << threads << " threads: " << found.size() << " vs " << expected.size();
    }
}

TEST(TinCrossings, NearDuplicatesWithinAMillimetreAreOne)
{
    // Two ground triangles and two bridge segments piercing them: at 0.5 mm apart
    // one crossing is kept, just over 1 mm apart both.
    for (const auto& [gap, expected] : {std::pair{0.0005, 1u}, std::pair{0.0011, 2u}}) {
        SCOPED_TRACE(gap);
        TestTin t;
        t.AddPoint(0, 0, 0), t.AddPoint(0, 10, 0), t.AddPoint(10, 5, 0);
        t.AddTriangle(1, 2, 3);
        const int32_t a = t.AddPoint(3, 5, -1), b = t.AddPoint(3, 5, 1);
        const int32_t c = t.AddPoint(3 + gap, 5, -1), d = t.AddPoint(3 + gap, 5, 1);
        t.MakeLines();
        t.lines.pop_back();
        t.lines.push_back({-a, -b, TRI_NO_SIDE, -a, 0});
        t.lines.push_back({-c, -d, TRI_NO_SIDE, -c, 0});
        t.lines.push_back({TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0});
        for (size_t k = 1; k < t.points.size(); ++k) t.points[k].state = RND_STATE_MARKED;
        const auto owners = Owners(t);
        std::vector<stCrossPoint> found;
        ASSERT_TRUE(FindTinCrossings(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount(), owners.data(),
                                     &found));
        EXPECT_EQ(found.size(), expected);
    }
}

} // namespace
