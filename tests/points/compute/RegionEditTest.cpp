// The operations of the valid/invalid region editor on the document's arrays:
// apply (protection, validity, the cut of a new name), taking back the
// selection, deleting invalid points with the TIN, outline and range points
// renumbered, hiding protected points, and what closing the editor leaves.

#include "points/RegionEdit.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "points/RegionRange.h"
#include "points/VisiblePoints.h"
#include "tests/support/DocumentArrays.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Xyz = std::array<double, 3>;

Xyz At(int32_t i)
{
    const int32_t k = i < 0 ? -i : i;
    return {g_RndPoints[k].X, g_RndPoints[k].Y, g_RndPoints[k].Z};
}

// Six points: 1 an invalid TIN corner, 4 invalid and unused, 5 an invalid
// outline point; one triangle 1-2-3 whose first line is a hole line; the
// outline 5-6-2.
class RegionEditDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100);
        LoadTestPoints({{0, 0, 1, "c1", 1}, {10, 0, 2, "c2"}, {0, 10, 3, "c3"}, {5, 5, 4, "gone", 1},
                        {20, 20, 5, "o5", 1}, {20, 0, 6, "o6"}});
        g_RndValid = -1;
        g_TriLines[1] = {-1, -2, TRI_NO_SIDE, 3, 0};
        g_TriLines[2] = {2, 3, TRI_NO_SIDE, 1, 0};
        g_TriLines[3] = {3, 1, TRI_NO_SIDE, 2, 0};
        g_TriLineCount = 3;
        WriteTriLineEndRecord(g_TriLines, 3);
        g_BndList[0] = 3;
        g_BndList[1] = 5, g_BndList[2] = 6, g_BndList[3] = 2, g_BndList[4] = 5;
        g_VisiblePointCount = 0;
        g_RangePointA = g_RangePointB = g_RangePointC = 0;
        g_RangeCircleMode = g_RangeBandMode = 0;
        g_RangeCentreHeld = 0;
    }
    void TearDown() override
    {
        g_RangePointA = g_RangePointB = g_RangePointC = 0;
        g_RangeCircleMode = g_RangeBandMode = 0;
        g_RangeCentreHeld = 0;
        g_VisiblePointCount = 0;
        g_BndList[0] = 0;
        FreeDocumentArrays();
    }
    // Coordinates each TIN field and outline entry refers to.
    static std::vector<Xyz> References()
    {
        std::vector<Xyz> r;
        for (int32_t i = 1; i <= g_TriLineCount; ++i)
            for (int32_t f : {g_TriLines[i].start, g_TriLines[i].end, g_TriLines[i].right}) r.push_back(At(f));
        for (int32_t i = 1; i <= g_BndList[0] + 1; ++i) r.push_back(At(g_BndList[i]));
        return r;
    }
    static void Select(std::initializer_list<int> points, uint8_t bits = RND_STATE_SELECT_BITS)
    {
        for (int i : points) g_RndPoints[i].state |= bits;
    }
};

}  // namespace

