// Ridge and valley correction by diagonal flips: the passes that choose the
// lines (paired flips along contour lines, flat diagonals, chains of flat
// triangles, the three-dimensional test) over per-point line lists.

#include "tin/RidgeValley.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "platform/res/Resources.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr UINT IDS_REORDERING = 5567;         // "三角網組換え中..."
constexpr UINT IDS_LOOP_FLIPS = 5091;         // "  %3d 個組替え (LOOP %d 回)"

// PairedFlips, FlatDiagonals and FinalPass take only a line whose flag is exactly FLAG_FREE. Loop
// and the chain search look at FLAG_LOW_BITS alone, so a protected line (0x10) can still start or
// join a chain; it stops the flipping there instead.
constexpr int32_t FLAG_FREE = 0;
constexpr int32_t FLAG_EXCLUDED = 3;
constexpr int32_t FLAG_PROTECTED = 0x10;
constexpr int32_t FLAG_LOW_BITS = 0x0F;

// The counter moves in steps of 4, so bits 0 and 1 of the same byte stay free for APEX_VALLEY and
// APEX_RIDGE. One cell gives 4, two give 8 (COUNT_PROTECT), four give 16, where counting stops. A
// new step or apex bit must keep the two ranges apart.
constexpr uint8_t COUNT_GRID_STEP = 4;        // clip-code counter per regular grid cell
constexpr uint8_t COUNT_GRID_FULL = 16;
constexpr uint8_t COUNT_PROTECT = 8;          // two cells or more around every corner
constexpr uint8_t APEX_VALLEY = 0x01;
constexpr uint8_t APEX_RIDGE = 0x02;

constexpr double GRID_FRACTION_MIN = 1e-8;    // a height with a smaller fraction is whole
constexpr double GRID_RATIO_TOL = 0.2;        // opposite sides within 20 % of each other
constexpr double GRID_SHORT_MIN = 0.2;        // the shorter side at least this of the longer
constexpr double GRID_ANGLE_DEG = 88.0;       // corners at least this square
constexpr double LEVEL_TOL = 1e-15;
constexpr double FLAT_DIAGONAL_SPREAD = -0.001;
constexpr int MAX_LOOPS = 16;
constexpr double APEX_NORMAL_SHIFT = 0.7;
constexpr double APEX_COS_MIN = 0.5;
constexpr double CHAIN_T_SPREAD = 2.0;
constexpr double VALLEY_HEIGHT_RATIO = 1.0;
constexpr double RIDGE_HEIGHT_RATIO = 1.8;
constexpr double MARKED_T_SPREAD = 0.75;
constexpr double MARKED_LOW_HEIGHT = 0.2;
constexpr double MARKED_HIGH_HEIGHT = 0.5;
constexpr double NEIGHBOUR_HEIGHT = 0.25;
constexpr double TENTH = 0.1;                 // near-right-angle cosine
constexpr double SIDE_SHARE_MIN = 1.0 / 64.0;
constexpr int CHAIN_MAX_STEPS = 800;
constexpr int CHAIN_MAX_LINES = 120;
constexpr double CHAIN_PROJ_LOW = -0.5;
constexpr double CHAIN_PROJ_HIGH = 1.5;
constexpr double CHAIN_APEX_DISTANCE = 1.2;
constexpr int CHAIN_PROTECTED_LIMIT = 3;
constexpr double OUTER_COS = 0.08;

int32_t Abs(int32_t v) { return TriPoint(v); }

bool HasLeft(const stTriLine& l) { return l.left != TRI_NO_SIDE; }

// Negated ends tell a line that this correction has flipped. IsRidgeValleyFlip refuses a line with
// a negative start, so FinalPass leaves the flips of the earlier passes alone. Taking the absolute
// value first makes a second call harmless.
void Mark(stTriLine& l)
{
    l.start = -std::abs(l.start);
    l.end = -std::abs(l.end);
}

void Unmark(stTriLine& l)
{
    l.start = std::abs(l.start);
    l.end = std::abs(l.end);
}

bool Underscored(const stRndPoint& p) { return p.name[0] == '_'; }

