// Mesh node elevations by triangle mapping on the document's TIN: every node
// against an independent height by scanning all triangles, the calculation area,
// the missing-node rules, the same records on any thread count, the Q key, plan
// computations and their cancel, silent runs. Headless, with the program frame.

#include "mesh/MeshElevationRun.h"

#include "alignment/JdnInfo.h"
#include "app/StartValues.h"
#include "mesh/MeshFiles.h"
#include "tin/TriMeshSearch.h"
#include "tests/mesh/MeshJitteredTin.h"
#include "tests/mesh/MeshTestSupport.h"
#include "tests/support/Utf8.h"
#include "viewer/SilentRun.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double NODE_TOL = 0.0005 + 1e-9;   // rounded to 3 decimals

bool NearHullBorder(double x, double y)
{
    return std::fabs(x) < 0.01 || std::fabs(y) < 0.01 || std::fabs(x - 100) < 0.01 || std::fabs(y - 100) < 0.01;
}

class MeshTrianglesTest : public MeshDocTest {
protected:
    void SetUp() override
    {
        MeshDocTest::SetUp();
        LoadJitteredTin();
        SetMeshFrame(3, 4, 30, 70, 60, 7, 6);   // part of the grid lies west of the TIN
    }
    // A current computation answered No to the closing question.
    int32_t Current(int32_t rule = MESH_MISSING_GIVEN, double given = -5, int32_t staggered = 0)
    {
        ui.AnswerMessageBoxes({IDNO});
        return CalcMeshElevationsByTriangles(rule, given, 0, 0, staggered);
    }
};

} // namespace

TEST_F(MeshTrianglesTest, EveryNodeHasTheHeightOfTheTinUnderIt)
{
    struct Case {
        const char* name;
        double pitchL, pitchW;
        int32_t staggered;
        int32_t rows, cols;
    };
    const Case cases[] = {
        {"plain", 7, 6, 0, 11, 11},
        {"staggered", 7, 6, 1, 11, 12},
        {"fine, walking from node to node", 0.5, 0.5, 0, 121, 141},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ui.ClearMessageBoxes();
        g_MeshPitchL = k.pitchL;
        g_MeshPitchW = k.pitchW;
        ASSERT_EQ(Current(MESH_MISSING_GIVEN, -5, k.staggered), MESH_ELEV_DONE);
        EXPECT_EQ(g_MeshRows, k.rows);
        EXPECT_EQ(g_MeshCols, k.cols);
        EXPECT_EQ(g_MeshCellCount, g_MeshRows * g_MeshCols);
        int found = 0, missing = 0;
        const stMeshAxes a = MeshAxes();
        stMeshLayout layout;
        CalcMeshLayout(70, 60, k.pitchL, k.pitchW, k.staggered != 0, &layout);
        for (const stMeshCell& c : MeshCells()) {
            double x, y;
            MeshNodePosition(a, layout, k.pitchL, k.pitchW, c.Col, c.Row, &x, &y);
            ASSERT_EQ(c.X, x);
            ASSERT_EQ(c.Y, y);
            double z = 0;
            if (BruteForceTinZ(c.X, c.Y, &z)) {
                ++found;
                EXPECT_EQ(c.ZFlag, 1);
                EXPECT_NEAR(c.Z, z, NODE_TOL) << c.Col << "," << c.Row;
                char printed[64];
                std::snprintf(printed, sizeof(printed), "%.3lf", c.Z);
                EXPECT_EQ(c.Z, std::strtod(printed, nullptr));
            } else if (!NearHullBorder(c.X, c.Y)) {
                ++missing;
                EXPECT_EQ(c.ZFlag, 0);
                EXPECT_EQ(c.Z, -5);
            }
            EXPECT_EQ(c.PlanZ, c.Z);
            EXPECT_EQ(c.PlanFlag, 0);
        }
        EXPECT_GT(found, 50);
        EXPECT_GT(missing, 10);
        EXPECT_EQ(g_MeshElevValid, 1);
        EXPECT_EQ(g_ShowMesh, -1);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"三角網メッシュ標高計算終了。\n計算結果を保存しますか？")});
    }
}

// Cursor queries from node to node give the values the search grid gives alone,
// holes and the border band included, on any number of threads.
TEST_F(MeshTrianglesTest, MissingNodesTakeTheLowestTheHighestOrTheGivenElevation)
{
    double lowest = 1e9, highest = -1e9;
    struct Case {
        const char* name;
        int32_t rule;
    };
    const Case cases[] = {{"lowest", MESH_MISSING_LOWEST}, {"highest", MESH_MISSING_HIGHEST}, {"given", 3}, {"other", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Current(c.rule, 12.5), MESH_ELEV_DONE);
        const std::vector<stMeshCell> cells = MeshCells();
        for (const stMeshCell& n : cells) {
            if (!n.ZFlag) continue;
            lowest = std::min(lowest, n.Z);
            highest = std::max(highest, n.Z);
        }
        const double fill = c.rule == 1 ? lowest : c.rule == 2 ? highest : 12.5;
        for (const stMeshCell& n : cells)
            if (!n.ZFlag) EXPECT_EQ(n.Z, fill);
    }
}

