// The section colour dialog.

#include "ui/ColorSet.h"

#include "modes/ToolWindows.h"
#include "sections/SectionState.h"

#include <algorithm>

namespace {
// Swatch controls in the order of the entries 0 to 10 of g_OdnColors.
constexpr int kSwatchIds[COLOR_SET_SWATCHES] = {1835, 1836, 1838, 1839, 1840, 1841, 1842, 1843, 1844, 1845, 1837};
constexpr int IDC_RESET = 1194, IDC_CLOSE = 1195, IDC_CANCEL_BUTTON = 1052;
} // namespace

BEGIN_MESSAGE_MAP(CColorSet, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
    ON_BN_CLICKED(IDC_CANCEL_BUTTON, OnCancelButton)
END_MESSAGE_MAP()

CColorSet::CColorSet(CWnd* parent) : CDialogEx(IDD, parent) {}

BOOL CColorSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The whole table is saved, ODN_COLOR_COUNT entries and not just the eleven shown, so that
    // count must not exceed the 16 places of m_Saved.
    std::copy(g_OdnColors, g_OdnColors + ODN_COLOR_COUNT, m_Saved);
    m_Swatches.Take(this, std::vector<int>(std::begin(kSwatchIds), std::end(kSwatchIds)));
    return TRUE;
}

void CColorSet::OnPaint()
{
    CPaintScope paint(this);
    if (paint.Dc())
        for (int i = 0; i < m_Swatches.Count(); ++i) m_Swatches.Fill(paint.Dc(), i, g_OdnColors[i]);
    // Custom colours last only until the next paint. An accepted choice repaints this window, so
    // the next chooser starts again with sixteen black ones.
    std::fill(std::begin(m_CustomColors), std::end(m_CustomColors), RGB(0, 0, 0));
}

int CColorSet::SwatchAt(CPoint point) const
{
    for (int i = 0; i < m_Swatches.Count(); ++i) {
        const CRect& r = m_Swatches.Rect(i);
        // All four borders are excluded: with left 10 and right 30, x hits from 11 to 29. The
        // empty rectangle of a missing control can never match.
        if (r.left < point.x && point.x < r.right && r.top < point.y && point.y < r.bottom) return i;
    }
    return -1;
}

void CColorSet::RepaintWithShiftWindow()
{
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    if (g_OdnSftDlg && ::IsWindow(g_OdnSftDlg->GetSafeHwnd()))
        g_OdnSftDlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CColorSet::OnLButtonUp(UINT flags, CPoint point)
{
    const int i = SwatchAt(point);
    // The chooser writes straight into g_OdnColors, and only on OK, so a cancelled choice needs no
    // redraw. Releases over a swatch frame arrive here through CSwatchFrame.
    if (i >= 0 && ChooseSwatchColor(this, &g_OdnColors[i], m_CustomColors)) RepaintWithShiftWindow();
    CDialogEx::OnLButtonUp(flags, point);
}

void CColorSet::OnReset()
{
    // Entries from 11 on stay as they are. m_Saved is not touched, so Cancel still undoes a reset.
    std::copy(ODN_DEFAULT_COLORS, ODN_DEFAULT_COLORS + COLOR_SET_SWATCHES, g_OdnColors);
    RepaintWithShiftWindow();
}

void CColorSet::OnCancelButton()
{
    std::copy(m_Saved, m_Saved + ODN_COLOR_COUNT, g_OdnColors);
    EndDialog(0);
}
