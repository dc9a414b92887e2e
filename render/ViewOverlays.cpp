/*
 * Paints interactive marks over the main view: DrawViewOverlays sets the shared projection to
 * screen mode, packs it with the device context into an Overlay and runs the Draw functions in
 * turn, so later items cover earlier ones. They read global selection and edit state, return early
 * when their item is not active, and use Overlay to turn world coordinates into pixels. ItemPen
 * supplies the coloured pens and restores the device context when an item ends. For selected
 * points, stations and mesh nodes, an index of 0 or less means that nothing is selected.
 */
#include "ViewOverlays.h"

#include "ViewProjection.h"
#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfPicks.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshFrameDrag.h"
#include "mesh/MeshModel.h"
#include "modes/ToolWindows.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiConst.h"
#include "platform/user/WinUser.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr COLORREF ORANGE_RED = RGB(255, 69, 0);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF YELLOW = RGB(255, 255, 0);
constexpr COLORREF CYAN = RGB(0, 255, 255);
constexpr int32_t EDIT_OP_AREA_VERTICES = 8192;   // the calculation-area mode moves vertices
constexpr int32_t RND_EDIT_NO_PICK_MARKS = 5;
constexpr int32_t TRI_EDIT_PICK_LINE = 5;
constexpr int DXF_NUMBER_RAISE = 5;

// A solid one-pixel pen selected for one item; the pen before it comes back
// and the pen is deleted when the item ends. Without a pen the current one
// stays in use.
class ItemPen {
public:
    ItemPen(HDC dc, COLORREF color) : m_dc(dc), m_pen(CreatePen(PS_SOLID, 1, color))
    {
        if (m_pen) m_old = SelectObject(dc, m_pen);
    }
    // The old pen must go back first, because GDI does not delete a pen that is still selected. If
    // no old pen was recorded, the stock black pen takes its place.
    ~ItemPen()
    {
        if (!m_pen) return;
        SelectObject(m_dc, m_old ? m_old : GetStockObject(BLACK_PEN));
        DeleteObject(m_pen);
    }
    // A copy would select and delete the same pen twice.
    ItemPen(const ItemPen&) = delete;
    ItemPen& operator=(const ItemPen&) = delete;

private:
    HDC m_dc;
    HPEN m_pen;
    HGDIOBJ m_old = nullptr;
};

enum class Mark { Small, Medium, Handle, StartEnd, Tiny };

// Ellipse takes a bounding box whose corners may come in either order, so the swapped y values are
// harmless. Small spans x - 3 to x + 2, one pixel off centre. The inside is filled with the brush
// selected in dc.
void DrawMark(HDC dc, Mark m, int x, int y)
{
    switch (m) {
    case Mark::Small: Ellipse(dc, x - 3, y + 3, x + 2, y - 2); break;
    case Mark::Medium: Ellipse(dc, x - 3, y - 3, x + 3, y + 3); break;
    case Mark::Handle: Ellipse(dc, x - 4, y + 4, x + 4, y - 4); break;
    case Mark::StartEnd: Ellipse(dc, x - 4, y - 4, x + 3, y + 3); break;
    case Mark::Tiny: Ellipse(dc, x - 2, y + 2, x + 2, y - 2); break;
    }
}

struct Overlay {
    HDC dc;
    const stViewProj* vp;
    RECT client;

