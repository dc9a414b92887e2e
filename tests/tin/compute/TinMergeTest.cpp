// The partial recalculation merged into the TIN: checked as a TIN must be
// (sides, no crossing, one owner per triangle) and against the triangles that
// must not change; its status texts and reports read without windows.

#include "app/EditState.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "app/ViewRequests.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/text/Cp932.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinArraysFixture.h"
#include "tin/Tin.h"
#include "tin/TinCheck.h"
#include "tin/TinHoles.h"
#include "tin/TinMerge.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The square (0,0)-(100,100) with a point every 10 m along its sides.
std::vector<Site> DenseSquareOutline()
{
    // Every loop stops one step short of the next corner, which the following loop adds, so the 40
    // points hold no duplicate and the first is not repeated at the end.
    std::vector<Site> ring;
    for (int i = 0; i < 10; ++i) ring.push_back({0, 10.0 * i});
    for (int i = 0; i < 10; ++i) ring.push_back({10.0 * i, 100});
    for (int i = 0; i < 10; ++i) ring.push_back({100, 100 - 10.0 * i});
    for (int i = 0; i < 10; ++i) ring.push_back({100 - 10.0 * i, 0});
    return ring;
}

// The status texts the computation asks for kept: the last one is what the
// status bar would show.
class TinMergeTest : public TinReportedTest {
protected:
    void SetUp() override
    {
        TinReportedTest::SetUp();
        // The text is static because the handler captures nothing, so it outlives a test and has
        // to be emptied here.
        s_status.clear();
        ViewRequestHandlers handlers;
        handlers.statusText = [](const char* text) { s_status = text ? text : ""; };
        InstallViewRequests(handlers);
    }
    void TearDown() override
    {
        // The handlers are replaced by empty ones before the base class cleans up, so later tests
        // do not write into this text.
        InstallViewRequests(ViewRequestHandlers{});
        TinReportedTest::TearDown();
    }
    // The computation reports in code page 932; converting to UTF-8 lets the tests compare with
    // their own literals.
    static std::string StatusText() { return Cp932ToUtf8(s_status.c_str()); }

    static inline std::string s_status;
};

// ---- The partial recalculation -----------------------------------------------------------------

struct PartialCase {
    const char* name;
    std::vector<Site> ring;
    std::vector<Site> sites;
    std::function<bool(double, double)> region;   // the triangles picked, by centroid
    std::vector<Site> added;                      // new points inside the region
};

// What the partial TIN mode does: the ring of the picked triangles in g_PickList,
// counter-clockwise, its lines marked, then the recalculation.
void RecalculateInside(const std::vector<int32_t>& ring)
{
    SetPickList(ring);
    OrientPolygonCcw(g_PickList);
    // Slot 0 of the list holds the number of points and the slot after the last repeats the first,
    // so the ring size passed on is one more than the count. The marking needs the finished list
    // and the recalculation needs the marks, which fixes the order of these calls.
    MarkLinesInSelectionPolygon(g_PickList[0] + 1, 0);
    g_TriEditMode = TRI_EDIT_KEEP_MARKS;
    CalcPartialTin(1);
    // The mode is global, so it is put back for whatever runs next.
    g_TriEditMode = 0;
}

