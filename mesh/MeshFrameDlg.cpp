// The small dialogs of the mesh frame tools.

#include "mesh/MeshFrameDlg.h"

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "mesh/MeshModel.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/DlgNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

// The number in a field; text that is no number (or no finite one) gives 0.
double FieldNumber(const CString& text)
{
    const double v = TypedNumber(text);
    return std::isfinite(v) ? v : 0.0;
}

// A node's current elevation or its missing mark changed: the mesh is to be
// saved, and the cut and fill computed from the elevations before no longer
// hold (as after a new elevation run) until the volumes are computed again.
void NodeElevationEdited()
{
    MarkModified(DATA_PART_MESH);
    g_MeshVolumeValid = 0;
}

double Dms(double degrees)
{
    double dms = 0.0;
    ConvertDegDms(degrees, DMS_FROM_DEGREES, &dms);
    return dms;
}

double Degrees(double dms)
{
    double degrees = 0.0;
    ConvertDegDms(dms, DMS_TO_DEGREES, &degrees);
    return degrees;
}

double Wrap360(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) d += 360.0;
    return d >= 360.0 ? 0.0 : d;
}

}   // namespace

// ---- 2055 -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMeshInpSel, CDialogEx)
    ON_BN_CLICKED(IDC_NEW, OnNew)
    ON_BN_CLICKED(IDC_EDIT, OnEdit)
END_MESSAGE_MAP()

// ---- 2057 -------------------------------------------------------------------------------

double MeshDirectionOfRotation(double rotation) { return Wrap360(90.0 - rotation); }

double MeshRotationOfDirection(double direction)
{
    const double d = direction * std::numbers::pi / 180.0;
    return Wrap360(std::atan2(std::cos(d), std::sin(d)) * 180.0 / std::numbers::pi);
}

BEGIN_MESSAGE_MAP(CMeshSet, CDialogEx)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_LENGTH, IDC_LENGTH, OnLeave)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PITCH_L, IDC_PITCH_L, OnLeave)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ORIGIN_X, IDC_ORIGIN_Y, OnLeave)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ROTATION, IDC_DIRECTION, OnLeave)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_WIDTH, IDC_PITCH_W, OnLeave)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
END_MESSAGE_MAP()

BOOL CMeshSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    ShowAll();
    return TRUE;
}

void CMeshSet::Show(int id, double value)
{
    m_Shown.Show(this, id, id == IDC_ROTATION || id == IDC_DIRECTION ? "%.4f" : "%.3f", value);
}

void CMeshSet::ShowAll()
{
    Show(IDC_ORIGIN_X, g_MeshOriginX);
    Show(IDC_ORIGIN_Y, g_MeshOriginY);
    // A rotation a hair below 0 shows 0.0000, and the direction, in [0, 360),
    // one a hair below a full turn shows north, not 360.0000.
    Show(IDC_ROTATION, NoNegativeZero(Dms(g_MeshRotation), 4));
    Show(IDC_DIRECTION, DirectionDms(MeshDirectionOfRotation(g_MeshRotation)));
    Show(IDC_LENGTH, g_MeshLength);
    Show(IDC_WIDTH, g_MeshWidth);
    Show(IDC_PITCH_L, g_MeshPitchL);
    Show(IDC_PITCH_W, g_MeshPitchW);
}

void CMeshSet::OnLeave(UINT id) { Take(static_cast<int>(id)); }

bool CMeshSet::Take(int id)
{
    // An untouched field keeps its value: the two angle fields show the same
    // rotation, and reading the one not typed in would undo the other.
    if (!m_Shown.Changed(this, id)) return true;
    CString text;
    GetDlgItemText(id, text);
    double v = FieldNumber(text);
    // The angles are d.mmss: 12.6000 would be taken as 13 degrees.
    if ((id == IDC_ROTATION || id == IDC_DIRECTION) && !TakeTypedDms(this, id, &v)) return false;
    const stMeshFrameValues before = MeshFrameValues();
    switch (id) {
    case IDC_ORIGIN_X:
        g_MeshOriginX = v;
        break;
    case IDC_ORIGIN_Y:
        g_MeshOriginY = v;
        break;
    case IDC_ROTATION:
        g_MeshRotation = Degrees(v);
        break;
    case IDC_DIRECTION:
        g_MeshRotation = MeshRotationOfDirection(Degrees(v));
        break;
    case IDC_LENGTH:
        if (v > 0.0) g_MeshLength = v;
        break;
    case IDC_WIDTH:
        if (v > 0.0) g_MeshWidth = v;
        break;
    case IDC_PITCH_L:
        if (v > 0.0) g_MeshPitchL = v;
        break;
    case IDC_PITCH_W:
        if (v > 0.0) g_MeshPitchW = v;
        break;
    default:
        return true;
    }
    if (MeshFrameValues() != before) ForgetMeshNodesOfOldFrame();
    MarkModified(DATA_PART_MESH);
    ShowAll();
    return true;
}

