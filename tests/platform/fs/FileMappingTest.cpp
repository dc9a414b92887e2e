// File mappings: named shared memory seen through a second mapping and view, the
// name living as long as a handle or view holds it, a crash's leftover treated
// as absent, and a file mapping that grows its file and writes through.

#include "FsTestHelpers.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileMapping.h"
#include "platform/kernel/KernelObject.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A name no other run uses at the same time.
std::string UniqueName(const char* what)
{
    // The process id separates runs, and the text passed in separates the tests of one run. A
    // shared name would turn an expected ERROR_SUCCESS into ERROR_ALREADY_EXISTS.
    return std::string("Local\\TerravaTest ") + what + "-" + std::to_string(getpid());
}

// INVALID_HANDLE_VALUE in place of a file asks for plain shared memory. Failure is a null handle
// here, unlike with CreateFile.
HANDLE CreateShared(const std::string& name, DWORD size)
{
    return CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
}

// A named object as a crashed process leaves it: sized, filled, held by no one.
void MakeLeftover(const std::string& name)
{
    // The name goes through SharedMemoryObjectName so that the leftover sits where the mapping
    // calls will look for it.
    const int fd = shm_open(SharedMemoryObjectName(name.c_str()).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    ASSERT_EQ(pwrite(fd, "stale", 5, 0), 5);
    // Closing the descriptor does not remove a POSIX shared memory object; without shm_unlink its
    // name and content remain, just as after a crash.
    close(fd);
}

} // namespace

TEST(FileMapping, NamedMemoryIsSharedAndLivesWhileHeld)
{
    const std::string name = UniqueName("shared");
    HANDLE first = CreateShared(name, 4096);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A length of 0 maps everything from the offset to the end.
    char* writer = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(writer, nullptr);
    std::strcpy(writer, "hello");

    HANDLE second = CreateShared(name, 8192);   // the existing object, at its own size
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    const char* reader = static_cast<const char*>(MapViewOfFile(second, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(reader, nullptr);
    EXPECT_STREQ(reader, "hello");
    // Offset 4096 is just past the end of the object. Had the second call enlarged it to 8192
    // bytes, this view would succeed.
    EXPECT_EQ(MapViewOfFile(second, FILE_MAP_READ, 0, 4096, 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    HANDLE opened = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);
    // The view starts at byte 1, not at a page boundary. Its address must still point at that
    // byte, and UnmapViewOfFile must accept the same address later.
    const char* tail = static_cast<const char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 1, 4));
    ASSERT_NE(tail, nullptr);
    // Written after the views were mapped, so "orld" in tail and "world" in reader prove shared
    // memory and not copies.
    std::strcpy(writer, "world");
    EXPECT_EQ(std::string(tail, 4), "orld");
    EXPECT_STREQ(reader, "world");

    // Handles closed, views kept: the name still stands.
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(opened));
    // Closed again at once, so that from here on the three views alone hold the name.
    HANDLE again = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(again, nullptr);
    CloseHandle(again);

    EXPECT_TRUE(UnmapViewOfFile(writer));
    EXPECT_TRUE(UnmapViewOfFile(reader));
    EXPECT_TRUE(UnmapViewOfFile(tail));
    // The address was released on the line above, so a second release must be refused.
    EXPECT_FALSE(UnmapViewOfFile(tail));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    // With the last view gone nothing holds the name, and opening it fails as if it had never
    // existed.
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileMapping, LeftoverOfACrashCountsAsAbsent)
{
    const std::string created = UniqueName("leftover created");
    MakeLeftover(created);
    // The leftover has the same name and size, yet the result must be a new object: ERROR_SUCCESS
    // instead of ERROR_ALREADY_EXISTS, and a zero first byte instead of the "s" of "stale".
    HANDLE h = CreateShared(created, 4096);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    const char* view = static_cast<const char*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], '\0');
    UnmapViewOfFile(view);
    CloseHandle(h);

    const std::string opened = UniqueName("leftover opened");
    MakeLeftover(opened);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, opened.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Without O_CREAT the call only succeeds if the object still exists, so a negative result
    // shows that the failed OpenFileMapping above cleared it away.
    EXPECT_LT(shm_open(SharedMemoryObjectName(opened.c_str()).c_str(), O_RDONLY, 0), 0);   // removed
}

