// The processing range of the region editor: which points a circle or a band
// with side and vertical limits keeps, the slope read-out of a band tilted by
// a third point, and the range globals on the document's points (held circle
// centre, indices beyond the count). Arithmetic and data store only.

#include "points/RegionRange.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "tests/support/DocumentArrays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One probe point tested against a range.
struct ProbeCase {
    const char* name;
    double X, Y, Z;
    bool outside;
};

// Runs every probe through the mask of spec, one point at a time.
void CheckProbes(const stRangeSpec& spec, const std::vector<ProbeCase>& cases)
{
    std::vector<stRndPoint> pts(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRndPoint(&pts[1]);
                pts[1].X = c.X;
        pts[1].Y = c.Y;
        pts[1].Z = c.Z;
        ApplyRangeMask(pts.data(), 1, spec);
        EXPECT_EQ((pts[1].state & RND_STATE_OUT_OF_RANGE) != 0, c.outside);
    }
}

// A band from A (0, 0, 10) ten metres north to B, half width 2.
stRangeSpec NorthBand()
{
    stRangeSpec s;
    s.pa[2] = 10;
    s.band = true;
    s.pb[0] = 10;
    s.pb[2] = 10;
    s.horz = 2;
    return s;
}

// NorthBand tilted by a third point C five metres along it, cY across (east
// positive) and one metre up from the line.
stRangeSpec TiltedBand(double cY)
{
    stRangeSpec s = NorthBand();
    s.hasC = true;
    s.pc[0] = 5;
    s.pc[1] = cY;
    s.pc[2] = 11;
    return s;
}

}  // namespace

TEST(ProcessingRange, BandEndsWidthAndSides)
{
    stRangeSpec s = NorthBand();
    CheckProbes(s, {
        {"inside", 5, 1, 10, false},
        {"level with A (t = 0)", 0, 0, 10, true},
        {"level with B (t = L)", 10, 0, 10, true},
        {"beyond the half width", 5, 2.01, 10, true},
        {"on the half width", 5, -2, 10, false},
    });
    s.side = RANGE_RIGHT_SIDE;   // north-going: east is right
    CheckProbes(s, {{"right kept", 5, 1, 10, false}, {"left cut", 5, -1, 10, true}});
    s.side = RANGE_LEFT_SIDE;
    CheckProbes(s, {{"right cut", 5, 1, 10, true}, {"left kept", 5, -1, 10, false}});
}

TEST(ProcessingRange, CircleAndVerticalLimits)
{
    stRangeSpec s;   // circle around the origin at height 0
    CheckProbes(s, {{"H = 0: no horizontal limit", 1e6, -1e6, 0, false}});
    s.horz = 3;
    CheckProbes(s, {{"inside the circle", 2, 2, 50, false}, {"outside", 3, 0.1, 0, true}});

    struct VertCase {
        const char* name;
        double V;
        uint32_t mode;
        double z;
        bool outside;
    };
    const VertCase kVert[] = {
        {"V 2 keeps within", 2, 0, 1.9, false},   {"V 2 cuts beyond", 2, 0, -2.1, true},
        {"V -2 cuts within", -2, 0, 1.9, true},   {"V -2 keeps beyond", -2, 0, -2.1, false},
        {"above with V 0: on", 0, 1, 0, false},   {"above with V 0: under", 0, 1, -0.01, true},
        {"below with V 0: over", 0, 2, 0.01, true}, {"both: no limit", 0, 3, -1e6, false},
    };
    for (const auto& c : kVert) {
        s.vert = c.V;
        s.vertMode = c.mode;
        CheckProbes(s, {{c.name, 0, 0, c.z, c.outside}});
    }
}

