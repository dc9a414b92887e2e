/*
 * Sets up render targets for the rasteriser tests and works out by plain ray and plane geometry
 * what the pictures should show. Both scene types go through Prepare, which creates the target and
 * its depth buffers before BindRasterContext ties the context to them; their destructors release
 * the target. Vertices pass through ProjectRasterVertex, which reads the bound context, before
 * RasterizeTriangle gets them. The expected values take only the focal length, centre and parallel
 * scale from the context, so they do not depend on the drawing code they check.
 */
#include "RasterScene.h"

#include "PngImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

Vec3d Sub(const Vec3d& a, const Vec3d& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3d Cross(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec3d& a, const Vec3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// gtest's ASSERT macros return from the enclosing void function and cannot be used in a
// constructor, so the checks need a function of their own.
void Prepare(stRenderTarget* target, stRasterContext* ctx, int w, int h, stViewProj* vp = nullptr)
{
    ASSERT_EQ(CreateRenderTarget(w, h, target, vp), TARGET_OK);
    AllocDepthBuffers(target);
    ASSERT_EQ(target->depthState, TARGET_DEPTH_READY);
    BuildShadeTables();
    // Both slots get the flat routine, so a triangle is filled with ctx->color whichever slot the
    // rasteriser picks, until a test replaces them.
    ctx->spanA = ctx->spanB = DrawSpanFlat;
    ctx->shadeIndex = RASTER_UNSHADED;
}

}  // namespace

namespace {

struct Ray {
    Vec3d origin, dir;
};

// The direction has z = 1 and the origin z = 0, so the ray parameter is itself the camera depth.
// With F = 128 and centre 128, rx = 192 gives d.x = 0.5: at depth 4 the ray is at x = 2.
Ray PixelRay(const stRasterContext& ctx, double rx, double ry)
{
    const double F = ctx.rasterFocal;
    const Vec3d d{(rx - ctx.rasterCenterX) / F, (ry - ctx.rasterCenterY) / F, 1.0};
    if (ctx.parallel) return {{d.x / ctx.parScale, d.y / ctx.parScale, 0.0}, {0.0, 0.0, 1.0}};
    return {{0.0, 0.0, 0.0}, d};
}

// Ray parameter of the hit with the triangle's plane (NaN when parallel to it).
double PlaneHit(const Ray& ray, const Vec3d& a, const Vec3d& b, const Vec3d& c)
{
    const Vec3d n = Cross(Sub(b, a), Sub(c, a));
    return Dot(n, Sub(a, ray.origin)) / Dot(n, ray.dir);
}

}  // namespace

double PlaneDepth(const stRasterContext& ctx, const Vec3d& a, const Vec3d& b, const Vec3d& c, double rx, double ry)
{
    const Ray ray = PixelRay(ctx, rx, ry);
    return ray.origin.z + PlaneHit(ray, a, b, c) * ray.dir.z;
}

std::optional<double> RayHit(const stRasterContext& ctx, const Vec3d& a, const Vec3d& b, const Vec3d& c, double rx,
                             double ry)
{
    const Ray ray = PixelRay(ctx, rx, ry);
    const double t = PlaneHit(ray, a, b, c);
    // A zero divisor gives infinity when the ray runs beside the plane and NaN when it lies in it;
    // both count as no hit.
    if (!std::isfinite(t)) return std::nullopt;
    const Vec3d p = {ray.origin.x + t * ray.dir.x, ray.origin.y + t * ray.dir.y, ray.origin.z + t * ray.dir.z};
    const Vec3d n = Cross(Sub(b, a), Sub(c, a));
    const Vec3d corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        // The normal n flips with the winding, so s is positive inside for either corner order; s
        // = 0, a point on an edge, counts as a hit.
        const double s = Dot(Cross(Sub(corners[(i + 1) % 3], corners[i]), Sub(p, corners[i])), n);
        if (s < 0.0) return std::nullopt;
    }
    return p.z;
}

// ---- RasterScene ------------------------------------------------------------------------

RasterScene::RasterScene(int w, int h, double fovDeg)
{
    Prepare(&target, &ctx, w, h);
    BindRasterContext(&ctx, &target, fovDeg, nullptr);
}

RasterScene::~RasterScene()
{
    ReleaseRenderTarget(&target);
}

