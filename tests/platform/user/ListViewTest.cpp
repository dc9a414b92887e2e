// The list view in report view through CListCtrl: columns and texts, selection
// by mouse and keys with its notifications, rectangles and hit tests that agree
// with each other, scrolling, custom drawing through a reflected handler, and
// the header. Driven through the input entry points; no widgets.

#include "platform/afx/Afx.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/user/CommCtrl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT LIST_ID = 1545;

// The parent: logs every notification of the list as "code row,column".
struct ParentLog {
    static std::vector<std::string> log;
    static bool refuseChanges;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
            std::string entry;
            switch (nm->code) {
            case NM_CLICK:
            case NM_DBLCLK:
            case NM_RCLICK: {
                const auto* a = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
                entry = std::string(nm->code == NM_CLICK ? "click " : nm->code == NM_DBLCLK ? "dblclk " : "rclick ") +
                        std::to_string(a->iItem) + "," + std::to_string(a->iSubItem);
                break;
            }
            case LVN_ITEMCHANGING:
                if (refuseChanges) return 1;
                return 0;
            case LVN_ITEMCHANGED: {
                const auto* l = reinterpret_cast<const NMLISTVIEW*>(lParam);
                entry = "changed " + std::to_string(l->iItem) + " " + std::to_string(l->uOldState) + "->" +
                        std::to_string(l->uNewState);
                break;
            }
            case LVN_BEGINDRAG: entry = "drag " + std::to_string(reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem); break;
            case LVN_COLUMNCLICK:
                entry = "column " + std::to_string(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
                break;
            case LVN_DELETEITEM: entry = "delete " + std::to_string(reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem); break;
            case LVN_INSERTITEM: entry = "insert " + std::to_string(reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem); break;
            default: break;
            }
            if (!entry.empty()) log.push_back(entry);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
};
std::vector<std::string> ParentLog::log;
bool ParentLog::refuseChanges = false;

// A list that draws cell (1, 1) itself in red and leaves the rest to the
// default drawing; it records the stages it was asked about.
class CRedCellList : public CListCtrl {
public:
    std::vector<std::string> stages;

protected:
    void OnCustomDraw(NMHDR* nm, LRESULT* result)
    {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        *result = CDRF_DODEFAULT;
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            stages.push_back("pre");
            *result = CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            stages.push_back("item " + std::to_string(cd->nmcd.dwItemSpec));
            *result = CDRF_NOTIFYSUBITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            if (cd->nmcd.dwItemSpec == 1 && cd->iSubItem == 1) {
                CBrush red;
                red.CreateSolidBrush(RGB(255, 0, 0));
                FillRect(cd->nmcd.hdc, &cd->nmcd.rc, static_cast<HBRUSH>(red.GetSafeHandle()));
                *result = CDRF_SKIPDEFAULT;
            }
            break;
        default: break;
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRedCellList, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

// A virtual list: texts "r,c" made when asked; it counts the questions, and
// logs what its header tells it.
class CVirtualList : public CListCtrl {
public:
    int asked = 0;
    std::vector<std::string> header;

protected:
    void OnGetDispInfo(NMHDR* nm, LRESULT* result)
    {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
        ++asked;
        std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "%d,%d", di->item.iItem,
                      di->item.iSubItem);
        *result = 0;
    }
    void OnEndTrack(NMHDR* nm, LRESULT* result)
    {
        const auto* h = reinterpret_cast<const NMHEADER*>(nm);
        header.push_back("end " + std::to_string(h->iItem) + " " + std::to_string(h->pitem ? h->pitem->cxy : -1));
        *result = 0;
    }
    void OnDividerDblClick(NMHDR* nm, LRESULT* result)
    {
        header.push_back("fit " + std::to_string(reinterpret_cast<const NMHEADER*>(nm)->iItem));
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CVirtualList, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
    ON_NOTIFY(HDN_ENDTRACK, 0, OnEndTrack)
    ON_NOTIFY(HDN_DIVIDERDBLCLICK, 0, OnDividerDblClick)
END_MESSAGE_MAP()

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = ParentLog::Proc;
            wc.lpszClassName = "ListParent";
            RegisterClass(&wc);
            registered = true;
        }
        ParentLog::log.clear();
        ParentLog::refuseChanges = false;
        // A framework window over the logging class: it reflects notifications
        // to the list's object and passes the rest on to the log.
        ASSERT_TRUE(parentWnd.CreateEx(0, "ListParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 500,
                                       400, nullptr, nullptr));
        parent = parentWnd.m_hWnd;
    }
    void TearDown() override { parentWnd.DestroyWindow(); }

