// The point list window driven as a user drives it: what it shows at opening,
// the free row, the Enter walk through the edit row, the range edits, paging,
// deleting, the not-used switch and the label setting, and a point selected
// from the view. No main view: the window alone over the document's arrays.

#include "points/RndList.h"
#include "points/PosInputDlg.h"

#include "app/EditState.h"
#include "app/StartValues.h"
#include "modes/ToolWindows.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/BadFields.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/NearZeroValues.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int IDC_LIST = 1545, IDC_NUMBER = 1732, IDC_X = 1734, IDC_Y = 1735, IDC_Z = 1736, IDC_NAME = 1731;
constexpr int IDC_USE = 1289, IDC_PLOT = 1621, IDC_FIRST = 1036, IDC_COUNT = 1583, IDC_REGISTER = 1959,
              IDC_DELETE = 1290;

class RndListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        ResetDocumentArrays(20000, 100);
        g_RndListSel = 0;
        g_DataModified = 0;
        g_RndValid = 0;
    }
    void TearDown() override
    {
        if (g_RndListDlg) g_RndListDlg->DestroyWindow();
        ui.Pump();
        g_RndListSel = 0;
        FreeDocumentArrays();
        g_RndCount = g_TriLineCount = 0;
        if (g_BndList) g_BndList[0] = 0;
    }
    // Points 1..n at X = 1000 + i, Y = 2000 + i, Z = i / 2, named "P<i>".
    static void LoadPoints(int n)
    {
        names.resize(static_cast<size_t>(n));
        std::vector<stTestPoint> points;
        for (int i = 1; i <= n; ++i) {
            names[static_cast<size_t>(i - 1)] = "P" + std::to_string(i);
            points.push_back({1000.0 + i, 2000.0 + i, i * 0.5, names[static_cast<size_t>(i - 1)].c_str()});
        }
        LoadTestPoints(points);
        g_RndValid = -1;
    }
    CRndList& List() { return *static_cast<CRndList*>(g_RndListDlg); }
    DialogDriver Open()
    {
        new CRndList;
        ui.Pump();
        EXPECT_NE(g_RndListDlg, nullptr);
        return DialogDriver(ui, g_RndListDlg->m_hWnd);
    }
    // The focus leaves a range edit for the table.
    void LeaveRangeEdit(DialogDriver& d)
    {
        UserInputFocus(d.Item(IDC_LIST));
        ui.Pump();
    }
    int Focused() { return List().m_List.GetNextItem(-1, LVNI_FOCUSED); }
    std::vector<int> Selected()
    {
        std::vector<int> rows;
        for (int r = List().m_List.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = List().m_List.GetNextItem(r, LVNI_SELECTED))
            rows.push_back(r);
        return rows;
    }

    static std::vector<std::string> names;
    HeadlessUi ui;
};
std::vector<std::string> RndListTest::names;

} // namespace

TEST_F(RndListTest, WithoutPointsTheFreeRowAppendsPointOne)
{
    DialogDriver d = Open();
    ASSERT_EQ(d.ListRowCount(IDC_LIST), 1);
    EXPECT_EQ(d.ListText(IDC_LIST, 0, 0), "    1");
    EXPECT_FALSE(d.IsVisible(IDC_X));

    d.ClickListCell(IDC_LIST, 0, 0);
    ASSERT_TRUE(d.IsVisible(IDC_X));
    EXPECT_EQ(d.Text(IDC_NUMBER), "1");
    d.SetText(IDC_X, " 12.5 ");
    d.SetText(IDC_Y, "-3.25");
    d.SetText(IDC_Z, "100");
    d.SetText(IDC_NAME, "A1");
    d.Click(IDC_REGISTER);

    ASSERT_EQ(g_RndCount, 1);
    const stRndPoint& p = g_RndPoints[1];
    EXPECT_DOUBLE_EQ(p.X, 12.5);
    EXPECT_DOUBLE_EQ(p.Y, -3.25);
    EXPECT_DOUBLE_EQ(p.Z, 100.0);
    EXPECT_STREQ(p.name, "A1");
    EXPECT_EQ(p.flag1, 0);
    EXPECT_EQ(p.flag3, 2);
    EXPECT_EQ(g_DataModified, -1);
    EXPECT_NE(g_RndValid, 0);
    // The new free row follows and is the selected one.
    ASSERT_EQ(d.ListRowCount(IDC_LIST), 2);
    EXPECT_EQ(d.ListText(IDC_LIST, 0, 1), "12.5000");
    EXPECT_EQ(d.ListText(IDC_LIST, 0, 6), " H");
    EXPECT_EQ(d.ListText(IDC_LIST, 1, 0), "    2");
    EXPECT_EQ(Selected(), std::vector<int>{1});
}

