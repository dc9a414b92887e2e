#pragma once
// The hole tools: registering (8) and deleting (9) a hole by a ring of points
// clicked along TIN edges, or by a rectangle over the points; and the ring
// click they share with the partial TIN recalculation (7).

#include "modes/PressMode.h"

#include <cstdint>

// Modes 8 and 9: a drag wider than 10 pixels selects by rectangle; a click adds
// to the ring in g_PickList. The mode ends itself once a ring was closed and
// handled. Mode 8 also shows the window of holes by kind of ground.
class CEModeHole : public CERectPressModeBase {
public:
    CEModeHole(int modeId, int32_t triEditMode, UINT cursor);
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void Activate() override;
    void OnEnd() override;

private:
    int m_ModeId;
    int32_t m_TriEditMode;
    UINT m_Cursor;
};

class CEModeHoleSet : public CEModeHole {
public:
    CEModeHoleSet();
    void OnEnd() override;
};

class CEModeHoleDel : public CEModeHole {
public:
    CEModeHoleDel();
};

// A rectangle at least this wide (pixels) is a rectangle selection.
constexpr int HOLE_RECT_MIN_WIDTH = 11;

// The ring click of modes 7, 8 and 9 at (x, y): the point within 200 squared
// pixels joins the ring when a TIN edge links it to the ring's last point (the
// first point must end a TIN line); clicking the last point again takes it
// back; clicking the first point with three or more in the ring closes it
// (counter-clockwise) and acts by g_TriEditMode: 53 asks the kind of hole
// (CHoleSel) and applies it on OK only, 54 releases the hole lines inside, 55
// asks and recalculates the TIN inside. A closed ring leaves the tool's state
// words 0 and the chain empty. Nothing with fewer than 6 TIN lines, while the
// progress window exists, with Shift, Ctrl or Alt; a ring at the list's limit
// takes no more points ("外周点数が制限に達しています。").
void HoleChainClick(UINT flags, int x, int y);
