// The mesh elevation dialog and command 2301 as a user drives them: the enable
// rule, the choices the opening offers, the staggered layout against the
// outline choice, and the computation the dialog chose. Headless, with the
// program frame.

#include "mesh/MeshElevDlg.h"

#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "frame/MainFrm.h"
#include "tests/mesh/MeshTestSupport.h"

#include <gtest/gtest.h>

namespace {

double Plane(double x, double y) { return 10.0 + 0.1 * x + 0.05 * y; }

class MeshElevDlgTest : public MeshDocTest {
protected:
    void SetUp() override
    {
        MeshDocTest::SetUp();
        const GridTin tin = MakeGridTin(8, 8, -10.0, -10.0, 20.0, 20.0, Plane);
        LoadTin(tin.points, tin.triangles);   // the document's start values too
        SetMeshFrame(0, 0, 0, 40, 40, 20, 20);
        g_ContourValid = 0;
    }
    void Command() { testFrame.frame->SendMessage(WM_COMMAND, ID_MESH_ELEVATIONS); }
};

}   // namespace

TEST_F(MeshElevDlgTest, EnabledWithAMeshAndSomethingToSample)
{
    EXPECT_TRUE(ui.QueryCmdUI(testFrame.frame, ID_MESH_ELEVATIONS).enabled);
    g_TriValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(testFrame.frame, ID_MESH_ELEVATIONS).enabled);
    g_ContourValid = 1;
    EXPECT_TRUE(ui.QueryCmdUI(testFrame.frame, ID_MESH_ELEVATIONS).enabled);
    g_MeshValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(testFrame.frame, ID_MESH_ELEVATIONS).enabled);
}

TEST_F(MeshElevDlgTest, OpeningChoicesAndTheStaggeredLayout)
{
    g_MeshMissingRule = 9;   // out of range: lowest
    ui.OnModal(CMeshElevCalc::IDD, [](DialogDriver& d) {
        using D = CMeshElevCalc;
        EXPECT_EQ(d.Check(D::IDC_TIN), BST_CHECKED);
        EXPECT_FALSE(d.IsEnabled(D::IDC_LINEAR));
        EXPECT_FALSE(d.IsEnabled(D::IDC_CURVE));
        EXPECT_EQ(d.Check(D::IDC_LOWEST), BST_CHECKED);
        EXPECT_FALSE(d.IsEnabled(D::IDC_ELEV));
        EXPECT_FALSE(d.IsEnabled(D::IDC_PLAN));   // no elevations yet
        EXPECT_EQ(d.Text(D::IDC_PITCH_L), "20.000");
        d.Click(D::IDC_GIVEN);
        EXPECT_TRUE(d.IsEnabled(D::IDC_ELEV));
        d.Click(D::IDC_STAGGERED);
        EXPECT_FALSE(d.IsEnabled(D::IDC_OUTLINE_YES));
        d.Click(D::IDC_STAGGERED);
        EXPECT_TRUE(d.IsEnabled(D::IDC_OUTLINE_YES));
        d.SetText(D::IDC_PITCH_W, "-5");   // refused: the pitch stays
        d.Click(D::IDC_STOP);
    });
    Command();
    EXPECT_EQ(g_MeshMissingRule, 3);
    EXPECT_EQ(g_MeshPitchW, 20.0);
    EXPECT_EQ(g_MeshElevValid, 0);   // 中止 computes nothing
}

TEST_F(MeshElevDlgTest, StartComputesFromTheTinWithTheTypedPitch)
{
    ui.OnModal(CMeshElevCalc::IDD, [](DialogDriver& d) {
        d.SetText(CMeshElevCalc::IDC_PITCH_L, "10");
        d.Click(CMeshElevCalc::IDC_START);
    });
    ui.AnswerMessageBoxes({IDNO});   // the closing save question
    Command();
    EXPECT_EQ(g_MeshPitchL, 10.0);
    EXPECT_EQ(g_MeshElevValid, 1);
    const std::vector<stMeshCell> cells = MeshCells();
    ASSERT_FALSE(cells.empty());
    for (const stMeshCell& n : cells)
        if (n.ZFlag == 1) EXPECT_NEAR(n.Z, Plane(n.X, n.Y), 0.001);
}
