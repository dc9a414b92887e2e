// The packet writer and reader: one file write per packet for every record size
// in use, the write count of a million records, reading back in order up to the
// end, and records kept for a later flush when a write fails. Real files in a
// scratch folder; the write count comes from the writer's write hook.

#include "app/PacketFile.h"

#include "platform/fs/FileApi.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/KernelObject.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// An open scratch file and the sizes of the writes made while it lives.
class PacketFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.File("packets.bin");
        file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetPacketWriteHook([this](DWORD bytes) { writes.push_back(bytes); });
    }
    void TearDown() override
    {
        SetPacketWriteHook(nullptr);
        SimulateDiskFull(false);
        CloseHandle(file);
    }
    void Rewind()
    {
        const LARGE_INTEGER start{};
        ASSERT_TRUE(SetFilePointerEx(file, start, nullptr, FILE_BEGIN));
    }
    uint64_t FileSize()
    {
        LARGE_INTEGER size{};
        GetFileSizeEx(file, &size);
        return static_cast<uint64_t>(size.QuadPart);
    }

    TestTempDir dir;
    std::string path;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::vector<DWORD> writes;
};

// Record i of size bytes: its number, then bytes that depend on it.
std::vector<unsigned char> Record(uint32_t i, uint32_t size)
{
    std::vector<unsigned char> r(size);
    for (uint32_t b = 0; b < size; ++b) r[b] = static_cast<unsigned char>((i * 7 + b) % 253);
    std::memcpy(r.data(), &i, std::min<uint32_t>(size, 4));
    return r;
}

} // namespace

TEST_F(PacketFileTest, EachRecordSizeWritesOneWholePacketPerCall)
{
    struct Case {
        uint32_t recordSize;
        uint32_t perPacket;
        DWORD packetBytes;
    };
    for (const Case c : {Case{4, 16373, 65492}, Case{20, 3266, 65320}, Case{32, 2037, 65184}, Case{64, 1013, 64832},
                         Case{72, 900, 64800}}) {
        SCOPED_TRACE(c.recordSize);
        writes.clear();
        Rewind();
        CPacketFileOut out(file, c.recordSize);
        for (uint32_t i = 0; i < c.perPacket; ++i) ASSERT_TRUE(out.Put(Record(i, c.recordSize).data()));
        EXPECT_EQ(writes, std::vector<DWORD>{c.packetBytes});
        EXPECT_EQ(out.Buffered(), 0u);
        EXPECT_TRUE(out.Flush());   // nothing left: no write
        EXPECT_EQ(writes.size(), 1u);

        Rewind();
        CPacketFileIn in(file, c.recordSize);
        std::vector<unsigned char> got(c.recordSize);
        for (uint32_t i = 0; i < c.perPacket; ++i) {
            ASSERT_TRUE(in.Get(got.data()));
            ASSERT_EQ(got, Record(i, c.recordSize)) << "record " << i;
        }
    }
}

TEST_F(PacketFileTest, MillionRecordsOf64BytesTake988Writes)
{
    CPacketFileOut out(file, 64);
    for (uint32_t i = 0; i < 1000000; ++i) ASSERT_TRUE(out.Put(Record(i, 64).data()));
    ASSERT_TRUE(out.Flush());
    ASSERT_EQ(writes.size(), 988u);   // 987 full packets and the closing flush
    EXPECT_EQ(writes.front(), 64832u);
    EXPECT_EQ(writes.back(), (1000000u - 987u * 1013u) * 64u);
    EXPECT_EQ(FileSize(), 64000000u);
}

TEST_F(PacketFileTest, ReaderHandsOutRecordsInOrderUntilTheEnd)
{
    CPacketFileOut out(file, 64);
    for (uint32_t i = 0; i < 1014; ++i) ASSERT_TRUE(out.Put(Record(i, 64).data()));
    ASSERT_TRUE(out.Flush());
    EXPECT_EQ(FileSize(), 64896u);

    Rewind();
    CPacketFileIn in(file, 64);
    std::vector<unsigned char> got(64);
    for (uint32_t i = 0; i < 1014; ++i) {
        ASSERT_TRUE(in.Get(got.data()));
        ASSERT_EQ(got, Record(i, 64)) << "record " << i;
    }
    EXPECT_FALSE(in.Get(got.data()));
}

TEST_F(PacketFileTest, FailedWriteKeepsTheRecordsForALaterFlush)
{
    struct Case {
        const char* name;
        std::function<void()> fill;
    };
    const Case cases[] = {
        {"disk full", [] { SimulateDiskFull(true); }},
        {"disk full midway through the packet", [] { SimulateDiskFullAfterBytes(1000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rewind();
        ASSERT_TRUE(SetEndOfFile(file));
        CPacketFileOut out(file, 64);
        for (uint32_t i = 0; i < 1012; ++i) ASSERT_TRUE(out.Put(Record(i, 64).data()));
        c.fill();
        EXPECT_FALSE(out.Put(Record(1012, 64).data()));   // the packet is full: its write fails
        EXPECT_EQ(out.Buffered(), 1013u);
        EXPECT_FALSE(out.Put(Record(9999, 64).data()));   // no room taken while it still fails
        EXPECT_EQ(out.Buffered(), 1013u);

        SimulateDiskFull(false);
        ASSERT_TRUE(out.Flush());
        ASSERT_TRUE(out.Put(Record(1013, 64).data()));
        ASSERT_TRUE(out.Flush());
        EXPECT_EQ(FileSize(), 1014u * 64u);   // nothing written twice
        Rewind();
        CPacketFileIn in(file, 64);
        std::vector<unsigned char> got(64);
        for (uint32_t i = 0; i < 1014; ++i) {
            ASSERT_TRUE(in.Get(got.data()));
            ASSERT_EQ(got, Record(i, 64)) << "record " << i;
        }
    }
}
