// The background-drawing commands in the running program: the picture, the
// information panel and the placement window are offered only with drawing
// records (the placement only in the plan view), the panel's command shows a
// check while it is open, both windows toggle with their modes, and the
// picture replaces the image's path only when it is made.

#include "tests/frame/ProgramFixture.h"

#include "background/BackImage.h"
#include "dxf/DxfInfoDlg.h"
#include "dxf/DxfPictureDlg.h"
#include "dxf/DxfPosSetDlg.h"
#include "dxf/DxfStore.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/kernel/GlobalMemory.h"

#include <cstring>

namespace {

class DxfCommandsTest : public ProgramTest {
protected:
    void TearDown() override
    {
        ProgramTest::TearDown();
        g_DxfVertexCount = 0;
        g_View3D = 0;
    }
    // The demo site with a two-record polyline across it.
    void StartWithDrawing()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        AddDrawing();
    }
    bool Enabled(UINT id) { return ui.QueryCmdUI(g_MainFrame, id).enabled; }
};

} // namespace

TEST_F(DxfCommandsTest, CommandsNeedDrawingRecordsAndThePlacementNeedsThePlanView)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    for (UINT id : {ID_BACK_DXF_PICTURE, ID_BACK_DXF_INFO, ID_BACK_DXF_POS_SET}) EXPECT_FALSE(Enabled(id)) << id;
    AddDrawing();
    const struct {
        int view3D;
        bool picture, info, placement;
    } cases[] = {{0, true, true, true}, {1, true, true, false}};
    for (const auto& c : cases) {
        g_View3D = c.view3D;
        EXPECT_EQ(Enabled(ID_BACK_DXF_PICTURE), c.picture) << c.view3D;
        EXPECT_EQ(Enabled(ID_BACK_DXF_INFO), c.info) << c.view3D;
        EXPECT_EQ(Enabled(ID_BACK_DXF_POS_SET), c.placement) << c.view3D;
    }
}

TEST_F(DxfCommandsTest, PanelAndPlacementToggleWithTheirModes)
{
    StartWithDrawing();
    CEventModeParent* modes = MainModeHolder();
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_BACK_DXF_INFO).checked, 0);
    Command(ID_BACK_DXF_INFO);
    ASSERT_NE(g_DxfInfoDlg, nullptr);
    EXPECT_TRUE(modes->HasMode(MODE_DXF_INFO_ID));
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_BACK_DXF_INFO).checked, 1);
    Command(ID_BACK_DXF_INFO);
    EXPECT_EQ(g_DxfInfoDlg, nullptr);
    EXPECT_FALSE(modes->HasMode(MODE_DXF_INFO_ID));
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_BACK_DXF_INFO).checked, 0);

    Command(ID_BACK_DXF_POS_SET);
    ASSERT_NE(g_DxfPosSetDlg, nullptr);
    EXPECT_TRUE(modes->HasMode(MODE_DXF_POS_SET_ID));
    Command(ID_BACK_DXF_POS_SET);
    EXPECT_EQ(g_DxfPosSetDlg, nullptr);
    EXPECT_FALSE(modes->HasMode(MODE_DXF_POS_SET_ID));
}

TEST_F(DxfCommandsTest, PictureReplacesTheImagePathOnlyWhenMade)
{
    StartWithDrawing();
    std::strcpy(g_MainImagePath, "old.bmp");
    const struct {
        int button;
        const char* path;
    } cases[] = {{IDCANCEL, "old.bmp"}, {IDOK, ""}};
    for (const auto& c : cases) {
        ui.OnModal(CDxf2bmp::IDD, [&](DialogDriver& d) { d.Click(c.button); });
        Command(ID_BACK_DXF_PICTURE);
        EXPECT_STREQ(g_MainImagePath, c.path) << c.button;
    }
    EXPECT_NE(g_MainImageBits, nullptr);
}

// 背景DXF選択 reads the chosen file at once, with the reader's own options: no
// options dialog comes between the file and the drawing.
TEST_F(DxfCommandsTest, SelectingADrawingReadsItWithTheReadersOptions)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ASSERT_EQ(g_DxfVertexCount, 0);
    ui.NextFileDialog({TestDataPath("dxf", "entities.dxf")});
    Command(ID_BACK_DXF_SELECT);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_TRUE(ui.FileDialogs()[0].open);
    EXPECT_GT(g_DxfVertexCount, 0);

    // Cancelled: nothing more is read.
    const int32_t records = g_DxfVertexCount;
    ui.NextFileDialogCancel();
    Command(ID_BACK_DXF_SELECT);
    EXPECT_EQ(g_DxfVertexCount, records);
}
