// The DXF read options dialog.

#include "dxf/DxfInputDlg.h"

#include "ui/DlgNumbers.h"

#include <cmath>
#include <cstdlib>

namespace {

// Runs the dialog that fills m_Options with the choices for reading a DXF file. OnInitDialog
// overwrites most options with fixed starting values and sets the controls to match. After that
// the axes, unit, switch, circle and arc handlers write each change straight into m_Options, while
// the kind boxes and the density slider are read only in OnStart. The spline density also lives in
// g_DxfSplineDensity, so a started read hands it on to the next opening of the dialog.
constexpr UINT IDC_3DFACE = 1010, IDC_ARC = 1026, IDC_CIRCLE = 1148, IDC_CIRCLE_CENTRE = 2685, IDC_LINE = 1539,
               IDC_POINT = 1628, IDC_SOLID = 1783, IDC_TEXT = 1929, IDC_POLYLINE = 1971, IDC_BLOCK = 1039,
               IDC_MTEXT = 1580, IDC_SPLINE = 1788, IDC_COARSER = 1789, IDC_SMOOTHER = 1790, IDC_DENSITY = 1776,
               IDC_AXES_SWAPPED = 1524, IDC_AXES_PLAIN = 1979, IDC_UNIT_MM = 1577, IDC_UNIT_M = 1555,
               IDC_UNIT_KM = 1522, IDC_ARC_GROUP = 1850, IDC_ARC_AUTO = 1657, IDC_ARC_LENGTH = 1669,
               IDC_ARC_LENGTH_EDIT = 1314, IDC_HIDDEN_LAYERS = 1130, IDC_EXTENTS = 1594, IDC_UTF8 = 1595,
               IDC_START = 1511, IDC_STOP = 1878;
constexpr UINT IDI_START = 372, IDI_STOP = 373;
constexpr int ICON_UNITS = 16;
constexpr int DENSITY_STEP = 20;      // slider positions 0..5 give densities 0..100
constexpr int DENSITY_POSITIONS = 5;
// A typed arc length must be larger than this to replace the current one, which keeps zero out of
// m_Options.arcLength.
constexpr double MIN_ARC_LENGTH = 0.001;

// The eleven kind boxes and their options.
struct KindBox {
    UINT id;
    // A pointer to member, so one loop can set, show or read the flag of whichever kind the row
    // stands for.
    int32_t stDxfReadOptions::*flag;
};
// The opening, the Shift-click and OnStart all loop over this table, so a kind with a row here is
// handled in all three places.
constexpr KindBox KIND_BOXES[] = {
    {IDC_3DFACE, &stDxfReadOptions::read3DFace}, {IDC_ARC, &stDxfReadOptions::readArc},
    {IDC_CIRCLE, &stDxfReadOptions::readCircle}, {IDC_LINE, &stDxfReadOptions::readLine},
    {IDC_POINT, &stDxfReadOptions::readPoint},   {IDC_SOLID, &stDxfReadOptions::readSolid},
    {IDC_TEXT, &stDxfReadOptions::readText},     {IDC_POLYLINE, &stDxfReadOptions::readPolyline},
    {IDC_BLOCK, &stDxfReadOptions::readBlock},   {IDC_MTEXT, &stDxfReadOptions::readMText},
    {IDC_SPLINE, &stDxfReadOptions::readSpline},
};

} // namespace

// Radio buttons of one group share a handler, which asks the buttons for their state instead of
// being told which was clicked. The two density labels report STN_CLICKED only if their static
// controls have the SS_NOTIFY style in the dialog resource.
BEGIN_MESSAGE_MAP(CDXFINP, CDialogEx)
    ON_WM_LBUTTONDOWN()
    ON_BN_CLICKED(IDC_START, OnStart)
    ON_BN_CLICKED(IDC_STOP, OnStop)
    ON_BN_CLICKED(IDC_CIRCLE, OnCircle)
    ON_BN_CLICKED(IDC_CIRCLE_CENTRE, OnCircleCentre)
    ON_BN_CLICKED(IDC_AXES_SWAPPED, OnAxes)
    ON_BN_CLICKED(IDC_AXES_PLAIN, OnAxes)
    ON_BN_CLICKED(IDC_UNIT_MM, OnUnit)
    ON_BN_CLICKED(IDC_UNIT_M, OnUnit)
    ON_BN_CLICKED(IDC_UNIT_KM, OnUnit)
    ON_BN_CLICKED(IDC_HIDDEN_LAYERS, OnSwitches)
    ON_BN_CLICKED(IDC_EXTENTS, OnSwitches)
    ON_BN_CLICKED(IDC_UTF8, OnSwitches)
    ON_BN_CLICKED(IDC_ARC_AUTO, OnArcDivision)
    ON_BN_CLICKED(IDC_ARC_LENGTH, OnArcDivision)
    ON_EN_KILLFOCUS(IDC_ARC_LENGTH_EDIT, OnArcLengthDone)
    ON_STN_CLICKED(IDC_COARSER, OnCoarser)
    ON_STN_CLICKED(IDC_SMOOTHER, OnSmoother)
