// Steepest-descent paths over the TIN. Inside a triangle the water runs along the
// plane's downhill vector to the edge ahead; at an edge it either enters the
// neighbour or, when the neighbour drains back onto the edge, runs along the edge
// to its lower end; from a vertex it leaves by the steepest falling line (or, on
// level ground, in the direction it came). Every path is bounded by a work budget
// and stops at a vertex it already passed.

#include "FlowLines.h"

#include "app/DataStore.h"
#include "tin/TriMeshSearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double ON_EDGE = 1e-10;           // plan distance from an edge that counts as on it
constexpr double EDGE_ULPS = 16.0;          // ... at least this many steps of the coordinates' last place
constexpr double NO_CROSSING = 1e16;        // parameter of an edge the direction runs parallel to
constexpr double FLAT_RUN = 1e20;           // run per unit drop on a flat triangle
constexpr double RESTART_SELF = 0.984375;   // restart point: 63/64 of the vertex ...
constexpr double RESTART_OTHER = 0.0078125; // ... and 1/128 of each other corner

struct Pt {
    double X, Y, Z;
};

// The plan distance from an edge that counts as on it at p. A place where the
// water crosses an edge is computed from its coordinates, which at survey
// coordinates (millions of metres) are held only to some 5e-10 m: the next
// triangle must still take it as on its side.
double OnEdgeAt(const stFlowPoint& p)
{
    return std::max(ON_EDGE, EDGE_ULPS * DBL_EPSILON * std::max(std::fabs(p.X), std::fabs(p.Y)));
}

inline const stRndPoint& P(const CFlowTin& t, int32_t i) { return t.m_Points[i]; }

inline bool ValidPoint(const CFlowTin& t, int32_t p) { return p >= 1 && p <= t.m_PointCount; }

}  // namespace

double FlowDownhill(const stRndPoint& s, const stRndPoint& e, const stRndPoint& r, double* gx, double* gy)
{
    *gx = (r.Y - s.Y) * (e.Z - s.Z) - (r.Z - s.Z) * (e.Y - s.Y);
    *gy = (r.Z - s.Z) * (e.X - s.X) - (r.X - s.X) * (e.Z - s.Z);
    return *gx * *gx + *gy * *gy;
}

namespace {

stFlowPoint Restart(const stRndPoint& v, const stRndPoint& a, const stRndPoint& b)
{
    return {RESTART_SELF * v.X + RESTART_OTHER * a.X + RESTART_OTHER * b.X,
            RESTART_SELF * v.Y + RESTART_OTHER * a.Y + RESTART_OTHER * b.Y,
            RESTART_SELF * v.Z + RESTART_OTHER * a.Z + RESTART_OTHER * b.Z};
}

// The part of a step shared by the seed search and the walk: direction, exit
// edge and exit point. onEdge: the caller's on-edge bits. Returns the code
// before the flat sign.
int32_t StepFrom(const stRndPoint& S, const stRndPoint& E, const stRndPoint& R, double d[2], const stFlowPoint& p,
                 bool insideTest, int32_t* onEdgeBits, stFlowPoint* exit, double* travel, bool* flat)
{
    double gx, gy;
    const double g2 = FlowDownhill(S, E, R, &gx, &gy);
    double run;
    *flat = g2 <= FLOW_FLAT_GRADIENT;
    if (*flat) {
        run = FLAT_RUN;
    } else {
        const double g = std::sqrt(g2);
        d[0] = gx / g;
        d[1] = gy / g;
        run = -((E.X - S.X) * (R.Y - S.Y) - (E.Y - S.Y) * (R.X - S.X)) / g;
    }
    const stRndPoint* ends[3][2] = {{&S, &E}, {&E, &R}, {&R, &S}};
    double s[3], r[3], t[3];
    for (int k = 0; k < 3; ++k) {
        const stRndPoint& a = *ends[k][0];
        const stRndPoint& b = *ends[k][1];
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        const double nx = (b.Y - a.Y) / len, ny = -(b.X - a.X) / len;
        s[k] = nx * (p.X - a.X) + ny * (p.Y - a.Y);
        r[k] = nx * d[0] + ny * d[1];
        t[k] = r[k] != 0.0 ? -s[k] / r[k] : NO_CROSSING;
    }
    if (insideTest) {
        const double onEdge = OnEdgeAt(p);
        for (double sk : s)
            if (sk < -onEdge)
                return 0;
        *onEdgeBits = (std::fabs(s[0]) < onEdge ? 1 : 0) | (std::fabs(s[1]) < onEdge ? 2 : 0) |
                      (std::fabs(s[2]) < onEdge ? 4 : 0);
    }
    // Indices 0, 1, 2 are edge codes 1, 2, 4.
    int32_t code = 0;
    double tt = 0.0;
    if (r[2] < 0.0) {
        code = 4;
        tt = t[2];
    } else if (r[1] < 0.0) {
        code = 2;
        tt = t[1];
    } else if (r[0] < 0.0) {
        code = 1;
        tt = t[0];
    }
    if (r[0] < 0.0 && t[0] < tt) {
        code = 1;
        tt = t[0];
    }
    if (r[1] < 0.0 && t[1] < tt) {
        code = 2;
        tt = t[1];
    }
    *exit = {p.X + tt * d[0], p.Y + tt * d[1], p.Z - tt / run};
    *travel = tt < 0.0 ? 0.0 : tt;
    if (insideTest ? tt < 0.0 : code == 0)
        return *onEdgeBits;
    return code;
}

// Barycentric weights of (x, y) in the right-side triangle of a line, as the
// height look-up takes them; false when the point is outside.
bool Weights(const stRndPoint& S, const stRndPoint& E, const stRndPoint& R, double x, double y, double* wS,
             double* wE, double* wR)
{
    *wR = (S.X - E.X) * (y - S.Y) + (x - S.X) * (E.Y - S.Y);
    if (*wR < 0.0)
        return false;
    *wS = (E.X - R.X) * (y - E.Y) + (x - E.X) * (R.Y - E.Y);
    if (*wS < 0.0)
        return false;
    *wE = (S.Y - R.Y) * (x - R.X) + (R.X - S.X) * (y - R.Y);
    return *wE >= 0.0;
}

}  // namespace

