// The slope and stripe legends: their labels and the swatch pixels they paint,
// read back from the windows' surfaces, the folded slope legend, and which
// legend a scheme opens. Headless, no main view.

#include "ui/ElevLegends.h"

#include "contour/ElevColorParams.h"
#include "platform/testkit/HeadlessUi.h"
#include "render/ElevColorTable.h"
#include "resources/ProgramResources.h"
#include "ui/ColorSwatches.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Fixture for legends that take their input from globals. SetUp fills g_ElevColorParams, a test
// changes the fields it is about, and OpenElevColorLegends then sets g_StripeDisp or g_SlopeDisp,
// or neither. Parameters and window pointers outlive a test, so the fixture has to reset the first
// and see the second cleared, or one test would change the result of the next.
class ElevLegendsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        stElevColorParams& p = g_ElevColorParams;
        // Clears what an earlier test set, such as the scheme, TwoColorSlope or InclinedReference.
        // The tests that open the stripe legend without naming a scheme rely on this default.
        p = stElevColorParams{};
        p.MaxSlopeAngle = 30.0;
        p.LowElev = 10.0;
        p.CentreElev = 15.0;
        p.HighElev = 20.0;
        // The middle byte follows i, so a pixel read back tells which entry painted it: entry 19
        // is 0x301307. The remainder keeps the top digit within 24 bits.
        for (int i = 0; i < ELEV_STRIPE_COLORS; ++i) p.StripeColors[i] = 0x100000 * (i % 16) + 0x000100 * i + 0x07;
        for (int i = 0; i < ELEV_SLOPE_COLORS; ++i) p.SlopeColors[i] = 0x0A0B00 + i;
    }
    void TearDown() override
    {
        // The pointers are checked only after the pump, once messages left by the closing have
        // run. A test may leave its legend open and count on this.
        CloseElevColorLegends();
        ui.Pump();
        EXPECT_EQ(g_StripeDisp, nullptr);
        EXPECT_EQ(g_SlopeDisp, nullptr);
    }
    // The colour painted at the centre of a control of the legend.
    uint32_t SwatchPixel(CWnd* legend, int id)
    {
        // The centre lies farthest from the control's edges, where a frame could hide the swatch
        // colour.
        const CRect r = DialogItemRect(legend, id);
        return ui.SurfacePixel(legend->m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    }
    std::string Label(CWnd* legend, int id)
    {
        CString text;
        legend->GetDlgItemText(id, text);
        return text.GetString();
    }
    struct LabelCase {
        int id;
        const char* text;
    };
    void ExpectLabels(CWnd* legend, std::initializer_list<LabelCase> cases)
    {
        // The id is streamed out because all cases share this line, and a failure would not show
        // which control it was.
        for (const LabelCase& c : cases) EXPECT_EQ(Label(legend, c.id), c.text) << c.id;
    }

    HeadlessUi ui;
};

} // namespace

TEST_F(ElevLegendsTest, SlopeLegendShowsTheClassEndsAndOpensFolded)
{
    g_ElevColorParams.ColorScheme = ELEV_SCHEME_SLOPE;
    OpenElevColorLegends(nullptr);
    ASSERT_NE(g_SlopeDisp, nullptr);
    EXPECT_EQ(g_StripeDisp, nullptr);
    CSlopeDisp* legend = g_SlopeDisp;
    EXPECT_EQ(SwatchPixel(legend, 1253), 0x0A0B00u);
    EXPECT_EQ(SwatchPixel(legend, 1254), 0x0A0B09u) << "the steepest class at the top";
    // MaxSlopeAngle 30 over ten classes makes 3.0 for each, so the first class ends at 3.0, the
    // ninth at 27.0 and the tenth at 30.0. The leading blanks are part of the label.
    EXPECT_EQ(Label(legend, 1880), "   3.0");
    EXPECT_EQ(Label(legend, 1899), "  27.0");
    EXPECT_EQ(Label(legend, 1881), "  30.0");

    CRect window, box;
    legend->GetWindowRect(&window);
    legend->GetDlgItem(1116)->GetWindowRect(&box);
    EXPECT_TRUE(legend->GetDlgItem(1116)->IsWindowVisible());
    // Both rectangles are in screen coordinates. The box is measured once and used again after the
    // refolding below, which holds only while folding moves the window's bottom edge and nothing
    // above it.
    EXPECT_EQ(window.bottom, box.bottom + 10) << "the export panel is folded away";
    EXPECT_FALSE(legend->GetDlgItem(1309)->IsWindowVisible());
    EXPECT_EQ(Label(legend, 1407), "90.0");

    // Ticked, the box unfolds the panel down to its button; unticked, it folds again.
    DialogDriver d(ui, legend->m_hWnd);
    d.SetCheck(1116, true);
    CRect button;
    legend->GetWindowRect(&window);
    legend->GetDlgItem(1309)->GetWindowRect(&button);
    EXPECT_EQ(window.bottom, button.bottom + 10);
    for (int id : {1408, 1407, 1386, 1356, 1309}) EXPECT_TRUE(d.IsVisible(id)) << id;
    d.SetCheck(1116, false);
    legend->GetWindowRect(&window);
    EXPECT_EQ(window.bottom, box.bottom + 10);
    EXPECT_FALSE(d.IsVisible(1408));
}

