// Visible-area maps: the height grid against the TIN, the ray scan's rules
// (distance, sector, cells without TIN, curvature), the map operations on the
// slot store, and a cross-check of the scan against gdal_viewshed.

#include "background/AreaMap.h"
#include "background/AreaMapOps.h"

#include "app/DataStore.h"
#include "background/BackImage.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/DataExtents.h"
#include "render/TinOwners.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"
#include "tin/TinHeight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// A square lattice of k x k squares, `step` metres apart from (east0, north0),
// two triangles per square, heights from f(east, north).
void LoadLatticeTin(int k, double step, const std::function<double(double, double)>& f, double east0 = 0.0,
                    double north0 = 0.0, bool dropFirst = false)
{
    // The ten spare points and the surplus of lines leave room for the end records and for tests
    // that add triangles. With k = 12 there are 169 points and 456 lines, against room for 179 and
    // 686.
    ResetDocumentArrays((k + 1) * (k + 1) + 10, 4 * (k + 1) * (k + 1) + 10);
    std::vector<stTestPoint> pts;
    for (int r = 0; r <= k; ++r)
        for (int c = 0; c <= k; ++c) {
            const double e = east0 + c * step, n = north0 + r * step;
            // North goes first: in the points X is north and Y is east, while f takes east first.
            pts.push_back({n, e, f(e, n), "P"});
        }
    LoadTestPoints(pts);
    std::vector<std::array<int32_t, 3>> tris;
    // Point numbers start at 1 and run east along a row, then north: with k = 3, row 1 and column
    // 2 give 1 * 4 + 2 + 1 = 7.
    const auto id = [k](int r, int c) { return r * (k + 1) + c + 1; };
    for (int r = 0; r < k; ++r)
        for (int c = 0; c < k; ++c) {
            // Both triangles share the diagonal from the square's south-west to its north-east
            // corner; this one is the south-east half. It is also the half that dropFirst takes
            // out of the first square.
            tris.push_back({id(r, c), id(r, c + 1), id(r + 1, c + 1)});
            tris.push_back({id(r, c), id(r + 1, c + 1), id(r + 1, c)});
        }
    if (dropFirst) tris.erase(tris.begin());
    // Each triangle in TIN order (start, end, right apex) on the lines it adds.
    std::map<std::pair<int32_t, int32_t>, int32_t> lineOf;
    int32_t count = 0;
    for (auto t : tris) {
        const stRndPoint &a = g_RndPoints[t[0]], &b = g_RndPoints[t[1]], &c = g_RndPoints[t[2]];
        // Gives all triangles the same turning sense. With a at (0, 0), b at (0, 100) and c at
        // (100, 100) in X and Y the value is 10000 and the order stays; a negative value swaps the
        // last two corners. The search for shared edges below depends on this.
        if ((c.X - a.X) * (b.Y - a.Y) - (b.X - a.X) * (c.Y - a.Y) < 0) std::swap(t[1], t[2]);
        // This k counts the triangle's three edges and hides the lattice size of the same name.
        for (int k = 0; k < 3; ++k) {
            const int32_t s = t[k], e = t[(k + 1) % 3], apex = t[(k + 2) % 3];
            // Neighbours turning the same way run along their common edge in opposite directions,
            // so the edge is looked up reversed. When found, the existing line gets this
            // triangle's apex as its left side and no second line is made.
            const auto it = lineOf.find({e, s});
            if (it != lineOf.end()) {
                g_TriLines[it->second].left = apex;
            } else {
                // Lines are counted from 1. The left side stays TRI_NO_SIDE unless a neighbour
                // turns up later, so the lines on the border and round a dropped triangle keep it.
                g_TriLines[++count] = {s, e, TRI_NO_SIDE, apex, 0};
                lineOf[{s, e}] = count;
            }
        }
    }
    g_TriLineCount = count;
    // The end record sits just past the last line and is not part of the count.
    g_TriLines[count + 1] = {TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0};
    // The line table has been rewritten, so owner bytes worked out for an earlier one must not be
    // used; this comes before a test asks FillTinOwnerBytes again.
    ForgetTinOwnerBytes();
}

// Keeps the status texts in order as copies, so a test can read the last one after an operation
// has ended, and counts the refreshes.
struct RecordingHost : CAreaMapHost {
    std::vector<std::string> statuses;
    int refreshes = 0;
    void SetAreaStatus(const char* text) override { statuses.emplace_back(text); }
    void RefreshAreaControls() override { ++refreshes; }
};

// Puts the ground 20 m below the eye: an eye at 25 m gives 5 m, the height of the flat TIN in the
// map operation tests.
void SetViewpoint(double east, double north, double eyeZ)
{
    stAreaObserver& o = g_AreaObservers[AREA_OBSERVER_CURRENT];
    o = {east, north, eyeZ, eyeZ - 20.0, AREA_OBSERVER_SET};
}

// A set bit means hidden. Pixels run from the high bit down: column 10 is in byte 1 under the mask
// 0x20. Row 0 is the southern one, as the callers count rows northwards.
bool Hidden(const uint8_t* bits, int32_t stride, int32_t col, int32_t row)
{
    return (bits[static_cast<size_t>(row) * stride + (col >> 3)] & (0x80u >> (col & 7))) != 0;
}

