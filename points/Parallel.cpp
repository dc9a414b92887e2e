/*
 * Runs the modal dialog that collects the settings for points parallel to a base line, and draws
 * the offset line over the view while it is open. The constructor copies g_ParallelSettings into
 * m_Values and the destructor writes it back, whichever way the dialog ended. Radio buttons and
 * the both-sides box change m_Values at once, while number fields reach it through TakeEdit when
 * they lose focus. OnOK judges m_Values, but the preview reads the offset straight from its field.
 * The base line is g_PickList2: a count in entry 0, then 1-based point indices.
 */
#include "points/Parallel.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeBase.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "render/ViewProjection.h"
#include "app/ViewRequests.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

stParallelSettings g_ParallelSettings{};
CParallel* g_ParallelDlg = nullptr;

namespace {

constexpr int IDC_OFFSET = 1409, IDC_BOTH = 1107;
constexpr int IDC_ENDS_ONLY = 1600, IDC_DIVISIONS_METHOD = 1628, IDC_SPACING_METHOD = 1296;
constexpr int IDC_DIVISIONS = 1416, IDC_SPACING = 1357;
constexpr int IDC_Z_DIFFERENCE = 1476, IDC_Z_GIVEN = 1775, IDC_Z_TIN = 1944, IDC_Z_SLOPE = 1523;
constexpr int IDC_DZ = 1372, IDC_Z = 1427, IDC_SLOPE = 1384;
constexpr int IDC_MOVE_BASE_LINE = 1034;
// The position in this array is the stored method value, and in Z_RADIOS the stored zMethod, so
// reordering either would change the meaning of saved settings.
constexpr int METHOD_RADIOS[3] = {IDC_ENDS_ONLY, IDC_DIVISIONS_METHOD, IDC_SPACING_METHOD};
constexpr int Z_RADIOS[4] = {IDC_Z_DIFFERENCE, IDC_Z_GIVEN, IDC_Z_TIN, IDC_Z_SLOPE};

constexpr UINT IDS_CANNOT_ADD = 5577;            // "指定した状態では点追加できません"
constexpr UINT IDS_ADDING_STOPPED = 5691;        // "点追加中止"
constexpr const char* OFFSET_TIP = "-値:左側   +値:右側   (線分方向に対して)";

constexpr double VALUE_STEP = 0.1;
// 2^30 - 1, which fits an int32_t, so a count up to this limit survives the cast in TakeEdit.
constexpr double DIVISIONS_MAX = 1073741823.0;
constexpr double PREVIEW_TOL = 0.001;            // OffsetSegment tolerance of the preview
constexpr int SCREEN_LIMIT = PROJ_DEFAULT_CLIP;  // plan positions beyond it keep the previous one

// The limits leave the value practically unbounded because negative entries are meaningful, such
// as an offset to the left.
void SetUpValueEdit(CNumSpinEdit& e, double v)
{
    e.m_nDigits = 3;
    e.m_nTrimZeros = 0;
    e.m_dStep = VALUE_STEP;
    e.m_dMin = -DBL_MAX;
    e.m_dMax = DBL_MAX;
    e.SetValue(v);
}

} // namespace

// The focus-loss range 1357 to 1427 takes in all six number fields (1357, 1372, 1384, 1409, 1416,
// 1427). A new field with an id outside it would never reach TakeEdit. The radio buttons use
// one-id ranges so that their shared handlers receive the id.
BEGIN_MESSAGE_MAP(CParallel, CDialogEx)
    ON_COMMAND_RANGE(IDC_ENDS_ONLY, IDC_ENDS_ONLY, OnMethod)
    ON_COMMAND_RANGE(IDC_DIVISIONS_METHOD, IDC_DIVISIONS_METHOD, OnMethod)
    ON_COMMAND_RANGE(IDC_SPACING_METHOD, IDC_SPACING_METHOD, OnMethod)
    ON_COMMAND_RANGE(IDC_Z_DIFFERENCE, IDC_Z_DIFFERENCE, OnZMethod)
    ON_COMMAND_RANGE(IDC_Z_GIVEN, IDC_Z_GIVEN, OnZMethod)
    ON_COMMAND_RANGE(IDC_Z_TIN, IDC_Z_TIN, OnZMethod)
    ON_COMMAND_RANGE(IDC_Z_SLOPE, IDC_Z_SLOPE, OnZMethod)
    ON_BN_CLICKED(IDC_BOTH, OnBoth)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_SPACING, IDC_Z, OnEditKillFocus)
    ON_BN_CLICKED(IDC_MOVE_BASE_LINE, OnMoveBaseLine)
    ON_WM_MOUSEWHEEL()
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CParallel::CParallel(CWnd* parent) : CDialogEx(DLG_PARALLEL, parent), m_Values(g_ParallelSettings)
{
    InitRubberBandPenBrush(&m_PreviewPen, &m_PreviewBrush);
    g_ParallelDlg = this;
}

