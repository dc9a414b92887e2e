/*
 * Draws the ground profile held in g_QdnSection with grid, end marks and a cursor readout, and
 * lets the user recompute it along the picked line or page through the stored sections. New data
 * come from LoadSection or CalcRndProfile; Fit then derives centre and base scale from the
 * extents, UpdateView combines them with the zoom and pan of m_Nav into m_View, and both drawing
 * and mouse code convert through m_View. Data that change therefore need a Fit. A second small
 * window edits just the extraction width, shared through g_ExtractWidth. Both windows delete
 * themselves when destroyed, so they must be created with new.
 */
#include "sections/QuickSectionWindow.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "app/WindowHelpers.h"
#include "modes/ModeBase.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/UpDown.h"
#include "platform/user/WinUser.h"
#include "sections/LineProfile.h"
#include "sections/ProfileWindow.h"
#include "sections/QdnSection.h"
#include "sections/QuickSections.h"
#include "sections/SectionState.h"
#include "ui/AlphaMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum : int {
    IDC_GRID = CSectionWindowBase::GRID_FIELD_ID, IDC_FIT = 1025, IDC_ZOOM = 1100, IDC_MOVE = 1098, IDC_ZOOM_OUT = 1780, IDC_WIDTH_LABEL = 1753,
    IDC_WIDTH = 1314, IDC_RECALC = 1733, IDC_EXAG = 1320, IDC_EXAG_LABEL = 1477, IDC_SECTION_LABEL = 1848,
    IDC_SECTION = 1334, IDC_SECTION_STEP = 1787, IDC_JOIN = 2479, IDC_SIMPLE = 1633, IDC_NEAR1 = 1636, IDC_NEAR2 = 1637,
    IDC_EXPLAIN = 2467, IDC_GRID_LABEL = 1847,
};
constexpr UINT CUR_ZOOM = 142, CUR_MOVING = 144, CUR_MOVE = 153;
// ZOOM_BIT is contained in TOOL_ZOOM (0x11) but not in TOOL_MOVE (0x80), so testing that one bit
// is enough to recognise the zoom tool.
constexpr int32_t ZOOM_BIT = 0x10, TOOL_ZOOM = 0x11, TOOL_MOVE = 0x80;
constexpr double EXAG_MIN = 0.1, EXAG_MAX = 100.0;
constexpr double WIDTH_MIN = 0.001, WIDTH_MAX = 999999.0;
constexpr double GRID_LIMIT = 100000.0;
constexpr double MIN_RANGE = 0.001;
constexpr double EMPTY_EXTENT = 50.0;
constexpr double FIT_MARGIN = 1.01, FIT_HEIGHT_ROOM = 1.2, MIN_FIT_EXTENT = 0.01;
constexpr int POINT_DOT = 2;
constexpr double NORTH_STEP = 10.0;
const char* const CAPTION = "簡易断面";
// The two groups ShowControls switches: the first belongs to a freely picked line, the second to
// browsing the paging file. Its callers ask for the first only when m_Browse is 0, so the two are
// not shown together.
const int kRandomControls[] = {IDC_WIDTH_LABEL, IDC_WIDTH, IDC_RECALC, IDC_SIMPLE, IDC_NEAR1, IDC_NEAR2, IDC_EXPLAIN};
const int kSectionControls[] = {IDC_SECTION_LABEL, IDC_SECTION, IDC_SECTION_STEP};

// The window's own rectangle, kept between openings (right 0: none yet).
RECT g_QuickOdnRect{};

// The plan line from the record's first and last right-side points.
void LineFromSection()
{
    const stQdnSide& r = g_QdnSection.right;
    // The count can come straight from a file and is used as an index below, so a count outside
    // 1..QDN_SIDE_POINT_LIMIT leaves the plan line as it was. With a single point both ends
    // coincide.
    if (r.count < 1 || r.count > QDN_SIDE_POINT_LIMIT) return;
    g_LineEnds[0].X = r.x[1];
    g_LineEnds[0].Y = r.y[1];
    g_LineEnds[1].X = r.x[r.count];
    g_LineEnds[1].Y = r.y[r.count];
}

// The defaults describe an empty drawing of 50 by 50 m; points stays false unless the section has
// at least two points, and callers then keep their former data size.
struct stExtents {
    double minD = 0, maxD = EMPTY_EXTENT, minH = 0, maxH = EMPTY_EXTENT;
    bool points = false;
};

stExtents SectionExtents()
{
    stExtents e;
    const stQdnSection& s = g_QdnSection;
    const int32_t right = std::min(s.right.count, QDN_SIDE_POINT_LIMIT);
    if (right < 2) return e;
    e.points = true;
    e.minD = e.maxD = s.right.distance[1];
    e.minH = e.maxH = s.right.height[1];
    const auto add = [&e](const stQdnSide& side, int32_t n) {
        for (int32_t k = 1; k <= n; ++k) {
            e.minD = std::min(e.minD, side.distance[k]);
            e.maxD = std::max(e.maxD, side.distance[k]);
            e.minH = std::min(e.minH, side.height[k]);
            e.maxH = std::max(e.maxH, side.height[k]);
        }
    };
    add(s.right, right);
    if (s.left.count >= 2) add(s.left, std::min(s.left.count, QDN_SIDE_POINT_LIMIT));
    return e;
}

} // namespace

