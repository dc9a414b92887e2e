// Mesh node elevations from the contour work file: the row operations (bracket,
// straight line, the curve with its fallbacks), the scratch file's grouping by
// row, and whole computations over contours written from plain polylines: a
// tilted plane, crossings at the row start, rows without two crossings, and the
// runs that end before the nodes.

#include "mesh/MeshElevationRun.h"

#include "contour/ContourState.h"
#include "mesh/MeshScratch.h"
#include "tests/mesh/MeshTestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cmath>
#include <random>

namespace {

constexpr double NODE_TOL = 0.0005 + 1e-9;

std::vector<stMeshCrossing> Row(const std::vector<std::pair<double, double>>& crossings)
{
    std::vector<stMeshCrossing> r(1, stMeshCrossing{0, 0});
    for (const auto& c : crossings) r.push_back({c.first, c.second});
    return r;
}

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
    void Write(const std::vector<TestContour>& c) { WriteTestContours(c.data(), c.size()); }
};

} // namespace

// ---- Row operations --------------------------------------------------------------------------

TEST(MeshCrossingRows, BothMethodsBetweenTheCrossingsAroundANode)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> crossings;
        double x;
        bool found;
        double linear, curve;
    };
    const Case cases[] = {
        {"between", {{0, 10}, {10, 11}, {20, 12}, {30, 13}}, 5, true, 10.5, 10.5},
        {"at a crossing", {{0, 10}, {10, 11}, {20, 12}, {30, 13}}, 10, true, 11, 11},
        {"at the last crossing", {{0, 10}, {10, 11}, {20, 12}, {30, 13}}, 30, true, 13, 13},
        {"before the first", {{0, 10}, {10, 11}}, -0.5, false, 0, 0},
        {"after the last", {{0, 10}, {10, 11}}, 10.5, false, 0, 0},
        {"one crossing", {{0, 10}}, 0, false, 0, 0},
        {"two crossings: the curve is the line", {{0, 10}, {10, 12}}, 2.5, true, 10.5, 10.5},
        {"three crossings: a parabola", {{0, 10}, {10, 11}, {20, 10}}, 5, true, 10.5, 10.75},
        {"two at one position: the later level", {{0, 10}, {10, 11}, {10, 12}, {20, 13}}, 10, true, 12, 12},
        {"two at the last position", {{0, 10}, {10, 11}, {10, 12}}, 10, true, 12, 12},
        {"the +0 and -0 records of the row start", {{-0.0, 10}, {0.0, 10}, {10, 11}}, 0, true, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<stMeshCrossing> r = Row(c.crossings);
        const auto n = static_cast<int32_t>(c.crossings.size());
        double z = -1;
        EXPECT_EQ(InterpolateCrossingsLinear(r.data(), n, c.x, &z), c.found);
        EXPECT_NEAR(z, c.linear, 1e-12);
        z = -1;
        EXPECT_EQ(InterpolateCrossingsCurve(r.data(), n, c.x, 1.0, &z), c.found);
        EXPECT_NEAR(z, c.curve, 1e-12);
    }
}

TEST(MeshCrossingRows, AHilltopAcceptsTheCurveWithinTheToleranceOrFallsBack)
{
    // z = 10 + 0.15 x - 0.005 x^2 through the four crossings: 11.125 at x = 15.
    const std::vector<stMeshCrossing> r = Row({{0, 10}, {10, 11}, {20, 11}, {30, 10}});
    double z = 0;
    ASSERT_TRUE(InterpolateCrossingsCurve(r.data(), 4, 15, 1.0, &z));
    EXPECT_NEAR(z, 11.125, 1e-12);
    // Closer than the curve allows: averaged towards the level until it fits.
    ASSERT_TRUE(InterpolateCrossingsCurve(r.data(), 4, 15, 0.05, &z));
    EXPECT_NEAR(z, (22 + 11.125) / 3, 1e-12);   // one averaging step
    EXPECT_LE(std::fabs(z - 11), 0.05);
    // No tolerance given: the least one applies.
    ASSERT_TRUE(InterpolateCrossingsCurve(r.data(), 4, 15, 0.0, &z));
    EXPECT_LE(std::fabs(z - 11), MESH_CURVE_MIN_TOL);
}

