// The viewer folder: its name, the files it holds, and the report.

#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/ViewerFolderCommand.h"
#include "background/BackImage.h"
#include "dxf/DxfLayers.h"
#include "platform/kernel/GlobalMemory.h"
#include "tools/TextFlags.h"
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
        // Both folder globals carry a trailing slash, and the expected result folders are spelled
        // with one too.
        std::snprintf(g_WorkFolder, sizeof(g_WorkFolder), "%s/", dir.Path().c_str());
        std::snprintf(g_ProgramFolder, sizeof(g_ProgramFolder), "%s/", program.Path().c_str());
        ASSERT_TRUE(WriteFileBytes(program.File(VIEWER_PROGRAM), "viewer"));
        // The mode matters: the copy in the new folder is later expected to have exactly 0755.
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
        // The first folder has the bare name and later ones a number, so Folder(3) ends in "(3)".
        return std::string(VIEWER_FOLDER_NAME) + (i == 1 ? "" : "(" + std::to_string(i) + ")");
    }
    static std::string OnDisk(const std::string& cp932) { return NativePath(cp932.c_str()); }
    HeadlessUi ui;
    TestTempDir dir, program;
};

} // namespace

TEST_F(ViewerFolderTest, NextFreeNameAndTheFilesOfTheSnapshot)
{
    // Names 1 and 2 are taken beforehand, so the export has to settle on number 3.
    ASSERT_EQ(mkdir(OnDisk(dir.File(Folder(1))).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(OnDisk(dir.File(Folder(2))).c_str(), 0755), 0);
    // site.RND is never created; only its path is set, and its base name "site" becomes the name
    // of the exported files.
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", dir.File("site.RND").c_str());
    const stViewerFolderResult r = WriteViewerFolder({});
    ASSERT_TRUE(r.created);
    EXPECT_EQ(r.folder, dir.File(Folder(3)) + "/");
    EXPECT_TRUE(r.failed.empty());
    for (const char* f : {"site.vew", "site.cdf", "vistola"}) EXPECT_TRUE(PathFileExists((r.folder + f).c_str())) << f;
    // SetUp puts no manual in the program folder. Its absence is tolerated: the file is not in the
    // result, and the failure list above is still empty.
    EXPECT_FALSE(PathFileExists((r.folder + VIEWER_MANUAL).c_str()));
    EXPECT_EQ(ReadFileBytes(OnDisk(r.folder + "autorun.inf")), "[autorun]\nopen=vistola \"site.vew\"");
    struct stat st {};
    ASSERT_EQ(stat(OnDisk(r.folder + "vistola").c_str(), &st), 0);
    // The mask drops the file type bits, leaving only the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(ViewerFolderTest, UnnamedDataAndAnImageWithoutPlacementFile)
{
    ASSERT_TRUE(WriteFileBytes(dir.File("map.tif"), "tif"));
    // The image has its .tfw beside it but no .mpi, so exactly one companion file is missing.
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
    // A failure is listed by its source path in the work folder, not by the path it would have had
    // in the new folder.
    EXPECT_EQ(r.failed[0], dir.File("map.mpi"));
}

// The background drawing travels as "<name>.dxf" when asked for.
TEST_F(ViewerFolderTest, DrawingWrittenWhenAskedFor)
{
    int32_t section = DXF_SECTION_ENTITIES;
    ASSERT_EQ(EnsureDxfCapacity(section, 10), 1);
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    // Entries are counted from 1, so a count of 1 covers v[1], not v[0].
    v[1] = stDxfVertex{};
    v[1].kind = DXF_KIND_POINT;
    v[1].X = 12.5;
    g_DxfVertexCount = 1;
    GlobalUnlock(g_DxfVertices);
    stViewerFolderParts parts;
    // This first export uses up the bare folder name, so the second one below goes to a folder of
    // its own.
    const stViewerFolderResult plain = WriteViewerFolder(parts);
    EXPECT_FALSE(PathFileExists((plain.folder + "No_Name.dxf").c_str()));
    parts.drawing = true;
    const stViewerFolderResult r = WriteViewerFolder(parts);
    EXPECT_TRUE(r.failed.empty());
    const std::string dxf = ReadFileBytes(OnDisk(r.folder + "No_Name.dxf"));
    // The axes swap on output: X = 12.5 appears under group 20, while group 10 carries the zero
    // left by the default initialisation.
    EXPECT_NE(dxf.find("POINT\r\n  8\r\n0\r\n 62\r\n0\r\n 10\r\n0.00000\r\n 20\r\n12.50000\r\n"), std::string::npos);
    DiscardDxfStore();
}

TEST(ViewerFolderNames, SnapshotNameAndBareLinks)
{
    // The data path wins over the document path, which is used only when the first gives no name.
    // A path ending in a slash gives none, and a null document is accepted; with nothing left the
    // name is No_Name.
    const struct {
        const char* data;
        const char* document;
        const char* name;
    } names[] = {
        {"/w/site.RND", "/w/other.RND", "site"},
        {"", "/w/other.RND", "other"},
        {"/w/", nullptr, "No_Name"},
        {"", "", "No_Name"},
        {"/w/表.RND", nullptr, "表"},   // the trail byte of 表 is no separator
    };
    for (const auto& n : names) EXPECT_EQ(ViewerSnapshotName(n.data, n.document), n.name) << n.data;

    // A bare link needs a name, a dot and an extension, with no separator or drive prefix. Inner
    // dots are fine, as in "a.b.txt", but ".pdf" lacks the name and "x." the extension. In CP932
    // the second byte of 表 equals a backslash, so a bytewise search would wrongly reject "表.pdf".
    const struct {
        const char* link;
        bool bare;
    } links[] = {
        {"report.pdf", true}, {"表.pdf", true},      {"a.b.txt", true},     {"../x.pdf", false},
        {"sub/a.pdf", false}, {"sub\\a.pdf", false}, {"/tmp/a.pdf", false}, {"C:a.pdf", false},
        {"noext", false},     {".pdf", false},       {"x.", false},         {"", false},
        {"..", false},
    };
    for (const auto& l : links) EXPECT_EQ(IsBareLinkName(l.link), l.bare) << l.link;
}

TEST_F(ViewerFolderTest, LinkedFilesTravelOnlyFromBesideTheData)
{
    std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", dir.File("data/site.RND").c_str());
    ASSERT_EQ(mkdir(dir.File("data").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileBytes(dir.File("data/report.pdf"), "r"));
    ASSERT_TRUE(WriteFileBytes(OnDisk(dir.File("data/表.pdf")), "t"));
    // This file really exists one level above the data, so its absence from the result shows that
    // the link was refused, not that the source was missing.
    ASSERT_TRUE(WriteFileBytes(dir.File("x.pdf"), "outside"));
    // The repeated, empty, outside and missing links must all pass without an entry in the failure
    // list.
    const char* flagLinks[] = {"report.pdf", "../x.pdf", "report.pdf", "", "missing.pdf", "表.pdf"};
    g_TextFlagCount = 0;
    for (const char* link : flagLinks) {
        // The increment comes first, so the flags occupy slots 1 to 6 and slot 0 stays unused.
        stTextFlag& f = g_TextFlags[++g_TextFlagCount];
        f = stTextFlag{};
        std::snprintf(f.link, sizeof f.link, "%s", link);
    }
    stViewerFolderParts parts;
    parts.textFlags = true;
    const stViewerFolderResult r = WriteViewerFolder(parts);
    // Cleared so that the count of 6 checked below can only come from reading the exported file.
    g_TextFlagCount = 0;
    ASSERT_TRUE(r.created);
    EXPECT_TRUE(r.failed.empty());
    EXPECT_EQ(ReadFileBytes(OnDisk(r.folder + "report.pdf")), "r");
    EXPECT_EQ(ReadFileBytes(OnDisk(r.folder + "表.pdf")), "t");
    EXPECT_FALSE(PathFileExists((r.folder + "x.pdf").c_str()));
    EXPECT_FALSE(PathFileExists((r.folder + "missing.pdf").c_str()));
    // The flags themselves travel as "<name>.tfg", links as they were.
    ReadTextFlagFile((r.folder + "site.tfg").c_str(), 0);
    ASSERT_EQ(g_TextFlagCount, 6);
    EXPECT_STREQ(g_TextFlags[2].link, "../x.pdf");
    g_TextFlagCount = 0;
}

TEST_F(ViewerFolderTest, ReportListsFailuresAndOpensTheNewFolder)
{
    std::vector<LaunchRecord> launched;
    // The replacement records each launch and reports success, so no real program is started.
    SetProcessLauncherForTesting([&](const LaunchRecord& l) {
        launched.push_back(l);
        return true;
    });
    // The answer is queued before the call, because the report asks its question while it runs;
    // Yes makes it open the folder.
    ui.AnswerMessageBoxes({IDYES});
    stViewerFolderParts parts;
    parts.alignment = true;   // no document here: listed as not written
    // The result is true even though the alignment file could not be written.
    EXPECT_TRUE(WriteViewerFolderAndReport(parts));
    // The launcher holds a reference to the local vector, so it must be removed before the test
    // returns.
    SetProcessLauncherForTesting({});
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const MessageBoxRecord& box = ui.MessageBoxes()[0];
    EXPECT_NE(box.text.find(U8(u8"を作成しました。\n以下のファイルのコピーに失敗しました。\n")), std::string::npos);
    EXPECT_NE(box.text.find("No_Name.alg\n\n\n"), std::string::npos);
    // The type also holds the button bits, so the icon is masked out before comparing; a failed
    // file calls for the error icon.
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    ASSERT_EQ(launched.size(), 1u);
    // The launched path must use the on-disk spelling of the folder name, not the CP932 one.
    EXPECT_NE(launched[0].argv.back().find(OnDisk(Folder(1))), std::string::npos);
}
