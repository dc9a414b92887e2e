// The global arrays: block sizes of every resize operation, failed growth keeping
// records and pointers, balanced locks, freeing, the start-up allocation and its
// document values, the growth rules and the point-size limit. Runs over the
// layer's moveable memory with its forced failures; no window.

#include "app/DataStore.h"

#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshModel.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/support/DocumentArrays.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Every test starts from freshly allocated arrays at the start capacities and
// leaves nothing allocated behind.
class DataStore : public ::testing::Test {
protected:
    void SetUp() override { ResetDocumentArrays(); }
    void TearDown() override
    {
        // Clears a forced failure that a test armed but did not use up, so that it cannot hit the
        // allocations of the next test.
        FailNextGlobalAllocations(0);
        FreeDocumentArrays();
    }
};

// GlobalFlags packs the lock count into its low bits beside other flags, and the mask leaves the
// number of locks still open on the block.
unsigned LockCount(HGLOBAL h) { return GlobalFlags(h) & GMEM_LOCKCOUNT; }

// The point and TIN-line pointers address their blocks, each locked exactly once.
void ExpectPointAndTinPointersValid()
{
    ASSERT_NE(g_RndPointsMem, nullptr);
    ASSERT_NE(g_TriLinesMem, nullptr);
    // Locking a block that is already locked returns the same address and raises its count by one.
    // Each lock here is undone at once, because the counts checked below must show the one
    // standing lock and not the lock taken by this check.
    EXPECT_EQ(g_RndPoints, GlobalLock(g_RndPointsMem));
    GlobalUnlock(g_RndPointsMem);
    EXPECT_EQ(g_TriLines, GlobalLock(g_TriLinesMem));
    GlobalUnlock(g_TriLinesMem);
    EXPECT_EQ(LockCount(g_RndPointsMem), 1u);
    EXPECT_EQ(LockCount(g_TriLinesMem), 1u);
}

// Records count from 1, so element 0 is left alone. Every value follows from the index: point 3
// gets X 1003, Y 2003, Z 1.5 and the name "P3". The block must already have room for count + 1
// records, as nothing here grows it.
void FillPoints(int count)
{
    for (int i = 1; i <= count; ++i) {
        ClearRndPoint(&g_RndPoints[i]);
        g_RndPoints[i].X = 1000.0 + i;
        g_RndPoints[i].Y = 2000.0 + i;
        g_RndPoints[i].Z = i * 0.5;
        std::snprintf(g_RndPoints[i].name, RND_NAME_BYTES, "P%d", i);
    }
    g_RndCount = count;
}

// Works the expected values out again from the index, so no copy of the points is needed and the
// check also holds after the block has moved. It must stay in step with FillPoints. An ASSERT that
// fails here ends this helper, not the test that called it.
void ExpectPointsIntact(int count)
{
    for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(g_RndPoints[i].X, 1000.0 + i) << "point " << i;
        ASSERT_EQ(g_RndPoints[i].Z, i * 0.5) << "point " << i;
        ASSERT_EQ(std::string(g_RndPoints[i].name), "P" + std::to_string(i)) << "point " << i;
    }
}

// ---- Block sizes of every resize operation ------------------------------------

struct ResizeCase {
    const char* name;
    int (*resize)(int32_t);
    // The address of the global handle, not its value: a resize can replace the handle or set it
    // to null, and the test has to see the new one.
    HGLOBAL* mem;
    // The same count gives two sizes, depending on whether the call finds a block. For 100 mesh
    // cells the first block holds 164 records (20992 bytes) and a reallocation 102 (13056 bytes).
    size_t reallocBytes;       // for n = 100
    size_t firstBytes;         // for n = 100
    bool relocksPointAndTin;
};