    // A list of `rows` rows of three columns ("r,c" texts), 300 x height pixels.
    void Make(CListCtrl& list, DWORD style, int rows, int height = 200)
    {
        ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | style, CRect(10, 10, 310, 10 + height),
                                CWnd::FromHandle(parent), LIST_ID));
        list.InsertColumn(0, "A", LVCFMT_LEFT, 60);
        list.InsertColumn(1, "B", LVCFMT_RIGHT, 80);
        list.InsertColumn(2, "C", LVCFMT_LEFT, 100);
        for (int r = 0; r < rows; ++r) {
            list.InsertItem(r, (std::to_string(r) + ",0").c_str());
            for (int c = 1; c < 3; ++c) list.SetItemText(r, c, (std::to_string(r) + "," + std::to_string(c)).c_str());
        }
        ui.Pump();
        ParentLog::log.clear();
    }
    void Click(CListCtrl& list, int row, int column, UINT keys = 0, UINT down = WM_LBUTTONDOWN)
    {
        CRect r;
        ASSERT_TRUE(list.GetSubItemRect(row, column, LVIR_LABEL, r));
        const CPoint at = r.CenterPoint();
        UserInputMouse(list.m_hWnd, down, keys | (down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON), at.x, at.y);
        UserInputMouse(list.m_hWnd, down == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP, keys, at.x, at.y);
        ui.Pump();
    }
    std::vector<int> Selected(const CListCtrl& list) const
    {
        std::vector<int> rows;
        for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) rows.push_back(list.GetNextSelectedItem(pos));
        return rows;
    }

    HeadlessUi ui;
    CWnd parentWnd;
    HWND parent = nullptr;
};

TEST_F(ListViewTest, ColumnsKeepTheirTextsWhenColumnsAndRowsComeAndGo)
{
    CListCtrl list;
    Make(list, 0, 3);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_STREQ(list.GetItemText(2, 2), "2,2");
    EXPECT_STREQ(list.GetItemText(2, 7), "");   // a column that does not exist reads empty

    // A column inserted at 1 moves the texts of columns 1 and 2 one place on.
    list.InsertColumn(1, "new", LVCFMT_LEFT, 40);
    EXPECT_STREQ(list.GetItemText(1, 0), "1,0");
    EXPECT_STREQ(list.GetItemText(1, 1), "");
    EXPECT_STREQ(list.GetItemText(1, 2), "1,1");
    list.DeleteColumn(1);
    EXPECT_STREQ(list.GetItemText(1, 1), "1,1");

    list.SetItemData(1, 77);
    EXPECT_EQ(list.InsertItem(0, "top"), 0);
    EXPECT_EQ(list.GetItemData(2), 77u);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(ParentLog::log, (std::vector<std::string>{"insert 0", "delete 0"}));
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);

    // A text longer than any first buffer comes back whole.
    list.InsertItem(0, std::string(1000, 'x').c_str());
    EXPECT_EQ(list.GetItemText(0, 0).GetLength(), 1000);
}

