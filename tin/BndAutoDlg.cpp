// The automatic-outline dialog: the maximum distance, the questions about an
// existing outline, the run with its stop button, and the failure messages.

#include "tin/BndAutoDlg.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "app/PickLists.h"
#include "platform/res/Resources.h"
#include "render/ViewHistory.h"
#include "tin/AutoOutlineCommand.h"
#include "tin/Tin.h"
#include "tin/TinUi.h"
#include "ui/AlphaMessage.h"
#include "ui/Progress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Drives one outline trace from a modal dialog so that a failed run leaves the outline as it was.
// OnExecute clamps the distance, takes a snapshot, lets PrepareOutline settle what becomes of an
// existing outline, then calls CalcAutoOutline; on failure it restores the snapshot and shows
// FailureText. The walk pumps messages while it redraws, so OnCancel can run in the middle of
// OnExecute, and the two meet through m_Busy and m_AbortRequest. The outline, the pick lists and
// the points' marks are globals changed in place, which makes the order of the steps in OnExecute
// matter.
CBndAuto* g_BndAutoDlg = nullptr;

namespace {

constexpr int IDD_BND_AUTO = 1987;
constexpr int IDC_DISTANCE = 1563;
constexpr int IDC_RUN = 2126;
constexpr UINT IDI_RUN = 372, IDI_CLOSE = 373;
constexpr double ICON_UNITS = 16;

constexpr UINT IDS_CLEAR_ASK = 5504;         // "現在の外周は解除されます\n よろしいですか"
constexpr UINT IDS_ADD_ASK = 5503;           // "現在の外周に追加します\n よろしいですか"
constexpr UINT IDS_LIMIT = 5844;             // "外周点数が制限に達しています。"
constexpr UINT IDS_CROSSED = 5451;           // "外周ラインが交差しました"
constexpr UINT IDS_FAILED = 5580;            // "自動外周処理失敗"
constexpr UINT IDS_NO_MEMORY = 5380;         // "メモリが不足しています。"
constexpr UINT SHADOW_ERROR_OK = 16;
constexpr const char* TEXT_INSIDE_NOTE = "\r\r※【いいえ】を押すと現在の外周内の点のみを\r　使用して外周計算を行います";
constexpr const char* TEXT_STOP = "中止";
constexpr const char* TEXT_RUNNING = "計算中 ...";
constexpr const char* TEXT_RIGHT_CLICK = "画面上を右クリックでも中止できます。";
constexpr const char* TEXT_NO_POINT = "外周を作成できる有効な点がありません。";
constexpr const char* TEXT_NO_REACH = "最大距離の範囲に次の外周点がありません。\n最大距離を大きくしてください。";
constexpr const char* TEXT_GUIDE_ENDED = "元の外周に沿って外周を閉じることができませんでした。";
constexpr const char* TEXT_CROSSING_AT =
    "\n点 %d から点 %d への外周ラインが、点 %d - 点 %d の外周ラインと交差します。\n(点 %d: X %.3f, Y %.3f)";
constexpr const char* TEXT_DISTANCE_THAT_CLOSES = "\n\n最大距離 %.3f を %.3f にすると外周を作成できます。";
constexpr const char* TEXT_NO_DISTANCE_CLOSES =
    "\n\n最大距離を変えても外周を閉じられませんでした。外周を指定してください。";
constexpr const char* TEXT_OUTLINE_KEPT = "\n外周は実行前の状態のままです。";

constexpr int16_t OUTSIDE_GUIDE = 0x0002;    // first flag bit of a point outside the kept outline
constexpr double DISTANCE_STEP = 1.0;
constexpr int DISTANCE_DIGITS = 3;
constexpr double DISTANCE_FLOOR = 0.001;
constexpr double DISTANCE_SPAN = 10.0;       // the edit reaches 10 x the data size

// What the failure message says: the real cause of the failed run, where the
// outline would cross itself, and the maximum distance that would close it
// (0: none tried did).
CString FailureText(const stAutoOutlineReport& report, double closing)
{
    // The first two causes return at once, without advice, because OnExecute searches no closing
    // distance for them. The others collect the cause, the advice and the note that the outline is
    // kept.
    CString text;
    switch (report.end) {
    case AutoOutlineEnd::NoUsablePoint: return TEXT_NO_POINT;
    case AutoOutlineEnd::NoMemory: return LoadStringOrEmpty(IDS_NO_MEMORY);
    case AutoOutlineEnd::NoPointInReach: text = TEXT_NO_REACH; break;
    case AutoOutlineEnd::GuideExhausted: text = TEXT_GUIDE_ENDED; break;
    default: {
        text = LoadStringOrEmpty(IDS_CROSSED);
        // Point numbers start at 1, so a 0 in one of the four means that this end is not known and
        // the place is left out.
        if (report.edgeFrom > 0 && report.edgeTo > 0 && report.crossedFrom > 0 && report.crossedTo > 0) {
            const stRndPoint& p = g_RndPoints[report.edgeTo];
            CString where;
            where.Format(TEXT_CROSSING_AT, report.edgeFrom, report.edgeTo, report.crossedFrom, report.crossedTo,
                         report.edgeTo, p.X, p.Y);
            text += where;
        }
        break;
    }
    }
    CString advice;
    if (closing > 0) advice.Format(TEXT_DISTANCE_THAT_CLOSES, report.distance, closing);
    else advice = TEXT_NO_DISTANCE_CLOSES;
    text += advice;
    // Holds because OnExecute calls Restore before it builds this text.
    text += TEXT_OUTLINE_KEPT;
    return text;
}

// The outline and the points' marks as they were before a run, put back when it fails.
struct stOutlineSnapshot {
    std::vector<int32_t> list;
    std::vector<uint8_t> flag2, state;
    // CalcAutoOutline marks the outline modified before it traces, so a failed run must also put
    // back these marks.
    stModifiedState modified;

