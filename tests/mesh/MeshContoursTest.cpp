// Mesh node elevations from the contour work file: whole computations over
// contours written from plain polylines: a tilted plane, crossings at the row
// start, rows without two crossings, and the runs that end before the nodes.

#include "mesh/MeshElevationRun.h"

#include "contour/ContourState.h"
#include "alignment/JdnInfo.h"
#include "mesh/MeshScratch.h"
#include "platform/text/Cp932.h"
#include "tests/mesh/MeshTestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cmath>

namespace {

constexpr double NODE_TOL = 0.0005 + 1e-9;

// Straight contours of z = 10 + 0.3 X + 0.2 Y for the levels lo..hi, each 400 m long
// across the origin's surroundings (three points, so every contour has two segments).
std::vector<TestContour> PlaneContours(int lo, int hi)
{
    std::vector<TestContour> out;
    const double gx = 0.3, gy = 0.2, g2 = gx * gx + gy * gy, n = std::sqrt(g2);
    for (int h = lo; h <= hi; ++h) {
        const double x0 = (h - 10) * gx / g2, y0 = (h - 10) * gy / g2;
        const double dx = -gy / n, dy = gx / n;
        out.push_back({static_cast<double>(h), {{x0 - 200 * dx, y0 - 200 * dy}, {x0 + 7 * dx, y0 + 7 * dy},
                                                {x0 + 200 * dx, y0 + 200 * dy}}});
    }
    return out;
}

class MeshContoursTest : public MeshDocTest {
protected:
    int32_t Run(int32_t method, int32_t toPlan = 0, int32_t rule = MESH_MISSING_GIVEN, double given = -1)
    {
        ui.AnswerMessageBoxes({toPlan ? IDOK : IDNO});
        return CalcMeshElevationsFromContours(method, rule, given, toPlan, 0);
    }
    void Write(const std::vector<TestContour>& c) { ASSERT_TRUE(WriteTestContours(c)); }
};

} // namespace

// ---- Whole computations ---------------------------------------------------------------------

TEST_F(MeshContoursTest, BothMethodsGiveTheHeightsOfATiltedPlane)
{
    Write(PlaneContours(-20, 70));
    SetMeshFrame(2, 3, 20, 60, 40, 10, 8);
    for (int32_t method : {MESH_CONTOUR_LINEAR, MESH_CONTOUR_CURVE}) {
        SCOPED_TRACE(method);
        ui.ClearMessageBoxes();
        ASSERT_EQ(Run(method), MESH_ELEV_DONE);
        EXPECT_EQ(g_MeshRows, 6);
        EXPECT_EQ(g_MeshCols, 7);
        for (const stMeshCell& c : MeshCells()) {
            EXPECT_EQ(c.ZFlag, 1);
            EXPECT_NEAR(c.Z, 10 + 0.3 * c.X + 0.2 * c.Y, NODE_TOL) << c.Col << "," << c.Row;
        }
        EXPECT_EQ(g_MeshElevValid, 1);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"等高線メッシュ標高計算終了。\n計算結果を保存しますか？")});
    }
}

TEST_F(MeshContoursTest, AContourThroughTheRowStartIsFoundByBothHalvesAndNodesOnCrossingsTakeTheirLevel)
{
    // Contours X = -10, 0, 10, 20 at levels 9..12 cross every row line; the one at
    // X = 0 passes through each row's start.
    std::vector<TestContour> c;
    for (int k = -1; k <= 2; ++k) c.push_back({10.0 + k, {{10.0 * k, -10}, {10.0 * k, 50}}});
    Write(c);
    SetMeshFrame(0, 0, 0, 20, 20, 5, 10);   // X = v, Y = u
    for (int32_t method : {MESH_CONTOUR_LINEAR, MESH_CONTOUR_CURVE}) {
        SCOPED_TRACE(method);
        ASSERT_EQ(Run(method), MESH_ELEV_DONE);
        for (const stMeshCell& n : MeshCells()) {
            EXPECT_EQ(n.ZFlag, 1);
            EXPECT_NEAR(n.Z, 10 + n.X / 10, 1e-12);
        }
    }
}

