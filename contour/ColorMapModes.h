#pragma once
// The two interaction modes of the elevation colouring. Mode 37 (point
// colouring) only ties the point colouring window to the view's mode list; it
// handles no input and its activation repaints the view. Mode 38 (colour map)
// passes the left button's events to the colour map's plane tool and draws its
// marker over the view; it runs while the colour map has the focus.

#include "modes/ModeBase.h"
#include "modes/ModeFactory.h"

class CEModeRndColor : public CEventModeBase {
public:
    void Activate() override;
};

class CEModeContMap : public CEventModeBase {
public:
    void Activate() override;
    void DrawOverlay(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    // Passed on only while the left button is held.
    void OnMouseMove(UINT flags, CPoint point) override;
};

// The mode holder of the main view runs the colour-map mode with the colour
// map as an extra window, unless it runs already.
void StartColorMapMode();
