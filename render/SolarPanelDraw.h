#pragma once
// The solar panel tables (tools/SolarPanel.h) drawn on the main view.

#include "platform/afx/Afx.h"

#include <cstdint>

// Every table's outline and posts on the main view; highlighted (1-based, 0
// none) in red, the others in orange.
void DrawSolarPanelTables(CDC* dc, int32_t highlighted);