// A row through a contour vertex, or through the point where one contour goes on
// as another part of the same level, meets that contour once: the nodes get the
// heights of the same contours drawn without the vertex and in one part. Contours
// X = 0 .. 50 at levels that flatten out, so that the curve is no straight line;
// the one at X = 20 has a vertex on row 2 (Y = 10), the one at X = 30 ends on row
// 3 (Y = 20) where its second part begins.
TEST_F(MeshContoursTest, AContourVertexOnARowIsOneCrossing)
{
    const double levels[] = {10, 12, 13, 13.5, 13.7, 13.8};
    std::vector<TestContour> plain, drawn;
    for (int k = 0; k < 6; ++k) {
        const double x = 10.0 * k;
        plain.push_back({levels[k], {{x, -10}, {x, 50}}});
        if (k == 2) {
            drawn.push_back({levels[k], {{x, -10}, {x, 10}, {x, 50}}});
        } else if (k == 3) {
            drawn.push_back({levels[k], {{x, -10}, {x, 20}}});
            drawn.push_back({levels[k], {{x, 20}, {x, 50}}});
        } else {
            drawn.push_back(plain.back());
        }
    }
    SetMeshFrame(0, 0, 0, 50, 20, 2.5, 10);   // X = v, Y = u
    for (int32_t method : {MESH_CONTOUR_LINEAR, MESH_CONTOUR_CURVE}) {
        SCOPED_TRACE(method);
        Write(plain);
        ASSERT_EQ(Run(method), MESH_ELEV_DONE);
        const std::vector<stMeshCell> expected = MeshCells();
        Write(drawn);
        ASSERT_EQ(Run(method), MESH_ELEV_DONE);
        const std::vector<stMeshCell> got = MeshCells();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].ZFlag, 1);
            EXPECT_EQ(got[i].Z, expected[i].Z) << "node at (" << got[i].X << ", " << got[i].Y << ")";
        }
    }
}

TEST_F(MeshContoursTest, ARowWithFewerThanTwoCrossingsIsMissing)
{
    // Row 1 (Y = 0) crosses both contours, row 2 (Y = 10) only the first.
    Write({{9.5, {{-5, -5}, {-5, 15}}}, {12.5, {{25, -5}, {25, 5}}}});
    SetMeshFrame(0, 0, 0, 20, 10, 10, 10);
    ASSERT_EQ(Run(MESH_CONTOUR_LINEAR, 0, MESH_MISSING_GIVEN, -3), MESH_ELEV_DONE);
    const std::vector<stMeshCell> cells = MeshCells();
    ASSERT_EQ(cells.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[static_cast<size_t>(i)].ZFlag, 1);
        EXPECT_NEAR(cells[static_cast<size_t>(i)].Z, 10 + i, 1e-12);
        EXPECT_EQ(cells[static_cast<size_t>(i + 3)].ZFlag, 0);
        EXPECT_EQ(cells[static_cast<size_t>(i + 3)].Z, -3);
        EXPECT_NEAR(cells[static_cast<size_t>(i + 3)].X, 10.0 * i, 1e-12);   // positions still set
    }
}

TEST_F(MeshContoursTest, RunsThatEndBeforeTheNodesChangeNothing)
{
    Write(PlaneContours(-20, 70));
    SetMeshFrame(2, 3, 20, 60, 40, 10, 8);
    ASSERT_EQ(Run(MESH_CONTOUR_LINEAR), MESH_ELEV_DONE);
    const std::vector<stMeshCell> before = MeshCells();
    g_MeshPlanListCount = 1;   // a plan entry a current run would clear
    g_MeshPlanValid = 1;
    auto unchanged = [&] {
        const std::vector<stMeshCell> after = MeshCells();
        EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stMeshCell)), 0);
        EXPECT_EQ(g_MeshElevValid, 1);
        EXPECT_EQ(g_MeshPlanListCount, 1);
        EXPECT_EQ(g_MeshPlanValid, 1);
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"no crossings", [&] { Write({{5, {{5000, 5000}, {5100, 5000}}}}); },
         U8(u8"メッシュと等高線の交点が見つかっていません。")},
        {"no work file", [&] { std::remove(g_ContourTempPath1); }, U8(u8"等高線データファイルが見つかりません。")},
        {"a cut work file", [&] { Write(PlaneContours(0, 3)); WriteFileBytes(g_ContourTempPath1, ReadFileBytes(g_ContourTempPath1).substr(0, 100)); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        ui.ClearMessageBoxes();
        EXPECT_EQ(CalcMeshElevationsFromContours(MESH_CONTOUR_LINEAR, 1, 0, 0, 0), MESH_ELEV_NOT_DONE);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        if (!c.message.empty()) EXPECT_EQ(ui.MessageBoxes()[0].text, c.message);
        unchanged();
    }
}

// The progress line names a level a hair below zero as 0.000, not "-0.000".
TEST_F(MeshContoursTest, TheLevelLineShowsAZeroWithoutItsSign)
{
    SetMeshFrame(2, 3, 20, 60, 40, 10, 8);
    Write({{-0.0004, {{5000, 5000}, {5100, 5000}}}});   // meets no row: the run ends after this line
    ui.ClearMessageBoxes();
    EXPECT_EQ(CalcMeshElevationsFromContours(MESH_CONTOUR_LINEAR, 1, 0, 0, 0), MESH_ELEV_NOT_DONE);
    EXPECT_EQ(Cp932ToUtf8(g_JdnInfoLine2), U8(u8"標高値[     0.000]"));
}

