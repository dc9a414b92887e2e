// The IP tools of the plan view; see IpModes.h.

#include "modes/IpModes.h"

#include "alignment/IpClicks.h"
#include "alignment/IpSetDlg.h"
#include "alignment/RouteWindows.h"
#include "alignment/SnapRefDlg.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "dxf/DxfSnap.h"
#include "dxf/DxfStore.h"
#include "modes/EditPoint.h"
#include "modes/ModeFactory.h"
#include "modes/SnapClick.h"
#include "modes/ToolWindows.h"
#include "modes/Trackers.h"
#include "platform/res/Resources.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tin/TinHeight.h"
#include "ui/AlphaMessage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr UINT IDS_DELETE_NUMBERED = 5174;   // "%s%dを削除します。\nよろしいですか"
constexpr UINT IDS_DELETE_NAMED = 5175;      // "%sを削除します。\nよろしいですか"
constexpr UINT IDS_IP_LIMIT = 5252;          // "ＩＰ点数が制限に達しました"
constexpr UINT IDS_SAME_POSITION = 5719;     // "同一座標には設定できません"
constexpr UINT IDS_SET_IN_3D = 5784;         // "立体表示中は設定できません"
constexpr UINT IDS_STATION_MEMORY = 5797;    // "路線データ用のメモリが確保できませんでした。"
constexpr int32_t IP_PICK_RADIUS2 = 80 * 80;
constexpr double SAME_IP = 0.001;
const char* const IP_PROMPT = "Shift + マウスクリックで連続入力できます";
const char* const SECTION_PROMPT = "Shift + マウスクリック : 連続入力できます";

void ShowError(UINT id) { AfxMessageBox(LoadStringOrEmpty(id), MB_ICONERROR); }

// Red lines from the plan points to the cursor over the freshly painted view,
// and the plan distance from the first of them when a read-out is given.
void DrawRubberLines(CPoint cursor, std::initializer_list<const stIpPoint*> from, const char* readout)
{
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
    dc->SelectObject(old);
    const stIpPoint* first = *from.begin();
    if (!readout || !first) return;
    double X = 0, Y = 0;
    ViewPixelToWorld(cursor.x, cursor.y, &X, &Y);
    char text[64];
    std::snprintf(text, sizeof text, readout, std::hypot(X - first->x, Y - first->y));
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkColor(RGB(0, 0, 0));
    dc->SetBkMode(OPAQUE);
    dc->TextOut(20, 10, text);
}

const stIpPoint* IpOrNull(int32_t i) { return i >= 1 && i <= g_IpCount ? &g_IpPoints[i] : nullptr; }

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
    if (marker) marker->present = 0;
    if (ClickRefused(flags, 0)) return;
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
        g_EditPoint.Z = std::numeric_limits<double>::infinity();
        TinInterpolateZ(s.X, s.Y);
        if (std::isfinite(g_EditPoint.Z)) {
            s.Z = g_EditPoint.Z;
            s.hasZ = true;
        }
    }
    if (g_View3D) {
        for (int32_t i = 1; i <= g_IpCount; ++i)
            if (std::fabs(g_IpPoints[i].x - s.X) <= SAME_IP && std::fabs(g_IpPoints[i].y - s.Y) <= SAME_IP) {
                ShowError(IDS_SAME_POSITION);
                return;
            }
    }
    if (s.hasZ && marker) *marker = {1, s.X, s.Y, s.Z};
    const double z = s.hasZ ? s.Z : std::numeric_limits<double>::infinity();
    if (!AppendIp(NewIpRecord(s.X, s.Y, z, g_EditOp))) {
        ShowError(IDS_IP_LIMIT);
        return;
    }
    g_IpListSel = g_IpCount;
    g_EditIp = g_IpPoints[g_IpCount];
    RedrawMainView();
    if (flags & MK_SHIFT) {
        RedrawMainViewFull();
    } else if (RunIpEntry() != 0) {
        --g_IpCount;
    }
    if (g_EditOp == EDIT_OP_SECTION_SET && g_IpCount == 2) {
        if (!MakeSectionFromIpPair()) {
            ShowError(IDS_STATION_MEMORY);
            return;
        }
        RedrawMainViewFull();
    }
}

void EditIpPointAtClick(UINT flags, int x, int y, double X, double Y)
{
    if (ClickRefused(flags, MK_SHIFT | MK_CONTROL)) return;
    if (g_IpListSel < 1 || g_IpListSel > g_IpCount) {
        g_IpListSel = PickNearestIp(x, y, IP_PICK_RADIUS2);
        if (g_IpListSel < 1) return;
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
    g_RedrawFlags = 0;
    RedrawMainView();
    CString question;
    const CString name(g_EditIp.name, static_cast<int>(strnlen(g_EditIp.name, sizeof g_EditIp.name)));
    if (g_EditIp.number != 0) question.Format(LoadStringOrEmpty(IDS_DELETE_NUMBERED), name.GetString(), g_EditIp.number);
    else question.Format(LoadStringOrEmpty(IDS_DELETE_NAMED), name.GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        DeleteIpRecord(i);
        g_RedrawFlags = -1;
    }
    g_IpListSel = 0;
    RedrawMainView();
}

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
    m_Marker.present = 0;
    RedrawMainViewFull();
}

void CEModeIPSet::OnMouseMove(UINT, CPoint point)
{
    if (g_IpCount <= 0 || g_View3D) return;
    DrawRubberLines(point, {IpOrNull(g_IpCount)}, "L : %10.3f  ");
}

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
    g_IpListSel = 0;
    g_EditOp = EDIT_OP_IP;
    g_EditSubOp = IP_SUB_EDIT;
    RedrawMainView();
}

void CEModeIPEdit::OnLButtonDown(UINT flags, CPoint point)
{
    g_IpListSel = 0;
    CEPressModeBase::OnLButtonDown(flags, point);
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
    if (std::abs(point.x - m_Press.x) < MODE_CLICK_SLOP && std::abs(point.y - m_Press.y) < MODE_CLICK_SLOP)
        g_IpListSel = 0;
    CPoint target = point;
    double X = 0, Y = 0;
    if (g_IpListSel > 0) {
        stSnapped s;
        if (!SnapClick(point, &s)) {
            g_IpListSel = 0;
            RedrawMainView();
            return;
        }
        target = s.pixel;
        X = s.X, Y = s.Y;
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
    if (g_MainPointList && g_MainPointList->IsWindowEnabled()) DrawMainPointLine(dc);
}
