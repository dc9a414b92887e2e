/*
 * Shows the station heights against chainage in a modeless window and lets single heights be
 * edited. Opening it copies the centre heights of the sections into g_RsnStations and measures the
 * extents; a paint then turns extents, zoom and pan into m_View and draws from it. Mouse and
 * buttons change the pan, the zoom and the tool flags, and ask for a repaint. In edit mode a click
 * picks a station and opens the modal edit dialog, which writes the height to the station, its
 * section and its profile point. g_StationListSel is the current station for both windows, 0 for
 * none, and all these arrays count from 1.
 */
#include "sections/ProfileWindow.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "app/WindowHelpers.h"
#include "modes/ModeBase.h"
#include "modes/ToolWindows.h"
#include "platform/base/NumberField.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/user/UpDown.h"
#include "platform/user/WinUser.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "ui/ColorSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

CVorikDlg* g_ProfileDlg = nullptr;
// Holds the active view tool together with the NO_BAND bit; 0 means that no tool is on.
int32_t g_ProfileZoomFlags = 0;
int32_t g_ProfileEditFlags = 0;
// Keeps the window's place from one opening to the next; right == 0 means that none is stored yet.
RECT g_ProfileDlgRect{};

namespace {

enum : int {
    IDC_PICTURE = 1464, IDC_GRID_LABEL = 1847, IDC_GRID = CSectionWindowBase::GRID_FIELD_ID, IDC_EXAG_LABEL = 1849, IDC_EXAG = 1336,
    IDC_COLORS = 1195, IDC_FIT = 1025, IDC_ZOOM = 1100, IDC_EDIT_MODE = 1096, IDC_MOVE = 1098, IDC_ZOOM_OUT = 1780,
    IDC_STATION_NAME = 1333, IDC_CHAINAGE = 1329, IDC_HEIGHT = 1331, IDC_STATION_STEP = 1785,
};
constexpr UINT IDS_PROFILE_CAPTION = 5605;
constexpr UINT CUR_ZOOM = 142, CUR_MOVING = 144, CUR_MOVE = 153, CUR_EDIT = 154;
// Set while no zoom band is on the screen, so that the next mouse move has none to take off.
constexpr int32_t NO_BAND = 0x01;
constexpr int32_t TOOL_ZOOM_BIT = 0x10;
constexpr double EXAG_MIN = 0.1, EXAG_MAX = 20.0;
constexpr double HEIGHT_LIMIT = 100000.0;
constexpr double FIT_HEIGHT_SHARE = 0.8;   // of the rectangle's height the exaggerated heights fill
constexpr int STATION_DOT = 2, MARKER_DOT = 3;
constexpr int EDIT_TEXT_LIMIT = 62;

const int kBottomRow[] = {IDC_GRID_LABEL, IDC_GRID, IDC_FIT, IDC_ZOOM, IDC_ZOOM_OUT, IDC_MOVE,
                          IDC_EDIT_MODE, IDC_COLORS, IDC_EXAG_LABEL, IDC_EXAG};

// Indexes without a check, so callers must keep i within 1 to g_RsnStationCount and the array must
// exist.
bool StationFlagged(int32_t i) { return g_RsnStations[i].heightValid == 1; }

// Polyline through the points, in pieces the drawing call takes.
void DrawPolyline(HDC dc, const std::vector<POINT>& pts)
{
    // A line needs two points; an empty or single-point list draws nothing.
    if (pts.size() >= 2) Polyline(dc, pts.data(), static_cast<int>(pts.size()));
}

} // namespace

// ---- Computations on the stations ------------------------------------------------------

