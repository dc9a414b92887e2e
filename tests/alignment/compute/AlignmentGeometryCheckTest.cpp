// The alignment geometry against a computation of its own: every curve is built
// from the IP table alone (heading by curvature, positions by Gauss-Legendre
// quadrature, the tangent length found where the curve lands on the outgoing
// leg), then the station computation's element values, stations and stakes and
// the reverse stake (point -> chainage, offset) are compared with it on a table
// of alignments. The largest difference of every output is printed.

#include "alignment/ReverseStake.h"
#include "alignment/RouteFiles.h"
#include "alignment/StationCalc.h"
#include "app/DataStore.h"
#include "platform/base/CString.h"
#include "resources/ProgramResources.h"
#include "tests/alignment/AlignmentFixture.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/ReportRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double PI = std::numbers::pi;
// Tolerance of the length comparisons, in metres.
constexpr double MM = 0.001;

// A point or direction with x to the north and y to the east. Azimuths run clockwise from north,
// so the usual cos and sin give x and y.
struct Vec {
    double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double CrossZ(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }   // > 0: b right of a (X north, Y east)
double Len(Vec a) { return std::hypot(a.x, a.y); }
Vec Dir(double az) { return {std::cos(az), std::sin(az)}; }
// Azimuth 0 (north) gives (0, -1), which is west; the right side is the negative of this.
Vec LeftOf(double az) { return {std::sin(az), -std::cos(az)}; }

// One element of the reference: heading az0 + turn * (k0 s + (k1 - k0) s^2 / (2 len)),
// turn +1 clockwise (right), -1 left. knots: positions every KNOT metres.
constexpr double KNOT = 0.25;
// A straight has both curvatures 0, an arc has them equal and a clothoid runs from one to the
// other. c0 is the chainage of its start and p0 the position there.
struct Piece {
    double c0 = 0, len = 0;
    Vec p0;
    double az0 = 0, k0 = 0, k1 = 0, turn = 0;
    std::vector<Vec> knots;
    // A clothoid from curvature 0 to 1/R over length L turns by L / (2R) in all: 50 m into R 200
    // gives 0.125 rad. The test on len keeps a zero-length clothoid from dividing by zero.
    double Heading(double s) const
    {
        return az0 + turn * (k0 * s + (len > 0 ? (k1 - k0) * s * s / (2 * len) : 0.0));
    }
};

// From a to b along a piece by 5-point Gauss-Legendre on steps of at most KNOT.
Vec Step(const Piece& p, Vec from, double a, double b)
{
    static const double node[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                   0.9061798459386640};
    static const double weight[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                     0.2369268850561891, 0.2369268850561891};
    // An empty or backward range returns the start point, which is what a zero-length element
    // needs.
    if (b <= a) return from;
    // A straight is exact in one step, so it needs neither quadrature nor knots.
    if (p.k0 == 0 && p.k1 == 0) return from + (b - a) * Dir(p.az0);
    // Rounded up so that no step exceeds KNOT: 0.6 m gives 3 steps of 0.2 m.
    const int steps = std::max(1, static_cast<int>(std::ceil((b - a) / KNOT)));
    const double h = (b - a) / steps;
    for (int i = 0; i < steps; ++i) {
        const double mid = a + (i + 0.5) * h;
        // The nodes are given for the interval -1 to 1, so they are scaled by h / 2 around the
        // middle of the step. The weights add up to 2, hence h / 2 there as well.
        for (int k = 0; k < 5; ++k) from = from + (h / 2 * weight[k]) * Dir(p.Heading(mid + h / 2 * node[k]));
    }
    return from;
}

// Position at distance s from the start of the piece, integrated from the last knot before it.
Vec Walk(const Piece& p, double s)
{
    if (p.knots.empty()) return Step(p, p.p0, 0, s);
    // For s = 10.1 this is knot 40, at 10.0, which leaves 0.1 m to integrate. The max comes before
    // the cast because a negative double cannot be converted to an unsigned index, and the min
    // holds the index to the last knot.
    const size_t i = std::min(p.knots.size() - 1, static_cast<size_t>(std::max(0.0, s / KNOT)));
    return Step(p, p.knots[i], static_cast<double>(i) * KNOT, s);
}

// Each knot continues from the one before. KNOT is a power of two, so the running sum stays exact
// and knot i lies at i * KNOT, as Walk assumes.
void MakeKnots(Piece& p)
{
    if (p.k0 == 0 && p.k1 == 0) return;
    p.knots.push_back(p.p0);
    for (double s = KNOT; s <= p.len; s += KNOT) p.knots.push_back(Step(p, p.knots.back(), s - KNOT, s));
}

// Reference values of one curve. A side without a clothoid has its KA and KE at the same chainage
// and position; d1 and d2 are the distances from the IP to KA1 and KA2 along the legs.
struct RefCurve {
    double ka1 = 0, ke1 = 0, ke2 = 0, ka2 = 0;   // chainages
    Vec pKa1, pKe1, pKe2, pKa2, centre;
    double d1 = 0, d2 = 0, ia = 0;
};

// The alignment built from the IP table's input fields alone.
struct RefAlignment {
    // Held in chainage order without gaps, because Add starts each piece at the current end.
    std::vector<Piece> pieces;
    std::map<int, RefCurve> curves;   // by IP entry
    double end = 0;

