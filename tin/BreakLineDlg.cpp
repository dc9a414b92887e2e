// The breakline window: rule and options, and the create, back and whole-TIN buttons.

#include "tin/BreakLineDlg.h"

#include "app/BusyWindows.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/UndoHistory.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "modes/ToolWindows.h"
#include "tin/Breaklines.h"
#include "tin/TinMerge.h"
#include "tin/TinOrder.h"
#include "tin/TinUi.h"
#include "ui/AlphaMessage.h"

#include "platform/base/CString.h"

#include <string>

namespace {

constexpr int IDC_ADD = 1314, IDC_FIXED = 1320, IDC_PROGRESS = 2590, IDC_SAVE_STATE = 1076;
constexpr int IDC_CREATE = 1048, IDC_BACK = 1052, IDC_WHOLE = 1053, IDC_HINT = 2467;
constexpr int kRuleRadios[4] = {1633, 1636, 1637, 1638};
constexpr UINT IDI_CREATE = 372, IDI_BACK = 385;
constexpr int ICON_UNITS = 16;
constexpr double VALUE_LIMIT = 9999.999;
constexpr UINT STYLE_YES_NO_QUESTION = 36, STYLE_YES_NO = 4, STYLE_OK = 0;
constexpr const char* TEXT_HINT = "計算されなかった部分が残った場合は\n\"全体三角網計算\" を実行してください。";
constexpr const char* TEXT_ASK = "ブレークライン処理を実行しますか？";
constexpr const char* TEXT_WHOLE_ASK = "三角網計算できなかった箇所があります。\n全体三角網計算を行いますか ?";
constexpr const char* TEXT_DONE = "計算が終了しました。";
constexpr const char* TEXT_CLOSE_ASK = "全体三角網計算をしますか？";
constexpr const char* STEP_BREAKLINE = "ブレークライン";
constexpr const char* STEP_WHOLE_TIN = "全体三角網計算";

std::string TwoHeightsText(int32_t places)
{
    return StringPrintf("ブレークラインが自身と交差する %d 箇所で、後の区間の標高が先の区間の標高と異なります。\n"
                        "交点には後の区間の標高を使用しました。",
                        static_cast<int>(places));
}

CUndoHistory* Undo() { return g_MainView ? &g_MainView->m_Undo : nullptr; }

void SendTinTimer()
{
    if (g_MainFrameHwnd) ::SendMessage(g_MainFrameHwnd, WM_TIMER, FRAME_TIMER_TIN, 0);
}

CBreakLineDlg* Window() { return dynamic_cast<CBreakLineDlg*>(g_BreakLineDlg); }

void SetProgress(int percent)
{
    if (CBreakLineDlg* w = Window())
        if (CWnd* bar = w->GetDlgItem(IDC_PROGRESS)) bar->SendMessage(PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    PumpPendingMessages();
}

} // namespace

bool BreakLineWindowBusy()
{
    const CBreakLineDlg* w = Window();
    return w && w->m_Busy;
}

void UpdateBreakLineButtons()
{
    if (CBreakLineDlg* w = Window()) w->UpdateButtons();
}

BEGIN_MESSAGE_MAP(CBreakLineDlg, CDialogEx)
    ON_BN_CLICKED(1633, OnRuleNoValue)
    ON_BN_CLICKED(1636, OnRuleNoValue)
    ON_BN_CLICKED(1637, OnRuleAddValue)
    ON_BN_CLICKED(1638, OnRuleFixedValue)
    ON_BN_CLICKED(IDC_CREATE, OnCreateBreakLine)
    ON_BN_CLICKED(IDC_BACK, OnBack)
    ON_BN_CLICKED(IDC_WHOLE, OnWholeTinButton)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBreakLineDlg::CBreakLineDlg(CWnd* parent)
{
    g_BreakLineDlg = this;
    m_White.CreateSolidBrush(0xFFFFFF);
    if (Create(DLG_BREAK_LINE, parent)) ShowWindow(SW_SHOW);
}

CBreakLineDlg::~CBreakLineDlg()
{
    if (g_BreakLineDlg == this) g_BreakLineDlg = nullptr;
}

void CBreakLineDlg::PostNcDestroy()
{
    if (g_BreakLineDlg == this) g_BreakLineDlg = nullptr;
    if (CUndoHistory* undo = Undo()) {
        const bool hadSteps = undo->EntryCount() > 0;
        undo->Clear();
        if (hadSteps && !m_WholeTinDone && g_MainView && ::IsWindowVisible(g_MainView->m_hWnd) &&
            ShowShadowMessage("", TEXT_CLOSE_ASK, STYLE_YES_NO_QUESTION) == IDYES)
            SendTinTimer();
    }
    HideAlphaMessage();
    if (CEventModeParent* modes = MainModeHolder())
        if (modes->HasMode(MODE_BREAK_LINE)) modes->RemoveMode(MODE_BREAK_LINE);
    delete this;
}

// Not while a breakline is being made: the command that runs between its
// segments still uses the window. The close box and Escape wait till it ends.
void CBreakLineDlg::OnCancel()
{
    if (m_Busy) return;
    DestroyWindow();
}

void CBreakLineDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_ADD, m_AddEdit);
    DDX_Control(dx, IDC_FIXED, m_FixedEdit);
    DDX_Control(dx, IDC_CREATE, m_Create);
    DDX_Control(dx, IDC_BACK, m_Back);
}

