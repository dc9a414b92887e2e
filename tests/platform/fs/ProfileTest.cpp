// INI profiles: exact bytes on disk (CP932, CR LF), Japanese values, keys and
// sections without regard to case, files written by other tools, the private
// profile calls, a full disk leaving the old file whole, and the application
// profile under the XDG config folder.

#include "FsTestHelpers.h"
#include "platform/afx/AfxFrame.h"
#include "platform/base/WinError.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/Profile.h"
#include "tests/support/BadFields.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ParseCase {
    const char* name;
    const char* section;
    const char* key;
    const char* expected;   // null: absent
    int number;             // GetInt with default -1
};

const char kWrittenElsewhere[] =
    "; settings\n"
    "[Display]\n"
    "  Width = 640 \n"
    "Title=\"  quoted  \"\n"
    "Hex=0x1F\n"
    "Mixed=12abc\n"
    "Word=abc\n"
    "; Hidden=1\n"
    "[Recent File List]\r\n"
    "File1=C:\\現場\\表.TRI\r\n";

const ParseCase kParseCases[] = {
    {"blanks trimmed", "display", "WIDTH", "640", 640},
    {"one pair of quotes removed", "Display", "title", "  quoted  ", -1},
    {"hex number", "Display", "Hex", "0x1F", 31},
    {"a number with text after it is no number", "Display", "Mixed", "12abc", -1},
    {"no digits is no number", "Display", "Word", "abc", -1},
    {"commented key is absent", "Display", "Hidden", nullptr, -1},
    {"CR LF section, value with trail byte 0x5C", "recent file list", "file1", "C:\\現場\\表.TRI", -1},
    {"missing section", "None", "Width", nullptr, -1},
};

} // namespace

TEST(IniFile, RoundTripWithJapaneseValuesAndKeysInAnyCase)
{
    TestTempDir dir;
    const std::string path = dir.File("site.ini");
    IniFile ini;
    ini.SetString("設定", "Name", "測量現場①");
    ini.SetInt("設定", "Count", -5);
    ini.SetString("Recent File List", "File1", "C:\\ソフト\\a.TRI");
    ini.SetString("設定", "NAME", "現場～");   // the same key
    ASSERT_TRUE(ini.Save(path.c_str()));
    EXPECT_EQ(ReadFileBytes(path), "[設定]\r\nName=現場～\r\nCount=-5\r\n[Recent File List]\r\nFile1=C:\\ソフト\\a.TRI\r\n");

    IniFile back;
    ASSERT_TRUE(back.Load(dir.File("SITE.INI").c_str()));
    EXPECT_EQ(back.GetString("設定", "name", ""), "現場～");
    EXPECT_EQ(back.GetInt("設定", "COUNT", 0), -5);
    EXPECT_EQ(back.GetString("RECENT FILE LIST", "file1", ""), "C:\\ソフト\\a.TRI");
    EXPECT_EQ(back.GetString("設定", "none", "dflt"), "dflt");
    EXPECT_EQ(back.SectionNames(), (std::vector<std::string>{"設定", "Recent File List"}));
    EXPECT_EQ(back.KeyNames("設定"), (std::vector<std::string>{"Name", "Count"}));
}

TEST(IniFile, ReadsFilesWrittenElsewhereAndKeepsTheirComments)
{
    IniFile ini;
    ini.Parse(kWrittenElsewhere);
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.name);
        std::string value;
        EXPECT_EQ(ini.GetString(c.section, c.key, &value), c.expected != nullptr);
        if (c.expected) EXPECT_EQ(value, c.expected);
        EXPECT_EQ(ini.GetInt(c.section, c.key, -1), c.number);
    }
    ini.SetString("display", "width", "800");
    ini.SetString("Display", "Height", "600");
    ini.DeleteKey("Display", "Word");
    EXPECT_EQ(ini.Serialize(),
              "; settings\r\n[Display]\r\nWidth=800\r\nTitle=\"  quoted  \"\r\nHex=0x1F\r\nMixed=12abc\r\nHeight=600\r\n"
              "; Hidden=1\r\n[Recent File List]\r\nFile1=C:\\現場\\表.TRI\r\n");
}