void TakeSectionHeightsIntoStations()
{
    if (!g_RsnStations || g_RsnStationCount < 2) return;
    // The flags are cleared before the sections are read, so a station that no section matches, or
    // a block that cannot be had, leaves no height marked valid from an earlier run.
    for (int32_t i = 1; i <= g_RsnStationCount; ++i) g_RsnStations[i].heightValid = 0;
    COdnBlockLock lock(g_OdnBlockMem);
    if (!lock.Block()) return;
    const COdnIndex index(lock.Block(), g_OdnCount);
    for (int32_t i = 1; i <= g_OdnCount; ++i) {
        const stOdnStation* s = index.Station(i);
        if (!s) continue;
        int32_t target = 0;
        // Stations and sections usually pair up by number, so that one is tried first; only on a
        // mismatch of chainage is the whole list searched, and the first match is taken.
        if (i <= g_RsnStationCount && std::fabs(s->chainage - g_RsnStations[i].chainage) < PROFILE_MATCH) {
            target = i;
        } else {
            for (int32_t j = 1; j <= g_RsnStationCount && !target; ++j)
                if (std::fabs(s->chainage - g_RsnStations[j].chainage) < PROFILE_MATCH) target = j;
        }
        // A section without ground at its centre (beyond the TIN, or in a
        // hole of it) gives its station no height.
        if (!target || !OdnCentreHasGround(*s)) continue;
        g_RsnStations[target].profileHeight = s->groundHeight;
        g_RsnStations[target].heightValid = 1;
    }
}

stProfileExtents CalcProfileExtents()
{
    stProfileExtents e;
    if (g_RsnStations && g_RsnStationCount >= 2) {
        const stRsnStation* st = g_RsnStations;
        e.first = st[1].chainage;
        e.last = st[g_RsnStationCount].chainage;
        e.minHeight = e.maxHeight = st[1].profileHeight;
        for (int32_t i = 2; i <= g_RsnStationCount; ++i) {
            if (st[i].heightValid != 1) continue;
            e.minHeight = std::min(e.minHeight, st[i].profileHeight);
            e.maxHeight = std::max(e.maxHeight, st[i].profileHeight);
        }
        e.chainageSpan = e.last - e.first;
        e.heightSpan = e.maxHeight - e.minHeight;
    }
    // With both spans practically zero there is nothing to scale by, and the default keeps
    // ProfilePixelsPerMetre from dividing by zero. A level profile with some length keeps its zero
    // height span.
    if (e.chainageSpan < PROFILE_MATCH && e.heightSpan < PROFILE_MATCH) e.chainageSpan = e.heightSpan = ODN_DEFAULT_EXTENT;
    return e;
}

// Finds the scale at which the whole profile fits, then applies the zoom z. For 800 by 400 pixels,
// sx = 200, sy = 10 and v = 10, the width gives m = 800 / 200 = 4; the heights would then need 10
// * 10 * 4 = 400 of the 320 pixels allowed, so r = 1.25 and m = 3.2. The zoom comes after the fit,
// so it may push the profile out of the rectangle.
double ProfilePixelsPerMetre(int w, int h, double sx, double sy, double v, double z)
{
    const double W = std::max(w, 1), H = std::max(h, 1);
    // If just one span is zero, the comparison picks the other one as divisor.
    double m = (W / H) * sx > sy ? W / sx : H / sy;
    const double r = std::max(sx * m / W, v * sy * m / (FIT_HEIGHT_SHARE * H));
    if (r > 1.0) m /= r;
    return m * z;
}

// Returns the valid station nearest to the point, or 0 when none is closer than limit. Squared
// metres are compared, so no root is needed: with limit 2, a station 1 m off in both directions
// has 2 < 4 and is taken. Of equally near stations the lowest number wins.
int32_t PickProfileStation(double c, double h, double limit)
{
    int32_t best = 0;
    double bestD = limit * limit;
    for (int32_t i = 1; g_RsnStations && i <= g_RsnStationCount; ++i) {
        if (!StationFlagged(i)) continue;
        const double dc = g_RsnStations[i].chainage - c, dh = g_RsnStations[i].profileHeight - h;
        const double d = dc * dc + dh * dh;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

int32_t StepProfileStation(int32_t current, int delta)
{
    if (!g_RsnStations || g_RsnStationCount < 1) return current;
    const int32_t count = g_RsnStationCount;
    // A positive delta leads to lower numbers: from station 5, delta 1 gives 4. The subtraction is
    // done in 64 bits, so a large delta cannot overflow before it is clamped.
    int32_t n = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(current) - delta, 1, count));
    if (n == current) return current;
    const int32_t step = n > current ? 1 : -1;
    // Stations without a valid height are passed over in the direction of travel. If the end of
    // the list has none either, the current station stays.
    while (!StationFlagged(n)) {
        if (n == 1 || n == count) return current;
        n += step;
    }
    return n;
}

