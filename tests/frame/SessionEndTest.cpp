// The program ended from outside (a logout, `kill`, the terminal's end, Ctrl+C
// in it): the signal reaches the frame through its loop. What is unsaved goes
// to the backup snapshot the save reminder writes, never over the data set's
// files; the program then ends as a quit ends, asking nothing (the set's lock
// and the work files go), and the next start says once where the backup is.

#include "tests/frame/ProgramFixture.h"

#include "tests/frame/TurnAlignment.h"
#include "tests/mesh/SmallMesh.h"

#include "alignment/RouteFiles.h"
#include "app/BackupSettings.h"
#include "background/VectorRecords.h"
#include "contour/ContourState.h"
#include "dxf/DxfStore.h"
#include "exchange/DxfExports.h"
#include "mesh/MeshFiles.h"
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
    // The next start after the end (a new process: nothing held): the one
    // message it shows, empty when it shows none or more.
    std::string NextStartMessage()
    {
        app.m_pMainWnd = nullptr;
        RestoreModifiedState({});
        MarkUnmodified(DATA_PARTS_ALL);
        ui.ClearMessageBoxes();
        if (!Start()) return "";
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        return ui.MessageBoxes().size() == 1u ? ui.MessageBoxes()[0].text : std::string();
    }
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

        // The next start (a new process: nothing held) says once where the backup is.
        const std::string said = NextStartMessage();
        ASSERT_NE(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(Has(said, backup)) << said;
        EXPECT_TRUE(Has(said, U8(u8"外から終了"))) << said;
        EXPECT_TRUE(Has(said, U8(u8"失われたデータ: 路線"))) << said;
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

// The parts the snapshot cannot hold that hold data (the alignment, the mesh,
// the drawing) go beside the backup, named after it, as their own saves write
// them; the next start names each with its file, and only what was not
// written (the sections here) as lost. One that cannot be written is told with
// its file and keeps the program open, as a backup not written does.
TEST_F(SessionEndTest, TheAlignmentMeshAndDrawingGoBesideTheBackupAsTheirSavesWriteThem)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));
    MakeTurnAlignment();
    ASSERT_GT(g_RsnStationCount, 0);
    ASSERT_EQ(g_IpPoints[g_IpCount].curveType, CURVE_EP) << "curve elements held: the alignment has its \".YSO\"";
    g_MeshValid = 1;
    g_MeshLength = g_MeshWidth = 40.0;
    g_MeshPitchL = g_MeshPitchW = 10.0;
    FillSmallMesh();
    ASSERT_TRUE(EnsureVectorRoom());
    ASSERT_GT(AppendVectorRecord(DXF_KIND_FIRST, 10.0, 20.0, 5.0), 0);
    ASSERT_GT(AppendVectorRecord(DXF_KIND_CONTINUE, 30.0, 40.0, 6.0), 0);
    MarkModified(DATA_PART_ALIGNMENT | DATA_PART_SECTIONS | DATA_PART_MESH | DATA_PART_DRAWINGS);
    // What each part's own save writes now.
    const std::string expected = data.File("expected");
    ASSERT_NE(SaveAlgFile((expected + ".ALG").c_str()), 0);
    ASSERT_NE(WriteYsoFile((expected + ".ALG").c_str()), 0);
    ASSERT_NE(WriteRsnFile((expected + ".ALG").c_str()), 0);
    ASSERT_TRUE(WriteMeshFile((expected + ".MSH").c_str()));
    ASSERT_EQ(WriteVectorDataDxf((expected + ".DXF").c_str(), g_VectorSave3D == 1 ? 1 : 0, 0), 0);
    const char* const written[] = {".ALG", ".YSO", ".RSN", ".MSH", ".DXF"};
    const HWND frame = app.m_pMainWnd->m_hWnd;

    // A file of a part that cannot be put in place (a folder holds its name).
    g_BackupToWorkFolder = 1;
    NameBackupFile(true);
    const std::string backupName = Cp932ToUtf8(g_BackupFilePath);
    const std::string base = backupName.substr(0, backupName.size() - std::strlen(BACKUP_EXTENSION));
    ASSERT_TRUE(std::filesystem::create_directory(base + ".MSH"));
    ui.ClearMessageBoxes();
    EndFromOutside(SIGTERM);
    ASSERT_TRUE(IsWindow(frame)) << "the program stays open";
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_TRUE(Has(ui.MessageBoxes()[0].text, base + ".MSH")) << ui.MessageBoxes()[0].text;
    EXPECT_NE(UnsavedParts() & DATA_PART_MESH, 0u);
    EXPECT_FALSE(std::filesystem::exists(UserFile(ENDED_SESSION_FILE_NAME)));
    std::filesystem::remove(base + ".MSH");

    ui.ClearMessageBoxes();
    EndFromOutside(SIGTERM);
    EXPECT_FALSE(IsWindow(frame)) << "the program ended";
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "nothing asked: " << ui.MessageBoxes()[0].text;
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(Backups()[0], backupName);
    for (const char* ext : written) {
        SCOPED_TRACE(ext);
        ASSERT_TRUE(std::filesystem::exists(expected + ext));
        EXPECT_EQ(ReadFileBytes(base + ext), ReadFileBytes(expected + ext));
    }

    const std::string said = NextStartMessage();
    ASSERT_NE(app.m_pMainWnd, nullptr);
    for (const char* ext : {".ALG", ".MSH", ".DXF"}) EXPECT_TRUE(Has(said, base + ext)) << said;
    const std::string lost = U8(u8"失われたデータ: 縦横断");
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), lost.size())), lost) << said;
    app.m_pMainWnd->DestroyWindow();
    app.m_pMainWnd = nullptr;
    for (const char* ext : written) std::filesystem::remove(base + ext);
    std::filesystem::remove(backupName);
    g_IpCount = g_RsnStationCount = 0;
    g_MeshValid = 0;
    g_DxfVertexCount = 0;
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
