// Mesh node elevations from contour crossings along a row: the bracket, the
// straight line, the curve with its fallbacks and the stable sort, and the
// scratch file's grouping of the crossings by row.

#include "mesh/MeshElevation.h"

#include "mesh/MeshScratch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

// Builds the row layout that the interpolation, sort and scratch calls below share: slot 0 is an
// unused dummy and the crossings stand in slots 1 to n. The tests pass `data()` with the number of
// crossings, not the vector's size.
std::vector<stMeshCrossing> Row(const std::vector<std::pair<double, double>>& crossings)
{
    std::vector<stMeshCrossing> r(1, stMeshCrossing{0, 0});
    for (const auto& c : crossings) r.push_back({c.first, c.second});
    return r;
}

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
    // The parabola case in numbers: through (0, 10), (10, 11), (20, 10) the curve is 11 - 0.01 (x
    // - 10)^2, which gives 10.75 at x = 5, while the line gives 10.5.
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
        // Starting from -1 shows that a call which finds no bracket still writes z: those cases
        // expect 0, not the old value.
        double z = -1;
        EXPECT_EQ(InterpolateCrossingsLinear(r.data(), n, c.x, &z), c.found);
        EXPECT_NEAR(z, c.linear, 1e-12);
        z = -1;
        // The tolerance of 1.0 is wider than the largest gap in the table between curve and line,
        // 0.25, so the curve's value comes back without averaging.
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
    // The line's level, 11, counts twice: 33.125 / 3 is about 11.0417. That cuts the distance from
    // 0.125 to about 0.042, inside 0.05.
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
    // The line from (1e-300, 1) to (1, 2) gives 1.5 at x = 0.5. Averaging that cuts the distance
    // to a third each time would need over 600 steps to come even within 1 of it.
    EXPECT_NEAR(z, 1.5, 1e-12);
}

TEST(MeshCrossingRows, SortingKeepsEqualPositionsInTheirOrder)
{
    std::vector<stMeshCrossing> r = Row({{5, 1}, {0.0, 2}, {-0.0, 3}, {5, 4}, {-1, 5}});
    SortCrossingsByPosition(r.data(), 5);
    // The levels serve as tags for the input order. 0.0 and -0.0 compare equal, so 2 stays before
    // 3, just as 1 stays before 4 at position 5.
    const double levels[] = {5, 2, 3, 1, 4};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r[static_cast<size_t>(i + 1)].level, levels[i]);
}

TEST(MeshScratch, EveryRowReadsBackItsCrossingsInTheOrderTheyCame)
{
    TestTempDir dir;
    std::mt19937 rng(5);
    std::vector<std::vector<stMeshCrossing>> expected(8);
    // Both take rows 1 to 7 and get the same crossings; they differ in the second constructor
    // argument alone, which must not change what is read back.
    CRowCrossingScratch small(7, 3), large(7);
    ASSERT_TRUE(small.Create(dir.File("a").c_str()));
    ASSERT_TRUE(large.Create(dir.File("b").c_str()));
    for (int i = 0; i < 200; ++i) {
        const auto row = static_cast<int32_t>(1 + rng() % 7);
        // The position is the running number, so no two crossings are alike and a swap within a
        // row shows up.
        const stMeshCrossing c{static_cast<double>(i), static_cast<double>(rng() % 50)};
        expected[static_cast<size_t>(row)].push_back(c);
        ASSERT_TRUE(small.Add(row, c.pos, c.level));
        ASSERT_TRUE(large.Add(row, c.pos, c.level));
    }
    // Row 8 is one past the last row. The refusal must not spoil the crossings already added:
    // `Finish` and the reads below still have to succeed.
    EXPECT_FALSE(small.Add(8, 0, 0));
    ASSERT_TRUE(small.Finish());
    ASSERT_TRUE(large.Finish());
    for (CRowCrossingScratch* s : {&small, &large}) {
        // One buffer, sized for the longest row, serves all rows. `ReadRow` fills it from slot 1,
        // so it needs more than `MaxCount` slots.
        std::vector<stMeshCrossing> out(static_cast<size_t>(s->MaxCount()) + 2);
        for (int32_t row = 1; row <= 7; ++row) {
            const std::vector<stMeshCrossing>& e = expected[static_cast<size_t>(row)];
            // The count is checked first because the buffer may still hold a longer row's
            // crossings after the current ones.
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
