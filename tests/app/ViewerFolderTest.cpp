// The viewer folder: its name, the files it holds, and the report.

#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/ViewerFolder.h"
#include "background/BackImage.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/Path.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

class ViewerFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        LoadTestPoints({{0, 0, 1, "A"}, {0, 10, 2, "B"}, {10, 0, 3, "C"}});
        std::snprintf(g_WorkFolder, sizeof(g_WorkFolder), "%s/", dir.Path().c_str());
        std::snprintf(g_ProgramFolder, sizeof(g_ProgramFolder), "%s/", program.Path().c_str());
        ASSERT_TRUE(WriteFileBytes(program.File(VIEWER_PROGRAM), "viewer"));
        chmod(program.File(VIEWER_PROGRAM).c_str(), 0755);
        g_DataFilePath[0] = '\0';
        g_MainImagePath[0] = '\0';
    }
    void TearDown() override
    {
        g_WorkFolder[0] = g_ProgramFolder[0] = g_DataFilePath[0] = '\0';
        FreeDocumentArrays();
    }
    // The folder's name as the program spells it (CP932) and on the disk (UTF-8).
    static std::string Folder(int i)
    {
        return std::string(VIEWER_FOLDER_NAME) + (i == 1 ? "" : "(" + std::to_string(i) + ")");
    }
    static std::string OnDisk(const std::string& cp932) { return NativePath(cp932.c_str()); }
    HeadlessUi ui;
    TestTempDir dir, program;
};

} // namespace

TEST_F(ViewerFolderTest, NextFreeNameAndTheFilesOfTheSnapshot)
{
    ASSERT_EQ(mkdir(OnDisk(dir.File(Folder(1))).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(OnDisk(dir.File(Folder(2))).c_str(), 0755), 0);
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", dir.File("site.RND").c_str());
    const stViewerFolderResult r = WriteViewerFolder({});
    ASSERT_TRUE(r.created);
    EXPECT_EQ(r.folder, dir.File(Folder(3)) + "/");
    EXPECT_TRUE(r.failed.empty());
    for (const char* f : {"site.vew", "site.cdf", "vistola"}) EXPECT_TRUE(PathFileExists((r.folder + f).c_str())) << f;
    EXPECT_FALSE(PathFileExists((r.folder + VIEWER_MANUAL).c_str()));
    EXPECT_EQ(ReadFileBytes(OnDisk(r.folder + "autorun.inf")), "[autorun]\nopen=vistola \"site.vew\"");
    struct stat st {};
    ASSERT_EQ(stat(OnDisk(r.folder + "vistola").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(ViewerFolderTest, UnnamedDataAndAnImageWithoutPlacementFile)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("map.tif"), "tif"));
    ASSERT_TRUE(WriteFileBytes(dir.File("map.tfw"), "1\n0\n0\n-1\n0\n0\n"));
    std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", dir.File("map.tif").c_str());
    stViewerFolderParts parts;
    parts.image = true;
    const stViewerFolderResult r = WriteViewerFolder(parts);
    ASSERT_TRUE(r.created);
    EXPECT_EQ(r.folder, dir.File(Folder(1)) + "/");
    for (const char* f : {"No_Name.vew", "No_Name.cdf", "map.tif", "map.tfw"})
        EXPECT_TRUE(PathFileExists((r.folder + f).c_str())) << f;
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0], dir.File("map.mpi"));
}

TEST_F(ViewerFolderTest, CommandReportsAndOpensTheNewFolder)
{
    std::vector<LaunchRecord> launched;
    SetProcessLauncherForTesting([&](const LaunchRecord& l) {
        launched.push_back(l);
        return true;
    });
    ui.AnswerMessageBoxes({IDYES});
    RunViewerFolderCommand();
    SetProcessLauncherForTesting({});
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"を作成しました。")), std::string::npos);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_NE(launched[0].argv.back().find(OnDisk(Folder(1))), std::string::npos);
}
