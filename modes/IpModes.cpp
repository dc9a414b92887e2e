// The IP tools of the plan view; see IpModes.h.

#include "modes/IpModes.h"

#include "alignment/IpClicks.h"
#include "alignment/IpSetDlg.h"
#include "alignment/RouteSettings.h"
#include "alignment/RouteWindows.h"
#include "alignment/SnapRefDlg.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "dxf/DxfStore.h"
#include "app/EditPoint.h"
#include "modes/ModeFactory.h"
#include "modes/SnapClick.h"
#include "modes/ToolWindows.h"
#include "modes/Trackers.h"
#include "platform/res/Resources.h"
#include "render/DxfSnap.h"
#include "render/Picking.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "sections/ProfileOverlay.h"
#include "sections/SectionState.h"
#include "tin/TinHeight.h"
#include "ui/AlphaMessage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Turns mouse input into edits of the IP table g_IpPoints, whose entries 1 to g_IpCount are in
// use, and draws the rubber lines and 3D previews that go with them. The editing modes set
// g_EditOp and g_EditSubOp and pass their clicks to free functions that place, edit, delete or
// insert. Placing, editing and deleting select an entry in g_IpListSel and load a copy into
// g_EditIp before asking the user. Placing appends the record first and takes it back when the
// entry dialog is cancelled. The section tool fills the same table, so starting it empties the
// list.
constexpr UINT IDS_DELETE_NUMBERED = 5174;   // "%s%dを削除します。\nよろしいですか"
constexpr UINT IDS_DELETE_NAMED = 5175;      // "%sを削除します。\nよろしいですか"
constexpr UINT IDS_IP_LIMIT = 5252;          // "ＩＰ点数が制限に達しました"
constexpr UINT IDS_SAME_POSITION = 5719;     // "同一座標には設定できません"
constexpr UINT IDS_SET_IN_3D = 5784;         // "立体表示中は設定できません"
constexpr UINT IDS_STATION_MEMORY = 5797;    // "路線データ用のメモリが確保できませんでした。"
// Compared with squared pixel distances, so an IP is picked from up to about 80 pixels away.
constexpr int32_t IP_PICK_RADIUS2 = 80 * 80;
constexpr double SAME_IP = 0.001;
const char* const IP_PROMPT = "Shift + マウスクリックで連続入力できます";
const char* const SECTION_PROMPT = "Shift + マウスクリック : 連続入力できます";

void ShowError(UINT id) { AfxMessageBox(LoadStringOrEmpty(id), MB_ICONERROR); }

// Red lines from the plan points to the cursor over the freshly painted view,
// and the plan distance from the first of them when a read-out is given.
void DrawRubberLines(CPoint cursor, std::initializer_list<const stIpPoint*> from, const char* readout)
{
    // Repainting first wipes the lines drawn for the previous cursor position, which are not
    // stored anywhere. It also happens in 3D, where no lines follow.
    RedrawMainView();
    if (!g_MainView || !IsWindow(g_MainView->m_hWnd) || g_View3D) return;
    CViewDrawDC dc(false);
    if (!dc) return;
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    for (const stIpPoint* ip : from) {
        CPoint p;
        if (!ip || !PlanViewPixel(ip->x, ip->y, &p)) continue;
        dc->MoveTo(p.x, p.y);
        dc->LineTo(cursor.x, cursor.y);
    }
    // The pen is a local object and must be out of the device context before it is destroyed.
    dc->SelectObject(old);
    // The list must hold at least one entry, since the first is read without a check. That entry
    // may be null, and then no distance is shown.
    const stIpPoint* first = *from.begin();
    if (!readout || !first) return;
    double X = 0, Y = 0;
    ViewPixelToWorld(cursor.x, cursor.y, &X, &Y);
    char text[64];
    // The read-out is itself the format string and must take exactly one double: world offsets of
    // 3 and 4 give 5 and print as 5.000, padded to ten characters.
    std::snprintf(text, sizeof text, readout, std::hypot(X - first->x, Y - first->y));
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkColor(RGB(0, 0, 0));
    dc->SetBkMode(OPAQUE);
    dc->TextOut(20, 10, text);
}

// Lets callers ask for neighbours that do not exist: when IP 1 is dragged, index 0 gives null and
// DrawRubberLines skips it, leaving only the line to IP 2.
const stIpPoint* IpOrNull(int32_t i) { return i >= 1 && i <= g_IpCount ? &g_IpPoints[i] : nullptr; }

