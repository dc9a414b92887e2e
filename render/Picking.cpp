// Picks of random points and TIN lines in the main view, and the TIN surface
// under a pixel in 3D.

#include "render/Picking.h"

#include "alignment/AlignmentRecords.h"
#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "alignment/IpPoints.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "mesh/MeshModel.h"
#include "points/VisiblePoints.h"
#include "render/ProjectionInline.h"
#include "render/Raster.h"
#include "render/ViewState.h"
#include "tools/TextFlags.h"

#include <omp.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

using namespace projection_detail;

namespace {

constexpr double LINE_RATIO_MIN = 0.8;         // plan line pick: |SE| / (|PS| + |PE|) must exceed it
constexpr double LINE_NEAR_AXIS = 2500.0;      // the cursor between the ends in each axis, or near them
constexpr double LINE_SCORE_MAX = 300.0;       // 3D line pick: a quarter of the squared pixel distance
constexpr double GRAZING_RAY = 1e-8;           // |n . d| below it: the ray runs along the triangle
constexpr int32_t MIN_PICK_LINES = 5;
constexpr int64_t PARALLEL_FROM = 16384;       // shorter scans run on the calling thread alone
constexpr double NO_HIT = std::numeric_limits<double>::infinity();

// The best candidate over the indices first..last. body(lo, hi, c) scans lo..hi
// in ascending order and replaces c only by a strictly better candidate; each
// thread scans one contiguous block, and the blocks are combined in order the
// same way, so the lowest index wins every tie at any thread count.
template <typename Candidate, typename Body, typename Better>
Candidate BestOverRange(int32_t first, int32_t last, const Candidate& none, Body body, Better better)
{
    if (last < first) return none;
    const int64_t span = static_cast<int64_t>(last) - first + 1;
    std::vector<Candidate> found(static_cast<size_t>(std::max(1, omp_get_max_threads())), none);
#pragma omp parallel if (span >= PARALLEL_FROM)
    {
        const int t = omp_get_thread_num(), n = omp_get_num_threads();
        const auto lo = static_cast<int32_t>(first + span * t / n);
        const auto hi = static_cast<int32_t>(first + span * (t + 1) / n - 1);
        Candidate c = none;
        if (lo <= hi) body(lo, hi, c);
        if (static_cast<size_t>(t) < found.size()) found[static_cast<size_t>(t)] = c;
    }
    Candidate best = none;
    for (const Candidate& c : found)
        if (better(c, best)) best = c;
    return best;
}

// The pixels within a radius of a screen position in the perspective view, as
// a test on world points without a division: a point at camera depth z lands
// at (nx / z, ny / z) plus the screen offset, so its pixel lies within r of the
// position (px, py) only if |nx - px z| and |ny - py z| are at most r z. The
// exact projection divides in single precision and rounds to the pixel; the
// margin (two pixels and a millionth of the position) covers both. Points
// behind the eye (z <= 0) fail; the depth limits are left to the exact
// projection. So the test passes every point the exact one can take and
// leaves the choice to it.
struct PickCone {
    double rz[4];                // Y, Z, X, constant: the depth times the radius with the margin
    double sx[4], sy[4];         // the same for the two screen terms less the position's
};

// The cone's test over a block of up to 64 points, W points at a time in
// vector registers: bit j of the result is set when point j passes. A missing
// last point of a group repeats the one before it; its bit is dropped.
constexpr int32_t PICK_BLOCK = 64;
// How far ahead (points, a cache line each) a whole block asks for the points
// it reads next: the hardware's own fetching falls behind the cone test.
constexpr int32_t PICK_PREFETCH_POINTS = 128;
typedef double PickV2 __attribute__((vector_size(16)));
typedef int64_t PickM2 __attribute__((vector_size(16)));
typedef double PickV4 __attribute__((vector_size(32)));
typedef int64_t PickM4 __attribute__((vector_size(32)));
template <int W> struct PickLanes;
template <> struct PickLanes<2> { using V = PickV2; using M = PickM2; };
template <> struct PickLanes<4> { using V = PickV4; using M = PickM4; };

template <int W>
[[gnu::always_inline]] inline uint64_t PickConeBits(const PickCone& c, const stRndPoint* pts, int32_t m)
{
    using V = typename PickLanes<W>::V;
    using M = typename PickLanes<W>::M;
    M noSign;
    for (int k = 0; k < W; ++k) noSign[k] = INT64_MAX;
    uint64_t bits = 0;
    for (int32_t j = 0; j < m; j += W) {
        V x, y, z;
        for (int k = 0; k < W; ++k) {
            const stRndPoint& p = pts[std::min(j + k, m - 1)];
            x[k] = p.X;
            y[k] = p.Y;
            z[k] = p.Z;
        }
        const V rz = c.rz[0] * y + c.rz[1] * z + c.rz[2] * x + c.rz[3];
        const V nx = c.sx[0] * y + c.sx[1] * z + c.sx[2] * x + c.sx[3];
        const V ny = c.sy[0] * y + c.sy[1] * z + c.sy[2] * x + c.sy[3];
        // |nx| and |ny| by their sign bits cleared; NaN fails the comparisons.
        const V ax = reinterpret_cast<V>(reinterpret_cast<M>(nx) & noSign);
        const V ay = reinterpret_cast<V>(reinterpret_cast<M>(ny) & noSign);
        const M in = (ax <= rz) & (ay <= rz);
        uint64_t group = 0;
        for (int k = 0; k < W; ++k) group |= static_cast<uint64_t>(in[k] & 1) << k;
        bits |= group << j;
    }
    return m < PICK_BLOCK ? bits & ((uint64_t{1} << m) - 1) : bits;
}

#if defined(__x86_64__) && defined(__GNUC__)
// A whole block, four points at a time: X and Y of points j and j + 2 come in
// one 256-bit register by two 128-bit loads (as do Z and the word after it), so
// that two unpacks make the lanes of X, Y and Z; the three sums are fused
// multiply-adds (rounded once: the margin covers either rounding) and the
// comparisons' signs become the bits.
struct PickConeLanes {
    __m256d k[4];   // the coefficients of Y, Z, X and the constant in every lane
};

[[gnu::target("avx2,fma"), gnu::always_inline]] inline PickConeLanes ConeLanes(const double* k)
{
    return {{_mm256_set1_pd(k[0]), _mm256_set1_pd(k[1]), _mm256_set1_pd(k[2]), _mm256_set1_pd(k[3])}};
}

[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256d ConeSum(const PickConeLanes& c, __m256d x, __m256d y,
                                                                       __m256d z)
{
    return _mm256_fmadd_pd(c.k[0], y, _mm256_fmadd_pd(c.k[1], z, _mm256_fmadd_pd(c.k[2], x, c.k[3])));
}

// Two doubles at a in the low lanes, two at b in the high ones.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256d LoadPairs(const double* a, const double* b)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(a)), _mm_loadu_pd(b), 1);
}

[[gnu::target("avx2,fma")]] uint64_t PickConeFullBlockAvx2(const PickCone& c, const stRndPoint* pts)
{
    const PickConeLanes rz = ConeLanes(c.rz), sx = ConeLanes(c.sx), sy = ConeLanes(c.sy);
    const __m256d noSign = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
    uint64_t bits = 0;
    for (int32_t j = 0; j < PICK_BLOCK; j += 4) {
        const stRndPoint* p = pts + j;
        // By address: the points asked for may lie past the last one.
        const uintptr_t ahead = reinterpret_cast<uintptr_t>(p) + PICK_PREFETCH_POINTS * sizeof(stRndPoint);
        for (uintptr_t k = 0; k < 4; ++k) __builtin_prefetch(reinterpret_cast<const void*>(ahead + k * sizeof(stRndPoint)));
        const __m256d xy02 = LoadPairs(&p[0].X, &p[2].X), xy13 = LoadPairs(&p[1].X, &p[3].X);
        const __m256d zw02 = LoadPairs(&p[0].Z, &p[2].Z), zw13 = LoadPairs(&p[1].Z, &p[3].Z);
        const __m256d x = _mm256_unpacklo_pd(xy02, xy13), y = _mm256_unpackhi_pd(xy02, xy13);
        const __m256d z = _mm256_unpacklo_pd(zw02, zw13);
        const __m256d r = ConeSum(rz, x, y, z);
        const __m256d ax = _mm256_and_pd(ConeSum(sx, x, y, z), noSign);
        const __m256d ay = _mm256_and_pd(ConeSum(sy, x, y, z), noSign);
        const __m256d in = _mm256_and_pd(_mm256_cmp_pd(ax, r, _CMP_LE_OQ), _mm256_cmp_pd(ay, r, _CMP_LE_OQ));
        bits |= static_cast<uint64_t>(_mm256_movemask_pd(in)) << j;
    }
    return bits;
}

[[gnu::target("avx2")]] uint64_t PickConeBitsAvx2(const PickCone& c, const stRndPoint* pts, int32_t m)
{
    return PickConeBits<4>(c, pts, m);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

uint64_t PickConeBlock(const PickCone& c, const stRndPoint* pts, int32_t m)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2()) return m == PICK_BLOCK ? PickConeFullBlockAvx2(c, pts) : PickConeBitsAvx2(c, pts, m);
#endif
    return PickConeBits<2>(c, pts, m);
}

