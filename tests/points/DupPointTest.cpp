// The duplicate-point check: the grid search against independent checks (a
// sweep over the points sorted by X) on 20,000 survey-like points, the cases
// that show its rules (height, aliased cells, raster order, marking), its
// messages, abort and memory failure, the clean-up after a large deletion, and
// the scan with the chooser per group. Headless: a scripted user.

#include "points/DupRemoval.h"
#include "points/DupPoint.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "tests/points/PointDialogsSupport.h"
#include "tests/support/NearZeroValues.h"
#include "tests/support/SteppingClock.h"
#include "platform/kernel/TestSwitches.h"
#include "ui/Progress.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace {

constexpr int KEY_NEVER = 1 << 30;

class DupPointTest : public PointDialogTest {
protected:
    void SetUp() override
    {
        PointDialogTest::SetUp();
        ResetDocumentArrays(40000);
        g_DupTolerance = 0.001;
        g_ElevDecimals = 2;   // heights told at 2 decimals
        g_RndValid = -1;
    }
    void TearDown() override
    {
        SetClock(&ui.clock);
        ui.KeyDownAtPoll('Q', KEY_NEVER);
        FailNextVirtualCommits(0);
        PointDialogTest::TearDown();
        ResetDocumentArrays();
    }
    // Points named by their number ("p17"), so that they can be told apart after a removal.
    static void LoadNumbered(const std::vector<stTestPoint>& points)
    {
        LoadTestPoints(points);
        for (int32_t k = 1; k <= g_RndCount; ++k) std::snprintf(g_RndPoints[k].name, RND_NAME_BYTES, "p%d", k);
    }
    static int32_t NumberOf(const stRndPoint& p) { return std::atoi(p.name + 1); }
};

// Survey-like points: a jittered 0.4 m lattice over 56 x 56 m, a twentieth of
// them surveyed twice within a few centimetres, one point in fifty invalid.
std::vector<stTestPoint> SurveyPoints(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.15, 0.15), near(-0.03, 0.03), z(100.0, 101.0);
    std::vector<stTestPoint> points;
    const int side = 140;
    for (int i = 0; static_cast<int>(points.size()) < n; ++i) {
        const double x = 0.4 * (i / side) + jitter(rng), y = 0.4 * (i % side) + jitter(rng);
        points.push_back({x, y, z(rng), ""});
        if (i % 20 == 0 && static_cast<int>(points.size()) < n) points.push_back({x + near(rng), y + near(rng), z(rng), ""});
        if (i % 50 == 7) points.back().flag1 = 1;
    }
    return points;
}

TEST_F(DupPointTest, AgreesWithASweepOverTwentyThousandPoints)
{
    const double d = 0.2;
    const std::vector<stTestPoint> original = SurveyPoints(20000, 5);
    for (int kind : {DUP_KEEP_HIGHEST, DUP_KEEP_LOWEST}) {
        SCOPED_TRACE(kind);
        LoadNumbered(original);
        const int removed = RemoveDuplicatePoints(nullptr, kind, d, g_RndPoints, false, false, 1);
        ASSERT_GT(removed, 0);
        ASSERT_EQ(g_RndCount, 20000 - removed);
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);

        std::vector<bool> kept(original.size() + 1, false);
        std::vector<const stRndPoint*> valid;
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            kept[static_cast<size_t>(NumberOf(g_RndPoints[k]))] = true;
            if (g_RndPoints[k].flag1 == 0) valid.push_back(&g_RndPoints[k]);
        }
        for (size_t i = 0; i < original.size(); ++i)
            if (original[i].flag1 != 0) ASSERT_TRUE(kept[i + 1]) << "invalid point " << i + 1;
        std::sort(valid.begin(), valid.end(), [](const stRndPoint* a, const stRndPoint* b) { return a->X < b->X; });
        // No two kept points closer than d - 1e-6 in both axes.
        for (size_t i = 0; i < valid.size(); ++i)
            for (size_t j = i + 1; j < valid.size() && valid[j]->X - valid[i]->X < d - 1e-6; ++j)
                ASSERT_FALSE(std::fabs(valid[j]->Y - valid[i]->Y) < d - 1e-6) << NumberOf(*valid[i]) << " " << NumberOf(*valid[j]);
        // Every removed point within d of a kept one in both axes.
        for (size_t i = 0; i < original.size(); ++i) {
            if (kept[i + 1]) continue;
            const stTestPoint& r = original[i];
            auto it = std::lower_bound(valid.begin(), valid.end(), r.X - d,
                                       [](const stRndPoint* p, double x) { return p->X < x; });
            bool covered = false;
            for (; it != valid.end() && (*it)->X <= r.X + d && !covered; ++it)
                covered = std::fabs((*it)->Y - r.Y) <= d;
            ASSERT_TRUE(covered) << "removed point " << i + 1;
        }
    }
}

