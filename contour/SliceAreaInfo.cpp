/*
 * Lets the user look up and change single slice contours, by mouse in the view and through a table
 * of them. Two event modes turn a click into a vertex pick and a drag into a crossing line; the
 * contours found are then edited in modal dialogs. The contour block is reached through
 * CSliceBlockLock in short scopes that end before a dialog opens, so a contour is remembered by
 * its 1-based number or its mark and looked up again afterwards. After an edit the level's total
 * is recounted and the contours part is marked modified. The modes, the information dialog and the
 * list share g_SliceHighlight, the number of the picked contour, 0 for none.
 */
#include "contour/SliceAreaInfo.h"

#include "app/EditState.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "contour/ContourState.h"
#include "contour/ElevColorRules.h"
#include "contour/SliceContours.h"
#include "contour/SliceVolumes.h"
#include "modes/ModeFactory.h"
#include "app/PickLists.h"
#include "modes/Trackers.h"
#include "platform/res/Resources.h"
#include "platform/user/CommCtrl.h"
#include "render/ViewProjection.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "ui/NumSpinEdit.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr UINT IDS_NO_SEGMENT = 5643;    // "線分が検索できませんでした。"
constexpr UINT IDS_COL_LEVEL = 5741, IDS_COL_POINTS = 5689, IDS_COL_AREA = 5776, IDS_COL_ATTRIBUTE = 5654;
constexpr UINT IDS_GROUND = 5145, IDS_STORAGE = 5146, IDS_UNDECIDED = 5152;
constexpr UINT IDS_COPY_LEVEL = 5059, IDS_COPY_POINTS = 5820, IDS_COPY_AREA = 5821;
constexpr const char* USE_PROMPT = "マウスドラッグで等高線を選択してください";
// Passed as both tolerances when the dragged line is tested against a contour segment.
constexpr double CROSS_TOLERANCE = 0.00001;
// Both modes put this into g_EditOp while they run and set it back to 0 in OnEnd.
constexpr int32_t EDIT_OP_SLICE = 8;

// Neither Shift nor Ctrl in the click, and Alt up.
bool PlainClick(UINT flags)
{
    // The mouse flags carry Shift and Ctrl but not Alt, so Alt is asked from the keyboard state,
    // which is negative while the key is down.
    return !(flags & (MK_SHIFT | MK_CONTROL)) && GetKeyState(VK_MENU) >= 0;
}

// The area as the list and its copy show it (three decimals): negated for
// storage, and no "-0.000" for a storage area that rounds to nothing.
double ShownArea(const stSliceContour* c)
{
    // The sign is for display: the stored area stays as it is and the attribute tells how it
    // counts. A storage contour of 12.5 shows as -12.500, one of 0.0002 as 0.000.
    return NoNegativeZero(c->attribute == SLICE_ATTR_STORAGE ? -c->area : c->area, 3);
}

// Marks select the contours for one run of ShowQuantityUseDialog. They are cleared before
// crossings are sought, so that a leftover mark cannot pull an uncrossed contour into the change.
void ClearMarks(const CSliceBlockLock& lock)
{
    for (int32_t i = 1; i <= g_SliceContourCount; ++i)
        if (stSliceContour* c = lock.Contour(i)) c->mark = 0;
}

} // namespace

// Null while no list window exists; ToggleSliceAreaList decides by it whether to open or to close.
CAreaList* g_AreaListDlg = nullptr;

// ---- Picking -------------------------------------------------------------------------------

