#pragma once
// Random points written as the program's random-point text file: five lines
// of asterisks, then per point the name in ten columns, X, Y, Z and the three
// flags. No question, no message.

#include <cstdint>
#include <vector>

// The unused-point file to path; 0 written, 1 no point unused, -1 not
// writable. No question, no message.
int WriteTinUnusedPointsTo(const char* path);
// Writes a random-point text file: five lines of asterisks, then one line per
// point 1..g_RndCount (only those whose take entry is non-zero when take is
// not empty): the name cut to ten columns, X, Y, Z and the three flags at the
// point file's columns. 0, or -1 when the file cannot be opened or written, or
// a value is wider than its columns: then no new file, and a file of that name
// stays as it was.
int WriteRndTextFile(const char* path, const std::vector<uint8_t>& take);
