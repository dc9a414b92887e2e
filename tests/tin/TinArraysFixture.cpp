/*
 * Builds and clears the document's global point and line arrays around each TIN test, and reads
 * back what a computation left in them. One fixture has the triangulation make its TIN, the other
 * writes a fixed table of records; both free the arrays and zero the counts at the end. The
 * helpers read the same globals, so they describe the TIN as it stands at the call: a ring found
 * along triangle sides can go into the pick list and then sort the triangles by their centroids.
 */
#include "tests/tin/TinArraysFixture.h"

#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/PickLists.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/TestSwitches.h"
#include "resources/ProgramResources.h"
#include "tin/LineTriangleIndex.h"
#include "tin/Tin.h"
#include "tin/TinMerge.h"
#include "tin/TinRun.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

void TinArraysTest::ResetArrays()
{
    FreeDocumentArrays();
    g_RndCapacity = 10000;
    g_TriLineCapacity = 40000;
    InitDocumentData();
}

void TinArraysTest::ResetTinState()
{
    g_TriEditMode = 0;
    g_DupTolerance = 0.001;
    g_TinCalcRunning = 0;
    g_TriFlag = 0;
    g_TriValid = 0;
    ClearPointSelection();
}

void TinArraysTest::SetUp()
{
    RegisterTerravaResources();   // the texts of the reports
    ResetArrays();
    ResetTinState();
}

void TinArraysTest::TearDown()
{
    // Switches off an allocation failure that the test planned but did not use up, which would
    // otherwise strike in the next test.
    FailNextGlobalAllocations(0);
    FreeDocumentArrays();
    g_TriLineCount = 0;
    g_RndCount = 0;
    g_TriEditMode = 0;
    g_TriValid = 0;
    std::fill(g_PickList, g_PickList + PICK_LIST_ENTRIES, 0);
}

void TinArraysTest::MakeTin(const std::vector<Site>& ring, const std::vector<Site>& sites)
{
    ASSERT_TRUE(MakeDocumentTin(ring, sites));
}

namespace {

class SilentRunWindows : public ITinRunWindows {
public:
    bool Silent() const override { return true; }
};

std::unique_ptr<ITinRunWindows> MakeSilentRunWindows(int32_t) { return std::make_unique<SilentRunWindows>(); }

} // namespace

SilentTinRuns::SilentTinRuns() { InstallTinRunWindows(MakeSilentRunWindows); }

// Installs nullptr, not the factory that was there before, so with two nested objects the end of
// the inner one ends the silence of both.
SilentTinRuns::~SilentTinRuns() { InstallTinRunWindows(nullptr); }

std::vector<std::string> TinReportedTest::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const ReportedBox& r : reports.MessageBoxes()) texts.push_back(r.text);
    return texts;
}

void TinListFixture::SetUp()
{
    RegisterTerravaResources();
    static const struct {
        const char* name;
        double X, Y, Z;
    } points[] = {{"P1", 100, 200, 10}, {"LONGNAME12", 100, 210, 12}, {"点１", 110, 200, 15}, {"Q", 110, 210, 9}};
    // The fields are start, end, left, right, flag. The border lines run 1 -> 2 -> 4 -> 3 -> 1
    // with the outside on their left; the last line is the shared diagonal 2 -> 3, with point 4 on
    // its left and point 1 on its right.
    static const stTriLine lines[] = {
        {1, 2, TRI_NO_SIDE, 3, 0}, {2, 4, TRI_NO_SIDE, 3, 0}, {4, 3, TRI_NO_SIDE, 2, 0},
        {3, 1, TRI_NO_SIDE, 2, 0}, {2, 3, 4, 1, 0},
    };
    InitDocumentData();
    ASSERT_EQ(ResizeRndArray(10), 0);
    ASSERT_EQ(ResizeTriLineArray(10), 0);
    g_RndCapacity = g_TriLineCapacity = 10;
    for (int i = 0; i < 4; ++i) {
        stRndPoint& p = g_RndPoints[i + 1];
        ClearRndPoint(&p);
        p.X = points[i].X;
        p.Y = points[i].Y;
        p.Z = points[i].Z;
        std::strcpy(p.name, points[i].name);
    }
    g_RndCount = 4;
    WriteRndEndRecord(g_RndPoints, 4);
    std::memcpy(&g_TriLines[1], lines, sizeof(lines));
    g_TriLineCount = 5;
    WriteTriLineEndRecord(g_TriLines, 5);
}

void TinListFixture::TearDown()
{
    SimulateDiskFull(false);
    FreeDocumentArrays();
    g_RndCount = g_TriLineCount = 0;
}

