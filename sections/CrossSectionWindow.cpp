/*
 * Shows one section station as a ground line left and right of its centre, lets the user step, pan
 * and zoom, and edits the points by mouse or in a small dialog. Stations lie in the block
 * g_OdnBlockMem and are read under a COdnBlockLock; g_OdnCurrent picks the station and
 * g_OdnSelPoint the row, negative on the left, positive on the right. Painting computes the scale
 * in m_View first, and the mouse handlers turn pixels into metres with that same view, so they
 * depend on an earlier paint. Releasing the left button carries out the edit and opens the dialog,
 * which works on g_OdnEditPoint.
 */
#include "sections/CrossSectionWindow.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "app/WindowHelpers.h"
#include "modes/ModeBase.h"
#include "modes/ToolWindows.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/user/UpDown.h"
#include "platform/user/WinUser.h"
#include "render/ColorTable.h"
#include "render/LayerDraw.h"
#include "render/ViewState.h"
#include "sections/ProfileWindow.h"
#include "sections/SectionEdits.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "ui/ColorSet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <vector>

// The signed row being dragged in add mode, 0 for none. OnLButtonDown sets it; the button's
// release, or a move without the button, clears it.
int32_t g_OdnDragPoint = 0;

namespace {

enum : int {
    IDC_PICTURE = 1464, IDC_PREVIOUS = 1094, IDC_NEXT = 1099, IDC_JOIN = 2479, IDC_GRID = CSectionWindowBase::GRID_FIELD_ID, IDC_SECTION = 1334,
    IDC_EXAG = 1314, IDC_COLORS = 1195, IDC_FIT = 1025, IDC_ZOOM = 1100, IDC_MOVE = 1098, IDC_ZOOM_OUT = 1780,
    IDC_ADD = 1093, IDC_MODIFY = 1096, IDC_DELETE = 1095, IDC_EDIT_GROUP = 1846,
    IDC_DISTANCE = 1329, IDC_HEIGHT = 1331, IDC_POINT_STEP = 1785, IDC_SECTION_STEP = 1787,
    ID_MENU_MODIFY = 2165, ID_MENU_RELEASE = 2166, ID_MENU_MOVE = 2167, ID_MENU_ADD = 2168, ID_MENU_ZOOM = 2169,
};
constexpr UINT IDS_CAPTION = 5427, IDS_CAPTION_NAMED = 5428, IDS_CAPTION_COUNTS = 5429;
constexpr UINT IDS_EDIT_CENTRE = 5651, IDS_EDIT_RIGHT = 5652, IDS_EDIT_LEFT = 5653;
constexpr UINT IDM_SECTION_POPUP = 2150;
constexpr UINT CUR_ZOOM = 142, CUR_MOVING = 144, CUR_MOVE = 153, CUR_MODIFY = 154, CUR_ADD = 155, CUR_DELETE = 156;
// Set while no rubber band is on the picture. OnMouseMove calls DrawSectionBand for the previous
// position only when the bit is clear, and clears it after drawing a band. It shares the mode
// words with the tool and edit values, hence the masking in InEditMode.
constexpr int32_t NO_BAND = 0x01;
constexpr int32_t ZOOM_BIT = 0x10;
constexpr double EXAG_MIN = 0.001, EXAG_MAX = 100.0;
constexpr double DISTANCE_LIMIT = 1000000.0, HEIGHT_LIMIT = 100000.0;
constexpr double FIT_SHARE = 0.9;
constexpr double MIN_RANGE = 0.001;
constexpr int POINT_DOT = 2, CENTRE_DOT = 1, SELECTED_DOT = 3, NAME_GAP = 2;

// The table keeps red in bits 16 to 23 while a COLORREF keeps it in the lowest byte, so the
// channels are taken apart and put together again: 0x00FF8000 gives RGB(255, 128, 0).
COLORREF PaletteColor(int entry)
{
    const uint32_t c = g_DisplayPixelColors[entry];
    return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Whether the edit mode word is mode, whatever its band bit.
bool InEditMode(int32_t mode) { return (g_OdnEditMode & ~NO_BAND) == (mode & ~NO_BAND); }

// The row of the picked side: offset and height of left row -sel or right row sel.
struct PickedRow {
    double offset = 0.0, height = 0.0;
};

// One row record carries a left and a right point, so sel -2 reads the left fields of row 2 and
// sel 2 its right fields. Zero, or a row beyond those held, gives the centre: offset 0 at the
// ground height. The station must not be null.
PickedRow RowValues(const stOdnStation* s, int32_t sel)
{
    if (sel < 0 && -sel <= OdnRowsHeld(s, s->leftCount)) {
        const stOdnPoint* p = OdnRow(s, -sel);
        return {p->leftOffset, p->leftHeight};
    }
    if (sel > 0 && sel <= OdnRowsHeld(s, s->rightCount)) {
        const stOdnPoint* p = OdnRow(s, sel);
        return {p->rightOffset, p->rightHeight};
    }
    return {0.0, s->groundHeight};
}

// The extents of station s (null: none), as GetOdnSectionExtents tells them.
bool StationExtents(const stOdnStation* s, stOdnExtents* out)
{
    *out = stOdnExtents{};
    if (!s) return false;
    bool any = false;
    for (int side = 0; side < 2; ++side) {
        const int32_t count = OdnRowsHeld(s, side == 0 ? s->leftCount : s->rightCount);
        for (int32_t r = 1; r <= count; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            const double d = side == 0 ? p->leftOffset : p->rightOffset;
            const double h = side == 0 ? p->leftHeight : p->rightHeight;
            // The first point found seeds all four limits; otherwise the zeros set above would
            // count as a point. The centre itself is not included.
            if (!any) {
                out->minDistance = out->maxDistance = d;
                out->minHeight = out->maxHeight = h;
                any = true;
            }
            out->minDistance = std::min(out->minDistance, d);
            out->maxDistance = std::max(out->maxDistance, d);
            out->minHeight = std::min(out->minHeight, h);
            out->maxHeight = std::max(out->maxHeight, h);
        }
    }
    // A section narrower or flatter than 0.001 counts as having no extents, as does one without
    // points (0 - 0). The limits found stay in *out even then; only the result tells whether they
    // can be divided by.
    return out->maxDistance - out->minDistance >= MIN_RANGE && out->maxHeight - out->minHeight >= MIN_RANGE;
}

} // namespace

// ---- Free functions -------------------------------------------------------------------

COudanDlg* OudanWindow() { return static_cast<COudanDlg*>(g_OudanDlg); }

void ResetOudanView()
{
    if (COudanDlg* w = OudanWindow()) w->Reset();
}

void RepaintOudanNow()
{
    if (COudanDlg* w = OudanWindow()) w->RepaintNow();
}

// Station numbers start at 1. *out is zeroed before the checks, so a bad number or a failed lock
// leaves zeros there.
bool GetOdnSectionExtents(int32_t n, stOdnExtents* out)
{
    *out = stOdnExtents{};
    if (n < 1) return false;
    COdnBlockLock lock(g_OdnBlockMem);
    return lock.Block() && StationExtents(GetOdnRecord(lock.Block(), n), out);
}

// In a cross set there are two sections, or four when g_RsnStartNumber is 1; otherwise the limit
// is the number of shown stations. StepSection clamps to this value and OnSectionDone refuses a
// typed number above it in a cross set.
int32_t OudanSectionLimit(bool crossSet)
{
    if (crossSet) return g_RsnStartNumber == 1 ? 4 : 2;
    return g_OdnShownCount;
}

// Works only with the section window open and the plan in 2D. Each station is projected to the
// screen and the nearest to the click is shown; of two equally near, the lower number wins.
void SelectOudanSectionAtClick(int x, int y)
{
    COudanDlg* w = OudanWindow();
    if (!w || g_View3D) return;
    int32_t best = 0;
    int64_t bestD = 0;
    for (int32_t i = 1; g_RsnStations && i <= g_RsnStationCount; ++i) {
        const stRsnStation& st = g_RsnStations[i];
        const double z = g_RsnCalcMode == RSN_CALC_CROSS_SHAPED ? st.profileHeight : g_RndZMax;
        const double record[3] = {st.x, st.y, z};
        int px = 0, py = 0;
        if (ProjectIpRecord(record, &px, &py) != 0) continue;
        // The squares are formed in 64 bits, because a difference of 50000 pixels already gives
        // 2500000000, more than an int32_t holds.
        const int64_t d = static_cast<int64_t>(px - x) * (px - x) + static_cast<int64_t>(py - y) * (py - y);
        if (best == 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    // bestD is a squared distance, so ODN_PLAN_PICK_LIMIT is in square pixels too. Without any
    // stations the function goes on with best 0, and ShowStation(0) leaves an empty picture
    // outside a cross set.
    if (g_RsnStationCount > 0 && (best == 0 || bestD > ODN_PLAN_PICK_LIMIT)) return;
    w->ShowStation(best);
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd)) g_MainView->Invalidate(FALSE);
}

// ---- Window ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COudanDlg, CSectionWindowBase)
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETCURSOR()
    ON_BN_CLICKED(IDC_PREVIOUS, OnPrevious)
    ON_BN_CLICKED(IDC_NEXT, OnNext)
    ON_BN_CLICKED(IDC_JOIN, OnJoin)
    ON_BN_CLICKED(IDC_FIT, OnFit)
    ON_BN_CLICKED(IDC_ZOOM, OnZoomTool)
    ON_BN_CLICKED(IDC_MOVE, OnMoveTool)
    ON_BN_CLICKED(IDC_ZOOM_OUT, OnZoomOut)
    ON_BN_CLICKED(IDC_COLORS, OnColors)
    ON_BN_CLICKED(IDC_ADD, OnAddButton)
    ON_BN_CLICKED(IDC_MODIFY, OnModifyButton)
    ON_BN_CLICKED(IDC_DELETE, OnDeleteButton)
    ON_COMMAND(ID_MENU_ZOOM, OnMenuZoom)
    ON_COMMAND(ID_MENU_MOVE, OnMenuMove)
    ON_COMMAND(ID_MENU_ADD, OnMenuAdd)
    ON_COMMAND(ID_MENU_MODIFY, OnMenuModify)
    ON_COMMAND(ID_MENU_RELEASE, OnMenuRelease)
    ON_EN_KILLFOCUS(IDC_GRID, OnGridDone)
    ON_EN_KILLFOCUS(IDC_SECTION, OnSectionDone)
    ON_EN_KILLFOCUS(IDC_EXAG, OnExaggerationDone)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SECTION_STEP, OnSectionStep)
