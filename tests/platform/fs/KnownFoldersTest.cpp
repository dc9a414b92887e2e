// Known folders follow HOME, the XDG base variables and user-dirs.dirs; the
// real home is never touched (HOME points into a scratch folder).

#include "FsTestHelpers.h"
#include "platform/base/WinError.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/Path.h"
#include "platform/text/Cp932.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A scratch home with no XDG variables set; cases add what they need.
class FakeHome {
public:
    FakeHome()
        : m_home("HOME", m_dir.File("home").c_str()), m_config("XDG_CONFIG_HOME", nullptr), m_data("XDG_DATA_HOME", nullptr)
    {
        // Made here because the cases create folders directly below it, and mkdir does not make
        // missing parents.
        mkdir(Home().c_str(), 0700);
    }
    std::string Home() const { return m_dir.File("home"); }
    std::string Path(const std::string& rel) const { return m_dir.File(rel); }

private:
    // Must stay declared before the variables: members are built in this order, and the
    // initializer of m_home already calls m_dir.File.
    TestTempDir m_dir;
    ScopedEnv m_home, m_config, m_data;
};

std::string Folder(int csidl, HRESULT* hr)
{
    // Filled beforehand, so that a failing call has to empty the buffer itself; the tests expect
    // "" then, and "junk" would show.
    char out[MAX_PATH] = "junk";
    *hr = SHGetFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, out);
    return out;
}

} // namespace

