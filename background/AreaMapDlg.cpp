// The visible-area window and mode 51; see AreaMapDlg.h.

#include "background/AreaMapDlg.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/WindowHelpers.h"
#include "background/BackImage.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/PressMode.h"
#include "points/MoveRotateDlg.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "tin/TinHeight.h"
#include "ui/AlphaMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

// A modeless window edits one shared viewpoint, the current record of g_AreaObservers, together
// with the g_Area settings. Each edit, pick or switch changes those globals first, then
// UpdateAreaMapControls copies the viewpoint into the chosen record A, B or C and rewrites the
// fields, and a redraw brings the overlay up to date. Making, extending and clearing the map is
// handed to the area-map operations, which get the window as their host. Mode 51 holds no
// viewpoint itself: it finds the window through g_AreaMapDlg and passes it clicks and overlay
// drawing, so it does nothing once that pointer is null.
CWnd* g_AreaMapDlg = nullptr;

namespace {

constexpr int IDC_NORTH = 1314, IDC_EAST = 1320, IDC_EYE_Z = 1321, IDC_PICK = 1076, IDC_EYE_HEIGHT = 1323;
constexpr int IDC_RECORD_A = 1633, IDC_RECORD_B = 1636, IDC_RECORD_C = 1642;
constexpr int IDC_SECTOR_ON = 1085, IDC_AZIMUTH = 1326, IDC_WIDTH = 1327;
constexpr int IDC_DIST_ON = 1077, IDC_DIST = 1325, IDC_JUDGE = 1322, IDC_SIZE = 1200;
constexpr int IDC_VISIBLE_SWATCH = 1460, IDC_HIDDEN_SWATCH = 1461;
constexpr int IDC_ADD_VISIBLE = 1053, IDC_ADD_HIDDEN = 1057, IDC_CLEAR_ALL = 1049, IDC_CLEAR_OUTSIDE = 1059;
constexpr int IDC_STATUS = 1574, IDC_DISCARD = 1058, IDC_MAKE = 1052, IDC_SHOW_PROCESS = 1078;
// Same order as records 0 to 2 of g_AreaObservers and as LETTERS; one index serves all three.
constexpr int RECORD_IDS[3] = {IDC_RECORD_A, IDC_RECORD_B, IDC_RECORD_C};
// OnSizeChosen uses the list's selection as an index here, so the list must keep this order.
constexpr int32_t SIZES[] = {1024, 2048, 4096, 6144, 8192};
// Must point at AREA_DEFAULT_GRID_SIZE: OnInitDialog selects by this index but stores that
// constant.
constexpr int DEFAULT_SIZE_INDEX = 1;
constexpr double FULL_TURN = 360.0;
constexpr int MARK_RADIUS = 4;
constexpr int SECTOR_PIXELS = 30;
constexpr const char* LETTERS[] = {"A", "B", "C"};
constexpr double PI = 3.14159265358979323846;

// Hands out a reference to the global record, so an assignment through it changes the viewpoint at
// once.
stAreaObserver& Current()
{
    return g_AreaObservers[AREA_OBSERVER_CURRENT];
}

// Height of the TIN at the current viewpoint; false where it has no triangle.
bool TinHeightAtViewpoint(double* z)
{
    if (!g_TriValid || !g_TriLines || !g_RndPoints) return false;
    // Northing goes first: in plan coordinates X is north and Y is east.
    return TinFindTriangleZ(Current().north, Current().east, g_RndPoints, g_TriLines, g_TriLineCount, z, nullptr) != 0;
}

void RedrawView()
{
    RedrawMainViewFull();
}

} // namespace

// ---- Window ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAreaMap, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_JUDGE, IDC_WIDTH, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_NORTH, IDC_NORTH, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_EAST, IDC_EYE_Z, OnEditLeft)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_NORTH, IDC_NORTH, OnEditEntered)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_EAST, IDC_EYE_Z, OnEditEntered)
    ON_CONTROL_RANGE(EN_SETFOCUS, IDC_EYE_HEIGHT, IDC_EYE_HEIGHT, OnEditEntered)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_RECORD_A, IDC_RECORD_A, OnRecord)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_RECORD_B, IDC_RECORD_B, OnRecord)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_RECORD_C, IDC_RECORD_C, OnRecord)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_DIST_ON, IDC_SHOW_PROCESS, OnSwitch)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SECTOR_ON, IDC_SECTOR_ON, OnSwitch)
    ON_CBN_SELCHANGE(IDC_SIZE, OnSizeChosen)
    ON_BN_CLICKED(IDC_MAKE, OnMakeMap)
    ON_BN_CLICKED(IDC_ADD_VISIBLE, OnAddVisible)
    ON_BN_CLICKED(IDC_ADD_HIDDEN, OnAddHidden)
    ON_BN_CLICKED(IDC_CLEAR_ALL, OnClearAll)
    ON_BN_CLICKED(IDC_CLEAR_OUTSIDE, OnClearOutside)
    ON_BN_CLICKED(IDC_DISCARD, OnDiscard)
