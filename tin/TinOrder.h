#pragma once
// The TIN's memory order: its points along a Z-order (Morton) curve over their
// plan positions, with each line's two ends as places in that order, made once
// for a TIN and kept beside it. Passes over the TIN that would read the point
// records by the lines' point numbers read a compact copy of X, Y and Z in this
// order instead, so that points near each other in the plan lie near each other
// in memory whatever order the points were numbered in (a point cloud, a merged
// survey). The stored numbering, which the files and the user see, never
// changes.
//
// A TIN whose numbering already keeps neighbouring points near each other (a
// survey taken row by row, a grid) needs no order: passes read its records
// directly (StoredOrderIsLocal).

#include "tin/HugeBlock.h"
#include "tin/WorkBlock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct stRndPoint;
struct stTriLine;

// One step of a fingerprint: v mixed into h.
inline uint64_t MixFingerprint(uint64_t h, uint64_t v)
{
    constexpr uint64_t MUL = 0x9E3779B97F4A7C15ull;
    h ^= v + MUL + (h << 6) + (h >> 2);
    return h * MUL;
}

// A fingerprint of lines[1..count]'s four point fields and of the counts: what is
// kept of a TIN is kept under it. The same on any number of threads.
uint64_t TinLineFingerprint(const stTriLine* lines, int32_t count, int32_t pointCount);
// A fingerprint of points[1..count]'s plan positions (X, Y), as the lines' one.
uint64_t PointPlanFingerprint(const stRndPoint* points, int32_t count);
// A fingerprint of points[1..count]'s fields that the point file holds: X, Y, Z,
// the three file flags and the name (not the work fields and state bits).
uint64_t PointRecordFingerprint(const stRndPoint* points, int32_t count);
// A fingerprint of size bytes at data (a file's text as a save would write it).
uint64_t BytesFingerprint(const void* data, size_t size);
// The lines' and the plan fingerprints mixed: the key of what is found on a
// TIN's lines and plan (flow paths, a catchment), which a line edit, a point
// moved in plan or an undo changes even when the counts stay.
uint64_t TinPlanFingerprint(const stTriLine* lines, int32_t lineCount, const stRndPoint* points, int32_t pointCount);
// TinPlanFingerprint with the points' heights mixed in: the key of what is found
// on the TIN's slopes (a catchment), which a height changed changes too.
uint64_t TinSurfaceFingerprint(const stTriLine* lines, int32_t lineCount, const stRndPoint* points,
                               int32_t pointCount);

// X, Y and Z of one point, as the compact copies hold them.
struct stTinXYZ {
    double X, Y, Z;
};

// The ends of a line as places in the order (0 for a line whose ends are not
// both point numbers).
struct stTinLineEnds {
    int32_t start, end;
};

class CTinOrder {
public:
    // The order of points 1..pointCount (cells of a square grid over their plan
    // extent, cell after cell along the curve, points of a cell in stored order).
    // False when the memory cannot be had (nothing kept then).
    bool Make(const stRndPoint* points, int32_t pointCount);
    void Release();
    bool Made() const { return static_cast<bool>(m_PointAt); }
    // What the order was made of: a TIN whose points moved to other memory or
    // changed in number needs a new one (points that merely moved in the plan
    // leave a valid, if less local, order).
    bool MadeFor(const stRndPoint* points, int32_t pointCount) const
    {
        return Made() && points == m_Points && pointCount == m_PointCount;
    }
    int32_t PointCount() const { return m_PointCount; }
    // The stored number of the point at place k (0-based), and the place of
    // stored point p (1-based; entry 0 unused).
    const int32_t* PointAt() const { return m_PointAt.Data(); }
    const int32_t* PlaceOf() const { return m_PlaceOf.Data(); }

    // The ends of lines[1..lineCount] as places (entry 0 unused): kept for that
    // many lines, made again when their number differs or remake is set (the
    // lines changed: a reader checks a line's ends against PointAt at those
    // places). Null when memory is short.
    const stTinLineEnds* LineEnds(const stTriLine* lines, int32_t lineCount, bool remake = false);
    bool EndsMadeFor(int32_t lineCount) const { return m_Ends && m_EndsCount == lineCount; }

    // X, Y and Z of the points in the order (PointCount entries), copied afresh
    // from the records (which may have changed: each read once in stored order
    // and written to its place) into room the order keeps from the first copy
    // on, so that later passes find it mapped; null when it cannot be had.
    const stTinXYZ* CopyPoints();

private:
    const stRndPoint* m_Points = nullptr;
    int32_t m_PointCount = 0;
    CWorkBlock<int32_t> m_PointAt;
    CWorkBlock<int32_t> m_PlaceOf;
    CHugeBlock<stTinLineEnds> m_Ends;
    int32_t m_EndsCount = -1;   // the lines m_Ends was made for
    CHugeBlock<stTinXYZ> m_Xyz;
};

// Whether the points that lines[1..lineCount] join lie near each other in the
// stored numbering: the median distance in numbers between the two ends of a
// sample of lines is small (neighbours a row of a grid apart count as near).
bool StoredOrderIsLocal(const stTriLine* lines, int32_t lineCount, int32_t pointCount);

// The document's order: made at the first ask for the points as they are, and
// kept while the points stay in their memory and number. Null when it cannot be
// had.
CTinOrder* DocumentTinOrder();
// The document's order made again for the TIN as it now is, with its lines' ends:
// when a TIN has been made or read, so that no pass over it waits for them. None
// is kept for a numbering that keeps neighbours near already.
void MakeDocumentTinOrder();
// After a command changed the TIN's lines (a part of it made again, a TIN merged
// in): the lines' ends looked up again where the kept order still fits the
// points, else the order made again.
void RenewDocumentTinOrder();
// Whether the document's order is there for the points as they are (nothing
// is made).
bool DocumentTinOrderKept();
void ForgetDocumentTinOrder();