TEST(RegionName, CutKeepsWholeDoubleByteCharacters)
{
    struct CutCase {
        const char* name;
        std::string in, out;
    } const kCases[] = {
        {"seven ASCII and a double-byte one", "abcdefg\x88\x9f", "abcdefg"},
        {"twelve ASCII", "abcdefghijkl", "abcdefgh"},
        {"six ASCII and a double-byte one with a low trail", "abcdef\x88\x41xyz", "abcdef\x88\x41"},
        {"a lead byte with no trail at the end", "abcdefg\x88", "abcdefg"},
        {"short", "abc", "abc"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        char buffer[REGION_NAME_BUFFER] = {};
        std::memcpy(buffer, c.in.data(), c.in.size());
        CutRegionName(buffer);
        EXPECT_EQ(std::string(buffer), c.out);
    }
}

TEST_F(RegionEditDocument, ApplyRespectsProtectionAndTheRange)
{
    g_RndPoints[3].state |= RND_STATE_OUT_OF_RANGE;
    Select({2, 3});
    stRegionApply protect;
    protect.protect = 1;
    EXPECT_EQ(ApplyRegionEdit(protect), 1);
    EXPECT_NE(g_RndPoints[2].state & RND_STATE_PROTECTED, 0);
    EXPECT_EQ(g_RndPoints[3].state & RND_STATE_PROTECTED, 0);   // outside the range
    EXPECT_EQ(g_RndPoints[2].state & RND_STATE_SELECT_BITS, 0);

    Select({2, 6});
    stRegionApply rename;
    rename.validity = -1;
    rename.rename = true;
    rename.name = "abcdefghijklmnopqrstuvwxyz";   // longer than the buffer
    EXPECT_EQ(ApplyRegionEdit(rename), 1);
    EXPECT_EQ(g_RndPoints[2].flag1, 0);           // protected: unchanged
    EXPECT_STREQ(g_RndPoints[2].name, "c2");
    EXPECT_EQ(g_RndPoints[6].flag1, 1);
    EXPECT_STREQ(g_RndPoints[6].name, "abcdefgh");
}

// Made valid, a point without a height (flag 1, Z 0) stays out of the TIN and
// is noted; a kept-out point with a height joins it.
TEST_F(RegionEditDocument, APointWithoutHeightIsNotMadeValid)
{
    g_RndPoints[4].Z = 0;   // "gone" read without a height; "c1" kept out at 1 m
    Select({1, 4});
    stRegionApply valid;
    valid.validity = 1;
    stKeptWithoutHeight kept;
    ApplyRegionEdit(valid, &kept);
    EXPECT_EQ(g_RndPoints[1].flag1, 0);
    EXPECT_EQ(g_RndPoints[4].flag1, 1);
    EXPECT_EQ(g_RndPoints[4].Z, 0.0);
    EXPECT_EQ(kept.count, 1);
    EXPECT_EQ(kept.example, 4);
}

TEST_F(RegionEditDocument, ClearingTwiceTakesBackTheBatchThenAll)
{
    Select({2, 3}, RND_STATE_SELECTED);   // an earlier batch
    Select({6});                          // the latest
    EXPECT_EQ(ClearRegionSelection(), 1);
    EXPECT_EQ(g_RndPoints[6].state & RND_STATE_SELECTED, 0);
    EXPECT_NE(g_RndPoints[2].state & RND_STATE_SELECTED, 0);
    EXPECT_EQ(ClearRegionSelection(), 0);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(g_RndPoints[i].state & RND_STATE_SELECTED, 0) << i;
}

TEST_F(RegionEditDocument, DeletingInvalidPointsKeepsTinAndOutlineOnTheirCoordinates)
{
    const std::vector<Xyz> before = References();
    g_RangePointA = 6;
    g_RangeBandMode = 1;
    EXPECT_EQ(DeleteInvalidRegionPoints(), 1);
    EXPECT_EQ(g_RndCount, 5);
    EXPECT_EQ(References(), before);
    EXPECT_LT(g_TriLines[1].start, 0);              // hole signs kept
    EXPECT_LT(g_TriLines[1].end, 0);
    EXPECT_EQ(g_TriLines[2].left, TRI_NO_SIDE);
    EXPECT_EQ(g_RangePointA, 5);                    // renumbered with its point
    EXPECT_STREQ(g_RndPoints[g_RangePointA].name, "o6");
    EXPECT_EQ(g_RndPoints[6].clipCode, RND_END_MARK);
    EXPECT_STREQ(g_RndPoints[6].name, "gone");      // the deleted record stays behind
}

TEST_F(RegionEditDocument, DeletingTheCircleCentreHoldsTheCircle)
{
    g_RndPoints[4].X = 7;
    g_RangeCircleMode = 1;
    g_RangePointA = 4;
    DeleteInvalidRegionPoints();
    EXPECT_EQ(g_RangePointA, 0);
    EXPECT_EQ(g_RangeCentreHeld, 1);
    EXPECT_EQ(g_RangeCentrePos[0], 7);
}

TEST_F(RegionEditDocument, LargeFreeCapacityShrinksAfterADeletion)
{
    ResetDocumentArrays(200000, 100);
    LoadTestPoints({{0, 0, 0, "a"}, {1, 1, 1, "b", 1}});
    EXPECT_EQ(DeleteInvalidRegionPoints(), 1);
    EXPECT_EQ(g_RndCapacity, 2 + 1000);
    EXPECT_STREQ(g_RndPoints[2].name, "b");
}

TEST_F(RegionEditDocument, HiddenProtectedPointsStayInTheArray)
{
    g_RndPoints[1].state |= RND_STATE_PROTECTED;   // a TIN corner: stays shown
    g_RndPoints[4].state |= RND_STATE_PROTECTED;
    g_RangePointA = 6;
    const std::vector<Xyz> before = References();
    EXPECT_EQ(HideProtectedPoints(), 1);
    EXPECT_EQ(g_RndCount, 6);
    EXPECT_EQ(g_VisiblePointCount, 5);
    EXPECT_EQ(References(), before);
    EXPECT_STREQ(g_RndPoints[6].name, "gone");
    EXPECT_EQ(g_RndPoints[6].clipCode, RND_END_MARK);
    EXPECT_STREQ(g_RndPoints[g_RangePointA].name, "o6");

    ShowHiddenPoints();
    EXPECT_EQ(g_VisiblePointCount, 0);
    EXPECT_EQ(g_RndPoints[6].clipCode, 0);
    EXPECT_EQ(g_RndPoints[7].clipCode, RND_END_MARK);
}

// The elevation range after hiding is that of the shown points in use: a
// point out of the TIN (one without a height at Z 0, a kept-out corner) does
// not widen it.
TEST_F(RegionEditDocument, HidingKeepsTheElevationRangeOfThePointsInUse)
{
    g_RndPoints[4].state |= RND_STATE_PROTECTED;
    g_RndPoints[5].Z = 0;   // o5: read without a height
    g_RndPoints[1].Z = 50;  // c1: kept out, its own height
    HideProtectedPoints();
    EXPECT_EQ(g_RndZMin, 2.0);
    EXPECT_EQ(g_RndZMax, 6.0);
}

TEST_F(RegionEditDocument, ClosingTheEditorDropsProtectionAndHiding)
{
    g_RndPoints[4].state |= RND_STATE_PROTECTED | RND_STATE_OUT_OF_RANGE | RND_STATE_OUTLINE;
    HideProtectedPoints();
    ReleaseRegionEditorPoints();
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(g_RndPoints[i].state & ~RND_STATE_OUTLINE, 0) << i;
    EXPECT_EQ(g_VisiblePointCount, 0);
    EXPECT_EQ(g_RndPoints[7].clipCode, RND_END_MARK);
}