// A name typed with a character the program's text lacks (é came as '?')
// registers nothing: the field is named and the list keeps what it had.
// Coordinates a hair from zero in the list and in the edit row: those that
// print as zero show no minus, as the status bar and the files show them.
TEST_F(RndListTest, CoordinatesThatPrintAsZeroShowNoMinus)
{
    std::vector<stTestPoint> points;
    for (const stNearZeroValue& c : NEAR_ZERO_VALUES) points.push_back({c.value, c.value, c.value, "N"});
    LoadTestPoints(points);
    g_RndValid = -1;
    DialogDriver d = Open();
    int row = 0;
    for (const stNearZeroValue& c : NEAR_ZERO_VALUES) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Trimmed(d.ListText(IDC_LIST, row, 1)), c.fourDecimals);
        EXPECT_EQ(Trimmed(d.ListText(IDC_LIST, row, 2)), c.fourDecimals);
        EXPECT_EQ(Trimmed(d.ListText(IDC_LIST, row, 3)), c.threeDecimals);
        d.ClickListCell(IDC_LIST, row, 0);
        EXPECT_EQ(Trimmed(d.Text(IDC_X)), c.fourDecimals);
        EXPECT_EQ(Trimmed(d.Text(IDC_Y)), c.fourDecimals);
        EXPECT_EQ(Trimmed(d.Text(IDC_Z)), c.threeDecimals);
        ++row;
    }
}

// The position fields (and every edit that shows a number through the dialogs'
// shared rule) show a value that prints as zero without a minus.
TEST_F(RndListTest, PositionFieldsThatPrintAsZeroShowNoMinus)
{
    for (const stNearZeroValue& c : NEAR_ZERO_VALUES) {
        SCOPED_TRACE(c.value);
        ui.OnModal(2012, [&](DialogDriver& d) {
            for (int id : {1338, 1340, 2469}) EXPECT_EQ(Trimmed(d.Text(id)), c.threeDecimals) << id;
            d.Click(IDCANCEL);
        });
        CPosInputDlg dialog("", c.value, c.value, c.value);
        dialog.DoModal();
    }
}

TEST_F(RndListTest, ANameWithACharacterTheProgramLacksRegistersNothing)
{
    DialogDriver d = Open();
    d.ClickListCell(IDC_LIST, 0, 0);
    d.SetText(IDC_X, "1");
    d.SetText(IDC_Y, "2");
    d.SetText(IDC_Z, "3");
    d.SetText(IDC_NAME, U8(u8"Caf\u00e9"));
    d.Click(IDC_REGISTER);
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(g_DataModified, 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"点名"), 0), 0u) << ui.MessageBoxes()[0].text;
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 1);
}

TEST_F(RndListTest, OpensAtTheListSelection)
{
    LoadPoints(10);
    g_RndListSel = 5;
    DialogDriver d = Open();
    EXPECT_EQ(List().FirstNumber(), 5);
    EXPECT_EQ(d.Text(IDC_COUNT), "7");
    EXPECT_EQ(d.Text(IDC_FIRST), "5");
    ASSERT_EQ(d.ListRowCount(IDC_LIST), 7);
    EXPECT_EQ(d.ListText(IDC_LIST, 0, 0), "    5");
    EXPECT_EQ(d.ListText(IDC_LIST, 5, 4), "P10");
    EXPECT_EQ(d.ListText(IDC_LIST, 5, 3), " 5.000");
    EXPECT_EQ(d.ListText(IDC_LIST, 6, 0), "   11");
    EXPECT_EQ(d.ListText(IDC_LIST, 6, 1), "");
    EXPECT_EQ(g_RndListSel, 5);
}

