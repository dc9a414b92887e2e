// The reverse width-stake window; see ReverseStakeDlg.h.
#include "alignment/ReverseStakeDlg.h"

#include "alignment/IpPoints.h"
#include "alignment/PlusStationEdits.h"
#include "alignment/RouteSettings.h"
#include "alignment/RouteWindows.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/SliceContours.h"
#include "dxf/DxfStore.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"

#include <algorithm>
#include <cstdio>

// Runs the modeless stake window from a picked point to the figures shown and the lines drawn.
// ComputeAt fills m_Result, ShowResult writes it to the controls, and the edit handlers change
// that same record and then redraw the view. DrawReverseWidthStake finds the window through
// g_ReverseStakeDlg and draws from the record too, so text and lines agree after a redraw. The
// valid flag gates the flow: while it is false the result controls are disabled, the value
// handlers return at once and nothing is drawn.
double g_ReverseStakeStep = 0.01;

namespace {

// The ids from IDC_VERTEX to IDC_POINT must stay consecutive, because the message map routes them
// to OnSnap as one range; IDC_FREE lies apart and has its own entry.
constexpr UINT IDC_FREE = 2520, IDC_VERTEX = 2645, IDC_LINE = 2646, IDC_INTERSECTION = 2647, IDC_POINT = 2648;
constexpr UINT IDC_CHAINAGE = 2642, IDC_OFFSET = 2643, IDC_TRANSFER = 2644, IDC_STEP = 2655;
constexpr UINT IDC_COPY = 2654, IDC_RECALC = 2656;
constexpr UINT IDC_ELEMENT = 2649, IDC_GIVEN_X = 2650, IDC_GIVEN_Y = 2651, IDC_CENTRE_X = 2652, IDC_CENTRE_Y = 2653;
constexpr UINT IDC_SIDE = 2657, IDC_ANGLE = 2658;
// Chainage and offset are in both lists: they are disabled as controls here and emptied as texts
// through RESULT_TEXTS.
constexpr UINT RESULT_CONTROLS[] = {IDC_CHAINAGE, IDC_OFFSET, IDC_TRANSFER, IDC_COPY, IDC_RECALC};
constexpr UINT RESULT_TEXTS[] = {IDC_ELEMENT, IDC_CHAINAGE, IDC_OFFSET, IDC_GIVEN_X, IDC_GIVEN_Y,
                                 IDC_CENTRE_X, IDC_CENTRE_Y, IDC_SIDE, IDC_ANGLE};
constexpr double MIN_OFFSET = 0.001;
constexpr double MAX_OFFSET = 8.988465674311579e+307;
constexpr double MIN_STEP = 0.001;
const char* const COPY_DONE = "クリップボード出力終了";
const char* const PLUS_LIMIT = "測点数が制限に達しました。";

CString Fixed3(double v)
{
    CString text;
    text.Format("%.3f", v);
    return text;
}

void RedrawFull()
{
    g_RedrawFlags = -1;
    RedrawMainView();
}

} // namespace

BEGIN_MESSAGE_MAP(CHaba_Gyaku, CDialogEx)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_FREE, IDC_FREE, OnSnap)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_VERTEX, IDC_POINT, OnSnap)
    ON_EN_KILLFOCUS(IDC_CHAINAGE, OnChainageDone)
    ON_EN_KILLFOCUS(IDC_OFFSET, OnOffsetDone)
    ON_EN_KILLFOCUS(IDC_STEP, OnStepDone)
    ON_BN_CLICKED(IDC_COPY, OnCopy)
    ON_BN_CLICKED(IDC_TRANSFER, OnTransfer)
    ON_BN_CLICKED(IDC_RECALC, OnRecalculate)
    ON_WM_CLOSE()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CHaba_Gyaku::CHaba_Gyaku() : CDialogEx(IDD)
{
    // Set before Create, which sends the dialog's initialisation message before it returns, so the
    // global already points here while OnInitDialog runs.
    g_ReverseStakeDlg = this;
    Create(IDD, nullptr);
}