// The current map's bit at a ground position.
bool MapHiddenAt(double east, double north)
{
    const int32_t n = g_MainImage.width;
    // The share of the width is cut down to a whole column: on a 3000 m map of 1024 pixels, east
    // 100 gives 34.13 and so column 34. Positions must lie short of the east and north edges,
    // which would give column or row n. The width serves for both directions because the maps are
    // square.
    const auto col = static_cast<int32_t>((east - g_MainImage.cornerSW[0]) / (g_MainImage.cornerSE[0] - g_MainImage.cornerSW[0]) * n);
    const auto row = static_cast<int32_t>((north - g_MainImage.cornerSW[1]) / (g_MainImage.cornerNW[1] - g_MainImage.cornerSW[1]) * n);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
    // Read before the unlock, since the pointer holds good only while the block is locked.
    const bool hidden = Hidden(p, g_MainImage.stride, col, row);
    GlobalUnlock(g_MainImageBits);
    return hidden;
}

class AreaMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The images, the grid and the settings are globals that outlive a test, so each test
        // begins by putting them back. The counter at 1 is what makes the first map AREAMAP01.TIF.
        FreeBackgroundImages();
        g_MainImage = stBackImage{};
        g_MainImageBits = nullptr;
        g_MainImagePath[0] = '\0';
        DropAreaGrid();
        g_AreaGridSize = 0;
        g_AreaMapCounter = 1;
        g_AreaMaxDistOn = 0;
        g_AreaSectorOn = 0;
        g_AreaJudgeHeight = 1.0;
        g_AreaShowProcess = 0;
    }
    void TearDown() override
    {
        DeleteBackImageSlot(0);
        FreeBackgroundImages();
        // SetUp sets this handle to null without freeing it, so a map that a test leaves behind
        // has to be released here.
        if (g_MainImageBits) GlobalFree(g_MainImageBits);
        g_MainImageBits = nullptr;
        DropAreaGrid();
    }
    HeadlessUi ui;
    RecordingHost host;
};

// ---- Height grid --------------------------------------------------------------------------------

TEST_F(AreaMapTest, HeightGridFollowsTheTinAndDoesNotDependOnThreads)
{
    // z = 10 + 0.01 e + 0.02 n over a 3 x 3 lattice, with one corner triangle
    // removed (a notch without TIN).
    LoadLatticeTin(3, 100.0, [](double e, double n) { return 10.0 + 0.01 * e + 0.02 * n; }, 0.0, 0.0, true);
    // One byte per line, counted from 1 like the lines, hence the extra element.
    std::vector<uint8_t> owners(g_TriLineCount + 1);
    ASSERT_TRUE(FillTinOwnerBytes(owners.data()));
    double ext[4];
    ASSERT_TRUE(AreaTinExtent(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, ext));
    EXPECT_EQ(ext[AREA_EXT_EMAX], 300.0);
    EXPECT_EQ(ext[AREA_EXT_NMIN], 0.0);
    const int32_t n = 64;
    std::vector<float> one(n * n), three(n * n);
    // The same grid is made with one thread and with three, and the floats must be equal, not
    // merely close.
    ASSERT_TRUE(FillAreaHeightGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, owners.data(), n, ext,
                                   one.data(), 1, {}));
    ASSERT_TRUE(FillAreaHeightGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, owners.data(), n, ext,
                                   three.data(), 3, {}));
    EXPECT_EQ(one, three);
    int noTin = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // The centre of the cell: with 64 cells over 300 m a cell is 4.6875 m wide, and cell 0
            // is asked at 2.34 m.
            const double e = (c + 0.5) * 300.0 / n, nn = (r + 0.5) * 300.0 / n;
            double z = AREA_NO_TIN;
            // The height is looked up point by point through the TIN search, a second way to the
            // value in the grid. North is passed before east.
            const bool found = TinFindTriangleZ(nn, e, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr) != 0;
            SCOPED_TRACE(testing::Message() << "cell " << c << ", " << r);
            if (!found) {
                ++noTin;
                EXPECT_EQ(one[r * n + c], AREA_NO_TIN);
            } else {
                // The grid holds floats; at heights up to 19 m their rounding is near 2e-6, well
                // inside the tolerance.
                EXPECT_NEAR(one[r * n + c], 10.0 + 0.01 * e + 0.02 * nn, 1e-4);
            }
        }
    EXPECT_GT(noTin, 0);
    // The notch is half of one of nine squares, so about 4096 / 18 = 228 cells should be empty.
    // The quarter, 1024, is a loose upper bound.
    EXPECT_LT(noTin, n * n / 4);
    // Cells whose centre lies in the removed triangle hold no TIN.
    EXPECT_EQ(one[0 * n + 10], AREA_NO_TIN);
}

// Each cell by itself: every owned triangle in line order asked whether it
// holds the cell's centre, the last one that does giving the height.
std::vector<float> HeightGridCellByCell(int32_t n, const double ext[4], const std::vector<uint8_t>& owners)
{
    // Cells that no triangle reaches keep this mark.
    std::vector<float> grid(static_cast<size_t>(n) * n, AREA_NO_TIN);
    // The cell's size eastwards is h and northwards m; they differ when the jittered points make
    // the extent other than square.
    const double h = (ext[AREA_EXT_EMAX] - ext[AREA_EXT_EMIN]) / n, m = (ext[AREA_EXT_NMAX] - ext[AREA_EXT_NMIN]) / n;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        // A triangle can be reached from each of its lines; the owner byte picks the line that
        // stands for it, so it is worked through once.
        if (!owners[i]) continue;
        const stTriLine& l = g_TriLines[i];
        const stRndPoint &s = g_RndPoints[TriPoint(l.start)], &e = g_RndPoints[TriPoint(l.end)],
                         &r = g_RndPoints[TriPoint(l.right)];
        for (int32_t row = 0; row < n; ++row)
            for (int32_t c = 0; c < n; ++c) {
                // Here x is north and y is east, as in the points. The result is compared bit for
                // bit, so even the order of these sums matters: another order could round a centre
                // to the other side of an edge.
                const double x = ext[AREA_EXT_NMIN] + 0.5 * m + row * m, y = ext[AREA_EXT_EMIN] + 0.5 * h + c * h;
                // The northing depends on the row alone, so one column outside the triangle's
                // range settles the whole row and the loop over columns can end.
                if (x < std::min({s.X, e.X, r.X}) || x > std::max({s.X, e.X, r.X})) break;
                double z;
                // Overwrites whatever an earlier line left, so on a shared edge or under an
                // overlay the later line gives the height.
                if (InterpolateTriangleZ(s.X, s.Y, s.Z, e.X, e.Y, e.Z, r.X, r.Y, r.Z, x, y, &z))
                    grid[static_cast<size_t>(row) * n + c] = static_cast<float>(z);
            }
    }
    return grid;
}

