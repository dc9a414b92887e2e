/*
 * Holds the process-wide settings for new points and the shared dialog parts that edit them. Typed
 * names pass through SetNewPointName into a zero-filled fixed array, and the field is then
 * refilled from that array, so it shows what was really kept. The snap mode is also an index into
 * the radio list, so ShowNameAndSnap brings it into range before using it.
 */
#include "ui/PointInputSettings.h"

#include "app/TextHelpers.h"
#include "ui/TypedText.h"

#include <cstring>

char g_NewPointName[RND_NAME_BYTES] = {};
double g_NewPointZ = 0.0;
int16_t g_NewPointFlag1 = 0;
int16_t g_NewPointFlag3 = 0;
int32_t g_PointInputMethod = POINT_INPUT_GIVEN_Z;
int32_t g_DxfSnapMode = DXF_SNAP_NONE;

void SetNewPointName(const char* text)
{
    char name[RND_NAME_BYTES] = {};
    const std::string kept = TypedPointName(text ? text : "", COLOR_NAME_BYTES);
    std::memcpy(name, kept.data(), kept.size());
    // The whole zero-filled buffer is copied, not just the text, so a short name leaves no tail of
    // a longer one before it.
    std::memcpy(g_NewPointName, name, sizeof(g_NewPointName));
}

void CheckPointFlagRadios(CWnd* dialog, int16_t flag1, int16_t flag3)
{
    dialog->CheckRadioButton(IDC_POINT_INVALID, IDC_POINT_VALID, flag1 ? IDC_POINT_INVALID : IDC_POINT_VALID);
    const int plots[] = {IDC_PLOT_NONE, IDC_PLOT_NAME, IDC_PLOT_ELEVATION, IDC_PLOT_BOTH};
    // CheckRadioButton takes the lowest id first, here IDC_PLOT_BOTH (1620) up to IDC_PLOT_NONE
    // (1625). A flag3 of 2 picks the elevation radio, a 7 falls back to entry 0.
    dialog->CheckRadioButton(IDC_PLOT_BOTH, IDC_PLOT_NONE, plots[flag3 >= 1 && flag3 <= 3 ? flag3 : 0]);
}

int16_t PlotLabelsOfRadio(UINT id)
{
    switch (id) {
    case IDC_PLOT_NONE: return 0;
    case IDC_PLOT_NAME: return 1;
    case IDC_PLOT_ELEVATION: return 2;
    case IDC_PLOT_BOTH: return 3;
    default: return -1;
    }
}

BEGIN_MESSAGE_MAP(CPointNameSnapDlg, CDialogEx)
    ON_EN_KILLFOCUS(IDC_NEW_POINT_NAME, OnNameKillFocus)
    ON_BN_CLICKED(IDC_SNAP_NONE, OnSnapNone)
    ON_BN_CLICKED(IDC_SNAP_END_POINT, OnSnapEndPoint)
    ON_BN_CLICKED(IDC_SNAP_ON_LINE, OnSnapOnLine)
    ON_BN_CLICKED(IDC_SNAP_INTERSECTION, OnSnapIntersection)
END_MESSAGE_MAP()

void CPointNameSnapDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_NEW_POINT_NAME, m_NameEdit);
}

void CPointNameSnapDlg::ShowNameAndSnap()
{
    m_NameEdit.SetWindowText(g_NewPointName);
    const bool haveDxf = g_DxfVertexCount > 0;
    if (!haveDxf) g_DxfSnapMode = DXF_SNAP_NONE;
    // The order must follow the DXF_SNAP_ values, because the mode indexes this array below.
    const int radios[] = {IDC_SNAP_NONE, IDC_SNAP_END_POINT, IDC_SNAP_ON_LINE, IDC_SNAP_INTERSECTION};
    for (int id : radios) {
        if (CWnd* r = GetDlgItem(id)) {
            r->EnableWindow(haveDxf);
            CheckDlgButton(id, BST_UNCHECKED);
        }
    }
    if (g_DxfSnapMode < DXF_SNAP_NONE || g_DxfSnapMode > DXF_SNAP_INTERSECTION) g_DxfSnapMode = DXF_SNAP_NONE;
    CheckDlgButton(radios[g_DxfSnapMode], BST_CHECKED);
}

void CPointNameSnapDlg::OnNameKillFocus()
{
    // A name with characters the program's text lacks is refused: the name before is shown again.
    if (!RefuseTextNotHeld(m_NameEdit.m_hWnd, "点名")) {
        CString text;
        m_NameEdit.GetWindowText(text);
        SetNewPointName(text);
    }
    // Runs after a refusal too, which puts the stored name back over the refused text.
    m_NameEdit.SetWindowText(g_NewPointName);
}
