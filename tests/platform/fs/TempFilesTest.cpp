// Temporary folder and names: private folders (0700) and files (0600), unique
// names, a per-user folder that is not ours left alone, and stale folders of
// finished processes removed. TMPDIR points into a scratch folder.

#include "FsTestHelpers.h"
#include "platform/base/WinError.h"
#include "platform/fs/TempFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <set>
#include <unistd.h>

namespace {

// Turns both failure answers of GetTempPath into an empty string: 0, and a value of at least the
// buffer size, which is the size needed and leaves no usable text in buf.
std::string TempPath()
{
    char buf[MAX_PATH];
    const DWORD n = GetTempPath(sizeof(buf), buf);
    return n > 0 && n < sizeof(buf) ? std::string(buf) : std::string();
}

// The per-user folder sits directly under the scratch folder and is returned without a trailing
// slash, so callers add "/" where they need a whole path component.
std::string UserFolder(const TestTempDir& dir) { return dir.File("terrava-" + std::to_string(geteuid())); }

} // namespace

TEST(TempFiles, PrivateFolderAndUniqueFiles)
{
    TestTempDir dir;
    ScopedEnv tmp("TMPDIR", dir.Path().c_str());
    const std::string folder = TempPath();
    // The compared length takes in the slash after the folder name. Without it a sibling would
    // pass too, as "terrava-10001" starts with "terrava-1000".
    ASSERT_EQ(folder.compare(0, UserFolder(dir).size() + 1, UserFolder(dir) + "/"), 0) << folder;
    ASSERT_EQ(folder.back(), '/');
    EXPECT_EQ(ModeOf(UserFolder(dir)), 0700);
    EXPECT_EQ(ModeOf(folder), 0700);
    EXPECT_EQ(TempPath(), folder);
    char small[4];
    // With a buffer that is too small the result is the size to allocate, terminator included, and
    // so one more than the length returned on success.
    EXPECT_EQ(GetTempPath(sizeof(small), small), folder.size() + 1);

    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        char name[MAX_PATH];
        // The number 0 asks for a free name and also creates the file, which is why its mode can
        // be read below and why the next round gets another name. Three characters of the prefix
        // are used, so "TVAX" becomes "TVA".
        const UINT n = GetTempFileName(folder.c_str(), "TVAX", 0, name);
        ASSERT_NE(n, 0u);
        EXPECT_TRUE(std::regex_match(name, std::regex(folder + "TVA[0-9A-F]{1,4}\\.tmp")));
        EXPECT_EQ(ModeOf(name), 0600);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 5u);

    char given[MAX_PATH];
    // A number other than 0 is used as given, cut to its low 16 bits: 0x12B3F becomes 0x2B3F. No
    // file is created in this case.
    EXPECT_EQ(GetTempFileName(folder.c_str(), "ab", 0x12B3F, given), 0x2B3Fu);
    EXPECT_EQ(std::string(given), folder + "ab2B3F.tmp");
    EXPECT_FALSE(Exists(given));
    EXPECT_EQ(GetTempFileName(dir.File("none").c_str(), "x", 0, given), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);

    // A null folder means the temporary folder. The name is only made up, not created, and the
    // returned string belongs to the caller, who releases it with free.
    char* unique = MakeUniqueTempName(nullptr, "pre");
    ASSERT_NE(unique, nullptr);
    EXPECT_EQ(std::string(unique).compare(0, folder.size() + 3, folder + "pre"), 0) << unique;
    EXPECT_FALSE(Exists(unique));
    free(unique);
    unique = _tempnam(dir.Path().c_str(), "q");
    ASSERT_NE(unique, nullptr);
    // The slash and "q" must follow the given folder directly, so a name inside the per-user
    // folder below it would fail.
    EXPECT_EQ(std::string(unique).compare(0, dir.Path().size() + 2, dir.Path() + "/q"), 0) << unique;
    free(unique);
}

