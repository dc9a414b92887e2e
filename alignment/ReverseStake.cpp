// The reverse width stake.
#include "alignment/ReverseStake.h"

#include "alignment/Clothoid.h"
#include "app/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr double REFINE_TOL = 1e-6;   // coincidence tolerance of the refinement's run

// Foot of P on the chord A-B: whether it lies on the chord (0.001 beyond its
// ends still counts), the distance and the foot.
bool FootOnChord(double ax, double ay, double bx, double by, double px, double py, bool onlyInside, double* dist,
                 double* fx, double* fy)
{
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    if (len2 <= 1e-12) return false;
    const double len = std::sqrt(len2);
    const double s = ((px - ax) * dx + (py - ay) * dy) / len;
    if (onlyInside && (s < -0.001 || s > len + 0.001)) return false;
    *fx = ax + dx * s / len;
    *fy = ay + dy * s / len;
    *dist = std::hypot(px - *fx, py - *fy);
    return true;
}

// Side of P seen along A -> B in the plan (X north, Y east).
int SideOf(double ax, double ay, double bx, double by, double px, double py)
{
    const double len = std::hypot(bx - ax, by - ay);
    if (len <= 0) return STAKE_SIDE_ON;
    const double cross = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / len;
    if (std::fabs(cross) <= 0.00001) return STAKE_SIDE_ON;
    return cross > 0 ? STAKE_SIDE_RIGHT : STAKE_SIDE_LEFT;
}

// Side of P against the centre point c with the unit left normal n.
int SideAcross(double cx, double cy, double nx, double ny, double px, double py)
{
    const double across = (px - cx) * nx + (py - cy) * ny;
    if (std::fabs(across) <= 0.00001) return STAKE_SIDE_ON;
    return across > 0 ? STAKE_SIDE_LEFT : STAKE_SIDE_RIGHT;
}

// Centre point and unit left normal of the alignment at chainage c, from the IP
// table and its computed elements; false where the element gives no point.
bool CentreAt(const stStakeAlignment& a, double c, double* x, double* y, double* nx, double* ny)
{
    int32_t i = 0;
    const int element = StakeElementAt(a, c, &i);
    stStationPoint o{};
    switch (element) {
    case STAKE_ELEMENT_CLOTHOID_IN: PointOnFirstClothoid(a.ips[i - 1], a.ips[i], c, 1, 0, &o); break;
    case STAKE_ELEMENT_CLOTHOID_OUT: PointOnSecondClothoid(a.ips[i], a.ips[i + 1], c, 1, 0, &o); break;
    case STAKE_ELEMENT_EGG:
        if (PointOnEgg(a.ips[i], c, 1, 0, false, &o) != 0) return false;
        break;
    case STAKE_ELEMENT_ARC: {
        // KE1 turned about the circle centre by the arc length: clockwise on a right turn.
        const stIpPoint& ip = a.ips[i];
        const double phi = (c - ip.ke1Chainage) / ip.radius * (ip.turnSide == TURN_RIGHT ? 1 : -1);
        const double vx = ip.ke1X - ip.centreX, vy = ip.ke1Y - ip.centreY;
        o.x = ip.centreX + vx * std::cos(phi) - vy * std::sin(phi);
        o.y = ip.centreY + vx * std::sin(phi) + vy * std::cos(phi);
        const double out = ip.turnSide == TURN_RIGHT ? 1.0 / ip.radius : -1.0 / ip.radius;
        o.leftX = o.x + (o.x - ip.centreX) * out;
        o.leftY = o.y + (o.y - ip.centreY) * out;
        break;
    }
    default: {
        // A straight, as the station computation lays it: from the end of the
        // element before (BP, an angle point, EC or KA2) towards the next IP or
        // EP; before BP along the first leg.
        double sx = 0, sy = 0, sc = 0, ux = 0, uy = 0;
        const auto toward = [&](double fromX, double fromY, int32_t to, int32_t legFrom) {
            double dx = a.ips[to].x - fromX, dy = a.ips[to].y - fromY;
            double len = std::hypot(dx, dy);
            if (len <= 1e-12) {
                dx = a.ips[to].x - a.ips[legFrom].x;
                dy = a.ips[to].y - a.ips[legFrom].y;
                len = std::hypot(dx, dy);
            }
            if (len <= 1e-12) return false;
            ux = dx / len;
            uy = dy / len;
            return true;
        };
        if (c < a.startChainage) {
            if (!toward(a.ips[1].x, a.ips[1].y, 2, 1)) return false;
            sx = a.ips[1].x;
            sy = a.ips[1].y;
            sc = a.startChainage;
        } else {
            const int32_t next = i == 0 ? a.ipCount : i;   // the IP (or EP) the straight runs to
            const int32_t prev = next - 1;
            const stIpPoint& ip = a.ips[prev];
            if (prev <= 1) {
                sx = ip.x, sy = ip.y, sc = a.startChainage;
            } else if (ip.radius <= 0) {
                sx = ip.x, sy = ip.y, sc = ip.chainage;
            } else if (ip.curveType == CURVE_SIMPLE) {
                sx = ip.ke2X, sy = ip.ke2Y, sc = ip.ke2Chainage;
            } else {
                sx = ip.ka2X, sy = ip.ka2Y, sc = ip.ka2Chainage;
            }
            if (!toward(sx, sy, next, prev)) return false;
        }
        o.x = sx + (c - sc) * ux;
        o.y = sy + (c - sc) * uy;
        o.leftX = o.x + uy;
        o.leftY = o.y - ux;
        break;
    }
    }
    *x = o.x;
    *y = o.y;
    const double len = std::hypot(o.leftX - o.x, o.leftY - o.y);
    if (!(len > 1e-12)) return false;
    *nx = (o.leftX - o.x) / len;
    *ny = (o.leftY - o.y) / len;
    return std::isfinite(*x) && std::isfinite(*y);
}

