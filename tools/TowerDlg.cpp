// The tower profile window and the 3D tower overlay; see TowerDlg.h.

#include "tools/TowerDlg.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "contour/SliceContours.h"
#include "app/EditPoint.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/res/Resources.h"
#include "render/ViewProjection.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "tin/TinHeight.h"
#include "tools/TowerProfile.h"
#include "app/ViewRequests.h"
#include "ui/ColorSwatches.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int IDC_LENGTH = 1322, IDC_COEFFICIENT = 1321, IDC_RIGHT_HEIGHT = 1320, IDC_LEFT_HEIGHT = 1314;
constexpr int IDC_PICTURE = 1464, IDC_GRID = 1332;
// Controls that LayoutControls moves as one row along the bottom edge; the picture is listed too,
// but the loops there skip it and size it separately.
constexpr int CONTROL_LIST[] = {1322, 1464, 1321, 1320, 1314, 1532, 1528, 1531, 1332, 1530};
constexpr UINT IDS_CABLE_LENGTH = 5582;   // "実長 : %.03f m"
constexpr UINT_PTR TIMER_REFRESH = 1;
constexpr int HANDLE_SIZE = 12;
constexpr double EDIT_MAX = DBL_MAX / 2;
constexpr double WHEEL_STEP = 5.0;
constexpr double POST_HEIGHT_START = 10.0;
// One wheel notch multiplies the zoom by 1.2, two by 1.44. The floor of 0.01 keeps the zoom above
// zero, since OnMouseWheel divides by it.
constexpr double ZOOM_STEP = 1.2, ZOOM_MIN = 0.01;
// When both extents of a profile are below the first value, Refresh uses the second instead, so
// the scale is not worked out from an extent near zero.
constexpr double FLAT_EXTENT = 0.001, FLAT_EXTENT_SHOWN = 5.0;
constexpr COLORREF POST_COLOR = RGB(255, 105, 180), SAMPLE_COLOR = RGB(255, 106, 106);
constexpr COLORREF GROUND_HANDLE_COLOR = RGB(255, 69, 0), WHITE = RGB(255, 255, 255), BLACK = RGB(0, 0, 0);
constexpr COLORREF CABLE_CLEAR = RGB(128, 255, 255), CABLE_TOUCHING = RGB(255, 0, 255);
constexpr COLORREF PANEL_COLOR = RGB(64, 64, 64), ARROW_COLOR = RGB(132, 112, 255), NEEDLE_COLOR = RGB(255, 0, 0);
constexpr COLORREF CLEARANCE_LOW = RGB(255, 64, 64), CLEARANCE_OK = RGB(255, 255, 64);
// g_OdnColors entries.
constexpr int COLOR_GROUND = 1, COLOR_GRID = 4, COLOR_MARKER = 5, COLOR_LABEL = 7, COLOR_READOUT = 8,
              COLOR_BACK = 9, COLOR_EDGE = 10;

// Plan distance only: the elevation in element 2 is not counted. From (0, 0) to (3, 4) it is 5
// whatever the heights are.
double SpanOf(const double* s, const double* e) { return std::hypot(e[0] - s[0], e[1] - s[1]); }

// The square of a tenth of the span, cut to a whole number and at least 1, which is also the lower
// limit of the coefficient edit. A span of 100 gives 100, 25 gives 6 (from 6.25), and 8 gives 1.
double StartCoefficient(double span) { return std::max(1.0, std::trunc((span / 10) * (span / 10))); }

CTowerDlg* Window() { return static_cast<CTowerDlg*>(g_TowerDlg); }

// Ellipse leaves out the right and bottom edge of its box, so the box runs from -h to size - h. A
// size of 5 covers x - 2 to x + 2, with the given point exactly in the middle.
void Circle(CDC& dc, int x, int y, int size)
{
    const int h = size / 2;
    dc.Ellipse(x - h, y - h, x - h + size, y - h + size);
}

} // namespace

// The range form is used even for single controls because it passes the control id, which
// OnEditFocus needs. The middle range covers the right height and the coefficient, which works
// only while their ids 1320 and 1321 stay adjacent.
BEGIN_MESSAGE_MAP(CTowerDlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_LEFT_HEIGHT, IDC_LEFT_HEIGHT, OnEditFocus)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_RIGHT_HEIGHT, IDC_COEFFICIENT, OnEditFocus)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_GRID, IDC_GRID, OnEditFocus)
    ON_EN_KILLFOCUS(IDC_GRID, OnGridLeft)
END_MESSAGE_MAP()

CTowerDlg::CTowerDlg(double ratio) : CDialogEx(IDD), m_Ratio(ratio)
{
    // Whole-number scale for fonts, from the system icon width: 32 and 48 pixels give 1, 64 gives
    // 2, and smaller icons still give 1.
    m_K = std::max(1, GetSystemMetrics(SM_CXICON) / 32);
    m_Font.CreateFont(-13 * m_K, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FF_MODERN, "MS Sans Serif");
    // The same font turned by 900 tenths of a degree, so chainage labels read from bottom to top
    // beside their grid columns.
    m_VerticalFont.CreateFont(-13 * m_K, 0, 900, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FF_MODERN,
                              "MS Sans Serif");
    // An open tower window must go before this one takes over g_TowerDlg: its PostNcDestroy resets
    // the edit state and deletes the old object, and after the assignment below the old pointer
    // would be lost.
    if (g_TowerDlg && IsWindow(SafeHwnd(g_TowerDlg))) g_TowerDlg->DestroyWindow();
    g_TowerDlg = this;
    // OnInitDialog runs inside this call, so whatever it uses has to be set above this line.
    Create(IDD, AfxGetMainWnd());
}

CTowerDlg::~CTowerDlg()
{
    // For an object deleted without going through PostNcDestroy. The comparison keeps a newer
    // window's pointer intact.
    if (g_TowerDlg == this) g_TowerDlg = nullptr;
}

void CTowerDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_COEFFICIENT, m_Coefficient);
    DDX_Control(dx, IDC_RIGHT_HEIGHT, m_RightHeight);
    DDX_Control(dx, IDC_LEFT_HEIGHT, m_LeftHeight);
}