    void Add(double len, Vec p0, double az0, double k0, double k1, double turn)
    {
        Piece p{end, len, p0, az0, k0, k1, turn, {}};
        MakeKnots(p);
        pieces.push_back(p);
        end += len;
    }
    // A chainage on the border of two pieces belongs to the earlier one. Before BP this gives the
    // first piece and beyond EP the last, and Point extends both.
    const Piece& At(double c) const
    {
        for (const Piece& p : pieces)
            if (c <= p.c0 + p.len) return p;
        return pieces.back();
    }
    void Point(double c, Vec* centre, double* az) const
    {
        const Piece& p = At(c);
        const double s = c - p.c0;   // before BP or after EP: along the end tangent
        // Holds the position at the nearer end and goes on straight by the excess: s = -5 ends up
        // 5 m behind BP against the heading there.
        if (s < 0 || s > p.len) {
            const double a = p.Heading(std::clamp(s, 0.0, p.len));
            *centre = Walk(p, std::clamp(s, 0.0, p.len)) + (s - std::clamp(s, 0.0, p.len)) * Dir(a);
            *az = a;
            return;
        }
        *centre = Walk(p, s);
        *az = p.Heading(s);
    }
    // Point at chainage c, offset o to the left (negative: right).
    Vec Offset(double c, double o) const
    {
        Vec centre;
        double az = 0;
        Point(c, &centre, &az);
        return centre + o * LeftOf(az);
    }
};

// Goes through the legs once, with run as the end of what has been laid so far. Each IP adds the
// straight up to its curve and then the curve, and EP adds the remaining straight. Neighbouring
// IPs must differ, since their distance is a divisor.
RefAlignment BuildReference(const std::vector<stIpPoint>& ips, double startChainage)
{
    RefAlignment ref;
    ref.end = startChainage;
    const int n = static_cast<int>(ips.size()) - 1;
    Vec run{ips[1].x, ips[1].y};
    for (int i = 2; i <= n; ++i) {
        const Vec prev{ips[i - 1].x, ips[i - 1].y}, ip{ips[i].x, ips[i].y};
        const Vec uIn = (1.0 / Len(ip - prev)) * (ip - prev);
        const double azIn = std::atan2(uIn.y, uIn.x);
        if (i == n) {
            ref.Add(Len(ip - run), run, azIn, 0, 0, 0);
            break;
        }
        const Vec next{ips[i + 1].x, ips[i + 1].y};
        const Vec uOut = (1.0 / Len(next - ip)) * (next - ip);
        const double turn = CrossZ(uIn, uOut) > 0 ? 1.0 : -1.0;
        // atan2 of cross and dot product stays accurate for tiny deflections and for those near
        // 180 degrees, both of which are in the table of cases.
        const double ia = std::fabs(std::atan2(CrossZ(uIn, uOut), Dot(uIn, uOut)));
        const double r = ips[i].radius;
        // Without a radius the IP is an angle point: the straight runs right up to it and no
        // RefCurve is stored.
        if (r <= 0) {
            ref.Add(Len(ip - run), run, azIn, 0, 0, 0);
            run = ip;
            continue;
        }
        // A clothoid of parameter A that ends on radius R is A * A / R long: A 100 and A 120 at R
        // 200 give 50 m and 72 m.
        const double l1 = ips[i].a1 * ips[i].a1 / r, l2 = ips[i].a2 * ips[i].a2 / r;
        // The whole turn IA takes R * IA of arc, and each clothoid uses up half its own length of
        // that. For the first case, 314.159 - 25 - 36 leaves 253.159 m.
        const double lc = r * ia - l1 / 2 - l2 / 2;
        // The curve's shape from KA1 at the origin; its end must lie on the outgoing leg.
        Piece c1{0, l1, {}, azIn, 0, 1 / r, turn}, arc{0, lc, {}, 0, 1 / r, 1 / r, turn}, c2{0, l2, {}, 0, 1 / r, 0, turn};
        // The three pieces are chained end to start, each taking position and heading from the one
        // before. They have no knots, so Walk integrates them from their own start.
        arc.p0 = Walk(c1, l1);
        arc.az0 = c1.Heading(l1);
        c2.p0 = Walk(arc, lc);
        c2.az0 = arc.Heading(lc);
        const Vec v = Walk(c2, l2);
        // Solves for the t that puts KA1 + v on the outgoing leg. With R 100 and a right angle, v
        // is (100, 100) and t comes out as 100, the known TL. The legs must not be parallel, as
        // their cross product is the divisor.
        const double t = CrossZ(v, uOut) / CrossZ(uIn, uOut);
        const Vec ka1 = ip - t * uIn;
        RefCurve rc;
        rc.ia = ia;
        rc.d1 = t;
        // How far the curve end lies along the outgoing leg from the IP. It differs from d1 when
        // the two clothoids differ.
        rc.d2 = Dot(ka1 + v - ip, uOut);
        // Straight from the end of the previous element to KA1. For the two reverse curves of R
        // 200 it comes out at about 0, because their tangent lengths of 200 m fill the 400 m leg.
        ref.Add(Dot(ka1 - run, uIn), run, azIn, 0, 0, 0);
        rc.ka1 = ref.end;
        rc.pKa1 = ka1;
        // A side with A 0 gets no piece here, so ke1 keeps the chainage of ka1.
        if (l1 > 0) ref.Add(l1, ka1, azIn, 0, 1 / r, turn);
        rc.ke1 = ref.end;
        rc.pKe1 = ka1 + arc.p0;
        ref.Add(lc, rc.pKe1, arc.az0, 1 / r, 1 / r, turn);
        rc.ke2 = ref.end;
        rc.pKe2 = ka1 + c2.p0;
        if (l2 > 0) ref.Add(l2, rc.pKe2, c2.az0, 1 / r, 0, turn);
        rc.ka2 = ref.end;
        rc.pKa2 = ka1 + v;
        const double azArc = arc.az0;
        // The centre lies one radius from KE1 towards the inside, which is the right for a right
        // turn. From KE1 (200, 0) heading north with R 100 this gives (200, 100).
        rc.centre = rc.pKe1 + (turn > 0 ? -r : r) * LeftOf(azArc);
        ref.curves[i] = rc;
        run = rc.pKa2;
    }
    return ref;
}

// Largest differences per output over the whole table.
struct Worst {
    std::map<std::string, double> diff;
    // The first note of a name starts from 0, the value a map gives a new entry.
    void Note(const std::string& what, double d) { diff[what] = std::max(diff[what], std::fabs(d)); }
    // Printing in the destructor brings out the figures even when an ASSERT leaves the test early.
    ~Worst()
    {
        for (const auto& [what, d] : diff) std::printf("  largest difference %-34s %.3g\n", what.c_str(), d);
    }
};

// w0 is the stake width on the left and w1 the one on the right.
struct Case {
    const char* name;
    std::vector<IpSpec> ips;
    double pitch = 10;
    double w0 = 12, w1 = 8;
};

// Offsets moved along each alignment: an IP table at Japanese plane
// coordinates far from the origin is the last case.
std::vector<Case> Cases()
{
    const double X0 = -148000.0, Y0 = 91000.0;
    // Each entry is the IP table, optionally followed by pitch, left width and right width. In the
    // R 20 case the right stake of 25 m reaches 5 m past the centre of the right-hand curve.
    return {
        {"right clothoid curve A 100 / 120, R 200",
         {{"BP", 0, 0, 0}, {"IP", 1, 400, 0, 200, 100, 120}, {"EP", 0, 400, 500}}},
        {"left clothoid curve A 80 / 60, R 150",
         {{"BP", 0, 0, 0}, {"IP", 1, 400, 0, 150, 80, 60}, {"EP", 0, 700, -300}}},
        {"short clothoids A 10, R 300",
         {{"BP", 0, 0, 0}, {"IP", 1, 300, 0, 300, 10, 10}, {"EP", 0, 500, 200}}},
        {"long clothoids leaving an arc of 2 m",
         {{"BP", 0, 0, 0}, {"IP", 1, 600, 0, 100, 100 * std::sqrt(PI / 2 - 0.02 / 2), 100 * std::sqrt(PI / 2 - 0.02 / 2)},
          {"EP", 0, 600, 600}}},
        {"one-sided clothoids",
         {{"BP", 0, 0, 0}, {"IP", 1, 300, 0, 120, 90, 0}, {"IP", 2, 300, 400, 120, 0, 90}, {"EP", 0, 700, 400}}},
        {"large radius R 8000, A 1500",
         {{"BP", 0, 0, 0}, {"IP", 1, 1500, 0, 8000, 1500, 1500}, {"EP", 0, 3000, 300}}},
        {"simple curve of nearly 180 degrees, R 10",
         {{"BP", 0, 0, 0}, {"IP", 1, 2000, 0, 10}, {"EP", 0, 0, 40}}, 5, 12, 8},
        {"tight simple curve R 20, stakes wider than the radius",
         {{"BP", 0, 0, 0}, {"IP", 1, 200, 0, 20}, {"EP", 0, 200, 200}}, 5, 30, 25},
        {"small deflection, R 20000",
         {{"BP", 0, 0, 0}, {"IP", 1, 500, 0, 20000}, {"EP", 0, 1000, 0.5}}, 10, 12, 8},
        {"angle point, simple and clothoid curves turning both ways",
         {{"BP", 0, 0, 0}, {"IP", 1, 200, 0}, {"IP", 2, 400, 100, 250}, {"IP", 3, 500, 400, 180, 90, 90},
          {"EP", 0, 800, 450}}},
        {"reverse curves with no straight between them",
         {{"BP", 0, 0, 0}, {"IP", 1, 400, 0, 200}, {"IP", 2, 400, 400, 200}, {"EP", 0, 800, 400}}},
        {"clothoids leaving an arc of a millimetre",
         {{"BP", 0, 0, 0}, {"IP", 1, 600, 0, 100, 100 * std::sqrt(PI / 2 - 0.00001 / 2), 100 * std::sqrt(PI / 2 - 0.00001 / 2)},
          {"EP", 0, 600, 600}}},
        {"clothoid curve turning nearly 180 degrees",
         {{"BP", 0, 0, 0}, {"IP", 1, 3000, 0, 30, 25, 20}, {"EP", 0, 0, 100}}, 5, 10, 6},
        {"far from the origin",
         {{"BP", 0, X0, Y0}, {"IP", 1, X0 + 400, Y0, 200, 100, 120}, {"IP", 2, X0 + 400, Y0 + 500, 150},
          {"EP", 0, X0 + 800, Y0 + 500}}},
    };
}

stStationSettings Settings(const Case& c)
{
    stStationSettings s;
    s.pitch = c.pitch;
    s.w0 = c.w0;
    s.w1 = c.w1;
    // Must stay below the 2 mm by which the plus stations miss the main points, or they would
    // count as the same place.
    s.tol = 1e-4;
    s.ext0 = 25;
    s.ext1 = 35;
    return s;
}

TEST(AlignmentGeometryCheck, ElementValuesStationsAndStakesFollowTheIndependentGeometry)
{
    Worst worst;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto ips = MakeIps(c.ips);
        // Built from the input fields before RunStations gets the table, because the station
        // computation writes its results into those same records.
        const RefAlignment ref = BuildReference(ips, 0);
        // Plus stations a hair before and after every main point.
        std::vector<double> plus;
        // A simple curve has KA1 = KE1 and KE2 = KA2, so its plus stations come in equal pairs and
        // the computation meets duplicates as well.
        for (const auto& [i, rc] : ref.curves)
            for (double m : {rc.ka1, rc.ke1, rc.ke2, rc.ka2})
                for (double h : {-0.002, 0.002}) plus.push_back(m + h);
        const stStationSettings s = Settings(c);
        const stStationRun run = RunStations(ips, s, plus);
        // A run that stopped has no complete stations to compare, so the test ends here.
        ASSERT_EQ(run.stop.id, 0);
        EXPECT_NEAR(ips.back().chainage, ref.end, MM) << "EP chainage";
        worst.Note("EP chainage", ips.back().chainage - ref.end);
        for (const auto& [i, rc] : ref.curves) {
            const stIpPoint& e = ips[static_cast<size_t>(i)];
            SCOPED_TRACE(i);
            // Simple curves are compared through their KE fields alone; these stand in for KA1 and
            // KA2 so that the same four comparisons serve both curve types.
            const double ka1 = e.curveType == CURVE_SIMPLE ? e.ke1Chainage : e.ka1Chainage;
            const double ka2 = e.curveType == CURVE_SIMPLE ? e.ke2Chainage : e.ka2Chainage;
            EXPECT_NEAR(e.ia, rc.ia, 1e-9) << "IA";
            worst.Note("IA (rad)", e.ia - rc.ia);
            const double chain[4] = {ka1, e.ke1Chainage, e.ke2Chainage, ka2};
            const double want[4] = {rc.ka1, rc.ke1, rc.ke2, rc.ka2};
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(chain[k], want[k], MM) << "main point chainage " << k;
                worst.Note("main point chainage", chain[k] - want[k]);
            }
            const Vec pts[4] = {{e.curveType == CURVE_SIMPLE ? e.ke1X : e.ka1X, e.curveType == CURVE_SIMPLE ? e.ke1Y : e.ka1Y},
                                {e.ke1X, e.ke1Y},
                                {e.ke2X, e.ke2Y},
                                {e.curveType == CURVE_SIMPLE ? e.ke2X : e.ka2X, e.curveType == CURVE_SIMPLE ? e.ke2Y : e.ka2Y}};
            const Vec wantPts[4] = {rc.pKa1, rc.pKe1, rc.pKe2, rc.pKa2};
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(Len(pts[k] - wantPts[k]), 0, MM) << "main point " << k;
                worst.Note("main point position", Len(pts[k] - wantPts[k]));
            }
            EXPECT_NEAR(Len(Vec{e.centreX, e.centreY} - rc.centre), 0, MM) << "arc centre";
            worst.Note("arc centre", Len(Vec{e.centreX, e.centreY} - rc.centre));
            if (e.curveType == CURVE_CLOTHOID) {
                EXPECT_NEAR(e.d1, rc.d1, MM);
                EXPECT_NEAR(e.d2, rc.d2, MM);
                worst.Note("tangent length D1, D2", std::max(std::fabs(e.d1 - rc.d1), std::fabs(e.d2 - rc.d2)));
                EXPECT_NEAR(e.cl, rc.ka2 - rc.ka1, MM) << "CL";
                worst.Note("curve length CL", e.cl - (rc.ka2 - rc.ka1));
                // Each clothoid's end in its own frame (along the leg, towards the
                // inside) and the tangents where the end tangent meets the leg.
                const double turn = e.turnSide == TURN_RIGHT ? 1.0 : -1.0;
                struct Group {
                    Vec origin, end;
                    double az, len;
                    double x, y, tk, tl, so, sigma, tau;
                };
                // Unit vectors of the two legs, taken from the IP coordinates so that the frames
                // below do not rest on computed elements.
                const Vec legIn = (1.0 / Len(Vec{e.x, e.y} - Vec{ips[i - 1].x, ips[i - 1].y})) *
                                  (Vec{e.x, e.y} - Vec{ips[i - 1].x, ips[i - 1].y});
                const Vec legOut = (1.0 / Len(Vec{ips[i + 1].x, ips[i + 1].y} - Vec{e.x, e.y})) *
                                   (Vec{ips[i + 1].x, ips[i + 1].y} - Vec{e.x, e.y});
                // The second clothoid is seen backwards, from KA2 towards the IP, so that it too
                // starts with curvature 0. That is why its azimuth uses the reversed outgoing leg.
                const Group groups[2] = {
                    {rc.pKa1, rc.pKe1, std::atan2(legIn.y, legIn.x), rc.ke1 - rc.ka1, e.x1, e.y1, e.tk1, e.tl1,
                     e.so1, e.sigma1, e.tau1},
                    {rc.pKa2, rc.pKe2, std::atan2(-legOut.y, -legOut.x), rc.ka2 - rc.ke2, e.x2, e.y2, e.tk2, e.tl2,
                     e.so2, e.sigma2, e.tau2}};
                for (int g = 0; g < 2; ++g) {
                    const Group& gr = groups[g];
                    // Skips the side without a clothoid, where A is 0 and tau would become 0 / 0.
                    if (gr.len < 1e-3) continue;
                    // Seen backwards the inside of the curve is on the other hand, so the sign of
                    // turn flips for the second clothoid.
                    const Vec along = Dir(gr.az), inward = (g == 0 ? turn : -turn) * -1.0 * LeftOf(gr.az);
                    const Vec d = gr.end - gr.origin;
                    const double x = Dot(d, along), y = Dot(d, inward);
                    // Angle between leg and end tangent, L * L / (2 * A * A): 50 m with A 100
                    // gives 2500 / 20000 = 0.125 rad, the same as L / (2R) with R 200.
                    const double tau = gr.len * gr.len / (2 * (g == 0 ? e.a1 * e.a1 : e.a2 * e.a2));
                    // Goes back from the clothoid's end along its tangent to the leg. The distance
                    // to that point along the leg is the long tangent, and from there to the end
                    // is the short one.
                    const double xCut = x - y / std::tan(tau);
                    // The polar angle is multiplied by the chord, which makes it a length that the
                    // millimetre tolerance fits.
                    const double got[6] = {gr.x, gr.y, gr.tl, gr.tk, gr.so, gr.sigma * Len(d)};
                    const double want[6] = {x, y, xCut, std::hypot(x - xCut, y), Len(d), std::atan2(y, x) * Len(d)};
                    const char* names[6] = {"clothoid end X", "clothoid end Y", "long tangent TL", "short tangent TK",
                                            "chord SO", "polar angle (x chord)"};
                    for (int k = 0; k < 6; ++k) {
                        EXPECT_NEAR(got[k], want[k], MM) << names[k] << " of clothoid " << g + 1;
                        worst.Note(names[k], got[k] - want[k]);
                    }
                    EXPECT_NEAR(gr.tau, tau, 1e-9);
                }
                // Angle of the arc alone, without the clothoids. The tangent length and SL checked
                // below belong to this angle and not to the full IA.
                const double theta = (rc.ke2 - rc.ke1) / e.radius;
                EXPECT_NEAR(e.theta * e.radius, theta * e.radius, MM) << "arc angle";
                EXPECT_NEAR(e.circleTl, e.radius * std::tan(theta / 2), MM) << "arc TL";
                EXPECT_NEAR(e.circleSl, e.radius * (1 / std::cos(theta / 2) - 1), MM) << "arc SL";
                worst.Note("arc angle (x R)", (e.theta - theta) * e.radius);
            } else {
                EXPECT_NEAR(e.circleTl, rc.d1, MM) << "TL";
                EXPECT_NEAR(e.cl, rc.ke2 - rc.ke1, MM) << "CL";
                worst.Note("tangent length TL", e.circleTl - rc.d1);
                worst.Note("curve length CL", e.cl - (rc.ke2 - rc.ke1));
            }
        }
        // Starts at 1 because element 0 of the station table is unused.
        for (size_t k = 1; k < run.stations.size(); ++k) {
            const stRsnStation& st = run.stations[k];
            SCOPED_TRACE(st.name);
            Vec centre;
            double az = 0;
            // The reference is taken at the station's own chainage, so this checks the position;
            // whether the chainage itself is right is checked by the interval and plus station
            // rules below.
            ref.Point(st.chainage, &centre, &az);
            const double dc = Len(Vec{st.x, st.y} - centre);
            EXPECT_LT(dc, MM) << "centre at " << st.chainage;
            worst.Note("station centre", dc);
            // Interval stations at whole pitches named by their count from BP;
            // plus stations by their distance past the interval position before them.
            const bool interval = st.kind == RSN_KIND_STRAIGHT || st.kind == RSN_KIND_CLOTHOID1 ||
                                  st.kind == RSN_KIND_ARC || st.kind == RSN_KIND_CLOTHOID2;
            // Leaves out BP and stations before it, which do not follow the NO numbering tested
            // here.
            if (interval && st.chainage > 0) {
                // With pitch 10, chainage 120 gives k = 12 and the name NO12.
                const double k = std::round(st.chainage / c.pitch);
                EXPECT_NEAR(st.chainage, k * c.pitch, 1e-9) << "interval position";
                EXPECT_EQ(std::string(st.name), "NO" + std::to_string(static_cast<int>(k)));
            }
            if (st.kind == RSN_KIND_PLUS) {
                // With pitch 10, a plus station at 237.998 lies 7.998 past the interval position
                // 230 and is named +7.998.
                const double past = st.chainage - std::floor(st.chainage / c.pitch) * c.pitch;
                EXPECT_EQ(std::string(st.name), StringPrintf("+%.3f", past)) << st.chainage;
            }
            if (st.kind == RSN_KIND_ANGLE) continue;   // stakes along the bisector
            // The stakes stand square to the reference heading at the station, w0 to the left and
            // w1 to the right.
            const double dl = Len(Vec{st.leftX, st.leftY} - (centre + c.w0 * LeftOf(az)));
            const double dr = Len(Vec{st.rightX, st.rightY} - (centre - c.w1 * LeftOf(az)));
            EXPECT_LT(dl, MM) << "left stake at " << st.chainage;
            EXPECT_LT(dr, MM) << "right stake at " << st.chainage;
            worst.Note("left and right stakes", std::max(dl, dr));
        }
    }
}

