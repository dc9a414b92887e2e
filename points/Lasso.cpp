/*
 * Turns a free-hand loop drawn over the main view into a selection of points and hands it to the
 * batch edit. Mouse events drive a small state machine: a press empties the vertex list, moves
 * draw segments and record vertices, and a long enough release projects the points and tests them
 * against a bit mask of the filled loop. The selection travels in the state bits of g_RndPoints,
 * which are cleared once the dialog has closed. Gesture variables and vertex list live on between
 * events, so a release counts only after its press.
 */
#include "points/Lasso.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/PickLists.h"
#include "app/PointHeight.h"
#include "platform/afx/Afx.h"
#include "points/RandomBox.h"
#include "points/VisiblePoints.h"
#include "render/ProjectionInline.h"
#include "ui/AlphaMessage.h"

#include <cstdlib>
#include <cstring>

POINT g_LassoPoints[LASSO_MAX_POINTS];
int32_t g_LassoPointCount = 0;
int32_t g_RegionLassoMode = 0;
int32_t g_BatchEditPointCount = 0;

namespace {

constexpr int MASK_ALIGN = 32;                  // mask rows are whole 32-bit words
constexpr uint8_t LASSO_SKIPPED = RND_STATE_OUTLINE | RND_STATE_NO_TIN;
constexpr uint8_t LASSO_HIT = RND_STATE_MARKED;
constexpr uint8_t LASSO_MARKS = RND_STATE_PICK1 | RND_STATE_MARKED;
constexpr int32_t MIN_PATH = 10;                // pixels of path a loop needs beyond this
constexpr COLORREF LASSO_COLOR = RGB(0xFF, 0x82, 0x47);
constexpr int32_t PARALLEL_FROM = 65536;        // fewer points are marked on one thread

// The batch-edit gesture.
constexpr int32_t GESTURE_IDLE = 0, GESTURE_PRESSED = 1, GESTURE_DRAWN = 2;
int32_t g_GestureState = GESTURE_IDLE;
int32_t g_GesturePath = 0;
POINT g_GestureLast{0, 0};

// Upper index for marking and editing: with 2000 points, a visible count of 500 gives 500, while 0
// or anything from 2000 up gives 2000.
int32_t MarkLimit()
{
    return (g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount) ? g_VisiblePointCount : g_RndCount;
}

void ResetGesture()
{
    g_LassoPointCount = 0;
    g_GesturePath = 0;
    g_GestureState = GESTURE_IDLE;
}

void DrawLassoSegment(POINT from, POINT to) { DrawViewSegment(from, to, LASSO_COLOR); }

// The marked points edited after the loop: the batch dialog, then the marks go.
void EditMarkedPoints(int32_t marked)
{
    if (g_MainView) RedrawViewFull(g_MainView);
    CRandom_Box dialog(AfxGetMainWnd());
    const INT_PTR result = dialog.DoModal();
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    g_BatchEditPointCount = marked;
    if (result == IDOK) ApplyBatchEdit(MarkLimit());
    // Runs after Cancel as well as OK, and over g_RndCount rather than MarkLimit(), so marks on
    // points beyond the visible limit go too.
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount; ++i) g_RndPoints[i].state &= static_cast<uint8_t>(~LASSO_MARKS);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ClearPickedPolyline();
    g_PickPointA = 0;
    g_RedrawFlags = -1;
}

} // namespace

void DrawViewSegment(POINT from, POINT to, COLORREF colour)
{
    if (!g_MainViewHwnd || !::IsWindow(g_MainViewHwnd)) return;
    HDC dc = ::GetDC(g_MainViewHwnd);
    if (!dc) return;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, old);
    DeleteObject(pen);
    ::ReleaseDC(g_MainViewHwnd, dc);
}

void DrawViewNotRect(POINT a, POINT b)
{
    if (!g_MainViewHwnd || !::IsWindow(g_MainViewHwnd)) return;
    HDC dc = ::GetDC(g_MainViewHwnd);
    if (!dc) return;
    const int oldRop = SetROP2(dc, R2_NOT);
    // LineTo leaves out its end pixel, so each corner is inverted once, by the segment that starts
    // there; inverting it twice would leave a gap.
    const POINT ring[5] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
    MoveToEx(dc, ring[0].x, ring[0].y, nullptr);
    for (int k = 1; k < 5; ++k) LineTo(dc, ring[k].x, ring[k].y);
    SetROP2(dc, oldRop);
    ::ReleaseDC(g_MainViewHwnd, dc);
}

void DrawHandleBox(HDC dc, POINT at)
{
    constexpr int HALF = 5, CORNER = 5;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 192, 64));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    RoundRect(dc, at.x - HALF, at.y - HALF, at.x + HALF, at.y + HALF, CORNER, CORNER);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void DrawViewHandleBox(POINT at)
{
    if (!g_MainViewHwnd || !::IsWindow(g_MainViewHwnd)) return;
    HDC dc = ::GetDC(g_MainViewHwnd);
    if (!dc) return;
    DrawHandleBox(dc, at);
    ::ReleaseDC(g_MainViewHwnd, dc);
}

void AppendLassoPoint(int x, int y)
{
    const int32_t at = std::min(g_LassoPointCount, LASSO_MAX_POINTS - 1);
    g_LassoPoints[at] = {x, y};
    g_LassoPointCount = at + 1;
}

