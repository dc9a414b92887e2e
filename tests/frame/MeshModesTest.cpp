// The mesh modes in the running program: the frame drawn by a drag and edited by
// its handles (23), the calculation area's vertices (24), a node's elevation
// with the arrows of its dialog (25), and the commands that toggle them. The view
// is set to 4 pixels a metre around (0, 0), so that pixels and metres convert
// exactly.

#include "tests/frame/ProgramFixture.h"

#include "app/EditState.h"
#include "app/UnsavedParts.h"
#include "frame/DerivedData.h"
#include "mesh/MeshFrameDlg.h"
#include "mesh/MeshFrameEdit.h"
#include "mesh/MeshModel.h"
#include "modes/MeshModes.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "tests/support/Utf8.h"

#include <cmath>
#include <functional>

namespace {

constexpr double SCALE = 4.0;

class MeshModesTest : public ProgramTest {
protected:
    void StartWithPoints(const std::string& name = "site")
    {
        ASSERT_TRUE(Start({CopyDemo(name).c_str()}));
        g_View3D = 0;
        g_ViewCenterX = 0.0, g_ViewCenterY = 0.0, g_ViewScale = SCALE;
    }
    void TearDown() override
    {
        ClearMeshData();
        g_MeshAreaPolyCount = 0;
        ProgramTest::TearDown();
    }
    CEventModeParent* Modes() { return MainModeHolder(); }
    // The pixel of plan point (X north, Y east).
    static CPoint At(double X, double Y)
    {
        return CPoint(g_ViewWidth / 2 + static_cast<int>(std::lround(Y * SCALE)),
                      g_ViewHeight / 2 - static_cast<int>(std::lround(X * SCALE)));
    }
    static void SetFrame(double X, double Y, double rotation, double L, double W)
    {
        g_MeshOriginX = X, g_MeshOriginY = Y, g_MeshRotation = rotation;
        g_MeshLength = L, g_MeshWidth = W;
        g_MeshPitchL = g_MeshPitchW = 10.0;
        g_MeshValid = 1;
    }
    // 3 x 3 nodes 10 m apart from (0, 0) with elevations (columns north, rows
    // east), and mode 25 started on them.
    void StartNodeEditing()
    {
        StartWithPoints();
        MakeNodes();
        Command(ID_MESH_NODE_MODE);
        ASSERT_EQ(Modes()->FrontModeId(), MODE_MESH_HEIGHT_EDIT);
    }
    // The 3 x 3 nodes with their elevations on a 20 m frame at (0, 0).
    static void MakeNodes()
    {
        SetFrame(0, 0, 0, 20, 20);
        g_MeshCols = g_MeshRows = 3;
        g_MeshCellCount = 9;
        ASSERT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(9)));
        {
            CMeshCellLock lock(g_MeshCellsMem);
            for (int32_t i = 1; i <= 9; ++i) {
                stMeshCell& n = lock.Get()[i];
                n.Col = (i - 1) % 3 + 1, n.Row = (i - 1) / 3 + 1;
                n.X = (n.Col - 1) * 10.0, n.Y = (n.Row - 1) * 10.0;
                n.Z = 100.0 + i, n.PlanZ = n.Z, n.ZFlag = 1;
            }
        }
        g_MeshElevValid = 1;
        g_ShowMesh = -1;
    }
    // Mode 23 started on a present frame, its values dialog closed unchanged.
    void StartHandleEditing()
    {
        ui.OnModal(CMeshInpSel::IDD, [](DialogDriver& d) { d.Click(CMeshInpSel::IDC_EDIT); });
        ui.OnModal(CMeshSet::IDD, [](DialogDriver& d) { d.Click(CMeshSet::IDC_CLOSE); });
        Command(ID_MESH_FRAME_MODE);
        ASSERT_EQ(Modes()->FrontModeId(), MODE_MESH_SET);
        ASSERT_EQ(g_EditOp, EDIT_OP_MESH_HANDLES);
    }
    // A press: the handle it grabbed (g_EditSubOp), then the button let go
    // without a release (a move without the button).
    int Grab(CPoint p)
    {
        Modes()->OnLButtonDown(MK_LBUTTON, p);
        const int grabbed = g_EditSubOp;
        Modes()->OnMouseMove(0, p);
        return grabbed;
    }
};

} // namespace