TEST(MeshCrossingRows, TheCurveEndsOnTheStraightLineWhenAveragingCannotBringItIn)
{
    // Two crossings almost at one position throw the parabola to about 2.5e299.
    const std::vector<stMeshCrossing> r = Row({{0, 0}, {1e-300, 1}, {1, 2}});
    double z = 0;
    ASSERT_TRUE(InterpolateCrossingsCurve(r.data(), 3, 0.5, 0.0, &z));
    EXPECT_NEAR(z, 1.5, 1e-12);
}

TEST(MeshCrossingRows, SortingKeepsEqualPositionsInTheirOrder)
{
    std::vector<stMeshCrossing> r = Row({{5, 1}, {0.0, 2}, {-0.0, 3}, {5, 4}, {-1, 5}});
    SortCrossingsByPosition(r.data(), 5);
    const double levels[] = {5, 2, 3, 1, 4};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r[static_cast<size_t>(i + 1)].level, levels[i]);
}

TEST(MeshScratch, EveryRowReadsBackItsCrossingsInTheOrderTheyCame)
{
    TestTempDir dir;
    std::mt19937 rng(5);
    std::vector<std::vector<stMeshCrossing>> expected(8);
    CRowCrossingScratch small(7, 3), large(7);
    ASSERT_TRUE(small.Create(dir.File("a").c_str()));
    ASSERT_TRUE(large.Create(dir.File("b").c_str()));
    for (int i = 0; i < 200; ++i) {
        const auto row = static_cast<int32_t>(1 + rng() % 7);
        const stMeshCrossing c{static_cast<double>(i), static_cast<double>(rng() % 50)};
        expected[static_cast<size_t>(row)].push_back(c);
        ASSERT_TRUE(small.Add(row, c.pos, c.level));
        ASSERT_TRUE(large.Add(row, c.pos, c.level));
    }
    EXPECT_FALSE(small.Add(8, 0, 0));
    ASSERT_TRUE(small.Finish());
    ASSERT_TRUE(large.Finish());
    for (CRowCrossingScratch* s : {&small, &large}) {
        std::vector<stMeshCrossing> out(static_cast<size_t>(s->MaxCount()) + 2);
        for (int32_t row = 1; row <= 7; ++row) {
            const std::vector<stMeshCrossing>& e = expected[static_cast<size_t>(row)];
            ASSERT_EQ(s->Count(row), static_cast<int64_t>(e.size()));
            ASSERT_TRUE(s->ReadRow(row, out.data()));
            for (size_t k = 0; k < e.size(); ++k) {
                EXPECT_EQ(out[k + 1].pos, e[k].pos);
                EXPECT_EQ(out[k + 1].level, e[k].level);
            }
        }
        s->Remove();
    }
}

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

TEST_F(MeshContoursTest, QCancelsACurrentRunWithItsElevationsAndAPlanRunWithoutATrace)
{
    Write(PlaneContours(-20, 70));
    SetMeshFrame(2, 3, 20, 60, 40, 10, 8);
    ASSERT_EQ(Run(MESH_CONTOUR_LINEAR), MESH_ELEV_DONE);
    const std::vector<stMeshCell> before = MeshCells();

    ui.ClearMessageBoxes();
    ui.KeyDownAtPoll('Q', 5);
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(CalcMeshElevationsFromContours(MESH_CONTOUR_LINEAR, 1, 0, 1, 0), MESH_ELEV_NOT_DONE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"メッシュ標高計算を中止してよろしいですか")});
    const std::vector<stMeshCell> after = MeshCells();
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stMeshCell)), 0);
    EXPECT_EQ(g_MeshElevValid, 1);
    EXPECT_EQ(g_MeshPlanListCount, 0);

    ui.KeyDownAtPoll('Q', 5);
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(CalcMeshElevationsFromContours(MESH_CONTOUR_LINEAR, 1, 0, 0, 0), MESH_ELEV_NOT_DONE);
    EXPECT_EQ(g_MeshElevValid, 0);
    ui.KeyDownAtPoll('Q', INT_MAX);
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