int32_t PickSliceContour(int x, int y, int32_t* found)
{
    *found = 0;
    if (!SliceContoursExist()) return 0;
    CSliceBlockLock lock;
    if (!lock.Block()) return 0;
    stViewProj* vp = &g_ViewProj;
    SetupViewProjection(vp, VIEW_MODE_SCREEN);
    // Starting at the limit makes one strict comparison do for both radius and nearest: offsets of
    // 40 and 20 pixels give exactly 2000 and pick nothing, 40 and 19 give 1961 and do. The same
    // strictness keeps the first contour on ties.
    int64_t best = SLICE_PICK_RADIUS2;
    int32_t picked = 0;
    for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
        const stSliceContour* c = lock.Contour(i);
        if (!c) break;
        const stSlicePoint* p = SliceContourPoints(c);
        // Contour points are counted from 1, so p[0] is not a vertex.
        for (int32_t k = 1; k <= c->pointCount; ++k) {
            // The points hold plan coordinates; the height of the whole contour is its level.
            const double world[3] = {p[k].X, p[k].Y, c->level};
            int sx = 0, sy = 0;
            if (ProjectPointXY(vp, world, &sx, &sy) != 0) continue;
            // A vertex outside the view is passed over even when it lies within the radius, so
            // nothing invisible is picked near the edge.
            if (sx < 0 || sy < 0 || sx >= g_ViewWidth || sy >= g_ViewHeight) continue;
            const int64_t dx = sx - x, dy = sy - y;
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                picked = i;
            }
        }
    }
    *found = picked ? 1 : 0;
    return picked;
}

// Copies the contour's values into the dialog under one lock, runs the dialog unlocked, and writes
// them back under a second lock. The contour is found again by its number n, because the pointer
// from the first lock does not outlive it.
void ShowContourAreaInfo(UINT flags, int x, int y)
{
    if (!PlainClick(flags) || !g_SliceContourMem) return;
    int32_t found = 0;
    const int32_t n = PickSliceContour(x, y, &found);
    if (!found) return;
    g_SliceHighlight = n;
    RedrawMainView();
    CAreaInfo dialog(g_MainView);
    {
        CSliceBlockLock lock;
        const stSliceContour* c = lock.Contour(n);
        if (!c) return;
        dialog.m_Attribute = c->attribute;
        dialog.m_QuantityUse = c->quantityUse;
        dialog.m_PointCount = c->pointCount;
        dialog.m_Level = c->level;
        dialog.m_Area = c->area;
    }
    // The answer is not looked at: the dialog's handlers change its members as the user goes, and
    // the members are what is stored back.
    dialog.DoModal();
    bool changed = false;
    double level = 0.0;
    {
        CSliceBlockLock lock;
        if (stSliceContour* c = lock.Contour(n)) {
            // Compared before the members are written over, since afterwards no difference would
            // be left to see.
            changed = c->attribute != dialog.m_Attribute || c->quantityUse != dialog.m_QuantityUse ||
                      c->area != dialog.m_Area;
            c->attribute = dialog.m_Attribute;
            c->quantityUse = dialog.m_QuantityUse;
            c->area = dialog.m_Area;
            level = c->level;
        }
    }
    // The level's total follows the contour, and the change is saved with the set.
    if (changed) {
        // RecountSliceLevelArea takes the level itself, not the contour number, which is why the
        // level was copied out while the block was locked.
        RecountSliceLevelArea(level);
        MarkModified(DATA_PART_CONTOURS);
    }
    g_SliceHighlight = 0;
    RedrawMainView();
}

