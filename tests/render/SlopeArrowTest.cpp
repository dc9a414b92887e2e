// Slope arrows on one hand-made triangle in the plan view: the thresholds and
// their colours, the shaft over the middle of the fall line with its head at
// the downhill end, short arrows left out, and the label texts.

#include "LayerFixture.h"
#include "SceneFixture.h"

#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "render/ColorTable.h"
#include "render/SceneLayers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Triangle (-40, -60), (-40, 60), (60, 0) times size on the plane z = 10 + k X,
// as the right-hand triangle of line 1; its fall line runs along X through Y = 0
// from the apex (X = 60 size) down to the edge X = -40 size.
void LoadSlope(double k, double size = 1.0)
{
    const auto z = [k](double X) { return 10.0 + k * X; };
    const auto at = [&](double X, double Y) { return MakePoint(X * size, Y * size, z(X * size)); };
    LoadPoints({stRndPoint{}, at(-40, -60), at(-40, 60), at(60, 0)});
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
    g_TriLineCount = 1;
    g_TriValid = -1;
}

}  // namespace

TEST(SlopeArrows, ThresholdsColoursAndShape)
{
    ResetLayerScene();
    const uint32_t gentle = PalColor(PAL_SIMPLE_CONTOUR), steep = PalColor(PAL_SIMPLE_CONTOUR_INDEX);
    struct Case {
        const char* name;
        double k, scale;
        int entry;   // 0: no arrow
        double size = 1.0;
    } cases[] = {
        {"flatter than the first threshold", 0.05, 1.0, 0},
        {"between the thresholds", 0.3, 1.0, PAL_SIMPLE_CONTOUR},
        {"steeper than the second", 0.5, 1.0, PAL_SIMPLE_CONTOUR_INDEX},
        {"80 m at 0.15 px/m: 12 px", 0.3, 0.15, 0},
        // Scanned ground zoomed in: a triangle of a centimetre has its arrow too.
        {"a centimetre between the thresholds", 0.3, 1.0e4, PAL_SIMPLE_CONTOUR, 1.0e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSlope(c.k, c.size);                        // resets the colouring parameters
        g_ElevColorParams.GentleSlopeAngle = 5.0;     // tangent 0.087
        g_ElevColorParams.SteepSlopeAngle = 20.0;     // tangent 0.364
        g_ElevColorParams.SlopeLineFlags = 1;
        LayerPlanView(10 * c.size, 0, c.scale);
        FillLayerTarget();
        DrawSlopeArrows(nullptr);
        if (!c.entry) {
            EXPECT_EQ(CountColor(gentle) + CountColor(steep), 0);
            continue;
        }
        const uint32_t color = PalColor(c.entry);
        // The shaft from 0.9 up the fall line (X = 50) to 0.1 up (X = -30).
        EXPECT_TRUE(SegmentHasColor(48 * c.size, 0, -28 * c.size, 0, color));
        const POINT p = LayerPlanPixel(50 * c.size, 0), q = LayerPlanPixel(-30 * c.size, 0);
        EXPECT_FALSE(ColorNear(p.x, p.y - 3, color));
        EXPECT_FALSE(ColorNear(q.x, q.y + 3, color));
        // The head: two strokes back from Q at 20 degrees (3.4 px aside, 9.4 px back).
        EXPECT_TRUE(ColorNear(q.x + 3, q.y - 9, color));
        EXPECT_TRUE(ColorNear(q.x - 3, q.y - 9, color));
        EXPECT_FALSE(ColorNear(p.x + 3, p.y + 9, color, 0));
    }
    g_TriLineCount = 0;
}

TEST(SlopeArrows, LabelTexts)
{
    struct Case {
        double s;
        uint32_t flags;
        int digits;
        const char* text;
    } cases[] = {
        {0.3, 0x0D, 1, "30.0%"}, {0.3, 0x05, 1, "30.0"}, {1.0, 0x03, 1, "45.0"}, {0.3, 0x03, 2, "16.70"},
    };
    for (const Case& c : cases) {
        char text[40];
        FormatSlopeLabel(c.s, c.flags, c.digits, text);
        EXPECT_EQ(std::string(text), c.text) << c.flags;
    }
}