// The planes through the perspective view's eye and the pixel (px, py):
// a world point's signed distances (scaled) to the plane of the pixel's
// column (x) and of its row (y), and its camera depth (z); each as the
// coefficients of Y, Z, X and the constant. For a point in front of the eye the
// sign of x (y) is the side of the pixel's column (row) its exact pixel lies
// on. The surface pick takes the sides of the points not drawn on the screen
// (far off it or behind the eye) from them without a division: three corners
// on one side of a plane hold the ray through the pixel, which lies in both,
// wholly out of the triangle, and three corners at or behind the eye's depth
// hold it out too.
struct PickPlanes {
    double x[4], y[4], z[4];
};

PickPlanes MakePickPlanes(const stViewProj& vp, int32_t px, int32_t py)
{
    const double* S = vp.projMatrix;
    const double cx = static_cast<double>(px) - vp.screenOffset[0], cy = static_cast<double>(py) - vp.screenOffset[1];
    const double dz[4] = {S[6], S[7], S[8], vp.depthConst};
    const double ex[4] = {vp.coefY[0], vp.coefZ[0], vp.coefX[0], vp.coefConst[0]};
    const double ey[4] = {vp.coefY[1], vp.coefZ[1], vp.coefX[1], vp.coefConst[1]};
    PickPlanes p{};
    for (int k = 0; k < 4; ++k) {
        p.x[k] = ex[k] - cx * dz[k];
        p.y[k] = ey[k] - cy * dz[k];
        p.z[k] = dz[k];
    }
    return p;
}

