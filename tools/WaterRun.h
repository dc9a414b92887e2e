#pragma once
// The water-run tool: flow paths from one start point or from a square of seeds
// that the user clicks or drags out in the main view and edits in the settings
// window (tools/FlowDlg.h). Here the square's geometry and the TIN the paths are
// traced on; the mouse and the drawing are tools/WaterRunMode.h, the view side
// mode 48 (modes/WaterModes.h).

#include "tools/FlowSettings.h"

#include <cstdint>

class CFlowTin;

constexpr int32_t FLOW_KIND_POINT = 0;
constexpr int32_t FLOW_KIND_AREA = 2;
constexpr int32_t FLOW_COUNT_MIN = 1, FLOW_COUNT_MAX = 10;   // as typed
constexpr int32_t FLOW_DRAWN_COUNT_MIN = 2;                  // seeds per side drawn at least
constexpr int FLOW_CLICK_TRAVEL = 7;                         // |dx| + |dy| below this is a click
constexpr int32_t TRI_EDIT_WATER_RUN = 7;

// Drag states of g_FlowDragState.
constexpr int32_t FLOW_DRAG_IDLE = 0;
constexpr int32_t FLOW_DRAG_NEW = -1;   // pressed away from the handles: a click or a new square
constexpr int32_t FLOW_DRAG_A = 1, FLOW_DRAG_B = 2, FLOW_DRAG_C = 3, FLOW_DRAG_D = 4;

extern stFlowSettings g_FlowSettingsSaved;   // the settings before the drag, for a cancel
extern int32_t g_FlowDragState;

// ---- The square's geometry (on a settings block) ------------------------------------------

// C := B + turn(A - B), D := A + turn(A - B) in plan; turn(v) = (-v_Y, v_X).
void FlowSquareCorners(stFlowSettings& s);
// B := A + (sin θ, cos θ)·interval·(count - 1) (θ the rotation).
void FlowPlaceB(stFlowSettings& s);
// Moves the dragged corner (FLOW_DRAG_A..D) to (X, Y, Z) and rebuilds the
// square around it: A moves it whole, B is the far end of the first side, C
// the diagonal from A, D the side from A.
void FlowDragCorner(stFlowSettings& s, int32_t state, double X, double Y, double Z);
// After a change of the square: the count clamped to 2..10 and stored back,
// the interval |B - A| / (count - 1) and the rotation of B - A in [0, 360).
void FlowTakeSquare(stFlowSettings& s);

// ---- The TIN the paths are traced on -----------------------------------------------------

// The document's TIN as the flow tracer reads it, built again whenever its lines
// or its points' plan positions differ from those it was built on (whatever
// edit or undo changed them); null without a valid TIN.
const CFlowTin* WaterRunFlowTin();
// The TIN height at (X, Y) into *Z when a triangle holds the point (else *Z as it was).
void TakeFlowTinHeight(double X, double Y, double* Z);
// The traced TIN kept between redraws is dropped (the TIN changed).
void ForgetFlowTin();