CHaba_Gyaku::~CHaba_Gyaku()
{
    if (g_ReverseStakeDlg == this) g_ReverseStakeDlg = nullptr;
}

BOOL CHaba_Gyaku::DestroyWindow()
{
    // Cleared first, so drawing and RefreshReverseStakePlusCopy find no window while the rest is
    // torn down. The comparison keeps a pointer to another instance intact.
    if (g_ReverseStakeDlg == this) g_ReverseStakeDlg = nullptr;
    if (g_MainView) HideAlphaMessage();
    if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_HABA_GYAKU);
    return CDialogEx::DestroyWindow();
}

void CHaba_Gyaku::PostNcDestroy()
{
    if (g_ReverseStakeDlg == this) g_ReverseStakeDlg = nullptr;
    // The window owns itself: it must be created with new, and no member may be touched once it
    // has been destroyed.
    delete this;
}

void CHaba_Gyaku::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_CHAINAGE, m_ChainageEdit);
    DDX_Control(dx, IDC_OFFSET, m_OffsetEdit);
}

BOOL CHaba_Gyaku::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the two edit members to their controls;
    // the settings below rely on that.
    CDialogEx::OnInitDialog();
    m_Step = g_ReverseStakeStep >= MIN_STEP ? g_ReverseStakeStep : 0.01;
    // The table counts from 1, so the first station is at index 1 and the last at the count
    // itself. With fewer than two stations the range stays at its defaults, 0 to 10.
    if (g_RsnStationCount >= 2 && g_RsnStations) {
        m_FirstChainage = g_RsnStations[1].chainage;
        m_LastChainage = g_RsnStations[g_RsnStationCount].chainage;
    }
    SetDlgItemText(IDC_STEP, Fixed3(m_Step));
    CheckRadioButton(IDC_FREE, IDC_FREE, IDC_FREE);
    const bool dxf = g_DxfVertexCount > 0;
    for (UINT id : {IDC_VERTEX, IDC_LINE, IDC_INTERSECTION}) GetDlgItem(id)->EnableWindow(dxf);
    GetDlgItem(IDC_POINT)->EnableWindow(g_RndCount > 0);
    m_ChainageEdit.m_nDigits = m_OffsetEdit.m_nDigits = 3;
    m_ChainageEdit.m_strFormat = m_OffsetEdit.m_strFormat = "%.3f";
    SetRanges();
    ClearResult();
    return TRUE;
}