// ---- Quick-section window ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQuickOdnDlg, CSectionWindowBase)
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETCURSOR()
    ON_BN_CLICKED(IDC_FIT, OnFit)
    ON_BN_CLICKED(IDC_ZOOM, OnZoomTool)
    ON_BN_CLICKED(IDC_MOVE, OnMoveTool)
    ON_BN_CLICKED(IDC_ZOOM_OUT, OnZoomOut)
    ON_BN_CLICKED(IDC_JOIN, OnJoin)
    ON_BN_CLICKED(IDC_RECALC, OnRecalc)
    ON_BN_CLICKED(IDC_SIMPLE, OnSimpleJoin)
    ON_BN_CLICKED(IDC_NEAR1, OnNearJoin1)
    ON_BN_CLICKED(IDC_NEAR2, OnNearJoin2)
    ON_EN_KILLFOCUS(IDC_GRID, OnGridDone)
    ON_EN_KILLFOCUS(IDC_EXAG, OnExaggerationDone)
    ON_EN_KILLFOCUS(IDC_WIDTH, OnWidthDone)
    ON_EN_KILLFOCUS(IDC_SECTION, OnSectionDone)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SECTION_STEP, OnSectionStep)
END_MESSAGE_MAP()

CQuickOdnDlg::CQuickOdnDlg() : CSectionWindowBase(IDD, nullptr, 10.0)
{
    // Create runs OnInitDialog before it returns, so the global has to be set first for the window
    // to be found during its own start-up.
    g_QuickOdnDlg = this;
    Create(IDD, nullptr);
}

CQuickOdnDlg::~CQuickOdnDlg()
{
    // Compared before clearing, so that a late destructor does not wipe the pointer to a newer
    // window.
    if (g_QuickOdnDlg == this) g_QuickOdnDlg = nullptr;
}

void CQuickOdnDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    // CDialogEx::OnInitDialog triggers this exchange, so the edits are attached by the time
    // OnInitDialog sets their digits and limits.
    DDX_Control(dx, IDC_WIDTH, m_WidthEdit);
    DDX_Control(dx, IDC_EXAG, m_ExaggerationEdit);
    DDX_Control(dx, IDC_SECTION, m_SectionEdit);
    DDX_Control(dx, IDC_RECALC, m_RecalcButton);
}

void CQuickOdnDlg::PostNcDestroy()
{
    // The pointer is cleared first because the window handle is already gone; the mode removal and
    // plan redraw below then find no open window. The pick state is reset before that redraw, and
    // delete this must stay last, as no member may be touched after it.
    if (g_QuickOdnDlg == this) g_QuickOdnDlg = nullptr;
    g_QdnFromRnd = 0;
    g_QdnClickCount = 0;
    g_EditOp = 0;
    HideAlphaMessage();
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_QUICK_ODN))
        modes->RemoveMode(MODE_QUICK_ODN);
    RedrawPlanView(0);
    delete this;
}

// The window is modeless, so it is destroyed; EndDialog would only hide it.
void CQuickOdnDlg::OnClose() { DestroyWindow(); }

