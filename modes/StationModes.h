#pragma once
// The station tools of the plan view: mode 30 registers stations at random
// points or sets their width stakes one after another (the step is chosen in
// the station chooser beforehand, g_EditOp), mode 32 deletes a station by two
// clicks on it. Both refresh the open station list. Mode 71 hands the point
// it picks to the reverse width-stake window and draws that window's result.

#include "modes/ModeBase.h"

#include <cstdint>

// Cursor resources of the three steps of mode 30.
constexpr UINT CURSOR_STATION_CENTRE = 157;
constexpr UINT CURSOR_STATION_LEFT = 158;
constexpr UINT CURSOR_STATION_RIGHT = 159;

class CEModeRsnEdit : public CEventModeBase {
public:
    CEModeRsnEdit();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnEnd() override;
};

class CEModeRsnDelete : public CEventModeBase {
public:
    CEModeRsnDelete();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;
};

class CEModeHabaGyaku : public CEventModeBase {
public:
    CEModeHabaGyaku();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void DrawOverlay(CDC* dc) override;
};

// The click of mode 30 at (x, y): the random point nearest it acts by g_EditOp
// (register a station there, or set the next left or right stake).
void EditStationAtClick(UINT flags, int x, int y);
// The click of mode 32: the station nearest (x, y) within 100 pixels is
// marked, or deleted when it was marked already.
void DeleteStationAtClick(UINT flags, int x, int y);
