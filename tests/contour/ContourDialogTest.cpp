// The contour dialogs and the calculation run, driven as a user would: the
// parameter dialog's defaults, interval rule and keys; the replace-or-append
// question; the run with its progress window, the Q key, its messages and what it
// leaves in the work files and the display flags; the simple-contour and
// slope-line settings and their commands. Headless: scripted user, stepping clock.

#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "contour/ContDlg.h"
#include "contour/ContourFiles.h"
#include "contour/ContourRun.h"
#include "contour/ContourTrace.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "contour/QuickSet.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/kernel/Clock.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "ui/Progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Ids of the parameter dialog's six edits and its calculate button, through which the tests reach
// the controls. The two method buttons stay plain numbers below: 1251 is checked for method 1, and
// a click on 1252 sets method 2.
constexpr int IDC_LOWEST = 1575, IDC_HIGHEST = 1564, IDC_INTERVAL = 1784, IDC_INDEX = 1526, IDC_SMOOTHNESS = 1781;
constexpr int IDC_TOLERANCE = 1468, IDC_CALCULATE = 1793;

// Every reading of the time is 200 ms after the one before, so each pass of a run's
// loop updates its progress and polls the Q key.
class StridingClock : public IClock {
public:
    // The step is added before the value is handed back, so the first reading is 200 and no two
    // readings are equal. UnixMs reads the same counter without moving it, and Sleep adds exactly
    // the time asked for.
    uint64_t NowMs() override { return m_ms += 200; }
    int64_t UnixMs() override { return static_cast<int64_t>(m_ms); }
    void Sleep(DWORD ms) override { m_ms += ms; }

private:
    uint64_t m_ms = 0;
};

// Zero stands for a parameter not chosen yet: on opening, the dialog fills it from the points,
// while other values are kept, so a test that wants the defaults needs this reset first. The
// display flags use 0 for off and -1 for on. g_SimpleContourIndex is not reset here.
void ResetContourParameters()
{
    g_ContourLow = g_ContourHigh = g_ContourInterval = g_ContourIndexInterval = g_ContourSmoothness = 0;
    g_ContourLevelTolerance = 0.00001;
    g_ContourMethod = 1;
    g_ContourValid = g_ShowContours = 0;
    g_ContourBusy = 0;
}

// Holds a headless frame and view, a small TIN and a temporary folder for the work files. A test
// sets the g_Contour globals, opens the dialog or calls Calculate, and judges the outcome from
// those globals, the recorded message boxes and the work files read back. The globals outlive a
// test, so both SetUp and TearDown reset them.
class ContourDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = new CTerravaView;
        ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr));
        ui.Pump();
        ui.ClearMessageBoxes();
        // The work files lie in a folder of this test's own, so its first run finds no contours
        // held and the replace-or-append question does not come up.
        std::snprintf(g_ContourTempPath1, MAX_PATH, "%s", dir.File("kez1").c_str());
        std::snprintf(g_ContourTempPath2, MAX_PATH, "%s", dir.File("kez2").c_str());
        ResetContourParameters();
        // z = X + 0.25 Y + 0.5 on an 11 x 11 grid: every whole level from 1 to 12 crosses it.
        const GridTin g = MakeGridTin(11, 11, 0, 0, 1, 1, [](double x, double y) { return x + 0.25 * y + 0.5; });
        LoadTin(g.points, g.triangles);
    }
    // The windows go first, and only then are the arrays freed and the counts set to zero, so no
    // open window is left over released data. The clock is pointed back at ui.clock because a
    // StridingClock lives in a test body and is already gone here.
    void TearDown() override
    {
        if (g_ContDlg) g_ContDlg->DestroyWindow();
        if (g_ProgressHwnd) DestroyWindow(g_ProgressHwnd);
        SetClock(&ui.clock);
        if (IsWindow(view->m_hWnd)) view->DestroyWindow();
        FreeDocumentArrays();
        g_RndCount = g_TriLineCount = 0;
        g_TriValid = g_RndValid = 0;
        ResetContourParameters();
    }

    // The new object is not kept here: creating it sets g_ContDlg, and closing its window clears
    // that pointer. EXPECT is used because gtest's ASSERT macros return without a value, which a
    // function returning a driver does not allow. If the opening fails, the driver gets a null
    // handle.
    DialogDriver OpenDialog()
    {
        new CContDlg;
        EXPECT_NE(g_ContDlg, nullptr);
        ui.Pump();
        return DialogDriver(ui, g_ContDlg ? g_ContDlg->m_hWnd : nullptr);
    }
    // Types text into a field and leaves it, as the focus moving on does.
    void Enter(DialogDriver& d, int id, const std::string& text)
    {
        d.SetText(id, text);
        // The focus has to land on another control, or nothing is applied. The tolerance edit
        // serves for every field but itself, which hands over to the lowest level.
        UserInputFocus(d.Item(IDC_TOLERANCE == id ? IDC_LOWEST : IDC_TOLERANCE));
        ui.Pump();
    }
    // Runs the calculation from the dialog, by default with levels 1..6 by 1.
    void Calculate(int32_t method = CONTOUR_METHOD_LINES, double low = 1, double high = 6, double interval = 1,
                   double indexInterval = 5)
    {
        // The parameters are stored before the dialog opens, so it opens with them and not with
        // defaults. The smoothness is not among them; a test that needs one sets
        // g_ContourSmoothness beforehand. The run takes place inside the click, so scripted
        // answers to its questions must be registered before this method is called.
        g_ContourLow = low;
        g_ContourHigh = high;
        g_ContourInterval = interval;
        g_ContourIndexInterval = indexInterval;
        g_ContourMethod = method;
        DialogDriver d = OpenDialog();
        d.Click(IDC_CALCULATE);
    }
    // Reads both work files anew at every call, so the result shows what a run left on disk and
    // not what the program holds in memory.
    ContourFilesRead Files() const
    {
        return ReadContourFiles(ReadFileBytes(g_ContourTempPath1), ReadFileBytes(g_ContourTempPath2));
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& r : ui.MessageBoxes()) texts.push_back(r.text);
        return texts;
    }
    // Equal neighbours are folded into one entry: parts at 1, 1, 2, 3, 3 give {1, 2, 3}. Only the
    // last level is compared, so a level that returns later is listed again. empty() is asked
    // first because back() on an empty vector is undefined.
    std::vector<double> PartLevels() const
    {
        std::vector<double> levels;
        for (const ContourPartRead& p : Files().parts)
            if (levels.empty() || levels.back() != p.level) levels.push_back(p.level);
        return levels;
    }

    // The order of these members matters: testFrame is built from ui and frame is read from
    // testFrame, so each has to be declared after the one it uses. They are destroyed in the
    // opposite order.
    HeadlessUi ui;
    CTestFrame testFrame{ui};
    CMainFrame* frame = testFrame.frame;
    CTerravaView* view = nullptr;
    TestTempDir dir;
};

} // namespace

