// Breaklines on a test terrain: each segment ends up covered by TIN edges, the
// new points sit on the line with their heights by the rule, the TIN stays
// sound, and the hole marks away from the strip survive.

#include "app/StartValues.h"
#include "app/UndoHistory.h"
#include "app/PickLists.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/Breaklines.h"
#include "modes/PendingServices.h"
#include "modes/ToolWindows.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

double Ground(double x, double y) { return 20.0 + 0.1 * x + 0.05 * y + 2.0 * std::sin(x / 15.0); }

class BreaklinesTest : public TinDocTest {
protected:
    void SetUp() override
    {
        TinDocTest::SetUp();
        MakeTin(SquareOutline(100.0), UniformSites(300, 2.0, 98.0, 41));
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = Ground(g_RndPoints[k].X, g_RndPoints[k].Y);
    }
    int32_t Nearest(double x, double y) const
    {
        int32_t best = 1;
        for (int32_t k = 2; k <= g_RndCount; ++k)
            if (std::hypot(g_RndPoints[k].X - x, g_RndPoints[k].Y - y) <
                std::hypot(g_RndPoints[best].X - x, g_RndPoints[best].Y - y))
                best = k;
        return best;
    }
    std::set<std::pair<int32_t, int32_t>> Edges() const
    {
        std::set<std::pair<int32_t, int32_t>> e;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const int32_t a = TriPoint(g_TriLines[i].start), b = TriPoint(g_TriLines[i].end);
            e.insert({std::min(a, b), std::max(a, b)});
        }
        return e;
    }
};

// Distance of the point from the segment's line and its position along it.
std::pair<double, double> Along(const stRndPoint& s, const stRndPoint& e, const stRndPoint& p)
{
    const double len = std::hypot(e.X - s.X, e.Y - s.Y);
    const double ux = (e.X - s.X) / len, uy = (e.Y - s.Y) / len;
    return {std::fabs((p.X - s.X) * uy - (p.Y - s.Y) * ux), (p.X - s.X) * ux + (p.Y - s.Y) * uy};
}

TEST_F(BreaklinesTest, SegmentsAreCoveredByTinEdgesWithNewPointsAtTheCrossings)
{
    const std::vector<int32_t> chain{Nearest(10, 10), Nearest(50, 80), Nearest(90, 30)};
    // A hole far from the line: the lines of one triangle near (85, 85).
    std::set<std::pair<int32_t, int32_t>> holeKeys;
    const int32_t far = Nearest(85, 85);
    for (int32_t i = 1; i <= g_TriLineCount && holeKeys.size() < 2; ++i) {
        stTriLine& l = g_TriLines[i];
        if (l.start != far || l.left == TRI_NO_SIDE) continue;
        l = {-l.start, -l.end, -l.left, -l.right, 0};
        holeKeys.insert({std::min(-l.start, -l.end), std::max(-l.start, -l.end)});
    }
    ASSERT_FALSE(holeKeys.empty());
    g_PickList2[0] = static_cast<int32_t>(chain.size());
    for (size_t k = 0; k < chain.size(); ++k) g_PickList2[k + 1] = chain[k];
    const int32_t before = g_RndCount;
    const std::vector<stRndPoint> ends{g_RndPoints[chain[0]], g_RndPoints[chain[1]], g_RndPoints[chain[2]]};

    const stBreaklineResult r = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
    EXPECT_EQ(r.segmentsFailed, 0);
    EXPECT_EQ(r.badTriangles, 0);
    EXPECT_EQ(r.leftover, 0);
    EXPECT_GT(r.added, 3);
    EXPECT_EQ(CheckTinLines(), "");
    const auto edges = Edges();
    for (size_t s = 0; s + 1 < ends.size(); ++s) {
        SCOPED_TRACE(s);
        const stRndPoint &S = ends[s], &E = ends[s + 1];
        const double len = std::hypot(E.X - S.X, E.Y - S.Y);
        // The TIN points on the segment, by distance: consecutive ones are joined.
        std::vector<std::pair<double, int32_t>> on;
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            const auto [d, t] = Along(S, E, g_RndPoints[k]);
            if (d < 1e-6 && t > -1e-6 && t < len + 1e-6) on.push_back({t, k});
        }
        std::sort(on.begin(), on.end());
        ASSERT_GE(on.size(), 3u);
        for (size_t k = 0; k + 1 < on.size(); ++k) {
            const int32_t a = on[k].second, b = on[k + 1].second;
            EXPECT_TRUE(edges.count({std::min(a, b), std::max(a, b)})) << a << "-" << b;
        }
        // New points: height in proportion between the ends, by plan distance.
        for (const auto& [t, k] : on)
            if (k > before) EXPECT_NEAR(g_RndPoints[k].Z, S.Z + t * (E.Z - S.Z) / len, 1e-9) << k;
    }
    for (int32_t k = before + 1; k <= g_RndCount; ++k) {
        bool onLine = false;
        for (size_t s = 0; s + 1 < ends.size(); ++s) onLine = onLine || Along(ends[s], ends[s + 1], g_RndPoints[k]).first < 1e-6;
        EXPECT_TRUE(onLine) << k;
    }
    int32_t holesLeft = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        const std::pair<int32_t, int32_t> key{std::min(TriPoint(l.start), TriPoint(l.end)),
                                              std::max(TriPoint(l.start), TriPoint(l.end))};
        if (holeKeys.count(key)) {
            EXPECT_LT(l.start, 0);
            ++holesLeft;
        } else {
            EXPECT_GT(l.start, 0);
        }
    }
    EXPECT_EQ(holesLeft, static_cast<int32_t>(holeKeys.size()));
    EXPECT_EQ(g_PickList2[0], 0);
}

} // namespace

