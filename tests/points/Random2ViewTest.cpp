// The two-point information: the values and their texts in the lists, the
// gradient of points that coincide in plan, what closing forgets (and what it
// leaves: the changed state of the data), where the dialog goes, and the
// highlighted run of points. Headless, over a small main view.

#include "points/Random2View.h"

#include "tests/modes/PatternView.h"
#include "tests/points/PointDialogsSupport.h"
#include "tests/support/NearZeroValues.h"
#include "tests/support/PlanView.h"

namespace {

class TwoPointInfo : public PointDialogTest {
protected:
    void SetUp() override
    {
        PointDialogTest::SetUp();
        // A plan view of PATTERN_W x PATTERN_H at 1 pixel a metre centred on (0, 0).
        view = MakePatternView();
        LoadPlanView(PATTERN_W, PATTERN_H, 1, 0, 0);
    }
    void TearDown() override
    {
        view->DestroyWindow();
        PointDialogTest::TearDown();
    }
    // The picks A = 1 and B = 2 of the loaded points.
    CRect Run(std::function<void(DialogDriver&)> script)
    {
        g_PickPointA = 1;
        g_PickPointB = 2;
        CRect placed;
        ui.OnModal(DLG_TWO_POINT_INFO, [&](DialogDriver& d) {
            ::GetWindowRect(d.Handle(), &placed);
            script(d);
        });
        CRandom2_view dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
        return placed;
    }
    static std::vector<std::string> Row(DialogDriver& d, int row)
    {
        return {d.ListText(1545, row, 0), d.ListText(1545, row, 1), d.ListText(1545, row, 2)};
    }