// Works in two passes over the contours. The first marks those the line crosses, the second
// applies the answer and takes the marks away; the dialog runs between them with the block
// unlocked, so the marks carry the selection across.
void ShowQuantityUseDialog(UINT flags, int x1, int y1, int x2, int y2)
{
    if (!PlainClick(flags) || !g_SliceContourMem) return;
    int32_t marked = 0, useSum = 0;
    {
        CSliceBlockLock lock;
        if (!lock.Block()) return;
        stViewProj* vp = &g_ViewProj;
        SetupViewProjection(vp, VIEW_MODE_SCREEN);
        // Plan coordinates of the two screen points.
        const double ax = vp->centerX + (vp->screenCenterY - y1) / vp->scale;
        // Undoes the screen projection: plan X grows up the screen and plan Y to the right. With
        // screenCenterX 400, x1 500, scale 2 and centerY 50, ay is 50 + 100 / 2 = 100.
        const double ay = vp->centerY + (x1 - vp->screenCenterX) / vp->scale;
        const double bx = vp->centerX + (vp->screenCenterY - y2) / vp->scale;
        const double by = vp->centerY + (x2 - vp->screenCenterX) / vp->scale;
        ClearMarks(lock);
        for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
            stSliceContour* c = lock.Contour(i);
            if (!c) break;
            const stSlicePoint* p = SliceContourPoints(c);
            // The segments run from point j to j + 1, so a contour of one point has none. No
            // segment from the last point back to the first is tested.
            for (int32_t j = 1; j < c->pointCount; ++j) {
                double hx = 0, hy = 0;
                // Preset to a miss, so a contour is marked only on a reported crossing.
                int miss = 1;
                IntersectSegments(ax, ay, bx, by, p[j].X, p[j].Y, p[j + 1].X, p[j + 1].Y, 0, CROSS_TOLERANCE,
                                  CROSS_TOLERANCE, &hx, &hy, &miss);
                if (miss == 0) {
                    c->mark = 1;
                    ++marked;
                    useSum += c->quantityUse;
                    // One crossing is enough. Going on would count a contour crossed twice two
                    // times in marked and useSum.
                    break;
                }
            }
        }
    }
    // No contour carries a mark here, so nothing has to be cleared before leaving.
    if (marked == 0) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_SEGMENT), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Redrawn while the marks are set and before the dialog opens.
    RedrawMainView();
    CContUse dialog(g_MainView);
    // Proposes the opposite of the present state: valid when none of the crossed contours is in
    // use, otherwise invalid. Uses of 1, 0 and 1 add up to 2, so invalid is proposed.
    dialog.m_Use = useSum == 0 ? 1 : 0;
    const bool set = dialog.DoModal() == IDOK;
    std::vector<double> levels;   // of the contours set
    {
        CSliceBlockLock lock;
        for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
            stSliceContour* c = lock.Contour(i);
            if (!c) break;
            // The mark is cleared below whether or not the dialog was confirmed; the use changes
            // only when it was.
            if (set && c->mark) {
                c->quantityUse = dialog.m_Use;
                levels.push_back(c->level);
            }
            c->mark = 0;
        }
    }
    // Done after the lock has ended. A level with several crossed contours stands in the list
    // several times and is simply recounted again.
    for (const double level : levels) RecountSliceLevelArea(level);
    if (set) MarkModified(DATA_PART_CONTOURS);
    RedrawMainView();
}

// ---- Texts -----------------------------------------------------------------------------------

CString SliceAttributeText(int32_t attribute)
{
    // Shared by the list's last column and its clipboard copy, so both show the same words; an
    // unknown attribute gives an empty text.
    switch (attribute) {
    case SLICE_ATTR_GROUND: return LoadStringOrEmpty(IDS_GROUND);
    case SLICE_ATTR_STORAGE: return LoadStringOrEmpty(IDS_STORAGE);
    case SLICE_ATTR_UNDECIDED: return LoadStringOrEmpty(IDS_UNDECIDED);
    default: return "";
    }
}

// Builds the text from the contours themselves rather than from the cells of the list, so it needs
// no open window.
CString SliceAreaListText()
{
    CString text;
    // The heading strings are joined without separators, so tabs between the titles have to be in
    // the strings themselves.
    text += LoadStringOrEmpty(IDS_COPY_LEVEL);
    text += LoadStringOrEmpty(IDS_COPY_POINTS);
    text += LoadStringOrEmpty(IDS_COPY_AREA);
    text += LoadStringOrEmpty(IDS_COL_ATTRIBUTE);
    text += "\n";
    CSliceBlockLock lock;
    for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
        const stSliceContour* c = lock.Contour(i);
        if (!c) break;
        // Tabs part the fields and the widths pad them: 57 points become " 57" and an area of 12.5
        // becomes "12.500" padded to 12 characters.
        text.AppendFormat(" %8s\t %3d\t %12.3f\t", LevelText(c->level).c_str(), c->pointCount, ShownArea(c));
        text += SliceAttributeText(c->attribute);
        text += "\n";
    }
    return text;
}

// ---- Dialog 1985 ---------------------------------------------------------------------------------

namespace {

constexpr UINT IDD_AREA_INFO = 1985;
constexpr int IDC_LEVEL = 1475, IDC_POINTS = 1628, IDC_AREA = 1314;
constexpr int IDC_GROUND = 1496, IDC_STORAGE = 1497, IDC_UNDECIDED = 1498;
constexpr int IDC_USE_VALID = 1963, IDC_USE_INVALID = 1962, IDC_INFO_CLOSE = 1188;

} // namespace

