// The frame's mesh output commands as a user runs them: the elevation table with
// its options, the nodes as a random-point file, and the cut-and-fill table to the
// clipboard or, for a large mesh, to a CSV file. Headless, with the program frame.

#include "mesh/MeshOutputDlg.h"

#include "frame/MainFrm.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshGridText.h"
#include "mesh/MeshOutputs.h"
#include "mesh/MeshVolumeRun.h"
#include "tests/mesh/MeshTestSupport.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/text/Cp932.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

namespace {

class MeshOutputCommandsTest : public MeshDocTest {
protected:
    // A cols x rows mesh 10 m apart; node 2 has no elevation, each cell a cut and
    // a fill of its own.
    void MakeMesh(int32_t cols, int32_t rows)
    {
        SetMeshFrame(0, 0, 0, (cols - 1) * 10.0, (rows - 1) * 10.0, 10, 10);
        g_MeshCols = cols;
        g_MeshRows = rows;
        g_MeshCellCount = cols * rows;
        ASSERT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(g_MeshCellCount)));
        CMeshCellLock lock(g_MeshCellsMem);
        for (int32_t i = 1; i <= g_MeshCellCount; ++i) {
            stMeshCell& n = lock.Get()[i];
            n.Col = (i - 1) % cols + 1;
            n.Row = (i - 1) / cols + 1;
            n.X = (n.Row - 1) * 10.0;
            n.Y = (n.Col - 1) * 10.0;
            n.Z = 50.0 + i;
            n.PlanZ = 52.0 + i;
            n.Cut = i * 0.5;
            n.Fill = i * 2.0;
            n.ZFlag = i == 2 ? 0 : 1;
        }
    }
    void Command(UINT id) { testFrame.frame->SendMessage(WM_COMMAND, id); }
    static size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }
};

}   // namespace

TEST_F(MeshOutputCommandsTest, EnableRules)
{
    CMainFrame* frame = testFrame.frame;
    EXPECT_FALSE(ui.QueryCmdUI(frame, ID_MESH_CLIPBOARD).enabled);
    EXPECT_FALSE(ui.QueryCmdUI(frame, ID_MESH_RANDOM_POINTS).enabled);
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_MESH_VOLUME_TABLE).enabled);
    g_MeshValid = 1;
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_MESH_CLIPBOARD).enabled);
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_MESH_RANDOM_POINTS).enabled);
}

TEST_F(MeshOutputCommandsTest, ElevationTableTakesTheChosenOptions)
{
    MakeMesh(3, 2);
    struct Case {
        const char* name;
        bool missing, columns;
    };
    const Case cases[] = {{"start values", false, false}, {"missing, by columns", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        ui.OnModal(CMeshHClip::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.Check(CMeshHClip::IDC_WITH_MISSING), BST_UNCHECKED);
            EXPECT_EQ(d.Check(CMeshHClip::IDC_ORDER_ROWS), BST_CHECKED);
            if (c.missing) d.Click(CMeshHClip::IDC_WITH_MISSING);
            if (c.columns) d.Click(CMeshHClip::IDC_ORDER_COLUMNS);
            d.Click(CMeshHClip::IDC_START);
        });
        Command(ID_MESH_CLIPBOARD);
        std::vector<stMeshCell> cells(1);
        for (const stMeshCell& n : MeshCells()) cells.push_back(n);
        EXPECT_EQ(ui.ClipboardText(), MeshGridClipboardText(CurrentMeshGridHeader(), cells.data(), 3, 2,
                                                            c.columns ? 1 : 0, c.missing));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"クリップボード出力終了")});
    }
    // 中止: nothing copied, nothing said.
    ui.ClearMessageBoxes();
    ui.ClipboardSet("before");
    ui.OnModal(CMeshHClip::IDD, [](DialogDriver& d) { d.Click(CMeshHClip::IDC_STOP); });
    Command(ID_MESH_CLIPBOARD);
    EXPECT_EQ(ui.ClipboardText(), "before");
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(MeshOutputCommandsTest, NodesGoToTheChosenRandomPointFile)
{
    MakeMesh(3, 3);
    const std::string rnd = dir.File("nodes.RND");
    ui.NextFileDialog({rnd});
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_MESH_RANDOM_POINTS);
    ASSERT_FALSE(ui.FileDialogs().empty());
    EXPECT_EQ(ui.FileDialogs().back().title, "ランダムデータ書き込み");
    EXPECT_EQ(Lines(ReadFileBytes(rnd)), 5u + 8u);   // node 2 left out

    ui.NextFileDialogCancel();
    std::filesystem::remove(rnd);
    Command(ID_MESH_RANDOM_POINTS);
    EXPECT_FALSE(std::filesystem::exists(rnd));
}

