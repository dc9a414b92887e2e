// The TIN's memory order (see TinOrder.h).
//
// Rules and choices:
// 1. The grid: 2^k x 2^k cells over the plan extent of the points, k the least
//    that gives at most ORDER_POINTS_A_CELL points a cell on average (at most
//    ORDER_MOST_SIDE_BITS), a point in the cell of its truncated position (the
//    last cell on the extent's far edges; a position that is no number in cell 0).
// 2. The curve: cells by their Morton code (the bits of the cell's row and column
//    interleaved), a stable radix sort of the codes in at most two passes (each
//    pass's places shared by the threads in stored order, their counts summed
//    digit by digit and thread by thread); points of one cell keep their stored
//    order, so the order is the same on every run and any number of threads.
// 3. The lines' ends: each line's two point numbers looked up in the places,
//    kept for as many lines as they were made for. Lines may change under them
//    (an edit of the TIN keeps their number): a pass that reads them checks each
//    line's against the points at those places and has them made again.
// 4. Locality of the stored numbering: of STORED_SAMPLE lines spread over the
//    array, the median of |start - end| (absolute numbers); near when it is below
//    LOCAL_ROWS rows of a square grid of the points or LOCAL_MIN_SPAN, whichever is
//    more. Fewer lines than the sample, or lines that name no points, count as
//    near.

#include "tin/TinOrder.h"

#include "app/DataStore.h"
#include "app/ProgramKind.h"
#include "app/WorkThreads.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int32_t HASH_CHUNK = 1 << 16;   // lines a chunk; fixed, so the result is the same on any thread count
constexpr int HASH_LANES = 4;
constexpr int32_t ENDS_AHEAD = 64;        // lines between the prefetch of their ends' places and their use
constexpr int64_t ITEMS_A_THREAD = 1 << 18;   // lines or points that pay for a thread of a copy
constexpr int ORDER_POINTS_A_CELL = 2;
constexpr int ORDER_MOST_SIDE_BITS = 12;      // 4096 x 4096 cells at most
constexpr int RADIX_BITS = 12;                // key bits one pass of the sort takes at most
static_assert(ORDER_MOST_SIDE_BITS <= RADIX_BITS, "two passes of the sort take every cell code");
constexpr int32_t STORED_SAMPLE = 1024;
constexpr double LOCAL_ROWS = 4.0;
constexpr int64_t LOCAL_MIN_SPAN = 4096;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// The bits of v spread to the even bit places.
uint64_t Spread(uint32_t v)
{
    uint64_t x = v;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | (x << 2)) & 0x3333333333333333ull;
    return (x | (x << 1)) & 0x5555555555555555ull;
}

uint64_t Pair(int32_t a, int32_t b)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// A line's four point fields mixed into h.
uint64_t MixLine(uint64_t h, const stTriLine& l)
{
    return MixFingerprint(MixFingerprint(h, Pair(l.start, l.end)), Pair(l.left, l.right));
}

// A point's plan position mixed into h.
uint64_t MixPlan(uint64_t h, const stRndPoint& p)
{
    return MixFingerprint(MixFingerprint(h, std::bit_cast<uint64_t>(p.X)), std::bit_cast<uint64_t>(p.Y));
}

// A point's X, Y and Z mixed into h.
uint64_t MixSpace(uint64_t h, const stRndPoint& p)
{
    return MixFingerprint(MixPlan(h, p), std::bit_cast<uint64_t>(p.Z));
}

// A point's fields that the point file holds mixed into h.
uint64_t MixRecord(uint64_t h, const stRndPoint& p)
{
    uint64_t name[2] = {};
    std::memcpy(name, p.name, RND_NAME_BYTES);
    const uint64_t flags = static_cast<uint16_t>(p.flag1) | static_cast<uint64_t>(static_cast<uint16_t>(p.flag3)) << 16 |
                           static_cast<uint64_t>(p.flag2) << 32;
    h = MixSpace(h, p);
    return MixFingerprint(MixFingerprint(MixFingerprint(h, flags), name[0]), name[1]);
}

