#pragma once
// Mode 52: the view's clicks and Delete / Backspace for the tunnel window
// (tools/TunnelDlg.h) and the drawing of its axis. It lives while the window
// does; the window brings it back when it gets the focus.

#include "modes/ModeBase.h"

class CEModeTurnTunnel : public CEventModeBase {
public:
    CEModeTurnTunnel();
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) override;
    void DrawOverlay(CDC* dc) override;
};