END_MESSAGE_MAP()

COudanDlg::COudanDlg(CWnd* parent) : CSectionWindowBase(IDD, parent, 10.0, IDC_SECTION)
{
    // Set before Create, because Create runs OnInitDialog before it returns and code called from
    // there may look the window up through this pointer.
    g_OudanDlg = this;
    Create(IDD, parent);
}

COudanDlg::~COudanDlg()
{
    if (g_OudanDlg == this) g_OudanDlg = nullptr;
}

void COudanDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_EXAG, m_ExaggerationEdit);
    DDX_Control(dx, IDC_SECTION, m_SectionEdit);
}

// The window owns itself and must be made with new. The pointer, the modes and the current station
// are cleared before the plan is redrawn, so that the redraw no longer finds this window; nothing
// may touch a member after the delete.
void COudanDlg::PostNcDestroy()
{
    if (g_OudanDlg == this) g_OudanDlg = nullptr;
    g_OdnEditMode = g_OdnViewTool = 0;
    g_OdnCurrent = 0;
    RedrawPlanView(0);
    delete this;
}

BOOL COudanDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetUpSectionViewButtons(m_Tips, this);
    m_ShowNext = m_ShowPrevious = false;
    CheckDlgButton(IDC_PREVIOUS, BST_UNCHECKED);
    CheckDlgButton(IDC_NEXT, BST_UNCHECKED);
    m_Grid = 10.0;
    CString grid;
    grid.Format("%3.1f", m_Grid);
    SetDlgItemText(IDC_GRID, grid.GetString());
    g_OdnCurrent = 1;
    m_SectionEdit.m_dMin = 1;
    // The field's own upper bound is just the int32_t range; the real number of sections can
    // change while the window is open and is checked in StepSection and OnSectionDone.
    m_SectionEdit.m_dMax = 2147483647.0;
    m_SectionEdit.m_dStep = 1;
    m_SectionEdit.m_nDigits = 0;
    m_SectionEdit.SetValue(1);
    m_Enter = false;
    g_OdnEditMode = g_OdnViewTool = 0;
    m_Nav.Fit();
    m_Exaggeration = 1.0;
    m_Origin = 0.0;
    m_PointsOnly = false;
    CheckDlgButton(IDC_JOIN, BST_CHECKED);
    m_ExaggerationEdit.m_dMin = 0.1;
    m_ExaggerationEdit.m_dMax = EXAG_MAX;
    m_ExaggerationEdit.m_dStep = 0.1;
    m_ExaggerationEdit.m_nDigits = 1;
    m_ExaggerationEdit.m_nTrimZeros = 0;
    m_ExaggerationEdit.SetValue(1.0);
    // The half of the main view that holds the cursor decides the placing: 0 when the cursor is
    // right of the middle, 2 otherwise. After that the window is moved off the profile and quick
    // section windows.
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd)) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CRect frame;
        g_MainView->GetClientRect(&frame);
        g_MainView->ClientToScreen(&frame);
        PlaceDialogOnView(this, cursor.x > frame.CenterPoint().x ? 0 : 2, 0);
        MoveDialogOffWindows(this, {g_ProfileDlg, g_QuickOdnDlg});
    }
    // Size and move messages that arrive while the dialog is created and placed are ignored until
    // this is set, so they neither run Layout early nor overwrite g_OdnWindowRect. That is why
    // Layout is called by hand below.
    m_Placed = true;
    g_OdnSelPoint = g_OdnSelLeft = g_OdnSelRight = 0;
    m_DeleteBoxPending = false;
    Layout();
    // Needs m_Draw from Layout. The middle of the picture is the first anchor point, used by
    // ComputeScale when a selected point has to be brought into view.
    m_SelPos = g_SectionCursorPoint = CPoint((m_Draw.left + m_Draw.right) / 2, (m_Draw.top + m_Draw.bottom) / 2);
    RedrawPlanView(0);
    return TRUE;
}

void COudanDlg::Layout()
{
    const std::initializer_list<int> row = {IDC_PREVIOUS, IDC_NEXT, 1847, IDC_GRID, IDC_FIT, IDC_ZOOM, IDC_ZOOM_OUT,
                                            IDC_MOVE, 1848, IDC_SECTION_STEP, IDC_SECTION, IDC_EDIT_GROUP, IDC_ADD, IDC_MODIFY,
                                            IDC_DELETE, IDC_COLORS, 1903, IDC_EXAG, IDC_JOIN};
    // m_Draw, the area for the picture, is known only from here on; scale, bands and redraws
    // depend on it.
    m_Draw = LayoutSectionWindow(this, row, IDC_NEXT, IDC_PREVIOUS, {IDC_EDIT_GROUP, IDC_ADD, IDC_MODIFY, IDC_DELETE});
}

