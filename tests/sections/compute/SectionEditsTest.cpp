// Point edits of the current station: insertion in and out of order, the
// continuation record the 256th point needs (later stations moved intact),
// deletion and rectangle deletion with names.

#include "app/UnsavedParts.h"
#include "resources/ProgramResources.h"
#include "sections/SectionEdits.h"
#include "sections/SectionRecords.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "platform/kernel/TestSwitches.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class SectionEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        FreeOdnBlocks();
        g_OdnCapacity = 8;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
        g_OdnCount = 3;
        COdnBlockLock lock(g_OdnBlockMem);
        for (int32_t i = 1; i <= 3; ++i) {
            stOdnStation* s = GetOdnRecord(lock.Block(), i);
            s->number = i;
            s->centreX = 100.0 * i;
            s->centreY = 0.0;
            s->rightUnitX = 1.0;
            s->leftUnitX = -1.0;
        }
        g_OdnCurrent = 1;
        g_OdnSelPoint = g_OdnSelLeft = g_OdnSelRight = 0;
    }
    void TearDown() override { FreeOdnBlocks(); }

    // Right rows (offset, height) of station i; left rows as negative offsets.
    void SetSide(int32_t i, int side, const std::vector<std::pair<double, double>>& rows)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        stOdnStation* s = GetOdnRecord(lock.Block(), i);
        for (size_t k = 0; k < rows.size(); ++k) {
            stOdnPoint* p = OdnRow(s, static_cast<int32_t>(k) + 1);
            if (side == 0) {
                p->leftOffset = rows[k].first;
                p->leftHeight = rows[k].second;
                std::snprintf(p->leftName, sizeof p->leftName, "L%zu", k + 1);
                p->leftNamed = 1;
            } else {
                p->rightOffset = rows[k].first;
                p->rightHeight = rows[k].second;
                std::snprintf(p->rightName, sizeof p->rightName, "R%zu", k + 1);
                p->rightNamed = 1;
            }
        }
        (side == 0 ? s->leftCount : s->rightCount) = static_cast<int32_t>(rows.size());
    }
    std::vector<std::pair<double, double>> Side(int32_t i, int side)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnStation* s = GetOdnRecord(lock.Block(), i);
        std::vector<std::pair<double, double>> rows;
        const int32_t n = side == 0 ? s->leftCount : s->rightCount;
        for (int32_t r = 1; r <= n; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            rows.push_back(side == 0 ? std::pair{p->leftOffset, p->leftHeight} : std::pair{p->rightOffset, p->rightHeight});
        }
        return rows;
    }
    std::string Name(int32_t i, int side, int32_t r)
    {
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnPoint* p = OdnRow(GetOdnRecord(lock.Block(), i), r);
        if (side == 0) return p->leftNamed ? p->leftName : "";
        return p->rightNamed ? p->rightName : "";
    }
};

TEST_F(SectionEditsTest, InsertionPlaces)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> rows;   // right rows
        double offset, height;
        int32_t result;
    };
    const Case cases[] = {
        {"before all", {{2, 10}, {4, 11}}, 1.0, 9.0, 1},
        {"after all", {{2, 10}, {4, 11}}, 6.0, 9.0, 3},
        {"between", {{2, 10}, {4, 11}}, 3.0, 9.0, 2},
        {"equal offset goes first", {{2, 10}, {4, 11}}, 4.0, 9.0, 2},
        {"empty side", {}, 0.0, 9.0, 1},
        // Out of order: nearest is (5, 10) at row 2; the local direction row 2 - row 1
        // is (-4, 0), the new point lies towards it: after the nearest.
        {"out of order, after nearest", {{9, 10}, {5, 10}, {7, 10}}, 4.5, 10.0, 3},
        {"out of order, before nearest", {{9, 10}, {5, 10}, {7, 10}}, 5.5, 10.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSide(1, 1, c.rows);
        EXPECT_EQ(InsertOdnPoint(c.offset, c.height), c.result);
        const auto rows = Side(1, 1);
        ASSERT_EQ(rows.size(), c.rows.size() + 1);
        EXPECT_EQ(rows[c.result - 1], std::pair(c.offset, c.height));
        EXPECT_EQ(Name(1, 1, c.result), "");
        COdnBlockLock lock(g_OdnBlockMem);
        EXPECT_DOUBLE_EQ(OdnRow(GetOdnRecord(lock.Block(), 1), c.result)->rightX, 100.0 + c.offset);
    }
    SetSide(1, 0, {{-2, 10}, {-4, 11}});
    EXPECT_EQ(InsertOdnPoint(-3.0, 5.0), -2);
    EXPECT_EQ(Side(1, 0)[1], std::pair(-3.0, 5.0));
}

