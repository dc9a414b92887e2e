// The mesh frame, calculation-area and node elevation modes; see MeshModes.h.

#include "modes/MeshModes.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "mesh/MeshFrameDlg.h"
#include "mesh/MeshFrameDrag.h"
#include "mesh/MeshModel.h"
#include "modes/ModeFactory.h"
#include "platform/res/Resources.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Lets the user draw and adjust the mesh frame, reshape the polygon of the calculation area and
// pick a node to edit. g_EditOp says which kind of editing is on, and in the frame mode
// g_EditSubOp holds the grabbed handle. A first drag defines the frame, a dialog refines its
// values, and later presses grab handles; m_HasFrame keeps that stage when the mode is activated
// again. The area depends on the frame, so a release in the frame mode empties the area polygon.
constexpr UINT IDS_NOT_IN_3D = 5784;   // "立体表示中は設定できません"

// The end of the area and node modes: their state words cleared, the view redrawn.
void EndMeshEditing()
{
    g_EditOp = 0;
    g_EditSubOp = 0;
    g_MeshAreaPickIndex = 0;
    RedrawMainView();
}

void RefuseIn3D() { AfxMessageBox(LoadStringOrEmpty(IDS_NOT_IN_3D), MB_OK | MB_ICONERROR); }

// The screen position of a plan point; false when it is not in the view.
bool PlanToScreen(double X, double Y, CPoint* at)
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double w[3] = {X, Y, 0.0};
    int x = 0, y = 0;
    if (ProjectPointXY(&g_ViewProj, w, &x, &y) != 0) return false;
    *at = CPoint(x, y);
    // The position is written even for a point outside the view, so callers may use it only when
    // the result is true.
    return x >= 0 && y >= 0 && x < g_ViewWidth && y < g_ViewHeight;
}

}   // namespace

// ---- Mode 23: the mesh frame ---------------------------------------------------------------

CEModeMeshSet::CEModeMeshSet()
{
    Activate();
    if (!g_MeshValid) return;
    CMeshInpSel chooser;
    if (chooser.DoModal() == 0) return;   // 新規登録: the frame is drawn anew
    EditFrameValues();
    m_HasFrame = true;
    g_EditOp = EDIT_OP_MESH_HANDLES;
    g_EditSubOp = 0;
}

void CEModeMeshSet::Activate()
{
    if (m_HasFrame) {
        g_EditOp = EDIT_OP_MESH_HANDLES;
    } else {
        g_EditOp = EDIT_OP_MESH_DRAW;
        g_EditSubOp = MESH_SUB_ACTIVATED;
    }
    g_ShowMesh = -1;
    RedrawMainView();
}

void CEModeMeshSet::EditFrameValues()
{
    CMeshSet values;
    values.DoModal();
    // Runs whatever way the dialog was closed, as its result is not looked at.
    UpdateMeshFrame(0, 0);
}

void CEModeMeshSet::OnLButtonDown(UINT flags, CPoint point)
{
    m_Press = point;
    if (g_View3D) {
        RefuseIn3D();
        return;
    }
    // A move without the button sets g_EditSubOp to 0, so the activated state is still found here
    // only if no such move came between activation and press.
    if (g_EditSubOp == MESH_SUB_ACTIVATED) g_EditSubOp = MESH_SUB_PRESSED_AT_ONCE;
    if (State() == EDIT_OP_MESH_DRAW) {
        if (flags & MK_SHIFT) {
            const int32_t picked = PickNearestPoint(point.x, point.y, MODE_PICK_RADIUS2);
            if (picked >= 1 && picked <= g_RndCount) {
                // Remembered so that DefineFrameFromDrag starts from the point's exact
                // coordinates; m_Press only gets its rounded pixel, and only when the point is in
                // view.
                g_PickPointA = picked;
                CPoint at;
                if (PlanToScreen(g_RndPoints[picked].X, g_RndPoints[picked].Y, &at)) m_Press = at;
                RedrawMainView();
            }
        }
        m_Tracker.OnLButtonDown(flags, m_Press);
    } else {
        GrabHandle();
    }
}

void CEModeMeshSet::GrabHandle()
{
    UpdateMeshFrame(0, 0);
    // Handle positions count from the centre of the view with y upwards: in a view of 800 by 600,
    // a press at (500, 200) becomes (100, 100). The distance is the sum of both offsets, so 3 and
    // 4 make 7.
    const int px = m_Press.x - g_ViewWidth / 2, py = g_ViewHeight / 2 - m_Press.y;
    auto distance = [&](int handle) {
        return std::abs(px - g_MeshHandleScreen[2 * handle]) + std::abs(py - g_MeshHandleScreen[2 * handle + 1]);
    };
    // Handle points: 0 P0, 1 P1, 2 P2, 3 P3, 4 middle of P1-P2, 5 middle of P2-P3.
    struct Candidate {
        int point, code;
    };
    static constexpr Candidate order[] = {{1, MESH_HANDLE_W_END},  {3, MESH_HANDLE_L_END}, {4, MESH_HANDLE_W_SIDE},
                                          {5, MESH_HANDLE_L_SIDE}, {2, MESH_HANDLE_FAR}};
    // best is both the limit and the best distance so far. The origin is tested against its own
    // limit; once taken, its distance is what the other handles must match or beat.
    int taken = 0, best = MESH_HANDLE_GRAB;
    if (distance(0) <= MESH_ORIGIN_GRAB) {
        taken = MESH_HANDLE_ORIGIN;
        best = distance(0);
    }
    // A later handle wins a tie.
    for (const Candidate& c : order) {
        const int d = distance(c.point);
        if (d > best) continue;
        taken = c.code;
        best = d;
    }
    if (!taken) return;
    g_EditOp = EDIT_OP_MESH_HANDLES;
    g_EditSubOp = taken;
}

