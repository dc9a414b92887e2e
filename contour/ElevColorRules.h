#pragma once
// The rules around the elevation colouring record that the dialogs, the plane
// tool, the legends and the labels share: label colours, band boundaries, the
// range edits and their coupling through ElevStep, scheme switches, the
// ready-made stripe ramps, the ramp between three colours, the light dial, the
// clamps of the slope pages, Cancel's restore, and the main view's repaint.
// Colours are 0xRRGGBB unless a name says COLORREF (0x00BBGGRR).

#include "contour/ElevColorParams.h"

#include <cstdint>

// A number typed or read for an integer field: truncated towards zero,
// saturated at the int32 range, 0 for what is no number.
int32_t TruncToInt32(double v);
// Red and blue exchanged: 0xRRGGBB <-> COLORREF 0x00BBGGRR (the top byte dropped).
uint32_t SwapRedBlue(uint32_t color);

// ---- Labels and boundaries -------------------------------------------------------

// StripeColors index (0-based) of an elevation label at z while BandTextColor is
// on: bands 0..19, ELEV_STRIPE_BELOW under the lowest band, ELEV_STRIPE_ABOVE
// over the highest. Below the centre k = int((z - centre) * 10 / (centre -
// low)) + 9, at or above it k = int((z - centre) * 10 / (high - centre)) + 10; a
// zero span puts z on the centre into band 10 and any other z out of range.
int ElevLabelColorIndex(double z, const stElevColorParams& p);

constexpr int STRIPE_BOUNDARIES = 19;
// Boundary i (1..19) between stripe bands: low + i (centre - low) / 10 for
// i <= 9, centre + (i - 10) (high - centre) / 10 from 10 on; a span below 0.001
// counts 0.00001. relativeToCentre subtracts the centre (the inclined reference
// shows offsets).
double StripeBoundary(int i, const stElevColorParams& p, bool relativeToCentre = false);
// Upper angle of slope class k (1..10): k * MaxSlopeAngle / 10.
double SlopeClassEnd(int k, const stElevColorParams& p);

// ---- Range edits -------------------------------------------------------------------
// Each stores a value typed into an edit and returns true when the record
// changed.

// The centre; with ElevStep > 0 high and low move with it (centre +- 10 steps).
bool EditCentreElev(stElevColorParams& p, double v);
// High and low: in inclined-reference mode v is an offset from the centre. A
// change clears ElevStep.
bool EditHighElev(stElevColorParams& p, double v);
bool EditLowElev(stElevColorParams& p, double v);
// The step: > 0 sets high and low to centre +- 10 steps, otherwise to the data range.
bool EditElevStep(stElevColorParams& p, double v);
bool EditWaterLevel(stElevColorParams& p, double v);
// Value of the high and low edits: the elevation, or the offset from the
// centre in inclined-reference mode.
double ShownHighElev(const stElevColorParams& p);
double ShownLowElev(const stElevColorParams& p);

// ---- Schemes, presets and ramps ----------------------------------------------------

// Scheme switch: leaving the bird's-eye scheme clears UseVertexColors; shading
// is on for schemes 0-2 and off for the slope scheme.
void SelectColorScheme(stElevColorParams& p, uint32_t scheme);

// The ready-made stripe ramps of the colour-map dialog, in button order.
enum StripePreset : int {
    STRIPE_PRESET_RED,        // 赤階調
    STRIPE_PRESET_BLUE_RED,   // 青→赤
    STRIPE_PRESET_GREEN,      // 緑階調
    STRIPE_PRESET_MAP,        // 地図
    STRIPE_PRESET_HEAT,       // ヒートマップ
    STRIPE_PRESET_WHITE_BLACK,// 白→黒
    STRIPE_PRESET_CAMOUFLAGE, // 迷彩
    STRIPE_PRESET_COUNT
};
// The 20 colours of a preset, lowest band first.
const int32_t* StripePresetColors(int preset);
// Stripes 1-20 from colors; the out-of-range colours follow the end bands, or
// the heat map's dark grey.
void ApplyStripeColors(stElevColorParams& p, const int32_t* colors, bool heatMap = false);

// The ramp of 色指定 between three colours (any channel order; per channel,
// integer division truncating towards zero): with ignoreMiddle a straight ramp
// from low (band 1) to high (band 20); otherwise low to middle over bands 1-10
// and middle to high over bands 10-20.
void BuildThreeColorRamp(uint32_t low, uint32_t middle, uint32_t high, bool ignoreMiddle, uint32_t out[ELEV_STRIPE_BANDS]);

// ---- Light dial, plane values and clamps -----------------------------------------------

// A click on the light dial at (dx right, dy up) from its centre, r its radius
// in pixels: the azimuth is the whole degrees of atan2(dx, dy) taken into
// [0, 360), the altitude (1 - min(1, distance / r)) * 90 in whole degrees. A
// click on the centre sets the altitude to 90 and keeps the azimuth.
void LightDialClick(int dx, int dy, int r, double* azimuth, double* altitude);
// Direction of the light marker on the dial: offset (x, y down) of the marker
// from the centre for a dial of radius r.
void LightDialMarker(double azimuth, double altitude, int r, int* x, int* y);

// Degrees taken into [0, 360).
double WrapDegrees(double d);
// Plane slope shown as a per cent value (the angle held within +-89.9 degrees).
double SlopePercent(double slopeDegrees);
double PercentToSlope(double percent);
// 最大傾斜角: <= 0 becomes 0.001, > 200 becomes 200.
double ClampMaxSlopeAngle(double v);
// Slope-line thresholds: [0, 89].
double ClampSlopeLineAngle(double v);

// The marker of the inclined reference plane (see contour/ColorMapPlane.h).
enum PlaneMarkerPoint : int { PLANE_P0, PLANE_P1, PLANE_P2, PLANE_P3, PLANE_P4, PLANE_A, PLANE_B, PLANE_C, PLANE_MARKER_POINTS };

constexpr double PLANE_MARKER_PIXELS = 150.0;   // L at the plan scale

// World positions of the marker points for arm length L.
void PlaneMarkerGeometry(const stElevColorParams& p, double L, double out[PLANE_MARKER_POINTS][3]);

// ---- Cancel and refresh -------------------------------------------------------------

// Cancel of the colour-map dialog: the record from g_ElevColorParamsSaved,
// except the five fields that keep their edited values (Shading, WaterLevel,
// BandTextColor, WaterMode, WaterTransparent) and the data range, which
// describes the data and not a setting.
void RestoreElevColorParamsOnCancel();

// Repaints the main view; full sets the redraw word to a full redraw first.
void RepaintMainView(bool full);
