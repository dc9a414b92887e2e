#pragma once
// Small plan-vector helpers of the alignment code. A vector is (x, y) with x the
// northing and y the easting; an azimuth runs from +X towards +Y, so a vector of
// azimuth a is (cos a, sin a). "Left" and "right" are seen along the direction of
// travel on the map.

#include <cmath>

struct stPlanVec {
    double x = 0.0, y = 0.0;
};

inline stPlanVec operator+(stPlanVec a, stPlanVec b) { return {a.x + b.x, a.y + b.y}; }
inline stPlanVec operator-(stPlanVec a, stPlanVec b) { return {a.x - b.x, a.y - b.y}; }
inline stPlanVec operator*(double s, stPlanVec a) { return {s * a.x, s * a.y}; }
inline double Length(stPlanVec a) { return std::hypot(a.x, a.y); }
inline double Distance(stPlanVec a, stPlanVec b) { return Length(a - b); }
// a divided by its length; a itself when it is not longer than 1e-12.
inline stPlanVec Unit(stPlanVec a)
{
    const double len = Length(a);
    return len > 1e-12 ? stPlanVec{a.x / len, a.y / len} : a;
}
inline stPlanVec Direction(double azimuth) { return {std::cos(azimuth), std::sin(azimuth)}; }
inline double Azimuth(stPlanVec a) { return std::atan2(a.y, a.x); }
// Unit normal on the left of travel along the unit vector t (north -> west).
inline stPlanVec LeftNormal(stPlanVec t) { return {t.y, -t.x}; }
// Cross product: positive when b points to the right of a (on the map).
inline double Cross(stPlanVec a, stPlanVec b) { return a.x * b.y - a.y * b.x; }