    // Only result 0 counts as drawable; any other code from ProjectPointXY rejects the point. In
    // plan view Z has no influence, which is why callers can pass 0.0 there.
    bool Project(double X, double Y, double Z, int* x, int* y) const
    {
        const double w[3] = {X, Y, Z};
        return ProjectPointXY(vp, w, x, y) == 0;
    }
    // Strict on all four sides: a point on pixel column 0 or row 0 counts as outside.
    static bool InsideView(int x, int y) { return x > 0 && x < g_ViewWidth && y > 0 && y < g_ViewHeight; }
    // A mark at the point when it projects (and, with inside, lies inside the view).
    bool MarkAt(Mark m, double X, double Y, double Z, bool inside = false) const
    {
        int x = 0, y = 0;
        if (!Project(X, Y, Z, &x, &y) || (inside && !InsideView(x, y))) return false;
        DrawMark(dc, m, x, y);
        return true;
    }
    // In 3D only SEGMENT_OUTSIDE_3D drops the line. The clipper otherwise returns the combined
    // codes of the two clipped ends, and such a code does not stop the drawing. In plan view any
    // nonzero result does.
    void Segment(double X1, double Y1, double Z1, double X2, double Y2, double Z2) const
    {
        POINT a{}, b{};
        if (vp->is3D) {
            if (ClipProjectSegment3D(vp, X1, Y1, Z1, X2, Y2, Z2, &a, &b) == SEGMENT_OUTSIDE_3D) return;
        } else {
            const double p1[2] = {X1, Y1}, p2[2] = {X2, Y2};
            if (ClipProjectSegment2D(vp, p1, p2, &a, &b) != 0) return;
        }
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
    }
    void Text(int x, int y, const char* text) const { TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text))); }
};

// Point numbers start at 1, so g_RndCount itself is still a valid index.
bool ValidPoint(int32_t n) { return n > 0 && n <= g_RndCount; }

// 1. Picked points A to D with the stretch A-B and the line C-D.
void DrawPickedPoints(const Overlay& o)
{
    // Point A gates the whole group: without it B, C and D are not drawn either.
    if (g_PickPointA <= 0 || g_RndEditMode == RND_EDIT_NO_PICK_MARKS || !g_RndPoints) return;
    ItemPen pen(o.dc, ORANGE_RED);
    const stRndPoint* p = g_RndPoints;
    const int32_t a = g_PickPointA, b = g_PickPointB, c = g_PickPointC, d = g_PickPointD;
    if (ValidPoint(a)) o.MarkAt(Mark::Small, p[a].X, p[a].Y, p[a].Z);
    if (ValidPoint(b)) {
        o.MarkAt(Mark::Small, p[b].X, p[b].Y, p[b].Z);
        if (ValidPoint(a) && (g_RndEditMode != 0 || g_TriEditMode == TRI_EDIT_PICK_LINE))
            o.Segment(p[a].X, p[a].Y, p[a].Z, p[b].X, p[b].Y, p[b].Z);
    }
    if (ValidPoint(c)) o.MarkAt(Mark::Small, p[c].X, p[c].Y, p[c].Z);
    if (ValidPoint(d)) {
        // Once D has its mark, the line C-D is drawn in white; if D does not project, the line
        // keeps the orange pen. The stock pen needs no deletion, and ItemPen still puts the
        // original pen back.
        if (o.MarkAt(Mark::Small, p[d].X, p[d].Y, p[d].Z)) SelectObject(o.dc, GetStockObject(WHITE_PEN));
        if (ValidPoint(c)) o.Segment(p[c].X, p[c].Y, p[c].Z, p[d].X, p[d].Y, p[d].Z);
    }
}

// 2. The point selected in the point list.
void DrawListSelection(const Overlay& o)
{
    if (!ValidPoint(g_RndListSel) || !g_RndPoints) return;
    const stRndPoint& p = g_RndPoints[g_RndListSel];
    int x = 0, y = 0;
    // Tested before the pen is made, so a point off the view costs no GDI object.
    if (!o.Project(p.X, p.Y, p.Z, &x, &y) || !Overlay::InsideView(x, y)) return;
    ItemPen pen(o.dc, RED);
    DrawMark(o.dc, Mark::Medium, x, y);
}

// 3. The mesh node under elevation edit.
void DrawMeshEditNode(const Overlay& o)
{
    if (g_MeshEditNode <= 0) return;
    CMeshCellLock lock(g_MeshCellsMem);
    // The node must lie below Held(), the number of cells in the locked block. The lock object
    // lives until the function returns, after the last read of c.
    if (!lock.Get() || g_MeshEditNode >= lock.Held()) return;
    const stMeshCell& c = lock.Get()[g_MeshEditNode];
    ItemPen pen(o.dc, ORANGE_RED);
    o.MarkAt(Mark::Small, c.X, c.Y, c.PlanFlag ? c.PlanZ : c.Z);
}

