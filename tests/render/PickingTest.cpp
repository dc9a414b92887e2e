// The picks of the main view against plain searches written from their rules:
// the nearest point on 100,000 points with repeated positions, and the TIN
// surface and line picks on the shared terrain, in the plan, 3D and side views
// at 1 to 8 threads; then the rules at their edges on hand-made TINs (a shared
// edge in both 3D views, a grazing ray, exaggerated heights, the foot of the
// perpendicular, lines with nothing on their left).

#include "SceneFixture.h"

#include "alignment/IpPoints.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "mesh/MeshModel.h"
#include "points/Lasso.h"
#include "points/VisiblePoints.h"
#include "render/Picking.h"
#include "render/Raster.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tools/TextFlags.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <numbers>
#include <optional>
#include <random>

namespace {

constexpr int VIEW_W = 320, VIEW_H = 240;
constexpr int THREAD_COUNTS[] = {1, 2, 3, 8};

// ---- Plain searches ------------------------------------------------------------------------

int32_t PlainPointPick(int x, int y, int32_t r2)
{
    const RECT clip{0, 0, g_ViewWidth - 1, g_ViewHeight - 1};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
    const int32_t count = g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount ? g_VisiblePointCount : g_RndCount;
    int64_t best = r2;
    int32_t found = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const double w[3] = {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z};
        int sx, sy;
        if (ProjectPointXY(&g_ViewProj, w, &sx, &sy) != 0) continue;
        const int64_t d = int64_t(sx - x) * (sx - x) + int64_t(sy - y) * (sy - y);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

struct Hit {
    int32_t line = 0;
    double X = 0, Y = 0, Z = 0;
    int ties = 0;   // lines whose hit equalled the best one
};

struct V3 {
    double y, z, x;
};
V3 W(const stRndPoint& p) { return {p.Y, p.Z, p.X}; }
V3 Minus(V3 a, V3 b) { return {a.y - b.y, a.z - b.z, a.x - b.x}; }
double Dot(V3 a, V3 b) { return a.y * b.y + a.z * b.z + a.x * b.x; }
V3 Cross(V3 a, V3 b) { return {a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, a.y * b.z - a.z * b.y}; }

// Perspective: every line's right triangle projected afresh; guardGrazing off
// intersects rays that run along a triangle as well.
Hit PlainSurfacePick(int dx, int dy, bool guardGrazing = true)
{
    Hit hit;
    if (g_ViewProj.sideView) {
        const stRasterContext& r = g_Raster;
        const double px = (r.parXMax - r.parXMin) * r.parViewSize * dx / r.rasterWidth;
        const double py = (r.parYMax - r.parYMin) * r.parViewSize * dy / r.rasterHeight;
        const V3 eye{g_PickCamera.eyeY, g_PickCamera.eyeZ, g_PickCamera.eyeX};
        double best = std::numeric_limits<double>::infinity();
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const int32_t k[3] = {TriPoint(g_TriLines[i].start), TriPoint(g_TriLines[i].end),
                                  TriPoint(g_TriLines[i].right)};
            if (k[0] < 1 || k[1] < 1 || k[2] < 1) continue;
            stRasterVertex v[3]{};
            for (int j = 0; j < 3; ++j) {
                v[j].x = g_RndPoints[k[j]].Y;
                v[j].y = g_RndPoints[k[j]].Z;
                v[j].z = g_RndPoints[k[j]].X;
            }
            TransformToCamera(&g_ViewProj, &v[0], &v[1], &v[2]);
            if (v[0].z <= 0 || v[1].z <= 0 || v[2].z <= 0) continue;
            auto e = [](const stRasterVertex& a, const stRasterVertex& b, double x, double y) {
                return (y - a.y) * (b.x - a.x) - (x - a.x) * (b.y - a.y);
            };
            const double area = e(v[0], v[1], v[2].x, v[2].y);
            const double e12 = e(v[0], v[1], px, py), e23 = e(v[1], v[2], px, py), e31 = e(v[2], v[0], px, py);
            if (!(area > 0 && e12 > 0 && e23 > 0 && e31 > 0)) continue;
            const double w1 = e23 / area, w2 = e31 / area, w3 = e12 / area;
            const stRndPoint &a = g_RndPoints[k[0]], &b = g_RndPoints[k[1]], &c = g_RndPoints[k[2]];
            const V3 p{w1 * a.Y + w2 * b.Y + w3 * c.Y, w1 * a.Z + w2 * b.Z + w3 * c.Z, w1 * a.X + w2 * b.X + w3 * c.X};
            const V3 d = Minus(p, eye);
            const double dist = Dot(d, d);
            if (dist == best) ++hit.ties;
            if (dist < best) {
                best = dist;
                hit = {i, p.x, p.y, p.z, 1};
            }
        }
        return hit;
    }
    const stPickCamera& cam = g_PickCamera;
    const double a = dx / cam.focal, b = dy / cam.focal, n = std::sqrt(a * a + b * b + 1.0);
    const double c[3] = {a / n, b / n, 1.0 / n};
    const double* R = cam.rotMatrix;
    const V3 dir{R[0] * c[0] + R[3] * c[1] + R[6] * c[2], (R[1] * c[0] + R[4] * c[1] + R[7] * c[2]) / g_HeightScale,
                 R[2] * c[0] + R[5] * c[1] + R[8] * c[2]};
    const V3 eye{cam.eyeY, cam.eyeZ, cam.eyeX};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    double best = std::numeric_limits<double>::infinity();
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const int32_t k[3] = {TriPoint(g_TriLines[i].start), TriPoint(g_TriLines[i].end),
                              TriPoint(g_TriLines[i].right)};
        if (k[0] < 1 || k[1] < 1 || k[2] < 1) continue;
        POINT p[3];
        bool onScreen = true;
        for (int j = 0; j < 3; ++j) {
            const double w[3] = {g_RndPoints[k[j]].X, g_RndPoints[k[j]].Y, g_RndPoints[k[j]].Z};
            onScreen = ProjectPoint3D(&g_ViewProj, w, &p[j]) == 0 && onScreen;
        }
        if (!onScreen) continue;
        auto cross = [](POINT u0, POINT u1, POINT v0, POINT v1) {
            return int64_t(u1.x - u0.x) * (v1.y - v0.y) - int64_t(u1.y - u0.y) * (v1.x - v0.x);
        };
        const POINT q{dx, dy};
        if (cross(p[1], p[2], p[1], p[0]) < 1) continue;
        if (cross(p[1], q, p[1], p[0]) < 0 || cross(p[2], q, p[2], p[1]) < 0 || cross(p[0], q, p[0], p[2]) < 0)
            continue;
        const V3 w1 = W(g_RndPoints[k[0]]), w2 = W(g_RndPoints[k[1]]), w3 = W(g_RndPoints[k[2]]);
        V3 nn = Cross(Minus(w3, w2), Minus(w1, w2));
        const double len = std::sqrt(Dot(nn, nn));
        nn = {nn.y / len, nn.z / len, nn.x / len};
        const double nd = Dot(nn, dir);
        if (guardGrazing && std::fabs(nd) < 1e-8) continue;
        const double t = -Dot(nn, Minus(eye, w2)) / nd;
        if (t == best) ++hit.ties;
        if (t < best) {
            best = t;
            hit = {i, eye.x + t * dir.x, eye.y + t * dir.y, eye.z + t * dir.z, 1};
        }
    }
    return hit;
}

