// Points at one X, Y (several returns of one laser pulse), points a hair apart
// and points in exact rows: the TIN takes one point of each X, Y, never holds a
// triangle without area, and its heights, contours and mesh nodes equal the
// plane the kept points were sampled from. Both fronts, CalcTin's question and
// the TIN command's leaving nothing behind when it does not make a TIN.

#include "app/DataStore.h"
#include "app/EditPoint.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "contour/ContourTrace.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinDocFixture.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"
#include "tin/TinFront.h"
#include "tin/TinHeight.h"
#include "tin/TinCommand.h"
#include "tin/TinMerge.h"
#include "tin/TinPredicates.h"
#include "tin/TriMeshSearch.h"
#include "viewer/SilentRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace {

// The ground the lowest return of every pulse lies on.
double Ground(double x, double y) { return 10.0 + 0.25 * x - 0.5 * y; }

// A point set: the sites (each on the ground) and, per site, the extra returns
// at its X, Y above it.
struct Scan {
    std::vector<Site> sites;
    std::vector<int> extraReturns;   // per site
};

// The document: the square outline 0..side, then the sites on the ground, then
// every extra return (3 m and more above the ground) at its site's X, Y; heights
// of the outline corners on the ground too. Returns the number of extra returns.
int LoadScan(double side, const Scan& scan)
{
    std::vector<Site> all = scan.sites;
    for (size_t i = 0; i < scan.sites.size(); ++i)
        for (int r = 0; r < scan.extraReturns[i]; ++r) all.push_back(scan.sites[i]);
    LoadDocument(SquareOutline(side), all);
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = Ground(g_RndPoints[k].X, g_RndPoints[k].Y);
    // The extra returns: above the ground, so that a TIN through one of them is seen.
    const int32_t firstExtra = 4 + static_cast<int32_t>(scan.sites.size()) + 1;
    for (int32_t k = firstExtra; k <= g_RndCount; ++k) g_RndPoints[k].Z += 3.0 + (k % 7);
    return g_RndCount - firstExtra + 1;
}

Scan PlainSites(std::vector<Site> sites) { return Scan{sites, std::vector<int>(sites.size(), 0)}; }

// Scan rows with a shot every 5 cm along X and rows 10 cm apart, coordinates in
// millimetres, 30 % of the pulses with two to four returns.
Scan ScanRows(double side, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> wobble(-8, 8);
    std::uniform_real_distribution<double> u(0, 1);
    Scan scan;
    for (double y = 0.5; y < side - 0.5; y += 0.1)
        for (double x = 0.5; x < side - 0.5; x += 0.05) {
            const double px = std::round(x * 1000 + wobble(rng)) / 1000, py = std::round(y * 1000 + wobble(rng)) / 1000;
            scan.sites.push_back({px, py});
            scan.extraReturns.push_back(u(rng) < 0.3 ? 1 + static_cast<int>(u(rng) * 3) : 0);
        }
    return scan;
}

// The first line whose right or left apex is not strictly on its side by the
// exact predicate on the stored X, Y: a triangle without area, or one turned
// over; "" when none.
std::string FlatOrTurnedTriangle()
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        const stRndPoint &a = g_RndPoints[l.start], &b = g_RndPoints[l.end];
        for (const int32_t apex : {l.right, l.left}) {
            if (apex <= 0) continue;
            const stRndPoint& c = g_RndPoints[apex];
            const double side = TinOrient(a.X, a.Y, b.X, b.Y, c.X, c.Y);
            if (apex == l.right ? side >= 0 : side <= 0)
                return "line " + std::to_string(i) + " (" + std::to_string(l.start) + " -> " + std::to_string(l.end) +
                       "), apex " + std::to_string(apex);
        }
    }
    return "";
}

// Every vertex of the TIN and the points that are no vertex.
std::vector<uint8_t> Vertices()
{
    std::vector<uint8_t> used(static_cast<size_t>(g_RndCount) + 1, 0);
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        for (const int32_t v : {g_TriLines[i].start, g_TriLines[i].end}) used[static_cast<size_t>(v)] = 1;
    return used;
}

// The heights of the TIN (linear search and the mesh nodes' search grid) at the
// vertices and at random plan points, and the contours, against the ground.
void ExpectTheGround(double side, unsigned seed)
{
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> at(0, side);
    int worst = 0;
    for (int i = 0; i < 400; ++i) {
        const double x = at(rng), y = at(rng);
        double z = -1e9, node = -1e9;
        ASSERT_NE(TinFindTriangleZ(x, y, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr), 0) << x << ", " << y;
        ASSERT_NE(grid.FindZ(x, y, &node), 0) << x << ", " << y;
        if (std::fabs(z - Ground(x, y)) > 1e-9 || std::fabs(node - Ground(x, y)) > 1e-9) ++worst;
        EXPECT_NEAR(z, Ground(x, y), 1e-9) << x << ", " << y;
        EXPECT_NEAR(node, Ground(x, y), 1e-9) << x << ", " << y;
        if (worst > 5) return;
    }
    // Contours of a plane are straight: every traced point lies on its level.
    ASSERT_EQ(AllocContourTraceBuffers(), 0);
    for (const double h : {Ground(side / 2, side / 2), Ground(side / 3, side / 4) + 0.123}) {
        ASSERT_EQ(TraceContourLevel(h), 0);
        ASSERT_GT(g_TracePointCount, 1);
        for (int32_t k = 1; k <= g_TracePointCount; ++k)
            ASSERT_NEAR(Ground(g_TraceX[k], g_TraceY[k]), h, 1e-9) << "level " << h << ", point " << k;
    }
    FreeContourTraceBuffers();
}

