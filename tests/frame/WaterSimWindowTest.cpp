// The water-level simulation in the running program on the demo site: the
// levels proposed on fresh data, the run on the testkit clock (rising,
// falling, an inexact end, step 0, 反転 during a run) and the water going with
// the window; the viewer's form with its own numbers, timer and words. The arithmetic of a tick and of the proposal as a table.

#include "tests/frame/ProgramFixture.h"

#include "app/ProgramKind.h"
#include "contour/ElevColorParams.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "tests/support/Utf8.h"
#include "tools/WaterSimDlg.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

constexpr int IDC_LEVEL = 1406, IDC_START = 1430, IDC_END = 1363, IDC_STEP = 1432, IDC_REVERSE = 1075;
constexpr int IDC_START_END = 1793, IDC_CLOSE = 1453;

class WaterSimWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        stElevColorParams& p = g_ElevColorParams;
        p.SimStartLevel = p.SimEndLevel = p.SimLevelStep = p.SimSwitchSeconds = 0;
        p.WaterMode = 0;
    }
    void TearDown() override
    {
        g_ViewerProgram = false;
        ProgramTest::TearDown();
    }
    DialogDriver Window() { return DialogDriver(ui, g_WaterSimDlg ? g_WaterSimDlg->GetSafeHwnd() : nullptr); }
    void Open()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        Command(ID_TIN_CALC);   // the command wants a TIN
        ui.ClearMessageBoxes();
        Command(ID_WATER_SIMULATION);
        ASSERT_NE(g_WaterSimDlg, nullptr);
        ASSERT_TRUE(MainModeHolder()->HasMode(MODE_WATER_SIMULATE));
    }
    void Set(int id, const char* text)
    {
        Window().SetText(id, text);
        Window().SetText(IDC_LEVEL, Window().Text(IDC_LEVEL));   // leaving the edit takes its value
    }
    // Levels shown, one per tick, until the run ends or after limit ticks.
    std::vector<double> Run(int limit)
    {
        std::vector<double> shown;
        ui.ClearMessageBoxes();
        for (int i = 0; i < limit && dynamic_cast<CWaterSM*>(g_WaterSimDlg)->Running(); ++i) {
            ui.AdvanceClock(1000);
            shown.push_back(std::atof(Window().Text(IDC_LEVEL).c_str()));
        }
        return shown;
    }
    bool Ended() { return !ui.MessageBoxes().empty() && ui.MessageBoxes().back().text == U8(u8"シミュレーション終了"); }
};

} // namespace

TEST(WaterLevels, TickAndProposal)
{
    struct {
        double start, end, step, level;
        bool more;
        double next;
    } ticks[] = {
        {10, 12, 0.5, 11.5, true, 12},  {10, 12, 0.5, 12, false, 12},   {12, 10, 0.5, 10.5, true, 10},
        {12, 10, 0.5, 10, false, 10},   {10, 11.2, 0.5, 11, false, 11}, {10, 12, 0, 11, true, 11},
    };
    for (const auto& t : ticks) {
        double level = t.level;
        EXPECT_EQ(NextWaterLevel(t.start, t.end, t.step, &level), t.more) << t.start << " " << t.level;
        EXPECT_EQ(level, t.next);
    }
    double start = 1, end = 1, level = 1;
    ProposeWaterLevels(3.7, 18.2, &start, &end, &level);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 18);
    EXPECT_DOUBLE_EQ(level, (3.7 + 18.2) / 2);
    ProposeWaterLevels(DBL_MAX, -DBL_MAX, &start, &end, &level);   // no usable point
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(level, 0);
}

TEST_F(WaterSimWindowTest, FreshDataProposalsAndTheWaterGoesWithTheWindow)
{
    Open();
    double low = DBL_MAX, high = -DBL_MAX;
    for (int i = 1; i <= g_RndCount; ++i)
        if (g_RndPoints[i].flag1 == 0 && g_RndPoints[i].flag2 == 0)
            low = std::min(low, g_RndPoints[i].Z), high = std::max(high, g_RndPoints[i].Z);
    const stElevColorParams& p = g_ElevColorParams;
    EXPECT_EQ(p.SimStartLevel, std::trunc(low));
    EXPECT_EQ(p.SimEndLevel, std::trunc(high));
    EXPECT_DOUBLE_EQ(p.WaterLevel, (low + high) / 2);
    EXPECT_EQ(p.WaterMode, 1);
    EXPECT_EQ(p.SimLevelStep, 1);
    Window().Click(IDC_CLOSE);
    EXPECT_EQ(g_WaterSimDlg, nullptr);
    EXPECT_EQ(p.WaterMode, 0);
    EXPECT_FALSE(MainModeHolder()->HasMode(MODE_WATER_SIMULATE));
    Command(ID_WATER_SIMULATION);
    EXPECT_EQ(p.WaterMode, 1);
    // Another tool ends the mode, and the window goes with it.
    Command(ID_POINT_EDIT);
    EXPECT_EQ(g_WaterSimDlg, nullptr);
    EXPECT_EQ(p.WaterMode, 0);
}