// Nodes without a point to write (no elevation computed and the missing nodes
// left out, or no nodes held): the file the user chose and the TIN beside it
// stay as they were, and the message names the file and says why.
TEST_F(MeshOutputCommandsTest, NoNodeToWriteLeavesTheChosenRandomPointFile)
{
    struct Case {
        const char* name;
        bool held;
    };
    const Case cases[] = {{"no elevation computed", true}, {"no nodes held", false}};
    const std::string rnd = dir.File("site.RND"), tri = dir.File("site.TRI");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMesh(3, 3);
        {
            CMeshCellLock lock(g_MeshCellsMem);
            for (int32_t i = 1; i <= g_MeshCellCount; ++i) lock.Get()[i].ZFlag = 0;
        }
        if (!c.held) g_MeshRows = 10;   // more nodes than the memory holds
        ASSERT_TRUE(WriteFileBytes(rnd, "the set's points"));
        ASSERT_TRUE(WriteFileBytes(tri, "the set's tin"));
        ui.ClearMessageBoxes();
        ui.NextFileDialog({rnd});
        ui.AnswerMessageBoxes({IDNO, IDOK});
        Command(ID_MESH_RANDOM_POINTS);
        EXPECT_EQ(ReadFileBytes(rnd), "the set's points");
        EXPECT_EQ(ReadFileBytes(tri), "the set's tin");
        ASSERT_EQ(BoxTexts().size(), 2u);
        EXPECT_NE(BoxTexts()[1].find("site.RND"), std::string::npos) << BoxTexts()[1];
        EXPECT_NE(BoxTexts()[1].find(U8(u8"書き込んでいません")), std::string::npos) << BoxTexts()[1];
    }
}

TEST_F(MeshOutputCommandsTest, CellTableToTheClipboard)
{
    MakeMesh(3, 3);
    Command(ID_MESH_VOLUME_TABLE);
    const std::string text = Cp932ToUtf8(ui.ClipboardText());
    EXPECT_EQ(Lines(text), 1u + 4u);   // the last column and row have no cell
    EXPECT_EQ(text.rfind(U8(u8"縦番号\t横番号\tＸ座標\tＹ座標\t現況標高\t計画標高\t現況平均標高\t計画平均標高\t切土量\t盛土量\n"), 0), 0u);
    // Node 5 starts the last cell: (2, 2), X 10, Y 10, Z 55, plan 57, cut 2.5, fill 10.
    EXPECT_NE(text.find("\n2\t2\t10.000\t10.000\t55.000\t57.000\t0.000\t0.000\t2.500\t10.000\n"), std::string::npos);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"クリップボード出力終了")});
}

// The one-point method gives every node a volume, the last row and column too, and
// its totals count them all: its table lists every node, so the rows add up to the
// totals; the cell methods' tables keep to the cells (their last row and column
// hold the totals).
TEST_F(MeshOutputCommandsTest, OnePointTableListsEveryNodeItsTotalsCount)
{
    MakeMesh(3, 3);
    {
        CMeshCellLock lock(g_MeshCellsMem);
        for (int32_t i = 1; i <= 9; ++i) lock.Get()[i].PlanFlag = 1;
    }
    g_MeshElevValid = 1;
    const auto fillSum = [](const std::string& text) {
        double sum = 0.0;
        std::istringstream lines(text.substr(text.find('\n') + 1));
        for (std::string line; std::getline(lines, line);) sum += std::stod(line.substr(line.rfind('\t') + 1));
        return sum;
    };
    ui.AnswerMessageBoxes({IDNO});
    CalcMeshVolumeOnePoint();   // 8 nodes with both elevations, 2 m over 100 m2 each
    Command(ID_MESH_VOLUME_TABLE);
    std::string text = Cp932ToUtf8(ui.ClipboardText());
    EXPECT_EQ(Lines(text), 1u + 9u);
    EXPECT_NE(text.find("\n3\t3\t20.000\t20.000\t59.000\t61.000\t59.000\t61.000\t0.000\t200.000\n"), std::string::npos);
    EXPECT_DOUBLE_EQ(fillSum(text), 1600.0);

    ui.AnswerMessageBoxes({IDNO});
    CalcMeshVolumeFourPointAverage(-1, 0);
    Command(ID_MESH_VOLUME_TABLE);
    text = Cp932ToUtf8(ui.ClipboardText());
    EXPECT_EQ(Lines(text), 1u + 4u);
}

