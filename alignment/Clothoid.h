#pragma once
// Clothoid geometry of the station computation: the unit clothoid by its power
// series, the element values and main points of a clothoid curve (entry
// clothoid, arc, exit clothoid) and of an egg section (one clothoid joining two
// radii turning the same way), and the centre and stake points of a station on
// them.
//
// A clothoid with parameter A has at arc length s from its origin the curvature
// s / A^2 and the tangent angle tau = s^2 / (2 A^2); its coordinates in its own
// frame (X along the tangent at the origin, Y towards the inside) are A times the
// unit clothoid at tau.

#include "alignment/IpPoints.h"

#include <cstdint>

constexpr double CLOTHOID_SERIES_TOL = 1e-7;
constexpr double CLOTHOID_MIN_PARAMETER = 0.001;   // smaller parameters are computed with this

// Unit clothoid (A = 1) at tangent angle tau: L = sqrt(2 tau),
//   x = L  sum (-1)^n tau^2n / ((4n + 1) (2n)!)
//   y = L tau sum (-1)^n tau^2n / ((4n + 3) (2n + 1)!)
// summed until the next x term times L is not above tol (that term and its y
// term are left out). Always 0.
int UnitClothoidXY(double tau, double tol, double* x, double* y);

// Element values of a clothoid of parameter a ending at radius r.
struct stClothoidValues {
    double l, tau;            // length, tangent angle at the end
    double x, y;              // end point in the clothoid's frame
    double dr, xm;            // shift of the circle, abscissa of its shifted centre
    double tk, tl;            // short and long tangent
    double sigma, so;         // polar angle and chord of the end point
};
// False (values untouched) when tau is exactly 0.
bool CalcClothoidValues(double a, double r, stClothoidValues* v);

// Results of the element and point computations: 0, or the string id of the
// message that stops the station computation.
constexpr int32_t IDS_BC_CLOTHOID_FAILED = 5218;    // entry clothoid: tau 0
constexpr int32_t IDS_EC_CLOTHOID_FAILED = 5246;    // exit clothoid: tau 0
constexpr int32_t IDS_EGG_POINT_FAILED = 5781;      // an interval station on an egg section
constexpr int32_t IDS_EGG_PLUS_FAILED = 5782;       // a plus station on an egg section
// Stops that name the IP and have no string of their own.
constexpr int32_t CLOTHOID_NEGATIVE_ARC = -1;       // clothoids too long for the intersection angle
constexpr int32_t CLOTHOID_EGG_NO_DIRECTION = -2;   // egg section without distinct KE1 and KE2

// Clothoid curve of e between its neighbours p and n (turnSide, ia and chainage
// of e already set): both clothoid groups, theta, the arc fields, cl, the centre
// and the four main points.
int32_t CalcClothoidCurveElements(const stIpPoint& p, stIpPoint& e, const stIpPoint& n);
// Egg section of e: both clothoid groups (without D), theta (the tangent
// azimuth at the clothoid's origin), circleCl, the origin in centreX/Y, the four
// main-point chainages and the KA1 and KA2 positions. Reads the KE1 and KE2
// positions e holds, which give the direction of the line through the two
// circle centres.
int32_t CalcEggElements(const stIpPoint& p, stIpPoint& e, const stIpPoint& n);

// Centre and width-stake points of a station.
struct stStationPoint {
    double x, y;
    double leftX, leftY;
    double rightX, rightY;
};
// Stations on the entry clothoid (ka1 <= c <= ke1) and on the exit clothoid
// (ke2 <= c <= ka2) of a clothoid curve; w0, w1 left and right stake widths.
void PointOnFirstClothoid(const stIpPoint& p, const stIpPoint& e, double c, double w0, double w1,
                          stStationPoint* out);
void PointOnSecondClothoid(const stIpPoint& e, const stIpPoint& n, double c, double w0, double w1,
                           stStationPoint* out);
// A station on an egg section (ka1 <= c <= ka2); plusStation chooses the message
// of a failure.
int32_t PointOnEgg(const stIpPoint& e, double c, double w0, double w1, bool plusStation, stStationPoint* out);
