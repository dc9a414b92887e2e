// The editable grid in a dialog, driven as a user drives it: the in-place
// editor and its commit callback, keyboard moves from cell to cell, the cell
// range dragged with the mouse, row colours that follow their rows, check
// boxes, the pop-up menu and the colours the grid paints.

#include "ui/EditListCtrl.h"

#include "platform/res/Resources.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/user/CommCtrl.h"
#include "resources/ProgramResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int GRID_DIALOG = 9001;
constexpr int GRID_ID = 1545;
constexpr int ROWS = 8, COLUMNS = 4;   // column 0 is the row header

const DialogTemplate kGridDialog = [] {
    DialogTemplate t;
    t.id = GRID_DIALOG;
    t.caption = "grid";
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.cx = 260;
    t.cy = 160;
    t.controls = {CustomControl(GRID_ID, WC_LISTVIEW, LVS_REPORT | WS_BORDER | WS_TABSTOP).At(4, 4, 252, 150)};
    return t;
}();

class CGridDialog : public CDialogEx {
public:
    CGridDialog() : CDialogEx(GRID_DIALOG) {}
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialogEx::DoDataExchange(dx);
        DDX_Control(dx, GRID_ID, grid);
    }
    EditListCtrl grid;
};

std::string Cell(int row, int column) { return std::to_string(row) + "," + std::to_string(column); }

class EditListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        RegisterDialogTemplate(&kGridDialog);
        ASSERT_TRUE(dialog.Create(GRID_DIALOG, nullptr));
        EditListCtrl& g = dialog.grid;
        for (int c = 0; c < COLUMNS; ++c) {
            g.InsertReadOnlyFlag(c);
            g.InsertAlignFlag(c);
            g.InsertColumn(c, ("c" + std::to_string(c)).c_str(), LVCFMT_CENTER, 60);
        }
        g.ResetRows(ROWS);
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLUMNS; ++c) g.SetItemText(r, c, Cell(r, c).c_str());
        ui.Pump();
    }
    void TearDown() override
    {
        if (::IsWindow(dialog.m_hWnd)) dialog.DestroyWindow();
    }
    DialogDriver Driver() { return DialogDriver(ui, dialog.m_hWnd); }
    EditListCtrl& Grid() { return dialog.grid; }
    std::string Text(int row, int column) { return std::string(Grid().GetItemText(row, column)); }
    // Types into the open editor as a user would.
    void Type(const char* text)
    {
        ASSERT_TRUE(Grid().IsEditing());
        UserInputEditText(Grid().GetEditor()->m_hWnd, text);
        ui.Pump();
    }
    void Commit(int row, int column, CString& text)
    {
        commits.push_back(Cell(row, column) + "=" + std::string(text));
        text += "!";
    }

    HeadlessUi ui;
    CGridDialog dialog;
    std::vector<std::string> commits;
};

} // namespace