// ---- The parameter dialog -------------------------------------------------------------------

TEST_F(ContourDialogTest, OpensWithDefaultsFromThePointsInUse)
{
    struct Case {
        const char* name;
        double low, high;
        const char *lowest, *highest, *interval, *index;
    };
    // The highest level drops its fraction, 187.6 to 187. The lowest is a multiple of the interval
    // found by cutting toward zero: 12.3 with interval 5 gives 10, and -3.7 with interval 1 gives
    // -3, not -4. The index interval is five times the interval.
    const Case cases[] = {
        {"12.3 to 187.6", 12.3, 187.6, "  10.000", " 187.000", "   5.000", "  25.000"},
        {"-3.7 to 40.2", -3.7, 40.2, "  -3.000", "  40.000", "   1.000", "   5.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog of the pass before stored its defaults in the globals. Without the reset they
        // would count as chosen values, and the second range would not be used.
        ResetContourParameters();
        // Points count from 1. The heights rise evenly from c.low at point 1 to c.high at the last
        // point, so overwriting point 5 below leaves both ends of the range in place.
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = c.low + (c.high - c.low) * (k - 1) / (g_RndCount - 1);
        g_RndPoints[5].Z = 999;   // not in use: kept out of the range
        g_RndPoints[5].flag1 = 1;
        DialogDriver d = OpenDialog();
        EXPECT_EQ(d.Text(IDC_LOWEST), c.lowest);
        EXPECT_EQ(d.Text(IDC_HIGHEST), c.highest);
        EXPECT_EQ(d.Text(IDC_INTERVAL), c.interval);
        EXPECT_EQ(d.Text(IDC_INDEX), c.index);
        EXPECT_DOUBLE_EQ(g_RndZMin, c.low);
        EXPECT_DOUBLE_EQ(g_RndZMax, c.high);
        // The grid measures 10 by 10, so the expected smoothness is its diagonal divided by 500:
        // 14.142 / 500 = 0.0283.
        EXPECT_NEAR(g_ContourSmoothness, std::hypot(10.0, 10.0) / 500, 1e-12);
        EXPECT_EQ(d.Check(1251), BST_CHECKED);
        g_ContDlg->DestroyWindow();
        g_RndPoints[5].flag1 = 0;
    }
}

// The cases share one dialog and run in order, so a refused interval is expected to leave the
// values of the case before, 2.5 and 12.5. From 1 upward the index interval is five times the
// interval, 2 giving 10. Below 1 it is 1, so 0.5 gives 1 and not 2.5.
TEST_F(ContourDialogTest, TheIntervalSetsBothIndexIntervalsAndPointsOutALowestThatIsNoMultiple)
{
    DialogDriver d = OpenDialog();
    struct Case {
        const char* name;
        const char *lowest, *interval;
        double storedInterval, index;
        const char* indexShown;
        bool notMultiple;
    };
    const Case cases[] = {
        {"lowest 3, interval 2", "3", "2", 2, 10, "  10.000", true},
        {"lowest 4, interval 2", "4", "2", 2, 10, "  10.000", false},
        {"interval below 1", "4", "0.5", 0.5, 1, "   1.000", false},
        {"interval 2.5", "5", "2.5", 2.5, 12.5, "  12.500", false},
        {"interval 0 is ignored", "5", "0", 2.5, 12.5, "  12.500", false},
        {"a negative interval is ignored", "5", "-1", 2.5, 12.5, "  12.500", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(d, IDC_LOWEST, c.lowest);
        // Cleared after the lowest level is entered, so that only a box raised by leaving the
        // interval is counted.
        ui.ClearMessageBoxes();
        Enter(d, IDC_INTERVAL, c.interval);
        EXPECT_EQ(g_ContourInterval, c.storedInterval);
        EXPECT_EQ(g_ContourIndexInterval, c.index);
        EXPECT_EQ(g_SimpleContourIndex, c.index);
        EXPECT_EQ(d.Text(IDC_INDEX), c.indexShown);
        // A refused interval leaves the typed text standing in the edit, although the stored value
        // is still the old one.
        if (c.storedInterval != std::atof(c.interval)) EXPECT_EQ(d.Text(IDC_INTERVAL), c.interval);
        ASSERT_EQ(ui.MessageBoxes().size(), c.notMultiple ? 1u : 0u);
        if (c.notMultiple) {
            EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"最低標高が主曲線間隔の倍数でありません"));
            EXPECT_EQ(ui.MessageBoxes()[0].owner, d.Handle());
            EXPECT_EQ(ui.MessageBoxes()[0].caption, "");
        }
    }
}