// under: the plain surface pick at the cursor, when already made.
int32_t PlainLinePick3D(int x, int y, const Hit* known = nullptr)
{
    if (g_TriLineCount < 5 || !g_TriValid) return 0;
    const Hit under = known ? *known : PlainSurfacePick(x - g_ViewProj.screenCenterX, g_ViewProj.screenCenterY - y);
    if (!under.line) return 0;
    const stTriLine& t = g_TriLines[under.line];
    const int32_t d = TriPoint(t.start), e = TriPoint(t.end), f = TriPoint(t.right);
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    double best = 300;
    int32_t found = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const int32_t s = g_TriLines[i].start, en = g_TriLines[i].end;
        if ((s != d && s != e && s != f) || (en != d && en != e && en != f)) continue;
        const double a3[3] = {g_RndPoints[s].X, g_RndPoints[s].Y, g_RndPoints[s].Z};
        const double b3[3] = {g_RndPoints[en].X, g_RndPoints[en].Y, g_RndPoints[en].Z};
        POINT p1, p2;
        if (ClipProjectSegment3DPts(&g_ViewProj, a3, b3, &p1, &p2) == SEGMENT_OUTSIDE_3D) continue;
        if (p1.x == p2.x && p1.y == p2.y) continue;
        if (double(p1.x - x) * (p2.x - x) > 2500 || double(p1.y - y) * (p2.y - y) > 2500) continue;
        if (!(double(x - p2.x) * (p1.x - p2.x) + double(y - p2.y) * (p1.y - p2.y) > 0)) continue;
        if (!(double(p1.x - x) * (p1.x - p2.x) + double(p1.y - y) * (p1.y - p2.y) > 0)) continue;
        // Distance of the cursor from the line through P1 and P2, squared, over 4.
        const double cx = p2.x - p1.x, cy = p2.y - p1.y;
        const double crossed = (x - p1.x) * cy - (y - p1.y) * cx;
        const double score = crossed * crossed / (cx * cx + cy * cy) / 4.0;
        if (score < best - 1e-9) {
            best = score;
            found = i;
        }
    }
    return found && g_TriLines[found].left < 0 ? 0 : found;
}

int32_t PlainLinePickPlan(int x, int y)
{
    if (g_TriLineCount < 5) return 0;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const stViewProj& vp = g_ViewProj;
    const double Yc = (x - vp.screenCenterX) / vp.scale + vp.centerY;
    const double Xc = (vp.screenCenterY - y) / vp.scale + vp.centerX;
    double best = 0.8;
    int32_t found = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const int32_t s = g_TriLines[i].start, e = g_TriLines[i].end;
        if (s < 1 || e < 1) continue;
        const stRndPoint &S = g_RndPoints[s], &E = g_RndPoints[e];
        if ((E.X - Xc) * (S.X - Xc) > 2500 / g_ViewScale || (E.Y - Yc) * (S.Y - Yc) > 2500 / g_ViewScale) continue;
        const double r = std::hypot(E.X - S.X, E.Y - S.Y) / (std::hypot(S.X - Xc, S.Y - Yc) + std::hypot(E.X - Xc, E.Y - Yc));
        if (r > best) {
            best = r;
            found = i;
        }
    }
    return found && g_TriLines[found].left < 0 ? 0 : found;
}

