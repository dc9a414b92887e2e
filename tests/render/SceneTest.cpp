// The scene of a terrain of 230,400 points and its TIN (made once by CalcTin):
// plan and 3D pictures with elevation colouring, hill shading, points and edges
// go to the build folder; the colour over known triangles and the points at
// their projected positions are checked against values computed here from the
// data and the published camera; each redraw word draws only what it says; the
// drag rule; water; point classes; one picture on any number of threads.
// Headless: mouse buttons come from the test host.

#include "PngImage.h"
#include "SceneFixture.h"

#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "app/PickLists.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/ColorTable.h"
#include "render/DataExtents.h"
#include "render/ElevColorTable.h"
#include "render/Scene.h"
#include "render/SurfacePass.h"
#include "render/TinOwners.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tests/support/TriangleWeights.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

namespace {

constexpr int W = 640, H = 360;
constexpr uint32_t SENTINEL = 0x00ABCDEF;
constexpr double DEG = std::numbers::pi / 180.0;

uint32_t Pal(int entry)
{
    return g_DisplayPixelColors[entry];
}

uint32_t Pixel(int x, int y)
{
    return g_RenderTarget.pixels[static_cast<size_t>(y) * g_RenderTarget.stride + x] & 0xFFFFFFu;
}

TestImage Snapshot()
{
    return CopyImage(g_RenderTarget.pixels, g_RenderTarget.width, g_RenderTarget.height, g_RenderTarget.stride);
}

int Draw(int32_t word = REDRAW_ALL)
{
    g_RedrawFlags = word;
    return DrawScene(nullptr, nullptr);
}

void FillTarget(uint32_t color)
{
    for (int y = 0; y < H; ++y)
        std::fill_n(g_RenderTarget.pixels + static_cast<size_t>(y) * g_RenderTarget.stride, W, color);
}

// Screen position of a world point in the plan view (screen coordinates).
POINT PlanPixel(double X, double Y)
{
    const double s = g_ViewScale;
    return {static_cast<LONG>(std::nearbyint(W / 2 + (Y - g_ViewCenterY) * s)),
            static_cast<LONG>(std::nearbyint(H / 2 - (X - g_ViewCenterX) * s))};
}

bool Inside(POINT p, int margin)
{
    return p.x >= margin && p.y >= margin && p.x < W - margin && p.y < H - margin;
}

// The expected colour of the elevation colouring at (X, Y) inside triangle t:
// the band of the interpolated texture row, darkened by the triangle's light.
struct Triangle {
    const stRndPoint* p[3];
};

bool Barycentric(const Triangle& t, double X, double Y, double* w)
{
    const stRndPoint &a = *t.p[0], &b = *t.p[1], &c = *t.p[2];
    if (TriangleWeights(a.X, a.Y, b.X, b.Y, c.X, c.Y, X, Y, w) == 0.0) return false;
    return w[0] >= 0 && w[1] >= 0 && w[2] >= 0;
}

uint32_t ExpectedBandColor(const Triangle& t, double X, double Y, const stElevColorParams& p)
{
    double w[3];
    if (!Barycentric(t, X, Y, w)) return SENTINEL;
    const double S = 120.0 / (p.HighElev - p.CentreElev), U = 120.0 / (p.CentreElev - p.LowElev);
    double row = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double D = t.p[k]->Z - p.CentreElev;
        row += w[k] * (D < 0 ? D * U + 247.499 : D * S + 247.5);
    }
    const int r = static_cast<int>(std::nearbyint(row));
    int32_t base;
    if (r < 128)
        base = p.StripeColors[ELEV_STRIPE_BELOW];
    else if (r > 368)
        base = p.StripeColors[ELEV_STRIPE_ABOVE];
    else
        base = p.StripeColors[std::min(r - 128, 239) / 12];
    // Light and the normal (P3 - P1) x (P2 - P1) on (X, Y, Z).
    const stRndPoint &a = *t.p[0], &b = *t.p[1], &c = *t.p[2];
    const double u[3] = {c.X - a.X, c.Y - a.Y, c.Z - a.Z}, v[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double az = p.LightAzimuth * DEG, el = p.LightAltitude * DEG;
    const double light = (n[0] * std::cos(az) * std::cos(el) + n[1] * std::sin(az) * std::cos(el) +
                          n[2] * std::sin(el)) / len;
    const int level = static_cast<int>(std::max(light, 0.3) * 63.7);
    const double f = 0.3 + 0.7 * level / 63.0;
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) out |= static_cast<uint32_t>(static_cast<int>(((base >> s) & 0xFF) * f)) << s;
    return out;
}

