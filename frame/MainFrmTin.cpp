// The frame's TIN menu commands: the TIN calculation, the outline tools, TIN
// editing, the hole tools, the bad-triangle check, hole release and inversion,
// and the area reports.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "frame/CommandPatterns.h"
#include "modes/ModeHolder.h"
#include "modes/OutlineModes.h"
#include "app/PickLists.h"
#include "platform/res/Resources.h"
#include "tin/TinCheck.h"
#include "tin/TinHoles.h"
#include "tin/TinCommand.h"
#include "tin/TinMerge.h"
#include "tin/TinReports.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "app/GroundResults.h"
#include "platform/base/CString.h"
#include "ui/Progress.h"

#include <string>

namespace {

constexpr UINT IDS_CLEAR_OUTLINE_ASK = 5504;   // "現在の外周は解除されます\n よろしいですか"
constexpr UINT IDS_NO_TIN = 5553;              // "三角網が計算されていません"
constexpr int32_t OUTLINE_MODIFY_MIN_POINTS = 3;

struct stTinModeCommand {
    UINT id;
    int mode;
};

constexpr stTinModeCommand kTinModeCommands[] = {
    {ID_TIN_OUTLINE_INPUT, MODE_OUTLINE_MOUSE},        // 外周指定
    {ID_TIN_OUTLINE_DELETE, MODE_OUTLINE_DELETE},      // 外周部分消去
    {ID_TIN_OUTLINE_MODIFY, MODE_OUTLINE_MODIFY},      // 外周部分変更
    {ID_TIN_EDIT, MODE_TRI_EDIT},                      // 三角網編集
    {ID_TIN_PARTIAL_CALC, MODE_TRI_PARTIAL_CALC},      // 三角網部分計算
    {ID_TIN_HOLE_SET, MODE_HOLE_SET},                  // 中抜登録
    {ID_TIN_HOLE_DELETE, MODE_HOLE_DEL},               // 中抜削除
};

const stTinModeCommand* FindTinModeCommand(UINT id)
{
    for (const stTinModeCommand& c : kTinModeCommands)
        if (c.id == id) return &c;
    return nullptr;
}

int32_t OutlineCount() { return g_BndList ? g_BndList[0] : 0; }

bool ModeActive(int id)
{
    CEventModeParent* modes = MainModeHolder();
    return modes && modes->HasMode(id);
}

// The shared start of the menu commands: nothing while a long computation's
// progress window is up; end the modes and clear the edit state.
bool CommandPrologue()
{
    if (g_ProgressHwnd) return false;
    if (CEventModeParent* modes = MainModeHolder()) modes->ResetModes();
    g_EditOp = 0;
    g_RndEditMode = 0;
    g_TriEditMode = 0;
    CloseModelessWindows();
    return true;
}

void RedrawView()
{
    RedrawMainViewFull();
}

const char* const TEXT_RESULTS_OF_TIN_BEFORE =
    "三角網が変わりました。次のデータは前の三角網の時のまま残っています。\n%s\n"
    "今の三角網に合わせるには計算し直してください。";

const char* const TEXT_RESULTS_OF_TIN_GONE =
    "三角網は解除されました。次のデータは解除前の三角網の時のまま残っています。\n%s\n"
    "三角網を作り直してから計算し直してください。";

// The note that results worked out on the TIN (names: "等高線、縦横断") are
// still those of the TIN before (or of the TIN that is gone) and kept until
// calculated again.
void TellResultsOfTinBefore(const std::string& names, bool tinGone = false)
{
    const char* const text = tinGone ? TEXT_RESULTS_OF_TIN_GONE : TEXT_RESULTS_OF_TIN_BEFORE;
    AfxMessageBox(StringPrintf(text, names.c_str()).c_str(), MB_OK | MB_ICONINFORMATION);
}

} // namespace

void TellResultsOfEarlierGround()
{
    bool tinGone = false;
    const std::string names = UntoldResultsOfEarlierGround(&tinGone);
    if (!names.empty()) TellResultsOfTinBefore(names, tinGone);
}

