// Owner-drawn buttons and colour pickers: where the icon-and-caption button
// puts its image and caption, what pressing, focus and the disabled state draw
// (pictures compared pixel by pixel), the colour combo box's items and
// drawing, the colour swatch's dialog and notification, and the clipboard
// helper. Headless, fake colour dialog.

#include "platform/gdi/Surface.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/ColorTable.h"
#include "ui/OwnerDrawButtons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSwatchNotifyId = 500;

// A parent that records the colour-changed notifications of its swatches.
class CSwatchParent : public CFrameWnd {
public:
    int notified = 0;

protected:
    void OnColorChanged() { ++notified; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSwatchParent, CFrameWnd)
    ON_CONTROL(CColorBrowseButton::kColorChanged, kSwatchNotifyId, OnColorChanged)
END_MESSAGE_MAP()

class OwnerDrawButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = new CSwatchParent;
        ASSERT_TRUE(parent->CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                     nullptr));
    }
    void TearDown() override { parent->DestroyWindow(); }

    // Lets a button's DrawItem paint a state onto surface.
    static void DrawOn(Surface* surface, CButton& button, UINT state, UINT action = ODA_DRAWENTIRE)
    {
        CRect rc;
        button.GetClientRect(&rc);
        CDC dc(surface);
        dc.SelectObject(button.GetFont());
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.itemAction = action;
        dis.itemState = state;
        dis.hwndItem = button.m_hWnd;
        dis.hDC = dc.m_hDC;
        dis.rcItem = rc;
        button.DrawItem(&dis);
    }
    // What DrawItem paints for a state on a fresh surface.
    static std::unique_ptr<Surface> Draw(CButton& button, UINT state)
    {
        CRect rc;
        button.GetClientRect(&rc);
        auto surface = std::make_unique<Surface>(rc.Width(), rc.Height());
        surface->Fill(RGB(0, 128, 0));
        DrawOn(surface.get(), button, state);
        return surface;
    }
    static bool Same(const Surface& a, const Surface& b)
    {
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
        return true;
    }

    HeadlessUi ui;
    CSwatchParent* parent = nullptr;
};

} // namespace

TEST(SXButtonLayout, IconAndCaptionPlaces)
{
    CSXButton b;
    b.m_IconWidth = 16;
    b.m_IconHeight = 16;
    const CRect client(0, 0, 100, 24);
    struct Case {
        const char* name;
        bool hasText;
        bool hasImage;
        CSize caption;
        CPoint icon;
        CPoint text;
    };
    const Case cases[] = {
        // Room left after caption, gaps and icon is split evenly around the caption.
        {"icon and caption", true, true, {40, 12}, {4, 4}, {44, 5}},
        {"icon alone is centred", false, true, {0, 0}, {42, 4}, {0, 0}},
        {"caption alone is centred", true, false, {40, 12}, {0, 0}, {30, 5}},
        {"caption wider than the room", true, true, {90, 12}, {4, 4}, {28, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hasImage) EXPECT_EQ(b.AutoIconPos(client, c.hasText), c.icon);
        if (c.hasText) EXPECT_EQ(b.AutoCaptionPos(client, c.caption, c.hasImage), c.text);
    }
}

TEST_F(OwnerDrawButtonsTest, SXButtonPressedFocusedAndDisabled)
{
    CSXButton button;
    ASSERT_TRUE(button.Create("実行", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 110, 40), parent, 200));
    button.SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    ASSERT_TRUE(button.SetIcon(184, 16, 16));

    // Pressed: the same picture one pixel right and down inside the frame.
    auto up = Draw(button, 0);
    auto down = Draw(button, ODS_SELECTED);
    bool shifted = true;
    for (int y = 3; y < up->Height() - 4; ++y)
        for (int x = 3; x < up->Width() - 4; ++x) shifted &= down->Pixel(x + 1, y + 1) == up->Pixel(x, y);
    EXPECT_TRUE(shifted);
    EXPECT_FALSE(Same(*up, *down));

    // Focus draws a focus rectangle, but not on a disabled button, which is greyed.
    EXPECT_FALSE(Same(*Draw(button, ODS_FOCUS), *up));
    auto disabled = Draw(button, ODS_DISABLED);
    EXPECT_TRUE(Same(*Draw(button, ODS_DISABLED | ODS_FOCUS), *disabled));
    EXPECT_FALSE(Same(*disabled, *up));
    bool black = false;
    for (int y = 0; y < disabled->Height(); ++y)
        for (int x = 0; x < disabled->Width(); ++x) black |= disabled->Pixel(x, y) == 0;
    EXPECT_FALSE(black);

    // Losing the focus by a focus-only drawing takes the rectangle away again.
    auto focused = Draw(button, ODS_FOCUS);
    DrawOn(focused.get(), button, 0, ODA_FOCUS);
    EXPECT_TRUE(Same(*focused, *up));

    // A fixed layout from the text: a caption too wide for the room follows the icon.
    for (const char* text : {"OK", "とても長い見出しの付いたボタン"}) {
        SCOPED_TRACE(text);
        button.SetWindowText(text);
        ASSERT_TRUE(button.SetIconAndText(184, 16, 16));
        EXPECT_FALSE(button.m_AutoLayout);
        EXPECT_EQ(button.m_IconPos, CPoint(5, 7));
        HDC hdc = ::GetDC(button.m_hWnd);
        SelectObject(hdc, button.GetFont()->m_hObject);
        SIZE extent{};
        GetTextExtentPoint32(hdc, text, static_cast<int>(std::strlen(text)), &extent);
        ::ReleaseDC(button.m_hWnd, hdc);
        const int room = 100 - 16 - 10;
        EXPECT_EQ(button.m_CaptionPos.x, room < extent.cx ? 26 : 16 + (room - extent.cx) / 2 + 5);
        EXPECT_EQ(button.m_CaptionPos.y, (30 - extent.cy) / 2);
    }
}

