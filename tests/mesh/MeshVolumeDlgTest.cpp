// The mesh earthwork dialog and command 2317 as a user drives them: what is
// enabled when, the files read in the dialog, and which method each way of
// leaving it runs. Headless, with the program frame; no view.

#include "mesh/MeshVolumeDlg.h"

#include "frame/MainFrm.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshVolumeReport.h"
#include "tests/mesh/MeshTestSupport.h"
#include "platform/text/Cp932.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

namespace {

class MeshVolumeDlgTest : public MeshDocTest {
protected:
    void SetUp() override
    {
        MeshDocTest::SetUp();
        current = dir.File("now.msh");
        plan = dir.File("plan.msh");
        WriteGrid(current, 10.0);
        WriteGrid(plan, 12.0);
    }
    // A 2 x 2 node mesh (one 20 x 20 cell) with every node at z, written as path.
    void WriteGrid(const std::string& path, double z)
    {
        SetMeshFrame(0, 0, 0, 20, 20, 20, 20);
        g_MeshCols = g_MeshRows = 2;
        g_MeshCellCount = 4;
        g_MeshElevValid = 1;
        ASSERT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(4)));
        {
            CMeshCellLock lock(g_MeshCellsMem);
            for (int32_t i = 1; i <= 4; ++i) {
                stMeshCell& c = lock.Get()[i];
                c.Col = (i - 1) % 2 + 1;
                c.Row = (i - 1) / 2 + 1;
                c.X = (c.Row - 1) * 20.0;
                c.Y = (c.Col - 1) * 20.0;
                c.Z = c.PlanZ = z;
                c.ZFlag = 1;
            }
        }
        ASSERT_TRUE(WriteMeshFile(path.c_str()));
        ResetMeshState();
    }
    // The command (a mesh exists) with the dialog scripted; the user loads both
    // files first when load is set.
    void Run(bool load, const std::function<void(DialogDriver&)>& script)
    {
        g_MeshValid = 1;
        ui.OnModal(CVolCalc::IDD, [&](DialogDriver& d) {
            if (load) {
                ui.NextFileDialog({current});
                d.Click(CVolCalc::IDC_CURRENT);
                ui.NextFileDialog({plan});
                d.Click(CVolCalc::IDC_PLAN);
            }
            script(d);
        });
        testFrame.frame->SendMessage(WM_COMMAND, ID_MESH_VOLUME_CALC);
    }

    std::string current, plan;
};

}   // namespace

TEST_F(MeshVolumeDlgTest, EnabledWithAMeshOnly)
{
    EXPECT_FALSE(ui.QueryCmdUI(testFrame.frame, ID_MESH_VOLUME_CALC).enabled);
    g_MeshValid = 1;
    EXPECT_TRUE(ui.QueryCmdUI(testFrame.frame, ID_MESH_VOLUME_CALC).enabled);
}

