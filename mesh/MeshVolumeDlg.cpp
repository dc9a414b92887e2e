// The mesh earthwork dialog and the frame command that runs the chosen method.

#include "mesh/MeshVolumeDlg.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshModel.h"
#include "mesh/MeshVolume.h"
#include "mesh/MeshVolumeRun.h"
#include "modes/ModeHolder.h"
#include "app/ViewRequests.h"
#include "ui/DlgNumbers.h"

#include <cmath>
#include <cstdlib>

namespace {

// Collects the input of a mesh volume run in a modal dialog and starts the run once the dialog has
// closed. Method, tolerance and decimals live in globals and carry over to the next opening, while
// the loaded flags and the partial-cell choice are members that start afresh. Handlers change this
// state, and UpdateControls derives enabled controls and texts from it. Both run buttons go
// through Finish, which takes over pending input before it ends the dialog; RunMeshVolumeCommand
// then reads the result code and the settings.
constexpr UINT IDI_BROWSE = 180, IDI_CALC = 372, IDI_STOP = 373;
constexpr int ICON_UNITS = 16;
constexpr int DECIMAL_CHOICES = 4;   // "0".."3"

// Keeps the value a valid index into the decimals lists, where index and number of decimals are
// the same: -1 becomes 0 and 7 becomes 3.
int32_t ClampDecimals(int32_t d) { return d < 0 ? 0 : (d >= DECIMAL_CHOICES ? DECIMAL_CHOICES - 1 : d); }

}   // namespace

// The partial range spans ids 1585 to 1600, wider than its three buttons, so OnPartial compares
// ids instead of subtracting a base as OnMethod does.
BEGIN_MESSAGE_MAP(CVolCalc, CDialogEx)
    ON_BN_CLICKED(IDC_CURRENT, OnCurrent)
    ON_BN_CLICKED(IDC_PLAN, OnPlan)
    ON_BN_CLICKED(IDC_CLEAR, OnClear)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_AVERAGE, IDC_PRISM, OnMethod)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PARTIAL_NO, IDC_PARTIAL_CURRENT, OnPartial)
    ON_BN_CLICKED(IDC_AREA_RUN, OnAreaRun)
    ON_BN_CLICKED(IDC_CALC, OnCalc)
    ON_BN_CLICKED(IDC_STOP, OnStop)
    ON_EN_KILLFOCUS(IDC_ZERO_TOL, TakeZeroTol)
    ON_CBN_SELCHANGE(IDC_ELEV_DECIMALS, OnDecimals)
    ON_CBN_SELCHANGE(IDC_VOLUME_DECIMALS, OnDecimals)
END_MESSAGE_MAP()

void CVolCalc::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_CURRENT, m_CurrentButton);
    DDX_Control(dx, IDC_PLAN, m_PlanButton);
    DDX_Control(dx, IDC_CALC, m_CalcButton);
    DDX_Control(dx, IDC_STOP, m_StopButton);
}

BOOL CVolCalc::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the button members; the icons can only be
    // set after it.
    CDialogEx::OnInitDialog();
    // DoModal returns -1 when the dialog cannot be created, the same value as MESH_VOLUME_RUN, so
    // this flag tells the two apart.
    m_Opened = true;
    m_CurrentButton.SetIconAndText(IDI_BROWSE, ICON_UNITS, ICON_UNITS);
    m_PlanButton.SetIconAndText(IDI_BROWSE, ICON_UNITS, ICON_UNITS);
    m_CalcButton.SetIconAndText(IDI_CALC, ICON_UNITS, ICON_UNITS);
    m_StopButton.SetIconAndText(IDI_STOP, ICON_UNITS, ICON_UNITS);

    m_CurrentLoaded = m_PlanLoaded = 0;
    m_PartialMode = 1;
    CheckDlgButton(IDC_PARTIAL_YES, BST_CHECKED);
    CheckDlgButton(IDC_PARTIAL_NO, BST_UNCHECKED);
    CheckDlgButton(IDC_PARTIAL_CURRENT, BST_UNCHECKED);
    // Any other stored value falls back to the average. The radio id is the method's offset from
    // the first button: 2687 + 2 is IDC_PRISM.
    if (g_MeshVolumeMethod != 1 && g_MeshVolumeMethod != 2) g_MeshVolumeMethod = 0;
    CheckRadioButton(IDC_AVERAGE, IDC_PRISM, IDC_AVERAGE + g_MeshVolumeMethod);

    g_MeshElevDecimals = ClampDecimals(g_MeshElevDecimals);
    g_MeshVolumeDecimals = ClampDecimals(g_MeshVolumeDecimals);
    for (int id : {IDC_ELEV_DECIMALS, IDC_VOLUME_DECIMALS}) {
        SendDlgItemMessage(id, CB_RESETCONTENT);
        for (const char* item : {"0", "1", "2", "3"})
            SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendDlgItemMessage(IDC_ELEV_DECIMALS, CB_SETCURSEL, static_cast<WPARAM>(g_MeshElevDecimals));
    SendDlgItemMessage(IDC_VOLUME_DECIMALS, CB_SETCURSEL, static_cast<WPARAM>(g_MeshVolumeDecimals));
    UpdateControls();
    return TRUE;
}

