// The mesh elevation text and the TIN coordinate text: forms, numbering,
// missing cells, corner order, golden files, the two-answer dialogs driving the
// command writer, and a failed write leaving no file.

#include "exchange/TextExports.h"

#include "SurfaceFixture.h"
#include "mesh/MeshModel.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// 3 columns x 2 rows, 1-based; cell (r, c) at X = 100 + r, Y = 200 + c, Z = r c
// + 0.5; cell (1, 2) has no elevation.
std::vector<stMeshCell> Mesh()
{
    std::vector<stMeshCell> cells(7);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            stMeshCell& m = cells[c + 3 * (r - 1)];
            m = stMeshCell{};
            m.X = 100 + r;
            m.Y = 200 + c;
            m.Z = r * c + 0.5;
            m.ZFlag = r == 1 && c == 2 ? 0 : 1;
        }
    return cells;
}

} // namespace

TEST(MeshElevationText, FormsAndMissingCells)
{
    const std::vector<stMeshCell> cells = Mesh();
    TestTempDir dir;
    struct Case {
        const char* name;
        bool numbered, withMissing;
        const char* golden;
    };
    const Case cases[] = {
        {"numbered, all cells", true, true, "mesh_numbered.txt"},
        {"numbered, gapless without missing cells", true, false, "mesh_numbered_present.txt"},
        {"comma-separated without missing cells", false, false, "mesh_csv_present.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.golden);
        ASSERT_EQ(WriteMeshElevationLines(path.c_str(), cells.data(), 3, 2, c.numbered, c.withMissing), 0);
        ExpectGoldenFile(path, TestDataPath("exchange", c.golden));
    }
    EXPECT_EQ(ReadFileBytes(dir.File("mesh_numbered_present.txt")).substr(0, 26), "1  201.000  101.000  1.500");
}

TEST(TinCoordinateText, OneLinePerTriangleInEitherOrder)
{
    ResetDocumentArrays();
    LoadTestPoints({{0, 0, 1, "A"}, {0, 10, 2, "B"}, {10, 10, 3, "C"}, {10, 0, 4, "D"}});
    LoadTestTin({{1, 2, 3}, {1, 3, 4}});
    TestTempDir dir;
    for (int32_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        const std::string name = flag ? "tin_easting_first.txt" : "tin_northing_first.txt";
        const std::string path = dir.File(name);
        ASSERT_EQ(WriteTinCoordinateLines(path.c_str(), g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, flag), 0);
        ExpectGoldenFile(path, TestDataPath("exchange", name.c_str()));
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(bytes.size(), 2 * (9 * 16 + 2));
    }
    // No TIN: an empty file.
    const std::string empty = dir.File("empty.txt");
    ASSERT_EQ(WriteTinCoordinateLines(empty.c_str(), g_RndPoints, g_RndCount, g_TriLines, 0, 0), 0);
    EXPECT_EQ(ReadFileBytes(empty), "");
    FreeDocumentArrays();
}

// The command writers: the form dialog and the missing-cell question decide;
// a file that cannot be written is named as failed and nothing is left.
TEST(MeshElevationText, CommandAsksAndReportsFailure)
{
    RegisterTerravaResources();
    HeadlessUi ui;
    ResetDocumentArrays();
    const std::vector<stMeshCell> cells = Mesh();
    ASSERT_TRUE(EnsureMeshCellRoom(7));
    {
        CMeshCellLock lock(g_MeshCellsMem);
        std::copy(cells.begin(), cells.end(), lock.Get());
    }
    g_MeshCols = 3;
    g_MeshRows = 2;
    g_MeshValid = 1;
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