// The foot of P on the curve near the chainage c: where P - centre point stands
// square to the alignment, found by Newton steps on the along-track distance of
// P from the centre point. False when the steps do not settle within [lo, hi].
bool FootOnAlignment(const stStakeAlignment& a, double px, double py, double lo, double hi, double* c)
{
    const auto along = [&](double w, double* value) {
        double x = 0, y = 0, nx = 0, ny = 0;
        if (!CentreAt(a, w, &x, &y, &nx, &ny)) return false;
        *value = (px - x) * -ny + (py - y) * nx;   // the tangent is the left normal turned back
        return true;
    };
    double w = *c;
    constexpr double H = 0.001;
    for (int step = 0; step < 60; ++step) {
        double f = 0, fa = 0, fb = 0;
        if (!along(w, &f) || !along(w - H, &fa) || !along(w + H, &fb)) return false;
        const double slope = (fb - fa) / (2 * H);
        if (!(std::fabs(slope) > 1e-9)) return false;
        const double move = std::clamp(-f / slope, -10.0, 10.0);
        w = std::clamp(w + move, lo, hi);
        if (std::fabs(move) < 1e-10) break;
    }
    double f = 0;
    if (!along(w, &f) || std::fabs(f) > 1e-6) return false;
    *c = w;
    return true;
}

}  // namespace

int StakeElementAt(const stStakeAlignment& a, double w, int32_t* ipOut)
{
    *ipOut = 0;
    double j = a.startChainage;
    for (int32_t i = 2; i <= a.ipCount - 1; ++i) {
        const stIpPoint& ip = a.ips[i];
        if (w < j) return STAKE_ELEMENT_STRAIGHT;
        *ipOut = i;
        if (ip.radius <= 0) {
            if (w <= ip.chainage) return STAKE_ELEMENT_STRAIGHT;
            j = ip.chainage;
        } else if (ip.curveType == CURVE_EGG) {   // a second radius alone makes a simple curve
            if (ip.ke1Chainage <= w && w <= ip.ke2Chainage) return STAKE_ELEMENT_EGG;
            if (w < ip.ke1Chainage) return STAKE_ELEMENT_STRAIGHT;
            j = ip.ke2Chainage;
        } else if (ip.curveType == CURVE_SIMPLE) {
            if (w <= ip.ke1Chainage) return STAKE_ELEMENT_STRAIGHT;
            if (w <= ip.ke2Chainage) return STAKE_ELEMENT_ARC;
            j = ip.ke2Chainage;
        } else {
            if (w <= ip.ka1Chainage) return STAKE_ELEMENT_STRAIGHT;
            if (w <= ip.ke1Chainage) return STAKE_ELEMENT_CLOTHOID_IN;
            if (w <= ip.ke2Chainage) return STAKE_ELEMENT_ARC;
            if (w <= ip.ka2Chainage) return STAKE_ELEMENT_CLOTHOID_OUT;
            j = ip.ka2Chainage;
        }
    }
    *ipOut = 0;
    return STAKE_ELEMENT_STRAIGHT;
}