void CEModeMeshSet::OnMouseMove(UINT flags, CPoint point)
{
    if (!(flags & MK_LBUTTON)) {
        g_EditSubOp = 0;
        return;
    }
    if (g_View3D) return;
    if (State() == EDIT_OP_MESH_HANDLES) {
        // UpdateMeshFrame is given the handle but no position, so the cursor's world coordinates
        // must be stored before the call.
        ViewPixelToWorld(point.x, point.y, &g_CursorWorldX, &g_CursorWorldY);
        UpdateMeshFrame(g_EditSubOp, 1);
        RedrawMainView();
    } else {
        m_Tracker.OnMouseMove(flags, point);
    }
}

// Makes a square frame whose side is the length of the drag and whose rotation is its direction.
// Each end is an existing point if one was picked with Shift, otherwise the world position of the
// pixel.
void CEModeMeshSet::DefineFrameFromDrag(UINT flags)
{
    if (!g_RndPoints) return;
    int32_t endPoint = 0;
    if (flags & MK_SHIFT) endPoint = PickNearestPoint(m_Release.x, m_Release.y, MODE_PICK_RADIUS2);
    if (endPoint > g_RndCount) endPoint = 0;
    double sX = 0.0, sY = 0.0, eX = 0.0, eY = 0.0;
    if (g_PickPointA >= 1 && g_PickPointA <= g_RndCount)
        sX = g_RndPoints[g_PickPointA].X, sY = g_RndPoints[g_PickPointA].Y;
    else
        ViewPixelToWorld(m_Press.x, m_Press.y, &sX, &sY);
    double north = 0.0, east = 0.0;
    if (endPoint >= 1) {
        eX = g_RndPoints[endPoint].X, eY = g_RndPoints[endPoint].Y;
        north = eX - sX, east = eY - sY;
    } else {
        ViewPixelToWorld(m_Release.x, m_Release.y, &eX, &eY);
        // Screen y grows downwards, so press minus release is positive for an upward drag. From
        // (100, 200) to (150, 150) both parts are 50 and the angle is 45 degrees.
        north = m_Press.y - m_Release.y, east = m_Release.x - m_Press.x;
    }
    const double length = std::hypot(eX - sX, eY - sY);
    // No mesh value has been changed yet, so a drag that is too short keeps the earlier frame.
    if (length < MESH_DRAG_MIN_LENGTH) return;
    double angle = std::atan2(north, east);
    // atan2 gives -180 to 180 degrees; a drag straight down comes out as -90 and becomes 270.
    if (angle < 0.0) angle += 2.0 * std::numbers::pi;
    g_MeshOriginX = sX, g_MeshOriginY = sY;
    g_MeshValid = 1;
    g_PickPointA = 0;
    g_MeshLength = g_MeshWidth = length;
    g_MeshRotation = angle * 180.0 / std::numbers::pi;
    // A tiny negative angle plus a full turn can round to exactly 360, which is folded to 0 to
    // keep the range below 360.
    if (g_MeshRotation >= 360.0) g_MeshRotation = 0.0;
    g_MeshPitchL = g_MeshPitchW = MESH_DRAWN_PITCH;
    ForgetMeshNodesOfOldFrame();
    MarkModified(DATA_PART_MESH);
}

void CEModeMeshSet::OnLButtonUp(UINT flags, CPoint point)
{
    if (g_View3D) return;
    const bool drawing = State() == EDIT_OP_MESH_DRAW;
    if (drawing) {
        m_Tracker.OnLButtonUp(flags, point);
        m_Release = point;
        // When this bit is set the drag defines no frame, yet the dialog below still opens and the
        // mode goes on to the handles.
        if (!(g_EditSubOp & 0x200)) DefineFrameFromDrag(flags);
        RedrawMainView();
        EditFrameValues();
        m_HasFrame = true;
        g_EditOp = EDIT_OP_MESH_HANDLES;
    } else if (g_EditSubOp == MESH_HANDLE_ORIGIN) {
        // Releasing the origin handle opens the value dialog, whether or not it was moved.
        EditFrameValues();
    }
    g_EditSubOp = 0;
    g_MeshAreaPolyCount = 0;   // the calculation area belonged to the frame before
    RedrawMainView();
}

void CEModeMeshSet::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_MESH_SET); }