// What a run left in the cells reads the same in the table after the volume file
// was saved and read back: the one-point method's volumes stay one per node (every
// node listed, none taken for a total); the area run's fill column holds areas and
// says so, and no volume file is written that would give them back as fills.
TEST_F(MeshOutputCommandsTest, TheTableReadsTheSameAfterTheVolumeFileIsReadBack)
{
    const std::string mvo = dir.File("back.MVO");
    const auto header = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    const std::string fills = U8(u8"切土量\t盛土量"), areas = U8(u8"切土量\t面積");
    struct Case {
        const char* name;
        std::function<void()> run;
        size_t lines;             // table lines, the header's included
        const std::string* tail;  // how the header ends
        bool saved;               // also: the totals ask whether to save (No), else only tell (OK)
    };
    const Case cases[] = {
        {"one-point", [] { CalcMeshVolumeOnePoint(); }, 1 + 9, &fills, true},
        {"four-point average", [] { CalcMeshVolumeFourPointAverage(-1, 0); }, 1 + 4, &fills, true},
        {"area run", [] { CalcMeshVolumeFourPointAverage(1, 0); }, 1 + 4, &areas, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMesh(3, 3);
        {
            CMeshCellLock lock(g_MeshCellsMem);
            for (int32_t i = 1; i <= 9; ++i) lock.Get()[i].PlanFlag = 1;
        }
        g_MeshElevValid = g_MeshValid = 1;
        std::filesystem::remove(mvo);
        ui.AnswerMessageBoxes({c.saved ? IDNO : IDOK});
        c.run();
        Command(ID_MESH_VOLUME_TABLE);
        const std::string before = Cp932ToUtf8(ui.ClipboardText());
        EXPECT_EQ(Lines(before), c.lines);
        EXPECT_TRUE(header(before).ends_with(*c.tail)) << header(before);
        ASSERT_EQ(WriteMvoFile(mvo.c_str()), c.saved);
        if (!c.saved) {
            EXPECT_FALSE(std::filesystem::exists(mvo));
            continue;
        }
        g_MeshVolumeNodes = 1 - g_MeshVolumeNodes;
        FILE* fp = kfopen(mvo.c_str(), "rt");
        ASSERT_NE(fp, nullptr);
        ASSERT_EQ(ReadMvoStream(mvo.c_str(), fp), 1);
        Command(ID_MESH_VOLUME_TABLE);
        EXPECT_EQ(Cp932ToUtf8(ui.ClipboardText()), before);
    }
}

// The file question comes from rows x columns = 20000 on (not rows x rows).
TEST_F(MeshOutputCommandsTest, LargeCellTableIsOfferedAsAFile)
{
    MakeMesh(100, 199);
    ui.ClipboardSet("");
    Command(ID_MESH_VOLUME_TABLE);
    EXPECT_EQ(Lines(ui.ClipboardText()), 1u + 99u * 198u);

    MakeMesh(100, 200);
    ui.ClipboardSet("");
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_MESH_VOLUME_TABLE);
    EXPECT_EQ(ui.ClipboardText(), "");
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"出力データ量が大きい為"), 0), 0u);

    const std::string csv = dir.File("cells.csv");
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES, IDOK});
    ui.NextFileDialog({csv});
    Command(ID_MESH_VOLUME_TABLE);
    const std::string text = ReadFileBytes(csv);
    EXPECT_EQ(Lines(text), 1u + 99u * 199u);
    EXPECT_EQ(Cp932ToUtf8(text.substr(0, text.find('\n') + 1)),
              U8(u8"縦番号,横番号,Ｘ座標,Ｙ座標,現況標高,計画標高,現況平均標高,計画平均標高,切土量,盛土量\r\n"));
    EXPECT_NE(text.find("\r\n1,2,10.000,0.000,"), std::string::npos);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_NE(ui.MessageBoxes()[1].text.find(U8(u8"に保存されました。")), std::string::npos);

    // A disk that fills while the table is written: said, and the file there before stays whole.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES, IDOK});
    ui.NextFileDialog({csv});
    SimulateDiskFullAfterBytes(1000);
    Command(ID_MESH_VOLUME_TABLE);
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(csv), text);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text.find(csv), 0u);
}
