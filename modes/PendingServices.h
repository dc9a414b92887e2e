#pragma once
// Services of other subsystems that the modes and their commands call and that
// are not written yet. Each does what the service does while its subsystem
// holds nothing (no cross-section window, no text flag, no sibling program), so
// the modes run complete without them.
// The work that builds a service moves it to its subsystem and removes it here.

#include "platform/afx/Afx.h"

#include <cstdint>

// Cross sections: makes the station nearest (x, y) the section of the open
// cross-section window and repaints it.
void SelectOudanSectionAtClick(int x, int y);
// Sections: non-zero (the user told) while a section sibling program runs.
int CheckSectionSiblingRunning();
// Text flags: selects the flag nearest the click (g_TextFlagPick) and repaints.
void PickTextFlagAt(UINT flags, CPoint point);
// Text flags: the file linked to flag index (1-based); "" when none.
const char* TextFlagLinkedFile(int32_t index);