void COudanDlg::OnSize(UINT, int, int)
{
    if (!m_Placed) return;
    GetWindowRect(&g_OdnWindowRect);
    Layout();
}

void COudanDlg::OnMove(int, int)
{
    if (m_Placed) GetWindowRect(&g_OdnWindowRect);
}

// In a cross set the buttons for the neighbouring stations are hidden, as DrawPicture draws the
// other sections of the set without them.
void COudanDlg::Reset()
{
    m_ShowPrevious = m_ShowNext = false;
    CheckDlgButton(IDC_PREVIOUS, BST_UNCHECKED);
    CheckDlgButton(IDC_NEXT, BST_UNCHECKED);
    for (int id : {IDC_PREVIOUS, IDC_NEXT})
        if (CWnd* c = GetDlgItem(id)) c->ShowWindow(m_CrossSet ? SW_HIDE : SW_SHOW);
    g_OdnCurrent = 1;
    m_SectionEdit.SetValue(1);
    Invalidate(TRUE);
}

// The selection goes first, because its row number has a meaning only within the station shown
// until now. The number n is not checked here; DrawPicture copes with one that has no station.
void COudanDlg::ShowStation(int32_t n)
{
    g_OdnSelPoint = 0;
    m_Nav.Fit();
    g_OdnCurrent = n;
    RepaintNow();
}

// Scale, origin and the selected point's place for the shown station s; false
// when there is none.
bool COudanDlg::ComputeScale(const stOdnStation* s)
{
    stOdnExtents ext;
    const bool ok = StationExtents(s, &ext);
    // A pan of practically zero means that the user has not moved the picture, and only then is it
    // centred on the heights.
    const bool autoCentre = ok && std::fabs(m_Nav.panX) + std::fabs(m_Nav.panY) < MIN_RANGE;
    // A section without usable extents falls back on g_OdnViewHeight, so the divisions below never
    // use a height range near zero.
    const double H = ok ? ext.maxHeight - ext.minHeight : g_OdnViewHeight;
    const double W = g_OdnViewWidth;
    // At least 2 pixels each way, so that a window pulled shut does not lead to a division by
    // zero.
    const double w = std::max<LONG>(2, m_Draw.right - m_Draw.left), p = std::max<LONG>(2, m_Draw.bottom - m_Draw.top);
    // v0 is a first guess in pixels per metre; r tells how far the wanted width or the exaggerated
    // height overshoots it. With 800 x 400 pixels, W 20, H 10 and exaggeration 2, v0 is 40, r is
    // max(1, 2) = 2, and v0 becomes 20. FIT_SHARE then leaves a margin: 18 pixels per metre at
    // zoom 1.
    double v0 = H >= W * w / p ? p / H : w / W;
    const double r = std::max(W / (w / v0), m_Exaggeration * H / (p / v0));
    if (r > 1.0) v0 /= r;
    m_View.rect = m_Draw;
    m_View.exaggeration = m_Exaggeration;
    m_View.pixelsPerMetre = v0 * FIT_SHARE * m_Nav.zoom;
    if (!s) return false;
    // Pans are kept relative to the ground height of the shown station, so m_Origin must be set
    // before panY is used.
    m_Origin = s->groundHeight;
    // With ground height 10 and heights from 8 to 16, panY becomes 2 and originY 12, the middle of
    // the heights. The pan is then no longer zero, so the next paint leaves it alone.
    if (autoCentre) m_Nav.panY += (ext.minHeight + ext.maxHeight) / 2 - m_Origin;
    m_View.originX = m_Nav.panX;
    m_View.originY = m_Origin + m_Nav.panY;
    if (g_OdnSelPoint != 0) {
        // The selected point stays in view: outside, the picture moves so that
        // it lands on the anchor point.
        const int32_t count = g_OdnSelPoint < 0 ? s->leftCount : s->rightCount;
        // The row number is cut to the rows that exist, for instance after a deletion: -5 with
        // three left rows becomes -3. With no rows left on that side it becomes 0, and the centre
        // takes the place.
        g_OdnSelPoint = g_OdnSelPoint < 0 ? -std::min(-g_OdnSelPoint, count) : std::min(g_OdnSelPoint, count);
        const PickedRow row = RowValues(s, g_OdnSelPoint);
        m_SelPos = m_View.ToScreen(row.offset, row.height);
        if (m_View.Contains(m_SelPos)) {
            g_SectionCursorPoint = m_SelPos;
        } else {
            // The distance from the anchor in pixels becomes metres: 100 pixels to the right at
            // 0.05 m per pixel add 5 m to panX. Screen y grows downwards, so panY has the opposite
            // sign, and heights are stretched by the exaggeration, so it is divided out.
            m_Nav.panX += (m_SelPos.x - g_SectionCursorPoint.x) * m_View.MetresPerPixel();
            m_Nav.panY -= (m_SelPos.y - g_SectionCursorPoint.y) * m_View.MetresPerPixel() / m_Exaggeration;
            m_View.originX = m_Nav.panX;
            m_View.originY = m_Origin + m_Nav.panY;
            m_SelPos = g_SectionCursorPoint;
        }
    }
    return true;
}

// A centre flag of 1 or ODN_CENTRE_NO_GROUND says the centre height was not
// taken from the surface: the centre is then not joined to the first point of
// either side.
void COudanDlg::DrawSectionLine(HDC dc, const stOdnStation* s)
{
    const bool skipFirst = !OdnCentreFromSurface(s->centreFlag);
    const POINT centre = m_View.ToScreen(0.0, s->groundHeight);
    if (m_PointsOnly) DrawSectionDot(dc, centre, CENTRE_DOT);
    for (int side = 0; side < 2; ++side) {
        // The pen returns to the centre for each side, otherwise the right line would start at the
        // outermost left point.
        MoveToEx(dc, centre.x, centre.y, nullptr);
        const int32_t count = OdnRowsHeld(s, side == 0 ? s->leftCount : s->rightCount);
        for (int32_t r = 1; r <= count; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            const POINT q = side == 0 ? m_View.ToScreen(p->leftOffset, p->leftHeight)
                                      : m_View.ToScreen(p->rightOffset, p->rightHeight);
            if (m_PointsOnly)
                DrawSectionDot(dc, q, POINT_DOT);
            else if (r == 1 && skipFirst)
                MoveToEx(dc, q.x, q.y, nullptr);
            else
                LineTo(dc, q.x, q.y);
        }
    }
}

void COudanDlg::DrawSectionPoints(HDC dc, const stOdnStation* s)
{
    SetTextAlign(dc, TA_BOTTOM);
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, Color(1));
    SetBkColor(dc, Color(9));
    for (int side = 0; side < 2; ++side) {
        const int32_t count = OdnRowsHeld(s, side == 0 ? s->leftCount : s->rightCount);
        for (int32_t r = 1; r <= count; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            const POINT q = side == 0 ? m_View.ToScreen(p->leftOffset, p->leftHeight)
                                      : m_View.ToScreen(p->rightOffset, p->rightHeight);
            DrawSectionDot(dc, q, POINT_DOT);
            const bool named = (side == 0 ? p->leftNamed : p->rightNamed) == 1;
            if (!named) continue;
            const char* name = side == 0 ? p->leftName : p->rightName;
            // The name field may be full without a closing zero, so its length is bounded by the
            // size of the field.
            TextOut(dc, q.x, q.y - NAME_GAP, name, static_cast<int>(strnlen(name, ODN_NAME_BYTES)));
        }
    }
}