// ---- The 3D previews of the placing tools --------------------------------------------------------

constexpr uint32_t PREVIEW_GREY = 0x999999;
constexpr COLORREF MARKER_RED = RGB(255, 0, 0);
constexpr int MARKER_RADIUS = 4;

// The main projection clipped to the view's picture, for the previews.
void SetupPreviewProjection()
{
    // The corners are the last pixel column and row, hence the - 1: a picture 800 pixels wide is
    // clipped to 0..799.
    const RECT clip{0, 0, g_RenderTarget.width - 1, g_RenderTarget.height - 1};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
}

// The screen point of (X, Y, Z); false for a height that is no number or a
// point off the screen.
bool ScreenPoint(double X, double Y, double Z, POINT* p)
{
    // PlaceIpPoint stores infinity as the height of an IP whose height is unknown, so such IPs
    // drop out of the previews here.
    if (!std::isfinite(Z)) return false;
    const double w[3] = {X, Y, Z};
    int x = 0, y = 0;
    if (ProjectPointXY(&g_ViewProj, w, &x, &y) != 0) return false;
    *p = POINT{x, y};
    return true;
}

// A grey dotted line from (X, Y, Z) up to the top of the points, when both ends show.
bool DrawPreviewVertical(double X, double Y, double Z)
{
    POINT a, b;
    if (!ScreenPoint(X, Y, Z, &a) || !ScreenPoint(X, Y, g_RndZMax, &b)) return false;
    const stFrameLine line{a.x, a.y, b.x, b.y, PREVIEW_GREY};
    DrawFrameLineDotted(&line);
    return true;
}

// A grey line between two points, when both show.
void DrawPreviewLine(double X1, double Y1, double Z1, double X2, double Y2, double Z2)
{
    POINT a, b;
    if (ScreenPoint(X1, Y1, Z1, &a) && ScreenPoint(X2, Y2, Z2, &b)) DrawFrameLine(a.x, a.y, b.x, b.y, PREVIEW_GREY);
}

// The IPs placed so far at their ground heights: each with a dotted vertical
// (with the sections shown: at it and at the one before), joined to the one
// before while the chain of IPs with a known height on the screen is unbroken.
void DrawIpChainPreview()
{
    SetupPreviewProjection();
    bool chained = false;
    POINT before{};
    for (int32_t i = 1; i <= g_IpCount; ++i) {
        const stIpPoint& ip = g_IpPoints[i];
        POINT p;
        if (!ScreenPoint(ip.x, ip.y, ip.z, &p)) {
            // A gap is not bridged: if IP 3 of four has no height, 1 and 2 are joined, while 4
            // stands alone and starts a new chain. The point in before counts only while chained
            // is true.
            chained = false;
            continue;
        }
        if (g_ShowSections == 0) {
            DrawPreviewVertical(ip.x, ip.y, ip.z);
        } else if (i > 1) {
            const stIpPoint& prev = g_IpPoints[i - 1];
            DrawPreviewVertical(prev.x, prev.y, prev.z);
            DrawPreviewVertical(ip.x, ip.y, ip.z);
        }
        if (chained) DrawFrameLine(before.x, before.y, p.x, p.y, PREVIEW_GREY);
        before = p;
        chained = true;
    }
}

// The section tool's points and the arbitrary sections (every station while
// the sections are hidden) at their heights.
void DrawSectionSetPreview()
{
    SetupPreviewProjection();
    if (g_IpCount >= 1 && g_ShowSections == 0) DrawPreviewVertical(g_IpPoints[1].x, g_IpPoints[1].y, g_IpPoints[1].z);
    // Both ends are in the table while the second point's entry dialog is open, so the line can
    // already be seen before the section station is made.
    if (g_IpCount == 2) {
        const stIpPoint& a = g_IpPoints[1];
        const stIpPoint& b = g_IpPoints[2];
        DrawPreviewLine(a.x, a.y, a.z, b.x, b.y, b.z);
    }
    if (!g_RsnStations) return;
    for (int32_t i = 1; i <= g_RsnStationCount; ++i) {
        const stRsnStation& s = g_RsnStations[i];
        if (s.kind != RSN_KIND_SECTION && g_ShowSections != 0) continue;
        DrawPreviewLine(s.leftX, s.leftY, s.leftHeight, s.rightX, s.rightY, s.rightHeight);
        if (g_ShowSections == 0) {
            DrawPreviewVertical(s.leftX, s.leftY, s.leftHeight);
            DrawPreviewVertical(s.rightX, s.rightY, s.rightHeight);
        }
    }
}