BOOL CTowerDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Post heights may go down to 0, but the coefficient stops at 1, the same floor that
    // StartCoefficient and DrawTowerOverlay apply.
    for (CNumSpinEdit* e : {&m_Coefficient, &m_RightHeight, &m_LeftHeight}) {
        e->m_dMin = e == &m_Coefficient ? 1.0 : 0.0;
        e->m_dMax = EDIT_MAX;
        e->m_dStep = WHEEL_STEP;
        e->m_nDigits = 2;
        e->m_nTrimZeros = 0;
    }
    // OnSize may come while the dialog is still being created. It lays out nothing until this flag
    // is set, which happens after the base class has set up the controls.
    m_LaidOut = true;
    LayoutControls();
    m_LeftHeight.SetValue(POST_HEIGHT_START);
    m_RightHeight.SetValue(POST_HEIGHT_START);
    stProfileExtent e{};
    if (TowerProfileExtent(&e)) m_ExtentC = e.maxC - e.minC, m_ExtentZ = e.maxZ - e.minZ;
    m_ExtentC *= 1.5;
    // The starting grid follows the widened extent: a profile of 600 m counts as 900 and gets 10,
    // 800 m counts as 1200 and gets 100, and 7000 m counts as 10500 and gets 1000.
    const double grid = m_ExtentC > 10000 ? 1000 : m_ExtentC > 1000 ? 100 : 10;
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f", grid);
    SetDlgItemText(IDC_GRID, text);
    m_Coefficient.SetValue(StartCoefficient(SpanOf(m_S, m_E)));
    m_PostPen.CreatePen(PS_SOLID, 3, POST_COLOR);
    m_SamplePen.CreatePen(PS_SOLID, 1, SAMPLE_COLOR);
    m_ChordPen.CreatePen(PS_DASH, 1, WHITE);
    m_GroundHandlePen.CreatePen(PS_SOLID, 1, GROUND_HANDLE_COLOR);
    return TRUE;
}

bool CTowerDlg::HasProfile() const { return g_QdnSection.right.count >= 2; }

// Paints at once, without erasing first, because the picture is copied over whole from a bitmap.
// On return the scale, the handle boxes and the marker positions that the mouse code reads belong
// to the new state.
void CTowerDlg::Repaint()
{
    Invalidate(FALSE);
    UpdateWindow();
}

// Needed whenever a post height, the coefficient or a line end changes, because DrawTowerOverlay
// reads those values for the main view as well.
void CTowerDlg::RepaintWithView()
{
    Repaint();
    RedrawMainView();
}

// ---- Refresh and layout -----------------------------------------------------------------------

void CTowerDlg::Refresh()
{
    // Takes over the current section and line ends and returns the view to its start: no pan, zoom
    // 1, no active handle. The section must already be computed for the present g_LineEnds, as
    // OnLButtonDown does before calling this. The ground line is kept here for the cable and chord
    // tests made while painting.
    m_Ground = TowerGroundLine();
    for (int i = 0; i < 2; ++i) {
        double* p = i == 0 ? m_S : m_E;
        p[0] = g_LineEnds[i].X, p[1] = g_LineEnds[i].Y, p[2] = g_LineEnds[i].Z;
    }
    // Set again from the new span on each refresh, so a coefficient typed earlier is replaced.
    m_Coefficient.SetValue(StartCoefficient(SpanOf(m_S, m_E)));
    ProfileHeightAt(m_S[0], m_S[1], &m_S[2]);
    ProfileHeightAt(m_E[0], m_E[1], &m_E[2]);
    stProfileExtent e{};
    // When there is no extent to read, the previous limits stay in force.
    if (TowerProfileExtent(&e)) {
        m_MinC = e.minC, m_MaxC = e.maxC, m_MinZ = e.minZ, m_MaxZ = e.maxZ;
        m_MinX = e.minX, m_MinY = e.minY, m_MaxX = e.maxX, m_MaxY = e.maxY;
        m_ExtentC = e.maxC - e.minC, m_ExtentZ = e.maxZ - e.minZ;
    }
    m_ActiveHandle = HANDLE_NONE;
    m_BracketsDrawn = false;
    m_ProfileLeftX = m_ProfileRightX = m_SMarkerX = m_EMarkerX = 0;
    m_PanC = m_PanZ = 0;
    m_Exaggeration = 1;
    m_Zoom = 1;
    // Only a starting value: the next PaintPicture replaces it with the inverse of the real scale.
    m_MetresPerPixel = 0.01;
    m_CentreC = (m_MinC + m_MaxC) / 2;
    m_CentreZ = (m_MinZ + m_MaxZ) / 2;
    // Otherwise the width shown is at least twice the larger chainage magnitude. Chainages -20 to
    // 60 span 80, but max(80, 120, 40) makes the extent 120.
    if (m_ExtentC < FLAT_EXTENT && m_ExtentZ < FLAT_EXTENT)
        m_ExtentC = m_ExtentZ = FLAT_EXTENT_SHOWN;
    else
        m_ExtentC = std::max({m_ExtentC, 2 * std::fabs(m_MaxC), 2 * std::fabs(m_MinC)});
    // The needle and the arrows across it are derived from S and E, so they have to be built again
    // after the ends change.
    LayoutControls();
}