TEST_F(MeshTrianglesTest, ATinThatCoversNoNodeGivesEveryNodeTheGivenElevation)
{
    SetMeshFrame(500, 500, 0, 40, 40, 10, 10);
    for (int32_t rule : {1, 2, 3}) {
        ASSERT_EQ(Current(rule, 7.25), MESH_ELEV_DONE);
        for (const stMeshCell& n : MeshCells()) {
            EXPECT_EQ(n.ZFlag, 0);
            EXPECT_EQ(n.Z, 7.25);
        }
    }
}

TEST_F(MeshTrianglesTest, NodesOutsideTheAreaAreMissingAndNodesOnItsBoundaryAreComputed)
{
    SetMeshFrame(10, 10, 0, 30, 30, 10, 6);   // X = 10 + v, Y = 10 + u
    // Row 2 (Y = 16) on the area's edge; the edges along X lie between the nodes.
    SetMeshArea({{5, 16}, {45, 16}, {45, 40}, {5, 40}});
    ASSERT_EQ(Current(), MESH_ELEV_DONE);
    for (const stMeshCell& n : MeshCells()) {
        SCOPED_TRACE(std::to_string(n.Col) + "," + std::to_string(n.Row));
        EXPECT_EQ(n.ZFlag, n.Row >= 2 ? 1 : 0);   // row 1 at Y = 10 lies outside, row 2 on the edge
    }
    g_MeshAreaPolyCount = 0;
    ASSERT_EQ(Current(), MESH_ELEV_DONE);
    for (const stMeshCell& n : MeshCells()) EXPECT_EQ(n.ZFlag, 1);
}

TEST_F(MeshTrianglesTest, AnyThreadCountGivesTheSameRecords)
{
    g_MeshPitchL = g_MeshPitchW = 0.5;   // enough nodes for the walk
    const int threads = omp_get_max_threads();
    std::vector<stMeshCell> first;
    for (int n : {1, 2, 4, 8}) {
        SCOPED_TRACE(n);
        omp_set_num_threads(n);
        ASSERT_EQ(Current(MESH_MISSING_LOWEST), MESH_ELEV_DONE);
        if (first.empty()) first = MeshCells();
        else EXPECT_TRUE(SameRecords(MeshCells(), first));
    }
    omp_set_num_threads(threads);
}

TEST_F(MeshTrianglesTest, QOnTheFirstRowStopsWithoutTheClosingMessage)
{
    ui.KeyDownAtPoll('Q', 1);
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(CalcMeshElevationsByTriangles(1, 0, 0, 0, 0), MESH_ELEV_NOT_DONE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"メッシュ標高計算を中止してよろしいですか")});
    EXPECT_EQ(g_MeshElevValid, 0);
    EXPECT_EQ(g_JdnInfoDlg, nullptr);
}

// A current run writes the nodes in place, row by row: cancelled after half the
// rows, on the grid held or on a finer one, it puts back the mesh held before
// (its grid, its nodes with their plan elevations, its plan entry and flags).
TEST_F(MeshTrianglesTest, QInACurrentRunPutsBackTheMeshHeld)
{
    g_MeshPitchL = g_MeshPitchW = 0.5;   // 141 x 121 nodes: Q is looked at before each of two batches of rows
    ASSERT_EQ(Current(MESH_MISSING_LOWEST), MESH_ELEV_DONE);
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z += 2;
    ui.ClearMessageBoxes();
    ASSERT_EQ(CalcMeshElevationsByTriangles(1, 0, 1, 0, 0), MESH_ELEV_DONE);
    ASSERT_EQ(g_MeshPlanListCount, 1);
    const std::vector<stMeshCell> held = MeshCells();
    const int32_t rows = g_MeshRows, cols = g_MeshCols;

    for (const double pitch : {0.5, 0.4}) {
        SCOPED_TRACE(pitch);
        g_MeshPitchL = g_MeshPitchW = pitch;
        ui.ClearMessageBoxes();
        ui.KeyDownAtPoll('Q', 2);
        ui.AnswerMessageBoxes({IDYES});
        EXPECT_EQ(CalcMeshElevationsByTriangles(1, 0, 0, 0, 0), MESH_ELEV_NOT_DONE);
        EXPECT_EQ(ui.KeyPolls('Q'), 2);   // half the rows were computed
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"メッシュ標高計算を中止してよろしいですか")});
        EXPECT_EQ(g_MeshRows, rows);
        EXPECT_EQ(g_MeshCols, cols);
        EXPECT_TRUE(SameRecords(MeshCells(), held));
        EXPECT_EQ(g_MeshElevValid, 1);
        EXPECT_EQ(g_MeshPlanValid, 1);
        EXPECT_EQ(g_MeshPlanListCount, 1);
    }
    ui.KeyDownAtPoll('Q', INT_MAX);
}

