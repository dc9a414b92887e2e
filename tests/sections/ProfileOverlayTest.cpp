// The live profile of a dragged line drawn: nothing for a line under three
// samples, nothing in 3D, and the curve above the line in the plan view.

#include "sections/ProfileOverlay.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "platform/gdi/Gdi.h"
#include "tests/sections/SectionTestTin.h"
#include "ui/DisplayPreferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

double Plane(double x, double y) { return 100.0 + 0.05 * x - 0.02 * y; }

class OverlayDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTestTin(JitteredGrid(10, 10, 10.0, 0.0, 1, Plane));
        g_View3D = 0;
        g_ViewScale = 2.0;
        g_ViewWidth = g_ViewHeight = 300;
        g_ViewCenterX = g_ViewCenterY = 50.0;
        g_SamplingPoint = 1;
        g_SectionLineWidth = 1;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 300, 300);
        old = SelectObject(dc, bitmap);
        const RECT r{0, 0, 300, 300};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    void TearDown() override
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ResetDocumentArrays(0, 0);
    }
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> p;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) p.push_back(GetPixel(dc, x, y));
        return p;
    }
    void Clear()
    {
        const RECT r{0, 0, 300, 300};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    int LitPixels()
    {
        int lit = 0;
        for (int y = 0; y < 300; y += 1)
            for (int x = 0; x < 300; x += 1) lit += (GetPixel(dc, x, y) & 0xFFFFFF) != 0;
        return lit;
    }
    void Request(POINT a, POINT b)
    {
        g_ProfileOverlay = {1, a, b, RGB(255, 255, 255), RGB(245, 245, 220), PROFILE_NO_LABELS, 0.0};
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(OverlayDrawTest, ShortLinesAnd3DDrawNothingAndTheRequestIsUsedOnce)
{
    Request(POINT{100, 100}, POINT{101, 100});   // n = 2
    DrawSectionProfileOverlay(dc);
    EXPECT_EQ(g_ProfileOverlay.pending, 0);
    EXPECT_EQ(LitPixels(), 0);
    g_View3D = 1;
    Request(POINT{50, 200}, POINT{250, 200});
    DrawSectionProfileOverlay(dc);
    EXPECT_EQ(g_ProfileOverlay.pending, 0);
    EXPECT_EQ(LitPixels(), 0);
}

TEST_F(OverlayDrawTest, CurveStandsAboveAHorizontalLine)
{
    Request(POINT{60, 200}, POINT{240, 200});
    DrawSectionProfileOverlay(dc);
    const int lit = LitPixels();
    EXPECT_GT(lit, 180);
    int above = 0, below = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 62; x < 238; ++x)
            if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0) {
                above += y < 198;
                below += y > 202;
            }
    EXPECT_GT(above, 100);
    EXPECT_EQ(below, 0);
    DrawSectionProfileOverlay(dc);   // no new request: nothing more
    EXPECT_EQ(LitPixels(), lit);
}

TEST_F(OverlayDrawTest, ADragDrawsWhatSingleOverlaysDrawEvenWhenTheTinChanges)
{
    const POINT a{40, 220}, b{260, 90};
    const auto single = [&] {
        Clear();
        Request(a, b);
        DrawSectionProfileOverlay(dc);
        return Pixels();
    };
    const std::vector<COLORREF> before = single();
    BeginProfileOverlaySeries();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(single(), before);
    // Another TIN loaded during the series: the overlay follows it.
    LoadTestTin(JitteredGrid(14, 9, 7.0, 1.5, 4, [](double x, double y) { return 60.0 - 0.2 * x + 0.1 * y; }));
    const std::vector<COLORREF> inDrag = single();
    EndProfileOverlaySeries();
    EXPECT_NE(inDrag, before);
    EXPECT_EQ(single(), inDrag);
}

} // namespace
