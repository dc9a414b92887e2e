// The pick-list helpers of the editing modes: clearing the outline and the chains
// with the state bits that mirror them (never past the end mark), orienting a
// ring, and marking the points inside a ring. On the document's arrays, no window.

#include "app/PickLists.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "points/VisiblePoints.h"
#include "tests/app/PickPointsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using PickLists = PickPointsTest;

TEST_F(PickLists, ClearingKeepsListsAndBitsInStep)
{
    struct Case {
        const char* name;
        int points;
        void (*clear)();
        uint8_t stateAfter;     // of the points 1..n
        bool list1Emptied, list2Emptied;
    };
    const Case cases[] = {
        {"point selection", 3, ClearPointSelection, 0xFF & ~RND_STATE_PICK1, true, false},
        {"reset", 3, ResetSelection, 0xFF & ~(RND_STATE_PICK1 | RND_STATE_PICK2), true, true},
        {"point selection, one point", 1, ClearPointSelection, 0xFF, false, false},
        {"reset, one point", 1, ResetSelection, 0xFF, false, false},
        {"picked polyline", 3, ClearPickedPolyline, 0xFF & ~RND_STATE_PICK2, false, true},
        {"picked polyline, one point", 1, ClearPickedPolyline, 0xFF, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PickXY> at(static_cast<size_t>(c.points), PickXY{1, 1});
        Load(at);
        g_PickList[0] = 2;
        g_PickList[PICK_LIST_ENTRIES - 1] = 9;
        g_PickList2[0] = 3;
        g_PickList2[PICK_LIST2_ENTRIES - 1] = 9;
        g_PickPointA = 4;
        g_PickPointB = 5;
        c.clear();
        const bool keepsPicks = c.clear == ClearPickedPolyline;
        EXPECT_EQ(g_PickPointA, keepsPicks ? 4 : 0);
        EXPECT_EQ(g_PickPointB, keepsPicks ? 5 : 0);
        EXPECT_EQ(g_PickList[0] == 0 && g_PickList[PICK_LIST_ENTRIES - 1] == 0, c.list1Emptied);
        EXPECT_EQ(g_PickList2[0] == 0 && g_PickList2[PICK_LIST2_ENTRIES - 1] == 0, c.list2Emptied);
        for (int32_t k = 1; k <= c.points; ++k) EXPECT_EQ(g_RndPoints[k].state, c.stateAfter) << k;
        EXPECT_EQ(g_RndPoints[c.points + 2].state, 0xFF);
    }
}

TEST_F(PickLists, ClearOutlineEmptiesTheListAndThePointMarks)
{
    Load({{0, 0}, {0, 1}, {1, 1}});
    g_BndList[0] = 3;
    g_BndList[BND_LIST_ENTRIES - 1] = 9;
    ClearOutline();
    EXPECT_EQ(g_BndList[0], 0);
    EXPECT_EQ(g_BndList[BND_LIST_ENTRIES - 1], 0);
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(g_RndPoints[k].state, 0);
        EXPECT_EQ(g_RndPoints[k].flag2, 0);
    }
    EXPECT_EQ(g_RndPoints[4].clipCode, RND_END_MARK);
    EXPECT_EQ(g_RndPoints[5].state, 0xFF);
}