TEST_F(AreaMapTest, HeightGridIsBitForBitTheCellByCellGrid)
{
    // Bumpy ground, so that neighbouring triangles' planes differ on their
    // shared edge. On the plain lattice many cell centres lie on the diagonals
    // (the later line's triangle must win); the jittered one has slanting edges
    // everywhere. Sizes not a multiple of the grid's tiles.
    const auto f = [](double e, double nn) { return 50.0 + 7.0 * std::sin(e / 13.0) * std::cos(nn / 9.0); };
    for (const bool jitter : {false, true}) {
        LoadLatticeTin(12, 10.0, f);
        if (jitter) {
            // A fixed seed gives the same ground on each run. The unsigned product wraps, and the
            // upper 24 bits give a value from -0.5 up to but not including 0.5.
            uint32_t seed = 12345;
            const auto next = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return (seed >> 8) / double(1u << 24) - 0.5;
            };
            for (int32_t k = 1; k <= g_RndCount; ++k) {
                // Points move by at most 2 m each way on a 10 m lattice. Twice a triangle's area
                // stays at 6 * 6 - 4 * 4 = 20 or more, so no triangle turns over and the lines
                // built before the jitter still hold.
                g_RndPoints[k].X += 4.0 * next();
                g_RndPoints[k].Y += 4.0 * next();
                // Taken again after the move, so that the point lies on the surface at its new
                // place.
                g_RndPoints[k].Z = f(g_RndPoints[k].Y, g_RndPoints[k].X);
            }
        }
        // Two triangles over the ground at other heights, the last lines: where
        // they lie the grid holds them, the second over the first.
        const int32_t lattice = g_TriLineCount;
        const double overlays[2][3][3] = {{{20, 15, 200}, {95, 40, 200}, {50, 105, 200}},
                                          {{40, 50, 300}, {80, 60, 310}, {60, 90, 320}}};
        for (const auto& tri : overlays) {
            int32_t id[3];
            for (int k = 0; k < 3; ++k) {
                // Uses the spare places past the lattice: six points bring 169 to 175, within the
                // 179 allowed for.
                id[k] = ++g_RndCount;
                stRndPoint& q = g_RndPoints[id[k]];
                ClearRndPoint(&q);
                q.X = tri[k][0];
                q.Y = tri[k][1];
                q.Z = tri[k][2];
            }
            const stRndPoint &a = g_RndPoints[id[0]], &b = g_RndPoints[id[1]], &c = g_RndPoints[id[2]];
            // The new triangles need the same turning sense as the lattice's, so that the third
            // point is the right apex of the line from the first to the second.
            if ((c.X - a.X) * (b.Y - a.Y) - (b.X - a.X) * (c.Y - a.Y) < 0) std::swap(id[1], id[2]);
            // One line carries the whole triangle; it has no neighbour, and its other two edges
            // get no lines.
            g_TriLines[++g_TriLineCount] = {id[0], id[1], TRI_NO_SIDE, id[2], 0};
        }
        // Points and lines were added past the old end records, so both are written again behind
        // the new last entries.
        WriteRndEndRecord(g_RndPoints, g_RndCount);
        g_TriLines[g_TriLineCount + 1] = {TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0};
        ForgetTinOwnerBytes();
        std::vector<uint8_t> owners(g_TriLineCount + 1);
        ASSERT_TRUE(FillTinOwnerBytes(owners.data()));
        // The overlay lines are marked by hand, so they count as owners whatever the fill gave
        // them.
        for (int32_t i = lattice + 1; i <= g_TriLineCount; ++i) owners[i] = 1;
        double ext[4];
        ASSERT_TRUE(AreaTinExtent(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, ext));
        for (const int32_t n : {120, 600, 601}) {
            const std::vector<float> want = HeightGridCellByCell(n, ext, owners);
            for (const int threads : {1, 2, 3, 8}) {
                SCOPED_TRACE(testing::Message() << "jitter " << jitter << ", n " << n << ", threads " << threads);
                std::vector<float> got(want.size());
                ASSERT_TRUE(FillAreaHeightGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, owners.data(), n,
                                               ext, got.data(), threads, {}));
                int differ = 0;
                // Compares the bytes of each float, so two values that print alike but differ in
                // the last bit are counted.
                for (size_t i = 0; i < want.size(); ++i) differ += std::memcmp(&got[i], &want[i], sizeof(float)) != 0;
                EXPECT_EQ(differ, 0);
                // With n = 120 on the plain lattice this is row 60, column 48, centred at 60.5 m
                // north and 48.5 m east. The first overlay covers it, while the second begins at
                // 50 m east.
                EXPECT_EQ(got[static_cast<size_t>(n / 2) * n + n * 2 / 5], 200.0f);   // first overlay only
            }
        }
    }
}

