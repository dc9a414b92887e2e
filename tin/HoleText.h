#pragma once
// Holes read from and written to a text of coordinates: one vertex a line,
// "X,Y[,Z]" (northing, easting, elevation; X and Y must be numbers, a missing
// or empty Z is 0), and a line containing "E" after each hole.

#include <cstdio>

// Asks the kind of hole once (CHoleSel; closed without OK, nothing is read and
// the result is false), then reads the whole text until the end, a read error
// or an empty line, matching each vertex with the first point within 0.001 m in
// X and Y (strictly), and closes the stream. Only then are the holes applied to
// the TIN by that kind. False, with nothing applied, when a line is no
// coordinate, the text holds none, or it ends inside a last line whose hole has
// no "E" (cut there) (named in a message with the file, path may be null, and
// the line), or when a vertex matches no point ("中抜になるランダム点が見つかり
// ません。").
bool ReadHoleText(FILE* fp, const char* path = nullptr);

// Results of WriteHoleText.
constexpr int HOLE_TEXT_WRITTEN = 0;
constexpr int HOLE_TEXT_NO_HOLES = 1;
constexpr int HOLE_TEXT_NOT_WRITTEN = 2;      // the file could not be created or written

// Writes the rim of every hole of the TIN as a closed counter-clockwise ring of
// "%.3f,%.3f,%.3f" lines followed by "E". A rim line joins two points that end
// hole lines and has a hole triangle on one side only (or a hole triangle and
// no triangle). A rim chain that cannot be closed, or one of a ring's most
// points or more, is left out, and the rims left out are named in a message
// (each by the point its chain began at) after the others are written.
int WriteHoleText(const char* path);
