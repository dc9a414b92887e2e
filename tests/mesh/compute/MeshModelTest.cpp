// The mesh model: node layouts of a frame (plain and staggered), the axes, the
// letter labels, the cell centres and the clearing of plan data. Computation
// level; the node array only where the operation works on it.

#include "mesh/MeshModel.h"

#include "tests/mesh/MeshComputeSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

// Tests the mesh model from plain calculations up to operations on the shared node array. Extents
// and pitches give a layout, and the axes turn its columns and rows into plan positions; labels
// are checked on their own. The fixture tests work on global state: they make room in the node
// array before locking it, write records inside a short lock scope, run the operation, and compare
// a copy taken afterwards. Records count from 1, while the copies start at index 0.
TEST(MeshLayout, RowsAndColumnsStopAtTheLastWholePitch)
{
    struct Case {
        const char* name;
        double length, width, pitchL, pitchW;
        bool staggered;
        int result;
        // Rows follow from width and pitchW, columns from length and pitchL.
        int32_t rows, cols;
        double colSpacing;
    };
    // The count is the number of whole pitches plus one, with a small allowance for a quotient
    // just short of a whole number: 99.9999995 / 5 counts as 20 pitches and gives 21 rows, while
    // 99.99999 / 5 gives 20. Staggered columns stand 20 * sqrt(3) / 2 = 17.32 apart, so a length
    // of 100 holds five spacings and six columns. The oversized case would need about 1e8 x 1e8
    // nodes.
    const Case cases[] = {
        {"width 100, pitch 20: six rows", 40, 100, 20, 20, false, MESH_LAYOUT_OK, 6, 3, 20},
        {"width 99: five rows", 40, 99, 20, 20, false, MESH_LAYOUT_OK, 5, 3, 20},
        {"staggered length 100, pitch 20", 100, 40, 20, 20, true, MESH_LAYOUT_OK, 3, 6, 17.320508075688775},
        {"pitch equal to its extent: 2 x 2", 20, 20, 20, 20, false, MESH_LAYOUT_OK, 2, 2, 20},
        // In binary 0.7 / 0.1 and 0.3 / 0.1 come out a hair below 7 and 3.
        {"0.3 x 0.7 at 0.1: 4 x 8", 0.3, 0.7, 0.1, 0.1, false, MESH_LAYOUT_OK, 8, 4, 0.1},
        {"100.3 x 11.7 at 0.1 and 0.9: 1004 x 14", 100.3, 11.7, 0.1, 0.9, false, MESH_LAYOUT_OK, 14, 1004, 0.1},
        {"half a micrometre short of 20 pitches: 21 rows", 40, 99.9999995, 20, 5, false, MESH_LAYOUT_OK, 21, 3, 20},
        {"ten micrometres short: 20 rows", 40, 99.99999, 20, 5, false, MESH_LAYOUT_OK, 20, 3, 20},
        {"pitch larger than the width", 40, 10, 20, 20, false, MESH_LAYOUT_BAD_PITCH, 0, 0, 0},
        {"pitch larger than the length", 10, 40, 20, 20, false, MESH_LAYOUT_BAD_PITCH, 0, 0, 0},
        {"pitch 0", 40, 40, 0, 20, false, MESH_LAYOUT_BAD_PITCH, 0, 0, 0},
        {"negative pitch", 40, 40, 20, -20, false, MESH_LAYOUT_BAD_PITCH, 0, 0, 0},
        {"pitch not a number", 40, 40, NAN, 20, false, MESH_LAYOUT_BAD_PITCH, 0, 0, 0},
        {"more nodes than 32 bits count", 1e7, 1e7, 0.1, 0.1, false, MESH_LAYOUT_TOO_LARGE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stMeshLayout l;
        EXPECT_EQ(CalcMeshLayout(c.length, c.width, c.pitchL, c.pitchW, c.staggered, &l), c.result);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.cols, c.cols);
        // Rejected cases run through the same checks, so a refused layout must read as empty, with
        // zero rows, columns, count and spacing.
        EXPECT_EQ(l.count, c.rows * c.cols);
        EXPECT_NEAR(l.colSpacing, c.colSpacing, 1e-12);
    }
}

