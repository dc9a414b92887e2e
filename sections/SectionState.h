#pragma once
// State of the sections that other subsystems read: the display switches,
// whether section data exist, and the editing state and colours the section
// windows share.

#include "platform/base/CString.h"
#include "platform/base/Win32Types.h"
#include "sections/SectionRecords.h"

#include <cstdint>

extern int32_t g_ShowSections;   // non-zero: the section lines are drawn
extern int32_t g_SectionsComputed;   // non-zero: section data exist (computed or read)
// One picked end of the quick-section and tower line: world X, Y, Z and the
// client pixel where it was picked.
struct stLineEnd {
    double X, Y, Z;
    double screenX, screenY;
};
static_assert(sizeof(stLineEnd) == 40);
extern stLineEnd g_LineEnds[2];      // start and end; g_QdnClickCount says how many are set
extern int32_t g_QdnClickCount;      // ends picked for the quick section and the tower line: 0, 1 or 2
extern int32_t g_OdnShownCount;      // sections placed on a route station
extern double g_ExtractWidth;        // metres: the band around a section line whose random points are taken

// Labels of the eight radial points of a cross-shaped section, empty from the
// start of the program until that calculation names them.
constexpr int RADIAL_SECTION_LABELS = 8;
extern CString g_RadialSectionLabels[RADIAL_SECTION_LABELS];

// Editing state of the section windows.
extern int32_t g_OdnCurrent;         // station shown, 1-based; 0 none
extern int32_t g_OdnSelPoint;        // -n left row n, +n right row n, 0 the centre
extern int32_t g_OdnSelLeft;         // picked left / right row; 0 none
extern int32_t g_OdnSelRight;
extern stOdnPoint g_OdnEditPoint;    // values typed into the section edit window
extern int32_t g_OdnEditMode;        // 0x401 add, 0x801 modify, 0x1001 delete
extern int32_t g_OdnViewTool;        // 0x11 range zoom, 0x80 move
extern RECT g_OdnWindowRect;         // left and right 0: no remembered position
// Client point of the open section window the cursor returns to after a click:
// the last button-up, or the marker of the picked station or point.
extern POINT g_SectionCursorPoint;

// Colours of the section windows: 0 centre line, 1 section line, 2 previous,
// 3 next section, 4 grid, 5 point fill, 6 selected point, 7 grid text,
// 8 coordinate text, 9 background, 10 point outline; 11-15 unused.
constexpr int ODN_COLOR_COUNT = 16;
extern COLORREF g_OdnColors[ODN_COLOR_COUNT];
extern const COLORREF ODN_DEFAULT_COLORS[ODN_COLOR_COUNT];