std::string WorkMarksLeft()
{
    for (int32_t k = 1; k <= g_RndCount; ++k)
        if (g_RndPoints[k].state & (RND_STATE_MARKED | RND_STATE_WORK)) return "state bits on " + std::to_string(k);
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        for (const int32_t v : {g_TriLines[i].start, g_TriLines[i].end})
            if (g_RndPoints[TriPoint(v)].flag2 != 0) return "work mark on " + std::to_string(TriPoint(v));
    return "";
}

bool SameCoordinates(const std::vector<stRndPoint>& before)
{
    for (size_t i = 0; i < before.size(); ++i) {
        const stRndPoint& p = g_RndPoints[i + 1];
        // Compares the bytes of X, Y and Z, so a change in the last bit, or from 0.0 to -0.0,
        // counts as moved.
        if (std::memcmp(&p.X, &before[i].X, 3 * sizeof(double)) != 0) return false;
    }
    return true;
}

namespace {

std::array<double, 2> Centroid(const std::array<int32_t, 3>& t)
{
    double x = 0, y = 0;
    for (const int32_t k : t) {
        x += g_RndPoints[k].X / 3;
        y += g_RndPoints[k].Y / 3;
    }
    return {x, y};
}

} // namespace

// A side used by one chosen triangle is border, a side used by two is inner. For the triangles (1,
// 2, 3) and (2, 3, 4), side 2-3 counts 2 and drops out, and the walk over the other four sides
// gives {4, 1, 2, 4, 3, 1}.
std::vector<int32_t> RegionRing(const std::function<bool(double, double)>& inside)
{
    std::map<std::pair<int32_t, int32_t>, int> edges;
    for (const auto& t : TriangleSet()) {
        const auto c = Centroid(t);
        if (!inside(c[0], c[1])) continue;
        for (int i = 0; i < 3; ++i) {
            const int32_t a = t[i], b = t[(i + 1) % 3];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::multimap<int32_t, int32_t> next;
    for (const auto& [e, n] : edges) {
        if (n != 1) continue;
        next.insert({e.first, e.second});
        next.insert({e.second, e.first});
    }
    if (next.empty()) return {};
    // Where the outline touches itself a point has more than two border neighbours, and the walk
    // could not tell which way to go on.
    for (const auto& [k, v] : next)
        if (next.count(k) != 2) return {};
    std::vector<int32_t> ring = {0, next.begin()->first};
    // No point has number 0, so the first step takes the first neighbour; later steps take the one
    // not just left.
    int32_t previous = 0, current = ring[1];
    while (true) {
        auto range = next.equal_range(current);
        const int32_t to = range.first->second != previous ? range.first->second : std::next(range.first)->second;
        if (to == ring[1]) break;
        ring.push_back(to);
        previous = current;
        current = to;
    }
    // Each border side was stored in both directions, so a single ring of n points uses up 2n
    // entries; a hole or a separate part leaves more.
    if ((ring.size() - 1) * 2 != next.size()) return {};   // more than one ring
    ring[0] = static_cast<int32_t>(ring.size()) - 1;
    ring.push_back(ring[1]);
    return ring;
}

void SetPickList(const std::vector<int32_t>& ring)
{
    std::fill(g_PickList, g_PickList + PICK_LIST_ENTRIES, 0);
    std::copy(ring.begin(), ring.end(), g_PickList);
}

bool InsideRing(const std::vector<int32_t>& ring, double x, double y)
{
    std::vector<double> xs, ys;
    for (size_t i = 1; i < ring.size(); ++i) {
        xs.push_back(g_RndPoints[ring[i]].X);
        ys.push_back(g_RndPoints[ring[i]].Y);
    }
    return TestPointInPolygon(xs.data(), ys.data(), static_cast<int>(xs.size()), x, y, 1) == POLY_INSIDE;
}

TriangleSetT TrianglesBy(const std::vector<int32_t>& ring, bool inside)
{
    TriangleSetT set;
    for (const auto& t : TriangleSet()) {
        const auto c = Centroid(t);
        if (InsideRing(ring, c[0], c[1]) == inside) set.insert(t);
    }
    return set;
}

TriangleSetT OwnedTriangles(int32_t* owners)
{
    // The fill of 9 is non-zero, so a line whose flag the index did not write would count as an
    // owner and upset the totals.
    std::vector<uint8_t> flags(static_cast<size_t>(g_TriLineCount) + 1, 9);
    TriangleSetT set;
    *owners = 0;
    if (!BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, flags.data())) return set;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        if (!flags[static_cast<size_t>(i)]) continue;
        const stTriLine& l = g_TriLines[i];
        std::array<int32_t, 3> t = {TriPoint(l.start), TriPoint(l.end), TriPoint(l.right)};
        std::sort(t.begin(), t.end());
        set.insert(t);
        // Counted per line, while the set keeps a triangle once: with two owners for one triangle
        // the count exceeds the size of the set.
        ++*owners;
    }
    return set;
}
