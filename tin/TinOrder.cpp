// The TIN's memory order (see TinOrder.h).
//
// Rules and choices:
// 1. The grid: 2^k x 2^k cells over the plan extent of the points, k the least
//    that gives at most ORDER_POINTS_A_CELL points a cell on average (at most
//    ORDER_MOST_SIDE_BITS), a point in the cell of its truncated position (the
//    last cell on the extent's far edges; a position that is no number in cell 0).
// 2. The curve: cells by their Morton code (the bits of the cell's row and column
//    interleaved), a counting sort; points of one cell keep their stored order, so
//    the order is the same on every run.
// 3. Locality of the stored numbering: of STORED_SAMPLE lines spread over the
//    array, the median of |start - end| (absolute numbers); near when it is below
//    LOCAL_ROWS rows of a square grid of the points or LOCAL_MIN_SPAN, whichever is
//    more. A sample of fewer lines, or lines that name no points, count as near.

#include "tin/TinOrder.h"

#include "app/DataStore.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int ORDER_POINTS_A_CELL = 2;
constexpr int ORDER_MOST_SIDE_BITS = 12;      // 4096 x 4096 cells at most
constexpr int32_t STORED_SAMPLE = 4096;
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

// The cell coordinate of v along an axis from lo over cells of 1 / scale.
uint32_t CellCoordinate(double v, double lo, double scale, uint32_t side)
{
    const double f = (v - lo) * scale;
    if (!(f >= 0.0)) return 0;
    return f >= side ? side - 1 : static_cast<uint32_t>(f);
}

} // namespace

bool CTinOrder::Make(const stRndPoint* points, int32_t pointCount)
{
    Release();
    if (!points || pointCount <= 0) return false;
    try {
        double lo[2] = {0, 0}, hi[2] = {0, 0};
        bool any = false;
        for (int32_t p = 1; p <= pointCount; ++p) {
            const double c[2] = {points[p].X, points[p].Y};
            if (!std::isfinite(c[0]) || !std::isfinite(c[1])) continue;
            for (int a = 0; a < 2; ++a) {
                lo[a] = any ? std::min(lo[a], c[a]) : c[a];
                hi[a] = any ? std::max(hi[a], c[a]) : c[a];
            }
            any = true;
        }
        int bits = 0;
        while (bits < ORDER_MOST_SIDE_BITS && (int64_t{1} << (2 * bits)) * ORDER_POINTS_A_CELL < pointCount) ++bits;
        const uint32_t side = uint32_t{1} << bits;
        const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-300});
        const double scale = side / span;
        std::vector<uint32_t> cell(static_cast<size_t>(pointCount) + 1);
        std::vector<int32_t> start(static_cast<size_t>(side) * side + 1, 0);
        for (int32_t p = 1; p <= pointCount; ++p) {
            const uint32_t cx = CellCoordinate(points[p].X, lo[0], scale, side);
            const uint32_t cy = CellCoordinate(points[p].Y, lo[1], scale, side);
            const auto code = static_cast<uint32_t>(Spread(cx) | (Spread(cy) << 1));
            cell[static_cast<size_t>(p)] = code;
            ++start[code + 1];
        }
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        m_PointAt.resize(static_cast<size_t>(pointCount));
        m_PlaceOf.resize(static_cast<size_t>(pointCount) + 1);
        m_PlaceOf[0] = 0;
        for (int32_t p = 1; p <= pointCount; ++p) {
            const int32_t at = start[cell[static_cast<size_t>(p)]]++;
            m_PointAt[static_cast<size_t>(at)] = p;
            m_PlaceOf[static_cast<size_t>(p)] = at;
        }
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    m_Points = points;
    m_PointCount = pointCount;
    return true;
}

void CTinOrder::Release()
{
    std::vector<int32_t>().swap(m_PointAt);
    std::vector<int32_t>().swap(m_PlaceOf);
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

const CTinOrder* DocumentTinOrder()
{
    CTinOrder& order = KeptOrder();
    if (!order.MadeFor(g_RndPoints, g_RndCount) && !order.Make(g_RndPoints, g_RndCount)) return nullptr;
    return &order;
}

void ForgetDocumentTinOrder() { KeptOrder().Release(); }
