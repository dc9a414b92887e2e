// The per-user data folder and its work-folder file, temporary names, deleting
// folder trees (links left alone, a trail byte 0x5C kept) and the world-file
// search order. Runs in scratch folders with XDG_DATA_HOME pointed there.

#include "app/FileHelpers.h"

#include "platform/fs/FileApi.h"
#include "platform/fs/TempFiles.h"
#include "tests/platform/fs/FsTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(GetUserDataFolder, CreatesTheKezFolderUnderTheLocalDataFolder)
{
    TestTempDir dir;
    // The folder "data" is not made beforehand, so the call has to create both it and "kez" inside
    // it.
    ScopedEnv data("XDG_DATA_HOME", dir.File("data").c_str());
    char out[MAX_PATH];
    const int length = GetUserDataFolder(out);
    EXPECT_EQ(std::string(out), dir.File("data") + "/kez/");
    // The return value counts the trailing slash but not the terminating null.
    EXPECT_EQ(length, static_cast<int>(std::strlen(out)));
    struct stat st;
    ASSERT_EQ(stat(dir.File("data/kez").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Nested names of 250 bytes, at least MAX_PATH bytes in all.
std::string LongerThanMaxPath()
{
    // Each round adds 251 bytes. A single name of 250 bytes stays under the usual limit of 255, so
    // it is the length of the whole path that makes the case fail, not one name in it.
    std::string path;
    while (path.size() < static_cast<size_t>(MAX_PATH)) path += std::string(250, 'd') + "/";
    return path;
}

TEST(GetUserDataFolder, EmptyWhenTheFolderCannotBeMadeOrDoesNotFit)
{
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("plain"), "x"));
    struct Case {
        const char* name;
        std::string dataHome;
    };
    // The first case fails because no folder can be made beneath a plain file, the second because
    // the path exceeds MAX_PATH.
    const Case cases[] = {
        {"data folder is a file", dir.File("plain")},
        {"path longer than the system allows", dir.File(LongerThanMaxPath())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv data("XDG_DATA_HOME", c.dataHome.c_str());
        // The buffer starts with text so that the check for an empty string proves the function
        // cleared it on failure.
        char out[MAX_PATH] = "junk";
        EXPECT_EQ(GetUserDataFolder(out), 0);
        EXPECT_STREQ(out, "");
    }
}

TEST(WriteWorkFolderFile, WritesOneLineAndReportsAFailedWrite)
{
    TestTempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir.File("data").c_str());
    // g_WorkFolder is a global that outlives the test, so each test that depends on it sets it
    // first. The file must hold its bytes unchanged, the trailing backslash included, followed by
    // CR LF.
    std::strcpy(g_WorkFolder, "/home/surveyor/作業\\");
    ASSERT_TRUE(WriteWorkFolderFile());
    EXPECT_EQ(ReadFileBytes(dir.File("data/kez/kez_menu.fol")), std::string(g_WorkFolder) + "\r\n");

    DiskFullGuard guard;
    SimulateDiskFull(true);
    EXPECT_FALSE(WriteWorkFolderFile());
    // The file held stays whole.
    SimulateDiskFull(false);
    // The work folder was not changed between the two writes, so equal contents show that the
    // failed write neither truncated nor removed the earlier file.
    EXPECT_EQ(ReadFileBytes(dir.File("data/kez/kez_menu.fol")), std::string(g_WorkFolder) + "\r\n");
}

TEST(WriteWorkFolderFile, NoDataFolderWritesNothingElsewhere)
{
    TestTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("plain"), "x"));
    ScopedEnv data("XDG_DATA_HOME", dir.File("plain").c_str());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // With an empty data folder the bare name "kez_menu.fol" would be a relative path. Moving into
    // the scratch folder makes such a stray file land where the last check looks for it.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    // The result is kept and checked only after the old working folder is restored, since later
    // tests share the process and its working folder.
    const bool written = WriteWorkFolderFile();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_FALSE(written);
    EXPECT_FALSE(Exists(dir.File("kez_menu.fol")));
}

