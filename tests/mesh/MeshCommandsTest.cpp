// The frame's mesh file commands: which are available when, and reading a mesh
// file and a mesh volume file through them as a user does (file dialog, view).
// Headless, with the program frame.

#include "frame/MainFrm.h"
#include "mesh/MeshFiles.h"
#include "tests/mesh/MeshTestSupport.h"
#include "tests/mesh/SmallMesh.h"

#include <gtest/gtest.h>

namespace {

class MeshCommandsTest : public MeshDocTest {
protected:
    // A 3 x 2 grid with elevations and volumes, written as path.
    void WriteSmallMesh(const std::string& path, bool volume)
    {
        SetMeshFrame(10, 20, 0, 20, 10, 10, 10);
        FillSmallMesh();
        ASSERT_TRUE(volume ? WriteMvoFile(path.c_str()) : WriteMeshFile(path.c_str()));
        ResetMeshState();
    }
    void Command(UINT id) { testFrame.frame->SendMessage(WM_COMMAND, id); }
};

} // namespace

TEST_F(MeshCommandsTest, ReadingIsAlwaysAvailableSavingOnlyWithAMesh)
{
    CMainFrame* frame = testFrame.frame;
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_MESH_FILE_OPEN).enabled);
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_MESH_VOLUME_OPEN).enabled);
    EXPECT_FALSE(ui.QueryCmdUI(frame, ID_MESH_FILE_SAVE).enabled);
    g_MeshValid = 1;
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_MESH_FILE_SAVE).enabled);
}

TEST_F(MeshCommandsTest, TheCommandsReadAndSaveThroughTheirDialogs)
{
    const std::string msh = dir.File("cmd.msh"), mvo = dir.File("cmd.mvo"), saved = dir.File("saved.msh");
    WriteSmallMesh(msh, false);
    WriteSmallMesh(mvo, true);

    ui.NextFileDialog({msh});
    Command(ID_MESH_FILE_OPEN);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_TRUE(ui.FileDialogs()[0].open);
    EXPECT_EQ(ui.FileDialogs()[0].title, "メッシュデータ読み込み");
    EXPECT_EQ(g_MeshCellCount, 6);
    EXPECT_EQ(MeshCells()[5].Z, 106);

    ui.NextFileDialog({saved});
    Command(ID_MESH_FILE_SAVE);
    EXPECT_EQ(ui.FileDialogs().back().title, "メッシュデータ書き込み");
    EXPECT_EQ(ui.FileDialogs().back().fileName, msh);
    EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(msh));

    ResetMeshState();
    ui.NextFileDialog({mvo});
    Command(ID_MESH_VOLUME_OPEN);
    EXPECT_EQ(ui.FileDialogs().back().title, "メッシュ土量ファイルの選択");
    EXPECT_EQ(g_MeshVolumeValid, 1);
    EXPECT_EQ(MeshCells()[0].Z, 101);

    // Cancelled: nothing read, nothing said.
    ResetMeshState();
    ui.NextFileDialogCancel();
    Command(ID_MESH_FILE_OPEN);
    EXPECT_EQ(g_MeshValid, 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}