double PlaneSum(const double* k, const stRndPoint& pt) { return k[0] * pt.Y + k[1] * pt.Z + k[2] * pt.X + k[3]; }

PickCone MakePickCone(const stViewProj& vp, int x, int y, int64_t radius2)
{
    const double px = static_cast<double>(x) - vp.screenOffset[0], py = static_cast<double>(y) - vp.screenOffset[1];
    const double r =
        std::sqrt(static_cast<double>(std::max<int64_t>(radius2, 0))) + 2.0 + 1e-6 * (std::fabs(px) + std::fabs(py));
    const PickPlanes planes = MakePickPlanes(vp, x, y);
    PickCone c{};
    for (int k = 0; k < 4; ++k) {
        c.rz[k] = r * planes.z[k];
        c.sx[k] = planes.x[k];
        c.sy[k] = planes.y[k];
    }
    return c;
}

// Points that are drawn and picked: 1..g_RndCount, or fewer while
// g_VisiblePointCount limits them.
int32_t PickablePointCount()
{
    if (!g_RndPoints) return 0;
    if (g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount) return g_VisiblePointCount;
    return g_RndCount;
}

// The point index of a line field as the TIN picks read it (hole marks taken
// as their absolute value); 0 when it names no point of 1..count.
int32_t LinePoint(int32_t field, int32_t count)
{
    const int32_t v = TriPoint(field);
    return v >= 1 && v <= count ? v : 0;
}

// Sets up the main projection in full, clipped to the view, for the picks of
// the few-element layers.
stViewProj* SetupPickProjection()
{
    const RECT clip{0, 0, g_ViewWidth - 1, g_ViewHeight - 1};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
    return &g_ViewProj;
}

// The element 1..count whose projected pixel is nearest (x, y) with a squared
// distance below radius2; pixel(i, &sx, &sy) is false for an element not
// shown. Few elements: one thread, ascending, so the lowest index wins a tie.
template <typename Pixel>
int32_t NearestOf(int32_t count, int x, int y, int64_t radius2, Pixel pixel)
{
    int64_t best = radius2;
    int32_t found = 0;
    for (int32_t i = 1; i <= count; ++i) {
        int32_t sx = 0, sy = 0;
        if (!pixel(i, &sx, &sy)) continue;
        const int64_t ex = static_cast<int64_t>(sx) - x, ey = static_cast<int64_t>(sy) - y;
        const int64_t d2 = ex * ex + ey * ey;
        if (d2 < best) {
            best = d2;
            found = i;
        }
    }
    return found;
}

// Screen pixel of a world point under the projection's view kind; true with
// outcode 0.
bool ShownAt(const stViewProj* vp, double X, double Y, double Z, int32_t* sx, int32_t* sy)
{
    return (vp->is3D ? Project3D(vp, X, Y, Z, sx, sy, nullptr) : ProjectPlan(vp, X, Y, sx, sy)) == 0;
}

// World position in the order (Y, Z, X) of the camera vectors.
struct Vec3 {
    double y, z, x;
};

Vec3 World(const stRndPoint& p) { return {p.Y, p.Z, p.X}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.y - b.y, a.z - b.z, a.x - b.x}; }
double Dot(const Vec3& a, const Vec3& b) { return a.y * b.y + a.z * b.z + a.x * b.x; }
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, a.y * b.z - a.z * b.y};
}

struct SurfaceHit {
    int32_t line;
    double key;      // ray parameter (perspective) or squared eye distance (side view)
    double X, Y, Z;
};

bool NearerHit(const SurfaceHit& a, const SurfaceHit& b) { return a.key < b.key; }

// Where each point lies against the pixel being picked, one byte a point: a
// triangle whose three corners share a side bit cannot hold the pixel, so most
// lines are refused reading these bytes alone. A corner exactly level with the
// pixel has no bit on that axis.
constexpr uint8_t SIDE_LEFT = 1, SIDE_RIGHT = 2, SIDE_BELOW = 4, SIDE_ABOVE = 8;
constexpr uint8_t SIDE_ANY = SIDE_LEFT | SIDE_RIGHT | SIDE_BELOW | SIDE_ABOVE;
constexpr uint8_t SIDE_UNUSABLE = 16;          // off the screen, or not in front of the eye
constexpr uint8_t SIDE_OFF_SCREEN = 32;        // perspective: not drawn on the screen, sides by the planes
constexpr uint8_t SIDE_BEHIND = 64;            // perspective: at or behind the eye's depth

