// The rows of mesh nodes mapped onto a TIN with a hole: walking from triangle to
// triangle gives the records of the search grid on any thread count.

#include "mesh/MeshElevation.h"

#include "tests/mesh/MeshJitteredTin.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <vector>

namespace {

class MeshTrianglesTest : public MeshComputeTest {
protected:
    void SetUp() override
    {
        MeshComputeTest::SetUp();
        LoadJitteredTin();
        SetMeshFrame(3, 4, 30, 70, 60, 7, 6);   // part of the grid lies west of the TIN
    }
};

} // namespace

TEST_F(MeshTrianglesTest, WalkingGivesTheValuesOfTheSearchGrid)
{
    // A hole: the lines of the triangles around (50, 50) marked by a negated start.
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        if (l.right < 1) continue;
        const double cx = (g_RndPoints[l.start].X + g_RndPoints[l.end].X + g_RndPoints[l.right].X) / 3;
        const double cy = (g_RndPoints[l.start].Y + g_RndPoints[l.end].Y + g_RndPoints[l.right].Y) / 3;
        if (std::hypot(cx - 50, cy - 50) < 12) l.start = -l.start;
    }
    CTriMeshSearchODN grid;
    ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
    ASSERT_TRUE(grid.BuildWalk());
    CMeshTriangleMapper::stJob job;
    job.axes = MeshAxesOf(-3, 2, 17);
    ASSERT_EQ(CalcMeshLayout(110, 100, 0.7, 0.9, false, &job.layout), MESH_LAYOUT_OK);
    job.pitchL = 0.7;
    job.pitchW = 0.9;
    job.grid = &grid;
    auto map = [&](bool w, int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        job.walk = w;
        std::vector<stMeshCell> cells(static_cast<size_t>(job.layout.count) + 1);
        stMeshElevRange range;
        CMeshTriangleMapper(job).MapRows(1, job.layout.rows, cells.data(), nullptr, &range);
        omp_set_num_threads(before);
        return cells;
    };
    const std::vector<stMeshCell> byGrid = map(false, 1);
    int inHole = 0, found = 0;
    for (const stMeshCell& c : byGrid) {
        if (std::hypot(c.X - 50, c.Y - 50) < 5) inHole += c.ZFlag == 0 ? 1 : 0;
        found += c.ZFlag;
    }
    EXPECT_GT(inHole, 20);
    EXPECT_GT(found, 5000);
    for (int threads : {1, 2, 3, 4, 8}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(SameRecords(map(true, threads), byGrid));
    }
}