CParallel::~CParallel()
{
    // Cleared only while it still points here, so the pointer to another dialog object would
    // survive this destructor.
    if (g_ParallelDlg == this) g_ParallelDlg = nullptr;
    g_ParallelSettings = m_Values;
}

void CParallel::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_OFFSET, m_OffsetEdit);
    DDX_Control(dx, IDC_DIVISIONS, m_DivisionsEdit);
    DDX_Control(dx, IDC_SPACING, m_SpacingEdit);
    DDX_Control(dx, IDC_DZ, m_DzEdit);
    DDX_Control(dx, IDC_Z, m_ZEdit);
    DDX_Control(dx, IDC_SLOPE, m_SlopeEdit);
}

BOOL CParallel::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the edit members to their controls; the
    // set-up below relies on that.
    CDialogEx::OnInitDialog();
    for (int id : METHOD_RADIOS) CheckDlgButton(id, BST_UNCHECKED);
    for (int id : Z_RADIOS) CheckDlgButton(id, BST_UNCHECKED);
    // Without a valid TIN its radio button is disabled, and a remembered TIN choice falls back to
    // the elevation difference.
    if (g_TriValid == 0) {
        if (CWnd* tin = GetDlgItem(IDC_Z_TIN)) tin->EnableWindow(FALSE);
        if (m_Values.zMethod == PARALLEL_Z_TIN) m_Values.zMethod = PARALLEL_Z_DIFFERENCE;
    }
    // Both values index the radio arrays just below, so they must be in range first; a method of 5
    // would read past the three entries.
    if (m_Values.method < PARALLEL_ENDS_ONLY || m_Values.method > PARALLEL_SPACING) m_Values.method = PARALLEL_ENDS_ONLY;
    if (m_Values.zMethod < PARALLEL_Z_DIFFERENCE || m_Values.zMethod > PARALLEL_Z_SLOPE)
        m_Values.zMethod = PARALLEL_Z_DIFFERENCE;
    CheckDlgButton(METHOD_RADIOS[m_Values.method], BST_CHECKED);
    CheckDlgButton(Z_RADIOS[m_Values.zMethod], BST_CHECKED);
    SetUpValueEdit(m_OffsetEdit, m_Values.offset);
    SetUpValueEdit(m_SpacingEdit, m_Values.spacing);
    SetUpValueEdit(m_DzEdit, m_Values.dz);
    SetUpValueEdit(m_ZEdit, m_Values.z);
    SetUpValueEdit(m_SlopeEdit, m_Values.slope);
    m_DivisionsEdit.m_nDigits = 0;
    m_DivisionsEdit.m_dStep = 1.0;
    m_DivisionsEdit.m_dMin = 0.0;
    m_DivisionsEdit.m_dMax = DIVISIONS_MAX;
    m_DivisionsEdit.SetValue(m_Values.divisions);
    if (m_Values.both != 1) m_Values.both = 0;
    CheckDlgButton(IDC_BOTH, m_Values.both ? BST_CHECKED : BST_UNCHECKED);
    // A new base line needs at least two picked points; OnMoveBaseLine tests the same count again.
    if (CWnd* move = GetDlgItem(IDC_MOVE_BASE_LINE)) move->EnableWindow(g_PickList[0] > 1);

    // Top on the view's top; halfway between the view's side and its middle,
    // on the cursor's side.
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) {
        CRect view, own;
        g_MainView->GetClientRect(&view);
        g_MainView->ClientToScreen(&view);
        GetWindowRect(&own);
        POINT cursor;
        GetCursorPos(&cursor);
        // For a view from 0 to 1000 and a dialog 300 wide, centred is 350. A cursor on the left
        // gives side 0 and a left edge at 175; one on the right gives side 700 and an edge at 525.
        const int middle = view.CenterPoint().x;
        const int centred = middle - own.Width() / 2;
        const int side = cursor.x < middle ? view.left : view.right - own.Width();
        SetWindowPos(nullptr, (side + centred) / 2, view.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_ToolTip.Create(this)) {
        m_ToolTip.AddTool(&m_OffsetEdit, OFFSET_TIP);
        m_ToolTip.Activate(TRUE);
    }
    EnableEdits();
    return TRUE;
}