TEST(MakeTempFileName, UniqueNamesInTheWorkFolderCreateNothing)
{
    TestTempDir dir;
    std::snprintf(g_WorkFolder, MAX_PATH, "%s/", dir.Path().c_str());
    char first[MAX_PATH], second[MAX_PATH];
    MakeTempFileName("kez$1", first);
    MakeTempFileName("kez$1", second);
    const std::string prefix = dir.Path() + "/kez$1";
    EXPECT_EQ(std::string(first).compare(0, prefix.size(), prefix), 0) << first;
    // The first name was never created on disk, so the second call cannot tell it is taken by
    // looking for a file. The names must differ for another reason.
    EXPECT_STRNE(first, second);
    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{});
}

// A private temporary folder so long that no unique name fits beside it and
// the fallback name "<folder>_#<tag>.$$$" does not fit either: cut to fit, the
// five work files would all be "<folder>_#kez", one file. No name is given.
TEST(MakeTempFileName, NoNameWhenTheFallbackDoesNotFit)
{
    TestTempDir dir;
    // This work folder is never created, so the names cannot be placed in it and the temporary
    // folder comes into play.
    std::snprintf(g_WorkFolder, MAX_PATH, "%s/", dir.File("missing").c_str());
    size_t suffix = 0;   // what the private folder adds to TMPDIR
    {
        ScopedEnv tmp("TMPDIR", dir.Path().c_str());
        char temp[MAX_PATH] = "";
        ASSERT_NE(GetTempPath(MAX_PATH, temp), 0u);
        suffix = std::strlen(temp) - dir.Path().size();
    }
    // The folder plus "_#kez" takes MAX_PATH - 1 bytes, which leaves just the terminating null.
    // The full "_#kez$1.$$$" has 11 bytes and would need MAX_PATH + 5 before the null.
    const size_t tempLength = MAX_PATH - 6;   // "_#kez" fits, ".$$$" does not
    // The base is shorter by the measured suffix, so that GetTempPath comes out at exactly
    // tempLength. With a suffix of 10 and a target of 4090, the base has 4080 bytes. The check on
    // GetTempPath below confirms the sum before the names are tested.
    const std::string base = FolderForPathOf(dir.Path(), tempLength - suffix, "t") + "/t";
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
    ScopedEnv tmp("TMPDIR", base.c_str());
    char temp[MAX_PATH] = "";
    ASSERT_EQ(GetTempPath(MAX_PATH, temp), tempLength);
    char first[MAX_PATH] = "x", second[MAX_PATH] = "x";
    MakeTempFileName("kez$1", first);
    MakeTempFileName("kez$2", second);
    EXPECT_EQ(std::strlen(first), 0u) << std::string(first).substr(4000);
    EXPECT_EQ(std::strlen(second), 0u) << std::string(second).substr(4000);
}

// A tree with a link to a folder outside it and a link to a file outside it.
class FolderTree : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so one test deleting the tree does not affect
    // the next.
    void SetUp() override
    {
        ASSERT_EQ(mkdir(m_dir.File("outside").c_str(), 0755), 0);
        ASSERT_TRUE(WriteFileBytes(m_dir.File("outside/keep.txt"), "keep"));
        // Parents come before children because mkdir makes one level at a time.
        for (const char* folder : {"tree", "tree/sub", "tree/sub/deeper"})
            ASSERT_EQ(mkdir(m_dir.File(folder).c_str(), 0755), 0);
        for (const char* file : {"tree/a.txt", "tree/sub/b.dat", "tree/sub/deeper/c"})
            ASSERT_TRUE(WriteFileBytes(m_dir.File(file), "x"));
        // This link sits below the top level, so the recursion itself has to recognise it, not
        // just the check on the starting path.
        ASSERT_EQ(symlink(m_dir.File("outside").c_str(), m_dir.File("tree/sub/to_outside").c_str()), 0);
        ASSERT_EQ(symlink(m_dir.File("outside/keep.txt").c_str(), m_dir.File("tree/to_file").c_str()), 0);
    }
    TestTempDir m_dir;
};

TEST_F(FolderTree, DeletesTheTreeButNeverFollowsALink)
{
    // The path ends in two backslashes, which must both be accepted as trailing separators.
    // Nonzero means success.
    EXPECT_NE(DeleteFolderRecursive((m_dir.File("tree") + "\\\\").c_str()), 0);
    EXPECT_FALSE(Exists(m_dir.File("tree")));
    EXPECT_EQ(ReadFileBytes(m_dir.File("outside/keep.txt")), "keep");
    EXPECT_EQ(ListFolder(m_dir.File("outside")), std::vector<std::string>{"keep.txt"});
}

