/*
 * Fills three check boxes from their state words and writes each click straight back into its
 * word. The words must be set before the dialog opens, and a changed tick stays in them even after
 * IDCANCEL.
 */
#include "alignment/XyChangeDlg.h"

#include <utility>

namespace {
constexpr int IDC_RUN = 1467;
constexpr int IDC_STOP = 1072;
} // namespace

BEGIN_MESSAGE_MAP(CXY_chg, CDialogEx)
    ON_BN_CLICKED(CXY_chg::IDC_RANDOM, OnRandom)
    ON_BN_CLICKED(CXY_chg::IDC_ROUTE, OnRoute)
    ON_BN_CLICKED(CXY_chg::IDC_DXF, OnDxf)
    ON_BN_CLICKED(IDC_RUN, OnRun)
    ON_BN_CLICKED(IDC_STOP, OnStop)
END_MESSAGE_MAP()

CXY_chg::CXY_chg(CWnd* parent) : CDialogEx(IDD, parent) {}

BOOL CXY_chg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    for (const auto& [id, state] : {std::pair{IDC_RANDOM, m_Random}, {IDC_ROUTE, m_Route}, {IDC_DXF, m_Dxf}}) {
        CheckDlgButton(id, (state & XY_BOX_TICKED) ? BST_CHECKED : BST_UNCHECKED);
        if (CWnd* box = GetDlgItem(id)) box->EnableWindow((state & XY_BOX_ENABLED) != 0);
    }
    return TRUE;
}

void CXY_chg::Take(int id, int32_t& state)
{
    // Only the tick bit is rewritten: unticking a word of 3 leaves 1, so the box stays enabled.
    state &= ~XY_BOX_TICKED;
    if (IsDlgButtonChecked(id) == BST_CHECKED) state |= XY_BOX_TICKED;
}
