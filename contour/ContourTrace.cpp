#include "contour/ContourTrace.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ContourFiles.h"
#include "contour/ContourSpline.h"
#include "contour/ContourState.h"
#include "tin/Tin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr int MAX_HEIGHT_BUCKETS = 1 << 16;
constexpr int32_t NO_POINT = -1;            // an absolute point number nothing equals

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
// Absolute point number of a third-point field; NO_POINT for TRI_NO_SIDE.
int32_t AbsApex(int32_t v) { return v == TRI_NO_SIDE ? NO_POINT : Abs(v); }

// {a, b} is the side F-T or T-G of the triangle ahead of F -> G (absolute numbers).
bool SideOfAhead(int32_t a, int32_t b, int32_t f, int32_t g, int32_t t)
{
    return (a == f && b == t) || (a == t && b == g) || (a == t && b == f) || (a == g && b == t);
}

} // namespace

// What one walk keeps between its steps.
struct CContourTracer::stWalk {
    int32_t lastState = 0;
    bool reverse = false;
    bool vertexMode = false;
    stWalkLine remembered{};
    stWalkLine touch{};                     // the current line when a touching crossing was last met
    bool candidateArmed = false;
    bool haveCandidate = false;
    int32_t candidateStart = 0, candidateEnd = 0;
};

// ---- Preparing ------------------------------------------------------------------------

bool CContourTracer::Prepare(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount)
{
    Release();
    if (!points || !lines || pointCount < 0 || lineCount < 0) return false;
    const size_t p = static_cast<size_t>(pointCount), l = static_cast<size_t>(lineCount);
    if (!m_startBegin.Allocate(p + 2) || !m_endBegin.Allocate(p + 2) || !m_startLines.Allocate(l + 1) ||
        !m_endLines.Allocate(l + 1) || !m_stamp.Allocate(l + 1) || !m_state.Allocate(l + 1)) {
        Release();
        return false;
    }
    auto valid = [&](int32_t v) { return v != 0 && v != TRI_NO_SIDE && Abs(v) <= pointCount; };

    // Per point, the lines that start and that end there, in line order (counting sort).
    std::fill(m_startBegin.Data(), m_startBegin.Data() + p + 2, 0);
    std::fill(m_endBegin.Data(), m_endBegin.Data() + p + 2, 0);
    double zmin = 0.0, zmax = 0.0;
    bool any = false;
    int32_t usable = 0;
    for (int32_t i = 1; i <= lineCount; ++i) {
        const stTriLine& line = lines[i];
        m_stamp[i] = 0;
        if (!valid(line.start) || !valid(line.end)) continue;
        ++m_startBegin[Abs(line.start) + 1];
        ++m_endBegin[Abs(line.end) + 1];
        ++usable;
        const double zs = points[Abs(line.start)].Z, ze = points[Abs(line.end)].Z;
        const double lo = std::min(zs, ze), hi = std::max(zs, ze);
        if (!any || lo < zmin) zmin = lo;
        if (!any || hi > zmax) zmax = hi;
        any = true;
    }
    for (size_t k = 1; k <= p + 1; ++k) {
        m_startBegin[k] += m_startBegin[k - 1];
        m_endBegin[k] += m_endBegin[k - 1];
    }
    m_buckets = std::clamp(usable, 1, MAX_HEIGHT_BUCKETS);
    m_zmin = zmin;
    m_bucketScale = (any && zmax > zmin) ? m_buckets / (zmax - zmin) : 0.0;
    if (!m_bucketBegin.Allocate(static_cast<size_t>(m_buckets) + 2) || !m_bucketLines.Allocate(l + 1)) {
        Release();
        return false;
    }
    std::fill(m_bucketBegin.Data(), m_bucketBegin.Data() + m_buckets + 2, 0);
    m_points = points;
    m_pointCount = pointCount;
    for (int32_t i = 1; i <= lineCount; ++i) {
        const stTriLine& line = lines[i];
        if (!valid(line.start) || !valid(line.end)) continue;
        ++m_bucketBegin[BucketOf(std::min(Height(line.start), Height(line.end))) + 1];
    }
    for (int b = 1; b <= m_buckets + 1; ++b) m_bucketBegin[b] += m_bucketBegin[b - 1];

    // Fill in line order; the begin tables are used as cursors and moved back after.
    for (int32_t i = 1; i <= lineCount; ++i) {
        const stTriLine& line = lines[i];
        if (!valid(line.start) || !valid(line.end)) continue;
        m_startLines[m_startBegin[Abs(line.start)]++] = i;
        m_endLines[m_endBegin[Abs(line.end)]++] = i;
        m_bucketLines[m_bucketBegin[BucketOf(std::min(Height(line.start), Height(line.end)))]++] = i;
    }
    for (size_t k = p + 1; k >= 1; --k) {
        m_startBegin[k] = m_startBegin[k - 1];
        m_endBegin[k] = m_endBegin[k - 1];
    }
    m_startBegin[0] = m_endBegin[0] = 0;
    for (int b = m_buckets + 1; b >= 1; --b) m_bucketBegin[b] = m_bucketBegin[b - 1];
    m_bucketBegin[0] = 0;

    m_lines = lines;
    m_lineCount = lineCount;
    m_serial = 0;
    m_haveCandidates = false;
    m_count = 0;
    m_crossings.clear();
    return true;
}