// 4. The IP and the station selected in the alignment windows.
void DrawAlignmentSelection(const Overlay& o)
{
    const bool ownHeights = g_RsnCalcMode == RSN_CALC_CROSS_SHAPED;
    // Outside the cross-shaped mode the selection is drawn at the highest data elevation instead
    // of its own height. This matters in 3D only.
    const double top = g_ElevColorParams.DataMaxZ;
    const int32_t ipCount = std::min(g_IpCount, IP_TABLE_SIZE);
    if (g_IpListSel > 0 && g_IpListSel <= ipCount) {
        const stIpPoint& ip = g_IpPoints[g_IpListSel];
        // The last entry counts as filled in only when both coordinates are nonzero. With
        // g_IpCount 5, selecting entry 5 with x = 0 draws nothing, while entry 3 is drawn whatever
        // its coordinates.
        if (g_IpListSel < g_IpCount || (ip.x != 0.0 && ip.y != 0.0)) {
            ItemPen pen(o.dc, ORANGE_RED);
            o.MarkAt(Mark::Handle, ip.x, ip.y, ownHeights ? ip.z : top);
        }
    }
    if (g_StationListSel > 0 && g_StationListSel <= g_RsnStationCount && g_RsnStations) {
        const stRsnStation& st = g_RsnStations[g_StationListSel];
        if (g_StationListSel < g_RsnStationCount || (st.x != 0.0 && st.y != 0.0)) {
            ItemPen pen(o.dc, ORANGE_RED);
            const double z = ownHeights ? st.profileHeight : top;
            // Both arms start at the station and use the same z, so the cross line is level in 3D.
            o.Segment(st.x, st.y, z, st.leftX, st.leftY, z);
            o.Segment(st.x, st.y, z, st.rightX, st.rightY, z);
        }
    }
}

// 5. The section shown in the cross-section window.
void DrawCurrentSection(const Overlay& o)
{
    if (g_OdnCurrent <= 0 || g_OdnShownCount < g_OdnCurrent) return;
    if (o.vp->is3D) {
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnStation* s = lock.Block() ? GetOdnRecord(lock.Block(), g_OdnCurrent) : nullptr;
        if (!s) return;
        ItemPen pen(o.dc, ORANGE_RED);
        // Each side is a chain that starts again at the centre point and runs outwards row by row.
        // One row holds a left and a right point, so the two passes read the same rows with
        // different counts.
        for (bool left : {true, false}) {
            double X = s->centreX, Y = s->centreY, Z = s->groundHeight;
            const int32_t n = OdnRowsHeld(s, left ? s->leftCount : s->rightCount);
            for (int32_t r = 1; r <= n; ++r) {
                const stOdnPoint& p = *OdnRow(s, r);
                const double pX = left ? p.leftX : p.rightX, pY = left ? p.leftY : p.rightY;
                const double pZ = left ? p.leftHeight : p.rightHeight;
                o.Segment(X, Y, Z, pX, pY, pZ);
                X = pX, Y = pY, Z = pZ;
            }
        }
        return;
    }
    // Plan view needs only the straight line through the station, so it reads the station table
    // and leaves the section block unlocked.
    if (!g_RsnStations || g_OdnCurrent > g_RsnStationCount) return;
    const stRsnStation& st = g_RsnStations[g_OdnCurrent];
    if (g_OdnCurrent == g_RsnStationCount && (st.x == 0.0 || st.y == 0.0)) return;
    ItemPen pen(o.dc, ORANGE_RED);
    o.Segment(st.x, st.y, 0.0, st.leftX, st.leftY, 0.0);
    o.Segment(st.x, st.y, 0.0, st.rightX, st.rightY, 0.0);
}