// An edit stores its value when the focus leaves it and then redraws it: three decimals in eight
// places for the levels, six decimals for the tolerance. Text that is no number counts as 0. A
// negative index interval is refused, whereas a negative tolerance is stored. The method button
// acts on the click itself.
TEST_F(ContourDialogTest, FieldsApplyWhenLeftAndShowTheirFormat)
{
    DialogDriver d = OpenDialog();
    Enter(d, IDC_LOWEST, "abc");
    EXPECT_EQ(g_ContourLow, 0.0);
    EXPECT_EQ(d.Text(IDC_LOWEST), "   0.000");
    Enter(d, IDC_HIGHEST, "123.4567");
    EXPECT_EQ(d.Text(IDC_HIGHEST), " 123.457");
    Enter(d, IDC_INDEX, "-2");
    EXPECT_EQ(d.Text(IDC_INDEX), "-2");   // not stored, not reformatted
    Enter(d, IDC_SMOOTHNESS, "0.25");
    EXPECT_EQ(g_ContourSmoothness, 0.25);
    Enter(d, IDC_TOLERANCE, "-0.5");
    EXPECT_EQ(g_ContourLevelTolerance, -0.5);
    EXPECT_EQ(d.Text(IDC_TOLERANCE), "-0.500000");
    d.Click(1252);
    EXPECT_EQ(g_ContourMethod, 2);
}

