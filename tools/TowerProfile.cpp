// The ground profile of the sag-curve tool; see TowerProfile.h.

#include "tools/TowerProfile.h"

#include "app/DataStore.h"
#include "app/EditPoint.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "tin/TinHeight.h"

#include <algorithm>
#include <cmath>

int32_t g_ProfileFromRnd = 0;

namespace {

struct stPlanPoint {
    double X, Y;
};

// The profile of S' -> E' from the TIN, or from the random points without one.
void TakeProfile(const stPlanPoint& s, const stPlanPoint& e, bool markSource)
{
    g_ProfileFromRnd = 0;
    if (g_TriLineCount < TOWER_MIN_TIN_LINES) {
        CalcRndProfile(s.X, s.Y, e.X, e.Y);
        if (markSource) g_ProfileFromRnd = 1;
    } else {
        CalcTinProfile(s.X, s.Y, e.X, e.Y, PROFILE_SEGMENT_MODE, 1);
    }
}

// The profile's points nearest to and farthest from the start along the line,
// over both sides of segment entries; false without any.
bool ProfileEnds(int* firstSide, int* first, int* lastSide, int* last)
{
    const stQdnSection& q = g_QdnSection;
    const int32_t n = std::min(q.right.count, QDN_SIDE_POINT_LIMIT);
    if (n < 1) return false;
    const bool segments = q.left.count == -q.right.count;
    *firstSide = *lastSide = 0;
    *first = *last = 1;
    for (int side = 0; side < (segments ? 2 : 1); ++side) {
        const stQdnSide& s = side == 0 ? q.right : q.left;
        for (int32_t i = 1; i <= n; ++i) {
            const stQdnSide& f = *firstSide == 0 ? q.right : q.left;
            const stQdnSide& l = *lastSide == 0 ? q.right : q.left;
            if (s.distance[i] < f.distance[*first]) *firstSide = side, *first = i;
            if (s.distance[i] > l.distance[*last]) *lastSide = side, *last = i;
        }
    }
    return true;
}

// Puts end (and its extended end) on the TIN or onto the profile point.
void SeatEnd(stLineEnd& end, stPlanPoint& extended, int side, int index)
{
    if (TinInterpolateZ(end.X, end.Y)) {
        end.Z = g_EditPoint.Z;
        return;
    }
    const stQdnSide& s = side == 0 ? g_QdnSection.right : g_QdnSection.left;
    end.X = extended.X = s.x[index];
    end.Y = extended.Y = s.y[index];
    end.Z = s.height[index];
}

} // namespace

double TowerExtensionRatio(double width, double span)
{
    if (!(span > 0) || !std::isfinite(width)) return 0.0;
    return std::clamp(width / span, 0.0, 1.0);
}

void ComputeTowerProfile(double r)
{
    stLineEnd& s = g_LineEnds[0];
    stLineEnd& e = g_LineEnds[1];
    const double dx = s.X - e.X, dy = s.Y - e.Y;
    stPlanPoint s1{s.X + dx * r, s.Y + dy * r}, e1{e.X - dx * r, e.Y - dy * r};
    TakeProfile(s1, e1, false);
    int firstSide = 0, first = 0, lastSide = 0, last = 0;
    if (ProfileEnds(&firstSide, &first, &lastSide, &last)) {
        SeatEnd(s, s1, firstSide, first);
        SeatEnd(e, e1, lastSide, last);
    }
    TakeProfile(s1, e1, true);
}