TEST_F(PickLists, OrientPolygonCcwTurnsOnlyClockwiseRings)
{
    // Points: 1 (0,0), 2 (0,10), 3 (10,10), 4 (10,0): counter-clockwise on the map
    // in that order (X north, Y east).
    Load({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    struct Case {
        const char* name;
        std::vector<int32_t> list;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {"counter-clockwise", {4, 1, 2, 3, 4, 1, 0}, {4, 1, 2, 3, 4, 1, 0}},
        {"clockwise", {4, 1, 4, 3, 2, 1, 0}, {4, 2, 3, 4, 1, 2, 0}},
        {"two points", {2, 1, 2, 1, 0}, {2, 2, 1, 2, 0}},
        {"open, counter-clockwise", {4, 1, 2, 3, 4, 0, 0}, {4, 1, 2, 3, 4, 0, 0}},
        {"open, clockwise", {4, 4, 3, 2, 1, 0, 0}, {4, 1, 2, 3, 4, 1, 0}},
        {"names no point", {3, 1, 2, 9, 1, 0}, {3, 1, 2, 9, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> list = c.list;
        OrientPolygonCcw(list.data());
        EXPECT_EQ(list, c.after);
    }
}

TEST_F(PickLists, MarkPointsInPolygonCountsTheRingAsOutside)
{
    // Ring 1-2-3-4 (the square (0,0)-(10,10)); then inside, on an edge, outside.
    Load({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 5}, {0, 5}, {5, 15}, {4, 4}});
    g_RndPoints[4].state = 0;                       // an outline corner that lost its bit
    const std::vector<int32_t> ring = {4, 1, 2, 3, 4, 1};
    struct Case {
        const char* name;
        int mode;
        int32_t visible;
        std::vector<int> expected;   // flag2 (mode 0) or clip code (mode 1) of points 1..8
    };
    const Case cases[] = {
        {"TIN marks", MARK_POLYGON_TIN, 0, {0, 0, 0, 1, 0, 1, 1, 0}},
        {"clip codes", MARK_POLYGON_CLIP, 0, {1, 1, 1, 1, 0, 1, 1, 0}},
        {"clip codes of the visible points", MARK_POLYGON_CLIP, 5, {1, 1, 1, 1, 0, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t k = 1; k <= 8; ++k) {
            g_RndPoints[k].flag2 = 5;
            g_RndPoints[k].clipCode = 5;
            g_RndPoints[k].state = k == 4 ? 0 : 0xFF;
        }
        for (int32_t k : {5, 6, 7, 8}) g_RndPoints[k].state = 0;
        g_VisiblePointCount = c.visible;
        MarkPointsInPolygon(ring.data(), c.mode);
        for (int32_t k = 1; k <= 8; ++k) {
            const int got = c.mode == MARK_POLYGON_TIN ? g_RndPoints[k].flag2 : g_RndPoints[k].clipCode;
            EXPECT_EQ(got, c.expected[static_cast<size_t>(k - 1)]) << k;
        }
    }
}

// A point on a slanted edge lies inside the ring's box: only the ring test can
// call it outside.
TEST_F(PickLists, MarkPointsInPolygonCountsAPointOnASlantedEdgeAsOutside)
{
    // Ring 1-2-3: (0,0), (0,10), (10,0); point 4 on the edge 2-3, 5 inside, 6 beyond the edge.
    Load({{0, 0}, {0, 10}, {10, 0}, {5, 5}, {4, 4}, {6, 6}});
    for (int32_t k = 1; k <= 6; ++k) g_RndPoints[k].state = 0;
    const std::vector<int32_t> ring = {3, 1, 2, 3, 1};
    MarkPointsInPolygon(ring.data(), MARK_POLYGON_CLIP);
    EXPECT_EQ(g_RndPoints[4].clipCode, 1);   // outside
    EXPECT_EQ(g_RndPoints[5].clipCode, 0);   // inside
    EXPECT_EQ(g_RndPoints[6].clipCode, 1);
    MarkPointsInPolygon(ring.data(), MARK_POLYGON_TIN);
    EXPECT_EQ(g_RndPoints[4].flag2, 1);
    EXPECT_EQ(g_RndPoints[5].flag2, 0);
    EXPECT_EQ(g_RndPoints[6].flag2, 1);
}

TEST_F(PickLists, InUseOnlyWhileAToolRunsWithAPick)
{
    std::fill(g_PickList, g_PickList + 4, 0);   // what earlier tests left
    g_EditOp = 0;
    g_PickList[2] = 5;
    EXPECT_FALSE(PickListInUse());
    g_EditOp = 4;
    EXPECT_TRUE(PickListInUse());
    g_PickList[2] = 0;
    g_PickList[4] = 5;   // beyond the first four entries
    EXPECT_FALSE(PickListInUse());
    g_PickList[4] = 0;
    g_EditOp = 0;
}

TEST_F(PickLists, HoleMarksGoOnLinesBetweenMarkedPointsOnly)
{
    Load({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    for (int32_t k = 1; k <= 4; ++k) g_RndPoints[k].state = k == 4 ? 0 : RND_STATE_MARKED;
    const stTriLine lines[] = {{1, 2, TRI_NO_SIDE, 3, 0}, {2, 3, TRI_NO_SIDE, 1, 0}, {3, 4, TRI_NO_SIDE, 1, 0},
                               {-3, -1, -4, -2, 0}, {1, 9, 2, 3, 0}};
    std::copy(std::begin(lines), std::end(lines), g_TriLines + 1);
    g_TriLineCount = 5;
    MarkSelectedLinesAsHole(0);
    EXPECT_EQ(g_TriLines[1].start, -1);
    EXPECT_EQ(g_TriLines[1].left, TRI_NO_SIDE);
    EXPECT_EQ(g_TriLines[1].right, -3);
    EXPECT_EQ(g_TriLines[3].start, 3);   // point 4 is not marked
    EXPECT_EQ(g_TriLines[4].left, -4);   // already a hole line: stays one
    EXPECT_EQ(g_TriLines[5].end, 9);     // names no point
    MarkSelectedLinesAsHole(1);
    EXPECT_EQ(g_TriLines[1].start, 1);
    EXPECT_EQ(g_TriLines[1].left, TRI_NO_SIDE);
    EXPECT_EQ(g_TriLines[4].left, 4);
    EXPECT_EQ(g_TriLines[4].start, 3);
    g_TriLineCount = 0;
}

} // namespace