// Sizes are written as count times record size, with spare records or a spare 8192 bytes where the
// array has them. The mesh outline, for instance, starts at 100 * 72 + 8192 = 15392 bytes and is
// reallocated to 102 * 72 = 7344. A change of a record's size has to be followed here.
const ResizeCase kResizeCases[] = {
    {"route stations", ResizeRsnArray, &g_RsnStationsMem, 100 * 144, 100 * 144, true},
    {"other-route stations", ResizeOtherRsnArray, &g_OtherRsnStationsMem, 100 * 144, 100 * 144, true},
    {"DXF vertices", ResizeDxfVertexArray, &g_DxfVertices, 100 * 112, 100 * 112 + 8192, false},
    {"DXF blocks", ResizeDxfBlockArray, &g_DxfBlockMem, 100 * 112, 100 * 112 + 8192, false},
    {"mesh cells", ResizeMeshCellArray, &g_MeshCellsMem, 102 * 128, 164 * 128, true},
    {"mesh outline", ResizeMeshOutlineArray, &g_MeshOutlineMem, 102 * 72, 100 * 72 + 8192, true},
    {"mesh plan outline", ResizeMeshPlanLineArray, &g_MeshPlanOutlineMem, 102 * 72, 100 * 72 + 8192, true},
    {"mesh sections", ResizeMeshSectionArray, &g_MeshOdnMem, 102 * 128, 164 * 128, true},
    {"section points", ResizeSectionPointArray, &g_ProfilePointsMem, 100 * 64, 100 * 64, true},
};

TEST_F(DataStore, EveryResizeHasItsFirstAndReallocationSizes)
{
    // The points are the witness for every case below: resizing some other array must leave these
    // twenty records and their pointer as they are.
    FillPoints(20);
    for (const ResizeCase& c : kResizeCases) {
        SCOPED_TRACE(c.name);
        // With a block left from the set-up the next call would be a reallocation, and the size of
        // a first allocation would go unchecked.
        c.resize(0);                                   // start without a block
        ASSERT_EQ(c.resize(100), 0);
        ASSERT_NE(*c.mem, nullptr);
        EXPECT_EQ(GlobalSize(*c.mem), c.firstBytes);
        // Covers the whole first block, spare records included, and not just the 100 records asked
        // for.
        const std::string zeros(c.firstBytes, '\0');
        void* bytes = GlobalLock(*c.mem);
        EXPECT_EQ(std::memcmp(bytes, zeros.data(), zeros.size()), 0) << "first block not zero-filled";
        GlobalUnlock(*c.mem);

        // The count is unchanged, yet the call is no empty step: the block goes from its first
        // size to its reallocation size, which for some arrays is smaller.
        ASSERT_EQ(c.resize(100), 0);                   // now a reallocation
        EXPECT_EQ(GlobalSize(*c.mem), c.reallocBytes);
        ExpectPointAndTinPointersValid();
        ExpectPointsIntact(20);

        EXPECT_EQ(c.resize(0), 0);
        EXPECT_EQ(*c.mem, nullptr);
        ExpectPointAndTinPointersValid();
    }
}

TEST_F(DataStore, MeshCellsGetSixtyFourSpareRecordsFreshAndTwoOnReallocation)
{
    // With 250 cells the fresh block has room for 314 records and the reallocated one for 252.
    // This ties the spare room to sizeof(stMeshCell), where the table above uses plain byte
    // counts.
    const int32_t n = 250;
    ASSERT_EQ(ResizeMeshCellArray(n), 0);
    EXPECT_EQ(GlobalSize(g_MeshCellsMem), static_cast<size_t>(n + 64) * sizeof(stMeshCell));
    ASSERT_EQ(ResizeMeshCellArray(n), 0);
    EXPECT_EQ(GlobalSize(g_MeshCellsMem), static_cast<size_t>(n + 2) * sizeof(stMeshCell));
}

// ---- Failed growth ----------------------------------------------------------------

