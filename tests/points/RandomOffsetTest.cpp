// The offset input: rings of points around a base point (circle and square
// with their order and elevations), the single point at a d.mmss angle handed
// to the point edit dialog, refusals that keep the dialog open, and No that
// takes a ring back. Headless, the one dialog object driven by scripts.

#include "points/RandomOffset.h"

#include "app/PlaneGeometry.h"
#include "app/PointHeight.h"
#include "points/RandomSet.h"
#include "tests/points/PointDialogsSupport.h"

#include <array>
#include <cmath>
#include <functional>

namespace {

class RandomOffset : public PointDialogTest {
protected:
    void SetUp() override
    {
        PointDialogTest::SetUp();
        Load({{100, 200, 50, "BASE"}, {110, 200, 54, "DIR"}});
        g_PickPointA = 1;
        std::strcpy(g_NewPointName, "RING");
        CRandomOffset& dlg = ConstructRandomOffsetDialog();
        dlg.m_DirectionPoint = 0;
        dlg.m_Angle = 0;
        dlg.m_ZMethod = OFFSET_Z_DIFFERENCE;
        dlg.m_ZValue = 0;
    }
    INT_PTR Run(std::function<void(DialogDriver&)> script)
    {
        ui.OnModal(DLG_RANDOM_OFFSET, std::move(script));
        return ConstructRandomOffsetDialog().DoModal();
    }
    // (dX, dY, Z) of the points made after the two loaded ones.
    static std::vector<std::array<double, 3>> Made()
    {
        std::vector<std::array<double, 3>> v;
        for (int32_t k = 3; k <= g_RndCount; ++k)
            v.push_back({g_RndPoints[k].X - 100, g_RndPoints[k].Y - 200, g_RndPoints[k].Z});
        return v;
    }
    static void ExpectMade(const std::vector<std::array<double, 3>>& expected)
    {
        const auto got = Made();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], expected[i][j], 1e-9) << i << " " << j;
    }
};

TEST_F(RandomOffset, ACircleStartsDueNorthAndGoesClockwise)
{
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(Run([](DialogDriver& d) {
                  d.Click(1673);   // polygon
                  d.Click(1664);   // circle
                  d.Click(1662);   // no second ring
                  d.SetText(1348, "0.2");
                  d.SetText(1350, "6");
                  d.SetText(1330, "1.5");
                  d.Click(1719);
              }),
              IDOK);
    // 0.1 m out, 60 degrees apart from north towards east; X and Y to 3 decimals.
    const double s = 0.087;   // 0.1 sin 60 rounded
    ExpectMade({{0.1, 0, 51.5}, {0.05, s, 51.5}, {-0.05, s, 51.5}, {-0.1, 0, 51.5}, {-0.05, -s, 51.5}, {0.05, -s, 51.5}});
    EXPECT_STREQ(g_RndPoints[3].name, "RING");
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_EQ(g_PickPointA, 0);
}