// A stored setting is a number only when the whole value is one; anything else
// gives the default, never the number it begins with.
TEST(IniFile, AStoredNumberIsReadWholeOrTheDefaultTaken)
{
    struct Case {
        std::string stored;
        int number;
    };
    std::vector<Case> cases = {
        {" -5 ", -5}, {"+7", 7}, {"0x1F", 31}, {"0XFFFFFFFF", -1}, {"4294967295", -1}, {"-2147483648", INT32_MIN},
        {"4294967296", 99}, {"0x100000000", 99}, {"0x1G", 99}, {"+-5", 99}, {"- 5", 99}, {"0x", 99}, {"0x 1F", 99}, {"1.0", 99},
    };
    for (const stBadField& f : BadNumberFields()) cases.push_back({f.text, 99});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        IniFile ini;
        ini.SetString("Settings", "Value", c.stored.c_str());
        EXPECT_EQ(ini.GetInt("Settings", "Value", 99), c.number);
    }
}

TEST(PrivateProfile, EntryPoints)
{
    TestTempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.File("cfg").c_str());
    const std::string file = dir.File("p.ini");
    EXPECT_TRUE(WritePrivateProfileString("Main", "Path", "D:\\表\\", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Main", "Size", "12", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Other", "x", "1", file.c_str()));
    char out[64];
    EXPECT_EQ(GetPrivateProfileString("MAIN", "path", "", out, sizeof(out), file.c_str()), 6u);
    EXPECT_STREQ(out, "D:\\表\\");
    EXPECT_EQ(GetPrivateProfileString("Main", "none", "def  ", out, sizeof(out), file.c_str()), 3u);
    EXPECT_STREQ(out, "def");
    EXPECT_EQ(GetPrivateProfileString("Main", "Path", "", out, 4, file.c_str()), 3u);   // cut, 表 kept whole
    EXPECT_STREQ(out, "D:\\");
    EXPECT_EQ(GetPrivateProfileInt("main", "SIZE", 0, file.c_str()), 12u);
    EXPECT_EQ(GetPrivateProfileInt("main", "none", 7, file.c_str()), 7u);

    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", out, sizeof(out), file.c_str()), 11u);
    EXPECT_EQ(std::string(out, 12), std::string("Main\0Other\0", 11) + '\0');
    EXPECT_EQ(GetPrivateProfileString("Main", nullptr, "", out, sizeof(out), file.c_str()), 10u);
    EXPECT_EQ(std::string(out, 11), std::string("Path\0Size\0", 10) + '\0');

    EXPECT_TRUE(WritePrivateProfileString("Main", "Size", nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Other", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(ReadFileBytes(file), "[Main]\r\nPath=D:\\表\\\r\n");

    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "bare.ini"));   // no folder: the app config folder
    EXPECT_EQ(ReadFileBytes(dir.File("cfg/terrava/bare.ini")), "[S]\r\nk=v\r\n");
}

TEST(PrivateProfile, FullDiskLeavesTheOldFileWhole)
{
    DiskFullGuard guard;
    TestTempDir dir;
    const std::string file = dir.File("keep.ini");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "old", file.c_str()));
    SimulateDiskFullAfterBytes(5);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "new value", file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(file), "[A]\r\nk=old\r\n");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"keep.ini"});
}

// A settings file that is there but cannot be read (made by another user, a
// read error) is not replaced by a file holding only the one new entry.
TEST(PrivateProfile, AFileThatCannotBeReadIsNotWrittenOver)
{
    TestTempDir dir;
    const std::string file = dir.File("keep.ini");
    ASSERT_TRUE(WritePrivateProfileString("Recent File List", "File1", "/w/a.RND", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Zoom", "150", file.c_str()));
    const std::string held = ReadFileBytes(file);
    ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    // Root reads any file: the write is made by another user, whom the folder lets write.
    const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (geteuid() == 0 && !nobody) GTEST_SKIP() << "a user who cannot read the file needs a user nobody";
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        if (nobody && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(10);
        SetLastError(0);
        const BOOL written = WritePrivateProfileString("Settings", "Zoom", "200", file.c_str());
        _exit(written ? 1 : GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(ReadFileBytes(file), held);
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"keep.ini"});
}

// Two programs writing the same settings file at once (two main programs):
// each write reads the file, changes one entry and replaces the file, and no
// program's entry is lost to the other's replacement.
TEST(PrivateProfile, TwoProgramsWritingAtOnceLoseNoEntry)
{
    constexpr int kEntries = 60;
    TestTempDir dir;
    const std::string file = dir.File("shared.ini");
    const auto writeAll = [&file](const char* section) {
        for (int i = 0; i < kEntries; ++i)
            if (!WritePrivateProfileString(section, std::to_string(i).c_str(), "v", file.c_str())) return false;
        return true;
    };
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t other = fork();
    if (other == 0) {
        close(go[1]);
        char c;
        (void)!read(go[0], &c, 1);
        _exit(writeAll("Other") ? 0 : 1);
    }
    close(go[0]);
    close(go[1]);   // both start together
    EXPECT_TRUE(writeAll("This"));
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    IniFile ini;
    ASSERT_TRUE(ini.Load(file.c_str()));
    EXPECT_EQ(ini.KeyNames("This").size(), size_t{kEntries});
    EXPECT_EQ(ini.KeyNames("Other").size(), size_t{kEntries});
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"shared.ini"});
}