namespace {

std::vector<char> DataBytes()
{
    std::vector<char> bytes;
    auto add = [&bytes](const void* p, size_t n) {
        const char* c = static_cast<const char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    };
    add(&g_RndCount, sizeof(g_RndCount));
    add(&g_RndPoints[1], sizeof(stRndPoint) * static_cast<size_t>(g_RndCount));
    add(&g_TriLineCount, sizeof(g_TriLineCount));
    for (int32_t i = 1; i <= g_TriLineCount; ++i) add(&g_TriLines[i], 16);
    add(g_BndList, sizeof(int32_t) * static_cast<size_t>(g_BndList[0] + 2));
    return bytes;
}

TEST_F(BreaklinesTest, TheWindowMakesTheBreaklineAndTheBackButtonRestoresTheData)
{
    // The back button needs an undo step, which is refused on a disk more than nine tenths full.
    if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
        GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
    g_RndValid = -1;
    g_TriValid = -1;
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state &= static_cast<uint8_t>(~0x16);
    frame->SendMessage(WM_COMMAND, 2589, 0);
    ASSERT_NE(g_BreakLineDlg, nullptr);
    DialogDriver window(ui, g_BreakLineDlg->m_hWnd);
    EXPECT_FALSE(window.IsEnabled(1048)) << "no chain yet";
    const auto before = DataBytes();
    g_PickList2[0] = 2;
    g_PickList2[1] = Nearest(10, 50);
    g_PickList2[2] = Nearest(90, 50);
    UpdateBreakLineButtons();
    ASSERT_TRUE(window.IsEnabled(1048));
    window.Click(1636);
    ui.AnswerMessageBoxes({IDYES, IDOK});   // the question, then "計算が終了しました。"
    window.Click(1048);
    EXPECT_NE(DataBytes(), before);
    EXPECT_EQ(g_BreakLineRule, BREAKLINE_RULE_PROPORTIONAL);
    ASSERT_TRUE(window.IsEnabled(1052));
    window.Click(1052);
    EXPECT_EQ(DataBytes(), before);
    EXPECT_FALSE(window.IsEnabled(1052));
    frame->SendMessage(WM_COMMAND, 2589, 0);
    EXPECT_EQ(g_BreakLineDlg, nullptr);
}

} // namespace