END_MESSAGE_MAP()

CAreaMap::CAreaMap() : CDialogEx(IDD)
{
    Create(IDD, nullptr);
}

CAreaMap::~CAreaMap()
{
    if (g_AreaMapDlg == this) g_AreaMapDlg = nullptr;
}

void CAreaMap::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_SIZE, m_SizeList);
}

BOOL CAreaMap::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Destroying the earlier window runs its PostNcDestroy, which clears g_AreaMapDlg, drops the
    // grid and zeroes its size. It therefore has to happen before this window registers itself and
    // sets those values up.
    if (g_AreaMapDlg && g_AreaMapDlg != this && IsWindow(g_AreaMapDlg->GetSafeHwnd())) g_AreaMapDlg->DestroyWindow();
    g_AreaMapDlg = this;
    CheckAreaDataMoved(nullptr);
    for (int32_t size : SIZES) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", size);
        m_SizeList.AddString(text);
    }
    // Selecting by code sends no CBN_SELCHANGE, so OnSizeChosen does not run and the sizes are set
    // by hand below.
    m_SizeList.SetCurSel(DEFAULT_SIZE_INDEX);
    m_ChosenSize = AREA_DEFAULT_GRID_SIZE;
    DropAreaGrid();
    g_AreaGridSize = AREA_DEFAULT_GRID_SIZE;

    stAreaObserver& cur = Current();
    // Defaults are filled in only while no viewpoint exists; reopening the window keeps the
    // earlier viewpoint and settings.
    if (cur.state == AREA_OBSERVER_UNSET) {
        cur.east = g_ViewCenterY;
        cur.north = g_ViewCenterX;
        cur.groundZ = g_ViewCenterZ;
        g_AreaEyeHeight = 20.0;
        double z = 0;
        // The view centre's height stands in where the TIN has no triangle. With ground at 35.0
        // the eye starts at 55.0.
        if (TinHeightAtViewpoint(&z)) cur.groundZ = z;
        cur.eyeZ = cur.groundZ + g_AreaEyeHeight;
        cur.state = AREA_OBSERVER_DEFAULT;
        g_AreaVisibleColor = RGB(255, 255, 255);
        g_AreaInvisibleColor = RGB(255, 128, 0);
        g_AreaJudgeHeight = 1.0;
        g_AreaMaxDist = 1000.0;
        g_AreaSectorAzimuth = 0.0;
        g_AreaSectorWidth = 30.0;
    }
    // The index is used unchecked on RECORD_IDS here and on g_AreaObservers in
    // UpdateAreaMapControls.
    g_AreaObserverIndex = std::clamp(g_AreaObserverIndex, 0, 2);
    CheckRadioButton(IDC_RECORD_A, IDC_RECORD_C, RECORD_IDS[g_AreaObserverIndex]);
    // Unset records copy a position along with its state, so one copied as AREA_OBSERVER_DEFAULT
    // still counts as not picked in OnRecord and stays out of the overlay.
    if (g_AreaObservers[0].state == AREA_OBSERVER_UNSET) g_AreaObservers[0] = cur;
    for (int k = 1; k < AREA_OBSERVER_CURRENT; ++k)
        if (g_AreaObservers[k].state == AREA_OBSERVER_UNSET) g_AreaObservers[k] = g_AreaObservers[0];
    SetAreaStatus("");
    // This order fixes the swatch indexes: 0 visible, 1 hidden, as OnPaint and OnLButtonUp expect.
    m_Swatches.Take(this, {IDC_VISIBLE_SWATCH, IDC_HIDDEN_SWATCH});
    UpdateAreaMapControls();
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