// ---- Ray scan -----------------------------------------------------------------------------------

class FlatScan : public AreaMapTest {
protected:
    // Flat ground at height 0 on 300 cells of 10 m, with the eye 20 m up in the middle. Tests
    // change p or the grid and then scan.
    void SetUp() override
    {
        AreaMapTest::SetUp();
        grid.assign(static_cast<size_t>(n) * n, 0.0f);
        p.size = n;
        p.extent[AREA_EXT_EMAX] = 3000.0;
        p.extent[AREA_EXT_NMAX] = 3000.0;
        p.extent[AREA_EXT_EMIN] = 0.0;
        p.extent[AREA_EXT_NMIN] = 0.0;
        p.east = 1500.0;
        p.north = 1500.0;
        p.eyeZ = 20.0;
    }
    std::vector<uint8_t> Scan(uint8_t fill)
    {
        // The fill is the map before the scan: 0xFF has everything hidden, for scans that add
        // visible cells, and 0x00 has everything visible, for those that hide.
        std::vector<uint8_t> bits(static_cast<size_t>(ImageStride(n, 1)) * n, fill);
        EXPECT_TRUE(ScanAreaRays(p, grid.data(), bits.data(), ImageStride(n, 1), 0, {}));
        return bits;
    }
    // Cell under a ground position at a distance and azimuth from the viewpoint.
    bool HiddenToward(const std::vector<uint8_t>& bits, double dist, double azimuth) const
    {
        // Azimuths run clockwise from north, so the sine gives east: 1000 m at 90 degrees from the
        // middle is 2500 m east, column 250. The position follows p and must fall inside the grid.
        const double e = p.east + dist * std::sin(azimuth * PI / 180), nn = p.north + dist * std::cos(azimuth * PI / 180);
        const double cell = 3000.0 / n;
        return Hidden(bits.data(), ImageStride(n, 1), static_cast<int32_t>(e / cell), static_cast<int32_t>(nn / cell));
    }
    const int32_t n = 300;
    std::vector<float> grid;
    stAreaScanParams p;
};

TEST_F(FlatScan, FlatGroundIsVisibleEverywhereAndWithinTheLimit)
{
    std::vector<uint8_t> bits = Scan(0xFF);
    int hidden = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) hidden += Hidden(bits.data(), ImageStride(n, 1), c, r) ? 1 : 0;
    EXPECT_EQ(hidden, 1);   // the viewpoint's own cell is never scanned

    p.maxDistOn = 1;
    p.maxDist = 1000.0;
    bits = Scan(0xFF);
    for (double az : {0.0, 45.0, 135.0, 260.0}) {
        SCOPED_TRACE(az);
        // The two distances lie 50 m, or five cells, on either side of the limit, clear of
        // rounding at its edge.
        EXPECT_FALSE(HiddenToward(bits, 950.0, az));
        EXPECT_TRUE(HiddenToward(bits, 1050.0, az));
    }
}

TEST_F(FlatScan, SectorLimitsTheRaysOfAddingAndMarksTheRestHidden)
{
    p.sectorOn = 1;
    p.sectorAzimuth = 90.0;
    // The width is the whole opening, centred on the azimuth: 30 degrees about 90 reach from 75 to
    // 105, so 80 and 100 are seen while 70 and 110 are not.
    p.sectorWidth = 30.0;
    std::vector<uint8_t> bits = Scan(0xFF);
    struct Case { double azimuth; bool hidden; };
    for (const Case& c : {Case{80, false}, Case{100, false}, Case{90, false}, Case{70, true}, Case{110, true},
                          Case{270, true}, Case{0, true}}) {
        SCOPED_TRACE(c.azimuth);
        EXPECT_EQ(HiddenToward(bits, 1000.0, c.azimuth), c.hidden);
    }
    // Operation 3 on an all-visible map hides what lies outside the sector.
    p.operation = AREA_OP_MARK_OUTSIDE;
    p.sectorAzimuth = 0.0;     // -30 .. 30 degrees across north
    p.sectorWidth = -60.0;     // the width counts by its size
    bits = Scan(0x00);
    EXPECT_FALSE(HiddenToward(bits, 1000.0, 20.0));
    EXPECT_FALSE(HiddenToward(bits, 1000.0, 340.0));
    EXPECT_TRUE(HiddenToward(bits, 1000.0, 40.0));
    EXPECT_TRUE(HiddenToward(bits, 1000.0, 180.0));
}

TEST_F(FlatScan, RidgeHidesTheGroundBehindItButNotTallTargets)
{
    // A wall 50 m high 500 m east of the viewpoint.
    const double cell = 3000.0 / n;
    // The wall is column 200 over the full height of the grid, so no ray to the east gets round
    // it.
    for (int r = 0; r < n; ++r) grid[r * n + static_cast<int>(2000.0 / cell)] = 50.0;
    std::vector<uint8_t> bits = Scan(0xFF);
    EXPECT_FALSE(HiddenToward(bits, 400.0, 90.0));
    EXPECT_FALSE(HiddenToward(bits, 500.0, 90.0));   // the wall's top
    // The sight line from the eye at 20 m over the 50 m wall has risen to about 68 m at 800 m.
    // Ground at 0 stays below it, while the 200 m target used further down stands well above.
    EXPECT_TRUE(HiddenToward(bits, 800.0, 90.0));
    EXPECT_FALSE(HiddenToward(bits, 800.0, 270.0));
    p.judgeHeight = 200.0;   // a target that tall is seen over the wall
    bits = Scan(0xFF);
    EXPECT_FALSE(HiddenToward(bits, 800.0, 90.0));
    // Adding hidden cells to an all-visible map hides only what lies behind the wall.
    p.judgeHeight = 1.0;
    p.operation = AREA_OP_ADD_HIDDEN;
    bits = Scan(0x00);
    EXPECT_TRUE(HiddenToward(bits, 800.0, 90.0));
    EXPECT_FALSE(HiddenToward(bits, 400.0, 90.0));
}