stRasterVertex RasterScene::At(double sx, double sy, double z, uint32_t color) const
{
    const double F = ctx.rasterFocal;
    // Inverts the perspective projection: with F = 128 and centre 128, sx = 192 at z = 5 gives x =
    // 64 * 5 / 128 = 2.5.
    return Camera((sx - ctx.rasterCenterX) * z / F, (sy - ctx.rasterCenterY) * z / F, z, color);
}

stRasterVertex RasterScene::Camera(double x, double y, double z, uint32_t color) const
{
    stRasterVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.color = color;
    ProjectRasterVertex(&ctx, &v);
    return v;
}

// The vertices are taken by value, so the caller's copies keep their camera coordinates for later
// checks whatever the rasteriser does with its own.
int RasterScene::Triangle(stRasterVertex a, stRasterVertex b, stRasterVertex c)
{
    return RasterizeTriangle(&ctx, &a, &b, &c);
}

uint32_t& RasterScene::Pixel(int rx, int ry)
{
    // Raster rows count from the bottom and memory rows from the top: in a target of 8 rows,
    // raster row 3 is memory row 4.
    return target.pixels[static_cast<size_t>(target.boundsBottom - ry) * target.stride + rx];
}

float RasterScene::Depth(int rx, int ry) const
{
    return target.depth[static_cast<size_t>(target.boundsBottom - ry) * target.stride + rx];
}

int RasterScene::CountPixels(uint32_t color) const
{
    int n = 0;
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x) n += target.pixels[static_cast<size_t>(y) * target.stride + x] == color;
    return n;
}

void RasterScene::Clear()
{
    // The bitmap header holds a negative height for a top-down image, so the sign is turned. Whole
    // strides are cleared, at four bytes for a pixel and for a depth; depth 0 stands for
    // infinitely far, as the buffer holds 1/z.
    const int rows = -target.bmi.bmiHeader.biHeight;
    std::memset(target.pixels, 0, static_cast<size_t>(rows) * target.stride * 4);
    std::memset(target.depth, 0, static_cast<size_t>(rows) * target.stride * 4);
}

void RasterScene::SavePng(const std::string& name) const
{
    WritePng(RenderOutputPath(name), CopyImage(target.pixels, target.width, target.height, target.stride));
}

namespace {

// The triangle's part in front of z = minZ, projected to raster coordinates.
std::vector<std::pair<double, double>> ScreenPolygon(const stRasterContext& ctx, const Vec3d& a, const Vec3d& b,
                                                     const Vec3d& c, double minZ)
{
    // The default minZ of 0 would let a vertex at z = 0 through to the division by v.z below.
    minZ = std::max(minZ, 1e-9);
    const Vec3d in[3] = {a, b, c};
    std::vector<Vec3d> kept;
    for (int i = 0; i < 3; ++i) {
        const Vec3d& s = in[i];
        const Vec3d& e = in[(i + 1) % 3];
        if (s.z >= minZ) kept.push_back(s);
        if ((s.z >= minZ) != (e.z >= minZ)) {
            // The ends lie on different sides of minZ, so the divisor is not zero. From z = -0.01
            // to 0.03 with minZ = 0.01, t = 0.02 / 0.04 = 0.5.
            const double t = (minZ - s.z) / (e.z - s.z);
            kept.push_back({s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t, minZ});
        }
    }
    std::vector<std::pair<double, double>> out;
    const double F = ctx.rasterFocal;
    for (const Vec3d& v : kept) {
        const double px = ctx.parallel ? v.x * ctx.parScale : v.x / v.z;
        const double py = ctx.parallel ? v.y * ctx.parScale : v.y / v.z;
        out.push_back({px * F + ctx.rasterCenterX, py * F + ctx.rasterCenterY});
    }
    return out;
}

// Distance of (x, y) from the boundary of a convex polygon: negative inside.
double SignedDistance(const std::vector<std::pair<double, double>>& poly, double x, double y)
{
    const size_t n = poly.size();
    double area = 0.0;
    for (size_t i = 0; i < n; ++i)
        area += poly[i].first * poly[(i + 1) % n].second - poly[(i + 1) % n].first * poly[i].second;
    // The sign of the doubled area gives the polygon's orientation, so either winding yields
    // negative distances inside.
    const double sign = area >= 0.0 ? 1.0 : -1.0;
    double d = -1e30;
    for (size_t i = 0; i < n; ++i) {
        const double x0 = poly[i].first, y0 = poly[i].second;
        const double ex = poly[(i + 1) % n].first - x0, ey = poly[(i + 1) % n].second - y0;
        const double len = std::hypot(ex, ey);
        if (len == 0.0) continue;
        // The largest edge distance wins: in a 10 x 10 square, the point (5, 2) has -2, -5, -8 and
        // -5, giving -2. Beyond a corner this is less than the true distance, so the check is more
        // lenient there.
        d = std::max(d, -sign * (ex * (y - y0) - ey * (x - x0)) / len);  // > 0 outside this edge
    }
    return d;
}

}  // namespace

