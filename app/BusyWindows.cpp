/*
 * Forwards lock and bar requests to a copied set of handlers; installing replaces both entries at
 * once, so one left null falls back to no lock or to NoFeedback.
 */
#include "app/BusyWindows.h"

namespace {

BusyWindowHandlers s_Handlers;

} // namespace

void LockMainFrame(bool lock)
{
    if (s_Handlers.lockMainFrame) s_Handlers.lockMainFrame(lock);
}

std::unique_ptr<ProgressFeedback> StartLockedBarFeedback(const char* text, int sizePercent, uint64_t maximum,
                                                         COLORREF color, HWND window)
{
    if (s_Handlers.lockedBar) return s_Handlers.lockedBar(text, sizePercent, maximum, color, window);
    return std::make_unique<NoFeedback>();
}

void InstallBusyWindowHandlers(const BusyWindowHandlers& handlers) { s_Handlers = handlers; }
