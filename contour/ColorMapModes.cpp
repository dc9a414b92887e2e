// The point-colouring and colour-map interaction modes.

#include "contour/ColorMapModes.h"

#include "contour/ContourMapDlg.h"
#include "contour/ElevColorRules.h"
#include "platform/afx/Afx.h"

void CEModeRndColor::Activate() { RepaintMainView(false); }

void CEModeContMap::Activate() { RepaintMainView(false); }

void CEModeContMap::DrawOverlay(CDC* dc) { DrawColorMapPlaneMarker(dc); }

void CEModeContMap::LButtonDown(UINT flags, POINT point) { OnColorMapMouse(WM_LBUTTONDOWN, flags, point); }

void CEModeContMap::LButtonUp(UINT flags, POINT point) { OnColorMapMouse(WM_LBUTTONUP, flags, point); }

void CEModeContMap::LButtonDblClk(UINT flags, POINT point) { OnColorMapMouse(WM_LBUTTONDBLCLK, flags, point); }

void CEModeContMap::RButtonDblClk(UINT flags, POINT point) { OnColorMapMouse(WM_LBUTTONDBLCLK, flags, point); }

void CEModeContMap::MouseMove(UINT flags, POINT point)
{
    if (flags & MK_LBUTTON) OnColorMapMouse(WM_MOUSEMOVE, flags, point);
}

void StartColorMapMode()
{
    CEventModeParent* holder = MainModeHolder();
    if (!holder || holder->HasMode(MODE_CONT_MAP)) return;
    holder->StartMode(MODE_CONT_MAP, &g_ContourMapDlg, false);
}