TEST_F(DupPointTest, RulesOfTheGrid)
{
    const double d = 0.001;
    stDupGrid grid;
    auto search = [&](int kind, double distance) {
        EXPECT_TRUE(grid.AllocSearch(g_RndCount));
        return SearchDuplicatePoints(g_RndPoints, g_RndCount, kind, distance, grid, nullptr);
    };
    // A pair 0.0005 m apart in one cell: the lower stays with kind 2, the higher with kind 1.
    LoadTestPoints({{0.0002, 0.0002, 5.0, "high"}, {0.0007, 0.0002, 4.0, "low"}});
    EXPECT_EQ(search(DUP_KEEP_LOWEST, d).removed, 1);
    EXPECT_EQ(grid.state[1], DUP_REMOVED);
    EXPECT_EQ(grid.state[2], DUP_KEPT);
    search(DUP_KEEP_HIGHEST, d);
    EXPECT_EQ(grid.state[1], DUP_KEPT);
    // Exactly 4096 cells apart the points share a cell key, but both stay.
    LoadTestPoints({{0.0005, 0.0005, 1.0, "a"}, {0.0005 + 4096 * d, 0.0005, 0.0, "b"}});
    ASSERT_EQ(DupCellKey(g_RndPoints[1].X, g_RndPoints[1].Y, 1 / DupCellSize(d)),
              DupCellKey(g_RndPoints[2].X, g_RndPoints[2].Y, 1 / DupCellSize(d)));
    EXPECT_EQ(search(DUP_KEEP_LOWEST, d).removed, 0);
    EXPECT_EQ(grid.state[1], DUP_KEPT);
    EXPECT_EQ(grid.state[2], DUP_KEPT);
    // Neighbour cells closer than d - 1e-6: the point the kind asks for stays,
    // whichever cell comes first in raster order; equal heights, the first.
    const struct {
        const char* name;
        int kind;
        double z1, z2;
        uint8_t state1, state2;
    } sides[] = {
        {"lowest in the later cell", DUP_KEEP_LOWEST, 1.0, 9.0, DUP_KEPT, DUP_REMOVED},
        {"lowest in the earlier cell", DUP_KEEP_LOWEST, 9.0, 1.0, DUP_REMOVED, DUP_KEPT},
        {"highest in the later cell", DUP_KEEP_HIGHEST, 9.0, 1.0, DUP_KEPT, DUP_REMOVED},
        {"equal heights", DUP_KEEP_LOWEST, 5.0, 5.0, DUP_REMOVED, DUP_KEPT},
    };
    for (const auto& c : sides) {
        SCOPED_TRACE(c.name);
        LoadTestPoints({{0.105, 0.05, c.z1, "row 1"}, {0.095, 0.05, c.z2, "row 0"}});
        EXPECT_EQ(search(c.kind, 0.1).removed, 1);
        EXPECT_EQ(grid.state[1], c.state1);
        EXPECT_EQ(grid.state[2], c.state2);
    }
    // Across the wrap from column 4095 to column 0 (and row 4095 to row 0) the
    // cells are neighbours too: the lower stays, in column 4095.
    LoadTestPoints({{0.0005, 4096 * DupCellSize(d) - 0.0002, 1.0, "column 4095"},
                    {0.0005, 4096 * DupCellSize(d) + 0.0002, 9.0, "column 0"}});
    EXPECT_EQ(search(DUP_KEEP_LOWEST, d).removed, 1);
    EXPECT_EQ(grid.state[1], DUP_KEPT);
    LoadTestPoints({{4096 * DupCellSize(d) - 0.0002, 0.0005, 1.0, "row 4095"},
                    {4096 * DupCellSize(d) + 0.0002, 0.0005, 9.0, "row 0"}});
    EXPECT_EQ(search(DUP_KEEP_LOWEST, d).removed, 1);
    EXPECT_EQ(grid.state[1], DUP_KEPT);
    // Just beyond d - 1e-6 in one axis both stay.
    LoadTestPoints({{0.0999995, 0.05, 1.0, "a"}, {0.1999995 - 1e-9, 0.05, 9.0, "b"}});
    EXPECT_EQ(search(DUP_KEEP_LOWEST, 0.1).removed, 0);
    // An invalid point on top of a valid one is never grouped.
    LoadTestPoints({{1, 1, 1, "valid"}, {1, 1, 0, "invalid", 1}});
    EXPECT_EQ(search(DUP_KEEP_LOWEST, d).removed, 0);
    EXPECT_EQ(grid.state[2], DUP_EXCLUDED);
}