// In 3D while the entry dialog of a placed point is up: a red circle round the
// point and, when asked, rubber lines from it to the picked IP at the top of
// the points and from the IP before to the picked one.
void DrawMarkerOverlay(CDC* dc, const stIpMarker& marker, CPen* rubberPen, bool linesToPicked)
{
    if (!dc || !g_View3D || !marker.present) return;
    // The previews leave the shared g_ViewProj clipped to the picture, so it is set up again here
    // without that rectangle.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    int mx = 0, my = 0;
    if (ProjectXYZ(&g_ViewProj, marker.X, marker.Y, marker.Z, &mx, &my) != 0) return;
    CPen red(PS_SOLID, 1, MARKER_RED);
    CPen* old = dc->SelectObject(&red);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    // GDI leaves out the right and bottom edge of the bounding rectangle; the + 1 makes the circle
    // symmetric, from 4 pixels before the centre to 4 after it.
    dc->Ellipse(mx - MARKER_RADIUS, my - MARKER_RADIUS, mx + MARKER_RADIUS + 1, my + MARKER_RADIUS + 1);
    dc->SelectObject(oldBrush);
    if (linesToPicked && g_IpListSel >= 1 && g_IpListSel <= g_IpCount) {
        dc->SelectObject(rubberPen);
        const stIpPoint& picked = g_IpPoints[g_IpListSel];
        int px = 0, py = 0;
        if (ProjectXYZ(&g_ViewProj, picked.x, picked.y, g_RndZMax, &px, &py) == 0) {
            dc->MoveTo(mx, my);
            dc->LineTo(px, py);
            // For the first IP this refers to entry 0, which is not one of the IPs in use; the
            // g_IpListSel > 1 test below keeps it from being drawn.
            const stIpPoint& prev = g_IpPoints[g_IpListSel - 1];
            int qx = 0, qy = 0;
            if (g_IpListSel > 1 && ProjectXYZ(&g_ViewProj, prev.x, prev.y, g_RndZMax, &qx, &qy) == 0) {
                dc->MoveTo(qx, qy);
                dc->LineTo(px, py);
            }
        }
    }
    // The saved pen is older than both pens used here, so this one call also releases rubberPen if
    // it was selected.
    dc->SelectObject(old);
}

// Runs the entry dialog with the cursor moved aside; its result.
INT_PTR RunIpEntry()
{
    CCursorAside aside;
    CIpSet dialog(AfxGetMainWnd());
    return dialog.DoModal();
}

} // namespace

// ---- The clicks ----------------------------------------------------------------------------------

void PlaceIpPoint(UINT flags, CPoint point, stIpMarker* marker)
{
    // Cleared ahead of every early return, so a refused click cannot leave the previous point's
    // circle on show.
    if (marker) marker->present = 0;
    if (ClickRefused(flags, 0)) return;
    // A pixel alone does not fix a ground position in 3D, so only the two snaps to existing
    // geometry are accepted there.
    if (g_View3D && g_SnapMode != SNAP_DXF_VERTEX && g_SnapMode != SNAP_RANDOM_POINT) {
        ShowError(IDS_SET_IN_3D);
        return;
    }
    if (g_IpCount >= IP_MOUSE_LIMIT) {
        ShowError(IDS_IP_LIMIT);
        return;
    }
    stSnapped s;
    if (!SnapClick(point, &s)) return;
    if (PickNearestIp(s.pixel.x, s.pixel.y, 1) != 0) {
        ShowError(IDS_SAME_POSITION);
        return;
    }
    if (!s.hasZ && g_TriValid && g_TriLineCount > 0) {
        // TinInterpolateZ delivers its result in g_EditPoint.Z. Presetting infinity makes a
        // missing result recognisable: if the value is still not finite, the point stays without a
        // height.
        g_EditPoint.Z = std::numeric_limits<double>::infinity();
        TinInterpolateZ(s.X, s.Y);
        if (std::isfinite(g_EditPoint.Z)) {
            s.Z = g_EditPoint.Z;
            s.hasZ = true;
        }
    }
    // In 3D the pixel test above is backed by world coordinates. An IP counts as the same when
    // both axes differ by at most 0.001: with equal Y, a gap of 0.0005 in X is refused and one of
    // 0.002 is accepted.
    if (g_View3D) {
        for (int32_t i = 1; i <= g_IpCount; ++i)
            if (std::fabs(g_IpPoints[i].x - s.X) <= SAME_IP && std::fabs(g_IpPoints[i].y - s.Y) <= SAME_IP) {
                ShowError(IDS_SAME_POSITION);
                return;
            }
    }
    // Without a height the marker stays absent and no circle is drawn, but the IP is still placed,
    // with infinity as its height.
    if (s.hasZ && marker) *marker = {1, s.X, s.Y, s.Z};
    const double z = s.hasZ ? s.Z : std::numeric_limits<double>::infinity();
    if (!AppendIp(NewIpRecord(s.X, s.Y, z, g_EditOp))) {
        ShowError(IDS_IP_LIMIT);
        return;
    }
    // Selection and working copy are set before the dialog opens; DrawMarkerOverlay also reads the
    // selection while the dialog is up.
    g_IpListSel = g_IpCount;
    g_EditIp = g_IpPoints[g_IpCount];
    RedrawMainView();
    if (flags & MK_SHIFT) {
        RedrawMainViewFull();
    } else if (RunIpEntry() != 0) {
        // A non-zero result is a cancel. The record was appended last, so lowering the count is
        // enough to drop it.
        --g_IpCount;
    }
    // Tested after the dialog: cancelling the second point has brought the count back to 1, so no
    // section is made from it.
    if (g_EditOp == EDIT_OP_SECTION_SET && g_IpCount == 2) {
        if (!MakeSectionFromIpPair()) {
            ShowError(IDS_STATION_MEMORY);
            return;
        }
        RedrawMainViewFull();
    }
}

