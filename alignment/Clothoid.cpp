// Unit clothoid, clothoid-curve and egg-section elements, and station points on them.

#include "alignment/Clothoid.h"

#include "alignment/RouteGeometry.h"
#include "app/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Turns an IP's radii, clothoid parameters and angles into lengths, main points and chainages, and
// then a chainage into a centre point with two stakes. UnitClothoidXY sums the series,
// CalcClothoidValues scales it by A, and the two element functions store the results in the IP
// record. The point functions read that record back, so the matching element function must have
// succeeded first. The record's fields change meaning with the section: a clothoid curve keeps the
// arc angle in theta and the circle centre in centreX/Y, an egg section the origin's tangent
// azimuth and the clothoid's origin.
constexpr double PI = std::numbers::pi;
constexpr double EGG_KE_MIN_DISTANCE = 0.001;

double Dms(double radians)
{
    double dms = 0.0;
    ConvertDegDms(radians * 180.0 / PI, DMS_FROM_DEGREES, &dms);
    return dms;
}

stPlanVec Pos(const stIpPoint& ip) { return {ip.x, ip.y}; }

// Unit normal towards the inside of the curve for travel along t.
stPlanVec Inward(stPlanVec t, int32_t turnSide)
{
    const stPlanVec left = LeftNormal(t);
    return turnSide == TURN_RIGHT ? -1.0 * left : left;
}

// unit(to - from), or fallback when the two points coincide.
stPlanVec UnitOr(stPlanVec to, stPlanVec from, stPlanVec fallback)
{
    const stPlanVec d = to - from;
    return Length(d) > 1e-12 ? Unit(d) : fallback;
}

// The fields of one clothoid group of the record, in the order of StoreGroup.
using GroupFields = double stIpPoint::*[12];
// Both tables must list their members in the order of the values array in StoreGroup, since only
// the index ties a value to its field.
constexpr GroupFields GROUP1 = {&stIpPoint::l1,      &stIpPoint::dr1,  &stIpPoint::xm1,       &stIpPoint::x1,
                                &stIpPoint::y1,      &stIpPoint::so1,  &stIpPoint::tk1,       &stIpPoint::tl1,
                                &stIpPoint::tau1Dms, &stIpPoint::tau1, &stIpPoint::sigma1Dms, &stIpPoint::sigma1};
constexpr GroupFields GROUP2 = {&stIpPoint::l2,      &stIpPoint::dr2,  &stIpPoint::xm2,       &stIpPoint::x2,
                                &stIpPoint::y2,      &stIpPoint::so2,  &stIpPoint::tk2,       &stIpPoint::tl2,
                                &stIpPoint::tau2Dms, &stIpPoint::tau2, &stIpPoint::sigma2Dms, &stIpPoint::sigma2};

// Stores a group's element values (D is its caller's).
void StoreGroup(stIpPoint& e, const GroupFields& fields, const stClothoidValues& v)
{
    const double values[12] = {v.l,  v.dr, v.xm, v.x, v.y, v.so, v.tk, v.tl, Dms(v.tau), v.tau, Dms(v.sigma),
                               v.sigma};
    for (int i = 0; i < 12; ++i) e.*fields[i] = values[i];
}

void SetPoint(stStationPoint* out, stPlanVec centre, stPlanVec left, stPlanVec right)
{
    *out = {centre.x, centre.y, left.x, left.y, right.x, right.y};
}

// Stakes square to a tangent of azimuth az through centre.
void StakesSquareTo(stStationPoint* out, stPlanVec centre, double az, double w0, double w1)
{
    const stPlanVec n = LeftNormal(Direction(az));
    SetPoint(out, centre, centre + w0 * n, centre - w1 * n);
}

// Azimuth of a vector in (0, 2 pi]: due north is 2 pi.
double AzimuthPositive(stPlanVec v)
{
    const double a = Azimuth(v);
    return a <= 0.0 ? a + 2.0 * PI : a;
}

} // namespace

// ---- Unit clothoid ---------------------------------------------------------------