TEST(AlignmentGeometryCheck, TheCurveElementPageShowsTheComputedElements)
{
    RegisterTerravaResources();
    ReportRecorder ui;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        // Comes before the pitch, since it restores the route settings first.
        SetDocumentIps(MakeIps(c.ips));
        g_StationPitch[0] = c.pitch;
        CalcAlignmentStations();
        // BP and EP, the first and last entries, have no curve elements.
        for (int32_t i = 2; i <= g_IpCount - 1; ++i) {
            const stIpPoint& e = g_IpPoints[i];
            const std::string page = CurveElementPageText(i);
            SCOPED_TRACE(page);
            // The angle text is both padded and cut to nine characters by %9.9s, so the search
            // string has a fixed width there.
            EXPECT_NE(page.find(StringPrintf("IA=%9.9s  R=%10.5f  A1=%10.5f  A2=%10.5f  CL=%10.5f", AngleText(e.iaDms).c_str(),
                                             e.radius, e.a1, e.a2, e.cl)),
                      std::string::npos);
            if (e.curveType != CURVE_CLOTHOID && e.curveType != CURVE_SIMPLE) continue;
            const double main[4][3] = {{e.ka1Chainage, e.ka1X, e.ka1Y},
                                       {e.ke1Chainage, e.ke1X, e.ke1Y},
                                       {e.ke2Chainage, e.ke2X, e.ke2Y},
                                       {e.ka2Chainage, e.ka2X, e.ka2Y}};
            // A simple curve shows its two points KE1 and KE2, a clothoid curve the four from KA1
            // to KA2.
            for (int k = e.curveType == CURVE_SIMPLE ? 1 : 0; k < (e.curveType == CURVE_SIMPLE ? 3 : 4); ++k) {
                // The two kinds of line differ by one space after SP, and the search is for the
                // exact text.
                const char* format = e.curveType == CURVE_SIMPLE ? "SP=%10.5f  X=%12.5f  Y=%12.5f" : "SP=%10.5f X=%12.5f Y=%12.5f";
                EXPECT_NE(page.find(StringPrintf(format, main[k][0], main[k][1], main[k][2])), std::string::npos)
                    << "main point " << k;
            }
        }
    }
}

