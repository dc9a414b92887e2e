// Moveable global memory: a failed resize keeps the old block and its bytes,
// zeroing of grown bytes, the moving rules of locked and fixed blocks,
// discarding, and refusal of stale or made-up handles. No window.

#include "Bytes.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/TestSwitches.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t BLOCK_BYTES = 64;

void Fill(HGLOBAL h, size_t bytes)
{
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
    GlobalUnlock(h);
}

// True when the first bytes still hold Fill's pattern.
bool HoldsPattern(HGLOBAL h, size_t bytes)
{
    auto* p = static_cast<const unsigned char*>(GlobalLock(h));
    if (!p) return false;
    bool same = true;
    for (size_t i = 0; i < bytes; ++i) same = same && p[i] == static_cast<unsigned char>(i * 7 + 1);
    GlobalUnlock(h);
    return same;
}

class GlobalMemory : public ::testing::Test {
protected:
    void TearDown() override { FailNextGlobalAllocations(0); }
};

} // namespace

// ---- Failure keeps the old block -------------------------------------------

TEST_F(GlobalMemory, FailedReAllocLeavesBlockAndBytesIntact)
{
    struct Case {
        const char* name;
        UINT allocFlags;
        bool locked;
        bool forced;    // by the test switch, else by the size
        SIZE_T bytes;
    };
    const Case cases[] = {
        {"moveable, forced", GHND, false, true, 1024},
        {"moveable locked, forced", GHND, true, true, 1024},
        {"fixed, forced", GPTR, false, true, 1024},
        {"moveable, larger than the machine", GHND, false, false, SIZE_MAX / 2},
        {"moveable, size overflow", GMEM_MOVEABLE, false, false, SIZE_MAX},
        {"fixed, larger than the machine", GMEM_FIXED, false, false, SIZE_MAX / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HGLOBAL h = GlobalAlloc(c.allocFlags, BLOCK_BYTES);
        ASSERT_NE(h, nullptr);
        Fill(h, BLOCK_BYTES);
        void* lockedAt = c.locked ? GlobalLock(h) : nullptr;
        if (c.forced) FailNextGlobalAllocations(1);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GlobalReAlloc(h, c.bytes, GMEM_MOVEABLE | GMEM_ZEROINIT), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_EQ(GlobalSize(h), BLOCK_BYTES);
        EXPECT_TRUE(HoldsPattern(h, BLOCK_BYTES));
        if (c.locked) {
            EXPECT_EQ(GlobalLock(h), lockedAt);   // did not move
            GlobalUnlock(h);
            GlobalUnlock(h);
        }
        HGLOBAL grown = GlobalReAlloc(h, 2 * BLOCK_BYTES, GMEM_MOVEABLE);   // the switch is spent
        ASSERT_NE(grown, nullptr);
        EXPECT_TRUE(HoldsPattern(grown, BLOCK_BYTES));
        EXPECT_EQ(GlobalFree(grown), nullptr);
    }
}

TEST_F(GlobalMemory, ForcedFailuresCountDownOverAllocAndReAlloc)
{
    FailNextGlobalAllocations(2);
    EXPECT_EQ(GlobalAlloc(GHND, 16), nullptr);
    HGLOBAL h = nullptr;
    EXPECT_EQ(GlobalReAlloc(h, 16, 0), nullptr);   // refused handle still takes no failure
    EXPECT_EQ(GlobalAlloc(GHND, 16), nullptr);
    h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_MAX / 2), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    GlobalFree(h);
}

// ---- Growth and moving ------------------------------------------------------