BOOL CAreaMap::PreTranslateMessage(MSG* msg)
{
    // Enter becomes Tab so that the focus moves on and the edit's EN_KILLFOCUS reaches OnEditLeft.
    // m_Enter lets that handler tell a confirmed value from a plain Tab.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        m_Enter = true;
        msg->wParam = VK_TAB;
    } else if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        // The edit's text is not taken: the focus leaves it with the old value; then the window closes.
        m_Escape = true;
        // Sends the kill-focus now, while m_Escape is set and before the base class turns the key
        // into OnCancel.
        SetFocus();
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CAreaMap::OnCancel()
{
    // A modeless dialog is destroyed, not ended with EndDialog; PostNcDestroy then frees the
    // object.
    DestroyWindow();
}

void CAreaMap::PostNcDestroy()
{
    // Cleared first, so that the mode and the redraw below no longer reach a window that is going
    // away.
    if (g_AreaMapDlg == this) g_AreaMapDlg = nullptr;
    HideAlphaMessage();
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_VISIBLE_AREA_CALC))
        modes->RemoveMode(MODE_VISIBLE_AREA_CALC);
    DropAreaGrid();
    g_AreaGridSize = 0;
    RedrawView();
    // The object owns itself and must have been created with new; no member may be touched after
    // this.
    delete this;
}

void CAreaMap::SetAreaStatus(const char* text)
{
    if (!GetSafeHwnd()) return;
    SetDlgItemText(IDC_STATUS, text);
    // Paints the label immediately, so a status set in the middle of a long computation shows
    // without waiting for the message loop.
    if (CWnd* label = GetDlgItem(IDC_STATUS)) label->UpdateWindow();
}

void CAreaMap::ShowGround(double z)
{
    char text[64];
    // A height of 12.3456 shows as "H= 12.346m".
    std::snprintf(text, sizeof text, "H= %5.3fm", z);
    SetAreaStatus(text);
}

// Takes the ground height under the current viewpoint from the TIN. Off the TIN the old ground
// height stays, and the eye elevation is not changed in either case.
void CAreaMap::GroundFromTin()
{
    double z = 0;
    if (!TinHeightAtViewpoint(&z)) return;
    Current().groundZ = z;
    ShowGround(z);
}

void CAreaMap::UpdateAreaMapControls()
{
    if (!GetSafeHwnd()) return;
    const stAreaObserver& cur = Current();
    // This is how edits and picks reach A, B or C. A caller that switches records must load the
    // current viewpoint first, or the old one would overwrite the newly chosen record.
    g_AreaObservers[g_AreaObserverIndex] = cur;
    // m_Shown keeps what was displayed, which lets OnEditLeft tell a typed value from the rounded
    // text.
    m_Shown.Show(this, IDC_NORTH, " %5.3f", cur.north);
    m_Shown.Show(this, IDC_EAST, " %5.3f", cur.east);
    m_Shown.Show(this, IDC_EYE_Z, " %5.3f", cur.eyeZ);
    m_Shown.Show(this, IDC_EYE_HEIGHT, " %5.3f", g_AreaEyeHeight);
    m_Shown.Show(this, IDC_AZIMUTH, " %5.1f", g_AreaSectorAzimuth);
    m_Shown.Show(this, IDC_WIDTH, " %5.1f", g_AreaSectorWidth);
    m_Shown.Show(this, IDC_DIST, " %5.2f", g_AreaMaxDist);
    m_Shown.Show(this, IDC_JUDGE, " %5.3f", g_AreaJudgeHeight);
    CheckDlgButton(IDC_SECTOR_ON, g_AreaSectorOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DIST_ON, g_AreaMaxDistOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SHOW_PROCESS, g_AreaShowProcess ? BST_CHECKED : BST_UNCHECKED);
    const auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
    };
    // Adding and clearing work on an existing map, so those buttons need one that fits the chosen
    // size.
    const bool onMap = AreaMapMatchesGrid(m_ChosenSize);
    enable(IDC_MAKE, cur.state != AREA_OBSERVER_UNSET);
    enable(IDC_DISCARD, g_MainImage.source != 0);
    enable(IDC_ADD_VISIBLE, onMap);
    enable(IDC_ADD_HIDDEN, onMap);
    enable(IDC_CLEAR_ALL, onMap);
    // Without a limit nothing lies outside; a distance of 0 counts as no limit here.
    enable(IDC_CLEAR_OUTSIDE, onMap && (g_AreaSectorOn || (g_AreaMaxDistOn && g_AreaMaxDist != 0.0)));
    Invalidate(FALSE);
}

