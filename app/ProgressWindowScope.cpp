/*
 * Forwards each open to the installed opener, or returns a scope that does nothing.
 */
#include "app/ProgressWindowScope.h"

namespace {
ProgressWindowOpener g_ProgressWindowOpener = nullptr;
}

void InstallProgressWindowOpener(ProgressWindowOpener open) { g_ProgressWindowOpener = open; }

std::unique_ptr<ProgressWindowScope> OpenProgressWindow(int32_t kind, const char* title, HWND owner)
{
    if (g_ProgressWindowOpener) return g_ProgressWindowOpener(kind, title, owner);
    // A plain scope rather than null, so the caller can call Close without a test.
    return std::make_unique<ProgressWindowScope>();
}
