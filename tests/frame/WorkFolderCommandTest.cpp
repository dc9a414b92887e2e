// The work-folder command: a browsed folder reaches the work-folder file, the
// status bar and the hover help; Cancel and a failed write fall back to the
// file; a typed folder that does not exist is refused. Headless.

#include "tests/frame/ProgramFixture.h"

#include "platform/fs/KnownFolders.h"
#include "ui/PrefParamForm.h"
#include "tests/support/Utf8.h"


namespace {

class WorkFolderCommandTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start());
        ui.ClearMessageBoxes();
        char folder[MAX_PATH];
        ASSERT_GT(GetUserDataFolder(folder), 0);
        listFile = std::string(folder) + WORK_FOLDER_FILE;
        startFolder = std::filesystem::current_path();
    }
    void TearDown() override
    {
        std::filesystem::current_path(startFolder);
        ProgramTest::TearDown();
    }
    std::string ListFile() const { return ReadFileBytes(listFile); }
    std::string HoverHelp() const
    {
        for (const stBarHelpText& entry : g_MainFrame->m_wndTopBar.m_HelpTable)
            if (entry.nID == static_cast<int>(ID_SELECT_WORK_FOLDER)) return Cp932ToUtf8(static_cast<const char*>(entry.text));
        return "";
    }
    std::string listFile;
    std::filesystem::path startFolder;
    TestTempDir chosen;
};

} // namespace

TEST_F(WorkFolderCommandTest, BrowsedFolderIsStoredAndShown)
{
    const std::string before = ListFile();
    ui.NextFolder(chosen.Path() + "/missing");   // typed, not a folder: refused, the browser stays
    ui.NextFolder(chosen.Path());
    Command(ID_SELECT_WORK_FOLDER);

    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"フォルダー :\n") + chosen.Path() +
                                             U8(u8"/missing\nは存在しません。別のフォルダーを選択してください。"));
    const std::string folder = chosen.Path() + "/";
    EXPECT_EQ(ListFile(), folder + "\r\n");
    EXPECT_EQ(std::string(g_WorkFolder), folder);
    EXPECT_EQ(Cp932ToUtf8(static_cast<const char*>(g_StatusBar->GetPaneText(0))), folder + U8(u8" が設定されました。"));
    char current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectory(MAX_PATH, current), 0u);
    EXPECT_EQ(std::string(current) + "/", folder);
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_SELECT_WORK_FOLDER).enabled);
    EXPECT_EQ(HoverHelp(), U8(u8"作業フォルダ指定 [ ") + folder + " ]");
    EXPECT_NE(ListFile(), before);
}

// A folder whose name ends in a character with the trail byte 0x5C (表, ソ) is
// the folder itself: its last byte is no separator, the work folder ends in '/'
// and is the one kept in the file (not its parent).
TEST_F(WorkFolderCommandTest, AFolderEndingInATrailByte5CIsTakenWhole)
{
    for (const char8_t* name : {u8"/\u6210\u679c\u8868", u8"/\u30bd"}) {
        const std::string folder = chosen.Path() + U8(name);
        SCOPED_TRACE(folder);
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ui.NextFolder(folder);
        Command(ID_SELECT_WORK_FOLDER);
        ASSERT_TRUE(ui.MessageBoxes().empty()) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(Cp932ToUtf8(g_WorkFolder), folder + "/");
        EXPECT_EQ(Cp932ToUtf8(ListFile()), folder + "/\r\n");
    }
}

TEST_F(WorkFolderCommandTest, CancelAndFailedWriteKeepTheStoredFolder)
{
    const std::string stored = ListFile();
    ASSERT_FALSE(stored.empty());

    // Cancel: the folder is read again from the file.
    g_WorkFolder[0] = '\0';
    ui.NextFolder("");
    Command(ID_SELECT_WORK_FOLDER);
    EXPECT_EQ(std::string(g_WorkFolder) + "\r\n", stored);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    // A list file that cannot be written is reported, and the new folder is not taken.
    std::filesystem::remove(listFile);
    std::filesystem::create_directory(listFile);
    ui.NextFolder(chosen.Path());
    Command(ID_SELECT_WORK_FOLDER);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"作業フォルダを記録できませんでした。")), std::string::npos);
    EXPECT_NE(std::string(g_WorkFolder), chosen.Path() + "/");
    EXPECT_EQ(Cp932ToUtf8(static_cast<const char*>(g_StatusBar->GetPaneText(0))).find(U8(u8"が設定されました")), std::string::npos);
    std::filesystem::remove(listFile);
}

// A folder whose name holds a line break cannot be the work-folder file's one
// line: the browser says so naming it and asks again, and the folder stored
// stays (not the parent its first line would name).
TEST_F(WorkFolderCommandTest, AFolderWithALineBreakIsRefusedAndTheStoredOneKept)
{
    const std::string stored = ListFile();
    const std::string held = g_WorkFolder;
    const std::string folder = chosen.Path() + "/new\nsite";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ui.NextFolder(folder);
    ui.NextFolder("");
    Command(ID_SELECT_WORK_FOLDER);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(folder), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"改行")), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_EQ(ListFile(), stored);
    EXPECT_EQ(std::string(g_WorkFolder), held);
}