// A temporary folder whose name CP932 cannot spell as itself (the wave dash 〜
// comes back as ～) is refused: no temporary name ever points at another folder.
TEST(TempFiles, AFolderTheProgramCannotSpellIsRefused)
{
    TestTempDir dir;
    const std::string base = dir.File(U8(u8"\u301ctmp"));
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
    ScopedEnv tmp("TMPDIR", base.c_str());
    // Cleared first, so that the error code checked below must come from the refused call and not
    // from an earlier one.
    SetLastError(0);
    EXPECT_EQ(TempPath(), "");
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(MakeUniqueTempName(nullptr, "pre"), nullptr);
    EXPECT_EQ(MakeUniqueTempName(dir.File("none").c_str(), "pre"), nullptr);
}

TEST(TempFiles, UserFolderThatIsNotPrivateIsNotUsed)
{
    struct Case {
        const char* name;
        bool symlink;
    };
    for (const Case c : {Case{"open to everyone", false}, Case{"a link to elsewhere", true}}) {
        SCOPED_TRACE(c.name);
        TestTempDir dir;
        ScopedEnv tmp("TMPDIR", dir.Path().c_str());
        if (c.symlink) {
            // The link's target is itself private and ours, so the link alone is the ground for
            // refusing it.
            ASSERT_EQ(mkdir(dir.File("elsewhere").c_str(), 0700), 0);
            ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), UserFolder(dir).c_str()), 0);
        } else {
            ASSERT_EQ(mkdir(UserFolder(dir).c_str(), 0700), 0);
            // mkdir's mode is reduced by the umask, so the open mode needs a separate chmod.
            ASSERT_EQ(chmod(UserFolder(dir).c_str(), 0777), 0);
        }
        const std::string folder = TempPath();
        ASSERT_FALSE(folder.empty());
        EXPECT_NE(folder.compare(0, UserFolder(dir).size() + 1, UserFolder(dir) + "/"), 0) << folder;
        EXPECT_EQ(ModeOf(folder), 0700);
        // Nothing may have been created through the link. In the other case "elsewhere" does not
        // exist, and the listing is expected to be empty too.
        EXPECT_EQ(ListFolder(dir.File("elsewhere")), std::vector<std::string>{});
        EXPECT_EQ(TempPath(), folder);   // the same stand-in for the whole run
    }
}

TEST(TempFiles, StaleFoldersOfFinishedProcessesAreRemoved)
{
    TestTempDir dir;
    ScopedEnv tmp("TMPDIR", dir.Path().c_str());
    // Called before anything is planted, because this call creates the per-user folder that the
    // entries below go into.
    const std::string ours = TempPath();
    ASSERT_FALSE(ours.empty());
    ASSERT_TRUE(WriteFileBytes(ours + "keep.tmp", "x"));
    const std::string root = UserFolder(dir);
    const std::string dead = root + "/99999999-12345";   // beyond any process id
    ASSERT_EQ(mkdir(dead.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dead + "/sub").c_str(), 0700), 0);
    ASSERT_TRUE(WriteFileBytes(dead + "/sub/left.tmp", "x"));
    ASSERT_TRUE(WriteFileBytes(root + "/old.tmp", "x"));
    ASSERT_TRUE(WriteFileBytes(root + "/new.tmp", "x"));
    // The two entries are access and modification time, both set 172800 seconds back, so old.tmp
    // counts as stale while new.tmp, just written, does not.
    const timespec twoDaysAgo[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root + "/old.tmp").c_str(), twoDaysAgo, 0), 0);

    // The dead process's folder counts once, however much it holds, and old.tmp is the second.
    EXPECT_EQ(RemoveStaleTempFiles(), 2);
    std::string ourName = ours.substr(root.size() + 1);
    ourName.pop_back();
    EXPECT_EQ(ListFolder(root), (std::vector<std::string>{ourName, "new.tmp"}));
    EXPECT_TRUE(Exists(ours + "keep.tmp"));
}