int RasterScene::CoverageErrors(const Vec3d& a, const Vec3d& b, const Vec3d& c, uint32_t color, double minZ) const
{
    const auto poly = ScreenPolygon(ctx, a, b, c, minZ);
    int errors = 0;
    for (int ry = 0; ry < target.height; ++ry)
        for (int rx = 0; rx < target.width; ++rx) {
            // With nothing left in front of minZ each pixel counts as far outside, so any pixel in
            // `color` is an error.
            const double d = poly.size() < 3 ? 1e30 : SignedDistance(poly, rx, ry);
            const bool drawn =
                target.pixels[static_cast<size_t>(target.boundsBottom - ry) * target.stride + rx] == color;
            if ((d < -COVERAGE_MARGIN && !drawn) || (d > COVERAGE_MARGIN && drawn)) {
                // Only the first ten mismatches are reported one by one; the count goes on.
                if (errors < 10) ADD_FAILURE() << "pixel (" << rx << ", " << ry << ") drawn " << drawn;
                ++errors;
            }
        }
    return errors;
}

// ---- WorldScene ----------------------------------------------------------------------------

WorldScene::WorldScene(int w, int h, const View& view)
{
    Prepare(&target, &ctx, w, h, &vp);
    vp.is3D = 1;
    vp.heightScale = 1.0;
    vp.markerSize = 7;
    vp.scale = view.scale;
    vp.centerX = view.centerX;
    vp.centerY = view.centerY;
    vp.targetZ = view.targetZ;
    vp.elevation = view.elevation;
    vp.azimuth = view.azimuth;
    vp.roll = view.roll;
    vp.sideView = view.sideView;
    vp.sideExtraDist = view.sideView ? 1000.0 : 0.0;
    SetupCameraProjection(&vp);
    SetupViewProjection(&vp, VIEW_MODE_CENTRED);
    // vp.fovDeg is not assigned in this constructor, so binding comes last and takes the value the
    // calls above left in vp.
    BindRasterContext(&ctx, &target, vp.fovDeg, &vp);
}

WorldScene::~WorldScene()
{
    ReleaseRenderTarget(&target);
}

Vec3d WorldScene::ToCamera(double X, double Y, double Z) const
{
    stRasterVertex v{};
    // World X becomes the z input, Y the x and Z the y. Triangle uses the same order, which is
    // what makes ToCamera predict where its corners go.
    v.x = Y;
    v.y = Z;
    v.z = X;
    TransformToCamera(&vp, &v);
    return {v.x, v.y, v.z};
}

int WorldScene::Triangle(const double* p, const double* q, const double* r, uint32_t color)
{
    stRasterVertex v[3]{};
    const double* w[3] = {p, q, r};
    for (int i = 0; i < 3; ++i) {
        v[i].x = w[i][1];
        v[i].y = w[i][2];
        v[i].z = w[i][0];
        v[i].color = color;
    }
    TransformToCamera(&vp, &v[0], &v[1], &v[2]);
    for (stRasterVertex& x : v) ProjectRasterVertex(&ctx, &x);
    ctx.color = color;
    const bool behind = ((v[0].code | v[1].code | v[2].code) & RASTER_CODE_NEAR) != 0;
    const int result = RasterizeTriangle(&ctx, &v[0], &v[1], &v[2]);
    // A triangle clipped only at the screen's sides has no near code and is not counted.
    nearCuts += behind && result == RASTER_DRAWN_CLIPPED;
    return result;
}

// Rows count from the top here, unlike RasterScene::Depth.
float WorldScene::Depth(int x, int y) const
{
    return target.depth[static_cast<size_t>(y) * target.stride + x];
}

uint32_t WorldScene::PixelAt(int x, int y) const
{
    return target.pixels[static_cast<size_t>(y) * target.stride + x];
}

int WorldScene::CountUnwritten() const
{
    int n = 0;
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x) n += Depth(x, y) == 0.0f;
    return n;
}

void WorldScene::SavePng(const std::string& name) const
{
    WritePng(RenderOutputPath(name), CopyImage(target.pixels, target.width, target.height, target.stride));
}
