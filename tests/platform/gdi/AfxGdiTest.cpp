// The framework classes over the GDI subset: handle ownership and the
// wrappers SelectObject hands back, CDC's helpers (FillSolidRect,
// Draw3dRect), fonts by point size, and a CDC over a window's surface.

#include "GdiTestKit.h"

#include "platform/gdi/AfxGdi.h"
#include "platform/gdi/TextLog.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

TEST(CGdiObject, WrapperOwnsItsHandleUntilDetached)
{
    HGDIOBJ kept;
    HGDIOBJ deleted;
    {
        CPen a(PS_SOLID, 1, kBlack);
        CBrush b(RGB(1, 2, 3));
        // Only the handle value is copied here and the pen still owns it, whereas Detach on the
        // next line takes the brush's handle away from its wrapper.
        deleted = a.m_hObject;
        kept = b.Detach();
        EXPECT_EQ(GetObjectType(deleted), OBJ_PEN);
    }
    EXPECT_EQ(GetObjectType(deleted), 0u);
    EXPECT_EQ(GetObjectType(kept), OBJ_BRUSH);
    // After Detach no wrapper deletes the brush, so the test has to.
    DeleteObject(kept);
}

TEST(CDC, SelectObjectHandsBackTheDisplacedObject)
{
    DibCanvas canvas(4, 4);
    CDC dc;
    dc.Attach(canvas.dc);
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.GetCurrentPen(), &pen);   // the permanent wrapper, not a copy
    // Putting the old pen back also takes the local pen out of the context before its destructor
    // deletes it.
    EXPECT_EQ(dc.SelectObject(old), &pen);
    CGdiObject* stock = dc.SelectStockObject(NULL_BRUSH);
    EXPECT_EQ(stock->m_hObject, GetStockObject(WHITE_BRUSH));
    dc.SelectObject(stock);
    // Attach made dc the owner of the canvas's context. Without Detach its destructor would delete
    // that context, and the canvas would then delete it again.
    dc.Detach();
    // The wrappers behind old and stock are temporary ones, so they may be released only after
    // their last use above.
    AfxDeleteTempGdiObjects();
}

TEST(CDC, FillSolidRectLeavesTheBackgroundColourSet)
{
    DibCanvas canvas(4, 3);
    CDC* dc = CDC::FromHandle(canvas.dc);
    dc->FillSolidRect(1, 1, 2, 1, RGB(9, 8, 7));
    EXPECT_EQ(dc->GetBkColor(), RGB(9, 8, 7));
    EXPECT_EQ(PictureText(canvas.Picture()), PictureText({"....", ".##.", "...."}));
    AfxDeleteTempGdiObjects();
    EXPECT_EQ(GetObjectType(canvas.dc), OBJ_MEMDC);   // the temporary wrapper did not delete it
}

TEST(CDC, Draw3dRectGivesTheFarCornersToTheSecondColour)
{
    DibCanvas canvas(5, 4);
    CDC dc;
    dc.Attach(canvas.dc);
    const COLORREF light = RGB(255, 0, 0), dark = RGB(0, 0, 255);
    // Light covers the top and left edges, dark the right and bottom ones. The corners (4, 0) and
    // (0, 3), where the two meet, go to dark, which leaves 4 light pixels in the top row of 5.
    dc.Draw3dRect(0, 0, 5, 4, light, dark);
    std::string rows;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const COLORREF p = canvas.Pixel(x, y);
            rows += p == light ? 'L' : p == dark ? 'D' : '.';
        }
        rows += '/';
    }
    EXPECT_EQ(rows, "LLLLD/L...D/L...D/DDDDD/");
    dc.Detach();
}

TEST(CFont, PointSizeAtNinetySixPixelsPerInch)
{
    struct Case {
        int tenths;
        int height;
    };
    // The height is tenths * 96 / 720, rounded and negated: 90 gives 12, 120 gives 16, and 100
    // gives 13.33 and so 13. A negative lfHeight asks for a character height instead of a cell
    // height.
    for (const Case& c : {Case{90, -12}, Case{120, -16}, Case{100, -13}}) {
        SCOPED_TRACE(c.tenths);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.tenths, "ＭＳ Ｐゴシック"));
        LOGFONT lf{};
        font.GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, c.height);
    }
}

