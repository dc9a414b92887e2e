// Colour names, the name edit with its swatch, the small point-input settings
// window that carries one, and the information list: parsing and making
// colour names, the swatch's pixels, the colour chooser, tidying on leaving,
// the DXF snap radios, and the list's own alignment. Headless.

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "tests/support/Utf8.h"
#include "ui/ColorNameEdit.h"
#include "ui/InfoListCtrl.h"
#include "ui/SmallRndParaDlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks colour names at three levels: the parse and make functions called directly, a real
// settings window driven through its controls, and an information list measured by its drawn
// pixels. The window tests set globals, open the window, act on it, then read back control text,
// globals and swatch pixels. Those globals outlive a test, so whatever changes them has to put
// them back. Surface pixels compare as 0xRRGGBB while a COLORREF keeps red in its low byte, hence
// the conversion here.
uint32_t Rgb(COLORREF c) { return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

TEST(ColorName, ParseTakesTheMarkerAndSixHexDigits)
{
    struct Case {
        const char* name;
        bool colour;
        COLORREF rgb;
    };
    const Case cases[] = {
        {"#ff0000~", true, RGB(255, 0, 0)},
        {"#0a0B0c", true, RGB(10, 11, 12)},   // exactly 7 bytes, either case
        {"#ff00", false, 0},
        {"#gg0000x", false, 0},
        {"ff0000~~", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start value differs from both expected colours, so a parse that reports success
        // without writing its result fails the comparison below.
        COLORREF got = 0x123456;
        EXPECT_EQ(ParseColorName(c.name, &got), c.colour);
        if (c.colour) EXPECT_EQ(got, c.rgb);
    }
    // The marker is a global and this test has no fixture to restore it, so '#' must be set again
    // before the end. The check in between is an EXPECT, which lets the restoring line run even on
    // failure.
    g_ColorNameMarker = 27;   // colour names switched off
    COLORREF got = 0;
    EXPECT_FALSE(ParseColorName("#ff0000~", &got));
    g_ColorNameMarker = '#';
}

TEST(ColorName, MakeKeepsAPrintableEighthByte)
{
    struct Case {
        const char* before;
        const char* after;
    };
    // The first seven bytes are rewritten whatever they held. The eighth survives only if
    // printable: 'A' stays, while 0x82, 0x7f, 0x01 or a missing byte gives '~'.
    const Case cases[] = {
        {"", "#00ff00~"},
        {"#123456A", "#00ff00A"},
        {"ABCDEFG\x82", "#00ff00~"},   // a lead byte of a double-byte character
        {"ABCDEFG\x7f", "#00ff00~"},
        {"ABCDEFG\x01", "#00ff00~"},
        {"short", "#00ff00~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // strncpy adds no terminator when the source fills all COLOR_NAME_BYTES, so the extra
        // zeroed byte ends the string.
        char name[COLOR_NAME_BYTES + 1] = {};
        std::strncpy(name, c.before, COLOR_NAME_BYTES);
        EXPECT_TRUE(MakeColorName(RGB(0, 255, 0), name));
        EXPECT_STREQ(name, c.after);
    }
    // The CString overload follows the same rule. The values 1 and 2 show that each component is
    // padded to two digits, in the order red, green, blue.
    CString text = "#123456Z";
    MakeColorName(RGB(1, 2, 255), text);
    EXPECT_STREQ(text, "#0102ffZ");
}

// The small settings window: its name edit is a colour-name edit.
class SmallSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        std::memset(g_NewPointName, 0, sizeof(g_NewPointName));
        g_DxfVertexCount = 0;
        g_DxfSnapMode = DXF_SNAP_NONE;
    }
    // Runs before the fixture's members are destroyed, so the window goes while the headless UI
    // still exists.
    void TearDown() override
    {
        if (g_SmallRndParaDlg) g_SmallRndParaDlg->DestroyWindow();
        g_DxfVertexCount = 0;
        g_ColorNameMarker = '#';
    }
    // The constructor alone brings the window up, so no Create call follows and m_hWnd is usable
    // on return.
    CSmallRndParaDlg* Open()
    {
        auto* dlg = new CSmallRndParaDlg;
        ui.Pump();
        return dlg;
    }
    // Fill at the swatch's middle and its frame at the corner.
    std::pair<uint32_t, uint32_t> Swatch(CSmallRndParaDlg* dlg)
    {
        const HWND swatch = dlg->m_NameEdit.ColorNameSwatchHandle();
        // An ASSERT cannot be used in a helper that returns a value, so a missing swatch is only
        // recorded and the calls below still run.
        EXPECT_NE(swatch, nullptr);
        CRect r;
        ::GetClientRect(swatch, &r);
        return {ui.SurfacePixel(swatch, r.Width() / 2, r.Height() / 2), ui.SurfacePixel(swatch, 0, 0)};
    }

    HeadlessUi ui;
};

TEST_F(SmallSettings, TheSwatchShowsTheColourOfAColourName)
{
    CSmallRndParaDlg* dlg = Open();
    DialogDriver d(ui, dlg->m_hWnd);
    const uint32_t white = 0xFFFFFF, black = 0x000000, grey = COLOR_SWATCH_GREY;
    struct Case {
        const char* name;
        char marker;
        uint32_t fill, frame;
    };
    const Case cases[] = {
        {"#ff0000~", '#', 0xFF0000, black},
        {"#0a0B0c", '#', 0x0A0B0C, black},
        {"#ff00", '#', white, grey},
        {"#gg0000x", '#', white, grey},
        {"#ff0000~", 27, white, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.marker == '#' ? "" : " with colour names off"));
        // Set before the text, so that the edit already sees this marker when its name changes.
        g_ColorNameMarker = c.marker;
        d.SetText(IDC_NEW_POINT_NAME, c.name);
        EXPECT_EQ(Swatch(dlg), std::make_pair(c.fill, c.frame));
    }
    g_ColorNameMarker = '#';
    d.SetText(IDC_NEW_POINT_NAME, "plain");
    // A disabled edit shows the button face colour in its swatch, where an enabled one with a
    // plain name shows white.
    dlg->m_NameEdit.EnableWindow(FALSE);
    EXPECT_EQ(Swatch(dlg).first, Rgb(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(SmallSettings, PickingAColourWritesAColourName)
{
    CSmallRndParaDlg* dlg = Open();
    DialogDriver d(ui, dlg->m_hWnd);
    d.SetText(IDC_NEW_POINT_NAME, "#123456A");
    // The chooser's answer has to be queued before the click that opens it.
    ui.NextColor(RGB(0, 255, 0));
    UserInputMouse(dlg->m_NameEdit.ColorNameSwatchHandle(), WM_LBUTTONDOWN, MK_LBUTTON, 2, 2);
    ui.Pump();
    // The old 'A' is not carried over: the pick ends in '~', although MakeColorName keeps a
    // printable eighth byte when handed the old name.
    EXPECT_EQ(d.Text(IDC_NEW_POINT_NAME), "#00ff00~");
    EXPECT_EQ(Swatch(dlg).first, 0x00FF00u);
    EXPECT_EQ(::GetFocus(), dlg->m_NameEdit.m_hWnd);
}

TEST_F(SmallSettings, LeavingTheNameTidiesAndStoresIt)
{
    // With the count of 0 from SetUp the radios would be greyed, and the name would have nowhere
    // to lose the focus to.
    g_DxfVertexCount = 5;   // the radios take the focus
    CSmallRndParaDlg* dlg = Open();
    DialogDriver d(ui, dlg->m_hWnd);
    struct Case {
        const char* typed;   // UTF-8
        const char* kept;
    };
    // Blanks are trimmed before the cut to eight bytes. Cutting "  ABCDEFGHIJ  " first would leave
    // only "ABCDEF".
    const Case cases[] = {
        {"  ABCDEFGHIJ  ", "ABCDEFGH"},
        {"\tAB\r\n", "AB"},
        {"ABCDEFG\xe3\x81\x82", "ABCDEFG"},   // あ across byte 8 goes whole
        {"#ff8000~", "#ff8000~"},     // a colour name is stored whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d.SetText(IDC_NEW_POINT_NAME, c.typed);
        UserInputFocus(d.Item(IDC_SNAP_NONE));
        ui.Pump();
        EXPECT_EQ(d.Text(IDC_NEW_POINT_NAME), c.kept);
        EXPECT_STREQ(g_NewPointName, c.kept);
    }
    // Enter in the name stays in it: the window does not close.
    d.SetText(IDC_NEW_POINT_NAME, "X");
    d.PressEnter();
    EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
    EXPECT_EQ(g_SmallRndParaDlg, dlg);
}

TEST_F(SmallSettings, SnapRadiosFollowTheDxfData)
{
    struct Case {
        const char* name;
        int32_t vertices, stored;
        bool enabled;
        int checked;
    };
    const Case cases[] = {
        {"no DXF data: greyed, none", 0, DXF_SNAP_ON_LINE, false, IDC_SNAP_NONE},
        {"a stored 7 opens as none", 10, 7, true, IDC_SNAP_NONE},
        {"intersections", 10, DXF_SNAP_INTERSECTION, true, IDC_SNAP_INTERSECTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both globals must be set before Open, because the window takes its radio states from
        // them as it opens.
        g_DxfVertexCount = c.vertices;
        g_DxfSnapMode = c.stored;
        CSmallRndParaDlg* dlg = Open();
        DialogDriver d(ui, dlg->m_hWnd);
        for (int id : {IDC_SNAP_NONE, IDC_SNAP_END_POINT, IDC_SNAP_ON_LINE, IDC_SNAP_INTERSECTION}) {
            EXPECT_EQ(d.IsEnabled(id), c.enabled) << id;
            EXPECT_EQ(d.Check(id), id == c.checked ? BST_CHECKED : BST_UNCHECKED) << id;
        }
        // Opening also corrects the stored mode: 7, and a line snap without vertices, both become
        // DXF_SNAP_NONE, while the intersection mode is left alone.
        EXPECT_EQ(g_DxfSnapMode, c.checked == IDC_SNAP_NONE ? DXF_SNAP_NONE : c.stored);
        if (c.enabled) {
            d.Click(IDC_SNAP_END_POINT);
            EXPECT_EQ(g_DxfSnapMode, DXF_SNAP_END_POINT);
        }
    }
    // A second window replaces the first.
    CSmallRndParaDlg* first = g_SmallRndParaDlg;
    // The handle is copied first because only its value may be used once the second window has
    // replaced this one.
    const HWND firstWindow = first->m_hWnd;
    CSmallRndParaDlg* second = Open();
    EXPECT_FALSE(::IsWindow(firstWindow));
    EXPECT_EQ(g_SmallRndParaDlg, second);
}

// ---- The information list -----------------------------------------------------------------------

class InfoList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                    300, nullptr, nullptr));
        ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 300, 100), &parent, 1545));
        // InkOf counts every pixel that is not pure white as text, so the background must be
        // exactly white.
        list.SetBkColor(RGB(255, 255, 255));
    }
    // Destroying the parent destroys its child windows too, so the list needs no call of its own.
    void TearDown() override { parent.DestroyWindow(); }
    // Leftmost and rightmost x of the text drawn in a cell.
    std::pair<int, int> InkOf(int row, int column)
    {
        CRect r;
        list.GetSubItemRect(row, column, LVIR_LABEL, r);
        // These starting values make a cell without ink return {width, -1}, with left greater than
        // right.
        int left = r.Width(), right = -1;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (ui.SurfacePixel(list.m_hWnd, x, y) != 0xFFFFFF) {
                    left = std::min(left, x - r.left);
                    right = std::max(right, x - r.left);
                }
        return {left, right};
    }

    // Declared first, so it is built before the two windows and destroyed after them.
    HeadlessUi ui;
    CWnd parent;
    CInfoListCtrl list;
};