// The triangles on the right of the TIN lines within a plan window.
std::vector<Triangle> TrianglesNear(double X, double Y, double half)
{
    std::vector<Triangle> out;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        if (l.right == TRI_NO_SIDE || l.right <= 0) continue;
        const Triangle t{{&g_RndPoints[std::abs(l.start)], &g_RndPoints[std::abs(l.end)], &g_RndPoints[l.right]}};
        if (std::fabs(t.p[0]->X - X) < half && std::fabs(t.p[0]->Y - Y) < half) out.push_back(t);
    }
    return out;
}

// The four corners of a square (points 1 to 4) split along 1 -> 3: triangle
// (1, 3, 4) right of line 1 and (3, 1, 2) right of line 2; coloured by elevation.
void LoadSquareTin(const std::vector<stRndPoint>& corners)
{
    std::vector<stRndPoint> points{{}};
    points.insert(points.end(), corners.begin(), corners.end());
    LoadPoints(points);
    g_TriLines[1] = {1, 3, 2, 4, 0};
    g_TriLines[2] = {3, 1, 4, 2, 0};
    g_TriLineCount = 2;
    g_TriValid = -1;
    g_ShowElevColor = -1;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTerrain();
        ResetSceneState();
        MakeTarget(W, H);
        CalcDataExtents(0);
        g_ViewCenterX = g_ViewCenterY = TERRAIN_EXTENT / 2;
        g_ViewScale = 0.7;
        g_ElevColorParams.Shading = 1;
        ASSERT_NE(BuildElevationColorBuffer(), nullptr);
    }
    void TearDown() override
    {
        ui.SetKeyDown(VK_LBUTTON, false);
        FreeElevationColorBuffer();
        if (g_MainImageBits) GlobalFree(g_MainImageBits);   // a test's main image
        g_MainImageBits = nullptr;
        g_MainImage = stBackImage{};
    }
    HeadlessUi ui;
};

}  // namespace

