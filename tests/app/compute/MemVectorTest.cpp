// The record vector over reserved virtual memory: shapes kept and changed, bytes
// copied and zeroed, and refused requests leaving the vector exactly as it was.
// Runs over the layer's virtual memory with its forced commit failures.

#include "app/MemVector.h"

#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/kernel/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr uint64_t RECORD = 144;

// 10 records of 144 bytes, byte i holding i mod 251.
void FillTen(CMemVector& v)
{
    // A fatal assertion returns only from this helper, so the calling test goes on even when the
    // resize fails.
    ASSERT_EQ(v.Resize(RECORD, 10), 1);
    auto* bytes = v.Records<unsigned char>();
    // The modulus 251 fits in a byte and does not divide the 144-byte record, so records differ:
    // byte 0 holds 0 while byte 144, the start of the second record, holds 144.
    for (uint64_t i = 0; i < v.ByteSize(); ++i) bytes[i] = static_cast<unsigned char>(i % 251);
}

bool HoldsPattern(const CMemVector& v, uint64_t bytes)
{
    const auto* b = v.Records<unsigned char>();
    for (uint64_t i = 0; i < bytes; ++i)
        if (b[i] != static_cast<unsigned char>(i % 251)) return false;
    return true;
}

// Checks the half-open range from `from` up to, but not including, `to`.
bool IsZero(const CMemVector& v, uint64_t from, uint64_t to)
{
    const auto* b = v.Records<unsigned char>();
    for (uint64_t i = from; i < to; ++i)
        if (b[i] != 0) return false;
    return true;
}

uint64_t TotalPhysicalMemory()
{
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless the structure's size is set before the call.
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

} // namespace

TEST(MemVector, GrowingAndShrinkingKeepTheLeadingBytes)
{
    CMemVector v(RECORD);
    FillTen(v);
    ASSERT_EQ(v.Resize(RECORD, 20), 1);
    EXPECT_EQ(v.Count(), 20u);
    EXPECT_EQ(v.ByteSize(), 2880u);
    EXPECT_TRUE(HoldsPattern(v, 1440));
    // The ten added records, bytes 1440 to 2879, must read as zero.
    EXPECT_TRUE(IsZero(v, 1440, 2880));

    ASSERT_EQ(v.Resize(RECORD, 10), 1);
    EXPECT_EQ(v.ByteSize(), 1440u);
    EXPECT_TRUE(HoldsPattern(v, 1440));

    // Another element size over the same bytes.
    ASSERT_EQ(v.Resize(72, 20), 1);
    EXPECT_EQ(v.ElementSize(), 72u);
    // 72 * 20 is again 1440 bytes, so the whole pattern must survive the change of shape.
    EXPECT_TRUE(HoldsPattern(v, 1440));
}

TEST(MemVector, SameShapeStaysAndCountZeroReleases)
{
    CMemVector v(RECORD);
    ASSERT_EQ(v.Resize(32, 0), 1);   // on an empty vector
    EXPECT_EQ(v.Block(), nullptr);
    EXPECT_EQ(v.ElementSize(), 32u);

    FillTen(v);
    void* block = v.Block();
    EXPECT_EQ(v.Resize(RECORD, 10), 1);
    EXPECT_EQ(v.Block(), block);
    EXPECT_TRUE(HoldsPattern(v, 1440));

    // A count of zero drops the block but still takes the new element size.
    EXPECT_EQ(v.Resize(8, 0), 1);
    EXPECT_EQ(v.Block(), nullptr);
    EXPECT_EQ(v.ByteSize(), 0u);
    EXPECT_EQ(v.Count(), 0u);
    EXPECT_EQ(v.ElementSize(), 8u);
}

TEST(MemVector, RefusedRequestsLeaveBlockShapeAndContents)
{
    const uint64_t total = TotalPhysicalMemory();
    ASSERT_GT(total, 0u);
    struct Case {
        const char* name;
        uint64_t elementSize;
        uint64_t count;
        std::function<void()> arm;
    };
    // The first case asks for about twice the physical memory. In the last, 2^40 * 2^40 is 2^80,
    // which wraps to 0 in 64 bits, so an unchecked product would look like an empty request.
    const Case cases[] = {
        {"more than the physical memory", 4096, 2 * total / 4096, [] {}},
        {"three failed commits", RECORD, 20, [] { FailNextVirtualCommits(3); }},
        {"element size 0", 0, 20, [] {}},
        {"byte count beyond 64 bits", 1ull << 40, 1ull << 40, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemVector v(RECORD);
        FillTen(v);
        void* block = v.Block();
        // Armed only after FillTen, so that the forced failures hit the resize under test and not
        // the setup.
        c.arm();
        EXPECT_EQ(v.Resize(c.elementSize, c.count), 0);
        // Clears any failures still pending, which would otherwise reach the next case's FillTen.
        FailNextVirtualCommits(0);
        EXPECT_EQ(v.Block(), block);
        EXPECT_EQ(v.ElementSize(), RECORD);
        EXPECT_EQ(v.Count(), 10u);
        EXPECT_EQ(v.ByteSize(), 1440u);
        EXPECT_TRUE(HoldsPattern(v, 1440));
    }
}

TEST(MemVector, AllocationTriesThreeTimesAndStartsZeroed)
{
    EXPECT_EQ(MemVectorAlloc(0), nullptr);

    // Two failures leave the third attempt to succeed.
    FailNextVirtualCommits(2);
    CMemVector v(RECORD, 100);
    FailNextVirtualCommits(0);
    ASSERT_NE(v.Block(), nullptr);
    EXPECT_EQ(v.Count(), 100u);
    EXPECT_TRUE(IsZero(v, 0, v.ByteSize()));

    // Three failures use up every attempt, and the constructor then leaves an empty vector with
    // count 0, not the 100 requested.
    FailNextVirtualCommits(3);
    CMemVector refused(RECORD, 100);
    FailNextVirtualCommits(0);
    EXPECT_EQ(refused.Block(), nullptr);
    EXPECT_EQ(refused.Count(), 0u);
}