// g_IpListSel chooses between two uses. Outside 1..g_IpCount the click picks an IP and opens it
// with its stored position; otherwise a drag has ended and g_EditIp gets the new X and Y. The
// table entry of a dragged IP is not changed here, only the copy that goes into the dialog.
void EditIpPointAtClick(UINT flags, int x, int y, double X, double Y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL)) return;
    if (g_IpListSel < 1 || g_IpListSel > g_IpCount) {
        g_IpListSel = PickNearestIp(x, y, IP_PICK_RADIUS2);
        if (g_IpListSel < 1) return;
        // Numbering starts at 1, so this copy into entry 0 overwrites no IP.
        g_IpPoints[0] = g_IpPoints[g_IpListSel];
        g_EditIp = g_IpPoints[g_IpListSel];
    } else {
        g_EditIp = g_IpPoints[g_IpListSel];
        g_EditIp.x = X;
        g_EditIp.y = Y;
    }
    RunIpEntry();
}

void DeleteIpPointAtClick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL)) return;
    const int32_t i = PickNearestIp(x, y, IP_PICK_RADIUS2);
    if (i < 1) return;
    g_IpListSel = i;
    g_EditIp = g_IpPoints[i];
    // The question blocks, so the selection is set and the view repainted before it appears.
    g_RedrawFlags = 0;
    RedrawMainView();
    CString question;
    // The length is bounded by the field size because a name that fills the field has no
    // terminating zero.
    const CString name(g_EditIp.name, static_cast<int>(strnlen(g_EditIp.name, sizeof g_EditIp.name)));
    // A number of 0 means the IP goes by its name alone; name IP with number 3 is shown as IP3.
    if (g_EditIp.number != 0) question.Format(LoadStringOrEmpty(IDS_DELETE_NUMBERED), name.GetString(), g_EditIp.number);
    else question.Format(LoadStringOrEmpty(IDS_DELETE_NAMED), name.GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        DeleteIpRecord(i);
        g_RedrawFlags = -1;
    }
    // Cleared for both answers, since after a deletion the index could stand for a different
    // record.
    g_IpListSel = 0;
    RedrawMainView();
}

// Works from the unsnapped world position of the click, and unlike placing it opens no entry
// dialog.
void InsertIpPointAtClick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL)) return;
    double X = 0, Y = 0;
    ViewPixelToWorld(x, y, &X, &Y);
    const int32_t leg = FindNearestIpLeg(X, Y, g_ViewScale);
    if (leg < 1) return;
    if (!InsertIpOnLeg(leg, X, Y)) {
        ShowError(IDS_IP_LIMIT);
        return;
    }
    g_RedrawFlags = -1;
}

// ---- Mode 26 -------------------------------------------------------------------------------------

