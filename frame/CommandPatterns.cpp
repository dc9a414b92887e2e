#include "frame/CommandPatterns.h"

#include "app/TerravaView.h"
#include "modes/ModeHolder.h"
#include "ui/AlphaMessage.h"

namespace {

bool WindowOpen(CWnd* const* window) { return window && *window && IsWindow(SafeHwnd(*window)); }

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

void ToggleDisplaySwitch(int32_t* flag)
{
    *flag = *flag == 0 ? -1 : 0;
    RedrawMainViewFull();
}