// The element 1..count nearest (x, y) below r2 by a plain scan over the pixels
// shown(i) gives (nullopt: not shown).
template <typename Shown>
int32_t PlainNearest(int32_t count, int x, int y, int64_t r2, Shown shown)
{
    int64_t best = r2;
    int32_t found = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const auto p = shown(i);
        if (!p) continue;
        const int64_t d = int64_t(p->x - x) * (p->x - x) + int64_t(p->y - y) * (p->y - y);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

// Client pixel of (X, Y, Z) under the main view with the view as clip rectangle.
std::optional<POINT> ViewPixel(double X, double Y, double Z)
{
    const RECT clip{0, 0, g_ViewWidth - 1, g_ViewHeight - 1};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
    const double w[3] = {X, Y, Z};
    int sx, sy;
    if (ProjectPointXY(&g_ViewProj, w, &sx, &sy) != 0) return std::nullopt;
    return POINT{sx, sy};
}

// ---- Fixture -------------------------------------------------------------------------------

class PickingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Threads = omp_get_max_threads();
        ResetSceneState();
        MakeTarget(VIEW_W, VIEW_H);
    }
    void TearDown() override { omp_set_num_threads(m_Threads); }

    // A 3D view (side view when side) on (X, Y) at elevation z.
    static void View3D(double X, double Y, double z, double scale, double azimuth, double elevation, bool side)
    {
        g_View3D = 1;
        g_SideView = side ? 1 : 0;
        g_ViewCenterX = X;
        g_ViewCenterY = Y;
        g_ViewScale = scale;
        g_ViewAzimuth = azimuth;
        g_ViewElevation = elevation;
        g_ViewRequestPending = 1;    // the look-at elevation as given
        g_RequestedTargetZ = g_RequestedSideViewOffset = z;
        SetupViewCamera();
    }
    static void Plan(double X, double Y, double scale)
    {
        g_View3D = g_SideView = 0;
        g_ViewCenterX = X;
        g_ViewCenterY = Y;
        g_ViewScale = scale;
        LoadViewIntoProjection();
    }

    int m_Threads = 1;
};

// A TIN of the given points (1..n) and lines (1..m).
void LoadTin(const std::vector<stRndPoint>& points, const std::vector<stTriLine>& lines)
{
    std::vector<stRndPoint> pts = {stRndPoint{}};
    pts.insert(pts.end(), points.begin(), points.end());
    LoadPoints(pts);
    std::copy(lines.begin(), lines.end(), g_TriLines + 1);
    g_TriLineCount = static_cast<int32_t>(lines.size());
    g_TriValid = -1;
}

// Points 1..4 of the square (0,0)-(10,10) at elevation z and its TIN in five
// lines: four outline lines with nothing on their left, and the diagonal 3-1
// (line 5) between the triangles 1-2-3 and 3-4-1; further points and lines
// follow.
void LoadSquare(double z, const std::vector<stRndPoint>& extraPoints = {}, const std::vector<stTriLine>& extraLines = {})
{
    std::vector<stRndPoint> pts = {MakePoint(0, 0, z), MakePoint(0, 10, z), MakePoint(10, 10, z), MakePoint(10, 0, z)};
    pts.insert(pts.end(), extraPoints.begin(), extraPoints.end());
    std::vector<stTriLine> lines = {{1, 2, TRI_NO_SIDE, 3, 0}, {2, 3, TRI_NO_SIDE, 1, 0}, {3, 4, TRI_NO_SIDE, 1, 0},
                                    {4, 1, TRI_NO_SIDE, 3, 0}, {3, 1, 4, 2, 0}};
    lines.insert(lines.end(), extraLines.begin(), extraLines.end());
    LoadTin(pts, lines);
}

// Client pixel of a world point in the 3D view.
POINT ClientPixel(double X, double Y, double Z)
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double w[3] = {X, Y, Z};
    POINT s{};
    EXPECT_EQ(ProjectPoint3D(&g_ViewProj, w, &s), 0);
    return s;
}

POINT Centred(const stRndPoint& p)
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    const double w[3] = {p.X, p.Y, p.Z};
    POINT s{};
    EXPECT_EQ(ProjectPoint3D(&g_ViewProj, w, &s), 0);
    return s;
}

}  // namespace

// ---- Against the plain searches ------------------------------------------------------------

TEST_F(PickingTest, NearestPointEqualsThePlainSearchInEveryViewAndThreadCount)
{
    // 100,000 points, each position taken by three numbers: ties everywhere.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0.0, 400.0), height(0.0, 30.0);
    std::vector<stRndPoint> pts(1);
    while (pts.size() <= 100000) {
        const stRndPoint p = MakePoint(std::floor(at(rng)), std::floor(at(rng)), height(rng));
        for (int k = 0; k < 3 && pts.size() <= 100000; ++k) pts.push_back(p);
    }
    LoadPoints(pts);
    struct View {
        const char* name;
        bool is3D, side;
    };
    for (const View& v : {View{"plan", false, false}, View{"3D", true, false}, View{"side", true, true}}) {
        SCOPED_TRACE(v.name);
        if (v.is3D)
            View3D(200, 200, 15, 0.9, 0.4, -0.7, v.side);
        else
            Plan(200, 200, 0.7);
        // A grid of cursors, and cursors a pixel off points on the screen, for
        // the small radius that leaves the preselection of the points no slack.
        std::vector<std::pair<int, int>> cursors;
        for (int x = 3; x < VIEW_W; x += 53)
            for (int y = 5; y < VIEW_H; y += 41) cursors.emplace_back(x, y);
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        for (int32_t i = 1; i <= g_RndCount; i += 1999) {
            const double w[3] = {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z};
            int sx, sy;
            if (ProjectPointXY(&g_ViewProj, w, &sx, &sy) == 0) cursors.emplace_back(sx + 1, sy - 1);
        }
        for (const int32_t radius2 : {4800, 3}) {
            std::vector<int32_t> expected;
            for (auto [x, y] : cursors) expected.push_back(PlainPointPick(x, y, radius2));
            for (int threads : THREAD_COUNTS) {
                omp_set_num_threads(threads);
                for (size_t k = 0; k < cursors.size(); ++k)
                    ASSERT_EQ(PickNearestPoint(cursors[k].first, cursors[k].second, radius2), expected[k])
                        << threads << " threads at " << cursors[k].first << ", " << cursors[k].second
                        << ", radius2 " << radius2;
            }
            EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](int32_t i) { return i > 0; }), 10);
        }
    }
}