stReverseStake ComputeReverseStake(const stStakeAlignment& a, double px, double py)
{
    stReverseStake r;
    r.px = px;
    r.py = py;
    if (a.count < 2) return r;
    const stRsnStation* st = a.stations;
    int32_t s = 0;
    double best = 0, fx = 0, fy = 0;
    for (int32_t k = 1; k < a.count; ++k) {
        double d, x, y;
        if (!FootOnChord(st[k].x, st[k].y, st[k + 1].x, st[k + 1].y, px, py, true, &d, &x, &y)) continue;
        if (s == 0 || d < best) {
            s = k;
            best = d;
            fx = x;
            fy = y;
        }
    }
    // Outside every chord, or on the outer side of a bend of the station line
    // where the feet fall beyond both chords of the nearest station: the corner
    // between the two nearest stations. A chord farther away (another part of
    // a winding route) does not win over it. A station listed again at the same
    // place is one station: it gives no chord.
    auto samePlace = [&](int32_t i, int32_t j) { return st[i].x == st[j].x && st[i].y == st[j].y; };
    const auto corner = [&](int32_t* from, double* cornerX, double* cornerY) {
        int32_t m = 0, n = 0;
        double dm = 0, dn = 0;
        for (int32_t k = 1; k <= a.count; ++k) {
            if (m != 0 && samePlace(k, m)) continue;
            const double d = std::hypot(st[k].x - px, st[k].y - py);
            if (m == 0 || d < dm) {
                n = m;
                dn = dm;
                m = k;
                dm = d;
            } else if (n == 0 || d < dn) {
                n = k;
                dn = d;
            }
        }
        if (n == 0 || samePlace(m, 1) || samePlace(m, a.count)) return false;
        int32_t lo = std::min(m, n), hi = std::max(m, n);
        while (lo + 1 < hi && samePlace(lo, lo + 1)) ++lo;
        while (hi - 1 > lo && samePlace(hi, hi - 1)) --hi;
        if (hi - lo != 1) return false;
        double d;
        FootOnChord(st[lo].x, st[lo].y, st[hi].x, st[hi].y, px, py, false, &d, cornerX, cornerY);
        *from = lo;
        return true;
    };
    double nearestStation = -1;
    for (int32_t k = 1; k <= a.count; ++k) {
        const double d = std::hypot(st[k].x - px, st[k].y - py);
        if (nearestStation < 0 || d < nearestStation) nearestStation = d;
    }
    if (s == 0 || nearestStation < best) {
        int32_t from = 0;
        double cornerX = 0, cornerY = 0;
        if (corner(&from, &cornerX, &cornerY)) {
            s = from;
            fx = cornerX;
            fy = cornerY;
        } else if (s == 0) {
            return r;
        }
    }
    r.valid = true;
    r.side = SideOf(st[s].x, st[s].y, st[s + 1].x, st[s + 1].y, px, py);
    r.chainage = st[s].chainage + std::hypot(fx - st[s].x, fy - st[s].y);
    r.offset = std::hypot(px - fx, py - fy);
    r.cx = fx;
    r.cy = fy;

    int32_t ipNo = 0;
    r.element = StakeElementAt(a, r.chainage, &ipNo);
    if (r.element == STAKE_ELEMENT_ARC && ipNo > 0) {
        // On the arc: the centre point is where the radius through P meets it, on
        // the side of the chord foot. A point past the circle centre (an offset
        // beyond the radius on the inside) lies on that radius behind the centre;
        // a point at the centre takes the foot's radius.
        const stIpPoint& ip = a.ips[ipNo];
        const double radius = ip.radius;
        double dx = px - ip.centreX, dy = py - ip.centreY;
        const double toFootX = fx - ip.centreX, toFootY = fy - ip.centreY;
        if (std::hypot(dx, dy) < 0.001) {
            dx = toFootX;
            dy = toFootY;
        } else if (dx * toFootX + dy * toFootY < 0) {
            dx = -dx;
            dy = -dy;
        }
        double len = std::hypot(dx, dy);
        if (len < 0.001) len = 1;
        r.cx = ip.centreX + radius * dx / len;
        r.cy = ip.centreY + radius * dy / len;
        const double a0 = std::atan2(ip.ke1Y - ip.centreY, ip.ke1X - ip.centreX);
        const double a1 = std::atan2(r.cy - ip.centreY, r.cx - ip.centreX);
        double angle = std::fabs(a1 - a0);
        if (angle > std::numbers::pi) angle = 2 * std::numbers::pi - angle;
        r.chainage = ip.ke1Chainage + radius * angle;
        r.offset = std::hypot(px - r.cx, py - r.cy);
        // The side by the circle, not the chord: a point between the arc and the
        // chord lies on the chord's outer side but inside the curve.
        const double fromCentre = std::hypot(px - ip.centreX, py - ip.centreY);
        const bool inside = fromCentre < radius;
        if (r.offset <= 0.00001) r.side = STAKE_SIDE_ON;
        else r.side = inside == (ip.turnSide == TURN_RIGHT) ? STAKE_SIDE_RIGHT : STAKE_SIDE_LEFT;
    } else if (r.element != STAKE_ELEMENT_STRAIGHT) {
        r.chordX = px;
        r.chordY = py;
        r.footX = fx;
        r.footY = fy;
    }
    // On a clothoid the chord foot is off the curve by up to the chord's sagitta
    // and its chainage off by the turn of the normal across the offset, and next
    // to a main point the foot may lie on the element beyond the chord's: the
    // foot is taken on the alignment itself, from the one found so far. Stations
    // that do not follow the IP table (read from a file, edited) keep the chord's
    // foot: the curve's must lie within a chord's length of it.
    double c = r.chainage, x = 0, y = 0, nx = 0, ny = 0;
    const double lo = std::min(st[1].chainage, st[a.count].chainage);
    const double hi = std::max(st[1].chainage, st[a.count].chainage);
    const double reach = std::hypot(st[s + 1].x - st[s].x, st[s + 1].y - st[s].y) + 1.0;
    if (a.ips && a.ipCount >= 2 && FootOnAlignment(a, px, py, lo, hi, &c) && CentreAt(a, c, &x, &y, &nx, &ny) &&
        std::hypot(x - fx, y - fy) <= reach) {
        r.chainage = c;
        r.cx = x;
        r.cy = y;
        r.offset = std::hypot(px - x, py - y);
        r.side = SideAcross(x, y, nx, ny, px, py);
        r.element = StakeElementAt(a, c, &ipNo);
    }
    return r;
}

