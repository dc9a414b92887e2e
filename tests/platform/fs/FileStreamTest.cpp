// kfopen: text mode line endings both ways, binary mode untouched, positions in
// text mode, names found in other case or with a trail byte 0x5C, and writes
// failing on a simulated full disk.

#include "FsTestHelpers.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Checks kfopen against the raw bytes on disk. For file contents, the tests either write through a
// stream and compare with ReadFileBytes, or plant bytes with WriteFileBytes and read them through
// a stream, so neither direction of the line-ending translation is judged by the other alone.
// ReadAll does the reading and returns a marker text when the open fails, which then shows up in
// the comparison. Each test has a scratch folder of its own; the simulated full disk is state
// outside that folder and has to be switched off again.
std::string ReadAll(const std::string& path, const char* mode)
{
    FILE* fp = kfopen(path.c_str(), mode);
    if (!fp) return "<cannot open>";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0) out.append(buf, n);
    // fread gives 0 at the end and on an error alike; feof tells them apart, so a read that breaks
    // off cannot pass as a short file.
    EXPECT_TRUE(feof(fp));
    fclose(fp);
    return out;
}

struct ReadCase {
    const char* name;
    // Raw bytes, and also what "rb" must give back; text is what "rt" and plain "r" must give.
    std::string disk;
    std::string text;
};

// A CR goes only when an LF follows directly: a CR CR LF comes out as a CR LF. After 65535 letters
// the next byte has offset 65535, the last of a 64 KB block, so what follows it falls in the next
// block and must be seen before the CR or Ctrl-Z is judged. The literals are split after \x1A
// because the b would otherwise count as another hex digit.
const ReadCase kReadCases[] = {
    {"CR LF", "a\r\nb\r\n", "a\nb\n"},
    {"LF only", "a\nb\n", "a\nb\n"},
    {"lone CR kept", "a\rb\r\n", "a\rb\n"},
    {"CR CR LF", "a\r\r\n", "a\r\n"},
    {"CR as the last byte", "a\r", "a\r"},
    {"Ctrl-Z as the last byte ends the text", "a\r\n\x1A", "a\n"},
    {"Ctrl-Z inside is data", "a\x1A" "b", "a\x1A" "b"},
    {"CR LF across the read buffer", std::string(65535, 'a') + "\r\nb", std::string(65535, 'a') + "\nb"},
    {"Ctrl-Z at a buffer end, file goes on", std::string(65535, 'a') + "\x1A" "b", std::string(65535, 'a') + "\x1A" "b"},
};

} // namespace

TEST(Kfopen, TextModeWritesCrLf)
{
    TestTempDir dir;
    const std::string path = dir.File("out.txt");
    FILE* fp = kfopen(path.c_str(), "wt");
    ASSERT_NE(fp, nullptr);
    fputs("line1\nline2\n", fp);
    fprintf(fp, "%d\n", 3);
    fwrite("x\r\n", 1, 3, fp);   // an explicit CR stays, its LF gets another
    // Closing writes out what the stream still buffers, so the bytes on disk are compared only
    // afterwards.
    EXPECT_EQ(fclose(fp), 0);
    EXPECT_EQ(ReadFileBytes(path), "line1\r\nline2\r\n3\r\nx\r\r\n");

    fp = kfopen(path.c_str(), "a");   // no 'b': text as well
    ASSERT_NE(fp, nullptr);
    fputs("end\n", fp);
    EXPECT_EQ(fclose(fp), 0);
    EXPECT_EQ(ReadFileBytes(path), "line1\r\nline2\r\n3\r\nx\r\r\nend\r\n");
}

TEST(Kfopen, TextUpdateModesCountCallerBytes)
{
    TestTempDir dir;
    const std::string path = dir.File("update.txt");
    FILE* fp = kfopen(path.c_str(), "w+t");
    ASSERT_NE(fp, nullptr);
    fputs("a\nb\n", fp);
    // Four caller bytes, although the two lines take six on disk (a CR LF b CR LF).
    EXPECT_EQ(ftell(fp), 4);
    rewind(fp);
    char line[16];
    ASSERT_NE(fgets(line, sizeof(line), fp), nullptr);
    EXPECT_STREQ(line, "a\n");
    EXPECT_EQ(ftell(fp), 2);
    // C requires a seek like this between reading from an update stream and writing to it, unless
    // the read met the end of the file.
    ASSERT_EQ(fseek(fp, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(fp), 4);
    fputs("c\n", fp);
    EXPECT_EQ(fclose(fp), 0);
    EXPECT_EQ(ReadFileBytes(path), "a\r\nb\r\nc\r\n");

    fp = kfopen(path.c_str(), "a+t");
    ASSERT_NE(fp, nullptr);
    fputs("d\n", fp);
    // Three lines of two caller bytes were there already, so the position is 3 * 2 + 2 = 8,
    // against 12 bytes on disk.
    EXPECT_EQ(ftell(fp), 8);
    rewind(fp);
    ASSERT_NE(fgets(line, sizeof(line), fp), nullptr);
    EXPECT_STREQ(line, "a\n");
    EXPECT_EQ(fclose(fp), 0);
    EXPECT_EQ(ReadFileBytes(path), "a\r\nb\r\nc\r\nd\r\n");
}

TEST(Kfopen, TextModeReadsBothLineEndings)
{
    TestTempDir dir;
    const std::string path = dir.File("in.txt");
    for (const auto& c : kReadCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.disk));
        EXPECT_EQ(ReadAll(path, "rt"), c.text);
        EXPECT_EQ(ReadAll(path, "r"), c.text);
        EXPECT_EQ(ReadAll(path, "rb"), c.disk);
    }
}