BEGIN_MESSAGE_MAP(CAreaInfo, CDialogEx)
    ON_EN_KILLFOCUS(IDC_AREA, OnArea)
    ON_COMMAND_RANGE(IDC_GROUND, IDC_UNDECIDED, OnAttribute)
    ON_COMMAND_RANGE(IDC_USE_INVALID, IDC_USE_VALID, OnUse)
    ON_BN_CLICKED(IDC_INFO_CLOSE, OnClose)
END_MESSAGE_MAP()

CAreaInfo::CAreaInfo(CWnd* parent) : CDialogEx(IDD_AREA_INFO, parent) {}

// Shows the members, so the caller has to fill them before DoModal. An attribute that is neither
// undecided nor storage shows as ground, and a use other than 1 as invalid.
BOOL CAreaInfo::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CString text;
    text.Format("[%8s]m", LevelText(m_Level).c_str());
    SetDlgItemText(IDC_LEVEL, text);
    text.Format("[%d]", m_PointCount);
    SetDlgItemText(IDC_POINTS, text);
    text.Format("%.3f", NoNegativeZero(m_Area, 3));
    SetDlgItemText(IDC_AREA, text);
    const int attribute = m_Attribute == SLICE_ATTR_UNDECIDED ? IDC_UNDECIDED
                          : m_Attribute == SLICE_ATTR_STORAGE ? IDC_STORAGE
                                                              : IDC_GROUND;
    CheckRadioButton(IDC_GROUND, IDC_UNDECIDED, attribute);
    CheckRadioButton(IDC_USE_INVALID, IDC_USE_VALID, m_QuantityUse == 1 ? IDC_USE_VALID : IDC_USE_INVALID);
    return TRUE;
}

// Enter moves on as Tab does.
BOOL CAreaInfo::PreTranslateMessage(MSG* msg)
{
    // Changed before the base class sees the message, so the dialog handles a Tab. The focus then
    // leaves the edit, and that is what makes OnArea take the typed value. On the close button
    // Enter stays Enter.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        const int id = focus && ::IsChild(m_hWnd, focus) ? ::GetDlgCtrlID(focus) : 0;
        if (id != IDC_INFO_CLOSE) msg->wParam = VK_TAB;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

// Takes the typed area when the edit loses the focus and writes it back with three decimals, so
// the user sees what was read.
void CAreaInfo::OnArea()
{
    m_Area = GetWindowDouble(GetDlgItem(IDC_AREA));
    CString text;
    text.Format("%.3f", NoNegativeZero(m_Area, 3));
    SetDlgItemText(IDC_AREA, text);
}

// Button ids 1496 to 1498 become 0 to 2. This holds as long as the attribute constants follow the
// button order: ground, storage, undecided.
void CAreaInfo::OnAttribute(UINT id) { m_Attribute = static_cast<int32_t>(id) - IDC_GROUND; }

void CAreaInfo::OnUse(UINT id) { m_QuantityUse = static_cast<int>(id) == IDC_USE_VALID ? 1 : 0; }

// ---- Dialog 2002 ---------------------------------------------------------------------------------

namespace {

constexpr UINT IDD_CONT_USE = 2002;
constexpr int IDC_VALID = 1961, IDC_INVALID = 1588, IDC_SET = 1765, IDC_USE_STOP = 1072;

} // namespace

BEGIN_MESSAGE_MAP(CContUse, CDialogEx)
    ON_BN_CLICKED(IDC_VALID, OnValid)
    ON_BN_CLICKED(IDC_INVALID, OnInvalid)
    ON_BN_CLICKED(IDC_SET, OnSet)
    ON_BN_CLICKED(IDC_USE_STOP, OnStop)
END_MESSAGE_MAP()

CContUse::CContUse(CWnd* parent) : CDialogEx(IDD_CONT_USE, parent) {}

// m_Use comes in as the caller's proposal and is brought to 0 or 1 first, since the caller stores
// it into the contours as it stands.
BOOL CContUse::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Use = m_Use ? 1 : 0;
    CheckDlgButton(IDC_VALID, m_Use ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_INVALID, m_Use ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

// ---- Dialog 1986 ---------------------------------------------------------------------------------

namespace {

constexpr UINT IDD_AREA_LIST = 1986;
constexpr int IDC_AREA_LIST = 1470, IDC_AREA_COPY = 1278;
// Empty rows below the last contour; OnRowClick ignores clicks on them.
constexpr int EXTRA_ROWS = 4;
constexpr int OPEN_MARGIN = 26;   // the list's width at opening: client width less this
constexpr int LIST_GAP = 3;       // pixels between the list and the button
constexpr int BUTTON_GAP = 2;     // pixels below the button

} // namespace

BEGIN_MESSAGE_MAP(CAreaList, CDialogEx)
    ON_BN_CLICKED(IDC_AREA_COPY, OnCopy)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAreaList::CAreaList(CWnd* parent) : CDialogEx(IDD_AREA_LIST, parent)
{
    // Set before Create, because Create runs OnInitDialog before it returns and handlers called
    // meanwhile find the pointer in place.
    g_AreaListDlg = this;
    Create(IDD_AREA_LIST, parent);
}

CAreaList::~CAreaList()
{
    // Clears the pointer only if it still means this object, so a list opened in the meantime
    // keeps its own.
    if (g_AreaListDlg == this) g_AreaListDlg = nullptr;
}

void CAreaList::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_AREA_LIST, m_List);
}