TEST_F(ListViewTest, ClicksSelectRowsAndTellTheParent)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<std::pair<int, UINT>> clicks;   // row, keys (row -1: below the rows)
        std::vector<int> selected;
    };
    const Case cases[] = {
        {"single selection follows the last click", LVS_SINGLESEL, {{1, 0}, {3, 0}}, {3}},
        {"control adds and removes rows", 0, {{1, 0}, {3, MK_CONTROL}, {1, MK_CONTROL}}, {3}},
        {"shift extends from the mark", 0, {{1, 0}, {4, MK_SHIFT}}, {1, 2, 3, 4}},
        {"a click below the rows clears the selection", 0, {{2, 0}, {-1, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CListCtrl list;
        Make(list, c.style, 6);
        for (const auto& [row, keys] : c.clicks) {
            if (row >= 0) {
                Click(list, row, 1, keys);
            } else {
                UserInputMouse(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 20, 190);
                UserInputMouse(list.m_hWnd, WM_LBUTTONUP, 0, 20, 190);
                ui.Pump();
            }
        }
        EXPECT_EQ(Selected(list), c.selected);
        EXPECT_EQ(ParentLog::log.back(), c.clicks.back().first >= 0
                                             ? "click " + std::to_string(c.clicks.back().first) + ",1"
                                             : "click -1,-1");
        list.DestroyWindow();
    }
}

TEST_F(ListViewTest, StateChangesAreAskedToldAndCanBeRefused)
{
    CListCtrl list;
    Make(list, LVS_SINGLESEL, 4);
    Click(list, 1, 0);
    EXPECT_EQ(ParentLog::log,
              (std::vector<std::string>{"changed 1 0->3", "click 1,0"}));   // selected and focused at once
    ParentLog::log.clear();
    Click(list, 2, 2);
    EXPECT_EQ(ParentLog::log,
              (std::vector<std::string>{"changed 1 3->1", "changed 1 1->0", "changed 2 0->3", "click 2,2"}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
    EXPECT_EQ(list.GetSelectionMark(), 2);

    ParentLog::refuseChanges = true;
    Click(list, 0, 0);
    EXPECT_EQ(Selected(list), std::vector<int>{2});

    ParentLog::refuseChanges = false;
    ParentLog::log.clear();
    CRect r;
    list.GetSubItemRect(3, 0, LVIR_LABEL, r);
    UserInputMouse(list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, r.CenterPoint().x, r.CenterPoint().y);
    UserInputMouse(list.m_hWnd, WM_LBUTTONUP, 0, r.CenterPoint().x, r.CenterPoint().y);
    EXPECT_EQ(ParentLog::log.back(), "click 3,0");
    EXPECT_NE(std::find(ParentLog::log.begin(), ParentLog::log.end(), "dblclk 3,0"), ParentLog::log.end());

    ParentLog::log.clear();
    Click(list, 0, 1, 0, WM_RBUTTONDOWN);
    EXPECT_EQ(ParentLog::log.back(), "rclick 0,1");
    EXPECT_EQ(Selected(list), std::vector<int>{0});
}

TEST_F(ListViewTest, ADragOnARowBeginsADragInsteadOfAClick)
{
    CListCtrl list;
    Make(list, 0, 4);
    CRect r;
    list.GetSubItemRect(1, 0, LVIR_LABEL, r);
    const CPoint at = r.CenterPoint();
    UserInputMouse(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
    UserInputMouse(list.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at.x + 2, at.y + 2);   // within the drag distance
    EXPECT_EQ(ParentLog::log.back(), "changed 1 0->3");
    UserInputMouse(list.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at.x + 20, at.y + 20);
    UserInputMouse(list.m_hWnd, WM_LBUTTONUP, 0, at.x + 20, at.y + 20);
    ui.Pump();
    EXPECT_EQ(ParentLog::log.back(), "drag 1");
}

TEST_F(ListViewTest, RectanglesHitTestsAndScrollingAgree)
{
    CListCtrl list;
    Make(list, 0, 40, 120);
    const int perPage = list.GetCountPerPage();
    ASSERT_GT(perPage, 2);
    ASSERT_LT(perPage, 40);

    CRect bounds, label, cell;
    ASSERT_TRUE(list.GetItemRect(2, bounds, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(2, label, LVIR_LABEL));
    ASSERT_TRUE(list.GetSubItemRect(2, 2, LVIR_BOUNDS, cell));
    EXPECT_EQ(bounds.Width(), 240);
    EXPECT_EQ(label.Width(), 60);
    EXPECT_EQ(cell.left, 140);
    EXPECT_EQ(cell.Width(), 100);
    EXPECT_EQ(cell.top, bounds.top);
    CRect whole;
    list.GetSubItemRect(2, 0, LVIR_BOUNDS, whole);   // column 0 with LVIR_BOUNDS answers for the row
    EXPECT_EQ(whole, bounds);

    LVHITTESTINFO hit{};
    hit.pt = cell.CenterPoint();
    EXPECT_EQ(list.SubItemHitTest(&hit), 2);
    EXPECT_EQ(hit.iSubItem, 2);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
    hit.pt = CPoint(5, 2);   // the header
    EXPECT_EQ(list.HitTest(&hit), -1);
    EXPECT_EQ(hit.flags, LVHT_ABOVE);

    // Scrolled rows move up by whole rows; the top stops where the last page starts.
    EXPECT_TRUE(list.EnsureVisible(30, FALSE));
    EXPECT_EQ(list.GetTopIndex(), 30 - perPage + 1);
    list.Scroll(CSize(0, 1000 * bounds.Height()));
    EXPECT_EQ(list.GetTopIndex(), 40 - perPage);
    CRect moved;
    list.GetItemRect(2, moved, LVIR_BOUNDS);
    EXPECT_EQ(moved.top, bounds.top - (40 - perPage) * bounds.Height());
    UserInputWheel(list.m_hWnd, WHEEL_DELTA, 0, 0, 0);
    ui.Pump();
    EXPECT_EQ(list.GetTopIndex(), 40 - perPage - 3);

    // Keys move the focused row and keep it in view.
    Click(list, list.GetTopIndex(), 0);
    UserInputKey(list.m_hWnd, WM_KEYDOWN, VK_END);
    EXPECT_EQ(Selected(list), std::vector<int>{39});
    UserInputKey(list.m_hWnd, WM_KEYDOWN, VK_HOME);
    UserInputKey(list.m_hWnd, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(Selected(list), std::vector<int>{1});
    EXPECT_EQ(list.GetTopIndex(), 0);
}

TEST_F(ListViewTest, CustomDrawingReachesTheReflectedHandlerAndSkipsTheDefault)
{
    CRedCellList list;
    Make(list, LVS_SHOWSELALWAYS, 3);
    list.SetBkColor(RGB(0, 0, 255));
    list.stages.clear();
    CRect red, plain, empty;
    list.GetSubItemRect(1, 1, LVIR_LABEL, red);
    list.GetSubItemRect(0, 2, LVIR_LABEL, plain);
    EXPECT_EQ(ui.SurfacePixel(list.m_hWnd, red.left + 2, red.top + 2), 0xFF0000u);
    EXPECT_EQ(ui.SurfacePixel(list.m_hWnd, plain.right - 3, plain.top + 1), 0x0000FFu);
    EXPECT_EQ(list.stages, (std::vector<std::string>{"pre", "item 0", "item 1", "item 2"}));

    // A selected row of a list without the focus keeps a grey mark on its
    // first column (show selection always, no full-row selection).
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ::SetFocus(parent);
    CRect first;
    list.GetSubItemRect(0, 0, LVIR_LABEL, first);
    EXPECT_EQ(ui.SurfacePixel(list.m_hWnd, plain.right - 3, plain.top + 1), 0x0000FFu);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(ui.SurfacePixel(list.m_hWnd, first.right - 3, first.top + 1),
              static_cast<uint32_t>(GetRValue(face)) << 16 | GetGValue(face) << 8 | GetBValue(face));
}

TEST_F(ListViewTest, TheHeaderReportsClicksAndItsDividersResizeColumns)
{
    CListCtrl list;
    Make(list, 0, 2);
    UserInputMouse(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 100, 5);   // column B
    UserInputMouse(list.m_hWnd, WM_LBUTTONUP, 0, 100, 5);
    EXPECT_EQ(ParentLog::log.back(), "column 1");

    UserInputMouse(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 60, 5);   // the divider after A
    UserInputMouse(list.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, 90, 5);
    UserInputMouse(list.m_hWnd, WM_LBUTTONUP, 0, 90, 5);
    EXPECT_EQ(list.GetColumnWidth(0), 90);
    EXPECT_EQ(ParentLog::log.back(), "column 1");   // resizing is no click

    // The last column sized by its heading fills the rest of the list.
    list.SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_EQ(list.GetColumnWidth(2), 300 - 90 - 80);
}

TEST_F(ListViewTest, TheHeaderTellsTheListOfResizing)
{
    CVirtualList list;
    Make(list, 0, 2);
    UserInputMouse(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 60, 5);   // the divider after A
    UserInputMouse(list.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, 75, 5);
    UserInputMouse(list.m_hWnd, WM_LBUTTONUP, 0, 75, 5);
    UserInputMouse(list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, 75, 5);
    UserInputMouse(list.m_hWnd, WM_LBUTTONUP, 0, 75, 5);
    EXPECT_EQ(list.header, (std::vector<std::string>{"end 0 75", "fit 0"}));
}

// A virtual list of ten million rows: the parent makes every text shown, the
// selection lives in ranges, and rows come and go in front of it.
TEST_F(ListViewTest, VirtualListsKeepNothingPerRow)
{
    constexpr int ROWS = 10000000;
    CVirtualList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(10, 10, 310, 210), CWnd::FromHandle(parent),
                            LIST_ID));
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, "X", LVCFMT_LEFT, 90);
    list.SetItemCount(ROWS);
    EXPECT_EQ(list.GetItemCount(), ROWS);
    EXPECT_STREQ(list.GetItemText(ROWS - 1, 2), "9999999,2");
    EXPECT_FALSE(list.SetItemText(3, 1, "stored nowhere"));

    // A paint asks for the rows shown only.
    list.asked = 0;
    list.Invalidate();
    ui.Pump();
    EXPECT_GT(list.asked, 0);
    EXPECT_LE(list.asked, (list.GetCountPerPage() + 1) * 3);

    Click(list, 1, 0);
    Click(list, 4, 1, MK_SHIFT);
    Click(list, 2, 2, MK_CONTROL);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED | LVNI_ABOVE), 4);

    // A row put in front moves every state one row on; a removed row takes its own.
    list.InsertItem(0, "");
    EXPECT_EQ(list.GetItemCount(), ROWS + 1);
    EXPECT_EQ(Selected(list), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 3);
    list.DeleteItem(4);
    EXPECT_EQ(Selected(list), (std::vector<int>{2, 4}));

    // All rows at once, told once; a plain click leaves one.
    ParentLog::log.clear();
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), static_cast<UINT>(ROWS));
    EXPECT_EQ(ParentLog::log, (std::vector<std::string>{"changed -1 0->2"}));
    Click(list, 3, 0);
    EXPECT_EQ(Selected(list), std::vector<int>{3});

    // The last row scrolled into view.
    list.EnsureVisible(ROWS - 1, FALSE);
    EXPECT_EQ(list.GetTopIndex(), ROWS - list.GetCountPerPage());
    list.SetItemCount(2);
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
}

} // namespace