TEST_F(RndListTest, RowCountEditsAreHeldToThePoints)
{
    LoadPoints(5000);
    DialogDriver d = Open();
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 200);
    struct Case {
        const char* typed;
        int rows;             // table rows after
        const char* shown;    // the row-count text after
    };
    const Case cases[] = {
        {"5000", 3000, "3000"},
        {"0", 5001, "5000"},      // every point and the free row
        {"12", 12, "12"},
        {"99999", 3000, "3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d.SetText(IDC_COUNT, c.typed);
        LeaveRangeEdit(d);
        EXPECT_EQ(d.ListRowCount(IDC_LIST), c.rows);
        EXPECT_EQ(d.Text(IDC_COUNT), c.shown);
    }
    // From point 4990 on ten remain: the rows end with the free row.
    d.SetText(IDC_FIRST, "4990");
    LeaveRangeEdit(d);
    EXPECT_EQ(List().FirstNumber(), 4990);
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 12);
    EXPECT_EQ(d.ListText(IDC_LIST, 11, 0), " 5001");
}

TEST_F(RndListTest, DeleteRemovesExactlyTheSelectedPoints)
{
    LoadPoints(10);
    const double fifthX = g_RndPoints[5].X;
    DialogDriver d = Open();
    d.ClickListCell(IDC_LIST, 2, 0);
    d.ClickListCell(IDC_LIST, 3, 0, MK_CONTROL);
    d.ClickListCell(IDC_LIST, 10, 0, MK_CONTROL);   // the free row deletes nothing
    d.Click(IDC_DELETE);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    ASSERT_EQ(g_RndCount, 8);
    EXPECT_DOUBLE_EQ(g_RndPoints[3].X, fifthX);
    EXPECT_STREQ(g_RndPoints[2].name, "P2");
    EXPECT_EQ(g_RndPoints[9].clipCode, RND_END_MARK);
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 9);
    EXPECT_EQ(g_DataModified, -1);
}

TEST_F(RndListTest, DeleteNamesTheTinAndTheOutlineThatGo)
{
    LoadPoints(10);
    struct Case {
        const char* name;
        int32_t lines, outline;
        const char8_t* question;
    };
    const Case cases[] = {
        {"TIN", 4, 0, u8"現在の三角網は解除されます"},
        {"outline", 0, 3, u8"現在の外周は解除されます"},
        {"both", 4, 3, u8"現在の三角網と外周は解除されます"},
    };
    DialogDriver d = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TriLineCount = c.lines;
        g_BndList[0] = c.outline;
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});
        d.ClickListCell(IDC_LIST, 1, 0);
        d.Click(IDC_DELETE);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(c.question));
        EXPECT_EQ(g_RndCount, 10);                 // No keeps everything
        EXPECT_EQ(g_TriLineCount, c.lines);
        EXPECT_EQ(g_BndList[0], c.outline);
    }
    ui.AnswerMessageBoxes({IDYES});
    d.ClickListCell(IDC_LIST, 1, 0);
    d.Click(IDC_DELETE);
    EXPECT_EQ(g_RndCount, 9);
    EXPECT_EQ(g_TriLineCount, 0);
    EXPECT_EQ(g_BndList[0], 0);
}

