#pragma once
// The main view: paints the plan or 3D picture through the software renderer
// and hands mouse, key, cursor and timer events to the current interaction
// mode, keeping for itself the navigation that works in every mode: wheel zoom,
// height exaggeration, 3D rotation, panning by dragging and the arrow keys.

#include "app/UndoHistory.h"
#include "modes/ModeHolder.h"
#include "platform/afx/Afx.h"

#include <cstdint>

constexpr int32_t VIEW_NO_POSITION = INT32_MIN;   // a mouse position not known
constexpr UINT_PTR VIEW_TIMER_REDRAW = 4321787;   // one-shot timer: a full redraw
constexpr UINT_PTR VIEW_TIMER_MOVED = 4321788;    // one-shot timer: the frame after the moves paused
constexpr UINT VIEW_MOVE_PAUSE_MS = 120;          // the pause after a wheel notch or drag step
constexpr UINT ID_DELETE_UNUSED_POINTS = 2318;    // the key D sends it to the frame

class CTerravaView : public CView {
    DECLARE_DYNCREATE(CTerravaView)
public:
    CTerravaView();
    ~CTerravaView() override;
    void OnDraw(CDC* dc) override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

    uint8_t m_KeyHandled = 0;         // a mode sets it when it used the key
    int32_t m_LastMouseX, m_LastMouseY;   // last move or right press: the drag reference
    int32_t m_PressX, m_PressY;       // last left press; VIEW_NO_POSITION when none
    RECT m_WindowRect{};              // screen rectangle at the last size change
    CEventModeParent m_Modes;         // the interaction modes that receive the view's events
    CUndoHistory m_Undo;              // emptied, with its files, when the view goes

    // Wheel notches and drag steps move the last frame's picture at once; the
    // frame of the view as it then is follows when the moves pause (timer
    // VIEW_TIMER_MOVED) or the drag ends. True while such a frame is due.
    bool MovedFramePending() const { return m_MovePending; }
    // The frame due after moves, now (nothing when none is due).
    void DrawMovedFrame();

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    // The view moved by a scale f about the client pixel (fx, fy) and a shift
    // (dx, dy): the picture follows, the frame waits for the pause.
    void MoveViewPicture(double f, double fx, double fy, int dx, int dy);

    bool m_MovedPicture = false;      // the next paint shows the moved picture as it is
    bool m_MovePending = false;       // moved pictures wait for their frame
    int32_t m_FrameWidth = 0, m_FrameHeight = 0;   // client size of the last frame drawn whole
};

// The main view while it exists, and its window.
extern CTerravaView* g_MainView;
extern HWND g_MainViewHwnd;

// Set while the view paints (the cursor shows the wait shape).
extern int32_t g_ViewPainting;
// World position of the last left press, screen position of the last left
// release, and the world position under the cursor at the last move.
extern double g_ClickWorldX, g_ClickWorldY;
extern POINT g_ClickScreenPos;
extern int32_t g_CursorWorldValid;    // -1 when the cursor values hold
extern double g_CursorWorldX, g_CursorWorldY, g_CursorWorldZ;

// Something to point at: points, alignments, stations, a drawing, a mesh or an
// image. The mouse-move test also counts the other alignment.
bool DataPresent(bool countOtherIps);

// Run after every paint of the main view (a window that shows the view's
// values refreshes itself); null: nothing.
extern void (*g_AfterMainViewPaint)();

// World position of a view pixel in the plan view: {X, Y}.
void ViewPixelToWorld(int x, int y, double* X, double* Y);