// Columns wider than the list: a horizontal scroll bar under the rows takes
// their place at the bottom (fewer rows fit), and what the user does with it,
// the arrow keys and the vertical bar brings every cell into the rows' area,
// the last column's right edge to its right edge and the last row whole.
TEST_F(ListViewTest, ColumnsWiderThanTheListScrollSideways)
{
    CListCtrl narrow, wide;
    Make(narrow, 0, 40, 120);
    const int narrowPerPage = narrow.GetCountPerPage();
    narrow.DestroyWindow();
    Make(wide, 0, 40, 120);
    wide.SetColumnWidth(2, 200);   // 340 pixels of columns in a list 300 wide
    ui.Pump();
    CRect client;
    wide.GetClientRect(&client);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL), barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int rowsRight = client.right - barWidth, rowsBottom = client.bottom - barHeight;
    CRect row;
    wide.GetItemRect(0, row, LVIR_BOUNDS);
    EXPECT_EQ(wide.GetCountPerPage(), (rowsBottom - row.top) / row.Height());
    EXPECT_LT(wide.GetCountPerPage(), narrowPerPage + 1);
    // The thumb is drawn at the left end of the bar, the track beyond it.
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE);
    const auto rgb = [](COLORREF c) { return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); };
    EXPECT_EQ(ui.SurfacePixel(wide.m_hWnd, 5, rowsBottom + barHeight / 2), rgb(shadow));
    EXPECT_EQ(ui.SurfacePixel(wide.m_hWnd, rowsRight - 3, rowsBottom + barHeight / 2), rgb(face));
    // A click in the bar's row area is no click on a row.
    LVHITTESTINFO hit{};
    hit.pt = CPoint(20, rowsBottom + 2);
    EXPECT_EQ(wide.HitTest(&hit), -1);

    const auto lastCell = [&](int r) {
        CRect cell;
        wide.GetSubItemRect(r, 2, LVIR_BOUNDS, cell);
        return cell;
    };
    // The thumb dragged to the far right: the last column ends at the rows' right edge.
    const int y = rowsBottom + barHeight / 2;
    UserInputMouse(wide.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 5, y);
    UserInputMouse(wide.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, 150, y);
    UserInputMouse(wide.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, client.right + 50, y);
    UserInputMouse(wide.m_hWnd, WM_LBUTTONUP, 0, client.right + 50, y);
    ui.Pump();
    EXPECT_EQ(lastCell(0).right, rowsRight);
    EXPECT_EQ(ui.SurfacePixel(wide.m_hWnd, rowsRight - 3, y), rgb(shadow)) << "the thumb at the right end";
    // Left arrow and a click on the track left of the thumb come back; Right goes on again.
    UserInputKey(wide.m_hWnd, WM_KEYDOWN, VK_LEFT);
    ui.Pump();
    EXPECT_GT(lastCell(0).right, rowsRight);
    UserInputMouse(wide.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 5, y);
    UserInputMouse(wide.m_hWnd, WM_LBUTTONUP, 0, 5, y);
    ui.Pump();
    EXPECT_EQ(lastCell(0).left, 140) << "scrolled back to the first column";
    for (int k = 0; k < 20; ++k) UserInputKey(wide.m_hWnd, WM_KEYDOWN, VK_RIGHT);
    ui.Pump();
    EXPECT_EQ(lastCell(0).right, rowsRight);
    // The last row comes whole above the bar.
    wide.EnsureVisible(39, FALSE);
    ui.Pump();
    EXPECT_EQ(lastCell(39).bottom, rowsBottom - (rowsBottom - row.top) % row.Height());
    EXPECT_LE(lastCell(39).bottom, rowsBottom);
    EXPECT_GE(lastCell(39).left, 0);
}

// Narrow the columns again and the bar goes: the rows take the bottom back.
TEST_F(ListViewTest, TheSideBarGoesWhenTheColumnsFit)
{
    CListCtrl list;
    Make(list, 0, 40, 120);
    const int perPage = list.GetCountPerPage();
    list.SetColumnWidth(2, 400);
    list.Scroll(CSize(300, 0));
    EXPECT_LT(list.GetCountPerPage(), perPage + 1);
    list.SetColumnWidth(2, 100);
    EXPECT_EQ(list.GetCountPerPage(), perPage);
    CRect cell;
    list.GetSubItemRect(0, 0, LVIR_BOUNDS, cell);
    EXPECT_EQ(cell.left, 0) << "the columns scrolled back into place";
}