template <typename T>
uint8_t SideOf(T x, T y, T px, T py)
{
    return static_cast<uint8_t>((x < px ? SIDE_LEFT : 0) | (x > px ? SIDE_RIGHT : 0) | (y < py ? SIDE_BELOW : 0) |
                                (y > py ? SIDE_ABOVE : 0));
}

// The corners of the triangle on the right of line, into corner[3]; false when
// the line has no such triangle.
bool TriangleCorners(const stTriLine& line, int32_t count, int32_t* corner)
{
    corner[0] = LinePoint(line.start, count);
    corner[1] = LinePoint(line.end, count);
    corner[2] = LinePoint(line.right, count);
    return corner[0] && corner[1] && corner[2];
}

// The corners of the triangle on the right of line, into corner[3], when their
// bytes leave it a chance of holding the pixel.
bool MayHoldPixel(const stTriLine& line, int32_t count, const uint8_t* side, int32_t* corner)
{
    if (!TriangleCorners(line, count, corner)) return false;
    const uint8_t a = side[corner[0]], b = side[corner[1]], c = side[corner[2]];
    return !((a | b | c) & SIDE_UNUSABLE) && !(a & b & c & SIDE_ANY);
}

// Per-point buffers of the surface pick, kept between picks (UI thread only).
struct stSurfaceWork {
    std::unique_ptr<uint8_t[]> side;
    std::unique_ptr<POINT[]> screen;           // perspective: centred pixels
    std::unique_ptr<Vec3[]> camera;            // side view: (camera y, depth, camera x)
    size_t capacity = 0;

    bool Reserve(size_t n)
    {
        if (n <= capacity) return true;
        side.reset(new (std::nothrow) uint8_t[n]);
        screen.reset(new (std::nothrow) POINT[n]);
        camera.reset(new (std::nothrow) Vec3[n]);
        capacity = side && screen && camera ? n : 0;
        return capacity != 0;
    }
};

stSurfaceWork& SurfaceWork()
{
    static stSurfaceWork work;
    return work;
}

// 2D cross product (b - a) x (c - a) in exact integers.
int64_t Cross2(const POINT& a, const POINT& b, const POINT& c)
{
    return (static_cast<int64_t>(b.x) - a.x) * (static_cast<int64_t>(c.y) - a.y) -
           (static_cast<int64_t>(b.y) - a.y) * (static_cast<int64_t>(c.x) - a.x);
}

// The ray eye + t dir (t > 0) meets triangle (w1, w2, w3) from the side the
// perspective pick takes as facing the eye, and not along it. The triangle is
// widened by the width of a pixel there (reach: metres of a pixel per unit of
// t), as the pixel test of the triangles wholly on the screen takes their
// edges' pixels: a pixel on the edge it shares with one of those is not lost
// between the two tests.
bool RayCutsFacingTriangle(const Vec3& eye, const Vec3& dir, const Vec3& w1, const Vec3& w2, const Vec3& w3,
                           double reach, double* t)
{
    const Vec3 e1 = Sub(w2, w1), e2 = Sub(w3, w1);
    const Vec3 p = Cross(dir, e2);
    const double det = -Dot(e1, p);
    // Facing away (half of all triangles) is refused before any square root;
    // then the ray along the triangle: det at most GRAZING_RAY times its
    // doubled area, compared squared.
    if (!(det > 0.0)) return false;
    const Vec3 n = Cross(e1, e2);
    const double nn = Dot(n, n);
    if (!(det * det > GRAZING_RAY * GRAZING_RAY * nn)) return false;
    const Vec3 s = Sub(eye, w1), q = Cross(s, e1);
    *t = -Dot(e2, q) / det;
    if (!(*t > 0.0)) return false;
    // Barycentric weights of the hit for w2, w3 and w1, each allowed to fall a
    // pixel's distance from its opposite edge below 0; a weight not below 0
    // needs no slack.
    const double u = -Dot(s, p) / det, v = -Dot(dir, q) / det, w = 1.0 - u - v;
    if (u >= 0.0 && v >= 0.0 && w >= 0.0) return true;
    const double slack = reach * *t / std::sqrt(nn);
    const Vec3 e3 = Sub(w3, w2);
    return (u >= 0.0 || u >= -slack * std::sqrt(Dot(e2, e2))) && (v >= 0.0 || v >= -slack * std::sqrt(Dot(e1, e1))) &&
           (w >= 0.0 || w >= -slack * std::sqrt(Dot(e3, e3)));
}

