#pragma once
// The layout of a colour name in a point's name field: "#RRGGBB" and an
// intensity character. Its colour may be cached behind it: byte 8 (the name's
// end) is 0 and bytes 9, 10, 11 hold blue, green and red with their lowest bit
// set. The drawing decodes these names (render/PointColors.h), the point
// colouring writes them (contour/PointColoring.h).

constexpr int INTENSITY_FIRST = 35;        // '#'
constexpr int INTENSITY_COUNT = 91;        // '#' .. '}'
constexpr int INTENSITY_CHAR = 7;          // position of the intensity character in a colour name
constexpr int NAME_CACHE_BYTE = 8;         // the name's end before the cached colour
