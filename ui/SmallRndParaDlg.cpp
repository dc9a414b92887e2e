/*
 * Keeps one self-deleting window for the two-point input, reached through g_SmallRndParaDlg. The
 * constructor replaces an open window and creates its own at once; OnInitDialog then places it
 * beside the main view, and PostNcDestroy clears the global and frees the object. It must
 * therefore be made with new.
 */
#include "ui/SmallRndParaDlg.h"

#include "app/TerravaView.h"
#include "frame/MainFrm.h"

CSmallRndParaDlg* g_SmallRndParaDlg = nullptr;

namespace {
constexpr int GEO_BAR_TWO_POINTS = 2349;
}

BEGIN_MESSAGE_MAP(CSmallRndParaDlg, CPointNameSnapDlg)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CSmallRndParaDlg::CSmallRndParaDlg() : CPointNameSnapDlg(DLG_SMALL_RND_PARA)
{
    // The old window goes first: its PostNcDestroy still finds itself in the global and clears it
    // before the new object is stored.
    if (g_SmallRndParaDlg && IsWindow(g_SmallRndParaDlg->m_hWnd)) g_SmallRndParaDlg->DestroyWindow();
    g_SmallRndParaDlg = this;
    Create(DLG_SMALL_RND_PARA, nullptr);
}

CSmallRndParaDlg::~CSmallRndParaDlg()
{
    if (g_SmallRndParaDlg == this) g_SmallRndParaDlg = nullptr;
}

BOOL CSmallRndParaDlg::OnInitDialog()
{
    CPointNameSnapDlg::OnInitDialog();
    CRect r;
    GetWindowRect(&r);
    const CPoint at = SmallRndParaPosition(r.Size());
    SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowNameAndSnap();
    return TRUE;
}

void CSmallRndParaDlg::PostNcDestroy()
{
    if (g_SmallRndParaDlg == this) g_SmallRndParaDlg = nullptr;
    delete this;
}

CPoint SmallRndParaPosition(CSize size)
{
    CRect view(0, 0, size.cx, size.cy);
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) {
        g_MainView->GetClientRect(&view);
        // The button's rectangle below is in screen coordinates, so the view's must be too.
        g_MainView->ClientToScreen(&view);
    }
    int centreY = view.CenterPoint().y;
    if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd) && g_MainFrame->IsWindowVisible()) {
        CRect frame;
        g_MainFrame->GetWindowRect(&frame);
        POINT cursor;
        GetCursorPos(&cursor);
        CWnd* button = g_MainFrame->m_wndGeoBar.m_hWnd ? g_MainFrame->m_wndGeoBar.GetDlgItem(GEO_BAR_TWO_POINTS) : nullptr;
        if (frame.PtInRect(cursor) && button) {
            CRect b;
            button->GetWindowRect(&b);
            centreY = b.CenterPoint().y;
        }
    }
    // With view.right 1000, centreY 500 and a window of 200 by 120, the result is 799, 440, so its
    // right edge is at 999.
    return {view.right - 1 - size.cx, centreY - size.cy / 2};
}