// Shows what a click inside the box will delete: each segment with an end strictly inside the box
// is redrawn in the pen the caller selected. If only row 2 lies inside, the segments 1-2 and 2-3
// are drawn.
void COudanDlg::DrawDeleteBox(HDC dc, const stOdnStation* s)
{
    const auto inside = [&](double d, double h) {
        return m_BoxMinD < d && d < m_BoxMaxD && m_BoxMinH < h && h < m_BoxMaxH;
    };
    for (int side = 0; side < 2; ++side) {
        double nd = 0.0, nh = s->groundHeight;
        const int32_t count = OdnRowsHeld(s, side == 0 ? s->leftCount : s->rightCount);
        for (int32_t r = 1; r <= count; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            const double fd = side == 0 ? p->leftOffset : p->rightOffset;
            const double fh = side == 0 ? p->leftHeight : p->rightHeight;
            // For the first row the near end is the centre, which is no row to be deleted, so it
            // does not count as being inside.
            if (inside(fd, fh) || (r > 1 && inside(nd, nh))) {
                const POINT a = m_View.ToScreen(nd, nh), b = m_View.ToScreen(fd, fh);
                MoveToEx(dc, a.x, a.y, nullptr);
                LineTo(dc, b.x, b.y);
            }
            nd = fd;
            nh = fh;
        }
    }
    // The largest height gives the upper edge, as screen y runs downwards. Rectangle leaves out
    // its right and bottom edge, hence the + 1, and the null brush keeps the section visible
    // inside.
    const POINT a = m_View.ToScreen(m_BoxMinD, m_BoxMaxH), b = m_View.ToScreen(m_BoxMaxD, m_BoxMinH);
    HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, a.x, a.y, b.x + 1, b.y + 1);
    SelectObject(dc, old);
}

// Paints through CSectionSurface and copies the result to the window with Blit, so every way out
// must call it. The order matters: ComputeScale before anything that uses m_View, and the shown
// section after the others so that it lies on top.
void COudanDlg::DrawPicture(HDC window)
{
    m_Nav.zoom = std::min(m_Nav.zoom, SECTION_ZOOM_MAX);
    // The number is written into the field only while the field lacks the focus, so a repaint does
    // not overwrite what is being typed.
    if (m_SectionEdit.m_hWnd && ::GetFocus() != m_SectionEdit.m_hWnd) m_SectionEdit.SetValue(g_OdnCurrent);
    int32_t leftCount = 0, rightCount = 0;
    CSectionSurface surface(window, m_Draw, Color(9));
    HDC dc = surface.Dc();
    const CString plain = LoadStringOrEmpty(IDS_CAPTION);
    const bool nothing = g_OdnShownCount <= 0 || (!m_CrossSet && g_OdnCurrent < 1);
    if (nothing || m_Draw.bottom - m_Draw.top < 2) {
        SetWindowText(plain.GetString());
        surface.Blit();
        return;
    }
    // The shown station is looked up once and serves the scale and every drawing step.
    COdnBlockLock lock(g_OdnBlockMem);
    // The lock lasts to the end of the function, because the pointers returned here lead into the
    // block and the caption still reads the shown station after the drawing.
    const auto station = [&](int32_t n) -> const stOdnStation* {
        return lock.Block() ? GetOdnRecord(lock.Block(), n) : nullptr;
    };
    const stOdnStation* shown = station(g_OdnCurrent);
    if (!ComputeScale(shown)) {
        surface.Blit();
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, m_Fonts.Normal());
    DrawSectionGrid(dc, m_View, m_Grid, Color(4));
    {
        CSectionPenBrush pen(dc, Color(0), Color(0));
        const int x = m_View.ToScreen(0.0, 0.0).x;   // the centre line, on the points' pixels
        MoveToEx(dc, x, m_Draw.top, nullptr);
        LineTo(dc, x, m_Draw.bottom);
    }
    // Every section shares the shown station's height datum.
    if (m_ShowPrevious && g_OdnCurrent >= 2 && g_OdnCurrent <= g_OdnShownCount) {
        if (const stOdnStation* s = station(g_OdnCurrent - 1)) {
            CSectionPenBrush pen(dc, Color(2), Color(2));
            DrawSectionLine(dc, s);
        }
    }
    if (m_ShowNext && g_OdnCurrent < g_OdnShownCount) {
        if (const stOdnStation* s = station(g_OdnCurrent + 1)) {
            CSectionPenBrush pen(dc, Color(3), Color(3));
            DrawSectionLine(dc, s);
        }
    }
    if (m_CrossSet) {
        static constexpr int32_t OTHERS[5][3] = {{1, 2, 3}, {2, 3, 4}, {3, 4, 1}, {4, 1, 2}, {1, 2, 3}};
        // Each row of OTHERS lists the sections to draw beside the current one: section 2 brings
        // 3, 4 and 1. Any number outside 1 to 3 uses row 4, so row 0 just fills the index.
        const int32_t row = g_OdnCurrent >= 1 && g_OdnCurrent <= 3 ? g_OdnCurrent : 4;
        for (int32_t other : OTHERS[row]) {
            const stOdnStation* s = station(other);
            if (!s) continue;
            // The kind decides the colour. A number beyond the computed stations counts as kind 0,
            // a station of kind -2 is left out, and without the station table the alignment colour
            // is used.
            const int32_t kind = g_RsnStations && other <= g_RsnStationCount ? g_RsnStations[other].kind : 0;
            if (g_RsnStations && kind == -2) continue;
            const COLORREF c = PaletteColor(g_RsnStations ? StationColorEntry(kind) : PAL_ALIGNMENT);
            CSectionPenBrush pen(dc, c, c);
            DrawSectionLine(dc, s);
        }
    }
    if (g_OdnCurrent <= g_OdnShownCount || m_CrossSet) {
        {
            CSectionPenBrush pen(dc, m_CrossSet ? RGB(255, 0, 0) : Color(1), Color(5));
            DrawSectionLine(dc, shown);
        }
        {
            CSectionPenBrush pen(dc, Color(10), Color(5));
            DrawSectionPoints(dc, shown);
        }
        // m_SelPos was set by ComputeScale in this same paint, after any move that brought the
        // point into view.
        if (g_OdnSelPoint != 0) {
            CSectionPenBrush pen(dc, Color(10), Color(6));
            DrawSectionDot(dc, m_SelPos, SELECTED_DOT);
        }
        if (m_DeleteBoxPending) {
            CSectionPenBrush pen(dc, Color(0), Color(0));
            DrawDeleteBox(dc, shown);
        }
        leftCount = shown->leftCount;
        rightCount = shown->rightCount;
    }
    DrawAxisLabels(dc);
    SelectObject(dc, oldFont);
    surface.Blit();

    const CString name(shown->name, static_cast<int>(strnlen(shown->name, ODN_NAME_BYTES)));
    CString caption;
    if (leftCount == 0 && rightCount == 0)
        caption.Format(LoadStringOrEmpty(IDS_CAPTION_NAMED), name.GetString(), shown->chainage);
    else
        caption.Format(LoadStringOrEmpty(IDS_CAPTION_COUNTS), name.GetString(), shown->chainage, leftCount, rightCount);
    SetWindowText(caption.GetString());
}

void COudanDlg::RedrawArea(bool erase) { InvalidateRect(&m_Draw, erase ? TRUE : FALSE); }