bool ApplyProfileStationHeight(int32_t n, double height)
{
    if (!g_RsnStations || n < 1 || n > g_RsnStationCount) return false;
    // Written as a negated range, so that NaN is refused as well as the limits themselves.
    if (!(height > -HEIGHT_LIMIT && height < HEIGHT_LIMIT)) return false;
    stRsnStation& st = g_RsnStations[n];
    st.profileHeight = height;
    {
        COdnBlockLock lock(g_OdnBlockMem);
        if (lock.Block()) {
            const COdnIndex index(lock.Block(), g_OdnCount);
            for (int32_t i = 1; i <= g_OdnCount; ++i) {
                stOdnStation* s = index.Station(i);
                // The section is found by chainage, not by number, since the two lists need not
                // run in step. Having no match is no failure: the station keeps the new height and
                // the result is still true.
                if (s && std::fabs(s->chainage - st.chainage) < PROFILE_MATCH) {
                    s->groundHeight = height;
                    break;
                }
            }
        }
    }
    for (int32_t i = 1; g_ProfilePoints && i <= g_ProfilePointCount; ++i) {
        if (std::fabs(g_ProfilePoints[i].chainage - st.chainage) < PROFILE_MATCH) {
            g_ProfilePoints[i].groundHeight = height;
            break;
        }
    }
    return true;
}

// ---- Window ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVorikDlg, CSectionWindowBase)
    ON_WM_SIZE()
    ON_WM_MOVE()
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
    ON_BN_CLICKED(IDC_EDIT_MODE, OnEditMode)
    ON_BN_CLICKED(IDC_COLORS, OnColors)
    ON_EN_KILLFOCUS(IDC_GRID, OnGridDone)
    ON_EN_KILLFOCUS(IDC_EXAG, OnExaggerationDone)
END_MESSAGE_MAP()

CVorikDlg::CVorikDlg(CWnd* parent) : CSectionWindowBase(IDD, parent, 20.0)
{
    // Set before Create, because OnInitDialog already runs inside that call.
    g_ProfileDlg = this;
    Create(IDD, parent);
}

CVorikDlg::~CVorikDlg()
{
    // The test leaves the pointer alone if another window has taken it over.
    if (g_ProfileDlg == this) g_ProfileDlg = nullptr;
}

void CVorikDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_EXAG, m_ExaggerationEdit);
}

void CVorikDlg::PostNcDestroy()
{
    if (g_ProfileDlg == this) g_ProfileDlg = nullptr;
    // The main view is redrawn without a current station; -1 sets every bit of the redraw flags.
    g_StationListSel = 0;
    g_RedrawFlags = -1;
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd)) {
        g_MainView->Invalidate(FALSE);
        g_MainView->UpdateWindow();
    }
    // The window owns itself and must therefore be made with new; no member may be touched after
    // this.
    delete this;
}

