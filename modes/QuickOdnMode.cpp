// The quick-section mode; see QuickOdnMode.h.

#include "modes/QuickOdnMode.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeFactory.h"
#include "modes/ToolWindows.h"
#include "modes/Trackers.h"
#include "platform/user/WinUser.h"
#include "render/Picking.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "sections/QuickSectionWindow.h"
#include "sections/QuickSections.h"
#include "sections/SectionState.h"
#include "app/ViewRequests.h"

namespace {

// Turns two clicks in the main view into a section line, has the ground profile along it computed
// and shows that in the quick-section window. The button-up handler passes real clicks to
// QuickOdnClick, which stores the ends in g_LineEnds and counts them in g_QdnClickCount. At a
// count of 1, mouse moves draw a rubber line from the first end; at 2 the line is finished. The
// count is global, so both Activate and OnEnd set it back to 0.
const char* const QUICK_PROMPT = "画面上の2点を指定してください。";
constexpr int32_t MIN_TIN_LINES = 4;   // fewer: the profile comes from the random points

bool IsOpen(CWnd* w) { return w && ::IsWindow(SafeHwnd(w)); }

CQuickOdnDlg* QuickWindow() { return IsOpen(g_QuickOdnDlg) ? static_cast<CQuickOdnDlg*>(g_QuickOdnDlg) : nullptr; }

} // namespace

void QuickOdnClick(UINT keyFlags, int x, int y)
{
    if ((keyFlags & MK_CONTROL) || (::GetKeyState(VK_MENU) & 0x8000)) return;
    double X = 0.0, Y = 0.0;
    int32_t picked = 0;
    // In 3D a click must hit a random point, or it is dropped. In plan view Shift asks for a
    // point, and a miss falls back to the position under the pixel.
    if (g_View3D || (keyFlags & MK_SHIFT)) {
        picked = PickNearestPoint(x, y, QDN_PICK_RADIUS2);
        if (picked < 1 || picked > g_RndCount) picked = 0;
        if (!picked && g_View3D) return;
    }
    if (picked) {
        X = g_RndPoints[picked].X;
        Y = g_RndPoints[picked].Y;
        g_QdnPickedPoint = picked;
    } else {
        ViewPixelToWorld(x, y, &X, &Y);
    }
    // Runs 1, 2, 1: a click after a finished line starts a new one and overwrites the first end.
    if (++g_QdnClickCount > 2) g_QdnClickCount = 1;
    stLineEnd& end = g_LineEnds[g_QdnClickCount - 1];
    end.X = X;
    end.Y = Y;
    end.Z = picked ? g_RndPoints[picked].Z : 0.0;
    end.screenX = x;
    end.screenY = y;
    if (g_QdnClickCount == 1) return;

    g_QdnPickedPoint = 0;
    // Keeps the ends as clicked, because g_LineEnds is overwritten below with the ends of the
    // profile.
    g_QdnLineClicked[0] = g_LineEnds[0];
    g_QdnLineClicked[1] = g_LineEnds[1];
    g_QdnSection.startX = g_LineEnds[0].X;
    g_QdnSection.startY = g_LineEnds[0].Y;
    g_QdnFromRnd = 0;
    if (g_TriLineCount >= MIN_TIN_LINES) {
        CalcTinProfile(g_LineEnds[0].X, g_LineEnds[0].Y, g_LineEnds[1].X, g_LineEnds[1].Y, PROFILE_SEGMENT_MODE, 1);
    } else {
        CalcRndProfile(g_LineEnds[0].X, g_LineEnds[0].Y, g_LineEnds[1].X, g_LineEnds[1].Y);
        g_QdnFromRnd = 1;
    }
    const int32_t n = QdnPointCount();
    // One point makes no section. The zero count makes the next click a first end again and keeps
    // OnLButtonUp from showing the window.
    if (n < 2) {
        if (CQuickOdnDlg* w = QuickWindow()) w->SendMessage(WM_TIMER, QDN_REFRESH_TIMER, 0);
        g_QdnClickCount = 0;
        return;
    }
    // The profile arrays count from 1: with n = 5 the ends are entries 1 and 5. The screen
    // positions stay as clicked.
    g_LineEnds[0].X = g_QdnSection.right.x[1];
    g_LineEnds[0].Y = g_QdnSection.right.y[1];
    g_LineEnds[1].X = g_QdnSection.right.x[n];
    g_LineEnds[1].Y = g_QdnSection.right.y[n];
    if (!QuickWindow()) MakeToolWindow(DLG_QUICK_SECTION, AfxGetMainWnd());
    g_QdnBrowse = 0;
    if (CQuickOdnDlg* w = QuickWindow()) w->SendMessage(WM_TIMER, QDN_REFRESH_TIMER, 0);
    // The sag-curve window shows the same profile record.
    if (IsOpen(g_TowerDlg)) g_TowerDlg->PostMessage(WM_CLOSE, 0, 0);
}

CEModeQuickOdn::CEModeQuickOdn() { Activate(); }

void CEModeQuickOdn::Activate()
{
    ShowModePrompt(QUICK_PROMPT, true);
    g_EditOp = EDIT_OP_QUICK_ODN;
    g_EditSubOp = 0;
    g_QdnClickCount = 0;
    RedrawMainViewFull();
}

void CEModeQuickOdn::OnLButtonDown(UINT, CPoint point) { m_Press = point; }

void CEModeQuickOdn::OnLButtonUp(UINT flags, CPoint point)
{
    if (!IsModeClick(m_Press, point)) return;
    if (IsOpen(g_QodnParan2Dlg)) {
        static_cast<CQodnParan2*>(g_QodnParan2Dlg)->OnKillFocusWidth();
        // The count is still the one before this click, so the first click after Activate leaves
        // this window open and the second closes it.
        if (g_QdnClickCount > 0) g_QodnParan2Dlg->DestroyWindow();
    }
    QuickOdnClick(flags, point.x, point.y);
    if (CQuickOdnDlg* w = QuickWindow(); w && g_QdnClickCount == 2) {
        w->ApplyExtractionWidth();
        w->SetPickButtonActive(false);
        w->ShowWindow(SW_SHOW);
    }
    RedrawMainView();
}

void CEModeQuickOdn::OnMouseMove(UINT, CPoint point)
{
    if (g_QdnClickCount != 1) return;
    // Repaints first, to wipe the rubber line of the previous move.
    RedrawMainView();
    CViewDrawDC dc(false);
    if (!dc) return;
    CPen red;
    red.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc->SelectObject(&red);
    const int x0 = static_cast<int>(g_LineEnds[0].screenX), y0 = static_cast<int>(g_LineEnds[0].screenY);
    dc->MoveTo(x0, y0);
    dc->LineTo(point.x, point.y);
    if (g_View3D) dc->TextOut(x0, y0, "S");
    // The red pen is destroyed before dc, so it must be deselected here.
    dc->SelectObject(old);
}

void CEModeQuickOdn::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_QUICK_ODN); }

void CEModeQuickOdn::OnEnd()
{
    g_EditOp = 0;
    g_EditSubOp = 0;
    g_QdnClickCount = 0;
    g_PickPointA = 0;
    if (IsOpen(g_QodnParan2Dlg)) g_QodnParan2Dlg->DestroyWindow();
    RedrawMainViewFull();
}
