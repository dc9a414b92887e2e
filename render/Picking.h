#pragma once
// What lies under a pixel of the main view: the nearest random point, the
// nearest TIN line in the plan view, and in 3D the TIN triangle under the
// cursor with the world point hit and the triangle's line nearest the cursor.
//
// Every pick works in pixels of the main view through g_ViewProj, keeps the
// strictly best candidate and returns a 1-based index, 0 when nothing
// qualifies. The scans run in parallel over contiguous blocks of indices, one
// per thread, combined in block order, so the lowest index wins a tie whatever
// the thread count; each point is projected once per pick. All are called on
// the UI thread; they change the set-up of g_ViewProj, which the drawing sets
// again before it draws.

#include <cstdint>

// Mesh nodes are picked within this squared pixel distance.
constexpr int32_t MESH_NODE_PICK_RADIUS2 = 4800;

// The random point nearest (x, y) (client pixels) with a squared distance below
// radius2 (4800 for most tools), among the points drawn inside the view: points
// 1..g_RndCount, or 1..g_VisiblePointCount while that limits them. The plan or
// 3D projection follows g_ViewProj; in 3D a point behind the eye, or one without
// a height (drawn nowhere there), is no candidate.
int32_t PickNearestPoint(int x, int y, int32_t radius2);

// Plan view: the TIN line nearest (x, y) by the ratio |SE| / (|PS| + |PE|)
// (1 on the line), above 0.8 and with the cursor between or near its ends in
// each axis. Hole lines are skipped; a line with no triangle on its left (or a
// hole mark there) gives 0. 0 with fewer than 5 lines.
int32_t PickNearestTinLine(int x, int y);

// 3D view: of the three lines of the TIN triangle under (x, y), the one passing
// nearest the cursor (within about 35 pixels), whose perpendicular foot falls
// strictly inside it on the screen; a line with no triangle on its left gives
// 0. 0 with fewer than 5 lines or no valid TIN.
int32_t PickTinLine3D(int x, int y);

// 3D view: the TIN triangle under the pixel (dx, dy) from the screen centre (dy
// upwards) and the world point where the eye ray meets it. A triangle is named
// by the line that has it on its right; the nearest hit wins. Perspective: the
// triangle must lie wholly on the screen and face the eye, the pixel inside or
// on its edges; side view: the pixel strictly inside. Returns the line, 0 when
// none; X, Y, Z (unexaggerated) are written only on a hit.
int32_t PickTinSurface3D(int dx, int dy, double* X, double* Y, double* Z);

// The IP of the current alignment nearest (x, y) with a squared distance below
// radius2, among the IPs strictly inside the view (0 < x < width, 0 < y <
// height). 3D: an IP stands at its own elevation when g_RsnCalcMode is
// RSN_CALC_CROSS_SHAPED, else at the highest data elevation.
int32_t PickNearestIp(int x, int y, int32_t radius2);

// The route station whose centre lies nearest (x, y) with a squared distance
// below radius2, among the stations strictly inside the view; placed as the
// IPs are.
int32_t PickNearestStation(int x, int y, int32_t radius2);

// The mesh node nearest (x, y) within MESH_NODE_PICK_RADIUS2: its cell index
// column + columns x (row - 1). 3D: the node at its plan elevation when it has
// one, else at its current elevation.
int32_t PickNearestMeshNode(int x, int y);

// The text flag nearest (x, y) with a squared distance below radius2. In 3D a
// flag is measured at its label, its leader length above the anchor.
int32_t PickNearestTextFlag(int x, int y, int32_t radius2);
// The text flag whose anchor, shown inside the view, lies nearest (x, y) by the
// sum of the pixel distances in x and y, below reach; in 3D a flag is also
// measured at its label, its leader length above the anchor, and the nearer of
// the two counts. The first flag in table order wins a tie; 0 for none.
int32_t PickTextFlagWithin(int x, int y, int reach);