TEST_F(RandomOffset, ASquareListsCornersThenSidePoints)
{
    struct Case {
        const char* name;
        const char* sideDivisions;
        int zRadio;
        const char* value;
        std::vector<std::array<double, 3>> made;
    };
    const double zg = 50 + 10 * 0.01 * std::sqrt(2.0);   // gradient 10 % over the corner distance
    const Case cases[] = {
        {"one point a side", "1", 1633, "0",
         {{1, 1, 50}, {-1, -1, 50}, {-1, 1, 50}, {1, -1, 50}, {0, 1, 50}, {-1, 0, 50}, {0, -1, 50}, {1, 0, 50}}},
        {"corners only, gradient", "0", 1636, "10", {{1, 1, zg}, {-1, -1, zg}, {-1, 1, zg}, {1, -1, zg}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load({{100, 200, 50, "BASE"}, {110, 200, 54, "DIR"}});
        g_PickPointA = 1;
        ui.AnswerMessageBoxes({IDYES});
        Run([&](DialogDriver& d) {
            d.Click(1673);
            d.Click(1661);   // square
            d.Click(1662);
            d.Click(c.zRadio);
            d.SetText(1328, "0");
            d.SetText(1348, "2");
            d.SetText(1351, c.sideDivisions);
            d.SetText(1330, c.value);
            d.Click(1719);
        });
        ExpectMade(c.made);
    }
    // Side divisions of 0 last until the next opening, which makes them 1.
    EXPECT_EQ(ConstructRandomOffsetDialog().m_SideDivisions, 0);
    Run([](DialogDriver& d) {
        EXPECT_EQ(d.Text(1351), " 1");
        d.Click(1073);
    });
}

TEST_F(RandomOffset, NoTakesTheRingBackAndASecondRingAlternates)
{
    ui.AnswerMessageBoxes({IDNO});
    Run([](DialogDriver& d) {
        d.Click(1673);
        d.Click(1664);
        d.Click(1663);   // second ring
        d.SetText(1348, "2");
        d.SetText(1350, "4");
        d.SetText(1421, "0.5");
        d.Click(1719);
    });
    EXPECT_EQ(g_RndCount, 2);
    EXPECT_EQ(g_RndPoints[3].clipCode, RND_END_MARK);

    ui.AnswerMessageBoxes({IDYES});
    g_PickPointA = 1;
    Run([](DialogDriver& d) { d.Click(1719); });
    ASSERT_EQ(g_RndCount, 10);
    EXPECT_NEAR(g_RndPoints[3].X - 100, 1.0, 1e-9);   // the ring
    EXPECT_NEAR(g_RndPoints[4].X - 100, 1.5, 1e-9);   // then its second ring point
}

TEST_F(RandomOffset, OnePointAtAnAngleInDegreesAndMinutes)
{
    g_NewPointFlag3 = 2;
    ui.OnModal(DLG_RANDOM_SET, [](DialogDriver& d) { d.Click(2135); });
    Run([](DialogDriver& d) {
        d.Click(1672);
        d.SetText(1328, "45.3000");   // 45 degrees 30 minutes
        d.SetText(1329, "10");
        // A name longer than the point file's 8 name columns is cut as it is
        // typed and shown so, never later by the save.
        d.SetText(1333, "NAME1234567890");
        d.SetText(1329, d.Text(1329));   // the focus moves on
        EXPECT_EQ(d.Text(1333), "NAME1234");
        d.Click(1719);
    });
    ASSERT_EQ(g_RndCount, 3);
    const double a = 45.5 * 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(g_RndPoints[3].X, 100 + 10 * std::cos(a), 1e-9);
    EXPECT_NEAR(g_RndPoints[3].Y, 200 + 10 * std::sin(a), 1e-9);
    EXPECT_EQ(g_RndPoints[3].Z, 50.0);
    EXPECT_STREQ(g_RndPoints[3].name, "NAME1234");
    EXPECT_EQ(g_RndPoints[3].flag3, 2);
    EXPECT_EQ(g_RndPoints[3].state, 0);
}

TEST_F(RandomOffset, FieldsPassedThroughKeepTheValuesAsStored)
{
    // The angle (whole seconds shown), the distance and the elevation
    // difference (three decimals, a hair below zero shown as zero, not
    // "-0.000") left as shown keep the values held.
    CRandomOffset& dlg = ConstructRandomOffsetDialog();
    dlg.m_Angle = 45.30005;   // 45 degrees 30' 0.5"
    dlg.m_Distance = 10.12345678;
    dlg.m_ZValue = -0.0004;
    ui.OnModal(DLG_RANDOM_SET, [](DialogDriver& d) { d.Click(2135); });
    Run([](DialogDriver& d) {
        d.Click(1672);
        EXPECT_EQ(d.Text(1330), " 0.000");
        for (int id : {1328, 1329, 1330, 1333}) UserInputFocus(d.Item(id));
        EXPECT_EQ(d.Text(1330), " 0.000");
        d.Click(1719);
    });
    ASSERT_EQ(g_RndCount, 3);
    double degrees = 0;
    ConvertDegDms(45.30005, DMS_TO_DEGREES, &degrees);
    const double a = degrees * 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(g_RndPoints[3].X, 100 + 10.12345678 * std::cos(a), 1e-9);
    EXPECT_NEAR(g_RndPoints[3].Y, 200 + 10.12345678 * std::sin(a), 1e-9);
    EXPECT_NEAR(g_RndPoints[3].Z, 49.9996, 1e-9);
}

TEST_F(RandomOffset, AnAngleWhoseSecondsRoundUpIsShownCarriedAndTaken)
{
    // 45 degrees 30' 59.6" shows its whole seconds carried (45.3100), never
    // 45.3060, which would then be refused as 60 seconds; the point is made.
    ui.OnModal(DLG_RANDOM_SET, [](DialogDriver& d) { d.Click(2135); });
    Run([](DialogDriver& d) {
        d.Click(1672);
        UserInputFocus(d.Item(1328));
        d.SetText(1328, "45.30596");
        d.SetText(1329, "10");
        UserInputFocus(d.Item(1329));
        EXPECT_EQ(d.Text(1328), " 45.3100");
        d.Click(1719);
    });
    EXPECT_TRUE(ui.MessageBoxes().empty());
    ASSERT_EQ(g_RndCount, 3);
    const double a = (45 + 31 / 60.0) * 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(g_RndPoints[3].X, 100 + 10 * std::cos(a), 1e-9);
    EXPECT_NEAR(g_RndPoints[3].Y, 200 + 10 * std::sin(a), 1e-9);
}

TEST_F(RandomOffset, AnAngleWithSixtyMinutesOrSecondsIsRefusedAndNoPointMade)
{
    for (const char* typed : {"12.6000", "12.5960"}) {
        SCOPED_TRACE(typed);
        ui.ClearMessageBoxes();
        ConstructRandomOffsetDialog().m_Angle = 0;
        Run([&](DialogDriver& d) {
            d.Click(1672);
            d.SetText(1328, typed);
            d.SetText(1329, "10");
            d.Click(1719);
            EXPECT_FALSE(d.IsEnded());
            d.PressEscape();
        });
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(ui.MessageBoxes().front().text, U8(u8"角度の分と秒は 59 までで入力してください。"));
        EXPECT_EQ(g_RndCount, 2);
        g_PickPointA = 1;
    }
}

TEST_F(RandomOffset, RefusalsKeepTheDialogOpen)
{
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> set;
        std::string message;
    };
    const Case cases[] = {
        {"no distance", [](DialogDriver& d) { d.Click(1672); d.SetText(1329, "0"); }, U8(u8"距離を入力してください。")},
        {"no second-ring move",
         [](DialogDriver& d) {
             d.Click(1673);
             d.Click(1663);
             d.SetText(1421, "0.0001");
             d.SetText(1348, "1");
         },
         U8(u8"多角形底部移動量を入力してください。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        ConstructRandomOffsetDialog().m_Move = 0.0001;
        Run([&](DialogDriver& d) {
            c.set(d);
            d.Click(1719);
            EXPECT_FALSE(d.IsEnded());
            d.PressEscape();
        });
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(ui.MessageBoxes().back().text, c.message);
        EXPECT_EQ(g_RndCount, 2);
        g_PickPointA = 1;
    }
}

// A base without a height has none to build on: a height by difference or
// gradient from it is refused naming the base (the dialog stays open, no
// point is made), for the ring and for its second ring; a given height makes
// the point with that height.
TEST_F(RandomOffset, ABaseWithoutAHeightRefusesHeightsFromIt)
{
    g_RndPoints[1].Z = 0, g_RndPoints[1].flag1 = 1;
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> set;
    };
    const Case cases[] = {
        {"one point by difference", [](DialogDriver& d) { d.Click(1672); d.Click(1633); }},
        {"one point by gradient", [](DialogDriver& d) { d.Click(1672); d.Click(1636); }},
        {"ring by difference", [](DialogDriver& d) { d.Click(1673); d.Click(1662); d.Click(1633); }},
        {"second ring by gradient",
         [](DialogDriver& d) { d.Click(1673); d.Click(1637); d.Click(1663); d.Click(1678); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        Run([&](DialogDriver& d) {
            c.set(d);
            d.SetText(1329, "10");
            d.SetText(1330, "1");
            d.Click(1719);
            EXPECT_FALSE(d.IsEnded());
            d.PressEscape();
        });
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes().front().text,
                  U8(u8"基準点 1 (BASE) には標高がありません。\n"
                     u8"比高差・勾配では新しい点の標高を求められません。標高(m) か 自動 で指定してください。"));
        EXPECT_EQ(g_RndCount, 2);
        g_PickPointA = 1;
    }
    ui.ClearMessageBoxes();
    ui.OnModal(DLG_RANDOM_SET, [](DialogDriver& d) { d.Click(2135); });
    Run([](DialogDriver& d) {
        d.Click(1672);
        d.Click(1637);
        d.SetText(1329, "10");
        d.SetText(1330, "12");
        d.Click(1719);
    });
    EXPECT_TRUE(ui.MessageBoxes().empty());
    ASSERT_EQ(g_RndCount, 3);
    EXPECT_EQ(g_RndPoints[3].Z, 12.0);
    EXPECT_EQ(g_RndPoints[3].flag1, 0);
}

// By the automatic rule a new point where the TIN gives no height takes the
// base's height for one point, as before; where the base has none, or for a
// ring point, it is made without a height (out of the TIN), never at a height
// of 0 m, and the question before keeping a ring says how many.
TEST_F(RandomOffset, AnAutomaticHeightOutsideTheTinIsNone)
{
    struct Case {
        const char* name;
        bool baseWithout;
        double z;
        int16_t flag1;
    } const cases[] = {
        {"one point, base with a height", false, 50, 0},
        {"one point, base without", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.baseWithout) g_RndPoints[1].Z = 0, g_RndPoints[1].flag1 = 1;
        ui.OnModal(DLG_RANDOM_SET, [](DialogDriver& d) { d.Click(2135); });
        Run([](DialogDriver& d) {
            d.Click(1672);
            d.Click(1638);
            d.SetText(1329, "10");
            d.Click(1719);
        });
        ASSERT_EQ(g_RndCount, 3);
        EXPECT_EQ(g_RndPoints[3].Z, c.z);
        EXPECT_EQ(g_RndPoints[3].flag1, c.flag1);
    }
    SetUp();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    Run([](DialogDriver& d) {
        d.Click(1673);
        d.Click(1664);
        d.Click(1662);
        d.Click(1638);
        d.SetText(1350, "4");
        d.Click(1719);
    });
    ASSERT_EQ(g_RndCount, 6);
    for (int32_t k = 3; k <= 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(RndPointWithoutHeight(g_RndPoints[k]));
    }
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes().front().text,
              U8(u8"三角網の外の 4 点は標高なしで作りました (三角網には入りません)。\nよろしいですか"));
}

} // namespace