BOOL CVorikDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetUpSectionViewButtons(m_Tips, this);
    m_Grid = 20.0;
    SetDlgItemText(IDC_GRID, "20.0");
    m_Nav.Fit();
    m_Exaggeration = 1.0;
    g_StationListSel = 0;
    g_ProfileZoomFlags = g_ProfileEditFlags = 0;
    m_Enter = false;
    m_ExaggerationEdit.m_dMin = EXAG_MIN;
    m_ExaggerationEdit.m_dMax = EXAG_MAX;
    m_ExaggerationEdit.m_dStep = 0.1;
    m_ExaggerationEdit.m_nDigits = 1;
    m_ExaggerationEdit.m_nTrimZeros = 0;
    m_ExaggerationEdit.SetValue(1.0);

    // Must come before the extents, which take in later stations by the heightValid flags set
    // here.
    TakeSectionHeightsIntoStations();
    m_Extents = CalcProfileExtents();

    if (g_ProfileDlgRect.right != 0)
        MoveWindow(&g_ProfileDlgRect, FALSE);
    else
        GetWindowRect(&g_ProfileDlgRect);
    // Set only now, so that size and move messages from the steps above neither lay out the window
    // nor overwrite the stored rectangle.
    m_Ready = true;
    Layout();
    PlaceDialogOnView(this, 0, 0);
    MoveDialogOffWindows(this, {g_OudanDlg, g_OdnSftDlg, g_QuickOdnDlg});
    // Needs m_Draw from Layout: the marker and the cursor point start in the middle of the drawing
    // area.
    m_Marker = g_SectionCursorPoint = CPoint((m_Draw.left + m_Draw.right) / 2, (m_Draw.top + m_Draw.bottom) / 2);
    return TRUE;
}