    void Take()
    {
        list.assign(g_BndList, g_BndList + BND_LIST_ENTRIES);
        // One slot more than there are points, since points are numbered from 1; slot 0 stays
        // unused.
        flag2.resize(static_cast<size_t>(g_RndCount) + 1);
        state.resize(static_cast<size_t>(g_RndCount) + 1);
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            flag2[static_cast<size_t>(k)] = g_RndPoints[k].flag2;
            state[static_cast<size_t>(k)] = g_RndPoints[k].state;
        }
        modified = SaveModifiedState();
    }
    void Restore() const
    {
        std::copy(list.begin(), list.end(), g_BndList);
        // The second bound keeps the index inside the saved arrays if points were added after
        // Take; such points keep their current marks.
        for (int32_t k = 1; k <= g_RndCount && static_cast<size_t>(k) < state.size(); ++k) {
            g_RndPoints[k].flag2 = flag2[static_cast<size_t>(k)];
            g_RndPoints[k].state = state[static_cast<size_t>(k)];
        }
        RestoreModifiedState(modified);
    }
};

void RepaintView()
{
    g_RedrawFlags = -1;
    RedrawMainView();
}

} // namespace

BEGIN_MESSAGE_MAP(CBndAuto, CDialogEx)
    ON_BN_CLICKED(IDC_RUN, OnExecute)
    ON_EN_KILLFOCUS(IDC_DISTANCE, OnKillFocusDistance)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CBndAuto::CBndAuto(CWnd* parent) : CDialogEx(IDD_BND_AUTO, parent) {}

CBndAuto::~CBndAuto()
{
    if (g_BndAutoDlg == this) g_BndAutoDlg = nullptr;
}

void CBndAuto::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_DISTANCE, m_DistanceEdit);
    DDX_Control(dx, IDC_RUN, m_Run);
    DDX_Control(dx, IDCANCEL, m_Close);
}

// Starts from s / sqrt(n), about the spacing of n points spread evenly over a square of side s,
// and adds a margin. With s = 1000, 10000 points give 10 + 5 = 15, 100 points give 50 + 70 = 120,
// and fewer than 30 give 500. The small counts return before the last division, so n = 0 does not
// divide by zero.
double CBndAuto::DefaultDistance(int32_t n, double s)
{
    if (n >= 1000) return s / std::sqrt(static_cast<double>(n)) + s * 0.005;
    if (n < 30) return s * 0.5;
    return s * 0.5 / std::sqrt(static_cast<double>(n)) + s * 0.07;
}