// Chains of near points, a-b within the distance, b-c within, a-c not: the
// point that is a duplicate only of a removed point has no duplicate left and
// stays. In the row of cells after a's, b and c share a cell.
TEST_F(DupPointTest, AChainKeepsThePointsBeyondTheDistanceOfEveryKeptOne)
{
    stDupGrid grid;
    const struct {
        const char* name;
        int kind;
        double za, zb, zc;
        uint8_t a, b, c;
    } chains[] = {
        {"a lowest", DUP_KEEP_LOWEST, 0.0, 1.0, 2.0, DUP_KEPT, DUP_REMOVED, DUP_KEPT},
        {"a highest", DUP_KEEP_HIGHEST, 2.0, 1.0, 0.0, DUP_KEPT, DUP_REMOVED, DUP_KEPT},
        {"c lowest", DUP_KEEP_LOWEST, 2.0, 1.0, 0.0, DUP_KEPT, DUP_REMOVED, DUP_KEPT},
        {"b lowest", DUP_KEEP_LOWEST, 2.0, 0.0, 1.0, DUP_REMOVED, DUP_KEPT, DUP_REMOVED},
        // Coincident shots of one mark with other heights go all but one.
        {"one mark", DUP_KEEP_LOWEST, 0.0, 1.0, 2.0, DUP_KEPT, DUP_REMOVED, DUP_KEPT},
    };
    for (const auto& c : chains) {
        SCOPED_TRACE(c.name);
        std::vector<stTestPoint> points = {{0.5, 0.5, c.za, "a"}, {1.2, 0.5, c.zb, "b"}, {1.9, 0.5, c.zc, "c"}};
        if (std::string(c.name) == "one mark") {
            // a and c surveyed again at the very place, higher.
            points.insert(points.end(), {{0.5, 0.5, 5.0, "a2"}, {0.5, 0.5, 4.0, "a3"}, {1.9, 0.5, 7.0, "c2"}});
        }
        LoadTestPoints(points);
        ASSERT_TRUE(grid.AllocSearch(g_RndCount));
        const stDupSearch found = SearchDuplicatePoints(g_RndPoints, g_RndCount, c.kind, 1.0, grid, nullptr);
        EXPECT_EQ(grid.state[1], c.a);
        EXPECT_EQ(grid.state[2], c.b);
        EXPECT_EQ(grid.state[3], c.c);
        for (int32_t k = 4; k <= g_RndCount; ++k) EXPECT_EQ(grid.state[k], DUP_REMOVED) << k;
        EXPECT_EQ(found.removed, std::count(grid.state + 1, grid.state + g_RndCount + 1, DUP_REMOVED));
    }
}