TEST_F(SceneTest, PicturesOfTheTerrainInPlanAnd3D)
{
    struct Case {
        const char* file;
        int view3D;
    };
    const Case cases[] = {{"scene_plan.png", 0}, {"scene_3d.png", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        g_View3D = c.view3D;
        g_ViewElevation = -0.6;
        g_ViewAzimuth = 0.5;
        g_ViewScale = 1.5;
        g_ShowElevColor = -1;
        EXPECT_EQ(Draw(), 1);
        EXPECT_EQ(g_LineLayersDrawn, -1);
        EXPECT_EQ(g_PointsDrawn3D, c.view3D ? -1 : 0);
        const TestImage image = Snapshot();
        ASSERT_TRUE(WritePng(RenderOutputPath(c.file), image));
        // Points, edges and many colours of the bands under the light.
        std::set<uint32_t> colors(image.pixels.begin(), image.pixels.end());
        EXPECT_GT(colors.size(), 30u);
        EXPECT_TRUE(colors.count(Pal(PAL_TIN)));
        EXPECT_TRUE(colors.count(Pal(PAL_RND)));
    }
}

TEST_F(SceneTest, ColourOverKnownTrianglesFollowsBandAndLight)
{
    g_ShowElevColor = -1;
    g_ShowTri = g_ShowRnd = 0;
    g_ViewScale = 24.0;   // triangles of about 20 pixels a side
    g_ViewCenterX = 300.3;
    g_ViewCenterY = 140.7;
    ASSERT_EQ(Draw(), 1);
    WritePng(RenderOutputPath("scene_plan_zoomed.png"), Snapshot());
    // The expected colour of every pixel, triangle by triangle over its box.
    const stElevColorParams& p = g_ElevColorParams;
    std::vector<uint32_t> expected(static_cast<size_t>(W) * H, SENTINEL);
    for (const Triangle& t : TrianglesNear(g_ViewCenterX, g_ViewCenterY, 20.0)) {
        POINT lo{W, H}, hi{-1, -1};
        for (const stRndPoint* q : t.p) {
            const POINT s = PlanPixel(q->X, q->Y);
            lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
            hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
        }
        for (int y = std::max<int>(lo.y, 0); y <= std::min<int>(hi.y, H - 1); ++y)
            for (int x = std::max<int>(lo.x, 0); x <= std::min<int>(hi.x, W - 1); ++x) {
                const double X = g_ViewCenterX - (y - H / 2) / g_ViewScale;
                const double Y = g_ViewCenterY + (x - W / 2) / g_ViewScale;
                const uint32_t c = ExpectedBandColor(t, X, Y, p);
                if (c != SENTINEL) expected[static_cast<size_t>(y) * W + x] = c;
            }
    }
    auto expectedAt = [&](int x, int y) { return expected[static_cast<size_t>(y) * W + x]; };
    int checked = 0;
    for (int y = 10; y < H - 10; y += 7)
        for (int x = 10; x < W - 10; x += 7) {
            // Only where the colour is the same two pixels around: away from the
            // edges of triangles and bands, which the rasteriser may place a
            // pixel or so apart from the plan projection (it rounds the corners
            // to whole pixels).
            const uint32_t want = expectedAt(x, y);
            bool uniform = want != SENTINEL;
            for (int dy = -2; dy <= 2 && uniform; ++dy)
                for (int dx = -2; dx <= 2 && uniform; ++dx) uniform = expectedAt(x + dx, y + dy) == want;
            if (!uniform) continue;
            ++checked;
            ASSERT_EQ(Pixel(x, y), want) << "pixel " << x << ", " << y;
        }
    EXPECT_GT(checked, 500);
}

TEST_F(SceneTest, ColouredSurfaceLiesWhereThePlanPutsItsGround)
{
    // A plane rising 1 m a metre north or east over a square of 200 m, seen at
    // 1 pixel a metre with its corners on pixel centres; bands 10 m wide, their
    // bounds 0.3 m past whole metres, so that no pixel centre lies on one. Each
    // pixel along the axis shows the band of the ground at its centre, the place
    // the projection (and a picture's world file) gives it, for pictures of an
    // even and an odd height, near the origin and at survey coordinates.
    g_ShowTri = g_ShowRnd = 0;
    stElevColorParams& p = g_ElevColorParams;
    for (const int h : {H, H + 1})
        for (const bool north : {true, false})
            for (const double X0 : {0.0, 4000000.0}) {
                SCOPED_TRACE(testing::Message() << "height " << h << (north ? ", rising north" : ", rising east")
                                                << ", at " << X0);
                MakeTarget(W, h);
                const double Y0 = X0 / 8.0;
                const auto corner = [&](double dX, double dY) { return MakePoint(X0 + dX, Y0 + dY, north ? dX : dY); };
                LoadSquareTin({corner(-100, -100), corner(-100, 100), corner(100, 100), corner(100, -100)});
                p.Shading = 0;
                p.ColorScheme = ELEV_SCHEME_STRIPES;
                p.CentreElev = 0.3;
                p.HighElev = 100.3;
                p.LowElev = -99.7;
                for (int i = 0; i < ELEV_STRIPE_BANDS; ++i) p.StripeColors[i] = static_cast<int32_t>(0x010101u * (i * 10 + 5));
                ASSERT_NE(BuildElevationColorBuffer(), nullptr);
                g_ViewCenterX = X0;
                g_ViewCenterY = Y0;
                g_ViewScale = 1.0;
                ASSERT_EQ(Draw(), 1);
                for (int k = -50; k <= 50; ++k) {
                    const int x = north ? W / 2 : W / 2 + k, y = north ? h / 2 - k : h / 2;
                    // The band's unshaded colour: its first row of the table, column 1.
                    const int band = static_cast<int>(std::floor((k - p.LowElev) / 10.0));
                    const uint32_t want = g_ElevColorBuf[(ELEV_TABLE_BAND_FIRST + band * 12) * ELEV_TABLE_SIDE + 1];
                    ASSERT_EQ(Pixel(x, y), want & 0xFFFFFFu) << "ground " << k << " m along";
                }
            }
}

TEST_F(SceneTest, PointsLieAtTheirProjectedPositions)
{
    g_ShowTri = 0;
    g_RndDotSize = POINT_SIZE_1;

    // Plan: every point in view is one pixel of the point colour, and nothing else is.
    g_ViewScale = 8.0;
    ASSERT_EQ(Draw(), 1);
    int inView = 0;
    for (int32_t i = 5; i <= g_RndCount; ++i) {
        const POINT s = PlanPixel(g_RndPoints[i].X, g_RndPoints[i].Y);
        if (!Inside(s, 0)) continue;
        ++inView;
        ASSERT_EQ(Pixel(s.x, s.y), Pal(PAL_RND)) << "point " << i;
    }
    int colored = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) colored += Pixel(x, y) == Pal(PAL_RND);
    EXPECT_EQ(colored, inView);
    EXPECT_GT(inView, 3000);

    // 3D over the coloured surface: in front of it where the published camera
    // puts them (x = c + f cx / cz, y = c - f cy / cz in camera coordinates).
    g_View3D = 1;
    g_ShowElevColor = -1;
    g_ViewElevation = -1.2;
    g_ViewAzimuth = 0.3;
    g_ViewScale = 4.0;
    ASSERT_EQ(Draw(), 1);
    WritePng(RenderOutputPath("scene_3d_points.png"), Snapshot());
    const stPickCamera& cam = g_PickCamera;
    int checked = 0;
    for (int32_t i = 5; i <= g_RndCount; ++i) {
        const stRndPoint& q = g_RndPoints[i];
        const double d[3] = {q.Y - cam.eyeY, q.Z - cam.eyeZ, q.X - cam.eyeX};
        double c[3];
        for (int r = 0; r < 3; ++r) {
            const double* row = cam.camMatrix + 3 * r;
            c[r] = row[0] * d[0] + row[1] * d[1] + row[2] * d[2];
        }
        const POINT s{static_cast<LONG>(std::nearbyint(W / 2 + cam.focal * c[0] / c[2])),
                      static_cast<LONG>(std::nearbyint(H / 2 - cam.focal * c[1] / c[2]))};
        if (!Inside(s, 2)) continue;
        if (s.x <= 100 && s.y >= H - 1 - 100) continue;   // the orientation symbol's corner is drawn over
        ++checked;
        ASSERT_EQ(Pixel(s.x, s.y), Pal(PAL_RND)) << "point " << i;
    }
    EXPECT_GT(checked, 1000);
}