// The foot of p on the reference by a search along the whole alignment: the
// nearest of points every 0.25 m, then golden-section steps around it.
void BruteFoot(const RefAlignment& ref, Vec p, double* chainage, double* offset, int* side)
{
    // Distance from p to the centre line at chainage c.
    auto dist = [&](double c) { return Len(p - ref.Offset(c, 0)); };
    double best = ref.pieces.front().c0, bestD = dist(best);
    for (double c = best; c <= ref.end; c += 0.25)
        if (dist(c) < bestD) bestD = dist(c), best = c;
    // The true foot lies within one grid step of the best grid point; the bounds are held to BP
    // and EP so that the search stays on the alignment.
    double lo = std::max(ref.pieces.front().c0, best - 0.25), hi = std::min(ref.end, best + 0.25);
    const double g = (std::sqrt(5.0) - 1) / 2;
    // Each step keeps 0.618 of the interval. After 80 steps the half metre has shrunk below what a
    // double can resolve at these chainages.
    for (int i = 0; i < 80; ++i) {
        const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (dist(a) < dist(b)) hi = b;
        else lo = a;
    }
    *chainage = (lo + hi) / 2;
    Vec centre;
    double az = 0;
    ref.Point(*chainage, &centre, &az);
    *offset = Len(p - centre);
    *side = CrossZ(Dir(az), p - centre) > 0 ? STAKE_SIDE_RIGHT : STAKE_SIDE_LEFT;
}