TEST_F(GlobalMemory, ZeroInitClearsEveryGrownByteAndKeepsTheHandle)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, BLOCK_BYTES);
    Fill(h, BLOCK_BYTES);
    // Shrink, then grow within the old room: the bytes that were cut off must
    // not come back.
    ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE), h);
    ASSERT_EQ(GlobalReAlloc(h, 40, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_TRUE(AllZero(p + 8, 32));
    GlobalUnlock(h);
    EXPECT_TRUE(HoldsPattern(h, 8));

    const size_t big = 4 << 20;   // surely moves
    ASSERT_EQ(GlobalReAlloc(h, big, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), big);
    EXPECT_TRUE(HoldsPattern(h, 8));
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_TRUE(AllZero(p + 8, big - 8));
    GlobalUnlock(h);
    GlobalFree(h);
}

// A block that grows large (the document's point and line arrays) gets the
// large-page advice a block allocated at that size gets, and keeps its bytes:
// from a small block, from a mid-sized one below the advice's threshold with the
// new bytes zeroed, and a fixed block that moves.
TEST_F(GlobalMemory, GrownLargeBlockGetsTheAdviceOfANewOne)
{
    constexpr size_t MB = size_t{1} << 20;
    struct Case {
        UINT allocFlags;
        size_t from, to;
        UINT growFlags;
    };
    const Case cases[] = {
        {GMEM_MOVEABLE, BLOCK_BYTES, 24 * MB, GMEM_MOVEABLE},
        {GMEM_MOVEABLE, 6 * MB, 10 * MB, GMEM_MOVEABLE | GMEM_ZEROINIT},
        {GMEM_FIXED, BLOCK_BYTES, 24 * MB, GMEM_MOVEABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE, c.to);
        ASSERT_NE(fresh, nullptr);
        const bool advised = PagesAdvised(GlobalLock(fresh), c.to, "hg");
        GlobalUnlock(fresh);
        GlobalFree(fresh);
        if (!advised) GTEST_SKIP() << "the system takes no large-page advice";

        HGLOBAL h = GlobalAlloc(c.allocFlags, c.from);
        ASSERT_NE(h, nullptr);
        Fill(h, c.from);
        HGLOBAL grown = GlobalReAlloc(h, c.to, c.growFlags);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(GlobalSize(grown), c.to);
        EXPECT_TRUE(HoldsPattern(grown, c.from));
        auto* p = static_cast<unsigned char*>(GlobalLock(grown));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_TRUE(PagesAdvised(p, c.to, "hg"));
        if (c.growFlags & GMEM_ZEROINIT) EXPECT_TRUE(AllZero(p + c.from, c.to - c.from));
        GlobalUnlock(grown);
        GlobalFree(grown);
    }
}

TEST_F(GlobalMemory, LockedMoveableBlockMovesOnlyWhenAllowed)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, BLOCK_BYTES);
    void* at = GlobalLock(h);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);   // would have to move
    EXPECT_EQ(GlobalReAlloc(h, 16, 0), h);              // shrinking stays in place
    EXPECT_EQ(GlobalLock(h), at);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);

    SetLastError(ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), h);         // unlocked: may move
    GlobalFree(h);
}

TEST_F(GlobalMemory, FixedBlockIsItsAddressAndMovesToANewHandle)
{
    HGLOBAL h = GlobalAlloc(GPTR, BLOCK_BYTES);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), static_cast<void*>(h));
    EXPECT_TRUE(AllZero(h, BLOCK_BYTES));
    EXPECT_EQ(GlobalFlags(h), 0u);   // never counted
    Fill(h, BLOCK_BYTES);

    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);   // fixed, GMEM_MOVEABLE not given
    HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(HoldsPattern(moved, BLOCK_BYTES));
    EXPECT_EQ(GlobalHandle(GlobalLock(moved)), moved);
    if (moved != h) {
        EXPECT_EQ(GlobalSize(h), 0u);   // the old address is no handle any more
    }

    // GMEM_MODIFY turns it moveable: a new handle, the same bytes, counted locks.
    HGLOBAL moveable = GlobalReAlloc(moved, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    ASSERT_NE(moveable, nullptr);
    EXPECT_NE(moveable, moved);
    EXPECT_TRUE(HoldsPattern(moveable, BLOCK_BYTES));
    GlobalLock(moveable);
    EXPECT_EQ(GlobalFlags(moveable) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(GlobalFree(moveable), nullptr);   // a locked block is freed too
}

// ---- Discarded blocks -------------------------------------------------------

TEST_F(GlobalMemory, ZeroBytesDiscardAnUnlockedMoveableBlock)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);   // born discarded
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DISCARDED);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);

    ASSERT_EQ(GlobalReAlloc(h, 32, GHND), h);
    auto* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 32));
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), nullptr);   // locked: not discarded
    EXPECT_EQ(GlobalSize(h), 32u);
    GlobalUnlock(h);

    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// ---- Refused handles --------------------------------------------------------

TEST_F(GlobalMemory, StaleAndMadeUpHandlesAreRefused)
{
    HGLOBAL freedMoveable = GlobalAlloc(GHND, 16);
    GlobalFree(freedMoveable);
    HGLOBAL fixed = GlobalAlloc(GPTR, 16);
    struct Case {
        const char* name;
        HGLOBAL h;
    };
    const Case cases[] = {
        {"freed moveable", freedMoveable},
        {"made-up value", reinterpret_cast<HGLOBAL>(uintptr_t{0x12345678})},
        {"inside a fixed block", reinterpret_cast<HGLOBAL>(reinterpret_cast<char*>(fixed) + 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GlobalLock(c.h), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GlobalReAlloc(c.h, 32, GMEM_MOVEABLE), nullptr);
        EXPECT_FALSE(GlobalUnlock(c.h));
        EXPECT_EQ(GlobalSize(c.h), 0u);
        EXPECT_EQ(GlobalFlags(c.h), GMEM_INVALID_HANDLE);
        EXPECT_EQ(GlobalFree(c.h), c.h);
    }
    // A new block never takes the freed moveable handle's value.
    std::vector<HGLOBAL> fresh;
    for (int i = 0; i < 100; ++i) fresh.push_back(GlobalAlloc(GHND, 16));
    for (HGLOBAL h : fresh) {
        EXPECT_NE(h, freedMoveable);
        GlobalFree(h);
    }
    GlobalFree(fixed);
}