bool MakeLassoMask(const POINT* loop, int32_t count, int width, int height, std::vector<uint8_t>* mask, int* stride)
{
    if (width < 0 || height < 0 || count < 3) return false;
    // The result is always wider than the view, so the pixel at x == width has a bit too: 1000
    // gives 1024, and 1024 gives 1056. Whole 32-bit words also match the row alignment of a DIB,
    // which makes w / 8 the true row length.
    const int w = (width + MASK_ALIGN) / MASK_ALIGN * MASK_ALIGN, h = height + 1;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    info.header.biHeight = -h;                  // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = static_cast<DWORD>(w / 8 * h);
    info.colors[1] = {0xFF, 0x00, 0xFF, 0x00};  // not black: the inside

    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = dc ? CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0)
                        : nullptr;
    if (!dc || !bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        return false;
    }
    // Black everywhere, then the loop by the non-zero rule: the default white
    // brush fills the inside, the default black pen keeps the outline outside.
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetPolyFillMode(dc, WINDING);
    PatBlt(dc, 0, 0, w, h, BLACKNESS);
    Polygon(dc, loop, count);
    *stride = w / 8;
    const auto* rows = static_cast<const uint8_t*>(bits);
    // The pixel memory belongs to the bitmap, so it is copied out before DeleteObject.
    mask->assign(rows, rows + static_cast<size_t>(*stride) * static_cast<size_t>(h));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return true;
}

int32_t MarkPointsInLasso(bool includeAll)
{
    if (g_LassoPointCount < 3 || !g_RndPoints) return 0;
    std::vector<uint8_t> mask;
    int stride = 0;
    if (!MakeLassoMask(g_LassoPoints, std::min(g_LassoPointCount, LASSO_MAX_POINTS), g_ViewWidth, g_ViewHeight, &mask,
                       &stride))
        return 0;
    const int32_t w = stride * 8, h = g_ViewHeight + 1;
    const int32_t n = MarkLimit();
    // The projection is set up for the current view and then copied, so the threads of the loop
    // all read one fixed set of values.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, nullptr);
    const stViewProj proj = g_ViewProj;
    stRndPoint* pts = g_RndPoints;
    const uint8_t* bits = mask.data();
    const uint8_t skipped = includeAll ? 0 : LASSO_SKIPPED;
    // Each pass of the loop writes only its own point, and the reduction adds up the threads'
    // counts, so no lock is needed.
    int32_t marked = 0;
#pragma omp parallel for schedule(static) reduction(+ : marked) if (n >= PARALLEL_FROM)
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = pts[i];
        // Cleared before the skip tests, so a point that is left out also loses the mark of an
        // earlier loop.
        p.state &= static_cast<uint8_t>(~LASSO_HIT);
        if (p.state & skipped) continue;
        // The 3D view draws no point without a height: its placeholder 0 places it nowhere there.
        if (proj.is3D && RndPointWithoutHeight(p)) continue;
        int32_t x = 0, y = 0;
        const int code = proj.is3D ? projection_detail::Project3D(&proj, p.X, p.Y, p.Z, &x, &y, nullptr)
                                   : projection_detail::ProjectPlan(&proj, p.X, p.Y, &x, &y);
        if (code & OUT_DEPTH) continue;
        // Must come before the lookup: a pixel outside the mask would index past its rows.
        if (x < 0 || x >= w || y < 0 || y >= h) continue;
        // The most significant bit is the leftmost pixel: x = 13 reads byte 1 of the row with the
        // mask 0x80 >> 5 = 0x04.
        if (bits[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x >> 3)] & (0x80u >> (x & 7))) {
            p.state |= LASSO_MARKS;
            ++marked;
        }
    }
    return marked;
}

int32_t OnRndMassChangeMouse(int32_t message, uint32_t keyFlags, int64_t point)
{
    // Each half passes through 32 unsigned bits and back, so a negative coordinate survives:
    // 0xFFFFFFFB becomes -5.
    const POINT at{static_cast<int32_t>(static_cast<uint64_t>(point) & 0xFFFFFFFFu),
                   static_cast<int32_t>(static_cast<uint64_t>(point) >> 32)};
    // Alt has no MK_ flag, hence GetKeyState. Going idle abandons a loop in progress: later moves
    // draw nothing and the release is refused until a new press.
    if ((keyFlags & MK_CONTROL) || GetKeyState(VK_MENU) < 0) {
        g_GestureState = GESTURE_IDLE;
        return 0;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
        g_GestureState = GESTURE_PRESSED;
        g_GestureLast = at;
        g_LassoPointCount = 0;
        g_GesturePath = 0;
        g_RegionLassoMode = 1;
        return 1;
    case WM_MOUSEMOVE:
        // A move without the button, be it plain hovering or after a release that went elsewhere,
        // ends any loop in progress.
        if (!(keyFlags & MK_LBUTTON)) {
            g_RegionLassoMode = 0;
            g_GestureState = GESTURE_IDLE;
            return 0;
        }
        if (g_GestureState != GESTURE_IDLE && g_RegionLassoMode == 1) {
            // Path length is the sum of horizontal and vertical steps: from (10,10) to (14,7) adds
            // 7.
            g_GesturePath += std::abs(at.x - g_GestureLast.x) + std::abs(at.y - g_GestureLast.y);
            DrawLassoSegment(g_GestureLast, at);
            // The start of the segment is recorded, which makes the pressed position the first
            // vertex.
            AppendLassoPoint(g_GestureLast.x, g_GestureLast.y);
            g_GestureLast = at;
            g_GestureState |= GESTURE_DRAWN;
        }
        return 0;
    case WM_LBUTTONUP: {
        g_GestureLast = at;
        // A short path is taken as a click and left to the view; exactly 10 pixels still counts as
        // one.
        if (g_GestureState == GESTURE_IDLE || g_GesturePath <= MIN_PATH) {
            ResetGesture();
            return 0;
        }
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        const int32_t marked = g_RegionLassoMode == 1 ? MarkPointsInLasso(true) : 0;
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        if (marked > 0) EditMarkedPoints(marked);
        ResetGesture();
        return 1;
    }
    default: return 0;
    }
}