TEST_F(DataStore, FailedGrowthKeepsRecordsCountCapacityAndPointers)
{
    FillPoints(500);
    g_TriLines[1] = stTriLine{1, 2, 3, TRI_NO_SIDE, 0};
    g_TriLineCount = 1;

    struct GrowCase {
        const char* name;
        int (*resize)(int32_t);
        HGLOBAL* mem;
        int32_t capacity;
    };
    // The capacities are read when the table is built, before any resize in the loop. The 10 of
    // the route stations is the size given to them just below, so that doubling it asks for real
    // growth.
    const GrowCase cases[] = {
        {"points", ResizeRndArray, &g_RndPointsMem, g_RndCapacity},
        {"TIN lines", ResizeTriLineArray, &g_TriLinesMem, g_TriLineCapacity},
        {"DXF vertices", ResizeDxfVertexArray, &g_DxfVertices, g_DxfVertexCapacity},
        {"route stations", ResizeRsnArray, &g_RsnStationsMem, 10},
    };
    // Gives the route stations a block before the loop. Without it their case would test a failed
    // first allocation, and there would be no old block to keep.
    ASSERT_EQ(ResizeRsnArray(10), 0);
    for (const GrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HGLOBAL before = *c.mem;
        const size_t bytesBefore = GlobalSize(before);
        // Armed right before the call, so that the single failure falls on this growth and on
        // nothing else.
        FailNextGlobalAllocations(1);
        EXPECT_EQ(c.resize(c.capacity * 2), -1);
        // The same handle with the same size means that the old block outlived the failed
        // reallocation. The capacities below must stay too: one raised in spite of the failure
        // would let later writes run past the block.
        EXPECT_EQ(*c.mem, before);
        EXPECT_EQ(GlobalSize(*c.mem), bytesBefore);
        EXPECT_EQ(g_RndCount, 500);
        EXPECT_EQ(g_RndCapacity, 10000);
        EXPECT_EQ(g_TriLineCount, 1);
        EXPECT_EQ(g_TriLineCapacity, 40000);
        ExpectPointAndTinPointersValid();
        ExpectPointsIntact(500);
        EXPECT_EQ(g_TriLines[1].left, 3);
        EXPECT_EQ(g_TriLines[1].right, TRI_NO_SIDE);
    }
}

TEST_F(DataStore, FailedFirstAllocationLeavesNoBlockAndNoPointer)
{
    // With no earlier block to fall back on, a failure has to leave both the handle and the
    // pointer null, so that a user can tell there is nothing to read.
    FailNextGlobalAllocations(1);
    EXPECT_EQ(ResizeSectionPointArray(40), -1);
    EXPECT_EQ(g_ProfilePointsMem, nullptr);
    EXPECT_EQ(g_ProfilePoints, nullptr);
    ExpectPointAndTinPointersValid();
}

// ---- Pointers across resizes --------------------------------------------------------

TEST_F(DataStore, PointerFetchedAfterAnyResizeAddressesTheSameRecords)
{
    FillPoints(30);
    ASSERT_EQ(ResizeRsnArray(5), 0);
    ASSERT_EQ(ResizeMeshOutlineArray(5), 0);
    ASSERT_EQ(ResizeRndArray(200000), 0);      // grows far enough to move the block
    ExpectPointAndTinPointersValid();
    ExpectPointsIntact(30);
    EXPECT_EQ(LockCount(g_RsnStationsMem), 1u);
    EXPECT_EQ(LockCount(g_MeshOutlineMem), 0u);   // the mesh arrays are locked by their users
}

TEST_F(DataStore, FreeingTinLinesKeepsThePointPointer)
{
    FillPoints(10);
    // The address is kept to show that freeing the TIN lines does not move the points: a pointer
    // taken before the call still works after it.
    stRndPoint* points = g_RndPoints;
    EXPECT_EQ(ResizeTriLineArray(0), 0);
    EXPECT_EQ(g_TriLinesMem, nullptr);
    EXPECT_EQ(g_TriLines, nullptr);
    EXPECT_EQ(g_RndPoints, points);
    EXPECT_EQ(LockCount(g_RndPointsMem), 1u);
    ExpectPointsIntact(10);
}

TEST_F(DataStore, FreeingPointsKeepsTheTinPointer)
{
    g_TriLines[1].start = 7;
    stTriLine* lines = g_TriLines;
    EXPECT_EQ(ResizeRndArray(0), 0);
    EXPECT_EQ(g_RndPoints, nullptr);
    EXPECT_EQ(g_TriLines, lines);
    EXPECT_EQ(g_TriLines[1].start, 7);
}