TEST_F(RndListTest, EnterWalksTheEditRowAndRegisters)
{
    LoadPoints(3);
    DialogDriver d = Open();
    d.ClickListCell(IDC_LIST, 1, 2);                  // point 2
    d.PressEnter();
    EXPECT_EQ(::GetFocus(), d.Item(IDC_X));
    d.SetText(IDC_X, "7.25");
    d.PressEnter();
    EXPECT_EQ(d.Text(IDC_X), "  7.2500");
    EXPECT_EQ(::GetFocus(), d.Item(IDC_Y));
    d.SetText(IDC_Y, "8.5");
    d.PressEnter();
    EXPECT_EQ(::GetFocus(), d.Item(IDC_Z));
    d.SetText(IDC_Z, "9.125");
    d.PressEnter();
    EXPECT_EQ(::GetFocus(), d.Item(IDC_NAME));
    d.SetText(IDC_NAME, "Q2");
    d.PressEnter();

    EXPECT_DOUBLE_EQ(g_RndPoints[2].X, 7.25);
    EXPECT_DOUBLE_EQ(g_RndPoints[2].Y, 8.5);
    EXPECT_DOUBLE_EQ(g_RndPoints[2].Z, 9.125);
    EXPECT_STREQ(g_RndPoints[2].name, "Q2");
    EXPECT_EQ(g_RndPoints[2].flag3, 0);              // only appended points get the label 2
    EXPECT_EQ(g_RndCount, 3);
    EXPECT_EQ(Selected(), std::vector<int>{2});       // the next row: point 3
    EXPECT_EQ(Focused(), 2);
    EXPECT_EQ(::GetFocus(), d.Item(IDC_LIST));

    // On the free row the walk appends and selects the new free row.
    d.ClickListCell(IDC_LIST, 3, 0);
    for (int step = 0; step < 5; ++step) d.PressEnter();
    EXPECT_EQ(g_RndCount, 4);
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 5);
    EXPECT_EQ(Selected(), std::vector<int>{4});
}

TEST_F(RndListTest, RegisterKeepsCoordinatesNotTypedInAndTheDecimalsTyped)
{
    struct Case {
        const char* name;
        int field;   // 0: none typed
        const char* typed;
        double x, z;   // expected afterwards
    };
    const Case cases[] = {
        {"only the name typed", 0, "", 1002.123456789, 1.23456},
        {"a height typed with six decimals", IDC_Z, "9.123456", 1002.123456789, 9.123456},
        {"an easting typed with four decimals", IDC_X, "7.25", 7.25, 1.23456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPoints(3);
        g_RndPoints[2].X = 1002.123456789;
        g_RndPoints[2].Y = -2002.98765432;
        g_RndPoints[2].Z = 1.23456;
        DialogDriver d = Open();
        d.ClickListCell(IDC_LIST, 1, 2);   // point 2
        d.PressEnter();
        EXPECT_EQ(d.Text(IDC_X), "1002.1235");
        if (c.field) {
            d.SetText(c.field, c.typed);
            d.PressEnter();
        }
        d.SetText(IDC_NAME, "Q2");
        d.Click(IDC_REGISTER);
        EXPECT_STREQ(g_RndPoints[2].name, "Q2");
        EXPECT_EQ(g_RndPoints[2].X, c.x);
        EXPECT_EQ(g_RndPoints[2].Y, -2002.98765432);
        EXPECT_EQ(g_RndPoints[2].Z, c.z);
        g_RndListDlg->DestroyWindow();
        ui.Pump();
    }
}

// A point without a height (flag 1, Z 0) shows an empty height in the table
// and the edit row; registered with the height left empty it stays without
// one, with a height typed it has that height.
TEST_F(RndListTest, APointWithoutHeightShowsNoHeight)
{
    struct Case {
        const char* name;
        const char* typed;   // nullptr: the height left as shown
        double z;
    } const cases[] = {{"height left empty", nullptr, 0.0}, {"height typed", "5.5", 5.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPoints(3);
        g_RndPoints[2].Z = 0.0;
        g_RndPoints[2].flag1 = 1;
        DialogDriver d = Open();
        EXPECT_EQ(Trimmed(d.ListText(IDC_LIST, 1, 3)), "");
        EXPECT_EQ(Trimmed(d.ListText(IDC_LIST, 2, 3)), "1.500");
        d.ClickListCell(IDC_LIST, 1, 0);   // point 2
        EXPECT_EQ(Trimmed(d.Text(IDC_Z)), "");
        if (c.typed) d.SetText(IDC_Z, c.typed);
        d.SetText(IDC_NAME, "Q2");
        d.Click(IDC_REGISTER);
        EXPECT_STREQ(g_RndPoints[2].name, "Q2");
        EXPECT_EQ(g_RndPoints[2].Z, c.z);
        EXPECT_EQ(g_RndPoints[2].flag1, 1);
        EXPECT_TRUE(ui.MessageBoxes().empty());
        g_RndListDlg->DestroyWindow();
        ui.Pump();
    }
}

TEST_F(RndListTest, RegisterRefusesANumberNotInTheList)
{
    LoadPoints(10);
    g_RndListSel = 5;
    DialogDriver d = Open();
    d.ClickListCell(IDC_LIST, 0, 0);
    d.SetText(IDC_NUMBER, "2");
    d.PressEnter();                                // typing counts only when Enter confirms it
    EXPECT_EQ(d.Text(IDC_NUMBER), "2");
    d.Click(IDC_REGISTER);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"指定された番号は一覧にありません"));
    EXPECT_EQ(ui.MessageBoxes()[0].caption, U8(u8"番号エラー"));
    EXPECT_EQ(g_DataModified, 0);
}

