// Breadth-first growth of a catchment over the TIN's lines: from the clicked line,
// each taken line's triangle offers six neighbour lines (the triangles across its
// three edges and the other lines of the same triangle); a neighbour is taken when
// its triangle drains into the region.

#include "WaterDivide.h"

#include "FlowLines.h"
#include "app/DataStore.h"
#include "tin/TinOrder.h"

#include <new>
#include <utility>

// Keeps one catchment as a byte per TIN line, together with the line count and surface fingerprint
// it belongs to. TraceWaterDivide builds a flow TIN from the document, lets FindCatchment grow the
// region from one line, and hands the marks to ShowWaterDivideMarks, which stores them with the
// document's present key. WaterDivideMarks compares that key with the TIN it is given on each
// read, so an edit need not clear anything here. The marks must be stored before the document's
// TIN changes, or they would get the key of other ground.
std::vector<uint8_t> g_WaterDivideMarks;
int32_t g_WaterDivideLineCount = 0;
uint64_t g_WaterDivideKey = 0;

const uint8_t* WaterDivideMarks(const stTriLine* lines, int32_t lineCount, const stRndPoint* points,
                                int32_t pointCount)
{
    // The cheap tests run first, so the fingerprint is computed only when marks exist and the
    // counts fit. The size is one above the count because line numbers start at 1 and entry 0 is
    // unused.
    if (g_WaterDivideMarks.empty() || !lines || !points || lineCount != g_WaterDivideLineCount ||
        g_WaterDivideMarks.size() != static_cast<size_t>(lineCount) + 1)
        return nullptr;
    return TinSurfaceFingerprint(lines, lineCount, points, pointCount) == g_WaterDivideKey ? g_WaterDivideMarks.data()
                                                                                        : nullptr;
}

void ShowWaterDivideMarks(std::vector<uint8_t>&& marks)
{
    g_WaterDivideMarks = std::move(marks);
    const bool shown = !g_WaterDivideMarks.empty() && g_TriLines && g_RndPoints;
    if (!shown) g_WaterDivideMarks.clear();
    g_WaterDivideLineCount = shown ? g_TriLineCount : 0;
    g_WaterDivideKey = shown ? TinSurfaceFingerprint(g_TriLines, g_TriLineCount, g_RndPoints, g_RndCount) : 0;
}

int DivideSlopeTest(const CFlowTin& tin, int32_t w, int32_t a, int32_t b, bool flat)
{
    int32_t s, e, r;
    if (!FlowTriangle(tin, w, &s, &e, &r))
        return 0;
    const stRndPoint &S = tin.m_Points[s], &E = tin.m_Points[e], &R = tin.m_Points[r];
    const stRndPoint &A = tin.m_Points[a], &B = tin.m_Points[b];
    double gx, gy;
    if (FlowDownhill(S, E, R, &gx, &gy) <= FLOW_FLAT_GRADIENT)
        return 2;
    // Mean edge height against mean triangle height, both multiplied by 6 to avoid dividing. With
    // edge heights 10 and 12, a third point at 8 gives 66 > 60 and is refused; at 14 it gives 66
    // against 72 and is taken.
    if (flat)
        return (A.Z + B.Z) * 3.0 > (S.Z + E.Z + R.Z) * 2.0 ? 0 : 1;
    // Sign of the flow across the edge: for a = (0, 0) and b = (0, 5) the value is 5 * gx, so gx =
    // 0.2 passes and -0.2 fails. Zero, flow along the edge, passes.
    return (B.Y - A.Y) * gx - (B.X - A.X) * gy >= 0.0 ? 1 : 0;
}

