// Sections along mesh rows and columns as the user runs them: the whole run over
// a TIN, and dialog 2056 with command 2305 as a user drives them.

#include "mesh/MeshSections.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "frame/MainFrm.h"
#include "tests/mesh/MeshTestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixture with a TIN on the plane z = 10 + 0.1x + 0.05y and, over it, an unrotated mesh frame 100
// along L by 60 along W with a pitch of 20 both ways; the expected figures below follow from that
// frame.
class MeshSectionsTest : public MeshDocTest {
protected:
    void SetUp() override
    {
        MeshDocTest::SetUp();
        const GridTin tin =
            MakeGridTin(8, 8, -10.0, -10.0, 20.0, 20.0, [](double x, double y) { return 10.0 + 0.1 * x + 0.05 * y; });
        LoadTin(tin.points, tin.triangles);   // the document's start values too
        SetMeshFrame(0, 0, 0, 100, 60, 20, 20);
    }
};

}   // namespace

TEST_F(MeshSectionsTest, RunAlongLNamesStationsAndReachesAcrossW)
{
    g_PlusStationCount = 0;
    ui.AnswerMessageBoxes({IDNO});
    CalcMeshCrossSections(MESH_SECTION_FROM_TIN, 0, MESH_SECTION_ALONG_L);
    EXPECT_EQ(g_IpCount, 2);
    double ex, ey;
    // The alignment follows the mesh edge along L, so its second point must lie at 0 across W and
    // 100 along L.
    MeshFramePoint(MeshAxes(), 0.0, 100.0, &ex, &ey);
    EXPECT_NEAR(g_IpPoints[2].x, ex, 1e-9);
    EXPECT_NEAR(g_IpPoints[2].y, ey, 1e-9);
    // 100 / 20 + 1 = 6 stations, at chainages 0, 20 and so on to 100; the assert stops the test
    // before the loop reads records that were not filled.
    ASSERT_EQ(g_RsnStationCount, 6);
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(g_RsnStations[i].name, std::to_string(i) + "-1");
        EXPECT_NEAR(g_RsnStations[i].chainage, (i - 1) * 20.0, 1e-9);
        // The right end lies the whole width of 60 from the station, not half of it.
        EXPECT_NEAR(std::hypot(g_RsnStations[i].rightX - g_RsnStations[i].x, g_RsnStations[i].rightY - g_RsnStations[i].y),
                    60.0, 1e-6);
    }
}

TEST_F(MeshSectionsTest, DialogChoicesAndTheCommand)
{
    CMainFrame* frame = testFrame.frame;
    g_ContourValid = 0;
    g_TriValid = 0;
    g_MeshElevValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(frame, ID_MESH_SECTIONS).enabled);
    // A valid TIN alone is enough to enable the command; the flag counts as set at -1 as well as
    // 1.
    g_TriValid = -1;
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_MESH_SECTIONS).enabled);

    // No mesh elevations: only the crossings; the TIN chosen, contours off.
    g_MeshSectionDir = MESH_SECTION_ALONG_W;
    g_IpCount = 0;
    ui.OnModal(CMeshJodn::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.Check(CMeshJodn::IDC_CROSSINGS), BST_CHECKED);
        EXPECT_FALSE(d.IsEnabled(CMeshJodn::IDC_NODES));
        EXPECT_FALSE(d.IsEnabled(CMeshJodn::IDC_BOTH));
        EXPECT_FALSE(d.IsEnabled(CMeshJodn::IDC_CONTOURS));
        EXPECT_EQ(d.Check(CMeshJodn::IDC_TIN), BST_CHECKED);
        EXPECT_EQ(d.Check(CMeshJodn::IDC_ALONG_W), BST_CHECKED);
        // Changed before the stop on purpose: the direction is remembered even when the dialog
        // runs nothing.
        d.Click(CMeshJodn::IDC_ALONG_L);
        d.Click(CMeshJodn::IDC_STOP);
    });
    frame->SendMessage(WM_COMMAND, ID_MESH_SECTIONS);
    EXPECT_EQ(g_IpCount, 0);   // 中止: nothing laid
    EXPECT_EQ(g_MeshSectionDir, MESH_SECTION_ALONG_L);

    // An existing alignment is replaced only after the user agreed.
    g_IpCount = 3;
    // With mesh elevations valid the dialog opens on nodes and crossings together instead of
    // crossings alone.
    g_MeshElevValid = 1;
    ui.OnModal(CMeshJodn::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.Check(CMeshJodn::IDC_ALONG_L), BST_CHECKED);   // the last direction
        EXPECT_EQ(d.Check(CMeshJodn::IDC_BOTH), BST_CHECKED);
        d.Click(CMeshJodn::IDC_START);
    });
    ui.AnswerMessageBoxes({IDCANCEL});
    frame->SendMessage(WM_COMMAND, ID_MESH_SECTIONS);
    EXPECT_EQ(g_IpCount, 3);
    // Boxes gather over the whole test, so a count of one also shows that the stopped dialog asked
    // nothing.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"置き換え")), std::string::npos);
}