// The rules of the search written plainly: the cells by key, each cell's open
// points in index order grouped pass by pass, then the representatives best
// first (by height as the kind asks, ties in raster order), each one still
// standing removing the close ones of the eight cells around, then the points
// that went with a removed representative and have no kept point within d,
// best first. The states of points 1..g_RndCount.
std::vector<uint8_t> PlainSearch(int kind, double d)
{
    const stRndPoint* p = g_RndPoints;
    std::vector<uint8_t> st(static_cast<size_t>(g_RndCount) + 1, DUP_OPEN);
    std::map<int32_t, std::vector<int32_t>> cells;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        if (p[i].flag1 != 0) st[i] = DUP_EXCLUDED;
        else cells[DupCellKey(p[i].X, p[i].Y, 1 / DupCellSize(d))].push_back(i);
    }
    for (auto& [key, members] : cells)
        for (bool more = true; more;) {
            int32_t keeper = 0;
            more = false;
            for (int32_t i : members) {
                if (st[i] != DUP_OPEN) continue;
                if (keeper == 0) {
                    keeper = i;
                } else if (std::fabs(p[i].X - p[keeper].X) <= 2 * d && std::fabs(p[i].Y - p[keeper].Y) <= 2 * d) {
                    if (p[i].Z != p[keeper].Z ? (kind == DUP_KEEP_HIGHEST ? p[i].Z > p[keeper].Z : p[i].Z < p[keeper].Z)
                                              : (p[i].X != p[keeper].X ? p[i].X < p[keeper].X : p[i].Y < p[keeper].Y))
                        keeper = i;
                } else {
                    more = true;
                    continue;
                }
                st[i] = DUP_REMOVED;
            }
            if (keeper == 0) break;
            st[keeper] = DUP_SEED;
        }
    std::vector<std::pair<int32_t, int32_t>> seeds;   // key and point, in raster order
    for (auto& [key, members] : cells)
        for (int32_t i : members)
            if (st[i] == DUP_SEED) seeds.emplace_back(key, i);
    std::stable_sort(seeds.begin(), seeds.end(), [&](const auto& a, const auto& b) {
        const double za = p[a.second].Z, zb = p[b.second].Z;
        if (std::isnan(za) || std::isnan(zb)) return !std::isnan(za) && std::isnan(zb);
        return kind == DUP_KEEP_HIGHEST ? za > zb : za < zb;
    });
    std::set<int32_t> beatenCells;
    for (const auto& [key, i] : seeds) {
        if (st[i] != DUP_SEED) continue;
        st[i] = DUP_KEPT;
        int32_t around[9];
        GatherCellNeighbours(around, key / DUP_GRID_SIDE, key % DUP_GRID_SIDE);
        for (int j = 1; j < 9; ++j) {
            auto it = cells.find(around[j]);
            if (it == cells.end()) continue;
            for (int32_t q : it->second)
                if (st[q] == DUP_SEED && d - std::fabs(p[i].X - p[q].X) > 1e-6 &&
                    d - std::fabs(p[i].Y - p[q].Y) > 1e-6) {
                    st[q] = DUP_REMOVED;
                    beatenCells.insert(around[j]);
                }
        }
    }
    for (uint8_t& s : st)
        if (s == DUP_SEED) s = DUP_KEPT;
    // The removed points of the beaten representatives' cells with no kept
    // point within d in the nine cells around, best first: each one still
    // without is kept.
    auto covered = [&](int32_t key, int32_t i) {
        int32_t around[9];
        GatherCellNeighbours(around, key / DUP_GRID_SIDE, key % DUP_GRID_SIDE);
        for (int32_t k : around) {
            auto it = cells.find(k);
            if (it == cells.end()) continue;
            for (int32_t q : it->second)
                if (st[q] == DUP_KEPT && std::fabs(p[i].X - p[q].X) <= d && std::fabs(p[i].Y - p[q].Y) <= d) return true;
        }
        return false;
    };
    std::vector<std::pair<int32_t, int32_t>> orphans;
    for (int32_t key : beatenCells)
        for (int32_t i : cells[key])
            if (st[i] == DUP_REMOVED && !covered(key, i)) orphans.emplace_back(key, i);
    std::stable_sort(orphans.begin(), orphans.end(), [&](const auto& a, const auto& b) {
        const double za = p[a.second].Z, zb = p[b.second].Z;
        if (std::isnan(za) || std::isnan(zb)) return !std::isnan(za) && std::isnan(zb);
        return kind == DUP_KEEP_HIGHEST ? za > zb : za < zb;
    });
    for (const auto& [key, i] : orphans)
        if (!covered(key, i)) st[i] = DUP_KEPT;
    return st;
}

// Points that make many cells share their keys: clusters in copies of the grid
// over the plane from 3 before to 18 after the first (so the high parts of the
// cell numbers repeat), within 3 cells of the edges where the grid wraps, with
// second shots within 1.5 d and heights that tie.
std::vector<stTestPoint> KeySharingPoints(double d, unsigned seed, int n)
{
    std::mt19937 rng(seed);
    const double c = DupCellSize(d);
    std::uniform_int_distribution<int> copy(-3, 18), cell(-3, 3), height(0, 2);
    std::uniform_real_distribution<double> u(0.0, 1.0), near(-1.5 * d, 1.5 * d);
    std::vector<stTestPoint> points;
    while (static_cast<int>(points.size()) < n) {
        if (!points.empty() && u(rng) < 0.4) {
            const stTestPoint q = points[rng() % points.size()];
            points.push_back({q.X + near(rng), q.Y + near(rng), 1.0 * height(rng), ""});
        } else {
            const double x = copy(rng) * 4096 * c + (cell(rng) + u(rng)) * c;
            points.push_back({x, copy(rng) * 4096 * c + (cell(rng) + u(rng)) * c, 1.0 * height(rng), ""});
        }
        if (u(rng) < 0.05) points.back().flag1 = 1;
    }
    return points;
}

