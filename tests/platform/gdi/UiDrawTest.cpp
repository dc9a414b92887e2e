// The window system's drawing helpers: 3-D edges in the classic colours, the
// focus rectangle that a second call removes, and DrawState's disabled look.

#include "GdiTestKit.h"

#include <gtest/gtest.h>

namespace {

// Draws into small in-memory canvases and compares exact pixels with the current system colours or
// with a saved copy of the bytes. Each test owns its canvas, but the system colour table is
// shared, so the test that changes it has to put the old value back before it ends.
TEST(DrawEdge, RaisedEdgeLightAboveDarkBelowAndAdjusts)
{
    DibCanvas canvas(6, 5, 32, true, RGB(1, 1, 1));
    RECT r = {0, 0, 6, 5};
    // EDGE_RAISED draws two one-pixel rings, and BF_ADJUST then shrinks r by both: left goes from
    // 0 to 2, bottom from 5 to 3.
    DrawEdge(canvas.dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
    EXPECT_EQ(canvas.Pixel(0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(canvas.Pixel(1, 1), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(canvas.Pixel(5, 0), GetSysColor(COLOR_3DDKSHADOW));   // far corners go to the dark side
    EXPECT_EQ(canvas.Pixel(0, 4), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.Pixel(4, 3), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(canvas.Pixel(2, 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 3);
}

TEST(DrawFocusRect, DottedAndRemovedByTheSecondCall)
{
    DibCanvas canvas(6, 4, 24, false, RGB(10, 200, 30));
    const std::vector<uint8_t> before = canvas.Bytes();
    const RECT r = {0, 0, 6, 4};
    DrawFocusRect(canvas.dc, &r);
    // The dots fall on border pixels where x + y is even, so the pattern runs on round the
    // corners: (5, 1) is set, (0, 1) is not.
    EXPECT_EQ(PictureText(canvas.Picture(RGB(10, 200, 30))), PictureText({"#.#.#.", ".....#", "#.....", ".#.#.#"}));
    DrawFocusRect(canvas.dc, &r);
    EXPECT_EQ(canvas.Bytes(), before);
}

TEST(DrawState, DisabledTextIsEmbossed)
{
    DibCanvas canvas(60, 24, 32, true, GetSysColor(COLOR_BTNFACE));
    HFONT font = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "MS UI Gothic");
    HGDIOBJ old = SelectObject(canvas.dc, font);
    const char text[] = "&Ok";
    // Width and height 0 let DrawState measure the text itself; the ampersand is a prefix mark,
    // not a drawn character.
    DrawState(canvas.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 2, 2, 0, 0, DST_PREFIXTEXT | DSS_DISABLED);
    int light = 0, shadow = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 60; ++x) {
            light += canvas.Pixel(x, y) == GetSysColor(COLOR_3DHILIGHT);
            shadow += canvas.Pixel(x, y) == GetSysColor(COLOR_3DSHADOW);
        }
    }
    EXPECT_GT(light, 0);
    EXPECT_GT(shadow, 0);
    // A font must not be deleted while it is selected into a device context.
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

TEST(SysColor, BrushesFollowTheColourTable)
{
    const INT index = COLOR_BTNFACE;
    const COLORREF was = GetSysColor(index), now = RGB(1, 2, 3);
    SetSysColors(1, &index, &now);
    DibCanvas canvas(2, 1);
    RECT r = {0, 0, 1, 1};
    FillRect(canvas.dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT r2 = {1, 0, 2, 1};
    // FillRect also takes a colour index plus one in place of a brush handle.
    FillRect(canvas.dc, &r2, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(canvas.Pixel(0, 0), now);
    EXPECT_EQ(canvas.Pixel(1, 0), now);
    SetSysColors(1, &index, &was);
}

}  // namespace
