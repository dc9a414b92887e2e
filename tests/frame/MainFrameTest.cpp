// The main frame's start-up and shutdown, its timers used as commands, the
// status-bar panes and the title, and the save reminder. Headless, fake clock,
// private home folder.

#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "app/BackupSettings.h"
#include "frame/MainFrm.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/fs/Path.h"
#include "platform/kernel/Module.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/BackupMsg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace {

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        SetProgramFolderForTesting(programFolder.Path().c_str());
        g_BackupPrompt = 0;
        g_BackupInterval = 60;
    }
    void TearDown() override
    {
        // A frame some test destroyed has deleted itself: only its handle is asked.
        if (frameWindow && IsWindow(frameWindow)) frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
        SetProgramFolderForTesting(nullptr);
    }
    void Start()
    {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        frameWindow = frame->m_hWnd;
        app.m_pMainWnd = frame;
        ui.Pump();
    }
    HeadlessUi ui;
    CWinApp app{"Terrava"};
    TestTempDir programFolder;
    CMainFrame* frame = nullptr;
    HWND frameWindow = nullptr;
};

} // namespace

TEST_F(MainFrameTest, FirstStartChoosesTheDocumentsFolderOnce)
{
    char dataFolder[MAX_PATH];
    ASSERT_GT(GetUserDataFolder(dataFolder), 0);
    std::remove((std::string(dataFolder) + WORK_FOLDER_FILE).c_str());
    Start();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"前回の作業フォルダが存在しないので以下が設定されます。"), 0), 0u);
    const std::string folder = g_WorkFolder;
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(PathFileExists(g_WorkFolder));
    frame->DestroyWindow();
    ui.ClearMessageBoxes();
    Start();
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(std::string(g_WorkFolder), folder);
    EXPECT_EQ(g_DataSize, 20.0);
    EXPECT_EQ(g_ViewScale, 25.6);
}

// A per-user data folder whose path leaves no room for the parameter file's
// name: the settings are neither read from nor written to the name cut to fit
// (here "Terra", another file of that folder).
TEST_F(MainFrameTest, AParameterFileNameLongerThanAPathIsNotCut)
{
    TestTempDir home;
    // The data folder "<XDG_DATA_HOME>/kez/" of 4,090 bytes.
    const std::string xdg = FolderForPathOf(home.Path(), 4090 - 1, "kez");
    ScopedEnv data("XDG_DATA_HOME", xdg.c_str());
    char dataFolder[MAX_PATH];
    ASSERT_EQ(GetUserDataFolder(dataFolder), 4090);
    const std::string cut = std::string(dataFolder) + "Terra";
    const std::string other = "1\n5\n/x.$BK\n0\n";
    ASSERT_TRUE(WriteFileBytes(cut, other));
    g_BackupInterval = 60;
    Start();
    EXPECT_EQ(g_BackupInterval, 60);
    EXPECT_EQ(std::string(g_ParamFilePath), "");
    EXPECT_EQ(WriteBackupSettings(), 0);
    EXPECT_EQ(ReadFileBytes(cut), other);
}

TEST_F(MainFrameTest, TemporaryFilesAreNamedInOrderAndDeletedAtShutdown)
{
    Start();
    const char* paths[] = {g_ContourTempPath1, g_ContourTempPath2, g_TempPath4, g_TempPath5, g_QdnTempPath};
    const char* tags[] = {"kez$1", "kez$2", "kez$4", "kez$5", "kez$6"};
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(tags[i]);
        EXPECT_NE(std::string(paths[i]).find(tags[i]), std::string::npos);
        names.emplace_back(paths[i]);
    }
    ASSERT_TRUE(WriteFileBytes(names[0], "x"));   // one of them exists, the others never were
    // Written files go to the per-user data folder, never the program folder.
    char dataFolder[MAX_PATH];
    ASSERT_GT(GetUserDataFolder(dataFolder), 0);
    EXPECT_EQ(std::string(g_ParamFilePath), std::string(dataFolder) + "Terrava_para");
    EXPECT_EQ(std::string(g_BackupFilePath), std::string(dataFolder) + "Terrava_backup.$BK");
    EXPECT_EQ(std::string(g_ProgramFolder), programFolder.Path() + "/");
    frame->DestroyWindow();
    for (const std::string& n : names) EXPECT_FALSE(PathFileExists(n.c_str())) << n;
}

