#pragma once
// The water tools of the view: mode 44 stands for the water-level simulation
// window (tools/WaterSimDlg.h); mode 47 shows the catchment (and so the water
// divide) of the TIN line clicked; mode 48 places the start point or the seed
// square of the water-run tool (tools/WaterRun.h).

#include "modes/ModeBase.h"

#include <cstdint>

// Cursor of the water-divide mode.
constexpr UINT CURSOR_WATER_DIVIDE = 160;
constexpr UINT CURSOR_WATER_RUN = 161;
// g_TriEditMode of the water-divide mode; g_EditOp of both water modes.
constexpr int32_t TRI_EDIT_WATER_DIVIDE = 6;
constexpr int32_t EDIT_OP_WATER = 4;

// The click of the water-divide mode: nothing while the progress window is up,
// with Ctrl or Alt, with fewer than 6 TIN lines or outside the water-divide
// edit mode. With Shift held the shown catchment is removed; otherwise the TIN
// line under the cursor (3D or plan pick) gets its catchment shown. Then a full
// redraw is asked for.
void PickWaterDivideAtClick(UINT flags, int x, int y);

// Mode 47: each click shows the catchment of the TIN line under the cursor;
// Escape sends the hole release command (which also removes the catchment);
// ends on a right double-click or once no valid TIN exists.
class CEModeWaterDivide : public CEventModeBase {
public:
    CEModeWaterDivide();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void OnEnd() override;
};

// Mode 48: the mouse and the drawing of the water-run tool while its settings
// window is open; ends with the window, when another tool starts or once no
// valid TIN exists (at the next mouse move). A right double-click does not end it.
class CEModeWaterRun : public CEventModeBase {
public:
    CEModeWaterRun();
    void Activate() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    int OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void DrawBackBuffer() override;
    void DrawOverlay(CDC* dc) override;
    void OnEnd() override;
};

// Mode 44: no input of its own; the simulation window bound to it does the
// work. Starting and ending clear the edit state and the point selection.
class CEModeWaterSimulate : public CEventModeBase {
public:
    CEModeWaterSimulate();
    void Activate() override;
    void OnEnd() override;
};