void CContourTracer::Release()
{
    for (CWorkBlock<int32_t>* b : {&m_startBegin, &m_startLines, &m_endBegin, &m_endLines, &m_bucketBegin,
                                   &m_bucketLines, &m_stamp})
        b->Free();
    m_state.Free();
    m_points = nullptr;
    m_lines = nullptr;
    m_pointCount = m_lineCount = 0;
    m_candidates.clear();
    m_crossings.clear();
    m_haveCandidates = false;
    m_count = 0;
}

double CContourTracer::Height(int32_t v) const { return m_points[Abs(v)].Z; }

// Bucket of a height: monotone in z, so a line whose lower end lies at or below h
// sits in a bucket at or below BucketOf(h).
int CContourTracer::BucketOf(double z) const
{
    const double b = std::floor((z - m_zmin) * m_bucketScale);
    if (!(b > 0.0)) return 0;
    return b >= m_buckets - 1 ? m_buckets - 1 : static_cast<int>(b);
}

// ---- One level ----------------------------------------------------------------------------

// The candidates become the lines whose lower end lies in a bucket up to h's
// (every line with its lower end at or below h) and whose upper end is not
// below h, in line order.
void CContourTracer::UpdateCandidates(double h)
{
    if (!m_haveCandidates || h < m_lastHeight) {
        m_candidates.clear();
        m_nextBucket = 0;
        m_haveCandidates = true;
    }
    m_lastHeight = h;
    const int last = h < m_zmin ? -1 : BucketOf(h);
    m_fresh.clear();
    for (; m_nextBucket <= last; ++m_nextBucket) {
        for (int32_t i = m_bucketBegin[m_nextBucket]; i < m_bucketBegin[m_nextBucket + 1]; ++i) {
            const stTriLine& line = m_lines[m_bucketLines[i]];
            const double zs = Height(line.start), ze = Height(line.end);
            const double zhi = std::max(zs, ze);
            if (zhi >= h) m_fresh.push_back({std::min(zs, ze), zhi, m_bucketLines[i]});
        }
    }
    auto byLine = [](const stActiveLine& a, const stActiveLine& b) { return a.line < b.line; };
    std::sort(m_fresh.begin(), m_fresh.end(), byLine);
    m_candidates.erase(std::remove_if(m_candidates.begin(), m_candidates.end(),
                                      [h](const stActiveLine& a) { return a.zhi < h; }),
                       m_candidates.end());
    if (m_fresh.empty()) return;
    m_merged.resize(m_candidates.size() + m_fresh.size());
    std::merge(m_candidates.begin(), m_candidates.end(), m_fresh.begin(), m_fresh.end(), m_merged.begin(), byLine);
    m_candidates.swap(m_merged);
}

int CContourTracer::Trace(double h, int32_t triFlag)
{
    m_count = 0;
    m_crossings.clear();
    if (!m_lines || std::isnan(h)) return 0;
    if (m_serial == INT32_MAX) {
        std::fill(m_stamp.Data(), m_stamp.Data() + m_lineCount + 1, 0);
        m_serial = 0;
    }
    ++m_serial;
    m_h = h;
    m_triFlag = triFlag;
    try {
        UpdateCandidates(h);
        for (const stActiveLine& a : m_candidates) {
            int8_t state;
            if (a.zlo < h && h < a.zhi) state = 1;
            else if (a.zlo == h || a.zhi == h) state = 2;
            else continue;
            m_stamp[a.line] = m_serial;
            m_state[a.line] = state;
            m_crossings.push_back(a.line);
        }
        // Every walk start and every step takes a crossing of its own and appends one
        // point; closing points, restarts and the ends on lines traced before add at
        // most four times as many again.
        const size_t room = 5 * m_crossings.size() + 4;
        m_x.resize(room);
        m_y.resize(room);
        m_from.resize(room);
        m_to.resize(room);
        m_pen.resize(room);
    } catch (const std::bad_alloc&) {
        m_haveCandidates = false;
        m_count = 0;
        return -1;
    }
    stWalk walk;
    for (const int32_t k : m_crossings)
        if (m_state[k] > 0) Walk(k, walk);
    return 0;
}

