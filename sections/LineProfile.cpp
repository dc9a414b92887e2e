// The ground profile under a plan segment from the TIN (segment and walk
// modes) or from the random points in a band, and the line grid that lets a
// series of profiles skip the lines far from their segments.

#include "sections/LineProfile.h"

#include "app/DataStore.h"
#include "app/ViewRequests.h"
#include "sections/QdnSection.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Cuts the ground along a straight plan segment into pieces or points and writes them to the
// shared record g_QdnSection. For a TIN profile, CollectTinProfileSegments hands line after line
// to Collector::Line, which cuts the triangle on the line's right, clips the piece and stores it
// once; SegmentMode or WalkMode then turns the pieces into record entries. CalcRndProfile skips
// the TIN and orders points taken straight from g_RndPoints. Lists here start at index 1, so that
// 0 can mean "none" in chains and searches. g_ProfileGrid is set by a scope object and read by the
// document overload of CollectTinProfileSegments, so the scope must be created before the profiles
// it is to speed up.
int32_t g_RndProfileUseHeight = 0;
int32_t g_RndProfileConnectAll = 1;
int32_t g_RndProfileDefaultsSet = 0;

namespace {

constexpr int32_t CHAIN_BUCKETS = 4096;            // duplicate check: buckets by point number & 0xFFF
constexpr int32_t CHAIN_MASK = CHAIN_BUCKETS - 1;
constexpr double REMAINING_ON_LINE = 1e-8;         // the remaining vertex is the second end below this
constexpr double TINY_PIECE = 1e-5;                // |dX| + |dY| + |dZ| of a piece below this: none
constexpr double GRID_MARGIN = 1e-3;               // metres around triangle boxes and segments
constexpr double GRID_LINES_PER_CELL = 16.0;       // lines per cell the grid is sized for
constexpr int GRID_MAX_SIDE = 4096;                // cells along an axis at most
constexpr int64_t GRID_WIDE_CELLS = 256;           // a box over more cells goes to the list every query reads

constexpr const char* TEXT_EXTRACTING = "ランダム点抽出中...";
constexpr const char* TEXT_SORTING = "抽出中ソート中...";

// Not an owner: the scope object holds the grid and resets this pointer when it ends. Null means
// that every TIN line is read.
const CTinLineGrid* g_ProfileGrid = nullptr;       // the grid of the live CTinProfileGridScope

// The test is on the magnitude, so a signed entry passes when its point exists; 0 fails. It has to
// come before any use of the number as an index into the points.
bool IsPointNumber(int32_t v, int32_t count)
{
    const int32_t p = TriPoint(v);
    return p >= 1 && p <= count;
}

// ---- Collecting the sub-segments -------------------------------------------------------

struct Collector {
    double sx, sy, ex, ey;        // start and end
    double ux, uy, length;        // unit direction and length
    const stRndPoint* points;
    const stTriLine* lines;
    std::vector<stProfileSegment>* segments;
    // Pieces stored so far, in segments[1..count]; the vector itself may be longer while
    // collecting.
    int32_t count = 0;
    // Two hash tables in one array: the first half is keyed by a piece's lineStart, the second
    // half by its lineEnd. Values are indices into segments, and 0 marks an empty bucket.
    int32_t heads[2 * CHAIN_BUCKETS];
    // The last piece of each chain, so that Store appends without walking the chain.
    int32_t tails[2 * CHAIN_BUCKETS];

    // The sign tells the side of the line and the size is the distance in plan. Values under
    // PROFILE_ON_LINE become exactly 0.0, which is what lets Line compare with == 0.0: a vertex
    // 5e-5 off counts as on the line, one 1e-4 off keeps its sign.
    double Distance(const stRndPoint& p) const
    {
        const double d = (p.X - sx) * uy - (p.Y - sy) * ux;
        return std::fabs(d) < PROFILE_ON_LINE ? 0.0 : d;
    }
    // Distance of the foot point from the start; negative before the start and above length beyond
    // the end.
    double Along(double x, double y) const { return (x - sx) * ux + (y - sy) * uy; }