// One mark in two merged surveys: the same height, X, Y a fraction of the
// distance apart. The check keeps the same point of each pair whatever order
// the file gives them in, with either kind.
TEST_F(DupPointTest, PairsAtOneHeightKeepTheSamePointInAnyOrder)
{
    const double d = 0.01;
    std::vector<stTestPoint> points;
    for (int i = 0; i < 40; ++i) {
        const double x = -34567.891 + 0.37 * i, y = 123456.789 + 0.21 * (i % 7);
        points.push_back({x, y, 50.0 + i % 3, "a"});
        points.push_back({x + 0.0004 * (i % 5 - 2), y + 0.0003 * (i % 4 - 1), 50.0 + i % 3, "b"});
    }
    stDupGrid grid;
    auto kept = [&](const std::vector<stTestPoint>& order, int kind) {
        LoadTestPoints(order);
        EXPECT_TRUE(grid.AllocSearch(g_RndCount));
        SearchDuplicatePoints(g_RndPoints, g_RndCount, kind, d, grid, nullptr);
        std::set<std::pair<double, double>> at;
        for (int32_t k = 1; k <= g_RndCount; ++k)
            if (grid.state[k] == DUP_KEPT) at.insert({g_RndPoints[k].X, g_RndPoints[k].Y});
        return at;
    };
    const std::vector<stTestPoint> reversed(points.rbegin(), points.rend());
    for (const int kind : {DUP_KEEP_HIGHEST, DUP_KEEP_LOWEST}) {
        SCOPED_TRACE(kind);
        const auto asRead = kept(points, kind);
        EXPECT_EQ(asRead.size(), 40u);
        EXPECT_EQ(asRead, kept(reversed, kind));
    }
}

TEST_F(DupPointTest, AgreesWithThePlainRulesWhereCellsShareKeys)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Points whose cell numbers have no 64-bit value share cell number 0.
    const std::vector<stTestPoint> odd = {{1e30, 0.0002, 1, ""}, {1e30, 0.0009, 0, ""}, {-1e30, 0.0005, 2, ""},
                                          {nan, 0.0005, 0, ""},  {inf, 0.0005, 0, ""},  {0.0003, 0.0004, 1, ""},
                                          {0.0003, inf, 1, ""},  {0.0004, -1e30, 0, ""}};
    stDupGrid grid;
    grid.searchThreadsFrom = 0;   // the rows shared among the threads as with many points
    for (double d : {0.001, 0.37})
        for (bool withOdd : {false, true})
            for (int kind : {DUP_KEEP_HIGHEST, DUP_KEEP_LOWEST}) {
                SCOPED_TRACE(testing::Message() << "d " << d << " odd " << withOdd << " kind " << kind);
                std::vector<stTestPoint> points = KeySharingPoints(d, 11, 3000);
                if (withOdd) points.insert(points.begin() + 100, odd.begin(), odd.end());
                LoadTestPoints(points);
                const std::vector<uint8_t> plain = PlainSearch(kind, d);
                const int before = omp_get_max_threads();
                for (const int threads : {1, 2, 3, 8}) {
                    SCOPED_TRACE(testing::Message() << threads << " threads");
                    omp_set_num_threads(threads);
                    ASSERT_TRUE(grid.AllocSearch(g_RndCount));
                    const stDupSearch found = SearchDuplicatePoints(g_RndPoints, g_RndCount, kind, d, grid, nullptr);
                    omp_set_num_threads(before);
                    EXPECT_GT(found.removed, 500);
                    EXPECT_EQ(found.removed, std::count(plain.begin(), plain.end(), DUP_REMOVED));
                    for (int32_t i = 1; i <= g_RndCount; ++i)
                        ASSERT_EQ(grid.state[i], plain[static_cast<size_t>(i)]) << i;
                }
            }
}

TEST_F(DupPointTest, NeighbourCellsWrapAroundTheGrid)
{
    auto key = [](int32_t r, int32_t c) { return r * DUP_GRID_SIDE + c; };
    int32_t keys[9];
    GatherCellNeighbours(keys, DUP_GRID_SIDE, -1);   // row 0, column 4095
    const int32_t expected[9] = {key(0, 4095), key(0, 0), key(0, 4094), key(1, 4095), key(1, 0),
                                 key(1, 4094), key(4095, 4095), key(4095, 0), key(4095, 4094)};
    EXPECT_TRUE(std::equal(keys, keys + 9, expected));
}

TEST_F(DupPointTest, MarkingModeDeletesNothing)
{
    std::vector<stTestPoint> points;
    for (int i = 0; i < 10; ++i) {
        points.push_back({i * 1.0, 0.0, 2.0, "a"});
        points.push_back({i * 1.0 + 0.0003, 0.0, 1.0, "b"});
    }
    LoadTestPoints(points);
    EXPECT_EQ(RemoveDuplicatePoints(nullptr, DUP_KEEP_LOWEST, 0.001, g_RndPoints, false, true, 1), 0);
    ASSERT_EQ(g_RndCount, 20);
    for (int32_t k = 1; k <= 20; ++k) EXPECT_EQ(g_RndPoints[k].flag1, k % 2 == 1 ? 1 : 0) << k;
}

