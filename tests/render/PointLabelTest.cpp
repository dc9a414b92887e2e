// Points with names and elevations, and texts on the ground, on single points
// in the plan view: which colour the dot and the label take, names that are
// never printed, band colours of elevations, and the alignment of ground texts.

#include "LayerFixture.h"
#include "SceneFixture.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/ColorTable.h"
#include "render/SceneLayers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

struct LabelCase {
    const char* name;        // the point's name
    uint8_t state;
    int dotEntry;            // palette entry of the dot; -1: the decoded colour name
    int labelEntry;          // palette entry of the name; 0: no name printed
};

}  // namespace

TEST(PointLabels, DotAndNameColours)
{
    const LabelCase cases[] = {
        {"P1", 0, PAL_RND, PAL_RND},
        {"_C1", 0, PAL_RND, PAL_RND_PICK1},               // class names are labelled in 23
        {"P2", RND_STATE_PICK1, PAL_RND_PICK1, PAL_RND},  // a picked point: dot 23, name 20
        {"#FF0000}", 0, -1, 0},                           // colour names are never printed
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLayerScene();
        stRndPoint p = MakePoint(0, 0, 10, c.name);
        p.state = c.state;
        LoadPoints({stRndPoint{}, p});
        LayerPlanView(0, 0, 1.0);
        g_ShowPointNames = 1;
        g_ShowElevations = 0;
        FillLayerTarget();
        DrawPointsAndLabels(0);
        const POINT at = LayerPlanPixel(0, 0);
        const uint32_t dot = LayerPixel(at.x, at.y);
        if (c.dotEntry >= 0) EXPECT_EQ(dot, PalColor(c.dotEntry));
        RECT box{};
        if (c.labelEntry == 0) {
            EXPECT_EQ(CountColor(LAYER_EMPTY), LAYER_W * LAYER_H - 1);   // the dot alone
            continue;
        }
        // The name stands centred just above the dot.
        const uint32_t labelColor = PalColor(c.labelEntry);
        ASSERT_GT(CountColor(labelColor, &box) - (dot == labelColor ? 1 : 0), 5);
        EXPECT_LE(box.bottom, at.y);
        EXPECT_LT(std::abs((box.left + box.right) / 2 - at.x), 6);
    }
}

TEST(PointLabels, ElevationBands)
{
    struct Case {
        double Z;
        int band;
    } cases[] = {{-50.0, ELEV_STRIPE_BELOW}, {500.0, ELEV_STRIPE_ABOVE}, {10.5, 10}, {9.5, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Z);
        ResetLayerScene();
        LoadPoints({stRndPoint{}, MakePoint(0, 0, c.Z)});
        LayerPlanView(0, 0, 1.0);
        g_ElevColorParams.CentreElev = 10.0;
        g_ElevColorParams.HighElev = 20.0;       // one band per metre above
        g_ElevColorParams.LowElev = 0.0;         // and below
        g_ElevColorParams.BandTextColor = 1;
        for (int k = 0; k < ELEV_STRIPE_COLORS; ++k) g_ElevColorParams.StripeColors[k] = 0x010101 * (k + 1);
        g_ShowElevations = 1;
        g_ShowPointNames = 0;
        FillLayerTarget();
        DrawPointsAndLabels(0);
        RECT box{};
        EXPECT_GT(CountColor(0x010101u * (c.band + 1), &box), 5);
        EXPECT_GT(box.top, LayerPlanPixel(0, 0).y);   // below the point
    }
}

// A point read without a height (kept out of the TIN at Z 0) shows no height:
// 0.000 is no number its file holds. Kept-out points with a height, and
// points measured at 0 m, show theirs.
TEST(PointLabels, NoHeightLabelForAPointWithoutHeight)
{
    struct Case {
        const char* name;
        int16_t flag1;
        double Z;
        bool labelled;
    } cases[] = {
        {"without height", 1, 0.0, false},
        {"kept out, with height", 1, 5.0, true},
        {"measured at 0 m", 0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLayerScene();
        stRndPoint p = MakePoint(0, 0, c.Z);
        p.flag1 = c.flag1;
        LoadPoints({stRndPoint{}, p});
        LayerPlanView(0, 0, 1.0);
        g_ShowElevations = 1;
        g_ShowPointNames = 0;
        FillLayerTarget();
        DrawPointsAndLabels(0);
        const int inked = LAYER_W * LAYER_H - CountColor(LAYER_EMPTY);
        if (c.labelled)
            EXPECT_GT(inked, 5);
        else
            EXPECT_EQ(inked, 1) << "the dot alone";
    }
}

TEST(PointLabels, GroundTextAlignment)
{
    for (double align : {0.0, 0.5}) {
        SCOPED_TRACE(align);
        ResetLayerScene();
        LayerPlanView(0, 0, 1.0);
        FillLayerTarget();
        DrawWorldText("HHHH", 0x00FF00, 0.0, 0.0, 32.0, 2.0, 0.0, align);
        RECT box{};
        ASSERT_GT(CountColor(0x00FF00, &box), 20);
        const POINT at = LayerPlanPixel(0, 0);
        if (align == 0.0)
            EXPECT_NEAR(box.left, at.x, 4);
        else
            EXPECT_NEAR((box.left + box.right) / 2.0, at.x, 4);
        EXPECT_LT(box.top, at.y);                      // upright above the baseline
    }
}

// Pixels drawn for text as a point's name or as a text of the background
// drawing, with the second label switch as given.
int InkedPixels(bool drawing, const char* text, int32_t doubleByteOff)
{
    ResetLayerScene();
    LayerPlanView(0, 0, 1.0);
    g_ShiftLabelToggle = doubleByteOff;
    FillLayerTarget();
    if (drawing) {
        stDxfVertex v{};
        v.kind = DXF_KIND_TEXT;
        v.textHeight = 24.0;
        v.colour = 1;
        std::snprintf(v.text, sizeof(v.text), "%s", text);
        EXPECT_EQ(ResizeDxfVertexArray(3), 0);
        auto* p = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        p[1] = v;
        GlobalUnlock(g_DxfVertices);
        g_DxfVertexCount = 1;
        g_DxfGeoref.scale = 1.0;
        DrawBackgroundDxf();
        g_DxfVertexCount = 0;
    } else {
        LoadPoints({stRndPoint{}, MakePoint(0, 0, 10, text)});
        g_ShowPointNames = 1;
        g_ShowElevations = 0;
        DrawPointsAndLabels(0);
    }
    g_ShiftLabelToggle = 0;
    return LAYER_W * LAYER_H - CountColor(LAYER_EMPTY);
}

TEST(PointLabels, SecondLabelSwitchLeavesDoubleByteCharactersUndrawn)
{
    for (bool drawing : {false, true}) {
        SCOPED_TRACE(drawing ? "drawing text" : "point name");
        const int single = InkedPixels(drawing, "AB", 0);
        const int anchor = InkedPixels(drawing, "", 0);
        ASSERT_GT(single, anchor);
        // Mixed text: only its single-byte characters stay, in their places.
        EXPECT_GT(InkedPixels(drawing, "AあB", 0), single);
        EXPECT_EQ(InkedPixels(drawing, "AあB", 1), single);
        // A name of double-byte characters only leaves the dot or anchor alone.
        EXPECT_EQ(InkedPixels(drawing, "あい", 1), anchor);
    }
}