    CPatternView* view = nullptr;
};

TEST_F(TwoPointInfo, ValuesOfTwoPointsThreeMetresApartFourHigher)
{
    Load({{0, 0, 10, "A1"}, {0, 3, 14, "B2"}});   // B due east of A
    Run([](DialogDriver& d) {
        EXPECT_EQ(d.ListRowCount(1545), 5);
        EXPECT_EQ(Row(d, 0), (std::vector<std::string>{U8(u8"平面距離"), "3.000", " m"}));
        EXPECT_EQ(Row(d, 1), (std::vector<std::string>{U8(u8"斜距離 "), "5.000", " m"}));
        EXPECT_EQ(Row(d, 2), (std::vector<std::string>{U8(u8"比高差 "), "4.000", " m"}));
        EXPECT_EQ(Row(d, 3), (std::vector<std::string>{U8(u8"勾配  "), "133.33", " %"}));
        EXPECT_EQ(Row(d, 4), (std::vector<std::string>{U8(u8"方位角 "), "90.0000", ""}));
        EXPECT_EQ(d.ListText(1546, 0, 0), "X");
        EXPECT_EQ(d.ListText(1546, 2, 1), "  10.000");
        EXPECT_EQ(d.ListText(1547, 1, 1), "  3.0000");
        EXPECT_EQ(d.ListText(1547, 3, 1), "B2");
        d.Click(2178);
    });
}

// Survey-size coordinates (six integer digits and a sign) are read whole in
// both point lists, and so are the results of points 350 km apart.
TEST_F(TwoPointInfo, SurveySizeValuesShowWhole)
{
    Load({{-123456.7891, -123456.7891, -1234.567, "A1"}, {123456.7891, 123456.7891, 1234.567, "B2"}});
    Run([](DialogDriver& d) {
        for (int list : {1545, 1546, 1547})
            for (int row = 0; row < d.ListRowCount(list); ++row)
                for (int column = 0; column < (list == 1545 ? 3 : 2); ++column) {
                    SCOPED_TRACE(std::to_string(list) + ": " + std::to_string(row) + ", " + std::to_string(column));
                    EXPECT_EQ(d.ListShownText(list, row, column), d.ListText(list, row, column));
                }
        EXPECT_EQ(d.ListText(1546, 0, 1), "-123456.7891");
        d.Click(2178);
    });
}

// Points at one place in plan, or less than a centimetre apart (a plan
// distance that reads 0.000 m), have no gradient and no direction: not a
// gradient of millions of per cent. The other gradient read-outs take the same
// centimetre.
TEST_F(TwoPointInfo, PointsOnePlaceInPlanHaveNoGradientAndNoAzimuth)
{
    const struct {
        double apart;
        const char *plan, *gradient;
    } kCases[] = {{0.0, "0.000", "---"}, {0.0001, "0.000", "---"}, {0.009, "0.009", "---"}, {0.01, "0.010", "20000.00"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.apart);
        Load({{1, 1, 10, "A"}, {1, 1 + c.apart, 12, "B"}});
        Run([&](DialogDriver& d) {
            EXPECT_EQ(d.ListText(1545, 0, 1), c.plan);
            EXPECT_EQ(d.ListText(1545, 3, 1), c.gradient);
            if (c.apart < 0.01) EXPECT_EQ(d.ListText(1545, 4, 1), "---");
            EXPECT_EQ(d.ListText(1545, 1, 1), "2.000");
            d.PressEscape();
        });
    }
}

// A point without a height (flag 1, Z 0) shows no height, and the values that
// need both heights read "---"; the plan distance stands.
TEST_F(TwoPointInfo, APointWithoutHeightGivesNoHeightValues)
{
    Load({{0, 0, 10, "A1"}, {0, 3, 0, "B2", 1}});
    Run([](DialogDriver& d) {
        EXPECT_EQ(d.ListText(1545, 0, 1), "3.000");
        for (int row : {1, 2, 3}) EXPECT_EQ(d.ListText(1545, row, 1), "---") << row;
        EXPECT_EQ(d.ListText(1546, 2, 1), "  10.000");
        EXPECT_EQ(d.ListText(1547, 2, 1), "");
        d.PressEscape();
    });
}

TEST_F(TwoPointInfo, AFallThatRoundsToZeroReadsZero)
{
    Load({{0, 0, 10, "A"}, {0, 100, 9.9996, "B"}});
    Run([](DialogDriver& d) {
        EXPECT_EQ(d.ListText(1545, 2, 1), "0.000");
        EXPECT_EQ(d.ListText(1545, 3, 1), "0.00");
        d.PressEscape();
    });
}

// Point A's coordinates a hair from zero: those that print as zero read
// without a minus, as the status bar and the files show them.
TEST_F(TwoPointInfo, CoordinatesThatPrintAsZeroShowNoMinus)
{
    for (const stNearZeroValue& c : NEAR_ZERO_VALUES) {
        SCOPED_TRACE(c.value);
        Load({{c.value, c.value, c.value, "A"}, {5, 5, 5, "B"}});
        Run([&](DialogDriver& d) {
            EXPECT_EQ(Trimmed(d.ListText(1546, 0, 1)), c.fourDecimals);
            EXPECT_EQ(Trimmed(d.ListText(1546, 1, 1)), c.fourDecimals);
            EXPECT_EQ(Trimmed(d.ListText(1546, 2, 1)), c.threeDecimals);
            d.PressEscape();
        });
    }
}

TEST_F(TwoPointInfo, ClosingForgetsThePicksButNotTheChangedData)
{
    Load({{0, 0, 10, "A"}, {0, 3, 14, "B"}, {5, 5, 0, "C"}});
    g_DataModified = -1;
    g_PickList[0] = 1;
    g_PickList[1] = 3;
    g_PickList2[0] = 2;
    g_PickList2[1] = 1;
    g_PickList2[2] = 2;
    g_RndPoints[3].state = RND_STATE_PICK1;
    g_RndPoints[1].state = g_RndPoints[2].state = RND_STATE_PICK2;
    Run([](DialogDriver& d) { d.Close(); });
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_EQ(g_PickPointA + g_PickPointB, 0);
    EXPECT_EQ(g_PickList[0] + g_PickList2[0], 0);
    for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(g_RndPoints[k].state, 0) << k;
}

TEST_F(TwoPointInfo, PlacedBesideThePointsOrBesideTheCursor)
{
    SetCursorPos(500, 300);
    // Both on the screen at x 10 and 50 of the view: there is no room on their
    // left, so the dialog goes 32 pixels right of the right one.
    Load({{0, -22, 0, "A"}, {0, 18, 0, "B"}});
    const CRect beside = Run([](DialogDriver& d) { d.PressEscape(); });
    EXPECT_EQ(beside.left, 50 + TWO_POINT_GAP);
    // One point off the screen: 32 pixels left of the cursor, centred on it.
    Load({{0, -22, 0, "A"}, {0, 500, 0, "B"}});
    const CRect cursor = Run([](DialogDriver& d) { d.PressEscape(); });
    EXPECT_EQ(cursor.right, 500 - 1 - TWO_POINT_GAP);
    EXPECT_EQ(cursor.top, 300 - cursor.Height() / 2);
}

TEST_F(TwoPointInfo, ARangeGivenBackwardsMarksItsPoints)
{
    std::vector<stTestPoint> points;
    for (int k = 1; k <= 9; ++k) points.push_back({static_cast<double>(k - 5), static_cast<double>(2 * k - 10), 0, ""});
    Load(points);
    for (int32_t k = 1; k <= 9; ++k) g_RndPoints[k].clipCode = 99;
    view->m_Paint = false;
    ui.Pump();
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    const int32_t range[2] = {7, 3};
    HighlightPointRange(view, red.GetSafeHandle(), range);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(g_RndPoints[k].clipCode, k >= 3 && k <= 7 ? 0 : 99) << k;
    // Point 5 at (0, 0) is the view centre: its dot's corner is red.
    EXPECT_EQ(view->At(PATTERN_W / 2 - 1, PATTERN_H / 2 - 1), 0xFF0000u);
    const int32_t none[2] = {0, 3};
    HighlightPointRange(view, red.GetSafeHandle(), none);
    EXPECT_EQ(g_RndPoints[1].clipCode, 99);
}

} // namespace