TEST_F(MeshVolumeDlgTest, ControlsFollowTheFilesAndTheMethod)
{
    g_MeshVolumeMethod = 7;        // any other value is the four-point average
    g_MeshVolumeZeroTol = 0.25;
    g_MeshVolumeDecimals = 2;
    Run(false, [&](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"メッシュ土量計算"));
        for (int id : {CVolCalc::IDC_CALC, CVolCalc::IDC_AREA_RUN, CVolCalc::IDC_PLAN, CVolCalc::IDC_CLEAR})
            EXPECT_FALSE(d.IsEnabled(id)) << id;
        EXPECT_EQ(d.Text(CVolCalc::IDC_ZERO_TOL), "0.250");
        EXPECT_EQ(d.Check(CVolCalc::IDC_AVERAGE), BST_CHECKED);
        EXPECT_EQ(d.Check(CVolCalc::IDC_PARTIAL_YES), BST_CHECKED);
        EXPECT_EQ(d.Text(CVolCalc::IDC_VOLUME_DECIMALS), "2");

        ui.NextFileDialog({current});
        d.Click(CVolCalc::IDC_CURRENT);
        EXPECT_TRUE(d.IsEnabled(CVolCalc::IDC_PLAN));
        EXPECT_FALSE(d.IsEnabled(CVolCalc::IDC_CALC));
        EXPECT_NE(d.Text(CVolCalc::IDC_CURRENT_NAME).find("now.msh"), std::string::npos);
        ui.NextFileDialog({plan});
        d.Click(CVolCalc::IDC_PLAN);
        EXPECT_NE(d.Text(CVolCalc::IDC_PLAN_NAMES).find("plan.msh"), std::string::npos);
        for (int id : {CVolCalc::IDC_CALC, CVolCalc::IDC_AREA_RUN, CVolCalc::IDC_CLEAR})
            EXPECT_TRUE(d.IsEnabled(id)) << id;

        // One-point and prism: no partial cells and no checking run.
        for (int method : {CVolCalc::IDC_ONE_POINT, CVolCalc::IDC_PRISM}) {
            d.Click(method);
            EXPECT_FALSE(d.IsEnabled(CVolCalc::IDC_AREA_RUN));
            EXPECT_FALSE(d.IsEnabled(CVolCalc::IDC_PARTIAL_NO));
            EXPECT_TRUE(d.IsEnabled(CVolCalc::IDC_CALC));
        }
        d.Click(CVolCalc::IDC_AVERAGE);
        EXPECT_TRUE(d.IsEnabled(CVolCalc::IDC_PARTIAL_NO));

        d.Click(CVolCalc::IDC_CLEAR);
        EXPECT_EQ(g_MeshPlanValid, 0);
        EXPECT_EQ(d.Text(CVolCalc::IDC_PLAN_NAMES), "");
        EXPECT_FALSE(d.IsEnabled(CVolCalc::IDC_CALC));
        d.Click(CVolCalc::IDC_STOP);
    });
    EXPECT_EQ(g_MeshVolumeMethod, 0);
    EXPECT_EQ(g_MeshVolumeValid, 0);
}

TEST_F(MeshVolumeDlgTest, AFileThatIsNotReadLeavesCalculationOff)
{
    const std::string broken = dir.File("gone.msh");   // removed after it was chosen
    Run(false, [&](DialogDriver& d) {
        ui.NextFileDialog({broken});
        d.Click(CVolCalc::IDC_CURRENT);
        EXPECT_FALSE(d.IsEnabled(CVolCalc::IDC_PLAN));
        d.Close();
    });
    EXPECT_FALSE(ui.MessageBoxes().empty());   // the reader named the file
}

// Each way out of the dialog against what it computes on a 2 x 2 node mesh (one 20 x 20 cell) whose
// plan lies 2 above the current surface (the checking run gives the area).
TEST_F(MeshVolumeDlgTest, TheWayOutChoosesTheRun)
{
    struct Case {
        const char* name;
        int method, button;
        bool runs;
        double fill;    // of node 1
        int total;      // fill total reported
        const char8_t* caption = u8"盛土[";   // what the total is told as
        int answer = IDNO;                    // to the totals: No to the save, OK to an area total
    };
    const Case cases[] = {
        {"four-point average", CVolCalc::IDC_AVERAGE, CVolCalc::IDC_CALC, true, 800.0, 800},
        {"checking area run", CVolCalc::IDC_AVERAGE, CVolCalc::IDC_AREA_RUN, true, 400.0, 400, u8"水平面積[ ", IDOK},
        {"one-point", CVolCalc::IDC_ONE_POINT, CVolCalc::IDC_CALC, true, 800.0, 3200},
        {"prism", CVolCalc::IDC_PRISM, CVolCalc::IDC_CALC, true, 800.0, 800},
        {"stop", CVolCalc::IDC_AVERAGE, CVolCalc::IDC_STOP, false, 0.0, 0},
        {"enter in the dialog", CVolCalc::IDC_AVERAGE, 0, false, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMeshState();
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({c.answer});
        Run(true, [&](DialogDriver& d) {
            d.Click(c.method);
            if (c.button) d.Click(c.button);
            else d.PressEnter();
            if (!d.IsEnded()) d.Close();
        });
        EXPECT_EQ(g_MeshVolumeValid, c.runs ? 1 : 0);
        if (!c.runs) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(c.caption) + std::to_string(c.total) + ".0"), std::string::npos);
        EXPECT_DOUBLE_EQ(MeshCells(1)[0].Fill, c.fill);
    }
}