TEST_F(InfoList, ResetGridMakesEmptyRightAlignedColumns)
{
    list.InsertColumn(0, "kept", LVCFMT_LEFT, 40);
    list.InsertItem(0, "old");
    // Asking for no columns is refused, and the existing row and column stay untouched.
    EXPECT_FALSE(list.ResetGrid(3, 0));
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetColumnCount(), 1);
    EXPECT_TRUE(list.ResetGrid(4, 2));
    EXPECT_EQ(list.GetItemCount(), 4);
    // One column was there and two were asked for, which makes three.
    EXPECT_EQ(list.GetColumnCount(), 3);   // the columns already there stay
    EXPECT_EQ(list.GetColumnWidth(0), 10);
    LVCOLUMN column{};
    // GetColumn fills in only the fields named in the mask.
    column.mask = LVCF_FMT;
    list.GetColumn(1, &column);
    EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
    EXPECT_STREQ(list.GetItemText(0, 0), "");
}

TEST_F(InfoList, MarkedColumnsAreLeftAlignedAndOthersRight)
{
    list.ResetGrid(1, 2);
    // The columns are widened to 120 so that the text fits well inside one half and 60 separates
    // left from right.
    list.SetColumnWidth(0, 120);
    list.SetColumnWidth(1, 120);
    list.SetItemText(0, 0, "AB");
    list.SetItemText(0, 1, "AB");
    list.MarkItem(1);
    // Marking twice must store the column once, so that the single unmark below is enough to turn
    // it right-aligned again.
    list.MarkItem(1);
    EXPECT_EQ(list.m_LeftColumns, std::vector<int32_t>{1});
    const auto right = InkOf(0, 0), left = InkOf(0, 1);
    EXPECT_GT(right.first, 60);    // near the right end of its cell
    EXPECT_LT(left.second, 60);    // near the left end
    EXPECT_GE(left.first, CInfoListCtrl::CELL_TEXT_INSET);
    list.UnmarkItem(1);
    EXPECT_GT(InkOf(0, 1).first, 60);
}

} // namespace