// 6. The mesh frame with its handles, and the calculation area (plan view).
void DrawMeshFrame(const Overlay& o)
{
    if (!g_MeshValid || !g_ShowMesh) return;
    const bool vertexEdit = g_EditOp == EDIT_OP_AREA_VERTICES;
    {
        UpdateMeshFrame(0, 0);
        // This pen ends with the inner block, so the device context has its former pen back before
        // the yellow one is selected.
        ItemPen pen(o.dc, ORANGE_RED);
        POINT h[MESH_FRAME_HANDLES];
        // Handles are stored as x, y pairs relative to the screen centre with y pointing up. With
        // the centre at (400, 300), the pair (50, 20) becomes pixel (450, 280).
        for (int i = 0; i < MESH_FRAME_HANDLES; ++i)
            h[i] = {o.vp->screenCenterX + g_MeshHandleScreen[2 * i], o.vp->screenCenterY - g_MeshHandleScreen[2 * i + 1]};
        MoveToEx(o.dc, h[0].x, h[0].y, nullptr);
        // Handles 0 to 3 are the frame corners in drawing order; ending with 0 closes the outline.
        for (int i : {1, 2, 3, 0}) LineTo(o.dc, h[i].x, h[i].y);
        // Handle 0 is a square and stays visible during vertex editing; the round handles below do
        // not.
        Rectangle(o.dc, h[0].x - 4, h[0].y + 4, h[0].x + 4, h[0].y - 4);
        for (int i = 1; i < MESH_FRAME_HANDLES && !vertexEdit; ++i) {
            const RECT& c = o.client;
            if (h[i].x > c.left && h[i].x < c.right && h[i].y > c.top && h[i].y < c.bottom)
                DrawMark(o.dc, Mark::Handle, h[i].x, h[i].y);
        }
    }
    const int32_t n = std::min(g_MeshAreaPolyCount, MESH_AREA_MAX_POINTS);
    if (n <= 0) return;
    ItemPen pen(o.dc, YELLOW);
    const stMeshAreaPt* a = g_MeshAreaPoly;
    // Vertices count from 1 and no line joins n back to 1, so the outline is closed only if the
    // last vertex repeats the first. With n = 5 there are four segments, and the handles below go
    // on vertices 2 to 5.
    for (int32_t i = 2; i <= n; ++i) o.Segment(a[i - 1].x, a[i - 1].y, 0.0, a[i].x, a[i].y, 0.0);
    for (int32_t i = 2; i <= n && vertexEdit; ++i) o.MarkAt(Mark::Handle, a[i].x, a[i].y, 0.0);
}

// 7. The cursor and the control-point pairs of the drawing placement.
void DrawDxfPlacement(const Overlay& o)
{
    if (!g_DxfPosSetDlg) return;
    ItemPen pen(o.dc, CYAN);
    const stDxfGeoref& g = g_DxfGeoref;
    o.MarkAt(Mark::Small, g.currentX, g.currentY, 0.0, true);
    for (int k = 0; k < DXF_CONTROL_POINTS; ++k) {
        if (!g.pointFlag[k]) continue;
        const double* s = g.survey[k];   // (Y, X)
        const double* p = g.picked[k];
        int sx = 0, sy = 0, px = 0, py = 0;
        // The pairs are stored as (Y, X), hence index 1 before index 0.
        const bool sIn = o.Project(s[1], s[0], 0.0, &sx, &sy), pIn = o.Project(p[1], p[0], 0.0, &px, &py);
        const bool sShown = sIn && Overlay::InsideView(sx, sy), pShown = pIn && Overlay::InsideView(px, py);
        if (sShown) DrawMark(o.dc, Mark::Small, sx, sy);
        if (pShown) DrawMark(o.dc, Mark::Small, px, py);
        // The connecting line needs both ends projected but only one inside the view, so a pair
        // with one end off the view still shows its direction.
        if (sIn && pIn && (sShown || pShown)) {
            MoveToEx(o.dc, sx, sy, nullptr);
            LineTo(o.dc, px, py);
        }
    }
}

// 8. Numbers of the drawing elements picked in the information panel (two or more).
void DrawDxfPickNumbers(const Overlay& o)
{
    if (!g_ShowBackDxf || g_DxfVertexCount <= 0 || g_DxfEditList.size() < 2) return;
    char text[16];
    for (size_t i = 0; i < g_DxfEditList.size(); ++i) {
        int x = 0, y = 0;
        if (!o.Project(g_DxfEditList[i].x, g_DxfEditList[i].y, 0.0, &x, &y) || !Overlay::InsideView(x, y)) continue;
        // The number is the position in the pick list, so skipped elements leave gaps: the third
        // pick stays "3" when the second is off the view.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(i + 1));
        o.Text(x, y - DXF_NUMBER_RAISE, text);
    }
}