void CAreaMap::OnEditEntered(UINT)
{
    // A set viewpoint shows its stored ground height. A default one shows the TIN height without
    // storing it.
    if (Current().state == AREA_OBSERVER_SET) {
        ShowGround(Current().groundZ);
        return;
    }
    double z = 0;
    if (TinHeightAtViewpoint(&z)) ShowGround(z);
}

void CAreaMap::OnEditLeft(UINT id)
{
    // Copied and cleared at once, so that a key press affects only this one loss of focus.
    const bool escaped = m_Escape, entered = m_Enter;
    m_Escape = m_Enter = false;
    stAreaObserver& cur = Current();
    double v = 0;
    // A field left as shown keeps its value: the text is rounded.
    const bool typed = m_Shown.Changed(this, static_cast<int>(id));
    // Text that is unchanged, unreadable or not finite leaves the value alone, and
    // UpdateAreaMapControls then puts the old number back in the field.
    const bool read = !escaped && typed && GetDlgItemNumber(this, static_cast<int>(id), &v) && std::isfinite(v);
    switch (id) {
    case IDC_NORTH:
    case IDC_EAST:
        if (read) (id == IDC_NORTH ? cur.north : cur.east) = v;
        // Leaving a coordinate field confirms the position even if nothing new was read, so a
        // default viewpoint becomes a set one.
        cur.state = AREA_OBSERVER_SET;
        UpdateAreaMapControls();
        GroundFromTin();
        RedrawView();
        return;
    case IDC_EYE_Z:
        // The elevation is absolute; g_AreaEyeHeight is not recalculated from it.
        if (read) cur.eyeZ = v;
        cur.state = AREA_OBSERVER_SET;
        UpdateAreaMapControls();
        RedrawView();
        return;
    case IDC_EYE_HEIGHT:
        if (read) g_AreaEyeHeight = v;
        // Only Enter moves the eye, also when the shown height is confirmed unchanged: ground 12.5
        // and height 20 give 32.5. After Tab the new height waits for the next pick.
        if ((read || (!escaped && !typed)) && entered) cur.eyeZ = cur.groundZ + g_AreaEyeHeight;
        break;
    case IDC_DIST:
        if (read) g_AreaMaxDist = v;
        break;
    case IDC_JUDGE:
        if (read) g_AreaJudgeHeight = v;
        break;
    case IDC_AZIMUTH:
        if (read) {
            // One turn is added or taken away: -90 becomes 270 and 400 becomes 40.
            if (v < 0.0) v += FULL_TURN;
            else if (v >= FULL_TURN) v -= FULL_TURN;
            g_AreaSectorAzimuth = v;
        }
        break;
    case IDC_WIDTH:
        // Limited to one full turn either way, so 400 becomes 360.
        if (read) g_AreaSectorWidth = std::clamp(v, -FULL_TURN, FULL_TURN);
        break;
    default:
        break;
    }
    UpdateAreaMapControls();
    RedrawView();
}

void CAreaMap::OnRecord(UINT id)
{
    int k = 0;
    while (k < 2 && RECORD_IDS[k] != static_cast<int>(id)) ++k;
    g_AreaObserverIndex = k;
    // A record not picked yet takes over the current viewpoint; otherwise the record is loaded.
    // Either way the two agree before UpdateAreaMapControls stores the current one into record k.
    if (g_AreaObservers[k].state == AREA_OBSERVER_DEFAULT) g_AreaObservers[k] = Current();
    else Current() = g_AreaObservers[k];
    UpdateAreaMapControls();
    GroundFromTin();
    RedrawView();
}

void CAreaMap::OnSwitch(UINT id)
{
    const bool on = IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
    if (id == IDC_SECTOR_ON) g_AreaSectorOn = on ? 1 : 0;
    else if (id == IDC_DIST_ON) g_AreaMaxDistOn = on ? 1 : 0;
    else if (id == IDC_SHOW_PROCESS) g_AreaShowProcess = on ? 1 : 0;
    else return;
    UpdateAreaMapControls();
    RedrawView();
}

void CAreaMap::OnSizeChosen()
{
    const int sel = m_SizeList.GetCurSel();
    // GetCurSel gives a negative value when nothing is selected.
    if (sel < 0 || sel >= static_cast<int>(std::size(SIZES))) return;
    m_ChosenSize = SIZES[sel];
    // A grid sampled at another size cannot serve the new one; choosing the same size again keeps
    // it.
    if (m_ChosenSize != g_AreaGridSize) DropAreaGrid();
    UpdateAreaMapControls();
}