double PlanLength(const stRndPoint& a, const stRndPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

void ShowLoopText(int32_t flips, int loop)
{
    char text[128];
    std::snprintf(text, sizeof(text), LoadStringOrEmpty(IDS_LOOP_FLIPS), static_cast<int>(flips), loop);
    ShowStatusText(text);
}

struct Vec3 {
    double x, y, z;
};
Vec3 Sub(const stRndPoint& a, const stRndPoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// ---- The passes -------------------------------------------------------------------------

class CRidgeValley {
public:
    // Keeps a reference to the lists and copies their two array pointers, so the lists must
    // outlive this object and must not be built again while it runs.
    explicit CRidgeValley(stTinLineLists& lists) : L(lists), P(lists.points), T(lists.lines) {}
    int32_t Run();

private:
    const stRndPoint& Pt(int32_t v) const { return P[Abs(v)]; }
    double Z(int32_t v) const { return P[Abs(v)].Z; }
    // The point's clipCode serves as scratch space for the run: grid cell count in the upper bits,
    // apex marks in the lowest two. Run clears it first, so whatever it held before is lost.
    uint8_t& Count(int32_t v) { return P[Abs(v)].clipCode; }
    bool Flip(int32_t line) { return FlipTinLine(L, line); }
    bool Convex(int32_t line) const { return IsTinQuadConvex(T[line], P); }

    void Classify();
    void Protect();
    void PairedFlips();
    void FlatDiagonals();
    bool Loop(int loop);
    void ClassifyApexes();
    void ChainFrom(int32_t line, int loop, int32_t* flipped);
    void FinalPass();

    stTinLineLists& L;
    stRndPoint* P;
    stTriLine* T;
    int32_t m_Total = 0;
    int m_Loop = 0;
};

// Gives every line its starting flag and counts regular grid cells at the points. A line with four
// usable corners is treated as the diagonal of a cell, and each cell found adds one step to all
// its corners.
void CRidgeValley::Classify()
{
    const double cosLimit = std::cos(GRID_ANGLE_DEG * M_PI / 180.0);
    for (int32_t i = 1; i <= L.lineCount; ++i) {
        stTriLine& l = T[i];
        // This test has to come before anything takes the absolute value of left or reads it as a
        // point number, since TRI_NO_SIDE is a marker and names no point.
        if (!HasLeft(l)) {
            l.flag = FLAG_EXCLUDED;
            continue;
        }
        if (l.left < 0 && l.right < 0) {
            l.start = -std::abs(l.start);
            l.end = -std::abs(l.end);
            l.flag = FLAG_EXCLUDED;
            continue;
        }
        // A start still negative here is cleared together with end and left. The passes use the
        // sign of start for their own flips, so a mark left standing would keep FinalPass from
        // looking at the line.
        if (l.start < 0) {
            l.start = -l.start;
            l.end = std::abs(l.end);
            l.left = std::abs(l.left);
        }
        l.flag = FLAG_FREE;
        const stRndPoint &a = Pt(l.start), &b = Pt(l.end), &lp = Pt(l.left), &rp = Pt(l.right);
        if (Underscored(a) || Underscored(b) || Underscored(lp) || Underscored(rp)) l.flag = FLAG_EXCLUDED;
        // From here on only the grid count is at stake; the flag is already settled. A start
        // height such as 12.0 counts no cell, one such as 12.35 goes on to the shape tests.
        if (a.Z - std::floor(a.Z) < GRID_FRACTION_MIN) continue;
        const double al = PlanLength(a, lp), br = PlanLength(b, rp), ar = PlanLength(a, rp), bl = PlanLength(b, lp);
        if (br <= 0.0 || bl <= 0.0 || al <= 0.0 || ar <= 0.0) continue;
        // Opposite sides must agree within a fifth: 10 against 9 gives 0.11 and passes, 10 against
        // 8 gives 0.25 and fails. The zero lengths were turned away above, so no division here is
        // by zero.
        if (std::fabs(al / br - 1.0) > GRID_RATIO_TOL || std::fabs(ar / bl - 1.0) > GRID_RATIO_TOL) continue;
        if (std::min(al, ar) < GRID_SHORT_MIN * std::max(al, ar)) continue;
        const double cosine = ((lp.X - a.X) * (rp.X - a.X) + (lp.Y - a.Y) * (rp.Y - a.Y)) / (al * ar);
        if (std::fabs(cosine) > cosLimit) continue;
        for (const int32_t v : {l.start, l.end, l.left, l.right})
            if (Count(v) < COUNT_GRID_FULL) Count(v) = static_cast<uint8_t>(Count(v) + COUNT_GRID_STEP);
    }
}

// Needs the finished counts of Classify, because the cells around one corner come from lines
// anywhere in the list. Only level lines whose four corners all touch at least two grid cells
// become protected.
void CRidgeValley::Protect()
{
    for (int32_t i = 1; i <= L.lineCount; ++i) {
        stTriLine& l = T[i];
        if (l.flag != FLAG_FREE || Z(l.start) != Z(l.end)) continue;
        if (Count(l.start) >= COUNT_PROTECT && Count(l.end) >= COUNT_PROTECT && Count(l.left) >= COUNT_PROTECT &&
            Count(l.right) >= COUNT_PROTECT)
            l.flag |= FLAG_PROTECTED;
    }
}

// Flips two neighbouring lines together so that the second flip joins two equally high points with
// consecutive numbers. Flipping line i makes target the near apex of the partner line; flipping
// the partner then draws the line from target to far.
void CRidgeValley::PairedFlips()
{
    for (int32_t i = 1; i <= L.lineCount; ++i) {
        const stTriLine& l = T[i];
        if (l.flag != FLAG_FREE || !HasLeft(l)) continue;
        const int32_t a = Abs(l.start), b = Abs(l.end), lp = Abs(l.left), rp = Abs(l.right);
        const double za = Z(a), zb = Z(b), zl = Z(lp), zr = Z(rp);
        // Left out are level lines, lines with equally high apexes (FlatDiagonals handles those)
        // and quadrilaterals with two opposite level sides.
        if (za == zb || zr == zl || (za == zl && zb == zr) || (za == zr && zb == zl)) continue;
        int32_t partner = 0, far = 0, target = 0;
        bool forward = false;
        if (zr == za || zr == zb) {
            // The partner is the line on side A-R, its far apex beyond that side.
            target = lp;
            if ((partner = L.FindDirected(rp, a)) != 0) forward = false;
            else if ((partner = L.FindDirected(a, rp)) != 0) forward = true;
            if (partner) far = forward ? T[partner].right : T[partner].left;
        } else if (zl == za || zl == zb) {
            target = rp;
            if ((partner = L.FindDirected(lp, b)) != 0) forward = false;
            else if ((partner = L.FindDirected(b, lp)) != 0) forward = true;
            if (partner) far = forward ? T[partner].right : T[partner].left;
        } else {
            continue;
        }
        if (!partner || T[partner].flag != FLAG_FREE) continue;
        far = (far == TRI_NO_SIDE) ? 0 : Abs(far);
        // A border side has no far apex and ends the attempt. Otherwise far and target must be
        // numbered next to each other and be exactly level: points 41 and 42 at the same height
        // qualify, 41 and 43 do not.
        if (far == 0 || std::abs(far - target) != 1 || Z(far) != Z(target)) continue;
        if (!Convex(i) || !Convex(partner)) continue;
        // Both lines go, or neither: a flip of the line alone is taken back.
        if (!Flip(i)) continue;
        Mark(T[i]);
        if (Flip(partner)) {
            Mark(T[partner]);
            m_Total += 2;
        } else {
            // A second flip joins the original two points again, though the line may now run the
            // other way. The signs are cleared after it, because a flip carries the sign of start
            // over to both new ends.
            Flip(i);
            Unmark(T[i]);
        }
    }
}

// Replaces a line that crosses a level by the level line between its two apexes, provided those
// have consecutive numbers.
void CRidgeValley::FlatDiagonals()
{
    for (int32_t i = 1; i <= L.lineCount; ++i) {
        const stTriLine& l = T[i];
        if (l.flag != FLAG_FREE || !HasLeft(l)) continue;
        const double za = Z(l.start), zb = Z(l.end), zl = Z(l.left), zr = Z(l.right);
        if (zl != zr || za == zb || std::abs(Abs(l.right) - Abs(l.left)) != 1) continue;
        // The product is negative only when one end lies above the apexes and the other below.
        // With apexes at 10, ends at 11 and 9 give -1 and the line is flipped; ends at 10.03 and
        // 9.97 give -0.0009 and it stays.
        if ((zb - zr) * (za - zr) >= FLAT_DIAGONAL_SPREAD) continue;
        if (Flip(i)) {
            Mark(T[i]);
            ++m_Total;
        }
    }
}

// Marks the flat apex beside a level line: valley when the apex opposite is higher, ridge when it
// is lower. Only the two mark bits are cleared first, so the grid counts survive. One point can
// collect both marks from different lines.
void CRidgeValley::ClassifyApexes()
{
    for (int32_t k = 1; k <= L.pointCount; ++k)
        P[k].clipCode &= static_cast<uint8_t>(~(APEX_VALLEY | APEX_RIDGE));
    for (int32_t i = 1; i <= L.lineCount; ++i) {
        const stTriLine& l = T[i];
        if (l.flag == FLAG_EXCLUDED || !HasLeft(l) || Z(l.start) != Z(l.end)) continue;
        const double z = Z(l.start), zl = Z(l.left), zr = Z(l.right);
        int32_t u = 0;
        uint8_t bit = 0;
        if (zr > zl) {
            if (std::fabs(zl - z) <= LEVEL_TOL) u = l.left, bit = APEX_VALLEY;
            else if (std::fabs(zr - z) <= LEVEL_TOL) u = l.right, bit = APEX_RIDGE;
        } else if (zl > zr) {
            if (std::fabs(zr - z) <= LEVEL_TOL) u = l.right, bit = APEX_VALLEY;
            else if (std::fabs(zl - z) <= LEVEL_TOL) u = l.left, bit = APEX_RIDGE;
        }
        if (!u) continue;
        const bool isLeft = u == l.left;
        // For the right apex the ends are swapped, so one formula serves both sides of the line.
        const stRndPoint& e = Pt(isLeft ? l.start : l.end);
        const stRndPoint& v = Pt(isLeft ? l.end : l.start);
        const stRndPoint& up = Pt(u);
        const double dX = v.X - e.X, dY = v.Y - e.Y;
        const double mX = -dY, mY = dX;
        // The line turned by a quarter keeps its length, so the shift is 0.7 of the line's length.
        // The cosine limit of 0.5 then accepts an apex whose shifted direction is within 60
        // degrees of that normal.
        const double wX = (up.X - e.X) + APEX_NORMAL_SHIFT * mX, wY = (up.Y - e.Y) + APEX_NORMAL_SHIFT * mY;
        const double nm = std::hypot(mX, mY), nw = std::hypot(wX, wY);
        if (nm <= 0.0 || nw <= 0.0) continue;
        if ((mX * wX + mY * wY) / (nm * nw) > APEX_COS_MIN) Count(u) |= bit;
    }
}

// Starts at a level line with a flat triangle on one side and a sloping one on the other, gathers
// level lines across adjoining flat triangles, then flips them in that order. The results fan out
// from the off-level apex O to the flat apexes, so each new triangle has a corner off the level.
// Flips are added to both m_Total and *flipped.
void CRidgeValley::ChainFrom(int32_t line, int loop, int32_t* flipped)
{
    const stTriLine& l = T[line];
    const double z = Z(l.start);
    const bool leftFlat = std::fabs(Z(l.left) - z) <= LEVEL_TOL;
    const bool rightFlat = std::fabs(Z(l.right) - z) <= LEVEL_TOL;
    // Exactly one side may be flat. With both flat there is no apex O to fan from, and with
    // neither flat there is nothing to remove.
    if (leftFlat == rightFlat) return;
    const int32_t p = leftFlat ? Abs(l.start) : Abs(l.end);
    const int32_t q = leftFlat ? Abs(l.end) : Abs(l.start);
    const int32_t f = leftFlat ? Abs(l.left) : Abs(l.right);
    const int32_t o = leftFlat ? Abs(l.right) : Abs(l.left);
    const stRndPoint &P0 = P[p], &Q0 = P[q], &F0 = P[f], &O0 = P[o];
    const double pqX = Q0.X - P0.X, pqY = Q0.Y - P0.Y;
    const double pq2 = pqX * pqX + pqY * pqY;
    if (pq2 <= 0.0) return;
    // t is the foot of F along P-Q, 0 at P and 1 at Q; spread is 0 at the middle and 1 at either
    // end. A foot at t = 1.25 gives 1.5 and passes, t = 1.6 gives 2.2 and ends the attempt.
    const double t = ((F0.X - P0.X) * pqX + (F0.Y - P0.Y) * pqY) / pq2;
    const double spread = std::fabs(0.5 - t) * 2.0;
    if (spread > CHAIN_T_SPREAD) return;
    // The cross product divided by the squared length gives a height as a share of P-Q, so the
    // limits below hold at any scale.
    const double hF = std::fabs((F0.X - P0.X) * pqY - (F0.Y - P0.Y) * pqX) / pq2;
    const double hO = std::fabs((O0.X - P0.X) * pqY - (O0.Y - P0.Y) * pqX) / pq2;
    // In the first loop a matching mark on P or Q is enough to hold the line back. Later loops
    // hold it back only when the flat triangle is tall, or fairly tall with its foot near or past
    // an end.
    const bool marked = [&](uint8_t bit) {
        if (!((Count(p) & bit) || (Count(q) & bit))) return false;
        return loop == 0 || (hF > MARKED_LOW_HEIGHT && spread > MARKED_T_SPREAD) || hF > MARKED_HIGH_HEIGHT;
    }(O0.Z > z ? APEX_VALLEY : APEX_RIDGE);
    const double ratio = hO > 0.0 ? hF / hO : HUGE_VAL;
    if (O0.Z > z ? ratio > VALLEY_HEIGHT_RATIO : ratio > RIDGE_HEIGHT_RATIO) return;
    if (marked) return;
    if (std::abs(p - q) == 1 && hF > NEIGHBOUR_HEIGHT) return;
    if (!Convex(line)) return;

    const double pf = PlanLength(P0, F0), pqLen = std::sqrt(pq2);
    bool rightAngle = false;
    if (pf > 0.0) {
        const double c1 = std::fabs((F0.X - P0.X) * pqX + (F0.Y - P0.Y) * pqY) / (pf * pqLen);
        const double c2 = std::fabs((Q0.X - F0.X) * pqX + (Q0.Y - F0.Y) * pqY) / (pf * pqLen);
        rightAngle = c1 < TENTH || c2 < TENTH;
    }
    if (rightAngle) {
        const stRndPoint &A = Pt(l.start), &B = Pt(l.end), &R = Pt(l.right), &Lp = Pt(l.left);
        const double rlX = Lp.X - R.X, rlY = Lp.Y - R.Y;
        // da and db are the distances of the line's ends from the new diagonal R-L, both scaled by
        // its length. The smaller must be at least 1/64 of the sum: 1 against 80 fails because
        // 81/64 is 1.27. This keeps very thin triangles from arising.
        const double da = std::fabs((A.X - R.X) * rlY - (A.Y - R.Y) * rlX);
        const double db = std::fabs((B.X - R.X) * rlY - (B.Y - R.Y) * rlX);
        if (da < SIDE_SHARE_MIN * (da + db) || db < SIDE_SHARE_MIN * (da + db)) return;
    }

    // The chain of flat lines across neighbouring flat triangles.
    std::vector<int32_t> chain{line};
    int32_t cp = p, cq = q, cf = f, k = 0;
    // Each step leaves the current flat triangle through one of its two other sides. A break only
    // ends the search; the lines gathered so far still go on to the checks and flips below.
    for (int step = 0; step < CHAIN_MAX_STEPS && static_cast<int>(chain.size()) < CHAIN_MAX_LINES; ++step) {
        struct Candidate {
            int32_t line, newP, newQ, apex;
        };
        Candidate found[2];
        int nFound = 0;
        // P -> F and F -> Q have the far triangle on their left, Q -> F and F -> P on their right.
        const struct {
            int32_t from, to;
            bool leftApex;
            bool sidePF;
        } tries[] = {{cp, cf, true, true}, {cf, cq, true, false}, {cq, cf, false, false}, {cf, cp, false, true}};
        for (const auto& tr : tries) {
            if (nFound == 2) break;
            const int32_t c = L.FindDirected(tr.from, tr.to);
            if (!c || !HasLeft(T[c])) continue;
            const int32_t apex = tr.leftApex ? T[c].left : T[c].right;
            if (apex == TRI_NO_SIDE || apex == 0) continue;
            if (std::fabs(Z(T[c].start) - z) > LEVEL_TOL || std::fabs(Z(T[c].end) - z) > LEVEL_TOL ||
                std::fabs(Z(apex) - z) > LEVEL_TOL)
                continue;
            found[nFound++] = tr.sidePF ? Candidate{c, cp, cf, Abs(apex)} : Candidate{c, cf, cq, Abs(apex)};
        }
        // When the flat area forks, the longer side is followed.
        if (nFound == 0) break;
        Candidate next = found[0];
        if (nFound == 2) {
            const double l0 = PlanLength(Pt(T[found[0].line].start), Pt(T[found[0].line].end));
            const double l1 = PlanLength(Pt(T[found[1].line].start), Pt(T[found[1].line].end));
            next = l0 > l1 ? found[0] : found[1];
        }
        const stTriLine& nl = T[next.line];
        // Lines between consecutively numbered points are kept as they are, so the chain ends at
        // them. A protected line gets past this test and is counted after the search.
        if ((nl.flag & FLAG_LOW_BITS) || std::abs(Abs(nl.start) - Abs(nl.end)) == 1) break;
        if (std::find(chain.begin(), chain.end(), next.line) != chain.end()) break;
        const stRndPoint &NP = P[next.newP], &NQ = P[next.newQ], &J = P[next.apex];
        const double nX = NQ.X - NP.X, nY = NQ.Y - NP.Y;
        const double n2 = nX * nX + nY * nY;
        if (n2 <= 0.0) break;
        const double proj = ((J.X - NP.X) * nX + (J.Y - NP.Y) * nY) / n2;
        const double dist = std::fabs((J.X - NP.X) * nY - (J.Y - NP.Y) * nX) / std::sqrt(n2);
        if (proj < CHAIN_PROJ_LOW || proj > CHAIN_PROJ_HIGH || dist > CHAIN_APEX_DISTANCE * std::sqrt(n2)) break;
        // K is the apex behind the first step. It is kept because the second flip of the chain
        // draws the line O-K, which the right-angle check below examines.
        if (chain.size() == 1) k = next.apex;
        chain.push_back(next.line);
        cp = next.newP, cq = next.newQ, cf = next.apex;
    }

    int protectedCount = 0;
    for (const int32_t c : chain)
        if (T[c].flag & FLAG_PROTECTED) ++protectedCount;
    if (protectedCount >= CHAIN_PROTECTED_LIMIT) return;
    if (rightAngle && chain.size() > 1) {
        const stRndPoint &A = Pt(T[line].start), &B = Pt(T[line].end), &Op = P[o], &K = P[k];
        const double okX = K.X - Op.X, okY = K.Y - Op.Y;
        const double sa = (A.X - Op.X) * okY - (A.Y - Op.Y) * okX;
        const double sb = (B.X - Op.X) * okY - (B.Y - Op.Y) * okX;
        if (sa * sb >= 0.0) return;
    }
    // The order matters: each flip makes O the near apex of the next line in the chain. Once one
    // line cannot be flipped, the later ones would still face a flat triangle, so the rest is
    // dropped. Flips already made stay.
    for (const int32_t c : chain) {
        if (T[c].flag != FLAG_FREE || !Flip(c)) break;
        Mark(T[c]);
        ++m_Total;
        ++*flipped;
    }
}

bool CRidgeValley::Loop(int loop)
{
    ClassifyApexes();
    // An excluded line goes from 3 to 2 here, which still fails both the FLAG_LOW_BITS and the
    // FLAG_FREE tests, so it stays out of the flips.
    for (int32_t i = 1; i <= L.lineCount; ++i)
        if (T[i].flag & 0x01) T[i].flag &= ~0x01;
    int32_t flipped = 0;
    for (int32_t i = 1; i <= L.lineCount; ++i) {
        const stTriLine& l = T[i];
        if ((l.flag & FLAG_LOW_BITS) || !HasLeft(l)) continue;
        if (std::fabs(Z(l.start) - Z(l.end)) > LEVEL_TOL) continue;
        ChainFrom(i, loop, &flipped);
    }
    ShowLoopText(m_Total, loop + 1);
    return flipped > 0;
}

void CRidgeValley::FinalPass()
{
    for (int32_t i = 1; i <= L.lineCount; ++i) {
        if (T[i].flag != FLAG_FREE) continue;
        if (IsRidgeValleyFlip(L, i) && Flip(i)) {
            Mark(T[i]);
            ++m_Total;
        }
    }
}

// The order is fixed: Classify sets the flags and counts that Protect reads, and Protect must
// finish before the first flip pass. Chain loops repeat until one flips nothing, at most MAX_LOOPS
// times, because a flip can open the way for another chain.
int32_t CRidgeValley::Run()
{
    for (int32_t k = 1; k <= L.pointCount; ++k) P[k].clipCode = 0;
    Classify();
    Protect();
    PairedFlips();
    FlatDiagonals();
    for (m_Loop = 0; m_Loop < MAX_LOOPS; ++m_Loop)
        if (!Loop(m_Loop)) break;
    FinalPass();
    ShowLoopText(m_Total, std::min(m_Loop + 1, MAX_LOOPS));
    for (int32_t i = 1; i <= L.lineCount; ++i) T[i].flag = 0;
    return m_Total;
}

} // namespace

// ---- Line lists and the flip ---------------------------------------------------------------

bool stTinLineLists::Build(stRndPoint* pts, int32_t nPoints, stTriLine* lns, int32_t nLines)
{
    points = pts;
    lines = lns;
    pointCount = nPoints;
    lineCount = nLines;
    try {
        head.assign(static_cast<size_t>(nPoints) + 1, 0);
        tail.assign(static_cast<size_t>(nPoints) + 1, 0);
        next.assign(static_cast<size_t>(nLines) + 1, 0);
        prev.assign(static_cast<size_t>(nLines) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t i = 1; i <= nLines; ++i) {
        const int32_t s = Abs(lns[i].start);
        if (s < 1 || s > nPoints) continue;
        prev[i] = tail[s];
        if (tail[s]) next[tail[s]] = i;
        else head[s] = i;
        tail[s] = i;
    }
    return true;
}

// Finds the line running from p to q in that direction only, ignoring signs, by walking the lines
// that start at p. Returns 0 when there is none or p is not a point number.
int32_t stTinLineLists::FindDirected(int32_t p, int32_t q) const
{
    p = Abs(p);
    q = Abs(q);
    if (p < 1 || p > pointCount) return 0;
    for (int32_t i = head[p]; i; i = next[i])
        if (Abs(lines[i].end) == q) return i;
    return 0;
}

int32_t stTinLineLists::FindSide(int32_t p, int32_t q, bool* forward) const
{
    if (const int32_t i = FindDirected(p, q)) {
        *forward = true;
        return i;
    }
    *forward = false;
    return FindDirected(q, p);
}

// Call it after the new start has been stored: the old list is found through oldStart, the new one
// through the line itself. Only the start decides the list, so a change of end alone needs no
// relinking.
void stTinLineLists::Relink(int32_t line, int32_t oldStart)
{
    oldStart = Abs(oldStart);
    if (prev[line]) next[prev[line]] = next[line];
    else head[oldStart] = next[line];
    if (next[line]) prev[next[line]] = prev[line];
    else tail[oldStart] = prev[line];
    const int32_t s = Abs(lines[line].start);
    next[line] = 0;
    prev[line] = tail[s];
    if (tail[s]) next[tail[s]] = line;
    else head[s] = line;
    tail[s] = line;
}

bool IsTinQuadConvex(const stTriLine& line, const stRndPoint* points)
{
    if (line.left == TRI_NO_SIDE) return false;
    const stRndPoint &A = points[Abs(line.start)], &B = points[Abs(line.end)];
    const stRndPoint &L = points[Abs(line.left)], &R = points[Abs(line.right)];
    // The sign tells on which side of the line R-L a point lies. A and B must be strictly on
    // opposite sides; a value of zero means three corners in one line, where a flip would give a
    // triangle without area.
    auto side = [&](const stRndPoint& p) { return (p.Y - R.Y) * -(L.X - R.X) + (p.X - R.X) * (L.Y - R.Y); };
    return side(A) * side(B) < 0.0;
}

// Turns the line into the other diagonal of its quadrilateral and gives the four sides their new
// apexes. Everything that can fail is checked before the first write, so false means that nothing
// was changed.
bool FlipTinLine(stTinLineLists& lists, int32_t index)
{
    stTriLine* T = lists.lines;
    stTriLine& line = T[index];
    if (line.left == TRI_NO_SIDE || !IsTinQuadConvex(line, lists.points)) return false;
    const int32_t a = Abs(line.start), b = Abs(line.end), l = Abs(line.left), r = Abs(line.right);
    // The sides in the quadrilateral's order A-L, L-B, B-R, R-A and the apex each gets.
    const int32_t from[4] = {a, l, b, r}, to[4] = {l, b, r, a}, apex[4] = {r, r, l, l};
    int32_t side[4];
    bool forward[4];
    for (int k = 0; k < 4; ++k)
        if ((side[k] = lists.FindSide(from[k], to[k], &forward[k])) == 0) return false;
    // A forward side has the quadrilateral on its right. So c1 counts the sides that will hold the
    // new triangle at A on their right, c2 those for the triangle at B. With both at 0, the
    // flipped line could serve only one of them and the other would have no line owning it.
    const int c1 = int(forward[0]) + int(forward[3]);
    const int c2 = int(forward[1]) + int(forward[2]);
    if (c1 == 0 && c2 == 0) return false;
    for (int k = 0; k < 4; ++k) {
        stTriLine& s = T[side[k]];
        const int32_t v = s.right < 0 ? -apex[k] : apex[k];
        if (forward[k]) s.right = v;
        else s.left = v;
    }
    const int32_t o = line.start < 0 ? -1 : 1, m = line.right < 0 ? -1 : 1;
    const int32_t oldStart = line.start;
    // The new line takes on its right the triangle with fewer such sides. For c1 = 0 and c2 = 2 it
    // runs L to R with A on the right, so both triangles have an owning line. Signs carry over:
    // that of start to both ends, that of right to both apexes.
    if (c1 < c2) {
        line.start = o * l, line.end = o * r, line.right = m * a, line.left = m * b;
    } else {
        line.start = o * r, line.end = o * l, line.right = m * b, line.left = m * a;
    }
    lists.Relink(index, oldStart);
    return true;
}

// Decides on the shape alone and changes nothing. The line must be exactly level and form a fold
// with both apexes on the same side of its height, and the four triangles around the quadrilateral
// must bend the opposite way.
bool IsRidgeValleyFlip(const stTinLineLists& lists, int32_t index)
{
    const stTriLine& line = lists.lines[index];
    if (line.left == TRI_NO_SIDE || line.start < 0) return false;
    const stRndPoint* P = lists.points;
    const stRndPoint &A = P[Abs(line.start)], &B = P[Abs(line.end)], &Lp = P[Abs(line.left)], &R = P[Abs(line.right)];
    const double z = A.Z;
    if (B.Z != z) return false;
    const Vec3 n1 = Cross(Sub(B, A), Sub(Lp, A));
    // The sign tells on which side of the left triangle's plane the right apex lies. Zero means
    // that all four points share one plane, where a flip would not change the surface.
    const double s = Dot(Sub(R, A), n1);
    bool valley;
    if (s > 0.0) {
        if (Lp.Z < z || R.Z < z) return false;
        valley = true;
    } else if (s < 0.0) {
        if (Lp.Z > z || R.Z > z) return false;
        valley = false;
    } else {
        return false;
    }
    const Vec3 n2 = Cross(Sub(R, A), Sub(B, A));
    const int32_t a = Abs(line.start), b = Abs(line.end), l = Abs(line.left), r = Abs(line.right);
    const int32_t from[4] = {a, l, b, r}, to[4] = {l, b, r, a};
    for (int k = 0; k < 4; ++k) {
        bool forward = false;
        const int32_t si = lists.FindSide(from[k], to[k], &forward);
        if (!si) return false;
        // A forward side has the quadrilateral on its right, so the outer triangle's apex is its
        // left one. At the border there is none, and the line is refused.
        const int32_t apex = forward ? lists.lines[si].left : lists.lines[si].right;
        if (apex == 0 || apex == TRI_NO_SIDE) return false;
        const Vec3& n = k < 2 ? n1 : n2;
        const Vec3 j = Sub(P[Abs(apex)], A);
        const double nn = Norm(n) * Norm(j);
        if (nn <= 0.0) return false;
        const double c = Dot(n, j) / nn;
        // A limit of 0.08 on the cosine asks for an outer apex about 4.6 degrees off the plane,
        // seen from A. A valley with one outer apex at -0.05 is refused, even if the other three
        // pass.
        if (valley ? !(c < -OUTER_COS) : !(c > OUTER_COS)) return false;
    }
    return true;
}

// Returns the number of flips; 0 also stands for no TIN or no memory for the lists. The TIN is
// marked as modified even without a flip, since Classify may already have changed signs in the
// lines.
int32_t CorrectRidgeValley()
{
    if (!g_RndPoints || !g_TriLines || g_TriLineCount <= 0) return 0;
    stTinLineLists lists;
    if (!lists.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount)) return 0;
    ShowStatusText(LoadStringOrEmpty(IDS_REORDERING));
    CRidgeValley run(lists);
    const int32_t flips = run.Run();
    MarkModified(DATA_PART_TIN, 1);
    return flips;
}