TEST(AlignmentGeometryCheck, ReverseStakeFindsTheChainageAndOffsetOfAPointAndBack)
{
    Worst worst;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto ips = MakeIps(c.ips);
        const RefAlignment ref = BuildReference(ips, 0);
        const stStationSettings s = Settings(c);
        const stStationRun run = RunStations(ips, s);
        ASSERT_EQ(run.stop.id, 0);
        const stStakeAlignment a = StakeAlignmentOf(run, ips);
        const double last = run.stations.back().chainage;
        // Points at chainages through every element and next to every main
        // point, offsets both sides.
        std::vector<double> chainages;
        // Gives 22 chainages, from 3 percent to about 95 percent of the length.
        for (double f = 0.03; f < 0.98; f += 0.0437) chainages.push_back(f * ref.end);
        for (const auto& [i, rc] : ref.curves)
            for (double m : {rc.ka1, rc.ke1, rc.ke2, rc.ka2})
                for (double h : {-0.3, -0.003, 0.003, 0.3}) chainages.push_back(m + h);
        for (double ch : chainages) {
            // Negative offsets lie to the right, as in RefAlignment::Offset. The small ones test
            // the choice of side close to the centre line.
            for (double o : {-25.0, -7.3, -0.3, -0.04, 0.04, 0.2, 4.9}) {
                SCOPED_TRACE(testing::Message() << "chainage " << ch << " offset " << o);
                const Vec p = ref.Offset(ch, o);
                double wantC = 0, wantO = 0;
                int wantSide = 0;
                // The expected values come from the search and not from ch and o, because a point
                // may have a nearer foot elsewhere. At offset -25 on the right-hand R 20 curve it
                // lies beyond the centre.
                BruteFoot(ref, p, &wantC, &wantO, &wantSide);
                stReverseStake r = ComputeReverseStake(a, p.x, p.y);
                ASSERT_TRUE(r.valid);
                // As the dialog does: the clothoid elements are refined by the station computation.
                if (r.element >= STAKE_ELEMENT_CLOTHOID_IN) RefineReverseStake(a, s, last, r.chainage, &r);
                EXPECT_NEAR(r.chainage, wantC, MM);
                EXPECT_NEAR(r.offset, wantO, MM);
                EXPECT_EQ(r.side, wantSide);
                EXPECT_NEAR(Len(Vec{r.px, r.py} - p), 0, MM) << "the given point stays";
                const Vec foot = ref.Offset(wantC, 0);
                EXPECT_NEAR(Len(Vec{r.cx, r.cy} - foot), 0, MM) << "centre point";
                worst.Note("reverse chainage", r.chainage - wantC);
                worst.Note("reverse offset", r.offset - wantO);
                worst.Note("reverse centre point", Len(Vec{r.cx, r.cy} - foot));
                worst.Note("reverse given point kept", Len(Vec{r.px, r.py} - p));
                // Noted as 0 or 1, so the printed maximum is 1 as soon as one side is wrong.
                worst.Note("reverse side wrong (count as 1)", r.side == wantSide ? 0 : 1);
            }
        }
    }
}