// ---- The walk ----------------------------------------------------------------------------

// The crossing point of line f-g at the traced height. Away from flat lines it is
// computed from the line's lower-numbered end, so two walks that meet on one
// line give the same point, whatever their direction.
void CContourTracer::Append(int32_t f, int32_t g, int32_t pen, bool replaceLast)
{
    double t = 1.0;
    int32_t a = f, b = g;
    if (std::fabs(Height(f) - Height(g)) > CONTOUR_FLAT_LINE) {
        if (Abs(g) < Abs(f)) std::swap(a, b);
        t = (m_h - Height(b)) / (Height(a) - Height(b));
    }
    const stRndPoint& pa = m_points[Abs(a)];
    const stRndPoint& pb = m_points[Abs(b)];
    if (!replaceLast || m_count == 0) ++m_count;
    m_x[m_count] = pb.X + t * (pa.X - pb.X);
    m_y[m_count] = pb.Y + t * (pa.Y - pb.Y);
    m_from[m_count] = f;
    m_to[m_count] = g;
    m_pen[m_count] = pen;
}

void CContourTracer::AppendCopy(int32_t index, int32_t from, int32_t to, int32_t pen)
{
    ++m_count;
    m_x[m_count] = m_x[index];
    m_y[m_count] = m_y[index];
    m_from[m_count] = from;
    m_to[m_count] = to;
    m_pen[m_count] = pen;
}

// The lowest-numbered crossing line of this level joining points a and b (either
// direction); 0 when there is none.
int32_t CContourTracer::CrossingLine(int32_t a, int32_t b) const
{
    const int32_t pa = Abs(a), pb = Abs(b);
    int32_t found = 0;
    for (int32_t i = m_startBegin[pa]; i < m_startBegin[pa + 1]; ++i) {
        const int32_t line = m_startLines[i];
        if (IsCrossing(line) && Abs(m_lines[line].end) == pb) {
            found = line;
            break;
        }
    }
    for (int32_t i = m_endBegin[pa]; i < m_endBegin[pa + 1]; ++i) {
        const int32_t line = m_endLines[i];
        if (found && line > found) break;
        if (IsCrossing(line) && Abs(m_lines[line].start) == pb) {
            found = line;
            break;
        }
    }
    return found;
}

int32_t CContourTracer::HolePen(int32_t f, int32_t g, int32_t t, bool testT, const stWalkLine& from) const
{
    const bool inverted = m_triFlag == 1;
    if (!inverted) {
        if (f >= 0 && g >= 0) return CONTOUR_PEN_DRAW;
        if (testT && t >= 0) return CONTOUR_PEN_DRAW;
    }
    const int32_t a = CrossingLine(f, g), b = CrossingLine(from.f, from.g);
    if (!a || !b) return CONTOUR_PEN_MOVE;
    const int32_t ends[4] = {m_lines[a].start, m_lines[a].end, m_lines[b].start, m_lines[b].end};
    const int positive = static_cast<int>(std::count_if(ends, ends + 4, [](int32_t v) { return v > 0; }));
    return (inverted ? positive == 4 : positive > 0) ? CONTOUR_PEN_DRAW : CONTOUR_PEN_MOVE;
}

// The next crossing from the current line into the triangle ahead: its line
// number with the new current line in *next, or 0. Notes touching crossings and
// the first candidate on the way. With used, the first crossing already walked
// that is a side of the triangle ahead, noting nothing.
int32_t CContourTracer::Scan(const stWalkLine& cur, stWalk& w, stWalkLine* next, bool used)
{
    const int32_t fa = Abs(cur.f), ga = Abs(cur.g), ta = AbsApex(cur.t);
    const struct {
        const CWorkBlock<int32_t>* begin;
        const CWorkBlock<int32_t>* lines;
        int32_t point;
    } lists[4] = {{&m_startBegin, &m_startLines, fa},
                  {&m_startBegin, &m_startLines, ga},
                  {&m_endBegin, &m_endLines, fa},
                  {&m_endBegin, &m_endLines, ga}};
    for (const auto& list : lists) {
        for (int32_t i = (*list.begin)[list.point]; i < (*list.begin)[list.point + 1]; ++i) {
            const int32_t c = (*list.lines)[i];
            if (!IsCrossing(c) || (m_state[c] > 0) == used) continue;
            const stTriLine& line = m_lines[c];
            if (m_state[c] == 2) w.touch = cur;
            if (w.candidateArmed && !used) {
                w.candidateStart = line.start;
                w.candidateEnd = line.end;
                w.haveCandidate = true;
                w.candidateArmed = false;
            }
            const int32_t s = Abs(line.start), e = Abs(line.end);
            if (s == fa && e == ta) *next = {cur.f, line.end, line.right};
            else if (s == ta && e == ga) *next = {line.start, cur.g, line.right};
            else if (s == ta && e == fa) *next = {cur.f, line.start, line.left};
            else if (s == ga && e == ta) *next = {line.end, cur.g, line.left};
            else continue;
            return c;
        }
    }
    return 0;
}