void CTowerDlg::LayoutControls()
{
    // The scroll bar width serves as the margin below the control row.
    const int m = GetSystemMetrics(SM_CXVSCROLL);
    CRect client;
    GetClientRect(&client);
    // The starting values lose to the first control found. If bottom is still INT_MIN after the
    // loop, no control exists and the layout is left alone.
    int bottom = INT_MIN, top = INT_MAX;
    for (int id : CONTROL_LIST) {
        if (id == IDC_PICTURE || !GetDlgItem(id)) continue;
        const CRect r = DialogItemRect(this, id);
        bottom = std::max(bottom, static_cast<int>(r.bottom));
        top = std::min(top, static_cast<int>(r.top));
    }
    if (bottom == INT_MIN) return;
    // Moves the row so that its lowest edge ends m pixels above the client bottom. With a client
    // bottom of 600, a row bottom of 480 and m = 17 the shift is 103 and the row ends at 583.
    // Relative places are kept, and a second call at the same size shifts by 0.
    const int shift = client.bottom - bottom - m;
    for (int id : CONTROL_LIST) {
        CWnd* item = GetDlgItem(id);
        if (id == IDC_PICTURE || !item) continue;
        const CRect r = DialogItemRect(this, id);
        item->SetWindowPos(nullptr, r.left, r.top + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // The picture takes the height above the row: 600 less a margin of 17 and a row of 40 leaves
    // 543, exactly where the row begins. A window too low for both gets height 0, which OnPaint
    // then skips.
    m_Picture = CRect(0, 0, client.Width(), std::max(0, client.Height() - (m + bottom - top)));
    if (CWnd* picture = GetDlgItem(IDC_PICTURE))
        picture->SetWindowPos(nullptr, 0, 0, m_Picture.Width(), m_Picture.Height(), SWP_NOZORDER);

    // The navigator: a square in the picture's top right corner.
    const int side = Scaled(101);
    m_PanelRect = CRect(m_Picture.right - 10 - side, m_Picture.top + 10, m_Picture.right - 10, m_Picture.top + 10 + side);
    m_CloseBox = CRect(m_PanelRect.right - 5 - 15, m_PanelRect.top + 3, m_PanelRect.right - 5, m_PanelRect.top + 18);
    const CPoint c = m_PanelRect.CenterPoint();
    const double span = SpanOf(m_S, m_E);
    // Screen direction of S -> E: east (Y) to the right, north (X) up.
    const double dx = span > 0 ? (m_E[1] - m_S[1]) / span : 0, dy = span > 0 ? -(m_E[0] - m_S[0]) / span : 0;
    // The needle reaches 27 pixels either way from the panel centre. With E due north of S, dx is
    // 0 and dy is -1, so E lands 27 pixels above the centre. A zero span leaves both ends on the
    // centre point.
    m_NeedleS = {c.x - static_cast<int>(std::lround(27 * dx)), c.y - static_cast<int>(std::lround(27 * dy))};
    m_NeedleE = {c.x + static_cast<int>(std::lround(27 * dx)), c.y + static_cast<int>(std::lround(27 * dy))};
    m_Arrows.clear();
    // Adds a boxed arrow: the whole box takes the click, while only the triangle is drawn. dX and
    // dY are the plan shift that OnLButtonDown adds to both line ends.
    const auto box = [&](int x, int y, int dir, double dX, double dY) {
        // dir: 0 left, 1 right, 2 up, 3 down; the triangle 2 pixels inside the 14-pixel box.
        stMoveArrow a{CRect(x, y, x + 14, y + 14), {}, dX, dY};
        const int l = x + 2, r = x + 12, t = y + 2, b = y + 12, mx = x + 7, my = y + 7;
        const POINT tris[4][3] = {{{l, my}, {r, t}, {r, b}}, {{r, my}, {l, t}, {l, b}},
                                  {{mx, t}, {l, b}, {r, b}}, {{mx, b}, {l, t}, {r, t}}};
        std::copy(tris[dir], tris[dir] + 3, a.tri);
        m_Arrows.push_back(a);
    };
    // Four steps of one plan unit each: left and right change Y (west and east), up and down
    // change X (north and south).
    box(m_PanelRect.left + 3, c.y - 7, 0, 0, -1);
    box(m_PanelRect.right - 3 - 14, c.y - 7, 1, 0, 1);
    box(c.x - 7, m_PanelRect.top + 3, 2, 1, 0);
    box(c.x - 7, m_PanelRect.bottom - 3 - 14, 3, -1, 0);
    if (span > 0) {
        // Across the needle: screen perpendicular (-dy, dx) is the plan shift (-(E Y - S Y), E X - S X) / span.
        const double px = -dy, py = dx;
        // One arrow on each side of the needle. For a line due north the first is drawn to the
        // right and shifts by dX = 0, dY = 1, that is east. Since the shift is divided by the
        // span, its length is 1 for any line.
        for (int sign : {1, -1}) {
            const double ox = px * sign, oy = py * sign;
            // A point given by its distance out from the centre, across the needle, and its
            // distance along the needle, turned to the needle's direction. The triangle has its
            // tip 22 pixels out and its base 10 out, 12 wide.
            const auto at = [&](double out, double along) {
                return POINT{c.x + static_cast<int>(std::lround(ox * out + dx * along)),
                             c.y + static_cast<int>(std::lround(oy * out + dy * along))};
            };
            stMoveArrow a{};
            a.tri[0] = at(22, 0), a.tri[1] = at(10, -6), a.tri[2] = at(10, 6);
            // The bounding box of the turned triangle; the added 1 is there because PtInRect
            // leaves out the right and bottom edges.
            a.hit = CRect(std::min({a.tri[0].x, a.tri[1].x, a.tri[2].x}), std::min({a.tri[0].y, a.tri[1].y, a.tri[2].y}),
                          std::max({a.tri[0].x, a.tri[1].x, a.tri[2].x}) + 1,
                          std::max({a.tri[0].y, a.tri[1].y, a.tri[2].y}) + 1);
            a.dX = sign * -(m_E[1] - m_S[1]) / span;
            a.dY = sign * (m_E[0] - m_S[0]) / span;
            m_Arrows.push_back(a);
        }
    }
    Invalidate(FALSE);
}

// Chainage by straight plan distance from (m_MinX, m_MinY), so the result is never below m_MinC.
// With m_MinC = 0 and a start at (100, 200), the point (103, 204) has chainage 5.
double CTowerDlg::PlanChainage(double X, double Y) const { return std::hypot(X - m_MinX, Y - m_MinY) + m_MinC; }

void CTowerDlg::MoveAlongLine(double offset, double* X, double* Y) const
{
    // The offset is a chainage difference from S, turned into a fraction of the way to E: with 50
    // between the ends, 25 gives the midpoint and 60 a point beyond E. If both ends share a
    // chainage the answer is S itself, without a division by zero.
    const double d = PlanChainage(m_E[0], m_E[1]) - PlanChainage(m_S[0], m_S[1]);
    const double t = d != 0 ? offset / d : 0;
    *X = m_S[0] + (m_E[0] - m_S[0]) * t;
    *Y = m_S[1] + (m_E[1] - m_S[1]) * t;
}

int CTowerDlg::HitTestHandle(CPoint point) const
{
    // On a short post the two handle boxes overlap, so the order decides which one is hit: the
    // ground handle normally, the top handle while Shift is held. The boxes are those of the last
    // paint.
    static constexpr int TOPS_FIRST[] = {HANDLE_S_TOP, HANDLE_E_TOP, HANDLE_S_GROUND, HANDLE_E_GROUND};
    static constexpr int GROUND_FIRST[] = {HANDLE_S_GROUND, HANDLE_E_GROUND, HANDLE_S_TOP, HANDLE_E_TOP};
    const int* order = GetKeyState(VK_SHIFT) < 0 ? TOPS_FIRST : GROUND_FIRST;
    for (int i = 0; i < 4; ++i)
        if (m_Handles[order[i]].PtInRect(point)) return order[i];
    return HANDLE_NONE;
}

// ---- Painting ---------------------------------------------------------------------------------

void CTowerDlg::OnPaint()
{
    CPaintScope paint(this);
    CDC* dc = paint.Dc();
    const int w = m_Picture.Width(), h = m_Picture.Height();
    if (!dc || !HasProfile() || h <= 1 || w < 1) return;
    // Drawing goes to a memory bitmap and is copied in one step, so half-drawn states are not
    // seen.
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, w, h);
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    PaintPicture(mem, w, h);
    dc->BitBlt(m_Picture.left, m_Picture.top, w, h, &mem, 0, 0, SRCCOPY);
    // GDI cannot delete a bitmap that is still selected into a device context, so the old one goes
    // back before the destructors run.
    mem.SelectObject(oldBitmap);
}

void CTowerDlg::PaintPicture(CDC& dc, int w, int h)
{
    dc.FillSolidRect(0, 0, w, h, g_OdnColors[COLOR_BACK]);
    dc.IntersectClipRect(0, 0, w, h);
    CPen sectionPen(PS_SOLID, 1, g_OdnColors[COLOR_GROUND]), gridPen(PS_SOLID, 1, g_OdnColors[COLOR_GRID]);
    CPen edgePen(PS_SOLID, 1, g_OdnColors[COLOR_EDGE]);
    CBrush markerBrush(g_OdnColors[COLOR_MARKER]);
    // The first objects replaced are kept and selected again at the end, so that the local pens
    // and brush are no longer in use when they are destroyed.
    CFont* oldFont = dc.SelectObject(&m_Font);
    CPen* oldPen = dc.SelectObject(&sectionPen);
    CBrush* oldBrush = dc.SelectObject(&markerBrush);

    stTowerScale sc;
    sc.s = TowerPixelsPerMetre(w, h, m_ExtentC, m_ExtentZ, m_Zoom);
    sc.centreX = w / 2, sc.centreY = h / 2;
    sc.centreC = m_CentreC, sc.centreZ = m_CentreZ;
    sc.panC = m_PanC, sc.panZ = m_PanZ;
    sc.exaggeration = m_Exaggeration;
    // Kept because OnMouseMove and OnMouseWheel turn pixels back into chainage and elevation with
    // the scale of the picture on show.
    m_Scale = sc;
    m_MetresPerPixel = 1 / sc.s;
    const double cS = PlanChainage(m_S[0], m_S[1]);

    // Grid: each direction only while its lines stay apart (a spacing finer than
    // a pixel would paint the picture over, and could take without end).
    const double grid = GetWindowDouble(GetDlgItem(IDC_GRID));
    if (grid >= TOWER_MIN_GRID) {
        dc.SelectObject(&gridPen);
        // Pixel row 0 is the top and so the highest elevation. With a bottom at 23 and a spacing
        // of 10 the first line index is 3, which puts the lowest row at 30.
        const double zTop = sc.Z(0), zBottom = sc.Z(h), cLeft = sc.C(0), cRight = sc.C(w);
        // Counted lines: at large coordinates a step added to a multiple may change nothing.
        const double rows = TowerGridLineCount(zBottom, zTop, grid), first = std::ceil(zBottom / grid);
        for (int i = 0; rows <= h && i < rows; ++i) {
            const int y = sc.Y((first + i) * grid);
            dc.MoveTo(0, y), dc.LineTo(w, y);
        }
        // Columns are counted from S and not from chainage 0: with S at 35 and a spacing of 10
        // they fall on 25, 35 and 45.
        const double columns = TowerGridLineCount(cLeft - cS, cRight - cS, grid);
        const double firstColumn = std::ceil((cLeft - cS) / grid);
        for (int i = 0; columns <= w && i < columns; ++i) {
            const int x = sc.X(cS + (firstColumn + i) * grid);
            dc.MoveTo(x, 0), dc.LineTo(x, h);
        }
    }

    // Ground line.
    dc.SelectObject(&sectionPen);
    const stQdnSection& q = g_QdnSection;
    const int32_t n = TowerEntryCount();
    // In segment form each entry is a separate line from its right record to its left one;
    // otherwise the right records form one continuous line. Along the way the pixel limits of the
    // profile are gathered.
    const bool segments = TowerSegmentForm();
    int left = INT_MAX, right = INT_MIN;
    for (int32_t i = 1; i <= n; ++i) {
        const int x = sc.X(q.right.distance[i]), y = sc.Y(q.right.height[i]);
        if (segments) {
            dc.MoveTo(x, y);
            dc.LineTo(sc.X(q.left.distance[i]), sc.Y(q.left.height[i]));
            left = std::min(left, x), right = std::max(right, x);
        } else {
            if (i == 1) dc.MoveTo(x, y), left = x;
            else dc.LineTo(x, y);
            if (i == n) right = x;
        }
    }
    // Stored in window coordinates, because OnMouseMove compares them with the unshifted mouse
    // point to limit a dragged post foot.
    m_ProfileLeftX = m_Picture.left + left, m_ProfileRightX = m_Picture.left + right;

    // S and E markers at the post feet.
    dc.SelectObject(&edgePen);
    dc.SetTextColor(WHITE);
    dc.SetBkColor(BLACK);
    dc.SetBkMode(OPAQUE);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    for (int i = 0; i < 2; ++i) {
        const double* p = i == 0 ? m_S : m_E;
        const int x = sc.X(PlanChainage(p[0], p[1])), y = sc.Y(p[2]);
        Circle(dc, x, y, 5);
        dc.TextOut(x, y, i == 0 ? "S" : "E");
        (i == 0 ? m_SMarkerX : m_EMarkerX) = m_Picture.left + x;
    }

    if (grid >= TOWER_MIN_GRID) PaintLabels(dc, sc, grid, w, h);

    // Info lines, from the report (kept while its inputs stay).
    UpdateReport();
    const stTowerReport& r = m_Report;
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc.SetBkMode(OPAQUE);
    dc.SetTextColor(g_OdnColors[COLOR_GROUND]);
    dc.SetBkColor(BLACK);
    CString text;
    const auto shown = [](double v) { return NoNegativeZero(v, 3); };   // no "-0.000"
    text.Format("S [ X= %.3f%sY= %.3f%sZ= %.3f ]", shown(r.sX), "    ", shown(r.sY), "    ", shown(r.sZ));
    dc.TextOut(Scaled(35), Scaled(50), text);
    text.Format("E [ X= %.3f%sY= %.3f%sZ= %.3f ]", shown(r.eX), "    ", shown(r.eY), "    ", shown(r.eZ));
    dc.TextOut(Scaled(35), Scaled(65), text);
    text.Format("D= %.3fm%sP= %s%%", r.span, "    ", GradeText(r.eZ - r.sZ, r.span).GetString());
    dc.TextOut(Scaled(35), Scaled(80), text);

    // PaintTowers draws the posts with whatever pen is selected here.
    dc.SelectObject(&edgePen);
    // The order matters: this call sets the handle boxes that PaintBrackets reads, and it relies
    // on the inputs UpdateReport stored above.
    PaintTowers(dc, sc);
    if (m_ActiveHandle != HANDLE_NONE) PaintBrackets(dc, sc);
    if (m_PanelShown) PaintPanel(dc);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void CTowerDlg::PaintLabels(CDC& dc, const stTowerScale& sc, double grid, int w, int h)
{
    m_ChainageLabels.clear();
    // The step is chosen from the visible height in metres, which shrinks as the exaggeration
    // grows. A step of zero or less means no labels.
    const double zStep = TowerLabelStep(h * m_MetresPerPixel / m_Exaggeration, grid);
    if (zStep <= 0) return;
    dc.SetTextColor(g_OdnColors[COLOR_LABEL]);
    dc.SetBkColor(g_OdnColors[COLOR_BACK]);
    dc.SetBkMode(OPAQUE);
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    char format[16];
    // Builds a format string at run time: two decimals turn this into "%1.2f ". The clamp keeps
    // the digit count to one character.
    std::snprintf(format, sizeof(format), "%%1.%df ", std::clamp(m_LabelDecimals, 0, 9));
    const CSize zero = dc.GetTextExtent("0", 1);
    CString text;
    // Begins at the highest multiple at or below the top edge and works down: a top of 47 with
    // step 10 gives 40, 30, 20, until a label falls below the picture. The fixed loop limit ends
    // it in any case.
    const double top = std::floor(sc.Z(0) / zStep);
    for (int i = 0; i <= TOWER_MAX_LABELS + 2; ++i) {
        const double v = (top - i) * zStep;
        const int y = sc.Y(v);
        if (y > h) break;
        text.Format(format, v);
        dc.TextOut(5, y + zero.cy / 2, text);
    }
    const double cStep = TowerLabelStep(w * m_MetresPerPixel, grid);
    if (cStep <= 0) return;
    // The plus flag gives every chainage label a sign, as the values are offsets from S and may
    // lie on either side of it.
    std::snprintf(format, sizeof(format), "%%+1.%df ", std::clamp(m_LabelDecimals, 0, 9));
    const double cS = PlanChainage(m_S[0], m_S[1]);
    CFont* old = dc.SelectObject(&m_VerticalFont);
    // The first multiple to the right of the left edge: an edge at -12 with step 5 gives
    // floor(-2.4) + 1 = -2, so the first label is -10.
    const double first = std::floor((sc.C(0) - cS) / cStep) + 1;
    for (int i = 0; i <= TOWER_MAX_LABELS + 2; ++i) {
        const double v = (first + i) * cStep;
        const int x = sc.X(cS + v);
        if (x >= w) break;
        // The strip at the left edge is left to the elevation labels. Later labels lie further
        // right, so the loop goes on instead of ending.
        if (x <= 30) continue;
        text.Format(format, v);
        dc.TextOut(x + zero.cx, h - 4, text);
        m_ChainageLabels.push_back(CRect(x, 0, x + zero.cx, h));
    }
    dc.SelectObject(old);
}

void CTowerDlg::UpdateReport()
{
    // Limits are applied before the values are read, so the report, the curve and the posts all
    // work from the same limited numbers.
    for (CNumSpinEdit* e : {&m_Coefficient, &m_RightHeight, &m_LeftHeight}) e->ApplyLimits();
    // Starts out zeroed because the whole structure is compared as bytes below.
    stReportInputs in{};
    std::copy(m_S, m_S + 3, in.s);
    std::copy(m_E, m_E + 3, in.e);
    in.cS = PlanChainage(m_S[0], m_S[1]), in.cE = PlanChainage(m_E[0], m_E[1]);
    in.tS = m_LeftHeight.GetValue() + m_S[2], in.tE = m_RightHeight.GetValue() + m_E[2];
    in.coefficient = m_Coefficient.GetValue();
    // Compared bit for bit: a -0 or a NaN that came in is passed on as it came.
    if (m_ReportKept && std::memcmp(&in, &m_ReportInputs, sizeof in) == 0) return;
    m_ReportInputs = in;
    m_ReportKept = true;
    // The curve is computed in the section plane: chainage stands in for X, and Y stays 0. Its
    // points can therefore go straight through the picture's scale, but need converting before
    // they are plan coordinates.
    m_CurveResult = m_Curve.Compute({in.cS, 0, in.tS, in.cE, 0, in.tE, in.coefficient, 1.0});

    stTowerReport& r = m_Report;
    r.sX = m_S[0], r.sY = m_S[1], r.sZ = m_S[2], r.sTop = in.tS;
    r.eX = m_E[0], r.eY = m_E[1], r.eZ = m_E[2], r.eTop = in.tE;
    r.span = SpanOf(m_S, m_E);
    r.coefficient = in.coefficient, r.length = m_Curve.length;
    r.points.clear();
    for (const stSagPoint& p : m_Curve.points) {
        // Turns a curve point's chainage into a plan position on the line from S to E for the
        // copied report; its elevation is kept as it is.
        stSagPoint plan{0, 0, p.Z};
        MoveAlongLine(p.X - in.cS, &plan.X, &plan.Y);
        r.points.push_back(plan);
    }
}

void CTowerDlg::PaintTowers(CDC& dc, const stTowerScale& sc)
{
    const stReportInputs& in = m_ReportInputs;
    const int xS = sc.X(in.cS), xE = sc.X(in.cE);
    const int ySg = sc.Y(m_S[2]), yEg = sc.Y(m_E[2]), ySt = sc.Y(in.tS), yEt = sc.Y(in.tE);
    dc.MoveTo(xS, ySg), dc.LineTo(xS, ySt);
    dc.MoveTo(xE, yEg), dc.LineTo(xE, yEt);
    // A box of 12 x 12 pixels centred on a post end, moved from picture to window coordinates so
    // that mouse points can be tested against it directly.
    const auto handle = [&](int x, int y) {
        const int half = HANDLE_SIZE / 2;
        return CRect(m_Picture.left + x - half, m_Picture.top + y - half, m_Picture.left + x + half,
                     m_Picture.top + y + half);
    };
    m_Handles[HANDLE_S_GROUND] = handle(xS, ySg);
    m_Handles[HANDLE_E_GROUND] = handle(xE, yEg);
    m_Handles[HANDLE_S_TOP] = handle(xS, ySt);
    m_Handles[HANDLE_E_TOP] = handle(xE, yEt);
    // Read back from the pixel rows on purpose: OnMouseMove also gets its elevation from a pixel
    // row, so a top dragged level with the foot gives a height of exactly 0.
    m_SGroundZ = sc.Z(ySg), m_EGroundZ = sc.Z(yEg);

    m_CableDrawn = false;
    if (m_Curve.points.size() < 2) return;
    // A cable whose points all fall on one pixel row is not drawn, and its length text is not
    // updated either. This return comes before any pen is selected, so nothing needs restoring.
    const int firstRow = sc.Y(m_Curve.points.front().Z);
    if (std::all_of(m_Curve.points.begin(), m_Curve.points.end(),
                    [&](const stSagPoint& p) { return sc.Y(p.Z) == firstRow; }))
        return;
    m_CableColor = TowerCableTouchesGround(m_Ground, m_Curve.points) ? CABLE_TOUCHING : CABLE_CLEAR;
    m_CableDrawn = true;
    CPen cablePen(PS_SOLID, 1, m_CableColor);
    CBrush cableBrush(m_CableColor);
    CPen* oldPen = dc.SelectObject(&cablePen);
    CBrush* oldBrush = dc.SelectObject(&cableBrush);
    // Neighbouring curve points often share a pixel when zoomed out; only a change of pixel draws
    // another dot. The starting value matches no point in the picture.
    POINT last{INT_MIN, INT_MIN};
    for (const stSagPoint& p : m_Curve.points) {
        const POINT at{sc.X(p.X), sc.Y(p.Z)};
        if (at.x == last.x && at.y == last.y) continue;
        Circle(dc, at.x, at.y, 3);
        last = at;
    }
    // The length text changes only when Compute returned 1; otherwise the control keeps the text
    // it had.
    if (m_CurveResult == 1) {
        CString text;
        text.Format(LoadStringOrEmpty(IDS_CABLE_LENGTH), m_Curve.length);
        SetDlgItemText(IDC_LENGTH, text);
    }
    if (m_Curve.vertexInSpan) Circle(dc, sc.X(m_Curve.vertexX), sc.Y(m_Curve.vertexZ), 5);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void CTowerDlg::PaintBrackets(CDC& dc, const stTowerScale& sc)
{
    const bool top = m_ActiveHandle == HANDLE_S_TOP || m_ActiveHandle == HANDLE_E_TOP;
    CPen* old = dc.SelectObject(top ? &m_ChordPen : &m_GroundHandlePen);
    // The active handle is used as an index, so the caller must have ruled out HANDLE_NONE. The
    // stored box is in window coordinates and is moved back for drawing in the bitmap.
    CRect r = m_Handles[m_ActiveHandle];
    r.OffsetRect(-m_Picture.left, -m_Picture.top);
    const int t = HANDLE_SIZE / 4;
    const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
    for (const POINT& c : corners) {
        // Each corner gets two arms of 3 pixels that point inward: plus from the left or top edge,
        // minus from the right or bottom one.
        const int sx = c.x == r.left ? t : -t, sy = c.y == r.top ? t : -t;
        dc.MoveTo(c.x + sx, c.y), dc.LineTo(c.x, c.y), dc.LineTo(c.x, c.y + sy);
    }
    m_BracketsDrawn = true;
    const double cS = PlanChainage(m_S[0], m_S[1]), cE = PlanChainage(m_E[0], m_E[1]);
    const double tS = m_LeftHeight.GetValue() + m_S[2], tE = m_RightHeight.GetValue() + m_E[2];
    // While a handle is active, the straight line between the post tops is shown as well, in the
    // touching colour when it meets the ground line.
    m_ChordColor = TowerChordTouchesGround(m_Ground, cS, tS, cE, tE) ? CABLE_TOUCHING : WHITE;
    CPen chord(PS_DOT, 1, m_ChordColor);
    dc.SelectObject(&chord);
    dc.MoveTo(sc.X(cS), sc.Y(tS));
    dc.LineTo(sc.X(cE), sc.Y(tE));
    dc.SelectObject(old);
}

void CTowerDlg::PaintPanel(CDC& dc)
{
    // The panel, close box, arrows and needle are stored in window coordinates for hit testing, so
    // each is shifted here to the bitmap's own origin.
    CRect panel = m_PanelRect, close = m_CloseBox;
    panel.OffsetRect(-m_Picture.left, -m_Picture.top);
    close.OffsetRect(-m_Picture.left, -m_Picture.top);
    CPen white(PS_SOLID, 1, WHITE), needle(PS_SOLID, 1, NEEDLE_COLOR), arrowPen(PS_SOLID, 1, ARROW_COLOR);
    CBrush fill(PANEL_COLOR), arrowBrush(ARROW_COLOR);
    CPen* oldPen = dc.SelectObject(&white);
    CBrush* oldBrush = dc.SelectObject(&fill);
    dc.RoundRect(panel.left, panel.top, panel.right, panel.bottom, 15, 15);
    dc.RoundRect(close.left, close.top, close.right, close.bottom, 5, 5);
    dc.MoveTo(close.left + 4, close.top + 4), dc.LineTo(close.right - 4, close.bottom - 4);
    dc.MoveTo(close.right - 4, close.top + 4), dc.LineTo(close.left + 4, close.bottom - 4);
    dc.SelectObject(&arrowPen);
    dc.SelectObject(&arrowBrush);
    for (const stMoveArrow& a : m_Arrows) {
        POINT tri[3];
        for (int i = 0; i < 3; ++i) tri[i] = {a.tri[i].x - m_Picture.left, a.tri[i].y - m_Picture.top};
        dc.Polygon(tri, 3);
    }
    dc.SelectObject(&needle);
    const POINT s{m_NeedleS.x - m_Picture.left, m_NeedleS.y - m_Picture.top};
    const POINT e{m_NeedleE.x - m_Picture.left, m_NeedleE.y - m_Picture.top};
    dc.MoveTo(s.x, s.y), dc.LineTo(e.x, e.y);
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc.SetTextColor(WHITE);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(s.x, s.y + 6, "S");
    dc.TextOut(e.x, e.y + 6, "E");
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

// ---- Messages ---------------------------------------------------------------------------------

void CTowerDlg::OnTimer(UINT_PTR id)
{
    // Reached by the timer message and also by a double click, which sends the same message.
    if (id != TIMER_REFRESH) return;
    Refresh();
    Repaint();
}

void CTowerDlg::OnClose() { DestroyWindow(); }

void CTowerDlg::OnSize(UINT, int, int)
{
    if (m_LaidOut) LayoutControls();
}

// The last step of a window's life, which ends with the object deleting itself; it must therefore
// have been created with new, and nothing may touch it afterwards. g_TowerDlg is cleared before
// the main view is redrawn, so DrawTowerOverlay finds no window and the overlay disappears.
void CTowerDlg::PostNcDestroy()
{
    if (g_TowerDlg == this) g_TowerDlg = nullptr;
    g_QdnClickCount = 0;
    g_EditOp = 0;
    // Skipped when the mode is already gone from the holder.
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_TOWER)) modes->RemoveMode(MODE_TOWER);
    RedrawMainView();
    delete this;
}

BOOL CTowerDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_RETURN:
            // Enter takes the focus from the edit and then repaints, which reads the typed values
            // into the report and the overlay. Returning TRUE keeps the key from the dialog's
            // default handling, where Enter would mean OK.
            SetFocus();
            if (m_Focused != 0) {
                m_Focused = 0;
                RepaintWithView();
            }
            return TRUE;
        // Up and down arrow keys are swallowed here, so the focused control does not get them.
        case VK_UP:
        case VK_DOWN:
            return TRUE;
        default:
            break;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CTowerDlg::OnEditFocus(UINT id)
{
    // The order of the numbers counts: 1 to 3 are values the 3D overlay uses too, and 4 is the
    // grid, which only this window shows. OnMouseWheel tells them apart by <= 3.
    m_Focused = id == IDC_LEFT_HEIGHT ? 1 : id == IDC_RIGHT_HEIGHT ? 2 : id == IDC_COEFFICIENT ? 3 : 4;
}

void CTowerDlg::OnGridLeft()
{
    char text[32];
    // At most three decimals of the spacing are considered; the count then sets the decimals of
    // both label directions.
    std::snprintf(text, sizeof(text), "%.3f", GetWindowDouble(GetDlgItem(IDC_GRID)));
    m_LabelDecimals = CountDecimals(text);
    Repaint();
}

void CTowerDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_Picture.PtInRect(point)) return;
    // Moving over the picture gives the wheel back to zooming, even if an edit was entered before.
    m_Focused = 0;
    m_PrevMouse = m_Mouse;
    m_Mouse = point;
    const CPoint local(point.x - m_Picture.left, point.y - m_Picture.top);
    const double c = m_Scale.C(local.x), z = m_Scale.Z(local.y);
    const double cS = PlanChainage(m_S[0], m_S[1]);
    if (HasProfile()) {
        // The readout is written straight to the window, without a paint, so plain mouse moves
        // stay cheap; the next repaint covers it.
        if (HDC dc = ::GetDC(m_hWnd)) {
            HGDIOBJ old = ::SelectObject(dc, m_Font);
            ::SetTextColor(dc, g_OdnColors[COLOR_READOUT]);
            ::SetBkColor(dc, g_OdnColors[COLOR_BACK]);
            ::SetBkMode(dc, OPAQUE);
            CString text;
            text.Format("D:%+7.3f H:%7.3f", NoNegativeZero(c - cS, 3), NoNegativeZero(z, 3));
            ::TextOutA(dc, Scaled(35), 10, text, text.GetLength());
            ::SelectObject(dc, old);
            ::ReleaseDC(m_hWnd, dc);
        }
    }
    if (flags & MK_RBUTTON) {
        if (!HasProfile()) return;
        // The pan is kept in metres: at 0.5 m per pixel, a drag of 10 pixels to the right changes
        // it by -5. The vertical part is also divided by the exaggeration, as that stretches
        // elevations only.
        m_PanC += (m_PrevMouse.x - point.x) * m_MetresPerPixel;
        m_PanZ += (point.y - m_PrevMouse.y) * m_MetresPerPixel / m_Exaggeration;
        Repaint();
        return;
    }
    if ((flags & MK_LBUTTON) && m_ActiveHandle != HANDLE_NONE) {
        switch (m_ActiveHandle) {
        // The new height is the pointer's elevation less that of the post's foot. Below the foot
        // it is negative; UpdateReport applies the edit's limits before using it.
        case HANDLE_S_TOP: m_LeftHeight.SetValue(z - m_SGroundZ); break;
        case HANDLE_E_TOP: m_RightHeight.SetValue(z - m_EGroundZ); break;
        case HANDLE_S_GROUND:
        case HANDLE_E_GROUND: {
            const bool start = m_ActiveHandle == HANDLE_S_GROUND;
            // Each foot stays on the profile and on its own side of the other marker. The strict
            // comparison with that marker keeps S and E from meeting on one pixel column.
            const bool allowed = start ? point.x >= m_ProfileLeftX && point.x < m_EMarkerX
                                       : point.x > m_SMarkerX && point.x <= m_ProfileRightX;
            if (!allowed || !HasProfile()) return;
            double X = 0, Y = 0;
            // Worked out from the old S and E, so it has to come before either of them is
            // overwritten.
            MoveAlongLine(c - cS, &X, &Y);
            double* p = start ? m_S : m_E;
            p[0] = X, p[1] = Y;
            ProfileHeightAt(X, Y, &p[2]);
            // The shared line end is updated too, because the overlay draws from it and the next
            // Refresh reads it back.
            stLineEnd& end = g_LineEnds[start ? 0 : 1];
            end.X = p[0], end.Y = p[1], end.Z = p[2];
            break;
        }
        default: break;
        }
        RepaintWithView();
        return;
    }
    const int hit = HitTestHandle(point);
    const bool inBand = point.x >= m_ProfileLeftX && point.x <= m_ProfileRightX;
    // Repaints when the handle under the pointer changes, or when its brackets are still missing.
    // Moves over an empty part of the picture with no brackets shown cause no repaint.
    if (hit != m_ActiveHandle || (hit != HANDLE_NONE && inBand && !m_BracketsDrawn)) {
        m_ActiveHandle = hit;
        if (hit == HANDLE_NONE) m_BracketsDrawn = false;
        Repaint();
    } else if (m_BracketsDrawn && (m_ActiveHandle != HANDLE_NONE || !(flags & (MK_LBUTTON | MK_RBUTTON)))) {
        if (m_ActiveHandle == HANDLE_NONE) m_BracketsDrawn = false;
        Repaint();
    }
}