BOOL CBndAuto::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_MaxDistance = DefaultDistance(g_RndCount, g_DataSize);
    m_DistanceEdit.m_nDigits = DISTANCE_DIGITS;
    m_DistanceEdit.m_dStep = DISTANCE_STEP;
    // min and max keep the range in order for tiny data: size 500 gives 0.001 to 5000, while size
    // 0 gives 0 to 0.001.
    m_DistanceEdit.m_dMin = std::min(DISTANCE_FLOOR, DISTANCE_SPAN * g_DataSize);
    m_DistanceEdit.m_dMax = std::max(DISTANCE_FLOOR, DISTANCE_SPAN * g_DataSize);
    m_DistanceEdit.SetValue(m_MaxDistance);
    m_Run.SetIconAndText(IDI_RUN, ICON_UNITS, ICON_UNITS);
    m_Close.SetIconAndText(IDI_CLOSE, ICON_UNITS, ICON_UNITS);
    return TRUE;
}

void CBndAuto::TakeDistance()
{
    m_DistanceEdit.ApplyLimits();
    m_MaxDistance = m_DistanceEdit.GetValue();
}

void CBndAuto::OnKillFocusDistance()
{
    TakeDistance();
    if (g_MainViewHwnd) RedrawMainView();
}

BOOL CBndAuto::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    TakeDistance();
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

BOOL CBndAuto::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        const HWND focus = ::GetFocus();
        // Enter outside the two buttons becomes Tab before the base class sees it, so it leaves
        // the distance edit, whose focus loss takes the value over, and does not reach OnOK.
        if (focus != m_Run.GetSafeHwnd() && focus != m_Close.GetSafeHwnd()) msg->wParam = VK_TAB;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CBndAuto::OnOK()
{
    // The base OnOK is not called, as it would close the dialog without a run.
    const HWND focus = ::GetFocus();
    if (focus && focus == m_Run.GetSafeHwnd()) OnExecute();
    else if (focus && focus == m_Close.GetSafeHwnd()) OnCancel();
}

void CBndAuto::OnCancel()
{
    // OnExecute is still on the stack here, inside the walk that pumped this click, and ends the
    // dialog itself. AskStop picks the request up and asks the user; on No the run goes on.
    if (m_Busy) {
        m_AbortRequest = 1;
        return;
    }
    RedrawMainView();
    EndDialog(IDCANCEL);
}

