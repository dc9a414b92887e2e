// Image lists and the owner-drawn list box with an icon per row: pictures kept
// at the list's size and drawn where asked (transparent colour left out), rows
// painted by their owner with icon, text and selection, and the box taking
// clicks, arrow keys and the wheel with the usual notification. Driven through
// the input entry points; no widgets.

#include "platform/afx/Afx.h"
#include "platform/res/Icons.h"
#include "platform/testkit/HeadlessUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT RED_ICON = 64001;
constexpr UINT BLUE_ICON = 64002;
constexpr int LIST_ID = 1545;
constexpr int DIALOG_ID = 64010;

// Opaque squares, premultiplied ARGB.
std::vector<uint32_t> Square(int size, uint32_t argb) { return std::vector<uint32_t>(size_t(size) * size, argb); }

void RegisterTestIcons()
{
    static const std::vector<uint32_t> red16 = Square(16, 0xFFFF0000), red32 = Square(32, 0xFFFF0000);
    static const std::vector<uint32_t> blue16 = Square(16, 0xFF0000FF), blue32 = Square(32, 0xFF0000FF);
    static const IconImage images[] = {
        {RED_ICON, 16, red16.data()},  {RED_ICON, 32, red32.data()},
        {BLUE_ICON, 16, blue16.data()}, {BLUE_ICON, 32, blue32.data()},
    };
    RegisterIconImages(images, std::size(images));
}

const DialogTemplate kListDialog = [] {
    DialogTemplate t;
    t.id = DIALOG_ID;
    t.caption = "icons";
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.cx = 120;
    t.cy = 80;
    t.controls = {List(LIST_ID, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS).At(5, 5, 100, 50)};
    return t;
}();

// A modeless dialog with the icon list box; counts the selection notices.
class ListDialog : public CDialog {
public:
    CListBoxST m_List;
    CImageList m_Images;
    std::vector<int> m_Changes;   // the selection at each LBN_SELCHANGE

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, LIST_ID, m_List); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_Images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1);
        m_Images.Add(LoadIcon(nullptr, MAKEINTRESOURCE(RED_ICON)));
        m_Images.Add(LoadIcon(nullptr, MAKEINTRESOURCE(BLUE_ICON)));
        m_List.SetImageList(&m_Images);
        for (int i = 0; i < 8; ++i) m_List.AddString(("row " + std::to_string(i)).c_str(), i % 2);
        m_List.SetImage(7, -1);
        return TRUE;
    }
    void OnSelChange() { m_Changes.push_back(m_List.GetCurSel()); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ListDialog, CDialog)
    ON_LBN_SELCHANGE(LIST_ID, OnSelChange)
END_MESSAGE_MAP()

class IconListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestIcons();
        RegisterDialogTemplate(&kListDialog);
        ASSERT_TRUE(dialog.Create(DIALOG_ID));
        list = dialog.m_List.m_hWnd;
        ASSERT_TRUE(list);
    }
    void TearDown() override { dialog.DestroyWindow(); }
    int RowHeight() const { return dialog.m_List.GetItemHeight(0); }
    // Centre of the icon of a visible row, in the list's client coordinates.
    POINT IconCentre(int visibleRow) const
    {
        return {CListBoxST::kGap + 8, visibleRow * RowHeight() + RowHeight() / 2};
    }

    HeadlessUi ui;
    ListDialog dialog;
    HWND list = nullptr;
};

} // namespace

TEST(ImageList, KeepsPicturesAtItsSizeAndDrawsThem)
{
    RegisterTestIcons();
    CImageList images;
    EXPECT_EQ(images.Add(LoadIcon(nullptr, MAKEINTRESOURCE(RED_ICON))), -1);   // not created yet
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 1));
    EXPECT_EQ(images.Add(static_cast<HICON>(nullptr)), -1);
    EXPECT_EQ(images.Add(LoadIcon(nullptr, MAKEINTRESOURCE(RED_ICON))), 0);
    // Three pieces of a 50-pixel strip (the last 2 pixels are no piece): green
    // with a magenta corner that the mask colour leaves out.
    CBitmap strip;
    ASSERT_TRUE(strip.CreateBitmap(50, 16, 1, 32, nullptr));
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&strip);
        dc.FillSolidRect(0, 0, 50, 16, RGB(0, 255, 0));
        dc.FillSolidRect(16, 0, 4, 4, RGB(255, 0, 255));
        dc.SelectObject(old);
    }
    EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 1);
    EXPECT_EQ(images.GetImageCount(), 4);
    EXPECT_EQ(images.GetIconSize(), CSize(16, 16));

    CBitmap target;
    ASSERT_TRUE(target.CreateBitmap(40, 40, 1, 32, nullptr));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
    EXPECT_TRUE(images.Draw(&dc, 0, CPoint(2, 2), ILD_NORMAL));
    EXPECT_TRUE(images.Draw(&dc, 2, CPoint(20, 20), ILD_TRANSPARENT));
    EXPECT_FALSE(images.Draw(&dc, 4, CPoint(0, 0), ILD_NORMAL));
    EXPECT_EQ(dc.GetPixel(9, 9), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 255, 255));       // outside the picture
    EXPECT_EQ(dc.GetPixel(30, 30), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(21, 21), RGB(255, 255, 255));     // the mask colour is left out
    dc.SelectObject(old);

    EXPECT_TRUE(images.Remove(0));
    EXPECT_EQ(images.GetImageCount(), 3);
    EXPECT_TRUE(images.Remove(-1));
    EXPECT_EQ(images.GetImageCount(), 0);
}

