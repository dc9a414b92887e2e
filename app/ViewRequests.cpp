/*
 * Forwards requests to function pointers kept in two file-level sets, each replaced whole by its
 * install call. Pointers are tested before use, and null text reaches a handler as an empty
 * string.
 */
#include "app/ViewRequests.h"

#include "app/StartValues.h"

namespace {
ViewRequestHandlers g_Handlers;
}

void InstallViewRequests(const ViewRequestHandlers& handlers) { g_Handlers = handlers; }

void RedrawMainView()
{
    if (g_Handlers.redraw) g_Handlers.redraw();
}

BOOL RedrawMainViewFull()
{
    // Set before the handler runs, so the repaint it starts already finds the flags.
    g_RedrawFlags = -1;
    return g_Handlers.redraw ? g_Handlers.redraw() : FALSE;
}

void ShowStatusText(const char* text)
{
    if (g_Handlers.statusText) g_Handlers.statusText(text ? text : "");
}

void ShowWaitCursor(bool wait)
{
    if (g_Handlers.waitCursor) g_Handlers.waitCursor(wait);
}

namespace {
OverlayMessageHandlers g_Overlay;
}

void InstallOverlayMessage(const OverlayMessageHandlers& handlers) { g_Overlay = handlers; }

int ShowOverlayMessage(const char* text) { return g_Overlay.show ? g_Overlay.show(text ? text : "") : 0; }

void HideOverlayMessage()
{
    if (g_Overlay.hide) g_Overlay.hide();
}
