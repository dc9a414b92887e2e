// The program ended from outside (a logout, `kill`, the terminal's end, Ctrl+C
// in it): the signal reaches the frame through its loop. What is unsaved goes
// to the backup snapshot the save reminder writes, never over the data set's
// files; the program then ends as a quit ends, asking nothing (the set's lock
// and the work files go), and the next start says once where the backup is.

#include "tests/frame/ProgramFixture.h"

#include "app/BackupSettings.h"
#include "contour/ContourState.h"
#include "platform/fs/DataSetLock.h"
#include "platform/fs/FsTestSwitches.h"
#include "ui/BackupMsg.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

namespace {

class SessionEndTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        RemoveUserFiles();
        // As a program started from a terminal has them, whatever the test run was started with.
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) std::signal(signal, SIG_DFL);
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        RemoveUserFiles();
    }
    static std::string UserFile(const char* name) { return DefaultBackupFolder() + name; }
    static void RemoveUserFiles()
    {
        for (const char* name : {BACKUP_FILE_NAME, ENDED_SESSION_FILE_NAME, "Terrava_para"})
            std::filesystem::remove(UserFile(name));
    }
    // The backups in the user's folder and the work folder.
    std::vector<std::string> Backups() const
    {
        std::vector<std::string> found;
        for (const std::string& folder : {DefaultBackupFolder(), workFolder.Path()})
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().extension() == BACKUP_EXTENSION) found.push_back(entry.path().string());
        return found;
    }
    static bool Has(const std::string& text, const std::string& utf8) { return text.find(utf8) != std::string::npos; }
    // The signal as the system sends it to the program, then the program's loop.
    void EndFromOutside(int signal)
    {
        ASSERT_EQ(raise(signal), 0);
        ui.Pump();
    }
};

TEST_F(SessionEndTest, UnsavedDataGoToTheBackupTheProgramEndsAskingNothingAndTheNextStartSaysWhere)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string path = CopyDemo("site" + std::to_string(signal));
        const std::string lock = path + ".~lock";
        const std::string held = ReadFileBytes(path);
        ASSERT_TRUE(Start({path.c_str()}));
        ASSERT_TRUE(std::filesystem::exists(lock));
        const std::string workFile = g_ContourTempPath1;
        ASSERT_TRUE(WriteFileBytes(workFile, "contours"));
        // A point raised and not saved, and an alignment change, which the
        // snapshot cannot hold; what the reminder's backup would write now.
        g_RndPoints[1].Z += 1.5;
        MarkModified(DATA_PART_POINTS | DATA_PART_ALIGNMENT);
        const std::string expected = data.File("expected.VEW");
        ASSERT_TRUE(WriteVewFileWhole(expected.c_str()));

        ui.ClearMessageBoxes();
        const HWND frame = app.m_pMainWnd->m_hWnd;
        EndFromOutside(signal);
        EXPECT_FALSE(IsWindow(frame)) << "the program ended";
        EXPECT_TRUE(ui.MessageBoxes().empty()) << "nothing asked: " << ui.MessageBoxes()[0].text;
        // Where the reminder's backup goes (the work folder, named after the data set).
        ASSERT_EQ(Backups().size(), 1u);
        const std::string backup = Backups()[0];
        const std::string backupName = g_BackupFilePath;   // as the program spells it
        EXPECT_EQ(Cp932ToUtf8(backupName), backup);
        EXPECT_EQ(ReadFileBytes(backup), ReadFileBytes(expected));
        EXPECT_EQ(ReadFileBytes(path), held) << "the data set's file is not written over";
        EXPECT_FALSE(std::filesystem::exists(lock));
        EXPECT_FALSE(std::filesystem::exists(workFile));
        app.m_pMainWnd = nullptr;

        // The next start (a new process: nothing held) says once where the backup is.
        RestoreModifiedState({});
        MarkUnmodified(DATA_PARTS_ALL);
        ui.ClearMessageBoxes();
        ASSERT_TRUE(Start());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, backup)) << ui.MessageBoxes()[0].text;
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"外から終了"))) << ui.MessageBoxes()[0].text;
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, U8(u8"失われたデータ: 路線"))) << ui.MessageBoxes()[0].text;
        app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        ui.ClearMessageBoxes();
        ASSERT_TRUE(Start());
        EXPECT_TRUE(ui.MessageBoxes().empty()) << "said once";
        app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        RemoveUserFiles();
        std::filesystem::remove(backup);
    }
}