BOOL CQuickOdnDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetUpSectionViewButtons(m_Tips, this);
    m_Grid = 10.0;
    m_Enter = false;
    g_OdnEditMode = g_OdnViewTool = 0;
    m_Nav.Fit();
    m_MinZoom = 0.001;
    m_Exaggeration = 1.0;
    m_CentreD = m_CentreH = 0.0;
    m_NoConnect = false;
    CheckDlgButton(IDC_JOIN, BST_CHECKED);
    const stExtents e = SectionExtents();
    // The width counts at least twice the farthest distance from 0. A section from -20 to 600 is
    // thus taken as 1200 m wide and starts with a 100 m grid, although it spans only 620 m.
    const double width = e.points ? std::max({e.maxD - e.minD, 2 * std::fabs(e.maxD), 2 * std::fabs(e.minD)})
                                  : m_DataWidth;
    m_Grid = width > 10000.0 ? 1000.0 : width > 1000.0 ? 100.0 : 10.0;
    CString text;
    text.Format("%3.1f", m_Grid);
    SetDlgItemText(IDC_GRID, text.GetString());
    m_LabelDecimals = CountDecimals(FormatGridInterval(m_Grid).GetString());
    const struct {
        CNumSpinEdit* edit;
        int digits;
        double min, max, step, value;
    } edits[] = {
        {&m_WidthEdit, 3, WIDTH_MIN, WIDTH_MAX, 0.1, std::clamp(g_ExtractWidth, WIDTH_MIN, WIDTH_MAX)},
        {&m_ExaggerationEdit, 1, EXAG_MIN, EXAG_MAX, 0.1, m_Exaggeration},
        {&m_SectionEdit, 0, 1, 2147483647.0, 1, 1},
    };
    // The section field's upper limit is just the largest int32; the real bound, g_QdnCount, is
    // applied by StepSection and OnSectionDone.
    for (const auto& e2 : edits) {
        e2.edit->m_nDigits = e2.digits;
        e2.edit->m_dMin = e2.min;
        e2.edit->m_dMax = e2.max;
        e2.edit->m_dStep = e2.step;
        e2.edit->SetValue(e2.value);
    }
    m_Browse = g_QdnBrowse;
    ShowControls(g_QdnFromRnd == 1 && !m_Browse, m_Browse != 0);
    if (m_Browse) LoadSection(1);
    Layout();
    // Until now OnSize has ignored size messages, which can arrive before the controls exist and
    // would overwrite the kept rectangle. The flag must be set before the MoveWindow below, so
    // that the controls are laid out for the restored size.
    m_Ready = true;
    SetRadios();
    SetPickButtonActive(false);
    g_SectionCursorPoint = CPoint((m_Draw.left + m_Draw.right) / 2, (m_Draw.top + m_Draw.bottom) / 2);
    if (g_QuickOdnRect.right != 0)
        MoveWindow(g_QuickOdnRect.left, g_QuickOdnRect.top, g_QuickOdnRect.right - g_QuickOdnRect.left,
                   g_QuickOdnRect.bottom - g_QuickOdnRect.top);
    else
        PlaceDialogOnView(this, 0, 0);
    MoveDialogOffWindows(this, {g_OudanDlg, g_ProfileDlg});
    return TRUE;
}

void CQuickOdnDlg::Layout()
{
    m_Draw = LayoutSectionWindow(this,
                                 {IDC_GRID_LABEL, IDC_GRID, IDC_FIT, IDC_ZOOM, IDC_WIDTH_LABEL, IDC_WIDTH, IDC_RECALC,
                                  IDC_EXAG, IDC_EXAG_LABEL, IDC_SECTION_LABEL, IDC_SECTION, IDC_SECTION_STEP, IDC_JOIN,
                                  IDC_SIMPLE, IDC_NEAR1, IDC_NEAR2, IDC_EXPLAIN},
                                 IDC_EXPLAIN, IDC_GRID, {});
}

void CQuickOdnDlg::OnSize(UINT, int, int)
{
    if (!m_Ready) return;
    GetWindowRect(&g_QuickOdnRect);
    Layout();
}

void CQuickOdnDlg::ShowControls(bool random, bool browse)
{
    for (int id : kRandomControls)
        if (CWnd* c = GetDlgItem(id)) c->ShowWindow(random ? SW_SHOW : SW_HIDE);
    for (int id : kSectionControls)
        if (CWnd* c = GetDlgItem(id)) c->ShowWindow(browse ? SW_SHOW : SW_HIDE);
}

// Section n of the paging file into g_QdnSection (kept as it was when the file
// cannot be read) with its plan line; the number is shown.
void CQuickOdnDlg::LoadSection(int32_t n)
{
    m_Section = n;
    m_SectionEdit.SetValue(n);
    if (ReadQdnPage(g_QdnTempPath, n, &g_QdnSection)) {
        g_QdnClickCount = 2;
        LineFromSection();
    }
}

void CQuickOdnDlg::OnTimer(UINT_PTR id)
{
    if (id == QDN_REFRESH_TIMER) Refresh();
}

void CQuickOdnDlg::Refresh()
{
    CString text;
    text.Format("%3.1f", m_Grid);
    SetDlgItemText(IDC_GRID, text.GetString());
    // The source of the section may have changed since the window opened, so the controls are
    // chosen anew and browsing starts again at section 1. Loading comes before Fit, which measures
    // g_QdnSection.
    m_Browse = g_QdnBrowse;
    ShowControls(g_QdnFromRnd == 1 && !m_Browse, m_Browse != 0);
    if (m_Browse) LoadSection(1);
    Fit();
    ShowWindow(SW_SHOW);
}