TEST_F(DupPointTest, NoDuplicatesSaysTheCountInThousands)
{
    std::vector<stTestPoint> points;
    for (int i = 0; i < 12345; ++i) points.push_back({i / 100 * 1.0, i % 100 * 1.0, 0.0, ""});
    LoadTestPoints(points);
    EXPECT_EQ(RemoveDuplicatePoints(nullptr, DUP_KEEP_LOWEST, 0.001, g_RndPoints, true, false, 1), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"重複点はありませんでした。\n全点数 [12,345]"));
    EXPECT_EQ(ui.MessageBoxes()[0].type, static_cast<UINT>(MB_SYSTEMMODAL | MB_ICONINFORMATION));
    EXPECT_EQ(g_RndCount, 12345);
    // Other kinds do nothing.
    EXPECT_EQ(RemoveDuplicatePoints(nullptr, 3, 0.001, g_RndPoints, true, false, 1), 0);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

TEST_F(DupPointTest, AbortMemoryFailureAndCancelChangeNothing)
{
    std::vector<stTestPoint> points;
    for (int i = 0; i < 200; ++i) points.push_back({i * 0.5, 0.0, 1.0 + (i % 2), "x"});
    for (int i = 0; i < 200; ++i) points.push_back({i * 0.5 + 0.0001, 0.0, 0.0, "y"});
    LoadTestPoints(points);
    const std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 401);
    auto unchanged = [&] {
        return g_RndCount == 400 && std::equal(before.begin(), before.end(), g_RndPoints + 1, [](const stRndPoint& a, const stRndPoint& b) {
                   return std::memcmp(&a, &b, sizeof a) == 0;
               });
    };
    SteppingClock stepping;
    SetClock(&stepping);
    ui.KeyDownAtPoll('Q', 5);
    EXPECT_EQ(RemoveDuplicatePoints(nullptr, DUP_KEEP_LOWEST, 0.001, g_RndPoints, true, false, 1), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"処理を中断しました"));
    EXPECT_TRUE(unchanged());
    ui.KeyDownAtPoll('Q', KEY_NEVER);

    ui.ClearMessageBoxes();
    FailNextVirtualCommits(3);   // every attempt at the first table
    EXPECT_EQ(RemoveDuplicatePoints(nullptr, DUP_KEEP_LOWEST, 0.001, g_RndPoints, true, false, 1), -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"メモリ不足で実行できません。"));
    EXPECT_TRUE(ui.MessageBoxes()[0].type & MB_ICONERROR);
    EXPECT_TRUE(unchanged());

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    EXPECT_EQ(RemoveDuplicatePoints(nullptr, DUP_KEEP_LOWEST, 0.001, g_RndPoints, true, false, 1), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"重複点を削除します。\n\n削除点数             200 点\n　残点数             200 点\n"
                                            u8"\nX, Y が 1 mm 以内で標高の違う位置が 200 か所あります (最大の差 2.00 m)。\n"
                                            u8"例: 点 201 (y) の標高 0.00 と点 1 (x) の標高 1.00\n"));
    EXPECT_TRUE(unchanged());
}

