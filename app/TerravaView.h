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