// Scales the picture so that the whole section fits at the current exaggeration, and drops the
// user's zoom and pan. With fewer than two points the centre goes to (25, 25) and the data size
// stays as it was.
void CQuickOdnDlg::Fit()
{
    const stExtents e = SectionExtents();
    m_CentreD = (e.minD + e.maxD) / 2;
    m_CentreH = (e.minH + e.maxH) / 2;
    if (e.points) {
        m_DataWidth = e.maxD - e.minD;
        m_DataHeight = e.maxH - e.minH;
        // When both spans are under 0.001 there is nothing to scale by, so a 50 by 50 m frame is
        // used. Otherwise the width is widened as in OnInitDialog.
        if (m_DataWidth < MIN_RANGE && m_DataHeight < MIN_RANGE)
            m_DataWidth = m_DataHeight = EMPTY_EXTENT;
        else
            m_DataWidth = std::max({m_DataWidth, 2 * std::fabs(e.maxD), 2 * std::fabs(e.minD)});
    }
    m_Nav.Fit();
    const double height = m_DataHeight * FIT_HEIGHT_ROOM;
    const double aw = std::max<LONG>(1, m_Draw.right - m_Draw.left), ah = std::max<LONG>(1, m_Draw.bottom - m_Draw.top);
    // The lower limit keeps the divisors above zero for a flat profile, whose height span is 0.
    const double w1 = std::max(MIN_FIT_EXTENT, FIT_MARGIN * m_DataWidth);
    const double h1 = std::max(MIN_FIT_EXTENT, FIT_MARGIN * height) * m_Exaggeration;
    // The base takes the larger of the two scales and the zoom below brings it down until both
    // directions fit. For 1000 x 500 pixels, 100 m by 10 m and exaggeration 1, w1 is 101 and h1 is
    // 12.12; the scales are 9.90 and 41.25, the base is 41.25, the zoom becomes 0.24 and the
    // result is 9.90 pixels per metre.
    m_BaseScale = std::max(aw / w1, ah / h1);
    const double m = 1.0 / m_BaseScale;
    const bool heightFits = height <= m * ah / m_Exaggeration;
    if (m_DataWidth <= m * aw)
        m_Nav.zoom = heightFits ? 1.0 : m * ah / h1;
    else
        m_Nav.zoom = heightFits ? m * aw / w1 : std::min(m * aw / w1, m * ah / h1);
    // The lower zoom limit follows the fit, so zooming out ends at a thousandth of the fitted size
    // whatever the section's length.
    m_MinZoom = m_Nav.zoom / 1000;
    m_ExaggerationEdit.SetValue(m_Exaggeration);
    UpdateView();
    Invalidate(FALSE);
}

// The pan is kept in metres and added to the data centre, so it does not depend on the zoom.
// Between paints the mouse code works with the m_View left by the last call, which matches what is
// on the screen.
void CQuickOdnDlg::UpdateView()
{
    m_View.rect = m_Draw;
    m_View.exaggeration = m_Exaggeration;
    m_View.pixelsPerMetre = m_Nav.zoom * m_BaseScale;
    m_View.originX = m_CentreD + m_Nav.panX;
    m_View.originY = m_CentreH + m_Nav.panY;
}

