// The white-line numbering (the code arithmetic: compute/LineCodeArithmeticTest.cpp): the
// names a click gives in each numbering mode (through the window and mode 54
// on a plan view), renumbering with a cycle guard, erasing with the TIN kept
// on its coordinates, the typed code and width, and the saved point file read
// back by the document's reader. Headless: a scripted user.

#include "app/DocFileFormats.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "points/LineCodes.h"
#include "points/LineEditDlg.h"
#include "points/RegionEdit.h"
#include "tests/points/PointDialogsSupport.h"
#include "tests/support/PlanView.h"
#include "tests/support/PointReadBack.h"
#include "tests/support/TestSupport.h"
#include "modes/ToolWindows.h"
#include "platform/user/UiHost.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace {

std::string Name(int32_t k) { return std::string(g_RndPoints[k].name, strnlen(g_RndPoints[k].name, RND_NAME_BYTES)); }

void SetCode(const char* code) { std::snprintf(g_LineCode, sizeof(g_LineCode), "%s", code); }

// The points of a saved file through the document's reader (index 1 on), up to 8.
std::vector<stRndPoint> ReadBack(const std::string& path, stRndReadCount* count)
{
    stPointReadBack back = ReadPointsBack(path, 8);
    EXPECT_TRUE(back.opened);
    if (back.opened) EXPECT_TRUE(back.whole);
    *count = back.count;
    back.points.insert(back.points.begin(), stRndPoint{});
    return back.points;
}

// ---- Numbering ---------------------------------------------------------------------------------

class LineNumberingTest : public PointDialogTest {
protected:
    void SetUp() override
    {
        PointDialogTest::SetUp();
        g_LineWidth = LINE_WIDTH_DEFAULT;
        g_LineLastPoint = 0;
        g_LinePrevCode[0] = '\0';
        SetCode("");
        LoadPlanView(800, 600, 10.0, 0.0, 0.0);
    }
    void TearDown() override
    {
        if (g_LineEditDlg) g_LineEditDlg->DestroyWindow();
        PointDialogTest::TearDown();
    }
    // Screen position of point k in the plan view.
    static CPoint At(int32_t k)
    {
        const stRndPoint& p = g_RndPoints[k];
        return CPoint(400 + static_cast<int>(std::lround(10.0 * p.Y)), 300 - static_cast<int>(std::lround(10.0 * p.X)));
    }
    // A row of n unnamed points 2 m apart along Y, plus the named ones.
    static void LoadRow(const std::vector<const char*>& names)
    {
        std::vector<stTestPoint> points;
        for (size_t i = 0; i < names.size(); ++i) points.push_back({0.0, 2.0 * static_cast<double>(i), 10.0, names[i]});
        LoadTestPoints(points);
    }
    CLineEditDlg* OpenWindow()
    {
        MakeToolWindow(DLG_LINE_EDIT, nullptr);
        return dynamic_cast<CLineEditDlg*>(g_LineEditDlg);
    }
    void Click(int32_t k, UINT flags = 0) { mode.OnLButtonUp(flags, At(k)); }
    // The white-line points saved to path by the window's save button.
    void SaveThroughWindow(const std::string& path)
    {
        CLineEditDlg* dlg = OpenWindow();
        ASSERT_NE(dlg, nullptr);
        ui.NextFileDialog({path});
        DialogDriver(ui, dlg->m_hWnd).Click(1541);
    }

    CEModeLineNumber mode;
};

TEST_F(LineNumberingTest, ThreeClicksNumberAWhiteLineFromItsHead)
{
    LoadRow({"", "", "", "#ff0000"});
    CLineEditDlg* dlg = OpenWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    EXPECT_EQ(d.Text(1410), "001");
    EXPECT_EQ(d.Text(1337), "  15");
    Click(1);                       // before ナンバリング開始 a click does nothing
    EXPECT_EQ(Name(1), "");
    d.Click(1150);
    EXPECT_EQ(d.Check(1150), 1);
    EXPECT_EQ(g_ShowPointNames, -1);
    Click(1);
    Click(2, MK_SHIFT);             // Shift and Ctrl clicks are not numbering clicks
    Click(2, MK_CONTROL);
    Click(2);
    Click(3);
    EXPECT_EQ(Name(1), "_015W002");
    EXPECT_EQ(Name(2), "_002.003");
    EXPECT_EQ(Name(3), "_003");
    EXPECT_EQ(Name(4), "#ff0000");
    EXPECT_STREQ(g_LineCode, "004");
    EXPECT_EQ(d.Text(1410), "004");
    EXPECT_EQ(g_PickPointA, 3);
    EXPECT_EQ(g_DataModified, -1);
    d.Click(1591);
    EXPECT_EQ(d.Check(1150), 0);
    EXPECT_EQ(g_LineLastPoint, 0);
    d.Click(IDOK);
    EXPECT_EQ(g_LineEditDlg, nullptr);
    EXPECT_EQ(g_PickPointA, 0);
}

