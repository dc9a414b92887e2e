// The random-data merge dialog; see RndCompDlg.h.

#include "ui/RndCompDlg.h"

#include "ui/DlgNumbers.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int IDC_ADD = 2197, IDC_NEW_FILE = 1456, IDC_WIDTH = 1314;
constexpr double WIDTH_MAX = DBL_MAX / 2;
constexpr int WIDTH_DIGITS = 3;

} // namespace

BEGIN_MESSAGE_MAP(CRndComp, CDialogEx)
    ON_BN_CLICKED(IDC_ADD, OnAdd)
    ON_BN_CLICKED(IDC_NEW_FILE, OnNewFile)
    ON_EN_CHANGE(IDC_WIDTH, OnWidthChange)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CRndComp::CRndComp(CWnd* parent) : CDialogEx(IDD, parent) {}

void CRndComp::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_WIDTH, m_Width);
}

BOOL CRndComp::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_dWidth = 0;
    m_Width.m_dMin = 0;
    m_Width.m_dMax = WIDTH_MAX;
    m_Width.m_dStep = 1.0;
    m_Width.m_nDigits = WIDTH_DIGITS;
    m_Width.SetValue(0);
    return TRUE;
}

BOOL CRndComp::PreTranslateMessage(MSG* msg)
{
    // Enter does not end the dialog (Escape cancels it).
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = 0;
    return CDialogEx::PreTranslateMessage(msg);
}

void CRndComp::OnWidthChange()
{
    if (!m_Width.GetSafeHwnd()) return;
    CString text;
    m_Width.GetWindowText(text);
    double typed = 0.0;
    if (ReadTypedNumber(text.GetString(), &typed)) m_dWidth = std::fabs(typed);   // the last number typed
}

BOOL CRndComp::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const BOOL handled = CDialogEx::OnMouseWheel(flags, delta, point);
    if (CWnd::GetFocus() == &m_Width) m_dWidth = std::fabs(m_Width.GetValue());
    return handled;
}

// The width the edit shows, limited to its range; a typed negative width is
// taken by its size, as the text change took it. A text that is no number is
// refused, the dialog left open.
void CRndComp::EndWith(INT_PTR result)
{
    double typed = 0.0;
    if (!TakeTypedNumber(this, IDC_WIDTH, &typed)) return;
    const double shown = std::fabs(typed);
    m_Width.SetValue(std::fmin(std::fmax(shown, m_Width.m_dMin), m_Width.m_dMax));
    m_dWidth = m_Width.GetValue();
    EndDialog(static_cast<int>(result));
}

void CRndComp::OnAdd() { EndWith(RND_COMP_ADD); }

void CRndComp::OnNewFile() { EndWith(RND_COMP_NEW_FILE); }