// Q is read before each contour of the crossing pass, before any node is
// touched: a run cancelled there, of plan or of current elevations, leaves the
// mesh as it was (its nodes, its elevations still valid, its plan entries).
TEST_F(MeshContoursTest, QCancelsARunWithoutATraceInTheMesh)
{
    Write(PlaneContours(-20, 70));
    SetMeshFrame(2, 3, 20, 60, 40, 10, 8);
    ASSERT_EQ(Run(MESH_CONTOUR_LINEAR), MESH_ELEV_DONE);
    g_MeshPlanListCount = 1;   // a plan entry a finished current run would clear
    g_MeshPlanValid = 1;
    const std::vector<stMeshCell> before = MeshCells();

    for (const int32_t toPlan : {1, 0}) {
        SCOPED_TRACE(toPlan ? "plan run" : "current run");
        ui.ClearMessageBoxes();
        ui.KeyDownAtPoll('Q', 5);
        ui.AnswerMessageBoxes({IDYES});
        EXPECT_EQ(CalcMeshElevationsFromContours(MESH_CONTOUR_LINEAR, 1, 0, toPlan, 0), MESH_ELEV_NOT_DONE);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"メッシュ標高計算を中止してよろしいですか")});
        const std::vector<stMeshCell> after = MeshCells();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stMeshCell)), 0);
        EXPECT_EQ(g_MeshElevValid, 1);
        EXPECT_EQ(g_MeshPlanValid, 1);
        EXPECT_EQ(g_MeshPlanListCount, 1);
    }
    ui.KeyDownAtPoll('Q', INT_MAX);
}

// A scratch file that cannot be read back in the node pass is refused, without
// the finished note, and the mesh stays as it was: its grid (a finer one was
// asked for), its elevations, the plan list and the flags.
TEST_F(MeshContoursTest, AScratchReadErrorInTheNodePassKeepsTheMeshBefore)
{
    Write(PlaneContours(-20, 70));
    SetMeshFrame(2, 3, 20, 60, 40, 10, 8);
    ASSERT_EQ(Run(MESH_CONTOUR_LINEAR), MESH_ELEV_DONE);
    const std::vector<stMeshCell> before = MeshCells();
    const int32_t rows = g_MeshRows, cols = g_MeshCols;
    g_MeshPlanListCount = 1;   // a plan entry a current run would clear
    g_MeshPlanValid = 1;
    struct FailureGuard {
        ~FailureGuard() { SimulateScratchReadFailure(0); }
    } guard;
    struct Case {
        const char* name;
        int32_t toPlan;
        double pitchL, pitchW;
    };
    const Case cases[] = {
        {"plan run", 1, 10, 8},
        {"current run on a finer grid", 0, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMeshFrame(2, 3, 20, 60, 40, c.pitchL, c.pitchW);
        SimulateScratchReadFailure(2);
        ui.ClearMessageBoxes();
        EXPECT_EQ(CalcMeshElevationsFromContours(MESH_CONTOUR_LINEAR, 1, 0, c.toPlan, 0), MESH_ELEV_NOT_DONE);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text.find(U8(u8"計算終了")), std::string::npos);
        EXPECT_EQ(g_MeshRows, rows);
        EXPECT_EQ(g_MeshCols, cols);
        const std::vector<stMeshCell> after = MeshCells();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stMeshCell)), 0);
        EXPECT_EQ(g_MeshElevValid, 1);
        EXPECT_EQ(g_MeshPlanListCount, 1);
        EXPECT_EQ(g_MeshPlanValid, 1);
    }
}

TEST_F(MeshContoursTest, APlanRunFillsPlanElevationsOnTheCurrentGrid)
{
    Write(PlaneContours(-20, 70));
    SetMeshFrame(2, 3, 20, 60, 40, 10, 8);
    ASSERT_EQ(Run(MESH_CONTOUR_LINEAR), MESH_ELEV_DONE);
    ui.ClearMessageBoxes();
    ASSERT_EQ(Run(MESH_CONTOUR_CURVE, 1), MESH_ELEV_DONE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"等高線メッシュ標高計算終了。")});
    for (const stMeshCell& c : MeshCells()) {
        EXPECT_EQ(c.PlanFlag, 1);
        EXPECT_NEAR(c.PlanZ, c.Z, 2 * NODE_TOL);
    }
    EXPECT_EQ(g_MeshPlanValid, 1);
    EXPECT_EQ(g_MeshPlanListCount, 1);
}
