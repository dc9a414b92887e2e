// Reserved virtual memory: a 16 GiB reservation with pages committed, written,
// decommitted (reading zero again) and released; commits held to what the
// machine has; forced commit failures; refused arguments. No window.

#include "Bytes.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/kernel/VirtualMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <vector>

namespace {

// The SIZE_T operand keeps products such as 16 * GIB in SIZE_T; as plain int arithmetic they would
// overflow.
constexpr SIZE_T GIB = SIZE_T{1} << 30;
// The page size is asked of the system at run time, so this cannot be constexpr. It is widened to
// SIZE_T so that offsets built from it are not computed in 32 bits.
const SIZE_T PAGE = [] {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    return SIZE_T{si.dwPageSize};
}();

class VirtualMemory : public ::testing::Test {
protected:
    // The forced-failure count is not part of the fixture, so a test that ends early on a fatal
    // assertion could leave some behind. Setting it to 0 keeps them from failing the next test's
    // commits.
    void TearDown() override { FailNextVirtualCommits(0); }
};

} // namespace

TEST_F(VirtualMemory, HugeReservationCommitsWritesDecommitsAndReleases)
{
    const SIZE_T reserved = 16 * GIB;
    auto* base = static_cast<char*>(VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    // The base must be a multiple of 64 KiB, which is coarser than a 4 KiB page.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % (64 * 1024), 0u);

    // The start, a place past 4 GiB that is not on a page boundary, and the last three pages,
    // where the three-page commit below ends exactly at the reservation's end.
    const SIZE_T offsets[] = {0, 8 * GIB + 123, reserved - 3 * PAGE};
    for (SIZE_T off : offsets) {
        SCOPED_TRACE(off);
        char* at = base + off;
        char* page = static_cast<char*>(VirtualAlloc(at, 2 * PAGE, MEM_COMMIT, PAGE_READWRITE));
        // The result is the start of the page holding the address: with 4096-byte pages, 8 GiB +
        // 123 comes back as 8 GiB.
        ASSERT_EQ(page, base + off / PAGE * PAGE);
        EXPECT_TRUE(AllZero(page, 2 * PAGE));
        // From an offset of 123 this runs over into the second page, so both committed pages are
        // written.
        std::memset(at, 0x5A, PAGE);
        EXPECT_EQ(VirtualAlloc(at, PAGE, MEM_COMMIT, PAGE_READWRITE), page);   // again: contents stay
        EXPECT_EQ(at[PAGE - 1], 0x5A);

        // One byte short of three pages still takes in the third. At offset 0 that third page was
        // never committed, and decommitting it must succeed all the same.
        ASSERT_TRUE(VirtualFree(page, 3 * PAGE - 1, MEM_DECOMMIT));
        // Decommitted pages must be committed again before they may be read; the zeros then show
        // that the 0x5A bytes are gone.
        ASSERT_EQ(VirtualAlloc(page, 3 * PAGE, MEM_COMMIT, PAGE_READWRITE), page);
        EXPECT_TRUE(AllZero(page, 3 * PAGE));
    }
    EXPECT_FALSE(VirtualFree(base + PAGE, 0, MEM_RELEASE));   // only the base releases
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    // Even at the base, a release must pass size 0; part of a region cannot be released.
    EXPECT_FALSE(VirtualFree(base, PAGE, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(base, 0, MEM_DECOMMIT));          // the whole region
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));
    EXPECT_EQ(VirtualAlloc(base, PAGE, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST_F(VirtualMemory, ReserveAndCommitAtOnceGivesZeroedWritablePages)
{
    // MEM_COMMIT alone with a null address reserves as well. The size rounds up from 10 pages and
    // a byte to 11 pages, and the last byte of the eleventh is written below.
    auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, 10 * PAGE + 1, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 11 * PAGE));
    p[11 * PAGE - 1] = 1;
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST_F(VirtualMemory, CommitsBeyondTheMachineOrForcedToFailLeaveTheReservation)
{
    MEMORYSTATUSEX ms {};
    ms.dwLength = sizeof(ms);
    ASSERT_TRUE(GlobalMemoryStatusEx(&ms));
    // One GiB more than the total the system reports for commits: reserving that much only takes
    // address space and succeeds, while committing it must fail.
    const SIZE_T tooMuch = ms.ullTotalPageFile + GIB;
    auto* base = static_cast<char*>(VirtualAlloc(nullptr, tooMuch, MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(VirtualAlloc(base, tooMuch, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_COMMITMENT_LIMIT);

    // The two failures are used up by the commit inside the reservation and by the
    // reserve-and-commit after it. The third commit succeeds at the same base, so the reservation
    // outlived the failures.
    FailNextVirtualCommits(2);
    EXPECT_EQ(VirtualAlloc(base, PAGE, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(VirtualAlloc(nullptr, PAGE, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE), nullptr);
    char* page = static_cast<char*>(VirtualAlloc(base, PAGE, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_EQ(page, base);
    page[0] = 1;
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST_F(VirtualMemory, RefusesBadArguments)
{
    void* base = VirtualAlloc(nullptr, 4 * PAGE, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(base, nullptr);
    char* inside = static_cast<char*>(base);
    // One refused VirtualAlloc call with the error it must set.
    struct Case {
        const char* name;
        void* addr;
        SIZE_T size;
        DWORD type;
        DWORD protect;
        DWORD error;
    };
    // The reservation has four pages, so two pages starting at page 3 would end at page 5, one too
    // far.
    const Case cases[] = {
        {"zero size", nullptr, 0, MEM_RESERVE, PAGE_READWRITE, ERROR_INVALID_PARAMETER},
        {"executable pages", nullptr, PAGE, MEM_COMMIT, 0x40, ERROR_INVALID_PARAMETER},
        {"decommit as a type", nullptr, PAGE, MEM_DECOMMIT, PAGE_READWRITE, ERROR_INVALID_PARAMETER},
        {"commit past the end", inside + 3 * PAGE, 2 * PAGE, MEM_COMMIT, PAGE_READWRITE, ERROR_INVALID_ADDRESS},
        {"reserve over a reservation", inside, PAGE, MEM_RESERVE, PAGE_READWRITE, ERROR_INVALID_ADDRESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VirtualAlloc(c.addr, c.size, c.type, c.protect), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(VirtualFree(base, 0, MEM_DECOMMIT | MEM_RELEASE));
    // Size 0 means the whole region and is accepted only with its base address.
    EXPECT_FALSE(VirtualFree(inside + PAGE, 0, MEM_DECOMMIT));
    EXPECT_FALSE(VirtualFree(inside, 5 * PAGE, MEM_DECOMMIT));
    // This succeeds only if none of the refused calls above released the region.
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(SystemInfo, MemoryFiguresAreConsistent)
{
    MEMORYSTATUSEX ms {};
    EXPECT_FALSE(GlobalMemoryStatusEx(&ms));   // dwLength not set
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ms.dwLength = sizeof(ms);
    ASSERT_TRUE(GlobalMemoryStatusEx(&ms));
    EXPECT_GT(ms.ullTotalPhys, 0u);
    EXPECT_LE(ms.ullAvailPhys, ms.ullTotalPhys);
    EXPECT_LE(ms.dwMemoryLoad, 100u);
    EXPECT_GE(ms.ullTotalPageFile, ms.ullTotalPhys);
    EXPECT_LE(ms.ullAvailPageFile, ms.ullTotalPageFile);
    // Strictly less, because the running process already occupies some address space.
    EXPECT_LT(ms.ullAvailVirtual, ms.ullTotalVirtual);

    // Reserving address space shows in the available virtual figure.
    void* big = VirtualAlloc(nullptr, 64 * GIB, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(big, nullptr);
    MEMORYSTATUSEX after {};
    after.dwLength = sizeof(after);
    GlobalMemoryStatusEx(&after);
    // Only 63 of the 64 GiB must show, which leaves 1 GiB for other mappings that change between
    // the two readings. Adding on the left avoids an unsigned subtraction that could wrap.
    EXPECT_LE(after.ullAvailVirtual + 63 * GIB, ms.ullAvailVirtual);
    VirtualFree(big, 0, MEM_RELEASE);
}

// A large commit takes huge pages unless it asks for small ones, which leave
// unwritten pages without memory.
TEST_F(VirtualMemory, LargeCommitsTakeHugePagesUnlessAskedForSmallOnes)
{
    const SIZE_T bytes = 16 * (SIZE_T{1} << 20);
    for (bool small : {false, true}) {
        SCOPED_TRACE(small);
        auto* p = static_cast<char*>(
            VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT | (small ? MEM_SMALL_PAGES : 0), PAGE_READWRITE));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(AllZero(p, bytes));
        p[bytes - 1] = 7;
        // In the kernel's mapping flags, "hg" is advice for huge pages and "nh" advice against
        // them. Both are checked because a mapping without advice has neither.
        EXPECT_EQ(PagesAdvised(p, bytes, "hg"), !small);
        EXPECT_EQ(PagesAdvised(p, bytes, "nh"), small);
        EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    }
}

TEST(DiscardPages, WholePagesInsideReadZeroAndTheEndsKeepTheirBytes)
{
    // A heap block of six pages; the range starts 100 bytes into page 1 and
    // ends 100 bytes into page 4: pages 2 and 3 are given back.
    std::vector<uint8_t> block(7 * PAGE, 0xAB);
    // Rounds up to the first page boundary in the block. This skips at most PAGE - 1 bytes, so
    // seven pages of storage always hold six whole ones.
    uint8_t* page0 = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block.data()) + PAGE - 1) / PAGE * PAGE);
    DiscardPages(page0 + PAGE + 100, 3 * PAGE);
    for (SIZE_T i = 0; i < 6 * PAGE; ++i) {
        const bool inside = i >= 2 * PAGE && i < 4 * PAGE;
        ASSERT_EQ(page0[i], inside ? 0 : 0xAB) << "byte " << i;
    }
    page0[2 * PAGE] = 7;   // writable again
    EXPECT_EQ(page0[2 * PAGE], 7);
    // Bytes 10 to PAGE + 9 touch two pages but cover neither; the checks below read the first and
    // last byte of that range.
    DiscardPages(page0 + 10, PAGE);   // no whole page: nothing changes
    EXPECT_EQ(page0[10], 0xAB);
    EXPECT_EQ(page0[PAGE + 9], 0xAB);
    DiscardPages(nullptr, PAGE);
}

// The whole range reads zero, its partly covered pages included, and nothing
// beyond it changes; pages of a fresh block that were never written take no
// memory after it (they are not read to see whether they need zeroing).
TEST(ZeroReleasingPages, ZeroesTheRangeAndLeavesUnwrittenPagesWithoutMemory)
{
    struct Case {
        const char* name;
        // Both count bytes, with from measured from the first page boundary in the block.
        SIZE_T from, bytes;
    };
    const Case cases[] = {
        {"partial pages at both ends", PAGE + 100, 3 * PAGE},
        {"inside one page", 10, 50},
        {"whole pages", PAGE, 2 * PAGE},
        {"from a page's start to within one", 2 * PAGE, PAGE + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new block for each case, so that zeros left by an earlier one cannot pass for this
        // one's.
        std::vector<uint8_t> block(7 * PAGE, 0xAB);
        uint8_t* page0 =
            reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block.data()) + PAGE - 1) / PAGE * PAGE);
        ZeroReleasingPages(page0 + c.from, c.bytes);
        for (SIZE_T i = 0; i < 6 * PAGE; ++i) {
            const bool inside = i >= c.from && i < c.from + c.bytes;
            ASSERT_EQ(page0[i], inside ? 0 : 0xAB) << "byte " << i;
        }
    }

    const SIZE_T bytes = 64 * (SIZE_T{1} << 20);
    auto* p = static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    // Two pages are brought into memory: the first, which the range covers only in part, and one
    // in the middle, which it covers whole and which must be given back.
    p[5] = 1;
    p[bytes / 2] = 2;
    ZeroReleasingPages(p + 1, bytes - 1);
    std::vector<unsigned char> resident(bytes / PAGE);
    // mincore fills one byte per page, whose low bit tells whether the page is in memory. It is
    // asked before the reads below, since reading a released page can bring it back.
    ASSERT_EQ(mincore(p, bytes, resident.data()), 0);
    EXPECT_EQ(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }), 1)
        << "only the first page, whose first byte stays, is kept";
    EXPECT_EQ(p[5], 0);
    EXPECT_EQ(p[bytes / 2], 0);
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    ZeroReleasingPages(nullptr, PAGE);
}