    bool Stored(int32_t a, int32_t b, int32_t c) const;
    void Store(const stProfileSegment& s);
    void Line(int32_t index);
};

// Sorting both copies makes the order of the points irrelevant: 7, 3, 9 and 9, 7, 3 both become 3,
// 7, 9.
bool SameTriangle(const stProfileSegment& s, int32_t a, int32_t b, int32_t c)
{
    int32_t x[3] = {s.lineStart, s.lineEnd, s.thirdPoint};
    int32_t y[3] = {a, b, c};
    std::sort(x, x + 3);
    std::sort(y, y + 3);
    return x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
}

// A triangle stored before has a line end among a, b: look in the start chains
// and the end chains of both.
bool Collector::Stored(int32_t a, int32_t b, int32_t c) const
{
    const stProfileSegment* s = segments->data();
    for (const int32_t v : {a, b}) {
        for (int32_t k = heads[v & CHAIN_MASK]; k; k = s[k].nextByStart)
            if (SameTriangle(s[k], a, b, c)) return true;
        for (int32_t k = heads[CHAIN_BUCKETS + (v & CHAIN_MASK)]; k; k = s[k].nextByEnd)
            if (SameTriangle(s[k], a, b, c)) return true;
    }
    return false;
}

// Appends a copy and links it into both chains. s must not be an element of segments, because the
// resize can move the elements before s is copied.
void Collector::Store(const stProfileSegment& s)
{
    ++count;
    // Index count has to exist, so the size must be above it. Starting at size 1, the first piece
    // grows the vector to 1 * 2 + 16 = 18, which then lasts up to piece 17.
    if (segments->size() <= static_cast<size_t>(count)) segments->resize(static_cast<size_t>(count) * 2 + 16);
    // Taken only after the resize, which may have moved the storage.
    stProfileSegment* r = segments->data();
    r[count] = s;
    r[count].nextByStart = 0;
    r[count].nextByEnd = 0;
    const int32_t bs = s.lineStart & CHAIN_MASK;
    const int32_t be = CHAIN_BUCKETS + (s.lineEnd & CHAIN_MASK);
    // A tail of 0 means an empty bucket, so the piece becomes the head; otherwise the old last
    // piece gets the link.
    if (tails[bs]) r[tails[bs]].nextByStart = count;
    else heads[bs] = count;
    tails[bs] = count;
    if (tails[be]) r[tails[be]].nextByEnd = count;
    else heads[be] = count;
    tails[be] = count;
}

struct End {
    double x, y, z;
};

// Needs distances of opposite sign, otherwise the divisor can be 0. With dp = 2 and dq = -3, t is
// 2 / 5 = 0.4, so the crossing lies 40 % of the way from p to q, height included.
End Interpolate(const stRndPoint& p, const stRndPoint& q, double dp, double dq)
{
    const double t = dp / (dp - dq);
    return {p.X + t * (q.X - p.X), p.Y + t * (q.Y - p.Y), p.Z + t * (q.Z - p.Z)};
}

// Adds at most one piece for the triangle on the right of lines[index]. The point numbers must
// have been checked by the caller, since they index points directly here.
void Collector::Line(int32_t index)
{
    const stTriLine& line = lines[index];
    const int32_t a = TriPoint(line.start), b = TriPoint(line.end), c = TriPoint(line.right);
    const stRndPoint& A = points[a];
    const stRndPoint& B = points[b];
    const stRndPoint& C = points[c];
    const double dA = Distance(A), dB = Distance(B), dC = Distance(C);
    const bool onA = dA == 0.0, onB = dB == 0.0, onC = dC == 0.0;
    // The segment's line then runs along edge C-A or C-B instead of this line. Such an edge is
    // taken by the onA && onB case when it comes as the start and end of its own TIN line.
    if (onC && onA != onB) return;
    // Nonzero distances are at least 7e-5, so a real straddle gives a product of -4.9e-9 or lower
    // and passes the limit. A vertex on the line gives 0 and never counts as opposite.
    const bool oppAB = dA * dB <= PROFILE_OPPOSITE;
    const bool oppCA = dC * dA <= PROFILE_OPPOSITE;
    const bool oppCB = dC * dB <= PROFILE_OPPOSITE;

    End first, second;
    // The edge lies on the line, so its two ends are the piece and nothing needs to be
    // interpolated. This also covers a triangle with all three vertices on the line.
    if (onA && onB) {
        first = {A.X, A.Y, A.Z};
        second = {B.X, B.Y, B.Z};
    } else {
        if (!oppAB && !oppCA && !oppCB) return;
        // The first crossing's edge (p-q) and the remaining vertex r.
        const stRndPoint *p, *q, *r;
        double dp, dq, dr;
        // Picks an edge p-q that is certain to straddle. B-C is used when it is the only one left;
        // if C is opposite to both A and B, the choice falls on C-A and the crossing on B-C
        // follows as the second end.
        if (oppAB) {
            p = &A, q = &B, r = &C, dp = dA, dq = dB, dr = dC;
        } else if (!oppCA) {
            p = &B, q = &C, r = &A, dp = dB, dq = dC, dr = dA;
        } else {
            p = &C, q = &A, r = &B, dp = dC, dq = dA, dr = dB;
        }
        first = Interpolate(*p, *q, dp, dq);
        // dr is either 0 or at least PROFILE_ON_LINE in size, so this catches just a vertex that
        // Distance put on the line.
        if (std::fabs(dr) < REMAINING_ON_LINE) second = {r->X, r->Y, r->Z};
        else if (dr * dp < 0.0) second = Interpolate(*r, *p, dr, dp);
        else second = Interpolate(*r, *q, dr, dq);
    }

    double s1 = Along(first.x, first.y), s2 = Along(second.x, second.y);
    // Height counts too, so a short but steep piece survives while a mere touch at a vertex goes.
    if (std::fabs(first.x - second.x) + std::fabs(first.y - second.y) + std::fabs(first.z - second.z) < TINY_PIECE)
        return;
    // The comparisons include equality: a piece that only touches the start or the end from
    // outside is dropped as well.
    if ((s1 <= 0.0 && s2 <= 0.0) || (s1 >= length && s2 >= length)) return;
    // Clip: an end before the start moves to the start, one beyond the end to the end.
    const double zAt0 = (s1 != s2) ? first.z + (0.0 - s1) / (s2 - s1) * (second.z - first.z) : first.z;
    // Both clip heights are taken from the unclipped piece, before clip overwrites its ends. For
    // ends at -2 (height 10) and 8 (height 20), the height at 0 is 10 + 2/10 * 10 = 12.
    const double zAtL = (s1 != s2) ? first.z + (length - s1) / (s2 - s1) * (second.z - first.z) : first.z;
    // A clipped end gets the exact coordinates of the segment's end instead of computed ones; an
    // end inside the segment stays as it is.
    auto clip = [&](End& e, double s) {
        if (s < 0.0) e = {sx, sy, zAt0};
        else if (s > length) e = {ex, ey, zAtL};
    };
    clip(first, s1);
    clip(second, s2);

    // Checked last, so that the chains are searched only for triangles that really give a piece.
    if (Stored(a, b, c)) return;
    stProfileSegment seg{};
    seg.entryX = first.x, seg.entryY = first.y, seg.entryZ = first.z;
    seg.exitX = second.x, seg.exitY = second.y, seg.exitZ = second.z;
    seg.lineStart = a;
    seg.lineEnd = b;
    seg.thirdPoint = c;
    // oppAB says that A and B straddle the extended line; cs and ce say on which side of A-B the
    // segment's start and end lie. Only both together prove that the segment itself cuts the
    // outline line. An end exactly on A-B gives 0 and sets no flag.
    if (line.left == TRI_NO_SIDE && oppAB) {
        const double bx = B.X - A.X, by = B.Y - A.Y;
        const double cs = bx * (sy - A.Y) - by * (sx - A.X);
        const double ce = bx * (ey - A.Y) - by * (ex - A.X);
        if (cs * ce < 0.0) seg.flags = PROFILE_SEG_OUTLINE;
    }
    Store(seg);
}

// ---- Writing the record ---------------------------------------------------------------

void SetSidePoint(stQdnSide& side, int32_t i, double distance, double height, double x, double y)
{
    side.distance[i] = distance;
    side.height[i] = height;
    side.x[i] = x;
    side.y[i] = y;
    side.flags[i] = 0;
}

// Exchanges both sides together, because left[i] and right[i] are the two ends of one piece and
// must keep the same index.
void SwapEntries(stQdnSection& r, int32_t i, int32_t j)
{
    if (i == j) return;
    for (stQdnSide* side : {&r.left, &r.right}) {
        std::swap(side->distance[i], side->distance[j]);
        std::swap(side->height[i], side->height[j]);
        std::swap(side->x[i], side->x[j]);
        std::swap(side->y[i], side->y[j]);
        std::swap(side->flags[i], side->flags[j]);
    }
}

void CopyEntry(stQdnSide& side, int32_t from, int32_t to)
{
    side.distance[to] = side.distance[from];
    side.height[to] = side.height[from];
    side.x[to] = side.x[from];
    side.y[to] = side.y[from];
    side.flags[to] = side.flags[from];
}

// The direction is a unit vector, or zero for a segment without length, in which case every
// distance comes out as 0.
struct Axis {
    double sx, sy, ux, uy;
    double Along(double x, double y) const { return (x - sx) * ux + (y - sy) * uy; }
};

// Writes each piece with its nearer end on the left and its farther end on the right, then moves
// the piece nearest the start to entry 1 and the farthest-reaching one to entry n. The pieces
// between keep no sorted order.
void SegmentMode(const stProfileSegment* segs, int32_t n, const Axis& axis)
{
    stQdnSection& r = g_QdnSection;
    if (n < 1) {
        r.right.count = 0;
        r.left.count = 0;
        return;
    }
    int32_t nearest = 1, farthest = 1;
    double nearestS = 0.0, farthestS = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const stProfileSegment& s = segs[i];
        const double a = axis.Along(s.entryX, s.entryY), b = axis.Along(s.exitX, s.exitY);
        // Which end was found first says nothing about direction, so the ends are ordered here by
        // distance along the segment.
        if (a <= b) {
            SetSidePoint(r.left, i, a, s.entryZ, s.entryX, s.entryY);
            SetSidePoint(r.right, i, b, s.exitZ, s.exitX, s.exitY);
        } else {
            SetSidePoint(r.left, i, b, s.exitZ, s.exitX, s.exitY);
            SetSidePoint(r.right, i, a, s.entryZ, s.entryX, s.entryY);
        }
        const double nearS = std::min(a, b), farS = std::max(a, b);
        if (i == 1 || nearS < nearestS) {
            nearest = i;
            nearestS = nearS;
        }
        if (i == 1 || farS > farthestS) {
            farthest = i;
            farthestS = farS;
        }
    }
    SwapEntries(r, 1, nearest);
    // The first swap moved the old entry 1 to index nearest. With nearest = 3 and farthest = 1,
    // the farthest piece now sits at 3 and has to be fetched from there.
    if (farthest == 1) farthest = nearest;
    SwapEntries(r, n, farthest);
    // A single piece is doubled so that the first and last entries are distinct. A piece from 2 to
    // 5 then ends up with right[1] at 2 and right[2] at 5.
    if (n == 1) {
        CopyEntry(r.left, 1, 2);
        CopyEntry(r.right, 1, 2);
        n = 2;
    }
    // Entry 1 alone is turned round, so that right[1] is the end nearest the start while the other
    // right entries hold far ends. The flags need no swap, as SetSidePoint left them all 0.
    std::swap(r.left.distance[1], r.right.distance[1]);
    std::swap(r.left.height[1], r.right.height[1]);
    std::swap(r.left.x[1], r.right.x[1]);
    std::swap(r.left.y[1], r.right.y[1]);
    r.right.count = n;
    // The negative count marks the record as piece pairs; WalkMode leaves a positive one.
    r.left.count = -n;
}