TEST(AlignmentGeometryCheck, AChainageTypedNextToAMainPointGetsItsOwnCentreAndStake)
{
    // The chainage input moves the result to a chainage at its offset; a few
    // millimetres from a main point it must not take the main point's place.
    const std::vector<Case> cases = Cases();
    const Case& c = cases[0];
    auto ips = MakeIps(c.ips);
    const RefAlignment ref = BuildReference(ips, 0);
    stStationSettings s;   // the document's coincidence tolerance of 1 cm
    s.w0 = c.w0;
    s.w1 = c.w1;
    const stStationRun run = RunStations(ips, s);
    ASSERT_EQ(run.stop.id, 0);
    const stStakeAlignment a = StakeAlignmentOf(run, ips);
    for (const auto& [i, rc] : ref.curves) {
        for (double m : {rc.ka1, rc.ke1, rc.ke2, rc.ka2}) {
            // Both distances are inside the 1 cm tolerance, so a main point would swallow the
            // typed chainage if coincidence were applied to it.
            for (double h : {-0.006, 0.004}) {
                SCOPED_TRACE(m + h);
                // The starting point is 1 m further on and 5 m to the left, so the refinement has
                // to move the result and not merely confirm it.
                const Vec p = ref.Offset(m + h + 1, 5);
                stReverseStake r = ComputeReverseStake(a, p.x, p.y);
                ASSERT_TRUE(r.valid);
                // The fourth argument is the chainage asked for, here m + h instead of the one
                // just found.
                RefineReverseStake(a, s, run.stations.back().chainage, m + h, &r);
                EXPECT_NEAR(r.chainage, m + h, 1e-9);
                EXPECT_LT(Len(Vec{r.cx, r.cy} - ref.Offset(m + h, 0)), MM) << "centre point";
                // The given point moves along with the chainage and keeps its offset of 5 m to the
                // left.
                EXPECT_LT(Len(Vec{r.px, r.py} - ref.Offset(m + h, 5)), MM) << "given point at the offset";
            }
        }
    }
}