TEST_F(FlatScan, CellsWithoutTinAreNeverMadeVisibleAndOperationOneHidesThem)
{
    // No TIN east of 2200 m, and west of the viewpoint from its own cell on.
    const double cell = 3000.0 / n;
    // The viewpoint's own column, 150, keeps its TIN; the hole to the west starts in the column
    // next to it.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (c >= static_cast<int>(2200.0 / cell) || c < static_cast<int>(1500.0 / cell)) grid[r * n + c] = AREA_NO_TIN;
    p.maxDistOn = 1;
    p.maxDist = 1000.0;
    std::vector<uint8_t> bits = Scan(0xFF);
    // The map began hidden, and 900 m east is column 240, past the edge of the TIN though inside
    // the limit, so it must stay hidden.
    EXPECT_TRUE(HiddenToward(bits, 900.0, 90.0));
    EXPECT_TRUE(HiddenToward(bits, 300.0, 270.0));
    EXPECT_FALSE(HiddenToward(bits, 600.0, 90.0));
    p.operation = AREA_OP_ADD_HIDDEN;
    bits = Scan(0x00);
    EXPECT_TRUE(HiddenToward(bits, 900.0, 90.0));
    EXPECT_FALSE(HiddenToward(bits, 600.0, 90.0));
    // Seen over open ground from the viewpoint: hidden even beyond the limit.
    EXPECT_TRUE(HiddenToward(bits, 1400.0, 270.0));
    EXPECT_FALSE(HiddenToward(bits, 1400.0, 0.0));   // ground with TIN beyond the limit is left alone
}

TEST_F(FlatScan, ViewpointOutsideTheGridStillSeesFlatGround)
{
    p.north = -700.0;
    std::vector<uint8_t> bits = Scan(0xFF);
    int hidden = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) hidden += Hidden(bits.data(), ImageStride(n, 1), c, r) ? 1 : 0;
    // From inside the grid one cell stays hidden, the viewpoint's own; from outside there is no
    // such cell, so the count is 0.
    EXPECT_EQ(hidden, 0);
}

TEST_F(FlatScan, RaysTakenTogetherGiveTheBitsOfRaysOneByOne)
{
    // Rough ground with a hole without TIN; the shown scan walks ray by ray.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            grid[r * n + c] = static_cast<float>(40.0 * std::sin(c / 9.0) * std::cos(r / 13.0) + 0.3 * ((c * 7 + r * 3) % 11));
    for (int r = 100; r < 120; ++r)
        for (int c = 200; c < 230; ++c) grid[r * n + c] = AREA_NO_TIN;
    // The callbacks do nothing. Passing a view is what selects the walk ray by ray, and its result
    // serves as the reference for the scans without one.
    struct Still : CAreaScanView {
        void ScanCell(int32_t, int32_t, float, bool) override {}
        void ScanRayStart() override {}
        void ScanRayDone(int32_t, int64_t, int32_t, int32_t) override {}
    } still;
    struct Case {
        const char* name;
        double east, north;
        int32_t op, limitOn;
        int32_t sectorOn = 0;
        double azimuth = 0.0, width = 0.0;
    };
    for (const Case& c : {Case{"inside, visible", 1234.5, 1701.0, AREA_OP_ADD_VISIBLE, 0},
                          Case{"inside, hidden, limit", 1234.5, 1701.0, AREA_OP_ADD_HIDDEN, 1},
                          Case{"inside, visible, limit", 402.0, 2950.0, AREA_OP_ADD_VISIBLE, 1},
                          Case{"south-west outside", -640.0, -300.0, AREA_OP_ADD_VISIBLE, 1},
                          Case{"north-east outside", 3400.0, 3100.0, AREA_OP_ADD_HIDDEN, 0},
                          Case{"east outside, rows within", 3400.0, 1701.0, AREA_OP_ADD_VISIBLE, 0},
                          Case{"south outside, columns within", 1234.5, -300.0, AREA_OP_ADD_HIDDEN, 1},
                          Case{"inside, sector across north", 1234.5, 1701.0, AREA_OP_ADD_VISIBLE, 0, 1, 10.0, 70.0},
                          Case{"inside, hidden, sector, limit", 1750.0, 1200.0, AREA_OP_ADD_HIDDEN, 1, 1, 215.0, -100.0},
                          Case{"inside, outside the sector", 1234.5, 1701.0, AREA_OP_MARK_OUTSIDE, 1, 1, 300.0, 90.0},
                          Case{"south-west outside, sector", -640.0, -300.0, AREA_OP_ADD_VISIBLE, 0, 1, 45.0, 40.0}}) {
        SCOPED_TRACE(c.name);
        p.east = c.east;
        p.north = c.north;
        // The ground reaches at most 40 + 3 = 43 m, so the eye stands just above the highest tops.
        p.eyeZ = 45.0;
        p.operation = c.op;
        p.maxDistOn = c.limitOn;
        p.maxDist = 900.0;
        p.sectorOn = c.sectorOn;
        p.sectorAzimuth = c.azimuth;
        p.sectorWidth = c.width;
        // The fill is the opposite of what the operation writes, so the cells it changes can be
        // told from those left alone.
        const uint8_t fill = c.op == AREA_OP_ADD_VISIBLE ? 0xFF : 0x00;
        std::vector<uint8_t> shown(static_cast<size_t>(ImageStride(n, 1)) * n, fill);
        ASSERT_TRUE(ScanAreaRays(p, grid.data(), shown.data(), ImageStride(n, 1), 1, {}, &still));
        // The reference must have changed at least one byte, or the comparisons below would hold
        // for scans that do nothing.
        EXPECT_NE(std::count(shown.begin(), shown.end(), fill), static_cast<long>(shown.size()));
        // Rays four and (where the processor has them) eight a vector.
        for (const int32_t lanes : {4, 8}) {
            SCOPED_TRACE(lanes);
            // A global setting that chooses how many rays are taken together; it goes back to 0
            // after the loop so that later scans are not bound by it.
            g_AreaScanLanes = lanes;
            std::vector<uint8_t> one(shown.size(), fill);
            ASSERT_TRUE(ScanAreaRays(p, grid.data(), one.data(), ImageStride(n, 1), 1, {}));
            EXPECT_EQ(one, shown);
            // Several threads whatever the machine has: the rays that meet share bytes.
            for (const int threads : {2, 3, 4, 8}) {
                std::vector<uint8_t> many(shown.size(), fill);
                ASSERT_TRUE(ScanAreaRays(p, grid.data(), many.data(), ImageStride(n, 1), threads, {}));
                EXPECT_EQ(many, shown) << threads << " threads";
            }
        }
        g_AreaScanLanes = 0;
    }
}

