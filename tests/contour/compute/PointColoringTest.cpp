// Colouring points by elevation: the colour name and the colour tail written
// into the name field, the colour and intensity at the centre and beyond the
// range, names that are skipped or kept, clearing both ways, and the range the
// dialog starts with. Arrays of points made in the test; no window.

#include "contour/PointColoring.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "render/PointColors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gradient: minus max blue, minus min light blue, plus min yellow, plus max red.
stElevColorParams Params()
{
    // Both sides span 10, so one unit of height is a tenth of the way from a side's minimum colour
    // to its maximum.
    stElevColorParams p{};
    p.LowElev = 0;
    p.CentreElev = 10;
    p.HighElev = 20;
    p.GradientColors[0] = 0x0000FF;
    p.GradientColors[1] = 0x8080FF;
    p.GradientColors[2] = 0xFFFF00;
    p.GradientColors[3] = 0xFF0000;
    return p;
}

// Points 1..n (record 0 unused) with these heights and names.
std::vector<stRndPoint> Points(std::initializer_list<std::pair<double, const char*>> list)
{
    // The extra record keeps the indices one-based, and the counts passed to the functions under
    // test leave record 0 out. strncpy fills the rest of the field with zeros but adds no
    // terminator to a name that uses all of it.
    std::vector<stRndPoint> pts(list.size() + 1);
    size_t i = 1;
    for (const auto& [z, name] : list) {
        stRndPoint& p = pts[i++];
        p = {};
        p.Z = z;
        std::strncpy(p.name, name, RND_NAME_BYTES);
    }
    return pts;
}

// The length is bounded because a full name field has no terminating zero.
std::string Name(const stRndPoint& p) { return std::string(p.name, strnlen(p.name, RND_NAME_BYTES)); }

// The tail sits in the last three bytes of the name field, blue first and red last. Reading them
// as unsigned keeps values from 0x80 up from being sign-extended.
uint32_t Tail(const stRndPoint& p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p.name);
    return (uint32_t{b[11]} << 16) | (uint32_t{b[10]} << 8) | b[9];
}

} // namespace

TEST(PointColoring, ColourAndIntensityAlongTheRange)
{
    struct Case {
        const char* name;
        double z;
        uint32_t color;
        char intensity;
    };
    // The intensity runs from '#' (35) to '~' (126), so half way is 35 + 45 with 45.5 truncated.
    // Colour channels truncate too: green 127.5 becomes 0x7F, and just under the centre 128 less a
    // trace becomes 127, giving 0x7F7FFF rather than 0x8080FF. The centre itself belongs to the
    // plus side.
    const Case cases[] = {
        {"at the centre: plus side minimum", 10.0, 0xFFFF00, '#'},
        {"above the range: plus side maximum", 25.0, 0xFF0000, '~'},
        {"at the high end", 20.0, 0xFF0000, '~'},
        {"half way up", 15.0, 0xFF7F00, static_cast<char>(35 + 45)},
        {"just below the centre: minus side minimum, truncated", 9.99999, 0x7F7FFF, '#'},
        {"below the range: minus side maximum", -3.0, 0x0000FF, '~'},
    };
    const stElevColorParams p = Params();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t color = 0;
        char intensity = 0;
        PointElevationColor(c.z, p, &color, &intensity);
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(intensity, c.intensity);
    }
    // With the low end equal to the centre there is no span to divide by, so the fraction must be
    // settled without a division.
    stElevColorParams flat = Params();
    flat.LowElev = flat.CentreElev;
    uint32_t color = 0;
    char intensity = 0;
    PointElevationColor(9.0, flat, &color, &intensity);
    EXPECT_EQ(color, 0x0000FFu) << "no span below the centre: every point below takes the minus side maximum";
}