void CVolCalc::UpdateControls()
{
    const bool both = m_CurrentLoaded && m_PlanLoaded;
    const bool average = g_MeshVolumeMethod != 1 && g_MeshVolumeMethod != 2;
    GetDlgItem(IDC_CALC)->EnableWindow(both);
    // Cell areas come from the average method alone, so the area run needs it chosen besides both
    // meshes.
    GetDlgItem(IDC_AREA_RUN)->EnableWindow(both && average && g_MeshValid && g_MeshPlanValid);
    for (int id : {IDC_PARTIAL_YES, IDC_PARTIAL_NO, IDC_PARTIAL_CURRENT}) GetDlgItem(id)->EnableWindow(average);
    GetDlgItem(IDC_PLAN)->EnableWindow(m_CurrentLoaded != 0);
    GetDlgItem(IDC_CLEAR)->EnableWindow(m_PlanLoaded != 0);
    SetDlgItemText(IDC_CURRENT_NAME, m_CurrentLoaded ? g_MeshFileName : "");
    CString names;
    if (m_PlanLoaded)
        for (int32_t i = 1; i <= g_MeshPlanListCount && i <= MESH_PLAN_LIST_SIZE; ++i) {
            names += g_MeshPlanList[i].Name;
            names += "\n";
        }
    SetDlgItemText(IDC_PLAN_NAMES, names);
    CString tol;
    tol.Format("%.3f", g_MeshVolumeZeroTol);
    SetDlgItemText(IDC_ZERO_TOL, tol);
}

void CVolCalc::OnCurrent()
{
    // Only a file that was read counts as the current mesh of this dialog.
    m_CurrentLoaded = OpenMeshFileDialog();
    UpdateControls();
}

void CVolCalc::OnPlan()
{
    if (!m_CurrentLoaded) return;
    OpenPlanMeshFileDialog();
    // The flag follows the plan data held afterwards, not the outcome of the file dialog.
    m_PlanLoaded = g_MeshPlanValid != 0;
    UpdateControls();
}

void CVolCalc::OnClear()
{
    if (!m_PlanLoaded) return;
    ClearPlanMesh();
    m_PlanLoaded = 0;
    RedrawMainViewFull();
    UpdateControls();
}

void CVolCalc::OnMethod(UINT id)
{
    g_MeshVolumeMethod = static_cast<int32_t>(id) - IDC_AVERAGE;
    UpdateControls();
}

void CVolCalc::OnPartial(UINT id)
{
    if (id == IDC_PARTIAL_YES) m_PartialMode = 1;
    else if (id == IDC_PARTIAL_NO) m_PartialMode = 0;
    else if (id == IDC_PARTIAL_CURRENT) m_PartialMode = 2;
}

void CVolCalc::OnDecimals()
{
    const LRESULT elev = SendDlgItemMessage(IDC_ELEV_DECIMALS, CB_GETCURSEL);
    const LRESULT volume = SendDlgItemMessage(IDC_VOLUME_DECIMALS, CB_GETCURSEL);
    // CB_GETCURSEL gives -1 when nothing is selected; the stored decimals then stay as they are.
    if (elev >= 0) g_MeshElevDecimals = ClampDecimals(static_cast<int32_t>(elev));
    if (volume >= 0) g_MeshVolumeDecimals = ClampDecimals(static_cast<int32_t>(volume));
}

void CVolCalc::TakeZeroTol()
{
    CString text;
    GetDlgItemText(IDC_ZERO_TOL, text);
    const double v = TypedNumber(text);
    // The tolerance is a magnitude: -0.05 is kept as 0.05, and a value that is not finite becomes
    // 0.
    g_MeshVolumeZeroTol = std::isfinite(v) ? std::fabs(v) : 0.0;
    text.Format("%.3f", g_MeshVolumeZeroTol);
    SetDlgItemText(IDC_ZERO_TOL, text);
}

void CVolCalc::Finish(INT_PTR result)
{
    const bool both = m_CurrentLoaded && m_PlanLoaded;
    if (!both) return;
    // The other methods give no cell areas, so the request is dropped and the dialog stays open.
    if (result == MESH_VOLUME_AREA_RUN && g_MeshVolumeMethod != 0) return;
    // The typed tolerance counts even when the edit never lost the focus.
    TakeZeroTol();
    OnDecimals();
    EndDialog(result);
}

// ---- The frame command -----------------------------------------------------------------

void RunMeshVolumeCommand()
{
    if (g_MainView) {
        if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
        RedrawMainViewFull();
    }
    CVolCalc dlg;
    const INT_PTR result = dlg.DoModal();
    // A dialog that never opened ran nothing, whatever DoModal gave back.
    if (!dlg.m_Opened || (result != MESH_VOLUME_RUN && result != MESH_VOLUME_AREA_RUN)) return;
    if (g_MainViewHwnd) {
        // UpdateWindow paints at once, so the view is not left stale where the dialog stood while
        // the calculation runs.
        InvalidateRect(g_MainViewHwnd, nullptr, FALSE);
        UpdateWindow(g_MainViewHwnd);
    }
    // Only the average method needs the result code, where 1 asks for areas, and the partial mode,
    // which the dialog object still holds after its window is gone.
    if (g_MeshVolumeMethod == 1)
        CalcMeshVolumeOnePoint();
    else if (g_MeshVolumeMethod == 2)
        CalcMeshVolumeFourPointPrism();
    else
        CalcMeshVolumeFourPointAverage(static_cast<int32_t>(result), dlg.m_PartialMode);
    g_RedrawFlags = -1;
    RedrawMainViewFull();
}