TEST_F(IconListTest, RowsShowTheirIconTextAndSelection)
{
    // Rows as high as the icons with a gap above and below (taller than the text).
    EXPECT_EQ(RowHeight(), 16 + 2 * CListBoxST::kGap);
    EXPECT_EQ(dialog.m_List.GetCount(), 8);
    EXPECT_EQ(dialog.m_List.GetImage(1), 1);
    EXPECT_EQ(dialog.m_List.GetImage(8), -1);

    POINT red = IconCentre(0), blue = IconCentre(1);
    EXPECT_EQ(ui.SurfacePixel(list, red.x, red.y), 0xFF0000u);
    EXPECT_EQ(ui.SurfacePixel(list, blue.x, blue.y), 0x0000FFu);
    // Right of the text, an unselected row has the window colour.
    const uint32_t window = GetSysColor(COLOR_WINDOW);
    const uint32_t windowRgb = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
    EXPECT_EQ(ui.SurfacePixel(list, 150, red.y), windowRgb);

    dialog.m_List.SetCurSel(1);
    const uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t highlightRgb = (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
    EXPECT_EQ(ui.SurfacePixel(list, 150, blue.y), highlightRgb);
    EXPECT_EQ(ui.SurfacePixel(list, blue.x, blue.y), 0x0000FFu);   // the icon stays on the selection
    EXPECT_TRUE(dialog.m_Changes.empty());                          // the program's choice is not the user's
}

TEST_F(IconListTest, ClicksKeysAndTheWheelChooseRows)
{
    const int h = RowHeight();
    UserInputMouse(list, WM_LBUTTONDOWN, MK_LBUTTON, 20, 2 * h + 3);
    UserInputMouse(list, WM_LBUTTONUP, 0, 20, 2 * h + 3);
    ui.Pump();
    EXPECT_EQ(dialog.m_List.GetCurSel(), 2);
    EXPECT_EQ(GetFocus(), list);
    UserInputKey(list, WM_KEYDOWN, VK_DOWN);
    UserInputKey(list, WM_KEYDOWN, VK_UP);
    UserInputKey(list, WM_KEYDOWN, VK_UP);
    ui.Pump();
    EXPECT_EQ(dialog.m_List.GetCurSel(), 1);
    EXPECT_EQ(dialog.m_Changes, (std::vector<int>{2, 3, 2, 1}));

    // A click below the last row chooses nothing; End goes to the last row and
    // scrolls it into view.
    dialog.m_Changes.clear();
    UserInputKey(list, WM_KEYDOWN, VK_END);
    ui.Pump();
    EXPECT_EQ(dialog.m_List.GetCurSel(), 7);
    const int rows = [&] { CRect r; dialog.m_List.GetClientRect(&r); return r.Height() / h; }();
    EXPECT_EQ(dialog.m_List.GetTopIndex(), 8 - rows);
    UserInputWheel(list, WHEEL_DELTA, 0, 10, 10);   // one notch up: three rows
    ui.Pump();
    EXPECT_EQ(dialog.m_List.GetTopIndex(), std::max(0, 8 - rows - 3));
    UserInputMouse(list, WM_LBUTTONDOWN, MK_LBUTTON, 20, 200);
    ui.Pump();
    EXPECT_EQ(dialog.m_List.GetCurSel(), 7);
    EXPECT_EQ(dialog.m_Changes, (std::vector<int>{7}));

    // The testkit's choice of a row is the user's too.
    DialogDriver(ui, dialog.m_hWnd).Select(LIST_ID, 4);
    EXPECT_EQ(dialog.m_List.GetCurSel(), 4);
    EXPECT_EQ(dialog.m_Changes.back(), 4);
}

TEST_F(IconListTest, DeletingAndInsertingKeepTheIconsWithTheirRows)
{
    dialog.m_List.DeleteString(0);
    EXPECT_EQ(dialog.m_List.GetImage(0), 1);
    EXPECT_EQ(dialog.m_List.InsertString(0, "first", 0), 0);
    EXPECT_EQ(dialog.m_List.GetImage(0), 0);
    EXPECT_EQ(dialog.m_List.GetImage(1), 1);
    dialog.m_List.ResetContent();
    EXPECT_EQ(dialog.m_List.GetImage(0), -1);
    EXPECT_EQ(dialog.m_List.GetCount(), 0);
}
