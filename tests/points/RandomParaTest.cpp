// The point-input settings window: every control writes its setting at once,
// the DXF radios follow the DXF data, the elevation forgets the chain only on a
// real change, Enter never closes the window, names keep 8 bytes. Headless.

#include "points/RandomPara.h"

#include "tests/points/PointDialogsSupport.h"

namespace {

class RandomPara : public PointDialogTest {
protected:
    void SetUp() override
    {
        PointDialogTest::SetUp();
        Load({{0, 0, 0, "a"}, {1, 1, 0, "b"}, {2, 2, 0, "c"}});
        g_PointInputMethod = POINT_INPUT_GIVEN_Z;
        g_DxfSnapMode = DXF_SNAP_NONE;
        g_NewPointZ = 0;
    }
    void TearDown() override
    {
        if (g_RandomParaDlg) g_RandomParaDlg->DestroyWindow();
        PointDialogTest::TearDown();
    }
    DialogDriver Open()
    {
        auto* dlg = new CRandomPara;
        dlg->ShowWindow(SW_SHOW);
        ui.Pump();
        return DialogDriver(ui, dlg->m_hWnd);
    }
    // A chain of two points being entered.
    static void PickChain()
    {
        g_PickList[0] = 2;
        g_PickList[1] = 1;
        g_PickList[2] = 2;
    }
};

TEST_F(RandomPara, ControlsWriteTheirSettingsAtOnce)
{
    g_NewPointFlag1 = 1;
    g_NewPointFlag3 = 2;
    DialogDriver d = Open();
    EXPECT_EQ(d.Check(1273), BST_CHECKED);
    EXPECT_EQ(d.Check(1622), BST_CHECKED);
    EXPECT_EQ(d.Check(1721), BST_CHECKED);
    d.Click(1274);
    d.Click(1620);
    EXPECT_EQ(g_NewPointFlag1, 0);
    EXPECT_EQ(g_NewPointFlag3, 3);

    // "１点ごと" forgets the chain and greys the elevation; enabling the
    // controls again keeps the method.
    PickChain();
    d.Click(1007);
    EXPECT_EQ(g_PointInputMethod, POINT_INPUT_ONE_BY_ONE);
    EXPECT_EQ(g_PickList[0], 0);
    EXPECT_FALSE(d.IsEnabled(1367));
    EnableRandomParaControls();
    EXPECT_TRUE(d.IsEnabled(1367));
    EXPECT_EQ(g_PointInputMethod, POINT_INPUT_ONE_BY_ONE);
    EXPECT_EQ(d.Check(1007), BST_CHECKED);

    d.Click(1793);
    EXPECT_EQ(g_RandomParaDlg, nullptr);
}

TEST_F(RandomPara, TheElevationForgetsTheChainOnlyOnARealChange)
{
    g_NewPointZ = 10.0;
    struct Case {
        const char* typed;
        double stored;
        bool chainKept;
    };
    const Case cases[] = {
        {"10.0005", 10.001, true},   // half a step: the chain stays; the shown value is kept
        {"10.001", 10.001, false},
    };
    DialogDriver d = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        g_NewPointZ = 10.0;
        d.SetText(1367, "10.000");
        UserInputFocus(d.Item(1721));
        g_NewPointZ = 10.0;
        PickChain();
        d.SetText(1367, c.typed);
        UserInputFocus(d.Item(1721));
        ui.Pump();
        EXPECT_NEAR(g_NewPointZ, c.stored, 1e-12);
        EXPECT_EQ(g_PickList[0] == 2, c.chainKept);
    }
}

// The snap radios are the shared ones of ui/PointInputSettings (tested with the
// small window); here only that this window has them.
TEST_F(RandomPara, SnapRadiosAndNamesAndEnter)
{
    g_DxfSnapMode = DXF_SNAP_ON_LINE;
    DialogDriver d = Open();
    EXPECT_FALSE(d.IsEnabled(1310));
    EXPECT_EQ(d.Check(1308), BST_CHECKED);
    EXPECT_EQ(g_DxfSnapMode, DXF_SNAP_NONE);
    d.SetText(1437, "ABCDEFGHIJ");
    d.PressEnter();   // moves on like Tab
    EXPECT_NE(::GetFocus(), d.Item(1437));
    EXPECT_TRUE(::IsWindowVisible(d.Handle()));
    EXPECT_STREQ(g_NewPointName, "ABCDEFGH");
    EXPECT_EQ(d.Text(1437), "ABCDEFGH");
}

} // namespace
