/*
 * Lets the user type one position over the values handed to the constructor. m_Shown records each
 * coordinate as shown at opening, and both the focus handler and OnOK ask it which fields were
 * changed, so an untouched field is neither reformatted nor read back. The caller finds the result
 * in m_X, m_Y and m_Z after OK; Cancel leaves them as given.
 */
#include "points/PosInputDlg.h"

#include "ui/DlgNumbers.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr UINT DLG_POS_INPUT = 2012;
constexpr int IDC_POS_X = 1338, IDC_POS_Y = 1340, IDC_POS_Z = 2469;
constexpr UINT IDI_OK = 372, IDI_CANCEL = 373;
constexpr double ICON_UNITS = 16;

constexpr char NUMBER_FORMAT[] = "%.3f";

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
    m_Shown.Show(this, IDC_POS_X, NUMBER_FORMAT, m_X);
    m_Shown.Show(this, IDC_POS_Y, NUMBER_FORMAT, m_Y);
    m_Shown.Show(this, IDC_POS_Z, NUMBER_FORMAT, m_Z);
    SetWindowText(m_Title);
    return TRUE;
}

void CPosInputDlg::OnEditLeft(UINT id)
{
    const int field = static_cast<int>(id);
    // The message map's range runs from 1338 to 2469 and so takes in other control ids too; this
    // test lets only the three edits through.
    if ((id == IDC_POS_X || id == IDC_POS_Y || id == IDC_POS_Z) && m_Shown.Changed(this, field)) {
        // A typed number is shown as it will be taken; other text is shown
        // as the number it reads as.
        CString text;
        GetDlgItemText(field, text);
        double v = 0.0;
        if (ReadTypedNumber(text.GetString(), &v))
            CShownNumbers::Reformat(this, field, NUMBER_FORMAT);
        else
            SetDlgItemNumber(this, field, DlgItemNumber(this, field), NUMBER_FORMAT);
    }
}

// With 12.34567 shown as "12.346", pressing OK untouched returns 12.34567; without the test it
// would return 12.346.
void CPosInputDlg::OnOK()
{
    // A coordinate left as shown keeps its value: the text is rounded.
    for (auto [id, value] : {std::pair{IDC_POS_X, &m_X}, std::pair{IDC_POS_Y, &m_Y}, std::pair{IDC_POS_Z, &m_Z}})
        if (m_Shown.Changed(this, id)) *value = DlgItemNumber(this, id);
    CDialogEx::OnOK();
}