// ---- Map operations -----------------------------------------------------------------------------

class AreaMapOps : public AreaMapTest {
protected:
    void SetUp() override
    {
        // Has to come first: it drops the grid and resets the settings before the TIN for this
        // test is loaded.
        AreaMapTest::SetUp();
        LoadLatticeTin(3, 1000.0, [](double, double) { return 5.0; });
        // The eye is 20 m above flat ground at 5 m, in the middle of the 3 km lattice.
        SetViewpoint(1500.0, 1500.0, 25.0);
    }
};

TEST_F(AreaMapOps, FlatTinMakesAnAllVisibleMapAndNamesCountTo99)
{
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    EXPECT_STREQ(g_MainImagePath, "AREAMAP01.TIF");
    EXPECT_EQ(g_MainImage.width, 1024);
    EXPECT_EQ(g_MainImage.source, 3);
    EXPECT_EQ(g_MainImage.is1Bit, 1);
    // A corner holds east first and north second, so the north-west one of this lattice is (0,
    // 3000).
    EXPECT_EQ(g_MainImage.cornerNW[0], 0.0);
    EXPECT_EQ(g_MainImage.cornerNW[1], 3000.0);
    EXPECT_FALSE(MapHiddenAt(100.0, 2900.0));
    EXPECT_FALSE(MapHiddenAt(2900.0, 100.0));
    EXPECT_EQ(host.statuses.back(), "Complete");
    EXPECT_TRUE(AreaMapMatchesGrid(1024));

    // Operation 3 with the limit on hides what lies beyond 1000 m.
    g_AreaMaxDistOn = 1;
    g_AreaMaxDist = 1000.0;
    MarkAreaMapOutside(&host);
    // Marking runs as an operation of its own, but the host is left set to adding visible cells.
    EXPECT_EQ(host.m_Operation, AREA_OP_ADD_VISIBLE);
    // This place is about 1980 m from the viewpoint, and the next one 900 m, on either side of the
    // limit.
    EXPECT_TRUE(MapHiddenAt(100.0, 100.0));
    EXPECT_FALSE(MapHiddenAt(1500.0, 2400.0));
    ClearAreaMapToHidden(&host);
    EXPECT_TRUE(MapHiddenAt(1500.0, 2400.0));
    // The limit is still on, so adding the viewpoint to the hidden map opens the near place again
    // and leaves the far one hidden.
    AddAreaMapViewpoint(&host, AREA_OP_ADD_VISIBLE);
    EXPECT_FALSE(MapHiddenAt(1500.0, 2400.0));
    EXPECT_TRUE(MapHiddenAt(100.0, 100.0));

    // The counter holds the number for the next name. After 99 it returns to 1, so the name keeps
    // its two digits.
    g_AreaMapCounter = 99;
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    EXPECT_STREQ(g_MainImagePath, "AREAMAP99.TIF");
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    EXPECT_STREQ(g_MainImagePath, "AREAMAP01.TIF");
}

TEST_F(AreaMapOps, SecondMapPushesTheFirstDownAndDiscardBringsItBack)
{
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    HGLOBAL first = g_MainImageBits;
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    EXPECT_STREQ(g_BackImageNames[1], "AREAMAP01.TIF");
    // The very same handle: the first map's memory is moved to slot 1, not copied.
    EXPECT_EQ(g_BackImageBits[1], first);
    EXPECT_EQ(g_BackImages[1].overlayMode, 4);   // drawn half-blended
    EXPECT_STREQ(g_BackImageNames[0], "AREAMAP02.TIF");

    // Discarding also drops the height grid, moves the map in slot 1 back to the main place and
    // reports its name as the status.
    DiscardMainBackgroundImage(&host);
    EXPECT_EQ(g_AreaGrid, nullptr);
    EXPECT_EQ(g_MainImageBits, first);
    EXPECT_STREQ(g_MainImagePath, "AREAMAP01.TIF");
    EXPECT_EQ(g_BackImageBits[1], nullptr);
    EXPECT_EQ(host.statuses.back(), "AREAMAP01.TIF");
}

