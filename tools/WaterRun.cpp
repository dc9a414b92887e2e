// The water-run tool: the square's geometry and the TIN the flow paths are
// traced on, kept between redraws.

#include "tools/WaterRun.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "tin/TinOrder.h"
#include "tools/FlowLines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

stFlowSettings g_FlowSettingsSaved = g_FlowDefaults;
int32_t g_FlowDragState = FLOW_DRAG_IDLE;

namespace {

std::unique_ptr<CFlowTin> g_FlowTin;
uint64_t g_FlowTinKey = 0;   // FlowTinKey() of the TIN it was built on

// The document's TIN lines and its points' plan positions, which the traced
// TIN's line lists and search grid are made of (the heights are read as they are).
uint64_t FlowTinKey()
{
    return TinPlanFingerprint(g_TriLines, g_TriLineCount, g_RndPoints, g_RndCount);
}

} // namespace

// ---- Geometry ---------------------------------------------------------------------------------

void FlowSquareCorners(stFlowSettings& s)
{
    const double tx = -(s.aY - s.bY), ty = s.aX - s.bX;
    s.cX = s.bX + tx;
    s.cY = s.bY + ty;
    s.dX = s.aX + tx;
    s.dY = s.aY + ty;
}

void FlowPlaceB(stFlowSettings& s)
{
    const double t = s.rotation * std::numbers::pi / 180.0;
    const double length = s.interval * (s.count - 1);
    s.bX = s.aX + std::sin(t) * length;
    s.bY = s.aY + std::cos(t) * length;
}

void FlowDragCorner(stFlowSettings& s, int32_t state, double X, double Y, double Z)
{
    switch (state) {
    case FLOW_DRAG_A:
        s.aX = X, s.aY = Y, s.aZ = Z;
        FlowPlaceB(s);
        break;
    case FLOW_DRAG_B: s.bX = X, s.bY = Y, s.bZ = Z; break;
    case FLOW_DRAG_C: {
        s.cX = X, s.cY = Y, s.cZ = Z;
        const double mx = (s.aX + X) / 2, my = (s.aY + Y) / 2, hx = (X - s.aX) / 2, hy = (Y - s.aY) / 2;
        s.bX = mx - hy, s.bY = my + hx;
        s.dX = mx + hy, s.dY = my - hx;
        break;
    }
    case FLOW_DRAG_D: {
        s.dX = X, s.dY = Y, s.dZ = Z;
        const double vx = X - s.aX, vy = Y - s.aY;
        s.bX = s.aX - vy, s.bY = s.aY + vx;
        s.cX = X - vy, s.cY = Y + vx;
        break;
    }
    default: break;
    }
}

void FlowTakeSquare(stFlowSettings& s)
{
    s.count = std::clamp(s.count, FLOW_DRAWN_COUNT_MIN, FLOW_COUNT_MAX);
    s.interval = std::hypot(s.bX - s.aX, s.bY - s.aY) / (s.count - 1);
    double r = std::atan2(s.bX - s.aX, s.bY - s.aY) * 180.0 / std::numbers::pi;
    if (r < 0) r += 360.0;
    s.rotation = r;
}

// ---- The TIN the paths are traced on -------------------------------------------------------------

const CFlowTin* WaterRunFlowTin()
{
    if (!g_TriValid || !g_TriLines || !g_RndPoints || g_TriLineCount < 1) return nullptr;
    const uint64_t key = FlowTinKey();
    if (g_FlowTin && g_FlowTin->Matches(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount) && key == g_FlowTinKey)
        return g_FlowTin.get();
    if (!g_FlowTin) g_FlowTin = std::make_unique<CFlowTin>();
    if (!g_FlowTin->Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount)) return nullptr;
    g_FlowTinKey = key;
    return g_FlowTin.get();
}

void TakeFlowTinHeight(double X, double Y, double* Z)
{
    const CFlowTin* tin = WaterRunFlowTin();
    double w[3];
    int32_t s = 0, e = 0, r = 0;
    if (!tin || !tin->FindTriangle(X, Y, w, &s, &e, &r)) return;
    const double sum = w[0] + w[1] + w[2];
    *Z = (w[0] * g_RndPoints[s].Z + w[1] * g_RndPoints[e].Z + w[2] * g_RndPoints[r].Z) / sum;
}

void ForgetFlowTin() { g_FlowTin.reset(); }
