/*
 * Runs the cross-section tool: a click or drag in the view, or the fields of a modeless window,
 * set the centre, angle and width, and each route ends in LayCrossOdnAlignment. m_Computed is the
 * state that matters: an edit that makes the sections stale sets it to 0, OnCalc sets it to 1, and
 * RefreshControls derives the export buttons, the colour of the calculation button and the shown
 * sections from it. It therefore has to be set before the refresh. Once computed, the section ends
 * can go out as random points, CSV or clipboard text, and a modal second dialog gathers layers,
 * colours and options for the DXF writers. Layout settings live partly in globals, so the window
 * and the view's click handler must keep both in step.
 */
#include "sections/CrossOdnDlg.h"

#include "exchange/TextExports.h"
#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/RouteSettings.h"
#include "alignment/SnapRefDlg.h"
#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "contour/ContourState.h"
#include "modes/AppendPoint.h"
#include "app/EditPoint.h"
#include "app/UnsavedParts.h"
#include "exchange/ExportFile.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/SnapClick.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FileStream.h"
#include "platform/user/WinUser.h"
#include "render/Picking.h"
#include "sections/CrossOdn.h"
#include "sections/CrossOdnDxf.h"
#include "sections/CrossSectionWindow.h"
#include "sections/SectionCalc.h"
#include "sections/SectionCalcRun.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"
#include "ui/DlgTips.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The message map catches four of the reference buttons as the range 1305 to 1310; IDC_REF_RANDOM
// at 1706 lies outside it and needs an entry of its own. Renumbering a reference has to respect
// that.
enum : int {
    IDC_CENTRE_X = 1443, IDC_CENTRE_Y = 1446, IDC_ANGLE = 1422, IDC_WIDTH = 1439, IDC_OPTION = 1126,
    IDC_MOVE_CENTRE = 1110, IDC_REF_NONE = 1308, IDC_REF_END = 1310, IDC_REF_LINE = 1306, IDC_REF_RANDOM = 1706,
    IDC_REF_CROSSING = 1305, IDC_NORMAL = 1586, IDC_INTERVALS = 1567, IDC_INTERVAL = 1598, IDC_STRAIGHT = 1539,
    IDC_CURVE = 1284, IDC_FOLLOW = 1076, IDC_PLAN_ONLY = 1133, IDC_JDN_CROSS = 1501, IDC_CALC = 2177, IDC_SAVE = 1747,
    IDC_DXF = 1300, IDC_ADD_POINTS = 1737, IDC_CSV = 1738, IDC_CLIPBOARD = 1739, IDC_QUICK = 2198, IDC_CLOSE = 1453,
};
constexpr UINT IDS_CLIP_DONE = 5296, IDS_CLIP_BUSY = 5295, IDS_CLIP_CAPTION = 5302;
// The fields show three decimals, so merely displaying a value shifts it by at most 0.0005. That
// stays under this tolerance, and leaving an untouched field does not count as an edit.
constexpr double CHANGE_TOL = 0.001;
constexpr char INTERVAL_FORMAT[] = "%10.3f";
constexpr double WIDTH_MAX = 8.98846567431158e307;
constexpr int DRAG_PIXELS = 9;
const char* const SAVE_QUESTION = "十字横断データを保存しますか？";
const char* const REPLACE_QUESTION = "現在の路線データを十字横断の配置で置き換えます。よろしいですか？";

// Pairs each reference button with its snapping mode; OnInitDialog uses it to tick the current one
// and OnReference to go from the button to the mode.
const struct {
    int id;
    int32_t mode;
} kReferences[] = {{IDC_REF_NONE, SNAP_FREE},
                   {IDC_REF_END, SNAP_DXF_VERTEX},
                   {IDC_REF_LINE, SNAP_DXF_LINE},
                   {IDC_REF_RANDOM, SNAP_RANDOM_POINT},
                   {IDC_REF_CROSSING, SNAP_DXF_INTERSECTION}};

CCrossOdn* Window() { return g_CrossOdnDlg ? static_cast<CCrossOdn*>(g_CrossOdnDlg) : nullptr; }

void RedrawFull()
{
    if (!g_MainView || !::IsWindow(g_MainView->m_hWnd)) return;
    g_RedrawFlags = -1;
    g_MainView->Invalidate(FALSE);
}

// The document's alignment and section save (it asks for the name itself).
void SaveSectionDataSet()
{
    // SendMessage returns only after the command has been handled, so callers may go on to destroy
    // windows afterwards.
    if (CWnd* frame = AfxGetMainWnd(); frame && ::IsWindow(frame->m_hWnd))
        frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_ALG, 0);
}

} // namespace

// ---- The centre click --------------------------------------------------------------------

