// The four mouse trackers: rubber line, rectangle, square on the dragged side
// and free-hand stroke, drawn on the main view's window DC.

#include "modes/Trackers.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "render/ViewProjection.h"
#include "sections/ProfileOverlay.h"
#include "ui/DisplayPreferences.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr COLORREF FREEHAND_COLOUR = 0x698CFF;
const CPoint NO_CORNER{-1, -1};
const RECT NO_RECT{-1, -1, -1, -1};

bool MainViewExists() { return g_MainView && IsWindow(g_MainView->GetSafeHwnd()); }

} // namespace

CViewDrawDC::CViewDrawDC(bool invert)
{
    if (!MainViewExists()) return;
    m_Dc = g_MainView->GetDC();
    if (m_Dc && invert) m_OldMix = m_Dc->SetROP2(R2_NOT);
}

CViewDrawDC::~CViewDrawDC()
{
    if (!m_Dc) return;
    if (m_OldMix) m_Dc->SetROP2(m_OldMix);
    g_MainView->ReleaseDC(m_Dc);
}

namespace {

void DrawLine(CViewDrawDC& dc, CPoint a, CPoint b)
{
    dc->MoveTo(a);
    dc->LineTo(b);
}

// The closed polyline through the corners.
void DrawClosed(CViewDrawDC& dc, const CPoint* corners, int count)
{
    CPoint path[5];
    std::copy(corners, corners + count, path);
    path[count] = corners[0];
    dc->Polyline(path, count + 1);
}

void RectCorners(const RECT& r, CPoint* corners)
{
    corners[0] = {r.left, r.top};
    corners[1] = {r.right, r.top};
    corners[2] = {r.right, r.bottom};
    corners[3] = {r.left, r.bottom};
}

// Corners 3 and 4 of the square on the side p-q: the side turned a quarter
// turn, each offset truncated toward zero; a side of 1 pixel or less gives q.
void SquareCorners(CPoint p, CPoint q, CPoint* corners)
{
    corners[0] = p;
    corners[1] = q;
    const double d = std::hypot(q.x - p.x, q.y - p.y);
    if (d <= 1.0) {
        corners[2] = corners[3] = q;
        return;
    }
    const double a = std::atan2(q.y - p.y, q.x - p.x) + std::numbers::pi / 2.0;
    const int dx = static_cast<int>(std::cos(a) * d), dy = static_cast<int>(std::sin(a) * d);
    corners[2] = {q.x - dx, q.y - dy};
    corners[3] = {p.x - dx, p.y - dy};
}

// The line tracker whose drag opened the live-profile series: only its own
// Reset ends the series (a series left open ends at the next drag's start).
const CMouseRobber* g_SeriesOwner = nullptr;

// The plain repaint that removes a figure: the last frame without it.
void RepaintView()
{
    if (MainViewExists()) RedrawMainView();
}

} // namespace

// ---- The base ---------------------------------------------------------------------------

void CMouseModeBase::OnLButtonDown(UINT, CPoint) {}
void CMouseModeBase::OnLButtonUp(UINT, CPoint) {}
void CMouseModeBase::OnLButtonDblClk(UINT, CPoint) {}
void CMouseModeBase::OnMouseMove(UINT, CPoint) {}
void CMouseModeBase::OnRButtonDblClk(UINT, CPoint) {}
int CMouseModeBase::OnSetCursor(CWnd*, UINT, UINT) { return 0; }

// ---- Rubber line --------------------------------------------------------------------------

CMouseRobber::CMouseRobber() : m_PressKeyX(0.0), m_PressKeyY(0.0) { Reset(); }

void CMouseRobber::OnLButtonDown(UINT, CPoint point)
{
    m_Press = point;
    // The TIN stays as it is while the button is held: the overlays of this
    // drag share one search grid.
    BeginProfileOverlaySeries();
    g_SeriesOwner = this;
    if (g_View3D) {
        m_PressKeyX = m_PressKeyY = std::numeric_limits<double>::infinity();
    } else {
        const stViewProj& vp = g_ViewProj;
        m_PressKeyX = (point.x - vp.planAdd[1]) / vp.planMul[1];
        m_PressKeyY = (point.y - vp.planAdd[0]) / vp.planMul[0];
    }
}

void CMouseRobber::OnMouseMove(UINT flags, CPoint point)
{
    if (!(flags & MK_LBUTTON)) {
        if (!m_Hidden) {
            CViewDrawDC dc(true);
            if (dc) DrawLine(dc, m_Press, m_End);
            Reset();
        }
        return;
    }
    // In the plan view with sampling on, the view's paint draws the line with
    // the profile under it; otherwise the line is inverted.
    if (g_SampleNormal && !g_View3D) {
        if (!m_Hidden) {
            CViewDrawDC dc(true);
            if (dc) DrawLine(dc, m_Press, m_End);
            m_Hidden = 1;
        }
        m_End = point;
        RequestProfileOverlay(m_Press, point, RGB(255, 255, 255), RGB(255, 255, 0), 0.0);
        return;
    }
    CViewDrawDC dc(true);
    if (dc) {
        if (!m_Hidden) DrawLine(dc, m_Press, m_End);
        DrawLine(dc, m_Press, point);
    }
    m_End = point;
    m_Hidden = 0;
}

