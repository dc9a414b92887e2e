#include "points/PosInputDlg.h"

#include "ui/DlgNumbers.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT DLG_POS_INPUT = 2012;
constexpr int IDC_POS_X = 1338, IDC_POS_Y = 1340, IDC_POS_Z = 2469;
constexpr UINT IDI_OK = 372, IDI_CANCEL = 373;
constexpr double ICON_UNITS = 16;

double ReadNumber(CWnd* dlg, int id) { return DlgItemNumber(dlg, id); }

void ShowNumber(CWnd* dlg, int id, double v) { SetDlgItemNumber(dlg, id, v, "%.3f"); }

} // namespace

BEGIN_MESSAGE_MAP(CPosInputDlg, CDialogEx)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_POS_X, IDC_POS_Z, OnEditLeft)
END_MESSAGE_MAP()

CPosInputDlg::CPosInputDlg(const char* title, double x, double y, double z, CWnd* parent)
    : CDialogEx(DLG_POS_INPUT, parent), m_Title(title), m_X(x), m_Y(y), m_Z(z)
{
}

void CPosInputDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_Ok);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CPosInputDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Ok.SetIconAndText(IDI_OK, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    ShowNumber(this, IDC_POS_X, m_X);
    ShowNumber(this, IDC_POS_Y, m_Y);
    ShowNumber(this, IDC_POS_Z, m_Z);
    SetWindowText(m_Title);
    return TRUE;
}

void CPosInputDlg::OnEditLeft(UINT id)
{
    if (id == IDC_POS_X || id == IDC_POS_Y || id == IDC_POS_Z) ShowNumber(this, static_cast<int>(id), ReadNumber(this, static_cast<int>(id)));
}

void CPosInputDlg::OnOK()
{
    m_X = ReadNumber(this, IDC_POS_X);
    m_Y = ReadNumber(this, IDC_POS_Y);
    m_Z = ReadNumber(this, IDC_POS_Z);
    CDialogEx::OnOK();
}