// The pixel of a point for the perspective surface pick, into *at, and its
// side bits against the pixel (px, py): by its pixel when it is drawn on the
// screen; by the planes otherwise, marked SIDE_OFF_SCREEN (its pixel is not a
// drawn one) and SIDE_BEHIND when it lies at or behind the eye's depth.
uint8_t PerspectiveSide(const stViewProj& proj, const PickPlanes& planes, const stRndPoint& pt, int32_t px,
                        int32_t py, POINT* at)
{
    int32_t sx = 0, sy = 0;
    const bool shown = Project3D(&proj, pt.X, pt.Y, pt.Z, &sx, &sy, nullptr) == 0;
    *at = {sx, sy};
    if (shown) return SideOf(sx, sy, px, py);
    const uint8_t behind = PlaneSum(planes.z, pt) <= 0.0 ? SIDE_BEHIND : 0;
    const uint8_t sides = SideOf(PlaneSum(planes.x, pt), PlaneSum(planes.y, pt), 0.0, 0.0);
    return static_cast<uint8_t>(SIDE_OFF_SCREEN | behind | sides);
}

// Perspective view: the ray from the picking camera's eye through the pixel,
// against every triangle that faces the eye and holds the pixel (edges
// included): by the corners' pixels when the triangle lies wholly on the
// screen, by the ray itself when it reaches off it.
SurfaceHit PickSurfacePerspective(int dx, int dy, stSurfaceWork& work)
{
    const stPickCamera& cam = g_PickCamera;
    const double a = dx / cam.focal, b = dy / cam.focal;
    const double n = std::sqrt(a * a + b * b + 1.0);
    const double c[3] = {a / n, b / n, 1.0 / n};
    const double* R = cam.rotMatrix;
    const Vec3 dir{R[0] * c[0] + R[3] * c[1] + R[6] * c[2],
                   (R[1] * c[0] + R[4] * c[1] + R[7] * c[2]) / g_HeightScale,
                   R[2] * c[0] + R[5] * c[1] + R[8] * c[2]};
    const Vec3 eye{cam.eyeY, cam.eyeZ, cam.eyeX};
    // Metres of a pixel per unit of the ray.
    const double reach = cam.focal > 0.0 ? std::sqrt(Dot(dir, dir)) / cam.focal : 0.0;

    const stRndPoint* pts = g_RndPoints;
    const stTriLine* lines = g_TriLines;
    const int32_t count = g_RndCount;
    uint8_t* side = work.side.get();
    POINT* screen = work.screen.get();
    const POINT pixel{dx, dy};
    const stViewProj proj = g_ViewProj;
    const PickPlanes planes = MakePickPlanes(proj, dx, dy);
#pragma omp parallel for schedule(static) if (count >= PARALLEL_FROM)
    for (int32_t i = 1; i <= count; ++i) side[i] = PerspectiveSide(proj, planes, pts[i], dx, dy, &screen[i]);

    auto scan = [&](int32_t lo, int32_t hi, SurfaceHit& best) {
        int32_t k[3];
        for (int32_t i = lo; i <= hi; ++i) {
            if (!TriangleCorners(lines[i], count, k)) continue;
            const int32_t i1 = k[0], i2 = k[1], i3 = k[2];
            const uint8_t b1 = side[i1], b2 = side[i2], b3 = side[i3];
            // Three corners on one side of the pixel, or behind the eye: the
            // triangle cannot hold it, on the screen or reaching off it.
            if (b1 & b2 & b3 & (SIDE_ANY | SIDE_BEHIND)) continue;
            if ((b1 | b2 | b3) & SIDE_OFF_SCREEN) {
                // A corner off the screen or behind the eye (a zoomed-in view): the
                // corners' pixels are not the drawn ones, the ray is cut with the
                // triangle itself.
                double t = 0;
                if (RayCutsFacingTriangle(eye, dir, World(pts[i1]), World(pts[i2]), World(pts[i3]), reach, &t) &&
                    t < best.key)
                    best = {i, t, eye.x + t * dir.x, eye.y + t * dir.y, eye.z + t * dir.z};
                continue;
            }
            const POINT &p1 = screen[i1], &p2 = screen[i2], &p3 = screen[i3];
            // Facing the eye and not degenerate, then the pixel on the inner side
            // of each edge.
            if (Cross2(p2, p3, p1) < 1) continue;
            if (Cross2(p2, pixel, p1) < 0 || Cross2(p3, pixel, p2) < 0 || Cross2(p1, pixel, p3) < 0) continue;
            const Vec3 w1 = World(pts[i1]), w2 = World(pts[i2]), w3 = World(pts[i3]);
            Vec3 nrm = Cross(Sub(w3, w2), Sub(w1, w2));
            const double len = std::sqrt(Dot(nrm, nrm));
            nrm = {nrm.y / len, nrm.z / len, nrm.x / len};
            const double nd = Dot(nrm, dir);
            if (!(std::fabs(nd) >= GRAZING_RAY)) continue;
            const double t = -Dot(nrm, Sub(eye, w2)) / nd;
            if (t < best.key)
                best = {i, t, eye.x + t * dir.x, eye.y + t * dir.y, eye.z + t * dir.z};
        }
    };
    return BestOverRange(1, g_TriLineCount, SurfaceHit{0, NO_HIT, 0, 0, 0}, scan, NearerHit);
}