// A typed coordinate goes into the point as it stands: a text that is no number
// registers nothing (no point appended, none changed) and says so.
TEST_F(RndListTest, RegisterRefusesACoordinateThatIsNoNumber)
{
    LoadPoints(3);
    DialogDriver d = Open();
    for (const stBadField& bad : BadNumberFields()) {
        if (!*bad.text) continue;   // an empty edit is 0
        for (const int field : {IDC_X, IDC_Y, IDC_Z}) {
            SCOPED_TRACE(std::string(bad.name) + ", field " + std::to_string(field));
            for (const int row : {1, 3}) {   // point 2, and the free row after point 3
                ui.ClearMessageBoxes();
                d.ClickListCell(IDC_LIST, row, 0);
                d.SetText(IDC_X, "1");
                d.SetText(IDC_Y, "2");
                d.SetText(IDC_Z, "3");
                d.SetText(field, bad.text);
                d.Click(IDC_REGISTER);
                ASSERT_EQ(ui.MessageBoxes().size(), 1u);
                EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"数値を入力してください。"));
                EXPECT_EQ(g_RndCount, 3);
                EXPECT_EQ(g_RndPoints[2].X, 1002.0);
                EXPECT_EQ(g_DataModified, 0);
            }
        }
    }
}

TEST_F(RndListTest, PagingAddsRowsAtBothEnds)
{
    LoadPoints(1000);
    g_RndListSel = 500;
    DialogDriver d = Open();
    ASSERT_EQ(d.ListRowCount(IDC_LIST), 200);

    // Up in row 0 puts the point before the first in front.
    d.ClickListCell(IDC_LIST, 0, 0);
    d.PressKey(VK_UP);
    EXPECT_EQ(List().FirstNumber(), 499);
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 201);
    EXPECT_EQ(d.ListText(IDC_LIST, 0, 0), "  499");
    EXPECT_EQ(d.Text(IDC_FIRST), "499");
    EXPECT_EQ(d.Text(IDC_NUMBER), "500");            // the focus stayed on its point

    // Page Down in the last row adds a page of points behind it.
    d.ClickListCell(IDC_LIST, 200, 0);
    const int page = List().m_List.GetCountPerPage();
    ASSERT_GT(page, 1);
    d.PressKey(VK_NEXT);
    EXPECT_EQ(d.ListRowCount(IDC_LIST), 201 + page);
    EXPECT_EQ(List().RowCount(), 201 + page);
    char last[16];
    std::snprintf(last, sizeof(last), "%5d", 699 + page);
    EXPECT_EQ(d.ListText(IDC_LIST, 200 + page, 0), last);
}

