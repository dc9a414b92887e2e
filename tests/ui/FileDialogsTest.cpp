// The shared initial folder of the file dialogs and the multi-select limit.

#include "app/FileHelpers.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/FileDialogs.h"

#include <gtest/gtest.h>

TEST(FileDialogs, InitialFolderComesFromTheWorkFolderFile)
{
    TestTempDir tmp;
    ScopedEnv data("XDG_DATA_HOME", tmp.Path().c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (tmp.Path() + "/config").c_str());
    struct Case {
        const char* name;
        const char* line;
        const char* folder;
    };
    const Case cases[] = {
        {"a line with a trailing separator is the folder", "D:\\work\\site\\\r\n", "D:\\work\\site\\"},
        {"a line without one gives its parent", "D:\\work\\site\r\n", "D:\\work\\"},
        {"forward slashes", "/home/u/site/\n", "/home/u/site/"},
        {"a UTF-8 mark an editor saved before the line", "\xEF\xBB\xBF/home/u/site/\n", "/home/u/site/"},
    };
    char dataFolder[MAX_PATH];
    ASSERT_GT(GetUserDataFolder(dataFolder), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(std::string(dataFolder) + WORK_FOLDER_FILE, c.line));
        LoadFileDialogInitialDir();
        EXPECT_STREQ(g_WorkFolder, c.folder);
        CKEZFileDialog dlg(TRUE);
        EXPECT_STREQ(dlg.m_ofn.lpstrInitialDir, c.folder);
    }
    std::remove((std::string(dataFolder) + WORK_FOLDER_FILE).c_str());
    LoadFileDialogInitialDir();
    EXPECT_STREQ(g_WorkFolder, "");
}

namespace {

// The work-folder file in a private data folder, removed at the end.
class WorkFolderFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dataFolder[MAX_PATH];
        ASSERT_GT(GetUserDataFolder(dataFolder), 0);
        listFile = std::string(dataFolder) + WORK_FOLDER_FILE;
    }
    void TearDown() override { std::remove(listFile.c_str()); }
    TestTempDir tmp;
    ScopedEnv data{"XDG_DATA_HOME", tmp.Path().c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", (tmp.Path() + "/config").c_str()};
    std::string listFile;
};

} // namespace

// A line longer than any path (a damaged or hand-made file) names no folder:
// never the folder of the part that fits. A line of the longest path is taken.
TEST_F(WorkFolderFile, ALineLongerThanAPathIsNoFolder)
{
    const auto folderOf = [](size_t bytes) {
        std::string folder;
        while (folder.size() + 200 < bytes) folder += "/" + std::string(199, 'd');
        return folder + "/" + std::string(bytes - folder.size() - 2, 'e') + "/";
    };
    struct Case {
        size_t bytes;
        bool taken;
    };
    for (const char* mark : {"", "\xEF\xBB\xBF"})
        for (const Case& c : {Case{4095, true}, Case{4096, false}, Case{4097, false}, Case{5000, false}}) {
            SCOPED_TRACE(std::to_string(c.bytes) + (*mark ? " after a UTF-8 mark" : ""));
            const std::string folder = folderOf(c.bytes);
            ASSERT_EQ(folder.size(), c.bytes);
            ASSERT_TRUE(WriteFileBytes(listFile, mark + folder + "\r\n"));
            LoadFileDialogInitialDir();
            EXPECT_EQ(std::string(g_WorkFolder), c.taken ? folder : std::string()) << std::string(g_WorkFolder).size();
        }
}

// A work folder whose name holds a line break cannot be the one line of the
// work-folder file: writing it is refused and the file keeps the folder before,
// never a first line that names another folder (its parent).
TEST_F(WorkFolderFile, AFolderWithALineBreakIsRefusedAndTheFolderBeforeKept)
{
    const std::string before = tmp.Path() + "/site/";
    std::snprintf(g_WorkFolder, MAX_PATH, "%s", before.c_str());
    ASSERT_TRUE(WriteWorkFolderFile());
    const std::string kept = ReadFileBytes(listFile);
    for (const char* name : {"new\nsite", "new\rsite", "site\n"}) {
        SCOPED_TRACE(name);
        const std::string folder = tmp.Path() + "/" + name + "/";
        std::snprintf(g_WorkFolder, MAX_PATH, "%s", folder.c_str());
        EXPECT_FALSE(WriteWorkFolderFile());
        EXPECT_EQ(ReadFileBytes(listFile), kept);
        LoadFileDialogInitialDir();
        EXPECT_EQ(std::string(g_WorkFolder), before);
    }
}

TEST(FileDialogs, MultiSelectRefusesMoreThanAThousandFiles)
{
    HeadlessUi ui;
    for (int count : {1000, 1001}) {
        SCOPED_TRACE(count);
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) paths.push_back("/data/p" + std::to_string(i) + ".RND");
        ui.NextFileDialog(paths);
        CKEZFileDialogEx dlg(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, "ランダムファイル (*.RND)|*.RND||");
        const INT_PTR result = dlg.DoModal();
        if (count == 1000) {
            EXPECT_EQ(result, IDOK);
            std::vector<CString> names;
            CollectSelectedFileNames(dlg, names);
            ASSERT_EQ(names.size(), 1000u);
            EXPECT_EQ(names[999], "/data/p999.RND");
        } else {
            EXPECT_EQ(result, CKEZFileDialogEx::TOO_MANY_FILES);
            ASSERT_FALSE(ui.MessageBoxes().empty());
            EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"選択したファイルが多すぎます。1000個以下にしてください。"));
        }
    }
    EXPECT_TRUE(ui.FileDialogs().front().multiSelect);
}
