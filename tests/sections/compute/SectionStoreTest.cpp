// The section store: stations found by walking over continuation records and by
// the index table, lookups refused outside the block, the extents the section
// windows fit to, a block that cannot grow kept with its sections, and the swap
// of two profile points. No window; the blocks as the main frame makes them.

#include "sections/SectionStore.h"

#include "alignment/RouteSettings.h"
#include "platform/kernel/TestSwitches.h"
#include "sections/QdnSection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each fixture test starts from an empty block of 20 records, which Stations fills with raw
// station headers. The tests then read it back through the store's own lookups and compare
// pointers, numbers and extents. Block handle, capacity, station count and extra-record total are
// globals, so a test that changes them changes what the lookups accept. Pointers into the block
// are used while a COdnBlockLock is held. The profile-point test stands apart and works on the
// global section record.
class SectionStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitRouteSectionSettings();
        // The capacity is the request that ResizeOdnBlocks reads, so it has to be set before the
        // call.
        g_OdnCapacity = 20;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
    }
    void TearDown() override { FreeOdnBlocks(); }

    // Stations with these extra records, numbered and named by position.
    void Stations(const std::vector<int32_t>& extras)
    {
        // Expects a cleared block: the extra-record total is added to, not set, so a second call
        // without clearing would count the earlier extras again.
        COdnBlockLock lock(g_OdnBlockMem);
        auto* base = static_cast<uint8_t*>(lock.Block());
        int32_t record = 1;
        for (size_t i = 0; i < extras.size(); ++i) {
            auto* s = reinterpret_cast<stOdnStation*>(base + ODN_RECORD_BYTES * record);
            s->number = static_cast<int32_t>(i) + 1;
            s->extraRecords = extras[i];
            // A station takes its own record plus its extras. Extras {0, 2, 0, 1, 0} put the
            // stations at records 1, 2, 5, 6 and 8; record 0 holds no station.
            record += 1 + extras[i];
            g_OdnExtraRecords += extras[i];
        }
        g_OdnCount = static_cast<int32_t>(extras.size());
    }
};

TEST_F(SectionStoreTest, StationsAreFoundOverTheirContinuationRecords)
{
    Stations({0, 2, 0, 1, 0});
    COdnBlockLock lock(g_OdnBlockMem);
    auto* base = static_cast<uint8_t*>(lock.Block());
    const int32_t firstRecord[] = {0, 1, 2, 5, 6, 8};
    const COdnIndex index(lock.Block(), g_OdnCount);
    for (int32_t n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        stOdnStation* walked = GetOdnRecord(lock.Block(), n);
        ASSERT_NE(walked, nullptr);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(walked), base + ODN_RECORD_BYTES * firstRecord[n]);
        EXPECT_EQ(walked->number, n);
        EXPECT_EQ(index.Station(n), walked);
    }
    EXPECT_EQ(ListOdnStations(lock.Block()).size(), 5u);
    // Rows run on through the continuation records.
    stOdnStation* second = GetOdnRecord(lock.Block(), 2);
    // Asking for 1000 rows is cut to the last row index that fits: 104,736 / 136 gives 770 whole
    // rows, numbered 0 to 769.
    EXPECT_EQ(OdnRowsHeld(second, 1000), 769);   // (3 x 34,960 - 144) / 136 rows with row 0
    // Row 600 starts 81,744 bytes into the station, past its first two records (69,920 bytes), so
    // it lies in the second continuation record.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(OdnRow(second, 600)), base + ODN_RECORD_BYTES * 2 + 144 + 136 * 600);
}

TEST_F(SectionStoreTest, LookupsOutsideTheBlockGiveNothing)
{
    Stations({0, 3});
    COdnBlockLock lock(g_OdnBlockMem);
    struct Case {
        const char* name;
        void* block;
        int32_t n;
    };
    // With 20 records and 3 extras the last case asks for station 18, one more than the 17 the
    // limit allows.
    const Case cases[] = {
        {"no block", nullptr, 1},
        {"station 0", lock.Block(), 0},
        {"beyond capacity - extra records", lock.Block(), g_OdnCapacity - g_OdnExtraRecords + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetOdnRecord(c.block, c.n), nullptr);
    }
    // A damaged extra-record count cannot lead a walk out of the block.
    GetOdnRecord(lock.Block(), 1)->extraRecords = 1 << 30;
    // Reaching station 2 means stepping over station 1's claimed 2^30 extra records, far past the
    // 20 held.
    EXPECT_EQ(GetOdnRecord(lock.Block(), 2), nullptr);
    const COdnIndex index(lock.Block(), 2);
    // The index refuses station 1 as well, although its first record is in the block, because its
    // claimed extent is not.
    EXPECT_EQ(index.Station(1), nullptr);
    EXPECT_EQ(index.Station(2), nullptr);
    EXPECT_EQ(index.Station(3), nullptr);
}

