// The tunnel mode; see TunnelMode.h.

#include "modes/TunnelMode.h"

#include "tools/TunnelDlg.h"
#include "app/ViewRequests.h"

// Passes clicks and keys in the view to the tunnel tool's functions and repaints through Activate
// only when they report true; the mode keeps no state itself.
CEModeTurnTunnel::CEModeTurnTunnel() { RedrawMainView(); }

void CEModeTurnTunnel::Activate() { RedrawMainView(); }

void CEModeTurnTunnel::OnLButtonUp(UINT flags, CPoint point)
{
    if (TunnelModeClick(flags, point)) Activate();
}

void CEModeTurnTunnel::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    if (TunnelModeKey(virtualKey)) Activate();
}

void CEModeTurnTunnel::DrawOverlay(CDC* dc) { DrawTunnelAxis(dc); }