// Squared distance, to be compared only with other squares. A zWeight of 0 leaves the height out
// and makes it a plan distance.
double Dist2(double x1, double y1, double z1, double x2, double y2, double z2, double zWeight)
{
    const double dx = x1 - x2, dy = y1 - y2, dz = (z1 - z2) * zWeight;
    return dx * dx + dy * dy + dz * dz;
}

// Height always counts here, whatever weight the walk uses: two ends at the same plan position but
// at different heights do not join.
bool Near(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return Dist2(x1, y1, z1, x2, y2, z2, 1.0) <= PROFILE_LINK_DIST * PROFILE_LINK_DIST;
}

// The polyline of the walk: points stop at the side's capacity.
struct WalkOutput {
    stQdnSide& side;
    int32_t m = 0;
    double px, py, pz;            // the last point written (the start before any)
    bool Full() const { return m >= QDN_SIDE_POINT_LIMIT; }
    void Append(double x, double y, double z)
    {
        // At the limit the point is dropped and the last point stays unchanged; the loops in
        // WalkMode stop on Full().
        if (Full()) return;
        ++m;
        side.x[m] = x;
        side.y[m] = y;
        side.height[m] = z;
        side.flags[m] = 0;
        px = x, py = y, pz = z;
    }
};

// Greedy walk: start at the piece nearest the last point, follow touching ends until none is left,
// then jump to the nearest unused piece. Each step scans all pieces, so the time grows with the
// square of n.
void WalkMode(stProfileSegment* segs, int32_t n, const Axis& axis, double startZ, double zWeight)
{
    stQdnSection& r = g_QdnSection;
    r.right.count = 0;
    r.left.count = 0;
    if (n < 1) return;
    // Clears only the walk's own bit, so the outline flag set during collection survives.
    for (int32_t i = 1; i <= n; ++i) segs[i].flags &= ~PROFILE_SEG_USED;
    WalkOutput out{r.right, 0, axis.sx, axis.sy, startZ};

    while (!out.Full()) {
        // The start of a chain: the piece whose nearer end is nearest the last point,
        // traversed from that end, so that a chain of one piece runs forward too.
        // A start without a height is measured in plan: its mark is no height to weigh.
        int32_t cur = 0;
        double best = 0.0;
        bool reversed = false;   // traversed from its second stored end
        const double weight = out.pz == QDN_NO_HEIGHT ? 0.0 : zWeight;
        for (int32_t i = 1; i <= n; ++i) {
            const stProfileSegment& s = segs[i];
            if (s.flags & PROFILE_SEG_USED) continue;
            const double dEntry = Dist2(s.entryX, s.entryY, s.entryZ, out.px, out.py, out.pz, weight);
            const double dExit = Dist2(s.exitX, s.exitY, s.exitZ, out.px, out.py, out.pz, weight);
            const double d = std::min(dEntry, dExit);
            // The strict comparison keeps the earlier piece on a tie, so the result follows the
            // TIN line order.
            if (cur == 0 || d < best) {
                cur = i;
                best = d;
                reversed = dExit < dEntry;
            }
        }
        // Every piece has been used.
        if (cur == 0) break;
        while (!out.Full()) {
            stProfileSegment& s = segs[cur];
            // Marked before the search below, so that a piece cannot link to itself.
            s.flags |= PROFILE_SEG_USED;
            const double inX = reversed ? s.exitX : s.entryX, inY = reversed ? s.exitY : s.entryY;
            const double inZ = reversed ? s.exitZ : s.entryZ;
            const double outX = reversed ? s.entryX : s.exitX, outY = reversed ? s.entryY : s.exitY;
            const double outZ = reversed ? s.entryZ : s.exitZ;
            // The next piece: first end at the exit, second end at the exit, then at the entry.
            int32_t next = 0;
            bool nextReversed = false, atEntry = false;
            // Passes 0 and 1 look at the exit, 2 and 3 at the entry; odd passes match the
            // candidate's second end, which means it is traversed backwards. A link at the exit
            // therefore wins over one at the entry, wherever the pieces stand in the list.
            for (int pass = 0; pass < 4 && next == 0; ++pass) {
                const bool useEntry = pass >= 2, second = pass % 2 == 1;
                const double qx = useEntry ? inX : outX, qy = useEntry ? inY : outY, qz = useEntry ? inZ : outZ;
                for (int32_t i = 1; i <= n; ++i) {
                    const stProfileSegment& t = segs[i];
                    if (t.flags & PROFILE_SEG_USED) continue;
                    const bool hit = second ? Near(t.exitX, t.exitY, t.exitZ, qx, qy, qz)
                                            : Near(t.entryX, t.entryY, t.entryZ, qx, qy, qz);
                    if (hit) {
                        next = i;
                        nextReversed = second;
                        atEntry = useEntry;
                        break;
                    }
                }
            }
            if (next == 0) {
                // The chain ends: the entry (unless the last point is there), then the exit.
                if (!Near(out.px, out.py, out.pz, inX, inY, inZ)) out.Append(inX, inY, inZ);
                if (!Near(outX, outY, outZ, out.px, out.py, out.pz)) out.Append(outX, outY, outZ);
                // Set even when the exit was not appended because it was already there, so that
                // the next chain is searched from where this one ended.
                out.px = outX, out.py = outY, out.pz = outZ;
                break;
            }
            // Linked at the exit: the entry is written; linked at the entry: the exit
            // (the polyline runs back through this piece). Nothing when the last point
            // lies at the end the piece is traversed from, whichever way it is stored.
            if (!Near(out.px, out.py, out.pz, inX, inY, inZ)) {
                if (atEntry) out.Append(outX, outY, outZ);
                else out.Append(inX, inY, inZ);
            }
            cur = next;
            reversed = nextReversed;
        }
    }
    // Distances are projections onto the segment, not lengths along the polyline, so they can
    // decrease where the walk runs back.
    for (int32_t i = 1; i <= out.m; ++i) r.right.distance[i] = axis.Along(r.right.x[i], r.right.y[i]);
    r.right.count = out.m;
    // The left side holds a copy: a record in walk mode is never read as segment pairs.
    std::memcpy(r.left.distance + 1, r.right.distance + 1, sizeof(double) * static_cast<size_t>(out.m));
    std::memcpy(r.left.height + 1, r.right.height + 1, sizeof(double) * static_cast<size_t>(out.m));
    std::memcpy(r.left.x + 1, r.right.x + 1, sizeof(double) * static_cast<size_t>(out.m));
    std::memcpy(r.left.y + 1, r.right.y + 1, sizeof(double) * static_cast<size_t>(out.m));
    std::memset(r.left.flags + 1, 0, sizeof(int32_t) * static_cast<size_t>(out.m));
    r.left.count = out.m;
}

} // namespace