CEModeIPSet::CEModeIPSet()
{
    Activate();
    OpenSnapWindow();
    if (g_SnapRefDlg) g_SnapRefDlg->ShowSectionButton(MODE_IP_SET);
}

void CEModeIPSet::Activate()
{
    ShowModePrompt(IP_PROMPT, true);
    g_EditOp = EDIT_OP_IP;
    g_EditSubOp = IP_SUB_PLACE;
    g_ShowAlignment = -1;
    m_Marker.present = 0;
    RedrawMainView();
}

void CEModeIPSet::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsClick(point)) return;
    PlaceIpPoint(flags, point, &m_Marker);
    // The entry dialog runs inside PlaceIpPoint, so the marker is needed only during that call;
    // clearing it before the full redraw takes the circle off the view.
    m_Marker.present = 0;
    RedrawMainViewFull();
}

void CEModeIPSet::OnMouseMove(UINT, CPoint point)
{
    if (g_IpCount <= 0) return;
    // Without sampling the line is drawn at once; with it, only a request is left, and in 3D not
    // even that.
    if (!g_SampleOnIpInput) {
        DrawRubberLines(point, {IpOrNull(g_IpCount)}, "L : %10.3f  ");
        return;
    }
    // The section under the rubber line, drawn by the view's paint.
    const stIpPoint& last = g_IpPoints[g_IpCount];
    CPoint start;
    if (g_View3D || !PlanViewPixel(last.x, last.y, &start)) return;
    double X = 0, Y = 0;
    ViewPixelToWorld(point.x, point.y, &X, &Y);
    RequestProfileOverlay(start, point, RGB(255, 0, 0), RGB(255, 255, 0), std::hypot(X - last.x, Y - last.y));
}

void CEModeIPSet::DrawBackBuffer()
{
    if (g_View3D) DrawIpChainPreview();
}

void CEModeIPSet::DrawOverlay(CDC* dc) { DrawMarkerOverlay(dc, m_Marker, &m_RubberPen, true); }

void CEModeIPSet::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_IP_SET); }

void CEModeIPSet::UpdateCommandUI()
{
    if (g_SnapRefDlg && IsWindow(g_SnapRefDlg->m_hWnd) && g_SnapRefDlg->IsWindowEnabled())
        g_SnapRefDlg->ShowSectionButton(MODE_IP_SET);
}

void CEModeIPSet::OnEnd()
{
    g_EditOp = 0;
    g_EditSubOp = 0;
    g_IpListSel = 0;
    CloseSnapWindow();
    HideAlphaMessage();
}

// ---- Modes 27 and 29 -----------------------------------------------------------------------------

CEModeIPInsert::CEModeIPInsert() { Activate(); }

void CEModeIPInsert::Activate()
{
    g_EditOp = EDIT_OP_IP;
    g_EditSubOp = IP_SUB_INSERT;
    RedrawMainView();
}

void CEModeIPInsert::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsClick(point)) return;
    InsertIpPointAtClick(flags, point.x, point.y);
    RedrawMainView();
}

void CEModeIPInsert::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_IP_INSERT); }

void CEModeIPInsert::OnEnd()
{
    g_EditOp = 0;
    g_EditSubOp = 0;
}

CEModeIPDelete::CEModeIPDelete() { Activate(); }

void CEModeIPDelete::Activate()
{
    g_EditOp = EDIT_OP_IP;
    g_EditSubOp = IP_SUB_DELETE;
    RedrawMainView();
}

void CEModeIPDelete::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsClick(point)) return;
    DeleteIpPointAtClick(flags, point.x, point.y);
    RedrawMainView();
}

void CEModeIPDelete::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_IP_DELETE); }

void CEModeIPDelete::OnEnd()
{
    g_EditOp = 0;
    g_EditSubOp = 0;
}

// ---- Mode 28 -------------------------------------------------------------------------------------

CEModeIPEdit::CEModeIPEdit()
{
    Activate();
    OpenSnapWindow();
}

void CEModeIPEdit::Activate()
{
    // OnMouseMove looks at the selection and not at the button, so a leftover index would draw
    // rubber lines before anything was pressed.
    g_IpListSel = 0;
    g_EditOp = EDIT_OP_IP;
    g_EditSubOp = IP_SUB_EDIT;
    RedrawMainView();
}