BOOL CBreakLineDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Busy = 0;
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS)) {
        bar->SendMessage(PBM_SETRANGE32, 0, 100);
        bar->ShowWindow(SW_HIDE);
    }
    for (CNumSpinEdit* e : {&m_AddEdit, &m_FixedEdit}) {
        e->m_nDigits = 3;
        e->m_dStep = 0.1;
        e->m_dMin = -VALUE_LIMIT;
        e->m_dMax = VALUE_LIMIT;
    }
    m_AddEdit.SetValue(g_BreakLineAddValue);
    m_FixedEdit.SetValue(g_BreakLineFixedValue);
    for (int r = 1; r <= 4; ++r) CheckDlgButton(kRuleRadios[r - 1], r == g_BreakLineRule ? BST_CHECKED : BST_UNCHECKED);
    m_AddEdit.EnableWindow(g_BreakLineRule == BREAKLINE_RULE_TIN_PLUS);
    m_FixedEdit.EnableWindow(g_BreakLineRule == BREAKLINE_RULE_FIXED);
    CheckDlgButton(IDC_SAVE_STATE, g_BreakLineSaveState ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_HINT, TEXT_HINT);
    m_Create.SetIconAndText(IDI_CREATE, ICON_UNITS, ICON_UNITS);
    m_Back.SetIconAndText(IDI_BACK, ICON_UNITS, ICON_UNITS);
    PlaceDialogOnView(this, 0, 0);
    UpdateButtons();
    return TRUE;
}

void CBreakLineDlg::OnRuleNoValue()
{
    m_AddEdit.EnableWindow(FALSE);
    m_FixedEdit.EnableWindow(FALSE);
}

void CBreakLineDlg::OnRuleAddValue()
{
    m_AddEdit.EnableWindow(TRUE);
    m_FixedEdit.EnableWindow(FALSE);
}

void CBreakLineDlg::OnRuleFixedValue()
{
    m_AddEdit.EnableWindow(FALSE);
    m_FixedEdit.EnableWindow(TRUE);
}

HBRUSH CBreakLineDlg::OnCtlColor(CDC* dc, CWnd* window, UINT type)
{
    if (window && window->GetDlgCtrlID() == IDC_HINT) {
        dc->SetTextColor(255);
        dc->SetBkColor(0xFFFFFF);
        return static_cast<HBRUSH>(m_White.GetSafeHandle());
    }
    return CDialogEx::OnCtlColor(dc, window, type);
}

void CBreakLineDlg::UpdateButtons()
{
    m_Create.EnableWindow(g_PickList2[0] >= 2);
    CUndoHistory* undo = Undo();
    m_Back.EnableWindow(undo && undo->CanUndo());
}

void CBreakLineDlg::EndBusy()
{
    m_Busy = 0;
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS)) bar->ShowWindow(SW_HIDE);
    ShowWaitCursor(false);
    UpdateButtons();
}

CUndoEntry* CBreakLineDlg::SaveUndoStep(const char* name, bool* refused)
{
    *refused = false;
    g_BreakLineSaveState = IsDlgButtonChecked(IDC_SAVE_STATE) ? 1 : 0;
    CUndoHistory* undo = Undo();
    if (!g_BreakLineSaveState || !undo) return nullptr;
    CUndoEntry* step = undo->BeginStep({1, 2, 3}, name);
    if (step && undo->SaveSnapshot(step)) return step;
    CString boxText;
    GetDlgItemText(IDC_SAVE_STATE, boxText);
    const CString text = UndoRefusedText(*undo, boxText.GetString());
    undo->Clear();
    CheckDlgButton(IDC_SAVE_STATE, BST_UNCHECKED);
    if (CWnd* box = GetDlgItem(IDC_SAVE_STATE)) box->EnableWindow(FALSE);
    g_BreakLineSaveState = 0;
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    *refused = true;
    return nullptr;
}