int UnitClothoidXY(double tau, double tol, double* x, double* y)
{
    // At tau 0 the length is 0, so the first test in the loop ends it and x and y come out 0: a
    // station exactly on the clothoid's origin needs no special case.
    const double len = std::sqrt(2.0 * tau);
    const double tau2 = tau * tau;
    double sumX = 1.0;
    double sumY = 1.0 / 3.0;
    double p = 1.0;            // tau^2n / (2n)!, without the sign
    double sign = 1.0;
    for (int n = 1; n < 200; ++n) {
        // Each pass extends tau^2n / (2n)! by two factors, so no large power or factorial is ever
        // formed. For tau 0.5 the length is 1, p runs 0.125, 0.0026, 0.00002, and the sums give x
        // about 0.97529 and y about 0.16371.
        p *= tau2 / ((2.0 * n - 1.0) * (2.0 * n));
        sign = -sign;
        const double tx = sign * p / (4.0 * n + 1.0);
        if (tol >= std::fabs(tx * len)) break;
        sumX += tx;
        sumY += sign * p / ((4.0 * n + 3.0) * (2.0 * n + 1.0));
    }
    *x = len * sumX;
    *y = len * tau * sumY;
    return 0;
}

bool CalcClothoidValues(double a, double r, stClothoidValues* v)
{
    const double tau = a * a / (2.0 * r * r);
    // The tangents and the chord below divide by sines that are 0 at tau 0.
    if (tau == 0.0) return false;
    double ux = 0.0, uy = 0.0;
    UnitClothoidXY(tau, CLOTHOID_SERIES_TOL, &ux, &uy);
    v->l = a * a / r;
    v->tau = tau;
    v->x = a * ux;
    v->y = a * uy;
    // The circle's centre lies r along the normal at the end point, at (x - r sin tau, y + r cos
    // tau) in the clothoid's frame; dr is the part of that ordinate beyond r. With A 100 and r
    // 200, tau is 0.125, l 50, dr about 0.521 and xm about 24.987.
    v->dr = v->y + r * std::cos(tau) - r;
    v->xm = v->x - r * std::sin(tau);
    v->tk = v->y / std::sin(tau);
    v->tl = v->x - v->y * std::cos(tau) / std::sin(tau);
    v->sigma = std::atan(v->y / v->x);
    v->so = v->y / std::sin(v->sigma);
    return true;
}

// ---- Clothoid curve ------------------------------------------------------------------