TEST_F(AreaMapOps, GridIsReusedAtTheSameSizeAndRecomputedAtAnother)
{
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    ASSERT_NE(g_AreaGrid, nullptr);
    g_AreaGrid[0] = 777.0f;   // a reused grid keeps this mark
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    EXPECT_EQ(g_AreaGrid[0], 777.0f);
    ASSERT_TRUE(MakeAreaMap(&host, 2048));
    EXPECT_EQ(g_AreaGridSize, 2048);
    // The grid for 2048 is worked out afresh, so the mark is gone and the cell has the height of
    // the flat TIN.
    EXPECT_EQ(g_AreaGrid[0], 5.0f);
    // The size asked for is raised to one the maps use: 3000 becomes 4096.
    EXPECT_EQ(AreaMapSizeFor(3000), 4096);
}

TEST_F(AreaMapOps, EscapeWhileTheGridIsMadeLeavesNoGridAndNoMap)
{
    // Down from the first time the key is asked for, which falls while the height grid is being
    // made, since no grid exists yet.
    ui.KeyDownAtPoll(VK_ESCAPE, 1);
    EXPECT_FALSE(MakeAreaMap(&host, 1024));
    EXPECT_EQ(g_AreaGrid, nullptr);
    EXPECT_EQ(g_AreaGridValid, 0);
    EXPECT_EQ(g_MainImageBits, nullptr);
    EXPECT_EQ(host.statuses.back(), "Break");
    EXPECT_GT(host.refreshes, 0);
}