TEST(ProcessingRange, ThirdPointTiltsTheBandAndSignsTheSlope)
{
    struct SlopeCase {
        const char* name;
        double cY;
        const char* shown;
    } const kCases[] = {{"two east", 2, "+50.00%"}, {"two west", -2, "-50.00%"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        stRangeSpec s = TiltedBand(c.cY);
        s.vert = 0.2;
        std::vector<stRndPoint> pts(4);
        for (auto& p : pts) ClearRndPoint(&p);
        // On the tilted plane, one metre across towards C: half a metre up.
        pts[1].X = 5, pts[1].Y = c.cY / 2, pts[1].Z = 10.5;
        // Level with the line at that place: off the plane.
        pts[2].X = 5, pts[2].Y = c.cY / 2, pts[2].Z = 10;
        char text[32];
        FormatRangeSlope(text, sizeof text, ApplyRangeMask(pts.data(), 2, s));
        EXPECT_STREQ(text, c.shown);
        EXPECT_EQ(pts[1].state & RND_STATE_OUT_OF_RANGE, 0);
        EXPECT_NE(pts[2].state & RND_STATE_OUT_OF_RANGE, 0);
    }
}

// C over the line A-B or less than a centimetre across from it gives the band no
// gradient to read: "---", as the other gradient read-outs show under a
// centimetre of run, not "+0.00%" or a slope of millions of per cent.
TEST(ProcessingRange, AThirdPointOverTheLineReadsNoSlope)
{
    const struct {
        double across;
        const char* shown;
    } kCases[] = {{0.0, "---"}, {1e-7, "---"}, {0.001, "---"}, {0.009, "---"}, {0.02, "+5000.00%"}, {2, "+50.00%"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.across);
        std::vector<stRndPoint> pts(2);
        ClearRndPoint(&pts[1]);
        char text[32];
        FormatRangeSlope(text, sizeof text, ApplyRangeMask(pts.data(), 1, TiltedBand(c.across)));
        EXPECT_STREQ(text, c.shown);
    }
}

TEST(ProcessingRange, ASlopeThatRoundsToZeroReadsPlusZero)
{
    struct {
        double slope;
        const char* shown;
    } const kCases[] = {{0.0, "+0.00%"}, {-0.0, "+0.00%"}, {0.00004, "+0.00%"}, {-0.00004, "+0.00%"},
                        {0.5, "-50.00%"}, {-0.123456, "+12.35%"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.slope);
        char text[32];
        FormatRangeSlope(text, sizeof text, c.slope);
        EXPECT_STREQ(text, c.shown);
    }
}

TEST(ProcessingRange, BandWithCoincidentEndsIsTheCircle)
{
    stRangeSpec s;
    s.band = true;   // B on A
    s.horz = 1;
    CheckProbes(s, {{"within H", 0.5, 0.5, 0, false}, {"beyond H", 0, 1.5, 0, true}});
}

class ProcessingRangeOnDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100);
        LoadTestPoints({{0, 0, 0, "A"}, {0, 1, 0, "near"}, {0, 5, 0, "far"}});
        g_RndValid = -1;
        g_RangePointA = g_RangePointB = g_RangePointC = 0;
        g_RangeHorzDist = 2;
        g_RangeVertDist = 0;
        g_RangeVertMode = 0;
        g_RangeSide = 0;
        g_RangeCentreHeld = 0;
        g_RangeCircleMode = 1;
    }
    void TearDown() override
    {
        g_RangePointA = g_RangePointB = g_RangePointC = 0;
        g_RangeCircleMode = 0;
        g_RangeCentreHeld = 0;
        FreeDocumentArrays();
    }
    static bool Out(int i) { return (g_RndPoints[i].state & RND_STATE_OUT_OF_RANGE) != 0; }
};

TEST_F(ProcessingRangeOnDocument, HeldCentreKeepsTheCircleAndNoRangeClears)
{
    g_RangePointA = 1;
    ApplyProcessingRange();
    EXPECT_FALSE(Out(2));
    EXPECT_TRUE(Out(3));

    // The centre point went: the circle stays at its coordinates.
    g_RangePosA[0] = g_RangePosA[1] = g_RangePosA[2] = 0;
    g_RangePointA = 0;
    g_RangeCentreHeld = 1;
    g_RndPoints[1].X = 100;
    ApplyProcessingRange();
    EXPECT_TRUE(Out(1));
    EXPECT_FALSE(Out(2));
    EXPECT_TRUE(Out(3));

    g_RangeCentreHeld = 0;
    ApplyProcessingRange();
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Out(i)) << i;
}

TEST_F(ProcessingRangeOnDocument, IndicesBeyondTheCountAreDropped)
{
    g_RangePointA = 1;
    g_RangePointB = 7;
    g_RangePointC = 9;
    ApplyProcessingRange();
    EXPECT_EQ(g_RangePointA, 1);
    EXPECT_EQ(g_RangePointB, 0);
    EXPECT_EQ(g_RangePointC, 0);
    EXPECT_TRUE(Out(3));   // the circle of A
}