TEST_F(MeshTrianglesTest, APlanComputationFillsPlanElevationsAndItsCancelLeavesTheMesh)
{
    g_MeshPitchL = g_MeshPitchW = 0.5;   // 141 x 121 nodes: Q is looked at before each of two batches of rows
    ASSERT_EQ(Current(MESH_MISSING_LOWEST), MESH_ELEV_DONE);
    const std::vector<stMeshCell> current = MeshCells();
    const int32_t outlineCount = g_MeshOutlineCount;

    // Cancelled: nothing of the mesh changes.
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z += 2;
    ui.ClearMessageBoxes();
    ui.KeyDownAtPoll('Q', 2);
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(CalcMeshElevationsByTriangles(1, 0, 1, 0, 0), MESH_ELEV_NOT_DONE);
    EXPECT_EQ(ui.KeyPolls('Q'), 2);   // half the rows were computed
    EXPECT_TRUE(SameRecords(MeshCells(), current));
    EXPECT_EQ(g_MeshElevValid, 1);
    EXPECT_EQ(g_MeshPlanValid, 0);
    EXPECT_EQ(g_MeshPlanListCount, 0);
    EXPECT_EQ(g_MeshOutlineCount, outlineCount);

    // Finished: plan elevations where the TIN lies, copies of Z elsewhere.
    ui.KeyDownAtPoll('Q', INT_MAX);
    ui.ClearMessageBoxes();
    EXPECT_EQ(CalcMeshElevationsByTriangles(1, 0, 1, 0, 0), MESH_ELEV_DONE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"三角網メッシュ標高計算終了。")});
    const std::vector<stMeshCell> plan = MeshCells();
    ASSERT_EQ(plan.size(), current.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].Z, current[i].Z);
        EXPECT_EQ(plan[i].ZFlag, current[i].ZFlag);
        EXPECT_EQ(plan[i].PlanFlag, current[i].ZFlag);
        EXPECT_NEAR(plan[i].PlanZ, current[i].Z + (current[i].ZFlag ? 2 : 0), 0.0011);
    }
    EXPECT_EQ(g_MeshPlanValid, 1);
    EXPECT_EQ(g_MeshElevValid, 1);
    ASSERT_EQ(g_MeshPlanListCount, 1);
    EXPECT_EQ(g_MeshPlanList[1].Number, 1);
    EXPECT_EQ(g_MeshPlanList[1].Last, 0);
}

// Current elevations of a staggered layout (12 columns of 11 nodes) and a plan
// run on the plain one (11 x 11): the current elevations would be read node by
// node as those of the other layout. The run is refused and the mesh kept.
TEST_F(MeshTrianglesTest, APlanComputationOnAnotherLayoutThanTheCurrentElevationsIsRefused)
{
    ASSERT_EQ(Current(MESH_MISSING_LOWEST, 0, 1), MESH_ELEV_DONE);
    ASSERT_EQ(g_MeshCols, 12);
    const std::vector<stMeshCell> current = MeshCells();
    ui.ClearMessageBoxes();
    EXPECT_EQ(CalcMeshElevationsByTriangles(1, 0, 1, 0, 0), MESH_ELEV_NOT_DONE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"メッシュ測点数が一致していません")});
    EXPECT_TRUE(SameRecords(MeshCells(), current));
    EXPECT_EQ(g_MeshCols, 12);
    EXPECT_EQ(g_MeshPlanValid, 0);
    EXPECT_EQ(g_MeshPlanListCount, 0);
}

TEST_F(MeshTrianglesTest, ASilentRunAsksNothingAndYesSavesTheMesh)
{
    g_SilentRun = 1;
    EXPECT_EQ(CalcMeshElevationsByTriangles(1, 0, 0, 0, 0), MESH_ELEV_DONE);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_MeshElevValid, 1);
    g_SilentRun = 0;

    const std::string path = dir.File("site.msh");
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({path});
    EXPECT_EQ(CalcMeshElevationsByTriangles(1, 0, 0, 0, 0), MESH_ELEV_DONE);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6 + g_MeshCellCount);   // stars, header, nodes
}

TEST_F(MeshTrianglesTest, AFullPlanListRefusesAPlanComputation)
{
    g_MeshPlanListCount = MESH_PLAN_LIST_SIZE;
    EXPECT_EQ(CalcMeshElevationsByTriangles(1, 0, 1, 0, 0), MESH_ELEV_NOT_DONE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"計画データは 1000 件までです。これ以上登録できません。")});
    EXPECT_EQ(g_MeshPlanValid, 0);
}

TEST_F(MeshTrianglesTest, APitchLargerThanItsExtentChangesNothing)
{
    SetMeshFrame(0, 0, 0, 10, 40, 20, 20);
    EXPECT_EQ(CalcMeshElevationsByTriangles(1, 0, 0, 0, 0), MESH_ELEV_NOT_DONE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"無効な値です。(メッシュピッチ)")});
    EXPECT_EQ(g_MeshCellCount, 0);
    EXPECT_EQ(g_MeshCellsMem, nullptr);
}