void SetCrossOdnCentreAtClick(UINT keyFlags, int x, int y, int x2, int y2, bool dragged)
{
    // Ignored while a progress window is up, since a calculation may be reading the layout, and
    // while Alt is held.
    if (g_ProgressHwnd || (::GetKeyState(VK_MENU) & 0x8000)) return;
    double cx = 0, cy = 0, dx = 0, dy = 0;
    bool centre = false;
    // In plan a pixel converts directly to a position. In 3D it has to hit the triangle surface;
    // without a surface only the reference further down can still supply a centre. A drag whose
    // end misses the surface counts as a plain click, keeping the angle.
    if (!g_View3D) {
        ViewPixelToWorld(x, y, &cx, &cy);
        centre = true;
        if (dragged) ViewPixelToWorld(x2, y2, &dx, &dy);
    } else if (g_TriValid) {
        double z = 0;
        centre = PickTinSurface3D(x, y, &cx, &cy, &z) != 0;
        if (dragged && !PickTinSurface3D(x2, y2, &dx, &dy, &z)) dragged = false;
    } else {
        dragged = false;
    }
    // With Shift the drag aims exactly at the nearest random point. When none is near enough the
    // free end position stays in use.
    if (dragged && (keyFlags & MK_SHIFT)) {
        const int32_t p = PickNearestPoint(x2, y2, MODE_PICK_RADIUS2);
        if (p >= 1 && p <= g_RndCount) dx = g_RndPoints[p].X, dy = g_RndPoints[p].Y;
    }
    // The window's reference (a drawing end point, a point on a drawing line, a
    // random point or a crossing of two drawing lines) takes the centre when found.
    if (g_CrossOdnMode >= SNAP_DXF_VERTEX && g_CrossOdnMode <= SNAP_DXF_INTERSECTION) {
        stSnapped snapped;
        if (SnapClickTo(g_CrossOdnMode, CPoint(x, y), &snapped)) {
            cx = snapped.X, cy = snapped.Y;
            centre = true;
        }
    }
    if (!centre) return;
    // An alignment of the user's own is replaced only when the user agrees.
    const bool crossShaped = g_RsnCalcMode == RSN_CALC_CROSS_SHAPED;
    if (!crossShaped && (g_IpCount > 0 || g_RsnStationCount > 0) &&
        AfxMessageBox(REPLACE_QUESTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The L-R option carries over only from an existing cross layout. In another alignment the
    // start number is not this option, so it starts at 0.
    const int32_t option = crossShaped && g_RsnStartNumber == 1 ? 1 : 0;
    if (dragged) {
        double signedAngle = 0, full = 0;
        // The first point lies 10 m along X from the centre, so the angle is measured from north.
        // The clamp turns a result such as 359.995 into 359.99, the largest value the angle field
        // takes. If no angle comes out, the previous one stays.
        if (CalcTurnAngle(cx + 10.0, cy, cx, cy, dx, dy, 0.001, &signedAngle, &full) == GEO_DONE)
            g_CrossOdnAngle = std::clamp(full, 0.0, CROSS_ODN_ANGLE_MAX);
    }
    if (LayCrossOdnAlignment(cx, cy, g_CrossOdnAngle, g_CrossOdnWidth, 1, option) != -1) return;
    // The window is made only after the layout has succeeded, so a refused or failed click opens
    // nothing. It is looked up again because making it may fail.
    if (!Window()) MakeToolWindow(DLG_CROSS_ODN, AfxGetMainWnd());
    if (CCrossOdn* w = Window()) {
        w->m_CentreX = cx;
        w->m_CentreY = cy;
        w->m_Angle = g_CrossOdnAngle;
        w->m_Width = g_CrossOdnWidth;
        w->m_Option = option;
        // The old sections belong to the old centre. Cleared before RefreshControls, this locks
        // the exports; the same refresh also ends the move-centre operation, so one armed click
        // moves the centre once.
        w->m_Computed = 0;
        w->RefreshControls();
    }
    g_ShowSections = 0;
    RedrawFull();
}

// ---- The window --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCrossOdn, CDialogEx)
    ON_EN_KILLFOCUS(IDC_CENTRE_X, OnCentreDone)
    ON_EN_KILLFOCUS(IDC_CENTRE_Y, OnCentreDone)
    ON_EN_KILLFOCUS(IDC_ANGLE, OnAngleDone)
    ON_EN_KILLFOCUS(IDC_WIDTH, OnWidthDone)
    ON_EN_KILLFOCUS(IDC_INTERVAL, OnIntervalDone)
    ON_BN_CLICKED(IDC_OPTION, OnOption)
    ON_BN_CLICKED(IDC_MOVE_CENTRE, OnMoveCentre)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_REF_CROSSING, IDC_REF_END, OnReference)
    ON_BN_CLICKED(IDC_REF_RANDOM, OnRandomReference)
    ON_BN_CLICKED(IDC_NORMAL, OnNormal)
    ON_BN_CLICKED(IDC_INTERVALS, OnIntervals)
    ON_BN_CLICKED(IDC_STRAIGHT, OnStraight)
    ON_BN_CLICKED(IDC_CURVE, OnCurve)
    ON_BN_CLICKED(IDC_FOLLOW, OnFollowSurface)
    ON_BN_CLICKED(IDC_PLAN_ONLY, OnPlanOnly)
    ON_BN_CLICKED(IDC_CALC, OnCalc)
    ON_BN_CLICKED(IDC_SAVE, OnSave)
    ON_BN_CLICKED(IDC_DXF, OnDxf)
    ON_BN_CLICKED(IDC_ADD_POINTS, OnAddPoints)
    ON_BN_CLICKED(IDC_CSV, OnCsv)
    ON_BN_CLICKED(IDC_CLIPBOARD, OnClipboard)
    ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
END_MESSAGE_MAP()

CCrossOdn::CCrossOdn() : CDialogEx(IDD, nullptr)
{
    // Create runs OnInitDialog before it returns. The global pointer and the values shown by
    // RefreshControls therefore have to be set first.
    g_CrossOdnDlg = this;
    m_Width = g_CrossOdnWidth;
    m_Angle = g_CrossOdnAngle;
    Create(IDD, nullptr);
}

CCrossOdn::~CCrossOdn()
{
    // Clears the pointer only if it still refers to this object, so a newer window that has
    // registered itself is not lost.
    if (g_CrossOdnDlg == this) g_CrossOdnDlg = nullptr;
}

void CCrossOdn::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_ANGLE, m_AngleEdit);
    DDX_Control(dx, IDC_WIDTH, m_WidthEdit);
    DDX_Control(dx, IDC_CALC, m_CalcButton);
}

