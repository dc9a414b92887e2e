#pragma once
// The TIN as a surface, drawn by the triangle rasteriser with the depth buffer:
// the TIN edges with depth in 3D, the elevation, slope or point-class colouring
// with hill shading (texture from the elevation colour table: row from the
// elevation or slope, column from the shade level), the points with depth in
// 3D, and the water plane or the flooded triangles. In the plan view every
// vertex lies at one depth, so the rasteriser reproduces the plan scale.
//
// Each triangle is drawn once, by the TIN line that owns it (owner bytes, one
// per line); the pass overwrites an owner byte with the triangle's shade level.

#include <cstdint>

struct stElevColorParams;
struct stTextureDesc;
struct stRndPoint;
struct stTriLine;

// Depth modes of the pass.
constexpr int SURFACE_DEPTH_NONE = 0;
constexpr int SURFACE_DEPTH_POINTS = 1;   // only the points are depth-sorted (3D)
constexpr int SURFACE_DEPTH_FULL = 2;     // image or colouring shown

// Depth biases in view-size fifths (negative: nearer).
constexpr double EDGE_DEPTH_BIAS = -0.01;
constexpr double COLOR_OVER_IMAGE_BIAS = -0.006;
constexpr double WATER_OVER_IMAGE_BIAS = -0.001;

// Texture rows: the colouring's centre value at 247.5, the highest band value
// at 367.5, the lowest at 127.5.
constexpr double TEX_ROW_CENTRE = 247.5;
constexpr double TEX_ROW_HALF_BANDS = 120.0;
constexpr float TEX_ROW_LAST = 511.0f;

// Shade levels: 63 full light; the light never gives less than 0.3 of it.
constexpr int SHADE_LEVEL_FULL = 63;
constexpr double SHADE_LIGHT_FLOOR = 0.3;
constexpr double SHADE_LEVEL_SCALE = 63.7;

struct stSurfacePassResult {
    bool depthReady;      // false: the depth buffers could not be had; nothing was drawn
    bool edgesDrawn;      // the TIN edges were drawn with depth
    bool flagsDrawn3D;    // the text flags' visibility was decided with depth
};

// owners: one byte per TIN line, or null when they could not be had (then no
// triangle is drawn). depthMode SURFACE_DEPTH_*; pointsShown: the scene's point
// switch.
stSurfacePassResult DrawTinSurfacePass(uint8_t* owners, int depthMode, int pointsShown);

// Per owning line (parallel): with shading on, the owner byte becomes the shade
// level 19..63 of the triangle under the light of the parameters; in the slope
// scheme the line's flag field gets the triangle's texture row as a float.
// Lines naming a point outside 1..pointCount are left alone.
void ShadeTriangles(uint8_t* owners, const stRndPoint* points, int32_t pointCount, stTriLine* lines, int32_t count,
                    const stElevColorParams& params);
// Caches the colours of the colour-named points 1..count (parallel, one writer a point).
void CacheVertexColors(stRndPoint* points, int32_t count);
// 3D: the main image as the texture of the TIN triangles that owners marks
// (one byte per TIN line); with shading on the owner byte carries the shade level.
void DrapeImageOnTin(const uint8_t* owners, const stTextureDesc* texture, int shading);
// Texture row of a point in the colouring: elevation (or distance from the
// inclined reference plane, or intensity of a colour name when colour names are
// used) against the centre value; S and U are the rows per unit above and below it.
float ElevationTextureRow(const stRndPoint& p, const stElevColorParams& params, double S, double U);
// The water plane at the water level over the data square (both windings).
void DrawWaterPlane();
