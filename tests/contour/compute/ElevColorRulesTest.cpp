// The rules around the colouring record as tables: label colours, band
// boundaries, the range edits and their ElevStep coupling, scheme switches,
// presets, the three-colour ramp, the light dial, the page clamps and Cancel's
// restore. Pure functions on a record; no window.

#include "contour/ElevColorRules.h"


#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fields not set here stay value-initialised, so a test that needs a data range, an inclined
// reference or scheme colours has to set them itself.
stElevColorParams Range(double low, double centre, double high)
{
    stElevColorParams p{};
    p.LowElev = low;
    p.CentreElev = centre;
    p.HighElev = high;
    return p;
}

} // namespace

TEST(ElevColorRules, LabelColourIndexByBand)
{
    struct Case {
        const char* name;
        double low, centre, high, z;
        int index;
    };
    // Each side of the centre is split into ten equal bands of its own width, and a band includes
    // its lower edge. With 0, 10, 30 the upper bands are 2 high, so 25.0 gives 10 + floor(15 / 2)
    // = 17, while 5.5 falls in lower band 5. Both ends of the range count as outside, so 0.0 is
    // already below and 20.0 already above. A side with no span must not be divided by, hence the
    // last three cases.
    const Case cases[] = {
        {"centre is the first band above", 0, 10, 20, 10.0, 10},
        {"just below the centre", 0, 10, 20, 9.99, 9},
        {"lowest band", 0, 10, 20, 0.5, 0},
        {"at the low end: below the ramp", 0, 10, 20, 0.0, ELEV_STRIPE_BELOW},
        {"below the range", 0, 10, 20, -0.01, ELEV_STRIPE_BELOW},
        {"highest band", 0, 10, 20, 19.99, 19},
        {"at the high end", 0, 10, 20, 20.0, ELEV_STRIPE_ABOVE},
        {"uneven sides, below", 0, 10, 30, 5.5, 5},
        {"uneven sides, above", 0, 10, 30, 25.0, 17},
        {"zero span above: centre stays in band 10", 0, 10, 10, 10.0, 10},
        {"zero span above: over it out of range", 0, 10, 10, 10.5, ELEV_STRIPE_ABOVE},
        {"zero span below: under it out of range", 10, 10, 20, 9.5, ELEV_STRIPE_BELOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ElevLabelColorIndex(c.z, Range(c.low, c.centre, c.high)), c.index);
    }
}

TEST(ElevColorRules, StripeBoundariesFromTheRange)
{
    // Twenty bands have nineteen inner boundaries, numbered from 1. Up to 10 they count from the
    // low end, so 3 is 10 + 3 * 0.5 = 11.5. Boundary 10 is the centre itself, and later ones count
    // from there. The low and high ends are not boundaries.
    const stElevColorParams p = Range(10, 15, 20);
    const double expected[STRIPE_BOUNDARIES] = {10.5, 11.0, 11.5, 12.0, 12.5, 13.0, 13.5, 14.0, 14.5, 15.0,
                                                15.5, 16.0, 16.5, 17.0, 17.5, 18.0, 18.5, 19.0, 19.5};
    for (int i = 1; i <= STRIPE_BOUNDARIES; ++i) EXPECT_DOUBLE_EQ(StripeBoundary(i, p), expected[i - 1]) << i;
    EXPECT_DOUBLE_EQ(StripeBoundary(3, p, true), 11.5 - 15.0) << "inclined reference: offsets from the centre";

    // Only the empty side is widened: a tenth of 0.00001 times 9 gives 0.000009 above the low end.
    // The upper side keeps its real span, so boundary 19 is 10 + 9 * 1.
    const stElevColorParams flat = Range(10, 10, 20);
    EXPECT_NEAR(StripeBoundary(9, flat), 10.000009, 1e-12) << "a span under 0.001 counts 0.00001";
    EXPECT_DOUBLE_EQ(StripeBoundary(19, flat), 19.0);
    // Slope classes split 0 to MaxSlopeAngle into ten equal parts, 3 degrees each here, and the
    // tenth ends exactly on the maximum.
    stElevColorParams slope{};
    slope.MaxSlopeAngle = 30.0;
    EXPECT_DOUBLE_EQ(SlopeClassEnd(1, slope), 3.0);
    EXPECT_DOUBLE_EQ(SlopeClassEnd(10, slope), 30.0);
}