void CMouseRobber::OnLButtonUp(UINT, CPoint) { Reset(); }

void CMouseRobber::Reset()
{
    if (g_SeriesOwner == this) {
        EndProfileOverlaySeries();
        g_SeriesOwner = nullptr;
    }
    m_Hidden = 1;
    m_End = m_Press;
    RepaintView();
}

// ---- Rectangle ------------------------------------------------------------------------------

CMouseRect::CMouseRect() : m_Rect(NO_RECT) { Reset(); }

void CMouseRect::OnLButtonDown(UINT, CPoint point)
{
    Reset();
    m_Result = m_Rect;
    m_Press = point;
}

void CMouseRect::OnMouseMove(UINT flags, CPoint point)
{
    if (!(flags & MK_LBUTTON)) {
        if (!m_Hidden && m_Rect.left > 0) {
            CPoint corners[4];
            RectCorners(m_Rect, corners);
            CViewDrawDC dc(true);
            if (dc) DrawClosed(dc, corners, 4);
            Reset();
        }
        return;
    }
    CViewDrawDC dc(true);
    if (dc) {
        CPoint corners[4];
        if (!m_Hidden) {
            RectCorners(m_Rect, corners);
            DrawClosed(dc, corners, 4);
        }
        const CPoint drawn[4] = {m_Press, {point.x, m_Press.y}, point, {m_Press.x, point.y}};
        DrawClosed(dc, drawn, 4);
    }
    m_Rect = {std::min(m_Press.x, point.x), std::min(m_Press.y, point.y), std::max(m_Press.x, point.x),
              std::max(m_Press.y, point.y)};
    m_Hidden = 0;
    m_Result = m_Rect;
}

void CMouseRect::OnLButtonUp(UINT, CPoint) { m_Result = m_Rect; }

void CMouseRect::Reset()
{
    m_Hidden = 1;
    m_Rect = NO_RECT;
    RepaintView();
}

// ---- Square on the dragged side -------------------------------------------------------------

CMouseRotRect::CMouseRotRect() { Reset(); }

void CMouseRotRect::OnLButtonDown(UINT, CPoint point)
{
    Reset();
    m_Press = point;
}

void CMouseRotRect::OnMouseMove(UINT flags, CPoint point)
{
    if (!(flags & MK_LBUTTON)) {
        if (!m_Hidden) {
            CViewDrawDC dc(true);
            if (dc) DrawClosed(dc, m_Corners, 4);
            Reset();
        }
        return;
    }
    CPoint corners[4];
    SquareCorners(m_Press, point, corners);
    CViewDrawDC dc(true);
    if (dc) {
        if (!m_Hidden) DrawClosed(dc, m_Corners, 4);
        DrawClosed(dc, corners, 4);
    }
    std::copy(corners, corners + 4, m_Corners);
    m_Hidden = 0;
}

void CMouseRotRect::OnLButtonUp(UINT, CPoint) { Reset(); }

void CMouseRotRect::Reset()
{
    m_Hidden = 1;
    std::fill(std::begin(m_Corners), std::end(m_Corners), NO_CORNER);
    RepaintView();
}

// ---- Free-hand stroke ------------------------------------------------------------------------

CMouseFreeHand::CMouseFreeHand()
{
    m_Stroke.reserve(FREEHAND_MAX_POINTS);
    m_Finished.reserve(FREEHAND_MAX_POINTS);
    m_Pen.CreatePen(PS_SOLID, 1, FREEHAND_COLOUR);
    Reset();
}

void CMouseFreeHand::OnLButtonDown(UINT, CPoint point)
{
    Reset();
    m_Finished.clear();
    m_Last = point;
}

void CMouseFreeHand::OnMouseMove(UINT flags, CPoint point)
{
    if (!(flags & MK_LBUTTON)) {
        if (!m_Hidden) Reset();
        return;
    }
    if (!m_Hidden) {
        CViewDrawDC dc(false);
        if (dc) {
            CPen* old = dc->SelectObject(&m_Pen);
            DrawLine(dc, m_Last, point);
            dc->SelectObject(old);
        }
        if (m_Stroke.size() < FREEHAND_MAX_POINTS) m_Stroke.push_back(point);
    }
    m_Last = point;
    m_Hidden = 0;
}

void CMouseFreeHand::OnLButtonUp(UINT, CPoint)
{
    m_Finished = m_Stroke;
    Reset();
}

void CMouseFreeHand::Reset()
{
    m_Hidden = 1;
    m_Stroke.clear();
    RepaintView();
}