void CVorikDlg::Layout()
{
    CRect client;
    GetClientRect(&client);
    CWnd* exag = GetDlgItem(IDC_EXAG);
    CWnd* grid = GetDlgItem(IDC_GRID);
    if (!exag || !grid) return;
    CRect er;
    exag->GetWindowRect(&er);
    ScreenToClient(&er);
    // One shift for the whole bottom row keeps its arrangement. With a client bottom of 500, the
    // field ending at 460 and a metric of 17, it is 23, and the field then ends at 483.
    const int shift = client.bottom - er.bottom - GetSystemMetrics(SM_CXVSCROLL);
    for (int id : kBottomRow) {
        CWnd* c = GetDlgItem(id);
        if (!c) continue;
        CRect r;
        c->GetWindowRect(&r);
        ScreenToClient(&r);
        c->SetWindowPos(nullptr, r.left, r.top + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    CRect gr;
    // Read after the row has moved, since the picture has to end above the new place of the grid
    // field. The maximum stops the height from going negative in a very low window.
    grid->GetWindowRect(&gr);
    ScreenToClient(&gr);
    m_Draw = client;
    m_Draw.bottom = std::max<LONG>(client.top, gr.top - GetSystemMetrics(SM_CXVSCROLL));
    if (CWnd* picture = GetDlgItem(IDC_PICTURE))
        picture->SetWindowPos(nullptr, m_Draw.left, m_Draw.top, m_Draw.right - m_Draw.left, m_Draw.bottom - m_Draw.top,
                              SWP_NOZORDER);
    Invalidate(FALSE);
    if (CWnd* edit = GetDlgItem(IDC_EDIT_MODE)) {
        edit->ShowWindow(SW_HIDE);
        edit->EnableWindow(FALSE);
    }
}

void CVorikDlg::SetDrawingSize(int w, int h) { SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER); }

void CVorikDlg::StoreRect()
{
    if (m_Ready) GetWindowRect(&g_ProfileDlgRect);
}

void CVorikDlg::OnSize(UINT, int, int)
{
    if (!m_Ready) return;
    StoreRect();
    Layout();
}

void CVorikDlg::OnMove(int, int) { StoreRect(); }

void CVorikDlg::ComputeScale()
{
    // Turns extents, zoom and pan into m_View. It has to run again after a change of pan or zoom
    // before m_View is used for converting points, because the origin and scale are stored there.
    m_Nav.zoom = std::min(m_Nav.zoom, SECTION_ZOOM_MAX);
    m_View.rect = m_Draw;
    m_View.exaggeration = m_Exaggeration;
    m_View.pixelsPerMetre = ProfilePixelsPerMetre(m_Draw.right - m_Draw.left, m_Draw.bottom - m_Draw.top,
                                                  m_Extents.chainageSpan, m_Extents.heightSpan, m_Exaggeration,
                                                  m_Nav.zoom);
    m_View.originX = (m_Extents.first + m_Extents.last) / 2 + m_Nav.panX;
    m_View.originY = (m_Extents.minHeight + m_Extents.maxHeight) / 2 + m_Nav.panY;
}

void CVorikDlg::DrawPicture(HDC window)
{
    SetWindowText(LoadStringOrEmpty(IDS_PROFILE_CAPTION));
    CSectionSurface surface(window, m_Draw, Color(9));
    HDC dc = surface.Dc();
    if (g_RsnStations && g_RsnStationCount >= 1 && m_Draw.bottom - m_Draw.top > 1) {
        ComputeScale();
        // The current station stays on screen: outside, the picture moves so that
        // it lands on the cursor point.
        if (g_StationListSel > 0) {
            // The station list may have become shorter since the station was chosen.
            g_StationListSel = std::min(g_StationListSel, g_RsnStationCount);
            const stRsnStation& cur = g_RsnStations[g_StationListSel];
            m_Marker = m_View.ToScreen(cur.chainage, cur.profileHeight);
            if (m_View.Contains(m_Marker)) {
                g_SectionCursorPoint = m_Marker;
            } else {
                // Pixels are turned into metres of pan. A marker 50 pixels right of the cursor
                // point at 5 pixels per metre adds 10 m. Screen y runs downwards, hence the minus,
                // and heights are also divided by the exaggeration.
                m_Nav.panX += (m_Marker.x - g_SectionCursorPoint.x) / m_View.pixelsPerMetre;
                m_Nav.panY -= (m_Marker.y - g_SectionCursorPoint.y) / (m_View.pixelsPerMetre * m_Exaggeration);
                ComputeScale();
                m_Marker = g_SectionCursorPoint;
            }
        }
        DrawSectionGrid(dc, m_View, m_Grid, Color(4));
        std::vector<POINT> pts;
        if (g_ProfilePoints && g_ProfilePointCount > 0) {
            CSectionPenBrush pen(dc, Color(10), Color(5));
            pts.reserve(static_cast<size_t>(g_ProfilePointCount));
            for (int32_t i = 1; i <= g_ProfilePointCount; ++i)
                pts.push_back(m_View.ToScreen(g_ProfilePoints[i].chainage, g_ProfilePoints[i].groundHeight));
            DrawPolyline(dc, pts);
        }
        pts.clear();
        // Stations without a valid height are left out, so the line runs straight from one valid
        // neighbour to the next.
        for (int32_t i = 1; i <= g_RsnStationCount; ++i)
            if (StationFlagged(i)) pts.push_back(m_View.ToScreen(g_RsnStations[i].chainage, g_RsnStations[i].profileHeight));
        {
            CSectionPenBrush pen(dc, Color(1), Color(5));
            DrawPolyline(dc, pts);
        }
        {
            CSectionPenBrush pen(dc, Color(10), Color(5));
            DrawSectionDots(dc, m_View, pts, STATION_DOT);
        }
        // Drawn after the lines and dots, so that they do not cover the marker.
        if (g_StationListSel > 0) {
            CSectionPenBrush pen(dc, Color(10), Color(6));
            DrawSectionDot(dc, m_Marker, MARKER_DOT);
        }
        DrawAxisLabels(dc);
    }
    surface.Blit();
}

void CVorikDlg::RedrawArea() { InvalidateRect(&m_Draw, FALSE); }

void CVorikDlg::OnLButtonDown(UINT, CPoint point)
{
    m_Anchor = m_Last = point;
    SetFocus();
}

void CVorikDlg::OnRButtonDown(UINT, CPoint) { SetFocus(); }

void CVorikDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (g_ProfileZoomFlags & TOOL_ZOOM_BIT) {
        // While NO_BAND is clear a band is on the screen, and it is drawn again at its old corner
        // before the new one. A move without the left button leaves no band and sets the flag.
        if (!(g_ProfileZoomFlags & NO_BAND)) DrawSectionBand(this, m_Draw, m_Anchor, m_Last, true);
        if (flags & MK_LBUTTON) {
            DrawSectionBand(this, m_Draw, m_Anchor, point, true);
            g_ProfileZoomFlags &= ~NO_BAND;
        } else {
            g_ProfileZoomFlags |= NO_BAND;
        }
    }
    // The left button pans only with the move tool on; the right button pans whatever tool is
    // chosen.
    const bool moveDrag = (g_ProfileZoomFlags & PROFILE_TOOL_MOVE) && (flags & MK_LBUTTON);
    if (moveDrag || (flags & MK_RBUTTON)) {
        m_Nav.PanByMouse(m_View, m_Last, point);
        ComputeScale();
        RedrawArea();
    }
    if (m_View.Contains(point) && g_RsnStationCount > 0) {
        HDC dc = ::GetDC(m_hWnd);
        if (dc) {
            DrawSectionReadout(dc, m_View, point, m_Fonts.Normal(), Color(8), Color(9));
            ::ReleaseDC(m_hWnd, dc);
        }
    }
    // Updated last, because the pan and the band above need the previous position. OnLButtonUp
    // takes it as the band's second corner.
    m_Last = point;
}