void CQuickOdnDlg::DrawPicture(HDC window)
{
    SetWindowText(CAPTION);
    if (m_Draw.bottom - m_Draw.top < 2) return;
    UpdateView();
    // Drawing goes to the surface and reaches the window only through Blit, which is why the early
    // return for an empty section also blits: it clears the former picture.
    CSectionSurface surface(window, m_Draw, Color(9));
    HDC dc = surface.Dc();
    const stQdnSection& s = g_QdnSection;
    const int32_t n = std::min(s.right.count, QDN_SIDE_POINT_LIMIT);
    if (n <= 0) {
        surface.Blit();
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, m_Fonts.Normal());
    DrawSectionGrid(dc, m_View, m_Grid, Color(4));
    if (!m_NoConnect) {
        CSectionPenBrush pen(dc, Color(1), Color(1));
        // As n is above 0 here, a sum of 0 means the left count is the negated right count: each k
        // is then a separate segment from its right-side entry to its left-side entry. In other
        // records the right side alone forms one polyline.
        if (s.left.count + s.right.count == 0) {
            for (int32_t k = 1; k <= n; ++k) {
                const POINT a = m_View.ToScreen(s.right.distance[k], s.right.height[k]);
                const POINT b = m_View.ToScreen(s.left.distance[k], s.left.height[k]);
                MoveToEx(dc, a.x, a.y, nullptr);
                LineTo(dc, b.x, b.y);
            }
        } else {
            for (int32_t k = 1; k <= n; ++k) {
                const POINT a = m_View.ToScreen(s.right.distance[k], s.right.height[k]);
                if (k == 1) MoveToEx(dc, a.x, a.y, nullptr);
                else LineTo(dc, a.x, a.y);
            }
        }
    }
    {
        CSectionPenBrush pen(dc, Color(10), Color(5));
        if (m_NoConnect)
            for (int32_t k = 1; k <= n; ++k)
                DrawSectionDot(dc, m_View.ToScreen(s.right.distance[k], s.right.height[k]), POINT_DOT);
        SetBkMode(dc, OPAQUE);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 0));
        SetTextAlign(dc, TA_TOP | TA_CENTER);
        // With a single point both letters fall on the same spot and E, drawn last, covers S.
        for (auto [k, letter] : {std::pair{1, "S"}, std::pair{n, "E"}}) {
            const POINT p = m_View.ToScreen(s.right.distance[k], s.right.height[k]);
            DrawSectionDot(dc, p, POINT_DOT);
            TextOut(dc, p.x, m_Draw.top, letter, 1);
        }
        SetTextAlign(dc, TA_TOP | TA_LEFT);
    }
    DrawAxisLabels(dc);

    const double unit = SectionIconUnit();
    const double x1 = s.right.x[1], y1 = s.right.y[1], z1 = s.right.height[1];
    const double x2 = s.right.x[n], y2 = s.right.y[n], z2 = s.right.height[n];
    const double d = std::hypot(x2 - x1, y2 - y1);
    // Ends that coincide in plan have neither gradient nor direction.
    CString rot = "---";
    if (d >= GRADE_MIN_RUN) {
        double signedAngle = 0.0, full = 0.0;
        // The reference point lies 10 m from the start along +X, taken as north, so the full angle
        // is the bearing of the line from S to E.
        CalcTurnAngle(x1 + NORTH_STEP, y1, x1, y1, x2, y2, 0.001, &signedAngle, &full);
        rot.Format("%.4f", DirectionDms(full));
    }
    CString lines[3];
    // Values that print as zero are shown without a minus.
    const auto shown = [](double v) { return NoNegativeZero(v, 3); };
    lines[0].Format("S [ X= %.3f Y= %.3f Z= %.3f ]", shown(x1), shown(y1), shown(z1));
    lines[1].Format("E [ X= %.3f Y= %.3f Z= %.3f ]", shown(x2), shown(y2), shown(z2));
    lines[2].Format("D= %.3fm P= %s%% Rot= %s", d, GradeText(z2 - z1, d).GetString(), rot.GetString());
    SetTextAlign(dc, TA_BOTTOM | TA_LEFT);
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, Color(1));
    SetBkColor(dc, Color(9));
    for (int i = 0; i < 3; ++i)
        TextOut(dc, static_cast<int>(35 * unit), static_cast<int>((50 + 15 * i) * unit), lines[i].GetString(),
                lines[i].GetLength());
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    // The surface must not keep the window's font selected, since a GDI font cannot be deleted
    // properly while a device context still uses it.
    SelectObject(dc, oldFont);
    surface.Blit();
    if (m_Browse) {
        CString caption;
        // The length is bounded because a name that fills its field has no terminating zero.
        caption.Format("%s %s %.3f", CAPTION, CString(s.name, static_cast<int>(strnlen(s.name, QDN_NAME_BYTES))).GetString(),
                       s.chainage);
        SetWindowText(caption.GetString());
    }
}

// Moves against the sign of delta: from section 5 a delta of -1 leads to 6. The subtraction is
// done in 64 bits so that it cannot overflow, and the result is held within 1..g_QdnCount, or at 1
// when the file has no records.
void CQuickOdnDlg::StepSection(int delta)
{
    const int64_t wanted = static_cast<int64_t>(m_Section) - delta;
    const int32_t n = g_QdnCount < 1 ? 1 : static_cast<int32_t>(std::clamp<int64_t>(wanted, 1, g_QdnCount));
    LoadSection(n);
    Fit();
    // Below the first section, section 1 has been loaded again and Fit has already invalidated the
    // window, so only the immediate repaint and the plan redraw are left out.
    if (wanted < 1) return;
    g_QdnClickCount = 2;
    RepaintNow();
    RedrawPlanView(0);
}

void CQuickOdnDlg::ApplyExtractionWidth()
{
    // The width goes through the field and back, so g_ExtractWidth ends up as the number the field
    // reports, held within the limits.
    m_WidthEdit.SetValue(g_ExtractWidth);
    g_ExtractWidth = std::clamp(m_WidthEdit.GetValue(), WIDTH_MIN, WIDTH_MAX);
    m_WidthEdit.SetValue(g_ExtractWidth);
}

// The red button tells that the extraction width has changed since the profile was computed;
// OnRecalc takes the mark off again.
void CQuickOdnDlg::SetPickButtonActive(bool pending)
{
    m_RecalcPending = pending;
    m_RecalcButton.m_FaceColor = pending ? RGB(255, 48, 48) : GetSysColor(COLOR_BTNFACE);
    m_RecalcButton.m_TextColor = pending ? RGB(255, 255, 255) : RGB(0, 0, 0);
    if (m_RecalcButton.m_hWnd) m_RecalcButton.Invalidate(FALSE);
    Invalidate(FALSE);
}

// Two variables stand behind three buttons: use-height 0 selects the simple join, while use-height
// 1 selects the first near join for connect-all 0 and the second for any other value.
void CQuickOdnDlg::SetRadios()
{
    int checked = IDC_SIMPLE;
    if (g_RndProfileUseHeight == 0) g_RndProfileConnectAll = 0;
    else checked = g_RndProfileConnectAll == 0 ? IDC_NEAR1 : IDC_NEAR2;
    for (int id : {IDC_SIMPLE, IDC_NEAR1, IDC_NEAR2}) CheckDlgButton(id, id == checked ? BST_CHECKED : BST_UNCHECKED);
}

