#pragma once
// The cross-shaped section layout: around one centre, the two diagonal sections
// a-c and b-d, optionally the axis sections L-R and (-)-(+), and the eight sides
// of the surrounding square, laid out as an ordinary alignment (IP table and
// route stations, station naming mode -9) so that the section calculation, the
// section windows and the section files work on it unchanged. Also the names of
// the computed sections' ends and their export as random points, CSV or text.

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <string>
#include <vector>

extern double g_CrossOdnWidth;   // full width of the star, metres (its half is the radius)
extern double g_CrossOdnAngle;   // direction, degrees from north (X) toward east (Y)
extern int32_t g_CrossOdnMode;   // reference of a centre click: 0 none, 1 DXF end, 2 DXF line, 3 random point, 4 DXF crossing

constexpr double CROSS_ODN_ANGLE_MAX = 359.99;
constexpr int32_t CROSS_ODN_STATIONS = 10;          // without the L-R option; 12 with it
constexpr int32_t EDIT_OP_CROSS_ODN_CENTRE = 2089952;   // the next plan click moves the centre

// Lays the star around (cx, cy): the eight radial points at the half width (the
// odd ones at the square's corners when square, else on the circle), labelled
// L, C, (+), D, R, A, (-), B; the route stations and the nine IP records; the
// alignment settings (width, half widths, angle, option, naming mode -9).
// -1 when done, 0 when the station array cannot grow (said in a message; the
// layout stays as it was).
int32_t LayCrossOdnAlignment(double cx, double cy, double angle, double width, int square, int32_t option);

// Names the outer ends of the computed sections: 1 C/A, 2 B/D, with the option
// 3 L/R and 4 (-)/(+). -1 when done, 0 without the section block.
int32_t NameCrossOdnSectionEnds(int32_t option);

// One end of the computed sections as the exports give it.
struct stCrossOdnEnd {
    double x, y, h;
    std::string name;
    bool hasHeight = true;   // false: a section centre without ground, h a placeholder
};

// The section ends: the centre first ("Center", at section 1's centre and ground
// height), then the last left and the last right row of sections 1, 2 (and 3, 4
// with the option); a side without rows gives the centre of its section without
// a name. A centre no ground lies under (OdnCentreHasGround) gives its row
// without a height (hasHeight false). False with *why set ("メモリー異常です n")
// when the block or a section is missing, *ends then empty.
bool CollectCrossOdnEnds(int32_t option, std::vector<stCrossOdnEnd>* ends, std::string* why);

// The section ends as rows "X<sep>Y<sep>H<sep>name<sep>" ("%.4f", "%.4f",
// "%.3f"; H empty for an end without ground). CSV: header "X,Y,H,点名,"; text:
// header "X\tY\tH\t点名". Lines end with a line feed. False as CollectCrossOdnEnds.
bool FormatCrossOdnEnds(int32_t option, bool csv, std::string* out, std::string* why);

// The width edit's text: a "C" or "c" asks for the circle once.
inline bool CrossOdnWidthAsksCircle(const char* text)
{
    for (const char* p = text; p && *p; ++p)
        if (*p == 'C' || *p == 'c') return true;
    return false;
}
