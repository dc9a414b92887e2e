#pragma once
// Visible-area maps on the program's state, for the visible-area window: the
// computations of background/AreaMap run on the document's TIN and the main
// background image, with status, Escape and the scan shown in the main view.

#include "background/AreaMap.h"

// ---- Operations on the program's state ------------------------------------------------------------

// The window the operations report to (the visible-area dialog in the program).
class CAreaMapHost {
public:
    virtual ~CAreaMapHost() = default;
    virtual void SetAreaStatus(const char* text) = 0;
    // After an operation: the window's fields and buttons.
    virtual void RefreshAreaControls() = 0;

    int32_t m_Operation = AREA_OP_ADD_VISIBLE;
    int32_t m_ChosenSize = AREA_DEFAULT_GRID_SIZE;
};

// Frees the grid; g_AreaGridValid 0 (the size stays).
void DropAreaGrid();
// The grid from the document's TIN at g_AreaGridSize (g_AreaGrid allocated);
// "Create Mesh" progress in the status line every 100 ms, Escape drops the grid
// with "Break". False when there is no grid afterwards.
bool CreateAreaHeightGrid(CAreaMapHost* host);
// The scan shown in the main view's surface while it runs: the view darkened
// (every pixel halved, its lowest bit cleared), each decided cell blended once
// into the pixel under its ground position (half the visible or hidden colour
// added, the lowest bit set), the last ray an inverted line from the eye to its
// target, the rays paced over at least AREA_SHOW_MS. Null without a main view
// or with an empty grid extent.
std::unique_ptr<CAreaScanView> NewAreaScanPainter(const stAreaScanParams& p, const float* grid, double groundZ);
// The scan of the current viewpoint with host->m_Operation into bits, shown when
// g_AreaShowProcess is set (not for operation 3); false after Escape (or without
// memory for the scan's copy), and then bits are as they were: the scan goes
// into a copy that replaces them only when every ray is done.
bool ScanAreaVisibility(CAreaMapHost* host, const float* grid, uint8_t* bits);
// A new map for the current viewpoint as the main background image; false when
// none was made (a scan ended by Escape makes none and leaves the next name).
bool MakeAreaMap(CAreaMapHost* host, int32_t chosenSize);
// The current viewpoint's visible (AREA_OP_ADD_VISIBLE) or hidden (AREA_OP_ADD_HIDDEN) cells into the map.
void AddAreaMapViewpoint(CAreaMapHost* host, int32_t operation);
void ClearAreaMapToHidden(CAreaMapHost* host);
void MarkAreaMapOutside(CAreaMapHost* host);
// Drops the grid and the main background image (the later slots move up).
void DiscardMainBackgroundImage(CAreaMapHost* host);
// When the data centre moved: the grid is dropped; beyond 1000 m every viewpoint is unset.
// When the points, the outline or the TIN were marked changed since the grid was
// sampled: the grid is dropped (the map made from it can take no viewpoint more,
// the next map samples the ground anew). The operations above check first.
void CheckAreaDataMoved(CAreaMapHost* host);
// The main image is a one-bit map as large as the grid, and the grid exists at the chosen size.
bool AreaMapMatchesGrid(int32_t chosenSize);
