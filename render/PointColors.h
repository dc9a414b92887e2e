#pragma once
// Colours and classes that point names carry, and the colour a random point is
// drawn in.
//
// A colour name is "#" with six hexadecimal digits RRGGBB and an intensity
// character, with its colour perhaps cached behind it (app/ColorNames.h says
// where). A class name is "_" with a class letter.

#include "app/ColorNames.h"

#include <cstdint>

struct stRndPoint;

// Classes of point names, and the class of any other name.
constexpr uint32_t POINT_CLASS_C = 1, POINT_CLASS_F = 2, POINT_CLASS_N = 4, POINT_CLASS_H = 8, POINT_CLASS_W = 16;
constexpr uint32_t POINT_CLASS_OTHER = 32;

// Value of a hexadecimal digit of either case; 0 for any other character.
int HexDigitValue(char c);

// Grey levels of the intensity characters '#' to '}'.
extern const uint8_t g_IntensityGreyTable[INTENSITY_COUNT];

// 1 and the colour (0x00RRGGBB) when the name begins with "#": the grey of its
// intensity character while g_RndIntensityMode is on, else its digits (a
// character that is no hexadecimal digit counts as 0). 0 otherwise, color untouched.
int DecodeNameColor(const char* name, int32_t* color);
// The colour of a colour name: its cache when valid, else decoded. False for a
// name that does not begin with "#" (a stale cache behind another name is ignored).
bool NameColor(const char* name, uint32_t* color);
// Writes the cache of a colour name from its digits.
void CacheNameColor(char* name);
// The colour a point is drawn in (base, colour tail behind any name or colour
// name, flags, state bits, darkening);
// false when it is not drawn (its first file flag set while invalid points are hidden).
bool RndPointColor(const stRndPoint& p, uint32_t* color);
// Whether a point is drawn at all: not while it is invalid and invalid points are
// hidden, nor in 3D without a height.
bool RndPointDrawn(const stRndPoint& p);
// The same for a point whose first file flag is set (invalid) or not.
bool RndFlagDrawn(bool invalid);
uint32_t PointClass(const char* name);
// Colour index 0..4 (bird's-eye colours) of a triangle from the OR of its vertices' classes.
int ClassColorIndex(uint32_t classes);
