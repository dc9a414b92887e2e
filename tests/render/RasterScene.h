#pragma once
// Fixtures of the rasteriser tests: a bound target with depth buffers, vertices
// placed on chosen pixels, and the exact ray-triangle geometry the pictures are
// checked against (computed without the rasteriser).

#include "render/Raster.h"
#include "render/ViewProjection.h"

#include <optional>
#include <string>

constexpr uint32_t RASTER_PAPER = 0x00000000u;
constexpr double COVERAGE_MARGIN = 1.25;  // pixels

struct Vec3d {
    double x, y, z;
};

// Camera-space triangle hit by the view ray through the centre of raster pixel
// (rx, ry): the camera depth of the hit, or nothing. Perspective rays leave the
// eye through (rx - cx, ry - cy, F); parallel rays run along z.
std::optional<double> RayHit(const stRasterContext& ctx, const Vec3d& a, const Vec3d& b, const Vec3d& c, double rx,
                             double ry);

// Camera depth where that ray meets the triangle's plane (inside or not).
double PlaneDepth(const stRasterContext& ctx, const Vec3d& a, const Vec3d& b, const Vec3d& c, double rx, double ry);

// A render target of w x h pixels with depth buffers and a rasteriser bound to
// it without a projection; vertices are given in camera coordinates.
class RasterScene {
public:
    explicit RasterScene(int w = 256, int h = 256, double fovDeg = 90.0);
    ~RasterScene();
    RasterScene(const RasterScene&) = delete;
    RasterScene& operator=(const RasterScene&) = delete;

    stRasterContext ctx{};
    stRenderTarget target{};

    // A vertex at depth z whose projection is the centre of raster pixel (sx, sy).
    stRasterVertex At(double sx, double sy, double z, uint32_t color = 0) const;
    stRasterVertex Camera(double x, double y, double z, uint32_t color = 0) const;
    int Triangle(stRasterVertex a, stRasterVertex b, stRasterVertex c);

    // Raster coordinates: y upwards from the bottom row.
    uint32_t& Pixel(int rx, int ry);
    float Depth(int rx, int ry) const;
    int Width() const { return target.width; }
    int Height() const { return target.height; }
    int CountPixels(uint32_t color) const;
    void Clear();
    void SavePng(const std::string& name) const;

    // Pixels that disagree with the exact coverage of the camera triangle's
    // part in front of minZ: a pixel whose centre lies inside its projection
    // farther than COVERAGE_MARGIN from the outline must hold `color`, one
    // outside by more than that must not; pixels on the outline may go either
    // way (vertices snap to pixel centres, clipped ones onto the screen's edge
    // pixels).
    int CoverageErrors(const Vec3d& a, const Vec3d& b, const Vec3d& c, uint32_t color, double minZ = 0.0) const;
};

// A render target seen through a full projection (camera set-up, centred
// mode); triangles are given in world coordinates.
class WorldScene {
public:
    struct View {
        double elevation = -0.6, azimuth = 0.0, roll = 0.0;
        double scale = 1.0;               // pixels per metre at the look-at distance
        double centerX = 0.0, centerY = 0.0, targetZ = 0.0;
        int sideView = 0;
    };
    WorldScene(int w, int h, const View& view);
    ~WorldScene();
    WorldScene(const WorldScene&) = delete;
    WorldScene& operator=(const WorldScene&) = delete;

    stViewProj vp{};
    stRasterContext ctx{};
    stRenderTarget target{};
    int nearCuts = 0;  // triangles drawn after a cut at the near plane

    Vec3d ToCamera(double X, double Y, double Z) const;
    // World triangle (X, Y, Z) corners; returns RasterizeTriangle's result.
    int Triangle(const double* p, const double* q, const double* r, uint32_t color);
    // A square grid of n x n cells of size d from (x0, y0), at elevation
    // height(X, Y), every triangle counter-clockwise seen from above.
    template <class Height>
    void Grid(int n, double d, double x0, double y0, Height height, uint32_t color)
    {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const double X0 = x0 + i * d, Y0 = y0 + j * d, X1 = X0 + d, Y1 = Y0 + d;
                const double a[3] = {X0, Y0, height(X0, Y0)}, b[3] = {X0, Y1, height(X0, Y1)};
                const double c[3] = {X1, Y1, height(X1, Y1)}, e[3] = {X1, Y0, height(X1, Y0)};
                Triangle(a, b, c, color);
                Triangle(a, c, e, color);
            }
    }
    float Depth(int x, int y) const;  // target row y, from the top
    uint32_t PixelAt(int x, int y) const;
    int CountUnwritten() const;       // pixels whose depth is still 0
    void SavePng(const std::string& name) const;
};
