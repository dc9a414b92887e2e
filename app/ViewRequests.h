#pragma once
// What computations ask of the windows: repaint the main view, show a text in
// the status bar's first pane, show the wait cursor. The view installs the
// handlers when it starts; without windows the requests do nothing (but the
// full redraw still marks the whole picture for rebuilding).

#include "platform/base/Win32Types.h"

struct ViewRequestHandlers {
    BOOL (*redraw)() = nullptr;                  // repaint the main view now; FALSE without one
    void (*statusText)(const char* text) = nullptr;
    void (*waitCursor)(bool wait) = nullptr;
};
void InstallViewRequests(const ViewRequestHandlers& handlers);

// The main view repainted at once, when there is one.
void RedrawMainView();
// g_RedrawFlags = -1 and the main view, when there is one, repainted at once.
// FALSE when there is no main view.
BOOL RedrawMainViewFull();
// The text of the status bar's first pane.
void ShowStatusText(const char* text);
// The wait cursor (true) or the arrow (false).
void ShowWaitCursor(bool wait);

// The fading message over the main view: shown with text (the overlay's answer),
// or hidden. The windows install it; without them nothing shows and the answer is 0.
struct OverlayMessageHandlers {
    int (*show)(const char* text) = nullptr;
    void (*hide)() = nullptr;
};
void InstallOverlayMessage(const OverlayMessageHandlers& handlers);
int ShowOverlayMessage(const char* text);
void HideOverlayMessage();