TEST_F(SceneTest, RedrawWordsDrawOnlyWhatTheySay)
{
    g_ShowElevColor = -1;
    g_PickList[0] = 3;
    g_PickList[1] = 1000;
    g_PickList[2] = 50000;
    g_PickList[3] = 120000;
    g_PickList[4] = 0;
    // Words that draw over the last picture: which colours they may put down.
    struct OnTop {
        const char* name;
        int32_t word;
        std::set<uint32_t> allowed;
    };
    const OnTop onTop[] = {
        {"keep", REDRAW_KEEP, {}},
        {"outline and pick chains", REDRAW_CHAINS, {Pal(PAL_OUTLINE), Pal(PAL_RND_PICK1)}},
        {"labels: here the points", REDRAW_LABELS, {Pal(PAL_RND), Pal(PAL_RND_OUTLINE)}},
    };
    for (const OnTop& c : onTop) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Draw(), 1);
        FillTarget(SENTINEL);
        ASSERT_EQ(Draw(c.word), 1);
        int changed = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t px = Pixel(x, y);
                if (px == SENTINEL) continue;
                ++changed;
                ASSERT_TRUE(c.allowed.count(px)) << std::hex << px << " at " << std::dec << x << ", " << y;
            }
        EXPECT_EQ(changed > 0, !c.allowed.empty());
    }

    // Rebuilding words: the bits choose the edges and the chains (points, drawn
    // over both, are off; the outline is drawn only with them).
    g_ShowRnd = 0;
    struct Rebuild {
        const char* name;
        int32_t word;
        bool edges, chains;
    };
    const Rebuild rebuild[] = {
        {"everything", REDRAW_ALL, true, true},
        {"edges", REDRAW_EDGES, true, false},
        {"line layers only", REDRAW_LINE_LAYERS, false, false},
        {"edges and chains", REDRAW_EDGES | REDRAW_CHAINS, true, true},
    };
    for (const Rebuild& c : rebuild) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Draw(c.word), 1);
        const TestImage image = Snapshot();
        const std::set<uint32_t> colors(image.pixels.begin(), image.pixels.end());
        EXPECT_EQ(colors.count(Pal(PAL_TIN)) > 0, c.edges);
        EXPECT_EQ(colors.count(Pal(PAL_RND_PICK1)) > 0, c.chains);
    }
}

