// The cross sections in 3D (colours by station kind, the centre line with its
// switch-off and breaks, the start flag, names), the orientation symbol and
// the rotation-centre marks, checked at pixels projected here through a
// screen-mode copy of the projection.

#include "LayerFixture.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "render/ColorTable.h"
#include "render/SceneLayers.h"
#include "render/ViewState.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int PAL_LABEL = 58, PAL_GIZMO = 251;

// Distinct colours for the entries the layer uses.
void DistinctColours()
{
    const int entries[] = {PAL_ALIGNMENT, PAL_ALIGNMENT + 1, PAL_ALIGNMENT + 2, PAL_SECTION, PAL_LABEL, PAL_GIZMO};
    uint32_t c = 0x400001;
    for (int e : entries) g_DisplayPixelColors[e] = c++;
}

// Screen pixel of a world point in the current 3D view; false when it is not
// in front of the eye and on the target.
bool Pixel3D(double X, double Y, double Z, POINT* p)
{
    return LayerViewPixel(X, Y, Z, p) && p->x >= 0 && p->y >= 0 && p->x < LAYER_W && p->y < LAYER_H;
}

// color within a pixel of the points 0.3, 0.5, 0.7 of the screen segment.
bool Segment3DHasColor(double X1, double Y1, double Z1, double X2, double Y2, double Z2, uint32_t color)
{
    POINT a{}, b{};
    EXPECT_TRUE(Pixel3D(X1, Y1, Z1, &a) && Pixel3D(X2, Y2, Z2, &b)) << "segment off the target";
    for (double t : {0.3, 0.5, 0.7}) {
        const int x = static_cast<int>(std::lround(a.x + t * (b.x - a.x)));
        const int y = static_cast<int>(std::lround(a.y + t * (b.y - a.y)));
        if (!ColorNear(x, y, color)) return false;
    }
    return true;
}

struct SectionSpec {
    double X, chainage;
    int32_t leftCount = 2, rightCount = 2;
    double ground = 0.0;
    int32_t startFlag = 0;
    const char* leftName = nullptr;   // name of the outer left point
};

constexpr double SIDE_NEAR = 5.0, SIDE_FAR = 12.0;

class Sections3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLayerScene();
        DistinctColours();
        g_ShowIpNames = 0;
        g_OdnCapacity = 8;
        ASSERT_EQ(ResizeOdnBlocks(), 0);
        ClearOdnBlocks();
    }
    void TearDown() override
    {
        g_RsnStationCount = 0;
        g_OdnCount = 0;
        g_ShowIpNames = 0;
    }

    // Route stations of the given kinds at chainages 0, 30, 60, ...; sections
    // on the northing axis with points SIDE_NEAR and SIDE_FAR either side.
    void Load(const std::vector<int32_t>& kinds, const std::vector<SectionSpec>& sections)
    {
        ASSERT_EQ(ResizeRsnArray(static_cast<int32_t>(kinds.size()) + 2), 0);
        for (size_t i = 0; i < kinds.size(); ++i) {
            stRsnStation s{};
            s.kind = kinds[i];
            s.chainage = 30.0 * static_cast<double>(i);
            g_RsnStations[i + 1] = s;
        }
        g_RsnStationCount = static_cast<int32_t>(kinds.size());
        COdnBlockLock lock(g_OdnBlockMem);
        ASSERT_NE(lock.Block(), nullptr);
        for (size_t n = 1; n <= sections.size(); ++n) {
            const SectionSpec& spec = sections[n - 1];
            auto* s = reinterpret_cast<stOdnStation*>(static_cast<uint8_t*>(lock.Block()) + ODN_RECORD_BYTES * n);
            s->number = static_cast<int32_t>(n);
            std::snprintf(s->name, sizeof s->name, "No.%zu", n);
            s->chainage = spec.chainage;
            s->groundHeight = spec.ground;
            s->centreFlag = spec.startFlag;
            s->centreX = spec.X;
            s->leftUnitY = -1.0, s->rightUnitY = 1.0;
            s->leftCount = spec.leftCount;
            s->rightCount = spec.rightCount;
            for (int32_t r = 1; r <= 2; ++r) {
                stOdnPoint* p = OdnRow(s, r);
                const double off = r == 1 ? SIDE_NEAR : SIDE_FAR;
                p->leftX = p->rightX = spec.X;
                p->leftY = -off, p->rightY = off;
                p->leftHeight = p->rightHeight = spec.ground;
            }
            if (spec.leftName) {
                OdnRow(s, 2)->leftNamed = 1;
                std::snprintf(OdnRow(s, 2)->leftName, ODN_NAME_BYTES, "%s", spec.leftName);
            }
        }
        g_OdnCount = static_cast<int32_t>(sections.size());
    }

    // As the scene calls the layer: 3D, centred set-up.
    static void Draw()
    {
        FillLayerTarget();
        SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED);
        DrawSections3D();
    }
    static bool CentreLine(double X1, double X2)
    {
        return Segment3DHasColor(X1, 0, 0, X2, 0, 0, PalColor(PAL_SECTION));
    }
};

}  // namespace