TEST(MeshLayout, StaggeredNodesShiftEveryEvenColumnByHalfAPitch)
{
    stMeshLayout l;
    ASSERT_EQ(CalcMeshLayout(100, 40, 20, 20, true, &l), MESH_LAYOUT_OK);
    const stMeshAxes a = MeshAxesOf(0, 0, 0);   // W east (Y), L north (X)
    double x, y;
    // The column comes before the row, both counted from 1, so (1, 1) is the frame's origin.
    MeshNodePosition(a, l, 20, 20, 1, 1, &x, &y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    MeshNodePosition(a, l, 20, 20, 2, 1, &x, &y);
    EXPECT_NEAR(x, 17.320508075688775, 1e-12);
    EXPECT_NEAR(y, 10, 1e-12);
    MeshNodePosition(a, l, 20, 20, 3, 2, &x, &y);
    EXPECT_NEAR(x, 2 * 17.320508075688775, 1e-12);
    EXPECT_NEAR(y, 20, 1e-12);
    // Neighbours across columns are one pitch apart: equilateral triangles.
    double x2, y2;
    // Node (2, 2) lies at (17.32, 30) and node (3, 2) at (34.64, 20). The differences of 17.32 and
    // 10 give sqrt(300 + 100) = 20.
    MeshNodePosition(a, l, 20, 20, 2, 2, &x2, &y2);
    EXPECT_NEAR(std::hypot(x2 - x, y2 - y), 20, 1e-9);
}

TEST(MeshLayout, AxesTurnCounterClockwiseWithTheRotation)
{
    struct Case {
        const char* name;
        double rotation;
        double wX, wY, lX, lY;   // plan directions of W and L
    };
    // X points north and Y east, so W is (sin r, cos r) and L is (cos r, -sin r); at 30 degrees
    // that is (0.5, 0.866) and (0.866, -0.5).
    const Case cases[] = {
        {"0: W east, L north", 0, 0, 1, 1, 0},
        {"90: W north, L west", 90, 1, 0, 0, -1},
        {"30", 30, 0.5, std::sqrt(0.75), std::sqrt(0.75), -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const stMeshAxes a = MeshAxesOf(100, 200, c.rotation);
        double x, y, u, v;
        MeshFramePoint(a, 1, 0, &x, &y);
        EXPECT_NEAR(x - 100, c.wX, 1e-12);
        EXPECT_NEAR(y - 200, c.wY, 1e-12);
        MeshFramePoint(a, 0, 1, &x, &y);
        EXPECT_NEAR(x - 100, c.lX, 1e-12);
        EXPECT_NEAR(y - 200, c.lY, 1e-12);
        // The round trip uses a negative v, so the inverse has to hold outside the frame as well.
        MeshFramePoint(a, 3.5, -7.25, &x, &y);
        MeshFrameCoords(a, x, y, &u, &v);
        EXPECT_NEAR(u, 3.5, 1e-9);
        EXPECT_NEAR(v, -7.25, 1e-9);
    }
}

TEST(MeshLabels, NumbersAsLettersOrDigits)
{
    struct Case {
        int32_t n, style;
        const char* text;
    };
    // Letters count in base 26 without a zero digit: 52 = 1 * 26 + 26 reads AZ, and 703, one past
    // ZZ, needs a third letter. Style 0 prints plain digits and keeps the sign.
    const Case cases[] = {{1, 1, "A"}, {26, 1, "Z"}, {27, 1, "AA"}, {52, 1, "AZ"}, {53, 1, "BA"},
                          {78, 1, "BZ"}, {79, 1, "CA"}, {702, 1, "ZZ"}, {703, 1, "AAA"}, {18278, 1, "ZZZ"},
                          {18279, 1, "AAAA"}, {27, 0, "27"}, {-3, 0, "-3"}};
    for (const Case& c : cases) {
        char out[16];
        FormatMeshLabel(c.n, c.style, out);
        EXPECT_STREQ(out, c.text) << c.n;
    }
}

class MeshModelTest : public MeshComputeTest {};

TEST_F(MeshModelTest, CellCentresLieHalfAPitchAlongBothAxes)
{
    SetMeshFrame(1000, 2000, 90, 40, 20, 20, 10);   // W north, L west
    // The counts are set by hand to match the frame: 40 / 20 + 1 columns along L and 20 / 10 + 1
    // rows along W.
    g_MeshCols = 3;
    g_MeshRows = 3;
    g_MeshCellCount = 9;
    ASSERT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(9)));
    {
        // The inner scope ends the lock before the calculation and the copy turn to the same
        // array. Record 5 written here is cells[4] below.
        CMeshCellLock lock(g_MeshCellsMem);
        lock.Get()[5].X = 1010;
        lock.Get()[5].Y = 1980;
    }
    CalcMeshCellCentres();
    const std::vector<stMeshCell> cells = MeshCells();
    EXPECT_NEAR(cells[4].CentreX, 1010 + 5, 1e-9);    // half of pitch W north
    EXPECT_NEAR(cells[4].CentreY, 1980 - 10, 1e-9);   // half of pitch L west
}