TEST(ElevColorRules, ElevStepMovesHighAndLowWithTheCentre)
{
    // One record runs through the whole test, so each edit starts from the state the previous one
    // left and the order of the steps matters.
    stElevColorParams p = Range(0, 10, 20);
    p.DataMinZ = -5;
    p.DataMaxZ = 25;
    EXPECT_TRUE(EditCentreElev(p, 12));
    EXPECT_DOUBLE_EQ(p.LowElev, 0) << "without a step the range stays";
    EXPECT_DOUBLE_EQ(p.HighElev, 20);

    // The step is the height of one band, so the ends lie ten steps either side of the centre: 12
    // - 10 * 0.5 = 7 and 12 + 10 * 0.5 = 17.
    EXPECT_TRUE(EditElevStep(p, 0.5));
    EXPECT_DOUBLE_EQ(p.LowElev, 7);
    EXPECT_DOUBLE_EQ(p.HighElev, 17);
    // The centre is not limited to the data range of -5 to 25, and the ends follow it with the
    // step still at 0.5.
    EXPECT_TRUE(EditCentreElev(p, 100));
    EXPECT_DOUBLE_EQ(p.LowElev, 95);
    EXPECT_DOUBLE_EQ(p.HighElev, 105);
    EXPECT_FALSE(EditCentreElev(p, 100)) << "the same value changes nothing";

    EXPECT_TRUE(EditHighElev(p, 110));
    EXPECT_DOUBLE_EQ(p.ElevStep, 0) << "an edited end clears the step";
    // A step is set first so that returning to 0 is a real change. Only the ends go back to the
    // data range; the centre stays at 100, which the inclined checks below depend on.
    EXPECT_TRUE(EditElevStep(p, 2));
    EXPECT_TRUE(EditElevStep(p, 0));
    EXPECT_DOUBLE_EQ(p.LowElev, -5) << "no step: the data range";
    EXPECT_DOUBLE_EQ(p.HighElev, 25);

    // With an inclined reference the typed value is relative but the stored one is absolute: 100 +
    // (-3) = 97. Typing -3 again must be compared after that conversion, otherwise it would count
    // as a change.
    p.InclinedReference = 1;
    EXPECT_TRUE(EditLowElev(p, -3));
    EXPECT_DOUBLE_EQ(p.LowElev, 97) << "an offset from the centre";
    EXPECT_DOUBLE_EQ(ShownLowElev(p), -3);
    EXPECT_FALSE(EditLowElev(p, -3));
}

TEST(ElevColorRules, SchemeSwitchSetsShadingAndLeavesVertexColoursOnlyInTheBirdsEyeScheme)
{
    stElevColorParams p{};
    p.ColorScheme = ELEV_SCHEME_CLASSES;
    p.UseVertexColors = 1;
    // The call also has to store the new scheme, because the second switch below must be seen as
    // leaving the slope scheme.
    SelectColorScheme(p, ELEV_SCHEME_SLOPE);
    EXPECT_EQ(p.Shading, 0);
    EXPECT_EQ(p.UseVertexColors, 0);
    p.UseVertexColors = 1;
    SelectColorScheme(p, ELEV_SCHEME_GRADIENT);
    EXPECT_EQ(p.Shading, 1);
    EXPECT_EQ(p.UseVertexColors, 1) << "only leaving the bird's-eye scheme clears it";
}

