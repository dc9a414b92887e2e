// The point-colouring and colour-map interaction modes.

#include "contour/ColorMapModes.h"

#include "contour/ContourMapDlg.h"
#include "contour/ElevColorRules.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/afx/Afx.h"

// Ties the view's mode list to the colour map: activation repaints the main view, and mouse events
// are handed on to OnColorMapMouse, so the modes hold no state here. StartColorMapMode puts the
// colour-map mode into the main view's holder.
void CEModeRndColor::Activate() { RepaintMainView(false); }

void CEModeContMap::Activate() { RepaintMainView(false); }

void CEModeContMap::DrawOverlay(CDC* dc) { DrawColorMapPlaneMarker(dc); }

void CEModeContMap::OnLButtonDown(UINT flags, CPoint point) { OnColorMapMouse(WM_LBUTTONDOWN, flags, point); }

void CEModeContMap::OnLButtonUp(UINT flags, CPoint point) { OnColorMapMouse(WM_LBUTTONUP, flags, point); }

void CEModeContMap::OnLButtonDblClk(UINT flags, CPoint point) { OnColorMapMouse(WM_LBUTTONDBLCLK, flags, point); }

void CEModeContMap::OnRButtonDblClk(UINT flags, CPoint point) { OnColorMapMouse(WM_LBUTTONDBLCLK, flags, point); }

void CEModeContMap::OnMouseMove(UINT flags, CPoint point)
{
    if (flags & MK_LBUTTON) OnColorMapMouse(WM_MOUSEMOVE, flags, point);
}

void StartColorMapMode()
{
    CEventModeParent* holder = MainModeHolder();
    // Without a holder, or with the mode already in it, nothing happens, so repeated calls do not
    // start it twice.
    if (!holder || holder->HasMode(MODE_CONT_MAP)) return;
    holder->StartMode(MODE_CONT_MAP, &g_ContourMapDlg, false);
}