TEST_F(DataStore, DxfResizeTouchesNoOtherLock)
{
    // This adds a lock that the resize does not own. The block may move while it grows, so
    // userView is not used again, and the later checks go through the handle.
    void* userView = GlobalLock(g_DxfVertices);   // a user holding the DXF block
    ASSERT_NE(userView, nullptr);
    stRndPoint* points = g_RndPoints;
    ASSERT_EQ(ResizeDxfVertexArray(5000), 0);
    EXPECT_EQ(g_RndPoints, points);
    EXPECT_EQ(LockCount(g_RndPointsMem), 1u);
    EXPECT_EQ(LockCount(g_DxfVertices), 1u);      // the user's lock, untouched
    GlobalUnlock(g_DxfVertices);
    EXPECT_EQ(ResizeDxfVertexArray(0), 0);
    EXPECT_EQ(g_DxfVertexCapacity, 0);
}

// ---- Stale bytes ----------------------------------------------------------------------

TEST_F(DataStore, GrownRecordsAndEndRecordsCarryNoStaleBytes)
{
    ASSERT_EQ(ResizeRndArray(12), 0);
    // Twelve records are elements 0 to 11, so eleven records from element 1 fill the block exactly
    // to its end. After the growth to 40, elements 12 to 39 are new and must be zero.
    std::memset(&g_RndPoints[1], 0xAB, 11 * sizeof(stRndPoint));   // an earlier document's bytes
    ASSERT_EQ(ResizeRndArray(40), 0);
    const std::string zeros(sizeof(stRndPoint), '\0');
    for (int i = 12; i < 40; ++i)
        ASSERT_EQ(std::memcmp(&g_RndPoints[i], zeros.data(), zeros.size()), 0) << "record " << i;

    // The end record goes one past the count: for 3 points into element 4, which still holds the
    // 0xAB bytes. Its mark, name and state must all be written, not the mark alone.
    WriteRndEndRecord(g_RndPoints, 3);                   // record 4 held "#FF0000" bytes
    EXPECT_EQ(g_RndPoints[4].clipCode, RND_END_MARK);
    for (char c : g_RndPoints[4].name) EXPECT_EQ(c, '\0');
    EXPECT_EQ(g_RndPoints[4].state, 0);

    WriteTriLineEndRecord(g_TriLines, 2);
    EXPECT_EQ(g_TriLines[3].start, TRI_END_MARK);
    EXPECT_EQ(g_TriLines[3].right, TRI_END_MARK);
}

// ---- Start-up and teardown -----------------------------------------------------------

TEST_F(DataStore, InitDocumentDataAllocatesAtTheCapacitiesAndResetsTheDocumentState)
{
    // Each value is first set to something other than its start value. Otherwise the checks after
    // InitDocumentData would pass even if it reset nothing.
    std::memset(g_BndList, 0x5A, BND_LIST_ENTRIES * sizeof(int32_t));
    g_MeshValid = g_MeshElevValid = g_MeshPlanValid = g_MeshVolumeValid = 1;
    g_MeshVolumeMethod = 2;
    g_MainImage.placeState = BACK_IMAGE_PROJECTIVE;
    g_MainImage.source = 1;
    g_DxfGeoref.inForce = g_DxfGeoref.dxfLoaded = 1;
    std::strcpy(g_MeshFileName, "site.msh");

    InitDocumentData();

    for (int i = 0; i < BND_LIST_ENTRIES; ++i) ASSERT_EQ(g_BndList[i], 0) << "entry " << i;
    EXPECT_EQ(GlobalSize(g_RndPointsMem), 10000u * sizeof(stRndPoint));
    EXPECT_EQ(GlobalSize(g_TriLinesMem), 40000u * sizeof(stTriLine));
    EXPECT_EQ(GlobalSize(g_DxfVertices), 1000u * sizeof(stDxfVertex));
    ExpectPointAndTinPointersValid();
    // The OR of the values is 0 only when each of them is 0, so one line covers the four flags and
    // the volume method.
    EXPECT_EQ(g_MeshValid | g_MeshElevValid | g_MeshPlanValid | g_MeshVolumeValid | g_MeshVolumeMethod, 0);
    EXPECT_EQ(g_MainImage.placeState, BACK_IMAGE_UNPLACED);
    EXPECT_EQ(g_MainImage.source, 0);
    EXPECT_EQ(g_DxfGeoref.inForce | g_DxfGeoref.dxfLoaded, 0);
    EXPECT_STREQ(g_MeshFileName, "no_name.msh");
    EXPECT_STREQ(g_MeshPlanList[1].Name, "no_name.msh");
    EXPECT_STREQ(g_MeshVolFileName, "no_name.mvo");
    const stElevColorParams& p = g_ElevColorParams;
    // Heights outside the bands take the colour of the nearest one: below the range the first
    // band's, above it the last band's.
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_BELOW], p.StripeColors[0]);
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_ABOVE], p.StripeColors[ELEV_STRIPE_BANDS - 1]);
}

