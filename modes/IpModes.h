#pragma once
// The IP tools of the plan view: placing IPs (mode 26), inserting one into a
// leg (27), editing one by a click or a drag (28), deleting one (29), and the
// arbitrary section line of two points (31), which uses the IP table as its
// scratch list. Modes 26, 28 and 31 open the snap window while they run.
// Mode 66 runs beside the main-point list and draws the main points.

#include "modes/PressMode.h"

#include <cstdint>

// The 3D position of the point just placed, drawn while its entry dialog is up.
struct stIpMarker {
    int32_t present = 0;
    double X = 0, Y = 0, Z = 0;
};

class CEModeIPSet : public CEPressModeBase {
public:
    CEModeIPSet();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void UpdateCommandUI() override;
    void DrawBackBuffer() override;
    void DrawOverlay(CDC* dc) override;
    void OnEnd() override;
    stIpMarker m_Marker;
};

class CEModeIPInsert : public CEPressModeBase {
public:
    CEModeIPInsert();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;
};

class CEModeIPEdit : public CEPressModeBase {
public:
    CEModeIPEdit();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;
};

class CEModeIPDelete : public CEPressModeBase {
public:
    CEModeIPDelete();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnEnd() override;
};

class CEModeRsnSet : public CEPressModeBase {
public:
    CEModeRsnSet();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void DrawBackBuffer() override;
    void DrawOverlay(CDC* dc) override;
    void OnEnd() override;
    stIpMarker m_Marker;
};

// The clicks of the IP tools (client pixels of the plan view, key flags).
// A new IP at the click snapped by g_SnapMode, then its entry dialog (none
// with Shift; a cancel drops the IP); the section tool's second point makes
// the section station.
void PlaceIpPoint(UINT flags, CPoint point, stIpMarker* marker);
// The IP being dragged moves to (X, Y), or the IP near the click is picked;
// its entry dialog opens.
void EditIpPointAtClick(UINT flags, int x, int y, double X, double Y);
// The IP near the click goes after a question.
void DeleteIpPointAtClick(UINT flags, int x, int y);
// A new IP at the click on the leg nearest it.
void InsertIpPointAtClick(UINT flags, int x, int y);

class CEModeIpBaseP : public CEventModeBase {
public:
    CEModeIpBaseP();
    void Activate() override;
    void DrawOverlay(CDC* dc) override;
};