// The fingerprint of lines[1..count] (or points) by mix (and the counts), in
// chunks of HASH_CHUNK records on the threads, each chunk by HASH_LANES chains:
// the k-th record of a chunk in chain k % HASH_LANES (one chain would wait on its
// multiplications at every record).
template <class Record, class Mix>
uint64_t Fingerprint(const Record* lines, int32_t count, int32_t pointCount, Mix mix)
{
    const int32_t chunks = (std::max(count, 0) + HASH_CHUNK - 1) / HASH_CHUNK;
    std::vector<uint64_t> part(static_cast<size_t>(chunks));
#pragma omp parallel for schedule(static) num_threads(WorkThreads(count, ITEMS_A_THREAD))
    for (int32_t c = 0; c < chunks; ++c) {
        uint64_t h[HASH_LANES];
        for (int k = 0; k < HASH_LANES; ++k) h[k] = static_cast<uint64_t>(c) * HASH_LANES + k + 1;
        const int32_t first = c * HASH_CHUNK + 1, last = std::min(count, (c + 1) * HASH_CHUNK);
        int32_t i = first;
        for (; i + HASH_LANES - 1 <= last; i += HASH_LANES)
            for (int k = 0; k < HASH_LANES; ++k) h[k] = mix(h[k], lines[i + k]);
        for (int k = 0; i <= last; ++i, ++k) h[k] = mix(h[k], lines[i]);
        uint64_t all = h[0];
        for (int k = 1; k < HASH_LANES; ++k) all = MixFingerprint(all, h[k]);
        part[static_cast<size_t>(c)] = all;
    }
    uint64_t h = MixFingerprint(static_cast<uint64_t>(count), static_cast<uint64_t>(pointCount));
    for (const uint64_t p : part) h = MixFingerprint(h, p);
    return h;
}

bool IsPoint(int32_t v, int32_t pointCount)
{
    return v != TRI_NO_SIDE && static_cast<uint32_t>(Abs(v)) - 1u < static_cast<uint32_t>(pointCount);
}

// The cell coordinate of v along an axis from lo over cells of 1 / scale.
uint32_t CellCoordinate(double v, double lo, double scale, uint32_t side)
{
    const double f = (v - lo) * scale;
    if (!(f >= 0.0)) return 0;
    return f >= side ? side - 1 : static_cast<uint32_t>(f);
}

} // namespace

uint64_t TinLineFingerprint(const stTriLine* lines, int32_t count, int32_t pointCount)
{
    return Fingerprint(lines, count, pointCount, MixLine);
}

uint64_t PointPlanFingerprint(const stRndPoint* points, int32_t count)
{
    return Fingerprint(points, count, count, MixPlan);
}

uint64_t PointRecordFingerprint(const stRndPoint* points, int32_t count)
{
    return Fingerprint(points, count, count, MixRecord);
}

uint64_t BytesFingerprint(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = MixFingerprint(size, 0);
    for (size_t i = 0; i < size; i += sizeof(uint64_t)) {
        uint64_t v = 0;
        std::memcpy(&v, bytes + i, std::min(sizeof(v), size - i));
        h = MixFingerprint(h, v);
    }
    return h;
}

uint64_t TinPlanFingerprint(const stTriLine* lines, int32_t lineCount, const stRndPoint* points, int32_t pointCount)
{
    return MixFingerprint(TinLineFingerprint(lines, lineCount, pointCount), PointPlanFingerprint(points, pointCount));
}

uint64_t TinSurfaceFingerprint(const stTriLine* lines, int32_t lineCount, const stRndPoint* points,
                               int32_t pointCount)
{
    return MixFingerprint(TinLineFingerprint(lines, lineCount, pointCount),
                          Fingerprint(points, pointCount, pointCount, MixSpace));
}

namespace {

// Sorts places 0..n-1 stably by keys[]'s digit at shift (digitBits wide) on up
// to `threads` threads: each thread counts the digits of its share of the places,
// the counts are summed digit by digit and within a digit thread by thread, and
// each thread moves its share to where its count says. Place k holds the value
// vals[k] (k + 1 when vals is null) and goes to valsOut, its key to keysOut (when
// not null).
void RadixPass(const uint32_t* keys, const int32_t* vals, int32_t n, int shift, int digitBits, int threads,
               uint32_t* keysOut, int32_t* valsOut)
{
    const size_t buckets = size_t{1} << digitBits;
    const uint32_t mask = static_cast<uint32_t>(buckets - 1);
    std::vector<int32_t> counts(buckets * static_cast<size_t>(threads));
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num(), team = omp_get_num_threads();
        const auto first = static_cast<int32_t>(int64_t{n} * t / team);
        const auto last = static_cast<int32_t>(int64_t{n} * (t + 1) / team);
        int32_t* own = counts.data() + buckets * static_cast<size_t>(t);
        for (int32_t k = first; k < last; ++k) ++own[(keys[k] >> shift) & mask];
#pragma omp barrier
#pragma omp single
        {
            int32_t at = 0;
            for (size_t d = 0; d < buckets; ++d) {
                for (int u = 0; u < team; ++u) {
                    int32_t& c = counts[buckets * static_cast<size_t>(u) + d];
                    const int32_t here = c;
                    c = at;
                    at += here;
                }
            }
        }
        for (int32_t k = first; k < last; ++k) {
            const int32_t to = own[(keys[k] >> shift) & mask]++;
            valsOut[to] = vals ? vals[k] : k + 1;
            if (keysOut) keysOut[to] = keys[k];
        }
    }
}

} // namespace