TEST(Kfopen, BinaryModeWritesBytesAsGiven)
{
    TestTempDir dir;
    const std::string path = dir.File("out.bin");
    // The length is given because the bytes hold a NUL, at which a plain C string would end.
    const std::string bytes("a\nb\r\n\x1A\0z", 8);
    FILE* fp = kfopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size());
    EXPECT_EQ(fclose(fp), 0);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_EQ(ReadAll(path, "rb"), bytes);
}

TEST(Kfopen, TextPositionsTakeTheReaderBack)
{
    TestTempDir dir;
    const std::string path = dir.File("lines.txt");
    std::string disk;
    for (int i = 0; i < 100000; ++i) disk += "line " + std::to_string(i) + "\r\n";   // > 1 MB, many marks
    ASSERT_TRUE(WriteFileBytes(path, disk));

    FILE* fp = kfopen(path.c_str(), "rt");
    ASSERT_NE(fp, nullptr);
    char line[64];
    std::vector<long> at(100000);
    for (int i = 0; i < 100000; ++i) {
        at[i] = ftell(fp);
        ASSERT_NE(fgets(line, sizeof(line), fp), nullptr);
    }
    // One more read is needed after the last line, because feof turns true only once a read has
    // met the end.
    EXPECT_EQ(fgets(line, sizeof(line), fp), nullptr);
    EXPECT_TRUE(feof(fp));
    const long logicalSize = static_cast<long>(disk.size()) - 100000;   // one CR fewer per line
    EXPECT_EQ(ftell(fp), logicalSize);

    // To the last line, back, near the start and forward again; the first seek also has to clear
    // the end-of-file state left by the loop above.
    for (int i : {99999, 50000, 3, 70001}) {
        SCOPED_TRACE(i);
        ASSERT_EQ(fseek(fp, at[i], SEEK_SET), 0);
        ASSERT_NE(fgets(line, sizeof(line), fp), nullptr);
        EXPECT_EQ(std::string(line), "line " + std::to_string(i) + "\n");
    }
    rewind(fp);
    ASSERT_NE(fgets(line, sizeof(line), fp), nullptr);
    EXPECT_STREQ(line, "line 0\n");
    ASSERT_EQ(fseek(fp, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(fp), logicalSize);
    fclose(fp);
}

TEST(Kfopen, NamesInOtherCaseAreTheSameFile)
{
    TestTempDir dir;
    ASSERT_EQ(mkdir(dir.File("Site").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(dir.File("Site/site.TRI"), "old\r\n"));
    EXPECT_EQ(ReadAll(dir.Path() + "\\SITE\\site.tri", "rt"), "old\n");

    FILE* fp = kfopen((dir.Path() + "/site/Site.Tri").c_str(), "wt");
    ASSERT_NE(fp, nullptr);
    fputs("new\n", fp);
    EXPECT_EQ(fclose(fp), 0);
    // One name in each listing shows that the write went into the existing file and made no second
    // folder or file in the other spelling.
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"Site"});
    EXPECT_EQ(ListFolder(dir.File("Site")), std::vector<std::string>{"site.TRI"});
    EXPECT_EQ(ReadFileBytes(dir.File("Site/site.TRI")), "new\r\n");

    // A file that does not exist yet keeps the caller's spelling, but lands in the folder found as
    // "Site".
    fp = kfopen((dir.Path() + "/site/Fresh.Tri").c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    EXPECT_TRUE(Exists(dir.File("Site/Fresh.Tri")));
}

TEST(Kfopen, NamesWithTrailByte5COpenTheRightFile)
{
    TestTempDir dir;
    ASSERT_EQ(mkdir(dir.File(U8(u8"表")).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File(U8(u8"ソフト")).c_str(), 0755), 0);
    // Each file holds a different text, so the contents tell which one was opened.
    ASSERT_TRUE(WriteFileBytes(dir.File(U8(u8"表/x.txt")), "in hyo folder"));
    ASSERT_TRUE(WriteFileBytes(dir.File(U8(u8"表.txt")), "hyo file"));
    ASSERT_TRUE(WriteFileBytes(dir.File(U8(u8"ソフト/Data.txt")), "in soft folder"));
    struct Case {
        const char* name;
        const char* path;
        const char* contents;
    };
    const Case cases[] = {
        {"file in the hyo folder", "\\表\\x.txt", "in hyo folder"},
        {"file named hyo", "\\表.txt", "hyo file"},
        {"soft folder, name in other case", "\\ソフト\\DATA.TXT", "in soft folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(dir.Path() + c.path, "rb"), c.contents);
    }
}

TEST(Kfopen, RefusesBadModesAndFolders)
{
    TestTempDir dir;
    errno = 0;
    EXPECT_EQ(kfopen(dir.File("x").c_str(), "q"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    // A plain fopen on Linux opens a folder for reading and fails only at the first read; here the
    // open itself must fail.
    EXPECT_EQ(kfopen(dir.Path().c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(kfopen(dir.File("missing.txt").c_str(), "rt"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(Kfopen, FullDiskFailsWritesAndClose)
{
    DiskFullGuard guard;
    TestTempDir dir;
    struct Case {
        const char* name;
        const char* mode;
        uint64_t room;
        std::string left;   // what reaches the disk
    };
    // Forty digits are written in each case, so left is simply the first room bytes of them.
    const Case cases[] = {
        {"text, disk full", "wt", 0, ""},
        {"binary, disk full", "wb", 0, ""},
        {"text, room for ten bytes", "wt", 10, "0123456789"},
        {"append, room for four bytes", "a+b", 4, "0123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("full.txt");
        // The append case needs a fresh file: on top of the ten bytes left by the case before, it
        // would end as "01234567890123".
        remove(path.c_str());
        SimulateDiskFullAfterBytes(c.room);
        FILE* fp = kfopen(path.c_str(), c.mode);
        ASSERT_NE(fp, nullptr);
        // This succeeds even on the full disk, because forty bytes stay in the stream's buffer;
        // the failure comes out when fclose writes them.
        EXPECT_GT(fprintf(fp, "%s", "0123456789012345678901234567890123456789"), 0);
        errno = 0;
        EXPECT_EQ(fclose(fp), EOF);
        EXPECT_EQ(errno, ENOSPC);
        // Switched off on each round, so that the full disk does not outlast the case it was set
        // for.
        SimulateDiskFull(false);
        EXPECT_EQ(ReadFileBytes(path), c.left);
    }
    SimulateDiskFull(true);
    FILE* fp = kfopen(dir.File("flush.bin").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    // Again only buffered, so all three bytes count as written; fflush is the first to meet the
    // full disk, and the stream's error flag stays set after it.
    EXPECT_EQ(fwrite("abc", 1, 3, fp), 3u);
    EXPECT_EQ(fflush(fp), EOF);
    EXPECT_TRUE(ferror(fp));
    fclose(fp);
}

TEST(Kfopen, RemoveAndRenameFindNamesInOtherCase)
{
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("A.txt"), "a"));
    ASSERT_TRUE(WriteFileBytes(dir.File("B.txt"), "b"));
    errno = 0;
    // Both names are found in other case and belong to two different files, so the rename is
    // refused and B.txt is not replaced.
    EXPECT_EQ(krename(dir.File("a.TXT").c_str(), dir.File("b.txt").c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    // Here the target is found as the source file itself, which must not count as a file in the
    // way.
    EXPECT_EQ(krename(dir.File("a.TXT").c_str(), dir.File("a.txt").c_str()), 0);   // case only
    EXPECT_EQ(kremove(dir.File("B.TXT").c_str()), 0);
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"a.txt"});
}

TEST(Kfopen, AFifoOrFolderIsRefusedAtOnceByEveryOpen)
{
    // Opening a FIFO for reading would wait for a writer forever.
    TestTempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe.RND").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.File("folder.BND").c_str(), 0700), 0);
    struct Case {
        const char* name;
        int error;
    };
    // Reading a pipe gives EINVAL and reading a folder EACCES, so a caller can tell them apart.
    for (const Case& c : {Case{"pipe.RND", EINVAL}, Case{"folder.BND", EACCES}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        for (const char* mode : {"rb", "rt", "wb", "wt", "r+b"}) {
            SCOPED_TRACE(mode);
            errno = 0;
            EXPECT_EQ(kfopen(path.c_str(), mode), nullptr);
            if (mode[0] == 'r' && mode[1] != '+') EXPECT_EQ(errno, c.error);   // writing: the system's own error
        }
        // The handle call has one error for both kinds, unlike the errno values above.
        EXPECT_EQ(CreateFile(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_FALSE(CopyFile(path.c_str(), dir.File("copy").c_str(), FALSE));
    }
}