// The last call the window receives. The object frees itself here, so it must live on the heap and
// nothing may touch a member after the delete; the mode is removed while the object still exists.
void CCrossOdn::PostNcDestroy()
{
    if (g_CrossOdnDlg == this) g_CrossOdnDlg = nullptr;
    HideAlphaMessage();
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_CROSS_ODN))
        modes->RemoveMode(MODE_CROSS_ODN);
    delete this;
}

BOOL CCrossOdn::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    AddDlgTips(m_Tips, this, {{IDC_MOVE_CENTRE, "画面上の新しい中心点をクリック"}});
    // Limits for the number fields. The width's minimum of 0.001 keeps the star from shrinking to
    // a point; typed text is still checked again in OnAngleDone and OnWidthDone.
    m_AngleEdit.m_nDigits = 3;
    m_AngleEdit.m_dMin = 0.0;
    m_AngleEdit.m_dMax = CROSS_ODN_ANGLE_MAX;
    m_AngleEdit.m_dStep = 1.0;
    m_WidthEdit.m_nDigits = 3;
    m_WidthEdit.m_dMin = 0.001;
    m_WidthEdit.m_dMax = WIDTH_MAX;
    m_WidthEdit.m_dStep = 1.0;
    CheckDlgButton(IDC_MOVE_CENTRE, BST_UNCHECKED);
    CheckRadioButton(IDC_NORMAL, IDC_NORMAL, g_OdnSource ? IDC_INTERVALS : IDC_NORMAL);
    // The radio call above spans IDC_NORMAL alone, so these two lines set both buttons of the pair
    // outright.
    CheckDlgButton(IDC_NORMAL, g_OdnSource ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_INTERVALS, g_OdnSource ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_STRAIGHT, g_OdnInterpolation ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_CURVE, g_OdnInterpolation ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_JDN_CROSS, g_JdnCrossCalc ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FOLLOW, g_OdnFollowSurface ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PLAN_ONLY, g_OdnPlanOnly ? BST_CHECKED : BST_UNCHECKED);
    // m_Shown keeps the text as displayed, which lets OnIntervalDone tell a real edit from a field
    // that was only passed through.
    m_Shown.Show(this, IDC_INTERVAL, INTERVAL_FORMAT, g_StationPitch[1]);
    for (const auto& r : kReferences) {
        CheckDlgButton(r.id, r.mode == g_CrossOdnMode ? BST_CHECKED : BST_UNCHECKED);
        // References to the drawing need drawing vertices to snap to; the free and random-point
        // choices are left as they are.
        if (r.mode != SNAP_FREE && r.mode != SNAP_RANDOM_POINT)
            if (CWnd* c = GetDlgItem(r.id)) c->EnableWindow(g_DxfVertexCount > 0);
    }
    EnableMethodControls();
    // Sections already on show count as computed. This must precede RefreshControls, which would
    // otherwise see 0 and reset g_OdnShownCount.
    m_Computed = g_OdnShownCount > 0 ? 1 : 0;
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd)) {
        CRect view, own;
        g_MainView->GetWindowRect(&view);
        GetWindowRect(&own);
        // Puts the window inside the lower right corner of the view, two dialog frame widths away
        // from the edges.
        const int frame = 2 * GetSystemMetrics(SM_CXDLGFRAME);
        SetWindowPos(nullptr, view.right - own.Width() - frame, view.bottom - own.Height() - frame, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RefreshControls();
    return TRUE;
}

void CCrossOdn::FillFromAlignment()
{
    // Only a cross-shaped layout holds the tool's values; another alignment's
    // settings mean something else.
    if (g_RsnCalcMode != RSN_CALC_CROSS_SHAPED) return;
    // The mirror of LayCrossOdnAlignment: station 1 is a diagonal through the centre, so its
    // position is the centre, and the angle, width and option come from the fields the layout
    // stored them in.
    if (g_RsnStations && g_RsnStationCount > 0) {
        m_CentreX = g_RsnStations[1].x;
        m_CentreY = g_RsnStations[1].y;
    } else {
        m_CentreX = m_CentreY = 0.0;
    }
    m_Angle = g_RsnStartChainage;
    m_Width = g_StationPitch[0];
    m_Option = g_RsnStartNumber == 1 ? 1 : 0;
}

// Rewrites the fields from the members, so a refused entry disappears and the last valid value
// returns. It also cancels a pending centre move, which means that any edit ending here disarms
// the next plan click.
void CCrossOdn::RefreshControls()
{
    CString text;
    text.Format("%.3f", m_CentreX);
    SetDlgItemText(IDC_CENTRE_X, text.GetString());
    text.Format("%.3f", m_CentreY);
    SetDlgItemText(IDC_CENTRE_Y, text.GetString());
    m_AngleEdit.SetValue(m_Angle);
    m_WidthEdit.SetValue(m_Width);
    g_EditOp = 0;
    g_EditSubOp = 0;
    CheckDlgButton(IDC_MOVE_CENTRE, BST_UNCHECKED);
    CheckDlgButton(IDC_OPTION, m_Option ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {IDC_DXF, IDC_ADD_POINTS, IDC_CSV, IDC_CLIPBOARD})
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(m_Computed == 1);
    const COLORREF face = m_Computed == 1 ? GetSysColor(COLOR_BTNFACE) : RGB(255, 48, 48);
    if (m_Computed != 1) {
        // The button's colour doubles as the previous state: the sections are hidden only on the
        // change from computed to stale. Later refreshes while it is already red leave
        // g_ShowSections alone.
        if (m_CalcButton.m_FaceColor != face) g_ShowSections = 0;
        g_OdnShownCount = 0;
        ResetOudanView();
    }
    m_CalcButton.m_FaceColor = face;
    m_CalcButton.m_TextColor = RGB(0, 0, 0);
    if (m_CalcButton.m_hWnd) m_CalcButton.Invalidate(FALSE);
    Invalidate(FALSE);
}

// Works from the members, not from g_CrossOdnWidth and g_CrossOdnAngle, so callers must update the
// members first.
void CCrossOdn::Relayout(bool square)
{
    LayCrossOdnAlignment(m_CentreX, m_CentreY, m_Angle, m_Width, square ? 1 : 0, m_Option);
}

// After an edit: the refresh, and the sections hidden when the layout changed.
void CCrossOdn::Changed(bool changed)
{
    RefreshControls();
    if (changed) g_ShowSections = 0;
    RedrawFull();
}

void CCrossOdn::OnCentreDone()
{
    const double x = DlgItemNumber(this, IDC_CENTRE_X), y = DlgItemNumber(this, IDC_CENTRE_Y);
    // Both coordinates must be finite before either is taken, so a half-valid entry never moves
    // the centre along one axis.
    const bool changed = std::isfinite(x) && std::isfinite(y) &&
                         (std::fabs(x - m_CentreX) > CHANGE_TOL || std::fabs(y - m_CentreY) > CHANGE_TOL);
    if (changed) {
        m_CentreX = x;
        m_CentreY = y;
        Relayout(true);
        m_Computed = 0;
    }
    Changed(changed);
}

void CCrossOdn::OnAngleDone()
{
    double a = DlgItemNumber(this, IDC_ANGLE);
    // Unreadable input falls back to the present angle; others are pulled into range, so 400
    // becomes 359.99 and -5 becomes 0.
    if (!std::isfinite(a)) a = m_Angle;
    a = std::clamp(a, 0.0, CROSS_ODN_ANGLE_MAX);
    const bool changed = std::fabs(a - m_Angle) > CHANGE_TOL;
    if (changed) {
        m_Angle = g_CrossOdnAngle = a;
        m_Computed = 0;
    }
    // Runs even when the angle is unchanged, and with the square: leaving this field puts a
    // circular layout back on its corners.
    Relayout(true);
    Changed(changed);
}

void CCrossOdn::OnWidthDone()
{
    CString text;
    // Read as text because the letter C has to be seen as well as the number. Text without a
    // finite positive number keeps the width, yet a C in it still lays the circle.
    GetDlgItemText(IDC_WIDTH, text);
    const double w = TypedNumber(text.GetString());
    const bool changed = std::isfinite(w) && w > 0.0 && std::fabs(w - m_Width) > CHANGE_TOL;
    if (changed) {
        m_Width = g_CrossOdnWidth = std::min(w, WIDTH_MAX);
        m_Computed = 0;
    }
    Relayout(!CrossOdnWidthAsksCircle(text.GetString()));
    // Writes the plain number back into the field, which removes the C; the next time the field is
    // left the star becomes square again.
    RefreshControls();
    if (!g_SectionsComputed) g_ShowSections = 0;
    RedrawFull();
}

void CCrossOdn::OnOption()
{
    m_Option = IsDlgButtonChecked(IDC_OPTION) ? 1 : 0;
    // The option decides whether stations 3 and 4 exist and so shifts the stations of the sides;
    // the whole alignment is laid again, not patched.
    Relayout(true);
    m_Computed = 0;
    Changed(false);
}

// Only arms or disarms the operation. The layout changes when the click arrives, and
// RefreshControls then takes the tick away.
void CCrossOdn::OnMoveCentre() { g_EditOp = IsDlgButtonChecked(IDC_MOVE_CENTRE) ? EDIT_OP_CROSS_ODN_CENTRE : 0; }

void CCrossOdn::OnReference(UINT id)
{
    // The message range also spans ids without a reference; such an id matches no row and changes
    // nothing.
    for (const auto& r : kReferences)
        if (r.id == static_cast<int>(id)) g_CrossOdnMode = r.mode;
}

// The interval and the straight or curve choice apply only when g_OdnSource is 1, following the
// surface only when it is 0. Disabled controls keep their settings for a switch back.
void CCrossOdn::EnableMethodControls()
{
    const bool intervals = g_OdnSource == 1;
    for (int id : {IDC_INTERVAL, IDC_STRAIGHT, IDC_CURVE})
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(intervals);
    if (CWnd* c = GetDlgItem(IDC_FOLLOW)) c->EnableWindow(!intervals);
}

void CCrossOdn::OnMethod(UINT id)
{
    // The method changes how sections are computed, not where they lie, so the alignment is not
    // laid again; only the results become stale.
    g_OdnSource = static_cast<int>(id) == IDC_INTERVALS ? 1 : 0;
    EnableMethodControls();
    m_Computed = 0;
    RefreshControls();
}

void CCrossOdn::OnIntervalDone()
{
    // An interval left as shown keeps its value (the text has three decimals),
    // and the sections computed with it stay.
    if (!m_Shown.Changed(this, IDC_INTERVAL)) return;
    const double v = DlgItemNumber(this, IDC_INTERVAL);
    // Element 1 is the interval, while element 0 holds the star's width. Zero, negative or
    // unreadable input is dropped, and the next line shows the value still in force.
    if (std::isfinite(v) && v > 0.0) g_StationPitch[1] = v;
    m_Shown.Show(this, IDC_INTERVAL, INTERVAL_FORMAT, g_StationPitch[1]);
    m_Computed = 0;
    RefreshControls();
}

void CCrossOdn::OnInterpolation(UINT id)
{
    g_OdnInterpolation = static_cast<int>(id) == IDC_CURVE ? 1 : 0;
    m_Computed = 0;
    RefreshControls();
}

void CCrossOdn::OnFollowSurface()
{
    g_OdnFollowSurface = IsDlgButtonChecked(IDC_FOLLOW) ? 1 : 0;
    // Following the surface and plan only exclude each other: ticking one clears the other, while
    // both may be off. OnPlanOnly does the same from its side.
    if (g_OdnFollowSurface) {
        g_OdnPlanOnly = 0;
        CheckDlgButton(IDC_PLAN_ONLY, BST_UNCHECKED);
    }
    m_Computed = 0;
    RefreshControls();
}

void CCrossOdn::OnPlanOnly()
{
    g_OdnPlanOnly = IsDlgButtonChecked(IDC_PLAN_ONLY) ? 1 : 0;
    if (g_OdnPlanOnly) {
        g_OdnFollowSurface = 0;
        CheckDlgButton(IDC_FOLLOW, BST_UNCHECKED);
    }
    m_Computed = 0;
    RefreshControls();
}

void CCrossOdn::OnCalc()
{
    // This window takes no input while the sections are computed: the
    // calculation lets the screen run, and a close would free the window under
    // this command, a changed setting would not be the one computed with.
    EnableWindow(FALSE);
    // Zero means success. On failure the function leaves without marking the sections as computed,
    // but only after the window takes input again.
    const int failed = CalcCrossOdnSections();
    EnableWindow(TRUE);
    if (failed != 0) return;
    // Names go into the rows the calculation has just produced, so this cannot run earlier; the
    // exports read their end names from there.
    NameCrossOdnSectionEnds(m_Option);
    if (!g_OudanDlg) new COudanDlg(AfxGetMainWnd());
    if (COudanDlg* w = OudanWindow()) w->m_CrossSet = true;
    ResetOudanView();
    m_Modified = 1;
    if (CWnd* c = GetDlgItem(IDC_SAVE)) c->EnableWindow(TRUE);
    // Must be set before RefreshControls, which would otherwise hide the new sections and reset
    // g_OdnShownCount.
    m_Computed = 1;
    RefreshControls();
    RedrawFull();
}

void CCrossOdn::OnSave()
{
    SaveSectionDataSet();
    m_Modified = 0;
    if (CWnd* c = GetDlgItem(IDC_SAVE)) c->EnableWindow(FALSE);
}

void CCrossOdn::OnDxf()
{
    CCrossOdn_DXF dxf(this);
    // Tells the writers whether the L-R and (-)-(+) sections are part of this set.
    dxf.m_Axes = m_Option;
    dxf.DoModal();
}

void CCrossOdn::OnAddPoints()
{
    std::vector<stCrossOdnEnd> ends;
    std::string why;
    if (!CollectCrossOdnEnds(m_Option, &ends, &why)) {
        AfxMessageBox(why.c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    // Room for every end first: a shortage adds none of them.
    if (EnsureRndRoomFor(static_cast<int32_t>(ends.size())) != 0) {
        ShowNoMemory();
        return;
    }
    // Names shortened are told once, with those that came to a name another
    // point carries.
    stShortenedNames shortened;
    // Names already in the set are registered first, so that shortening a new one can be checked
    // against them.
    for (int32_t k = 1; k <= g_RndCount; ++k)
        NoteHeldName(std::string_view(g_RndPoints[k].name, RND_NAME_BYTES), &shortened);
    for (const stCrossOdnEnd& e : ends) {
        // A fresh record each time, so nothing of the previous end remains. It also supplies the
        // zero bytes behind the name, which the memcpy below copies without a terminator.
        g_EditPoint = stRndPoint{};
        g_EditPoint.X = e.x;
        g_EditPoint.Y = e.y;
        g_EditPoint.Z = e.h;
        g_EditPoint.flag1 = static_cast<int16_t>(e.hasHeight ? 0 : 1);   // no ground: kept out of a TIN
        // A section name longer than the point file's name columns is shortened to
        // fit them, its trailing number kept: a save would otherwise cut it and
        // could give two points one name.
        const std::string name = FitRndName(e.name, &shortened);
        std::memcpy(g_EditPoint.name, name.data(), name.size());
        // The staged record becomes a point of the set.
        const int32_t index = AppendRandomPoint();
        // A failed append ends the loop; the points added before it stay in the set and are
        // counted.
        if (index < 1) break;
        g_RndCount = index;
    }
    MarkModified(DATA_PART_POINTS);
    RedrawFull();
    if (shortened.count > 0) AfxMessageBox(ShortenedNamesText(shortened).c_str(), MB_OK | MB_ICONINFORMATION);
}

void CCrossOdn::OnCsv()
{
    // The rows are built before a file name is asked for, so missing sections are reported without
    // troubling the user with the dialog.
    std::string rows, why;
    if (!FormatCrossOdnEnds(m_Option, true, &rows, &why)) {
        AfxMessageBox(why.c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    CKEZFileDialog dlg(FALSE, "CSV", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "CSVファイル (*.CSV)|*.CSV||",
                       this);
    dlg.m_ofn.lpstrTitle = "CSVファイルの選択";
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    // A file chosen to be replaced stays as it was unless the new one is written whole.
    CExportFile out;
    // Binary mode keeps the line feeds as formatted. The chain stops at the first failure, so
    // Close is reached only after all bytes were written, and its own result counts towards
    // success.
    const bool written = out.Open(path.GetString(), "wb") &&
                         std::fwrite(rows.data(), 1, rows.size(), out.Stream()) == rows.size() && out.Close();
    if (!written) ShowWriteFailed(path.GetString());
}

void CCrossOdn::OnClipboard()
{
    std::string rows, why;
    // The text form uses tabs, so names keep their commas, unlike in the CSV.
    if (!FormatCrossOdnEnds(m_Option, false, &rows, &why)) {
        AfxMessageBox(why.c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    if (CopyTextToClipboard(rows.c_str()))
        AfxMessageBox(LoadStringOrEmpty(IDS_CLIP_DONE), MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(LoadStringOrEmpty(IDS_CLIP_BUSY), LoadStringOrEmpty(IDS_CLIP_CAPTION), MB_OK);
}

void CCrossOdn::OnCloseButton()
{
    // The question and the save come first, while the window and its data still exist.
    if (m_Modified == 1 && AfxMessageBox(SAVE_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES) SaveSectionDataSet();
    if (g_OudanDlg && ::IsWindow(g_OudanDlg->m_hWnd)) g_OudanDlg->DestroyWindow();
    g_EditOp = 0;
    g_EditSubOp = 0;
    // Has to stay last: destroying the window leads to PostNcDestroy, which deletes this object.
    DestroyWindow();
}

BOOL CCrossOdn::PreTranslateMessage(MSG* msg)
{
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    // Enter moves on to the next control instead of pressing a default button. The focus change
    // then runs the handler of the field just left.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        NextDlgCtrl();
        return TRUE;
    }
    if (msg->message == WM_MOUSEWHEEL) {
        const HWND focus = ::GetFocus();
        if (focus == m_AngleEdit.m_hWnd || focus == m_WidthEdit.m_hWnd) {
            // The wheel steps the number without the focus leaving the field, so the handler that
            // normally runs on leaving is called here. The base call goes first so that the
            // handler reads the new value.
            const BOOL handled = CDialogEx::PreTranslateMessage(msg);
            if (focus == m_AngleEdit.m_hWnd) OnAngleDone();
            else OnWidthDone();
            return handled;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

// ---- DXF settings ------------------------------------------------------------------------

namespace {

// One line of the dialog: its control ids and the default layer and colour. A colorEdit of 0 means
// the line has only the colour box.
struct stDxfRow {
    int layerEdit, colorBox, colorEdit;
    int32_t layer, color;
};
// a-c, b-d, centre line, DL line, L-R, (-)-(+), frame, main contours, index contours.
constexpr stDxfRow kDxfRows[CCrossOdn_DXF::LAYERS] = {
    {1343, 1206, 1342, 0, 0}, {1347, 1207, 1346, 1, 0}, {1353, 1210, 1352, 2, 2},
    {1360, 1211, 1359, 3, 3}, {1404, 1218, 1403, 6, 6}, {1415, 1220, 1414, 4, 4},
    {1416, 1221, 0, 5, 2},    {1417, 1222, 0, 8, 8},    {1418, 1223, 0, 10, 10},
};
constexpr int IDC_TEXT_HEIGHT = 1355, IDC_CONTOURS = 1111, IDC_ELEVATIONS = 1112, IDC_2D = 1650, IDC_3D = 1651;
constexpr int IDC_SECTION_OUT = 2200, IDC_PLAN_OUT = 2201, IDC_DXF_CLOSE = 1072;
// The position in the array is the number of decimals; the ids are not in sequence, so it cannot
// be computed from them.
constexpr int kDecimalRadios[] = {1652, 1648, 1649, 1655};   // 0, 1, 2, 3 decimals
// Row indices into kDxfRows, which must follow if rows are inserted or reordered.
constexpr int LAYER_MAIN_CONTOUR = 7, LAYER_INDEX_CONTOUR = 8;
constexpr UINT IDS_DXF_FILTER = 5232;   // "DXFファイル (*.DXF)|*.DXF| すべてのファイル|*.*|"
constexpr UINT IDS_DXF_TITLE = 5236;    // "DXFファイル名設定"
constexpr char NO_MEMORY[] = "メモリー異常です";
constexpr char SECTIONS_MISSING[] = "出力に必要な断面が計算されていません。\n十字横断の計算をやり直してください。";

} // namespace

// The focus range 1342 to 1418 covers all layer and colour fields and the text height at 1355. The
// decimals range also spans the 2D and 3D ids, 1650 and 1651; the entry for those stands first and
// takes them.
BEGIN_MESSAGE_MAP(CCrossOdn_DXF, CDialogEx)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 1342, 1418, OnEditDone)
    ON_BN_CLICKED(IDC_CONTOURS, OnContours)
    ON_BN_CLICKED(IDC_ELEVATIONS, OnElevations)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_2D, IDC_3D, OnDimension)
    ON_CONTROL_RANGE(BN_CLICKED, 1648, 1655, OnDecimals)
    ON_BN_CLICKED(IDC_SECTION_OUT, OnSectionOutput)
    ON_BN_CLICKED(IDC_PLAN_OUT, OnPlanOutput)
    ON_BN_CLICKED(IDC_DXF_CLOSE, OnClose)
END_MESSAGE_MAP()

CCrossOdn_DXF::CCrossOdn_DXF(CWnd* parent) : CDialogEx(IDD, parent)
{
    for (int i = 0; i < LAYERS; ++i) {
        m_Layers[i] = kDxfRows[i].layer;
        m_Colors[i] = kDxfRows[i].color;
    }
    // Contours are offered ticked only when the document has valid ones.
    m_Contours = g_ContourValid ? 1 : 0;
}

void CCrossOdn_DXF::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    for (int i = 0; i < LAYERS; ++i) DDX_Control(dx, kDxfRows[i].colorBox, m_ColorBoxes[i]);
}

BOOL CCrossOdn_DXF::OnInitDialog()
{
    // The base call attaches the colour boxes through DoDataExchange, so they can be filled only
    // after it.
    CDialogEx::OnInitDialog();
    for (int i = 0; i < LAYERS; ++i) {
        SetDlgItemInt(kDxfRows[i].layerEdit, static_cast<UINT>(m_Layers[i]));
        if (kDxfRows[i].colorEdit) SetDlgItemInt(kDxfRows[i].colorEdit, static_cast<UINT>(m_Colors[i]));
        m_ColorBoxes[i].FillColorsSelect(m_Colors[i]);
    }
    m_Shown.Show(this, IDC_TEXT_HEIGHT, "%.3f", m_TextHeight);
    CheckDlgButton(IDC_ELEVATIONS, m_Elevations ? BST_CHECKED : BST_UNCHECKED);
    for (int id : kDecimalRadios)
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(m_Elevations != 0);
    CheckDlgButton(IDC_2D, m_3D ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_3D, m_3D ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CONTOURS, m_Contours ? BST_CHECKED : BST_UNCHECKED);
    // Without contours the tick and both contour rows are locked. These rows have no colour field,
    // so only layer and box need disabling.
    if (!g_ContourValid) {
        for (int id : {IDC_CONTOURS, kDxfRows[LAYER_MAIN_CONTOUR].layerEdit, kDxfRows[LAYER_INDEX_CONTOUR].layerEdit,
                       kDxfRows[LAYER_MAIN_CONTOUR].colorBox, kDxfRows[LAYER_INDEX_CONTOUR].colorBox})
            if (CWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
    }
    // A value outside 1 to 3 becomes 0, which guarantees that exactly one of the four radios is
    // ticked.
    if (m_Decimals < 1 || m_Decimals > 3) m_Decimals = 0;
    for (int d = 0; d < 4; ++d) CheckDlgButton(kDecimalRadios[d], d == m_Decimals ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CCrossOdn_DXF::OnEditDone(UINT id)
{
    if (static_cast<int>(id) == IDC_TEXT_HEIGHT) {
        // A height left as shown (three decimals) keeps the value it stands for.
        if (!m_Shown.Changed(this, IDC_TEXT_HEIGHT)) return;
        const double h = DlgItemNumber(this, IDC_TEXT_HEIGHT);
        if (std::isfinite(h) && h > 0.0) m_TextHeight = h;
        m_Shown.Show(this, IDC_TEXT_HEIGHT, "%.3f", m_TextHeight);
        return;
    }
    for (int i = 0; i < LAYERS; ++i) {
        // Finds the setting behind the field. A colorEdit of 0 cannot match, since the ids
        // arriving here start at 1342.
        int32_t* value = static_cast<int>(id) == kDxfRows[i].layerEdit   ? &m_Layers[i]
                         : static_cast<int>(id) == kDxfRows[i].colorEdit ? &m_Colors[i]
                                                                         : nullptr;
        if (!value) continue;
        CString text;
        GetDlgItemText(static_cast<int>(id), text);
        const int32_t v = TypedInteger(text.GetString());
        // Negative numbers are refused. The field is rewritten either way, so it shows the number
        // actually kept.
        if (v >= 0) *value = v;
        SetDlgItemInt(static_cast<int>(id), static_cast<UINT>(*value));
        return;
    }
}

void CCrossOdn_DXF::OnContours() { m_Contours = IsDlgButtonChecked(IDC_CONTOURS) ? 1 : 0; }

void CCrossOdn_DXF::OnElevations()
{
    m_Elevations = IsDlgButtonChecked(IDC_ELEVATIONS) ? 1 : 0;
    // The decimals matter only for written elevations, so their radios follow the tick.
    for (int id : kDecimalRadios)
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(m_Elevations != 0);
}

void CCrossOdn_DXF::OnDimension(UINT id) { m_3D = static_cast<int>(id) == IDC_3D ? 1 : 0; }

void CCrossOdn_DXF::OnDecimals(UINT id)
{
    for (int d = 0; d < 4; ++d)
        if (kDecimalRadios[d] == static_cast<int>(id)) m_Decimals = d;
}

stCrossOdnDxfOptions CCrossOdn_DXF::TakeOptions()
{
    // The position in the box is taken as the colour number. A box without a selection returns a
    // negative index and keeps the stored colour.
    for (int i = 0; i < LAYERS; ++i) {
        const int sel = m_ColorBoxes[i].GetCurSel();
        if (sel >= 0) m_Colors[i] = sel;
    }
    stCrossOdnDxfOptions o;
    // Must list the styles in the same order as kDxfRows: row 0 goes to a-c, row 8 to the index
    // contours. A swap would give a line another one's layer and colour without an error.
    stCrossOdnDxfStyle* styles[LAYERS] = {&o.ac,    &o.bd,    &o.centre,      &o.datum,       &o.lr,
                                          &o.axis2, &o.frame, &o.mainContour, &o.indexContour};
    for (int i = 0; i < LAYERS; ++i) *styles[i] = {m_Layers[i], m_Colors[i]};
    o.textHeight = m_TextHeight;
    o.contours = m_Contours;
    o.heights = m_Elevations;
    o.is3D = m_3D;
    o.decimals = m_Decimals;
    o.axes = m_Axes;
    return o;
}

// Success stays silent. The specific results are tested first; for the rest ShowDxfRefusal gets
// the first chance to explain, and the general write failure follows only if it reports nothing.
// The damage details are used for damaged contours alone.
void CCrossOdn_DXF::Report(int result, const char* path, const stFileCheck& damage)
{
    // A block that cannot be read is a memory fault; a calculation that stopped
    // before a section the drawing needs is said as such.
    if (result == CROSS_DXF_NO_SECTIONS) AfxMessageBox(NO_MEMORY, MB_OK | MB_ICONERROR);
    else if (result == CROSS_DXF_INCOMPLETE) AfxMessageBox(SECTIONS_MISSING, MB_OK | MB_ICONERROR);
    else if (result == CROSS_DXF_CONTOURS_DAMAGED) ShowFileRefused(g_ContourTempPath1, damage);
    else if (result != CROSS_DXF_WRITTEN && !ShowDxfRefusal(path)) ShowWriteFailed(path);
}

void CCrossOdn_DXF::OnSectionOutput()
{
    CString path;
    // Cancelling leaves before TakeOptions, so the stored colours are not touched.
    if (!AskSavePath("DXF", IDS_DXF_FILTER, IDS_DXF_TITLE, &path)) return;
    const stCrossOdnDxfOptions o = TakeOptions();
    Report(WriteCrossOdnSectionDxf(path.GetString(), o), path.GetString(), stFileCheck{});
}

void CCrossOdn_DXF::OnPlanOutput()
{
    CString path;
    if (!AskSavePath("DXF", IDS_DXF_FILTER, IDS_DXF_TITLE, &path)) return;
    const stCrossOdnDxfOptions o = TakeOptions();
    stFileCheck damage;
    // Report takes damage by reference, so it reads what the writer has filled in by the time its
    // body runs.
    Report(WriteCrossOdnPlanDxf(path.GetString(), o, &damage), path.GetString(), damage);
}

BOOL CCrossOdn_DXF::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        NextDlgCtrl();
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(msg);
}