TEST_F(ElevLegendsTest, StripeLegendShowsTheBoundariesAndTheOutOfRangeColours)
{
    OpenElevColorLegends(nullptr);
    ASSERT_NE(g_StripeDisp, nullptr);
    CStripeDisp* legend = g_StripeDisp;
    const stElevColorParams& p = g_ElevColorParams;
    // Entries 0 to 19 are the bands inside the range; the colours for heights below and above it
    // have entries of their own.
    EXPECT_EQ(SwatchPixel(legend, 1253), static_cast<uint32_t>(p.StripeColors[0]));
    EXPECT_EQ(SwatchPixel(legend, 1265), static_cast<uint32_t>(p.StripeColors[19]));
    EXPECT_EQ(SwatchPixel(legend, 1274), static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_BELOW]));
    EXPECT_EQ(SwatchPixel(legend, 1273), static_cast<uint32_t>(p.StripeColors[ELEV_STRIPE_ABOVE]));
    // Each half of the range has ten bands: (15 - 10) / 10 gives steps of 0.5 from 10 up to 15,
    // and (20 - 15) / 10 the same from 15 up to 20.
    ExpectLabels(legend, {{1900, "10.000"}, {1880, "10.500"}, {1899, "14.500"}, {1881, "15.000"}, {1882, "15.500"},
                          {1890, "19.500"}, {1892, "20.000"}});
}

// Against an inclined plane the bands are heights over the plane: the legend
// labels them as the colour settings show them, as offsets from the middle value.
TEST_F(ElevLegendsTest, InclinedReferenceLabelsHeightsOverThePlane)
{
    g_ElevColorParams.InclinedReference = 1;
    OpenElevColorLegends(nullptr);
    ASSERT_NE(g_StripeDisp, nullptr);
    ui.SurfacePixel(g_StripeDisp->m_hWnd, 1, 1);   // painted
    // CentreElev 15 is taken off each boundary of the level case, so 10.5 becomes -4.500, 15
    // becomes 0.000 and 20 becomes 5.000.
    ExpectLabels(g_StripeDisp, {{1900, "-5.000"}, {1880, "-4.500"}, {1899, "-0.500"}, {1881, "0.000"},
                                {1882, "0.500"}, {1890, "4.500"}, {1892, "5.000"}});
}

TEST_F(ElevLegendsTest, EqualLowerAndMiddleValuesGiveTheLowerValueBelowTheMiddle)
{
    g_ElevColorParams.CentreElev = 10.0;
    OpenElevColorLegends(nullptr);
    ASSERT_NE(g_StripeDisp, nullptr);
    ui.SurfacePixel(g_StripeDisp->m_hWnd, 1, 1);   // painted
    // With LowElev and CentreElev both 10 the lower bands have no height, so the first and the
    // last boundary under the middle read the same. The upper half still divides normally: (20 -
    // 10) / 10 = 1, hence 11.000 above the middle.
    EXPECT_EQ(Label(g_StripeDisp, 1880), "10.000");
    EXPECT_EQ(Label(g_StripeDisp, 1899), "10.000");
    EXPECT_EQ(Label(g_StripeDisp, 1882), "11.000");
}

TEST_F(ElevLegendsTest, EachLegendOpensOnceAndOnlyForItsScheme)
{
    struct Case {
        const char* name;
        uint32_t scheme, twoColor;
        bool stripe, slope;
    };
    const Case cases[] = {
        {"stripes", ELEV_SCHEME_STRIPES, 0, true, false},
        {"gradient", ELEV_SCHEME_GRADIENT, 0, false, false},
        {"bird's-eye", ELEV_SCHEME_CLASSES, 0, false, false},
        {"slope classes", ELEV_SCHEME_SLOPE, 0, false, true},
        {"two-colour slope", ELEV_SCHEME_SLOPE, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ElevColorParams.ColorScheme = c.scheme;
        g_ElevColorParams.TwoColorSlope = c.twoColor;
        OpenElevColorLegends(nullptr);
        // The cast gives both branches one pointer type. For a scheme without a legend this is
        // null, and the comparison after the second opening then checks that it stays null.
        CDialogEx* first = g_StripeDisp ? static_cast<CDialogEx*>(g_StripeDisp) : g_SlopeDisp;
        OpenElevColorLegends(nullptr);
        EXPECT_EQ(g_StripeDisp != nullptr, c.stripe);
        EXPECT_EQ(g_SlopeDisp != nullptr, c.slope);
        EXPECT_EQ(g_StripeDisp ? static_cast<CDialogEx*>(g_StripeDisp) : g_SlopeDisp, first) << "not a second one";
        // Closed and pumped within the loop, since a legend left open would be taken for the next
        // scheme's.
        CloseElevColorLegends();
        ui.Pump();
    }
}