// Divisions for method 1, spacing for 2; difference, elevation, gradient for
// elevation methods 0, 1, 3 (none for the TIN).
void CParallel::EnableEdits()
{
    m_DivisionsEdit.EnableWindow(m_Values.method == PARALLEL_DIVISIONS);
    m_SpacingEdit.EnableWindow(m_Values.method == PARALLEL_SPACING);
    m_DzEdit.EnableWindow(m_Values.zMethod == PARALLEL_Z_DIFFERENCE);
    m_ZEdit.EnableWindow(m_Values.zMethod == PARALLEL_Z_GIVEN);
    m_SlopeEdit.EnableWindow(m_Values.zMethod == PARALLEL_Z_SLOPE);
}

BOOL CParallel::PreTranslateMessage(MSG* msg)
{
    if (m_ToolTip.m_hWnd) m_ToolTip.RelayEvent(msg);
    // Enter acts as Tab unless OK or Cancel has the focus, so finishing a number moves on, and the
    // focus loss stores it, instead of ending the dialog.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        if (focus != ::GetDlgItem(m_hWnd, IDOK) && focus != ::GetDlgItem(m_hWnd, IDCANCEL)) msg->wParam = VK_TAB;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CParallel::OnMethod(UINT id)
{
    if (id == IDC_ENDS_ONLY) m_Values.method = PARALLEL_ENDS_ONLY;
    else if (id == IDC_DIVISIONS_METHOD) m_Values.method = PARALLEL_DIVISIONS;
    else if (id == IDC_SPACING_METHOD) m_Values.method = PARALLEL_SPACING;
    else return;
    // Fields are enabled before the focus moves, because a disabled control is skipped in the tab
    // order. The ends-only method has no field of its own, so the focus stays.
    EnableEdits();
    if (id != IDC_ENDS_ONLY) NextDlgCtrl();
}

void CParallel::OnZMethod(UINT id)
{
    for (int k = 0; k < 4; ++k)
        if (Z_RADIOS[k] == static_cast<int>(id)) m_Values.zMethod = k;
    EnableEdits();
    if (id != IDC_Z_TIN) NextDlgCtrl();
}

void CParallel::OnBoth()
{
    // Flipped without reading the check box, so the two must start in the same state, as
    // OnInitDialog arranges.
    m_Values.both = m_Values.both ? 0 : 1;
    RedrawMainView();
}

void CParallel::TakeEdit(int id)
{
    auto take = [](CNumSpinEdit& e) {
        e.ApplyLimits();
        return e.GetValue();
    };
    switch (id) {
    case IDC_OFFSET: m_Values.offset = take(m_OffsetEdit); break;
    case IDC_DIVISIONS: m_Values.divisions = static_cast<int32_t>(take(m_DivisionsEdit)); break;
    case IDC_SPACING: m_Values.spacing = take(m_SpacingEdit); break;
    case IDC_DZ: m_Values.dz = take(m_DzEdit); break;
    case IDC_Z: m_Values.z = take(m_ZEdit); break;
    case IDC_SLOPE: m_Values.slope = take(m_SlopeEdit); break;
    default: break;
    }
}

void CParallel::OnEditKillFocus(UINT id)
{
    TakeEdit(static_cast<int>(id));
    // Of the number fields only the offset shapes the preview, so the others need no redraw.
    if (id == IDC_OFFSET) RedrawMainView();
}

BOOL CParallel::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (::GetFocus() == m_OffsetEdit.m_hWnd) RedrawMainView();
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

void CParallel::OnShowWindow(BOOL show, UINT status)
{
    CDialogEx::OnShowWindow(show, status);
    if (show) RedrawMainView();
}

// A new offset line picked as a chain becomes the next base line.
void CParallel::OnMoveBaseLine()
{
    const int32_t n = g_PickList[0];
    if (n < 2 || !g_RndPoints) return;
    // Old marks are removed from every point first, so that afterwards only the points of the new
    // list carry the bit.
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state &= static_cast<uint8_t>(~RND_STATE_PICK2);
    std::memset(g_PickList2, 0, sizeof(g_PickList2));
    g_PickList2[0] = n;
    for (int32_t i = 1; i <= n; ++i) {
        g_PickList2[i] = g_PickList[i];
        // The bits follow the list.
        if (g_PickList[i] >= 1 && g_PickList[i] <= g_RndCount) g_RndPoints[g_PickList[i]].state |= RND_STATE_PICK2;
    }
    // The selection is cleared only after the loop has read g_PickList.
    ClearPointSelection();
    if (CWnd* move = GetDlgItem(IDC_MOVE_BASE_LINE)) move->EnableWindow(FALSE);
    RedrawMainViewFull();
}

// Refused with a message when there would be nothing to add: the offset
// vertices only with no offset, or no offset with no divisions or spacing.
void CParallel::OnOK()
{
    // Clicking the button takes the focus from the edited field, so m_Values is current here. The
    // sign only tells the side, hence the absolute value. An offset of 0 with 4 divisions passes,
    // while an offset of 0 with vertices only is refused.
    const double a = std::fabs(m_Values.offset);
    const bool refused = (a <= PARALLEL_MIN_OFFSET && m_Values.method == PARALLEL_ENDS_ONLY) ||
                         (a < PARALLEL_MIN_OFFSET && ((m_Values.method == PARALLEL_DIVISIONS && m_Values.divisions == 0) ||
                                                      (m_Values.method == PARALLEL_SPACING &&
                                                       std::fabs(m_Values.spacing) < PARALLEL_MIN_OFFSET)));
    if (refused) {
        MessageBox(LoadStringOrEmpty(IDS_CANNOT_ADD), LoadStringOrEmpty(IDS_ADDING_STOPPED), MB_OK);
        // Returning without EndDialog keeps the dialog open for another try.
        return;
    }
    EndDialog(IDOK);
}

void CParallel::DrawParallelPreview(CDC* dc)
{
    // g_ParallelDlg is set in the constructor, before the field has a window, so a draw request
    // arriving that early is ignored.
    if (!dc || !m_OffsetEdit.m_hWnd) return;
    m_OffsetEdit.ApplyLimits();
    // Taken from the field rather than m_Values.offset, so a value still being edited shows before
    // the field loses focus.
    const double h = m_OffsetEdit.GetValue();
    const int32_t m = g_PickList2[0];
    if (std::fabs(h) < PARALLEL_MIN_OFFSET || m < 2 || m > PICK_LIST2_ENTRIES - 2 || !g_RndPoints) return;
    std::vector<double> bx, by, bz;
    for (int32_t i = 1; i <= m; ++i) {
        const int32_t p = g_PickList2[i];
        // One index out of range drops the whole preview; skipping just that point would join its
        // neighbours by a false line.
        if (p < 1 || p > g_RndCount) return;
        bx.push_back(g_RndPoints[p].X);
        by.push_back(g_RndPoints[p].Y);
        bz.push_back(g_RndPoints[p].Z);
    }
    // g_ViewProj is shared, so the centred mode is set again at the end. The early returns all lie
    // above this line; a new one below would have to restore the projection, pen and brush too.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    CPen* oldPen = dc->SelectObject(&m_PreviewPen);
    CBrush* oldBrush = dc->SelectObject(&m_PreviewBrush);
    // With h = 2 and both sides on, the passes use 2 and then -2; otherwise only the entered side
    // is drawn.
    const double sides[2] = {h, -h};
    for (int side = 0; side < (m_Values.both == 1 ? 2 : 1); ++side) {
        std::vector<double> vx(bx.size()), vy(by.size());
        // OffsetSegment's sense is mirrored on the map: -h puts a positive offset on the right.
        OffsetPolyline(bx.data(), by.data(), m, -sides[side], PREVIEW_TOL, vx.data(), vy.data());
        // Holds the previous vertex on screen. It starts afresh for each side, and k > 0 guards
        // the line, so the two offset lines are never joined.
        POINT at{0, 0};
        for (int32_t k = 0; k < m; ++k) {
            int x = at.x, y = at.y;
            if (g_ViewProj.is3D) {
                if (ProjectXYZ(&g_ViewProj, vx[static_cast<size_t>(k)], vy[static_cast<size_t>(k)],
                               bz[static_cast<size_t>(k)], &x, &y) == OUT_DEPTH) {
                    // A vertex that fails the depth test takes the previous position, which makes
                    // its segment zero-length instead of a stray line.
                    x = at.x;
                    y = at.y;
                }
            } else {
                const double w[3] = {vx[static_cast<size_t>(k)], vy[static_cast<size_t>(k)], 0.0};
                ProjectPointXY(&g_ViewProj, w, &x, &y);
                if (std::abs(x) > SCREEN_LIMIT || std::abs(y) > SCREEN_LIMIT) {
                    x = at.x;
                    y = at.y;
                }
            }
            if (k > 0) {
                dc->MoveTo(at.x, at.y);
                dc->LineTo(x, y);
            }
            // GDI leaves out the right and bottom edges, so +2 against -1 centres the small circle
            // on the vertex.
            dc->Ellipse(x - 1, y - 1, x + 2, y + 2);
            at = {x, y};
        }
    }
    // The dialog owns the pen and brush, so they must not stay selected in the caller's device
    // context.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
}
