#pragma once
// Holes read from and written to a text of coordinates: one vertex a line,
// "X,Y[,Z]" (northing, easting, elevation; a missing field counts as 0), and a
// line containing "E" after each hole.

#include <cstdio>

// Asks the kind of hole once (CHoleSel; closed without OK, nothing is read and
// the result is false), then applies every hole of the text to
// the TIN by that kind: each vertex is the first point within 0.001 m in X and Y
// (strictly). Reads until the end, a read error or an empty line, and closes the
// stream. False when a vertex matches no point: "中抜になるランダム点が見つかりま
// せん。" is shown and the holes finished before it stay applied.
bool ReadHoleText(FILE* fp);

// Results of WriteHoleText.
constexpr int HOLE_TEXT_WRITTEN = 0;
constexpr int HOLE_TEXT_NO_HOLES = 1;
constexpr int HOLE_TEXT_NOT_WRITTEN = 2;      // the file could not be created or written

// Writes the rim of every hole of the TIN as a closed counter-clockwise ring of
// "%.3f,%.3f,%.3f" lines followed by "E". A rim line joins two points that end
// hole lines and has a hole triangle on one side only (or a hole triangle and
// no triangle). A rim chain that cannot be closed is left out.
int WriteHoleText(const char* path);