END_MESSAGE_MAP()

CDXFINP::CDXFINP(CWnd* parent) : CDialogEx(IDD, parent)
{
    m_Options = DefaultDxfReadOptions();
}

void CDXFINP::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_START, m_Start);
    DDX_Control(dx, IDC_STOP, m_Stop);
    DDX_Control(dx, IDC_DENSITY, m_Density);
}

BOOL CDXFINP::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_Start, m_Stop and m_Density to their
    // windows, so it must come before any use of them.
    CDialogEx::OnInitDialog();
    m_Start.SetIconAndText(IDI_START, ICON_UNITS, ICON_UNITS);
    m_Stop.SetIconAndText(IDI_STOP, ICON_UNITS, ICON_UNITS);
    stDxfReadOptions& o = m_Options;
    // Flags, axes, unit and switches set by a caller before the dialog opens are lost here.
    // arcDivision and arcLength are not reset and keep what m_Options already held.
    for (const KindBox& k : KIND_BOXES) o.*k.flag = 1;
    o.useExtents = 1, o.utf8 = 0, o.axisMode = 0, o.unit = 0, o.ignoreHiddenLayers = 1, o.circleMode = 0;
    o.splineDensity = g_DxfSplineDensity;
    m_Density.SetRange(0, DENSITY_POSITIONS);
    // Integer division drops a density between two steps to the lower one: 50 gives position 2,
    // which OnStart turns back into 40.
    m_Density.SetPos(o.splineDensity / DENSITY_STEP);
    // Hiding does not change any value. The hidden boxes are still ticked below and still read by
    // OnStart.
    if (!fullMode) {
        for (UINT id : {IDC_BLOCK, IDC_MTEXT, IDC_HIDDEN_LAYERS, IDC_ARC_GROUP, IDC_ARC_AUTO, IDC_ARC_LENGTH,
                        IDC_ARC_LENGTH_EDIT, IDC_SPLINE, IDC_COARSER, IDC_DENSITY, IDC_SMOOTHER, IDC_CIRCLE_CENTRE,
                        IDC_EXTENTS, IDC_UTF8})
            if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
    }
    for (const KindBox& k : KIND_BOXES) CheckDlgButton(k.id, o.*k.flag ? BST_CHECKED : BST_UNCHECKED);
    // These ticks must agree with the values assigned above: swapped axes is axisMode 0 and metres
    // is unit 0.
    for (UINT id : {IDC_AXES_SWAPPED, IDC_UNIT_M, IDC_HIDDEN_LAYERS, IDC_EXTENTS}) CheckDlgButton(id, BST_CHECKED);
    CheckDlgButton(o.arcDivision == 1 ? IDC_ARC_LENGTH : IDC_ARC_AUTO, BST_CHECKED);
    if (CWnd* edit = GetDlgItem(IDC_ARC_LENGTH_EDIT)) edit->EnableWindow(o.arcDivision == 1);
    ShowArcLength();
    // CheckDlgButton sends no click message, so the handler is called directly to bring the circle
    // centre box into line with the circle box.
    OnCircle();
    return TRUE;
}

void CDXFINP::ShowArcLength()
{
    CString text;
    text.Format("%.3f", m_Options.arcLength);
    SetDlgItemText(IDC_ARC_LENGTH_EDIT, text);
}