int32_t CalcClothoidCurveElements(const stIpPoint& p, stIpPoint& e, const stIpPoint& n)
{
    const double r = e.radius;
    // A curve without a clothoid runs through the same formulas with a vanishing one: at r 100 the
    // minimum parameter gives a length of 1e-8 m, so KA1 and KE1 practically coincide.
    const double a1 = std::max(e.a1, CLOTHOID_MIN_PARAMETER);
    const double a2 = std::max(e.a2, CLOTHOID_MIN_PARAMETER);
    stClothoidValues v1{}, v2{};
    if (!CalcClothoidValues(a1, r, &v1)) return IDS_BC_CLOTHOID_FAILED;
    if (!CalcClothoidValues(a2, r, &v2)) return IDS_EC_CLOTHOID_FAILED;

    const double ia = e.ia;
    // Tangent distances from the IP back to KA1 and on to KA2. The last term of each makes up for
    // unequal circle shifts and vanishes when both clothoids have the same dr.
    const double d1 = (r + v2.dr) * std::tan(ia / 2.0) + v1.xm - (v1.dr - v2.dr) * std::cos(ia) / std::sin(ia);
    const double d2 = (r + v2.dr) * std::tan(ia / 2.0) + v2.xm + (v1.dr - v2.dr) / std::sin(ia);
    // The clothoids use up part of the turn and the arc gets the rest. With ia 0.5 and tau 0.125
    // on both sides theta is 0.25, an arc of 50 m at r 200; with ia 0.2 it would be -0.05. The
    // negated test below also stops on a NaN, and e is still unchanged at that point.
    const double theta = ia - v1.tau - v2.tau;
    // Clothoids too long for the angle would make the arc and its main points run
    // backwards: the computation stops instead.
    if (!(theta >= 0.0)) return CLOTHOID_NEGATIVE_ARC;
    const double lc = theta * r;

    StoreGroup(e, GROUP1, v1);
    StoreGroup(e, GROUP2, v2);
    e.d1 = d1;
    e.d2 = d2;
    e.theta = theta;
    e.thetaDms = Dms(theta);
    e.circleTl = r * std::tan(theta / 2.0);
    e.circleCl = lc;
    e.circleSl = r * (1.0 / std::cos(theta / 2.0) - 1.0);
    e.cl = lc + v1.l + v2.l;

    // The IP's chainage is taken along the incoming leg, so KA1 lies d1 before it and the other
    // points follow by curve length. With r 200, both A 100, ia 0.5 and the IP at 500, d1 is about
    // 76.19: KA1 423.81, KE1 473.81, KE2 523.81, KA2 573.81.
    e.ka1Chainage = e.chainage - d1;
    e.ke1Chainage = e.ka1Chainage + v1.l;
    e.ke2Chainage = e.ke1Chainage + lc;
    e.ka2Chainage = e.ke2Chainage + v2.l;

    const stPlanVec P = Pos(p), E = Pos(e), N = Pos(n);
    const double a = Distance(E, P);
    const double b = Distance(N, E);
    const stPlanVec leg1 = Unit(E - P), leg2 = Unit(N - E);
    const stPlanVec ka1 = P + ((a - d1) / a) * (E - P);
    const stPlanVec t1 = UnitOr(E, ka1, leg1);
    const stPlanVec in1 = Inward(leg1, e.turnSide);
    const stPlanVec ke1 = ka1 + std::fabs(v1.x) * t1 + std::fabs(v1.y) * in1;
    stPlanVec centre;
    // With a real entry clothoid the centre comes from the shifted circle, xm along the tangent
    // and r + dr inwards. Without one it is set off square at KE1, by r from the direction towards
    // the IP.
    if (e.a1 > CLOTHOID_MIN_PARAMETER) {
        centre = ka1 + std::fabs(v1.xm) * t1 + (r + v1.dr) * in1;
    } else {
        centre = ke1 + r * Inward(UnitOr(E, ke1, leg1), e.turnSide);
    }
    const stPlanVec ka2 = E + (d2 / b) * (N - E);
    // The exit clothoid is laid out from KA2 backwards, so its X axis points to the IP against the
    // travel, while the inside is still judged by the outgoing leg's direction.
    const stPlanVec t2 = UnitOr(E, ka2, -1.0 * leg2);
    const stPlanVec ke2 = ka2 + std::fabs(v2.x) * t2 + std::fabs(v2.y) * Inward(leg2, e.turnSide);

    e.ka1X = ka1.x;
    e.ka1Y = ka1.y;
    e.ke1X = ke1.x;
    e.ke1Y = ke1.y;
    e.ke2X = ke2.x;
    e.ke2Y = ke2.y;
    e.ka2X = ka2.x;
    e.ka2Y = ka2.y;
    e.centreX = centre.x;
    e.centreY = centre.y;
    return 0;
}

void PointOnFirstClothoid(const stIpPoint& p, const stIpPoint& e, double c, double w0, double w1,
                          stStationPoint* out)
{
    const stPlanVec P = Pos(p), E = Pos(e), ka1{e.ka1X, e.ka1Y};
    const stPlanVec leg1 = Unit(E - P);
    const stPlanVec t1 = UnitOr(E, ka1, leg1);
    const double a = std::max(e.a1, CLOTHOID_MIN_PARAMETER);
    const double s = std::fabs(c - e.ka1Chainage);
    const double tau = s * s / (2.0 * a * a);
    double ux = 0.0, uy = 0.0;
    UnitClothoidXY(tau, CLOTHOID_SERIES_TOL, &ux, &uy);
    const stPlanVec centre = ka1 + std::fabs(a * ux) * t1 + std::fabs(a * uy) * Inward(leg1, e.turnSide);
    const double azIn = Azimuth(leg1);
    // The tangent has turned by tau from the incoming leg, and azimuths grow to the right, hence
    // the sign by turn side.
    StakesSquareTo(out, centre, e.turnSide == TURN_RIGHT ? azIn + tau : azIn - tau, w0, w1);
}