TEST_F(TinMergeTest, PartialRecalculationKeepsTheTrianglesOutsideAndCrossesNothing)
{
    // The inner lambda copies the centre and radius, since the parameters are gone once disc
    // returns.
    auto disc = [](double cx, double cy, double r) {
        return [=](double x, double y) { return std::hypot(x - cx, y - cy) < r; };
    };
    // The regions differ in what their border runs along: scattered points, straight lattice rows,
    // a notch between x 14 and 15 above y 17, and the outline itself, where the dense ring
    // supplies points every 10 m. The last case adds no points, so the loops over added points do
    // nothing.
    const PartialCase cases[] = {
        {"random points, a disc in the middle", SquareOutline(100), UniformSites(800, 0.5, 99.5, 26),
         disc(50, 50, 18), {{50, 50}, {48, 55}, {55, 47}, {45, 45}}},
        {"lattice, a square of cells", SquareOutline(31), LatticeSites(30),
         [](double x, double y) { return x > 10 && x < 20 && y > 12 && y < 19; }, {{15.5, 15.5}, {13.25, 17.75}}},
        {"lattice, a square with a notch one cell wide", SquareOutline(31), LatticeSites(30),
         [](double x, double y) { return x > 10 && x < 20 && y > 12 && y < 19 && !(x > 14 && x < 15 && y > 17); },
         {{12.5, 13.5}}},
        {"random points, a region on the outline", DenseSquareOutline(), UniformSites(800, 0.5, 99.5, 27),
         [](double x, double y) { return x > 35 && x < 65 && y < 12; }, {{50, 4}, {52, 6}}},
        {"a region without points inside", SquareOutline(100), UniformSites(400, 0.5, 99.5, 28), disc(30, 60, 4), {}},
    };
    for (const PartialCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Site> sites = c.sites;
        sites.insert(sites.end(), c.added.begin(), c.added.end());
        LoadDocument(c.ring, sites);
        // The added points are loaded last. With 808 points of which four are added, the first is
        // 808 - 4 + 1 = 805. Their flag1 keeps them out of the first TIN until it is cleared
        // below.
        const int32_t firstAdded = g_RndCount - static_cast<int32_t>(c.added.size()) + 1;
        for (int32_t k = firstAdded; k <= g_RndCount; ++k) g_RndPoints[k].flag1 = 1;
        PrepareOutline();
        g_TriEditMode = TRI_EDIT_QUIET;
        CalcTin();
        ASSERT_EQ(g_TriValid, -1);
        const std::vector<int32_t> ring = RegionRing(c.region);
        ASSERT_GE(ring.size(), 5u);
        const TriangleSetT outside = TrianglesBy(ring, false);
        // Copies the count in slot 0, the points and the closing entry, hence count + 2 values.
        const std::vector<int32_t> outline(g_BndList, g_BndList + g_BndList[0] + 2);
        // One point inside leaves the TIN, the new ones join it.
        int32_t dropped = 0;
        // Starts after the outline points, which are loaded first, so an outline corner is never
        // the one dropped. When the region holds no point, dropped stays 0 and the checks on it
        // are skipped.
        for (int32_t k = c.ring.size() + 1; k < firstAdded && !dropped; ++k)
            if (InsideRing(ring, g_RndPoints[k].X, g_RndPoints[k].Y)) dropped = k;
        if (dropped) g_RndPoints[dropped].flag1 = 1;
        for (int32_t k = firstAdded; k <= g_RndCount; ++k) g_RndPoints[k].flag1 = 0;

        RecalculateInside(ring);

        EXPECT_EQ(g_TriValid, -1);
        EXPECT_EQ(CheckTinLines(), "");
        EXPECT_EQ(TrianglesBy(ring, false), outside);
        int32_t owners = 0;
        EXPECT_EQ(OwnedTriangles(&owners), TriangleSet());
        // A set hides repeats, so the number of owners is compared as well: a triangle owned by
        // two lines would make it larger than the set.
        EXPECT_EQ(owners, static_cast<int32_t>(TriangleSet().size()));
        std::set<int32_t> used;
        for (const auto& t : TriangleSet()) used.insert(t.begin(), t.end());
        for (int32_t k = firstAdded; k <= g_RndCount; ++k) EXPECT_TRUE(used.count(k)) << k;
        if (dropped) EXPECT_FALSE(used.count(dropped));
        for (int32_t i = 1; i <= g_TriLineCount; ++i) ASSERT_GT(g_TriLines[i].start, 0) << i;   // marks gone
        EXPECT_EQ(WorkMarksLeft(), "");
        EXPECT_EQ(std::vector<int32_t>(g_BndList, g_BndList + g_BndList[0] + 2), outline);
        EXPECT_EQ(StatusText(), U8(u8"部分三角網計算終了."));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    }
}

