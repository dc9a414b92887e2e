// The mesh elevation dialog and its frame command.

#include "mesh/MeshElevDlg.h"

#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "mesh/MeshElevationRun.h"
#include "mesh/MeshModel.h"
#include "modes/ModeHolder.h"
#include "app/TerravaView.h"
#include "app/ViewRequests.h"
#include "platform/base/NumberField.h"

#include <cmath>
#include <cstdlib>

namespace {

// Lets the user set up a mesh elevation run and then starts it. OnInitDialog loads the shared mesh
// settings into the controls and picks a source that suits the data present; the click handlers
// keep the choices in members. The missing-node rule, its elevation and the pitches are also
// written to the globals while the dialog is open, so closing it with Cancel does not roll them
// back. RunMeshElevationCommand reads the members after the dialog closes and passes them to the
// contour or triangle computation, while the pitches travel through the globals.
constexpr UINT IDI_CALC = 372, IDI_STOP = 373;
constexpr int ICON_UNITS = 16;

// The number typed in an edit, read whole; false (the setting stays) when the
// text is not one finite number.
bool EditNumber(CWnd* dlg, int id, double* value)
{
    CString text;
    dlg->GetDlgItemText(id, text);
    const char* begin = text.GetString();
    return ReadNumberField(begin, begin + text.GetLength(), value) == NUMBER_OK;
}

void ShowNumber(CWnd* dlg, int id, double value)
{
    CString text;
    text.Format("%.3f", value);
    dlg->SetDlgItemText(id, text);
}

}   // namespace

BEGIN_MESSAGE_MAP(CMeshElevCalc, CDialogEx)
    ON_BN_CLICKED(IDC_TIN, OnTin)
    ON_BN_CLICKED(IDC_LINEAR, OnLinear)
    ON_BN_CLICKED(IDC_CURVE, OnCurve)
    ON_BN_CLICKED(IDC_LOWEST, OnLowest)
    ON_BN_CLICKED(IDC_HIGHEST, OnHighest)
    ON_BN_CLICKED(IDC_GIVEN, OnGiven)
    ON_BN_CLICKED(IDC_STAGGERED, OnStaggered)
    ON_BN_CLICKED(IDC_OUTLINE_YES, OnOutlineYes)
    ON_BN_CLICKED(IDC_OUTLINE_NO, OnOutlineNo)
    ON_BN_CLICKED(IDC_CURRENT, OnCurrent)
    ON_BN_CLICKED(IDC_PLAN, OnPlan)
    ON_EN_KILLFOCUS(IDC_ELEV, TakeEdits)
    ON_EN_KILLFOCUS(IDC_PITCH_L, TakeEdits)
    ON_EN_KILLFOCUS(IDC_PITCH_W, TakeEdits)
    ON_BN_CLICKED(IDC_START, OnStart)
    ON_BN_CLICKED(IDC_STOP, OnCancel)
END_MESSAGE_MAP()

void CMeshElevCalc::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_START, m_StartButton);
    DDX_Control(dx, IDC_STOP, m_StopButton);
}

BOOL CMeshElevCalc::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the two button members to their controls;
    // it must come before the icons are set on them.
    CDialogEx::OnInitDialog();
    m_StartButton.SetIconAndText(IDI_CALC, ICON_UNITS, ICON_UNITS);
    m_StopButton.SetIconAndText(IDI_STOP, ICON_UNITS, ICON_UNITS);
    for (int id : {IDC_TIN, IDC_LINEAR, IDC_CURVE, IDC_LOWEST, IDC_HIGHEST, IDC_GIVEN, IDC_OUTLINE_YES,
                   IDC_OUTLINE_NO, IDC_CURRENT, IDC_PLAN})
        CheckDlgButton(id, BST_UNCHECKED);
    GetDlgItem(IDC_LINEAR)->EnableWindow(g_ContourValid != 0);
    GetDlgItem(IDC_CURVE)->EnableWindow(g_ContourValid != 0);
    GetDlgItem(IDC_TIN)->EnableWindow(g_TriValid != 0);
    // A stored rule outside 1..3 falls back to 1, so that the members, the radio buttons and the
    // elevation edit agree.
    if (g_MeshMissingRule < 1 || g_MeshMissingRule > 3) g_MeshMissingRule = 1;
    m_MissingRule = g_MeshMissingRule;
    m_MissingElev = g_MeshMissingElev;
    CheckDlgButton(m_MissingRule == 1 ? IDC_LOWEST : m_MissingRule == 2 ? IDC_HIGHEST : IDC_GIVEN, BST_CHECKED);
    GetDlgItem(IDC_ELEV)->EnableWindow(m_MissingRule == 3);
    ShowNumber(this, IDC_ELEV, g_MeshMissingElev);
    ShowNumber(this, IDC_PITCH_L, g_MeshPitchL);
    ShowNumber(this, IDC_PITCH_W, g_MeshPitchW);
    m_ToPlan = 0;
    CheckDlgButton(IDC_CURRENT, BST_CHECKED);
    // Plan needs valid current elevations, because a node without a plan value copies its current
    // Z.
    GetDlgItem(IDC_PLAN)->EnableWindow(g_MeshElevValid != 0);
    m_WithOutline = 1;
    CheckDlgButton(IDC_OUTLINE_YES, BST_CHECKED);
    m_Staggered = 0;
    CheckDlgButton(IDC_STAGGERED, BST_UNCHECKED);
    if (g_TriValid) {
        CheckDlgButton(IDC_TIN, BST_CHECKED);
        OnMethod(3);
    } else {
        CheckDlgButton(IDC_CURVE, BST_CHECKED);
        OnMethod(2);
    }
    return TRUE;
}