// Later calls change nothing, so settings altered after the first call are kept. The band width
// shared through g_ExtractWidth is set here as well.
void EnsureRndProfileDefaults()
{
    if (g_RndProfileDefaultsSet) return;
    g_RndProfileUseHeight = 0;
    g_RndProfileConnectAll = 1;
    g_ExtractWidth = EXTRACT_WIDTH_DEFAULT;
    g_RndProfileDefaultsSet = 1;
}

// ---- The line grid --------------------------------------------------------------------

struct CTinLineGrid::Impl {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double cellX = 1.0, cellY = 1.0;
    int nx = 0, ny = 0;
    std::vector<int64_t> first;       // cell k's lines are ids[first[k] .. first[k + 1])
    std::vector<int32_t> ids;
    std::vector<int32_t> wide;        // lines every query reads
    bool built = false;

    // Clamping puts outside coordinates into the border cells. The upper edge needs it too: with
    // minX = 0, cells of 10 and nx = 5, x = 50 gives 5 and becomes 4. nx must be at least 1.
    int CellX(double x) const { return std::clamp(static_cast<int>(std::floor((x - minX) / cellX)), 0, nx - 1); }
    int CellY(double y) const { return std::clamp(static_cast<int>(std::floor((y - minY) / cellY)), 0, ny - 1); }
};

