/*
 * Carries out the two command shapes on the main view's mode holder and the display flags, each
 * ending in a redraw.
 */
#include "frame/CommandPatterns.h"

#include "app/TerravaView.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "app/ViewRequests.h"

bool ToggleViewMode(int modeId, int windowDialog, WindowBinding binding)
{
    if (!g_MainView) return false;
    CEventModeParent& modes = g_MainView->m_Modes;
    if (modes.HasMode(modeId)) {
        modes.RemoveMode(modeId);
        RedrawMainView();
        return false;
    }
    CWnd** window = nullptr;
    if (windowDialog && MakeToolWindow(windowDialog, AfxGetMainWnd()) && binding != WindowBinding::None)
        window = ToolWindowSlot(windowDialog);
    // For None the window pointer is still null here, so the true third argument binds no window.
    modes.StartMode(modeId, window, binding != WindowBinding::Extra);
    RedrawMainViewFull();
    return modes.HasMode(modeId);
}

void ToggleDisplaySwitch(int32_t* flag)
{
    *flag = *flag == 0 ? -1 : 0;
    RedrawMainViewFull();
}