void CTowerDlg::OnLButtonDown(UINT, CPoint point)
{
    bool changed = false;
    if (m_PanelShown) {
        if (m_CloseBox.PtInRect(point)) {
            m_PanelShown = false;
            changed = true;
        } else {
            for (const stMoveArrow& a : m_Arrows) {
                if (!a.hit.PtInRect(point)) continue;
                // Both shifted ends are worked out first and tested before either is stored, so
                // the line moves as a whole or not at all.
                const double sX = g_LineEnds[0].X + a.dX, sY = g_LineEnds[0].Y + a.dY;
                const double eX = g_LineEnds[1].X + a.dX, eY = g_LineEnds[1].Y + a.dY;
                if (!TinInterpolateZ(sX, sY) || !TinInterpolateZ(eX, eY)) break;   // off the TIN: refused
                g_LineEnds[0].X = sX, g_LineEnds[0].Y = sY;
                g_LineEnds[1].X = eX, g_LineEnds[1].Y = eY;
                changed = true;
                break;
            }
        }
    }
    if (changed) {
        // The section is computed from the moved line ends first, then Refresh reads it, then both
        // views are drawn. Closing the panel takes this path too, so it also resets the pan, the
        // zoom and the coefficient.
        ComputeTowerProfile(m_Ratio);
        Refresh();
        RepaintWithView();
    }
    if (m_Picture.PtInRect(point)) m_Focused = 0;
}