// Side view: camera x, y of the pixel through the side-view limits of the
// rasteriser; each triangle in front of the eye that faces it and holds the
// pixel strictly inside; the hit nearest the eye wins.
SurfaceHit PickSurfaceSide(int dx, int dy, stSurfaceWork& work)
{
    const SurfaceHit none{0, NO_HIT, 0, 0, 0};
    const stRasterContext& r = g_Raster;
    if (r.rasterWidth <= 0 || r.rasterHeight <= 0) return none;
    const double px = (r.parXMax - r.parXMin) * r.parViewSize * dx / r.rasterWidth;
    const double py = (r.parYMax - r.parYMin) * r.parViewSize * dy / r.rasterHeight;

    const stViewProj* vp = &g_ViewProj;
    const stRndPoint* pts = g_RndPoints;
    const stTriLine* lines = g_TriLines;
    const int32_t count = g_RndCount;
    uint8_t* side = work.side.get();
    Vec3* camera = work.camera.get();
#pragma omp parallel for schedule(static) if (count >= PARALLEL_FROM)
    for (int32_t i = 1; i <= count; ++i) {
        stRasterVertex v{};
        v.x = pts[i].Y;
        v.y = pts[i].Z;
        v.z = pts[i].X;
        TransformToCamera(vp, &v);
        camera[i] = {v.y, v.z, v.x};
        side[i] = v.z > 0.0 ? SideOf(v.x, v.y, px, py) : SIDE_UNUSABLE;
    }
    const Vec3 eye{g_PickCamera.eyeY, g_PickCamera.eyeZ, g_PickCamera.eyeX};

    auto scan = [&](int32_t lo, int32_t hi, SurfaceHit& best) {
        int32_t k[3];
        for (int32_t i = lo; i <= hi; ++i) {
            if (!MayHoldPixel(lines[i], count, side, k)) continue;
            const int32_t i1 = k[0], i2 = k[1], i3 = k[2];
            const Vec3 &c1 = camera[i1], &c2 = camera[i2], &c3 = camera[i3];
            // Edge function of a -> b at (x, y): positive on the inner side of a
            // triangle that faces the eye.
            auto edge = [](const Vec3& a, const Vec3& b, double x, double y) {
                return (y - a.y) * (b.x - a.x) - (x - a.x) * (b.y - a.y);
            };
            const double area = edge(c1, c2, c3.x, c3.y);
            if (!(area > 0.0)) continue;
            const double e12 = edge(c1, c2, px, py), e23 = edge(c2, c3, px, py), e31 = edge(c3, c1, px, py);
            if (!(e12 > 0.0 && e23 > 0.0 && e31 > 0.0)) continue;
            const double w1 = e23 / area, w2 = e31 / area, w3 = e12 / area;
            const stRndPoint &a = pts[i1], &b = pts[i2], &c = pts[i3];
            const Vec3 hit{w1 * a.Y + w2 * b.Y + w3 * c.Y, w1 * a.Z + w2 * b.Z + w3 * c.Z,
                           w1 * a.X + w2 * b.X + w3 * c.X};
            const Vec3 d = Sub(hit, eye);
            const double dist2 = Dot(d, d);
            if (dist2 < best.key) best = {i, dist2, hit.x, hit.y, hit.z};
        }
    };
    return BestOverRange(1, g_TriLineCount, none, scan, NearerHit);
}

} // namespace

// ---- Random points ---------------------------------------------------------------------------

int32_t PickNearestPoint(int x, int y, int32_t radius2)
{
    const int32_t count = PickablePointCount();
    if (count < 1) return 0;
    stViewProj* vp = &g_ViewProj;
    const RECT clip{0, 0, g_ViewWidth - 1, g_ViewHeight - 1};
    SetupViewProjection(vp, VIEW_MODE_SCREEN, &clip);
    const stRndPoint* pts = g_RndPoints;

    struct Candidate {
        int32_t index;
        int64_t d2;
    };
    auto scan = [&](int32_t lo, int32_t hi, Candidate& result) {
        // The projection and the best so far in locals of this thread: nothing
        // the loop stores can change them behind the compiler's back.
        const stViewProj proj = *vp;
        Candidate best = result;
        auto consider = [&](int32_t i, int32_t sx, int32_t sy) {
            const int64_t ex = static_cast<int64_t>(sx) - x, ey = static_cast<int64_t>(sy) - y;
            const int64_t d2 = ex * ex + ey * ey;
            if (d2 < best.d2) best = {i, d2};
        };
        int32_t sx = 0, sy = 0;
        // A point without a height is drawn nowhere in 3D: its placeholder 0 is no place there.
        auto placed = [&](int32_t i) {
            return !RndPointWithoutHeight(pts[i]) && Project3D(&proj, pts[i].X, pts[i].Y, pts[i].Z, &sx, &sy, nullptr) == 0;
        };
        if (proj.is3D && !proj.sideView) {
            // A cone about the cursor's ray passes every point the exact
            // projection can put within the radius; only those are projected.
            const PickCone cone = MakePickCone(proj, x, y, radius2);
            for (int32_t first = lo; first <= hi; first += PICK_BLOCK) {
                for (uint64_t bits = PickConeBlock(cone, pts + first, std::min(PICK_BLOCK, hi - first + 1)); bits;
                     bits &= bits - 1) {
                    const int32_t i = first + std::countr_zero(bits);
                    if (placed(i)) consider(i, sx, sy);
                }
            }
        } else if (proj.is3D) {
            for (int32_t i = lo; i <= hi; ++i)
                if (placed(i)) consider(i, sx, sy);
        } else {
            for (int32_t i = lo; i <= hi; ++i)
                if (ProjectPlan(&proj, pts[i].X, pts[i].Y, &sx, &sy) == 0) consider(i, sx, sy);
        }
        result = best;
    };
    const Candidate best = BestOverRange(1, count, Candidate{0, radius2}, scan,
                                         [](const Candidate& a, const Candidate& b) { return a.d2 < b.d2; });
    return best.index;
}