// The stored values have more decimals than the edits show, so storing the shown text would lose
// some: 100.12345 would come back as 100.123. The comparisons are exact for that reason. The index
// interval guards a second path: if the untouched interval 0.3333333 were applied again, the rule
// for intervals below 1 would turn 1.6666665 into 1.
TEST_F(ContourDialogTest, FieldsLeftAsShownKeepTheirValuesAndTypedDecimalsStay)
{
    struct Case {
        const char* name;
        int typedField;   // 0: only passed through
        const char* typed;
        double low, interval;   // expected afterwards
    };
    const Case cases[] = {
        {"every field passed through", 0, "", 100.12345, 0.3333333},
        {"a lowest level typed with five decimals", IDC_LOWEST, "12.34567", 12.34567, 0.3333333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ContourLow = 100.12345;
        g_ContourHigh = 200.98765;
        g_ContourInterval = 0.3333333;
        g_ContourIndexInterval = 1.6666665;
        g_ContourSmoothness = 0.12345;
        g_ContourLevelTolerance = 0.0000012;
        DialogDriver d = OpenDialog();
        if (c.typedField) Enter(d, c.typedField, c.typed);
        // Each edit gets its own text back and is left again, as when a user tabs through. In the
        // second case this includes the lowest level just typed, whose 12.34567 has to outlive its
        // rounded display.
        for (int id : {IDC_LOWEST, IDC_HIGHEST, IDC_INTERVAL, IDC_INDEX, IDC_SMOOTHNESS, IDC_TOLERANCE})
            Enter(d, id, d.Text(id));
        EXPECT_EQ(g_ContourLow, c.low);
        EXPECT_EQ(g_ContourHigh, 200.98765);
        EXPECT_EQ(g_ContourInterval, c.interval);
        EXPECT_EQ(g_ContourIndexInterval, 1.6666665);
        EXPECT_EQ(g_ContourSmoothness, 0.12345);
        EXPECT_EQ(g_ContourLevelTolerance, 0.0000012);
        d.PressEscape();
    }
}

// Enter counts as leaving the field: the 7 is stored and the focus moves, but the dialog stays
// open. The driver keeps the window handle after the dialog is gone, which is why IsWindow can
// still be asked about it.
TEST_F(ContourDialogTest, EnterMovesOnAndRightClickOrEscapeCloses)
{
    DialogDriver d = OpenDialog();
    d.SetText(IDC_LOWEST, "7");
    d.PressEnter();
    EXPECT_NE(GetFocus(), d.Item(IDC_LOWEST));
    EXPECT_EQ(g_ContourLow, 7.0);
    EXPECT_NE(g_ContDlg, nullptr);
    EXPECT_TRUE(ui.MessageBoxes().empty());   // nothing ran

    UserInputMouse(d.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, 5, 5);
    ui.Pump();
    EXPECT_EQ(g_ContDlg, nullptr);
    EXPECT_FALSE(IsWindow(d.Handle()));

    DialogDriver again = OpenDialog();
    again.PressEscape();
    EXPECT_EQ(g_ContDlg, nullptr);
}

// The mode and the dialog end together, whichever is ended first: the command switches the mode on
// and off and takes the dialog along, and closing the dialog ends the mode. The first check makes
// sure that the view whose modes are read is the one the program uses as its main view.
TEST_F(ContourDialogTest, TheContourCommandStartsAndEndsModeTenWithTheDialog)
{
    ASSERT_EQ(g_MainView, view);
    CEventModeParent& modes = view->m_Modes;
    EXPECT_TRUE(ui.QueryCmdUI(frame, ID_CONTOUR_TOOL).enabled);
    // Any value but 0 would do, so that the command's reset of g_EditOp can be seen.
    g_EditOp = 7;
    frame->SendMessage(WM_COMMAND, ID_CONTOUR_TOOL);
    ASSERT_NE(g_ContDlg, nullptr);
    EXPECT_TRUE(modes.HasMode(MODE_CALC_CONTOUR));
    EXPECT_EQ(g_EditOp, 0);
    EXPECT_EQ(ui.QueryCmdUI(frame, ID_CONTOUR_TOOL).checked, 1);

    // Again: the mode ends and takes the dialog with it.
    frame->SendMessage(WM_COMMAND, ID_CONTOUR_TOOL);
    ui.Pump();
    EXPECT_EQ(g_ContDlg, nullptr);
    EXPECT_FALSE(modes.HasMode(MODE_CALC_CONTOUR));
    EXPECT_EQ(ui.QueryCmdUI(frame, ID_CONTOUR_TOOL).checked, 0);

    // Closing the dialog ends the mode.
    frame->SendMessage(WM_COMMAND, ID_CONTOUR_TOOL);
    ASSERT_NE(g_ContDlg, nullptr);
    DialogDriver(ui, g_ContDlg->m_hWnd).PressEscape();
    EXPECT_EQ(g_ContDlg, nullptr);
    EXPECT_FALSE(modes.HasMode(MODE_CALC_CONTOUR));

    g_TriValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(frame, ID_CONTOUR_TOOL).enabled);
    g_TriValid = -1;
}

// ---- The run ------------------------------------------------------------------------------

