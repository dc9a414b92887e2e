// The solar panel mode; see SolarPanelMode.h.

#include "modes/SolarPanelMode.h"

#include "tools/SolarPanelDlg.h"
#include "app/ViewRequests.h"

CEModeSolarPanel::CEModeSolarPanel() : m_Press(0, 0) { RedrawMainView(); }

void CEModeSolarPanel::Activate() { RedrawMainView(); }

void CEModeSolarPanel::OnLButtonDown(UINT, CPoint point) { m_Press = point; }

// The release position is what reaches the solar panel window; the press is just stored, and the
// tables are drawn through DrawOverlay on each redraw.
void CEModeSolarPanel::OnLButtonUp(UINT, CPoint point) { SolarPanelModeMouse(point); }

void CEModeSolarPanel::DrawOverlay(CDC* dc) { DrawSolarPanels(dc); }