TEST_F(DataStore, ArrayThatCannotBeAllocatedAtStartHasNoCapacityAndGrowsOnFirstAppend)
{
    // The blocks go first and the capacity is set by hand, as InitDocumentData takes its sizes
    // from the capacities. The points are allocated first, so one forced failure hits them, and
    // the TIN lines still get their block.
    FreeDocumentArrays();
    g_RndCapacity = 10000;
    FailNextGlobalAllocations(1);                    // the point array's allocation
    InitDocumentData();
    EXPECT_EQ(g_RndPointsMem, nullptr);
    EXPECT_EQ(g_RndCapacity, 0);
    EXPECT_NE(g_TriLinesMem, nullptr);

    ASSERT_EQ(EnsureRndAppendRoom(), 0);
    // Growth starts from capacity 0, so the new capacity is exactly one step. Had the failed start
    // left 10000 behind, the append would have found room in a block that does not exist.
    EXPECT_EQ(g_RndCapacity, RND_APPEND_GROW_STEP);
    ASSERT_NE(g_RndPoints, nullptr);
    EXPECT_EQ(GlobalSize(g_RndPointsMem), static_cast<size_t>(RND_APPEND_GROW_STEP) * sizeof(stRndPoint));
}

TEST_F(DataStore, FreeDocumentArraysFreesEveryArrayButTheOutlineList)
{
    ASSERT_EQ(ResizeRsnArray(3), 0);
    ASSERT_EQ(ResizeOtherRsnArray(3), 0);
    ASSERT_EQ(ResizeMeshCellArray(3), 0);
    ASSERT_EQ(ResizeMeshOutlineArray(3), 0);
    ASSERT_EQ(ResizeMeshPlanLineArray(3), 0);
    ASSERT_EQ(ResizeMeshSectionArray(3), 0);
    ASSERT_EQ(ResizeSectionPointArray(3), 0);
    int32_t* outline = g_BndList;

    FreeDocumentArrays();

    const HGLOBAL handles[] = {g_RndPointsMem, g_TriLinesMem, g_RsnStationsMem, g_OtherRsnStationsMem,
                               g_DxfVertices, g_DxfBlockMem, g_MeshCellsMem, g_MeshOutlineMem,
                               g_MeshPlanOutlineMem, g_MeshOdnMem, g_ProfilePointsMem};
    for (HGLOBAL h : handles) EXPECT_EQ(h, nullptr);
    EXPECT_EQ(g_RndPoints, nullptr);
    EXPECT_EQ(g_TriLines, nullptr);
    EXPECT_EQ(g_RsnStations, nullptr);
    EXPECT_EQ(g_OtherRsnStations, nullptr);
    EXPECT_EQ(g_ProfilePoints, nullptr);
    // Handle and capacity have to fall together: a capacity that outlived its block would promise
    // room that is gone.
    EXPECT_EQ(g_DxfVertexCapacity, 0);
    EXPECT_EQ(g_DxfBlockCapacity, 0);
    EXPECT_EQ(g_BndList, outline);
}

