#pragma once
// A Delaunay triangulation of working points by insertion, with forced edges:
// the mesh the TIN front is read from. Internal to tin/.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct stTinXY {
    double x, y;
};

// Triangles by three half-edges: half-edge e (triangle e / 6) runs from vertex
// tv[e] to tv[TinNext(e)], its triangle lies on its left (counter-clockwise in
// the (x, y) frame) and tn[e] is the half-edge running the other way in the
// neighbouring triangle, -1 on the frame. Triangle t keeps its three starts and
// then its three twins side by side (entries 6t..6t+5, tn = tv + 3), so that a
// step into a triangle reads one cache line where two arrays would read two;
// its half-edges are 6t, 6t + 1 and 6t + 2.
inline int32_t TinNext(int32_t e) { return e % 3 == 2 ? e - 2 : e + 1; }
inline int32_t TinPrev(int32_t e) { return e % 3 == 0 ? e + 2 : e - 1; }
inline int32_t TinTriangle(int32_t e) { return e / 6; }

// What a triangulation step ended with.
enum class TinMeshResult {
    Done,
    Stopped,            // the progress callback asked to stop
    Degenerate,         // two vertices coincide, a vertex lies on a forced edge or forced edges cross
};

class CTinDelaunay {
    static constexpr int FORCED_START_BITS = 6;
    static constexpr size_t FORCED_START_SLOTS = size_t{1} << FORCED_START_BITS;
    static constexpr size_t STACK_START = 256;

public:
    // Entries (six a triangle) a triangulation of vertices 1..vertices and the
    // four frame corners after them needs.
    static size_t EntriesFor(int32_t vertices);
    // The caller's memory: EntriesFor entries for the triangles, and an entry per
    // vertex (1..vertices) for forcing edges.
    void Attach(int32_t* triangleEntries, int32_t* vertexEdges);

    // Inserts xy[1..count] in that order into a frame of four corners around them
    // (written to xy[count + 1..count + 4]). Every 65,536 points progress(done) is
    // asked whether to go on. Exactly co-circular points keep the first diagonal.
    template <typename Progress>
    TinMeshResult Triangulate(stTinXY* xy, int32_t count, Progress progress);

    // Before forcing edges: endsForced[v] non-zero marks the vertices that may end
    // one; every vertex gets a half-edge to start its walks from.
    void PrepareForcing(const uint8_t* endsForced);
    // Makes a-b an edge that no later step flips (constrained Delaunay: only the
    // triangles it crossed are made anew).
    TinMeshResult ForceEdge(int32_t a, int32_t b);
    bool IsForced(int32_t u, int32_t v) const
    {
        return u <= m_count && v <= m_count && m_endsForced[u] && m_endsForced[v] && InForcedSet(u, v);
    }
    // Forcing is over: the vertex entries are the caller's again and FindHalfEdge
    // no longer works.
    void EndForcing() { m_tracking = false; }

    // The half-edge u -> v, -1 when there is none (after PrepareForcing).
    int32_t FindHalfEdge(int32_t u, int32_t v) const;
    bool IsFrameVertex(int32_t v) const { return v > m_count; }