struct ScanCase {
    const char* name;
    double side;
    std::function<Scan()> scan;
};

class CoincidentPointsTest : public TinDocTest {};

TEST_F(CoincidentPointsTest, TinTakesOnePointOfEachXYAndEqualsTheGroundBesideThem)
{
    auto pairs = [](int apart) {
        return [apart] {
            Scan s = PlainSites(UniformSites(600, 1, 99, 41));
            // A site repeated `apart` numbers later: 64 apart they share a jitter.
            for (int i = 0; i + apart < 600; i += 9) s.sites[static_cast<size_t>(i + apart)] = s.sites[static_cast<size_t>(i)];
            return s;
        };
    };
    const ScanCase cases[] = {
        {"pairs sharing their jitter", 100, pairs(64)},
        {"pairs with other jitters", 100, pairs(1)},
        {"many returns at one X, Y",
         100,
         [] {
             Scan s = PlainSites(UniformSites(300, 1, 99, 42));
             s.extraReturns[17] = 40;
             s.extraReturns[18] = 3;
             return s;
         }},
        {"a crowded cell: 500 returns at one X, Y",
         100,
         [] {
             Scan s = PlainSites(UniformSites(300, 1, 99, 43));
             s.extraReturns[5] = 500;
             return s;
         }},
        {"scan rows with repeated returns", 6, [] { return ScanRows(6, 44); }},
    };
    g_TriEditMode = TRI_EDIT_QUIET;
    g_SilentRun = 1;
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Scan scan = c.scan();
        const int extra = LoadScan(c.side, scan);
        PrepareOutline();
        std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 1 + g_RndCount);
        for (const bool searchFront : {false, true}) {
            SCOPED_TRACE(searchFront ? "search front" : "mesh front");
            const stTinFrontResult run = TriangulateOutline(g_RndPoints, g_RndCount, g_BndList, g_TriLines,
                                                            g_TriLineCapacity, 0.001, nullptr, searchFront);
            ASSERT_EQ(run.stop, TinStop::Complete);
            EXPECT_EQ(run.searchFront, searchFront);
            g_TriLineCount = run.lineCount;
            for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 0;
            EXPECT_GE(run.leftOut, extra);
            EXPECT_EQ(FlatOrTurnedTriangle(), "");
            EXPECT_EQ(CheckTinLines(), "");
            // One vertex at each X, Y, and that the lowest (the ground).
            const std::vector<uint8_t> used = Vertices();
            int32_t vertices = 0;
            for (int32_t k = 1; k <= g_RndCount; ++k) {
                if (!used[static_cast<size_t>(k)]) continue;
                ++vertices;
                ASSERT_EQ(g_RndPoints[k].Z, Ground(g_RndPoints[k].X, g_RndPoints[k].Y)) << "vertex " << k;
            }
            EXPECT_EQ(vertices, g_RndCount - run.leftOut);
            std::set<std::pair<double, double>> places;
            for (int32_t k = 1; k <= g_RndCount; ++k)
                if (used[static_cast<size_t>(k)]) places.insert({g_RndPoints[k].X, g_RndPoints[k].Y});
            EXPECT_EQ(static_cast<int32_t>(places.size()), vertices);
            ExpectTheGround(c.side, 45);
        }
        for (int32_t k = 1; k <= g_RndCount; ++k)
            ASSERT_EQ(std::memcmp(&g_RndPoints[k], &before[static_cast<size_t>(k - 1)], 3 * sizeof(double)), 0);
    }
}

// Points closer than the jitter, points in exact rows and on exact lines: no
// triangle without area, none turned over, and the heights of the plane.
TEST_F(CoincidentPointsTest, PointsAHairApartAndInExactRowsMakeNoFlatTriangle)
{
    auto nearPairs = [](double apart) {
        return [apart] {
            Scan s = PlainSites(UniformSites(400, 1, 99, 46));
            for (size_t i = 0; i + 1 < 400; i += 7) s.sites[i + 1] = {s.sites[i].x + apart, s.sites[i].y - apart / 2};
            return s;
        };
    };
    const ScanCase cases[] = {
        {"pairs 1e-6 apart", 100, nearPairs(1e-6)},
        {"pairs 1e-5 apart", 100, nearPairs(1e-5)},
        {"pairs 1 mm apart", 100, nearPairs(1e-3)},
        {"a lattice in exact rows", 31, [] { return PlainSites(LatticeSites(30)); }},
        {"points on one line across the area",
         100,
         [] {
             std::vector<Site> sites;
             for (int i = 1; i < 99; ++i) sites.push_back({static_cast<double>(i), 0.5 * i + 1});
             for (const Site& s : UniformSites(50, 1, 99, 47)) sites.push_back(s);
             return PlainSites(sites);
         }},
    };
    g_TriEditMode = TRI_EDIT_QUIET;
    g_SilentRun = 1;
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadScan(c.side, c.scan());
        PrepareOutline();
        CalcTin();
        ASSERT_EQ(g_TriValid, -1);
        EXPECT_EQ(FlatOrTurnedTriangle(), "");
        EXPECT_EQ(CheckTinLines(), "");
        ExpectTheGround(c.side, 48);
    }
}

