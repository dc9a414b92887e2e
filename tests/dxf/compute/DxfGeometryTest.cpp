// Arcs and circles of the background drawing as chords, for angles and radii a
// file may hold however odd: the chords stay few and the arc keeps its ends.

#include "dxf/DxfGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(DxfGeometry, AnglesBeyondATurnAndHugeRadiiGiveFewChords)
{
    struct Case {
        const char* name;
        double r, a0, a1;
        stDxfArcOptions opt;
        size_t most;      // points at most
        double endDeg;    // where the last point lies
    };
    const stDxfArcOptions automatic{}, byLength{1, 1.0};
    const Case cases[] = {
        {"ends a whole turn apart", 1, 10, 370, automatic, 37, 10},
        {"end angle far beyond a turn", 1, 1, 1e33, automatic, 37, std::fmod(1e33, 360.0)},
        {"negative start", 1, -30, 30, automatic, 8, 30},
        {"chords of 1 on a radius of 1e12", 1e12, 0, 90, byLength, 9001, 90},
        {"radius beyond any chord count", 1e300, 0, 180, byLength, 18001, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<stDxfPoint> out;
        DxfArcPoints(0, 0, 0, c.r, c.a0, c.a1, c.opt, out);
        ASSERT_GE(out.size(), 2u);
        EXPECT_LE(out.size(), c.most);
        const double end = c.endDeg * M_PI / 180;
        EXPECT_NEAR(out.back().x / c.r, std::cos(end), 1e-9);
        EXPECT_NEAR(out.back().y / c.r, std::sin(end), 1e-9);
    }
    std::vector<stDxfPoint> ring;
    DxfCirclePoints(0, 0, 0, 1e300, byLength, ring);
    EXPECT_LE(ring.size(), 36001u);
    EXPECT_EQ(ring.front().x, ring.back().x);
}