TEST_F(ContourDialogTest, ARunWritesEveryLevelAndShowsTheContours)
{
    Calculate();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"等高線計算終了")});
    EXPECT_EQ(ui.MessageBoxes().at(0).type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL));
    const ContourFilesRead read = Files();
    ASSERT_TRUE(read.sound) << read.problem;
    // The leading values are the parameters of the run, in the order lowest, highest, interval,
    // index interval.
    EXPECT_EQ(read.leading, (std::array<double, 4>{1, 6, 1, 5}));
    EXPECT_EQ(PartLevels(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(g_ContourValid, -1);
    EXPECT_EQ(g_ShowContours, -1);
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_EQ(g_ContDlg, nullptr);
    EXPECT_EQ(g_ProgressHwnd, nullptr);
    // The frame has to take input again after the run; left disabled, it would lock the user out
    // although the progress window is gone.
    EXPECT_TRUE(frame->IsWindowEnabled());
}

// Levels at decimal intervals, which binary fractions only come near: a floor at
// the lowest point's height and the highest level asked for are both traced, each
// level written at the lowest plus a whole number of intervals.
TEST_F(ContourDialogTest, DecimalIntervalsReachTheFloorAndTheHighestLevel)
{
    // A basin whose floor at 2.000 (the lowest height) is a square of side 4,
    // rising to 5 at the edge.
    const GridTin basin = MakeGridTin(11, 11, 0, 0, 1, 1, [](double x, double y) {
        return std::max(2.0, std::max(std::fabs(x - 5), std::fabs(y - 5)));
    });
    LoadTin(basin.points, basin.triangles);
    Calculate(CONTOUR_METHOD_LINES, 0.2, 4.0, 0.2, 1);
    const ContourFilesRead read = Files();
    ASSERT_TRUE(read.sound) << read.problem;
    const std::vector<double> levels = PartLevels();
    // Twenty levels are asked for. The nine from 0.2 to 1.8 lie below the floor and give no part,
    // so entry k belongs to k + 9 intervals: the first is 0.2 + 0.2 * 9 = 2.0 and the eleventh 0.2
    // + 0.2 * 19 = 4.0.
    ASSERT_EQ(levels.size(), 11u);
    for (size_t k = 0; k < levels.size(); ++k) EXPECT_NEAR(levels[k], 0.2 + 0.2 * double(k + 9), 1e-12) << k;
    double floorLength = 0;
    // The level is tested in the inner loop's condition, so parts at other levels add nothing. The
    // contour at 2.0 should run once round the floor, four sides of 4 making 16; lines across the
    // flat floor, or an edge traced twice, would make it longer.
    for (const ContourPartRead& part : read.parts)
        for (size_t i = 1; i < part.points.size() && std::fabs(part.level - 2.0) < 1e-9; ++i)
            floorLength +=
                std::hypot(part.points[i][0] - part.points[i - 1][0], part.points[i][1] - part.points[i - 1][1]);
    EXPECT_NEAR(floorLength, 16.0, 1e-3);
}

// A level that comes to zero from a negative lowest level: three intervals of 0.3
// above -0.9 add up to a hair below zero in binary, and that level was stored as
// -1.1e-16 (an index level, labelled "-0"). It is stored as zero; the others are
// the lowest plus a whole number of intervals.
TEST_F(ContourDialogTest, ALevelThatComesToZeroIsStoredAsZero)
{
    // The heights run from -1 to 1, so all seven levels from -0.9 to 0.9 cross the surface, the
    // fourth of them being zero.
    const GridTin tilted = MakeGridTin(11, 11, 0, 0, 1, 1, [](double x, double) { return 0.2 * x - 1.0; });
    LoadTin(tilted.points, tilted.triangles);
    Calculate(CONTOUR_METHOD_LINES, -0.9, 0.9, 0.3, 1);
    const std::vector<double> levels = PartLevels();
    ASSERT_EQ(levels.size(), 7u);
    for (size_t k = 0; k < levels.size(); ++k) {
        if (k == 3) {
            EXPECT_EQ(levels[k], 0.0);
            // The sign is asked for as well because -0.0 == 0.0 holds, and the comparison above
            // would let a negative zero pass.
            EXPECT_FALSE(std::signbit(levels[k]));
        } else {
            // Compared exactly: a level has to come from one multiplication and one addition,
            // whereas adding the interval again and again may end in different last bits.
            EXPECT_EQ(levels[k], -0.9 + static_cast<double>(k) * 0.3) << k;
        }
    }
}

// The levels a run could not trace are named as they are: three decimals, more
// (up to six) where a level has them, and no "-0.000" for one that reads as zero.
TEST_F(ContourDialogTest, SkippedLevelsAreNamedAsTheyAre)
{
    // -0.0000001 is zero even to six decimals and loses its sign, while -0.0004 needs a fourth
    // decimal and keeps it. 100.0625 takes four decimals as well, and 2.5 is filled up to three.
    ShowSkippedLevels(nullptr, "lead", {100.0625, 100.063, -0.0000001, -0.0004, 2.5});
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "lead\n100.0625, 100.063, 0.000, -0.0004, 2.500");
}