void CTowerDlg::OnLButtonUp(UINT, CPoint) { Repaint(); }

// SendMessage runs OnTimer before it returns, so a double click puts the view back to its start at
// once.
void CTowerDlg::OnLButtonDblClk(UINT, CPoint) { SendMessage(WM_TIMER, TIMER_REFRESH, 0); }

void CTowerDlg::OnRButtonDblClk(UINT, CPoint point)
{
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    menu.AppendMenu(MF_STRING, ID_COPY_REPORT, "Copy to clipboard");
    menu.AppendMenu(MF_STRING | (m_PanelShown ? MF_CHECKED : 0), ID_NAVIGATOR, "2D View");
    CPoint screen = point;
    ClientToScreen(&screen);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message.
    // Dismissing the menu gives 0, which matches neither branch.
    const UINT choice = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, screen.x, screen.y, this);
    if (choice == ID_COPY_REPORT) {
        CopyReport();
    } else if (choice == ID_NAVIGATOR) {
        m_PanelShown = !m_PanelShown;
        Repaint();
    }
}

BOOL CTowerDlg::OnMouseWheel(UINT, short delta, CPoint point)
{
    // While an edit has the focus the wheel does not zoom; the repaint only shows the edit's
    // current value, in the main view as well unless it is the grid.
    if (m_Focused != 0) {
        if (m_Focused <= 3) RepaintWithView();
        else Repaint();
        return TRUE;
    }
    // Wheel messages carry screen coordinates, unlike the other mouse messages handled here.
    ScreenToClient(&point);
    const double notches = delta / static_cast<double>(WHEEL_DELTA);
    const double zoom = std::max(ZOOM_MIN, m_Zoom * std::pow(ZOOM_STEP, notches));
    const double factor = zoom / m_Zoom;
    m_Zoom = zoom;
    if (m_Picture.PtInRect(point) && factor != 1) {
        const CPoint local(point.x - m_Picture.left, point.y - m_Picture.top);
        // Shifts the pan to make up for the zoom at the pointer. At 100 pixels right of the centre
        // and 0.5 m per pixel the offset is 50 m; after one notch it would be 41.67, so the pan
        // grows by 8.33. With the pointer outside the picture, only the zoom changes.
        const double offC = (local.x - m_Scale.centreX) * m_MetresPerPixel;
        const double offZ = (m_Scale.centreY - local.y) * m_MetresPerPixel / m_Exaggeration;
        m_PanC += offC - offC / factor;
        m_PanZ += offZ - offZ / factor;
    }
    Repaint();
    return TRUE;
}