TEST_F(MeshModesTest, CommandsToggleTheModesUnderTheirRules)
{
    ASSERT_TRUE(Start({}));
    for (UINT id : {ID_MESH_FRAME_MODE, ID_MESH_AREA_MODE, ID_MESH_NODE_MODE})
        EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, id).enabled) << id;
    StartWithPoints();
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_MESH_FRAME_MODE).enabled);
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_MESH_AREA_MODE).enabled);
    g_MeshValid = 1;
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_MESH_AREA_MODE).enabled);
    EXPECT_FALSE(ui.QueryCmdUI(g_MainFrame, ID_MESH_NODE_MODE).enabled);
    g_MeshElevValid = 1;
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_MESH_NODE_MODE).enabled);

    Command(ID_MESH_NODE_MODE);
    EXPECT_EQ(Modes()->FrontModeId(), MODE_MESH_HEIGHT_EDIT);
    EXPECT_EQ(g_EditOp, EDIT_OP_MESH_NODE);
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_MESH_NODE_MODE).checked, 1);
    Command(ID_MESH_NODE_MODE);
    EXPECT_FALSE(Modes()->HasMode(MODE_MESH_HEIGHT_EDIT));
    EXPECT_EQ(g_EditOp, 0);

    // The area: 削除 empties it and edits nothing; a right double-click ends the mode.
    g_MeshAreaPolyCount = 17;
    ui.OnModal(CMeshAreaSel::IDD, [](DialogDriver& d) { d.Click(CMeshAreaSel::IDC_DELETE); });
    Command(ID_MESH_AREA_MODE);
    EXPECT_EQ(g_MeshAreaPolyCount, 0);
    EXPECT_EQ(g_EditOp, 0);
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_MESH_AREA_MODE).checked, 1);
    Modes()->OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_FALSE(Modes()->HasMode(MODE_MESH_AREA));
}