TEST_F(MeshModelTest, ClearingPlanDataCopiesCurrentElevationsAndEmptiesThePlanList)
{
    // Without a node array the list and the flag still go.
    g_MeshPlanListCount = 2;
    std::strcpy(g_MeshPlanList[1].Name, "a.msh");
    g_MeshPlanList[2].Last = 7;
    g_MeshPlanOutlineCount = 9;
    g_MeshPlanValid = 1;
    ClearPlanMesh();
    EXPECT_EQ(g_MeshPlanListCount, 0);
    EXPECT_STREQ(g_MeshPlanList[1].Name, "");
    EXPECT_EQ(g_MeshPlanList[2].Last, 0);
    EXPECT_EQ(g_MeshPlanOutlineCount, 0);
    EXPECT_EQ(g_MeshPlanValid, 0);

    g_MeshCellCount = 4;
    ASSERT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(4)));
    {
        CMeshCellLock lock(g_MeshCellsMem);
        // Four nodes use five records, since the range cleared runs to 4 + 4 / 2 - 1 = 5. Each
        // gets its own Z, so an elevation copied from the wrong record would show.
        for (int i = 1; i <= 5; ++i) {
            stMeshCell& c = lock.Get()[i];
            c.Z = 10 + i;
            c.PlanZ = 99;
            c.PlanFlag = 3;
            c.Cut = c.Fill = c.AvgZ = c.AvgPlanZ = 1;
        }
    }
    ClearPlanMesh();
    const std::vector<stMeshCell> cells = MeshCells(5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cells[i].PlanZ, 11 + i);   // records 1 .. 4 + 4 / 2 - 1
        EXPECT_EQ(cells[i].PlanFlag, 0);
        EXPECT_EQ(cells[i].Cut + cells[i].Fill + cells[i].AvgZ + cells[i].AvgPlanZ, 0);
    }
}

TEST_F(MeshModelTest, TheNodeArrayOnlyGrows)
{
    ASSERT_TRUE(EnsureMeshCellRoom(100));
    const int64_t held = MeshCellRecordsHeld();
    // Room for 100 records means at least 102 held, two beyond the request.
    EXPECT_GE(held, 102);
    ASSERT_TRUE(EnsureMeshCellRoom(10));
    // A smaller request must succeed without shrinking the array.
    EXPECT_EQ(MeshCellRecordsHeld(), held);
    ASSERT_TRUE(EnsureMeshCellRoom(500));
    EXPECT_GE(MeshCellRecordsHeld(), 502);
}