void RefineReverseStake(const stStakeAlignment& a, stStationSettings settings, double lastChainage, double w,
                        stReverseStake* r)
{
    if (a.ipCount < 2) return;
    std::vector<stIpPoint> ips(a.ips, a.ips + a.ipCount + 1);
    const double plus[2] = {0.0, w};
    settings.pitch = lastChainage;
    settings.w0 = settings.w1 = r->offset;
    // A main point within the document's tolerance (a centimetre) would stand in
    // for the chainage and give its own centre: the run keeps them apart.
    settings.tol = std::min(settings.tol, REFINE_TOL);
    stStationRun run;
    CalcStations(ips.data(), a.ipCount, plus, 1, settings, &run);
    for (size_t k = 1; k < run.stations.size(); ++k) {
        const stRsnStation& s = run.stations[k];
        if (std::fabs(s.chainage - w) > settings.tol) continue;
        const double dl = std::hypot(s.leftX - r->px, s.leftY - r->py);
        const double dr = std::hypot(s.rightX - r->px, s.rightY - r->py);
        r->cx = s.x;
        r->cy = s.y;
        r->px = dl <= dr ? s.leftX : s.rightX;
        r->py = dl <= dr ? s.leftY : s.rightY;
        r->chainage = w;
        return;
    }
}