TEST_F(WaterSimWindowTest, FieldsLeftAsShownKeepTheirValuesAndTypedDecimalsStay)
{
    stElevColorParams& p = g_ElevColorParams;
    p.SimStartLevel = 12.3456789;
    p.SimEndLevel = 20.9876543;
    p.SimLevelStep = 0.33333333;
    Open();
    const double level = p.WaterLevel;   // the middle of the data's heights
    ASSERT_NE(level, std::round(level * 1000) / 1000) << "a level the field shows rounded";
    for (int id : {IDC_START, IDC_END, IDC_STEP, IDC_LEVEL}) Set(id, Window().Text(id).c_str());
    EXPECT_EQ(p.SimStartLevel, 12.3456789);
    EXPECT_EQ(p.SimEndLevel, 20.9876543);
    EXPECT_EQ(p.SimLevelStep, 0.33333333);
    EXPECT_EQ(p.WaterLevel, level);
    // A step typed with more decimals than the field shows is kept as typed.
    Set(IDC_STEP, "0.123456");
    EXPECT_EQ(Window().Text(IDC_STEP), "0.123");
    Set(IDC_STEP, Window().Text(IDC_STEP).c_str());
    EXPECT_EQ(p.SimLevelStep, 0.123456);
}

TEST_F(WaterSimWindowTest, RunsOnTheClock)
{
    Open();
    g_ShowElevColor = g_ShowRnd = g_ShowTri = 0;   // each tick redraws the view: keep the picture cheap
    struct {
        const char* name;
        const char *start, *end, *step;
        std::vector<double> shown;
        bool ends;
    } runs[] = {
        {"rising", "10", "12", "0.5", {10, 10.5, 11, 11.5, 12}, true},
        {"falling", "12", "10", "0.5", {12, 11.5, 11, 10.5, 10}, true},
        {"inexact end", "10", "11.2", "0.5", {10, 10.5, 11}, true},
        {"step 0", "10", "12", "0", {10, 10, 10, 10, 10, 10}, false},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        Set(IDC_START, r.start);
        Set(IDC_END, r.end);
        Set(IDC_STEP, r.step);
        Window().Click(IDC_START_END);
        EXPECT_EQ(Window().Text(IDC_START_END), "End");
        EXPECT_FALSE(Window().IsEnabled(IDC_LEVEL));
        EXPECT_EQ(Run(6), r.shown);
        EXPECT_EQ(Ended(), r.ends);
        if (!r.ends) {
            Window().Click(IDC_START_END);   // End stops it
            EXPECT_TRUE(Ended());
        }
        EXPECT_EQ(Window().Text(IDC_START_END), "Start");
        EXPECT_TRUE(Window().IsEnabled(IDC_LEVEL));
    }

    // 反転 during a run turns the direction at the next tick.
    Set(IDC_START, "10");
    Set(IDC_END, "12");
    Set(IDC_STEP, "0.5");
    Window().Click(IDC_START_END);
    ui.AdvanceClock(2000);   // 10 and 10.5 shown; 11 next
    Window().Click(IDC_REVERSE);
    EXPECT_EQ(Run(6), (std::vector<double>{11, 10.5, 10}));
    EXPECT_TRUE(Ended());

    // The wheel over the window takes the level edit's value.
    Window().SetText(IDC_LEVEL, "7.5");
    g_WaterSimDlg->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(g_ElevColorParams.WaterLevel, 7.5);
    ui.AdvanceClock(200);

    // The viewer ends its run in its own words.
    g_ViewerProgram = true;
    Set(IDC_START, "10");
    Set(IDC_END, "10.5");
    Window().Click(IDC_START_END);
    ui.ClearMessageBoxes();
    ui.AdvanceClock(3000);
    g_ViewerProgram = false;
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, "Simulation complete");
}

TEST_F(WaterSimWindowTest, ViewerWindowHasItsOwnNumbersTimerAndWords)
{
    g_ViewerProgram = true;
    Open();
    const stWaterSimIds& n = VIEWER_WATER_SIM_IDS;
    HWND window = g_WaterSimDlg->GetSafeHwnd();
    EXPECT_NE(Window().Item(n.startEnd), nullptr);
    EXPECT_EQ(Window().TemplateId(), 285);
    auto set = [&](int id, const char* text) {
        Window().SetText(id, text);
        Window().SetText(n.level, Window().Text(n.level));
    };
    set(n.start, "10");
    set(n.end, "11");
    set(n.step, "0.5");
    const std::string levelBefore = Window().Text(n.level);
    Window().Click(n.startEnd);
    EXPECT_EQ(Window().Text(n.startEnd), "End");
    EXPECT_TRUE(ui.IsTimerArmed(window, 111));
    EXPECT_FALSE(ui.IsTimerArmed(window, WATER_SIM_TIMER));
    ui.ClearMessageBoxes();
    ui.AdvanceClock(1000);
    EXPECT_EQ(Window().Text(n.level), levelBefore);   // the level shows in the box, not the edit
    ui.AdvanceClock(3000);
    g_ViewerProgram = false;
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, "Simulation complete");
    EXPECT_EQ(g_ElevColorParams.WaterLevel, 11);
    Window().Click(n.close);
    EXPECT_EQ(g_WaterSimDlg, nullptr);
}