TEST_F(MeshModesTest, ADragDrawsASquareFrameUnlessPressedAtOnce)
{
    struct Case {
        const char* name;
        bool movedFirst;
        bool defined;
    };
    const Case cases[] = {{"moved, then a drag of 30 m east", true, true},
                          {"pressed right after the start", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithPoints(c.movedFirst ? "moved" : "at-once");
        ASSERT_EQ(g_MeshValid, 0);
        Command(ID_MESH_FRAME_MODE);
        ASSERT_EQ(Modes()->FrontModeId(), MODE_MESH_SET);
        EXPECT_EQ(g_EditOp, EDIT_OP_MESH_DRAW);
        const CPoint press = At(10, 20), release = At(10, 50);
        if (c.movedFirst) Modes()->OnMouseMove(0, press + CPoint(3, 3));
        Modes()->OnLButtonDown(MK_LBUTTON, press);
        Modes()->OnMouseMove(MK_LBUTTON, release);
        std::string caption;
        ui.OnModal(CMeshSet::IDD, [&](DialogDriver& d) {
            caption = d.Caption();
            d.Click(CMeshSet::IDC_CLOSE);
        });
        Modes()->OnLButtonUp(0, release);
        EXPECT_EQ(caption, U8(u8"メッシュエリア設定"));   // the dialog opens either way
        EXPECT_EQ(g_EditOp, EDIT_OP_MESH_HANDLES);
        EXPECT_EQ(g_MeshValid, c.defined ? 1 : 0);
        if (!c.defined) continue;
        EXPECT_DOUBLE_EQ(g_MeshOriginX, 10.0);
        EXPECT_DOUBLE_EQ(g_MeshOriginY, 20.0);
        EXPECT_DOUBLE_EQ(g_MeshRotation, 0.0);
        EXPECT_DOUBLE_EQ(g_MeshLength, 30.0);
        EXPECT_DOUBLE_EQ(g_MeshWidth, 30.0);
        EXPECT_EQ(g_MeshPitchL, 20.0);
        EXPECT_EQ(g_MeshPitchW, 20.0);
        Command(ID_MESH_FRAME_MODE);
        EXPECT_FALSE(Modes()->HasMode(MODE_MESH_SET));
        ClearMeshData();
    }
}

TEST_F(MeshModesTest, HandlesAreGrabbedByTheirPixelDistance)
{
    StartWithPoints();
    // θ 0, L 100 north, W 50 east from (0, 0).
    SetFrame(0, 0, 0, 100, 50);
    StartHandleEditing();
    const CPoint origin = At(0, 0), wEnd = At(0, 50);
    EXPECT_EQ(Grab(origin + CPoint(4, -3)), MESH_HANDLE_ORIGIN);   // 7 pixels
    EXPECT_EQ(Grab(origin + CPoint(4, -4)), 0);                    // 8 pixels
    EXPECT_EQ(Grab(wEnd + CPoint(-4, -4)), MESH_HANDLE_W_END);      // 8 pixels from another handle
    EXPECT_EQ(Grab(wEnd + CPoint(-5, -4)), 0);
    // The far corner dragged to O + (30, 40): W 40, L 30; the area is dropped.
    g_MeshAreaPolyCount = 17;
    Modes()->OnLButtonDown(MK_LBUTTON, At(100, 50));
    ASSERT_EQ(g_EditSubOp, MESH_HANDLE_FAR);
    Modes()->OnMouseMove(MK_LBUTTON, At(30, 40));
    Modes()->OnLButtonUp(0, At(30, 40));
    EXPECT_NEAR(g_MeshWidth, 40.0, 1e-9);
    EXPECT_NEAR(g_MeshLength, 30.0, 1e-9);
    EXPECT_EQ(g_MeshAreaPolyCount, 0);
    EXPECT_EQ(g_EditSubOp, 0);
}

TEST_F(MeshModesTest, OfTwoEquallyNearHandlesTheLaterWins)
{
    StartWithPoints();
    // W 2 m: the L end (P3) and the middle of P2-P3 lie 4 pixels apart.
    SetFrame(0, 0, 0, 100, 2);
    StartHandleEditing();
    EXPECT_EQ(Grab(At(100, 0.5)), MESH_HANDLE_L_SIDE);
    EXPECT_EQ(Grab(At(100, 0)), MESH_HANDLE_L_END);
}

TEST_F(MeshModesTest, AreaVerticesArePickedWithinSevenPixelsAndDragged)
{
    StartWithPoints();
    SetFrame(0, 0, 0, 40, 40);
    ui.OnModal(CMeshAreaSel::IDD, [](DialogDriver& d) { d.Click(CMeshAreaSel::IDC_EDIT); });
    MarkUnmodified(DATA_PARTS_ALL);
    Command(ID_MESH_AREA_MODE);
    ASSERT_EQ(g_EditOp, EDIT_OP_MESH_AREA);
    ASSERT_EQ(g_MeshAreaPolyCount, 17);   // made from the frame
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_MESH));   // the area is saved with the mesh
    MarkUnmodified(DATA_PARTS_ALL);
    const CPoint third = At(g_MeshAreaPoly[3].x, g_MeshAreaPoly[3].y);
    Modes()->OnLButtonDown(MK_LBUTTON, third + CPoint(0, 8));
    EXPECT_EQ(g_MeshAreaPickIndex, 0);
    Modes()->OnLButtonDown(MK_LBUTTON, third + CPoint(7, 0));
    EXPECT_EQ(g_MeshAreaPickIndex, 3);
    // Vertex 1 takes the closing vertex with it.
    Modes()->OnLButtonDown(MK_LBUTTON, At(0, 0) + CPoint(-5, 4));
    ASSERT_EQ(g_MeshAreaPickIndex, 1);
    Modes()->OnMouseMove(MK_LBUTTON, At(-5, -6));
    EXPECT_DOUBLE_EQ(g_MeshAreaPoly[1].x, -5.0);
    EXPECT_DOUBLE_EQ(g_MeshAreaPoly[1].y, -6.0);
    EXPECT_DOUBLE_EQ(g_MeshAreaPoly[17].x, -5.0);
    EXPECT_DOUBLE_EQ(g_MeshAreaPoly[17].y, -6.0);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_MESH));
}