// The cases build on one another, so their order matters: with n parts from the first run,
// replacing leaves n, adding makes 2n, and cancelling keeps those 2n.
TEST_F(ContourDialogTest, ExistingContoursAreReplacedExtendedOrKept)
{
    Calculate();
    const ContourFilesRead first = Files();
    ASSERT_TRUE(first.sound);
    struct Case {
        const char* name;
        int button;
        size_t parts;
        bool written;
    };
    const Case cases[] = {
        {"新規作成 replaces them", 2134, first.parts.size(), true},
        {"追加作成 adds to them", 1001, 2 * first.parts.size(), true},
        {"キャンセル keeps them", IDCANCEL, 2 * first.parts.size(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        // Cleared so that only a run that writes can bring the flags back to -1. The question
        // comes up all the same, so it does not depend on g_ContourValid.
        g_ContourValid = g_ShowContours = 0;
        g_DataModified = 0;
        // Registered before Calculate, because the question is modal and has to be answered while
        // the click on the calculate button is still being handled.
        ui.OnModal(1994, [&](DialogDriver& q) {
            EXPECT_EQ(q.Caption(), U8(u8"等高線データ置換、追加確認"));
            q.Click(c.button);
        });
        Calculate();
        const ContourFilesRead read = Files();
        ASSERT_TRUE(read.sound) << read.problem;
        EXPECT_EQ(read.parts.size(), c.parts);
        EXPECT_EQ(read.leading, first.leading);
        EXPECT_EQ(g_ContourValid, c.written ? -1 : 0);
        EXPECT_EQ(g_DataModified, c.written ? -1 : 0);
        EXPECT_EQ(BoxTexts().size(), c.written ? 1u : 0u);
        EXPECT_EQ(g_ContDlg, nullptr);
    }
}

// A disk that fills while a run writes: the file is named, and the contours
// held stay whole and shown, whether the run was to replace them or to add to
// them.
TEST_F(ContourDialogTest, ADiskThatFillsDuringARunKeepsTheContoursHeld)
{
    Calculate();
    const std::string ct1 = ReadFileBytes(g_ContourTempPath1), ct2 = ReadFileBytes(g_ContourTempPath2);
    for (const int button : {2134 /* 新規作成 */, 1001 /* 追加作成 */}) {
        SCOPED_TRACE(button);
        ui.ClearMessageBoxes();
        g_ContourValid = g_ShowContours = -1;
        ui.OnModal(1994, [&](DialogDriver& q) { q.Click(button); });
        // Writing fails once 64 bytes are through, so a run that wrote straight over the held
        // files would leave them cut off or mixed. The byte comparison below would show that.
        SimulateDiskFullAfterBytes(64);
        Calculate();
        SimulateDiskFull(false);
        EXPECT_EQ(ReadFileBytes(g_ContourTempPath1), ct1);
        EXPECT_EQ(ReadFileBytes(g_ContourTempPath2), ct2);
        EXPECT_EQ(g_ContourValid, -1);
        EXPECT_EQ(g_ShowContours, -1);
        // One box only: the failed write is reported and the closing message of a finished run
        // does not follow. The text is searched and not compared as a whole, since the file's name
        // stands in it too.
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_NE(BoxTexts()[0].find(U8(u8"に書き込めませんでした")), std::string::npos) << BoxTexts()[0];
    }
}

// Edits in the dialog reach the globals as soon as a field is left, so cancelling has to restore
// them all. g_SimpleContourIndex is among them because leaving the interval sets it too.
TEST_F(ContourDialogTest, CancelOnTheQuestionPutsBackWhatTheWindowChanged)
{
    Calculate();
    const std::string ct1 = ReadFileBytes(g_ContourTempPath1), ct2 = ReadFileBytes(g_ContourTempPath2);
    // Leaves exactly one part marked, so that ModifiedParts at the end shows both that the mark of
    // the TIN stays and that the cancelled run adds none.
    MarkUnmodified(DATA_PARTS_ALL);
    MarkModified(DATA_PART_TIN);
    const double simpleIndex = g_SimpleContourIndex;

    // A finer interval (its index interval 1: every 1 m line would be drawn as an
    // index line), another lowest level and method, then キャンセル on the question.
    DialogDriver d = OpenDialog();
    Enter(d, IDC_INTERVAL, "0.5");
    Enter(d, IDC_LOWEST, "2");
    d.Click(1252);
    // Makes sure the window really changed the globals; otherwise the checks below would pass
    // without anything having been put back.
    ASSERT_EQ(g_ContourIndexInterval, 1.0);
    ui.ClearMessageBoxes();
    ui.OnModal(1994, [](DialogDriver& q) { q.Click(IDCANCEL); });
    d.Click(IDC_CALCULATE);

    EXPECT_EQ(g_ContourLow, 1.0);
    EXPECT_EQ(g_ContourHigh, 6.0);
    EXPECT_EQ(g_ContourInterval, 1.0);
    EXPECT_EQ(g_ContourIndexInterval, 5.0);
    EXPECT_EQ(g_SimpleContourIndex, simpleIndex);
    EXPECT_EQ(g_ContourMethod, CONTOUR_METHOD_LINES);
    EXPECT_EQ(ReadFileBytes(g_ContourTempPath1), ct1);
    EXPECT_EQ(ReadFileBytes(g_ContourTempPath2), ct2);
    EXPECT_EQ(g_ContourValid, -1);
    EXPECT_EQ(g_ShowContours, -1);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_TIN));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_ContDlg, nullptr);
}