CTinLineGrid::CTinLineGrid() : m(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
CTinLineGrid::~CTinLineGrid() = default;

bool CTinLineGrid::IsBuilt() const { return m->built; }

// A fresh Impl drops all lists and makes IsBuilt false again.
void CTinLineGrid::Release() { m = std::make_unique<Impl>(); }

// Works in passes over the same lines: total extent, count per cell, prefix sums, then filling.
// The arrays must not change between the passes.
bool CTinLineGrid::Build(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount)
{
    Release();
    Impl& g = *m;
    struct Box {
        double x0, y0, x1, y1;
    };
    // The same condition as in CollectTinProfileSegments, so the grid leaves out only lines that
    // the profile would skip anyway.
    auto valid = [&](const stTriLine& l) {
        return IsPointNumber(l.start, pointCount) && IsPointNumber(l.end, pointCount) &&
               IsPointNumber(l.right, pointCount);
    };
    auto box = [&](const stTriLine& l) {
        const stRndPoint& a = points[TriPoint(l.start)];
        const stRndPoint& b = points[TriPoint(l.end)];
        const stRndPoint& c = points[TriPoint(l.right)];
        return Box{std::min({a.X, b.X, c.X}) - GRID_MARGIN, std::min({a.Y, b.Y, c.Y}) - GRID_MARGIN,
                   std::max({a.X, b.X, c.X}) + GRID_MARGIN, std::max({a.Y, b.Y, c.Y}) + GRID_MARGIN};
    };
    try {
        int64_t valids = 0;
        bool any = false;
        for (int32_t i = 1; i <= lineCount; ++i) {
            if (!valid(lines[i])) continue;
            const Box b = box(lines[i]);
            if (!any) {
                g.minX = b.x0, g.minY = b.y0, g.maxX = b.x1, g.maxY = b.y1;
                any = true;
            }
            g.minX = std::min(g.minX, b.x0);
            g.minY = std::min(g.minY, b.y0);
            g.maxX = std::max(g.maxX, b.x1);
            g.maxY = std::max(g.maxY, b.y1);
            ++valids;
        }
        // The lower bound keeps the divisions below valid even without a single usable line; the
        // grid is then one empty cell and still counts as built.
        const double w = std::max(g.maxX - g.minX, GRID_MARGIN), h = std::max(g.maxY - g.minY, GRID_MARGIN);
        // For 160000 lines this asks for 10000 cells; over 1000 m by 1000 m the side is 10 m and
        // the grid 100 by 100.
        const double cells = std::max(1.0, static_cast<double>(valids) / GRID_LINES_PER_CELL);
        const double side = std::sqrt(w * h / cells);
        g.nx = std::clamp(static_cast<int>(std::ceil(w / side)), 1, GRID_MAX_SIDE);
        g.ny = std::clamp(static_cast<int>(std::ceil(h / side)), 1, GRID_MAX_SIDE);
        // Recomputed from the final counts, so that the cells cover the extent exactly even after
        // rounding up or clamping.
        g.cellX = w / g.nx;
        g.cellY = h / g.ny;
        const size_t cellCount = static_cast<size_t>(g.nx) * static_cast<size_t>(g.ny);
        g.first.assign(cellCount + 1, 0);
        // Calls f for each cell the box touches, or for none and returns false when there are too
        // many. Counting and filling both go through it, so they agree on the number of entries
        // per cell.
        auto forCells = [&](const Box& b, auto f) {
            const int ix0 = g.CellX(b.x0), ix1 = g.CellX(b.x1), iy0 = g.CellY(b.y0), iy1 = g.CellY(b.y1);
            if (static_cast<int64_t>(ix1 - ix0 + 1) * (iy1 - iy0 + 1) > GRID_WIDE_CELLS) return false;
            for (int ix = ix0; ix <= ix1; ++ix)
                for (int iy = iy0; iy <= iy1; ++iy) f(static_cast<size_t>(ix) * static_cast<size_t>(g.ny) + iy);
            return true;
        };
        for (int32_t i = 1; i <= lineCount; ++i) {
            if (!valid(lines[i])) continue;
            if (!forCells(box(lines[i]), [&](size_t k) { ++g.first[k + 1]; })) g.wide.push_back(i);
        }
        // The counts were put one place further on, so summing turns them into start positions:
        // counts 2, 0, 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5.
        for (size_t k = 0; k < cellCount; ++k) g.first[k + 1] += g.first[k];
        g.ids.resize(static_cast<size_t>(g.first[cellCount]));
        // A write position per cell, kept apart so that first stays intact; the last element is
        // only the total and is left out.
        std::vector<int64_t> fill(g.first.begin(), g.first.end() - 1);
        for (int32_t i = 1; i <= lineCount; ++i) {
            if (!valid(lines[i])) continue;
            forCells(box(lines[i]), [&](size_t k) { g.ids[static_cast<size_t>(fill[k]++)] = i; });
        }
    } catch (const std::bad_alloc&) {
        // A half-filled grid must not be used: with IsBuilt false, the collection falls back to
        // reading every line.
        Release();
        return false;
    }
    g.built = true;
    return true;
}

// Walks the grid one X band at a time and takes only the cells that the segment passes within that
// band, not its whole bounding box. A grid that is not built gives an empty list.
void CTinLineGrid::CandidateLines(double x1, double y1, double x2, double y2, std::vector<int32_t>* lines) const
{
    lines->clear();
    const Impl& g = *m;
    if (!g.built) return;
    lines->insert(lines->end(), g.wide.begin(), g.wide.end());
    if (g.nx > 0 && !g.ids.empty()) {
        const double lowX = std::min(x1, x2) - GRID_MARGIN, highX = std::max(x1, x2) + GRID_MARGIN;
        const double lowY = std::min(y1, y2) - GRID_MARGIN, highY = std::max(y1, y2) + GRID_MARGIN;
        // Without this test, clamping would make a segment outside the extent read border cells
        // for nothing.
        if (highX >= g.minX && lowX <= g.maxX && highY >= g.minY && lowY <= g.maxY) {
            const double dx = x2 - x1, dy = y2 - y1;
            for (int ix = g.CellX(lowX); ix <= g.CellX(highX); ++ix) {
                // The part of the segment in this row of cells (widened by the margin).
                const double bandLow = g.minX + ix * g.cellX - GRID_MARGIN;
                const double bandHigh = g.minX + (ix + 1) * g.cellX + GRID_MARGIN;
                double ya = lowY, yb = highY;
                // A segment with practically no X extent cannot be divided by dx; its full Y range
                // is used for the band instead.
                if (std::fabs(dx) > 1e-12) {
                    // The part of the segment inside the band, as fractions of its length: from X
                    // 0 to 100, a band from 20 to 30 gives 0.2 to 0.3 before the margin.
                    double t0 = (bandLow - x1) / dx, t1 = (bandHigh - x1) / dx;
                    if (t0 > t1) std::swap(t0, t1);
                    t0 = std::max(t0, 0.0);
                    t1 = std::min(t1, 1.0);
                    // The segment ends before it reaches this band.
                    if (t0 > t1) continue;
                    ya = std::min(y1 + t0 * dy, y1 + t1 * dy) - GRID_MARGIN;
                    yb = std::max(y1 + t0 * dy, y1 + t1 * dy) + GRID_MARGIN;
                }
                if (yb < g.minY || ya > g.maxY) continue;
                for (int iy = g.CellY(ya); iy <= g.CellY(yb); ++iy) {
                    const size_t k = static_cast<size_t>(ix) * static_cast<size_t>(g.ny) + iy;
                    lines->insert(lines->end(), g.ids.begin() + g.first[k], g.ids.begin() + g.first[k + 1]);
                }
            }
        }
    }
    // A line is filed in every cell its box touches and so can turn up repeatedly. The ascending
    // order also matters: which line stores a triangle first, and which pieces fit under the
    // limit, depend on it.
    std::sort(lines->begin(), lines->end());
    lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
}

CTinProfileGridScope::CTinProfileGridScope()
{
    // With an outer grid in place or no TIN loaded, m_Grid stays null and this scope does nothing,
    // also at its end.
    if (g_ProfileGrid || !g_RndPoints || !g_TriLines) return;
    m_Grid = std::make_unique<CTinLineGrid>();
    if (!m_Grid->Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount)) {
        m_Grid.reset();
        return;
    }
    // Published only after a successful build, so readers never meet a half-built grid.
    g_ProfileGrid = m_Grid.get();
}

