// The parallel points dialog: what "追加" refuses, the TIN choice without a TIN,
// values kept for the next opening, the base line moved to the picked chain,
// and the mitred preview drawn on a window's pixels. Headless.

#include "points/Parallel.h"

#include "app/StoreEdits.h"
#include "tests/points/PointDialogsSupport.h"
#include "tests/support/PlanView.h"

namespace {

constexpr uint32_t ORANGE = 0xFFA500;   // the rubber-band colour 0x00A5FF as 0xRRGGBB

class Parallel : public PointDialogTest {
protected:
    void SetUp() override
    {
        PointDialogTest::SetUp();
        // The bent base line north then east, and two new points picked as a chain.
        Load({{0, 0, 1, "P1"}, {10, 0, 2, "P2"}, {10, 10, 3, "P3"}, {0, 2, 0, "Q1"}, {10, 2, 0, "Q2"}});
        const std::vector<int32_t> base = {3, 1, 2, 3, 0};
        std::copy(base.begin(), base.end(), g_PickList2);
        g_ParallelSettings = stParallelSettings{};
    }
    INT_PTR Run(std::function<void(DialogDriver&)> script)
    {
        ui.OnModal(DLG_PARALLEL, std::move(script));
        CParallel dlg;
        return dlg.DoModal();
    }
};

TEST_F(Parallel, AddIsRefusedOnlyWhenNothingWouldBeMade)
{
    EXPECT_EQ(Run([](DialogDriver& d) {
                  d.SetText(1409, "0");
                  d.Click(1600);
                  d.Click(IDOK);
                  EXPECT_FALSE(d.IsEnded());
                  d.Click(1628);
                  d.SetText(1416, "4");
                  d.Click(IDOK);
              }),
              IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"指定した状態では点追加できません"));
    EXPECT_EQ(ui.MessageBoxes()[0].caption, U8(u8"点追加中止"));
    EXPECT_EQ(g_ParallelSettings.method, PARALLEL_DIVISIONS);
    EXPECT_EQ(g_ParallelSettings.divisions, 4);
}

TEST_F(Parallel, TheTinChoiceNeedsATinAndValuesLastToTheNextOpening)
{
    g_ParallelSettings.zMethod = PARALLEL_Z_TIN;
    EXPECT_EQ(Run([](DialogDriver& d) {
                  EXPECT_FALSE(d.IsEnabled(1944));
                  EXPECT_EQ(d.Check(1944), BST_UNCHECKED);
                  EXPECT_EQ(d.Check(1476), BST_CHECKED);
                  EXPECT_TRUE(d.IsEnabled(1372));
                  EXPECT_FALSE(d.IsEnabled(1427));
                  d.SetText(1409, "2.5");
                  d.Click(1523);
                  EXPECT_TRUE(d.IsEnabled(1384));
                  d.SetText(1384, "12");
                  d.Click(1107);
                  d.Click(IDCANCEL);
              }),
              0);
    EXPECT_EQ(g_ParallelSettings.offset, 2.5);
    EXPECT_EQ(g_ParallelSettings.zMethod, PARALLEL_Z_SLOPE);
    EXPECT_EQ(g_ParallelSettings.both, 1);
    g_TriValid = -1;
    g_ParallelSettings.zMethod = PARALLEL_Z_TIN;
    Run([](DialogDriver& d) {
        EXPECT_EQ(d.Text(1409), " 2.500");
        EXPECT_EQ(d.Text(1384), " 12.000");
        EXPECT_EQ(d.Check(1107), BST_CHECKED);
        EXPECT_TRUE(d.IsEnabled(1944));
        EXPECT_EQ(d.Check(1944), BST_CHECKED);
        d.PressEscape();
    });
}

TEST_F(Parallel, ThePickedChainBecomesTheBaseLine)
{
    g_PickList[0] = 2;
    g_PickList[1] = 4;
    g_PickList[2] = 5;
    g_RndPoints[4].state = g_RndPoints[5].state = RND_STATE_PICK1;
    Run([](DialogDriver& d) {
        EXPECT_TRUE(d.IsEnabled(1034));
        d.Click(1034);
        EXPECT_FALSE(d.IsEnabled(1034));
        d.PressEscape();
    });
    EXPECT_EQ(std::vector<int32_t>(g_PickList2, g_PickList2 + 4), (std::vector<int32_t>{2, 4, 5, 0}));
    EXPECT_EQ(g_PickList[0], 0);
    EXPECT_EQ(g_RndPoints[1].state, 0);   // the old base line lost its bit
    EXPECT_EQ(g_RndPoints[4].state, RND_STATE_PICK2);
}

TEST_F(Parallel, ThePreviewIsMitredOnBothSides)
{
    // A plan view of 200 x 200 pixels at 10 pixels a metre centred on (5, 5):
    // (X, Y) shows at (100 + 10 (Y - 5), 100 - 10 (X - 5)).
    LoadPlanView(200, 200, 10, 5, 5);
    CWnd canvas;
    ASSERT_TRUE(canvas.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))),
                                "canvas", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    ui.Pump();
    Run([&](DialogDriver& d) {
        d.SetText(1409, "1");
        d.Click(1107);
        CDC* dc = canvas.GetDC();
        g_ParallelDlg->DrawParallelPreview(dc);
        canvas.ReleaseDC(dc);
        // Right of the line (+1): the legs at Y = 1 and X = 9 meet at (9, 1);
        // left (-1): at (11, -1).
        EXPECT_EQ(ui.SurfacePixel(canvas.m_hWnd, 60, 60), ORANGE);
        EXPECT_EQ(ui.SurfacePixel(canvas.m_hWnd, 40, 40), ORANGE);
        EXPECT_EQ(ui.SurfacePixel(canvas.m_hWnd, 60, 150), ORANGE);   // the start (0, 1)
        EXPECT_EQ(ui.SurfacePixel(canvas.m_hWnd, 100, 100), 0xFFFFFFu);
        d.PressEscape();
    });
    canvas.DestroyWindow();
}

} // namespace