// Reading takes the blanks around a value and one pair of enclosing quotes
// off: a value that has them (a folder whose name ends in a blank) is written
// in quotes and reads back as it was; any other value is written bare.
TEST(PrivateProfile, AValueReadsBackAsWritten)
{
    TestTempDir dir;
    const std::string file = dir.File("values.ini");
    struct Case {
        const char* value;
        const char* line;   // as it stands in the file
    };
    const Case cases[] = {
        {"/w/tiles ", "\"/w/tiles \""},
        {" /w/lead", "\" /w/lead\""},
        {"\t", "\"\t\""},
        {"\"quoted\"", "\"\"quoted\"\""},
        {"'a'", "\"'a'\""},
        {"\"", "\""},
        {"\"a'", "\"a'"},
        {"/w/a b.RND", "/w/a b.RND"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(WritePrivateProfileString("Folders", "Tiles", c.value, file.c_str()));
        EXPECT_EQ(ReadFileBytes(file), std::string("[Folders]\r\nTiles=") + c.line + "\r\n");
        char out[64];
        EXPECT_EQ(GetPrivateProfileString("Folders", "Tiles", "", out, sizeof(out), file.c_str()), std::strlen(c.value));
        EXPECT_STREQ(out, c.value);
    }
}

// A line break in a section, key or value would end the entry early and add
// a line of its own: the write is refused and the file stays as it was.
TEST(PrivateProfile, ALineBreakIsRefusedAndTheFileKept)
{
    TestTempDir dir;
    const std::string file = dir.File("keep.ini");
    ASSERT_TRUE(WritePrivateProfileString("Recent File List", "File1", "/w/a.RND", file.c_str()));
    const std::string held = ReadFileBytes(file);
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"LF in the value", "Recent File List", "File1", "/w/two\nlines.RND"},
        {"CR in the value", "Recent File List", "File1", "/w/two\rlines.RND"},
        {"a value that would add a section", "Recent File List", "File2", "x\n[Settings]\nZoom=1"},
        {"LF in the key", "Recent File List", "File\n3", "v"},
        {"LF in the section", "Recent\nFile List", "File1", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(ReadFileBytes(file), held);
    }
}

TEST(AppProfile, LivesUnderTheConfigFolder)
{
    TestTempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.File("cfg").c_str());
    SetProfileLocation(nullptr, nullptr);
    EXPECT_EQ(GetProfileString("S", "k", "dflt"), "dflt");
    EXPECT_FALSE(WriteProfileString("S", "k", "v"));

    SetProfileLocation("Maker\\Terrava", "terrava");
    EXPECT_EQ(GetProfilePath(), dir.File("cfg/Maker/Terrava/terrava.ini"));
    EXPECT_TRUE(WriteProfileString("Recent File List", "File1", "C:\\現場\\a.TRI"));
    EXPECT_TRUE(WriteProfileInt("Settings", "Zoom", 150));
    const BYTE placement[] = {0x00, 0x5C, 0xFF, 0x10};
    EXPECT_TRUE(WriteProfileBinary("Settings", "Placement", placement, sizeof(placement)));
    EXPECT_EQ(GetProfileString("recent file list", "FILE1"), "C:\\現場\\a.TRI");
    EXPECT_EQ(GetProfileInt("SETTINGS", "zoom", 0), 150u);
    std::vector<BYTE> back;
    EXPECT_TRUE(GetProfileBinary("Settings", "Placement", &back));
    EXPECT_EQ(back, std::vector<BYTE>(placement, placement + sizeof(placement)));
    EXPECT_FALSE(GetProfileBinary("Settings", "none", &back));
    // Every byte two hex digits: a sign, a blank or a letter past F is no byte.
    for (const char* bad : {"005C+1", "005C 1", "005C1G", "-1005C", "0G12", "1 23", "-1FF"}) {
        SCOPED_TRACE(bad);
        back.assign(1, 0x77);
        EXPECT_TRUE(WriteProfileString("Settings", "Bad", bad));
        EXPECT_FALSE(GetProfileBinary("Settings", "Bad", &back));
        EXPECT_EQ(back, std::vector<BYTE>(1, 0x77));
    }
    EXPECT_TRUE(WriteProfileString("Settings", "Bad", nullptr));
    EXPECT_TRUE(WriteProfileString("Settings", nullptr, nullptr));
    EXPECT_EQ(ReadFileBytes(dir.File("cfg/Maker/Terrava/terrava.ini")),
              "[Recent File List]\r\nFile1=C:\\現場\\a.TRI\r\n");
    SetProfileLocation(nullptr, nullptr);
}