// ---- Report -----------------------------------------------------------------------------------

void CTowerDlg::CopyReport()
{
    // Copies the report as the last paint left it; nothing is computed again here.
    PutSliceTextOnClipboard(m_hWnd, TowerReportText(m_Report));
}

// ---- The 3D overlay ---------------------------------------------------------------------------

void DrawTowerOverlay(CDC* dc)
{
    CTowerDlg* w = Window();
    // The overlay exists only in the 3D view and only while the tower window is open, since its
    // heights, coefficient, pens and font all come from that window.
    if (!dc || !w || !IsWindow(SafeHwnd(w)) || !g_View3D) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const stViewProj* vp = &g_ViewProj;
    const double left = GetWindowDouble(w->GetDlgItem(IDC_LEFT_HEIGHT));
    const double right = GetWindowDouble(w->GetDlgItem(IDC_RIGHT_HEIGHT));
    // The value comes from the edit's text, which may be empty or below the limit while being
    // typed, so the floor of 1 is applied here as well.
    const double coefficient = std::max(1.0, GetWindowDouble(w->GetDlgItem(IDC_COEFFICIENT)));
    const stLineEnd &S = g_LineEnds[0], &E = g_LineEnds[1];
    const double tS = S.Z + left, tE = E.Z + right;
    // Draws the visible part of a world segment; a segment wholly outside the view draws nothing
    // and gives false.
    const auto segment = [&](double X1, double Y1, double Z1, double X2, double Y2, double Z2) {
        POINT a{}, b{};
        if (ClipProjectSegment3D(vp, X1, Y1, Z1, X2, Y2, Z2, &a, &b) == SEGMENT_OUTSIDE_3D) return false;
        dc->MoveTo(a.x, a.y);
        dc->LineTo(b.x, b.y);
        return true;
    };
    CPen* oldPen = dc->SelectObject(&w->m_PostPen);
    CFont* oldFont = dc->SelectObject(&w->m_Font);
    segment(S.X, S.Y, S.Z, S.X, S.Y, tS);
    segment(E.X, E.Y, E.Z, E.X, E.Y, tE);
    dc->SelectObject(&w->m_ChordPen);
    segment(S.X, S.Y, tS, E.X, E.Y, tE);

    dc->SelectObject(&w->m_SamplePen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);   // the sample circles as outlines
    // A second curve, apart from the window's own: it is computed between the plan positions of S
    // and E, so its points are world coordinates and can be projected as they are.
    CSagCurve curve;
    const double step = TowerOverlayStep(std::hypot(E.X - S.X, E.Y - S.Y));
    curve.Compute({S.X, S.Y, tS, E.X, E.Y, tE, coefficient, step});

    for (const stSagPoint& p : curve.points) {
        const double world[3] = {p.X, p.Y, p.Z};
        POINT at{};
        if (ProjectPoint3D(vp, world, &at) == 0) dc->Ellipse(at.x - 2, at.y - 2, at.x + 3, at.y + 3);
    }
    if (curve.vertexInSpan) {
        const double world[3] = {curve.vertexX, curve.vertexY, curve.vertexZ};
        POINT at{};
        if (ProjectPoint3D(vp, world, &at) == 0) dc->Ellipse(at.x - 3, at.y - 3, at.x + 4, at.y + 4);
    }
    // Uses the heights typed, not the post tops: the lower of the two is handed over with the
    // curve points. The result's below flag then picks the colour of the clearance line.
    const stTowerClearance low = TowerLowestClearance(curve.points, std::min(left, right));
    if (low.found) {
        CPen pen(PS_SOLID, 1, low.below ? CLEARANCE_LOW : CLEARANCE_OK);
        dc->SelectObject(&pen);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        POINT a{}, b{};
        if (ClipProjectSegment3D(vp, low.X, low.Y, low.ground, low.X, low.Y, low.ground + low.clearance, &a, &b) !=
            SEGMENT_OUTSIDE_3D) {
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
            const CString text = TowerClearanceLabel(low);
            if (!text.IsEmpty()) {
                // Black text is drawn twice under the white, one pixel to the right and one or two
                // pixels lower, which gives the label a dark edge against light ground.
                const COLORREF oldColor = dc->SetTextColor(BLACK);
                dc->TextOut(a.x + 3, a.y - 4, text);
                dc->TextOut(a.x + 3, a.y - 3, text);
                dc->SetTextColor(WHITE);
                dc->TextOut(a.x + 2, a.y - 5, text);
                dc->SetTextColor(oldColor);
            }
        }
        dc->SetBkMode(oldMode);
        // The clearance pen is local to this block, so another must be selected before it is
        // destroyed.
        dc->SelectObject(&w->m_SamplePen);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
    if (oldBrush) dc->SelectObject(oldBrush);
}