BOOL CHaba_Gyaku::PreTranslateMessage(MSG* msg)
{
    // Enter becomes Tab, so it moves the focus on and the kill-focus handler takes the typed
    // value.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

stStakeAlignment CHaba_Gyaku::Alignment()
{
    // Built anew for each call from the global tables, so no pointer is held across a
    // recalculation. A missing station table gives a count of 0, and the IP count is capped at the
    // table size.
    stStakeAlignment a;
    a.stations = g_RsnStations;
    a.count = g_RsnStations ? g_RsnStationCount : 0;
    a.ips = g_IpPoints;
    a.ipCount = std::min<int32_t>(g_IpCount, IP_TABLE_SIZE);
    a.startChainage = g_RsnStartChainage;
    return a;
}

void CHaba_Gyaku::SetRanges()
{
    // Ordered by size, since the range test in OnChainageDone needs the minimum below the maximum.
    m_ChainageEdit.m_dMin = std::min(m_FirstChainage, m_LastChainage);
    m_ChainageEdit.m_dMax = std::max(m_FirstChainage, m_LastChainage);
    m_OffsetEdit.m_dMin = MIN_OFFSET;
    m_OffsetEdit.m_dMax = MAX_OFFSET;
    m_ChainageEdit.m_dStep = m_OffsetEdit.m_dStep = m_Step;
}

void CHaba_Gyaku::EnableResult(bool on)
{
    for (UINT id : RESULT_CONTROLS) GetDlgItem(id)->EnableWindow(on);
}

void CHaba_Gyaku::ClearResult()
{
    m_Result = stReverseStake{};
    EnableResult(false);
    for (UINT id : RESULT_TEXTS) SetDlgItemText(id, "");
}

void CHaba_Gyaku::ShowResult()
{
    m_ChainageEdit.SetValue(m_Result.chainage);
    m_OffsetEdit.SetValue(m_Result.offset);
    SetDlgItemText(IDC_ELEMENT, StakeElementName(m_Result.element));
    SetDlgItemText(IDC_GIVEN_X, Fixed3(m_Result.px));
    SetDlgItemText(IDC_GIVEN_Y, Fixed3(m_Result.py));
    SetDlgItemText(IDC_CENTRE_X, Fixed3(m_Result.cx));
    SetDlgItemText(IDC_CENTRE_Y, Fixed3(m_Result.cy));
    SetDlgItemText(IDC_SIDE, StakeSideText(m_Result.side));
    SetDlgItemText(IDC_ANGLE, CrossAngleText(ReverseStakeCrossAngle(m_Result), '-').c_str());
    EnableResult(true);
}

void CHaba_Gyaku::ComputeAt(double x, double y)
{
    m_Result = ComputeReverseStake(Alignment(), x, y);
    if (!m_Result.valid) {
        ClearResult();
        return;
    }
    // Only the clothoid and egg elements (2 to 4) are refined by the station computation; a
    // straight (0) or an arc (1) keeps the direct result.
    if (m_Result.element >= STAKE_ELEMENT_CLOTHOID_IN)
        RefineReverseStake(Alignment(), StationSettingsFromGlobals(), m_LastChainage, m_Result.chainage, &m_Result);
    ShowResult();
}

void CHaba_Gyaku::RefreshPlusCopy()
{
    // Dropping the result also takes its lines off the view at the redraw, as drawing stops at an
    // invalid result.
    ClearResult();
    RedrawFull();
}

void RefreshReverseStakePlusCopy()
{
    if (auto* dlg = static_cast<CHaba_Gyaku*>(g_ReverseStakeDlg)) dlg->RefreshPlusCopy();
}

void CHaba_Gyaku::OnSnap(UINT id)
{
    switch (id) {
    case IDC_VERTEX: m_Snap = STAKE_SNAP_VERTEX; break;
    case IDC_LINE: m_Snap = STAKE_SNAP_LINE; break;
    case IDC_INTERSECTION: m_Snap = STAKE_SNAP_INTERSECTION; break;
    case IDC_POINT: m_Snap = STAKE_SNAP_POINT; break;
    default: m_Snap = STAKE_SNAP_FREE; break;
    }
}

void CHaba_Gyaku::OnChainageDone()
{
    if (!m_Result.valid) return;
    const double w = m_ChainageEdit.GetValue();
    // A chainage outside the range leaves the result as it was, and ShowResult below puts the old
    // value back in the field.
    if (w >= m_ChainageEdit.m_dMin && w <= m_ChainageEdit.m_dMax) {
        m_Result.chainage = w;
        // The given point must still be the old one here, because the refinement picks the stake
        // nearer to it and so stays on the same side.
        RefineReverseStake(Alignment(), StationSettingsFromGlobals(), m_LastChainage, w, &m_Result);
        int32_t ip = 0;
        // The new chainage may lie on another element, which decides the name shown and whether
        // the green line is drawn.
        m_Result.element = StakeElementAt(Alignment(), w, &ip);
    }
    m_ChainageEdit.ApplyLimits();
    ShowResult();
    RedrawFull();
}

void CHaba_Gyaku::OnOffsetDone()
{
    if (!m_Result.valid) return;
    SetReverseStakeOffset(&m_Result, m_OffsetEdit.GetValue(), Alignment());
    ShowResult();
    RedrawFull();
}

void CHaba_Gyaku::OnStepDone()
{
    CString text;
    GetDlgItemText(IDC_STEP, text);
    const double v = TypedNumber(text.GetString());
    // A rejected step changes nothing and the field returns to the current one: with a step of
    // 0.01, typing 0.0005 brings back 0.010.
    if (v >= MIN_STEP && v <= MAX_OFFSET) {
        m_Step = v;
        g_ReverseStakeStep = v;
        SetRanges();
    }
    SetDlgItemText(IDC_STEP, Fixed3(m_Step));
}

BOOL CHaba_Gyaku::OnMouseWheel(UINT, short, CPoint)
{
    // The wheel stepped the focused value field: take it as typed.
    const CWnd* focus = GetFocus();
    const HWND focused = focus ? focus->m_hWnd : nullptr;
    if (focused && focused == m_ChainageEdit.m_hWnd) OnChainageDone();
    else if (focused && focused == m_OffsetEdit.m_hWnd) OnOffsetDone();
    return TRUE;
}

void CHaba_Gyaku::OnCopy()
{
    if (!m_Result.valid) return;
    const std::string text = ReverseStakeCopyText(m_Result, !m_HeaderCopied);
    if (!PutSliceTextOnClipboard(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : m_hWnd, text.c_str())) return;
    // Set only after the clipboard took the text, so a failed first copy still has the header on
    // the next try.
    m_HeaderCopied = true;
    AfxMessageBox(COPY_DONE, MB_ICONINFORMATION);
}

bool CHaba_Gyaku::Transfer()
{
    bool added = false;
    // False is returned only when the plus stations are full. A chainage that adds no entry counts
    // as success and leaves the list window alone.
    if (!TransferPlusStation(m_Result.chainage, &added)) {
        AfxMessageBox(PLUS_LIMIT, MB_ICONERROR);
        return false;
    }
    if (!added) return true;
    // An open list is sorted and refreshed in place; otherwise a new list window is opened.
    if (g_PlslistDlg) {
        SortPlusStations();
        RefreshPlusStationList();
    } else {
        new CPlslist(nullptr);
    }
    return true;
}

void CHaba_Gyaku::OnTransfer()
{
    if (m_Result.valid) Transfer();
}

void CHaba_Gyaku::OnRecalculate()
{
    // The stations are computed again even without a result or when the transfer fails.
    if (m_Result.valid) Transfer();
    CalcAlignmentStations();
    RefreshRouteStationList();
    RedrawFull();
}

// ---- Drawing ------------------------------------------------------------------------------------

void DrawReverseWidthStake(CDC* dc)
{
    auto* dlg = static_cast<CHaba_Gyaku*>(g_ReverseStakeDlg);
    if (!dlg || !dc || g_View3D) return;
    const stReverseStake& r = dlg->Result();
    if (!r.valid) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    auto inside = [](double X, double Y, POINT* p) {
        const double w[3] = {X, Y, 0};
        int x = 0, y = 0;
        if (ProjectPointXY(&g_ViewProj, w, &x, &y) != 0) return false;
        *p = {x, y};
        // Points on the border count as outside. Since line needs both ends inside, a line with
        // one end out of view is left out whole, not clipped.
        return x > 0 && x < g_ViewWidth && y > 0 && y < g_ViewHeight;
    };
    auto line = [&](COLORREF color, double x1, double y1, double x2, double y2) {
        POINT a{}, b{};
        if (!inside(x1, y1, &a) || !inside(x2, y2, &b)) return;
        CPen pen(PS_SOLID, 2, color);
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(a.x, a.y);
        dc->LineTo(b.x, b.y);
        // The old pen goes back before the local one is destroyed, as a GDI pen must not be
        // deleted while selected.
        dc->SelectObject(old);
    };
    line(RGB(255, 0, 0), r.px, r.py, r.cx, r.cy);
    if (r.element >= STAKE_ELEMENT_CLOTHOID_IN) line(RGB(0, 255, 0), r.chordX, r.chordY, r.footX, r.footY);
}