TEST_F(RndListTest, UseAndPlotChangeEverySelectedPoint)
{
    LoadPoints(6);
    g_RndPoints[2].flag1 = 1;
    DialogDriver d = Open();
    d.ClickListCell(IDC_LIST, 1, 0);
    d.ClickListCell(IDC_LIST, 3, 0, MK_CONTROL);
    d.ClickListCell(IDC_LIST, 4, 0, MK_CONTROL);
    // The first selected row is marked "X": all lose the mark.
    d.Click(IDC_USE);
    for (int i : {2, 4, 5}) EXPECT_EQ(g_RndPoints[i].flag1, 0) << i;
    d.Click(IDC_USE);
    for (int i : {2, 4, 5}) EXPECT_EQ(g_RndPoints[i].flag1, 1) << i;
    EXPECT_EQ(g_RndPoints[3].flag1, 0);
    EXPECT_EQ(d.ListText(IDC_LIST, 3, 5), "X");

    // Cancelling the label setting (Escape, close box) changes nothing.
    for (bool escape : {true, false}) {
        ui.OnModal(2075, [escape](DialogDriver& plot) {
            plot.SetCheck(1637, true);
            if (escape) plot.PressEscape();
            else plot.Close();
        });
        g_DataModified = 0;
        d.Click(IDC_PLOT);
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(g_RndPoints[i].flag3, 0) << i;
        EXPECT_EQ(g_DataModified, 0);
    }
    ui.OnModal(2075, [](DialogDriver& plot) {
        EXPECT_EQ(plot.Caption(), U8(u8"       作画設定"));
        plot.SetCheck(1637, true);
        plot.Click(IDOK);
    });
    d.Click(IDC_PLOT);
    for (int i : {2, 4, 5}) EXPECT_EQ(g_RndPoints[i].flag3, 3) << i;
    EXPECT_EQ(d.ListText(IDC_LIST, 4, 6), "HN");
    EXPECT_EQ(g_RndPoints[1].flag3, 0);
}

// The use switch takes no point without a height into the TIN, and says so.
TEST_F(RndListTest, TheUseSwitchTakesNoPointWithoutHeightIntoTheTin)
{
    LoadPoints(3);
    g_RndPoints[2].Z = 0.0;
    g_RndPoints[2].flag1 = 1;
    DialogDriver d = Open();
    d.ClickListCell(IDC_LIST, 1, 0);
    ui.ClearMessageBoxes();
    d.Click(IDC_USE);
    EXPECT_EQ(g_RndPoints[2].flag1, 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"標高のない点 1 点 (例: 点 2)"), 0), 0u);
}

TEST_F(RndListTest, APointSentFromOutsideIsSelected)
{
    LoadPoints(20);
    DialogDriver d = Open();
    g_RndListDlg->SendMessage(WM_TIMER, 7, 0);
    EXPECT_EQ(g_RndListSel, 7);
    EXPECT_EQ(d.Text(IDC_NUMBER), "7");
    EXPECT_TRUE(List().m_List.GetItemState(6, LVIS_SELECTED) & LVIS_SELECTED);
    g_RndListDlg->SendMessage(WM_TIMER, 25, 0);   // beyond the rows: only the selection goes
    EXPECT_EQ(g_RndListSel, 0);

    // Closing clears the list's selection and the picks, and the window's pointer.
    g_PickPointB = 3;
    d.Click(1188);
    EXPECT_EQ(g_RndListDlg, nullptr);
    EXPECT_EQ(g_RndListSel, 0);
    EXPECT_EQ(g_PickPointB, 0);
}

// With the Qt peer: the virtual table, the edit row and the grid's editor are
// real widgets, and what a register shows is painted without harm.
TEST(RndListPeer, OpensEditsAndClosesWithWidgets)
{
    RegisterTerravaResources();
    ResetDocumentArrays(1000, 100);
    HeadlessUi ui(true);
    LoadTestPoints({{1, 2, 3, "A"}, {4, 5, 6, "B"}});
    g_RndValid = -1;
    new CRndList;
    ui.Pump();
    ASSERT_NE(g_RndListDlg, nullptr);
    DialogDriver d(ui, g_RndListDlg->m_hWnd);
    d.ClickListCell(IDC_LIST, 1, 1);
    d.SetText(IDC_X, "40.5");
    d.Click(IDC_REGISTER);
    EXPECT_DOUBLE_EQ(g_RndPoints[2].X, 40.5);
    EXPECT_EQ(d.ListText(IDC_LIST, 1, 1), "40.5000");
    (void)ui.SurfacePixel(d.Item(IDC_LIST), 5, 5);
    d.Click(1188);
    EXPECT_EQ(g_RndListDlg, nullptr);
    FreeDocumentArrays();
    g_RndCount = 0;
}