// The numbering window stays open while the region editor deletes the invalid
// points: the point numbered last follows its point, so the next click links
// that point, not the one now standing at its old number.
TEST_F(LineNumberingTest, TheLastNumberedPointFollowsADeletionElsewhere)
{
    LoadRow({"A", "", "", "", ""});
    CLineEditDlg* dlg = OpenWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    d.Click(1150);
    Click(3);
    Click(4);
    ASSERT_EQ(Name(4), "_002");
    g_RndPoints[1].flag1 = 1;
    ASSERT_EQ(DeleteInvalidRegionPoints(), 1);
    ASSERT_EQ(g_RndCount, 4);
    Click(4);   // the last point of the row, numbered 5 before
    EXPECT_EQ(Name(2), "_015W002");
    EXPECT_EQ(Name(3), "_002.003");
    EXPECT_EQ(Name(4), "_003");
    d.Click(IDOK);
}

TEST_F(LineNumberingTest, TriangleMarksHaveTwoPointsEach)
{
    LoadRow({"", "", "", ""});
    SetCode("001");
    int32_t count = 0;
    for (int32_t k = 1; k <= 4; ++k) EXPECT_TRUE(NumberPickedPoint(LINE_NUMBER_TRIANGLE, k, &count));
    EXPECT_EQ(Name(1), "_015T002");
    EXPECT_EQ(Name(2), "_002");
    EXPECT_EQ(Name(3), "_015T004");   // the third click starts a new mark
    EXPECT_EQ(Name(4), "_004");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(g_LineLastPoint, 0);
}

TEST_F(LineNumberingTest, ContinuingFromAMiddlePointReplacesItsLink)
{
    LoadRow({"_015W002", "_002.003", "_003.004", "_004", ""});
    int32_t count = 0;
    SetCode("");
    EXPECT_TRUE(NumberPickedPoint(LINE_NUMBER_CONTINUE, 3, &count));
    EXPECT_STREQ(g_LineCode, "005");   // the next free code after 003
    EXPECT_TRUE(NumberPickedPoint(LINE_NUMBER_CONTINUE, 5, &count));
    EXPECT_EQ(Name(3), "_003.005");
    EXPECT_EQ(Name(5), "_005");
    // From a head the line goes on from the code it links to.
    LoadRow({"_015W002", "_002", ""});
    g_LineLastPoint = 0;
    EXPECT_TRUE(NumberPickedPoint(LINE_NUMBER_CONTINUE, 1, &count));
    EXPECT_STREQ(g_LineCode, "003");
    // An unnumbered point is no place to continue from.
    g_LineLastPoint = 0;
    EXPECT_FALSE(NumberPickedPoint(LINE_NUMBER_CONTINUE, 3, &count));
}

TEST_F(LineNumberingTest, RenumbersTwoChainsFromTheCurrentCode)
{
    LoadRow({"_015W002", "_002.003", "_003", "_020W007", "_007.008", "_008", "_050", "_051.052", "plain"});
    SetCode("010");
    RenumberLineChains();
    const std::vector<std::string> expected = {"_015W011", "_011.012", "_012", "_020W013", "_013.014",
                                               "_014",     "",         "",     "plain"};
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(Name(k), expected[static_cast<size_t>(k - 1)]) << k;
    // The code after: the next free one after 014, and 015 is the first head's width.
    EXPECT_STREQ(g_LineCode, "016");
}

TEST_F(LineNumberingTest, AChainLinkedBackIntoItselfEnds)
{
    LoadRow({"_015W002", "_002.003", "_003.002"});
    SetCode("010");
    RenumberLineChains();
    EXPECT_EQ(Name(1), "_015W011");
    EXPECT_EQ(Name(2), "_011.012");
    EXPECT_EQ(Name(3), "_012");
}

