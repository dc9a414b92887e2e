// Start values of the globals of subsystems 1 to 3, in the order of their table;
// every global not named here starts at zero.

#include "StartValues.h"

#include "DataStore.h"

namespace {
// The three epsilon globals below are all built from this one constant, so their start values
// agree: tolerance 2e-7, square 4e-14, negative -2e-7.
constexpr double TRI_EPSILON_START = 2e-7;
}

// ---- Capacities of the global arrays -----------------------------------------

int32_t g_RndCapacity = 10000;
int32_t g_TriLineCapacity = 40000;
int32_t g_DxfVertexCapacity = 1000;
int32_t g_DxfBlockCapacity = 1000;

// ---- Subsystem 2 --------------------------------------------------------------

double g_TriEpsilon = TRI_EPSILON_START;
// Computed once at start-up. Code that later assigns g_TriEpsilon has to assign this and
// g_TriEpsilonNeg too, or the three disagree.
double g_TriEpsilonSq = TRI_EPSILON_START * TRI_EPSILON_START;
double g_TriEpsilonNeg = -TRI_EPSILON_START;
double g_DupTolerance = 0.001;
uint8_t g_BreakLineRule = 1;
uint8_t g_BreakLineSaveState = 1;
double g_BreakLineAddValue = 1.0;
double g_BreakLineFixedValue = 1.0;

// ---- Subsystem 3 --------------------------------------------------------------

int32_t g_ShowRnd = -1;
int32_t g_ShowTri = -1;
int32_t g_ShowAlignment = 1;
int32_t g_ShowOwnOdnLines = 1;
int32_t g_ShowOtherOdnLines = 1;
int32_t g_ShowHiddenDxfLayers = 1;
double g_DataSize = 100.0;
// About 11.5 degrees below the horizontal. RefitView puts its own START_ELEVATION, also -0.2, back
// for each data set, so change both together.
double g_ViewElevation = -0.2;
double g_HeightScale = 1.0;
double g_CursorMoveRatio = 0.2;
// 10 degrees rounded to six decimals: 36 steps add up to 6.283188, about 0.000003 more than a full
// turn.
double g_RotateStep = 0.174533;
double g_SimpleContourInterval = 1.0;
double g_SimpleContourIndex = 5.0;
int32_t g_ElevDecimals = 2;
double g_GridInterval = 10.0;
char g_ColorNameMarker = '#';
int32_t g_BackImageBrightness = 100;
// COLORREF keeps red in its lowest byte; these greys have three equal bytes, so the byte order
// does not matter.
COLORREF g_StripeColorLow = 0x000000;
COLORREF g_StripeColorMid = 0x808080;
COLORREF g_StripeColorHigh = 0xFFFFFF;

// ---- Zero at start --------------------------------------------------------------

int32_t g_DataModified = 0;
int32_t g_RndValid = 0;
int32_t g_ShowLatLong = 0;
int32_t g_TriValid = 0;
int32_t g_TriFlag = 0;
int32_t g_RedrawFlags = 0;
int32_t g_RndDotSize = 0;
double g_ViewCenterX = 0.0;
double g_ViewCenterY = 0.0;
double g_ViewCenterZ = 0.0;
double g_ViewScale = 0.0;
double g_ViewAzimuth = 0.0;
double g_ViewRoll = 0.0;
// Holds only until the first document: OnNewDocument switches to 3D.
int32_t g_View3D = 0;
int32_t g_SideView = 0;
int32_t g_ViewWidth = 0;
int32_t g_ViewHeight = 0;
int32_t g_ShowElevColor = 0;
int32_t g_ShowGrid = 0;
int32_t g_ShowPointNames = 0;
int32_t g_ShiftLabelToggle = 0;
int32_t g_ShowElevations = 0;
int32_t g_ShowSimpleContours = 0;
int32_t g_RndDepthSort = 0;
int32_t g_RndIntensityMode = 0;
int32_t g_FitRange = 0;
uint8_t g_ShowRotCenterMark = 0;