TEST_F(OwnerDrawButtonsTest, ColorComboListsTheDxfColours)
{
    InitDisplayColors();
    CColorComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(0, 0, 120, 200), parent, 300));
    combo.FillColorsSelect(3);
    ASSERT_EQ(combo.GetCount(), 16);
    EXPECT_EQ(combo.GetCurSel(), 3);
    const stPaletteEntry& fourth = g_Palette[PAL_DXF + 3];
    EXPECT_EQ(static_cast<COLORREF>(combo.GetItemData(3)), RGB(fourth.red, fourth.green, fourth.blue));

    // The item shows its swatch and its number (plus the offset).
    for (int offset : {0, 10}) {
        SCOPED_TRACE(offset);
        combo.m_NumberOffset = offset;
        Surface item(120, 16), expected(120, 16);
        item.Fill(RGB(255, 255, 255));
        expected.Fill(RGB(255, 255, 255));
        CDC dc(&item), ref(&expected);
        DRAWITEMSTRUCT dis{};
        dis.itemID = 3;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hDC = dc.m_hDC;
        dis.rcItem = CRect(0, 0, 120, 16);
        combo.DrawItem(&dis);
        EXPECT_EQ(item.Pixel(30, 8), (static_cast<uint32_t>(fourth.red) << 16) | (fourth.green << 8) | fourth.blue);
        ref.TextOut(62 + 3, 1, offset ? "13" : "3");
        bool same = true;
        for (int y = 0; y < 16; ++y)
            for (int x = 63; x < 120; ++x) same &= item.Pixel(x, y) == expected.Pixel(x, y);
        EXPECT_TRUE(same);
    }
}

TEST_F(OwnerDrawButtonsTest, SwatchAsksForAColourAndTellsItsParent)
{
    CColorBrowseButton swatch;
    ASSERT_TRUE(swatch.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 40, 20), parent, kSwatchNotifyId));
    struct Case {
        const char* name;
        int notifyId;
        bool choose;
        COLORREF face;
        int notified;
    };
    const Case cases[] = {
        {"chosen, with a notify id", kSwatchNotifyId, true, RGB(1, 2, 3), 1},
        {"chosen, without one", 0, true, RGB(4, 5, 6), 0},
        {"cancelled", kSwatchNotifyId, false, RGB(4, 5, 6), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent->notified = 0;
        swatch.m_NotifyId = c.notifyId;
        if (c.choose) ui.NextColor(c.face);
        else ui.NextColorCancel();
        UserInputClick(swatch.m_hWnd);
        ui.Pump();
        EXPECT_EQ(swatch.m_FaceColor, c.face);
        EXPECT_EQ(parent->notified, c.notified);
    }
}

TEST_F(OwnerDrawButtonsTest, ClipboardTextAndAFailedBlock)
{
    EXPECT_TRUE(CopyTextToClipboard("面積\t12.5\n"));
    EXPECT_EQ(ui.ClipboardText(), "面積\t12.5\n");
    // Without memory the copy fails, and the clipboard is free for the next one.
    FailNextGlobalAllocations(1);
    EXPECT_FALSE(CopyTextToClipboard("lost"));
    FailNextGlobalAllocations(0);
    EXPECT_TRUE(CopyTextToClipboard("next"));
    EXPECT_EQ(ui.ClipboardText(), "next");
}
