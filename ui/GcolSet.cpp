// The three-colour dialog of the stripe ramp.

#include "ui/GcolSet.h"

#include "app/StartValues.h"

namespace {
constexpr int IDC_HIGH = 1266, IDC_MID = 1264, IDC_LOW = 1253;
constexpr int IDC_IGNORE_MID = 1076, IDC_REGISTER = 1765, IDC_STOP = 1072;
} // namespace

BEGIN_MESSAGE_MAP(CGcolSet, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_BN_CLICKED(IDC_IGNORE_MID, OnIgnoreMid)
    ON_BN_CLICKED(IDC_REGISTER, OnRegister)
    ON_BN_CLICKED(IDC_STOP, OnStop)
END_MESSAGE_MAP()

BOOL CGcolSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The dialog edits copies; the globals change only in OnRegister, so stopping leaves them as
    // they were.
    m_Low = g_StripeColorLow;
    m_Mid = g_StripeColorMid;
    m_High = g_StripeColorHigh;
    // OnIgnoreMid flips this field without reading the box, so both must start off together.
    m_IgnoreMid = 0;
    CheckDlgButton(IDC_IGNORE_MID, BST_UNCHECKED);
    // The order here gives the indexes SwatchColor uses: 0 high, 1 middle, 2 low. Change both
    // together.
    m_Swatches.Take(this, {IDC_HIGH, IDC_MID, IDC_LOW});
    return TRUE;
}

COLORREF* CGcolSet::SwatchColor(int i)
{
    switch (i) {
    case 0: return &m_High;
    case 1: return &m_Mid;
    case 2: return &m_Low;
    // OnLButtonUp takes null as no swatch hit; OnPaint dereferences without a test, so each swatch
    // taken needs a case here.
    default: return nullptr;
    }
}

void CGcolSet::OnPaint()
{
    CPaintScope paint(this);
    if (!paint.Dc()) return;
    for (int i = 0; i < m_Swatches.Count(); ++i) m_Swatches.Fill(paint.Dc(), i, *SwatchColor(i));
}

void CGcolSet::OnLButtonUp(UINT, CPoint point)
{
    COLORREF* color = SwatchColor(m_Swatches.HitTest(point));
    if (!color || !ChooseSwatchColor(this, color)) return;
    Invalidate(FALSE);
}

void CGcolSet::OnIgnoreMid() { m_IgnoreMid = m_IgnoreMid ? 0 : 1; }

void CGcolSet::OnRegister()
{
    g_StripeColorLow = m_Low;
    g_StripeColorMid = m_Mid;
    g_StripeColorHigh = m_High;
    EndDialog(IDOK);
}

void CGcolSet::OnStop() { EndDialog(0); }
