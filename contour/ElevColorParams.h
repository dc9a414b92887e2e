#pragma once
// The elevation colouring parameters: ranges, colour scheme, the colour tables of
// the four schemes, light, water, the inclined reference plane and the switches
// other tools keep in the same record. Colours are 0xRRGGBB words (red in bits
// 16-23); the display file ".CDF" stores most fields under the keys noted.

#include <cstdint>

constexpr int ELEV_STRIPE_COLORS = 24;      // 1-20 bands, 21 water, 22 below, 23 above, 24 spare
constexpr int ELEV_GRADIENT_COLORS = 4;
constexpr int ELEV_BIRDSEYE_COLORS = 8;     // 1-5 used, 6-8 spare
constexpr int ELEV_BIRDSEYE_USED = 5;
constexpr int ELEV_SLOPE_COLORS = 12;       // 1-10 classes, 11 and 12 the two-colour ends

// Colour schemes (ColorScheme, d001).
constexpr uint32_t ELEV_SCHEME_STRIPES = 0;
constexpr uint32_t ELEV_SCHEME_GRADIENT = 1;
constexpr uint32_t ELEV_SCHEME_CLASSES = 2;     // point classes: flat colours, no band rows
constexpr uint32_t ELEV_SCHEME_SLOPE = 3;

// Indices into StripeColors (0-based: entry k of the display file is index k - 1).
constexpr int ELEV_STRIPE_BANDS = 20;
constexpr int ELEV_STRIPE_WATER = 20;
constexpr int ELEV_STRIPE_BELOW = 21;
constexpr int ELEV_STRIPE_ABOVE = 22;

// The stripe colours of the map preset (地図), lowest band first.
constexpr int32_t ELEV_MAP_STRIPE_PRESET[ELEV_STRIPE_BANDS] = {
    0x28E828, 0x3CD03C, 0x50BC28, 0x6EBC11, 0x90B000, 0xA0B800, 0xB0C000, 0xC0C800, 0xD0D000, 0xC8C000,
    0xC0B000, 0xB8A000, 0xB09000, 0xA88808, 0xA08010, 0x987010, 0x906010, 0x884808, 0x783808, 0x682808};

struct stElevColorParams {
    double CentreElev;        // d006
    double HighElev;          // d007
    double LowElev;           // d008
    double ElevStep;          // d009
    double DataMaxZ;          // highest data elevation (data extents)
    double DataMinZ;          // lowest data elevation
    double LightAzimuth;      // d011, degrees clockwise from north
    double LightAltitude;     // d012, degrees
    double WaterLevel;        // d010
    double MaxSlopeAngle;     // degrees at which the slope scheme reaches its last colour
    double GentleSlopeAngle;  // slope-line thresholds, degrees
    double SteepSlopeAngle;
    uint32_t SlopeLineFlags;  // the slope-line switch g_ShowSlopeLines: 0 off; 1, 3 or 13
    int32_t SlopeLineDigits;
    uint32_t ColorScheme;     // d001: 0 stripes, 1 gradient, 2 bird's-eye, 3 slope
    uint32_t TwoColorSlope;   // d013
    uint32_t BandTextColor;   // d002
    int32_t Shading;          // d003
    int32_t WaterMode;        // d004: 0 off, > 0 plane, < 0 holes only
    uint32_t WaterTransparent;// d005
    uint32_t HideHoles;
    uint32_t PlannedOnly;     // d014
    int32_t StripeColors[ELEV_STRIPE_COLORS];        // c101-c124
    uint32_t GradientColors[ELEV_GRADIENT_COLORS];   // c201-c204
    uint32_t BirdsEyeColors[ELEV_BIRDSEYE_COLORS];   // c301-c308
    int32_t SlopeColors[ELEV_SLOPE_COLORS];          // c401-c412
    double PlaneX, PlaneY, PlaneH;                   // d022-d024
    double PlaneDirection;    // d025, degrees clockwise from north
    double PlaneSlope;        // d026, degrees
    uint32_t InclinedReference;                      // d021
    double SimStartLevel, SimEndLevel, SimLevelStep, SimSwitchSeconds;
    int32_t UseVertexColors;  // d015, also known as g_PointColorTin
};

extern stElevColorParams g_ElevColorParams;
// The copy taken when the colour-map dialog opens and by a full data fit; the
// dialog's Cancel restores from it. Copied by assignment, never by byte count.
extern stElevColorParams g_ElevColorParamsSaved;
extern uint8_t g_StripeColorsLoaded;    // a display file was read or the default ramp applied
extern uint8_t g_DisplayFileRead;       // a display file was read since the last point colouring
