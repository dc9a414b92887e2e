#include "frame/CommandPatterns.h"

#include "app/TerravaView.h"
#include "modes/ModeHolder.h"
#include "ui/AlphaMessage.h"
#include "ui/Progress.h"

namespace {

bool WindowOpen(CWnd* const* window) { return window && *window && IsWindow((*window)->GetSafeHwnd()); }

} // namespace

bool ToggleViewMode(int modeId, CWnd** window, bool exclusive, const std::function<void()>& createWindow)
{
    if (!g_MainView) return false;
    CEventModeParent& modes = g_MainView->m_Modes;
    const bool running = window ? WindowOpen(window) : modes.HasMode(modeId);
    if (running) {
        modes.RemoveMode(modeId);
        if (WindowOpen(window)) (*window)->DestroyWindow();
    } else {
        if (createWindow) createWindow();
        modes.StartMode(modeId, WindowOpen(window) ? window : nullptr, exclusive);
    }
    RedrawMainViewFull();
    return window ? WindowOpen(window) : modes.HasMode(modeId);
}

void UpdateViewModeCheck(CCmdUI* ui, int modeId, CWnd* const* window)
{
    bool on = false;
    if (window) on = WindowOpen(window);
    else if (g_MainView) on = g_MainView->m_Modes.HasMode(modeId);
    ui->SetCheck(on ? 1 : 0);
}

void ToggleDisplaySwitch(int32_t* flag)
{
    *flag = *flag == 0 ? -1 : 0;
    RedrawMainViewFull();
}

void UpdateDisplaySwitch(CCmdUI* ui, int32_t flag, bool enabled)
{
    ui->Enable(enabled);
    ui->SetCheck(flag != 0 ? 1 : 0);
}

bool ProgressWindowBusy() { return g_ProgressHwnd != nullptr; }