TEST_F(SectionEditsTest, TheTwoHundredFiftySixthPointMovesLaterStations)
{
    std::vector<std::pair<double, double>> rows;
    for (int k = 1; k <= 254; ++k) rows.push_back({k * 0.1, 10.0});
    SetSide(1, 1, rows);
    SetSide(2, 0, {{-1, 1}, {-2, 2}});
    SetSide(3, 1, {{3, 3}});
    EXPECT_EQ(InsertOdnPoint(30.0, 1.0), 255);   // the 255th fits the record
    EXPECT_EQ(g_OdnExtraRecords, 0);
    EXPECT_EQ(InsertOdnPoint(31.0, 1.0), 256);   // the 256th needs a continuation record
    EXPECT_EQ(g_OdnExtraRecords, 1);
    {
        COdnBlockLock lock(g_OdnBlockMem);
        EXPECT_EQ(GetOdnRecord(lock.Block(), 1)->extraRecords, 1);
        EXPECT_EQ(GetOdnRecord(lock.Block(), 2)->number, 2);
        EXPECT_EQ(GetOdnRecord(lock.Block(), 3)->number, 3);
    }
    EXPECT_EQ(Side(1, 1).size(), 256u);
    EXPECT_EQ(Side(1, 1)[255], std::pair(31.0, 1.0));
    EXPECT_EQ(Side(2, 0), (std::vector<std::pair<double, double>>{{-1, 1}, {-2, 2}}));
    EXPECT_EQ(Name(2, 0, 2), "L2");
    EXPECT_EQ(Side(3, 1), (std::vector<std::pair<double, double>>{{3, 3}}));
}

TEST_F(SectionEditsTest, InsertionWithoutRoomIsRefused)
{
    std::vector<std::pair<double, double>> rows;
    for (int k = 1; k <= 255; ++k) rows.push_back({k * 0.1, 10.0});
    SetSide(3, 1, rows);
    SetSide(2, 1, {{1, 1}});
    g_OdnCurrent = 3;
    // Room for 8 records and a continuation record would pass the end of the block
    // unless it grows: make the growth fail.
    g_OdnCapacity = 4;   // stations 1..3 use records 1..3
    FailNextGlobalAllocations(1);
    EXPECT_EQ(InsertOdnPoint(40.0, 1.0), 0);
    FailNextGlobalAllocations(0);
    EXPECT_EQ(Side(3, 1).size(), 255u);
    EXPECT_EQ(Side(2, 1), (std::vector<std::pair<double, double>>{{1, 1}}));
}

TEST_F(SectionEditsTest, DeletionsKeepNamesWithTheirPoints)
{
    SetSide(1, 1, {{1, 10}, {2, 20}, {3, 30}});
    SetSide(1, 0, {{-1, 10}, {-2, 20}});
    g_OdnSelPoint = 3;
    g_OdnSelRight = 3;
    DeleteOdnPoint();
    EXPECT_EQ(Side(1, 1).size(), 2u);
    EXPECT_EQ(g_OdnSelRight, 2);
    g_OdnSelPoint = -1;
    DeleteOdnPoint();
    EXPECT_EQ(Side(1, 0), (std::vector<std::pair<double, double>>{{-2, 20}}));
    EXPECT_EQ(Name(1, 0, 1), "L2");

    SetSide(1, 1, {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
    DeleteOdnPointsInRect(1.5, 0.0, 3.5, 25.0);   // only (2, 20) lies strictly inside
    EXPECT_EQ(Side(1, 1), (std::vector<std::pair<double, double>>{{1, 10}, {3, 30}, {4, 40}}));
    EXPECT_EQ(Name(1, 1, 2), "R3");
}

// A height typed at a centre without ground (no ground found there, a two-point
// section off the ground) is ground from then on: the profile, the exports and
// the volumes take it.
TEST_F(SectionEditsTest, AHeightTypedAtACentreWithoutGroundIsGround)
{
    for (const int32_t flag : {1, ODN_CENTRE_NO_GROUND}) {
        SCOPED_TRACE(flag);
        SetSide(1, 1, {});
        SetSide(1, 0, {});
        {
            COdnBlockLock lock(g_OdnBlockMem);
            GetOdnRecord(lock.Block(), 1)->centreFlag = flag;
        }
        g_OdnCurrent = 1;
        g_OdnSelPoint = 0;
        stOdnPoint row{};
        row.rightHeight = 12.5;
        ApplyOdnEditRow(row);
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnStation* s = GetOdnRecord(lock.Block(), 1);
        EXPECT_EQ(s->groundHeight, 12.5);
        EXPECT_TRUE(OdnCentreHasGround(s->centreFlag, s->leftCount, s->rightCount));
    }
}

// Every edit of the current station's ground line leaves the sections unsaved
// (the section window's add, drag, edit and deletions), so that quit, new and
// open ask before it is lost; an edit that finds nothing to change does not.
TEST_F(SectionEditsTest, EveryChangeOfTheGroundLineLeavesTheSectionsUnsaved)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool changes;
    };
    const Case cases[] = {
        {"a point added", [] { InsertOdnPoint(2.5, 9.0); }, true},
        {"a point dragged", [] { g_OdnSelPoint = 2; MoveOdnPoint(2.2, 21.0); }, true},
        {"a point's values typed", [] {
             g_OdnSelPoint = 1;
             stOdnPoint row{};
             row.rightOffset = 1.5;
             row.rightHeight = 12.0;
             ApplyOdnEditRow(row);
         }, true},
        {"a point deleted", [] { g_OdnSelPoint = 3; DeleteOdnPoint(); }, true},
        {"points deleted in a rectangle", [] { DeleteOdnPointsInRect(1.5, 0.0, 3.5, 25.0); }, true},
        {"a deletion with no point chosen", [] { g_OdnSelPoint = 0; DeleteOdnPoint(); }, false},
        {"a drag of no point", [] { g_OdnSelPoint = 9; MoveOdnPoint(2.2, 21.0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSide(1, 1, {{1, 10}, {2, 20}, {3, 30}});
        g_OdnSelPoint = 0;
        MarkUnmodified(DATA_PARTS_ALL);
        c.edit();
        EXPECT_EQ((ModifiedParts() & DATA_PART_SECTIONS) != 0, c.changes);
    }
}

}   // namespace