CTinProfileGridScope::~CTinProfileGridScope()
{
    // Only the scope that published the grid withdraws it; this runs before m_Grid frees the
    // memory.
    if (m_Grid && g_ProfileGrid == m_Grid.get()) g_ProfileGrid = nullptr;
}

// ---- Profiles -------------------------------------------------------------------------

int32_t CollectTinProfileSegments(double x1, double y1, double x2, double y2, const stRndPoint* points,
                                  int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                                  std::vector<stProfileSegment>* segments, const CTinLineGrid* grid)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // segments is left untouched on this return, so callers must go by the returned count and not
    // by the vector's size.
    if (length < PROFILE_MIN_LENGTH || lineCount < 3 || pointCount < 3 || !points || !lines) return 0;
    // On the heap because the two bucket arrays alone take 64 KB.
    auto c = std::make_unique<Collector>();
    c->sx = x1, c->sy = y1, c->ex = x2, c->ey = y2;
    c->ux = dx / length, c->uy = dy / length, c->length = length;
    c->points = points;
    c->lines = lines;
    c->segments = segments;
    std::fill(std::begin(c->heads), std::end(c->heads), 0);
    std::fill(std::begin(c->tails), std::end(c->tails), 0);
    // Element 0 is a placeholder that keeps index 0 free as the end-of-chain mark.
    segments->resize(1);
    auto visit = [&](int32_t i) {
        const stTriLine& l = lines[i];
        if (IsPointNumber(l.start, pointCount) && IsPointNumber(l.end, pointCount) &&
            IsPointNumber(l.right, pointCount))
            c->Line(i);
    };
    if (grid && grid->IsBuilt()) {
        std::vector<int32_t> candidates;
        grid->CandidateLines(x1, y1, x2, y2, &candidates);
        for (const int32_t i : candidates) {
            if (c->count >= PROFILE_MAX_SEGMENTS) break;
            // Skips numbers beyond the current line array, which a grid built over more lines
            // could still hold.
            if (i <= lineCount) visit(i);
        }
    } else {
        for (int32_t i = 1; i <= lineCount && c->count < PROFILE_MAX_SEGMENTS; ++i) visit(i);
    }
    // Cuts off the spare room that Store added while growing.
    segments->resize(static_cast<size_t>(c->count) + 1);
    return c->count;
}

