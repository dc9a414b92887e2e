#pragma once
// Services of other subsystems that the modes and their commands call and that
// are not written yet. Each does what the service does while its subsystem
// holds nothing (no cross-section window, no text flag, no sibling program), so
// the modes run complete without them.
// The work that builds a service moves it to its subsystem and removes it here.

#include "platform/afx/Afx.h"
#include "render/DxfSnap.h"

#include <cstdint>

// Cross sections: SelectOudanSectionAtClick is in sections/CrossSectionWindow.h.
// Sections: CheckSectionSiblingRunning is in sections/SectionEdits.h.

// The background-drawing snaps of the point tools live in dxf/DxfSnap.h.

// Breaklines: whether the breakline window is making breaklines (its busy flag),
// and its buttons enabled by the chain picked so far (tin/BreakLineDlg.cpp).
bool BreakLineWindowBusy();
void UpdateBreakLineButtons();