TEST_F(SceneTest, PickChainEndsAtTheFirstEntryThatNamesNoPoint)
{
    // A triangle of points 1 (0, 0), 2 (0, 10), 3 (10, 10); the middles of its sides.
    LoadPoints({{}, MakePoint(0, 0, 0), MakePoint(0, 10, 0), MakePoint(10, 10, 0)});
    g_ShowRnd = 0;
    g_ViewCenterX = g_ViewCenterY = 5.0;
    g_ViewScale = 10.0;
    const POINT middles[3] = {PlanPixel(0, 5), PlanPixel(5, 10), PlanPixel(5, 5)};
    struct Case {
        const char* name;
        std::vector<int32_t> list;   // count, entries, the entry after them
        bool sides[3];
    };
    const Case cases[] = {
        {"open: count - 1 segments", {3, 1, 2, 3, 0}, {true, true, false}},
        {"closed by the first point again", {3, 1, 2, 3, 1}, {true, true, true}},
        {"an entry beyond the points ends it", {3, 1, 2, 99999, 1}, {true, false, false}},
        {"a negative entry ends it", {3, 1, -2, 3, 1}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(c.list.begin(), c.list.end(), g_PickList);
        ASSERT_EQ(Draw(), 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Pixel(middles[k].x, middles[k].y) == Pal(PAL_RND_PICK1), c.sides[k]) << "side " << k;
    }
}

TEST_F(SceneTest, NothingLoadedFillsTheBackground)
{
    LoadPoints({{}});
    FillTarget(SENTINEL);
    EXPECT_EQ(Draw(), 0);
    for (int y = 0; y < H; y += 17)
        for (int x = 0; x < W; x += 13) ASSERT_EQ(Pixel(x, y), Pal(PAL_BACKGROUND));
}

TEST_F(SceneTest, DragLeavesOutTheHeavyLayersOnlyInThePlanView)
{
    g_ShowElevColor = -1;
    g_ShowTri = g_ShowRnd = 0;
    g_ShowSimpleContours = -1;
    g_ViewScale = 4.0;   // the guide points leave the surface visible
    struct Case {
        const char* name;
        int view3D;
        bool held;
        bool colored;          // the surface is drawn
        int32_t lineLayers;    // g_LineLayersDrawn afterwards
    };
    const Case cases[] = {
        {"plan, released", 0, false, true, -1},
        {"plan, held", 0, true, false, 0},
        {"3D, held: the colouring stays", 1, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_View3D = c.view3D;
        g_ViewElevation = -0.9;
        ui.SetKeyDown(VK_LBUTTON, c.held);
        ASSERT_EQ(Draw(), 1);
        EXPECT_EQ(g_LineLayersDrawn, c.lineLayers);
        // Held with nothing else shown, the points are drawn as a guide.
        int surface = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t px = Pixel(x, y);
                surface += px != Pal(PAL_BACKGROUND) && px != Pal(PAL_RND) && px != Pal(PAL_RND_OUTLINE);
            }
        EXPECT_EQ(surface > W * H / 10, c.colored);
    }
}

TEST_F(SceneTest, WaterPlaneShowsWhereTheGroundIsBelowTheLevel)
{
    g_ShowElevColor = -1;
    g_ShowTri = g_ShowRnd = 0;
    stElevColorParams& p = g_ElevColorParams;
    p.WaterMode = 1;
    p.WaterTransparent = 0;
    p.WaterLevel = 36.0;
    p.StripeColors[ELEV_STRIPE_WATER] = 0x0000C0;
    ASSERT_EQ(Draw(), 1);
    WritePng(RenderOutputPath("scene_water.png"), Snapshot());
    int wet = 0, dry = 0;
    for (int y = 2; y < H - 2; y += 5)
        for (int x = 2; x < W - 2; x += 5) {
            const double X = g_ViewCenterX - (y - H / 2) / g_ViewScale, Y = g_ViewCenterY + (x - W / 2) / g_ViewScale;
            if (X < 2 || Y < 2 || X > TERRAIN_EXTENT - 2 || Y > TERRAIN_EXTENT - 2) continue;
            const double z = TerrainHeight(X, Y);
            if (z < p.WaterLevel - 1.0) {
                ++wet;
                ASSERT_EQ(Pixel(x, y), 0x0000C0u) << x << ", " << y;
            } else if (z > p.WaterLevel + 1.0) {
                ++dry;
                ASSERT_NE(Pixel(x, y), 0x0000C0u) << x << ", " << y;
            }
        }
    EXPECT_GT(wet, 500);
    EXPECT_GT(dry, 500);
}

TEST_F(SceneTest, PointClassesColourTheirTriangles)
{
    // Classes _C, _F, _N (index 1) and _F, _C, plain (0).
    LoadSquareTin({MakePoint(0, 0, 1, "_C"), MakePoint(0, 10, 1, "P2"), MakePoint(10, 10, 1, "_F"),
                   MakePoint(10, 0, 1, "_N")});
    g_ShowTri = g_ShowRnd = 0;
    g_ViewCenterX = g_ViewCenterY = 5.0;
    g_ViewScale = 20.0;
    stElevColorParams& p = g_ElevColorParams;
    p.ColorScheme = ELEV_SCHEME_CLASSES;
    p.Shading = 0;
    for (int k = 0; k < ELEV_BIRDSEYE_USED; ++k) p.BirdsEyeColors[k] = 0x101010u * (k + 1);
    struct Case {
        const char* name;
        uint32_t exclusion;
        uint32_t first, second;
    };
    const Case cases[] = {
        {"class colours", 0, 0x202020, 0x101010},
        {"class exclusion leaves out index 0", 1, 0x202020, Pal(PAL_BACKGROUND)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.PlannedOnly = c.exclusion;
        ASSERT_EQ(Draw(), 1);
        const POINT a = PlanPixel(20.0 / 3, 10.0 / 3), b = PlanPixel(10.0 / 3, 20.0 / 3);
        EXPECT_EQ(Pixel(a.x, a.y), c.first);
        EXPECT_EQ(Pixel(b.x, b.y), c.second);
    }
}

TEST_F(SceneTest, MainImageLiesOnTheTinIn3D)
{
    // A 16 by 16 image over the terrain: its north half red, its south half blue.
    constexpr int side = 16;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, side * side * 4);
    ASSERT_NE(block, nullptr);
    auto* bits = static_cast<uint32_t*>(GlobalLock(block));
    for (int k = 0; k < side * side; ++k) bits[k] = k < side * side / 2 ? 0xFF0000u : 0x0000FFu;
    GlobalUnlock(block);
    g_MainImageBits = block;
    stBackImage& rec = g_MainImage;
    rec = stBackImage{};
    rec.cornerNW[0] = rec.cornerSW[0] = 0.0;
    rec.cornerNE[0] = rec.cornerSE[0] = TERRAIN_EXTENT;
    rec.cornerNW[1] = rec.cornerNE[1] = TERRAIN_EXTENT;
    rec.cornerSW[1] = rec.cornerSE[1] = 0.0;
    rec.sideTop = rec.sideBottom = rec.sideLeft = rec.sideRight = TERRAIN_EXTENT;
    rec.width = rec.height = side;
    rec.stride = side * 4;
    rec.source = 1;
    rec.placeState = BACK_IMAGE_PLACED;
    PrepareImageMapping(&rec);
    g_ShowBackImage = 1;
    g_ShowTri = g_ShowRnd = 0;
    g_View3D = 1;
    g_ViewElevation = -0.6;
    g_ViewAzimuth = 0.5;
    g_ViewScale = 1.5;

    struct Case {
        const char* file;
        int shading, coloured;
    };
    const Case cases[] = {{"scene_3d_image.png", 0, 0}, {"scene_3d_image_shaded.png", 1, 0},
                          {"scene_3d_image_coloured.png", 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        g_ElevColorParams.Shading = c.shading;
        g_ShowElevColor = c.coloured;
        ASSERT_EQ(Draw(), 1);
        const TestImage image = Snapshot();
        WritePng(RenderOutputPath(c.file), image);
        int red = 0, blue = 0;
        for (uint32_t px : image.pixels) {
            const uint32_t r = (px >> 16) & 0xFF, b = px & 0xFF, g = (px >> 8) & 0xFF;
            red += r > 0 && g == 0 && b == 0;
            blue += b > 0 && g == 0 && r == 0;
        }
        if (c.coloured) {
            // The colours blend over the image: neither of its pure colours stays.
            EXPECT_LT(red + blue, 100);
        } else {
            EXPECT_GT(red, 1000);
            EXPECT_GT(blue, 1000);
        }
    }
}

TEST_F(SceneTest, SamePictureOnAnyNumberOfThreads)
{
    g_ShowElevColor = -1;
    g_View3D = 1;
    g_ViewElevation = -0.5;
    g_ViewAzimuth = 2.0;
    g_ViewScale = 1.5;
    // Hole lines (ends marked) in a band across the terrain: their points get
    // the hole bit, and with the exclusion on the triangles of three such
    // corners are left out.
    const auto inBand = [](int32_t v) {
        return std::fmod(g_RndPoints[TriPoint(v)].X, TERRAIN_EXTENT / 4) < TERRAIN_EXTENT / 16;
    };
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        if (l.start > 0 && l.end > 0 && inBand(l.start) && inBand(l.end)) {
            l.start = -l.start;
            l.end = -l.end;
        }
    }
    TestImage shown;   // one thread, without the exclusion
    struct Case {
        const char* name;
        uint32_t scheme;
        int hideHoles;
    };
    const uint32_t bands = g_ElevColorParams.ColorScheme;
    const int threads = omp_get_max_threads();
    for (const Case& c : {Case{"elevation bands", bands, 0}, Case{"slope", ELEV_SCHEME_SLOPE, 0},
                          Case{"elevation bands, attribute exclusion", bands, 1}}) {
        SCOPED_TRACE(c.name);
        g_ElevColorParams.ColorScheme = c.scheme;
        g_ElevColorParams.HideHoles = c.hideHoles;
        ASSERT_NE(BuildElevationColorBuffer(), nullptr);
        omp_set_num_threads(1);
        ASSERT_EQ(Draw(), 1);
        const TestImage one = Snapshot();
        omp_set_num_threads(5);
        ASSERT_EQ(Draw(), 1);
        const TestImage five = Snapshot();
        omp_set_num_threads(threads);
        TestImage diff;
        const int differ = CountDifferentPixels(one, five, 0, &diff);
        if (differ) WritePng(RenderOutputPath("scene_threads_diff.png"), diff);
        EXPECT_EQ(differ, 0);
        if (c.hideHoles) EXPECT_GT(CountDifferentPixels(one, shown, 0), 1000) << "nothing was left out";
        else if (c.scheme == bands) shown = one;
    }
}

TEST_F(SceneTest, KeptShadingFollowsPointsAndLight)
{
    // The shade levels are kept between frames of the same TIN: a frame after
    // a change must show what a frame drawn from nothing kept shows.
    g_ShowElevColor = -1;
    g_ShowTri = g_ShowRnd = 0;
    g_View3D = 1;
    g_ViewElevation = -0.5;
    g_ViewAzimuth = 2.0;
    g_ViewScale = 1.5;
    const stElevColorParams saved = g_ElevColorParams;
    // The point nearest the middle of the terrain, well inside the picture.
    int32_t centre = 1;
    const auto away = [](int32_t k) {
        return std::hypot(g_RndPoints[k].X - TERRAIN_EXTENT / 2, g_RndPoints[k].Y - TERRAIN_EXTENT / 2);
    };
    for (int32_t k = 2; k <= g_RndCount; ++k)
        if (away(k) < away(centre)) centre = k;
    struct Case {
        const char* name;
        void (*change)(int32_t point);
    };
    const Case cases[] = {
        {"a point rises", [](int32_t k) { g_RndPoints[k].Z += 4.0; }},
        {"a point moves in plan", [](int32_t k) { g_RndPoints[k].X += 0.6; }},
        {"the light turns", [](int32_t) { g_ElevColorParams.LightAzimuth += 90.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Draw(), 1);
        const TestImage before = Snapshot();
        c.change(centre);
        ASSERT_EQ(Draw(), 1);
        const TestImage kept = Snapshot();
        ForgetTinOwnerBytes();
        ASSERT_EQ(Draw(), 1);
        const TestImage fresh = Snapshot();
        EXPECT_GT(CountDifferentPixels(before, fresh, 0), 0);
        TestImage diff;
        const int differ = CountDifferentPixels(kept, fresh, 0, &diff);
        if (differ) WritePng(RenderOutputPath("scene_kept_shading_diff.png"), diff);
        EXPECT_EQ(differ, 0);
    }
    g_ElevColorParams = saved;
}

TEST(SurfaceValues, TextureRowsOfElevations)
{
    stElevColorParams p{};
    p.CentreElev = 10.0;
    p.HighElev = 20.0;
    p.LowElev = 0.0;
    const double S = 12.0, U = 12.0;
    struct Case {
        const char* name;
        double z;
        const char* pointName;
        int32_t names;
        uint32_t inclined;
        float row;
    };
    const Case cases[] = {
        {"the centre value", 10.0, "", 0, 0, 247.5f},
        {"the highest band value", 20.0, "", 0, 0, 367.5f},
        {"the lowest band value", 0.0, "", 0, 0, 127.499f},
        {"far above", 1000.0, "", 0, 0, 511.0f},
        {"far below", -1000.0, "", 0, 0, 0.0f},
        {"with colour names", 20.0, "", 1, 0, 367.501f},
        {"a colour name's intensity", 0.0, "#000000>", 1, 0, 247.501f + 12.0f * (62 - 32 - 10)},
        {"a level reference plane", 20.0, "", 0, 1, 367.501f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.UseVertexColors = c.names;
        p.InclinedReference = c.inclined;
        p.PlaneH = 10.0;
        EXPECT_FLOAT_EQ(ElevationTextureRow(MakePoint(0, 0, c.z, c.pointName), p, S, U), c.row);
    }
}

TEST(SurfaceValues, ShadeLevelsAndSlopeRows)
{
    // Triangles on the right of lines 1 -> 2: level, 45 degrees and vertical ...
    std::vector<stRndPoint> pts = {{}, MakePoint(0, 0, 0), MakePoint(10, 0, 0), MakePoint(5, -10, 0),
                                   MakePoint(5, -10, 10), MakePoint(0, 0, 10), MakePoint(20, 0, 0)};
    // ... and one without area, taken as level.
    std::vector<stTriLine> lines = {{}, {1, 2, TRI_NO_SIDE, 3, 0}, {1, 2, TRI_NO_SIDE, 4, 0},
                                    {1, 2, TRI_NO_SIDE, 5, 0}, {1, 2, TRI_NO_SIDE, 6, 0}};
    stElevColorParams p{};
    p.Shading = 1;
    p.ColorScheme = ELEV_SCHEME_SLOPE;
    p.MaxSlopeAngle = 30.0;
    p.LightAzimuth = 0.0;
    p.LightAltitude = 90.0;   // straight from above
    uint8_t owners[5] = {0, 1, 1, 1, 1};
    ShadeTriangles(owners, pts.data(), 6, lines.data(), 4, p);
    EXPECT_EQ(owners[1], 63);
    EXPECT_EQ(owners[2], static_cast<uint8_t>(std::cos(45 * DEG) * 63.7));
    EXPECT_EQ(owners[3], 19) << "the light never falls below 0.3";
    EXPECT_EQ(owners[4], 63);
    auto row = [&](int i) {
        float f;
        std::memcpy(&f, &lines[i].flag, sizeof f);
        return f;
    };
    EXPECT_FLOAT_EQ(row(1), 128.0f - 0.49f);
    EXPECT_FLOAT_EQ(row(2), 239.0f + 128.0f) << "steeper than the limit: the last slope row";
}

TEST_F(SceneTest, HugeFiniteCoordinatesDrawWithoutOverflow)
{
    // Values a point file or snapshot may hold: finite, far beyond any screen.
    // Triangles and lines that reach them are left out; the rest is drawn.
    LoadSquareTin({MakePoint(0, 0, 1, "A"), MakePoint(1e300, 10, 1, "B"), MakePoint(10, 10, -1e308, "C"),
                   MakePoint(10, 0, 1, "D")});
    g_ShowTri = g_ShowRnd = 1;
    for (bool fitted : {false, true}) {
        for (int view : {0, 1, 2}) {
            for (double azimuth : {0.0, 0.7}) {
                SCOPED_TRACE(testing::Message() << fitted << " " << view << " " << azimuth);
                g_ViewCenterX = g_ViewCenterY = 5.0;
                g_ViewScale = 20.0;
                if (fitted) CalcDataExtents(0);
                g_ViewElevation = -0.2;
                g_ViewAzimuth = azimuth;
                g_View3D = view > 0;
                g_SideView = view == 2;
                FillTarget(SENTINEL);
                Draw();
                EXPECT_NE(Pixel(W / 2, H / 2), SENTINEL);
            }
        }
    }
    g_SideView = 0;
}