TEST_F(MeshModesTest, NodeDialogStepsBetweenNodesAndStoresWhatIsTyped)
{
    StartNodeEditing();

    struct Seen {
        std::string label;
        bool colUp, colDown, rowDown, rowUp;
    };
    std::vector<Seen> seen;
    int32_t nodeShown = 0;
    auto look = [&](DialogDriver& d) {
        seen.push_back({d.Text(CMeshEdit::IDC_LABEL), d.IsEnabled(CMeshEdit::IDC_COL_UP),
                        d.IsEnabled(CMeshEdit::IDC_COL_DOWN), d.IsEnabled(CMeshEdit::IDC_ROW_DOWN),
                        d.IsEnabled(CMeshEdit::IDC_ROW_UP)});
    };
    ui.OnModal(CMeshEdit::IDD, [&](DialogDriver& d) {
        nodeShown = g_MeshEditNode;
        look(d);
        d.Click(CMeshEdit::IDC_COL_UP);   // to column 2
        look(d);
        d.SetText(CMeshEdit::IDC_ELEV, "55.5");
        d.Click(CMeshEdit::IDC_MISSING);
        d.Click(CMeshEdit::IDC_CLOSE);
    });
    const CPoint node1 = At(0, 0);
    MarkUnmodified(DATA_PARTS_ALL);
    Modes()->OnLButtonDown(MK_LBUTTON, node1);
    Modes()->OnLButtonUp(0, node1 + CPoint(2, 1));
    EXPECT_EQ(nodeShown, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].label, "1/1");
    EXPECT_TRUE(seen[0].colUp && seen[0].rowUp);
    EXPECT_FALSE(seen[0].colDown || seen[0].rowDown);
    EXPECT_EQ(seen[1].label, "2/1");
    EXPECT_TRUE(seen[1].colUp && seen[1].colDown);
    EXPECT_EQ(g_MeshEditNode, 0);
    {
        CMeshCellLock lock(g_MeshCellsMem);
        EXPECT_EQ(lock.Get()[2].Z, 55.5);
        EXPECT_EQ(lock.Get()[2].ZFlag, 0);
        EXPECT_EQ(lock.Get()[1].Z, 101.0);
    }
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_MESH));   // the elevations are saved with the mesh
    MarkUnmodified(DATA_PARTS_ALL);
    // The far corner node: its up and right arrows are greyed.
    seen.clear();
    ui.OnModal(CMeshEdit::IDD, [&](DialogDriver& d) {
        look(d);
        d.Click(CMeshEdit::IDC_CLOSE);
    });
    const CPoint node9 = At(20, 20);
    Modes()->OnLButtonDown(MK_LBUTTON, node9);
    Modes()->OnLButtonUp(0, node9);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].label, "3/3");
    EXPECT_FALSE(seen[0].colUp || seen[0].rowUp);
    EXPECT_TRUE(seen[0].colDown && seen[0].rowDown);
    EXPECT_EQ(ModifiedParts(), 0u);   // looked at, nothing typed
}

// The cut and fill of the cells are computed from the nodes' elevations: an
// elevation typed or a node marked missing leaves them behind (no volume labels,
// no volume file) until they are computed again; a node only looked at keeps them.
TEST_F(MeshModesTest, ANodeElevationEditDropsTheVolumesComputedBefore)
{
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> edit;
        bool volumesKept;
    };
    const Case cases[] = {
        {"elevation typed", [](DialogDriver& d) { d.SetText(CMeshEdit::IDC_ELEV, "55.5"); }, false},
        {"marked missing", [](DialogDriver& d) { d.Click(CMeshEdit::IDC_MISSING); }, false},
        {"looked at", [](DialogDriver&) {}, true},
    };
    StartNodeEditing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MeshVolumeValid = 1;   // as after a volume run
        g_ShowMeshVolume = 1;
        ui.OnModal(CMeshEdit::IDD, [&](DialogDriver& d) {
            c.edit(d);
            d.Click(CMeshEdit::IDC_CLOSE);
        });
        const CPoint node5 = At(10, 10);
        Modes()->OnLButtonDown(MK_LBUTTON, node5);
        Modes()->OnLButtonUp(0, node5);
        EXPECT_EQ(g_MeshVolumeValid != 0, c.volumesKept);
        EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_VIEW_MESH_VOLUME).enabled, c.volumesKept);
    }
}

