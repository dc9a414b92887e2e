// The DXF read options dialog driven as the user drives it.

#include "dxf/DxfInputDlg.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives the DXF read options dialog through scripted user actions and checks what it leaves
// behind. Each test hands ui.OnModal a handler before calling DoModal, which runs it against the
// open dialog; the return value, m_Options and the g_DxfSplineDensity global are checked once
// DoModal returns. The ids below are the eleven entity-kind check boxes, which Checked counts.
constexpr int KIND_BOXES[] = {1010, 1026, 1148, 1539, 1628, 1783, 1929, 1971, 1039, 1580, 1788};

class DxfInputDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDialogTemplates();
        // The density is a global that outlives a dialog, so each test starts from 40, which the
        // slider shows as position 2.
        g_DxfSplineDensity = 40;
    }
    void TearDown() override { g_DxfSplineDensity = 40; }
    static int Checked(DialogDriver& d)
    {
        int n = 0;
        for (int id : KIND_BOXES) n += d.Check(id) == BST_CHECKED;
        return n;
    }
    HeadlessUi ui;
};

TEST_F(DxfInputDlgTest, ChoicesBecomeTheReadOptions)
{
    ui.OnModal(2025, [&](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"DXF読込パラメータ設定"));
        EXPECT_EQ(Checked(d), 11);
        EXPECT_EQ(d.Check(1524), BST_CHECKED);
        EXPECT_EQ(d.Check(1555), BST_CHECKED);
        EXPECT_FALSE(d.IsEnabled(1314));
        // An arc length too small is refused and the edit shows the value kept.
        d.Click(1669);
        ASSERT_TRUE(d.IsEnabled(1314));
        // Only 2.5 is accepted. The two bad entries after it show that a refusal restores the last
        // good value, not the initial one.
        for (const char* typed : {"0.0005", "2.5", "abc", "-0.0009"}) {
            d.SetText(1314, typed);
            ::SetFocus(d.Item(1595));
        }
        EXPECT_EQ(d.Text(1314), "2.500");
        // Unchecking CIRCLE clears and disables the centre-only box.
        d.Click(2685);
        EXPECT_EQ(d.Check(2685), BST_CHECKED);
        // 2685 has to be checked before this click, or finding it unchecked afterwards would prove
        // nothing.
        d.Click(1148);
        EXPECT_EQ(d.Check(2685), BST_UNCHECKED);
        EXPECT_FALSE(d.IsEnabled(2685));
        d.Click(1979);
        d.Click(1577);
        d.Click(1595);
        d.Click(1594);
        d.Click(1511);
        EXPECT_TRUE(d.IsEnded());
    });
    CDXFINP dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const stDxfReadOptions& o = dialog.m_Options;
    EXPECT_EQ(o.readCircle, 0);
    EXPECT_EQ(o.circleMode, 0);
    EXPECT_EQ(o.readArc, 1);
    EXPECT_EQ(o.axisMode, 1);
    EXPECT_EQ(o.unit, -1);
    EXPECT_EQ(o.utf8, 1);
    EXPECT_EQ(o.useExtents, 0);
    EXPECT_EQ(o.arcDivision, 1);
    EXPECT_DOUBLE_EQ(o.arcLength, 2.5);
}

TEST_F(DxfInputDlgTest, ShiftClickTogglesAllKinds)
{
    ui.OnModal(2025, [&](DialogDriver& d) {
        // With one box off, the first shift-click must fill the set (10 to 11); only a full set is
        // cleared by the next one (11 to 0).
        d.Click(1039);
        ASSERT_EQ(Checked(d), 10);
        ui.SetKeyDown(VK_SHIFT, true);
        d.MouseClick(0, 2, 2);
        EXPECT_EQ(Checked(d), 11);
        d.MouseClick(0, 2, 2);
        EXPECT_EQ(Checked(d), 0);
        EXPECT_FALSE(d.IsEnabled(2685));
        ui.SetKeyDown(VK_SHIFT, false);
        d.MouseClick(0, 2, 2);
        EXPECT_EQ(Checked(d), 0);
        d.Click(1511);
    });
    CDXFINP dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_Options.readLine, 0);
    EXPECT_EQ(dialog.m_Options.readSpline, 0);
}

TEST_F(DxfInputDlgTest, SplineDensityIsKeptForTheNextOpeningOnlyOnStart)
{
    // The sign of clicks picks the button, 1790 up or 1789 down. The steps depend on their order:
    // each startPos follows from the density stored before it, at 20 per position, so 60 reopens
    // at 3 and 100 at 5.
    struct Step { int clicks; int button; int startPos; int stored; };
    const Step steps[] = {
        {+1, 1511, 2, 60},   // smoother once: position 3 → 60, kept
        {-3, 1878, 3, 60},   // coarser three times, then 中止: nothing stored
        {+9, 1511, 3, 100},  // the slider stops at its last position
        {-9, 1511, 5, 0},    // and at its first
    };
    for (const Step& s : steps) {
        ui.OnModal(2025, [&](DialogDriver& d) {
            EXPECT_EQ(SendMessage(d.Item(1776), TBM_GETPOS, 0, 0), s.startPos);
            for (int i = 0; i < std::abs(s.clicks); ++i) d.MouseClick(s.clicks > 0 ? 1790 : 1789);
            d.Click(s.button);
        });
        CDXFINP dialog;
        // Closing with 1878 makes DoModal return 0, not IDCANCEL.
        EXPECT_EQ(dialog.DoModal(), s.button == 1511 ? IDOK : 0);
        EXPECT_EQ(g_DxfSplineDensity, s.stored);
        if (s.button == 1511) EXPECT_EQ(DefaultDxfReadOptions().splineDensity, s.stored);
    }
}

}  // namespace