int32_t FindCatchment(const CFlowTin& tin, int32_t line, std::vector<uint8_t>* marks)
{
    marks->clear();
    if (line < 1 || line > tin.m_LineCount || tin.m_StartFirst.empty())
        return 0;
    std::vector<int32_t> queue, next;
    try {
        marks->assign(static_cast<size_t>(tin.m_LineCount) + 1, 0);
        queue.reserve(64);
        next.reserve(64);
    } catch (const std::bad_alloc&) {
        marks->clear();
        return -1;
    }
    const stTriLine* lines = tin.m_Lines;
    // The seed: the last line joining the clicked line's two ends.
    const int32_t p = TriPoint(lines[line].start), q = TriPoint(lines[line].end);
    int32_t seed = line;
    // Ends are compared in both directions and the highest number wins. The clicked line matches
    // itself, so a seed is always found.
    for (int32_t i = tin.m_LineCount; i >= 1; --i) {
        const int32_t a = TriPoint(lines[i].start), b = TriPoint(lines[i].end);
        if ((a == p && b == q) || (a == q && b == p)) {
            seed = i;
            break;
        }
    }
    std::vector<uint8_t>& taken = *marks;
    queue.push_back(seed);
    taken[seed] = 1;
    int32_t count = 1;

    enum { START, END };
    enum { RIGHT, LEFT };
    struct Kind {
        int list;          // START: lines starting at the first point, END: ending at it
        bool atS;          // the list's point: S (else E)
        int side;          // which third point must be the other end of f's edge
        int edge;          // test edge: 0 S->E, 1 E->R, 2 R->S
    };
    // For a line from point 1 to 2 with right third 3, the first row seeks lines from 1 with 2 on
    // their right, across edge 1-2. The fifth seeks 1 to 3 with 2 on its left, whose own right
    // triangle lies across edge 3-1.
    static constexpr Kind kinds[6] = {
        {START, true, RIGHT, 0}, {START, false, RIGHT, 1}, {END, true, RIGHT, 2},
        {END, false, RIGHT, 0},  {START, true, LEFT, 2},   {END, false, LEFT, 1},
    };
    try {
        while (!queue.empty()) {
            next.clear();
            for (int32_t f : queue) {
                int32_t s, e, r;
                // A line without a right-side triangle stays marked and counted but passes the
                // region on to no neighbour.
                if (!FlowTriangle(tin, f, &s, &e, &r))
                    continue;
                double gx, gy;
                const bool flat =
                    FlowDownhill(tin.m_Points[s], tin.m_Points[e], tin.m_Points[r], &gx, &gy) <= FLOW_FLAT_GRADIENT;
                const int32_t edgeEnds[3][2] = {{s, e}, {e, r}, {r, s}};
                for (const Kind& k : kinds) {
                    const int32_t at = k.atS ? s : e;
                    const int32_t want = k.atS ? e : s;
                    const std::vector<int32_t>& first = k.list == START ? tin.m_StartFirst : tin.m_EndFirst;
                    const std::vector<int32_t>& list = k.list == START ? tin.m_ByStart : tin.m_ByEnd;
                    for (int32_t j = first[at]; j < first[at + 1]; ++j) {
                        const int32_t w = list[j];
                        if (taken[w] || w == f)
                            continue;
                        const int32_t third = k.side == RIGHT ? lines[w].right : lines[w].left;
                        if (third == TRI_NO_SIDE || TriPoint(third) != want)
                            continue;
                        // The first fitting candidate of a kind is the only one examined.
                        int32_t ws, we, wr;
                        // Equal up to rotation: (1, 2, 3) matches (2, 3, 1) and (3, 1, 2), but not
                        // (1, 3, 2).
                        const bool sameTriangle = FlowTriangle(tin, w, &ws, &we, &wr) &&
                                                  ((ws == s && we == e && wr == r) || (ws == e && we == r && wr == s) ||
                                                   (ws == r && we == s && wr == e));
                        if (sameTriangle ||
                            DivideSlopeTest(tin, w, edgeEnds[k.edge][0], edgeEnds[k.edge][1], flat) != 0) {
                            // Marked before it is queued, so no line enters twice and the search
                            // must end.
                            taken[w] = 1;
                            next.push_back(w);
                            ++count;
                        }
                        break;
                    }
                }
            }
            queue.swap(next);
        }
    } catch (const std::bad_alloc&) {
        marks->clear();
        return -1;
    }
    return count;
}

void TraceWaterDivide(int32_t line, int32_t clear)
{
    if (line == -1 && clear == -1) {
        ShowWaterDivideMarks({});
        return;
    }
    if (line < 1)
        return;
    CFlowTin tin;
    if (!tin.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, false))   // no seed look-up here
        return;
    std::vector<uint8_t> marks;
    // A failed search leaves the catchment on show as it was, while a line number above the count
    // yields empty marks and so removes it.
    if (FindCatchment(tin, line, &marks) < 0)
        return;
    ShowWaterDivideMarks(std::move(marks));
}