void CVorikDlg::OnLButtonUp(UINT, CPoint point)
{
    g_SectionCursorPoint = point;
    if (g_ProfileZoomFlags != 0) {
        g_ProfileZoomFlags |= NO_BAND;
        if (g_ProfileZoomFlags & TOOL_ZOOM_BIT) m_Nav.ZoomToBand(m_View, m_Anchor, m_Last);
        // In edit mode a view tool serves for one drag only, after which clicks pick stations
        // again.
        if (g_ProfileEditFlags != 0) {
            g_ProfileZoomFlags = 0;
            CheckDlgButton(IDC_MOVE, BST_UNCHECKED);
            CheckDlgButton(IDC_ZOOM, BST_UNCHECKED);
        }
        Invalidate(FALSE);
    } else if (g_ProfileEditFlags != 0) {
        double c, h;
        m_View.ToWorld(point.x, point.y, &c, &h);
        // The pick radius is fixed in pixels, so its size in metres shrinks as the picture is
        // zoomed in.
        const int32_t station = PickProfileStation(c, h, PROFILE_PICK_PIXELS * m_View.MetresPerPixel());
        if (station > 0) {
            // Chosen before the repaint, which marks the station and puts g_SectionCursorPoint on
            // it; the edit dialog places itself by that point.
            g_StationListSel = station;
            RepaintNow();
            EditStation(station);
            g_StationListSel = 0;
            RedrawArea();
        }
    } else if (g_StationListSel != 0) {
        g_StationListSel = 0;
        RedrawArea();
    }
    // The mouse pointer goes to g_SectionCursorPoint, which drawing may have moved onto the
    // station. Afterwards the point is set back to where the click was.
    CPoint screen = g_SectionCursorPoint;
    ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    g_SectionCursorPoint = point;
}

void CVorikDlg::EditStation(int32_t station)
{
    CVorikEDIT edit(station, this);
    edit.DoModal();
}

BOOL CVorikDlg::OnMouseWheel(UINT, short delta, CPoint point)
{
    const double factor = delta >= 1 ? SECTION_ZOOM_STEP : 1.0 / SECTION_ZOOM_STEP;
    // With the focus in the exaggeration field the wheel belongs to that field: its value is taken
    // over and the zoom stays as it is. The second test keeps two null handles from counting as a
    // match.
    if (::GetFocus() == m_ExaggerationEdit.m_hWnd && m_ExaggerationEdit.m_hWnd) {
        m_Exaggeration = StatedExaggeration(m_ExaggerationEdit.GetValue(), EXAG_MIN, EXAG_MAX);
        Invalidate(FALSE);
        return TRUE;
    }
    // Wheel messages carry screen coordinates, unlike the other mouse messages here.
    ScreenToClient(&point);
    if (m_View.Contains(point)) {
        m_Nav.ZoomAbout(m_View, point, factor);
        Invalidate(FALSE);
    }
    return TRUE;
}