TEST_F(MainFrameTest, BackupTimerFollowsTheParameterFile)
{
    struct Case {
        const char* name;
        const char* file;
        bool armed;
        UINT period;
    };
    const Case cases[] = {
        {"reminder off", "0\n60\n\n1\n", false, 0},
        {"every 5 minutes", "1\n5\n\n1\n", true, 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char dataFolder[MAX_PATH];
        ASSERT_GT(GetUserDataFolder(dataFolder), 0);
        ASSERT_TRUE(WriteFileBytes(std::string(dataFolder) + "Terrava_para", c.file));
        Start();
        UINT period = 0;
        EXPECT_EQ(ui.IsTimerArmed(frame->m_hWnd, FRAME_TIMER_BACKUP, &period), c.armed);
        if (c.armed) EXPECT_EQ(period, c.period);
        frame->DestroyWindow();
    }
}

// A parameter file with a line that cannot be read is told once at start-up,
// naming the file and the line; the reminder's backup then leaves the file as
// it is (rewriting it would put the default in place of what the user had),
// and only a whole write of the settings replaces it.
TEST_F(MainFrameTest, ADamagedParameterFileIsToldOnceAndTheReminderLeavesIt)
{
    struct Case {
        const char* name;
        std::string file;
        const char8_t* line;   // in the message
    };
    const Case cases[] = {
        {"an interval that is no number", "1\n5x\n/p/b.$BK\n1\n", u8"2 行目"},
        {"a work-folder switch too long", "0\n5\n/p/b.$BK\n" + std::string(300, '1') + "\n", u8"4 行目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char dataFolder[MAX_PATH];
        ASSERT_GT(GetUserDataFolder(dataFolder), 0);
        const std::string params = std::string(dataFolder) + "Terrava_para";
        ASSERT_TRUE(WriteFileBytes(params, c.file));
        ui.ClearMessageBoxes();
        Start();
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        const std::string& told = ui.MessageBoxes()[0].text;
        EXPECT_NE(told.find(params), std::string::npos) << told;
        EXPECT_NE(told.find(U8(c.line)), std::string::npos) << told;

        new CBackupMsg(frame);
        ASSERT_NE(g_BackupMsg, nullptr);
        UserInputClick(GetDlgItem(g_BackupMsg->m_hWnd, 1749));
        ui.Pump();
        EXPECT_TRUE(PathFileExists(g_BackupFilePath));
        EXPECT_EQ(ReadFileBytes(params), c.file);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);

        EXPECT_EQ(WriteBackupSettings(), -1);
        EXPECT_NE(ReadFileBytes(params), c.file);
        frame->DestroyWindow();
        ui.ClearMessageBoxes();
        Start();
        EXPECT_TRUE(ui.MessageBoxes().empty());
        frame->DestroyWindow();
    }
}

// A parameter file that is there but cannot be opened (here a link that leads
// back to itself) is told once at start-up, and neither the reminder's backup
// nor the end of the program puts a file of the settings held in its place.
TEST_F(MainFrameTest, AParameterFileThatCannotBeOpenedIsToldAndLeft)
{
    char dataFolder[MAX_PATH];
    ASSERT_GT(GetUserDataFolder(dataFolder), 0);
    const std::string params = std::string(dataFolder) + "Terrava_para";
    std::filesystem::remove(params);
    std::filesystem::create_symlink(params, params);
    const auto told = [&] {
        return std::count_if(ui.MessageBoxes().begin(), ui.MessageBoxes().end(),
                             [&](const MessageBoxRecord& box) { return box.text.find(params + "\n") == 0; });
    };
    ui.ClearMessageBoxes();
    Start();
    EXPECT_EQ(told(), 1);

    new CBackupMsg(frame);
    ASSERT_NE(g_BackupMsg, nullptr);
    UserInputClick(GetDlgItem(g_BackupMsg->m_hWnd, 1749));
    ui.Pump();
    EXPECT_TRUE(PathFileExists(g_BackupFilePath));
    frame->DestroyWindow();
    EXPECT_TRUE(std::filesystem::is_symlink(params));
    EXPECT_EQ(told(), 1);
    std::filesystem::remove(params);
}

TEST_F(MainFrameTest, ReminderClosesAfterTwentySecondsOrWritesTheBackup)
{
    Start();
    new CBackupMsg(frame);
    ASSERT_NE(g_BackupMsg, nullptr);
    HWND reminder = g_BackupMsg->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(reminder));
    ui.AdvanceClock(19999);
    EXPECT_NE(g_BackupMsg, nullptr);
    ui.AdvanceClock(1);
    EXPECT_EQ(g_BackupMsg, nullptr);
    EXPECT_FALSE(IsWindow(reminder));

    // "一時ファイルに保存" writes the snapshot and the parameter file, then closes.
    new CBackupMsg(frame);
    ASSERT_NE(g_BackupMsg, nullptr);
    UserInputClick(GetDlgItem(g_BackupMsg->m_hWnd, 1749));
    ui.Pump();
    EXPECT_EQ(g_BackupMsg, nullptr);
    EXPECT_TRUE(PathFileExists(g_BackupFilePath));
    const std::string params = ReadFileBytes(g_ParamFilePath);
    EXPECT_NE(params.find("Terrava_backup.$BK"), std::string::npos);
    EXPECT_TRUE(ui.MessageBoxes().empty() || ui.MessageBoxes().back().text.find(U8(u8"一時ファイル")) == std::string::npos);

    // A backup that cannot be written in full keeps the previous one.
    const std::string previous = ReadFileBytes(g_BackupFilePath);
    new CBackupMsg(frame);
    SimulateDiskFullAfterBytes(10);
    UserInputClick(GetDlgItem(g_BackupMsg->m_hWnd, 1749));
    ui.Pump();
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(g_BackupFilePath), previous);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    // Said with the backup's name.
    EXPECT_NE(ui.MessageBoxes().back().text.find(std::string(g_BackupFilePath) + U8(u8"\nに書き込めませんでした")),
              std::string::npos)
        << ui.MessageBoxes().back().text;
}