TEST(FileMapping, AnonymousMemoryIsSharedByTheViewsOfOneHandle)
{
    HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, nullptr);
    ASSERT_NE(h, nullptr);
    char* a = static_cast<char*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
    // A length of 100 reaches exactly to the end of the object, and index 99 below is its last
    // byte.
    char* b = static_cast<char*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 100));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a[99] = 'z';
    EXPECT_EQ(b[99], 'z');
    UnmapViewOfFile(a);
    UnmapViewOfFile(b);
    CloseHandle(h);
    // Memory without a file has no size to fall back on, so 0 is an invalid parameter.
    EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileMapping, FileMappingGrowsTheFileAndWritesThrough)
{
    TestTempDir dir;
    const std::string path = dir.File("grid.bin");
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD n;
    ASSERT_TRUE(WriteFile(file, "abc", 3, &n, nullptr));
    // The file grows from 3 to 10000 bytes when the mapping is created, before any view exists.
    HANDLE map = CreateFileMapping(file, nullptr, PAGE_READWRITE, 0, 10000, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(GetFileSize(file, nullptr), 10000u);
    CloseHandle(file);   // the mapping keeps its own hold on the file

    char* view = static_cast<char*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, 3), "abc");
    view[9000] = 'Z';
    // Starts at 8999, so index 1 is byte 9000, the one written through the other view.
    const char* offsetView = static_cast<const char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 8999, 2));
    ASSERT_NE(offsetView, nullptr);
    EXPECT_EQ(offsetView[1], 'Z');
    // Flushing takes an address inside the view, not just its start.
    EXPECT_TRUE(FlushViewOfFile(view + 9000, 1));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(UnmapViewOfFile(offsetView));
    CloseHandle(map);
    // Read back through the file after both views and the mapping are closed, so the byte must
    // have reached the file itself.
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 10000u);
    EXPECT_EQ(bytes.substr(0, 3), "abc");
    EXPECT_EQ(bytes[9000], 'Z');
}

TEST(FileMapping, FileMappingRefusals)
{
    DiskFullGuard guard;
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("small.bin"), "12345678"));
    HANDLE readOnly = CreateFile(dir.File("small.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    // Size 0 means the file's current size. The handle was opened for reading only, so a writable
    // mapping is refused.
    EXPECT_EQ(CreateFileMapping(readOnly, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE map = CreateFileMapping(readOnly, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    // The view may not ask for more than the mapping allows: PAGE_READONLY rules out
    // FILE_MAP_WRITE.
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    char* copy = static_cast<char*>(MapViewOfFile(map, FILE_MAP_COPY, 0, 0, 0));   // private, writable
    ASSERT_NE(copy, nullptr);
    // The change stays in the private copy; the read after closing must still give "12345678".
    copy[0] = 'X';
    UnmapViewOfFile(copy);
    CloseHandle(map);
    CloseHandle(readOnly);
    EXPECT_EQ(ReadFileBytes(dir.File("small.bin")), "12345678");

    HANDLE empty = CreateFile(dir.File("empty.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    // Size 0 takes the file's own size, which is also 0, so there is nothing to map. The code
    // differs from the ERROR_INVALID_PARAMETER given without a file.
    EXPECT_EQ(CreateFileMapping(empty, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    SimulateDiskFull(true);
    // Growing the file to 4096 bytes needs room. The refusal must leave it at 0 bytes, as the size
    // check below shows.
    EXPECT_EQ(CreateFileMapping(empty, nullptr, PAGE_READWRITE, 0, 4096, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(GetFileSize(empty, nullptr), 0u);
    CloseHandle(empty);
}
