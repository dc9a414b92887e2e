#pragma once
// The section between two picked points (g_LineEnds[0] to g_LineEnds[1]) as the
// first and only station of the cross-section block, and its file for the
// sibling section programs: a cross-section (".ODN") or a longitudinal (".JDN")
// text of that one station.
//
// The station's points are its right side: offsets from the first point along
// the line and the ground heights there, from the TIN or from the crossings
// with the contour lines. Its ground height is that of a point at offset 0;
// without one it is 0 and the centre flag ODN_CENTRE_NO_GROUND (no ground
// height, also in the cross-section file). Chainage, plan
// height and kind are 0.

#include <cstdint>
#include <cstdio>
#include <string>

class CRouteText;

constexpr int TWO_POINT_BY_TIN = 1;
constexpr int TWO_POINT_BY_CONTOURS = 2;
constexpr int TWO_POINT_SECTION_DONE = 6;        // CalcTwoPointSection: the section is in the block
constexpr int TWO_POINT_SECTION_CUT = 7;         // in the block with the first ODN_SIDE_POINT_LIMIT points only
constexpr int TWO_POINT_NO_SECTION = 0;          // nothing crossed the line, or no TIN, contours or memory

constexpr int TWO_POINT_FILE_NONE = 0;
constexpr int TWO_POINT_FILE_CROSS = 1;          // ".ODN" form
constexpr int TWO_POINT_FILE_LONGITUDINAL = 2;   // ".JDN" form

// The section by method (TWO_POINT_BY_) into station 1 of the emptied block
// (g_OdnCount 1). startName names the station; endName the last point when it
// lies at the second point (offset within 0.001 of the length); either may be
// null. TWO_POINT_SECTION_DONE; TWO_POINT_SECTION_CUT when more points than a
// side holds were found (the first of them are kept); else TWO_POINT_NO_SECTION
// and the block as it was.
int CalcTwoPointSection(int method, const char* startName = nullptr, const char* endName = nullptr);

// Writes station 1 of the block onto the text stream fp in the form format
// (TWO_POINT_FILE_CROSS or _LONGITUDINAL); names in the fixed 12-byte columns are
// cut on a character boundary; points whose offset is below 0.001 in absolute
// value are left out; a value that rounds to zero is written without a sign.
// 0 when written (the stream's errors are the caller's to see); -1, nothing
// written, without a block, a station or a known format, or when a number is
// wider than its columns or not finite (*fault, null allowed, then names the
// point and the field).
int WriteTwoPointSectionText(FILE* fp, int format, CRouteText* fault = nullptr);

// WriteTwoPointSectionText into the file path, in text mode. 0 when written; -1
// without a block, a station, or a file that could not be written whole (a
// failed write leaves no file). *why (null allowed) is the message of a number
// that did not fit, naming the point and the field.
int WriteTwoPointSectionFile(const char* path, int format, std::string* why = nullptr);