// The object owns itself: it must be made with new and must not be touched once its window is
// destroyed.
void CAreaList::PostNcDestroy() { delete this; }

// Fills the list once from the contour block; nothing in this class fills it again, so contours
// changed later show after the list is reopened. Row r holds contour r + 1, which OnRowClick
// relies on.
BOOL CAreaList::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_List.m_EditDisabled = true;
    m_List.m_OnCellClicked = [this](int row, int) { OnRowClick(row); };
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const UINT titles[] = {0, IDS_COL_LEVEL, IDS_COL_POINTS, IDS_COL_AREA, IDS_COL_ATTRIBUTE};
    for (int c = 0; c < 5; ++c) {
        // The flags for a column are inserted before its entry in m_ReadOnly is written by index.
        m_List.InsertReadOnlyFlag(c);
        m_List.InsertAlignFlag(c);
        m_List.m_ReadOnly[static_cast<size_t>(c)] = true;
        // The width of 60 is provisional; LayOut sets the real ones at the end.
        m_List.InsertColumn(c, c == 0 ? "No" : LoadStringOrEmpty(titles[c]), LVCFMT_RIGHT, 60);
    }
    m_List.ResetRows(g_SliceContourCount + EXTRA_ROWS);
    {
        CSliceBlockLock lock;
        for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
            const stSliceContour* c = lock.Contour(i);
            if (!c) break;
            const int row = i - 1;
            CString text;
            text.Format("%4d", i);
            m_List.SetItemText(row, 0, text);
            text.Format(" %8s", LevelText(c->level).c_str());
            m_List.SetItemText(row, 1, text);
            text.Format(" %3d", c->pointCount);
            m_List.SetItemText(row, 2, text);
            text.Format(" %12.3f", ShownArea(c));
            m_List.SetItemText(row, 3, text);
            m_List.SetItemText(row, 4, SliceAttributeText(c->attribute));
        }
    }
    CRect client;
    GetClientRect(&client);
    LayOut(client.Width(), client.Height(), client.Width() - OPEN_MARGIN);
    return TRUE;
}

// Leaves the width of two vertical scroll bars out of the column widths. The list window itself
// still gets the full client width.
void CAreaList::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    LayOut(cx, cy, cx - 2 * GetSystemMetrics(SM_CXVSCROLL));
}

