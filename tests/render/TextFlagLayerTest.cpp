// Text flags in the plan and 3D views: the label above its anchor in the
// colour of its kind or the selection, label heights below 14 pixels
// enlarged, and no dots, leaders or hidden flags once the depth pass decided
// visibility.

#include "LayerFixture.h"

#include "app/StartValues.h"
#include "render/ColorTable.h"
#include "render/SceneLayers.h"
#include "render/ViewState.h"
#include "tools/TextFlags.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void SetFlag(int32_t i, double X, double Y, const char* label, int32_t color, int32_t size, int32_t leader = 0)
{
    stTextFlag& f = g_TextFlags[i];
    f = stTextFlag{};
    f.x = X, f.y = Y, f.z = 0.0;
    std::strncpy(f.label, label, TEXT_FLAG_LABEL_BYTES - 1);
    f.color = color, f.size = size, f.leader = leader;
}

class TextFlagLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLayerScene();
        g_SelectedTextFlag = 0;
        g_TextFlagSizes[1] = 14, g_TextFlagSizes[2] = 17, g_TextFlagSizes[3] = 20;
    }
    void TearDown() override { g_TextFlagCount = g_SelectedTextFlag = 0; }
};

// Height of the pixels of color.
int InkHeight(uint32_t color)
{
    RECT box{};
    return CountColor(color, &box) ? box.bottom - box.top + 1 : 0;
}

}  // namespace

TEST_F(TextFlagLayerTest, LabelAboveItsAnchorInTheColourOfItsKind)
{
    struct Case {
        const char* name;
        int32_t color;
        bool selected;
        int entry;
    } cases[] = {{"kind 1", 1, false, PAL_TEXT_FLAG}, {"kind 3", 3, false, PAL_TEXT_FLAG + 2},
                 {"kind 9", 9, false, PAL_TEXT_FLAG}, {"selected", 4, true, PAL_OUTLINE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillLayerTarget();
        SetFlag(1, 0, 0, "HH", c.color, 2);
        g_TextFlagCount = 1;
        g_SelectedTextFlag = c.selected ? 1 : 0;
        DrawTextFlags(0);
        const uint32_t color = PalColor(c.entry);
        const POINT at = LayerPlanPixel(0, 0);
        EXPECT_EQ(LayerPixel(at.x + 1, at.y + 1), color);     // the 3 x 3 anchor dot
        RECT box{};
        ASSERT_GT(CountColor(color, &box), 20);
        EXPECT_LE(box.bottom, at.y + 1);
        EXPECT_LE(box.top, at.y - 8);                          // the label stands above it
    }
}

TEST_F(TextFlagLayerTest, SmallHeightsAreEnlargedTo14)
{
    const uint32_t color = PalColor(PAL_TEXT_FLAG);
    auto heightAt = [&](int px) {
        g_TextFlagSizes[1] = px;
        SetFlag(1, 0, 0, "HHH", 1, 1);
        g_TextFlagCount = 1;
        FillLayerTarget();
        DrawTextFlags(1);                  // visibility known: no dot, only the label
        return InkHeight(color);
    };
    g_TextFlags[1].visible3D = 0;
    const int h10 = heightAt(10), h14 = heightAt(14), h30 = heightAt(30);
    EXPECT_GT(h14, 5);
    EXPECT_NEAR(h10, h14, 2);
    EXPECT_GT(h30, h14 + 5);
}

TEST_F(TextFlagLayerTest, KnownVisibilityDrawsNoDotsLeadersOrHiddenFlags)
{
    LayerView3D(-1.0);
    SetFlag(1, 0, 0, "HH", 2, 2, 40);
    SetFlag(2, 0, 30, "HH", 3, 2, 40);
    g_TextFlagCount = 2;
    const uint32_t c1 = PalColor(PAL_TEXT_FLAG + 1), c2 = PalColor(PAL_TEXT_FLAG + 2);
    const double w[3] = {0, 0, 0};
    POINT a{};
    ASSERT_EQ(ProjectPoint(&g_ViewProj, w, &a), 0);

    FillLayerTarget();
    DrawTextFlags(0);
    EXPECT_EQ(LayerPixel(a.x, a.y - 20), c1);                 // the leader
    RECT box{};
    CountColor(c1, &box);
    EXPECT_LE(box.bottom, a.y + 1);
    EXPECT_LT(box.top, a.y - 40);                             // the label on top of the leader
    EXPECT_GT(CountColor(c2), 0);

    g_TextFlags[1].visible3D = 0;
    g_TextFlags[2].visible3D = POINT_HIDDEN;
    FillLayerTarget();
    DrawTextFlags(1);
    EXPECT_NE(LayerPixel(a.x, a.y - 20), c1);
    EXPECT_NE(LayerPixel(a.x, a.y), c1);
    EXPECT_GT(CountColor(c1), 10);
    EXPECT_EQ(CountColor(c2), 0);
}