bool CTinOrder::Make(const stRndPoint* points, int32_t pointCount)
{
    Release();
    if (!points || pointCount <= 0) return false;
    const int threads = WorkThreads(pointCount, ITEMS_A_THREAD);
    try {
        double loX = HUGE_VAL, loY = HUGE_VAL, hiX = -HUGE_VAL, hiY = -HUGE_VAL;
#pragma omp parallel for schedule(static) num_threads(threads) reduction(min : loX, loY) reduction(max : hiX, hiY)
        for (int32_t p = 1; p <= pointCount; ++p) {
            const double x = points[p].X, y = points[p].Y;
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            loX = std::min(loX, x);
            hiX = std::max(hiX, x);
            loY = std::min(loY, y);
            hiY = std::max(hiY, y);
        }
        if (!(loX <= hiX)) loX = hiX = loY = hiY = 0;   // no point with a plan position
        int bits = 0;
        while (bits < ORDER_MOST_SIDE_BITS && (int64_t{1} << (2 * bits)) * ORDER_POINTS_A_CELL < pointCount) ++bits;
        const uint32_t side = uint32_t{1} << bits;
        const double span = std::max({hiX - loX, hiY - loY, 1e-300});
        const double scale = side / span;
        // The arrays in the layer's memory, on huge pages where it is large; the
        // places serve as the sort's values in between, and no more than three
        // arrays of the points' number are held at once.
        CWorkBlock<uint32_t> code(static_cast<size_t>(pointCount));
        if (!code || !m_PlaceOf.Allocate(static_cast<size_t>(pointCount) + 1)) throw std::bad_alloc();
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int32_t p = 1; p <= pointCount; ++p) {
            const uint32_t cx = CellCoordinate(points[p].X, loX, scale, side);
            const uint32_t cy = CellCoordinate(points[p].Y, loY, scale, side);
            code[static_cast<size_t>(p - 1)] = static_cast<uint32_t>(Spread(cx) | (Spread(cy) << 1));
        }
        const int keyBits = 2 * bits;
        if (keyBits <= RADIX_BITS) {
            if (!m_PointAt.Allocate(static_cast<size_t>(pointCount))) throw std::bad_alloc();
            RadixPass(code.Data(), nullptr, pointCount, 0, std::max(keyBits, 1), threads, nullptr, m_PointAt.Data());
        } else {
            const int low = (keyBits + 1) / 2;
            int32_t* vals = m_PlaceOf.Data() + 1;
            CWorkBlock<uint32_t> keys(static_cast<size_t>(pointCount));
            if (!keys) throw std::bad_alloc();
            RadixPass(code.Data(), nullptr, pointCount, 0, low, threads, keys.Data(), vals);
            code.Free();
            if (!m_PointAt.Allocate(static_cast<size_t>(pointCount))) throw std::bad_alloc();
            RadixPass(keys.Data(), vals, pointCount, low, keyBits - low, threads, nullptr, m_PointAt.Data());
        }
        int32_t* placeOf = m_PlaceOf.Data();
        const int32_t* pointAt = m_PointAt.Data();
        placeOf[0] = 0;
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int32_t k = 0; k < pointCount; ++k) placeOf[pointAt[k]] = k;
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    m_Points = points;
    m_PointCount = pointCount;
    return true;
}