// ---- Growth rules ------------------------------------------------------------------------

TEST_F(DataStore, AppendRoomGrowsOnlyBelowFiftyFreeRecordsAndRefusesOnFailure)
{
    // The limit from both sides: with 9950 of 10000 records used, 50 are free and nothing grows;
    // with 9951 used, 49 are free and the array must grow.
    g_RndCount = g_RndCapacity - 50;
    ASSERT_EQ(EnsureRndAppendRoom(), 0);
    EXPECT_EQ(g_RndCapacity, 10000);

    g_RndCount = g_RndCapacity - 49;
    FailNextGlobalAllocations(1);
    EXPECT_EQ(EnsureRndAppendRoom(), -1);
    EXPECT_EQ(g_RndCapacity, 10000);
    EXPECT_EQ(GlobalSize(g_RndPointsMem), 10000u * sizeof(stRndPoint));
    ExpectPointAndTinPointersValid();

    // The same call again, now without a forced failure, succeeds: a refused growth leaves a state
    // from which it can simply be repeated.
    ASSERT_EQ(EnsureRndAppendRoom(), 0);
    EXPECT_EQ(g_RndCapacity, 20000);
    EXPECT_EQ(GlobalSize(g_RndPointsMem), 20000u * sizeof(stRndPoint));
}

TEST(TriLineLoadCapacity, FollowsTheFileLoadRule)
{
    struct Case {
        const char* name;
        int32_t lines, points, capacity, expected;
    };
    // Two records beyond the lines are needed: 39998 + 2 fits in 40000, 39999 + 2 does not. Then
    // five lines per point are tried, 5 * 9000 = 45000. If that is too few, as for 60000 lines,
    // the result is the lines plus 10000. A result beyond int32, as 5 * 500000000 would give, is
    // refused with -1 and not wrapped.
    const Case cases[] = {
        {"fits with its end record", 39998, 9000, 40000, 40000},
        {"five lines per point", 39999, 9000, 40000, 45000},
        {"five per point too few", 60000, 9000, 40000, 70000},
        {"no capacity yet", 10, 2, 0, 10010},
        {"beyond int32", 2147483000, 10, 40000, -1},
        {"points times five beyond int32", 50000, 500000000, 40000, -1},
        {"negative line count", -5, 10, 40000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalcTriLineLoadCapacity(c.lines, c.points, c.capacity), c.expected);
    }
}

TEST(LimitPointDisplayMode, LowersTheDotSizeForLargePointSets)
{
    struct Case {
        const char* name;
        int32_t count, code, expectedCode;
    };
    // The codes are not in order of size: 0 is 3 x 3, 3 is 3 x 2, 2 is two pixels and 1 is one
    // pixel. The limit therefore cannot be a plain comparison of codes, and a dot that is already
    // small enough must not be made larger.
    const Case cases[] = {
        {"small set keeps 3 x 3", 999999, 0, 0},
        {"over a million from 3 x 3", 1200000, 0, 2},
        {"over a million from 3 x 2", 1200000, 3, 2},
        {"over a million keeps one pixel", 1200000, 1, 1},
        {"over five million from 3 x 3", 6000000, 0, 1},
        {"over five million from two pixels", 6000000, 2, 1},
        {"over five million keeps one pixel", 6000000, 1, 1},
    };
    // This test has no fixture to reset the globals, so it puts them back itself. The loop uses
    // EXPECT and not ASSERT, so a failed case does not skip the restoring lines.
    const int32_t savedCount = g_RndCount;
    const int32_t savedCode = g_RndDotSize;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RndCount = c.count;
        g_RndDotSize = c.code;
        EXPECT_EQ(LimitPointDisplayMode(), c.expectedCode);
        EXPECT_EQ(g_RndDotSize, c.expectedCode);
    }
    g_RndCount = savedCount;
    g_RndDotSize = savedCode;
}

} // namespace