TEST_F(PickingTest, TinPicksEqualThePlainSearchesOnTheTerrain)
{
    LoadTerrain();
    struct View {
        const char* name;
        bool side;
    };
    for (const View& v : {View{"3D", false}, View{"side", true}}) {
        SCOPED_TRACE(v.name);
        View3D(TERRAIN_EXTENT / 2, TERRAIN_EXTENT / 2, 30, 0.8, 0.5, -0.5, v.side);
        std::vector<POINT> cursors;
        for (int x = 30; x < VIEW_W; x += 110)
            for (int y = 25; y < VIEW_H; y += 95) cursors.push_back({x, y});
        int hits = 0;
        for (const POINT& c : cursors) {
            const int dx = c.x - g_ViewProj.screenCenterX, dy = g_ViewProj.screenCenterY - c.y;
            const Hit plain = PlainSurfacePick(dx, dy);
            const int32_t plainLine = v.side ? -1 : PlainLinePick3D(c.x, c.y, &plain);
            hits += plain.line > 0;
            for (int threads : {1, 3, 8}) {
                SCOPED_TRACE(testing::Message() << threads << " threads at " << c.x << ", " << c.y);
                omp_set_num_threads(threads);
                double X = -1, Y = -1, Z = -1;
                ASSERT_EQ(PickTinSurface3D(dx, dy, &X, &Y, &Z), plain.line);
                if (plain.line) {
                    EXPECT_DOUBLE_EQ(X, plain.X);
                    EXPECT_DOUBLE_EQ(Y, plain.Y);
                    EXPECT_DOUBLE_EQ(Z, plain.Z);
                    EXPECT_NEAR(Z, TerrainHeight(X, Y), 0.2);   // on the ground
                }
                if (!v.side) EXPECT_EQ(PickTinLine3D(c.x, c.y), plainLine);
            }
        }
        EXPECT_GE(hits, static_cast<int>(cursors.size()) / 2);
    }
}

TEST_F(PickingTest, PlanLinePickEqualsThePlainSearch)
{
    LoadTerrain();
    Plan(TERRAIN_EXTENT / 2, TERRAIN_EXTENT / 2, 8.0);   // lines of about 8 pixels
    int found = 0;
    for (int x = 1; x < VIEW_W; x += 41)
        for (int y = 2; y < VIEW_H; y += 31) {
            const int32_t expected = PlainLinePickPlan(x, y);
            found += expected > 0;
            for (int threads : {1, 4, 8}) {
                omp_set_num_threads(threads);
                ASSERT_EQ(PickNearestTinLine(x, y), expected) << threads << " threads at " << x << ", " << y;
            }
        }
    EXPECT_GT(found, 10);
}

// ---- The rules at their edges ------------------------------------------------------------

TEST_F(PickingTest, NearestPointRadiusCountAndVisibleLimit)
{
    LoadPoints({stRndPoint{}, MakePoint(0, 0, 0), MakePoint(0, 0, 0), MakePoint(0, 30, 0)});
    Plan(0, 0, 1.0);
    const int cx = VIEW_W / 2, cy = VIEW_H / 2;   // point 1 (and 2) lies here
    EXPECT_EQ(PickNearestPoint(cx + 3, cy + 4, 25), 0);    // d = 25 = r2
    EXPECT_EQ(PickNearestPoint(cx + 3, cy + 4, 26), 1);    // the lower of two at the same pixel
    EXPECT_EQ(PickNearestPoint(cx + 30, cy, 4800), 3);
    g_VisiblePointCount = 2;                               // point 3 hidden behind the end mark
    EXPECT_EQ(PickNearestPoint(cx + 30, cy, 4800), 1);
    g_VisiblePointCount = 0;
    g_RndCount = 0;
    EXPECT_EQ(PickNearestPoint(cx, cy, 4800), 0);
}

// A point without a height is drawn nowhere in 3D (its placeholder 0 is no
// place there): the 3D and side views' picks pass it over, the plan view's
// picks it. A point measured at 0 is picked in every view.
TEST_F(PickingTest, ThreeDPicksAndLoopsPassOverAPointWithoutAHeight)
{
    struct View {
        const char* name;
        bool is3D, side;
    };
    for (const View& v : {View{"plan", false, false}, View{"3D", true, false}, View{"side", true, true}}) {
        for (const int16_t flag1 : {int16_t{1}, int16_t{0}}) {
            SCOPED_TRACE(std::string(v.name) + (flag1 ? ", without a height" : ", measured at 0"));
            stRndPoint p = MakePoint(5, 5, 0);
            p.flag1 = flag1;
            LoadPoints({stRndPoint{}, p});
            if (v.is3D) View3D(5, 5, 0, 8.0, 0.3, -0.8, v.side);
            else Plan(5, 5, 8.0);
            SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
            const double w[3] = {5, 5, 0};
            int sx = 0, sy = 0;
            ASSERT_EQ(ProjectPointXY(&g_ViewProj, w, &sx, &sy), 0);
            const bool shown = !v.is3D || flag1 == 0;
            EXPECT_EQ(PickNearestPoint(sx, sy, 4800), shown ? 1 : 0);
            // A loop drawn about it marks it only where the view draws it.
            g_LassoPointCount = 0;
            for (const auto& [dx, dy] : {std::pair{-20, -20}, {20, -20}, {20, 20}, {-20, 20}})
                AppendLassoPoint(sx + dx, sy + dy);
            EXPECT_EQ(MarkPointsInLasso(true), shown ? 1 : 0);
        }
    }
}

