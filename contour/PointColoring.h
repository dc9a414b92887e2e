#pragma once
// Colouring the random points by elevation (used while no TIN exists): every
// ordinary point gets a colour between the four gradient colours of the
// colouring record, split at the centre elevation, written into its name field
// either as a colour name or as a colour tail behind the name.
//
//   colour name   "#RRGGBBc" NUL         c = intensity character '#'..'~'
//   colour tail   name bytes 0-7 kept, byte 8 NUL, bytes 9-11 blue|1, green|1, red|1
//
// Names beginning with "_" (surface kinds) are never recoloured.

#include <cstdint>

struct stRndPoint;
struct stElevColorParams;

// The range the point colouring last applied, valid while g_PointColorKept is set.
extern double g_PointColorHigh, g_PointColorLow, g_PointColorCentre;
extern uint8_t g_PointColorKept;

// Colour (0xRRGGBB) and intensity character of elevation z: above the centre from
// plus side minimum (at the centre) to plus side maximum (at HighElev and
// beyond), below it from minus side minimum to minus side maximum (at LowElev and
// beyond); the intensity character runs from '#' to '~' with the distance.
void PointElevationColor(double z, const stElevColorParams& p, uint32_t* color, char* intensity);

// Colours points 1..count. overwrite: also points whose name is already a colour
// name; rename: write colour names, else colour tails.
void ColorPointsByElevation(stRndPoint* points, int32_t count, const stElevColorParams& p, bool overwrite, bool rename);
// Clears the colours of points 1..count: with rename every colour name is
// erased (the point becomes nameless), otherwise only the tails are dropped.
void ClearPointColors(stRndPoint* points, int32_t count, bool rename);
// Highest and lowest Z of points 1..count; both 0 without points.
void PointZRange(const stRndPoint* points, int32_t count, double* high, double* low);
// The range the point colouring dialog starts with: a range under 0.1 becomes
// -10..10 about 0; then a display file read since keeps the record's range,
// else the range last applied, else the points' range about its middle.
void StartPointColorRange(stElevColorParams& p, double pointsHigh, double pointsLow);
// Remembers the range just applied (and forgets the display file's).
void KeepPointColorRange(const stElevColorParams& p);