TEST(KnownFolders, FollowXdgVariables)
{
    struct Case {
        const char* name;
        int csidl;
        const char* configVar;   // XDG_CONFIG_HOME below the scratch folder, or null
        const char* dataVar;
        const char* userDirs;    // contents of <config>/user-dirs.dirs, or null
        const char* makeFirst;   // folder below home made before the call, or null
        const char* expected;    // below the scratch folder
    };
    // The documents rows follow the order of choice: the entry in user-dirs.dirs with $HOME
    // replaced, then an existing Documents folder, then home itself. The desktop row sets no
    // XDG_CONFIG_HOME, so its user-dirs.dirs is read from home/.config.
    const Case cases[] = {
        {"config from XDG_CONFIG_HOME", CSIDL_APPDATA, "cfg", nullptr, nullptr, nullptr, "cfg"},
        {"config by default", CSIDL_APPDATA, nullptr, nullptr, nullptr, nullptr, "home/.config"},
        {"data from XDG_DATA_HOME", CSIDL_LOCAL_APPDATA, nullptr, "data", nullptr, nullptr, "data"},
        {"data by default", CSIDL_LOCAL_APPDATA, nullptr, nullptr, nullptr, nullptr, "home/.local/share"},
        {"documents from user-dirs.dirs", CSIDL_PERSONAL, "cfg", nullptr,
         "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "Dokumente", "home/Dokumente"},
        {"documents folder when it exists", CSIDL_PERSONAL, nullptr, nullptr, nullptr, "Documents", "home/Documents"},
        {"documents fall back to home", CSIDL_PERSONAL, nullptr, nullptr, nullptr, nullptr, "home"},
        {"desktop from user-dirs.dirs", CSIDL_DESKTOPDIRECTORY, nullptr, nullptr,
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "Schreibtisch", "home/Schreibtisch"},
        {"profile is home", CSIDL_PROFILE, nullptr, nullptr, nullptr, nullptr, "home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHome home;
        // Set only when the case names a folder, since an empty variable is not the same as an
        // absent one. Declared after home, they are destroyed before it, so settings of the same
        // variables are undone in reverse order.
        std::optional<ScopedEnv> config, data;
        if (c.configVar) config.emplace("XDG_CONFIG_HOME", home.Path(c.configVar).c_str());
        if (c.dataVar) data.emplace("XDG_DATA_HOME", home.Path(c.dataVar).c_str());
        if (c.userDirs) {
            // Must match the place where the call will look: XDG_CONFIG_HOME when set, otherwise
            // .config below home.
            const std::string cfg = c.configVar ? home.Path(c.configVar) : home.Home() + "/.config";
            mkdir(cfg.c_str(), 0700);
            ASSERT_TRUE(WriteFileBytes(cfg + "/user-dirs.dirs", c.userDirs));
        }
        // A folder named in user-dirs.dirs has to exist, because without the create flag a missing
        // one makes the call fail.
        if (c.makeFirst) ASSERT_EQ(mkdir((home.Home() + "/" + c.makeFirst).c_str(), 0700), 0);
        // Starts as a failure, so S_OK can only come from the call.
        HRESULT hr = E_FAIL;
        EXPECT_EQ(Folder(c.csidl, &hr), home.Path(c.expected));
        EXPECT_EQ(hr, S_OK);
        // Nothing makes the folder beforehand in the config and data rows, so there the call
        // itself must have created it, even without the create flag.
        EXPECT_TRUE(Exists(home.Path(c.expected)));
    }
}

TEST(KnownFolders, CreateFlagMakesAMissingFolder)
{
    FakeHome home;
    mkdir((home.Home() + "/.config").c_str(), 0700);
    ASSERT_TRUE(WriteFileBytes(home.Home() + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"));
    HRESULT hr = S_OK;
    // The entry names home/Docs, which is not there: the call fails and does not fall back to
    // home, as it does when there is no entry at all.
    EXPECT_EQ(Folder(CSIDL_PERSONAL, &hr), "");
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(Folder(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, &hr), home.Home() + "/Docs");
    EXPECT_EQ(hr, S_OK);
    // The new folder is open to its owner only.
    EXPECT_EQ(ModeOf(home.Home() + "/Docs"), 0700);
    // An unknown folder number has its own error, distinct from the E_FAIL of a missing folder.
    EXPECT_EQ(Folder(0x77, &hr), "");
    EXPECT_EQ(hr, E_INVALIDARG);
}

TEST(KnownFolders, WindowsDirectoryIsTheAppConfigFolder)
{
    FakeHome home;
    ScopedEnv config("XDG_CONFIG_HOME", home.Path("cfg").c_str());
    char out[MAX_PATH];
    const UINT n = GetWindowsDirectory(out, sizeof(out));
    EXPECT_EQ(std::string(out), home.Path("cfg/terrava"));
    // On success the result is the length without the terminating null.
    EXPECT_EQ(n, std::string(out).size());
    EXPECT_TRUE(Exists(out));
    char small[4];
    // When the buffer is too small the result is the size needed, terminating null included, hence
    // one more than n. A caller must compare it with the buffer size before using the text.
    EXPECT_EQ(GetWindowsDirectory(small, sizeof(small)), n + 1);
}

TEST(KnownFolders, CurrentDirectoryFoundInOtherCase)
{
    TestTempDir dir;
    ASSERT_EQ(mkdir(dir.File("Work").c_str(), 0700), 0);
    char before[MAX_PATH];
    // The current folder belongs to the whole process, so it is kept here and set back at the end;
    // later tests would otherwise run inside the scratch folder.
    ASSERT_GT(GetCurrentDirectory(sizeof(before), before), 0u);
    EXPECT_TRUE(SetCurrentDirectory((dir.Path() + "\\WORK").c_str()));
    char now[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectory(sizeof(now), now), dir.File("Work").size());
    // The name comes back as it stands on disk, not as the caller spelled it.
    EXPECT_EQ(std::string(now), dir.File("Work"));
    EXPECT_FALSE(SetCurrentDirectory(dir.File("none").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(SetCurrentDirectory(before));
}

// A config folder, data folder or current folder whose name CP932 cannot spell
// as itself (é; the wave dash 〜 comes back as ～) is refused, never handed out
// as the name of another folder; ～ itself is held.
TEST(KnownFolders, AFolderTheProgramCannotSpellIsRefused)
{
    struct Case {
        const char* name;
        const char8_t* folder;   // below the scratch folder
        bool held;
    };
    const Case cases[] = {
        {"wave dash", u8"\u301cwork", false},
        {"accented letter", u8"caf\u00e9", false},
        {"fullwidth tilde", u8"\uff5ework", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHome home;
        const std::string folder = home.Path(U8(c.folder));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ScopedEnv config("XDG_CONFIG_HOME", folder.c_str());
        // Lies below the same folder, so one unspellable name makes both the config and the data
        // folder refused.
        ScopedEnv data("XDG_DATA_HOME", (folder + "/data").c_str());

        HRESULT hr = S_OK;
        const std::string appData = Folder(CSIDL_APPDATA, &hr);
        EXPECT_EQ(hr, c.held ? S_OK : E_FAIL);
        // Turning the answer back into UTF-8 and comparing it with the real name shows that a held
        // folder survives the round trip; a refused one gives an empty text.
        EXPECT_EQ(Cp932ToUtf8(appData), c.held ? folder : "");
        EXPECT_EQ(Cp932ToUtf8(Folder(CSIDL_LOCAL_APPDATA, &hr)), c.held ? folder + "/data" : "");
        char out[MAX_PATH] = "";
        // Cleared so that the error checked below comes from this call and not from the folder
        // calls above.
        SetLastError(0);
        const UINT n = GetWindowsDirectory(out, sizeof(out));
        EXPECT_EQ(n != 0, c.held);
        if (!c.held) EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        if (c.held) EXPECT_EQ(Cp932ToUtf8(out), folder + "/terrava");
        // Both folders named, one a line, as near as CP932 comes.
        EXPECT_EQ(UnheldUserFoldersText(),
                  c.held ? "" : Utf8ToCp932(folder) + "\n" + Utf8ToCp932(folder + "/data") + PATH_NOT_HELD_TEXT);

        char before[MAX_PATH];
        ASSERT_GT(GetCurrentDirectory(sizeof(before), before), 0u);
        // Plain chdir, because SetCurrentDirectory takes a CP932 name and so could not enter the
        // folders that CP932 cannot spell.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        SetLastError(0);
        // The refusal is a result of 0 with the error set, the same as for GetWindowsDirectory;
        // the process is in the folder all the same.
        EXPECT_EQ(GetCurrentDirectory(sizeof(out), out) != 0, c.held);
        if (!c.held) EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        EXPECT_TRUE(SetCurrentDirectory(before));
    }
}