void CMainFrame::OnTinCalc()
{
    // Results worked out on the TIN before are kept for the user to make again;
    // a TIN of other lines leaves them describing the TIN before, which the user
    // is told once it is made.
    // The ground is taken only while a result is held (a pass over the lines).
    const uint64_t before = AnyGroundResultHeld() ? GroundFingerprint() : 0;
    RunTinCommand();
    const std::string held = HeldGroundResultNames();
    if (before != 0 && g_TriValid && !held.empty() && GroundFingerprint() != before) {
        NoteHeldResultsTold();
        TellResultsOfTinBefore(held);
    }
    // The calculation leaves its progress text in the first pane; the command
    // has ended, so the pane says "レディ" again, as after every long command.
    SetMessageText(AFX_IDS_IDLEMESSAGE);
}

void CMainFrame::OnUpdateTinCalc(CCmdUI* ui)
{
    if (ModeActive(MODE_BREAK_LINE)) {
        ui->Enable(FALSE);
        return;
    }
    ui->Enable(g_RndValid != 0 || ModeActive(MODE_TRI_CALC));
}

void CMainFrame::OnBadTriangleCheck() { RunBadTriangleCheck(); }

void CMainFrame::OnUpdateNeedsTin(CCmdUI* ui) { ui->Enable(g_RndValid != 0 && g_TriValid != 0); }

void CMainFrame::OnReleaseHoles()
{
    if (!CommandPrologue()) return;
    ReleaseHoles();
    RedrawView();
}

void CMainFrame::OnInvertHoles()
{
    if (!CommandPrologue()) return;
    InvertHoles();
    RedrawView();
}

void CMainFrame::OnSurfaceArea() { RunTinAreaCommand(this, TIN_AREA_SURFACE); }
void CMainFrame::OnHorizontalArea() { RunTinAreaCommand(this, TIN_AREA_HORIZONTAL); }

// ---- Outline, TIN editing and hole tools ---------------------------------------------------------

void CMainFrame::OnOutlineInput()
{
    if (OutlineCount() >= OUTLINE_INPUT_LIMIT) {
        ShowListLimitMessage();
        if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_OUTLINE_MOUSE);
        RedrawMainView();
        return;
    }
    ToggleViewMode(MODE_OUTLINE_MOUSE);
}

void CMainFrame::OnOutlineClear()
{
    if (!CommandPrologue()) return;
    if (::MessageBox(g_MainFrameHwnd, LoadStringOrEmpty(IDS_CLEAR_OUTLINE_ASK), "", MB_ICONQUESTION | MB_OKCANCEL) !=
        IDOK)
        return;
    ClearOutline();
    ResetSelection();
    MarkModified(DATA_PART_OUTLINE);
    ClearPickedPoints();
    RedrawView();
}

void CMainFrame::OnTinModeCommand(UINT id)
{
    const stTinModeCommand* command = FindTinModeCommand(id);
    if (!command) return;
    if (id == ID_TIN_OUTLINE_DELETE && g_ProgressHwnd) return;
    if (id == ID_TIN_EDIT && !ModeActive(MODE_TRI_EDIT) && !g_TriValid) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_TIN), MB_ICONINFORMATION | MB_OK);
        g_TriEditMode = 0;
        return;
    }
    ToggleViewMode(command->mode);
}

void CMainFrame::OnUpdateTinModeCommand(CCmdUI* ui)
{
    const UINT id = ui->m_nID;
    bool enabled = false;
    switch (id) {
    case ID_TIN_OUTLINE_INPUT: enabled = g_RndValid != 0; break;
    case ID_TIN_OUTLINE_CLEAR:
    case ID_TIN_OUTLINE_DELETE: enabled = g_RndValid && OutlineCount() > 0; break;
    case ID_TIN_OUTLINE_MODIFY: enabled = g_RndValid && OutlineCount() >= OUTLINE_MODIFY_MIN_POINTS; break;
    case ID_TIN_EDIT:
    case ID_TIN_HOLE_SET:
    case ID_TIN_HOLE_DELETE: enabled = g_RndValid && g_TriValid; break;
    default: break;   // 三角網部分計算 stays disabled
    }
    ui->Enable(enabled);
    const stTinModeCommand* command = FindTinModeCommand(id);
    ui->SetCheck(command && ModeActive(command->mode) ? 1 : 0);
}
