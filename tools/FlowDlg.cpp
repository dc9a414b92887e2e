// The water-run settings window; see FlowDlg.h.

#include "tools/FlowDlg.h"

#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/WindowHelpers.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/base/CString.h"
#include "platform/res/Resources.h"
#include "tools/WaterRun.h"
#include "ui/DlgNumbers.h"
#include "app/ViewRequests.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int IDC_TAB = 1917;
constexpr int IDC_PAGE_FRAME = 1612;
constexpr int IDC_ORIGIN_X = 1027, IDC_ORIGIN_Y = 1028, IDC_INTERVAL = 1571, IDC_COUNT = 1572, IDC_ROTATION = 1570;
constexpr int IDC_ARROW_INTERVAL = 1023, IDC_MAIN_SWATCH = 1192, IDC_ARROW_SWATCH = 1193, IDC_KEEP_OLD = 1163;
constexpr int IDC_REDRAW = 1458, IDC_CLEAR = 1048;
constexpr UINT IDS_TAB_AREA = 5287;     // "エリア"
constexpr UINT IDS_TAB_DRAWING = 5717;  // "動作"
// ShowPage shows one of these lists and hides the other. A control in neither list stays visible
// on both tabs, and an id the dialog lacks is skipped.
constexpr int AREA_PAGE[] = {1027, 1028, 1571, 1572, 1570, 1458, 1921, 1922, 1923, 1924, 1928};
constexpr int DRAWING_PAGE[] = {1023, 1192, 1193, 1163, 1925, 1926, 1927};
constexpr double LENGTH_STEP = 0.001;   // smaller changes of a length redraw nothing
// In decimal degrees, the unit in which the rotation is stored, not in the d.mmss of its edit.
constexpr double ANGLE_STEP = 1e-9;

// Back-buffer colour 0x00RRGGBB of a COLORREF 0x00BBGGRR.
int32_t BufferColor(int32_t colorRef)
{
    // Red, 0x000000FF as a COLORREF, becomes 0x00FF0000.
    return static_cast<int32_t>(ColorToRgb(static_cast<COLORREF>(colorRef)));
}

// The flags are set first because UpdateWindow has the view paint before it returns. With
// redrawAll every bit is set (-1), otherwise only the lowest.
void RedrawForChange()
{
    g_RedrawFlags = g_FlowSettings.redrawAll ? -1 : 1;
    if (g_MainView && IsWindow(g_MainView->GetSafeHwnd())) {
        g_MainView->InvalidateRect(nullptr, FALSE);
        g_MainView->UpdateWindow();
    }
}

// The edit's whole text as a number; false (v untouched) when it is empty, or,
// after saying so, when it is no number. The rotation is d.mmss: one with 60
// minutes or seconds (12.6000 for 13 degrees) is refused too.
bool ReadNumber(CWnd* dialog, int id, double* v)
{
    bool empty = false;
    const bool taken =
        id == IDC_ROTATION ? TakeTypedDms(dialog, id, v, &empty) : TakeTypedNumber(dialog, id, v, &empty);
    // True means that v holds a typed number, so OnEditLeft can use it without testing for an
    // empty edit.
    return taken && !empty;
}

} // namespace

// The range entries rely on neighbouring ids: IDC_ROTATION to IDC_COUNT is 1570 to 1572 and so
// takes in IDC_INTERVAL, 1571. Renumbering one of these controls can cut it off from OnEditLeft.
BEGIN_MESSAGE_MAP(CFlowDlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_NOTIFY(TCN_SELCHANGE, IDC_TAB, OnTabChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ARROW_INTERVAL, IDC_ARROW_INTERVAL, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ORIGIN_X, IDC_ORIGIN_Y, OnEditLeft)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ROTATION, IDC_COUNT, OnEditLeft)
    ON_BN_CLICKED(IDC_REDRAW, OnRedraw)
    ON_BN_CLICKED(IDC_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_KEEP_OLD, OnKeepOld)
END_MESSAGE_MAP()

CFlowDlg::CFlowDlg() : CDialogEx(IDD) { Create(IDD, nullptr); }

CFlowDlg::~CFlowDlg()
{
    // The pointer is left alone when it already names another window.
    if (g_FlowDlg == this) g_FlowDlg = nullptr;
}

void CFlowDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_TAB, m_Tab);
}