// Two programs saving their recent-file lists at once: a program starting
// meanwhile reads one program's list whole, never entries of both.
TEST(AppProfile, RecentFileListsSavedAtOnceStayWhole)
{
    constexpr int kRounds = 40, kNames = 4;
    TestTempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.File("cfg").c_str());
    SetProfileLocation("Maker\\Terrava", "terrava");
    const auto saver = [](char program) {
        const pid_t pid = fork();
        if (pid != 0) return pid;
        CRecentFileList list(0xE110, "Recent File List", "File%d", kNames);
        for (int i = kNames; i >= 1; --i) list.Add(("/w/" + std::string(1, program) + std::to_string(i) + ".RND").c_str());
        for (int r = 0; r < kRounds; ++r) list.WriteList();
        _exit(0);
    };
    const pid_t a = saver('a'), b = saver('b');
    int mixed = 0, whole = 0, done = 0;
    while (done < 2) {
        IniFile ini;
        if (ini.Load(GetProfilePath().c_str()) && !ini.KeyNames("Recent File List").empty()) {
            std::set<char> programs;
            for (int i = 1; i <= kNames; ++i)
                programs.insert(ini.GetString("Recent File List", ("File" + std::to_string(i)).c_str(), "/w/?")[3]);
            (programs.size() == 1 ? whole : mixed) += 1;
        }
        for (const pid_t pid : {a, b})
            if (waitpid(pid, nullptr, WNOHANG) == pid) ++done;
    }
    EXPECT_EQ(mixed, 0) << whole << " whole";
    SetProfileLocation(nullptr, nullptr);
}

// A settings file that is a symbolic link (kept with the user's other settings
// elsewhere) stays a link: the save goes to the file it points to, whether
// that is there yet or not, and nothing is left beside either.
TEST(PrivateProfile, ASettingsFileThatIsALinkKeepsTheLinkAndSavesToItsTarget)
{
    struct LinkCase {
        const char* name;
        const char* linkText;   // as the link holds it
        bool targetThere;
    };
    const LinkCase cases[] = {
        {"relative link to a file", "../kept/settings.ini", true},
        {"link to a file not made yet", "../kept/settings.ini", false},
        {"link to a link", "second.ini", true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestTempDir dir;
        ASSERT_EQ(mkdir(dir.File("kept").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(dir.File("cfg").c_str(), 0700), 0);
        const std::string target = dir.File("kept/settings.ini");
        if (c.targetThere) ASSERT_TRUE(WriteFileBytes(target, "[A]\r\nold=1\r\n"));
        if (std::string(c.linkText) == "second.ini")
            ASSERT_EQ(symlink("../kept/settings.ini", dir.File("cfg/second.ini").c_str()), 0);
        const std::string link = dir.File("cfg/terrava.ini");
        ASSERT_EQ(symlink(c.linkText, link.c_str()), 0);

        EXPECT_TRUE(WritePrivateProfileString("A", "new", "2", link.c_str()));
        struct stat st;
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadFileBytes(target), c.targetThere ? "[A]\r\nold=1\r\nnew=2\r\n" : "[A]\r\nnew=2\r\n");
        EXPECT_EQ(ListFolder(dir.File("kept")), std::vector<std::string>{"settings.ini"});
        char out[8] = {};
        EXPECT_EQ(GetPrivateProfileString("A", "new", "", out, sizeof(out), link.c_str()), 1u);
        EXPECT_STREQ(out, "2");
    }
}

// On this system names differing only in case are different files: each keeps
// its place in the recent-file list; the same name again moves to the top.
TEST(RecentFileList, NamesDifferingOnlyInCaseAreDifferentFiles)
{
    CRecentFileList list(0xE110, "Recent File List", "File%d", 4);
    list.Add("/w/Site.RND");
    list.Add("/w/site.RND");
    list.Add("/w/SITE.rnd");
    list.Add("/w/Site.RND");
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(std::string(list[0]), "/w/Site.RND");
    EXPECT_EQ(std::string(list[1]), "/w/SITE.rnd");
    EXPECT_EQ(std::string(list[2]), "/w/site.RND");
}