// The nodes' elevations, and the plan elevations and volumes made from them,
// stand on the places and pitches of the frame they were computed on: a frame
// moved, turned, resized or given other pitches leaves them behind (the volume
// run would take the new pitches for the old cells), until the elevations are
// computed on the new frame; a frame only looked at keeps them.
TEST_F(MeshModesTest, AChangedFrameDropsTheElevationsAndVolumesOfTheFrameBefore)
{
    auto valuesTyped = [this](int field, const char* text) {
        return [this, field, text] {
            ui.OnModal(CMeshInpSel::IDD, [](DialogDriver& d) { d.Click(CMeshInpSel::IDC_EDIT); });
            ui.OnModal(CMeshSet::IDD, [&](DialogDriver& d) {
                if (field) d.SetText(field, text);
                d.Click(CMeshSet::IDC_CLOSE);
            });
            Command(ID_MESH_FRAME_MODE);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool kept;
    };
    const Case cases[] = {
        {"pitch typed", valuesTyped(CMeshSet::IDC_PITCH_L, "20.000"), false},
        {"origin typed", valuesTyped(CMeshSet::IDC_ORIGIN_X, "5.000"), false},
        {"values looked at", valuesTyped(0, nullptr), true},
        {"far corner dragged",
         [this] {
             StartHandleEditing();
             Modes()->OnLButtonDown(MK_LBUTTON, At(20, 20));
             ASSERT_EQ(g_EditSubOp, MESH_HANDLE_FAR);
             Modes()->OnMouseMove(MK_LBUTTON, At(30, 30));
             ui.OnModal(CMeshSet::IDD, [](DialogDriver& d) { d.Click(CMeshSet::IDC_CLOSE); });
             Modes()->OnLButtonUp(0, At(30, 30));
         },
         false},
        {"a new frame drawn",
         [this] {
             ui.OnModal(CMeshInpSel::IDD, [](DialogDriver& d) { d.Click(CMeshInpSel::IDC_NEW); });
             Command(ID_MESH_FRAME_MODE);
             Modes()->OnMouseMove(0, At(13, 23));
             Modes()->OnLButtonDown(MK_LBUTTON, At(10, 20));
             Modes()->OnMouseMove(MK_LBUTTON, At(10, 50));
             ui.OnModal(CMeshSet::IDD, [](DialogDriver& d) { d.Click(CMeshSet::IDC_CLOSE); });
             Modes()->OnLButtonUp(0, At(10, 50));
         },
         false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithPoints("site" + std::to_string(++run));
        MakeNodes();
        ClearPlanMesh();
        g_MeshPlanValid = 1;
        g_MeshVolumeValid = 1;   // as after a volume run
        g_ShowMeshElev = g_ShowMeshVolume = 1;
        // A plan registered, in plan coordinates: it outlives any frame.
        const int32_t plan = AppendMeshPlanEntry();
        ASSERT_EQ(plan, 1);
        std::snprintf(g_MeshPlanList[plan].Name, sizeof(g_MeshPlanList[plan].Name), "%s", "P1");
        c.change();
        EXPECT_EQ(g_MeshPlanListCount, 1);
        EXPECT_STREQ(g_MeshPlanList[1].Name, "P1");
        EXPECT_EQ(g_MeshElevValid != 0, c.kept);
        EXPECT_EQ(g_MeshPlanValid != 0, c.kept);
        EXPECT_EQ(g_MeshVolumeValid != 0, c.kept);
        EXPECT_EQ(g_MeshCols == 3 && g_MeshRows == 3, c.kept);   // no grid of the frame before is drawn
        EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_VIEW_MESH_VOLUME).enabled, c.kept);
        EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_MESH_NODE_MODE).enabled, c.kept);
        if (Modes()->HasMode(MODE_MESH_SET)) Command(ID_MESH_FRAME_MODE);
        ClearMeshData();
    }
}