void CQuickOdnDlg::Radio(int id, int32_t useHeight, int32_t connectAll)
{
    g_RndProfileUseHeight = useHeight;
    g_RndProfileConnectAll = connectAll;
    for (int other : {IDC_SIMPLE, IDC_NEAR1, IDC_NEAR2})
        CheckDlgButton(other, other == id ? BST_CHECKED : BST_UNCHECKED);
    // The join rule decides how the points are computed, so a repaint alone would still show the
    // old profile.
    OnRecalc();
}

void CQuickOdnDlg::OnSimpleJoin() { Radio(IDC_SIMPLE, 0, 1); }
void CQuickOdnDlg::OnNearJoin1() { Radio(IDC_NEAR1, 1, 0); }
void CQuickOdnDlg::OnNearJoin2() { Radio(IDC_NEAR2, 1, 1); }

void CQuickOdnDlg::OnRecalc()
{
    SetPickButtonActive(false);
    CalcRndProfile(g_QdnLineClicked[0].X, g_QdnLineClicked[0].Y, g_QdnLineClicked[1].X, g_QdnLineClicked[1].Y);
    // With fewer than two points the scale and the plan view stay as they are; the window is still
    // repainted, because SetPickButtonActive has invalidated it.
    if (QdnPointCount() < 2) return;
    Fit();
    RedrawPlanView(-1);
}

void CQuickOdnDlg::OnZoomTool()
{
    g_OdnViewTool = ToggleSectionViewTool(this, IDC_ZOOM, IDC_MOVE, TOOL_ZOOM);
}

void CQuickOdnDlg::OnMoveTool()
{
    g_OdnViewTool = ToggleSectionViewTool(this, IDC_MOVE, IDC_ZOOM, TOOL_MOVE);
}

void CQuickOdnDlg::OnJoin()
{
    // Joining affects only the drawing, lines when checked and dots when not, so neither a new
    // computation nor a fit is needed.
    m_NoConnect = IsDlgButtonChecked(IDC_JOIN) == 0;
    Invalidate(FALSE);
}

void CQuickOdnDlg::OnGridDone()
{
    ApplySectionGridEdit(this, IDC_GRID, m_Enter, &m_Grid, &m_LabelDecimals, GRID_LIMIT);
    Invalidate(FALSE);
}

void CQuickOdnDlg::OnExaggerationDone()
{
    const double v = StatedExaggeration(m_ExaggerationEdit.GetValue(), EXAG_MIN, EXAG_MAX);
    const bool changed = v != m_Exaggeration;
    m_Exaggeration = v;
    // The exaggeration enters the height scale, so a new value needs a new fit; an unchanged one
    // leaves the user's zoom and pan alone.
    if (changed) Fit();
    if (m_Enter) m_ExaggerationEdit.SetFocus();
    m_Enter = false;
}

void CQuickOdnDlg::OnWidthDone()
{
    const double v = std::clamp(m_WidthEdit.GetValue(), WIDTH_MIN, WIDTH_MAX);
    m_WidthEdit.SetValue(v);
    const bool changed = v != g_ExtractWidth;
    g_ExtractWidth = v;
    if (changed) {
        // With m_Enter set the profile is recomputed at once; merely leaving the field only turns
        // the button red, as the computation is left to the user.
        if (m_Enter) OnRecalc();
        else SetPickButtonActive(true);
    }
    m_Enter = false;
}

void CQuickOdnDlg::OnSectionDone()
{
    if (m_Enter && m_Browse) {
        const double typed = GetWindowDouble(m_SectionEdit.m_hWnd);
        // Converting a double outside the int32 range is undefined, so such input and NaN become
        // 0, which the next test rejects. A typed 3.7 opens section 3.
        const int32_t n = std::isfinite(typed) && std::fabs(typed) < 2147483647.0 ? static_cast<int32_t>(typed) : 0;
        if (n >= 1 && n <= g_QdnCount && n != m_Section) {
            LoadSection(n);
            Fit();
            g_QdnClickCount = 2;
            RepaintNow();
            RedrawPlanView(0);
        }
    }
    // Puts the number of the loaded section back, so a rejected entry does not stay in the field.
    m_SectionEdit.SetValue(m_Section);
    m_Enter = false;
}

void CQuickOdnDlg::OnLButtonDown(UINT, CPoint point)
{
    // Taking the focus away from an edit fires its kill-focus handler, so a typed value is applied
    // before the drag begins.
    SetFocus();
    m_Down = m_Last = point;
    m_Rubber = false;
}

void CQuickOdnDlg::OnRButtonDown(UINT, CPoint) { SetFocus(); }