void PointOnSecondClothoid(const stIpPoint& e, const stIpPoint& n, double c, double w0, double w1,
                           stStationPoint* out)
{
    const stPlanVec E = Pos(e), N = Pos(n), ka2{e.ka2X, e.ka2Y};
    const stPlanVec leg2 = Unit(N - E);
    const stPlanVec t2 = UnitOr(E, ka2, -1.0 * leg2);
    const double a = std::max(e.a2, CLOTHOID_MIN_PARAMETER);
    // Arc length still to go to KA2, where this clothoid has its origin. With l2 50 and a station
    // 20 past KE2, s is 30, and with A 100 tau is 0.045: that much of the turn remains, so it is
    // taken back from the outgoing azimuth below.
    const double s = e.l2 - std::fabs(c - e.ke2Chainage);
    const double tau = s * s / (2.0 * a * a);
    double ux = 0.0, uy = 0.0;
    UnitClothoidXY(tau, CLOTHOID_SERIES_TOL, &ux, &uy);
    const stPlanVec centre = ka2 + std::fabs(a * ux) * t2 + std::fabs(a * uy) * Inward(leg2, e.turnSide);
    const double azOut = Azimuth(leg2);
    StakesSquareTo(out, centre, e.turnSide == TURN_RIGHT ? azOut - tau : azOut + tau, w0, w1);
}

// ---- Egg section ----------------------------------------------------------------------

int32_t CalcEggElements(const stIpPoint& p, stIpPoint& e, const stIpPoint& n)
{
    const double r1 = e.radius, r2 = e.radius2;
    const double a = std::max(e.a1, CLOTHOID_MIN_PARAMETER);
    const double sgn = e.turnSide == TURN_LEFT ? -1.0 : 1.0;
    const stPlanVec P = Pos(p), E = Pos(e), N = Pos(n);
    const double azIn = AzimuthPositive(E - P);
    const double azOut = AzimuthPositive(N - E);

    stClothoidValues v1{}, v2{};
    if (!CalcClothoidValues(a, r1, &v1)) return IDS_BC_CLOTHOID_FAILED;
    if (!CalcClothoidValues(a, r2, &v2)) return IDS_EC_CLOTHOID_FAILED;
    // The line through the two circle centres comes from the KE1 and KE2 the
    // entry holds; without two distinct points it has no direction.
    const double dx = e.ke1X - e.ke2X, dy = e.ke1Y - e.ke2Y;
    // Tested before the first write to e, so a failure leaves the record as it was. KE1 and KE2
    // positions are only read in this function, so repeating the computation starts from the same
    // line.
    if (std::hypot(dx, dy) < EGG_KE_MIN_DISTANCE || !std::isfinite(dx) || !std::isfinite(dy))
        return CLOTHOID_EGG_NO_DIRECTION;
    StoreGroup(e, GROUP1, v1);
    StoreGroup(e, GROUP2, v2);
    // Both ends lie on one clothoid, and the section is the piece between them: A 100 with radii
    // 200 and 100 gives lengths 50 and 100 from the origin, so 50 m.
    e.circleCl = std::fabs(v2.l - v1.l);

    const double phi = std::atan(dy / dx);
    // Angle between the line of centres and the normal at the clothoid's origin, from the two
    // centres (xm, r + dr) in the clothoid's frame. The quarter turn added next leads from that
    // normal to the tangent.
    const double psi = std::atan((v2.xm - v1.xm) / (r1 + v1.dr - r2 - v2.dr));
    const double turn = (r1 > r2 ? -sgn * psi : sgn * psi) + PI / 2.0;
    const double d = phi + turn;
    // atan gives the line of centres without a sense, so the tangent may be d or its opposite v.
    // The one with the smallest difference from either leg's azimuth wins, and a tie takes d. With
    // d 0.4, azIn 3.3 and azOut 3.9, v is about 3.54 and is chosen.
    const double v = phi + PI + turn;
    const double e1 = std::fabs(azIn - d), e2 = std::fabs(azIn - v);
    const double e3 = std::fabs(azOut - d), e4 = std::fabs(azOut - v);
    const double theta0 = ((e1 > e2 && e3 > e2) || (e1 > e4 && e3 > e4)) ? v : d;
    // theta0 may lie below 0 or past a full turn; the azimuth shown and stored
    // is its direction in [0, 360).
    e.theta = theta0;
    e.thetaDms = DirectionDms(theta0 * 180.0 / PI);

    stPlanVec origin, ka1, ka2;
    // A tightening curve runs away from the clothoid's origin, so the origin is found back from P
    // by the chord so1. A widening one runs towards an origin lying ahead, so it is found from N
    // instead, and KA1 then lies so1 behind it.
    if (r1 > r2) {
        origin = P - v1.so * Direction(theta0 + sgn * v1.sigma);
        ka1 = P;
        ka2 = origin + v2.so * Direction(theta0 + sgn * v2.sigma);
    } else {
        origin = N + v2.so * Direction(theta0 - sgn * v2.sigma);
        ka1 = origin - v1.so * Direction(theta0 - sgn * v1.sigma);
        ka2 = N;
    }
    e.centreX = origin.x;
    e.centreY = origin.y;
    // There is no arc, so the main points coincide in pairs, the section starting at the previous
    // IP's chainage.
    e.ka1Chainage = e.ke1Chainage = p.chainage;
    e.ke2Chainage = e.ka2Chainage = p.chainage + e.circleCl;
    e.ka1X = ka1.x;
    e.ka1Y = ka1.y;
    e.ka2X = ka2.x;
    e.ka2Y = ka2.y;
    return 0;
}