TEST_F(SessionEndTest, NothingUnsavedEndsQuietlyWithNoBackup)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    const std::string workFile = g_ContourTempPath1;
    ASSERT_TRUE(WriteFileBytes(workFile, "contours"));
    ui.ClearMessageBoxes();
    const HWND frame = app.m_pMainWnd->m_hWnd;
    EndFromOutside(SIGTERM);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_TRUE(Backups().empty());
    EXPECT_FALSE(std::filesystem::exists(path + ".~lock"));
    EXPECT_FALSE(std::filesystem::exists(workFile));
    app.m_pMainWnd = nullptr;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "nothing to say at the next start";
}

// A backup that cannot be written in full (the disk fills at once or half way,
// the new file cannot be put in place) is told with its file; the backup
// before stays as it was, no half file is left beside it, and the program
// stays open with the data unsaved.
TEST_F(SessionEndTest, ABackupNotWrittenKeepsTheOneBeforeAndTheProgram)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    g_RndPoints[1].Z += 1.5;
    MarkModified(DATA_PART_POINTS);
    ASSERT_TRUE(WriteReminderBackup());
    ASSERT_EQ(Backups().size(), 1u);
    const std::string backup = Backups()[0];
    const std::string good = ReadFileBytes(backup);
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(workFolder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> files = listing();
    g_RndPoints[1].Z += 1.5;
    MarkModified(DATA_PART_POINTS);
    const HWND frame = app.m_pMainWnd->m_hWnd;
    const struct {
        const char* name;
        std::function<void()> fault;
    } cases[] = {
        {"a full disk", [] { SimulateDiskFull(true); }},
        {"a disk full half way", [] { SimulateDiskFullAfterBytes(1000); }},
        {"the new file not put in place", [] { SimulateSaveRenameFailure(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        c.fault();
        EndFromOutside(SIGTERM);
        SimulateDiskFull(false);
        SimulateSaveRenameFailure(0);
        ASSERT_TRUE(IsWindow(frame)) << "the program stays open";
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, backup)) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(ReadFileBytes(backup), good) << "the backup before stays";
        EXPECT_EQ(listing(), files) << "no half file beside it";
        EXPECT_NE(UnsavedParts() & DATA_PART_POINTS, 0u);
        EXPECT_FALSE(std::filesystem::exists(UserFile(ENDED_SESSION_FILE_NAME)));
    }
    MarkUnmodified(DATA_PARTS_ALL);
    g_MainDoc->SetModifiedFlag(FALSE);
    app.m_pMainWnd->DestroyWindow();
    app.m_pMainWnd = nullptr;
}

// A file read or a dialog holds the window (it is disabled) and the data may be
// half made: the end waits until the window is free again, then ends as above.
TEST_F(SessionEndTest, TheEndWaitsWhileTheWindowIsHeld)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    g_RndPoints[1].Z += 1.5;
    MarkModified(DATA_PART_POINTS);
    const HWND frame = app.m_pMainWnd->m_hWnd;
    EnableWindow(frame, FALSE);
    EndFromOutside(SIGTERM);
    ASSERT_TRUE(IsWindow(frame));
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(std::filesystem::exists(path + ".~lock"));

    EnableWindow(frame, TRUE);
    ui.FireTimer(frame, FRAME_TIMER_SESSION_END);
    ui.Pump();
    EXPECT_FALSE(IsWindow(frame));
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path + ".~lock"));
    std::filesystem::remove(Backups()[0]);
    app.m_pMainWnd = nullptr;
}

} // namespace

// A signal the program was started with ignored (SIGHUP under nohup, SIGINT for
// a job started in the background) stays ignored: the program goes on.
TEST_F(SessionEndTest, ASignalIgnoredAtTheStartStaysIgnored)
{
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        struct sigaction ignore {}, before {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ASSERT_EQ(sigaction(signal, &ignore, &before), 0);
        ASSERT_TRUE(Start({CopyDemo("site" + std::to_string(signal)).c_str()}));
        const HWND frame = app.m_pMainWnd->m_hWnd;
        EndFromOutside(signal);
        EXPECT_TRUE(IsWindow(frame));
        if (IsWindow(frame)) app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        sigaction(signal, &before, nullptr);
        RemoveUserFiles();
    }
}