TEST_F(SectionStoreTest, ExtentsCoverEveryRowAndFallBackToFifty)
{
    // The centre height counts in the range: 9, 10 and 14 give 5. In the first case the width is 2
    // x 30 = 60, not the plain offset range of 40.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> left, right;   // offset, height
        double height, width;
        double centre = 10.0;
        int32_t centreFlag = 0;
    };
    const Case cases[] = {
        {"left to -30, right to 10: twice the wider side", {{-30, 9}}, {{10, 14}}, 5.0, 60.0},
        {"the offset range when both sides are alike", {{-20, 8}}, {{20, 11}}, 3.0, 40.0},
        {"all heights equal: the defaults", {{-30, 10}}, {{10, 10}}, 50.0, 50.0},
        // Its placeholder 0 is no height: the range is the rows' alone.
        {"a first centre without ground", {{-10, 100}}, {{10, 104}}, 4.0, 20.0, 0.0, ODN_CENTRE_NO_GROUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearOdnBlocks();
        Stations({0});
        {
            COdnBlockLock lock(g_OdnBlockMem);
            stOdnStation* s = GetOdnRecord(lock.Block(), 1);
            s->groundHeight = c.centre;
            s->centreFlag = c.centreFlag;
            s->leftCount = static_cast<int32_t>(c.left.size());
            s->rightCount = static_cast<int32_t>(c.right.size());
            for (size_t k = 0; k < c.left.size(); ++k) {
                // Side points start at row 1, and a row holds the left and the right point of the
                // same position.
                OdnRow(s, static_cast<int32_t>(k) + 1)->leftOffset = c.left[k].first;
                OdnRow(s, static_cast<int32_t>(k) + 1)->leftHeight = c.left[k].second;
            }
            for (size_t k = 0; k < c.right.size(); ++k) {
                OdnRow(s, static_cast<int32_t>(k) + 1)->rightOffset = c.right[k].first;
                OdnRow(s, static_cast<int32_t>(k) + 1)->rightHeight = c.right[k].second;
            }
        }
        CalcOdnExtents();
        EXPECT_DOUBLE_EQ(g_OdnViewHeight, c.height);
        EXPECT_DOUBLE_EQ(g_OdnViewWidth, c.width);
    }
    // The last case left a width of 20, so 50 here shows that an empty store resets the extents.
    g_OdnCount = 0;
    CalcOdnExtents();
    EXPECT_EQ(g_OdnViewWidth, 50.0);
}

TEST_F(SectionStoreTest, ABlockThatCannotGrowKeepsItsSections)
{
    Stations({0, 1});
    const HGLOBAL before = g_OdnBlockMem;
    g_OdnCapacity = 5000;
    // The failure is injected, so the result does not depend on how much memory the machine has.
    FailNextGlobalAllocations(1);
    EXPECT_EQ(ResizeOdnBlocks(), -1);
    FailNextGlobalAllocations(0);
    EXPECT_EQ(g_OdnBlockMem, before);
    // The capacity must return to 20 with the old block, since lookups are bounded by it and 5000
    // would admit records beyond the memory held.
    EXPECT_EQ(g_OdnCapacity, 20);
    COdnBlockLock lock(g_OdnBlockMem);
    ASSERT_NE(GetOdnRecord(lock.Block(), 2), nullptr);
    EXPECT_EQ(GetOdnRecord(lock.Block(), 2)->number, 2);
}

TEST(SwapProfilePoints, SwapsEveryArrayOfTheRightSide)
{
    stQdnSide& r = g_QdnSection.right;
    r.distance[3] = 1;
    r.height[3] = 2;
    r.x[3] = 3;
    r.y[3] = 4;
    r.flags[3] = 5;
    r.distance[7] = 10;
    r.height[7] = 20;
    r.x[7] = 30;
    r.y[7] = 40;
    r.flags[7] = 50;
    // Values at 7 are ten times those at 3, so an array left out or mixed with another shows up.
    // The checks read one end of each array.
    SwapProfilePoints(3, 7);
    EXPECT_EQ(r.distance[3], 10);
    EXPECT_EQ(r.height[7], 2);
    EXPECT_EQ(r.x[3], 30);
    EXPECT_EQ(r.y[7], 4);
    EXPECT_EQ(r.flags[3], 50);
    // QDN_SIDE_ELEMENTS is one past the last index; the call must leave element 3 with the 10 it
    // got from the first swap.
    SwapProfilePoints(3, QDN_SIDE_ELEMENTS);   // outside: nothing
    EXPECT_EQ(r.distance[3], 10);
}

} // namespace
