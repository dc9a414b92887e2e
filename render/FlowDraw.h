#pragma once
// The drawing of flow paths into the main view's back buffer, in the colours
// of the water-run tool's settings (tools/FlowSettings.h).

#include "tools/FlowSettings.h"

#include <cstdint>

class CFlowTin;
struct stFlowPoint;

constexpr int FLOW_DRAW_DOTS = 1;          // a dot at every seed that started a drawn path
constexpr int FLOW_DRAW_ARROWS = 2;        // arrow heads every arrow interval
constexpr uint32_t FLOW_DOT_COLOR = 0xFA83FF;
constexpr int FLOW_ARROW_LENGTH = 11;      // pixels of each arrow stroke

// Traces a path from every seed and draws it into g_RenderTarget through the main
// projection g_ViewProj (plan or 3D): thick lines in g_FlowSettings' main colour,
// a piece only when both its ends are on screen; arrows and dots by options.
void DrawFlowLines(const CFlowTin& tin, const stFlowPoint* seeds, int32_t count, int options);
