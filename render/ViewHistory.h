#pragma once
// The views the main view has shown, for stepping back (表示 > 前画面), and the
// reset of the view to the whole data (表示 > 全体).

#include <cstdint>

constexpr int VIEW_HISTORY_SIZE = 300;

// One remembered view; scale and angles in single precision.
struct stViewHistoryEntry {
    int16_t viewMode;        // g_View3D
    double centreX, centreY;
    float scale;
    float azimuth, elevation, roll;
    float heightFactor;
};

extern stViewHistoryEntry g_ViewHistory[VIEW_HISTORY_SIZE];   // a ring
extern int32_t g_ViewHistoryPos;        // newest entry
extern int32_t g_ViewHistoryStart;      // oldest; stepping back stops there
extern int32_t g_ViewHistoryBack;       // what the next step back restores
extern int32_t g_ViewHistoryPrev;       // the newest position before the last push
extern int32_t g_ViewHistoryRestoring;  // -1 after a step back: its paint records nothing

// At the start of a full repaint: records the view when it differs from the
// newest entry in centre, scale, azimuth or tilt (as entries hold them),
// otherwise refreshes the newest entry. Nothing while a mouse button is held
// or without points and drawing vertices.
void PushViewHistory();
// Loads the entry to step back to into the view state; the caller redraws.
void RestorePreviousView();
// The plan view over the whole data, north up, keeping the elevation
// colouring; redraws the main view.
void ResetViewToExtents();
// After IP i was stored: the extents again (view and colouring kept) when it
// lies outside the central square of the box.
void UpdateExtentsForIp(int32_t i);
// Empties the ring.
void ClearViewHistory();
// After new data were read: the extents with the view fitted to them and the
// colouring defaults reset (CalcDataExtents(0)), the start tilt and an empty
// ring. The caller redraws.
void RefitViewToData();