void CContourTracer::Walk(int32_t k, stWalk& w)
{
    const stTriLine& startLine = m_lines[k];
    const int32_t s0 = startLine.start, e0 = startLine.end;
    m_state[k] = static_cast<int8_t>(-m_state[k]);
    stWalkLine cur{s0, e0, startLine.right};
    w = stWalk{};
    w.lastState = m_state[k];
    const size_t room = m_x.size() - 1;

    for (;;) {
        // (Re)start: the start line's crossing with pen 3.
        if (static_cast<size_t>(m_count) + 1 > room) return;
        Append(cur.f, cur.g, CONTOUR_PEN_MOVE, false);
        const int32_t firstIndex = m_count;
        const stWalkLine first = cur;
        w.candidateArmed = true;
        w.haveCandidate = false;

        for (;;) {
            stWalkLine next{};
            const int32_t c = Scan(cur, w, &next, false);
            if (c) {
                if (static_cast<size_t>(m_count) + 1 > room) return;
                // The segment runs through the triangle ahead of the current line.
                const int32_t pen = HolePen(next.f, next.g, next.t, true, cur);
                Append(next.f, next.g, pen, w.vertexMode);
                m_state[c] = static_cast<int8_t>(-m_state[c]);
                w.reverse = false;
                if (w.vertexMode) {
                    w.vertexMode = false;
                    if (next.t == TRI_NO_SIDE) {
                        cur = w.remembered;
                        w.lastState = -2;
                    } else {
                        cur = next;
                        w.lastState = m_state[c];
                    }
                } else if (m_state[c] == -2 && w.lastState == -2) {
                    w.remembered = next;
                    cur = w.touch;
                    w.vertexMode = true;
                } else {
                    w.lastState = m_state[c];
                    cur = next;
                }
                continue;
            }
            if (w.vertexMode) {
                cur = w.remembered;
                w.lastState = -2;
                w.reverse = false;
                w.vertexMode = false;
                continue;
            }
            if (cur.t == TRI_NO_SIDE) return;
            const int32_t fa = Abs(cur.f), ga = Abs(cur.g), ta = AbsApex(cur.t);
            const bool closes =
                SideOfAhead(Abs(e0), Abs(s0), fa, ga, ta) ||
                (w.haveCandidate && SideOfAhead(Abs(w.candidateStart), Abs(w.candidateEnd), fa, ga, ta));
            if (closes) {
                if (static_cast<size_t>(m_count) + 1 > room) return;
                AppendCopy(firstIndex, e0, s0, HolePen(first.f, first.g, 0, false, cur));
                return;
            }
            // Blocked by a line traced before: the walk ends on that line's crossing
            // point, so no segment is missing between the two. From a TIN point on
            // the level (a touching crossing) the earlier walk has drawn that segment.
            if (w.lastState == -1 && Scan(cur, w, &next, true) && static_cast<size_t>(m_count) + 1 <= room)
                Append(next.f, next.g, HolePen(next.f, next.g, next.t, true, cur), false);
            if (w.reverse) return;
            w.reverse = true;
            cur = {e0, s0, startLine.left};
            break;
        }
    }
}

// ---- The document's TIN ----------------------------------------------------------------