TEST_F(PickingTest, PixelOnASharedEdge)
{
    LoadSquare(5.0);
    // Perspective, looking straight down: the pixel of corner 3 lies on the
    // edges of both triangles, hit at the same ray parameter; the lowest line
    // owning either wins.
    View3D(5, 5, 5, 8.0, 0.0, -std::numbers::pi / 2, false);
    const POINT corner = Centred(g_RndPoints[3]);
    const Hit plain = PlainSurfacePick(corner.x, corner.y);
    EXPECT_EQ(plain.ties, 5);
    double X, Y, Z;
    EXPECT_EQ(PickTinSurface3D(corner.x, corner.y, &X, &Y, &Z), 1);
    EXPECT_NEAR(X, 10.0, 0.2);
    EXPECT_NEAR(Y, 10.0, 0.2);
    EXPECT_NEAR(Z, 5.0, 1e-9);

    // Side view from the south: two upright triangles meet along the camera's
    // axis at the centre pixel, which is strictly inside neither.
    const std::vector<stRndPoint> wall = {MakePoint(50, 95, 10), MakePoint(50, 100, 5), MakePoint(50, 100, 15),
                                          MakePoint(50, 105, 10)};
    LoadSquare(0.0, wall, {{7, 6, 5, 8, 0}, {6, 7, 8, 5, 0}});
    View3D(0, 100, 10, 2.0, 0.0, 0.0, true);
    ASSERT_EQ(g_ViewProj.eyeY, 100.0);
    EXPECT_EQ(PickTinSurface3D(0, 0, &X, &Y, &Z), 0);
    EXPECT_EQ(PlainSurfacePick(0, 0).line, 0);
    EXPECT_EQ(PickTinSurface3D(3, 1, &X, &Y, &Z), 6);   // beside the edge: the eastern triangle
    EXPECT_NEAR(X, 50.0, 1e-9);
}

TEST_F(PickingTest, GrazingRayAndExaggeratedHeights)
{
    // An upright triangle leaning by 1e-7 m over 40 m, just east of the ray of
    // the centre pixel and reaching up close to the eye: on the screen it holds
    // the pixel, but the ray runs along it.
    View3D(5, 5, 0, 8.0, 0.0, -std::numbers::pi / 2, false);
    const double top = g_ViewProj.eyeZ - 0.05;
    LoadTin({MakePoint(0, 5.0005, 0), MakePoint(10, 5.0005, 0), MakePoint(5, 5.0005 + 1e-7, top)},
            {{1, 2, TRI_NO_SIDE, 3, 0}, {2, 1, TRI_NO_SIDE, 3, 0}});
    ASSERT_GT(PlainSurfacePick(0, 0, false).line, 0);   // unguarded, it would be hit far away
    double X, Y, Z;
    EXPECT_EQ(PickTinSurface3D(0, 0, &X, &Y, &Z), 0);

    // Height scale 2 on a slope: the hit is the ground point drawn at the
    // pixel, with its elevation as stored.
    LoadSquare(0.0);
    for (int32_t k = 1; k <= 4; ++k) g_RndPoints[k].Z = 5.0 + 0.5 * g_RndPoints[k].X;
    g_HeightScale = 2.0;
    View3D(5, 5, 7.5, 8.0, 0.3, -1.0, false);
    const POINT pixel{VIEW_W / 2 + 4, VIEW_H / 2 + 7};
    ASSERT_GT(PickTinSurface3D(pixel.x - g_ViewProj.screenCenterX, g_ViewProj.screenCenterY - pixel.y, &X, &Y, &Z), 0);
    EXPECT_NEAR(Z, 5.0 + 0.5 * X, 1e-9);
    const POINT back = ClientPixel(X, Y, Z);
    EXPECT_LE(std::abs(back.x - pixel.x) + std::abs(back.y - pixel.y), 1);
}

TEST_F(PickingTest, LinePicksRefuseWhatTheRulesExclude)
{
    // Fewer than five lines: nothing, even on a line.
    LoadSquare(5.0);
    g_TriLineCount = 4;
    Plan(5, 5, 10.0);
    EXPECT_EQ(PickNearestTinLine(VIEW_W / 2 + 1, VIEW_H / 2 - 1), 0);
    View3D(5, 5, 5, 8.0, 0.0, -std::numbers::pi / 2, false);
    EXPECT_EQ(PickTinLine3D(VIEW_W / 2 + 1, VIEW_H / 2 - 1), 0);

    // Plan: on the outline line 1-2, which has nothing on its left: 0; on the
    // diagonal: the diagonal.
    LoadSquare(5.0);
    Plan(5, 5, 10.0);
    EXPECT_EQ(PickNearestTinLine(VIEW_W / 2, VIEW_H / 2 + 50), 0);
    EXPECT_EQ(PickNearestTinLine(VIEW_W / 2 + 1, VIEW_H / 2 - 1), 5);

    // 3D: a cursor exactly on the diagonal picks it (no distance lost to
    // rounding).
    double scale = 8.0;
    POINT a, c;
    int g = 1;
    for (; g < 2 && scale < 12.0; scale += 0.1) {
        View3D(5, 5, 5, scale, 0.2, -1.3, false);
        a = ClientPixel(0, 0, 5);
        c = ClientPixel(10, 10, 5);
        g = std::gcd(std::abs(c.x - a.x), std::abs(c.y - a.y));
    }
    ASSERT_GE(g, 2);
    const int k = g / 2;
    EXPECT_EQ(PickTinLine3D(a.x + k * (c.x - a.x) / g, a.y + k * (c.y - a.y) / g), 5);

    // A triangle A-B-C blunt at C; its side C-B a hole line (not taken). Beside C
    // towards B the nearest line through the triangle's sides is A-C, whose
    // perpendicular foot falls beyond C: it is never taken, and the next, A-B,
    // has nothing on its left.
    LoadTin({MakePoint(0, 0, 5), MakePoint(0, 10, 5), MakePoint(1, 5, 5), MakePoint(5, 5, 5)},
            {{1, 2, TRI_NO_SIDE, 3, 0}, {-3, -2, -1, -4, 0}, {1, 3, 2, 4, 0}, {1, 4, 3, TRI_NO_SIDE, 0},
             {4, 2, 3, TRI_NO_SIDE, 0}, {3, 4, 2, 1, 0}});
    View3D(2.5, 5, 5, 25.0, 0.0, -std::numbers::pi / 2, false);
    const double toB = 0.5 / std::hypot(1.0, 5.0), toA = 0.2 / std::hypot(1.0, 5.0);
    const POINT beyond = ClientPixel(1 - toB - toA, 5 + 5 * toB - 5 * toA, 5);
    double X, Y, Z;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
    ASSERT_EQ(PickTinSurface3D(beyond.x - g_ViewProj.screenCenterX, g_ViewProj.screenCenterY - beyond.y, &X, &Y, &Z), 1);
    EXPECT_EQ(PickTinLine3D(beyond.x, beyond.y), 0);
    const POINT middle = ClientPixel(0.4, 3.0, 5);   // beside A-C, its foot inside
    EXPECT_EQ(PickTinLine3D(middle.x, middle.y), 3);

    // Everywhere on the screen the same as the plain search.
    int checked = 0;
    for (int x = 0; x < VIEW_W; x += 4)
        for (int y = 0; y < VIEW_H; y += 4) {
            const int32_t expected = PlainLinePick3D(x, y);
            ASSERT_EQ(PickTinLine3D(x, y), expected) << x << ", " << y;
            checked += expected != 0;
        }
    EXPECT_GT(checked, 10);
}

