// The section grid drawn into a memory picture: lines less than a pixel apart are
// laid as one fill (or, with another mix, pixel by pixel); the picture must equal
// a line at every multiple of the interval, drawn one by one.

#include "sections/SectionCanvas.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int W = 240, H = 160;
constexpr COLORREF GRID = RGB(0, 160, 255);

// The picture of draw(dc) on a black ground of W x H.
template <typename Draw>
std::vector<COLORREF> Picture(Draw draw)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, W, H);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, W, H};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    draw(dc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// Every multiple of the interval from the top-left corner on as its own line.
void LinesOneByOne(HDC dc, const stSectionView& view, double interval)
{
    HPEN pen = CreatePen(PS_SOLID, 1, GRID);
    HGDIOBJ old = SelectObject(dc, pen);
    const RECT& r = view.rect;
    double left, top;
    view.ToWorld(r.left, r.top, &left, &top);
    for (double h = std::floor(top / interval) * interval;; h -= interval) {
        const int y = view.ToScreen(0.0, h).y;
        if (y > r.bottom) break;
        if (y < r.top) continue;
        MoveToEx(dc, r.left, y, nullptr);
        LineTo(dc, r.right, y);
    }
    for (double d = std::floor(left / interval) * interval;; d += interval) {
        const int x = view.ToScreen(d, 0.0).x;
        if (x > r.right) break;
        if (x < r.left) continue;
        MoveToEx(dc, x, r.top, nullptr);
        LineTo(dc, x, r.bottom);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

TEST(SectionGrid, DenseLinesAsOneFillEqualTheLinesOneByOne)
{
    struct Case {
        const char* name;
        double pixelsPerMetre, exaggeration, originX, originY, interval;
    };
    const Case cases[] = {
        {"both axes dense", 0.05, 1.0, 3.3, 7.7, 10.0},
        {"dense, the first row one pixel under the top", 0.08, 1.0, -12.0, 5.0, 10.0},
        {"columns dense only", 0.04, 30.0, 1000.25, 0.0, 20.0},
        {"rows dense only", 2.0, 0.2, 0.0, -55.5, 2.0},
        {"neither dense", 3.0, 1.0, 0.4, 0.6, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stSectionView view;
        view.rect = {20, 10, 220, 130};
        view.pixelsPerMetre = c.pixelsPerMetre;
        view.exaggeration = c.exaggeration;
        view.originX = c.originX;
        view.originY = c.originY;
        const std::vector<COLORREF> expected = Picture([&](HDC dc) { LinesOneByOne(dc, view, c.interval); });
        const std::vector<COLORREF> filled = Picture([&](HDC dc) { DrawSectionGrid(dc, view, c.interval, GRID); });
        EXPECT_EQ(filled, expected);
        // The OR mix on black draws as copying does, line by line.
        EXPECT_EQ(Picture([&](HDC dc) {
                      SetROP2(dc, R2_MERGEPEN);
                      DrawSectionGrid(dc, view, c.interval, GRID);
                  }),
                  expected);
        int lit = 0;
        for (COLORREF p : filled) lit += p != RGB(0, 0, 0);
        EXPECT_GT(lit, 0);
    }
}

// A point is drawn on the pixel nearest to it, so that the readout over the drawn
// point is within half a pixel of its distance and height, on either side of
// the centre, and each pixel (the centre's too) covers one pixel of ground.
TEST(SectionReadout, ADrawnPointReadsBackWithinHalfAPixel)
{
    stSectionView view;
    view.rect = {0, 0, 200, 160};
    view.pixelsPerMetre = 50.0;
    view.exaggeration = 4.0;
    view.originX = 12.34;
    view.originY = 101.7;
    const double across = 1.0 / view.pixelsPerMetre, up = across / view.exaggeration;
    for (double px : {-2.6, -1.5, -0.9, -0.4, 0.0, 0.4, 0.9, 1.5, 2.6, 37.7}) {
        SCOPED_TRACE(px);
        const double d = view.originX + px * across, h = view.originY - px * up;
        const POINT p = view.ToScreen(d, h);
        double readD, readH;
        view.ToWorld(p.x, p.y, &readD, &readH);
        EXPECT_LE(std::fabs(readD - d), across / 2 + 1e-9);
        EXPECT_LE(std::fabs(readH - h), up / 2 + 1e-9);
    }
}

TEST(SectionReadout, AValueAHairBelowZeroReadsAsZero)
{
    stSectionView view;
    view.rect = {0, 0, 200, 200};
    view.pixelsPerMetre = 10000.0;   // 0.1 mm a pixel
    struct Case {
        const char* name;
        POINT p;
        const char* text;
    } const cases[] = {
        {"three pixels left of and under the centre", {97, 103}, "D: +0.000 H:  0.000  "},
        {"on the centre", {100, 100}, "D: +0.000 H:  0.000  "},
        {"ten pixels left and under", {90, 110}, "D: -0.001 H: -0.001  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(SectionReadoutText(view, c.p).GetString(), c.text);
    }
}

// The rubber line's readout: R the slope length, V the rise, P the gradient in
// per cent, rise over the horizontal run (a 45 degree line is 100 %), with its
// mark instead of a number when the line has (almost) no run.
TEST(SectionReadout, RubberLineGradientIsRiseOverRun)
{
    stSectionView view;
    view.rect = {0, 0, 200, 200};
    view.pixelsPerMetre = 10.0;   // 0.1 m a pixel
    struct Case {
        const char* name;
        POINT down, p;
        const char* text;
    } const cases[] = {
        {"45 degrees up to the right", {100, 100}, {120, 80}, "D: +2.000 H:  2.000 R:2.828m P:100.000% V:2.000m"},
        {"down to the left, 1 in 4", {100, 100}, {60, 110}, "D: -4.000 H: -1.000 R:4.123m P:-25.000% V:-1.000m"},
        {"level", {100, 100}, {150, 100}, "D: +5.000 H:  0.000 R:5.000m P:0.000% V:0.000m"},
        {"straight up: no gradient", {100, 100}, {100, 70}, "D: +0.000 H:  3.000 R:3.000m P:---% V:3.000m"},
        {"one point", {100, 100}, {100, 100}, "D: +0.000 H:  0.000 R:0.000m P:---% V:0.000m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(SectionRubberReadoutText(view, c.down, c.p).GetString(), c.text);
    }
}

} // namespace