// Q goes down at the third poll. Answered with yes, the run stops with levels 1 and 2 written, and
// these still count as valid contours. Answered with no, it goes on through all six levels. The
// progress window has to be gone and the frame enabled either way.
TEST_F(ContourDialogTest, QAnsweredNoGoesOnAndYesKeepsTheLevelsWritten)
{
    StridingClock striding;
    struct Case {
        const char* name;
        int answer;
        std::vector<double> levels;
        std::string closing;
    };
    const Case cases[] = {
        {"No", IDNO, {1, 2, 3, 4, 5, 6}, U8(u8"等高線計算終了")},
        {"Yes", IDYES, {1, 2}, U8(u8"等高線計算を中止しました。\n中止までに計算した等高線は残っています。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the contours of the pass before, which would otherwise bring up the
        // replace-or-append question, for which this test has no script.
        std::remove(g_ContourTempPath1);
        ui.ClearMessageBoxes();
        SetClock(&striding);
        ui.KeyDownAtPoll('Q', 3);
        // The key stays down: every later poll asks again.
        ui.AnswerMessageBoxes(std::vector<int>(c.answer == IDNO ? 5 : 1, c.answer));
        Calculate();
        SetClock(&ui.clock);
        ui.SetKeyDown('Q', false);
        EXPECT_EQ(PartLevels(), c.levels);
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(ui.MessageBoxes().front().text, U8(u8"等高線計算を中止してよろしいですか"));
        EXPECT_EQ(ui.MessageBoxes().front().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(ui.MessageBoxes().back().text, c.closing);
        EXPECT_EQ(g_ContourValid, -1);
        EXPECT_EQ(g_ProgressHwnd, nullptr);
        EXPECT_TRUE(frame->IsWindowEnabled());
    }
}

TEST_F(ContourDialogTest, RunsThatWriteNothingLeaveTheDisplayFlags)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> boxes;
    };
    // /proc is a pseudo file system on Linux in which a program cannot create files, so the second
    // case fails whatever rights the test runs with. In both cases the dialog opens as usual and
    // the message comes from the run.
    const Case cases[] = {
        {"no TIN", [] { g_TriValid = 0; }, {U8(u8"三角網作成が終了していません。")}},
        {"a work file that cannot be written", [] { std::snprintf(g_ContourTempPath2, MAX_PATH, "/proc/kez2"); },
         {"/proc/kez2\n" + U8(u8"に書き込めませんでした。")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        c.setup();
        g_DataModified = 0;
        Calculate();
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(g_ContourValid, 0);
        EXPECT_EQ(g_ShowContours, 0);
        EXPECT_EQ(g_ContDlg, nullptr);
        // Undoes the setup of either case, since the next one needs a valid TIN and a work file
        // that can be written.
        g_TriValid = -1;
        std::snprintf(g_ContourTempPath2, MAX_PATH, "%s", dir.File("kez2").c_str());
    }
}

TEST_F(ContourDialogTest, ASplineAtItsOutputLimitIsReportedAfterTheRun)
{
    // Method 2 may give 10 x the point capacity samples; a smoothness of 0.001 m asks for more.
    g_ContourSmoothness = 0.001;
    ui.AnswerMessageBoxes({IDOK, IDOK});
    Calculate(CONTOUR_METHOD_THROUGH_POINTS);
    // Reaching the limit is a warning and not a failure: the closing message still follows, and
    // the work files hold sound parts that carry the code of method 2.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{U8(u8"等高線ライン数が制限に達しました。\nなめらかさの数値を大きくして再計算してください。"),
                                                    U8(u8"等高線計算終了")}));
    const ContourFilesRead read = Files();
    ASSERT_TRUE(read.sound) << read.problem;
    ASSERT_FALSE(read.parts.empty());
    for (const ContourPartRead& p : read.parts) EXPECT_EQ(p.code, CONTOUR_CODE_THROUGH_POINTS);
}

// ---- Simple contours and slope lines ---------------------------------------------------------

