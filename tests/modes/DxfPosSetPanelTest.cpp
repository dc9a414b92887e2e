// Placing the background drawing by control points as the user drives it: the
// window with mode 41, vertex buttons, snapped and raw picks, survey points by
// click and by numbers, 登録, リセット and キャンセル, and closing by the command.

#include "tests/modes/EditModeFixture.h"

#include "dxf/DxfGeoref.h"
#include "dxf/DxfPosSetDlg.h"
#include "dxf/DxfReader.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int VERTEX1 = 1174, VERTEX2 = 1175, VERTEX3 = 1176, SNAP_VERTEX = 1311, SNAP_CROSSING = 2434, MOUSE = 1161,
              NUMBERS = 1593, RESET = 1723, X_EDIT = 1341, Y_EDIT = 1339,
              PROJECTIVE = 1614;

class DxfPosSetPanelTest : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        g_DxfGeoref = stDxfGeoref{};
        g_DxfGeoref.a = 1, g_DxfGeoref.scale = 1;
        g_DxfFilePath[0] = '\0';
        ResizeDxfVertexArray(16);
        auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        const double pts[3][2] = {{5, 5}, {6, 5}, {6, 6}};
        for (int k = 0; k < 3; ++k) {
            v[k + 1] = stDxfVertex{};
            v[k + 1].kind = k == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
            v[k + 1].X = v[k + 1].origX = pts[k][0];
            v[k + 1].Y = v[k + 1].origY = pts[k][1];
        }
        GlobalUnlock(g_DxfVertices);
        g_DxfVertexCount = 3;
    }
    void TearDown() override
    {
        if (g_DxfPosSetDlg) g_DxfPosSetDlg->DestroyWindow();
        EditModeTest::TearDown();
    }
    // The window and its mode over the test's plan view (登録 refits the view).
    void Open()
    {
        LoadPlanView(800, 500, 40, 5, 5);
        new CDxfPosSet;
        Modes().StartMode(MODE_DXF_POS_SET_ID, &g_DxfPosSetDlg, true);
    }
    static void Press(int id, bool check = true)
    {
        g_DxfPosSetDlg->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
        g_DxfPosSetDlg->SendMessage(WM_COMMAND, static_cast<WPARAM>(id));
    }
    static std::vector<double> Records()
    {
        const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
        std::vector<double> xy;
        for (int32_t i = 1; i <= g_DxfVertexCount; ++i) xy.insert(xy.end(), {v[i].X, v[i].Y});
        GlobalUnlock(g_DxfVertices);
        return xy;
    }
    // Vertex n picked on the drawing at (X, Y) snapped to a vertex, then its survey point clicked at (sX, sY).
    void Pair(int n, double X, double Y, double sX, double sY)
    {
        Press(VERTEX1 + n - 1);
        Press(SNAP_VERTEX);
        Click(Pixel(X, Y));
        Press(MOUSE);
        Click(Pixel(sX, sY));
    }
};

} // namespace

TEST_F(DxfPosSetPanelTest, OnePairShiftsAndTwoPairsGiveAnExactSimilarity)
{
    Open();
    ASSERT_TRUE(Modes().HasMode(MODE_DXF_POS_SET_ID));
    // 頂点３ before 頂点２ is registered stays released.
    Press(VERTEX3);
    EXPECT_EQ(g_DxfPosSetDlg->IsDlgButtonChecked(VERTEX3), BST_UNCHECKED);
    EXPECT_EQ(g_EditOp, 0);

    Pair(1, 5.05, 4.95, 7, 8);   // snapped to the first record (5, 5)
    EXPECT_EQ(g_DxfGeoref.pointFlag[0], 1);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.drawing[0][0] + g_DxfGeoref.drawing[0][1], 10.0);
    g_DxfPosSetDlg->SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(g_DxfPosSetDlg, nullptr);
    EXPECT_FALSE(Modes().HasMode(MODE_DXF_POS_SET_ID));
    const std::vector<double> shifted = {7, 8, 8, 8, 8, 9};
    const std::vector<double> got = Records();
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], shifted[k], 1e-9) << k;

    // Two pairs: the drawing turned a quarter and doubled, met exactly.
    Open();
    Pair(1, 7, 8, 5, 5);
    Pair(2, 8, 8, 5, 7);   // drawing (6, 5) - (5, 5) along X becomes 2 m along Y
    g_DxfPosSetDlg->SendMessage(WM_COMMAND, IDOK);
    const std::vector<double> turned = {5, 5, 5, 7, 3, 7};
    const std::vector<double> after = Records();
    for (size_t k = 0; k < after.size(); ++k) EXPECT_NEAR(after[k], turned[k], 1e-9) << k;
}

