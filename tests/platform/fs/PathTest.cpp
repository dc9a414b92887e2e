// Path conversion, the case-insensitive look-up, and the pure split and make
// functions. Literals are CP932 (this target's charset), so 表 and ソ carry a
// trail byte 0x5C that must never act as a separator.

#include "FsTestHelpers.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct NativeCase {
    const char* name;
    const char* cp932;
    std::string native;
};

const NativeCase kNativeCases[] = {
    {"drive letter and backslashes", "C:\\dir\\f.txt", "/dir/f.txt"},
    {"lower-case drive, forward slash", "d:/x/y", "/x/y"},
    {"mixed separators, relative", "a/b\\c", "a/b/c"},
    {"hyo folder: its 0x5C is no separator", "表\\x.txt", U8(u8"表/x.txt")},
    {"so in a folder name", "C:\\ソフト\\data.txt", U8(u8"/ソフト/data.txt")},
    {"hyo ending a file name", "dir\\表", U8(u8"dir/表")},
};

struct SplitCase {
    const char* name;
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
};

const SplitCase kSplitCases[] = {
    {"drive, folders, extension", "C:\\dir\\sub\\file.txt", "C:", "\\dir\\sub\\", "file", ".txt"},
    {"forward slashes, no drive", "/home/u/site.TRI", "", "/home/u/", "site", ".TRI"},
    {"mixed separators, last dot", "d:/a\\b/c.d.e", "d:", "/a\\b/", "c.d", ".e"},
    {"no extension", "dir\\README", "", "dir\\", "README", ""},
    {"dot in a folder only", "C:\\my.dir\\file", "C:", "\\my.dir\\", "file", ""},
    {"dot folders", "..\\.\\f.txt", "", "..\\.\\", "f", ".txt"},
    {"name starting with a dot", "dir/.profile", "", "dir/", "", ".profile"},
    {"file name only", "a.b", "", "", "a", ".b"},
    {"trail byte 0x5C inside the name", "表\\ソフト.txt", "", "表\\", "ソフト", ".txt"},
    {"trail byte 0x5C ends the path", "C:\\data\\表", "C:", "\\data\\", "表", ""},
};

struct MakeCase {
    const char* name;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
    const char* expected;
};

const MakeCase kMakeCases[] = {
    {"letter only, backslash folder without end", "C", "\\dir", "file", "txt", "C:\\dir\\file.txt"},
    {"drive with colon, dotted extension", "C:", "\\dir\\", "file", ".txt", "C:\\dir\\file.txt"},
    {"slash folder without end", "", "/home/u", "f", "TRI", "/home/u/f.TRI"},
    {"folder ending in hyo gets a separator", "", "表", "x", "", "表/x"},
    {"no drive, no folder", nullptr, nullptr, "f", ".e", "f.e"},
};

} // namespace

TEST(NativePath, ConvertsBeforeTurningBackslashes)
{
    for (const auto& c : kNativeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NativePath(c.cp932), c.native);
    }
}

// Native names back to CP932: only a spelling that names the same file again.
TEST(Cp932PathOf, OnlyASpellingThatComesBackTheSame)
{
    struct Case {
        const char8_t* native;
        bool held;
    };
    const Case cases[] = {
        {u8"/data/\u8868\u30bd/site.v2.rnd", true},   // trail bytes 0x5C, dots
        {u8"/data/\u6e2c\uff5e5.rnd", true},           // full-width tilde
        {u8"/data/\u6e2c\u301c5.rnd", false},          // wave dash: back as the full-width tilde
        {u8"/data/\u2212.rnd", false},                  // minus sign: back as the full-width hyphen-minus
        {u8"/data/Caf\u00e9.rnd", false},               // no CP932 code
        {u8"/data/\U0001F600.rnd", false},
        {u8"/data/a\\b.rnd", false},                    // a separator to the program
        {u8"C:/data.rnd", false},                        // a drive letter to the program
    };
    for (const auto& c : cases) {
        const std::string native = U8(c.native);
        SCOPED_TRACE(native);
        std::string cp932 = "untouched";
        EXPECT_EQ(Cp932PathOf(native, &cp932), c.held);
        if (c.held)
            EXPECT_EQ(NativePath(cp932.c_str()), native);
        else
            EXPECT_EQ(cp932, "untouched");
    }
}