    int32_t* tv = nullptr;
    int32_t* tn = nullptr;
    int32_t triangles = 0;

private:
    // The forced edges by their two vertices, in an open-addressed table of
    // non-zero keys (vertex numbers start at 1) with at least twice the slots.
    static uint64_t ForcedKey(int32_t u, int32_t v)
    {
        const auto lo = static_cast<uint32_t>(std::min(u, v)), hi = static_cast<uint32_t>(std::max(u, v));
        return (static_cast<uint64_t>(hi) << 32) | lo;
    }
    size_t ForcedSlot(uint64_t key) const
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_forcedShift);   // the product's top bits
    }
    bool InForcedSet(int32_t u, int32_t v) const
    {
        const uint64_t key = ForcedKey(u, v);
        const size_t mask = m_forced.size() - 1;
        for (size_t i = ForcedSlot(key);; i = (i + 1) & mask) {
            if (m_forced[i] == key) return true;
            if (m_forced[i] == 0) return false;
        }
    }
    void PlaceForced(uint64_t key);
    void AddForced(int32_t u, int32_t v);
    void ClearForced();
    TinMeshResult InsertPoint(int32_t p, int32_t* start);
    int32_t Locate(int32_t p, int32_t t, int* onEdges, int32_t* edge) const;
    // The splits stack the edges opposite p but the one they return, which
    // Legalize takes first.
    int32_t SplitTriangle(int32_t t, int32_t p);
    int32_t SplitEdge(int32_t e, int32_t p);
    void Legalize(int32_t p, int32_t first);
    template <typename... Edges>
    void PushEdges(Edges... edges)
    {
        if (m_stackTop + sizeof...(edges) > m_stack.size()) m_stack.resize(2 * m_stack.size());
        ((m_stack[m_stackTop++] = edges), ...);
    }
    void Flip(int32_t e);
    void Relink(int32_t e, int32_t twin);
    bool ConvexQuad(int32_t e) const;
    double Orient(int32_t a, int32_t b, int32_t c) const;

    int32_t* m_vertexEdge = nullptr;
    std::vector<int32_t> m_stack = std::vector<int32_t>(STACK_START, 0);   // Legalize's edges
    size_t m_stackTop = 0;
    std::vector<uint64_t> m_forced = std::vector<uint64_t>(FORCED_START_SLOTS, 0);
    int32_t m_forcedCount = 0;
    int m_forcedShift = 64 - FORCED_START_BITS;
    const uint8_t* m_endsForced = nullptr;
    stTinXY* m_xy = nullptr;
    int32_t m_count = 0;
    bool m_tracking = false;            // flips keep m_vertexEdge up to date
};

// ---- The insertion loop ------------------------------------------------------------

template <typename Progress>
TinMeshResult CTinDelaunay::Triangulate(stTinXY* xy, int32_t count, Progress progress)
{
    constexpr int32_t PROGRESS_STEP = 1 << 16;
    constexpr double FRAME_SHARE = 1.0;   // of the larger extent, beyond the points on each side
    m_xy = xy;
    m_count = count;
    m_tracking = false;
    ClearForced();
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    if (count > 0) {
        minX = maxX = xy[1].x;
        minY = maxY = xy[1].y;
    }
    for (int32_t p = 2; p <= count; ++p) {
        minX = std::min(minX, xy[p].x);
        maxX = std::max(maxX, xy[p].x);
        minY = std::min(minY, xy[p].y);
        maxY = std::max(maxY, xy[p].y);
    }
    const double reach = FRAME_SHARE * std::max({maxX - minX, maxY - minY, 1.0});
    const int32_t c0 = count + 1, c1 = count + 2, c2 = count + 3, c3 = count + 4;
    xy[c0] = {minX - reach, minY - reach};
    xy[c1] = {maxX + reach, minY - reach};
    xy[c2] = {maxX + reach, maxY + reach};
    xy[c3] = {minX - reach, maxY + reach};
    const int32_t first[6] = {c0, c1, c2, c0, c2, c3};
    for (int i = 0; i < 6; ++i) {
        const int32_t e = 6 * (i / 3) + i % 3;
        tv[e] = first[i];
        tn[e] = -1;
    }
    tn[2] = 6;
    tn[6] = 2;
    triangles = 2;
    int32_t start = 0;
    for (int32_t p = 1; p <= count; ++p) {
        const TinMeshResult r = InsertPoint(p, &start);
        if (r != TinMeshResult::Done) return r;
        if ((p & (PROGRESS_STEP - 1)) == 0 && !progress(p)) return TinMeshResult::Stopped;
    }
    return TinMeshResult::Done;
}