// 登録 writes the control points beside the drawing; when the disk cannot take
// them, the file of the placement before stays whole and the user is told.
TEST_F(DxfPosSetPanelTest, APlacementTheDiskCannotTakeKeepsTheFileBeforeAndSaysSo)
{
    TestTempDir dir;
    const std::string dxf = dir.File("plan.DXF"), dxi = dir.File("plan.DXI");
    std::snprintf(g_DxfFilePath, sizeof g_DxfFilePath, "%s", dxf.c_str());
    g_DxfGeoref.dxfLoaded = 1;
    Open();
    Pair(1, 5, 5, 7, 8);
    g_DxfPosSetDlg->SendMessage(WM_COMMAND, IDOK);
    const std::string placed = ReadFileBytes(dxi);
    ASSERT_FALSE(placed.empty());

    Open();
    Pair(1, 7, 8, 9, 9);
    ui.ClearMessageBoxes();
    SimulateDiskFull(true);
    g_DxfPosSetDlg->SendMessage(WM_COMMAND, IDOK);
    SimulateDiskFull(false);
    EXPECT_EQ(ReadFileBytes(dxi), placed);
    ASSERT_FALSE(ui.MessageBoxes().empty());   // the transform's report, then the failure
    EXPECT_EQ(ui.MessageBoxes().back().text, dxi + U8(u8"\nに書き込めませんでした。"));
    g_DxfFilePath[0] = '\0';
}

TEST_F(DxfPosSetPanelTest, CancelAndClosingByTheCommandRestoreThePlacement)
{
    Open();
    Pair(1, 5, 5, 7, 8);
    g_DxfPosSetDlg->SendMessage(WM_COMMAND, IDOK);
    const std::vector<double> placed = Records();
    const stDxfGeoref kept = g_DxfGeoref;

    // キャンセル after リセット: every record exactly where it was.
    Open();
    Press(RESET);
    EXPECT_EQ(Records(), (std::vector<double>{5, 5, 6, 5, 6, 6}));
    g_DxfPosSetDlg->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(g_DxfPosSetDlg, nullptr);
    EXPECT_EQ(Records(), placed);
    EXPECT_EQ(std::memcmp(&g_DxfGeoref, &kept, sizeof kept), 0);

    // The command pressed again (the mode removed) after リセット acts as キャンセル.
    Open();
    Press(VERTEX1);
    g_DxfPosSetDlg->SetDlgItemText(Y_EDIT, "100");
    g_DxfPosSetDlg->SetDlgItemText(X_EDIT, "200");
    Press(NUMBERS);
    EXPECT_EQ(g_DxfGeoref.pointFlag[0], 1);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.survey[0][0], 100);
    Press(RESET);
    Modes().RemoveMode(MODE_DXF_POS_SET_ID);
    EXPECT_EQ(g_DxfPosSetDlg, nullptr);
    EXPECT_EQ(Records(), placed);
    EXPECT_EQ(g_DxfGeoref.inForce, kept.inForce);
}