int32_t CollectTinProfileSegments(double x1, double y1, double x2, double y2, std::vector<stProfileSegment>* segments)
{
    return CollectTinProfileSegments(x1, y1, x2, y2, g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, segments,
                                     g_ProfileGrid);
}

void CalcTinProfileWithTriangles(double x1, double y1, double x2, double y2, int mode, int heightWeight,
                                 double startZ, std::vector<int32_t>* vertices)
{
    stQdnSection& r = g_QdnSection;
    // Cleared first, so that running out of memory leaves an empty right side and not the previous
    // profile.
    r.right.count = 0;
    vertices->clear();
    std::vector<stProfileSegment> segments;
    int32_t n = 0;
    try {
        n = CollectTinProfileSegments(x1, y1, x2, y2, &segments);
        vertices->reserve(static_cast<size_t>(n) * 3);
        for (int32_t i = 1; i <= n; ++i) {
            vertices->push_back(segments[static_cast<size_t>(i)].lineStart);
            vertices->push_back(segments[static_cast<size_t>(i)].lineEnd);
            vertices->push_back(segments[static_cast<size_t>(i)].thirdPoint);
        }
    } catch (const std::bad_alloc&) {
        vertices->clear();
        return;
    }
    r.startX = x1;
    r.startY = y1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A zero direction instead of a division by zero; the collection has returned no pieces for
    // such a segment anyway.
    const Axis axis{x1, y1, length > 0.0 ? dx / length : 0.0, length > 0.0 ? dy / length : 0.0};
    if (mode == PROFILE_WALK_MODE) WalkMode(segments.data(), n, axis, startZ, heightWeight ? 1.0 : 0.0);
    else SegmentMode(segments.data(), n, axis);
}