void CBreakLineDlg::OnCreateBreakLine()
{
    if (m_Busy || ShowShadowMessage("", TEXT_ASK, STYLE_YES_NO_QUESTION) != IDYES) return;
    m_Busy = 1;
    ShowWaitCursor(true);
    m_AddEdit.ApplyLimits();
    m_FixedEdit.ApplyLimits();
    g_BreakLineAddValue = m_AddEdit.GetValue();
    g_BreakLineFixedValue = m_FixedEdit.GetValue();
    g_BreakLineRule = 0;
    for (int r = 1; r <= 4; ++r)
        if (IsDlgButtonChecked(kRuleRadios[r - 1])) g_BreakLineRule = static_cast<uint8_t>(r);
    // A breakline point is a TIN corner: one without a height is refused.
    if (g_PickList2[0] < 2 || !CornersHaveHeights(g_PickList2)) {
        EndBusy();
        return;
    }
    bool refused = false;
    CUndoEntry* step = SaveUndoStep(STEP_BREAKLINE, &refused);
    if (refused) {
        EndBusy();
        return;
    }
    const double value = g_BreakLineRule == BREAKLINE_RULE_TIN_PLUS ? g_BreakLineAddValue
                         : g_BreakLineRule == BREAKLINE_RULE_FIXED  ? g_BreakLineFixedValue
                                                                    : 0.0;
    const int32_t triValid = g_TriValid;
    // A breakline adds points where it needs them and may set heights along
    // it; one that did neither leaves the points as their file holds them.
    const int32_t pointsBefore = g_RndCount;
    const uint64_t printBefore = PointRecordFingerprint(g_RndPoints, g_RndCount);
    g_TriValid = 0;
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS)) bar->ShowWindow(SW_SHOW);
    // The main window takes no input while the segments are made: the screen
    // runs between them, and a click in the view or a command could end the
    // tool and close this window, or change the data under the breakline.
    LockMainFrame(true);
    const stBreaklineResult result = MakeBreakline(g_BreakLineRule, value, SetProgress);
    LockMainFrame(false);
    m_WholeTinDone = 0;
    // The line crossed itself and its segments asked two heights at a crossing.
    if (result.crossingsAtTwoHeights > 0)
        ShowShadowMessage("", TwoHeightsText(result.crossingsAtTwoHeights).c_str(), MB_OK | MB_ICONEXCLAMATION);
    // Segments not made, points left over or bad triangles: offer the whole TIN.
    int answer = IDNO;
    if (result.badTriangles > 0 || result.leftover > 0 || result.segmentsFailed > 0)
        answer = ShowShadowMessage("", TEXT_WHOLE_ASK, STYLE_YES_NO);
    else
        ShowShadowMessage("", TEXT_DONE, STYLE_OK);
    g_TriValid = triValid;
    const bool pointsChanged =
        g_RndCount != pointsBefore || PointRecordFingerprint(g_RndPoints, g_RndCount) != printBefore;
    MarkModified(DATA_PART_TIN | (pointsChanged ? DATA_PART_POINTS : 0u));
    if (step) Undo()->Push(step);
    if (answer == IDYES) OnWholeTin();
    g_RedrawFlags = -1;
    RedrawMainView();
    EndBusy();
}

void CBreakLineDlg::OnBack()
{
    CUndoHistory* undo = Undo();
    // Not while a breakline is being made (the screen runs between its segments).
    if (m_Busy || !undo || !undo->CanUndo()) return;
    UndoDocumentStep(*undo);
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state &= static_cast<uint8_t>(~(0x10 | 0x04));
    g_RedrawFlags = -1;
    RedrawMainView();
    undo->Clear();
    UpdateButtons();
}

void CBreakLineDlg::OnWholeTinButton()
{
    // Not in the middle of a breakline: it asks for the whole TIN itself when
    // it has ended, with its own step recorded first.
    if (m_Busy) return;
    OnWholeTin();
}

void CBreakLineDlg::OnWholeTin()
{
    if (!g_MainView || !g_MainFrameHwnd) return;
    // The window is busy while the calculation lets the screen run: its buttons
    // and its close wait. Called at the end of a breakline, it stays busy.
    const uint8_t wasBusy = m_Busy;
    m_Busy = 1;
    // Whether the run changed the TIN shows in the flag: it starts at 0 and the
    // marks before are put back when nothing was changed.
    const stModifiedState before = SaveModifiedState();
    g_DataModified = 0;
    ShowWaitCursor(true);
    bool refused = false;
    CUndoEntry* step = SaveUndoStep(STEP_WHOLE_TIN, &refused);
    if (refused) {
        RestoreModifiedState(before);
        ShowWaitCursor(false);
        m_Busy = wasBusy;
        return;
    }
    m_WholeTinDone = 1;
    CEventModeParent* modes = MainModeHolder();
    if (modes) modes->PushOneShotMode(MODE_TRI_CALC);
    SendTinTimer();
    ResetSelection();
    if (modes && modes->HasMode(MODE_TRI_CALC) && g_MainView)
        g_MainView->SendMessage(WM_LBUTTONUP, 0, 0);
    if (g_DataModified != 0) {
        if (step) Undo()->Push(step);
    } else {
        RestoreModifiedState(before);
    }
    ShowWaitCursor(false);
    m_Busy = wasBusy;
    UpdateButtons();
}