BOOL CFlowDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    g_FlowSettings = g_FlowDefaults;
    // DestroyWindow runs the old window's PostNcDestroy, which clears g_FlowDlg and deletes the
    // old object. The pointer may therefore take the new window only afterwards.
    if (g_FlowDlg && g_FlowDlg != this && IsWindow(g_FlowDlg->GetSafeHwnd())) g_FlowDlg->DestroyWindow();
    g_FlowDlg = this;
    m_Tab.InsertItem(0, LoadStringOrEmpty(IDS_TAB_AREA));
    m_Tab.InsertItem(1, LoadStringOrEmpty(IDS_TAB_DRAWING));
    // The drawing page lies right of the dialog in its frame: onto the tab page with it.
    const int shift = DialogItemRect(this, IDC_PAGE_FRAME).left;
    // With the frame's left at 300, a control at 320 moves to 20; its top and size stay.
    for (int id : DRAWING_PAGE) {
        CWnd* item = GetDlgItem(id);
        if (!item) continue;
        CRect r = DialogItemRect(this, id);
        item->SetWindowPos(nullptr, r.left - shift, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    if (CWnd* frame = GetDlgItem(IDC_PAGE_FRAME)) frame->ShowWindow(SW_HIDE);
    // This order fixes the swatch indices: 0 is the main colour and 1 the arrow colour, as OnPaint
    // and OnLButtonUp expect.
    m_Swatches.Take(this, {IDC_MAIN_SWATCH, IDC_ARROW_SWATCH});
    ShowPage(0);
    // Cleared before the copy, so that the saved settings start with valid 0 too.
    g_FlowSettings.valid = 0;
    g_FlowSettingsSaved = g_FlowSettings;
    g_FlowDragState = FLOW_DRAG_IDLE;
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

void CFlowDlg::ShowPage(int page)
{
    m_Page = page;
    // The box changes only by its own clicks: set here, not in the paint, so that a
    // paint between its toggle and its notification cannot undo the click.
    CheckDlgButton(IDC_KEEP_OLD, g_FlowSettings.redrawAll == 0 ? BST_CHECKED : BST_UNCHECKED);
    for (int id : AREA_PAGE)
        if (CWnd* item = GetDlgItem(id)) item->ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
    for (int id : DRAWING_PAGE)
        if (CWnd* item = GetDlgItem(id)) item->ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
    // The paint that follows fills the fields of the new page, as WriteFields goes by m_Page.
    Invalidate(FALSE);
}

void CFlowDlg::OnTabChange(NMHDR*, LRESULT* result)
{
    // Any selection other than 1, also -1 for none, gives the first page.
    ShowPage(m_Tab.GetCurSel() == 1 ? 1 : 0);
    if (result) *result = 0;
}

BOOL CFlowDlg::PreTranslateMessage(MSG* msg)
{
    // Enter moves on like Tab, so that the edit left takes its value.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
    // With the key rewritten, Enter does not press the default button either, which would close
    // the window through OnOK.
    return CDialogEx::PreTranslateMessage(msg);
}

void CFlowDlg::ShowField(int id, const std::string& text)
{
    CString shown;
    GetDlgItemText(id, shown);
    // The second test matters when the typed text already equals the formatted one: the edit needs
    // no new text, but m_Shown must still learn it, or the field would go on counting as changed.
    if (text != shown.GetString() || m_Shown.Changed(this, id)) m_Shown.ShowText(this, id, text);
}

void CFlowDlg::WriteFields()
{
    const stFlowSettings& s = g_FlowSettings;
    if (m_Page == 0) {
        ShowField(IDC_ORIGIN_X, StringPrintf(" %5.3f", s.aX));
        ShowField(IDC_ORIGIN_Y, StringPrintf(" %5.3f", s.aY));
        ShowField(IDC_INTERVAL, StringPrintf(" %5.3f", s.interval));
        ShowField(IDC_COUNT, StringPrintf(" %d ", static_cast<int>(s.count)));
        // A rotation a hair below a full turn shows north, 0.0000, not 360.0000.
        ShowField(IDC_ROTATION, StringPrintf(" %8.4f", DirectionDms(s.rotation)));
    } else {
        ShowField(IDC_ARROW_INTERVAL, StringPrintf(" %5.3f", s.arrowInterval));
    }
}

// The texts are taken from the settings at each paint, so a handler only has to change
// g_FlowSettings and invalidate the window.
void CFlowDlg::OnPaint()
{
    WriteFields();
    CPaintScope paint(this);
    CDC* dc = paint.Dc();
    if (!dc || m_Page != 1) return;
    m_Swatches.Fill(dc, 0, static_cast<COLORREF>(g_FlowSettings.mainSwatch));
    m_Swatches.Fill(dc, 1, static_cast<COLORREF>(g_FlowSettings.arrowSwatch));
}

// A field left as shown (rounded) keeps the value it stands for; only a
// changed text is read.
void CFlowDlg::OnEditLeft(UINT id)
{
    // An interval of 1.23456 is shown as 1.235; leaving that edit untouched returns here, and the
    // stored value keeps its further digits.
    if (!m_Shown.Changed(this, static_cast<int>(id))) return;
    stFlowSettings& s = g_FlowSettings;
    double v = 0;
    if (!ReadNumber(this, static_cast<int>(id), &v)) {
        // The setting is unchanged, and the repaint puts its text back over the refused one.
        Invalidate(FALSE);
        return;
    }
    bool changed = false;
    switch (id) {
    case IDC_ORIGIN_X:
    case IDC_ORIGIN_Y: {
        double& field = id == IDC_ORIGIN_X ? s.aX : s.aY;
        // Compared before the store. Typing 10.0004 over 10.0000 is stored but, being under
        // LENGTH_STEP, asks for no redraw of the view.
        changed = std::fabs(v - field) >= LENGTH_STEP;
        field = v;
        // Runs once the new value is in s, as it works on the settings themselves; the interval
        // and rotation cases do the same.
        FlowPlaceB(s);
        break;
    }
    case IDC_INTERVAL:
        // Zero or a negative interval is replaced by 1, which the repaint then shows.
        if (v <= 0) v = 1.0;
        changed = std::fabs(v - s.interval) >= LENGTH_STEP;
        s.interval = v;
        FlowPlaceB(s);
        break;
    case IDC_COUNT: {
        // The fraction is dropped, so 7.9 counts as 7, and the limits are applied while the value
        // is still a double: a huge number is never cast to int32_t.
        const double whole = std::trunc(v);
        const int32_t count = whole < FLOW_COUNT_MIN ? FLOW_COUNT_MIN
                              : whole > FLOW_COUNT_MAX ? FLOW_COUNT_MAX : static_cast<int32_t>(whole);
        changed = count != s.count;
        s.count = count;
        break;
    }
    case IDC_ROTATION: {
        double degrees = 0;
        // The typed 12.3000 is 12 degrees 30 minutes and becomes 12.5. The next lines bring it
        // into one turn: 370 becomes 10, and -90 becomes 270.
        ConvertDegDms(v, DMS_TO_DEGREES, &degrees);
        if (degrees >= 360.0) degrees -= 360.0;
        else if (degrees < 0) degrees += 360.0;
        changed = std::fabs(degrees - s.rotation) > ANGLE_STEP;
        s.rotation = degrees;
        FlowPlaceB(s);
        break;
    }
    case IDC_ARROW_INTERVAL:
        // A negative spacing becomes 0, for which FlowArrowFractions returns no arrow positions.
        if (v < 0) v = 0;
        changed = v != s.arrowInterval;
        s.arrowInterval = v;
        break;
    default: break;
    }
    Invalidate(FALSE);
    // Shows the accepted value at once, before the redraw of the view begins.
    UpdateWindow();
    if (changed) RedrawForChange();
}

void CFlowDlg::OnRedraw()
{
    g_FlowSettings.kind = FLOW_KIND_AREA;
    // PostNcDestroy reads this flag to decide whether closing the window must redraw the view.
    g_FlowSettings.valid = 1;
    RedrawMainViewFull();
}

void CFlowDlg::OnClear()
{
    // Origin, interval, count and rotation stay, so a later OnRedraw works with the same values.
    g_FlowSettings.kind = FLOW_KIND_POINT;
    g_FlowSettings.valid = 0;
    RedrawMainViewFull();
}

// The sense is inverted: a ticked box stores 0, and RedrawForChange then sets the flags to 1
// instead of -1. The click itself redraws nothing.
void CFlowDlg::OnKeepOld() { g_FlowSettings.redrawAll = IsDlgButtonChecked(IDC_KEEP_OLD) == BST_CHECKED ? 0 : 1; }

void CFlowDlg::OnLButtonUp(UINT flags, CPoint point)
{
    CDialogEx::OnLButtonUp(flags, point);
    stFlowSettings& s = g_FlowSettings;
    // On the first page the swatches are hidden, and -1 keeps a click there from hitting one.
    const int hit = m_Page == 1 ? m_Swatches.HitTest(point) : -1;
    bool chosen = false;
    if (hit >= 0) {
        COLORREF color = 0;
        if (ChooseSwatchColor(this, &color)) {
            (hit == 0 ? s.mainSwatch : s.arrowSwatch) = static_cast<int32_t>(color);
            chosen = true;
        }
    }
    // The buffer colours are derived from the swatches at every click, so they agree with them
    // even when no new colour was chosen.
    s.mainColor = BufferColor(s.mainSwatch);
    s.arrowColor = BufferColor(s.arrowSwatch);
    if (!chosen) return;
    Invalidate(FALSE);
    RedrawForChange();
}

// The window is modeless, so it has to be destroyed; the base handler's EndDialog would only hide
// it.
void CFlowDlg::OnOK() { DestroyWindow(); }

void CFlowDlg::OnCancel() { DestroyWindow(); }

void CFlowDlg::PostNcDestroy()
{
    if (g_FlowDlg == this) g_FlowDlg = nullptr;
    // Read before the flag is cleared, while the redraw comes after, so that the view already
    // finds valid 0.
    const bool shown = g_FlowSettings.valid != 0;
    g_FlowSettings.valid = 0;
    g_FlowDragState = FLOW_DRAG_IDLE;
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(MODE_WATER_RUN))
        modes->RemoveMode(MODE_WATER_RUN);
    if (shown) RedrawMainViewFull();
    // Must stay last, as no member may be used after it; the object therefore has to come from
    // new.
    delete this;
}
