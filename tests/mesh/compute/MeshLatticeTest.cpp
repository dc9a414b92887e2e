// Sampling the TIN on the frame lattice: triangles dropped outside the frame, the
// coverage raster, the bucket search against a full scan and its cache. A grid
// TIN over [0, 100]^2 (10 m cells, z = X + 2 Y) and frames cutting through it.

#include "mesh/MeshLattice.h"

#include "tin/LineTriangleIndex.h"
#include "tests/mesh/MeshComputeSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Checks how the TIN is sampled on a frame's lattice against answers worked out separately:
// triangle extents, a search with empty buckets, and the plane z = X + 2 Y. The fixture loads the
// TIN into globals, has the line index mark the usable triangles in flags, and sets a frame that a
// test may replace. The search tests pass those flags through Build, in one case after DropOutside
// has thinned them, and then to Find; the raster test hands them over directly.
class MeshLatticeTest : public MeshComputeTest {
protected:
    void SetUp() override
    {
        MeshComputeTest::SetUp();
        const GridTin g = MakeGridTin(11, 11, 0, 0, 10, 10, [](double x, double y) { return x + 2 * y; });
        LoadTin(g.points, g.triangles);
        // Triangle lines are numbered from 1, so slot 0 stays unused and the array needs one more
        // entry than there are lines. It must have its full size before the index build writes
        // through its pointer.
        flags.assign(static_cast<size_t>(g_TriLineCount) + 1, 0);
        ASSERT_EQ(BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, flags.data()), -1);
        // X from 25 to 65, Y from 35 to 65: the sides fall inside the cells.
        SetMeshFrame(25, 35, 0, 40, 30, 10, 10);
    }
    CFrameTriangleSearch Search() const { return {g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount}; }

    std::vector<uint8_t> flags;
};

} // namespace

TEST_F(MeshLatticeTest, OnlyTrianglesWhollyBeyondOneSideAreDropped)
{
    // DropOutside clears flags in place, so this copy is what still tells which lines carried a
    // triangle beforehand.
    const std::vector<uint8_t> all = flags;
    Search().DropOutside(CurrentLatticeFrame(), flags.data());
    int kept = 0, crossing = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        if (!all[static_cast<size_t>(i)]) continue;
        const stTriLine& l = g_TriLines[i];
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (int32_t p : {l.start, l.end, l.right}) {
            minX = std::min(minX, g_RndPoints[p].X);
            maxX = std::max(maxX, g_RndPoints[p].X);
            minY = std::min(minY, g_RndPoints[p].Y);
            maxY = std::max(maxY, g_RndPoints[p].Y);
        }
        // All three vertices must lie strictly beyond the same side. A triangle spanning X 10 to
        // 20 goes because 20 < 25; one spanning 20 to 30 stays, as does one that only touches a
        // side.
        const bool beyond = maxX < 25 || minX > 65 || maxY < 35 || minY > 65;
        EXPECT_EQ(flags[static_cast<size_t>(i)] != 0, !beyond) << i;
        kept += beyond ? 0 : 1;
        const bool acrossASide = (minX < 25 && maxX > 25) || (minY < 35 && maxY > 35);
        crossing += !beyond && acrossASide ? 1 : 0;
    }
    EXPECT_EQ(kept, 5 * 4 * 2);   // cells X 20..70, Y 30..70
    EXPECT_GT(crossing, 0);
}