// In 3D the plan view shows the sections and must follow an edit.
void COudanDlg::RefreshPlanView(bool sectionsShown)
{
    if (g_View3D) RedrawPlanView(sectionsShown ? -1 : 0);
}

// Returns the nearest point as a signed row, left negative, or 0, and also sets g_OdnSelLeft or
// g_OdnSelRight. The reach is converted to metres: 5 pixels at 0.02 m give 0.1 m, compared as
// squares (0.01). A point exactly at the limit is not taken, and of two equally near the first one
// found wins, left before right.
int32_t COudanDlg::FindNearestPoint(int radius, int x, int y)
{
    g_OdnSelLeft = g_OdnSelRight = 0;
    if (g_OdnShownCount <= 0 || g_OdnCurrent < 1) return 0;
    COdnBlockLock lock(g_OdnBlockMem);
    const stOdnStation* s = lock.Block() ? GetOdnRecord(lock.Block(), g_OdnCurrent) : nullptr;
    if (!s) return 0;
    double d, h;
    m_View.ToWorld(x, y, &d, &h);
    const double limit = radius * m_View.MetresPerPixel();
    double best = limit * limit;
    int32_t found = 0;
    for (int side = 0; side < 2; ++side) {
        const int32_t count = OdnRowsHeld(s, side == 0 ? s->leftCount : s->rightCount);
        for (int32_t r = 1; r <= count; ++r) {
            const stOdnPoint* p = OdnRow(s, r);
            const double dd = (side == 0 ? p->leftOffset : p->rightOffset) - d;
            const double dh = (side == 0 ? p->leftHeight : p->rightHeight) - h;
            if (dd * dd + dh * dh < best) {
                best = dd * dd + dh * dh;
                found = side == 0 ? -r : r;
            }
        }
    }
    (found < 0 ? g_OdnSelLeft : g_OdnSelRight) = found < 0 ? -found : found;
    if (found == 0) g_OdnSelLeft = g_OdnSelRight = 0;
    return found;
}

// A negative delta goes forward, as the up-down control reports it: section 3 with -1 gives 4.
// Going below 1 is refused, going past the limit stops at the last section. The selection and the
// delete box belong to the old section and are dropped.
void COudanDlg::StepSection(int delta)
{
    int32_t next = g_OdnCurrent - delta;
    const int32_t limit = OudanSectionLimit(m_CrossSet);
    if (g_OdnShownCount <= 0) next = 1;
    else if (next < 1) return;
    else if (next > limit) next = limit;
    if (next == g_OdnCurrent) return;
    g_OdnCurrent = next;
    g_OdnSelPoint = 0;
    m_DeleteBoxPending = false;
    m_Nav.Fit();
    RepaintNow();
    RedrawPlanView(0);
}

void COudanDlg::OnSectionStep(NMHDR* hdr, LRESULT* result)
{
    *result = 0;
    StepSection(reinterpret_cast<const NMUPDOWN*>(hdr)->iDelta);
}

// A view tool takes precedence over an edit mode. In add mode the press decides what the release
// will do: a point within ODN_DRAG_PIXELS is dragged, otherwise OnLButtonUp inserts a new one.
void COudanDlg::OnLButtonDown(UINT, CPoint point)
{
    if (g_OdnViewTool != 0) {
        g_OdnSelPoint = g_OdnSelLeft = g_OdnSelRight = 0;
    } else if (g_OdnEditMode == 0) {
        g_OdnSelPoint = FindNearestPoint(ODN_PICK_PIXELS, point.x, point.y);
    } else if (InEditMode(ODN_EDIT_ADD)) {
        g_OdnDragPoint = FindNearestPoint(ODN_DRAG_PIXELS, point.x, point.y);
    }
    // Taking the focus makes an edit field that had it finish through its kill-focus handler.
    // m_Down then stays as the fixed corner of a band until the next press.
    SetFocus();
    m_Down = m_Last = point;
}

void COudanDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (g_OdnViewTool & ZOOM_BIT) {
        if (!(g_OdnViewTool & NO_BAND)) DrawSectionBand(this, m_Draw, m_Down, m_Last, true);
        if (flags & MK_LBUTTON) {
            DrawSectionBand(this, m_Draw, m_Down, point, true);
            g_OdnViewTool &= ~NO_BAND;
        } else {
            g_OdnViewTool |= NO_BAND;
        }
    }
    // Panning works with the move tool and the left button, or with the right button whatever the
    // mode. The view origin is updated at once, so that the readout below and the next mouse move
    // do not wait for the paint.
    if ((((g_OdnViewTool & ODN_TOOL_MOVE) && (flags & MK_LBUTTON)) || (flags & MK_RBUTTON)) && g_OdnShownCount > 0) {
        m_Nav.PanByMouse(m_View, m_Last, point);
        m_View.originX = m_Nav.panX;
        m_View.originY = m_Origin + m_Nav.panY;
        RedrawArea();
    }
    if (InEditMode(ODN_EDIT_ADD) && g_OdnDragPoint != 0) {
        if (!(g_OdnEditMode & NO_BAND)) DrawSectionBand(this, m_Draw, m_Down, m_Last, false);
        if (!(flags & MK_LBUTTON)) {
            // The button was released without this window hearing of it, so the drag is given up
            // and the point stays where it was.
            g_OdnDragPoint = 0;
        } else {
            DrawSectionBand(this, m_Draw, m_Down, point, false);
            g_OdnEditMode &= ~NO_BAND;
        }
    }
    if (InEditMode(ODN_EDIT_DELETE)) {
        if (!(g_OdnEditMode & NO_BAND)) DrawSectionBand(this, m_Draw, m_Down, m_Last, true);
        if (flags & MK_LBUTTON) {
            DrawSectionBand(this, m_Draw, m_Down, point, true);
            g_OdnEditMode &= ~NO_BAND;
        } else {
            g_OdnEditMode |= NO_BAND;
        }
    }
    if (m_View.Contains(point) && g_OdnShownCount > 0) {
        HDC dc = ::GetDC(m_hWnd);
        if (dc) {
            DrawSectionReadout(dc, m_View, point, m_Fonts.Normal(), Color(8), Color(9));
            ::ReleaseDC(m_hWnd, dc);
        }
    }
    m_Last = point;
}

// The point edit of the selected point; a cancelled edit takes back the add
// (added) or puts the dragged point's row back (before).
void COudanDlg::EditPoint(bool added, const stOdnPoint* before)
{
    // Paints before the dialog opens: ComputeScale sets g_SectionCursorPoint to the selected point
    // when it is in view, and COudanEDIT places itself by that point.
    RepaintNow();
    COudanEDIT edit(this);
    // COudanEDIT ends with 0 for accepted and 1 for cancelled, not with IDOK. The undo calls name
    // no point, so callers clear g_OdnSelPoint only after this function returns. For a dragged
    // point the dialog's own backup already holds the moved row; only before has the old place.
    if (edit.DoModal() != 0) {
        if (added) DeleteOdnPoint();
        else if (before) ApplyOdnEditRow(*before);
    }
}