// The triangle list is needed only to make the call and is thrown away.
void CalcTinProfile(double x1, double y1, double x2, double y2, int mode, int heightWeight)
{
    std::vector<int32_t> vertices;
    vertices.reserve(10000);
    CalcTinProfileWithTriangles(x1, y1, x2, y2, mode, heightWeight, g_QdnSection.groundHeight, &vertices);
}

// Filters the points in the band, puts the nearest and farthest at the two ends, then orders the
// rest by always going to the nearest remaining point. If fewer than two points qualify, the count
// stays 0.
void CalcRndProfile(double x1, double y1, double x2, double y2, bool statusText)
{
    stQdnSection& r = g_QdnSection;
    stQdnSide& side = r.right;
    r.startX = x1;
    r.startY = y1;
    side.x[0] = x2;
    side.y[0] = y2;
    side.count = 0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < PROFILE_MIN_LENGTH || g_RndCount < 3 || !g_RndPoints) return;
    const double ux = dx / length, uy = dy / length;
    const double halfWidth = g_ExtractWidth * 0.5;
    if (statusText) ShowStatusText(TEXT_EXTRACTING);

    int32_t count = 0, nearest = 1, farthest = 1;
    double nearestS = length, farthestS = 0.0;
    for (int32_t k = 1; k <= g_RndCount && count < PROFILE_MAX_RND_POINTS; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        if (p.flag1 != 0) continue;
        const double s = (p.X - x1) * ux + (p.Y - y1) * uy;
        const double d = std::fabs((p.X - x1) * uy - (p.Y - y1) * ux);
        // Band edges and segment ends are included. With the default width of 0.2, a point up to
        // 0.1 to either side is taken.
        if (d > halfWidth || s < 0.0 || s > length) continue;
        ++count;
        SetSidePoint(side, count, s, p.Z, p.X, p.Y);
        if (s < nearestS) {
            nearestS = s;
            nearest = count;
        }
        if (s > farthestS) {
            farthestS = s;
            farthest = count;
        }
    }
    if (count < 2) {
        if (statusText) ShowStatusText("");
        return;
    }
    SwapProfilePoints(1, nearest);
    // As in SegmentMode: if the farthest point stood at 1, the swap before has moved it to
    // nearest.
    if (farthest == 1) farthest = nearest;
    SwapProfilePoints(count, farthest);
    // With three points or fewer, at most one lies between the ends and there is nothing to order.
    if (count >= 4) {
        if (statusText) ShowStatusText(TEXT_SORTING);
        const double heightWeight = g_RndProfileUseHeight ? 1.0 : 0.0;
        int32_t current = 1;
        for (int32_t i = 2; i < count; ++i) {
            // With connect-all the far end is kept out of the choice, so every other point is
            // placed before it. Otherwise it competes like the rest and can end the walk early.
            const int32_t last = g_RndProfileConnectAll ? count - 1 : count;
            int32_t pick = i;
            double best = -1.0;
            for (int32_t j = i; j <= last; ++j) {
                const double ds = side.distance[j] - side.distance[current];
                const double dh = side.height[j] - side.height[current];
                const double d = ds * ds + heightWeight * dh * dh;
                if (best < 0.0 || d < best) {
                    best = d;
                    pick = j;
                }
            }
            // The far end was the nearest, so the walk is over and the unvisited points are
            // dropped. With 10 points and the far end picked at i = 6, it is copied to entry 6 and
            // the profile has 6 points.
            if (pick == count) {
                CopyEntry(side, count, i);
                count = i;
                break;
            }
            // Entries up to i are now final; the displaced point moves to pick and stays among the
            // candidates.
            SwapProfilePoints(i, pick);
            current = i;
        }
    }
    side.count = count;
    if (statusText) ShowStatusText("");
}