// ---- The TIN and its vertex line lists ----------------------------------------

CFlowTin::CFlowTin() = default;
CFlowTin::~CFlowTin() = default;

void CFlowTin::Clear()
{
    m_Points = nullptr;
    m_Lines = nullptr;
    m_PointCount = m_LineCount = 0;
    m_StartFirst.clear();
    m_ByStart.clear();
    m_EndFirst.clear();
    m_ByEnd.clear();
    m_Grid.reset();
}

bool CFlowTin::Build(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                     bool withGrid)
{
    Clear();
    m_Points = points;
    m_PointCount = pointCount;
    m_Lines = lines;
    m_LineCount = lineCount;
    try {
        auto file = [&](std::vector<int32_t>& first, std::vector<int32_t>& list, bool byStart) {
            first.assign(static_cast<size_t>(pointCount) + 2, 0);
            for (int32_t i = 1; i <= lineCount; ++i) {
                const int32_t p = TriPoint(byStart ? lines[i].start : lines[i].end);
                if (p >= 1 && p <= pointCount)
                    ++first[p + 1];
            }
            for (int32_t p = 1; p <= pointCount; ++p)
                first[p + 1] += first[p];
            list.assign(first[pointCount + 1], 0);
            std::vector<int32_t> fill(first.begin(), first.end() - 1);
            for (int32_t i = 1; i <= lineCount; ++i) {
                const int32_t p = TriPoint(byStart ? lines[i].start : lines[i].end);
                if (p >= 1 && p <= pointCount)
                    list[fill[p]++] = i;
            }
        };
        file(m_StartFirst, m_ByStart, true);
        file(m_EndFirst, m_ByEnd, false);
        if (withGrid && lineCount > 0) {
            m_Grid = std::make_unique<CTriMeshSearch>();
            if (m_Grid->BuildGrid(points, pointCount, lines, lineCount) != 0)
                throw std::bad_alloc();
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    return true;
}

int32_t CFlowTin::FindTriangle(double x, double y, double w[3], int32_t* s, int32_t* e, int32_t* r) const
{
    auto holds = [&](int32_t line) {
        return FlowTriangle(*this, line, s, e, r) &&
               Weights(m_Points[*s], m_Points[*e], m_Points[*r], x, y, &w[0], &w[1], &w[2]) &&
               w[0] + w[1] + w[2] >= ON_EDGE;
    };
    if (m_Grid && m_Grid->IsBuilt()) {
        // The grid's border band also answers just outside the TIN: the exact test
        // decides.
        double z;
        const int32_t line = m_Grid->FindZ(x, y, &z);
        return line > 0 && holds(line) ? line : 0;
    }
    for (int32_t i = 1; i <= m_LineCount; ++i)
        if (holds(i))
            return i;
    return 0;
}

bool FlowTriangle(const CFlowTin& tin, int32_t line, int32_t* s, int32_t* e, int32_t* r)
{
    if (line < 1 || line > tin.m_LineCount)
        return false;
    const stTriLine& l = tin.m_Lines[line];
    *s = TriPoint(l.start);
    *e = TriPoint(l.end);
    *r = l.right == TRI_NO_SIDE ? 0 : TriPoint(l.right);
    return ValidPoint(tin, *s) && ValidPoint(tin, *e) && ValidPoint(tin, *r);
}

// ---- Height under a plan point -------------------------------------------------

int32_t TinHeightAtPoint(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                         double x, double y, double* z)
{
    for (int32_t i = 1; i <= lineCount; ++i) {
        const int32_t s = TriPoint(lines[i].start), e = TriPoint(lines[i].end);
        const int32_t r = lines[i].right == TRI_NO_SIDE ? 0 : TriPoint(lines[i].right);
        if (s < 1 || e < 1 || r < 1 || s > pointCount || e > pointCount || r > pointCount)
            continue;
        double wS, wE, wR;
        if (!Weights(points[s], points[e], points[r], x, y, &wS, &wE, &wR))
            continue;
        const double sum = wS + wE + wR;
        if (sum <= 0.0)
            continue;
        *z = (wR * points[r].Z + wS * points[s].Z + wE * points[e].Z) / sum;
        return i;
    }
    return 0;
}

// ---- One step ------------------------------------------------------------------

int32_t FlowStepInTriangle(const CFlowTin& tin, int32_t line, double d[2], stFlowPoint* exit, double* travel,
                           const stFlowPoint& p)
{
    int32_t s, e, r;
    if (line > 0) {
        if (!FlowTriangle(tin, line, &s, &e, &r))
            return 0;
        int32_t onEdge = 0;
        bool flat;
        const int32_t code = StepFrom(P(tin, s), P(tin, e), P(tin, r), d, p, true, &onEdge, exit, travel, &flat);
        return flat ? -code : code;
    }
    // Seed: the triangle holding the point.
    double wt[3] = {0.0, 0.0, 0.0};
    const int32_t found = tin.FindTriangle(p.X, p.Y, wt, &s, &e, &r);
    int32_t onEdge = (wt[2] < ON_EDGE ? 1 : 0) | (wt[0] < ON_EDGE ? 2 : 0) | (wt[1] < ON_EDGE ? 4 : 0);
    if (!found)
        return 0;
    double gx, gy;
    if (FlowDownhill(P(tin, s), P(tin, e), P(tin, r), &gx, &gy) <= FLOW_FLAT_GRADIENT)
        return 0;
    bool flat;
    const int32_t code = StepFrom(P(tin, s), P(tin, e), P(tin, r), d, p, false, &onEdge, exit, travel, &flat);
    // A line of the same triangle that has the exit edge among its directed edges.
    int32_t a = s, b = e;
    if (code == 2)
        a = e, b = r;
    else if (code == 4)
        a = r, b = s;
    // Lines with (start, end), (end, right) or (right, start) equal to (a, b).
    auto matches = [&](int32_t i) {
        int32_t ls, le, lr;
        return FlowTriangle(tin, i, &ls, &le, &lr) &&
               ((ls == a && le == b) || (le == a && lr == b) || (lr == a && ls == b));
    };
    int32_t best = 0;
    auto offer = [&](const std::vector<int32_t>& first, const std::vector<int32_t>& list, int32_t at) {
        for (int32_t j = first[at]; j < first[at + 1]; ++j)
            if (matches(list[j]) && (best == 0 || list[j] < best))
                best = list[j];
    };
    offer(tin.m_StartFirst, tin.m_ByStart, a);
    offer(tin.m_EndFirst, tin.m_ByEnd, a);
    offer(tin.m_StartFirst, tin.m_ByStart, b);
    return best;
}

int ClassifyFlowEdge(const CFlowTin& tin, int32_t u, int32_t w, int32_t k)
{
    const stRndPoint &U = P(tin, u), &W = P(tin, w), &K = P(tin, k);
    double gx, gy;
    if (FlowDownhill(U, W, K, &gx, &gy) <= FLOW_FLAT_GRADIENT || (W.Y - U.Y) * gx - (W.X - U.X) * gy > 0.0)
        return 0;
    return U.Z > W.Z ? 2 : 1;
}

// ---- Leaving a vertex ----------------------------------------------------------

int32_t FlowLeaveVertexSteepest(const CFlowTin& tin, int32_t v, stFlowPoint* restart)
{
    const stRndPoint& V = P(tin, v);
    double best = 1.0;
    int32_t bestLine = 0;
    auto look = [&](const std::vector<int32_t>& first, const std::vector<int32_t>& list, bool atStart) {
        for (int32_t j = first[v]; j < first[v + 1]; ++j) {
            const int32_t i = list[j];
            const int32_t o = TriPoint(atStart ? tin.m_Lines[i].end : tin.m_Lines[i].start);
            if (!ValidPoint(tin, o))
                continue;
            const double len = std::hypot(P(tin, o).X - V.X, P(tin, o).Y - V.Y);
            if (!(len > 0.0))
                continue;
            const double slope = (P(tin, o).Z - V.Z) / len;
            if (slope > 0.0 || slope > best)
                continue;
            best = slope;
            bestLine = i;
        }
    };
    look(tin.m_StartFirst, tin.m_ByStart, true);
    look(tin.m_EndFirst, tin.m_ByEnd, false);
    if (!bestLine)
        return 0;
    if (best == 0.0)
        return -1;
    int32_t s, e, r;
    if (!FlowTriangle(tin, bestLine, &s, &e, &r))
        return 0;
    *restart = (s == v) ? Restart(V, P(tin, e), P(tin, r)) : Restart(V, P(tin, r), P(tin, s));
    return bestLine;
}

int32_t FlowLeaveVertexByDirection(const CFlowTin& tin, int32_t v, const double d[2], stFlowPoint* restart)
{
    const stRndPoint& V = P(tin, v);
    double best = -2.0;
    int32_t chosenLine = 0, chosenA = 0, chosenB = 0;
    // Tests the triangle (V, a, b): true when the direction lies strictly between
    // its two edges (taken at once), else it may become the closest so far.
    auto consider = [&](int32_t line, int32_t a, int32_t b) {
        if (!ValidPoint(tin, a) || !ValidPoint(tin, b))
            return false;
        double u[2] = {P(tin, a).X - V.X, P(tin, a).Y - V.Y};
        double w[2] = {P(tin, b).X - V.X, P(tin, b).Y - V.Y};
        const double lu = std::hypot(u[0], u[1]), lw = std::hypot(w[0], w[1]);
        if (!(lu > 0.0) || !(lw > 0.0))
            return false;
        if ((P(tin, a).Z - V.Z) / lu > 0.0 || (P(tin, b).Z - V.Z) / lw > 0.0)
            return false;
        u[0] /= lu, u[1] /= lu, w[0] /= lw, w[1] /= lw;
        auto take = [&] {
            chosenLine = line;
            chosenA = a;
            chosenB = b;
        };
        if ((u[0] * d[1] - u[1] * d[0]) * (w[0] * d[1] - w[1] * d[0]) < 0.0) {
            take();
            return true;
        }
        const double ud = u[0] * d[0] + u[1] * d[1], wd = w[0] * d[0] + w[1] * d[1];
        if (ud > best) {
            best = ud;
            take();
        }
        if (wd > best) {
            best = wd;
            take();
        }
        return false;
    };
    bool taken = false;
    for (int32_t j = tin.m_StartFirst[v]; j < tin.m_StartFirst[v + 1] && !taken; ++j) {
        int32_t s, e, r;
        if (FlowTriangle(tin, tin.m_ByStart[j], &s, &e, &r))
            taken = consider(tin.m_ByStart[j], e, r);
    }
    for (int32_t j = tin.m_EndFirst[v]; j < tin.m_EndFirst[v + 1] && !taken; ++j) {
        int32_t s, e, r;
        if (FlowTriangle(tin, tin.m_ByEnd[j], &s, &e, &r))
            taken = consider(tin.m_ByEnd[j], s, r);
    }
    if (!chosenLine) {
        // The left-side triangles (V, end, M) of the lines starting at V, carried
        // on the right of the line M -> end whose right point is V.
        for (int32_t j = tin.m_StartFirst[v]; j < tin.m_StartFirst[v + 1] && !taken; ++j) {
            const stTriLine& l = tin.m_Lines[tin.m_ByStart[j]];
            if (l.left == TRI_NO_SIDE)
                continue;
            const int32_t m = TriPoint(l.left), e = TriPoint(l.end);
            if (!ValidPoint(tin, m))
                continue;
            int32_t carrier = 0;
            for (int32_t q = tin.m_StartFirst[m]; q < tin.m_StartFirst[m + 1] && !carrier; ++q) {
                const stTriLine& c = tin.m_Lines[tin.m_ByStart[q]];
                if (TriPoint(c.right) == v && c.right != TRI_NO_SIDE)
                    carrier = tin.m_ByStart[q];
            }
            // A triangle no line carries is remembered as line 0: no continuation.
            taken = consider(carrier, m, e);
        }
        if (!chosenLine)
            return 0;
    }
    *restart = Restart(V, P(tin, chosenA), P(tin, chosenB));
    return chosenLine;
}

// ---- Whole paths ---------------------------------------------------------------

namespace {

// The line other than current that carries the triangle with the directed edge
// u -> w, and that triangle's third point k.
int32_t Neighbour(const CFlowTin& tin, int32_t current, int32_t u, int32_t w, int32_t* k)
{
    for (int32_t j = tin.m_StartFirst[w]; j < tin.m_StartFirst[w + 1]; ++j) {
        const stTriLine& l = tin.m_Lines[tin.m_ByStart[j]];
        if (tin.m_ByStart[j] != current && l.right != TRI_NO_SIDE && TriPoint(l.right) == u) {
            *k = TriPoint(l.end);
            return tin.m_ByStart[j];
        }
    }
    for (int32_t j = tin.m_StartFirst[u]; j < tin.m_StartFirst[u + 1]; ++j) {
        const stTriLine& l = tin.m_Lines[tin.m_ByStart[j]];
        if (tin.m_ByStart[j] != current && TriPoint(l.end) == w && l.right != TRI_NO_SIDE && l.right != 0) {
            *k = TriPoint(l.right);
            return tin.m_ByStart[j];
        }
    }
    for (int32_t j = tin.m_EndFirst[u]; j < tin.m_EndFirst[u + 1]; ++j) {
        const stTriLine& l = tin.m_Lines[tin.m_ByEnd[j]];
        if (tin.m_ByEnd[j] != current && l.right != TRI_NO_SIDE && TriPoint(l.right) == w) {
            *k = TriPoint(l.start);
            return tin.m_ByEnd[j];
        }
    }
    return 0;
}

stFlowPoint At(const stRndPoint& p) { return {p.X, p.Y, p.Z}; }

// Where the ray from v along d crosses the edge u -> w (its height on the edge);
// otherwise when the ray meets the edge nowhere between its ends.
stFlowPoint CrossingFrom(const stRndPoint& v, const double d[2], const stRndPoint& u, const stRndPoint& w,
                         const stFlowPoint& otherwise)
{
    const double ex = w.X - u.X, ey = w.Y - u.Y;
    const double den = ex * d[1] - ey * d[0];
    if (den == 0.0)
        return otherwise;
    const double f = ((v.X - u.X) * d[1] - (v.Y - u.Y) * d[0]) / den;
    if (!(f >= 0.0 && f <= 1.0))
        return otherwise;
    return {u.X + f * ex, u.Y + f * ey, u.Z + f * (w.Z - u.Z)};
}

}  // namespace

void TraceFlowPaths(const CFlowTin& tin, const stFlowPoint* seeds, int32_t count, const FlowSegmentSink& sink,
                    std::vector<char>* started)
{
    if (started)
        started->assign(count > 0 ? count : 0, 0);
    if (!seeds || count < 1 || tin.m_StartFirst.empty())
        return;
    // The seed (index + 1) that last passed each vertex: a path stops where it
    // comes back to a vertex of its own.
    std::vector<int32_t> stamp;
    try {
        stamp.assign(static_cast<size_t>(tin.m_PointCount) + 1, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int32_t si = count - 1; si >= 0; --si) {
        const int32_t mark = si + 1;
        double d[2] = {0.0, 0.0};
        stFlowPoint cur, first;
        double travel = 0.0;
        int32_t tri = FlowStepInTriangle(tin, 0, d, &first, &travel, seeds[si]);
        if (tri <= 0)
            continue;
        sink(si, seeds[si], first);
        if (started)
            (*started)[si] = 1;
        cur = first;
        int budget = 0;
        bool passed = false;
        stFlowPoint passedAt{};
        int32_t passedVertex = 0;
        while (budget <= FLOW_BUDGET) {
            stFlowPoint prev = cur;
            stFlowPoint exit;
            int32_t code = FlowStepInTriangle(tin, tri, d, &exit, &travel, cur);
            if (code < 0) {
                code = -code;
                budget += FLOW_FLAT_COST;
            }
            cur = exit;
            budget += 1;
            if (code == 0)
                break;
            int32_t s, e, r;
            if (!FlowTriangle(tin, tri, &s, &e, &r))
                break;
            int32_t u, w;
            if (code & 4)
                u = s, w = r;
            else if (code & 2)
                u = r, w = e;
            else
                u = e, w = s;
            if (travel > 0.0) {
                if (passed) {
                    prev = passedAt;
                    passed = false;
                    // The step ran from the restart point beside the vertex; the
                    // stretch drawn runs from the vertex, so it ends where the
                    // descent from the vertex itself crosses the exit edge.
                    if (passedVertex != u && passedVertex != w)
                        cur = CrossingFrom(P(tin, passedVertex), d, P(tin, u), P(tin, w), cur);
                }
                sink(si, prev, cur);
            }
            int32_t k = 0;
            const int32_t next = Neighbour(tin, tri, u, w, &k);
            if (!next || !ValidPoint(tin, k))
                break;                               // the water leaves the TIN
            const int side = ClassifyFlowEdge(tin, u, w, k);
            if (side == 0) {
                tri = next;
                continue;
            }
            const int32_t v = side == 1 ? u : w;
            prev = cur;
            cur = At(P(tin, v));
            sink(si, prev, cur);
            double len = std::hypot(cur.X - prev.X, cur.Y - prev.Y);
            if (!(len > 0.0))
                len = 1.0;
            d[0] = (cur.X - prev.X) / len;
            d[1] = (cur.Y - prev.Y) / len;
            stFlowPoint restart;
            int32_t line = FlowLeaveVertexSteepest(tin, v, &restart);
            if (line == -1) {
                budget += FLOW_FLAT_COST;
                line = FlowLeaveVertexByDirection(tin, v, d, &restart);
            }
            if (line <= 0 || stamp[v] == mark)
                break;                               // a pit, or a loop
            stamp[v] = mark;
            cur = restart;
            passed = true;
            passedAt = At(P(tin, v));
            passedVertex = v;
            tri = line;
        }
    }
}

std::vector<stFlowPoint> FlowSeedsFromArea(const CFlowTin& tin, const stFlowPoint& b, const stFlowPoint& a,
                                           int across, int rows)
{
    across = across < 0 ? 0 : (across > 28 ? 28 : across);
    rows = rows > 28 ? 28 : (rows < 1 ? 0 : rows);
    const double vX = -(a.Y - b.Y) / (rows + 1), vY = (a.X - b.X) / (rows + 1);
    std::vector<stFlowPoint> seeds;
    seeds.reserve(static_cast<size_t>(across + 2) * (rows + 2));
    for (int j = 0; j <= rows + 1; ++j)
        for (int k = 0; k <= across + 1; ++k) {
            const double x = ((across + 1 - k) * (b.X + j * vX) + k * (a.X + j * vX)) / (across + 1);
            const double y = ((across + 1 - k) * (b.Y + j * vY) + k * (a.Y + j * vY)) / (across + 1);
            double w[3];
            int32_t ps, pe, pr;
            if (tin.FindTriangle(x, y, w, &ps, &pe, &pr)) {
                const double z = (w[0] * P(tin, ps).Z + w[1] * P(tin, pe).Z + w[2] * P(tin, pr).Z) /
                                 (w[0] + w[1] + w[2]);
                seeds.push_back({x, y, z});
            }
        }
    return seeds;
}

std::vector<double> FlowArrowFractions(const stFlowPoint& from, const stFlowPoint& to, double* carried,
                                       double interval, bool drawn)
{
    std::vector<double> at;
    const double h = std::hypot(to.X - from.X, to.Y - from.Y);
    double run = *carried + h;
    if (h >= 1e-4 && drawn && interval > 0.0) {
        double last = -1.0;
        for (double n = 1.0;; n += 1.0) {
            const double p = n * interval;
            if (!(p < run))
                break;
            at.push_back((p - *carried) / h);
            last = p;
        }
        if (last >= 0.0)
            run -= last;
    }
    *carried = run;
    return at;
}