// Carries out the action of the active tool or mode. g_SectionCursorPoint is set first, since it
// anchors both the picture and the edit dialog.
void COudanDlg::OnLButtonUp(UINT, CPoint point)
{
    g_SectionCursorPoint = point;
    if (g_OdnViewTool != 0) {
        g_OdnViewTool |= NO_BAND;
        if ((g_OdnViewTool & ZOOM_BIT) && g_OdnShownCount > 0) m_Nav.ZoomToBand(m_View, m_Down, m_Last);
        // With an edit mode active a view tool serves for one use only, and the edit mode takes
        // over again. Without one the tool stays on.
        if (g_OdnEditMode != 0) {
            g_OdnViewTool = 0;
            CheckDlgButton(IDC_MOVE, BST_UNCHECKED);
            CheckDlgButton(IDC_ZOOM, BST_UNCHECKED);
        }
        Invalidate(TRUE);
    } else if (InEditMode(ODN_EDIT_ADD)) {
        g_OdnSelPoint = 0;
        stOdnPoint before{};
        bool added = false;
        double d, h;
        m_View.ToWorld(point.x, point.y, &d, &h);
        if (g_OdnDragPoint != 0) {
            {
                COdnBlockLock lock(g_OdnBlockMem);
                const stOdnStation* s = lock.Block() ? GetOdnRecord(lock.Block(), g_OdnCurrent) : nullptr;
                // The whole row is copied before MoveOdnPoint changes it, because a cancelled edit
                // writes it back. The lock ends with this block, ahead of the move.
                if (s) before = *OdnRow(s, std::abs(g_OdnDragPoint));
            }
            g_OdnSelPoint = g_OdnDragPoint;
            MoveOdnPoint(d, h);
        } else if (m_View.Contains(point) && g_OdnShownCount > 0) {
            // A new point is accepted only inside the picture. The result is its signed row, or 0
            // when nothing was inserted, and then no dialog opens.
            g_OdnSelPoint = InsertOdnPoint(d, h);
            added = g_OdnSelPoint != 0;
        }
        if (g_OdnSelPoint != 0) {
            EditPoint(added, added ? nullptr : &before);
            g_OdnSelPoint = 0;
            RepaintNow();
            RefreshPlanView(g_ShowSections != 0);
        }
    } else if (InEditMode(ODN_EDIT_MODIFY)) {
        g_OdnSelPoint = FindNearestPoint(ODN_PICK_PIXELS, point.x, point.y);
        if (g_OdnSelPoint != 0) {
            EditPoint(false, nullptr);
            g_OdnSelPoint = 0;
            RepaintNow();
            RefreshPlanView(g_ShowSections != 0);
        }
    } else if (InEditMode(ODN_EDIT_DELETE)) {
        // Deleting takes two steps. A drag of at least ODN_CLICK_PIXELS, measured as |dx| + |dy|
        // (3 and 4 make 7), only sets the box; a click inside it then deletes, a click outside
        // drops it. Without a box the first click selects a point and a second click on the same
        // point deletes it.
        const int moved = std::abs(m_Down.x - m_Last.x) + std::abs(m_Down.y - m_Last.y);
        if (moved >= ODN_CLICK_PIXELS) {
            double d1, h1, d2, h2;
            m_View.ToWorld(m_Down.x, m_Down.y, &d1, &h1);
            m_View.ToWorld(m_Last.x, m_Last.y, &d2, &h2);
            // The drag may run in any direction, so the corners are sorted. The box is kept in
            // metres and stays on the same points when the picture is panned or zoomed.
            m_BoxMinD = std::min(d1, d2);
            m_BoxMaxD = std::max(d1, d2);
            m_BoxMinH = std::min(h1, h2);
            m_BoxMaxH = std::max(h1, h2);
            m_DeleteBoxPending = true;
        } else if (m_DeleteBoxPending) {
            m_DeleteBoxPending = false;
            double d, h;
            m_View.ToWorld(m_Last.x, m_Last.y, &d, &h);
            if (m_BoxMinD < d && d < m_BoxMaxD && m_BoxMinH < h && h < m_BoxMaxH) {
                DeleteOdnPointsInRect(m_BoxMinD, m_BoxMinH, m_BoxMaxD, m_BoxMaxH);
                RefreshPlanView(g_ShowSections != 0);
            }
        } else {
            const int32_t picked = FindNearestPoint(ODN_PICK_PIXELS, point.x, point.y);
            if (picked != 0 && picked == g_OdnSelPoint) {
                DeleteOdnPoint();
                g_OdnSelPoint = 0;
                RefreshPlanView(g_ShowSections != 0);
            } else {
                g_OdnSelPoint = picked;
            }
        }
        RepaintNow();
    } else if (g_OdnSelPoint != 0) {
        // Outside the modes a point stays selected only while the button is held down.
        g_OdnSelPoint = 0;
        RedrawArea();
    }
    g_OdnDragPoint = 0;
    // Puts the cursor back at the place of release, wherever the work in the edit dialog has taken
    // it.
    CPoint screen = point;
    ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
}

// In delete mode the click drops the pending box and the selection; otherwise it ends the view
// tool. The edit mode stays on in both cases.
void COudanDlg::OnRButtonUp(UINT, CPoint)
{
    if (InEditMode(ODN_EDIT_DELETE)) {
        m_DeleteBoxPending = false;
        g_OdnSelPoint = 0;
        RedrawArea();
    } else if (g_OdnViewTool != 0) {
        CheckDlgButton(IDC_MOVE, BST_UNCHECKED);
        CheckDlgButton(IDC_ZOOM, BST_UNCHECKED);
        g_OdnViewTool = 0;
    }
    SetFocus();
}

void COudanDlg::OnRButtonDblClk(UINT, CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(IDM_SECTION_POPUP)) return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_LEFTBUTTON, point.x, point.y, this);
}

// The field with the focus decides. Over the exaggeration field the wheel changes only that value;
// with the section field it steps the section, and the picture is also zoomed if the cursor is
// over it.
BOOL COudanDlg::OnMouseWheel(UINT, short delta, CPoint point)
{
    const HWND focus = ::GetFocus();
    if (focus && focus == m_ExaggerationEdit.m_hWnd) {
        m_Exaggeration = StatedExaggeration(m_ExaggerationEdit.GetValue(), EXAG_MIN, EXAG_MAX);
        Invalidate(FALSE);
        return TRUE;
    }
    if (focus && focus == m_SectionEdit.m_hWnd && m_SectionEdit.m_bWheelChanged) {
        // Wheel up is passed as -1, which StepSection turns into the next section. The field has
        // already changed its own number, so it is set back to the section really reached.
        StepSection(delta > 0 ? -1 : 1);
        m_SectionEdit.SetValue(g_OdnCurrent);
    }
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so the point is
    // converted before it is compared with the picture.
    ScreenToClient(&point);
    if (m_View.Contains(point)) {
        m_Nav.ZoomAbout(m_View, point, delta > 0 ? SECTION_ZOOM_STEP : 1.0 / SECTION_ZOOM_STEP);
        Invalidate(FALSE);
    }
    return TRUE;
}

BOOL COudanDlg::OnSetCursor(CWnd* wnd, UINT hit, UINT message)
{
    // The message brings no position, so the last mouse position is used. The view tools are asked
    // before the edit modes, in the same order as in OnLButtonDown.
    if (hit == HTCLIENT && (g_OdnEditMode || g_OdnViewTool) && m_View.Contains(m_Last)) {
        if (g_OdnViewTool & ZOOM_BIT) return SetModeCursor(CUR_ZOOM);
        if (g_OdnViewTool & ODN_TOOL_MOVE)
            return SetModeCursor((::GetKeyState(VK_LBUTTON) & 0x8000) ? CUR_MOVING : CUR_MOVE);
        if (InEditMode(ODN_EDIT_MODIFY)) return SetModeCursor(CUR_MODIFY);
        if (InEditMode(ODN_EDIT_ADD)) return SetModeCursor(CUR_ADD);
        if (InEditMode(ODN_EDIT_DELETE)) return SetModeCursor(CUR_DELETE);
    }
    return CDialogEx::OnSetCursor(wnd, hit, message);
}