void CQuickOdnDlg::OnLButtonUp(UINT, CPoint point)
{
    if (m_Rubber) DrawSectionBand(this, m_Draw, m_Down, m_Last, false);
    m_Rubber = false;
    if (g_OdnViewTool & ZOOM_BIT) {
        DrawSectionBand(this, m_Draw, m_Down, m_Last, true);
        m_Nav.ZoomToBand(m_View, m_Down, point);
        // A very wide band could zoom out beyond the limit set by Fit, so the zoom is raised to it
        // again.
        m_Nav.zoom = std::max(m_Nav.zoom, m_MinZoom);
        Invalidate(FALSE);
    }
    g_SectionCursorPoint = point;
    CPoint screen = point;
    ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
}

// Writes straight to the window instead of going through the surface, so the remains of a longer
// former text have to be removed here.
void CQuickOdnDlg::WriteReadout(POINT p)
{
    double d, h;
    m_View.ToWorld(p.x, p.y, &d, &h);
    CString text;
    if (m_Rubber)
        text = SectionRubberReadoutText(m_View, m_Down, p);
    else
        text.Format("D:%+7.3f H:%7.3f", NoNegativeZero(d, 3), NoNegativeZero(h, 3));
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, m_Fonts.Normal());
    SIZE size{};
    GetTextExtentPoint32(dc, text.GetString(), text.GetLength(), &size);
    const int x = static_cast<int>(35 * SectionIconUnit());
    // Text at least as wide as the last covers it with its opaque background. After 200 pixels, a
    // new width of 195 leaves a strip of 5 to fill, while 185 is more than 10 shorter and repaints
    // the window.
    if (size.cx + 10 < m_ReadoutWidth) {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    } else if (size.cx < m_ReadoutWidth) {
        HBRUSH back = CreateSolidBrush(Color(9));
        RECT strip{x + size.cx, 10, x + m_ReadoutWidth, 10 + size.cy};
        FillRect(dc, &strip, back);
        DeleteObject(back);
    }
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, Color(8));
    SetBkColor(dc, Color(9));
    TextOut(dc, x, 10, text.GetString(), text.GetLength());
    m_ReadoutWidth = size.cx;
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
}

void CQuickOdnDlg::OnMouseMove(UINT flags, CPoint point)
{
    SetDlgItemText(IDC_EXPLAIN, "");
    if (g_OdnViewTool & ZOOM_BIT) {
        if (flags & MK_LBUTTON) {
            // Drawing the band again at its old place removes it, so m_Last must be exactly the
            // end drawn last.
            DrawSectionBand(this, m_Draw, m_Down, m_Last, true);
            DrawSectionBand(this, m_Draw, m_Down, point, true);
        }
    } else if (g_OdnViewTool == 0) {
        if (m_Rubber) DrawSectionBand(this, m_Draw, m_Down, m_Last, false);
        // Without a tool a left drag stretches a measuring line, and WriteReadout then shows its
        // values instead of the position. The flag also records that a line is on the screen and
        // has to be removed.
        m_Rubber = (flags & MK_LBUTTON) != 0;
        if (m_Rubber) DrawSectionBand(this, m_Draw, m_Down, point, false);
    }
    if ((flags & MK_RBUTTON) || ((g_OdnViewTool & TOOL_MOVE) && (flags & MK_LBUTTON))) {
        m_Nav.PanByMouse(m_View, m_Last, point);
        // The repaint has to happen now, as it brings m_View up to date for the next move.
        RepaintNow();
    }
    if (m_View.Contains(point) && QdnPointCount() >= 1) WriteReadout(point);
    // Comes last, because the band, the rubber line and the pan above all need the previous
    // position.
    m_Last = point;
}

BOOL CQuickOdnDlg::OnMouseWheel(UINT, short delta, CPoint point)
{
    const HWND focus = ::GetFocus();
    if (focus && focus == m_ExaggerationEdit.m_hWnd) {
        // The wheel turns the field's value here, so only the height stretch changes; the base
        // scale stays and the drawing is not zoomed.
        m_Exaggeration = StatedExaggeration(m_ExaggerationEdit.GetValue(), EXAG_MIN, EXAG_MAX);
        Invalidate(FALSE);
        return TRUE;
    }
    // StepSection subtracts its argument, so turning the wheel forward passes -1 and goes to the
    // next higher section.
    if (focus && focus == m_SectionEdit.m_hWnd && m_SectionEdit.m_bWheelChanged) StepSection(delta <= 0 ? 1 : -1);
    if (focus && focus == m_WidthEdit.m_hWnd) {
        g_ExtractWidth = std::clamp(m_WidthEdit.GetValue(), WIDTH_MIN, WIDTH_MAX);
        if (!m_RecalcPending) SetPickButtonActive(true);
    }
    // Wheel messages carry screen coordinates, unlike the other mouse messages.
    ScreenToClient(&point);
    if (m_View.Contains(point)) {
        const double f = delta > 0 ? SECTION_ZOOM_STEP : 1.0 / SECTION_ZOOM_STEP;
        const double before = m_Nav.zoom;
        m_Nav.zoom = std::max(m_MinZoom, before * f);
        // The factor really applied, which is 1 once the lower limit is reached; using f instead
        // would shift the picture without zooming it.
        const double g = m_Nav.zoom / before;
        const double u = (point.x - m_View.CentreX()) / m_View.pixelsPerMetre;
        const double v = (m_View.CentreY() - point.y) / (m_View.pixelsPerMetre * m_View.exaggeration);
        // Keeps the spot under the cursor in place. A spot 10 m right of the centre would move to
        // 8 m after zooming by 1.25, so the origin moves 2 m towards it. The height offset is also
        // divided by the exaggeration, and its sign is turned because screen y runs downwards.
        m_Nav.panX += u - u / g;
        m_Nav.panY += v - v / g;
        Invalidate(FALSE);
    }
    return TRUE;
}

