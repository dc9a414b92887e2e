#pragma once
// The mesh frame dragged by its handles, and the handles' screen positions that
// the frame mode hit-tests and the view overlays draw.

// Handle codes of the frame drag.
constexpr int MESH_HANDLE_ORIGIN = 16;       // P0: moves the origin to the cursor
constexpr int MESH_HANDLE_W_END = 32;        // P1: turns the W axis towards the cursor
constexpr int MESH_HANDLE_FAR = 48;          // P2: both extents from the cursor
constexpr int MESH_HANDLE_L_END = 64;        // P3: turns the L axis towards the cursor
constexpr int MESH_HANDLE_W_SIDE = 80;       // middle of P1-P2: the W extent
constexpr int MESH_HANDLE_L_SIDE = 96;       // middle of P2-P3: the L extent

// Applies the drag of handle (0 or any other code: none) to the cursor's world
// position (cursorX, cursorY); commit non-zero stores the dragged frame in the
// frame globals. g_MeshHandleScreen always follows the frame as dragged, from
// the view's centre and scale.
void UpdateMeshFrameAt(int handle, int commit, double cursorX, double cursorY);

// The calculation area as the frame's outline in 17 points: P0, the quarter,
// half and three-quarter points of P0 -> P1, P1, the same along P1 -> P2, P2,
// P2 -> P3, P3, P3 -> P0, and P0 again (x and y only).
constexpr int MESH_AREA_FRAME_POINTS = 17;
void InitMeshAreaFromFrame();
