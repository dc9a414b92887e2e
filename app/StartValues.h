#pragma once
// Globals of subsystems 1 to 3 that hold a start value before the application
// starts (and the zero-start switches read beside them), declared in one place.
// The capacities of the global arrays are in app/DataStore.h, the datum choice in
// app/Geodesy.h.

#include "platform/base/Win32Types.h"

#include <cstdint>

// ---- Subsystem 1: shared constants and document state ----------------------

inline constexpr double g_DegToRad = 0.017453292519943295;   // pi / 180
inline constexpr double g_RadToDeg = 1.0 / g_DegToRad;        // 180 / pi
inline constexpr double g_Tenth = 0.1;

extern int32_t g_DataModified;      // non-zero: the document has unsaved changes (the program sets -1)
extern int32_t g_RndValid;          // non-zero: a point set is loaded (the program sets -1)
extern int32_t g_ShowLatLong;       // non-zero: the status bar shows latitude and longitude (with a zone)

// ---- Subsystem 2: TIN --------------------------------------------------------

extern int32_t g_TriValid;          // non-zero: a TIN exists
extern int32_t g_TriFlag;           // hole inversion: 0 holes as marked, 1 inverted; kept in the TIN files
extern double g_TriEpsilon;         // orientation tolerance of the triangulation
extern double g_TriEpsilonSq;       // g_TriEpsilon squared
extern double g_TriEpsilonNeg;      // -g_TriEpsilon
extern double g_DupTolerance;       // duplicate-point distance, metres
extern uint8_t g_BreakLineRule;
extern uint8_t g_BreakLineSaveState;
extern double g_BreakLineAddValue;
extern double g_BreakLineFixedValue;

// ---- Subsystem 3: display switches and view state --------------------------

extern int32_t g_RedrawFlags;       // -1 rebuild the whole picture at the next paint
extern int32_t g_ShowRnd;
extern int32_t g_ShowTri;
extern int32_t g_ShowAlignment;
extern int32_t g_ShowOwnOdnLines;
extern int32_t g_ShowOtherOdnLines;
extern int32_t g_ShowHiddenDxfLayers;
extern int32_t g_RndDotSize;        // 0 = 3 x 3 pixels, 3 = 3 x 2, 2 = two pixels, 1 = one pixel

extern double g_ViewCenterX;        // world X at the screen centre
extern double g_ViewCenterY;
extern double g_ViewCenterZ;
extern double g_ViewScale;          // pixels per metre in the plan
extern double g_ViewAzimuth;        // radians
extern double g_ViewElevation;      // radians; -pi/2 looks straight down
extern double g_ViewRoll;           // radians
extern double g_HeightScale;        // vertical exaggeration of the 3D view
extern int32_t g_View3D;            // 0 plan, 1 3D
extern int32_t g_SideView;
extern double g_DataSize;           // size of the data set, metres
extern int32_t g_ViewWidth;         // view size in pixels, refreshed at every paint
extern int32_t g_ViewHeight;
extern double g_CursorMoveRatio;    // arrow-key pan step as a fraction of the view size
extern double g_RotateStep;         // radians per rotate step (10 degrees)

extern double g_SimpleContourInterval;   // metres; <= 0 draws none
extern double g_SimpleContourIndex;
extern int32_t g_ElevDecimals;           // decimals of elevation labels
extern double g_GridInterval;            // coordinate grid, metres
extern char g_ColorNameMarker;           // first character of a colour name
extern int32_t g_BackImageBrightness;    // percent; below 100 dims the background
extern COLORREF g_StripeColorLow;        // stripe ramp colours of the colour picker
extern COLORREF g_StripeColorMid;
extern COLORREF g_StripeColorHigh;

// Zero-start switches of the view (non-zero on).
extern int32_t g_ShowElevColor;          // the TIN in elevation colours (display file "v012")
extern int32_t g_ShowGrid;               // coordinate grid
extern int32_t g_ShowPointNames;
extern int32_t g_ShiftLabelToggle;       // 0 or 1: 1 leaves the double-byte characters of names and drawing texts undrawn
extern int32_t g_ShowElevations;
extern int32_t g_ShowSimpleContours;     // contours traced on the TIN while drawing
extern int32_t g_RndDepthSort;           // 3D: points drawn with the depth test
extern int32_t g_RndIntensityMode;       // colour names drawn as greys of their intensity character
extern int32_t g_FitRange;               // points the extents take: 0 all, 1 those of the TIN, 2 the outline's
extern uint8_t g_ShowRotCenterMark;       // 3D: the view centre is marked (a preference)
