// Flat triangles flipped out of a made TIN's lines: a cluster of them on both
// sides of a line along a row, as the jittered triangulation leaves it, written
// by hand.

#include "tin/TinFlatTriangles.h"

#include "app/DataStore.h"
#include "tests/tin/CoincidentScans.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/TinTestData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FlatTrianglesTest : public TinArraysTest {};

// Four points of a row along Y, u w m v, between A to the north and B to the
// south, the outline u B v A. The triangulation took m as a hair north of the
// row and w a hair south, and closed u-v along the row with the flat triangles
// u m v (north of it) and u w v (south). The height found at m and w then came
// from u and v; the flips must leave the row u w m v with A and B beyond it.
TEST_F(FlatTrianglesTest, FlipsFlatTrianglesOnBothSidesOfALineAlongARow)
{
    const double X0 = -29950.125, Y0 = 49870.5;
    LoadDocument({{X0, Y0}, {X0 - 1, Y0 + 1.5}, {X0, Y0 + 3}, {X0 + 1, Y0 + 1.5}}, {{X0, Y0 + 1}, {X0, Y0 + 2}});
    const double heights[] = {0, 10.0, 9.0, 10.3, 11.0, 10.17, 10.05};
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = heights[k];
    constexpr int32_t U = 1, B = 2, V = 3, A = 4, W = 5, M = 6;
    const std::vector<stTriLine> lines = {
        {U, B, TRI_NO_SIDE, W, 1}, {B, V, TRI_NO_SIDE, W, 1}, {V, A, TRI_NO_SIDE, M, 1}, {A, U, TRI_NO_SIDE, M, 1},
        {U, M, V, A, 0},           {M, V, U, A, 0},           {U, V, W, M, 0},           {U, W, B, V, 0},
        {W, V, B, U, 0},           {M, A, V, U, 0},           {W, B, U, V, 0},
    };
    for (size_t i = 0; i < lines.size(); ++i) g_TriLines[i + 1] = lines[i];
    g_TriLineCount = static_cast<int32_t>(lines.size());
    ASSERT_NE(FlatOrTurnedTriangle(TRI_MIN_DOUBLE_AREA), "");

    EXPECT_EQ(UnfoldFlatTriangles(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, {{U, M, V}, {U, V, W}}), 0);
    EXPECT_EQ(FlatOrTurnedTriangle(TRI_MIN_DOUBLE_AREA), "");
    EXPECT_EQ(CheckTin(), "");
    EXPECT_EQ(HeightMissAtPoints(1e-6), "");
    EXPECT_EQ(RightTriangleSet(), TriangleSet());
    const TriangleSetT row = {{U, B, W}, {U, A, W}, {A, W, M}, {B, W, M}, {V, A, M}, {B, V, M}};
    EXPECT_EQ(TriangleSet(), row);
}

} // namespace