int32_t PointOnEgg(const stIpPoint& e, double c, double w0, double w1, bool plusStation, stStationPoint* out)
{
    const double r1 = e.radius, r2 = e.radius2;
    const double a = std::max(e.a1, CLOTHOID_MIN_PARAMETER);
    const double sgn = e.turnSide == TURN_LEFT ? -1.0 : 1.0;
    const double t = std::fabs(c - e.ka1Chainage);
    // Arc length from the clothoid's origin, growing on a tightening curve and shrinking on a
    // widening one. With A 100 and radii 200 to 100, 20 m in gives s 70; with radii 100 to 200 it
    // gives 80.
    const double s = r1 > r2 ? e.l1 + t : e.l1 - t;
    const double tau = s * s / (2.0 * a * a);
    if (tau == 0.0) return plusStation ? IDS_EGG_PLUS_FAILED : IDS_EGG_POINT_FAILED;
    double ux = 0.0, uy = 0.0;
    UnitClothoidXY(tau, CLOTHOID_SERIES_TOL, &ux, &uy);
    const double x = a * ux, y = a * uy;
    const double sigma = std::atan(y / x);
    const double chord = y / std::sin(sigma);
    const stPlanVec origin{e.centreX, e.centreY};
    const double theta0 = e.theta;
    // The normal at the point, turned tau from square to the origin's tangent,
    // points to the outside of the curve (towards that tangent).
    stPlanVec centre, normal;
    if (r2 < r1) {
        centre = origin + chord * Direction(theta0 + sgn * sigma);
        normal = Direction(theta0 + sgn * (tau - PI / 2.0));
    } else {
        centre = origin - chord * Direction(theta0 - sgn * sigma);
        normal = -1.0 * Direction(theta0 - sgn * (tau - PI / 2.0));
    }
    // The outside is on the left of a right turn and on the right of a left turn; sgn swaps the
    // sides so that w0 stays the left width.
    SetPoint(out, centre, centre + (w0 * sgn) * normal, centre - (w1 * sgn) * normal);
    return 0;
}
