#pragma once
// The valid/invalid region editor's shapes over the main view, drawn for the
// editor's window (render/RegionShapes.h draws them).

#include "platform/afx/Afx.h"
#include "render/RegionShapes.h"

// Nothing without the editor's window.
void DrawBlockSelectRegion(CDC* dc);
