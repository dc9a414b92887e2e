// The water-divide mode and its click.

#include "modes/WaterModes.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "modes/PressMode.h"
#include "modes/ToolWindows.h"
#include "render/Picking.h"
#include "render/ViewState.h"
#include "tools/WaterDivide.h"
#include "tools/WaterRunMode.h"
#include "app/ViewRequests.h"

namespace {

// Runs three water modes that share g_EditOp, g_RndEditMode and g_TriEditMode with other tools.
// The divide and run modes close the tool windows, set their edit mode and then prompt; the
// simulation mode only clears state and redraws. Clicks go on to TraceWaterDivide or
// WaterRunModeMouse, and OnEnd resets the shared state. Without a valid TIN, the divide and run
// modes end themselves at the next mouse move.
constexpr int32_t WATER_DIVIDE_MIN_LINES = 6;
const char* const WATER_RUN_PROMPT = "クリックまたは矩形選択";
const char* const WATER_DIVIDE_PROMPT = "クリックで分水嶺が赤く変わります。\n(中抜き解除 又は ESCキーで解除できます。)";

void ClearWaterToolState()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    ClearPickedPoints();
}

// Used at both the start and the end of the simulation mode, so neither picks nor a point
// selection carry over in either direction.
void ClearSimulationState()
{
    g_EditOp = g_RndEditMode = g_TriEditMode = 0;
    g_PickPointA = g_PickPointB = 0;
    ClearPointSelection();
}

}  // namespace

void PickWaterDivideAtClick(UINT flags, int x, int y)
{
    if (ClickRefused(flags, MK_CONTROL) || g_TriLineCount < WATER_DIVIDE_MIN_LINES ||
        g_TriEditMode != TRI_EDIT_WATER_DIVIDE)
        return;
    if (KeyHeld(VK_SHIFT)) {
        // The pair -1, -1 removes the shown catchment; a line number with 0 shows one.
        TraceWaterDivide(-1, -1);
    } else {
        const int32_t line = g_View3D ? PickTinLine3D(x, y) : PickNearestTinLine(x, y);
        // Line numbers run from 1 to g_TriLineCount inclusive: with 6 lines, 6 is accepted, while
        // 0 or 7 leaves the shown catchment as it is.
        if (line < 1 || line > g_TriLineCount)
            return;
        TraceWaterDivide(line, 0);
    }
    g_RedrawFlags = -1;
}

CEModeWaterDivide::CEModeWaterDivide()
{
    g_RndEditMode = 0;
    CloseModelessWindows();
    g_TriEditMode = TRI_EDIT_WATER_DIVIDE;
    g_EditOp = EDIT_OP_WATER;
    ClearPickedPoints();
    ClearPointSelection();
    Activate();
}

void CEModeWaterDivide::Activate()
{
    ShowModePrompt(WATER_DIVIDE_PROMPT, true);
    RedrawMainView();
}

void CEModeWaterDivide::OnLButtonUp(UINT flags, CPoint point)
{
    // PickWaterDivideAtClick returns at once in any other edit mode, so the mode is set again
    // before each click in case something changed it.
    g_TriEditMode = TRI_EDIT_WATER_DIVIDE;
    PickWaterDivideAtClick(flags, point.x, point.y);
    RedrawMainViewFull();
}

void CEModeWaterDivide::OnMouseMove(UINT, CPoint)
{
    if (!g_TriValid)
        EndOwnMode(MODE_WATER_DIVIDE);
}

void CEModeWaterDivide::OnRButtonDblClk(UINT, CPoint) { EndOwnMode(MODE_WATER_DIVIDE); }

int CEModeWaterDivide::OnSetCursor(CWnd*, UINT, UINT) { return SetModeCursor(CURSOR_WATER_DIVIDE); }

void CEModeWaterDivide::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (virtualKey != VK_ESCAPE)
        return;
    MarkKeyHandled();
    // The catchment is no hole mark: the release the prompt promises removes it too.
    TraceWaterDivide(-1, -1);
    g_RedrawFlags = -1;
    // SendMessage returns only after the frame has handled the command, so the redraw below comes
    // after the release.
    if (g_MainFrameHwnd)
        ::SendMessage(g_MainFrameHwnd, WM_COMMAND, ID_TIN_RELEASE_HOLES, 0);
    RedrawMainViewFull();
}

void CEModeWaterDivide::OnEnd() { ClearWaterToolState(); }

// ---- Mode 48 ------------------------------------------------------------------------------------

CEModeWaterRun::CEModeWaterRun()
{
    CloseModelessWindows();
    g_RndEditMode = 0;
    g_TriEditMode = TRI_EDIT_WATER_RUN;
    g_EditOp = EDIT_OP_WATER;
    ClearPickedPoints();
    ClearPointSelection();
    Activate();
}

void CEModeWaterRun::Activate()
{
    ShowModePrompt(WATER_RUN_PROMPT, true);
    RedrawMainView();
}

void CEModeWaterRun::OnLButtonDown(UINT flags, CPoint point) { WaterRunModeMouse(WM_LBUTTONDOWN, flags, point); }

void CEModeWaterRun::OnLButtonUp(UINT flags, CPoint point)
{
    // Placing seeds changes no data: the document's modified flag stays as it was.
    WaterRunModeMouse(WM_LBUTTONUP, flags, point);
    RedrawMainView();
}

void CEModeWaterRun::OnMouseMove(UINT flags, CPoint point)
{
    // The return keeps this move from reaching the water-run tool once the mode has been told to
    // end.
    if (!g_TriValid) {
        EndOwnMode(MODE_WATER_RUN);
        return;
    }
    WaterRunModeMouse(WM_MOUSEMOVE, flags, point);
}

int CEModeWaterRun::OnSetCursor(CWnd*, UINT, UINT) { return SetModeCursor(CURSOR_WATER_RUN); }

void CEModeWaterRun::DrawBackBuffer() { DrawWaterRunPaths(); }

void CEModeWaterRun::DrawOverlay(CDC* dc) { DrawWaterRunArea(dc); }

void CEModeWaterRun::OnEnd() { ClearWaterToolState(); }

// ---- Mode 44 ------------------------------------------------------------------------------------

CEModeWaterSimulate::CEModeWaterSimulate()
{
    ClearSimulationState();
    RedrawMainViewFull();
}

void CEModeWaterSimulate::Activate() { RedrawMainView(); }

// Another tool ending the mode takes the simulation window with it.
void CEModeWaterSimulate::OnEnd()
{
    ClearSimulationState();
    // Only a window that still exists is destroyed; if it has already closed, ending the mode just
    // clears the state.
    if (g_WaterSimDlg && IsWindow(SafeHwnd(g_WaterSimDlg))) g_WaterSimDlg->DestroyWindow();
}