TEST_F(TinMergeTest, PartialRecalculationThatCannotRunLeavesTheTinAndSaysSo)
{
    struct Case {
        const char* name;
        bool clockwise;
        int failAllocations;
        std::u8string box;
    };
    const Case cases[] = {
        {"no work memory", false, 1, u8"メモリ不足で実行できません。"},
        {"the run stops early", true, 0, u8"三角網の作成に失敗しました。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes from the previous case would otherwise upset the count of one below.
        reports.ClearMessageBoxes();
        MakeTin(SquareOutline(100), UniformSites(400, 0.5, 99.5, 29));
        std::vector<int32_t> ring = RegionRing([](double x, double y) { return std::hypot(x - 40, y - 60) < 15; });
        ASSERT_GE(ring.size(), 5u);
        SetPickList(ring);
        OrientPolygonCcw(g_PickList);
        if (c.clockwise) std::reverse(g_PickList + 1, g_PickList + g_PickList[0] + 1);
        // Reversing moves another point into slot 1, so the closing entry has to be written again
        // to match it.
        g_PickList[g_PickList[0] + 1] = g_PickList[1];
        MarkLinesInSelectionPolygon(g_PickList[0] + 1, 0);
        // Taken after the marking: a run that fails must leave the lines with their hole marks,
        // not restore the unmarked TIN.
        const std::vector<stTriLine> marked = LineRecords();
        // Armed only around the run, so that building the TIN and the ring is not hit, and
        // disarmed afterwards in case the failure was not used up.
        FailNextGlobalAllocations(c.failAllocations);
        CalcPartialTin(1);
        FailNextGlobalAllocations(0);

        ASSERT_EQ(BoxTexts().size(), 1u);
        // rfind from position 0 tests only the beginning of the text, so the box may say more
        // after it.
        EXPECT_EQ(BoxTexts()[0].rfind(U8(c.box.c_str()), 0), 0u) << BoxTexts()[0];
        EXPECT_TRUE(SameLineRecords(LineRecords(), marked));
        EXPECT_EQ(g_TriValid, -1);
        EXPECT_NE(StatusText(), U8(u8"部分三角網計算終了."));
        // Any state bit other than the outline's would be a work mark left behind by the stopped
        // run.
        for (int32_t k = 1; k <= g_RndCount; ++k)
            ASSERT_EQ(g_RndPoints[k].state & ~RND_STATE_OUTLINE, 0) << k;
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(g_RndPoints[g_BndList[i]].state & RND_STATE_OUTLINE, RND_STATE_OUTLINE);
    }
}

// A point without a height (flag 1, Z 0) on the outline or the polygon would be
// a TIN corner at its placeholder 0: each run refuses it, names it and leaves
// the point and the TIN as they were.
TEST_F(TinMergeTest, APointWithoutHeightIsNoTinCorner)
{
    struct Case {
        const char* name;
        bool partial;                   // the polygon of a partial recalculation, else the outline
        std::function<void()> run;
    } const cases[] = {
        {"new TIN", false, [] { CalcTin(); }},
        {"TIN merged with the one there", false, [] { CalcWholeTin(); }},
        {"partial recalculation", true, [] { CalcPartialTin(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTin(SquareOutline(100), UniformSites(200, 0.5, 99.5, 31));
        reports.ClearMessageBoxes();
        // Zeroed so that a nonzero value after the run can only be the point this run named.
        g_PickPointA = 0;
        if (c.partial) {
            SetPickList(RegionRing([](double x, double y) { return std::hypot(x - 40, y - 60) < 15; }));
            OrientPolygonCcw(g_PickList);
        }
        // Without a polygon point 2 serves, which lies on the outline because the outline is
        // loaded first.
        g_RndPoints[c.partial ? g_PickList[1] : 2].flag1 = 1;   // a corner read without a height
        const std::vector<stTriLine> before = LineRecords();
        // The copy starts at point 1, so point k is found at index k - 1 below.
        const std::vector<stRndPoint> points(g_RndPoints + 1, g_RndPoints + g_RndCount + 1);
        c.run();
        ASSERT_EQ(BoxTexts().size(), 1u);
        const std::string named = U8(u8"点 ") + std::to_string(g_PickPointA) + U8(u8" には標高がありません。");
        EXPECT_EQ(BoxTexts()[0].rfind(named, 0), 0u) << BoxTexts()[0];
        EXPECT_NE(g_PickPointA, 0);
        EXPECT_TRUE(SameLineRecords(LineRecords(), before));
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            ASSERT_EQ(g_RndPoints[k].flag1, points[static_cast<size_t>(k - 1)].flag1) << k;
            ASSERT_EQ(g_RndPoints[k].Z, 0.0) << k;
        }
    }
}

} // namespace
