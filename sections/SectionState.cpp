/*
 * Defines the shared section state with its start values: nothing computed or shown, no station
 * current and no line end picked.
 */
#include "SectionState.h"

int32_t g_ShowSections = 0;
int32_t g_SectionsComputed = 0;
double g_ExtractWidth = 0.2;
stLineEnd g_LineEnds[2] = {};
int32_t g_QdnClickCount = 0;
int32_t g_OdnShownCount = 0;
CString g_RadialSectionLabels[RADIAL_SECTION_LABELS];

int32_t g_OdnCurrent = 0;
int32_t g_OdnSelPoint = 0;
int32_t g_OdnSelLeft = 0;
int32_t g_OdnSelRight = 0;
stOdnPoint g_OdnEditPoint{};
int32_t g_OdnEditMode = 0;
int32_t g_OdnViewTool = 0;
RECT g_OdnWindowRect{};
POINT g_SectionCursorPoint{};

const COLORREF ODN_DEFAULT_COLORS[ODN_COLOR_COUNT] = {
    RGB(255, 0, 0),   RGB(255, 255, 255), RGB(130, 0, 0), RGB(128, 128, 0), RGB(128, 0, 128), RGB(0, 255, 0),
    RGB(255, 255, 0), RGB(255, 0, 255),   RGB(255, 255, 255), RGB(0, 0, 0),  RGB(255, 192, 192), 0, 0, 0, 0, 0};
// Starts as zeros, which is black; the default table is not applied by this definition.
COLORREF g_OdnColors[ODN_COLOR_COUNT] = {};