// Returns false only on paths that have changed nothing, so the caller needs no restore then.
bool CBndAuto::PrepareOutline(bool* insideOnly, std::vector<int32_t>* flagged)
{
    const int32_t c = g_BndList[0];
    if (c <= 0) return true;
    // The slot after the last point repeats the first one in a closed outline: {3, 5, 8, 9, 5} is
    // closed, {3, 5, 8, 9, 0} is open.
    if (g_BndList[c + 1] == g_BndList[1]) {
        CString ask = LoadStringOrEmpty(IDS_CLEAR_ASK);
        ask += TEXT_INSIDE_NOTE;
        switch (AfxMessageBox(ask, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: ClearOutline(); return true;
        case IDNO: break;
        default: return false;
        }
        // Only the points inside the kept outline take part; the outline guides the walk.
        OrientPolygonCcw(g_BndList);
        MarkPointsOutsideOutline();
        for (int32_t k = 1; k <= g_RndCount; ++k) {
            stRndPoint& p = g_RndPoints[k];
            // Points that already carry the bit are not listed, so the cleanup in OnExecute takes
            // it off only where it was set here.
            if (p.flag2 == 1 && !(p.flag1 & OUTSIDE_GUIDE)) {
                p.flag1 = static_cast<int16_t>(p.flag1 | OUTSIDE_GUIDE);
                flagged->push_back(k);
            }
        }
        const int32_t n = g_BndList[0];
        // Copies the count, the n points and the closing entry, 5 values for a triangle. An
        // outline too long for the pick list leaves the run without a guide, but the outside
        // points stay flagged.
        if (n + 2 <= PICK_LIST_ENTRIES) std::memcpy(g_PickList, g_BndList, sizeof(int32_t) * static_cast<size_t>(n + 2));
        else g_PickList[0] = 0;
        // The walk starts from an empty outline; this must follow the copy above, which needs the
        // count.
        g_BndList[0] = 0;
        *insideOnly = true;
        return true;
    }
    if (c >= AUTO_OUTLINE_MAX_ENTRIES) {
        ShowShadowMessage("Information", LoadStringOrEmpty(IDS_LIMIT), SHADOW_ERROR_OK);
        return false;
    }
    // Yes keeps the open outline for the walk to extend, No starts afresh; the run goes on either
    // way.
    if (AfxMessageBox(LoadStringOrEmpty(IDS_ADD_ASK), MB_YESNO | MB_ICONQUESTION) == IDNO) ClearOutline();
    return true;
}

void CBndAuto::OnExecute()
{
    TakeDistance();
    if (g_ProgressHwnd || m_Busy || !g_BndList || !g_RndPoints) return;
    ResetSelection();
    stOutlineSnapshot before;
    // Must come before PrepareOutline, which may clear the outline or change the marks.
    before.Take();
    bool insideOnly = false;
    std::vector<int32_t> flagged;
    if (!PrepareOutline(&insideOnly, &flagged)) return;
    // The walk writes into g_BndList, so the search for a closing distance gets its own copy of
    // the starting outline, and of the guide below.
    const std::vector<int32_t> start(g_BndList, g_BndList + BND_LIST_ENTRIES);
    std::vector<int32_t> guide;
    if (g_PickList[0] > 2) guide.assign(g_PickList, g_PickList + g_PickList[0] + 2);

    ResetViewToExtents();
    m_Run.EnableWindow(FALSE);
    CString closeText, caption;
    m_Close.GetWindowText(closeText);
    GetWindowText(caption);
    m_Close.SetWindowText(TEXT_STOP);
    SetWindowText(TEXT_RUNNING);
    if (g_AlphaMessageReady) ShowAlphaMessage(TEXT_RIGHT_CLICK);
    else AfxMessageBox(TEXT_RIGHT_CLICK, MB_ICONINFORMATION);
    m_Busy = 1;
    m_AbortRequest = 0;

    stAutoOutlineReport report;
    const int result = CalcAutoOutline(m_MaxDistance, &report);
    double closing = 0.0;
    // Another distance cannot help when there is no usable point or no memory, so the search is
    // skipped.
    if (result == AUTO_OUTLINE_FAILED && report.end != AutoOutlineEnd::NoUsablePoint &&
        report.end != AutoOutlineEnd::NoMemory)
        closing = FindClosingAutoOutlineDistance(g_RndPoints, g_RndCount, start.data(), BND_LIST_ENTRIES,
                                                 guide.empty() ? nullptr : guide.data(), report.distance);

    ClearPickedPoints();
    ResetSelection();
    // flag1 is not part of the snapshot, so the bits come off here after success and failure
    // alike, and not before the search above has run on the same points.
    for (const int32_t k : flagged)
        if (k <= g_RndCount) g_RndPoints[k].flag1 = static_cast<int16_t>(g_RndPoints[k].flag1 & ~OUTSIDE_GUIDE);

    m_Busy = 0;
    HideAlphaMessage();
    SetWindowText(caption);
    m_Run.EnableWindow(TRUE);
    m_Close.SetWindowText(closeText);
    ShowWaitCursor(false);

    if (result == AUTO_OUTLINE_FAILED) {
        // Nothing of the failed run stays: the outline and the marks as before.
        before.Restore();
        // The edge that would have crossed is shown as a pick chain, not kept in the outline.
        if (report.end == AutoOutlineEnd::Crossing && report.edgeFrom > 0 && report.edgeTo > 0) {
            // Set after Restore, which would overwrite the pick marks in state. The chain has the
            // list layout: count 2, both ends, then 0 for open.
            g_PickList2[0] = 2;
            g_PickList2[1] = report.edgeFrom;
            g_PickList2[2] = report.edgeTo;
            g_PickList2[3] = 0;
            g_RndPoints[report.edgeFrom].state |= RND_STATE_PICK2;
            g_RndPoints[report.edgeTo].state |= RND_STATE_PICK2;
        }
        // Drawn before the message box opens, so the restored outline and the picked edge are in
        // view while the user reads it.
        RepaintView();
        ::MessageBox(TinMessageOwner(), FailureText(report, closing), LoadStringOrEmpty(IDS_FAILED),
                     MB_ICONQUESTION | MB_OK);
    } else {
        MarkModified(DATA_PART_OUTLINE);
    }
    RepaintView();
    // A failed run closes the dialog too, so trying the advised distance means opening it again.
    EndDialog(IDOK);
}