void SetReverseStakeOffset(stReverseStake* r, double offset, const stStakeAlignment& a)
{
    if (offset < 0.001) offset = 0.001;
    double dx = r->px - r->cx, dy = r->py - r->cy;
    double len = std::hypot(dx, dy);
    if (len < 1e-9) {
        // On the centre line: across the alignment, to the side it was on (left when none).
        // A station listed again at the same place gives no chord: the chord into it
        // is used, or the one after it at the alignment's start.
        int32_t k = 1;
        while (k + 1 < a.count && a.stations[k + 1].chainage < r->chainage) ++k;
        const auto chord = [&](int32_t i, double* tx, double* ty) {
            *tx = a.stations[i + 1].x - a.stations[i].x;
            *ty = a.stations[i + 1].y - a.stations[i].y;
            return *tx != 0 || *ty != 0;
        };
        double tx = 0, ty = 0;
        bool found = false;
        for (int32_t i = std::min(k, a.count - 1); i >= 1 && !found; --i) found = chord(i, &tx, &ty);
        for (int32_t i = k + 1; i + 1 <= a.count && !found; ++i) found = chord(i, &tx, &ty);
        if (!found) return;   // no direction anywhere: nothing moves, nothing changes
        const double t = std::hypot(tx, ty);
        // Right of travel is (-ty, tx) in the plan (X north, Y east).
        dx = r->side == STAKE_SIDE_RIGHT ? -ty / t : ty / t;
        dy = r->side == STAKE_SIDE_RIGHT ? tx / t : -tx / t;
        len = 1;
    }
    r->px = r->cx + dx / len * offset;
    r->py = r->cy + dy / len * offset;
    r->offset = offset;
}

double ReverseStakeCrossAngle(const stReverseStake& r)
{
    const double dx = r.cx - r.px, dy = r.cy - r.py;
    if (std::hypot(dx, dy) < 0.001) return 0;
    return DirectionDms(std::atan2(dy, dx) * 180 / std::numbers::pi);
}

std::string CrossAngleText(double dms, char separator) { return DmsPartsText(dms, separator); }

const char* StakeElementName(int element)
{
    switch (element) {
    case STAKE_ELEMENT_ARC: return "単曲線";
    case STAKE_ELEMENT_CLOTHOID_IN: return "始点側クロソイド";
    case STAKE_ELEMENT_CLOTHOID_OUT: return "終点側クロソイド";
    case STAKE_ELEMENT_EGG: return "卵形クロソイド";
    default: return "直線";
    }
}

const char* StakeSideText(int side)
{
    return side == STAKE_SIDE_LEFT ? "左\t" : side == STAKE_SIDE_RIGHT ? "右\t" : "中心線上\t";
}

std::string ReverseStakeCopyText(const stReverseStake& r, bool withHeader)
{
    std::string text;
    if (withHeader)
        text = "指定点X座標\t指定点Y座標\t横断方向角\t位置\t距離\t\t追加距離\t路線中心X座標\t路線中心Y座標\t路線区間\n";
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.3f\t%.3f\t\"%s\"\t", r.px, r.py, CrossAngleText(ReverseStakeCrossAngle(r), '_').c_str());
    text += buf;
    text += StakeSideText(r.side);
    std::snprintf(buf, sizeof buf, "%.3f\t\t%.3f\t%.3f\t%.3f\t", r.offset, r.chainage, r.cx, r.cy);
    text += buf;
    text += StakeElementName(r.element);
    return text;
}