TEST_F(LineNumberingTest, TypedCodeAndWidth)
{
    LoadRow({"_015W002", "_002"});
    CLineEditDlg* dlg = OpenWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    struct Case {
        const char* typed;
        const char* code;
        bool inUse;
    };
    const Case cases[] = {
        {"  5", "005", false},   // blanks dropped, zeros in front
        {"0Ab", "0Ab", false},
        {"002", "0Ab", true},    // in use: said, and the code stays
        {"0A#", "0Ab", false},   // not a code
        {"0123", "0Ab", false},  // too long
        {"1", "003", false},     // too short: the code is reset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.ClearMessageBoxes();
        d.SetText(1410, c.typed);
        UserInputFocus(d.Item(1591));   // leaving the field takes the code
        EXPECT_STREQ(g_LineCode, c.code);
        EXPECT_EQ(d.Text(1410), c.code);
        ASSERT_EQ(ui.MessageBoxes().size(), c.inUse ? 1u : 0u);
        if (c.inUse) EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"002 は使用されています"));
    }
    // A width of four digits is refused: a head's name holds three ("_015W002"),
    // and a longer name would lose its code to the 8 name columns of the point file.
    for (const auto& [typed, width] :
         std::vector<std::pair<const char*, int32_t>>{{"20", 20}, {"3000", 20}, {"1000", 20}, {"999", 999}, {"0", 999}}) {
        d.SetText(1337, typed);
        UserInputFocus(d.Item(1591));
        EXPECT_EQ(g_LineWidth, width) << typed;
        EXPECT_EQ(d.Text(1337), StringPrintf("%4d", width));
    }
}

// ---- Erasing ----------------------------------------------------------------------------------------

// Coordinates of a TIN field, or of nothing for TRI_NO_SIDE, with its sign.
std::array<double, 3> FieldAt(int32_t v)
{
    if (v == TRI_NO_SIDE) return {-1e9, 0, 0};
    const stRndPoint& p = g_RndPoints[TriPoint(v)];
    return {v < 0 ? -p.X - 1000 : p.X, p.Y, p.Z};
}

std::vector<std::array<std::array<double, 3>, 4>> TinByCoordinates()
{
    std::vector<std::array<std::array<double, 3>, 4>> lines;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        lines.push_back({FieldAt(l.start), FieldAt(l.end), FieldAt(l.left), FieldAt(l.right)});
    }
    return lines;
}

TEST_F(LineNumberingTest, ErasingAsksAndKeepsTheTinOnItsCoordinates)
{
    // 1 and 5 are numbered and unused; 3 is numbered and a TIN corner; 8 a
    // numbered outline point outside the TIN.
    LoadTestPoints({{0, 99, 0, "_015W002"}, {0, 0, 1, "a"}, {0, 10, 2, "_002"}, {10, 10, 3, "b"}, {5, 99, 0, "_003"},
                    {10, 0, 4, "c"}, {5, 5, 5, "d"}, {20, 20, 6, "_004"}});
    const std::vector<std::array<int32_t, 4>> lines = {
        {2, 3, TRI_NO_SIDE, 7}, {3, 4, TRI_NO_SIDE, 7}, {-4, -6, TRI_NO_SIDE, -7}, {6, 2, TRI_NO_SIDE, 7},
        {2, 7, 6, 3}, {3, 7, 2, 4}, {4, 7, 3, 6}, {6, 7, 4, 2},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        stTriLine& l = g_TriLines[i + 1];
        l = {lines[i][0], lines[i][1], lines[i][2], lines[i][3], 0};
    }
    g_TriLineCount = static_cast<int32_t>(lines.size());
    g_TriValid = -1;
    const int32_t outline[] = {5, 2, 3, 8, 4, 6, 2};
    std::copy(std::begin(outline), std::end(outline), g_BndList);
    g_PickList[0] = 2;
    g_PickList[1] = 5;
    g_PickList[2] = 7;
    const auto tinBefore = TinByCoordinates();

    CLineEditDlg* dlg = OpenWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    ui.AnswerMessageBoxes({IDCANCEL});
    d.Click(1540);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_RndCount, 8);
    EXPECT_EQ(Name(1), "_015W002");

    ui.AnswerMessageBoxes({IDOK});
    d.Click(1540);
    ASSERT_EQ(g_RndCount, 6);
    const std::vector<std::string> names = {"a", "", "b", "c", "d", ""};
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(Name(k), names[static_cast<size_t>(k - 1)]) << k;
    EXPECT_EQ(g_RndPoints[7].clipCode, RND_END_MARK);
    EXPECT_EQ(TinByCoordinates(), tinBefore);
    const std::vector<int32_t> outlineAfter(g_BndList, g_BndList + 7);
    EXPECT_EQ(outlineAfter, (std::vector<int32_t>{5, 1, 2, 6, 3, 4, 1}));
    EXPECT_EQ(g_PickList[0], 1);       // point 5 went, point 7 is 5 now
    EXPECT_EQ(g_PickList[1], 5);
    EXPECT_STREQ(g_LineCode, "001");
    EXPECT_EQ(g_DataModified, -1);
}

// ---- The point file ------------------------------------------------------------------------------------