void CAreaMap::OnMakeMap()
{
    // The window passes itself as CAreaMapHost, which gives the operation a way to set the status
    // text and refresh the controls.
    MakeAreaMap(this, m_ChosenSize);
}

void CAreaMap::OnAddVisible()
{
    AddAreaMapViewpoint(this, AREA_OP_ADD_VISIBLE);
}

void CAreaMap::OnAddHidden()
{
    AddAreaMapViewpoint(this, AREA_OP_ADD_HIDDEN);
}

void CAreaMap::OnClearAll()
{
    ClearAreaMapToHidden(this);
}

void CAreaMap::OnClearOutside()
{
    MarkAreaMapOutside(this);
}

void CAreaMap::OnDiscard()
{
    DiscardMainBackgroundImage(this);
}

void CAreaMap::OnPaint()
{
    CPaintScope paint(this);
    CDC* dc = paint.Dc();
    if (!dc) return;
    m_Swatches.Fill(dc, 0, g_AreaVisibleColor);
    m_Swatches.Fill(dc, 1, g_AreaInvisibleColor);
}

void CAreaMap::OnLButtonUp(UINT flags, CPoint point)
{
    CDialogEx::OnLButtonUp(flags, point);
    const int hit = m_Swatches.HitTest(point);
    if (hit < 0) return;
    // A reference to the global colour; it is written only after the chooser was confirmed, so
    // cancelling keeps the old colour.
    COLORREF& color = hit == 0 ? g_AreaVisibleColor : g_AreaInvisibleColor;
    COLORREF chosen = color;
    if (!ChooseSwatchColor(this, &chosen)) return;
    color = chosen;
    Invalidate(FALSE);
}

// ---- Picking and drawing the viewpoint ------------------------------------------------------------

int CAreaMap::PickAreaMapObserver(UINT flags, CPoint point)
{
    // The check box arms a single pick: a successful one unchecks it below, while a refused click
    // leaves it armed.
    if (IsDlgButtonChecked(IDC_PICK) != BST_CHECKED) return 0;
    if ((flags & MK_CONTROL) || AltHeld()) return 0;
    stAreaObserver& cur = Current();
    if (g_View3D) {
        // In 3D the position comes from the TIN surface under the cursor, so without triangles
        // there is nothing to hit.
        if ((flags & MK_SHIFT) || !g_TriValid || g_TriLineCount <= 0) return 0;
        double X = 0, Y = 0, Z = 0;
        // Turns the click into offsets from the screen centre with y upwards: (500, 200) with the
        // centre at (400, 300) becomes (100, 100).
        if (!PickTinSurface3D(point.x - g_ViewProj.screenCenterX, g_ViewProj.screenCenterY - point.y, &X, &Y, &Z))
            return 0;
        cur.north = X;
        cur.east = Y;
        cur.groundZ = Z;
    } else if (const int32_t i = PickNearestPoint(point.x, point.y, AREA_PICK_RADIUS2); i > 0) {
        // In plan view a survey point within the pick radius wins over the free position and
        // brings its own elevation.
        cur.north = g_RndPoints[i].X;
        cur.east = g_RndPoints[i].Y;
        cur.groundZ = g_RndPoints[i].Z;
    } else {
        ScreenToPlan(point.x, point.y, &cur.north, &cur.east);
        double z = 0;
        // Off the TIN the ground height of the previous viewpoint is kept.
        if (TinHeightAtViewpoint(&z)) cur.groundZ = z;
    }
    // Uses the ground height just found, so each pick restores the set eye height above ground.
    cur.eyeZ = cur.groundZ + g_AreaEyeHeight;
    cur.state = AREA_OBSERVER_SET;
    CheckDlgButton(IDC_PICK, BST_UNCHECKED);
    UpdateAreaMapControls();
    ShowGround(cur.groundZ);
    RedrawView();
    return 1;
}