// ---- CalcTin's question and the TIN command ---------------------------------------------

// A square with a pair at one X, Y sharing a jitter offset: the way the TIN used to
// stop "失敗しました".
void LoadPairs()
{
    Scan s = PlainSites(UniformSites(200, 1, 99, 49));
    s.sites[64] = s.sites[0];
    s.sites[100] = s.sites[1];
    LoadScan(100, s);
    g_RndPoints[4 + 65].Z += 2;   // the later of the first pair is the higher one
}

const char8_t* const LEFT_OUT_TEXT =
    u8"他の点と X, Y が同じ点が 2 点あります (例: 点 5 と点 69)。\n"
    u8"三角網には X, Y ごとに 1 点しか使えません。\n\n"
    u8"重複点チェックを実行する場合は「はい」\n"
    u8"X, Y ごとに標高の最も低い点で三角網を作成する場合は「いいえ」\n"
    u8"計算しない場合は「キャンセル」を選択してください。";

TEST_F(CoincidentPointsTest, CalcTinTellsThePointsItLeavesOutBeforeMakingTheTin)
{
    struct Case {
        const char* name;
        int answer;
        bool made;
    };
    const Case cases[] = {
        {"No: the TIN of one point each X, Y", IDNO, true},
        {"Cancel: nothing made", IDCANCEL, false},
        {"Yes: nothing made, the duplicate check next", IDYES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        g_SilentRun = 0;
        g_TriEditMode = TRI_EDIT_QUIET;
        LoadPairs();
        PrepareOutline();
        ui.AnswerMessageBoxes({c.answer});
        CalcTin();
        ASSERT_GE(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(LEFT_OUT_TEXT));
        EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_EQ(g_TriValid, c.made ? -1 : 0);
        if (c.made) {
            EXPECT_EQ(g_TriLineCount, 3 * (g_RndCount - 2) - 4 - 3);
            EXPECT_EQ(FlatOrTurnedTriangle(), "");
        } else {
            EXPECT_EQ(g_TriLineCount, 0);
        }
        for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_NE(g_RndPoints[k].flag2, 2);
    }
}

// A TIN command that makes no TIN leaves the document as it was: the old TIN, its
// flags and the points' marks, the outline, the modified flag.
TEST_F(CoincidentPointsTest, TinCommandThatMakesNoTinLeavesTheOldOne)
{
    LoadPairs();
    g_SilentRun = 1;
    g_TriEditMode = TRI_EDIT_QUIET;
    PrepareOutline();
    CalcTin();
    ASSERT_EQ(g_TriValid, -1);
    g_SilentRun = 0;
    const std::vector<stTriLine> oldLines = LineRecords();
    std::vector<uint8_t> marks;
    for (int32_t k = 1; k <= g_RndCount; ++k) marks.push_back(g_RndPoints[k].flag2);
    g_DataModified = 0;
    ui.ClearMessageBoxes();
    // Discard the TIN: yes; then the question about the points at one X, Y: Cancel.
    ui.AnswerMessageBoxes({IDYES, IDCANCEL});
    RunTinCommand();
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text, U8(LEFT_OUT_TEXT));
    EXPECT_EQ(g_TriValid, -1);
    EXPECT_TRUE(SameLineRecords(LineRecords(), oldLines));
    EXPECT_EQ(g_DataModified, 0);
    for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_EQ(g_RndPoints[k].flag2, marks[static_cast<size_t>(k - 1)]);
}

TEST_F(CoincidentPointsTest, TwoOutlinePointsAtOneXYAreNamed)
{
    LoadDocument({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 10}}, UniformSites(30, 1, 9, 50));
    g_BndList[0] = 5;
    for (int32_t i = 1; i <= 5; ++i) g_BndList[i] = i;
    g_BndList[6] = 1;
    g_SilentRun = 0;
    ui.ClearMessageBoxes();
    CalcTin();
    EXPECT_EQ(g_TriValid, 0);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"外周の点 2 と点 5 が同じ X, Y にあります。\n"
                                                       u8"外周がその位置で重なるため、三角網を作成できません。\n"
                                                       u8"どちらかの点を外周から外してください。")});
    EXPECT_EQ(g_PickPointA, 2);
    EXPECT_EQ(g_PickPointB, 5);
}

} // namespace
