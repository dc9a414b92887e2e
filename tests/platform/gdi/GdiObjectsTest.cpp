// Object lifetime in contexts: a bitmap lives in one memory context at a
// time and cannot be deleted while selected, a deleted pen keeps drawing until
// replaced, saved states bring their objects back, and a memory context
// starts with its 1 x 1 monochrome bitmap, black pen, white brush and the
// system font.

#include "GdiTestKit.h"

#include "platform/gdi/TextLog.h"

#include <gtest/gtest.h>

namespace {

TEST(GdiObjects, BitmapSelectedInOneMemoryContextAtATime)
{
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(nullptr, 4, 4);
    HGDIOBJ first = SelectObject(a, bm);
    BITMAP info{};
    GetObject(first, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 1);   // the starting 1 x 1 monochrome bitmap
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(SelectObject(b, bm), nullptr);
    EXPECT_FALSE(DeleteObject(bm));
    SelectObject(a, first);
    EXPECT_NE(SelectObject(b, bm), nullptr);
    SelectObject(b, first);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(GetObjectType(bm), 0u);
    DeleteDC(a);
    DeleteDC(b);
}

TEST(GdiObjects, DeletedPenDrawsUntilReplaced)
{
    DibCanvas canvas(4, 1);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(canvas.dc, red);
    EXPECT_TRUE(DeleteObject(red));
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 2, 0);
    EXPECT_EQ(canvas.Pixel(1, 0), RGB(255, 0, 0));
    SelectObject(canvas.dc, old);
    EXPECT_EQ(GetObjectType(red), 0u);
}

TEST(GdiObjects, SaveAndRestoreBringBackObjectsAndModes)
{
    DibCanvas canvas(4, 4);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
    const int saved = SaveDC(canvas.dc);
    SelectObject(canvas.dc, pen);
    SetROP2(canvas.dc, R2_XORPEN);
    SetViewportOrgEx(canvas.dc, 5, 5, nullptr);
    SaveDC(canvas.dc);
    SetROP2(canvas.dc, R2_NOT);
    EXPECT_TRUE(RestoreDC(canvas.dc, -1));
    EXPECT_EQ(GetROP2(canvas.dc), R2_XORPEN);
    EXPECT_TRUE(RestoreDC(canvas.dc, saved));
    EXPECT_EQ(GetROP2(canvas.dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    POINT org{};
    GetViewportOrgEx(canvas.dc, &org);
    EXPECT_EQ(org.x, 0);
    EXPECT_FALSE(RestoreDC(canvas.dc, saved));   // gone with the restore
    DeleteObject(pen);
}

TEST(GdiObjects, StockFontsMeasureWithTheIpaFonts)
{
    ScopedTextLog log;
    DibCanvas canvas(40, 20);
    for (int stock : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        SCOPED_TRACE(stock);
        SelectObject(canvas.dc, GetStockObject(stock));
        SIZE size{};
        GetTextExtentPoint32(canvas.dc, "Ab", 2, &size);
        EXPECT_GT(size.cx, 0);
        TextOut(canvas.dc, 0, 0, "Ab", 2);
    }
    const auto entries = TextLogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].family, "IPAPGothic");
    EXPECT_EQ(entries[1].height, -12);
}

}  // namespace