BOOL CQuickOdnDlg::OnSetCursor(CWnd* wnd, UINT hit, UINT message)
{
    // The message brings no position, so the last one seen by the mouse handlers decides whether
    // the cursor is over the drawing.
    if (hit == HTCLIENT && g_OdnViewTool && m_View.Contains(m_Last)) {
        if (g_OdnViewTool & ZOOM_BIT) return SetModeCursor(CUR_ZOOM);
        if (g_OdnViewTool & TOOL_MOVE)
            return SetModeCursor((::GetKeyState(VK_LBUTTON) & 0x8000) ? CUR_MOVING : CUR_MOVE);
    }
    return CDialogEx::OnSetCursor(wnd, hit, message);
}

// ---- Extraction-width window ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQodnParan2, CDialogEx)
    ON_EN_KILLFOCUS(IDC_WIDTH, OnKillFocusWidth)
END_MESSAGE_MAP()

CQodnParan2::CQodnParan2() : CDialogEx(IDD, nullptr)
{
    g_QodnParan2Dlg = this;
    Create(IDD, nullptr);
}

CQodnParan2::~CQodnParan2()
{
    if (g_QodnParan2Dlg == this) g_QodnParan2Dlg = nullptr;
}

void CQodnParan2::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_WIDTH, m_WidthEdit);
}

void CQodnParan2::PostNcDestroy()
{
    if (g_QodnParan2Dlg == this) g_QodnParan2Dlg = nullptr;
    delete this;
}

BOOL CQodnParan2::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_WidthEdit.m_nDigits = 3;
    m_WidthEdit.m_dMin = WIDTH_MIN;
    m_WidthEdit.m_dMax = WIDTH_MAX;
    m_WidthEdit.m_dStep = 0.1;
    g_QodnParan2Dlg = this;
    EnsureRndProfileDefaults();
    g_ExtractWidth = std::clamp(g_ExtractWidth, WIDTH_MIN, WIDTH_MAX);
    m_WidthEdit.SetValue(g_ExtractWidth);
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd) && g_MainView->IsWindowEnabled() && IsWindowEnabled()) {
        CRect view, own;
        g_MainView->GetWindowRect(&view);
        GetWindowRect(&own);
        // Places the window at the right edge of the main view, halfway down: a view ending at
        // 1900, a width of 300 and a frame of 3 give x = 1594. SWP_NOSIZE makes the two zero sizes
        // below irrelevant.
        const int x = view.right - own.Width() - 2 * GetSystemMetrics(SM_CXDLGFRAME);
        const int y = view.CenterPoint().y - own.Height() / 2;
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

void CQodnParan2::OnKillFocusWidth()
{
    g_ExtractWidth = std::clamp(GetWindowDouble(m_WidthEdit.m_hWnd), WIDTH_MIN, WIDTH_MAX);
    // Clamping brings infinities into range but passes NaN through, since its comparisons are
    // false; NaN becomes the smallest width.
    if (!std::isfinite(g_ExtractWidth)) g_ExtractWidth = WIDTH_MIN;
    m_WidthEdit.SetValue(g_ExtractWidth);
}

// Enter is taken here, because the dialog would otherwise treat it as OK.
BOOL CQodnParan2::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_RETURN) {
            if (::GetFocus() == m_WidthEdit.m_hWnd) OnKillFocusWidth();
            NextDlgCtrl();
            // When the width field is the only stop, moving on leads back to it, so the focus goes
            // to the dialog itself.
            if (::GetFocus() == m_WidthEdit.m_hWnd) SetFocus();
            return TRUE;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

// The current section is kept in m_Section and not in the up-down's position, so only the proposed
// change is passed on; StepSection turns its sign and applies the limits.
void CQuickOdnDlg::OnSectionStep(NMHDR* hdr, LRESULT* result)
{
    *result = 0;
    StepSection(reinterpret_cast<const NMUPDOWN*>(hdr)->iDelta);
}
