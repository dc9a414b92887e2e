// The tower point dialog; see TowerIP.h.

#include "tools/TowerIP.h"

#include "app/EditState.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "modes/ToolWindows.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "tools/TowerProfile.h"
#include "ui/DlgNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Takes the two tower points and then the profile width. Each dialog opens with the cursor's world
// position, and OK stores the typed point in g_LineEnds as g_QdnClickCount directs. A second,
// distinct point keeps the dialog open in width mode; the next OK turns the width into a ratio,
// computes the profile and updates the tower window.
constexpr int IDC_TOWER_X = 1314;
constexpr int IDC_TOWER_Y = 1320;
constexpr int IDC_TOWER_X_LABEL = 1795;
constexpr int IDC_TOWER_Y_LABEL = 1806;

// The value as "%.5f" prints it, read back.
double RoundToFive(double v)
{
    return RoundAsPrinted(v, 5);
}

double SpanSE()
{
    return std::hypot(g_LineEnds[1].X - g_LineEnds[0].X, g_LineEnds[1].Y - g_LineEnds[0].Y);
}

} // namespace

CTowerIP::CTowerIP(CWnd* parent) : CDialogEx(IDD, parent) {}

BOOL CTowerIP::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CString text;
    text.Format("%.5f", g_CursorWorldX);
    SetDlgItemText(IDC_TOWER_X, text);
    text.Format("%.5f", g_CursorWorldY);
    SetDlgItemText(IDC_TOWER_Y, text);
    return TRUE;
}

bool CTowerIP::ReadField(int id, double* value)
{
    if (!TakeTypedNumber(this, id, value)) return false;
    *value = RoundToFive(*value);
    return true;
}

void CTowerIP::EnterWidthMode()
{
    if (CWnd* w = GetDlgItem(IDC_TOWER_Y)) w->ShowWindow(SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_TOWER_Y_LABEL)) w->ShowWindow(SW_HIDE);
    SetDlgItemText(IDC_TOWER_X_LABEL, "前後幅(m)");
    CString text;
    text.Format("%.3f", 0.1 * SpanSE());
    SetDlgItemText(IDC_TOWER_X, text);
    if (CWnd* w = GetDlgItem(IDC_TOWER_X)) w->SetFocus();
    m_WidthMode = true;
}

void CTowerIP::OnOK()
{
    // The point is registered as typed: a text that is no number registers nothing.
    double x = 0.0, y = 0.0;
    // In width mode the Y field is hidden, so it is not read.
    if (!ReadField(IDC_TOWER_X, &x) || (!m_WidthMode && !ReadField(IDC_TOWER_Y, &y))) return;
    // The width belongs to the second click: the count stays 2 and the switch comes back to the
    // same case.
    if (!m_WidthMode) ++g_QdnClickCount;
    switch (g_QdnClickCount) {
    case 1:
    // A third point starts a new pair as its S.
    case 3:
        g_QdnClickCount = 1;
        g_LineEnds[0].X = x;
        g_LineEnds[0].Y = y;
        break;
    case 2:
        if (!m_WidthMode) {
            g_LineEnds[1].X = x;
            g_LineEnds[1].Y = y;
            if (x != g_LineEnds[0].X || y != g_LineEnds[0].Y) {
                EnterWidthMode();
                // Leaving without the base OnOK keeps the modal dialog open for the width.
                return;
            }
            g_QdnClickCount = 1;   // the same point twice: the second is not given
            break;
        } else {
            // With a span of 50 m the offered width is 5.000, which gives r = 0.1.
            const double r = TowerExtensionRatio(x, SpanSE());
            g_PickPointA = 0;
            ComputeTowerProfile(r);
            if (g_TowerDlg && IsWindow(SafeHwnd(g_TowerDlg))) {
                // Sent, not posted, so the timer message is handled before the window is shown.
                g_TowerDlg->SendMessage(WM_TIMER, 1, 0);
                g_TowerDlg->ShowWindow(SW_SHOW);
            }
            if (QdnPointCount() < 2) g_QdnClickCount = 0;
            if (g_QuickOdnDlg && IsWindow(SafeHwnd(g_QuickOdnDlg))) g_QuickOdnDlg->PostMessage(WM_CLOSE);
        }
        break;
    default:
        break;
    }
    CDialogEx::OnOK();
}