// 9. The quick-section or tower line with its "S" and "E".
void DrawSectionLine(const Overlay& o)
{
    const int32_t ends = std::min(g_QdnClickCount, 2);
    if (ends < 1) return;
    {
        // The first end's screen position follows the view.
        int x = 0, y = 0;
        // This writes to the shared g_LineEnds. When the end does not project, its previous screen
        // position stays.
        if (o.Project(g_LineEnds[0].X, g_LineEnds[0].Y, g_LineEnds[0].Z, &x, &y))
            g_LineEnds[0].screenX = x, g_LineEnds[0].screenY = y;
    }
    ItemPen pen(o.dc, RED);
    const stQdnSection& q = g_QdnSection;
    if (o.vp->is3D) {
        if (ends != 2) return;
        // Elements run from 1 to count, so the highest usable index is QDN_SIDE_ELEMENTS - 1.
        const int32_t n = std::min(q.right.count, QDN_SIDE_ELEMENTS - 1), m = q.left.count;
        const stQdnSide &r = q.right, &l = q.left;
        for (int32_t j = 1; j <= n; ++j) {
            // A left count that is the exact negative of the right count means paired sides,
            // joined point by point. With counts 4 and -4, four lines l[j] to r[j] appear; with 4
            // and 0, the right side becomes a chain of three lines.
            if (m == -n)
                o.Segment(l.x[j], l.y[j], l.height[j], r.x[j], r.y[j], r.height[j]);
            else if (j >= 2)
                o.Segment(r.x[j - 1], r.y[j - 1], r.height[j - 1], r.x[j], r.y[j], r.height[j]);
            int x = 0, y = 0;
            // Skips the letters only; the segment for j is already drawn.
            if (!o.Project(r.x[j], r.y[j], r.height[j], &x, &y)) continue;
            for (int e = 0; e < 2; ++e) {
                // "S" belongs to element 1 and "E" to element n, so with n = 1 both are handled in
                // the same pass.
                if (j != (e == 0 ? 1 : n)) continue;
                const char* letter = e == 0 ? "S" : "E";
                // With the tower window open, the letters move from the section elements to the
                // clicked line ends and gain a tiny mark.
                if (!g_TowerDlg) {
                    o.Text(x, y, letter);
                    continue;
                }
                int ex = 0, ey = 0;
                if (!o.Project(g_LineEnds[e].X, g_LineEnds[e].Y, g_LineEnds[e].Z, &ex, &ey)) continue;
                o.Text(ex, ey, letter);
                DrawMark(o.dc, Mark::Tiny, ex, ey);
            }
        }
        return;
    }
    if (q.left.count == 0 && q.right.count == 0) return;
    for (int32_t j = 0; j < ends; ++j) {
        const stLineEnd& e = g_LineEnds[j];
        int x = 0, y = 0;
        if (o.Project(e.X, e.Y, e.Z, &x, &y)) {
            DrawMark(o.dc, Mark::StartEnd, x, y);
            o.Text(x, y, j == 0 ? "S" : "E");
        }
        // Drawn even when an end did not project, since Segment clips the line on its own.
        if (j >= 1) o.Segment(g_LineEnds[j - 1].X, g_LineEnds[j - 1].Y, 0.0, e.X, e.Y, 0.0);
    }
}

}  // namespace

void DrawViewOverlays(HWND view, HDC dc)
{
    if (!dc) return;
    // Needed before any item is drawn: g_ViewProj is shared, and PickPointOnPlaneZ leaves it in
    // centred mode, which would shift and flip the marks.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    Overlay o{dc, &g_ViewProj, {0, 0, g_ViewWidth, g_ViewHeight}};
    if (view) GetClientRect(view, &o.client);
    const bool plan = !o.vp->is3D;
    DrawPickedPoints(o);
    DrawListSelection(o);
    DrawMeshEditNode(o);
    // In 3D the alignment selection gives way when the sections are shown; in plan view it is
    // drawn regardless.
    if (plan || !g_ShowSections) DrawAlignmentSelection(o);
    DrawCurrentSection(o);
    if (plan) DrawMeshFrame(o);
    DrawDxfPlacement(o);
    DrawDxfPickNumbers(o);
    DrawSectionLine(o);
}