void CEModeIPEdit::OnLButtonDown(UINT flags, CPoint point)
{
    g_IpListSel = 0;
    CEPressModeBase::OnLButtonDown(flags, point);
    // In 3D nothing can be dragged: the selection stays 0, and the release can only act as a click
    // that picks an IP.
    if (g_View3D) return;
    g_IpListSel = PickNearestIp(point.x, point.y, IP_PICK_RADIUS2);
    if (g_IpListSel) RedrawMainView();
}

void CEModeIPEdit::OnMouseMove(UINT, CPoint point)
{
    if (g_IpListSel < 1 || g_IpListSel > g_IpCount) return;
    DrawRubberLines(point, {IpOrNull(g_IpListSel - 1), IpOrNull(g_IpListSel + 1)}, nullptr);
}

void CEModeIPEdit::OnLButtonUp(UINT flags, CPoint point)
{
    if (g_IpListSel == 0 && !IsClick(point)) return;
    // A press that moved less than the slop on both axes is a click even though it picked an IP.
    // Dropping the selection makes EditIpPointAtClick pick again and keep the stored position,
    // instead of shifting the IP by a few pixels.
    if (std::abs(point.x - m_Press.x) < MODE_CLICK_SLOP && std::abs(point.y - m_Press.y) < MODE_CLICK_SLOP)
        g_IpListSel = 0;
    CPoint target = point;
    double X = 0, Y = 0;
    if (g_IpListSel > 0) {
        stSnapped s;
        if (!SnapClick(point, &s)) {
            // A failed snap gives up the drag: no dialog opens and the IP stays where it was.
            g_IpListSel = 0;
            RedrawMainView();
            return;
        }
        target = s.pixel;
        X = s.X, Y = s.Y;
        // The snapped target can lie away from the cursor, so the lines are drawn again to where
        // the IP will really go before the dialog opens.
        if (g_SnapMode != SNAP_FREE) DrawRubberLines(target, {IpOrNull(g_IpListSel - 1), IpOrNull(g_IpListSel + 1)}, nullptr);
    } else {
        ViewPixelToWorld(point.x, point.y, &X, &Y);
    }
    EditIpPointAtClick(flags, target.x, target.y, X, Y);
    RedrawMainView();
}

void CEModeIPEdit::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_IP_EDIT); }

void CEModeIPEdit::OnEnd()
{
    g_EditOp = 0;
    g_EditSubOp = 0;
    CloseSnapWindow();
}

// ---- Mode 31 -------------------------------------------------------------------------------------

CEModeRsnSet::CEModeRsnSet()
{
    Activate();
    ShowModePrompt(SECTION_PROMPT, false);
    // The table serves as the scratch list here, so IPs still in it are discarded. This is done in
    // the constructor and not in Activate, so activating the mode again keeps a first point
    // already placed.
    g_IpCount = 0;
    OpenSnapWindow();
}

void CEModeRsnSet::Activate()
{
    g_EditSubOp = 0;
    g_EditOp = EDIT_OP_SECTION_SET;
    g_ShowAlignment = -1;
    m_Marker.present = 0;
    RedrawMainView();
}

void CEModeRsnSet::OnLButtonUp(UINT flags, CPoint point)
{
    // No click test comes first as in mode 26, so a release places the point even after the mouse
    // has moved.
    PlaceIpPoint(flags, point, &m_Marker);
    m_Marker.present = 0;
    RedrawMainViewFull();
}

void CEModeRsnSet::OnMouseMove(UINT, CPoint point)
{
    if (g_IpCount <= 0) return;
    DrawRubberLines(point, {IpOrNull(g_IpCount)}, "L:%10.3f  ");
}

void CEModeRsnSet::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_RSN_SET); }

void CEModeRsnSet::DrawBackBuffer()
{
    if (g_View3D) DrawSectionSetPreview();
}

void CEModeRsnSet::DrawOverlay(CDC* dc) { DrawMarkerOverlay(dc, m_Marker, &m_RubberPen, g_ShowSections == 0); }

void CEModeRsnSet::OnEnd()
{
    g_EditOp = 0;
    g_EditSubOp = 0;
    CloseSnapWindow();
    RedrawMainViewFull();
}

// ---- 66 -----------------------------------------------------------------------------------------

CEModeIpBaseP::CEModeIpBaseP() = default;

void CEModeIpBaseP::Activate() { RedrawMainView(); }

void CEModeIpBaseP::DrawOverlay(CDC* dc)
{
    // Nothing is drawn while the list window is missing or disabled.
    if (g_MainPointList && g_MainPointList->IsWindowEnabled()) DrawMainPointLine(dc);
}
