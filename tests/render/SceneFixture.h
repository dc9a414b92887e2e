#pragma once
// The document the scene tests draw: a terrain of jittered grid points over a
// square with its TIN made once per test program by CalcTin and kept as a copy,
// which each test loads into the global arrays afresh; the view state, switches
// and colours every scene test starts from; a render target of a chosen size.

#include "app/DataStore.h"
#include "render/RenderTarget.h"

#include <cstdint>
#include <vector>

constexpr int TERRAIN_SIDE = 480;          // points per side: 230,400 points and 4 outline corners
constexpr double TERRAIN_EXTENT = 480.0;   // metres, square from (0, 0)

// Elevation of the terrain at (X, Y): hills and a slope, metres.
double TerrainHeight(double X, double Y);

// The saved document: points 1..n and lines 1..m (index 0 unused in both).
struct SavedTerrain {
    std::vector<stRndPoint> points;
    std::vector<stTriLine> lines;
    int32_t PointCount() const { return static_cast<int32_t>(points.size()) - 1; }
    int32_t LineCount() const { return static_cast<int32_t>(lines.size()) - 1; }
};
const SavedTerrain& SharedTerrain();

// Loads the saved terrain into the arrays, with the outline, g_RndValid and
// g_TriValid set and the elevation range of the points.
void LoadTerrain();
// A document of the given points (and no TIN) in place of the terrain.
void LoadPoints(const std::vector<stRndPoint>& points);

// Start values of every switch the scene reads, the default colours (packed),
// no history, a plan view of scale 1 on the terrain's centre.
void ResetSceneState();

// g_RenderTarget of w x h pixels bound to g_ViewProj; g_ViewWidth/Height set.
void MakeTarget(int w, int h);

// A stRndPoint at (X, Y, Z) with a name.
stRndPoint MakePoint(double X, double Y, double Z, const char* name = "");