TEST(PointColoring, ColourNamesAndTails)
{
    auto pts = Points({{10.0, "P1"}, {25.0, "LONGNAME01"}, {5.0, "_C"}});
    // An earlier tail behind the first point's name must not outlive the new colour name.
    reinterpret_cast<uint8_t*>(pts[1].name)[9] = 0x11;
    // The first flag allows existing colour names to be replaced, and the second chooses between a
    // colour name and a tail. A colour name is '#', six hex digits and the intensity character,
    // eight bytes in all, and the remaining four must be zero or they would read as a tail.
    ColorPointsByElevation(pts.data(), 3, Params(), true, true);
    EXPECT_EQ(Name(pts[1]), "#FFFF00#");
    EXPECT_EQ(std::memcmp(pts[1].name, "#FFFF00#\0\0\0\0", RND_NAME_BYTES), 0);
    EXPECT_EQ(Name(pts[2]), "#FF0000~");
    EXPECT_EQ(Name(pts[3]), "_C") << "surface-kind names are never recoloured";
    uint32_t shown = 0;
    // The mode is global state, so it is set here; at 0 the digits in the name come back unchanged
    // as the colour.
    g_RndIntensityMode = 0;
    EXPECT_TRUE(NameColor(pts[2].name, &shown));
    EXPECT_EQ(shown, 0xFF0000u);

    auto tails = Points({{10.0, "P1"}, {25.0, "LONGNAME01"}});
    // Setting the lowest bit keeps every tail byte non-zero, so a colour channel of 0 is not
    // mistaken for a missing tail. The price is a slightly altered colour, FFFF00 becoming FFFF01,
    // and a name cut to eight bytes.
    ColorPointsByElevation(tails.data(), 2, Params(), true, false);
    EXPECT_EQ(Name(tails[1]), "P1");
    EXPECT_EQ(Tail(tails[1]), 0xFFFF01u) << "blue, green, red with their lowest bit set";
    EXPECT_EQ(Name(tails[2]), "LONGNAME") << "byte 8 ends the name";
    EXPECT_EQ(Tail(tails[2]), 0xFF0101u);
    // P1 is not a colour name, so the colour found for this point can only come from its tail.
    g_ColorNameMarker = '#';
    EXPECT_TRUE(RndPointColor(tails[1], &shown));
    EXPECT_EQ(shown, 0xFFFF01u) << "the points are drawn in their tail colours";
}

TEST(PointColoring, KeepingExistingColourNames)
{
    auto pts = Points({{25.0, "#00FF00A"}, {25.0, "P2"}});
    // This run has to come first: it gives P2 a tail, so the next one can show that a tail alone
    // does not count as an existing colour name.
    ColorPointsByElevation(pts.data(), 2, Params(), false, false);   // tail the first time
    ColorPointsByElevation(pts.data(), 2, Params(), false, true);    // 既存色情報を残す, then names
    EXPECT_EQ(Name(pts[1]), "#00FF00A") << "an existing colour name stays";
    EXPECT_EQ(Name(pts[2]), "#FF0000~") << "a point with only a tail is recoloured";
}

TEST(PointColoring, ClearAllBothWays)
{
    auto pts = Points({{25.0, "#FF0000~"}, {25.0, "P2"}});
    // Existing names are kept here, so the first point still has its colour name while P2 gets a
    // tail to clear.
    ColorPointsByElevation(pts.data(), 2, Params(), false, false);
    ClearPointColors(pts.data(), 2, false);
    EXPECT_EQ(Name(pts[1]), "#FF0000~") << "without renaming the names stay";
    EXPECT_EQ(Name(pts[2]), "P2");
    uint32_t color = 0;
    EXPECT_EQ(pts[2].name[9], 0) << "the tail mark is gone";

    // Only colour names are erased. The name a point had before colouring was overwritten and
    // cannot be brought back, so the field is left empty.
    ClearPointColors(pts.data(), 2, true);
    EXPECT_EQ(Name(pts[1]), "") << "with renaming a colour name is erased";
    EXPECT_EQ(Name(pts[2]), "P2");
    EXPECT_FALSE(NameColor(pts[1].name, &color));
}

TEST(PointColoring, StartRange)
{
    // Both flags are global, so they are cleared before the first step and again at the end to
    // keep this test independent of the others.
    auto reset = [] {
        g_DisplayFileRead = 0;
        g_PointColorKept = 0;
    };
    reset();
    stElevColorParams p{};
    // The highest value is passed before the lowest, and the centre is their mean: (30 + 10) / 2 =
    // 20.
    StartPointColorRange(p, 30, 10);
    EXPECT_DOUBLE_EQ(p.HighElev, 30) << "a fresh range: the points' range about its middle";
    EXPECT_DOUBLE_EQ(p.LowElev, 10);
    EXPECT_DOUBLE_EQ(p.CentreElev, 20);

    p.HighElev = 28;
    // Once a range has been kept, the points' own 99 and 0 no longer replace it.
    KeepPointColorRange(p);
    EXPECT_EQ(g_DisplayFileRead, 0);
    StartPointColorRange(p, 99, 0);
    EXPECT_DOUBLE_EQ(p.HighElev, 28) << "the range applied last";

    // A display file read takes precedence over both the kept range and the points' range, and the
    // kept flag is 0 afterwards.
    g_DisplayFileRead = 1;
    p.HighElev = 50;
    p.LowElev = 40;
    StartPointColorRange(p, 99, 0);
    EXPECT_DOUBLE_EQ(p.HighElev, 50) << "a display file read since keeps its range";
    EXPECT_EQ(g_PointColorKept, 0);

    // The replacement is fixed: neither centred on the old value 5 nor taken from the points'
    // range of 0 to 99.
    p.HighElev = p.LowElev = 5;
    StartPointColorRange(p, 99, 0);
    EXPECT_DOUBLE_EQ(p.HighElev, 10) << "a range under 0.1 starts as -10..10";
    EXPECT_DOUBLE_EQ(p.LowElev, -10);
    reset();
}
