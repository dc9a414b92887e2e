/*
 * Turns a handle drag into new frame values and handle pixel offsets, and lays the calculation
 * area along the frame's outline. A drag works on a local copy of the frame globals; the handles
 * always follow that copy, while the globals change only on commit, so each preview starts again
 * from the stored frame. The outline is taken from the stored globals, not from a drag in
 * progress.
 */
#include "MeshFrameEdit.h"

#include "MeshModel.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double MIN_DRAG = 0.001;   // metres: smaller movements change nothing
// Pixels: a handle farther off the view is held at this distance on its side, so
// that the offsets, their middles and the grab distances stay within 32 bits.
constexpr double HANDLE_FARTHEST = 1.0e9;

struct Frame {
    double X, Y;       // origin
    double theta;      // radians
    double L, W;
};

// A pixel offset truncated, held within HANDLE_FARTHEST (NaN gives 0).
int32_t HandlePixels(double v)
{
    // std::clamp passes a NaN through, and casting a NaN or a value beyond 32 bits is undefined,
    // so both are dealt with before the cast.
    return static_cast<int32_t>(std::isnan(v) ? 0.0 : std::clamp(v, -HANDLE_FARTHEST, HANDLE_FARTHEST));
}

// Offsets of the plan point from the view centre, truncated, y up.
void HandleOffset(double X, double Y, int32_t* out)
{
    out[0] = HandlePixels((Y - g_ViewCenterY) * g_ViewScale);
    out[1] = HandlePixels((X - g_ViewCenterX) * g_ViewScale);
}

void ComputeHandles(const Frame& f)
{
    // In (X, Y) the W axis is (sin, cos) and the L axis (cos, -sin): at theta 0, W runs to the
    // right and L up the screen.
    const double s = std::sin(f.theta), c = std::cos(f.theta);
    const double p1X = f.X + f.W * s, p1Y = f.Y + f.W * c;
    const double p3X = f.X + f.L * c, p3Y = f.Y - f.L * s;
    const double p2X = p1X + f.L * c, p2Y = p1Y - f.L * s;
    int32_t* h = g_MeshHandleScreen;
    HandleOffset(f.X, f.Y, h);
    HandleOffset(p1X, p1Y, h + 2);
    HandleOffset(p2X, p2Y, h + 4);
    HandleOffset(p3X, p3Y, h + 6);
    h[8] = (h[2] + h[4]) / 2, h[9] = (h[3] + h[5]) / 2;
    h[10] = (h[4] + h[6]) / 2, h[11] = (h[5] + h[7]) / 2;
}

}  // namespace

void UpdateMeshFrameAt(int handle, int commit, double cursorX, double cursorY)
{
    Frame f{g_MeshOriginX, g_MeshOriginY, g_MeshRotation * std::numbers::pi / 180.0, g_MeshLength, g_MeshWidth};
    const double s = std::sin(f.theta), c = std::cos(f.theta);
    const double cX = cursorX, cY = cursorY;
    const double dX = cX - f.X, dY = cY - f.Y;
    const bool moved = std::hypot(dX, dY) > MIN_DRAG;
    switch (handle) {
    case MESH_HANDLE_ORIGIN:
        f.X = cX, f.Y = cY;
        break;
    case MESH_HANDLE_W_END:
        if (moved) f.theta = std::atan2(dX, dY);
        break;
    case MESH_HANDLE_L_END:
        // The L axis lies a quarter turn from W: a cursor straight along +X gives atan2 = 90
        // degrees, less 90, so theta 0.
        if (moved) f.theta = std::atan2(dX, dY) - std::numbers::pi / 2.0;
        break;
    case MESH_HANDLE_FAR:
        if (moved) {
            f.W = std::fabs(dY * c + dX * s);
            f.L = std::fabs(dX * c - dY * s);
        }
        break;
    case MESH_HANDLE_W_SIDE: {
        // Distance from the middle of P0-P3, not a projection: with theta 0, origin (0, 0) and L
        // 100, a cursor at X 90, Y 30 is 50 from (50, 0), so W becomes 50.
        const double d = std::hypot(cX - (f.X + f.L / 2.0 * c), cY - (f.Y - f.L / 2.0 * s));
        if (d > MIN_DRAG) f.W = d;
        break;
    }
    case MESH_HANDLE_L_SIDE: {
        const double d = std::hypot(cX - (f.X + f.W / 2.0 * s), cY - (f.Y + f.W / 2.0 * c));
        if (d > MIN_DRAG) f.L = d;
        break;
    }
    default:
        break;
    }
    if (commit) {
        // The dragged angle is not below -270 degrees, so one full turn brings it to 0 or more.
        if (f.theta < 0.0) f.theta += 2.0 * std::numbers::pi;
        const stMeshFrameValues before = MeshFrameValues();
        g_MeshOriginX = f.X, g_MeshOriginY = f.Y;
        g_MeshLength = f.L, g_MeshWidth = f.W;
        g_MeshRotation = f.theta * 180.0 / std::numbers::pi;
        if (MeshFrameValues() != before) ForgetMeshNodesOfOldFrame();
        MarkModified(DATA_PART_MESH);
    }
    ComputeHandles(f);
}

void InitMeshAreaFromFrame()
{
    const stMeshAxes a = MeshAxes();
    const double L = g_MeshLength, W = g_MeshWidth;
    // Corners as (u along W, v along L), walked P0 -> P1 -> P2 -> P3 -> P0.
    const double corners[5][2] = {{0.0, 0.0}, {W, 0.0}, {W, L}, {0.0, L}, {0.0, 0.0}};
    int32_t k = 0;
    for (int side = 0; side < 4; ++side) {
        const double* s = corners[side];
        const double* e = corners[side + 1];
        for (int q = 0; q < 4; ++q) {
            const double t = q / 4.0;
            // Filled from index 1: t stops at 0.75, so each corner is written once, as the start
            // of its side (P1 at 5, P2 at 9, P3 at 13).
            stMeshAreaPt& p = g_MeshAreaPoly[++k];
            MeshFramePoint(a, s[0] + (e[0] - s[0]) * t, s[1] + (e[1] - s[1]) * t, &p.x, &p.y);
        }
    }
    stMeshAreaPt& last = g_MeshAreaPoly[++k];
    last.x = g_MeshAreaPoly[1].x, last.y = g_MeshAreaPoly[1].y;
    g_MeshAreaPolyCount = MESH_AREA_FRAME_POINTS;
}