// The centre option depends on circles being read. Turning circles off also unticks the centre box
// and clears circleMode, so turning them on again starts without it.
void CDXFINP::OnCircle()
{
    const bool circles = IsDlgButtonChecked(IDC_CIRCLE) == BST_CHECKED;
    if (!circles) {
        CheckDlgButton(IDC_CIRCLE_CENTRE, BST_UNCHECKED);
        m_Options.circleMode = 0;
    }
    if (CWnd* centre = GetDlgItem(IDC_CIRCLE_CENTRE)) centre->EnableWindow(circles);
}

void CDXFINP::OnCircleCentre() { m_Options.circleMode = IsDlgButtonChecked(IDC_CIRCLE_CENTRE) == BST_CHECKED ? 1 : 0; }

void CDXFINP::OnAxes() { m_Options.axisMode = IsDlgButtonChecked(IDC_AXES_PLAIN) == BST_CHECKED ? 1 : 0; }

// Stores -1 for millimetres, 1 for kilometres and 0 for metres, the last being the case when
// neither of the other two is ticked.
void CDXFINP::OnUnit()
{
    m_Options.unit = IsDlgButtonChecked(IDC_UNIT_MM) == BST_CHECKED   ? -1
                     : IsDlgButtonChecked(IDC_UNIT_KM) == BST_CHECKED ? 1
                                                                       : 0;
}

void CDXFINP::OnSwitches()
{
    m_Options.ignoreHiddenLayers = IsDlgButtonChecked(IDC_HIDDEN_LAYERS) == BST_CHECKED ? 1 : 0;
    m_Options.useExtents = IsDlgButtonChecked(IDC_EXTENTS) == BST_CHECKED ? 1 : 0;
    m_Options.utf8 = IsDlgButtonChecked(IDC_UTF8) == BST_CHECKED ? 1 : 0;
}

// The length box can be edited only while division by length is chosen, and its value is kept when
// the other choice is made.
void CDXFINP::OnArcDivision()
{
    m_Options.arcDivision = IsDlgButtonChecked(IDC_ARC_LENGTH) == BST_CHECKED ? 1 : 0;
    if (CWnd* edit = GetDlgItem(IDC_ARC_LENGTH_EDIT)) edit->EnableWindow(m_Options.arcDivision == 1);
}

// Runs when the length box loses the focus. A number that is not finite or is too close to zero
// leaves the old length in place. The box is rewritten either way, so a rejected entry is replaced
// by the length in force, shown with three decimals.
void CDXFINP::OnArcLengthDone()
{
    CString text;
    GetDlgItemText(IDC_ARC_LENGTH_EDIT, text);
    const double value = TypedNumber(text.GetString());
    if (std::isfinite(value) && std::fabs(value) > MIN_ARC_LENGTH) m_Options.arcLength = value;
    ShowArcLength();
}

// The slider limits the position to its range, so a click at either end changes nothing.
void CDXFINP::OnCoarser() { m_Density.SetPos(m_Density.GetPos() - 1); }

void CDXFINP::OnSmoother() { m_Density.SetPos(m_Density.GetPos() + 1); }

// A Shift-click on the dialog's own surface switches all kind boxes together. If even one is off
// they all go on, and only when all are on do they all go off: with ten of eleven ticked, the
// first Shift-click ticks the last one and the second clears them all.
void CDXFINP::OnLButtonDown(UINT flags, CPoint point)
{
    if (GetKeyState(VK_SHIFT) < 0) {
        bool all = true;
        for (const KindBox& k : KIND_BOXES) all = all && IsDlgButtonChecked(k.id) == BST_CHECKED;
        for (const KindBox& k : KIND_BOXES) CheckDlgButton(k.id, all ? BST_UNCHECKED : BST_CHECKED);
        // The loop may have changed the circle box without a click message, so the centre box has
        // to be updated here.
        OnCircle();
    }
    CDialogEx::OnLButtonDown(flags, point);
}

// Collects what no handler has stored yet, the kind flags and the density: slider position 3
// becomes 60.
void CDXFINP::OnStart()
{
    for (const KindBox& k : KIND_BOXES) m_Options.*k.flag = IsDlgButtonChecked(k.id) == BST_CHECKED ? 1 : 0;
    m_Options.splineDensity = m_Density.GetPos() * DENSITY_STEP;
    g_DxfSplineDensity = m_Options.splineDensity;
    EndDialog(IDOK);
}

// Ends with a result other than IDOK and leaves g_DxfSplineDensity as it was, so a density moved
// on the slider is forgotten.
void CDXFINP::OnStop() { EndDialog(0); }