void CMeshElevCalc::OnMethod(int32_t method)
{
    m_Method = method;
    const bool tin = method == 3;
    // Staggering exists for the TIN method alone. Clearing it first also makes the lines below
    // enable the outline buttons again: staggered on, then OnLinear, gives m_Staggered 0 and both
    // buttons enabled.
    if (!tin) {
        m_Staggered = 0;
        CheckDlgButton(IDC_STAGGERED, BST_UNCHECKED);
    }
    GetDlgItem(IDC_STAGGERED)->EnableWindow(tin);
    GetDlgItem(IDC_OUTLINE_YES)->EnableWindow(!m_Staggered);
    GetDlgItem(IDC_OUTLINE_NO)->EnableWindow(!m_Staggered);
}

void CMeshElevCalc::OnRule(int32_t rule)
{
    g_MeshMissingRule = m_MissingRule = rule;
    GetDlgItem(IDC_ELEV)->EnableWindow(rule == 3);
}

void CMeshElevCalc::OnStaggered()
{
    m_Staggered = IsDlgButtonChecked(IDC_STAGGERED) == BST_CHECKED ? 1 : 0;
    if (m_Method != 3) {
        m_Staggered = 0;
        CheckDlgButton(IDC_STAGGERED, BST_UNCHECKED);
    }
    GetDlgItem(IDC_OUTLINE_YES)->EnableWindow(!m_Staggered);
    GetDlgItem(IDC_OUTLINE_NO)->EnableWindow(!m_Staggered);
}

// Runs whenever one of the three edits loses the focus, on Enter and on start. Text that is no
// number, or a pitch not above 0, leaves the old setting, and the redisplay puts that back in the
// edit.
void CMeshElevCalc::TakeEdits()
{
    double v = 0.0;
    if (EditNumber(this, IDC_ELEV, &v)) g_MeshMissingElev = m_MissingElev = v;
    if (EditNumber(this, IDC_PITCH_L, &v) && v > 0.0) g_MeshPitchL = v;
    if (EditNumber(this, IDC_PITCH_W, &v) && v > 0.0) g_MeshPitchW = v;
    // Display rounds to three decimals and the next call reads that text back: 1.23456 becomes
    // 1.235, while a pitch of 0.0004 shows as 0.000, is refused as not above 0 and stays 0.0004.
    ShowNumber(this, IDC_ELEV, g_MeshMissingElev);
    ShowNumber(this, IDC_PITCH_L, g_MeshPitchL);
    ShowNumber(this, IDC_PITCH_W, g_MeshPitchW);
}

void CMeshElevCalc::OnStart()
{
    // The typed values count even when their edit never lost the focus.
    TakeEdits();
    // The result 1 is what RunMeshElevationCommand tests for; OnCancel ends with 0.
    EndDialog(1);
}

void RunMeshElevationCommand()
{
    if (g_MainView)
        if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    CMeshElevCalc dlg;
    if (dlg.DoModal() == 1) {
        // Methods 1 and 2 go to the contours, 3 to the triangles. A staggered run passes 0 for the
        // outline, since m_WithOutline keeps its earlier value while its buttons are disabled.
        if (dlg.m_Method == 1 || dlg.m_Method == 2)
            CalcMeshElevationsFromContours(dlg.m_Method, dlg.m_MissingRule, dlg.m_MissingElev, dlg.m_ToPlan,
                                           dlg.m_WithOutline);
        else
            CalcMeshElevationsByTriangles(dlg.m_MissingRule, dlg.m_MissingElev, dlg.m_ToPlan,
                                          dlg.m_Staggered ? 0 : dlg.m_WithOutline, dlg.m_Staggered);
    }
    RedrawMainViewFull();
}