TEST_F(ContourDialogTest, SimpleContourIntervalKeepsItsMinimumAndSetsTheIndex)
{
    struct Case {
        const char* typed;
        double interval, index;
    };
    // The index interval is five times the interval but at least 1: 0.1 gives 0.5, raised to 1,
    // while 0.5 gives 2.5. The parameter dialog differs here, with 1 for an interval of 0.5. A
    // typed 0 is raised to the smallest interval, 0.001.
    const Case cases[] = {{"0.1", 0.1, 1.0}, {"0.5", 0.5, 2.5}, {"3", 3.0, 15.0}, {"0", 0.001, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The command switches on and off and asks for the interval only when switching on, so
        // each pass has to start from off.
        g_ShowSimpleContours = 0;
        ui.OnModal(2078, [&](DialogDriver& d) {
            d.SetText(1314, c.typed);
            d.Click(IDOK);
        });
        frame->SendMessage(WM_COMMAND, ID_VIEW_SIMPLE_CONTOURS);
        EXPECT_EQ(g_SimpleContourInterval, c.interval);
        EXPECT_EQ(g_SimpleContourIndex, c.index);
        EXPECT_EQ(g_ShowSimpleContours, -1);
    }
    // On again: the command switches them off without asking.
    ui.OnModal(2078, [](DialogDriver&) { ADD_FAILURE() << "no dialog expected"; });
    frame->SendMessage(WM_COMMAND, ID_VIEW_SIMPLE_CONTOURS);
    EXPECT_EQ(g_ShowSimpleContours, 0);
    const CmdUIState withTin = ui.QueryCmdUI(frame, ID_VIEW_SIMPLE_CONTOURS);
    EXPECT_TRUE(withTin.enabled);
    g_ShowSimpleContours = -1;
    g_TriValid = 0;
    // Asking for the command's state has an effect of its own: without a valid TIN it also sets
    // g_ShowSimpleContours back to 0, though no command was sent.
    const CmdUIState withoutTin = ui.QueryCmdUI(frame, ID_VIEW_SIMPLE_CONTOURS);
    EXPECT_FALSE(withoutTin.enabled);
    EXPECT_EQ(withoutTin.checked, 0);
    EXPECT_EQ(g_ShowSimpleContours, 0);
}

// SlopeLineFlags holds more than on and off: 13 with labels in per cent, 3 with labels in degrees,
// 1 without labels, 0 when off. The angles are stored in degrees whatever unit is typed, so 100
// per cent becomes atan(1), which is 45.
TEST_F(ContourDialogTest, SlopeLineSettingsGiveTheirFlagsAndCancelPutsTheAnglesBack)
{
    stElevColorParams& p = g_ElevColorParams;
    struct Case {
        const char* name;
        std::function<void(DialogDriver&)> script;
        uint32_t flags;
        double gentle, steep;
        int32_t digits;
    };
    const Case cases[] = {
        {"per cent 100 is 45 degrees, labels in per cent",
         [](DialogDriver& d) {
             d.Click(1636);
             EXPECT_EQ(d.Text(2455), U8(u8"% 以上"));
             d.SetText(1451, "100");
             d.Click(IDOK);
         },
         13, 0, 45, 2},
        {"degrees with labels",
         [](DialogDriver& d) {
             d.Click(1633);
             d.SetText(1450, "5.5");
             d.Click(IDOK);
         },
         3, 5.5, 20, 2},
        {"no labels: 1 whatever the unit",
         [](DialogDriver& d) {
             d.Click(1636);
             d.SetCheck(1167, false);
             d.Click(IDOK);
         },
         1, 0, 20, 2},
        {"values are kept inside their limits",
         [](DialogDriver& d) {
             d.SetText(1451, "95");
             d.SetText(1452, "9");
             d.Click(IDOK);
         },
         1, 0, 89, 5},
        {"cancel puts the angles back and keeps the digits",
         [](DialogDriver& d) {
             // Cancelling restores the angles but not the digits, so the 4 typed next is expected
             // to stay while the 12 is dropped.
             d.SetText(1450, "12");
             d.SetText(1452, "4");
             d.PressEscape();   // as キャンセル
         },
         0, 0, 20, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.GentleSlopeAngle = 0;
        p.SteepSlopeAngle = 20;
        p.SlopeLineDigits = 2;
        // Has to be 0 before the command is sent; with the lines on, the command would switch them
        // off and not open the dialog.
        p.SlopeLineFlags = 0;
        ui.OnModal(2079, c.script);
        frame->SendMessage(WM_COMMAND, ID_VIEW_SLOPE_LINES);
        EXPECT_EQ(p.SlopeLineFlags, c.flags);
        EXPECT_NEAR(p.GentleSlopeAngle, c.gentle, 1e-9);
        EXPECT_NEAR(p.SteepSlopeAngle, c.steep, 1e-9);
        EXPECT_EQ(p.SlopeLineDigits, c.digits);
    }
    // After a per-cent setting the dialog opens in per cent: what it shows and
    // what is typed are per cent, beside the "%" it preselects.
    p.SlopeLineFlags = 13;
    ui.OnModal(2079, [](DialogDriver& d) {
        EXPECT_EQ(d.Check(1636), BST_CHECKED);
        EXPECT_EQ(d.Text(2455), U8(u8"% 以上"));
        EXPECT_EQ(d.Text(1451), " 36.4");   // 100 tan 20 degrees
        d.SetText(1450, "100");
        d.Click(IDOK);
    });
    // Opened directly, because with the flags at 13 the command would only switch the lines off.
    // The angles are still 0 and 20 from the cancelled case.
    CQuickSet2 dialog(frame);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(p.SlopeLineFlags, 13u);
    EXPECT_NEAR(p.GentleSlopeAngle, 45, 1e-9);
    // The untouched steep angle must not be read back from its edit: the 36.4 per cent shown there
    // is about 20.0015 degrees, which would miss this limit.
    EXPECT_NEAR(p.SteepSlopeAngle, 20, 1e-9);
    frame->SendMessage(WM_COMMAND, ID_VIEW_SLOPE_LINES);   // on: switched off without the dialog
    EXPECT_EQ(p.SlopeLineFlags, 0u);
    EXPECT_EQ(ui.QueryCmdUI(frame, ID_VIEW_SLOPE_LINES).checked, 0);
}