// ---- TIN lines -------------------------------------------------------------------------------

int32_t PickNearestTinLine(int x, int y)
{
    if (g_TriLineCount < MIN_PICK_LINES || !g_TriLines || !g_RndPoints) return 0;
    stViewProj* vp = &g_ViewProj;
    SetupViewProjection(vp, VIEW_MODE_SCREEN);
    const double Yc = (x - vp->screenCenterX) / vp->scale + vp->centerY;
    const double Xc = (vp->screenCenterY - y) / vp->scale + vp->centerX;
    const double near = LINE_NEAR_AXIS / g_ViewScale;
    const stRndPoint* pts = g_RndPoints;
    const stTriLine* lines = g_TriLines;
    const int32_t count = g_RndCount;

    struct Candidate {
        int32_t line;
        double ratio;
    };
    auto scan = [&](int32_t lo, int32_t hi, Candidate& best) {
        for (int32_t i = lo; i <= hi; ++i) {
            const int32_t s = lines[i].start, e = lines[i].end;
            if (s < 0 || e < 0 || s > count || e > count || s == 0 || e == 0) continue;
            const stRndPoint &S = pts[s], &E = pts[e];
            if ((E.X - Xc) * (S.X - Xc) > near || (E.Y - Yc) * (S.Y - Yc) > near) continue;
            const double ratio = std::hypot(E.X - S.X, E.Y - S.Y) /
                                 (std::hypot(S.X - Xc, S.Y - Yc) + std::hypot(E.X - Xc, E.Y - Yc));
            if (ratio > best.ratio) best = {i, ratio};
        }
    };
    const Candidate best = BestOverRange(1, g_TriLineCount, Candidate{0, LINE_RATIO_MIN}, scan,
                                         [](const Candidate& a, const Candidate& b) { return a.ratio > b.ratio; });
    if (best.line && lines[best.line].left < 0) return 0;
    return best.line;
}