TEST_F(LineNumberingTest, SavedFileHasItsColumnsAndReadsBack)
{
    LoadTestPoints({{12.5, -3.25, 101.125, "_002"}, {1, 2, 3, "other"}, {-4000.123456, 56789.5, -2.5, "_015W002"}});
    g_RndPoints[1].flag2 = 1;
    g_RndPoints[1].flag3 = 3;
    CLineEditDlg* dlg = OpenWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    TestTempDir dir;
    const std::string path = dir.File("white.RND");
    ui.NextFileDialog({path});
    d.Click(1541);
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    const std::string bytes = ReadFileBytes(path);
    const std::string rule = "******************************\r\n";
    std::string header;
    for (int i = 0; i < 5; ++i) header += rule;
    ASSERT_EQ(bytes.substr(0, header.size()), header);
    const std::string first = bytes.substr(header.size(), 63);
    const std::string second = bytes.substr(header.size() + 63);
    // Name in 10 columns, X from column 10, Y from 26, Z from 42, flags at 54, 57, 60.
    EXPECT_EQ(first, "_002      " "       12.5000" "  " "       -3.2500" "  " "   101.125" "  1  1  3\r\n");
    // An X that four decimals do not hold keeps its decimals, as in the point file.
    EXPECT_EQ(second, "_015W002  " "  -4000.123456" "  " "    56789.5000" "  " "    -2.500" "  1  0  0\r\n");

    stRndReadCount count;
    const std::vector<stRndPoint> back = ReadBack(path, &count);
    ASSERT_EQ(count.count, 2);
    EXPECT_STREQ(back[1].name, "_002");
    EXPECT_DOUBLE_EQ(back[1].X, 12.5);
    EXPECT_DOUBLE_EQ(back[1].Y, -3.25);
    EXPECT_DOUBLE_EQ(back[1].Z, 101.125);
    EXPECT_EQ(back[1].flag1, 1);
    EXPECT_EQ(back[1].flag2, 1);
    EXPECT_EQ(back[1].flag3, 3);
    EXPECT_STREQ(back[2].name, "_015W002");
    EXPECT_DOUBLE_EQ(back[2].X, -4000.123456);

    // Without numbered points nothing is asked or written.
    LoadTestPoints({{1, 2, 3, "other"}});
    ui.ClearMessageBoxes();
    d.Click(1541);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"白線データがありません"));
    EXPECT_EQ(ui.FileDialogs().size(), 1u);
}

// A flag2 of two or more characters once moved flag3 off its column, which
// then read back as 0; every flag the record holds reads back as it was.
TEST_F(LineNumberingTest, SavedFlagsReadBackAtTheirColumns)
{
    struct Case { uint8_t flag2; int16_t flag3; };
    const Case cases[] = {{12, 5}, {255, -32768}, {99, 32767}, {0, -1}};
    LoadTestPoints({{1, 2, 3, "_001"}, {4, 5, 6, "_002"}, {7, 8, 9, "_003"}, {10, 11, 12, "_004"}});
    for (int32_t k = 1; k <= 4; ++k) {
        g_RndPoints[k].flag2 = cases[k - 1].flag2;
        g_RndPoints[k].flag3 = cases[k - 1].flag3;
    }
    TestTempDir dir;
    const std::string path = dir.File("white.RND");
    SaveThroughWindow(path);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    stRndReadCount count;
    const std::vector<stRndPoint> back = ReadBack(path, &count);
    ASSERT_EQ(count.count, 4);
    EXPECT_EQ(count.skipped, 0);
    for (int32_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(back[k].flag1, 1);
        EXPECT_EQ(back[k].flag2, cases[k - 1].flag2);
        EXPECT_EQ(back[k].flag3, cases[k - 1].flag3);
        EXPECT_DOUBLE_EQ(back[k].Z, 3.0 * k);
    }
}

// A coordinate wider than its columns would move the ones after it: the file
// is not written and the failure is said.
TEST_F(LineNumberingTest, ACoordinateWiderThanItsColumnsWritesNoFile)
{
    LoadTestPoints({{1, 2, 3, "_001"}, {1e12, 2, 3, "_002"}});
    TestTempDir dir;
    const std::string path = dir.File("white.RND");
    SaveThroughWindow(path);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"ファイル書き込みができません。"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A point file chosen to be replaced stays whole when the new one cannot be
// written, and the failure is said.
TEST_F(LineNumberingTest, AFailedSaveLeavesTheFileItWouldReplace)
{
    LoadTestPoints({{12.5, -3.25, 101.125, "_002"}, {1, 2, 3, "_003"}});
    CLineEditDlg* dlg = OpenWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    TestTempDir dir;
    const std::string path = dir.File("white.RND");
    const std::string held = "held points\r\n";
    ASSERT_TRUE(WriteFileBytes(path, held));
    ui.NextFileDialog({path});
    SimulateDiskFullAfterBytes(100);
    d.Click(1541);
    SimulateDiskFull(false);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"ファイル書き込みができません。"));
    EXPECT_EQ(ReadFileBytes(path), held);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

} // namespace