void CEModeMeshSet::OnEnd()
{
    g_ShowMesh = -1;
    g_EditOp = 0;
    g_EditSubOp = 0;
    RedrawMainView();
}

// ---- Mode 24: the calculation area ---------------------------------------------------------

CEModeMeshArea::CEModeMeshArea()
{
    CMeshAreaSel chooser;
    const int choice = static_cast<int>(chooser.DoModal());
    // The area is saved with the mesh: a change of it is a change of the mesh.
    if (choice == CMeshAreaSel::RESULT_DELETE) {
        if (g_MeshAreaPolyCount > 0) MarkModified(DATA_PART_MESH);
        g_MeshAreaPolyCount = 0;
    } else if (g_EditOp == EDIT_OP_MESH_AREA) {
        // Choosing to edit while area editing is already on switches it off.
        g_EditOp = 0;
    } else {
        g_EditOp = EDIT_OP_MESH_AREA;
        // An existing polygon is kept and edited further unless a fresh start was asked for.
        if (g_MeshAreaPolyCount <= 0 || choice == CMeshAreaSel::RESULT_INIT) {
            InitMeshAreaFromFrame();
            MarkModified(DATA_PART_MESH);
        }
        g_MeshAreaPickIndex = 0;
        // Press, move and Activate act only when this is set, which happens in this branch alone.
        m_Editing = 1;
    }
    g_EditSubOp = 0;
    RedrawMainView();
}

void CEModeMeshArea::Activate()
{
    if (m_Editing) g_EditOp = EDIT_OP_MESH_AREA;
}

void CEModeMeshArea::OnLButtonDown(UINT, CPoint point)
{
    if (!m_Editing) return;
    if (g_View3D) {
        RefuseIn3D();
        return;
    }
    g_MeshAreaPickIndex = 0;
    const int32_t count = std::min(g_MeshAreaPolyCount, MESH_AREA_MAX_POINTS);
    // The last entry repeats the first to close the polygon: with a count of 5 the corners are 1
    // to 4. The loop stops at the first corner in reach, which need not be the nearest.
    for (int32_t k = 1; k < count; ++k) {
        CPoint at;
        if (!PlanToScreen(g_MeshAreaPoly[k].x, g_MeshAreaPoly[k].y, &at)) continue;
        const int dx = at.x - point.x, dy = at.y - point.y;
        if (dx * dx + dy * dy >= MESH_AREA_PICK_RADIUS2) continue;
        g_MeshAreaPickIndex = k;
        break;
    }
}

void CEModeMeshArea::OnMouseMove(UINT flags, CPoint point)
{
    const int32_t count = std::min(g_MeshAreaPolyCount, MESH_AREA_MAX_POINTS);
    const int32_t k = g_MeshAreaPickIndex;
    if (!m_Editing || !(flags & MK_LBUTTON) || g_View3D || k < 1 || k >= count) return;
    ViewPixelToWorld(point.x, point.y, &g_CursorWorldX, &g_CursorWorldY);
    g_MeshAreaPoly[k].x = g_CursorWorldX, g_MeshAreaPoly[k].y = g_CursorWorldY;
    // Corner 1 is stored twice, and moving only one copy would open the polygon.
    if (k == 1) g_MeshAreaPoly[count].x = g_CursorWorldX, g_MeshAreaPoly[count].y = g_CursorWorldY;
    MarkModified(DATA_PART_MESH);
    RedrawMainView();
}

void CEModeMeshArea::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_MESH_AREA); }

void CEModeMeshArea::OnEnd() { EndMeshEditing(); }

// ---- Mode 25: a node's elevation -----------------------------------------------------------

CEModeMeshHeightEdit::CEModeMeshHeightEdit()
{
    g_EditOp = EDIT_OP_MESH_NODE;
    g_EditSubOp = 0;
    g_MeshAreaPickIndex = 0;
    // A negative x means no press yet, so a release whose press came before this mode is ignored
    // in OnLButtonUp.
    m_Press.x = -1;
    RedrawMainView();
}

void CEModeMeshHeightEdit::Activate()
{
    g_EditOp = EDIT_OP_MESH_NODE;
    m_Press.x = -1;
}

void CEModeMeshHeightEdit::OnLButtonDown(UINT, CPoint point) { m_Press = point; }

void CEModeMeshHeightEdit::OnLButtonUp(UINT, CPoint point)
{
    if (m_Press.x < 0 || !IsModeClick(m_Press, point)) return;
    const int32_t node = PickNearestMeshNode(point.x, point.y);
    if (node <= 0) return;
    // The dialog takes no argument, so the node number is set before the redraw and the dialog,
    // and goes back to 0 afterwards.
    g_MeshEditNode = node;
    RedrawMainView();
    CMeshEdit dialog;
    dialog.DoModal();
    g_MeshEditNode = 0;
    RedrawMainView();
}

void CEModeMeshHeightEdit::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_MESH_HEIGHT_EDIT); }

void CEModeMeshHeightEdit::OnEnd() { EndMeshEditing(); }