TEST_F(Sections3DTest, ColoursByStationKind)
{
    LayerView3D(-0.6);
    struct Case {
        int32_t kind;
        double chainage;   // 1 finds no station
        int entry;
    } cases[] = {{2, 0, PAL_ALIGNMENT},       {40, 30, PAL_ALIGNMENT + 2}, {1, 60, PAL_ALIGNMENT + 1},
                 {-2, 90, PAL_SECTION},       {22, 1, PAL_ALIGNMENT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The section's own station and the first one at its chainage.
        Load({c.kind, c.kind, c.kind, c.kind}, {{0.0, c.chainage}});
        Draw();
        EXPECT_TRUE(Segment3DHasColor(0, -SIDE_NEAR, 0, 0, -SIDE_FAR, 0, PalColor(c.entry)));
        EXPECT_TRUE(Segment3DHasColor(0, SIDE_NEAR, 0, 0, SIDE_FAR, 0, PalColor(c.entry)));
        EXPECT_TRUE(Segment3DHasColor(0, 0, 0, 0, SIDE_NEAR, 0, PalColor(c.entry)));
    }
}

TEST_F(Sections3DTest, CentreLineBreaksSwitchOffAndEmptySections)
{
    LayerView3D(-0.6);
    struct Case {
        const char* name;
        std::vector<int32_t> kinds;
        SectionSpec middle;
        bool first, second, across;   // -30..0, 0..30, -30..30 over an empty middle
    } cases[] = {
        {"plain", {2, 2, 2}, {0.0, 30}, true, true, false},
        {"kind -2 breaks into its own section only", {2, -2, 2}, {0.0, 30}, false, true, false},
        {"a section station anywhere switches it off", {2, 2, 2, RSN_KIND_SECTION}, {0.0, 30}, false, false, false},
        {"empty middle section skipped", {2, 2, 2}, {0.0, 30, 0, 0, 0.0}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.kinds, {{-30.0, 0}, c.middle, {30.0, 60}});
        Draw();
        const uint32_t centre = PalColor(PAL_SECTION);
        if (!c.across) {
            EXPECT_EQ(CentreLine(-27, -3), c.first);
            EXPECT_EQ(CentreLine(3, 27), c.second);
        } else {
            EXPECT_TRUE(CentreLine(-27, 27));
        }
        // The sections themselves are drawn in every case but the empty one.
        EXPECT_EQ(Segment3DHasColor(0, SIDE_NEAR, 0, 0, SIDE_FAR, 0, PalColor(PAL_ALIGNMENT)) ||
                      Segment3DHasColor(0, SIDE_NEAR, 0, 0, SIDE_FAR, 0, centre) ||
                      Segment3DHasColor(0, SIDE_NEAR, 0, 0, SIDE_FAR, 0, PalColor(PAL_ALIGNMENT + 1)),
                  !c.across);
    }
}

TEST_F(Sections3DTest, StartFlagNamesAndPlanView)
{
    LayerView3D(-0.6);
    const uint32_t line = PalColor(PAL_ALIGNMENT), label = PalColor(PAL_LABEL);
    SectionSpec flagged{0.0, 0};
    flagged.startFlag = 1;
    flagged.leftName = "SL";
    Load({2}, {flagged});
    Draw();
    EXPECT_FALSE(Segment3DHasColor(0, -0.5, 0, 0, -SIDE_NEAR + 0.5, 0, line));   // no leg from the centre
    EXPECT_TRUE(Segment3DHasColor(0, -SIDE_NEAR, 0, 0, -SIDE_FAR, 0, line));
    EXPECT_EQ(CountColor(label), 0);

    // Names: the section's at its centre, the labelled point's at the point,
    // each starting 4 pixels a byte left of it and standing on it.
    g_ShowIpNames = 1;
    Draw();
    RECT box{};
    ASSERT_GT(CountColor(label, &box), 0);
    POINT centre{}, named{};
    ASSERT_TRUE(Pixel3D(0, 0, 0, &centre) && Pixel3D(0, -SIDE_FAR, 0, &named));
    EXPECT_NEAR(box.left, named.x - 4 * 2, 3);       // "SL"
    EXPECT_LE(box.right, centre.x + 4 * 4 + 3);      // "No.1" centred on its own point
    EXPECT_LT(box.bottom, centre.y);

    // Nothing in the plan view.
    LayerPlanView(0, 0, 1);
    FillLayerTarget();
    DrawSections3D();
    EXPECT_EQ(CountColor(LAYER_EMPTY), LAYER_W * LAYER_H);
}

// ---- Gizmo ------------------------------------------------------------------------------------

TEST(OrientationGizmoTest, StaysInTheCornerAndShowsThePostOnlyWithRoll)
{
    ResetLayerScene();
    DistinctColours();
    const uint32_t flat = PalColor(PAL_GIZMO), post = 0xFF8080;
    struct Case {
        double roll;
        bool line;
    } cases[] = {{0.0, false}, {0.005, false}, {0.4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        g_ViewRoll = c.roll;
        LayerView3D(-0.6);
        FillLayerTarget();
        DrawOrientationGizmo();
        RECT box{};
        ASSERT_GT(CountColor(flat, &box), 0);
        // Within 100 / (300 - 100) * 100 = 50 pixels of (50, bottom - 50).
        EXPECT_GE(box.left, 0);
        EXPECT_LE(box.right, 100);
        EXPECT_GE(box.top, LAYER_H - 1 - 100);
        EXPECT_LE(box.bottom, LAYER_H - 1);
        const int postPixels = CountColor(post);
        EXPECT_EQ(postPixels > 1, c.line);
        EXPECT_GE(postPixels, 1);
    }
    g_ViewRoll = 0.0;
    // Looking straight down the north arrow stands upright on x = 50.
    g_ViewAzimuth = 0.0;
    LayerView3D(-1.5707);
    FillLayerTarget();
    DrawOrientationGizmo();
    int column = 0;
    for (int y = 0; y < LAYER_H; ++y) column += LayerPixel(50, y) == flat;
    EXPECT_GE(column, 50);
}

// ---- Marks ------------------------------------------------------------------------------------

TEST(ViewMarksTest, FixedCentreMarkAndViewCentreMark)
{
    ResetLayerScene();
    const uint32_t red = 0xFF4040, white = 0xFFFFFF, green = 0x00FA9A;
    g_RotCenterMode = ROT_CENTER_FIXED;
    g_RotCenterSaved[0] = 10.0, g_RotCenterSaved[1] = -20.0, g_RotCenterSaved[2] = 5.0;
    DrawViewMarks();   // the plan view too
    const POINT p = LayerPlanPixel(10.0, -20.0);
    EXPECT_EQ(CountColor(red), 44);
    EXPECT_EQ(CountColor(white), 20);
    EXPECT_EQ(LayerPixel(p.x, p.y), LAYER_EMPTY);       // the hollow middle
    EXPECT_EQ(LayerPixel(p.x - 6, p.y), white);
    EXPECT_EQ(LayerPixel(p.x - 6, p.y - 1), red);
    EXPECT_EQ(LayerPixel(p.x, p.y - 6), white);
    EXPECT_EQ(LayerPixel(p.x + 7, p.y), LAYER_EMPTY);

    // Near the right edge the mark is cut there, nothing comes out on the left.
    LayerPlanView(10.0, -20.0 - (LAYER_W / 2 - 3), 1.0);
    const POINT q = LayerPlanPixel(10.0, -20.0);
    ASSERT_EQ(q.x, LAYER_W - 3);
    FillLayerTarget();
    DrawViewMarks();
    RECT box{};
    CountColor(red, &box);
    EXPECT_EQ(box.right, LAYER_W - 1);
    EXPECT_EQ(box.left, q.x - 6);
    EXPECT_EQ(CountColor(red), 44 - 4 * 2);   // offsets +3..+6 lost, two R cells each

    // 3D without a fixed centre: the view-centre mark, only with its setting.
    g_RotCenterMode = 0;
    for (uint8_t shown : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(shown);
        g_ShowRotCenterMark = shown;
        LayerView3D(-0.6);
        FillLayerTarget();
        DrawViewMarks();
        POINT c{};
        ASSERT_TRUE(Pixel3D(g_ViewCenterX, g_ViewCenterY, g_ViewProj.targetZ, &c));
        EXPECT_EQ(LayerPixel(c.x, c.y) == green, shown != 0);
        EXPECT_EQ(CountColor(green) > 0, shown != 0);
    }
    g_ShowRotCenterMark = 0;
}
