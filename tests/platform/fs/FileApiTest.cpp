// The Windows file calls: creation dispositions and their error codes, reads,
// writes and the 64-bit file pointer, a simulated full disk, names, attributes,
// folders and wildcard searches.

#include "FsTestHelpers.h"
#include "platform/fs/DiskSpace.h"
#include "platform/fs/FileApi.h"
#include "platform/kernel/KernelObject.h"
#include "platform/text/Cp932.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Opens with read sharing, normal attributes and no template. Tests that need another share mode
// or a flag call CreateFile directly. The caller checks for INVALID_HANDLE_VALUE and closes the
// handle.
HANDLE Open(const std::string& path, DWORD access, DWORD disposition)
{
    return CreateFile(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// One row gives the folder's state before the call, the call itself and what must hold afterwards.
// Success and error code are separate fields because an open can succeed and still report
// ERROR_ALREADY_EXISTS.
struct DispositionCase {
    const char* name;
    // When true, the test writes five bytes as f.dat and then opens it as F.DAT, so these rows
    // also cover lookup in another case.
    bool existsBefore;
    DWORD disposition;
    DWORD access;
    bool opens;
    // Compared after successful opens too, where ERROR_SUCCESS means the call has to reset the
    // last error.
    DWORD error;
    // 5 means the old content was kept, 0 that the file was created or cut.
    int sizeAfter;   // -1: no file
};

// CREATE_ALWAYS and TRUNCATE_EXISTING both cut an existing file to 0 bytes, and only the error
// code tells them apart: ERROR_ALREADY_EXISTS against ERROR_SUCCESS. A refused CREATE_NEW must
// leave the 5 old bytes alone.
const DispositionCase kDispositions[] = {
    {"CREATE_NEW, new name", false, CREATE_NEW, GENERIC_WRITE, true, ERROR_SUCCESS, 0},
    {"CREATE_NEW, existing file", true, CREATE_NEW, GENERIC_WRITE, false, ERROR_FILE_EXISTS, 5},
    {"CREATE_ALWAYS, existing file is cut", true, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, 0},
    {"CREATE_ALWAYS, new name", false, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_SUCCESS, 0},
    {"OPEN_EXISTING, missing file", false, OPEN_EXISTING, GENERIC_READ, false, ERROR_FILE_NOT_FOUND, -1},
    {"OPEN_EXISTING, existing file", true, OPEN_EXISTING, GENERIC_READ, true, ERROR_SUCCESS, 5},
    {"OPEN_ALWAYS, existing file kept", true, OPEN_ALWAYS, GENERIC_READ | GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, 5},
    {"OPEN_ALWAYS, new name", false, OPEN_ALWAYS, GENERIC_WRITE, true, ERROR_SUCCESS, 0},
    {"TRUNCATE_EXISTING, existing file", true, TRUNCATE_EXISTING, GENERIC_WRITE, true, ERROR_SUCCESS, 0},
    {"TRUNCATE_EXISTING, missing file", false, TRUNCATE_EXISTING, GENERIC_WRITE, false, ERROR_FILE_NOT_FOUND, -1},
};

// Returns the names in the order the search delivers them. The error comes from FindFirstFile if
// nothing matched, otherwise from the FindNextFile call that ended the loop, so it is set on both
// paths and must not be null.
std::vector<std::string> FindAll(const std::string& pattern, DWORD* error)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return names;
    }
    // FindFirstFile has already filled in the first match, so the name is stored before asking for
    // the next one; testing first would lose it.
    do names.push_back(data.cFileName);
    while (FindNextFile(h, &data));
    *error = GetLastError();
    // Closed only after the last error has been read, since a further call could overwrite it.
    FindClose(h);
    return names;
}

} // namespace