TEST(ElevColorRules, PresetsSetTheOutOfRangeColours)
{
    stElevColorParams p{};
    // The out-of-range colours share the array with the bands, under the same indices
    // ElevLabelColorIndex returns. Without the third argument, the colour below the range matches
    // the first band here; with it, both outside colours are the same dark grey, whatever the
    // first band holds.
    ApplyStripeColors(p, StripePresetColors(STRIPE_PRESET_WHITE_BLACK));
    EXPECT_EQ(p.StripeColors[0], 0xFFFFFF);
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_BELOW], 0xFFFFFF);
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_ABOVE], 0x1B1B1B);
    ApplyStripeColors(p, StripePresetColors(STRIPE_PRESET_HEAT), true);
    EXPECT_EQ(p.StripeColors[0], 0x0000FF);
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_BELOW], 0x1B1B1B);
    EXPECT_EQ(p.StripeColors[ELEV_STRIPE_ABOVE], 0x1B1B1B);
    for (int i = 0; i < ELEV_STRIPE_BANDS; ++i)
        EXPECT_EQ(StripePresetColors(STRIPE_PRESET_MAP)[i], ELEV_MAP_STRIPE_PRESET[i]) << "the map preset is the start ramp";
}

TEST(ElevColorRules, ThreeColourRampWithAndWithoutTheMiddle)
{
    // The ends and the middle are written exactly, not reached by adding steps. Steps are whole
    // numbers, so the upper half would end at 100 + 10 * 15 = 250 instead of 255.
    uint32_t out[ELEV_STRIPE_BANDS];
    // Per channel: low 0, middle 100, high 255 in the low byte; 200 falling to 0 in the high byte.
    BuildThreeColorRamp(0xC80000, 0x640064, 0x0000FF, false, out);
    EXPECT_EQ(out[0], 0xC80000u);
    EXPECT_EQ(out[1] & 0xFF, 10u) << "low + 1 * ((100 - 0) / 10)";
    EXPECT_EQ(out[8] & 0xFF, 80u);
    EXPECT_EQ(out[9], 0x640064u) << "band 10 is the middle";
    EXPECT_EQ(out[10] & 0xFF, 115u) << "middle + 1 * ((255 - 100) / 10), the quotient truncated";
    EXPECT_EQ(out[18] & 0xFF, 235u);
    EXPECT_EQ(out[19], 0x0000FFu);
    EXPECT_EQ((out[10] >> 16) & 0xFF, 90u) << "100 + 1 * ((0 - 100) / 10)";

    // With the last flag set the middle colour is ignored and one step covers all twenty bands.
    // Nineteen steps of 12 would reach only 228, so the last band again takes the high colour
    // directly.
    BuildThreeColorRamp(0xC80000, 0x640064, 0x0000FF, true, out);
    EXPECT_EQ(out[0], 0xC80000u);
    EXPECT_EQ(out[1] & 0xFF, 12u) << "255 / 20 = 12 per band";
    EXPECT_EQ((out[1] >> 16) & 0xFF, 190u) << "200 + (-200 / 20)";
    EXPECT_EQ(out[18] & 0xFF, 216u);
    EXPECT_EQ(out[19], 0x0000FFu);
}