TEST_F(MainFrameTest, PanesAndMenu)
{
    Start();
    frame->MoveWindow(0, 0, 1000, 600);
    UINT id, style;
    int width;
    frame->m_wndStatusBar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(width, 304);
    EXPECT_EQ(style, SBPS_NOBORDERS | SBPS_STRETCH);
    for (int i = 1; i < 8; ++i) {
        frame->m_wndStatusBar.GetPaneInfo(i, id, style, width);
        EXPECT_EQ(width, 87) << i;
    }
    // Removed at start-up: the prototype menu and the commands this build lacks.
    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    int position = -1;
    EXPECT_EQ(FindSubMenuByText(menu, &position, "プロトタイプ"), nullptr);
    EXPECT_EQ(position, -1);
    for (UINT removed : {2196u, 2398u, 389u})
        EXPECT_EQ(menu->GetMenuState(removed, MF_BYCOMMAND), static_cast<UINT>(-1)) << removed;
    // 線番号設定 and 可視領域計算 stay: the menu is the only way to them.
    EXPECT_NE(menu->GetMenuState(2298, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(menu->GetMenuState(2208, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(FindSubMenuByText(menu, &position, "三角網"), nullptr);
    CString text;
    FindMenuTextByCommand(menu, 2399, text);
    EXPECT_EQ(text, "三角網計算");
}

TEST_F(MainFrameTest, EveryBarButtonHasAPromptAndATip)
{
    Start();
    // Entries the bars' own rules leave without a tip: a text flag switch and the
    // as-built selector, which the category bar removes.
    const std::set<int> promptOnly = {2391, 397};
    CKEZDialogBar* bars[] = {&frame->m_wndTopBar, &frame->m_wndUnderBar, &frame->m_wndCategoryBar, &frame->m_wndGeoBar,
                             &frame->m_wndMeshBar, &frame->m_wndSectionBar, &frame->m_wndSliceBar, &frame->m_wndPlanBar,
                             &frame->m_wndAsBuiltBar, &frame->m_wndOtherBar};
    for (CKEZDialogBar* bar : bars) {
        for (const stMenuInfo& e : bar->m_Buttons) {
            if (e.nID == BAR_SEPARATOR || !e.pButton) continue;   // a removed button shows nothing
            SCOPED_TRACE(e.nID);
            // The rotation centre's help comes from the frame's help table.
            if (e.nID == 167) {
                ASSERT_EQ(frame->m_wndTopBar.m_HelpTable.size(), 1u);
                EXPECT_EQ(frame->m_wndTopBar.m_HelpTable[0].text, "3D回転中心を指定");
                continue;
            }
            const char* entry = FindString(static_cast<UINT>(e.nID));
            ASSERT_NE(entry, nullptr);
            const std::string text = entry;
            const size_t newline = text.find('\n');
            EXPECT_GT(std::min(newline, text.size()), 0u);
            if (!promptOnly.count(e.nID)) EXPECT_LT(newline + 1, text.size());
        }
    }
}