// Shots within a millimetre of each other whose heights differ by what shows at
// the displayed decimals: the question says at how many places, the largest
// difference and the first place with its points' names and heights, whichever
// height the mode keeps. Duplicates farther apart than a millimetre are not one
// place, and heights that round alike are not told.
TEST_F(DupPointTest, TheQuestionTellsWhereShotsAtOnePlaceDisagreeInHeight)
{
    struct Case {
        const char* what;
        int kind;
        double distance;
        std::vector<stTestPoint> points;
        const char8_t* told;   // "" when no line
    };
    const char8_t* const thirty = u8"X, Y が 1 mm 以内で標高の違う位置が 1 か所あります (最大の差 0.30 m)。\n"
                                  u8"例: 点 1 (A) の標高 10.00 と点 2 (B) の標高 10.30\n";
    const Case cases[] = {
        {"30 cm at one X, Y, the lowest kept", DUP_KEEP_LOWEST, 0.001,
         {{0, 0, 10.0, "A"}, {0, 0, 10.3, "B"}, {5, 5, 1, "C"}}, thirty},
        {"30 cm half a millimetre apart, the highest kept", DUP_KEEP_HIGHEST, 0.001,
         {{0, 0, 10.0, "A"}, {0.0005, 0, 10.3, "B"}, {5, 5, 1, "C"}}, thirty},
        {"two places, the larger second", DUP_KEEP_LOWEST, 0.001,
         {{0, 0, 10.0, ""}, {0, 0, 10.02, ""}, {5, 5, 1, "C"}, {5, 5, 2.5, "D"}},
         u8"X, Y が 1 mm 以内で標高の違う位置が 2 か所あります (最大の差 1.50 m)。\n"
         u8"例: 点 1 の標高 10.00 と点 2 の標高 10.02\n"},
        {"4 mm rounds alike at 2 decimals", DUP_KEEP_LOWEST, 0.001, {{0, 0, 10.0, "A"}, {0, 0, 10.004, "B"}}, u8""},
        {"1 cm apart at a 5 cm distance: not one place", DUP_KEEP_LOWEST, 0.05,
         {{0, 0, 10.0, "A"}, {0.01, 0, 10.3, "B"}}, u8""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.ClearMessageBoxes();
        LoadTestPoints(c.points);
        ui.AnswerMessageBoxes({IDCANCEL});
        EXPECT_EQ(RemoveDuplicatePoints(nullptr, c.kind, c.distance, g_RndPoints, true, false, 1), 0);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& text = ui.MessageBoxes()[0].text;
        ASSERT_EQ(text.rfind(U8(u8"重複点を削除します。"), 0), 0u) << text;
        if (*c.told == 0)
            EXPECT_EQ(text.find(U8(u8"標高の違う位置")), std::string::npos) << text;
        else
            EXPECT_NE(text.find(U8(c.told)), std::string::npos) << text;
    }
}

TEST_F(DupPointTest, ALargeDeletionReleasesOutlineAndTinAndShrinksTheArray)
{
    std::vector<stTestPoint> points;
    for (int i = 0; i < 13000; ++i) points.push_back({i / 100 * 1.0, i % 100 * 1.0, 1.0, ""});
    for (int i = 0; i < 12000; ++i) points.push_back({i / 100 * 1.0, i % 100 * 1.0, 0.0, ""});
    LoadTestPoints(points);
    g_BndList[0] = 3;
    g_BndList[1] = 1, g_BndList[2] = 2, g_BndList[3] = 101, g_BndList[4] = 1;
    g_TriValid = -1;
    g_TriLineCount = 5;
    MarkUnmodified(DATA_PARTS_ALL);
    ui.AnswerMessageBoxes({IDOK});
    EXPECT_EQ(FindDuplicatePoints(DUP_KEEP_LOWEST), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"重複点を削除します。\n\n削除点数          12,000 点\n　残点数          13,000 点\n"
                                            u8"\nX, Y が 1 mm 以内で標高の違う位置が 12,000 か所あります (最大の差 1.00 m)。\n"
                                            u8"例: 点 13001 の標高 0.00 と点 1 の標高 1.00\n"
                                            u8"\n外周と三角網は解除されます。\n"));
    EXPECT_EQ(ui.MessageBoxes()[0].type, static_cast<UINT>(MB_OKCANCEL | MB_SYSTEMMODAL | MB_ICONINFORMATION));
    EXPECT_EQ(g_RndCount, 13000);
    EXPECT_EQ(g_RndCapacity, 13000 + 1000);
    EXPECT_EQ(g_BndList[0], 0);
    EXPECT_EQ(g_TriValid, 0);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(g_DataModified, 1);
    // The points changed with the outline and the TIN: the question on closing names all three.
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN));
    EXPECT_EQ(g_ProgressHwnd, nullptr);
    // The lower of each pair stays, in the order of the points.
    for (int32_t k = 1; k <= 13000; ++k) ASSERT_EQ(g_RndPoints[k].Z, k <= 1000 ? 1.0 : 0.0) << k;
}

// ---- The scan with a chooser ----------------------------------------------------------------------------

TEST_F(DupPointTest, ChooserPerGroupWithStopAndCancel)
{
    LoadNumbered({{10, 10, 5, ""}, {10.0004, 10.0003, 3, ""}, {20, 20, 7, ""}, {20.0002, 20, 1, ""},
                  {20, 20.0001, 2, ""}, {30, 30, 0, ""}, {20, 20, 9, "", 1}});
    g_DataModified = -1;
    int shown = 0;
    std::vector<std::string> firstRows;
    ui.OnModal(2047, [&](DialogDriver& d) {
        ++shown;
        if (shown == 1) {
            for (int r = 0; r < d.ListRowCount(1545); ++r) firstRows.push_back(d.ListText(1545, r, 0));
            EXPECT_EQ(d.ListText(1545, 0, 1), "20.0002");
            d.Click(1073);               // 中止, then Cancel to the question: the first member stays
        } else {
            d.ClickListCell(1545, 1, 2);
            d.Click(1757);               // 決定 on the second member
        }
    });
    ui.AnswerMessageBoxes({IDCANCEL});
    ReportDuplicatePoints();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(firstRows, (std::vector<std::string>{"     4", "     3", "     5"}));
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"重複点チェックを中止してよろしいですか"));
    EXPECT_EQ(ui.MessageBoxes()[1].text, U8(u8"重複点がありました。\n重複点数 [    3]"));
    ASSERT_EQ(g_RndCount, 4);
    // The chosen point 1 moved to the index of point 2; point 4 kept its group; 6 and the invalid one stay.
    EXPECT_EQ(NumberOf(g_RndPoints[1]), 1);
    EXPECT_EQ(g_RndPoints[1].Z, 5);
    EXPECT_EQ(NumberOf(g_RndPoints[2]), 4);
    EXPECT_EQ(NumberOf(g_RndPoints[3]), 6);
    EXPECT_EQ(NumberOf(g_RndPoints[4]), 7);
    EXPECT_EQ(g_DataModified, 1);
    EXPECT_TRUE(ModifiedParts() & DATA_PART_POINTS);
}