// ---- IPs, mesh nodes and text flags --------------------------------------------------------

namespace {

// Layer elements over the square (0, 0)-(400, 400), every position taken twice
// so that ties are everywhere: 60 IPs, a 9 x 7 mesh and 80 text flags.
struct LayerElements {
    LayerElements()
    {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> at(0.0, 400.0), height(0.0, 30.0);
        g_IpCount = 60;
        for (int i = 1; i <= g_IpCount; i += 2) {
            stIpPoint& ip = g_IpPoints[i];
            ip = stIpPoint{};
            ip.x = at(rng), ip.y = at(rng), ip.z = height(rng);
            g_IpPoints[i + 1] = ip;
        }
        g_MeshCols = 9;
        g_MeshRows = 7;
        EXPECT_TRUE(EnsureMeshCellRoom(MeshRecordsFor(g_MeshCols * g_MeshRows)));
        CMeshCellLock lock(g_MeshCellsMem);
        for (int i = 1; i <= g_MeshCols * g_MeshRows; ++i) {
            stMeshCell& c = lock.Get()[i];
            c = stMeshCell{};
            c.X = 40.0 * ((i - 1) % g_MeshCols);
            c.Y = 50.0 * ((i - 1) / g_MeshCols);
            c.Z = height(rng);
            c.PlanZ = c.Z + 5.0;
            c.PlanFlag = i % 3 == 0;
        }
        g_TextFlagCount = 80;
        for (int i = 1; i <= g_TextFlagCount; i += 2) {
            stTextFlag& f = g_TextFlags[i];
            f = stTextFlag{};
            f.x = at(rng), f.y = at(rng), f.z = height(rng);
            f.leader = 30;
            g_TextFlags[i + 1] = f;
        }
    }
    ~LayerElements() { g_IpCount = g_MeshCols = g_MeshRows = g_TextFlagCount = 0; }
};

double MeshNodeZ(const stMeshCell& c) { return c.PlanFlag ? c.PlanZ : c.Z; }

}  // namespace

TEST_F(PickingTest, LayerPicksEqualThePlainSearchesInEveryViewAndThreadCount)
{
    LayerElements elements;
    g_ElevColorParams.DataMaxZ = 25.0;
    CMeshCellLock lock(g_MeshCellsMem);
    const stMeshCell* cells = lock.Get();
    struct View {
        const char* name;
        bool is3D, side;
        int32_t calcMode;
    };
    for (const View& v : {View{"plan", false, false, 0}, View{"3D", true, false, 0},
                          View{"3D own heights", true, false, RSN_CALC_CROSS_SHAPED}, View{"side", true, true, 0}}) {
        SCOPED_TRACE(v.name);
        g_RsnCalcMode = v.calcMode;
        if (v.is3D)
            View3D(200, 200, 15, 0.8, 0.5, -0.8, v.side);
        else
            Plan(200, 200, 0.6);
        std::vector<std::pair<int, int>> cursors;
        for (int x = 2; x < VIEW_W; x += 19)
            for (int y = 3; y < VIEW_H; y += 17) cursors.emplace_back(x, y);
        struct Expected {
            int32_t ip, node, flag;
        };
        std::vector<Expected> expected;
        for (auto [x, y] : cursors) {
            Expected e{};
            e.ip = PlainNearest(g_IpCount, x, y, 400, [&](int32_t i) -> std::optional<POINT> {
                const stIpPoint& ip = g_IpPoints[i];
                auto p = ViewPixel(ip.x, ip.y, v.calcMode == RSN_CALC_CROSS_SHAPED ? ip.z : 25.0);
                if (p && (p->x <= 0 || p->y <= 0 || p->x >= VIEW_W || p->y >= VIEW_H)) p.reset();
                return p;
            });
            e.node = PlainNearest(g_MeshCols * g_MeshRows, x, y, 4800, [&](int32_t i) {
                return ViewPixel(cells[i].X, cells[i].Y, MeshNodeZ(cells[i]));
            });
            e.flag = PlainNearest(g_TextFlagCount, x, y, 400, [&](int32_t i) {
                const stTextFlag& f = g_TextFlags[i];
                auto p = ViewPixel(f.x, f.y, f.z);
                if (p && v.is3D) p->y -= f.leader;
                return p;
            });
            expected.push_back(e);
        }
        for (int threads : {1, 2, 4, 8}) {
            omp_set_num_threads(threads);
            for (size_t k = 0; k < cursors.size(); ++k) {
                const auto [x, y] = cursors[k];
                SCOPED_TRACE(testing::Message() << threads << " threads at " << x << ", " << y);
                ASSERT_EQ(PickNearestIp(x, y, 400), expected[k].ip);
                ASSERT_EQ(PickNearestMeshNode(x, y), expected[k].node);
                ASSERT_EQ(PickNearestTextFlag(x, y, 400), expected[k].flag);
            }
        }
        for (auto member : {&Expected::ip, &Expected::node, &Expected::flag}) {
            EXPECT_GT(std::count_if(expected.begin(), expected.end(), [&](const Expected& e) { return e.*member > 0; }), 5);
            // Every position is held by an odd and an even index: the lower one wins.
            if (member != &Expected::node)
                EXPECT_TRUE(std::all_of(expected.begin(), expected.end(), [&](const Expected& e) { return e.*member % 2 == 0 ? e.*member == 0 : true; }));
        }
    }
}