TEST_F(MeshLatticeTest, TheBucketSearchFindsWhatAFullScanFinds)
{
    CFrameTriangleSearch search = Search();
    search.DropOutside(CurrentLatticeFrame(), flags.data());
    std::vector<stFrameBucket> cells(LATTICE_BUCKET_CELLS, stFrameBucket{0, 0});
    std::vector<int32_t> list(flags.size() + 1, 0);
    search.Build(CurrentLatticeFrame(), cells.data(), list.data(), flags.data());
    // Zeroed buckets list no triangles, which forces Find to go through the flagged triangles one
    // by one.
    std::vector<stFrameBucket> none(LATTICE_BUCKET_CELLS, stFrameBucket{0, 0});
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(15, 75), y(25, 75);
    int found = 0;
    for (int k = 0; k < 500; ++k) {
        const double px = x(rng), py = y(rng);
        double z = 0, zScan = 0;
        // Find remembers its last triangle. Without a reset before each lookup, the second could
        // be answered from the first one's result and the comparison would prove nothing.
        search.Reset();
        const int32_t t = search.Find(cells.data(), list.data(), flags.data(), px, py, &z);
        search.Reset();
        const int32_t scan = search.Find(none.data(), list.data(), flags.data(), px, py, &zScan);
        EXPECT_EQ(t, scan);
        if (t) {
            ++found;
            EXPECT_NEAR(z, px + 2 * py, 1e-9);
            EXPECT_EQ(z, zScan);
        }
    }
    // Kept triangles cover 50 x 40 of the 60 x 50 area sampled, so about 333 of the 500 points
    // should hit.
    EXPECT_GT(found, 300);   // points outside the frame but on kept triangles included
}

TEST_F(MeshLatticeTest, ALookupInTheLastTriangleIsServedByTheCache)
{
    CFrameTriangleSearch search = Search();
    std::vector<stFrameBucket> cells(LATTICE_BUCKET_CELLS, stFrameBucket{0, 0});
    std::vector<int32_t> list(flags.size() + 1, 0);
    search.Build(CurrentLatticeFrame(), cells.data(), list.data(), flags.data());
    double z = 0;
    const int32_t t = search.Find(cells.data(), list.data(), flags.data(), 41, 42.5, &z);
    ASSERT_NE(t, 0);
    // Neither buckets nor flags left: only the cache can answer.
    const std::vector<stFrameBucket> none(LATTICE_BUCKET_CELLS, stFrameBucket{0, 0});
    const std::vector<uint8_t> noFlags(flags.size(), 0);
    // Both points lie in the cell from (40, 40) to (50, 50), at offsets (1, 2.5) and (1.5, 2), and
    // share a triangle whichever diagonal splits it.
    EXPECT_EQ(search.Find(none.data(), list.data(), noFlags.data(), 41.5, 42, &z), t);
    EXPECT_NEAR(z, 41.5 + 84, 1e-9);
    // A point elsewhere misses and forgets the triangle.
    EXPECT_EQ(search.Find(none.data(), list.data(), noFlags.data(), 61, 62, &z), 0);
    EXPECT_EQ(search.Find(none.data(), list.data(), noFlags.data(), 41.5, 42, &z), 0);
}

TEST_F(MeshLatticeTest, TheRasterMarksTheLatticePointsTheTinCovers)
{
    SetMeshFrame(80, 35, 0, 40, 30, 10, 10);   // X from 80 to 120: the TIN ends at 100
    constexpr int32_t STRIDE = 8, ROWS = 8;
    // The fill value 7 is neither 0 nor 1, so a byte the rasterizer leaves unwritten fails the
    // comparison.
    std::vector<uint8_t> mask(STRIDE * ROWS, 7);
    ASSERT_TRUE(RasterizeTrianglesToLattice(flags.data(), mask.data(), STRIDE, ROWS));
    int covered = 0, bare = 0;
    for (int32_t i = 0; i < ROWS; ++i) {
        for (int32_t j = 0; j < STRIDE; ++j) {
            // Rows step along X and columns along Y, with odd rows shifted by half a pitch. The
            // mask is larger than the lattice: in row 0, columns 4 to 7 give u from 40 to 70,
            // beyond the width of 30.
            const double v = i * 10 * MESH_STAGGER_FACTOR, u = j * 10.0 + (i & 1 ? 5 : 0);
            const uint8_t m = mask[static_cast<size_t>(i * STRIDE + j)];
            if (v > 40 || u > 30) {
                EXPECT_EQ(m, 0) << "beyond the lattice";
                continue;
            }
            if (std::fabs(80 + v - 100) < 0.2) continue;   // the pixel of the TIN's edge
            EXPECT_EQ(m, 80 + v < 100 ? 1 : 0) << i << "," << j;
            (m ? covered : bare)++;
        }
    }
    EXPECT_GT(covered, 0);
    EXPECT_GT(bare, 0);
}