// A group at coordinates a hair from zero: those that print as zero show no
// minus in the chooser's list.
TEST_F(DupPointTest, ChooserShowsNoMinusZero)
{
    for (const stNearZeroValue& c : NEAR_ZERO_VALUES) {
        SCOPED_TRACE(c.value);
        LoadNumbered({{c.value, c.value, c.value, ""}, {c.value, c.value, 5, ""}});
        int shown = 0;
        ui.OnModal(2047, [&](DialogDriver& d) {
            ++shown;
            ASSERT_EQ(d.ListRowCount(1545), 2);
            for (int r = 0; r < 2; ++r) {
                EXPECT_EQ(Trimmed(d.ListText(1545, r, 1)), c.fourDecimals);
                EXPECT_EQ(Trimmed(d.ListText(1545, r, 2)), c.fourDecimals);
                const std::string z = Trimmed(d.ListText(1545, r, 3));
                if (z != "5.000") EXPECT_EQ(z, c.threeDecimals);
            }
            d.Click(1757);
        });
        ui.AnswerMessageBoxes({IDOK});
        ReportDuplicatePoints();
        EXPECT_EQ(shown, 1);
        ui.ClearMessageBoxes();
    }
}

// A set with an outline and a TIN over points 1, 3 and 4; point 2 lies beside
// point 3 within the distance. 中止 and then Cancel to the question keep the
// first member of the group (3): point 2 goes and the later points move down
// one number, so the outline and the TIN, which named them by number, go too.
TEST_F(DupPointTest, ADeletionAfterStopAndCancelReleasesOutlineAndTin)
{
    LoadNumbered({{0, 0, 1, ""}, {9.9996, 0, 2, ""}, {10, 0, 3, ""}, {0, 10, 4, ""}});
    const int32_t ring[] = {3, 1, 3, 4, 1};
    std::copy(std::begin(ring), std::end(ring), g_BndList);
    g_TriLines[1] = {1, 3, TRI_NO_SIDE, 4, 0};
    g_TriLines[2] = {3, 4, TRI_NO_SIDE, 1, 0};
    g_TriLines[3] = {4, 1, TRI_NO_SIDE, 3, 0};
    g_TriLineCount = 3;
    g_TriValid = -1;
    ui.OnModal(2047, [](DialogDriver& d) { d.Click(1073); });
    ui.AnswerMessageBoxes({IDCANCEL, IDOK});
    ReportDuplicatePoints();
    ASSERT_EQ(g_RndCount, 3);
    EXPECT_EQ(NumberOf(g_RndPoints[2]), 3);
    EXPECT_EQ(g_BndList[0], 0);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(g_TriValid, 0);
    EXPECT_TRUE(ModifiedParts() & DATA_PART_TIN);
}

TEST_F(DupPointTest, StoppingTheScanDeletesNothing)
{
    LoadNumbered({{10, 10, 5, ""}, {10.0004, 10.0003, 3, ""}, {20, 20, 7, ""}, {20.0002, 20, 1, ""}});
    g_DataModified = -1;
    ui.OnModal(2047, [](DialogDriver& d) { d.Click(1073); });
    ui.AnswerMessageBoxes({IDOK});
    ReportDuplicatePoints();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_RndCount, 4);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(NumberOf(g_RndPoints[k]), k);
    EXPECT_EQ(g_DataModified, -1);   // nothing changed, and the unsaved state is kept
    EXPECT_EQ(g_ProgressHwnd, nullptr);

    // Fewer than two points: no group.
    LoadNumbered({{1, 1, 1, ""}});
    ui.ClearMessageBoxes();
    ReportDuplicatePoints();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"重複点はありませんでした。\n全点数 [    1]"));
    EXPECT_EQ(g_DataModified, -1);
}

} // namespace
