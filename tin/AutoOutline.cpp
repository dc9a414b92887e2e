// The automatic outline: the rolling-circle walk on any arrays and its segment
// crossing test. The run on the document is tin/AutoOutlineCommand.cpp.

#include "tin/AutoOutline.h"

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "platform/kernel/Clock.h"
#include "tin/TinCoincident.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr double START_BACK = 0.1;           // the virtual previous point: this x w behind the start
constexpr double ANGLE_NONE = -3.0;          // below every angle value
// A vector back to the previous point no longer than this gives no reliable direction, and the
// walk then keeps the one it had.
constexpr double BACK_MIN = 1e-8;
constexpr double FINE_POINTS_PER_CELL = 8.0; // the fine search grid is sized for this many points a cell
constexpr int FINE_MAX_SPLIT = 256;          // fine cells along one coarse cell at most

struct Vec {
    double x, y;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Len(Vec a) { return std::hypot(a.x, a.y); }
// Positive when b lies left of a on the map.
double Side(Vec a, Vec b) { return a.y * b.x - a.x * b.y; }
Vec Unit(Vec a)
{
    const double l = Len(a);
    // A zero vector stays zero instead of being divided by its length.
    return l > 0.0 ? Vec{a.x / l, a.y / l} : Vec{0.0, 0.0};
}
// The right of a plan vector.
Vec Right(Vec a) { return {-a.y, a.x}; }

bool WithinEps(double ax, double ay, double bx, double by)
{
    // The box test rejects and the sum test accepts most pairs cheaply, as the distance is never
    // more than dx + dy. Only pairs between the two need the root.
    const double dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
    if (dx > AUTO_OUTLINE_EPS || dy > AUTO_OUTLINE_EPS) return false;
    return dx + dy <= AUTO_OUTLINE_EPS || std::hypot(dx, dy) <= AUTO_OUTLINE_EPS;
}

bool WithinRange(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// The centre of the circle of radius r through from and to with the centre on
// the right of the chord; the chord's middle when it is 2 r or longer.
Vec CircleCentre(Vec from, Vec to, double r)
{
    const Vec c = to - from;
    const Vec mid = from + 0.5 * c;
    const double h = Len(c) / 2.0;
    // This also catches two equal points, where h is 0 and the division below would fail.
    if (h <= 0.0 || r <= h) return mid;
    // From (0, 0) to (6, 0) with r = 5: h = 3, k = 4/3, Right(c) = (0, 6), so the centre is (3, 0)
    // + (0, 4) = (3, 4), which is 5 from both ends.
    const double k = std::sqrt(r * r - h * h) / h;
    return mid + (k / 2.0) * Right(c);
}

// Makes the ring list[1..n] counter-clockwise on the map and closes it.
void OrientRing(const stRndPoint* P, int32_t* list)
{
    const int32_t n = list[0];
    // The signed area by trapezoids, positive for a counter-clockwise ring with X north and Y
    // east: (0, 0), (0, 1), (1, 1), (1, 0) gives 1 and is kept.
    double sum = 0.0;
    for (int32_t j = 1; j <= n; ++j) {
        const stRndPoint& a = P[list[j]];
        const stRndPoint& b = P[list[j == n ? 1 : j + 1]];
        sum += (b.X - a.X) * (a.Y + b.Y) / 2.0;
    }
    if (n < 3 || !(sum > 0.0)) std::reverse(list + 1, list + n + 1);
    // Writes one entry past the counted ones, so the array needs room for n + 2 entries.
    list[n + 1] = list[1];
}

// The usable points by cell. The coarse cells (AUTO_OUTLINE_GRID a side) fix the
// order a step visits the points in; each is split into fine cells so that a
// step reads only the points near it.
class CWalkGrid {
public:
    // Returns false only when memory runs out. The points are not copied, so their coordinates and
    // first flags must stay as they are while the grid is in use.
    bool Build(const stRndPoint* P, int32_t n, double minX, double minY, double rangeX, double rangeY);
    // The points strictly within half side h of (x, y) along both axes, in the
    // walk's order: coarse row, coarse column, point number.
    void Square(double x, double y, double h, std::vector<uint64_t>* keys) const;

private:
    int Coarse(double v, double min, double range) const
    {
        return std::clamp(static_cast<int>((v - min) * AUTO_OUTLINE_GRID / range), 0, AUTO_OUTLINE_GRID - 1);
    }
    // Keeps the fine cell inside the coarse one already found, so rounding cannot place a point
    // across a coarse border. With 4 fine cells to a coarse one, coarse 3 allows 12 to 15; Square
    // relies on this when it divides by m_split.
    int Fine(double v, double min, double range, int coarse) const
    {
        const int f = static_cast<int>(std::floor((v - min) * m_side / range));
        return std::clamp(f, coarse * m_split, coarse * m_split + m_split - 1);
    }

    const stRndPoint* m_P = nullptr;
    double m_minX = 0, m_minY = 0, m_rangeX = 1, m_rangeY = 1;
    int m_split = 1, m_side = AUTO_OUTLINE_GRID;
    // The points of fine cell c are m_points[m_first[c]] up to, but not including,
    // m_points[m_first[c + 1]]; m_first therefore has one entry more than there are cells.
    std::vector<int32_t> m_first, m_points;
};

bool CWalkGrid::Build(const stRndPoint* P, int32_t n, double minX, double minY, double rangeX, double rangeY)
{
    m_P = P;
    m_minX = minX, m_minY = minY, m_rangeX = rangeX, m_rangeY = rangeY;
    int32_t usable = 0;
    for (int32_t k = 1; k <= n; ++k)
        if (P[k].flag1 == 0) ++usable;
    // For 1,000,000 usable points: sqrt(125,000) / 16 = 22.1, so each coarse cell is split 23
    // times a side, giving 368 x 368 fine cells with about 7 points each.
    const double split = std::sqrt(usable / FINE_POINTS_PER_CELL) / AUTO_OUTLINE_GRID;
    m_split = std::clamp(static_cast<int>(std::ceil(split)), 1, FINE_MAX_SPLIT);
    m_side = AUTO_OUTLINE_GRID * m_split;
    try {
        const size_t cells = static_cast<size_t>(m_side) * static_cast<size_t>(m_side);
        m_first.assign(cells + 1, 0);
        std::vector<int32_t> cellOf(static_cast<size_t>(n) + 1, -1);
        for (int32_t k = 1; k <= n; ++k) {
            if (P[k].flag1 != 0) continue;
            const int fx = Fine(P[k].X, minX, rangeX, Coarse(P[k].X, minX, rangeX));
            const int fy = Fine(P[k].Y, minY, rangeY, Coarse(P[k].Y, minY, rangeY));
            cellOf[static_cast<size_t>(k)] = fx * m_side + fy;
            // Counted one slot further on, so that the running sum below turns the counts into the
            // start of each cell.
            ++m_first[static_cast<size_t>(cellOf[static_cast<size_t>(k)]) + 1];
        }
        for (size_t c = 0; c < cells; ++c) m_first[c + 1] += m_first[c];
        m_points.resize(static_cast<size_t>(m_first[cells]));
        // A moving copy of the starts: each point placed advances its cell's entry, while m_first
        // keeps the true starts.
        std::vector<int32_t> fill(m_first.begin(), m_first.end() - 1);
        for (int32_t k = 1; k <= n; ++k)
            if (cellOf[static_cast<size_t>(k)] >= 0) m_points[static_cast<size_t>(fill[static_cast<size_t>(cellOf[static_cast<size_t>(k)])]++)] = k;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CWalkGrid::Square(double x, double y, double h, std::vector<uint64_t>* keys) const
{
    keys->clear();
    // Takes one more cell on each side, because Fine may have moved a point into a neighbouring
    // cell. The limits are clamped while still double, since a radius doubled many times could
    // give a value too large for int.
    auto range = [&](double v, double min, double rangeV, int* lo, int* hi) {
        const double a = std::floor((v - h - min) * m_side / rangeV) - 1.0;
        const double b = std::floor((v + h - min) * m_side / rangeV) + 1.0;
        *lo = static_cast<int>(std::clamp(a, 0.0, static_cast<double>(m_side - 1)));
        *hi = static_cast<int>(std::clamp(b, 0.0, static_cast<double>(m_side - 1)));
    };
    int x0, x1, y0, y1;
    range(x, m_minX, m_rangeX, &x0, &x1);
    range(y, m_minY, m_rangeY, &y0, &y1);
    for (int fx = x0; fx <= x1; ++fx)
        for (int fy = y0; fy <= y1; ++fy) {
            const size_t c = static_cast<size_t>(fx) * static_cast<size_t>(m_side) + static_cast<size_t>(fy);
            const uint64_t coarse = static_cast<uint64_t>(fx / m_split) * AUTO_OUTLINE_GRID + fy / m_split;
            for (int32_t j = m_first[c]; j < m_first[c + 1]; ++j) {
                const int32_t k = m_points[static_cast<size_t>(j)];
                // The cells only narrow the choice and this test decides. A point exactly h away
                // is kept; the walk applies its own round distance test afterwards.
                if (std::fabs(m_P[k].X - x) > h || std::fabs(m_P[k].Y - y) > h) continue;
                // The coarse cell goes into the upper half and the point number into the lower:
                // row 2, column 5 gives 37, so its points sort after those of cell 36, and by
                // number among themselves.
                keys->push_back((coarse << 32) | static_cast<uint32_t>(k));
            }
        }
    // Makes the order independent of how finely the cells were split. This matters because the
    // walk keeps the first of several equally good points.
    std::sort(keys->begin(), keys->end());
}

// ---- The walk ---------------------------------------------------------------------------

class CAutoOutlineWalk {
public:
    // Holds the arrays and the hooks by pointer and reference, so all of them must outlive the
    // walk. The list and the state bytes are changed in place, and a guide of more than two points
    // is reoriented.
    CAutoOutlineWalk(stRndPoint* P, int32_t n, int32_t* list, int32_t entries, int32_t* guide,
                     const stAutoOutlineHooks& hooks)
        : P(P), m_n(n), L(list), m_entries(entries), G(guide), H(hooks)
    {
    }
    int Run(double distance, stAutoOutlineReport* report);

private:
    Vec At(int32_t p) const { return {P[p].X, P[p].Y}; }
    // Without a clock the time stands at 0, so the elapsed time is 0 and no redraw falls due by
    // time.
    uint32_t Now() const { return H.clock ? H.clock() : 0; }
    // The first outline edge k-(k + 1), k = from..to, that the edge a-b crosses; 0 when none.
    int32_t CrossesOutline(int32_t a, int32_t b, int32_t from, int32_t to) const;
    void Finish(int32_t count, bool limit);

    stRndPoint* P;
    int32_t m_n;
    int32_t* L;
    int32_t m_entries;
    int32_t* G;
    const stAutoOutlineHooks& H;
};

int32_t CAutoOutlineWalk::CrossesOutline(int32_t a, int32_t b, int32_t from, int32_t to) const
{
    // Edge k needs entry k + 1, so to may be at most count - 1. An empty range gives 0, which
    // cannot be mistaken for an edge because edges count from 1.
    for (int32_t k = std::max(from, 1); k <= to; ++k) {
        const stRndPoint &c = P[L[k]], &d = P[L[k + 1]];
        if (AutoOutlineEdgesCross(P[a].X, P[a].Y, P[b].X, P[b].Y, c.X, c.Y, d.X, d.Y)) return k;
    }
    return 0;
}

void CAutoOutlineWalk::Finish(int32_t count, bool limit)
{
    // A closed outline counts its first point once: 4, 9, 12, 7, 4 becomes count 4, with the
    // repeated 4 left standing behind it.
    if (count > 1 && L[count] == L[1]) --count;
    else if (count + 1 < m_entries) L[count + 1] = 0;   // an open outline: no stale entry after it
    if (!limit) {
        // Written anew from the list, because the walk itself leaves the first point unmarked
        // until the outline closes.
        for (int32_t k = 1; k <= m_n; ++k) P[k].state = 0;
        for (int32_t k = 1; k <= count; ++k) P[L[k]].state = 1;
    }
    L[0] = count;
}

int CAutoOutlineWalk::Run(double w, stAutoOutlineReport* report)
{
    const uint32_t started = Now();
    auto end = [&](AutoOutlineEnd why, int result) {
        report->end = why;
        report->elapsedMs = Now() - started;
        return result;
    };
    int32_t count = L[0];
    // A single point, or a list whose last counted entry repeats the first, is begun anew.
    // Otherwise the walk goes on from the last edge, which needs two points for its direction.
    if ((count > 0 && L[count] == L[1]) || count < 2) count = 0;
    const bool guideOn = G && G[0] > 2;
    int32_t guideCount = 0;
    if (guideOn) {
        OrientRing(P, G);
        guideCount = G[0];
    }

    // The box of the usable points, widened.
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t westernmost = 0;
    for (int32_t k = 1; k <= m_n; ++k) {
        if (P[k].flag1 != 0) continue;
        // The !any test must come first, as westernmost is still 0 then and names no point. Y
        // grows eastwards, and the strict comparison leaves the lowest number in place on a tie.
        if (!any || P[k].Y < P[westernmost].Y) westernmost = k;
        if (!any) minX = maxX = P[k].X, minY = maxY = P[k].Y;
        minX = std::min(minX, P[k].X), maxX = std::max(maxX, P[k].X);
        minY = std::min(minY, P[k].Y), maxY = std::max(maxY, P[k].Y);
        any = true;
    }
    if (!any) return end(AutoOutlineEnd::NoUsablePoint, AUTO_OUTLINE_FAILED);
    // The widening also keeps both ranges at 2 or more, even for a single point, so the grid never
    // divides by 0.
    minX -= AUTO_OUTLINE_WIDEN, minY -= AUTO_OUTLINE_WIDEN, maxX += AUTO_OUTLINE_WIDEN, maxY += AUTO_OUTLINE_WIDEN;
    const double rangeX = maxX - minX, rangeY = maxY - minY, maxRange = std::max(rangeX, rangeY);
    CWalkGrid grid;
    std::vector<uint64_t> keys;
    try {
        keys.reserve(1024);
    } catch (const std::bad_alloc&) {
        return end(AutoOutlineEnd::NoMemory, AUTO_OUTLINE_FAILED);
    }
    if (!grid.Build(P, m_n, minX, minY, rangeX, rangeY)) return end(AutoOutlineEnd::NoMemory, AUTO_OUTLINE_FAILED);
    // Of the points at one place (several returns of one pulse, or one point
    // in two merged files) only the one the TIN would keep enters the outline:
    // the lowest, then the smaller X, Y and number. The others lie on the outline's
    // point, so an edge to one of them would have no length.
    std::vector<uint64_t> samePlace;
    // Gives a point that outranks p at its place, or 0. It need not be the best there, so the
    // start is replaced until none is left. The list of its own is needed because this runs inside
    // the loop over keys.
    auto outranked = [&](int32_t p) {
        grid.Square(P[p].X, P[p].Y, TIN_SAME_PLACE, &samePlace);
        for (const uint64_t key : samePlace) {
            const int32_t q = static_cast<int32_t>(key & 0xFFFFFFFFu);
            if (q != p && TinSamePlace(P[p], P[q]) && TinKeepsFirst(P[q], q, false, P[p], p, false)) return q;
        }
        return 0;
    };
    while (const int32_t keeper = outranked(westernmost)) westernmost = keeper;
    if (w <= 0.0) w = 0.1 * std::hypot(rangeX, rangeY);
    report->distance = w;
    double r = w;

    // The start and the first circle.
    int32_t current;
    Vec previous;
    if (count == 0) {
        const int32_t start = guideOn ? G[1] : westernmost;
        L[1] = start;
        count = 1;
        current = start;
        // The previous point is only made up, to give the first step a direction: behind the first
        // guide edge, or north of the start. From the north the walk arrives southwards along the
        // west side, which is counter-clockwise with the circle outside.
        if (guideOn) previous = At(start) - START_BACK * w * Unit(At(G[2]) - At(start));
        else previous = {P[start].X + START_BACK * w, P[start].Y};
    } else {
        current = L[count];
        previous = At(L[count - 1]);
    }
    // d points from the current point to the centre of the circle resting on it. Each step
    // measures from d how far the circle must turn left before it meets a point.
    Vec d = Unit(CircleCentre(previous, At(current), w) - At(current));

    // The first point stays at 0 even in a continued outline: the walk skips marked points and
    // could not return to close otherwise.
    for (int32_t k = 1; k <= m_n; ++k) P[k].state = 0;
    for (int32_t k = 2; k <= count; ++k) P[L[k]].state = 1;   // a continued outline is not walked back over
    int32_t steps = 2;
    if (H.redraw) H.redraw();

    bool enlarged = false;
    int32_t guidePos = 1, nextGuide = 0;
    Vec gOrigin{0, 0}, u{0, 0}, q{0, 0};
    double guideLength = 0.0, floorS = 0.0;
    bool haveGuideEdge = false, qRule = false;
    uint32_t lastRedraw = Now(), visited = 0;

    for (;;) {
        if ((H.primaryHeld && H.primaryHeld()) || Now() - lastRedraw > AUTO_OUTLINE_REDRAW_MS) {
            // The count is brought up to date first because redraw reads the list.
            L[0] = count;
            if (H.redraw) H.redraw();
            lastRedraw = Now();
        }
        // On a guide point: the next guide edge sets the circle and the ahead test.
        if (guideOn && !enlarged && current == G[guidePos]) {
            // The ring's closing entry has no edge after it, so arriving there without having
            // closed the outline ends the walk.
            if (guidePos + 1 > guideCount + 1) {
                Finish(count, false);
                return end(AutoOutlineEnd::GuideExhausted, AUTO_OUTLINE_FAILED);
            }
            nextGuide = G[guidePos + 1];
            gOrigin = At(current);
            u = Unit(At(nextGuide) - gOrigin);
            guideLength = Len(At(nextGuide) - gOrigin);
            d = Right(u);
            qRule = false;
            if (count >= 2) {
                q = At(L[count - 1]) - gOrigin;
                // True at a sharp corner, where the last outline point lies ahead and to the left
                // of the new guide edge. With the edge along (1, 0) and q = (1, -1), candidates
                // must then lie between the two: (2, -1) passes, (1, -2) does not.
                qRule = Dot(u, q) > 0.0 && Side(u, q) > 0.0;
            }
            ++guidePos;
            haveGuideEdge = true;
        }
        int32_t best = 0;
        double bestA = ANGLE_NONE;
        Vec bestCentre{0, 0};
        bool bestRejected = false;
        int32_t rejected = 0, rejectedEdge = 0;
        const Vec here = At(current);
        if (guideOn && haveGuideEdge) {
            // The next guide point is the fallback when the circle can span the edge. bestA stays
            // at ANGLE_NONE, so a point found inside the ring takes precedence.
            if (2.0 * r >= guideLength) {
                best = nextGuide;
                bestCentre = CircleCentre(here, At(nextGuide), r);
            }
            floorS = Dot(here - gOrigin, u);
        }

        // A circle of radius r through the current point reaches no farther than 2 r.
        grid.Square(here.x, here.y, 2.0 * r, &keys);
        for (const uint64_t key : keys) {
            const int32_t p = static_cast<int32_t>(key & 0xFFFFFFFFu);
            if (++visited % AUTO_OUTLINE_POLL_POINTS == 0 && H.stop && H.stop()) {
                Finish(count, false);
                return end(AutoOutlineEnd::Stopped, AUTO_OUTLINE_STOPPED);
            }
            // The start may be chosen only once three points are listed, so a closed outline is
            // never a mere line to and fro.
            if (p == L[1] && count < 3) continue;
            if (P[p].state & 0x01) continue;
            const Vec at = At(p);
            if (guideOn && haveGuideEdge && p != nextGuide) {
                const Vec pg = at - gOrigin;
                const double s = Dot(pg, u);
                // Besides the next guide point itself, only points farther along the guide edge
                // than the current one, not beyond its end and not outside it are allowed. Points
                // on the edge count as inside.
                if (!(floorS < s && s <= guideLength) || Side(u, pg) < 0.0) continue;
                if (qRule ? !(Side(q, pg) < 0.0) : !(Dot(u, pg) > 0.0)) continue;
            }
            const Vec chord = at - here;
            const double dist = Len(chord);
            if (!(dist < 2.0 * r) || dist <= 0.0) continue;
            // Loses nothing: the centre lies at most 90 degrees to the right of its chord, so for
            // a chord right of d the circle has turned more than 90 degrees and its value is below
            // 0.
            if (best && steps >= 2 && bestA > 0.0 && Side(d, chord) < 0.0) continue;
            const Vec centre = CircleCentre(here, at, r);
            const Vec e = Unit(centre - here);
            double a = Dot(d, e);
            // Makes the value fall steadily as the left turn grows: 1 at 0 degrees, 0 at 90, -1 at
            // 180, -2 at 270. The largest value is the point the circle meets first, and equal
            // values leave the earlier one.
            if (Side(d, e) < 0.0) a = -2.0 - a;
            if (!(a > bestA)) continue;
            // Comes after the cheap tests because it searches the grid again.
            if (outranked(p)) continue;
            bestRejected = true;
            // Crossings are looked for here only after a turn of more than 180 degrees or with an
            // enlarged circle. The edge ending at the current point is left out, since it touches
            // the new edge there.
            const bool test = a < -1.0 || (enlarged && count > 3 && best != L[1]);
            if (test) {
                if (const int32_t k = CrossesOutline(current, p, 2, count - 2)) {
                    rejected = p;
                    rejectedEdge = k;
                    continue;
                }
            }
            bestRejected = false;
            bestA = a;
            best = p;
            bestCentre = centre;
        }
        // Still set only if the last candidate that beat bestA was refused for crossing; one
        // accepted later clears it.
        if (bestRejected) {
            report->edgeFrom = current;
            report->edgeTo = rejected;
            report->crossedFrom = L[rejectedEdge];
            report->crossedTo = L[rejectedEdge + 1];
            Finish(count, false);
            return end(AutoOutlineEnd::Crossing, AUTO_OUTLINE_FAILED);
        }
        if (!best) {
            // Give up only once a search has already spanned the whole box: the
            // radius that first spans it is still tried, so a gap almost as wide
            // as the data is bridged.
            const bool spanned = 2.0 * r > maxRange;
            // With w = 10 and a box 100 wide, the radii 10, 20, 40 and 80 are tried. Only 80 spans
            // the box, so the walk gives up after that one fails.
            r *= 2.0;
            steps = 0;
            enlarged = true;
            if (spanned) {
                // With a guide the walk does not give up here but goes to the next guide point,
                // however far it is.
                if (!guideOn || !nextGuide) {
                    Finish(count, false);
                    return end(AutoOutlineEnd::NoPointInReach, AUTO_OUTLINE_FAILED);
                }
                best = nextGuide;
                bestCentre = CircleCentre(here, At(nextGuide), r);
            }
            const Vec back = previous - here;
            // An enlarged circle has no earlier resting place, so the turn is measured from the
            // edge the walk came along.
            if (Len(back) > BACK_MIN) d = Unit(back);
            if (!best) continue;
        }
        // The closing edge is tested too (against every edge but its two neighbours):
        // a closed outline never crosses itself.
        const int32_t crossed = count <= 3 ? 0
                                : best != L[1] ? CrossesOutline(current, best, 1, count - 2)
                                               : CrossesOutline(current, best, 2, count - 2);
        if (crossed) {
            report->edgeFrom = current;
            report->edgeTo = best;
            report->crossedFrom = L[crossed];
            report->crossedTo = L[crossed + 1];
            Finish(count, false);
            return end(AutoOutlineEnd::Crossing, AUTO_OUTLINE_FAILED);
        }
        // Stops while entry count + 1 is still outside the array. A full list is returned as done,
        // and only the report's end tells it from a closed one.
        if (count + 1 >= m_entries) {
            Finish(count, true);
            return end(AutoOutlineEnd::Limit, AUTO_OUTLINE_DONE);
        }
        P[best].state = 1;
        L[++count] = best;
        L[0] = count;
        if (best == L[1]) {
            Finish(count, false);
            return end(AutoOutlineEnd::Closed, AUTO_OUTLINE_DONE);
        }
        previous = here;
        current = best;
        // After a bridging step the centre of the enlarged circle does not fit the radius w that
        // applies again, so the direction back along the new edge takes its place.
        d = enlarged ? Unit(previous - At(best)) : Unit(bestCentre - At(best));
        r = w;
        enlarged = false;
        ++steps;
    }
}

} // namespace

bool AutoOutlineEdgesCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    constexpr double eps = AUTO_OUTLINE_EPS;
    // An edge without length crosses nothing.
    if (WithinEps(ax, ay, bx, by) || WithinEps(cx, cy, dx, dy)) return false;
    if (std::min(ax, bx) > std::max(cx, dx) + eps || std::min(cx, dx) > std::max(ax, bx) + eps) return false;
    if (std::min(ay, by) > std::max(cy, dy) + eps || std::min(cy, dy) > std::max(ay, by) + eps) return false;
    const double abX = bx - ax, abY = by - ay, cdX = dx - cx, cdY = dy - cy;
    // Two edges along the same axis do not count as crossing, even where they overlap.
    if ((std::fabs(abX) <= eps && std::fabs(cdX) <= eps) || (std::fabs(abY) <= eps && std::fabs(cdY) <= eps))
        return false;
    double ix, iy;
    // One edge along each axis: the crossing point is read off directly, without the general line
    // intersection.
    if (std::fabs(abX) <= eps && std::fabs(cdY) <= eps) {
        ix = bx, iy = cy;
    } else if (std::fabs(cdX) <= eps && std::fabs(abY) <= eps) {
        ix = cx, iy = by;
    } else if (IntersectLines(ax, ay, bx, by, cx, cy, dx, dy, &ix, &iy) != GEO_DONE) {
        return false;
    }
    if (!WithinEps(ix, iy, ax, ay) && !WithinEps(ix, iy, bx, by)) {
        // The crossing point of the lines must also lie on the edge, judged along its longer axis,
        // because the shorter extent may be almost 0. For (0, 0)-(2, 2) and (0, 2)-(2, 0) it is
        // (1, 1), inside both.
        const bool alongX = std::fabs(abX) >= std::fabs(abY);
        if (alongX ? !WithinRange(ix, ax, bx) : !WithinRange(iy, ay, by)) return false;
    }
    // Touching an end counts as crossing, which is why the walk leaves the neighbouring edges out.
    if (WithinEps(ix, iy, cx, cy) || WithinEps(ix, iy, dx, dy)) return true;
    return std::fabs(cdX) >= std::fabs(cdY) ? WithinRange(ix, cx, dx) : WithinRange(iy, cy, dy);
}

int TraceAutoOutline(stRndPoint* points, int32_t pointCount, int32_t* list, int32_t listEntries, int32_t* guide,
                     double distance, const stAutoOutlineHooks& hooks, stAutoOutlineReport* report)
{
    // Stands in when the caller wants no report, so the walk can write to it without asking.
    stAutoOutlineReport local;
    if (!report) report = &local;
    *report = {};
    CAutoOutlineWalk walk(points, pointCount, list, listEntries, guide, hooks);
    return walk.Run(distance, report);
}

double FindClosingAutoOutlineDistance(stRndPoint* points, int32_t pointCount, const int32_t* list,
                                      int32_t listEntries, const int32_t* guide, double w)
{
    constexpr double FACTORS[] = {1.5, 2, 3, 4, 6, 8, 12, 16, 0.75, 0.5};
    // A distance of 0 or less would be replaced by the walk's own default, and the factors would
    // then have no meaning.
    if (!(w > 0.0) || listEntries < 2) return 0.0;
    std::vector<uint8_t> states;
    std::vector<int32_t> tryList, tryGuide;
    try {
        states.resize(static_cast<size_t>(pointCount) + 1);
        tryList.resize(static_cast<size_t>(listEntries));
        // Two entries more than the points: the count in front and the closing entry that
        // OrientRing writes.
        if (guide && guide[0] > 2) tryGuide.resize(static_cast<size_t>(guide[0]) + 2);
    } catch (const std::bad_alloc&) {
        return 0.0;
    }
    for (int32_t k = 1; k <= pointCount; ++k) states[static_cast<size_t>(k)] = points[k].state;
    for (const double f : FACTORS) {
        // Each try needs fresh copies, as the walk extends the list and may turn the guide round.
        std::copy(list, list + listEntries, tryList.begin());
        if (!tryGuide.empty()) std::copy(guide, guide + tryGuide.size(), tryGuide.begin());
        stAutoOutlineReport report;
        const int result = TraceAutoOutline(points, pointCount, tryList.data(), listEntries,
                                            tryGuide.empty() ? nullptr : tryGuide.data(), w * f, {}, &report);
        // Put back after each try, before the result is looked at, so the early return also leaves
        // the caller's states as they were.
        for (int32_t k = 1; k <= pointCount; ++k) points[k].state = states[static_cast<size_t>(k)];
        // A full list is also reported as done, so the end must be checked as well. For w = 20 the
        // tries run 30, 40, 60 and so on up to 320, then 15 and 10.
        if (result == AUTO_OUTLINE_DONE && report.end == AutoOutlineEnd::Closed) return w * f;
    }
    return 0.0;
}