const stTinLineEnds* CTinOrder::LineEnds(const stTriLine* lines, int32_t lineCount, bool remake)
{
    if (!Made() || lineCount < 0) return nullptr;
    if (m_Ends && !remake && m_EndsCount == lineCount) return m_Ends.Data();
    m_EndsCount = -1;
    if (!m_Ends.Ensure(static_cast<size_t>(lineCount) + 1)) return nullptr;
    m_EndsCount = lineCount;
    const int32_t* placeOf = m_PlaceOf.Data();
    const int32_t n = m_PointCount;
    stTinLineEnds* ends = m_Ends.Data();
    ends[0] = {0, 0};
#pragma omp parallel for schedule(static) num_threads(WorkThreads(lineCount, ITEMS_A_THREAD))
    for (int32_t i = 1; i <= lineCount; ++i) {
        if (i + ENDS_AHEAD <= lineCount) {
            const stTriLine& ahead = lines[i + ENDS_AHEAD];
            if (IsPoint(ahead.start, n)) __builtin_prefetch(&placeOf[Abs(ahead.start)]);
            if (IsPoint(ahead.end, n)) __builtin_prefetch(&placeOf[Abs(ahead.end)]);
        }
        const stTriLine& l = lines[i];
        ends[i] = IsPoint(l.start, n) && IsPoint(l.end, n) ? stTinLineEnds{placeOf[Abs(l.start)], placeOf[Abs(l.end)]}
                                                           : stTinLineEnds{0, 0};
    }
    return ends;
}

const stTinXYZ* CTinOrder::CopyPoints()
{
    if (!Made() || !m_Xyz.Ensure(static_cast<size_t>(m_PointCount))) return nullptr;
    const stRndPoint* points = m_Points;
    const int32_t* placeOf = m_PlaceOf.Data();
    stTinXYZ* xyz = m_Xyz.Data();
    const int32_t n = m_PointCount;
#pragma omp parallel for schedule(static) num_threads(WorkThreads(n, ITEMS_A_THREAD))
    for (int32_t p = 1; p <= n; ++p) {
        const stRndPoint& r = points[p];
        xyz[placeOf[p]] = {r.X, r.Y, r.Z};
    }
    return xyz;
}

void CTinOrder::Release()
{
    m_PointAt.Free();
    m_PlaceOf.Free();
    m_Ends.Free();
    m_EndsCount = -1;
    m_Xyz.Free();
    m_Points = nullptr;
    m_PointCount = 0;
}

bool StoredOrderIsLocal(const stTriLine* lines, int32_t lineCount, int32_t pointCount)
{
    if (!lines || lineCount < STORED_SAMPLE || pointCount <= 0) return true;
    std::vector<int64_t> spans;
    spans.reserve(STORED_SAMPLE);
    for (int32_t k = 0; k < STORED_SAMPLE; ++k) {
        const stTriLine& l = lines[1 + static_cast<int64_t>(lineCount - 1) * k / (STORED_SAMPLE - 1)];
        const int32_t s = Abs(l.start), e = Abs(l.end);
        if (l.start == TRI_NO_SIDE || l.end == TRI_NO_SIDE || s < 1 || e < 1 || s > pointCount || e > pointCount)
            continue;
        spans.push_back(std::abs(int64_t{s} - e));
    }
    if (spans.empty()) return true;
    std::nth_element(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(spans.size() / 2), spans.end());
    const double near = std::max(LOCAL_ROWS * std::sqrt(static_cast<double>(pointCount)), double(LOCAL_MIN_SPAN));
    return static_cast<double>(spans[spans.size() / 2]) < near;
}

namespace {

CTinOrder& KeptOrder()
{
    static CTinOrder order;
    return order;
}

} // namespace

CTinOrder* DocumentTinOrder()
{
    CTinOrder& order = KeptOrder();
    if (!order.MadeFor(g_RndPoints, g_RndCount) && !order.Make(g_RndPoints, g_RndCount)) return nullptr;
    return &order;
}

void MakeDocumentTinOrder()
{
    CTinOrder& order = KeptOrder();
    order.Release();
    // The viewer traces no contours: it keeps no order.
    if (g_ViewerProgram) return;
    if (g_TriLineCount <= 0 || !g_TriLines || StoredOrderIsLocal(g_TriLines, g_TriLineCount, g_RndCount)) return;
    // With the lines' ends as places; the points' copy waits for the first pass
    // that reads it (with it, the order would outgrow the memory the TIN's making
    // took at its peak).
    if (order.Make(g_RndPoints, g_RndCount)) order.LineEnds(g_TriLines, g_TriLineCount);
}

void RenewDocumentTinOrder()
{
    CTinOrder& order = KeptOrder();
    if (order.MadeFor(g_RndPoints, g_RndCount) && g_TriLines && g_TriLineCount > 0)
        order.LineEnds(g_TriLines, g_TriLineCount, true);
    else
        MakeDocumentTinOrder();
}

bool DocumentTinOrderKept() { return KeptOrder().MadeFor(g_RndPoints, g_RndCount); }

void ForgetDocumentTinOrder() { KeptOrder().Release(); }