TEST_F(PickingTest, LayerPicksAtTheirEdges)
{
    LayerElements elements;
    Plan(0, 0, 1.0);
    const int cx = VIEW_W / 2, cy = VIEW_H / 2;
    g_IpCount = 2;
    g_IpPoints[1].x = g_IpPoints[1].y = 0.0;                      // at the view centre
    g_IpPoints[2].x = 0.0;
    g_IpPoints[2].y = -cx;                                        // on the left edge: sx = 0
    EXPECT_EQ(PickNearestIp(cx + 3, cy + 4, 25), 0);              // d = 25 = r2
    EXPECT_EQ(PickNearestIp(cx + 3, cy + 4, 26), 1);
    EXPECT_EQ(PickNearestIp(0, cy, 400), 0);
    EXPECT_EQ(PickNearestIp(0, cy, 1), 0);

    // The mesh radius 4800: 4705 picks, 4802 does not.
    g_MeshCols = g_MeshRows = 1;
    {
        CMeshCellLock lock(g_MeshCellsMem);
        lock.Get()[1].X = lock.Get()[1].Y = 0.0;
    }
    EXPECT_EQ(PickNearestMeshNode(cx + 48, cy + 49), 1);
    EXPECT_EQ(PickNearestMeshNode(cx + 49, cy + 49), 0);
    EXPECT_EQ(PickNearestMeshNode(cx - 69, cy), 1);
    EXPECT_EQ(PickNearestMeshNode(cx - 70, cy), 0);

    // In 3D a flag is picked at its label, its leader length above the anchor.
    g_TextFlagCount = 1;
    g_TextFlags[1].x = 200, g_TextFlags[1].y = 200, g_TextFlags[1].z = 15;
    g_TextFlags[1].leader = 60;
    View3D(200, 200, 15, 0.8, 0.5, -0.8, false);
    const POINT anchor = ClientPixel(200, 200, 15);
    EXPECT_EQ(PickNearestTextFlag(anchor.x, anchor.y - 60, 400), 1);
    EXPECT_EQ(PickNearestTextFlag(anchor.x, anchor.y, 400), 0);
    // The reach pick of the flag tools measures at the anchor and the label alike.
    for (int dy : {0, -60}) {
        EXPECT_EQ(PickTextFlagWithin(anchor.x + 10, anchor.y + dy + 4, 15), 1) << dy;
        EXPECT_EQ(PickTextFlagWithin(anchor.x + 10, anchor.y + dy + 5, 15), 0) << dy;
    }
    Plan(200, 200, 1.0);
    EXPECT_EQ(PickNearestTextFlag(cx, cy, 400), 1);               // the plan view has no leader
    EXPECT_EQ(PickTextFlagWithin(cx + 29, cy, 30), 1);
    EXPECT_EQ(PickTextFlagWithin(cx + 20, cy - 10, 30), 0);
    EXPECT_EQ(PickTextFlagWithin(cx, cy - 60, 30), 0);
}