void CAreaMap::DrawAreaMapObservers(CDC* dc)
{
    CheckAreaDataMoved(this);
    const stAreaObserver& cur = Current();
    if (!dc || cur.state == AREA_OBSERVER_UNSET) return;
    CPen currentPen(PS_SOLID, 1, RGB(255, 64, 64)), storedPen(PS_SOLID, 1, RGB(128, 64, 64));
    CPen sectorPen(PS_SOLID, 1, RGB(255, 0, 255));
    CBrush brush(RGB(255, 255, 0));
    // The old pen and brush are put back at the end, because GDI objects must not be destroyed
    // while selected into a device context.
    CPen* oldPen = dc->SelectObject(&storedPen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // The text point is the bottom centre of the letter, which places it just above the mark.
    dc->SetTextAlign(TA_CENTER | TA_BOTTOM);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    // Only a point rejected for depth is skipped; positions beyond the window's edge are still
    // drawn and left to clipping.
    const auto project = [](const stAreaObserver& o, double z, POINT* out) {
        const double world[3] = {o.north, o.east, z};
        return ProjectPoint(&g_ViewProj, world, out) != OUT_DEPTH;
    };
    const auto mark = [dc](POINT p) {
        // Ellipse leaves out the right and bottom edges; the extra 1 makes the mark symmetric, 9
        // pixels across for radius 4.
        dc->Ellipse(p.x - MARK_RADIUS, p.y - MARK_RADIUS, p.x + MARK_RADIUS + 1, p.y + MARK_RADIUS + 1);
    };
    for (int k = 0; k < 3; ++k) {
        const stAreaObserver& o = g_AreaObservers[k];
        // The chosen record is drawn below from the current viewpoint, and default positions are
        // not shown.
        if (k == g_AreaObserverIndex || o.state != AREA_OBSERVER_SET) continue;
        POINT eye{}, ground{};
        if (!project(o, o.eyeZ, &eye)) continue;
        mark(eye);
        if (project(o, o.groundZ, &ground)) {
            dc->MoveTo(eye.x, eye.y);
            dc->LineTo(ground.x, ground.y);
        }
        dc->TextOut(eye.x, eye.y - MARK_RADIUS, LETTERS[k], 1);
    }
    // The current viewpoint comes last, so it lies on top of the stored ones.
    dc->SelectObject(&currentPen);
    POINT eye{}, ground{};
    if (project(cur, cur.eyeZ, &eye)) {
        if (project(cur, cur.groundZ, &ground)) {
            dc->MoveTo(eye.x, eye.y);
            dc->LineTo(ground.x, ground.y);
        }
        dc->TextOut(eye.x, eye.y - MARK_RADIUS, LETTERS[std::clamp(g_AreaObserverIndex, 0, 2)], 1);
        if (g_AreaSectorOn) {
            dc->SelectObject(&sectorPen);
            // Keeps the sector's sides about 30 pixels long at any zoom: at a scale of 0.5 they
            // span 60 metres. The fallback avoids dividing by zero.
            const double metres = SECTOR_PIXELS / (g_ViewScale > 0 ? g_ViewScale : 1.0);
            for (const double side : {-0.5, 0.5}) {
                // Azimuth runs clockwise from north, hence cosine for north and sine for east.
                // Azimuth 90 with width 30 gives sides at 75 and 105 degrees.
                const double a = (g_AreaSectorAzimuth + side * g_AreaSectorWidth) * PI / 180.0;
                const double world[3] = {cur.north + metres * std::cos(a), cur.east + metres * std::sin(a), cur.eyeZ};
                POINT end{};
                if (ProjectPoint(&g_ViewProj, world, &end) == OUT_DEPTH) continue;
                dc->MoveTo(eye.x, eye.y);
                dc->LineTo(end.x, end.y);
            }
            dc->SelectObject(&currentPen);
        }
        // Drawn after the lines so that the filled circle covers their ends.
        mark(eye);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// ---- Mode 51 ---------------------------------------------------------------------------------------

CEModeVisibleAreaCalc::CEModeVisibleAreaCalc()
{
    Activate();
}

void CEModeVisibleAreaCalc::Activate()
{
    RedrawMainView();
}

void CEModeVisibleAreaCalc::OnLButtonDown(UINT flags, CPoint)
{
    // A press with Alt held makes the release look like Ctrl, which is refused.
    m_PressFlags = AltHeld() ? MK_CONTROL : flags;
}

void CEModeVisibleAreaCalc::OnLButtonUp(UINT flags, CPoint point)
{
    // The cast also gives null when no window is open, so the click is then ignored.
    auto* dlg = dynamic_cast<CAreaMap*>(g_AreaMapDlg);
    if (!dlg) return;
    // Flags of press and release are joined, so Ctrl held at either moment refuses the pick, as
    // does Shift in 3D.
    if (dlg->PickAreaMapObserver(flags | m_PressFlags, point)) RedrawMainViewFull();
}

void CEModeVisibleAreaCalc::DrawOverlay(CDC* dc)
{
    if (auto* dlg = dynamic_cast<CAreaMap*>(g_AreaMapDlg)) dlg->DrawAreaMapObservers(dc);
}
