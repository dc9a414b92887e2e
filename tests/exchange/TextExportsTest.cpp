// The mesh elevation text command: the two-answer dialogs driving the writer,
// and a failed write leaving no file.

#include "exchange/TextExports.h"

#include "MeshCells.h"
#include "mesh/MeshModel.h"
#include "tests/support/DocumentArrays.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The 3 x 2 mesh of cells (index 0 unused) in memory; none held when cells is empty.
void LoadTestMesh(const std::vector<stMeshCell>& cells)
{
    ResetDocumentArrays();
    if (!cells.empty()) {
        ASSERT_TRUE(EnsureMeshCellRoom(static_cast<int64_t>(cells.size())));
        CMeshCellLock lock(g_MeshCellsMem);
        std::copy(cells.begin(), cells.end(), lock.Get());
    }
    g_MeshCols = 3;
    g_MeshRows = 2;
    g_MeshValid = 1;
}

}   // namespace

// The command writers: the form dialog and the missing-cell question decide;
// a file that cannot be written is named as failed and nothing is left.
TEST(MeshElevationText, CommandAsksAndReportsFailure)
{
    RegisterTerravaResources();
    HeadlessUi ui;
    LoadTestMesh(TestMeshCells());
    TestTempDir dir;
    const std::string path = dir.File("mesh.txt");
    ui.OnModal(CMeshtxt_type::IDD, [](DialogDriver& d) { d.Click(1048); });   // CSV
    ui.AnswerMessageBoxes({IDNO});
    WriteMeshElevationText(path.c_str());
    EXPECT_EQ(ReadFileBytes(path), "201.000,101.000,1.500\r\n203.000,101.000,3.500\r\n201.000,102.000,2.500\r\n"
                                   "202.000,102.000,4.500\r\n203.000,102.000,6.500\r\n");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, Cp932ToUtf8("欠損点も出力しますか"));

    ui.OnModal(CMeshtxt_type::IDD, [](DialogDriver& d) { d.Click(1053); });   // numbered
    ui.AnswerMessageBoxes({IDYES, IDOK});
    SimulateDiskFullAfterBytes(20);
    WriteMeshElevationText(dir.File("full.txt").c_str());
    SimulateDiskFull(false);
    EXPECT_NE(access(dir.File("full.txt").c_str(), F_OK), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 3u);
    EXPECT_EQ(ui.MessageBoxes()[2].text, Cp932ToUtf8("ファイルが作成できませんでした。"));

    ui.OnModal(CZahyoukei::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), Cp932ToUtf8("座標系指定"));
        d.Click(1053);
    });
    CZahyoukei order;
    EXPECT_EQ(order.DoModal(), IDOK);
    g_MeshValid = 0;
    FreeDocumentArrays();
}

// Mesh nodes without a line to write (no node with an elevation when the missing
// ones are left out, or no mesh nodes held at all): the file the user chose
// stays as it was, and the message names it and says why nothing was written.
TEST(MeshElevationText, NothingToWriteLeavesTheChosenFile)
{
    struct Case {
        const char* name;
        bool elevations;   // the nodes have their elevations
        bool held;         // the nodes are in memory
        int withMissing;   // the answer to the missing-node question
    };
    const Case cases[] = {
        {"no elevation computed, missing nodes left out", false, true, IDNO},
        {"no nodes held", true, false, IDYES},
    };
    RegisterTerravaResources();
    HeadlessUi ui;
    TestTempDir dir;
    const std::string path = dir.File("site.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<stMeshCell> cells = TestMeshCells();
        if (!c.elevations)
            for (stMeshCell& m : cells) m.ZFlag = 0;
        LoadTestMesh(c.held ? cells : std::vector<stMeshCell>{});
        ASSERT_TRUE(WriteFileBytes(path, "the user's text"));
        ui.ClearMessageBoxes();
        ui.OnModal(CMeshtxt_type::IDD, [](DialogDriver& d) { d.Click(1048); });
        ui.AnswerMessageBoxes({c.withMissing, IDOK});
        WriteMeshElevationText(path.c_str());
        EXPECT_EQ(ReadFileBytes(path), "the user's text");
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        const std::string text = ui.MessageBoxes()[1].text;
        EXPECT_NE(text.find("site.txt"), std::string::npos) << text;
        EXPECT_NE(text.find(Cp932ToUtf8("書き込んでいません")), std::string::npos) << text;
        g_MeshValid = 0;
        FreeDocumentArrays();
    }
}