void COudanDlg::OnPrevious()
{
    m_ShowPrevious = IsDlgButtonChecked(IDC_PREVIOUS) != 0;
    Invalidate(FALSE);
}

void COudanDlg::OnNext()
{
    m_ShowNext = IsDlgButtonChecked(IDC_NEXT) != 0;
    Invalidate(FALSE);
}

// The box says "joined" and the field says the opposite: unchecking it leaves the dots without
// lines.
void COudanDlg::OnJoin()
{
    m_PointsOnly = IsDlgButtonChecked(IDC_JOIN) == 0;
    Invalidate(FALSE);
}

void COudanDlg::OnZoomTool()
{
    g_OdnViewTool = ToggleSectionViewTool(this, IDC_ZOOM, IDC_MOVE, ODN_TOOL_ZOOM);
}

void COudanDlg::OnMoveTool()
{
    g_OdnViewTool = ToggleSectionViewTool(this, IDC_MOVE, IDC_ZOOM, ODN_TOOL_MOVE);
}

void COudanDlg::SetTools(int32_t tool, int32_t edit, std::initializer_list<std::pair<int, bool>> checks)
{
    // CheckDlgButton sends no click notification, so setting the boxes here does not run their
    // handlers again.
    for (const auto& [id, on] : checks) CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
    g_OdnViewTool = tool;
    g_OdnEditMode = edit;
}

// The three edit buttons exclude each other. Pressing one clears the other two and both view tools
// and drops a pending delete box; releasing it leaves no edit mode.
void COudanDlg::OnEditButton(UINT id)
{
    static constexpr std::pair<int, int32_t> MODES[] = {
        {IDC_ADD, ODN_EDIT_ADD}, {IDC_MODIFY, ODN_EDIT_MODIFY}, {IDC_DELETE, ODN_EDIT_DELETE}};
    if (IsDlgButtonChecked(static_cast<int>(id))) {
        int32_t mode = 0;
        for (const auto& [button, m] : MODES) {
            if (button == static_cast<int>(id)) mode = m;
            else CheckDlgButton(button, BST_UNCHECKED);
        }
        SetTools(0, mode, {{IDC_MOVE, false}, {IDC_ZOOM, false}});
        m_DeleteBoxPending = false;
    } else {
        g_OdnEditMode = 0;
    }
    g_OdnSelPoint = 0;
    RedrawArea();
}

// The edit mode is kept, so after one zoom OnLButtonUp returns to it.
void COudanDlg::OnMenuZoom() { SetTools(ODN_TOOL_ZOOM, g_OdnEditMode, {{IDC_MOVE, false}, {IDC_ZOOM, true}}); }

void COudanDlg::OnMenuMove() { SetTools(ODN_TOOL_MOVE, g_OdnEditMode, {{IDC_MOVE, true}, {IDC_ZOOM, false}}); }

// A menu command does not press any button, so all five are set here to agree with the new mode.
void COudanDlg::OnMenuAdd()
{
    SetTools(0, ODN_EDIT_ADD,
             {{IDC_ADD, true}, {IDC_DELETE, false}, {IDC_MODIFY, false}, {IDC_MOVE, false}, {IDC_ZOOM, false}});
}

void COudanDlg::OnMenuModify()
{
    SetTools(0, ODN_EDIT_MODIFY,
             {{IDC_MODIFY, true}, {IDC_ADD, false}, {IDC_DELETE, false}, {IDC_MOVE, false}, {IDC_ZOOM, false}});
}

void COudanDlg::OnMenuRelease()
{
    SetTools(0, 0, {{IDC_ADD, false}, {IDC_DELETE, false}, {IDC_MODIFY, false}, {IDC_MOVE, false}, {IDC_ZOOM, false}});
    g_OdnSelPoint = 0;
    RedrawArea(true);
}

void COudanDlg::OnColors()
{
    CColorSet colors(this);
    colors.DoModal();
    Invalidate(FALSE);
}

void COudanDlg::OnGridDone()
{
    ApplySectionGridEdit(this, IDC_GRID, m_Enter, &m_Grid, &m_LabelDecimals);
    Invalidate(TRUE);
}

// A typed number counts only when the field was left with m_Enter set; otherwise the field goes
// back to the current section. The same happens with a number out of range.
void COudanDlg::OnSectionDone()
{
    if (m_Enter) {
        const double typed = GetWindowDouble(m_SectionEdit.m_hWnd);
        // Checked before the cast, since converting NaN or a value outside the int32_t range is
        // undefined. Such input becomes 0 and fails n >= 1; a fraction is cut off, so 2.7 selects
        // section 2.
        const int32_t n = std::isfinite(typed) && std::fabs(typed) < 2147483647.0 ? static_cast<int32_t>(typed) : 0;
        const int32_t limit = m_CrossSet ? OudanSectionLimit(true) : g_OdnShownCount;
        if (n >= 1 && n <= limit && n != g_OdnCurrent) {
            g_OdnCurrent = n;
            g_OdnSelPoint = 0;
            m_DeleteBoxPending = false;
            RepaintNow();
            RedrawPlanView(0);
        }
    }
    m_SectionEdit.SetValue(g_OdnCurrent);
    m_Enter = false;
}

void COudanDlg::OnExaggerationDone()
{
    CString text;
    GetDlgItemText(IDC_EXAG, text);
    if (!text.IsEmpty()) {
        double v = GetWindowDouble(m_ExaggerationEdit.m_hWnd);
        // Written with a negation so that NaN is caught as well; anything below EXAG_MIN, such as
        // 0 or 0.0005, becomes 1.0. An empty field keeps the old exaggeration.
        if (!(v >= EXAG_MIN)) v = 1.0;
        m_Exaggeration = StatedExaggeration(v, EXAG_MIN, EXAG_MAX);
        Invalidate(FALSE);
    }
    CString shown;
    shown.Format(" %3.1f", m_Exaggeration);
    SetDlgItemText(IDC_EXAG, shown.GetString());
    if (m_Enter) m_ExaggerationEdit.SetFocus();
    m_Enter = false;
}

// ---- Point edit -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COudanEDIT, CDialogEx)
    ON_EN_KILLFOCUS(IDC_DISTANCE, OnDistanceDone)
    ON_EN_KILLFOCUS(IDC_HEIGHT, OnHeightDone)
    ON_NOTIFY(UDN_DELTAPOS, IDC_POINT_STEP, OnPointStep)
END_MESSAGE_MAP()

COudanEDIT::COudanEDIT(CWnd* parent) : CDialogEx(IDD, parent) {}

BOOL COudanEDIT::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // g_SectionCursorPoint is in the client coordinates of the window that opened the edit: the
    // shift window when there is one, otherwise the section window.
    CWnd* owner = g_OdnSftDlg ? g_OdnSftDlg : g_OudanDlg;
    CPoint p = g_SectionCursorPoint;
    if (owner) owner->ClientToScreen(&p);
    CRect r;
    GetWindowRect(&r);
    const int w = r.Width() + 1, h = r.Height() + 1;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // The dialog is centred on the point sideways, with 10 pixels kept to the screen edges, and
    // opens 30 pixels below it. If it does not fit it goes above: with height 200, screen height
    // 1080 and the point at 900, 900 + 240 passes 1080, so y is 900 - 200 - 30 = 670.
    int x = std::max(static_cast<int>(p.x) - w / 2, 10);
    if (x + w + 10 > sw) x = sw - w - 10;
    int y = p.y + 30;
    if (p.y + h + 40 > sh) y = p.y - h - 30;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // In add mode the point stays the one just added, because EditPoint deletes the selected point
    // when the edit is cancelled.
    if (InEditMode(ODN_EDIT_ADD))
        if (CWnd* step = GetDlgItem(IDC_POINT_STEP)) step->ShowWindow(SW_HIDE);
    RefreshOdnPointFields();
    // Must follow RefreshOdnPointFields, as the backup is a copy of the row loaded there. FALSE is
    // returned below because the focus has been set by hand.
    TakeBackup();
    if (CWnd* ok = GetDlgItem(IDOK)) ok->SetFocus();
    return FALSE;
}

