// The batch-edit mode's clicked polygon in the plan view, driven as the user
// clicks: taking back the last vertex, closing on the first one by a click or
// Shift on its point, Enter, the batch dialog and what Cancel leaves.

#include "tests/modes/EditModeFixture.h"

#include "modes/ModeFactory.h"
#include "modes/RndMassChange.h"
#include "frame/MainFrm.h"
#include "points/Lasso.h"
#include "ui/SelBoxPoly.h"
#include "ui/SideDlgBars.h"

#include <vector>

namespace {

constexpr int DLG_BATCH = 2087;
constexpr int IDC_BATCH_STOP = 1072;   // 中止

class BatchEditModeTest : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        g_BatchSelectType = BATCH_SHAPE_POLYGON;
        ui.OnModal(DLG_BATCH, [this](DialogDriver& d) {
            ++opened;
            marked = 0;
            for (int32_t i = 1; i <= g_RndCount; ++i) marked += (g_RndPoints[i].state & 0x12) == 0x12;
            d.Click(IDC_BATCH_STOP);
        });
    }
    void TearDown() override
    {
        g_BatchSelectType = BATCH_SHAPE_RECT;
        EditModeTest::TearDown();
    }
    static void Points(const std::vector<std::array<double, 2>>& xy)
    {
        g_RndCapacity = 50;
        ResizeRndArray(g_RndCapacity);
        const auto n = static_cast<int32_t>(xy.size());
        for (int32_t k = 1; k <= n; ++k) {
            ClearRndPoint(&g_RndPoints[k]);
            g_RndPoints[k].X = xy[static_cast<size_t>(k - 1)][0];
            g_RndPoints[k].Y = xy[static_cast<size_t>(k - 1)][1];
        }
        g_RndCount = n;
        WriteRndEndRecord(g_RndPoints, n);
    }
    int opened = 0;
    int marked = 0;
};

}  // namespace

TEST_F(BatchEditModeTest, ClickOnTheLastVertexTakesItBackAndCancelLeavesThePoints)
{
    Points({{4.5, 5.5}, {5.5, 4.5}, {9, 9}});
    Start(MODE_RND_MASS_CHANGE);
    // A (4, 4), B (4, 6) clicked twice, C (6, 6), D (6, 4), back on A: the triangle A-C-D.
    for (auto at : {Pixel(4, 4), Pixel(4, 6), Pixel(4, 6), Pixel(6, 6), Pixel(6, 4), Pixel(4, 4)}) Click(at);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(marked, 1);                 // point 2 only
    EXPECT_EQ(g_BatchEditPointCount, 1);
    EXPECT_EQ(g_RndCount, 3);             // the temporary vertex records are gone
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(g_RndPoints[i].state & 0x16, 0) << i;
        EXPECT_EQ(g_RndPoints[i].flag1, 0) << i;
    }
    EXPECT_EQ(g_PickList2[0], 0);
}

TEST_F(BatchEditModeTest, ShiftOnTheFirstPointClosesThePolygon)
{
    Points({{4, 4}, {4, 6}, {6, 6}, {6, 4}, {5, 5}});
    Start(MODE_RND_MASS_CHANGE);
    for (int32_t p : {1, 2, 3, 4}) ClickPoint(p, MK_SHIFT);
    EXPECT_EQ(opened, 0);
    ClickPoint(2, MK_SHIFT);             // already a vertex: refused
    EXPECT_EQ(opened, 0);
    ClickPoint(1, MK_SHIFT);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(marked, 5);                // the four corners and the point inside
    EXPECT_EQ(g_RndCount, 5);
}

TEST_F(BatchEditModeTest, EnterNeedsThreeVerticesAndAnEmptyPolygonOpensNoDialog)
{
    Points({{4.5, 5.5}, {9, 9}});
    Start(MODE_RND_MASS_CHANGE);
    Click(Pixel(4, 4));
    Click(Pixel(4, 6));
    Key(VK_RETURN);
    EXPECT_EQ(opened, 0);
    Click(Pixel(6, 6));
    Key(VK_RETURN);
    EXPECT_EQ(opened, 1);

    // Around no point: no dialog, nothing left marked.
    for (auto at : {Pixel(1, 1), Pixel(1, 2), Pixel(2, 2)}) Click(at);
    Key(VK_RETURN);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_BatchEditPointCount, 0);
    for (int32_t i = 1; i <= 2; ++i) EXPECT_EQ(g_RndPoints[i].state & 0x16, 0) << i;
    EXPECT_EQ(g_RndCount, 2);
}

TEST_F(BatchEditModeTest, PaletteChoosesTheShapeTheViewKindAndEndsTheMode)
{
    g_BatchSelectType = BATCH_SHAPE_RECT;
    Start(MODE_RND_MASS_CHANGE);
    ASSERT_NE(g_SelBoxPolyDlg, nullptr);
    EXPECT_EQ(g_RndEditMode, 8);

    g_View3D = 0;
    ui.NextPopupChoice(2);   // 立体選択
    g_SelBoxPolyDlg->SendMessage(WM_COMMAND, 1066);
    EXPECT_EQ(g_RndEditMode, 9);
    EXPECT_EQ(g_BatchSelectType, BATCH_SHAPE_POLYGON);
    EXPECT_EQ(g_View3D, 1);
    EXPECT_EQ(g_MainFrame ? g_MainFrame->m_PlanLock : 1, 1);
    g_View3D = 0;

    MSG escape{g_SelBoxPolyDlg->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    g_SelBoxPolyDlg->PreTranslateMessage(&escape);
    ui.Pump();
    EXPECT_FALSE(Modes().HasMode(MODE_RND_MASS_CHANGE));
    EXPECT_EQ(g_SelBoxPolyDlg, nullptr);
    EXPECT_EQ(g_RndEditMode, 0);
}

// The palette's right edge is one pixel left of the view's; its middle is level
// with the batch edit button of the side bar while the cursor is over the
// frame, else with the middle of the view.
TEST_F(BatchEditModeTest, ThePaletteSitsBesideTheBatchEditButton)
{
    ASSERT_NE(g_MainFrame, nullptr);
    g_MainFrame->ShowWindow(SW_SHOW);
    CSideGeoDlgBar& bar = g_MainFrame->m_wndGeoBar;
    ASSERT_TRUE(bar.Create(g_MainFrame, IDD_CSideGeoDlgBar, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT, IDD_CSideGeoDlgBar));
    RECT button{};
    ASSERT_TRUE(g_MainFrame->m_wndGeoBar.GetButtonRect(ID_POINT_BATCH_EDIT, &button));
    CRect frameRect, view;
    g_MainFrame->GetWindowRect(&frameRect);
    g_MainView->GetClientRect(&view);
    g_MainView->ClientToScreen(&view);
    const struct {
        CPoint cursor;
        int middle;
    } cases[] = {{frameRect.CenterPoint(), (button.top + button.bottom) / 2},
                 {CPoint(frameRect.right + 50, frameRect.bottom + 50), (view.top + view.bottom) / 2}};
    for (const auto& c : cases) {
        ::SetCursorPos(c.cursor.x, c.cursor.y);
        ShowSelectionPalette();
        ASSERT_NE(g_SelBoxPolyDlg, nullptr);
        CRect own;
        g_SelBoxPolyDlg->GetWindowRect(&own);
        EXPECT_EQ(own.right, view.right - 1) << c.cursor.x;
        EXPECT_EQ(own.top, c.middle - own.Height() / 2) << c.cursor.x;
        g_SelBoxPolyDlg->DestroyWindow();
    }
}
