#pragma once
// The terrain the drawing benchmarks share: 1,000,000 points (a jittered
// 1000 x 1000 grid, 1 m apart, rolling heights) inside a square outline, with
// the TIN CalcTin makes of them (about 2,000,000 triangles), made in the
// document's global arrays.

#include <string>

constexpr int BENCH_TERRAIN_SIDE = 1000;   // points per side

// Fills the document's arrays with the terrain and its TIN once per process;
// false when the TIN could not be made.
bool MakeBenchTerrain();
// Writes the terrain as a data set (".RND" with its ".TRI" and ".BND") to path;
// false when a file could not be written.
bool WriteBenchTerrain(const std::string& path);