// Loads the selected point into the fields and into g_OdnEditPoint, which the handlers then change
// and store. Distances are shown without their sign. Selection 0, or a row that does not exist,
// shows the centre; the distance field is hidden only for 0.
void COudanEDIT::RefreshOdnPointFields()
{
    m_Keys = 0;
    COdnBlockLock lock(g_OdnBlockMem);
    const stOdnStation* s = lock.Block() ? GetOdnRecord(lock.Block(), g_OdnCurrent) : nullptr;
    if (!s) return;
    const int32_t sel = g_OdnSelPoint;
    CString caption, distance, height;
    stOdnPoint row{};
    if (sel > 0 && sel <= OdnRowsHeld(s, s->rightCount)) {
        row = *OdnRow(s, sel);
        g_OdnSelRight = sel;
        caption.Format(LoadStringOrEmpty(IDS_EDIT_RIGHT), sel);
        distance.Format("%7.3f", std::fabs(row.rightOffset));
        height.Format("%7.3f", row.rightHeight);
    } else if (sel < 0 && -sel <= OdnRowsHeld(s, s->leftCount)) {
        row = *OdnRow(s, -sel);
        g_OdnSelLeft = -sel;
        caption.Format(LoadStringOrEmpty(IDS_EDIT_LEFT), -sel);
        distance.Format("%7.3f", std::fabs(row.leftOffset));
        height.Format("%7.3f", row.leftHeight);
    } else {
        caption = LoadStringOrEmpty(IDS_EDIT_CENTRE);
        // A centre without ground holds a placeholder: no height is shown, and
        // the row holds none (NaN) until one is typed.
        const bool ground = OdnCentreHasGround(*s);
        // Both sides get the centre's height, so it makes no difference which of them is read.
        row.leftHeight = row.rightHeight = ground ? s->groundHeight : std::numeric_limits<double>::quiet_NaN();
        if (ground) height.Format("%7.3f", s->groundHeight);
    }
    if (CWnd* d = GetDlgItem(IDC_DISTANCE)) d->ShowWindow(sel == 0 ? SW_HIDE : SW_SHOW);
    SetWindowText(caption.GetString());
    SetDlgItemText(IDC_DISTANCE, distance.GetString());
    SetDlgItemText(IDC_HEIGHT, height.GetString());
    g_OdnEditPoint = row;
}

void COudanEDIT::OnPointStep(NMHDR* hdr, LRESULT* result)
{
    *result = 0;
    int32_t left = 0, right = 0;
    {
        COdnBlockLock lock(g_OdnBlockMem);
        const stOdnStation* s = lock.Block() ? GetOdnRecord(lock.Block(), g_OdnCurrent) : nullptr;
        if (!s) return;
        left = OdnRowsHeld(s, s->leftCount);
        right = OdnRowsHeld(s, s->rightCount);
    }
    // Computed in 64 bits so that no step can overflow, then held between the outermost points:
    // with 3 left and 5 right rows, row 4 and a delta of -2 give 6, which becomes 5. Stepping from
    // one side to the other passes the centre at 0.
    const int64_t wanted = static_cast<int64_t>(g_OdnSelPoint) - reinterpret_cast<const NMUPDOWN*>(hdr)->iDelta;
    g_OdnSelPoint = static_cast<int32_t>(std::clamp<int64_t>(wanted, -left, right));
    if (g_OdnSelPoint == 0) g_OdnSelLeft = g_OdnSelRight = 0;
    if (HWND shift = SafeHwnd(g_OdnSftDlg)) ::InvalidateRect(shift, nullptr, FALSE);
    RefreshOdnPointFields();   // g_OdnSelLeft / g_OdnSelRight follow
    // Each point gets its own backup when it is reached, so cancelling takes back the changes to
    // the point now shown, not to those stepped over before.
    TakeBackup();
    RepaintOudanNow();
}

BOOL COudanEDIT::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // Cleared with each key, so the mark for Escape lasts only until the next key is pressed.
        m_Keys = 0;
        if (msg->wParam == VK_RETURN) {
            m_Keys = 1;
            // Moving the focus to the dialog makes the field send its kill-focus message, which
            // stores the value. Returning TRUE keeps Enter from reaching the default button, so it
            // does not close the dialog.
            SetFocus();
            return TRUE;
        }
        if (msg->wParam == VK_ESCAPE) m_Keys = -1;   // the text typed is not applied; the edit is cancelled
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void COudanEDIT::Store()
{
    ApplyOdnEditRow(g_OdnEditPoint);
    RepaintOudanNow();
    if (g_View3D) RedrawPlanView(0);
}

void COudanEDIT::OnDistanceDone()
{
    if (m_Keys == -1) return;
    const double v = GetWindowDouble(GetDlgItem(IDC_DISTANCE));
    // Only distances above 0 and below the limit are stored; the negated form refuses NaN too. A
    // refused value changes nothing in the row.
    if (!(v > 0.0 && v < DISTANCE_LIMIT)) return;
    if (g_OdnSelPoint < 0) g_OdnEditPoint.leftOffset = v;
    else if (g_OdnSelPoint > 0) g_OdnEditPoint.rightOffset = v;
    CString text;
    text.Format("%7.3f", v);
    SetDlgItemText(IDC_DISTANCE, text.GetString());
    Store();
}

void COudanEDIT::OnHeightDone()
{
    if (m_Keys == -1) return;
    // An empty field (a centre without ground shows none) holds no height to store.
    if (CWnd* field = GetDlgItem(IDC_HEIGHT); !field || field->GetWindowTextLength() == 0) return;
    const double v = GetWindowDouble(GetDlgItem(IDC_HEIGHT));
    if (!(v > -HEIGHT_LIMIT && v < HEIGHT_LIMIT)) return;
    // The centre, selection 0, goes through the right height. Its NaN in a centre without ground
    // is replaced here by the first height typed.
    if (g_OdnSelPoint < 0) g_OdnEditPoint.leftHeight = v;
    else g_OdnEditPoint.rightHeight = v;
    CString text;
    text.Format("%7.3f", v);
    SetDlgItemText(IDC_HEIGHT, text.GetString());
    Store();
}

void COudanEDIT::OnOK()
{
    // The row is written once more even if nothing was typed since the last store. The 0 below
    // tells EditPoint that the edit stands.
    ApplyOdnEditRow(g_OdnEditPoint);
    EndDialog(0);
}

// Keeps both the row and the centre, because OnCancel restores one or the other depending on the
// selection.
void COudanEDIT::TakeBackup()
{
    m_Backup = g_OdnEditPoint;
    GetOdnCentre(&m_BackupCentre);
}

void COudanEDIT::OnCancel()
{
    // The centre goes back whole: a height typed at a centre without ground
    // made it ground, which its row (no height) cannot take back.
    if (g_OdnSelPoint == 0) RestoreOdnCentre(m_BackupCentre);
    else ApplyOdnEditRow(m_Backup);
    EndDialog(1);
}