// The button 2 pixels above the bottom, the list down to 3 pixels above it;
// "No" a tenth of width, the other four columns share the rest.
void CAreaList::LayOut(int cx, int cy, int width)
{
    // WM_SIZE can arrive while the dialog is being created, before DoDataExchange has attached the
    // list.
    if (!m_List.m_hWnd) return;
    int listBottom = cy;
    if (CWnd* button = GetDlgItem(IDC_AREA_COPY)) {
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        // With a client height of 300 and a button 24 high the button goes to 274 and the list
        // ends at 271.
        const int top = cy - r.Height() - BUTTON_GAP;
        button->SetWindowPos(nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        listBottom = top - LIST_GAP;
    }
    m_List.SetWindowPos(nullptr, 0, 0, cx, std::max(listBottom, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    // A very narrow window would make the width negative. A width of 400 gives 40 for "No" and 90
    // for the other columns.
    const int w = std::max(width, 0);
    m_List.SetColumnWidth(0, w / 10);
    for (int c = 1; c < 5; ++c) m_List.SetColumnWidth(c, (w - w / 10) / 4);
}

void CAreaList::OnCopy() { PutSliceTextOnClipboard(m_hWnd, SliceAreaListText()); }

void CAreaList::OnRowClick(int row)
{
    const int32_t n = row + 1;
    // Checked against the present count, since the window is modeless and the contours may have
    // changed since the rows were filled.
    if (row < 0 || n > g_SliceContourCount) return;
    g_SliceHighlight = n;
    RedrawMainViewFull();
}

void CAreaList::OnDestroy()
{
    g_SliceHighlight = 0;
    if (g_AreaListDlg == this) g_AreaListDlg = nullptr;
    RedrawMainView();
    CDialogEx::OnDestroy();
}

// DestroyWindow ends in PostNcDestroy, which deletes the object, so the pointer is not used after
// it. Nor is the result of new kept: the constructor has stored it in g_AreaListDlg.
void ToggleSliceAreaList(CWnd* frame)
{
    ClearEditState();
    ResetSelection();
    if (g_AreaListDlg) {
        g_AreaListDlg->DestroyWindow();
        return;
    }
    new CAreaList(frame);
}

// ---- Mode 33 ---------------------------------------------------------------------------------------

CEModeContUse::CEModeContUse()
{
    g_PickPointA = g_PickPointB = 0;
    ClearPointSelection();
    g_SliceHighlight = 0;
    g_EditOp = EDIT_OP_SLICE;
    // Made once for the life of the mode, as OnMouseMove needs it at each step of a drag.
    m_Pen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
}

void CEModeContUse::Activate()
{
    ShowModePrompt(USE_PROMPT, false);
    // A release that belongs to a press from before the activation is thereby ignored.
    m_Pressed = false;
    RedrawMainView();
}

void CEModeContUse::OnLButtonDown(UINT, CPoint point)
{
    m_Pressed = true;
    m_Press = point;
}

void CEModeContUse::OnMouseMove(UINT, CPoint point)
{
    // Repainted before the new line is drawn, so that the line of the previous move does not stay
    // on the screen.
    RepaintMainView(false);
    if (!m_Pressed) return;
    CViewDrawDC dc(false);
    if (!dc) return;
    CPen* old = dc->SelectObject(&m_Pen);
    dc->MoveTo(m_Press);
    dc->LineTo(point);
    // The old pen goes back in before the drawing context ends, because a GDI pen must not be
    // deleted while selected.
    dc->SelectObject(old);
}

void CEModeContUse::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_Pressed) return;
    // The drag is ended before the modal dialog opens, so its message loop cannot meet a drag
    // still in progress.
    m_Pressed = false;
    ShowQuantityUseDialog(flags, m_Press.x, m_Press.y, point.x, point.y);
    RedrawMainView();
}

void CEModeContUse::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_CONT_USE); }

void CEModeContUse::OnEnd()
{
    g_EditOp = 0;
    g_SliceHighlight = 0;
}

// ---- Mode 34 ---------------------------------------------------------------------------------------

CEModeContInfo::CEModeContInfo() { g_SliceHighlight = 0; }

void CEModeContInfo::Activate()
{
    g_PickPointA = g_PickPointB = 0;
    ClearPointSelection();
    g_EditOp = EDIT_OP_SLICE;
    m_Pressed = false;
    RedrawMainView();
}

void CEModeContInfo::OnLButtonDown(UINT, CPoint point)
{
    m_Pressed = true;
    m_Press = point;
}

void CEModeContInfo::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_Pressed) return;
    m_Pressed = false;
    // A press and release that do not make a click are dropped, so a drag opens nothing in this
    // mode.
    if (IsModeClick(m_Press, point)) ShowContourAreaInfo(flags, point.x, point.y);
    g_EditOp = EDIT_OP_SLICE;
}

void CEModeContInfo::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_CONT_INFO); }

void CEModeContInfo::OnEnd()
{
    g_EditOp = 0;
    g_SliceHighlight = 0;
}