TEST_F(PickingTest, TrianglesReachingOffTheScreenArePickedWhereTheyAreDrawn)
{
    // A sloped 10 m square, at the origin and at far sites, seen in perspective:
    // wholly on the screen at 8 pixels a metre; zoomed in, its corners lie tens of
    // thousands of pixels out or behind the eye, yet the ground under the cursor
    // is drawn there and is what a click means.
    struct Case { double X0, Y0, scale, elevation; };
    const Case cases[] = {{0, 0, 8, -1.0},
                          {4000000, 500000, 8, -1.0},
                          {0, 0, 2000, -1.0},
                          {4000000, 500000, 2000, -1.0},
                          {10000000, 500000, 2000, -1.0},
                          {10000000, 500000, 400, -1.0},
                          {0, 0, 20000, -1.0},
                          {4000000, 500000, 40, -0.05}};
    for (const Case& c : cases) {
        std::vector<stRndPoint> pts = {MakePoint(c.X0, c.Y0, 0), MakePoint(c.X0, c.Y0 + 10, 0),
                                       MakePoint(c.X0 + 10, c.Y0 + 10, 0), MakePoint(c.X0 + 10, c.Y0, 0)};
        for (stRndPoint& p : pts) p.Z = 5.0 + 0.5 * (p.X - c.X0);
        LoadTin(pts, {{1, 2, TRI_NO_SIDE, 3, 0}, {2, 3, TRI_NO_SIDE, 1, 0}, {3, 4, TRI_NO_SIDE, 1, 0},
                      {4, 1, TRI_NO_SIDE, 3, 0}, {3, 1, 4, 2, 0}});
        View3D(c.X0 + 5, c.Y0 + 5, 7.5, c.scale, 0.3, c.elevation, false);
        for (const POINT d : {POINT{0, 0}, POINT{4, 7}, POINT{-3, 2}}) {
            double X = 0, Y = 0, Z = 0;
            ASSERT_GT(PickTinSurface3D(d.x, d.y, &X, &Y, &Z), 0)
                << c.X0 << " " << c.scale << " " << d.x << "," << d.y;
            EXPECT_NEAR(Z, 5.0 + 0.5 * (X - c.X0), 1e-6) << c.X0 << " " << c.scale;
            // The hit is drawn at the pixel picked.
            const POINT back = ClientPixel(X, Y, Z);
            const POINT picked{g_ViewProj.screenCenterX + d.x, g_ViewProj.screenCenterY - d.y};
            EXPECT_LE(std::abs(back.x - picked.x) + std::abs(back.y - picked.y), 1)
                << c.X0 << " " << c.scale << " " << d.x << "," << d.y;
        }
        // From below the ground shows its back: nothing is picked, zoomed in or not.
        View3D(c.X0 + 5, c.Y0 + 5, 7.5, c.scale, 0.3, 1.0, false);
        double X, Y, Z;
        EXPECT_EQ(PickTinSurface3D(0, 0, &X, &Y, &Z), 0) << c.X0 << " " << c.scale;
    }
}

TEST_F(PickingTest, ZoomedInPickFindsTheNearestGroundAlongTheRay)
{
    // An 80 m grid, hilly with a level end, zoomed in, seen low (hills stand in
    // front of the ground behind them) and from above: most triangles reach off
    // the screen or behind the eye; over the level end, looking down, all three
    // corners of the one under the cursor lie far off the screen in front of
    // the eye. Each pick is the first ground along the ray from the eye through
    // its pixel, as every triangle cut with that ray says.
    constexpr int N = 41;
    constexpr double STEP = 2.0;
    auto height = [](double X, double Y) { return X > 64 ? 5.0 : 5.0 + 4.0 * std::sin(X / 6.0) * std::cos(Y / 5.0); };
    std::vector<stRndPoint> pts;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) pts.push_back(MakePoint(r * STEP, c * STEP, height(r * STEP, c * STEP)));
    auto at = [](int r, int c) { return r * N + c + 1; };
    std::vector<stTriLine> lines;
    for (int r = 0; r + 1 < N; ++r)
        for (int c = 0; c + 1 < N; ++c) {
            lines.push_back({at(r, c), at(r, c + 1), TRI_NO_SIDE, at(r + 1, c + 1), 0});
            lines.push_back({at(r + 1, c + 1), at(r + 1, c), TRI_NO_SIDE, at(r, c), 0});
        }
    LoadTin(pts, lines);

    // The nearest cut of the ray eye + t dir with the triangles, either facing.
    auto nearestCut = [&](const double eye[3], const double dir[3]) {
        double best = std::numeric_limits<double>::infinity();
        for (const stTriLine& l : lines) {
            const stRndPoint &a = g_RndPoints[l.start], &b = g_RndPoints[l.end], &c = g_RndPoints[l.right];
            const double e1[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z}, e2[3] = {c.X - a.X, c.Y - a.Y, c.Z - a.Z};
            const double p[3] = {dir[1] * e2[2] - dir[2] * e2[1], dir[2] * e2[0] - dir[0] * e2[2],
                                 dir[0] * e2[1] - dir[1] * e2[0]};
            const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
            if (std::fabs(det) < 1e-12) continue;
            const double s[3] = {eye[0] - a.X, eye[1] - a.Y, eye[2] - a.Z};
            const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
            const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
            const double v = (dir[0] * q[0] + dir[1] * q[1] + dir[2] * q[2]) / det;
            const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
            if (u >= 0 && v >= 0 && u + v <= 1 && t > 0) best = std::min(best, t);
        }
        return best;
    };

    struct Case { double X, Y, scale, azimuth, elevation; };
    const Case cases[] = {{40, 40, 40, 0.3, -0.5}, {20, 60, 300, 2.0, -0.2}, {60, 30, 2000, 4.0, -0.08},
                          {40, 40, 8, 0.3, -0.5}, {41.1, 40.7, 300, 0.3, -1.5}, {21.3, 58.9, 20000, 1.0, -1.4},
                          {70.9, 40.7, 40000, 0.3, -1.569}};
    for (const Case& c : cases) {
        View3D(c.X, c.Y, height(c.X, c.Y), c.scale, c.azimuth, c.elevation, false);
        ASSERT_GT(g_PickCamera.eyeZ, height(g_PickCamera.eyeX, g_PickCamera.eyeY)) << "eye under the ground";
        for (const POINT d : {POINT{0, 0}, POINT{0, -60}, POINT{-150, -20}, POINT{120, -90}, POINT{37, 11}}) {
            double X = 0, Y = 0, Z = 0;
            EXPECT_GT(PickTinSurface3D(d.x, d.y, &X, &Y, &Z), 0) << c.scale << " " << d.x << "," << d.y;
            const double eye[3] = {g_PickCamera.eyeX, g_PickCamera.eyeY, g_PickCamera.eyeZ};
            const double dir[3] = {X - eye[0], Y - eye[1], Z - eye[2]};
            // The hit lies at t = 1; a nearer cut would be ground in front of it.
            EXPECT_NEAR(nearestCut(eye, dir), 1.0, 1e-3) << c.scale << " " << d.x << "," << d.y;
        }
    }
}