TEST_F(DxfPosSetPanelTest, ACrossingPickWithoutACrossingKeepsTheClick)
{
    Open();
    Press(VERTEX1);
    Press(SNAP_CROSSING);
    Click(Pixel(3, 2));
    EXPECT_DOUBLE_EQ(g_DxfGeoref.currentX, 3);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.currentY, 2);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.picked[0][1], 3);
}

TEST_F(DxfPosSetPanelTest, ASurveyPointShownAndRegisteredAgainKeepsItsDecimals)
{
    Open();
    DialogDriver d(ui, g_DxfPosSetDlg->GetSafeHwnd());
    Pair(1, 5, 5, 6, 6);
    g_DxfGeoref.survey[0][0] = 100.123456;
    g_DxfGeoref.survey[0][1] = 200.654321;
    // Vertex 1 again: its survey point shown to three decimals, the fields
    // passed through and 数値登録 pressed.
    Press(VERTEX1);
    for (int id : {X_EDIT, Y_EDIT}) UserInputFocus(d.Item(id));
    Press(NUMBERS);
    EXPECT_EQ(g_DxfGeoref.pointFlag[0], 1);
    EXPECT_EQ(g_DxfGeoref.survey[0][0], 100.123456);
    EXPECT_EQ(g_DxfGeoref.survey[0][1], 200.654321);
}

TEST_F(DxfPosSetPanelTest, EnterAssignsATypedCoordinateAndEscapeDropsItAndCloses)
{
    Open();
    DialogDriver d(ui, g_DxfPosSetDlg->GetSafeHwnd());
    Press(VERTEX1);
    Press(SNAP_VERTEX);
    Click(Pixel(5, 5));
    // Tab alone takes the value but assigns nothing; Enter assigns it to the vertex.
    g_DxfPosSetDlg->GetDlgItem(X_EDIT)->SetFocus();
    d.SetText(X_EDIT, "200");
    d.PressKey(VK_TAB);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.currentX, 200);
    EXPECT_EQ(g_DxfGeoref.pointFlag[0], 0);
    EXPECT_FALSE(d.IsEnabled(IDOK));
    g_DxfPosSetDlg->GetDlgItem(Y_EDIT)->SetFocus();
    d.SetText(Y_EDIT, "100");
    d.PressEnter();
    EXPECT_EQ(g_DxfGeoref.pointFlag[0], 1);
    EXPECT_DOUBLE_EQ(g_DxfGeoref.survey[0][0], 100);
    // One pair entered by Enter allows 登録 and the projective choice.
    EXPECT_TRUE(d.IsEnabled(IDOK));
    EXPECT_TRUE(d.IsEnabled(PROJECTIVE));
    EXPECT_NE(g_DxfPosSetDlg, nullptr);   // Enter did not close the window

    // Escape in an edit: the typed value is dropped, nothing assigned, and the panel closes.
    g_DxfPosSetDlg->GetDlgItem(Y_EDIT)->SetFocus();
    d.SetText(Y_EDIT, "300");
    d.PressEscape();
    EXPECT_EQ(g_DxfPosSetDlg, nullptr);
    EXPECT_NE(g_DxfGeoref.currentY, 300.0);
}

// Two drawing vertices paired with one survey point fix no transform: 登録 says
// so, and the drawing and the window with its points stay as they were.
TEST_F(DxfPosSetPanelTest, PairsThatFixNoTransformAreRefusedWithAMessage)
{
    Open();
    Pair(1, 5, 5, 7, 8);
    Pair(2, 6, 5, 7, 8);
    const std::vector<double> before = Records();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDOK});
    g_DxfPosSetDlg->SendMessage(WM_COMMAND, IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"座標変換を決められません")), std::string::npos)
        << ui.MessageBoxes()[0].text;
    EXPECT_NE(g_DxfPosSetDlg, nullptr);
    EXPECT_EQ(g_DxfGeoref.pointFlag[1], 1);
    EXPECT_EQ(g_DxfGeoref.inForce, 0);
    EXPECT_EQ(Records(), before);
}