TEST_F(EditListCtrlTest, FlagsFollowInsertedColumns)
{
    // Column 0 read-only and left-aligned, the rest editable and right-aligned;
    // a column inserted between others gets clear flags.
    EXPECT_EQ(Grid().m_ReadOnly, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(Grid().m_LeftAlign, (std::vector<bool>{true, false, false, false}));
    Grid().m_ReadOnly[2] = true;
    Grid().InsertReadOnlyFlag(1);
    EXPECT_EQ(Grid().m_ReadOnly, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_TRUE(Grid().LeftAlignFirstTwoColumns());
    EXPECT_TRUE(Grid().m_LeftAlign[1]);
}

TEST_F(EditListCtrlTest, OnlyTheCommitCallbackStoresAnEdit)
{
    // Without a callback the cell keeps its text, whatever was typed.
    Driver().ClickListCell(GRID_ID, 1, 2);
    ASSERT_TRUE(Grid().IsEditing());
    EXPECT_EQ(Grid().GetEditRow(), 1);
    EXPECT_EQ(Grid().GetEditColumn(), 2);
    Type("typed");
    Driver().PressKey(VK_RETURN);
    EXPECT_EQ(Text(1, 2), Cell(1, 2));
    Driver().ClickListCell(GRID_ID, 0, 0);   // the focus leaves the editor: that edit ends too
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_EQ(Text(1, 3), Cell(1, 3));

    // With one, the text as the callback leaves it.
    Grid().m_OnEditCommit = [this](int row, int column, CString& text) { Commit(row, column, text); };
    Driver().ClickListCell(GRID_ID, 1, 2);
    Type("typed");
    Driver().PressKey(VK_RETURN);
    EXPECT_EQ(Text(1, 2), "typed!");
    EXPECT_EQ(commits, (std::vector<std::string>{"1,2=typed"}));
    // Escape puts the cell's text back into the editor; the edit stays open.
    ASSERT_TRUE(Grid().IsEditing());
    Type("other");
    Driver().PressKey(VK_ESCAPE);
    ASSERT_TRUE(Grid().IsEditing());
    CString shown;
    Grid().GetEditor()->GetWindowText(shown);
    EXPECT_EQ(std::string(shown), Text(Grid().GetEditRow(), Grid().GetEditColumn()));
}

TEST_F(EditListCtrlTest, ReadOnlyColumnSelectsTheRow)
{
    Grid().m_ReadOnly[3] = true;
    for (int column : {0, 3}) {
        SCOPED_TRACE(column);
        Driver().ClickListCell(GRID_ID, 4, column);
        EXPECT_FALSE(Grid().IsEditing());
        EXPECT_TRUE(Grid().GetItemState(4, LVIS_SELECTED) & LVIS_SELECTED);
        EXPECT_FALSE(Grid().HasCellSelection());
    }
}

TEST_F(EditListCtrlTest, EnterWalksToTheNextEditableCell)
{
    Grid().m_OnEditCommit = [](int, int, CString&) {};
    struct Case {
        const char* name;
        int row, column;
        bool column1ReadOnly;
        int nextRow, nextColumn;   // -1: the editor closed
    };
    const Case cases[] = {
        {"next column", 2, 1, false, 2, 2},
        {"last column goes to the next row", 2, 3, false, 3, 1},
        {"next row's first editable column", 2, 3, true, 3, 2},
        {"last cell closes", ROWS - 1, 3, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid().m_ReadOnly[1] = c.column1ReadOnly;
        Driver().ClickListCell(GRID_ID, c.row, c.column);
        ASSERT_TRUE(Grid().IsEditing());
        Driver().PressKey(VK_RETURN);
        if (c.nextRow < 0) {
            EXPECT_FALSE(Grid().IsEditing());
            continue;
        }
        ASSERT_TRUE(Grid().IsEditing());
        EXPECT_EQ(Grid().GetEditRow(), c.nextRow);
        EXPECT_EQ(Grid().GetEditColumn(), c.nextColumn);
    }
}

TEST_F(EditListCtrlTest, ArrowsMoveCellsUnlessTheCaretIsFree)
{
    Grid().m_OnEditCommit = [this](int row, int column, CString& text) { Commit(row, column, text); };
    Driver().ClickListCell(GRID_ID, 3, 1);
    // The whole text is selected as the edit starts: Right ends the edit and
    // moves; the cell left as shown is not taken back.
    Driver().PressKey(VK_RIGHT);
    EXPECT_EQ(Grid().GetEditColumn(), 2);
    EXPECT_EQ(commits, std::vector<std::string>{});
    // After F2 the caret is free: Right stays in the cell.
    Driver().PressKey(VK_F2);
    Driver().PressKey(VK_RIGHT);
    EXPECT_EQ(Grid().GetEditRow(), 3);
    EXPECT_EQ(Grid().GetEditColumn(), 2);
    // Down and Up with the text selected again (Escape selects all).
    Driver().PressKey(VK_ESCAPE);
    Driver().PressKey(VK_DOWN);
    EXPECT_EQ(Grid().GetEditRow(), 4);
    Driver().PressKey(VK_UP);
    Driver().PressKey(VK_UP);
    EXPECT_EQ(Grid().GetEditRow(), 2);
    // No move off the table: Left in column 1 lets the key go to the editor.
    Driver().ClickListCell(GRID_ID, 0, 1);
    Driver().PressKey(VK_LEFT);
    Driver().PressKey(VK_UP);
    EXPECT_EQ(Grid().GetEditRow(), 0);
    EXPECT_EQ(Grid().GetEditColumn(), 1);
}

TEST_F(EditListCtrlTest, DragSelectsACellRange)
{
    Driver().DragListCells(GRID_ID, 2, 1, 5, 3);
    EXPECT_TRUE(Grid().HasCellSelection());
    EXPECT_EQ(Grid().GetSelFirstRow(), 2);
    EXPECT_EQ(Grid().GetSelLastRow(), 5);
    EXPECT_EQ(Grid().GetSelFirstColumn(), 1);
    EXPECT_EQ(Grid().GetSelLastColumn(), 3);
    EXPECT_FALSE(Grid().IsEditing());
    // The range dragged backwards is the same range.
    Driver().DragListCells(GRID_ID, 5, 3, 2, 1);
    EXPECT_EQ(Grid().GetSelFirstRow(), 2);
    EXPECT_EQ(Grid().GetSelLastColumn(), 3);
}

TEST_F(EditListCtrlTest, SelectedRowsStandForTheRangeWithoutOne)
{
    EXPECT_EQ(Grid().GetSelFirstRow(), -1);
    Driver().ClickListCell(GRID_ID, 1, 0, MK_CONTROL);
    Driver().ClickListCell(GRID_ID, 4, 0, MK_CONTROL);
    EXPECT_FALSE(Grid().HasCellSelection());
    EXPECT_EQ(Grid().GetSelFirstColumn(), 1);
    EXPECT_EQ(Grid().GetSelLastColumn(), COLUMNS - 1);
    EXPECT_EQ(Grid().GetSelFirstRow(), 1);
    EXPECT_EQ(Grid().GetSelLastRow(), 4);
}

TEST_F(EditListCtrlTest, RowColoursStayWithTheirRows)
{
    ASSERT_EQ(Grid().m_RowColors.size(), static_cast<size_t>(ROWS));
    for (int r = 0; r < ROWS; ++r) Grid().m_RowColors[static_cast<size_t>(r)].back = static_cast<uint32_t>(0x100 * r);
    Grid().DeleteItem(3);
    ASSERT_EQ(Grid().m_RowColors.size(), static_cast<size_t>(ROWS - 1));
    EXPECT_EQ(Grid().m_RowColors[2].back, 0x200u);
    EXPECT_EQ(Grid().m_RowColors[3].back, 0x400u);
    Grid().InsertItem(0, "new");
    EXPECT_EQ(Grid().m_RowColors[0].back, 0xFFFFFFu);
    EXPECT_EQ(Grid().m_RowColors[1].back, 0x000u);
    Grid().DeleteAllItems();
    EXPECT_TRUE(Grid().m_RowColors.empty());
}

TEST_F(EditListCtrlTest, PaintsHeaderColumnSelectionAndCellColours)
{
    Grid().m_CellColors.push_back({6, 2, 0x000000, RGB(0, 200, 0)});
    Grid().m_CellColors.push_back({6, 2, 0x000000, RGB(200, 0, 0)});   // the last one wins
    Driver().ClickListCell(GRID_ID, 1, 1);
    Driver().ClickListCell(GRID_ID, 7, 0);                             // ends the edit, selects row 7
    ui.Pump();
    auto pixel = [&](int row, int column) {
        const CRect r = Grid().GetCellRect(row, column);
        return ui.SurfacePixel(Grid().m_hWnd, r.left + 2, r.top + 2);
    };
    EXPECT_EQ(pixel(0, 0), 0x808080u);
    EXPECT_EQ(pixel(6, 2), 0xC80000u);
    EXPECT_EQ(pixel(7, 1), 0x0A246Au);   // the selected row
    EXPECT_EQ(pixel(2, 2), 0xFFFFFFu);
}

TEST_F(EditListCtrlTest, CheckBoxesReportTheirChanges)
{
    std::vector<int> changed;
    Grid().m_OnCheckChanged = [&](int row) { changed.push_back(row); };
    Grid().SetExtendedStyle(LVS_EX_CHECKBOXES);
    EXPECT_FALSE(Grid().GetCheck(2));
    const CRect r = Grid().GetCellRect(2, 0);
    UserInputMouse(Grid().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, r.left + 4, r.top + 4);
    UserInputMouse(Grid().m_hWnd, WM_LBUTTONUP, 0, r.left + 4, r.top + 4);
    ui.Pump();
    EXPECT_TRUE(Grid().GetCheck(2));
    EXPECT_EQ(changed, std::vector<int>{2});
}

TEST_F(EditListCtrlTest, MenuItemsActOnlyWithData)
{
    std::vector<int64_t> called;
    auto record = [&](int64_t data, const stListMenuItem&) { called.push_back(data); };
    Grid().m_MenuItems.push_back({0, "inactive", 41, record});
    Grid().m_MenuItems.push_back({7, "active", 42, record});
    ui.NextPopupChoice(41);
    Driver().RightClickListCell(GRID_ID, 1, 1);
    ASSERT_EQ(ui.Popups().size(), 1u);
    EXPECT_EQ(ui.Popups()[0].ids, (std::vector<UINT>{41, 42}));
    EXPECT_TRUE(called.empty());
    ui.NextPopupChoice(42);
    Driver().RightClickListCell(GRID_ID, 1, 1);
    EXPECT_EQ(called, std::vector<int64_t>{7});
}

TEST_F(EditListCtrlTest, NothingEditsWhileEditingIsDisabled)
{
    Grid().m_EditDisabled = true;
    bool started = false;
    Grid().m_OnEditStarting = [&](int, int) { started = true; };
    Driver().ClickListCell(GRID_ID, 2, 2);
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_FALSE(started);
    EXPECT_EQ(Grid().GetSelFirstRow(), 2);   // the clicked cell is still the range
}

// With the Qt peer the editor is a real line edit inside the grid's widget.
TEST(EditListCtrlPeer, EditsACellThroughTheWidget)
{
    RegisterTerravaResources();
    RegisterDialogTemplate(&kGridDialog);
    HeadlessUi ui(true);
    CGridDialog dialog;
    ASSERT_TRUE(dialog.Create(GRID_DIALOG, nullptr));
    EditListCtrl& g = dialog.grid;
    for (int c = 0; c < 3; ++c) {
        g.InsertReadOnlyFlag(c);
        g.InsertAlignFlag(c);
        g.InsertColumn(c, "c", LVCFMT_CENTER, 60);
    }
    g.ResetRows(3);
    g.m_OnEditCommit = [](int, int, CString&) {};
    ui.Pump();
    DialogDriver d(ui, dialog.m_hWnd);
    d.ClickListCell(GRID_ID, 1, 1);
    ASSERT_TRUE(g.IsEditing());
    UserInputEditText(g.GetEditor()->m_hWnd, "peer");
    d.PressKey(VK_RETURN);
    EXPECT_STREQ(g.GetItemText(1, 1), "peer");
    EXPECT_EQ(g.GetEditColumn(), 2);
    (void)ui.SurfacePixel(g.m_hWnd, 5, 5);
    dialog.DestroyWindow();
}

// A column takes the width of its widest text and heading whatever width the
// owner asks for, so that a right-aligned number is never cut at its front;
// a column the user drags narrower ends its cut texts in "...".
TEST_F(EditListCtrlTest, ColumnsKeepRoomForTheirTextsAndMarkCuts)
{
    const std::string value = " -123456.78901";
    Grid().SetItemText(0, 2, value.c_str());
    Grid().SetColumnWidth(2, 20);
    Grid().InsertReadOnlyFlag(COLUMNS);
    Grid().InsertAlignFlag(COLUMNS);
    Grid().InsertColumn(COLUMNS, "a long heading of the column", LVCFMT_CENTER, 30);
    Grid().SetColumnWidth(COLUMNS, 10);
    ui.Pump();
    DialogDriver d = Driver();
    EXPECT_EQ(d.ListShownText(GRID_ID, 0, 2), value);
    EXPECT_EQ(d.ListShownText(GRID_ID, 1, 2), Cell(1, 2));
    EXPECT_EQ(d.ListShownText(GRID_ID, -1, COLUMNS), "a long heading of the column");

    // The user drags the divider after column 2 to the left.
    const int wide = Grid().GetColumnWidth(2);
    d.ListShownText(GRID_ID, 0, 0);   // scrolled back to the left edge
    const int divider = Grid().GetCellRect(0, 2).right - 1, y = 4;
    UserInputMouse(Grid().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, divider, y);
    UserInputMouse(Grid().m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, divider - wide / 2, y);
    UserInputMouse(Grid().m_hWnd, WM_LBUTTONUP, 0, divider - wide / 2, y);
    ui.Pump();
    ASSERT_LT(Grid().GetColumnWidth(2), wide);
    const std::string cut = d.ListShownText(GRID_ID, 0, 2);
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_EQ(value.rfind(cut.substr(0, cut.size() - 3), 0), 0u) << cut;

    // Rows emptied: the owner's width holds again.
    Grid().ResetRows(ROWS);
    Grid().SetColumnWidth(2, 40);
    EXPECT_EQ(Grid().GetColumnWidth(2), 40);
}