TEST(CreateFile, DispositionsAndTheirErrors)
{
    for (const auto& c : kDispositions) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop because rows such as OPEN_EXISTING on a missing file need a
        // folder without the f.dat of an earlier row.
        TestTempDir dir;
        const std::string path = dir.File("f.dat");
        if (c.existsBefore) ASSERT_TRUE(WriteFileBytes(path, "12345"));
        // A value no row expects: if the open left the last error untouched, the rows with
        // ERROR_SUCCESS would fail.
        SetLastError(12345);
        HANDLE h = Open(dir.File(c.existsBefore ? "F.DAT" : "f.dat"), c.access, c.disposition);   // found in any case
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) EXPECT_TRUE(CloseHandle(h));
        // Lists the whole folder, so opening F.DAT must neither create a second file next to f.dat
        // nor change the stored spelling.
        EXPECT_EQ(ListFolder(dir.Path()), c.sizeAfter < 0 ? std::vector<std::string>{} : std::vector<std::string>{"f.dat"});
        if (c.sizeAfter >= 0) EXPECT_EQ(ReadFileBytes(path).size(), static_cast<size_t>(c.sizeAfter));
    }
    TestTempDir dir;
    // A missing folder on the way gives ERROR_PATH_NOT_FOUND, while the table's missing last name
    // gives ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(Open(dir.File("none/f.dat"), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The folder exists, so opening it like a file is refused as access denied and not reported as
    // missing.
    EXPECT_EQ(Open(dir.Path(), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// The steps share one handle and build on the file pointer the previous step left, so their order
// matters.
TEST(FileHandle, ReadWriteSeekAndSize)
{
    TestTempDir dir;
    HANDLE h = Open(dir.File("p.bin"), GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    // Four bytes back from the end of ten is offset 6, which leaves "6789" for the read below.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
    char buf[16] = {};
    // Asks for 16 bytes where 4 remain: a short read is a success, and n gives the count.
    EXPECT_TRUE(ReadFile(h, buf, sizeof(buf), &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "6789");
    EXPECT_TRUE(ReadFile(h, buf, sizeof(buf), &n, nullptr));   // at the end: success, nothing read
    EXPECT_EQ(n, 0u);

    // The high part goes in and comes back through the same variable: 1 * 4294967296 + 2 =
    // 4294967298, returned as low 2 and high 1.
    LONG high = 1;   // 4 GiB + 2: only with the high part
    EXPECT_EQ(SetFilePointer(h, 2, &high, FILE_BEGIN), 2u);
    EXPECT_EQ(high, 1);
    // Moving by 0 from the current position asks where the pointer is. Offset 4294967298 does not
    // fit in 32 bits, so without a place for the high part the call must fail rather than return a
    // bare 2.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Without a high part the distance is a signed 32-bit number, so this means one byte before
    // the start, not 4294967295.
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

    LARGE_INTEGER to, pos;
    to.QuadPart = 3;
    EXPECT_TRUE(SetFilePointerEx(h, to, &pos, FILE_BEGIN));
    EXPECT_EQ(pos.QuadPart, 3);
    // Cuts the file at the pointer, which the call above put at 3, so "0123456789" becomes "012".
    EXPECT_TRUE(SetEndOfFile(h));
    // Starts at 7 so that the 0 below proves the call stored the high part.
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 3u);
    EXPECT_EQ(sizeHigh, 0u);
    LARGE_INTEGER size;
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 3);
    EXPECT_TRUE(FlushFileBuffers(h));
    FILETIME written{};
    EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
    // The high part counts steps of 2^32 * 100 ns, about 429 seconds, from 1601. A time left at
    // zero fails here, and so does the Unix epoch, whose high part is 0x019DB1DE.
    EXPECT_GT(written.dwHighDateTime, 0x01D00000u);   // after 2015
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(ReadFileBytes(dir.File("p.bin")), "012");

    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));   // closed
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FileHandle, DeleteOnCloseAndReadOnlyCreation)
{
    TestTempDir dir;
    // The file has to be visible under its name while the handle is open and vanish with
    // CloseHandle, without a DeleteFile call.
    HANDLE h = CreateFile(dir.File("t.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Exists(dir.File("t.tmp")));
    CloseHandle(h);
    EXPECT_FALSE(Exists(dir.File("t.tmp")));

    // The read-only attribute does not stop the handle that creates the file from getting write
    // access.
    h = CreateFile(dir.File("ro.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributes(dir.File("RO.DAT").c_str()), FILE_ATTRIBUTE_READONLY);
}

TEST(FileHandle, FullDiskFailsWritesAndReportsNoRoom)
{
    DiskFullGuard guard;
    TestTempDir dir;
    HANDLE h = Open(dir.File("full.bin"), GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The allowance starts here, after the file has been created, so the three bytes are left for
    // the write below.
    SimulateDiskFullAfterBytes(3);
    // Starts at 99 to show that a failed write still stores its count.
    DWORD n = 99;
    // Of eight bytes three fit: "abc" stays in the file, n is 3, and the call as a whole fails.
    EXPECT_FALSE(WriteFile(h, "abcdefgh", 8, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(n, 3u);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(n, 0u);
    // Moving the pointer past the end writes nothing, so it works on a full disk and the file
    // stays 3 bytes long.
    EXPECT_EQ(SetFilePointer(h, 100, nullptr, FILE_BEGIN), 100u);
    EXPECT_FALSE(SetEndOfFile(h));   // growing is writing too
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);

    ULARGE_INTEGER free, total, totalFree;
    EXPECT_TRUE(GetDiskFreeSpaceEx(dir.Path().c_str(), &free, &total, &totalFree));
    // The simulation shows in the free space figures as well, while the total size stays above
    // zero.
    EXPECT_EQ(free.QuadPart, 0u);
    EXPECT_EQ(totalFree.QuadPart, 0u);
    EXPECT_GT(total.QuadPart, 0u);

    SimulateDiskFull(false);
    EXPECT_TRUE(GetDiskFreeSpaceEx(dir.Path().c_str(), &free, nullptr, nullptr));
    EXPECT_GT(free.QuadPart, 0u);
    // The failed SetEndOfFile left the pointer at 100, so this byte lands there.
    EXPECT_TRUE(WriteFile(h, "x", 1, &n, nullptr));
    CloseHandle(h);
    // "abc" fills offsets 0 to 2, the gap from 3 to 99 reads as 97 zero bytes, and "x" at 100
    // makes 101 bytes.
    EXPECT_EQ(ReadFileBytes(dir.File("full.bin")), std::string("abc") + std::string(97, '\0') + "x");
    EXPECT_FALSE(GetDiskFreeSpaceEx(dir.File("none").c_str(), &free, nullptr, nullptr));
}

TEST(FileNames, MoveCopyDeleteAndAttributes)
{
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("a.txt"), "A"));
    ASSERT_TRUE(WriteFileBytes(dir.File("b.txt"), "B"));
    // The variable a is spelled A.TXT although the file is a.txt, so each call that uses it also
    // tests lookup without regard to case.
    const std::string a = dir.File("A.TXT"), b = dir.File("b.txt"), c = dir.File("c.txt");

    EXPECT_FALSE(MoveFile(a.c_str(), b.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The target name finds the source file itself. That must not count as an existing target as
    // in the move above, or a file's case could never be changed.
    EXPECT_TRUE(MoveFile(a.c_str(), dir.File("A.txt").c_str()));   // case only
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"A.txt", "b.txt"}));
    // The replaced file keeps the spelling b.txt, and its content is now that of the moved file.
    EXPECT_TRUE(MoveFileEx(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(ReadFileBytes(b), "A");

    // TRUE forbids overwriting: the first copy creates c.txt, the second is refused. The code is
    // ERROR_FILE_EXISTS here, where MoveFile gives ERROR_ALREADY_EXISTS.
    EXPECT_TRUE(CopyFile(b.c_str(), c.c_str(), TRUE));
    EXPECT_FALSE(CopyFile(b.c_str(), c.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // Overwriting is allowed here, so a copy that cut its target before reading would empty b.txt;
    // the content check below guards against that.
    EXPECT_FALSE(CopyFile(b.c_str(), dir.File("B.TXT").c_str(), FALSE));   // onto itself
    EXPECT_EQ(ReadFileBytes(b), "A");
    EXPECT_EQ(ReadFileBytes(c), "A");

    EXPECT_EQ(GetFileAttributes(c.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(SetFileAttributes(c.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes(dir.File("C.TXT").c_str()), FILE_ATTRIBUTE_READONLY);
    // Read-only blocks both deleting the file and copying over it, so the attribute has to be
    // cleared before the delete further down.
    EXPECT_FALSE(DeleteFile(c.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CopyFile(b.c_str(), c.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(SetFileAttributes(c.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile(dir.File("C.txt").c_str()));
    EXPECT_EQ(GetFileAttributes(c.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes(dir.File("none/c.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes(dir.Path().c_str()), FILE_ATTRIBUTE_DIRECTORY);

    WIN32_FILE_ATTRIBUTE_DATA data;
    EXPECT_TRUE(GetFileAttributesEx(b.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 1u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
}

TEST(Folders, CreateAndRemove)
{
    TestTempDir dir;
    EXPECT_TRUE(CreateDirectory(dir.File("Sub").c_str(), nullptr));
    // SUB and Sub are the same name, so no second folder may appear on a case-sensitive disk.
    EXPECT_FALSE(CreateDirectory(dir.File("SUB").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Only the last folder of the path is created; a missing parent is an error.
    EXPECT_FALSE(CreateDirectory(dir.File("none/x").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(WriteFileBytes(dir.File("Sub/f"), "x"));
    EXPECT_FALSE(RemoveDirectory(dir.File("sub").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    // The wrong kind of entry has its own codes: RemoveDirectory on a file gives ERROR_DIRECTORY,
    // DeleteFile on a folder ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RemoveDirectory(dir.File("sub/F").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFile(dir.File("sub").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFile(dir.File("sub/F").c_str()));
    EXPECT_TRUE(RemoveDirectory(dir.File("sub").c_str()));
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{});
}

TEST(FindFirstFile, WildcardsWithoutRegardToCase)
{
    TestTempDir dir;
    // The names mix upper and lower case so that the expected order, a.txt, ab.txt, B.TXT, shows
    // sorting without regard to case.
    for (const std::string& name : std::vector<std::string>{"a.txt", "ab.txt", "B.TXT", "c.tri", "README", U8(u8"表.txt")})
        ASSERT_TRUE(WriteFileBytes(dir.File(name), "12345"));
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    using Names = std::vector<std::string>;
    // The names in found are in delivery order and in the spelling stored on disk, not that of the
    // pattern.
    struct Case {
        const char* name;
        std::string pattern;
        Names found;
    };
    // "*.*" must also take README and sub, which have no dot, and "?.txt" must leave out ab.txt.
    // The first pattern uses a backslash before the wildcard and the others a slash, so both
    // separators are covered.
    const Case cases[] = {
        {"star dot star: dot entries first, then by name", dir.Path() + "\\*.*",
         {".", "..", "a.txt", "ab.txt", "B.TXT", "c.tri", "README", "sub", "表.txt"}},
        {"extension in other case", dir.Path() + "/*.TXT", {"a.txt", "ab.txt", "B.TXT", "表.txt"}},
        {"question mark is one character, double-byte too", dir.Path() + "/?.txt", {"a.txt", "B.TXT", "表.txt"}},
        {"no wildcard: the name in other case", dir.Path() + "/readme", {"README"}},
        {"dot star also takes names without extension", dir.Path() + "/READ*.*", {"README"}},
        {"folder part in other case", dir.Path() + "/SUB/../C.*", {"c.tri"}},
        {"no match", dir.Path() + "/*.xyz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD error = 0;
        EXPECT_EQ(FindAll(c.pattern, &error), c.found);
        // Even a good search ends with an error code: ERROR_NO_MORE_FILES after at least one
        // match, ERROR_FILE_NOT_FOUND when the first call finds nothing.
        EXPECT_EQ(error, c.found.empty() ? ERROR_FILE_NOT_FOUND : ERROR_NO_MORE_FILES);
    }

    WIN32_FIND_DATA data;
    // Only sub begins with s, so the first result is the entry to check; likewise "a.*" below
    // takes a.txt but not ab.txt.
    HANDLE h = FindFirstFile((dir.Path() + "/s*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFile((dir.Path() + "/a.*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    FindClose(h);
    EXPECT_EQ(FindFirstFile((dir.Path() + "/none/*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A name whose CP932 spelling names another file is not listed: a character
// CP932 lacks (é) would come as '?', a wave dash 〜 (U+301C) as the full-width
// tilde ～ (U+FF5E), a '\\' in a name as a separator, and the program would open
// or replace that other file.
TEST(FindFirstFile, NamesTheProgramCannotSpellAreLeftOut)
{
    TestTempDir dir;
    // U+2016 belongs with the wave dash: the CP932 code for that sign, 0x8161, stands for U+2225,
    // so the spelling would lead to another name.
    for (const char8_t* name : {u8"Caf\u00e9.rnd", u8"\u6e2c\u301c5.rnd", u8"\u2016.rnd", u8"a\\b.rnd", u8"\u6e2c\uff5e5.rnd",
                                u8"\u8868\u30bd.rnd"})
        ASSERT_TRUE(WriteFileBytes(dir.File(U8(name)), "12345"));
    DWORD error = 0;
    // Both characters of the second name, U+8868 and U+30BD, end in byte 0x5C in CP932, the code
    // of a backslash. They must still be listed, because that byte is half of a character and not
    // a separator.
    const std::vector<std::string> expected{Utf8ToCp932(U8(u8"\u6e2c\uff5e5.rnd")), Utf8ToCp932(U8(u8"\u8868\u30bd.rnd"))};
    EXPECT_EQ(FindAll(dir.Path() + "/*.rnd", &error), expected);
}

TEST(FindFirstFile, SymbolicLinksAreReparsePoints)
{
    TestTempDir dir;
    ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(dir.File("file.txt"), "12345"));
    ASSERT_EQ(symlink(dir.File("real").c_str(), dir.File("to_folder").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("file.txt").c_str(), dir.File("to_file").c_str()), 0);
    // The target is never created, so this link dangles.
    ASSERT_EQ(symlink(dir.File("gone").c_str(), dir.File("to_nothing").c_str()), 0);
    struct Case {
        const char* name;
        DWORD attributes;
    };
    // The reparse bit comes from the link itself and the directory bit from its target.
    // FILE_ATTRIBUTE_NORMAL stands only alone, so to_file has just the reparse bit. The dangling
    // link must still be found.
    const Case cases[] = {
        {"real", FILE_ATTRIBUTE_DIRECTORY},
        {"file.txt", FILE_ATTRIBUTE_NORMAL},
        {"to_folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"to_file", FILE_ATTRIBUTE_REPARSE_POINT},
        {"to_nothing", FILE_ATTRIBUTE_REPARSE_POINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WIN32_FIND_DATA data;
        HANDLE h = FindFirstFile(dir.File(c.name).c_str(), &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(data.dwFileAttributes, c.attributes);
        FindClose(h);
    }
}