TEST(ElevColorRules, LightDialClicks)
{
    struct Case {
        const char* name;
        int dx, dy;
        double azimuth, altitude;
    };
    // Here dy counts upwards, and azimuth runs clockwise from up. Altitude falls from 90 at the
    // centre to 0 at the rim, so 50 of 100 gives 45. The point (-51, 86) lies about 30.7 degrees
    // left of up; 330 fits dropping the fraction before adding 360, whereas rounding 329.3 would
    // give 329.
    const Case cases[] = {
        {"rim straight up", 0, 100, 0, 0},
        {"outside the outer circle", 0, 150, 0, 0},
        {"halfway to the right", 50, 0, 90, 45},
        {"down, half way", 0, -50, 180, 45},
        {"left of up by 30.5 degrees", -51, 86, 330, 0},
        {"centre keeps the azimuth", 0, 0, 77, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The azimuth is an input as well as an output: a click on the exact centre has no
        // direction, so the old 77 must survive. No case expects altitude 5, so an unwritten
        // altitude would show.
        double azimuth = 77, altitude = 5;
        LightDialClick(c.dx, c.dy, 100, &azimuth, &altitude);
        EXPECT_DOUBLE_EQ(azimuth, c.azimuth);
        EXPECT_DOUBLE_EQ(altitude, c.altitude);
    }
    int x, y;
    // The marker's y counts downwards, opposite to the dy of LightDialClick, so its sign must be
    // flipped when going from one to the other.
    LightDialMarker(90, 0, 100, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
    LightDialMarker(0, 45, 100, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, -50) << "up on the screen, half way for 45 degrees";
}

TEST(ElevColorRules, DirectionsWrapAndPageValuesClamp)
{
    // Results lie in 0 up to but not including 360. The -750 case needs three full turns added, so
    // a single correction would not do.
    EXPECT_DOUBLE_EQ(WrapDegrees(-30), 330);
    EXPECT_DOUBLE_EQ(WrapDegrees(390), 30);
    EXPECT_DOUBLE_EQ(WrapDegrees(360), 0);
    EXPECT_DOUBLE_EQ(WrapDegrees(-750), 330);
    // The lower limit keeps the width of a slope class above zero.
    EXPECT_DOUBLE_EQ(ClampMaxSlopeAngle(0), 0.001);
    EXPECT_DOUBLE_EQ(ClampMaxSlopeAngle(-5), 0.001);
    EXPECT_DOUBLE_EQ(ClampMaxSlopeAngle(500), 200);
    EXPECT_DOUBLE_EQ(ClampMaxSlopeAngle(45), 45);
    EXPECT_DOUBLE_EQ(ClampSlopeLineAngle(95), 89);
    EXPECT_DOUBLE_EQ(ClampSlopeLineAngle(-1), 0);
    // The percentage is 100 times the tangent, which grows without bound towards 90 degrees, so
    // steeper angles are held at 89.9.
    EXPECT_DOUBLE_EQ(SlopePercent(90), SlopePercent(89.9));
    EXPECT_NEAR(SlopePercent(45), 100, 1e-9);
    EXPECT_NEAR(PercentToSlope(100), 45, 1e-9);
}

TEST(ElevColorRules, CancelRestoresAllButTheFiveEditedFieldsAndTheDataRange)
{
    g_ElevColorParamsSaved = Range(0, 10, 20);
    g_ElevColorParamsSaved.ColorScheme = 0;
    g_ElevColorParamsSaved.StripeColors[0] = 0x111111;
    g_ElevColorParams = g_ElevColorParamsSaved;
    // The reference names the live global record, so the checks after the restore see what Cancel
    // wrote into it.
    stElevColorParams& p = g_ElevColorParams;
    // Every field changed here differs from its saved value, so a kept field and a restored one
    // cannot be confused.
    p.ColorScheme = 3;
    p.StripeColors[0] = 0x222222;
    p.HighElev = 50;
    p.WaterLevel = 7;
    p.Shading = 1;
    p.BandTextColor = 1;
    p.WaterMode = -1;
    p.WaterTransparent = 1;
    p.DataMaxZ = 99;
    RestoreElevColorParamsOnCancel();
    EXPECT_EQ(p.ColorScheme, 0u);
    EXPECT_EQ(p.StripeColors[0], 0x111111);
    EXPECT_DOUBLE_EQ(p.HighElev, 20);
    EXPECT_DOUBLE_EQ(p.WaterLevel, 7);
    EXPECT_EQ(p.Shading, 1);
    EXPECT_EQ(p.BandTextColor, 1u);
    EXPECT_EQ(p.WaterMode, -1);
    EXPECT_EQ(p.WaterTransparent, 1u);
    EXPECT_DOUBLE_EQ(p.DataMaxZ, 99);
}