TEST(CDC, TextExtentAndDrawTextTakeCString)
{
    DibCanvas canvas(100, 30);
    CDC dc;
    dc.Attach(canvas.dc);
    CFont font;
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
    CFont* old = dc.SelectObject(&font);
    const CString text("縦倍率");
    const CSize size = dc.GetTextExtent(text);
    // The length counts bytes, and one such character takes two. The font has a fixed pitch, so
    // three characters are exactly three times as wide as one.
    EXPECT_EQ(size.cx, dc.GetTextExtent("縦", 2).cx * 3);
    ScopedTextLog log;
    CRect r(0, 0, 100, 30);
    dc.DrawText(text, r, DT_SINGLELINE);
    EXPECT_EQ(TextLogEntries().at(0).text, "縦倍率");
    // The font is declared after dc and destroyed before it, so it has to leave the context here.
    dc.SelectObject(old);
    dc.Detach();
}

TEST(CDC, SurfaceContextDrawsIntoTheSurface)
{
    Surface surface(8, 4);
    surface.Fill(kWhite);
    {
        CDC dc(&surface);
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 8);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
        dc.FillSolidRect(2, 1, 3, 2, RGB(0x12, 0x34, 0x56));
        // A context over a surface has no bitmap to hand back, so selecting a null one gives null.
        EXPECT_EQ(dc.SelectObject(static_cast<CBitmap*>(nullptr)), nullptr);
    }
    // Surface pixels keep red in the high byte, the reverse of COLORREF, where the same colour
    // reads 0x00563412.
    EXPECT_EQ(surface.Pixel(2, 1), 0x00123456u);   // 0x00RRGGBB
    EXPECT_EQ(surface.Bits()[(1 * 8 + 2) * 4], 0x56);   // blue first in memory
    // The filled columns are 2 to 4, so column 5 is the first one past the rectangle.
    EXPECT_EQ(surface.Pixel(5, 1), 0x00FFFFFFu);
}

TEST(Surface, ContextsFollowResizeAndOutliveTheSurface)
{
    auto surface = std::make_unique<Surface>(4, 4);
    surface->Fill(kBlack);
    HDC dc = CreateSurfaceDC(surface.get());
    surface->Resize(6, 5);
    EXPECT_EQ(surface->Pixel(3, 3), 0u);   // kept
    // Reaches beyond the 4 x 4 area the surface had when the context was created, so the context
    // must use the new size and the new bits.
    PatBlt(dc, 0, 0, 6, 5, WHITENESS);
    EXPECT_EQ(surface->Pixel(5, 4), 0x00FFFFFFu);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 5);
    surface.reset();
    EXPECT_TRUE(PatBlt(dc, 0, 0, 6, 5, BLACKNESS));   // draws nothing, harms nothing
    // The context forgets a destroyed surface but stays a valid handle, which the caller still has
    // to delete.
    EXPECT_EQ(GetDCSurface(dc), nullptr);
    DeleteDC(dc);
}

TEST(Surface, SystemClipLimitsDrawing)
{
    Surface surface(4, 1);
    surface.Fill(kWhite);
    HDC dc = CreateSurfaceDC(&surface);
    // The right edge is exclusive: the region holds columns 1 and 2, so 0 and 3 must stay white.
    HRGN update = CreateRectRgn(1, 0, 3, 1);
    SetDCSystemClip(dc, update);
    // Selecting a null region drops just the clip set through SelectClipRgn. The system clip is
    // kept apart from it and still applies.
    SelectClipRgn(dc, nullptr);   // cannot widen it
    PatBlt(dc, 0, 0, 4, 1, BLACKNESS);
    EXPECT_EQ(surface.Pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(surface.Pixel(1, 0), 0u);
    EXPECT_EQ(surface.Pixel(3, 0), 0x00FFFFFFu);
    DeleteObject(update);
    DeleteDC(dc);
}

}  // namespace