int32_t PickTinLine3D(int x, int y)
{
    if (g_TriLineCount < MIN_PICK_LINES || !g_TriValid || !g_TriLines || !g_RndPoints) return 0;
    stViewProj* vp = &g_ViewProj;
    double X, Y, Z;
    const int32_t under = PickTinSurface3D(x - vp->screenCenterX, vp->screenCenterY - y, &X, &Y, &Z);
    if (under <= 0) return 0;
    const int32_t count = g_RndCount;
    const stTriLine* lines = g_TriLines;
    const int32_t corners[3] = {LinePoint(lines[under].start, count), LinePoint(lines[under].end, count),
                                LinePoint(lines[under].right, count)};
    auto isCorner = [&](int32_t v) { return v > 0 && (v == corners[0] || v == corners[1] || v == corners[2]); };
    SetupViewProjection(vp, VIEW_MODE_SCREEN);
    const stRndPoint* pts = g_RndPoints;

    struct Candidate {
        int32_t line;
        double score;
    };
    auto scan = [&](int32_t lo, int32_t hi, Candidate& best) {
        for (int32_t i = lo; i <= hi; ++i) {
            const int32_t s = lines[i].start, e = lines[i].end;
            if (!isCorner(s) || !isCorner(e)) continue;
            const double w1[3] = {pts[s].X, pts[s].Y, pts[s].Z}, w2[3] = {pts[e].X, pts[e].Y, pts[e].Z};
            POINT p1, p2;
            if (ClipProjectSegment3DPts(vp, w1, w2, &p1, &p2) == SEGMENT_OUTSIDE_3D) continue;
            if (p1.x == p2.x && p1.y == p2.y) continue;
            const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
            if ((x1 - x) * (x2 - x) > LINE_NEAR_AXIS || (y1 - y) * (y2 - y) > LINE_NEAR_AXIS) continue;
            // The foot of the perpendicular from the cursor strictly inside.
            if (!((x - x2) * (x1 - x2) + (y - y2) * (y1 - y2) > 0.0)) continue;
            if (!((x1 - x) * (x1 - x2) + (y1 - y) * (y1 - y2) > 0.0)) continue;
            // Heron: the triangle cursor-P1-P2 over its base gives the distance.
            const double a = std::hypot(x1 - x, y1 - y), b = std::hypot(x2 - x, y2 - y);
            const double c = std::hypot(x1 - x2, y1 - y2);
            const double s2 = (a + b + c) / 2.0;
            const double area = std::sqrt(std::max(0.0, s2 * (s2 - a) * (s2 - b) * (s2 - c)));
            const double score = (area / c) * (area / c);
            if (score < best.score) best = {i, score};
        }
    };
    const Candidate best = BestOverRange(1, g_TriLineCount, Candidate{0, LINE_SCORE_MAX}, scan,
                                         [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    if (best.line && lines[best.line].left < 0) return 0;
    return best.line;
}

// ---- TIN surface -----------------------------------------------------------------------------

int32_t PickTinSurface3D(int dx, int dy, double* X, double* Y, double* Z)
{
    if (g_TriLineCount < 1 || !g_TriLines || !g_RndPoints || g_RndCount < 1) return 0;
    stSurfaceWork& work = SurfaceWork();
    if (!work.Reserve(static_cast<size_t>(g_RndCount) + 1)) return 0;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    const SurfaceHit hit = g_ViewProj.sideView ? PickSurfaceSide(dx, dy, work) : PickSurfacePerspective(dx, dy, work);
    if (!hit.line) return 0;
    *X = hit.X;
    *Y = hit.Y;
    *Z = hit.Z;
    return hit.line;
}

// ---- IPs, mesh nodes and text flags ----------------------------------------------------------

int32_t PickNearestIp(int x, int y, int32_t radius2)
{
    const int32_t count = std::min<int32_t>(g_IpCount, IP_TABLE_SIZE);
    if (count < 1) return 0;
    const stViewProj* vp = SetupPickProjection();
    const bool ownHeight = g_RsnCalcMode == RSN_CALC_CROSS_SHAPED;
    const double top = g_ElevColorParams.DataMaxZ;
    return NearestOf(count, x, y, radius2, [&](int32_t i, int32_t* sx, int32_t* sy) {
        const stIpPoint& ip = g_IpPoints[i];
        if (!ShownAt(vp, ip.x, ip.y, ownHeight ? ip.z : top, sx, sy)) return false;
        return *sx > 0 && *sx < g_ViewWidth && *sy > 0 && *sy < g_ViewHeight;
    });
}

int32_t PickNearestStation(int x, int y, int32_t radius2)
{
    const int32_t count = g_RsnStations ? g_RsnStationCount : 0;
    if (count < 1) return 0;
    const stViewProj* vp = SetupPickProjection();
    const bool ownHeight = g_RsnCalcMode == RSN_CALC_CROSS_SHAPED;
    const double top = g_ElevColorParams.DataMaxZ;
    return NearestOf(count, x, y, radius2, [&](int32_t i, int32_t* sx, int32_t* sy) {
        const stRsnStation& s = g_RsnStations[i];
        if (!ShownAt(vp, s.x, s.y, ownHeight ? s.profileHeight : top, sx, sy)) return false;
        return *sx > 0 && *sx < g_ViewWidth && *sy > 0 && *sy < g_ViewHeight;
    });
}

int32_t PickNearestMeshNode(int x, int y)
{
    if (g_MeshCols < 1 || g_MeshRows < 1) return 0;
    CMeshCellLock lock(g_MeshCellsMem);
    const stMeshCell* cells = lock.Get();
    const int64_t nodes = static_cast<int64_t>(g_MeshCols) * g_MeshRows;
    if (!cells || nodes >= lock.Held()) return 0;
    const stViewProj* vp = SetupPickProjection();
    return NearestOf(static_cast<int32_t>(nodes), x, y, MESH_NODE_PICK_RADIUS2,
                     [&](int32_t i, int32_t* sx, int32_t* sy) {
                         const stMeshCell& c = cells[i];
                         return ShownAt(vp, c.X, c.Y, c.PlanFlag ? c.PlanZ : c.Z, sx, sy);
                     });
}

int32_t PickNearestTextFlag(int x, int y, int32_t radius2)
{
    const int32_t count = std::min<int32_t>(g_TextFlagCount, TEXT_FLAG_LIMIT);
    if (count < 1) return 0;
    const stViewProj* vp = SetupPickProjection();
    return NearestOf(count, x, y, radius2, [&](int32_t i, int32_t* sx, int32_t* sy) {
        const stTextFlag& f = g_TextFlags[i];
        if (!ShownAt(vp, f.x, f.y, f.z, sx, sy)) return false;
        if (vp->is3D) *sy -= f.leader;
        return true;
    });
}

int32_t PickTextFlagWithin(int x, int y, int reach)
{
    const int32_t count = std::min<int32_t>(g_TextFlagCount, TEXT_FLAG_LIMIT);
    if (count < 1) return 0;
    const stViewProj* vp = SetupPickProjection();
    int32_t found = 0;
    int64_t best = reach;
    for (int32_t i = 1; i <= count; ++i) {
        const stTextFlag& f = g_TextFlags[i];
        int32_t sx = 0, sy = 0;
        if (!ShownAt(vp, f.x, f.y, f.z, &sx, &sy)) continue;
        const int64_t dx = std::abs(static_cast<int64_t>(sx) - x);
        int64_t d = dx + std::abs(static_cast<int64_t>(sy) - y);
        if (vp->is3D) d = std::min(d, dx + std::abs(static_cast<int64_t>(sy) - f.leader - y));
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}