// The scan reads Escape after every block of rays: down at the second check,
// the first block has been scanned. A scan cut short changes no map: the map
// shown keeps its pixels, and no new map is made.
TEST_F(AreaMapOps, EscapeDuringTheScanLeavesTheMapAsItWas)
{
    // A poll number far beyond what the test reaches, which in effect lets the key go.
    constexpr int KEY_NEVER = 1 << 30;
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    const HGLOBAL first = g_MainImageBits;
    // Copies the bytes while the block is locked, so the copy can be compared after later
    // operations have changed the map. It reads the globals at each call, not the first map.
    const auto pixels = [] {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
        std::vector<uint8_t> bytes(p, p + static_cast<size_t>(g_MainImage.stride) * g_MainImage.height);
        GlobalUnlock(g_MainImageBits);
        return bytes;
    };
    struct Case {
        const char* name;
        bool visible;                 // the map all visible before, else all hidden
        std::function<void()> run;
    };
    const Case cases[] = {
        {"viewpoint added on a hidden map", false, [this] { AddAreaMapViewpoint(&host, AREA_OP_ADD_VISIBLE); }},
        {"outside of the limit marked on a visible map", true,
         [this] {
             g_AreaMaxDistOn = 1;
             g_AreaMaxDist = 1000.0;
             MarkAreaMapOutside(&host);
             // The limit is switched off again so that the next case starts with the settings of
             // the first.
             g_AreaMaxDistOn = 0;
         }},
        {"a new map over the grid made", false, [this] { EXPECT_FALSE(MakeAreaMap(&host, 1024)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the map to a known state for each case. These scans must run to their end, so
        // they come before the key is set.
        ClearAreaMapToHidden(&host);
        if (c.visible) AddAreaMapViewpoint(&host, AREA_OP_ADD_VISIBLE);
        const std::vector<uint8_t> before = pixels();
        ui.KeyDownAtPoll(VK_ESCAPE, 2);
        c.run();
        // Shows that the run got as far as the poll at which the key is down; a scan that ended
        // sooner would prove nothing.
        EXPECT_GE(ui.KeyPolls(VK_ESCAPE), 2);
        // Let go before the next case prepares its map and before the last map after the loop.
        ui.KeyDownAtPoll(VK_ESCAPE, KEY_NEVER);
        EXPECT_EQ(host.statuses.back(), "Break");
        EXPECT_EQ(g_MainImageBits, first);
        EXPECT_STREQ(g_MainImagePath, "AREAMAP01.TIF");
        EXPECT_EQ(g_BackImageBits[1], nullptr);
        EXPECT_TRUE(pixels() == before);
    }
    // Without the key the next map takes the next name.
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    // The new map that was cut short used up no name, so this one is 02.
    EXPECT_STREQ(g_MainImagePath, "AREAMAP02.TIF");
}

TEST_F(AreaMapOps, DataMovedDropsTheGridAndFarAwayUnsetsTheViewpoints)
{
    g_DataCenterX = 1500.0;
    g_DataCenterY = 1500.0;
    // Checked once with the starting centre before the map is made, so that the later moves are
    // measured from there.
    CheckAreaDataMoved(&host);
    ASSERT_TRUE(MakeAreaMap(&host, 1024));
    for (stAreaObserver& o : g_AreaObservers) o.state = AREA_OBSERVER_SET;
    g_DataCenterX += 10.0;
    CheckAreaDataMoved(&host);
    // A move of 10 m is enough to drop the grid, as its cells no longer match the data, but the
    // viewpoints stay set.
    EXPECT_EQ(g_AreaGrid, nullptr);
    EXPECT_EQ(g_AreaObservers[0].state, AREA_OBSERVER_SET);
    // A further 1001 m counts as far away, and the viewpoints are unset as well.
    g_DataCenterY += 1001.0;
    CheckAreaDataMoved(&host);
    for (const stAreaObserver& o : g_AreaObservers) EXPECT_EQ(o.state, AREA_OBSERVER_UNSET);
}

// ---- Against gdal_viewshed ----------------------------------------------------------------------

TEST_F(AreaMapTest, AgreesWithGdalViewshedOnHillyGround)
{
    ASSERT_TRUE(OutsideTools({"gdal_viewshed", "gdal_translate"}));
    const auto f = [](double e, double nn) {
        return 60.0 + 35.0 * std::sin(e / 140.0) * std::cos(nn / 95.0) +
               40.0 * std::exp(-((e - 650) * (e - 650) + (nn - 330) * (nn - 330)) / 30000.0);
    };
    // 48 squares of 20 m make a side of 960 m, so the 240 cells below are 4 m each. The offset
    // gives large eastings and negative northings.
    LoadLatticeTin(48, 20.0, f, 20000.0, -30000.0);
    std::vector<uint8_t> owners(g_TriLineCount + 1);
    ASSERT_TRUE(FillTinOwnerBytes(owners.data()));
    stAreaScanParams p;
    const int32_t n = 240;
    p.size = n;
    ASSERT_TRUE(AreaTinExtent(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, p.extent));
    std::vector<float> grid(n * n);
    ASSERT_TRUE(FillAreaHeightGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, owners.data(), n, p.extent,
                                   grid.data(), 0, {}));
    const double cell = (p.extent[AREA_EXT_EMAX] - p.extent[AREA_EXT_EMIN]) / n;
    const int oc = 90, orow = 130;
    // The viewpoint is put at the centre of a cell, 20362 m east and -29478 m north, so that both
    // programs start from the same cell and its height.
    p.east = p.extent[AREA_EXT_EMIN] + (oc + 0.5) * cell;
    p.north = p.extent[AREA_EXT_NMIN] + (orow + 0.5) * cell;
    // The eye is 20 m over the cell's own height and the target 1 m tall, the same as -oz 20 and
    // -tz 1 in the command.
    p.eyeZ = grid[orow * n + oc] + 20.0;
    p.judgeHeight = 1.0;
    std::vector<uint8_t> bits(static_cast<size_t>(ImageStride(n, 1)) * n, 0xFF);
    ASSERT_TRUE(ScanAreaRays(p, grid.data(), bits.data(), ImageStride(n, 1), 0, {}));

    TestTempDir dir;
    std::ostringstream asc;
    // Ten digits carry a float through text without loss; the stream's usual six would round the
    // heights.
    asc.precision(10);
    asc << "ncols " << n << "\nnrows " << n << "\nxllcorner " << p.extent[AREA_EXT_EMIN] << "\nyllcorner "
        << p.extent[AREA_EXT_NMIN] << "\ncellsize " << cell << "\n";
    // An ASCII grid lists its northern row first, while row 0 of the height grid is the southern
    // one, so the rows are written backwards.
    for (int r = n - 1; r >= 0; --r) {
        for (int c = 0; c < n; ++c) asc << grid[r * n + c] << ' ';
        asc << '\n';
    }
    ASSERT_TRUE(WriteFileBytes(dir.File("dem.asc"), asc.str()));
    std::ostringstream cmd;
    cmd.precision(12);
    // Tokyo datum plane zone IX: the Bessel ellipsoid's radius for the curvature.
    cmd << "cd '" << dir.Path() << "' && gdal_translate -q -a_srs EPSG:30169 dem.asc dem.tif && gdal_viewshed -q -ox "
        << p.east << " -oy " << p.north << " -oz 20 -tz 1 -cc 1 -vv 255 -iv 0 -ov 0 dem.tif vs.tif"
        << " && gdal_translate -q -of AAIGrid vs.tif vs.asc && echo ok";
    // The commands are joined by &&, so the word comes out only if each of them succeeded.
    ASSERT_EQ(RunCommand(cmd.str()), "ok\n");
    std::istringstream in(ReadFileBytes(dir.File("vs.asc")));
    std::string key;
    double value;
    // Five pairs of name and value head the file: the two counts, the two corner values and the
    // cell size.
    for (int i = 0; i < 5; ++i) in >> key >> value;
    if (in.peek() != EOF) {
        // A NODATA_value line may or may not follow. The place is noted so that a word which turns
        // out to be the first cell can be read again as a number.
        std::streampos at = in.tellg();
        in >> key;
        if (key == "NODATA_value") in >> value;
        else in.seekg(at);
    }
    int agree = 0, total = 0;
    for (int r = n - 1; r >= 0; --r)
        for (int c = 0; c < n; ++c) {
            int v = -1;
            in >> v;
            ASSERT_TRUE(in) << "short viewshed output";
            // The scan leaves the viewpoint's own cell alone, so its bit is still the fill and
            // says nothing.
            if (r == orow && c == oc) continue;
            ++total;
            // Counts a cell when both call it visible or both call it hidden; 255 is the value the
            // command sets for visible.
            agree += ((v == 255) == !Hidden(bits.data(), ImageStride(n, 1), c, r)) ? 1 : 0;
        }
    // Of 57599 compared cells at least 54719 must agree. The rest is left for differences between
    // the two ways of scanning.
    EXPECT_GE(agree, total * 95 / 100) << agree << " of " << total;
}

} // namespace