BOOL CVorikDlg::OnSetCursor(CWnd* wnd, UINT hit, UINT message)
{
    if (hit == HTCLIENT && (g_ProfileZoomFlags || g_ProfileEditFlags) && m_View.Contains(m_Last)) {
        if (g_ProfileZoomFlags & TOOL_ZOOM_BIT) return SetModeCursor(CUR_ZOOM);
        // The high bit of the key state tells that the button is held down.
        if (g_ProfileZoomFlags & PROFILE_TOOL_MOVE)
            return SetModeCursor((::GetKeyState(VK_LBUTTON) & 0x8000) ? CUR_MOVING : CUR_MOVE);
        if (g_ProfileEditFlags) return SetModeCursor(CUR_EDIT);
    }
    return CDialogEx::OnSetCursor(wnd, hit, message);
}

void CVorikDlg::OnZoomTool()
{
    g_ProfileZoomFlags = ToggleSectionViewTool(this, IDC_ZOOM, IDC_MOVE, PROFILE_TOOL_ZOOM);
}

void CVorikDlg::OnMoveTool()
{
    g_ProfileZoomFlags = ToggleSectionViewTool(this, IDC_MOVE, IDC_ZOOM, PROFILE_TOOL_MOVE);
}

void CVorikDlg::OnEditMode()
{
    if (IsDlgButtonChecked(IDC_EDIT_MODE)) {
        CheckDlgButton(IDC_MOVE, BST_UNCHECKED);
        CheckDlgButton(IDC_ZOOM, BST_UNCHECKED);
        // Edit mode and the view tools share the left button, so switching it on turns the tools
        // off.
        g_ProfileEditFlags = PROFILE_EDIT_ON;
        g_ProfileZoomFlags = 0;
    } else {
        g_ProfileEditFlags = 0;
    }
    g_StationListSel = 0;
    RedrawArea();
}

void CVorikDlg::OnColors()
{
    CColorSet colors(this);
    colors.DoModal();
    Invalidate(FALSE);
}

void CVorikDlg::OnGridDone()
{
    ApplySectionGridEdit(this, IDC_GRID, m_Enter, &m_Grid, &m_LabelDecimals);
    // Reset after use, so that a later loss of focus does not count as Enter.
    m_Enter = false;
    Invalidate(FALSE);
}

void CVorikDlg::OnExaggerationDone()
{
    if (m_Enter) {
        m_Exaggeration = StatedExaggeration(m_ExaggerationEdit.GetValue(), EXAG_MIN, EXAG_MAX);
        Invalidate(FALSE);
    }
    // Without Enter the typed value is not taken, and the field returns to the exaggeration in
    // use. After Enter it shows the value as limited.
    m_ExaggerationEdit.SetValue(m_Exaggeration);
    m_Enter = false;
}

// ---- Station edit ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVorikEDIT, CDialogEx)
    ON_EN_KILLFOCUS(IDC_HEIGHT, OnHeightDone)
    ON_NOTIFY(UDN_DELTAPOS, IDC_STATION_STEP, OnStationStep)
END_MESSAGE_MAP()

CVorikEDIT::CVorikEDIT(int32_t station, CWnd* parent) : CDialogEx(IDD, parent), m_Station(station) {}

BOOL CVorikEDIT::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Beside the marker: below it, or above when the screen ends; never past the sides.
    CPoint p = g_SectionCursorPoint;
    if (g_ProfileDlg) g_ProfileDlg->ClientToScreen(&p);
    CRect r;
    GetWindowRect(&r);
    const int w = r.Width() + 1, h = r.Height() + 1;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = std::max(10, static_cast<int>(p.x) - w / 2);
    // Keeps 10 pixels free at the right: with p.x = 1900, w = 300 and a screen of 1920, x = 1750
    // would end at 2050, so it becomes 1610.
    if (x + w + 10 > sw) x = sw - w - 10;
    int y = p.y + 30;
    // The 40 is the gap of 30 below the point and 10 to spare. With p.y = 900, h = 200 and a
    // screen of 1080, 1140 does not fit and y becomes 670.
    if (p.y + h + 40 > sh) y = p.y - h - 30;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Fill();
    if (CWnd* ok = GetDlgItem(IDOK)) ok->SetFocus();
    // FALSE tells the dialog manager to leave the focus where it was just set.
    return FALSE;
}