void CMeshSet::OnClose()
{
    // What was typed counts even when its field never lost the focus.
    for (int id : {IDC_ORIGIN_X, IDC_ORIGIN_Y, IDC_ROTATION, IDC_DIRECTION, IDC_LENGTH, IDC_WIDTH, IDC_PITCH_L,
                   IDC_PITCH_W})
        if (!Take(id)) return;
    EndDialog(0);
}

// ---- 2048 -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMeshAreaSel, CDialogEx)
    ON_BN_CLICKED(IDC_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_INIT, OnInit)
    ON_BN_CLICKED(IDC_DELETE, OnDelete)
END_MESSAGE_MAP()

BOOL CMeshAreaSel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    const bool hasArea = g_MeshAreaPolyCount > 0;
    GetDlgItem(IDC_DELETE)->EnableWindow(hasArea);
    GetDlgItem(IDC_INIT)->EnableWindow(hasArea);
    return TRUE;
}

// ---- 2053 -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMeshEdit, CDialogEx)
    ON_EN_KILLFOCUS(IDC_ELEV, OnLeaveElevation)
    ON_BN_CLICKED(IDC_MISSING, OnMissing)
    ON_BN_CLICKED(IDC_COL_UP, OnColUp)
    ON_BN_CLICKED(IDC_COL_DOWN, OnColDown)
    ON_BN_CLICKED(IDC_ROW_DOWN, OnRowDown)
    ON_BN_CLICKED(IDC_ROW_UP, OnRowUp)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
END_MESSAGE_MAP()

BOOL CMeshEdit::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    ShowNode();
    return TRUE;
}

void CMeshEdit::ShowNode()
{
    CMeshCellLock lock(g_MeshCellsMem);
    const int64_t node = g_MeshEditNode;
    const bool shown = lock.Get() && node >= 1 && node < lock.Held() && node <= g_MeshCellCount;
    int32_t col = 0, row = 0;
    if (shown) {
        const stMeshCell& n = lock.Get()[node];
        col = n.Col, row = n.Row;
        CString label;
        label.Format("%d/%d", n.Col, n.Row);
        SetDlgItemText(IDC_LABEL, label);
        m_Shown.Show(this, IDC_ELEV, "%.3f", n.Z);
        CheckDlgButton(IDC_MISSING, n.ZFlag == 0 ? BST_CHECKED : BST_UNCHECKED);
    }
    GetDlgItem(IDC_COL_UP)->EnableWindow(shown && col < g_MeshCols);
    GetDlgItem(IDC_COL_DOWN)->EnableWindow(shown && col > 1);
    GetDlgItem(IDC_ROW_DOWN)->EnableWindow(shown && row > 1);
    GetDlgItem(IDC_ROW_UP)->EnableWindow(shown && row < g_MeshRows);
    Invalidate();
}

void CMeshEdit::OnLeaveElevation()
{
    if (!m_Shown.Changed(this, IDC_ELEV)) return;
    CString text;
    GetDlgItemText(IDC_ELEV, text);
    double z = 0.0;
    {
        CMeshCellLock lock(g_MeshCellsMem);
        const int64_t node = g_MeshEditNode;
        if (!lock.Get() || node < 1 || node >= lock.Held() || node > g_MeshCellCount) return;
        lock.Get()[node].Z = FieldNumber(text);
        z = lock.Get()[node].Z;
    }
    NodeElevationEdited();
    // Only the field is shown again: the missing mark may be on its way to change.
    m_Shown.Show(this, IDC_ELEV, "%.3f", z);
    RedrawMainViewFull();
}

void CMeshEdit::OnMissing()
{
    {
        CMeshCellLock lock(g_MeshCellsMem);
        const int64_t node = g_MeshEditNode;
        if (!lock.Get() || node < 1 || node >= lock.Held() || node > g_MeshCellCount) return;
        lock.Get()[node].ZFlag = IsDlgButtonChecked(IDC_MISSING) == BST_CHECKED ? 0 : 1;
    }
    NodeElevationEdited();
    RedrawMainViewFull();
}

void CMeshEdit::Step(int dCol, int dRow)
{
    // A typed elevation belongs to the node it was typed for.
    OnLeaveElevation();
    {
        CMeshCellLock lock(g_MeshCellsMem);
        const int64_t node = g_MeshEditNode;
        if (!lock.Get() || node < 1 || node >= lock.Held() || node > g_MeshCellCount) return;
        const int32_t col = lock.Get()[node].Col + dCol, row = lock.Get()[node].Row + dRow;
        const int64_t count = std::min<int64_t>(g_MeshCellCount, lock.Held() - 1);
        for (int64_t i = 1; i <= count; ++i) {
            if (lock.Get()[i].Col != col || lock.Get()[i].Row != row) continue;
            g_MeshEditNode = static_cast<int32_t>(i);
            break;
        }
    }
    g_RedrawFlags = 0;
    RedrawMainView();
    ShowNode();
}

void CMeshEdit::OnClose()
{
    OnLeaveElevation();
    EndDialog(0);
}