namespace {

CContourTracer& DocumentTracer()
{
    static CContourTracer tracer;
    return tracer;
}

void PublishTrace(const CContourTracer& t)
{
    g_TraceX = t.X();
    g_TraceY = t.Y();
    g_TraceFrom = t.From();
    g_TraceTo = t.To();
    g_TracePen = t.Pen();
    g_TracePointCount = t.Count();
}

double RunLength(const double* x, const double* y, int32_t u, int32_t v)
{
    double length = 0.0;
    for (int32_t i = u + 1; i <= v; ++i) length += std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
    return length;
}

// trunc(length / spacing) as a count no greater than cap (0 for no spacing).
int64_t SampleCount(double length, double spacing, int64_t cap)
{
    const double q = length / spacing;
    if (!(q >= 0.0)) return 0;
    return q >= static_cast<double>(cap) ? cap : static_cast<int64_t>(q);
}

// One run u..v of the trace as parts of the method.
void WriteRun(CContourWorkFiles& files, int32_t method, double level, int32_t u, int32_t v,
              stContourLevelWrite& result)
{
    const double* x = g_TraceX;
    const double* y = g_TraceY;
    const int32_t n = v - u;
    const bool closed = x[u] == x[v] && y[u] == y[v];
    if (n == 1) {
        if (!closed && !files.WritePart(CONTOUR_CODE_STRAIGHT, level, x + u, y + u, 2)) result.fileFailed = true;
        return;
    }
    const int64_t capacity = std::max<int64_t>(g_RndCapacity, 1);
    if (method == CONTOUR_METHOD_THROUGH_POINTS) {
        const double length = RunLength(x, y, u, v);
        const int64_t perSpan =
            std::clamp<int64_t>(SampleCount(length, g_ContourSmoothness, INT32_MAX) / (n - 1), SPLINE_MIN_SAMPLES_PER_SPAN,
                                SPLINE_MAX_SAMPLES_PER_SPAN);
        int32_t count = 0;
        if (!SplineThroughPoints(u, v, closed ? 1 : 0, length, static_cast<int32_t>(perSpan), &count))
            result.splineLimit = true;
        if (count >= 2 && !files.WritePart(CONTOUR_CODE_THROUGH_POINTS, level, g_SplineOutX + 1, g_SplineOutY + 1, count))
            result.fileFailed = true;
        return;
    }
    if (method == CONTOUR_METHOD_SMOOTHING) {
        const int64_t most = 2 * capacity;
        int64_t count = SampleCount(RunLength(x, y, u, v), g_ContourSmoothness, most);
        if (count < 2 * static_cast<int64_t>(n) - 2) count = 2 * static_cast<int64_t>(n);
        count = std::max<int64_t>(std::min(count, most), 2);
        BuildSplineKnots(n, closed ? 1 : 0);
        EvalSmoothingSpline(n, u, closed ? 1 : 0, static_cast<int32_t>(count));
        if (!files.WritePart(CONTOUR_CODE_SMOOTHING, level, g_SplineOutX + 1, g_SplineOutY + 1,
                             static_cast<int32_t>(count)))
            result.fileFailed = true;
        return;
    }
    if (!files.WritePart(CONTOUR_CODE_STRAIGHT, level, x + u, y + u, n + 1)) result.fileFailed = true;
}

} // namespace

const double* g_TraceX = nullptr;
const double* g_TraceY = nullptr;
const int32_t* g_TraceFrom = nullptr;
const int32_t* g_TraceTo = nullptr;
const int32_t* g_TracePen = nullptr;
int32_t g_TracePointCount = 0;

int32_t AllocContourTraceBuffers()
{
    FreeContourTraceBuffers();
    return DocumentTracer().Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount) ? 0 : -1;
}

void FreeContourTraceBuffers()
{
    DocumentTracer().Release();
    g_TraceX = g_TraceY = nullptr;
    g_TraceFrom = g_TraceTo = g_TracePen = nullptr;
    g_TracePointCount = 0;
}

int32_t TraceContourLevel(double height)
{
    g_DataModified = -1;
    CContourTracer& tracer = DocumentTracer();
    const int result = tracer.Trace(height, g_TriFlag);
    PublishTrace(tracer);
    return result;
}

stContourLevelWrite WriteContourLevel(CContourWorkFiles& files, int32_t method, double level)
{
    stContourLevelWrite result;
    const int32_t n = g_TracePointCount;
    if (n < 2 || !g_TracePen) return result;
    const int32_t* pen = g_TracePen;
    int32_t u = 1;
    for (int32_t o = 2; o <= n && !result.fileFailed; ++o) {
        if (pen[o] == CONTOUR_PEN_MOVE && pen[o - 1] == CONTOUR_PEN_MOVE) {
            u = o;   // the lone point o - 1 is dropped
        } else if (pen[o] == CONTOUR_PEN_MOVE) {
            WriteRun(files, method, level, u, o - 1, result);
            u = o;
        } else if (o == n) {
            WriteRun(files, method, level, u, n, result);
        }
    }
    return result;
}