void CVorikEDIT::Fill()
{
    if (!g_RsnStations || m_Station < 1 || m_Station > g_RsnStationCount) return;
    const stRsnStation& st = g_RsnStations[m_Station];
    CString text;
    // The length is bounded by the array, since a name that fills it need not end in a zero.
    text.Format("%s", CString(st.name, static_cast<int>(strnlen(st.name, sizeof st.name))).GetString());
    SetDlgItemText(IDC_STATION_NAME, text.GetString());
    text.Format("%.3f", st.chainage);
    SetDlgItemText(IDC_CHAINAGE, text.GetString());
    text.Format("%7.3f", st.profileHeight);
    SetDlgItemText(IDC_HEIGHT, text.GetString());
    // This is what Cancel puts back. Each call of Fill renews it, so after a step it belongs to
    // the station now shown.
    m_HeightAtShowing = st.profileHeight;
    m_Changed = 0;
}

BOOL CVorikEDIT::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // Each key clears the mark, so only Enter directly before the loss of focus applies the
        // text.
        m_Changed = 0;
        if (msg->wParam == VK_RETURN) {
            m_Changed = 1;
            // Taking the focus from the height field sends its kill-focus message, which leads to
            // OnHeightDone and Apply. TRUE then swallows the key, so that Enter does not also
            // press the default button and close the dialog.
            SetFocus();
            return TRUE;
        }
        if (msg->wParam == VK_ESCAPE) m_Changed = -1;   // the text typed is not applied; the edit is cancelled
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CVorikEDIT::OnHeightDone()
{
    if (m_Changed > 0) Apply();
}

void CVorikEDIT::OnStationStep(NMHDR* hdr, LRESULT* result)
{
    *result = 0;
    const int32_t next = StepProfileStation(m_Station, reinterpret_cast<const NMUPDOWN*>(hdr)->iDelta);
    if (next == m_Station) return;
    m_Station = next;
    // Set before the repaint, which draws the marker from it.
    g_StationListSel = next;
    if (g_ProfileDlg) g_ProfileDlg->RepaintNow();   // the marker follows
    Fill();                                         // a value typed before is dropped
}

void CVorikEDIT::Apply()
{
    if (m_Station < 1) return;
    char text[EDIT_TEXT_LIMIT + 1] = {};
    GetDlgItemText(IDC_HEIGHT, text, EDIT_TEXT_LIMIT);
    // The height goes into the profile as typed: a text that is no number applies nothing.
    double v = 0.0;
    if (ReadNumberField(text, text + std::strlen(text), &v) == NUMBER_OK) SetHeight(v);
}

void CVorikEDIT::SetHeight(double v)
{
    // A refused height leaves the field, the profile and both views as they are.
    if (m_Station < 1 || !ApplyProfileStationHeight(m_Station, v)) return;
    CString shown;
    // Only the display is rounded to three decimals; the stored height keeps its full value.
    shown.Format("%7.3f", v);
    SetDlgItemText(IDC_HEIGHT, shown.GetString());
    if (g_ProfileDlg) g_ProfileDlg->RepaintNow();
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd)) {
        g_RedrawFlags = -1;
        g_MainView->Invalidate(FALSE);
    }
}

void CVorikEDIT::OnOK()
{
    m_Changed = 1;
    // Takes the text in the field even if Enter was not pressed there. The dialog closes also when
    // the text is no number, with the height unchanged.
    Apply();
    EndDialog(IDOK);
}

void CVorikEDIT::OnCancel()
{
    m_Changed = 1;
    SetHeight(m_HeightAtShowing);   // the height itself: a text of it would round it
    EndDialog(IDCANCEL);
}