// Bytes that are no CP932 text (a byte no character starts with, a lead byte
// without its trail byte: a damaged list or settings file) name no file: never
// the file of a replacement character, which every such name would share.
TEST(NativePath, BytesThatAreNoCp932NameNoFile)
{
    TestTempDir dir;
    for (const char* name : {"/a\xFD.txt", "/a\x81.txt", "/a\xA0.txt"}) {
        SCOPED_TRACE(name + 1);
        const std::string path = dir.Path() + name;
        EXPECT_EQ(NativePath(path.c_str()), "");
        FILE* fp = kfopen(path.c_str(), "wb");
        EXPECT_EQ(fp, nullptr);
        if (fp) std::fclose(fp);
        EXPECT_TRUE(ListFolder(dir.Path()).empty());
    }
    // A file of the replacement character's name is not opened by them either.
    ASSERT_TRUE(WriteFileBytes(dir.Path() + U8(u8"/a\ufffd.txt"), "another file"));
    EXPECT_EQ(kfopen((dir.Path() + "/a\xFE.txt").c_str(), "rb"), nullptr);
}

TEST(ResolvePath, FindsFilesAndFoldersInOtherCase)
{
    TestTempDir dir;
    ASSERT_EQ(mkdir(dir.File("Data").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(dir.File("Data/site.TRI"), "x"));
    struct Case {
        const char* name;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"file in other case", "/Data/site.tri", "/Data/site.TRI"},
        {"folder in other case, backslash", "\\DATA\\site.TRI", "/Data/site.TRI"},
        {"both in other case", "/data/SITE.tri", "/Data/site.TRI"},
        {"new file keeps its spelling in the found folder", "/data/New.txt", "/Data/New.txt"},
        {"missing folder: the rest as spelled", "/Other/Sub/x", "/Other/Sub/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolvePath((dir.Path() + c.path).c_str()), dir.Path() + c.expected);
    }
    EXPECT_EQ(ResolveExistingPath((dir.Path() + "/data/none.tri").c_str()), "");
    EXPECT_TRUE(PathFileExists((dir.Path() + "/DATA").c_str()));
    EXPECT_FALSE(PathFileExists((dir.Path() + "/DATA/site.tin").c_str()));
}

TEST(SplitPath, WindowsPiecesAndRoundTrip)
{
    for (const auto& c : kSplitCases) {
        SCOPED_TRACE(c.name);
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(fname, c.fname);
        EXPECT_STREQ(ext, c.ext);
        char joined[_MAX_PATH];
        _makepath(joined, drive, dir, fname, ext);
        EXPECT_STREQ(joined, c.path);
        // The uncut components split the same way.
        EXPECT_EQ(PathWithoutExtension(c.path), std::string(drive) + dir + fname);
        EXPECT_EQ(PathNameOffset(c.path), dir[0] ? std::strlen(drive) + std::strlen(dir) : 0u);
    }
    const std::string deep = "/" + std::string(300, 'd') + "/v1.2/name";
    EXPECT_EQ(PathWithoutExtension((deep + ".txt").c_str()), deep);
    EXPECT_EQ(PathNameOffset(deep.c_str()), deep.size() - 4);
}

TEST(MakePath, AddsMissingSeparatorsAndDots)
{
    for (const auto& c : kMakeCases) {
        SCOPED_TRACE(c.name);
        char out[_MAX_PATH];
        _makepath(out, c.drive, c.dir, c.fname, c.ext);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(MakeSureDirectoryPathExists, CreatesFoldersUpToTheLastSeparator)
{
    TestTempDir dir;
    ASSERT_EQ(mkdir(dir.File("Top").c_str(), 0755), 0);
    EXPECT_TRUE(MakeSureDirectoryPathExists((dir.Path() + "\\top\\ソフト\\sub\\file.txt").c_str()));
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"Top"});
    EXPECT_EQ(ListFolder(dir.File("Top")), std::vector<std::string>{U8(u8"ソフト")});
    EXPECT_EQ(ListFolder(dir.File(U8(u8"Top/ソフト/sub"))), std::vector<std::string>{});

    ASSERT_TRUE(WriteFileBytes(dir.File("plain"), "x"));
    EXPECT_FALSE(MakeSureDirectoryPathExists((dir.Path() + "/plain/sub/f").c_str()));
}