// Links inside a tree are removed as entries, but a link given as the starting path is refused:
// the result is 0, and both link and target remain.
TEST_F(FolderTree, APathThatIsALinkIsLeftAlone)
{
    ASSERT_EQ(symlink(m_dir.File("outside").c_str(), m_dir.File("link").c_str()), 0);
    EXPECT_EQ(DeleteFolderRecursive(m_dir.File("link").c_str()), 0);
    EXPECT_TRUE(Exists(m_dir.File("link")));
    EXPECT_EQ(ReadFileBytes(m_dir.File("outside/keep.txt")), "keep");
}

TEST_F(FolderTree, MissingFolderOrRootRemovesNothing)
{
    EXPECT_EQ(DeleteFolderRecursive(m_dir.File("none").c_str()), 0);
    EXPECT_EQ(DeleteFolderRecursive("/"), 0);
    // Two backslashes are nothing but separators, so this is another spelling of the root. The
    // refusal must come before anything is removed.
    EXPECT_EQ(DeleteFolderRecursive("\\\\"), 0);
    EXPECT_TRUE(Exists(m_dir.File("tree/sub/deeper/c")));
}

TEST(DeleteFolderRecursive, TrailByteBackslashIsNoSeparator)
{
    TestTempDir dir;
    const std::string folder = dir.Path() + "/表";   // 表 ends in the byte 0x5C
    ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(dir.File("\xE8\xA1\xA8/f.txt"), "x"));   // 表 in UTF-8 on disk
    // The path now ends in 0x95 0x5C 0x5C. Only the last byte is a separator; stripping both would
    // cut the character in half and name a different folder.
    EXPECT_NE(DeleteFolderRecursive((folder + "\\").c_str()), 0);
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{});
}

TEST(FindWorldFileForImage, SearchOrderPerImageKind)
{
    TestTempDir dir;
    for (const char* name : {"map.jgw", "map.jpw", "photo.tifw", "scan.TFW", "plan.pngw"})
        ASSERT_TRUE(WriteFileBytes(dir.File(name), "1\n0\n0\n-1\n0\n0\n"));
    std::string winDir = "C:" + dir.Path();   // the same folder as a Windows path
    for (char& c : winDir)
        if (c == '/') c = '\\';
    struct Case {
        const char* name;
        std::string image;
        int kind;
        std::string world;
    };
    // In the .TIF case the file on disk is scan.TFW, yet the result carries the lower-case
    // extension that was searched for. The .gif case has map.jgw and map.jpw beside it and still
    // finds nothing, as the image's own extension decides which world files count.
    const Case cases[] = {
        {".jpw before .jgw", winDir + "\\map.JPG", IMAGE_KIND_JPEG, winDir + "\\map.jpw"},
        {"second TIFF extension", dir.File("photo.tiff"), IMAGE_KIND_TIFF, dir.File("photo.tifw")},
        {"world file in other case", dir.File("scan.TIF"), IMAGE_KIND_TIFF, dir.File("scan.tfw")},
        {"second PNG extension", dir.File("plan.png"), IMAGE_KIND_PNG, dir.File("plan.pngw")},
        {"no world file", dir.File("aerial.bmp"), IMAGE_KIND_NONE, ""},
        {"unknown image kind", dir.File("map.gif"), IMAGE_KIND_NONE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old text must be gone even when no world file is found.
        CString out("stale");
        EXPECT_EQ(FindWorldFileForImage(c.image.c_str(), out), c.kind);
        EXPECT_EQ(out, c.world.c_str());
    }
}

} // namespace

TEST(JoinFolderPath, AddsASeparatorOnlyWhereTheFolderHasNone)
{
    struct Case {
        const char* folder;
        const char* joined;
    };
    // The added separator is a backslash even after a path written with forward slashes. An empty
    // folder gets none, so the name stays relative instead of pointing at the root.
    const Case cases[] = {
        {"/data/", "/data/a.VEW"},
        {"C:\\data\\", "C:\\data\\a.VEW"},
        {"/data", "/data\\a.VEW"},
        {"/\x95\x5C", "/\x95\x5C\\a.VEW"},   // 表: its second byte is 0x5C, not a separator
        {"", "a.VEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(std::string(JoinFolderPath(c.folder, "a.VEW")), c.joined);
    }
}