TEST(AlignmentGeometryCheck, TheStakesOfAnEggSectionAndTheStraightsAfterItGoBackToTheirStations)
{
    // An egg section laid from the KE1 and KE2 an IP holds ends off the next leg:
    // the straight after it runs from its end towards the next IP. Every stake
    // square to the route (all but the angle points') goes back to its station.
    for (bool shrinking : {true, false}) {
        // Runs the egg from R 300 to R 150 and then from R 150 to R 300. BuildReference knows no
        // egg sections, so the expected values are the computed stations themselves.
        SCOPED_TRACE(shrinking);
        auto ips = EggIps(120, shrinking);
        stStationSettings s;
        s.pitch = 10;
        s.w0 = 6;
        s.w1 = 4;
        const stStationRun run = RunStations(ips, s);
        ASSERT_EQ(run.stop.id, 0);
        // Without an egg at this entry the checks below would test some other layout, so the test
        // stops here.
        ASSERT_EQ(ips[3].curveType, CURVE_EGG);
        const stStakeAlignment a = StakeAlignmentOf(run, ips);
        // Leaves out the first and the last station along with the unused element 0.
        for (size_t k = 2; k + 1 < run.stations.size(); ++k) {
            const stRsnStation& st = run.stations[k];
            if (st.kind == RSN_KIND_ANGLE) continue;
            SCOPED_TRACE(st.name);
            for (bool left : {true, false}) {
                // The stake position goes in as the given point, so the foot must be the station
                // and the offset the full stake width of that side, 6 m left or 4 m right.
                const stReverseStake r = ComputeReverseStake(a, left ? st.leftX : st.rightX, left ? st.leftY : st.rightY);
                ASSERT_TRUE(r.valid);
                EXPECT_NEAR(r.chainage, st.chainage, MM);
                EXPECT_NEAR(r.offset, left ? 6 : 4, MM);
                EXPECT_EQ(r.side, left ? STAKE_SIDE_LEFT : STAKE_SIDE_RIGHT);
            }
        }
    }
}

}  // namespace
