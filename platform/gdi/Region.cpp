// Band regions: construction, the four set operations and queries.

#include "Region.h"

#include "GdiConst.h"

#include <algorithm>
#include <climits>

namespace gdi {

namespace {

// Builds, combines and queries pixel sets stored as bands. Bands enter through FromRect or
// AppendBand, which refuses empty input and merges equal neighbours. Combine cuts two regions into
// strips, lets RowAt fetch the intervals of each side, merges them with CombineIntervals and hands
// the result to AppendBand. The queries rely on the sorted order this leaves behind, so bands have
// to be added from top to bottom.
bool ApplyOp(RegionData::Op op, bool a, bool b)
{
    switch (op) {
    case RegionData::Op::And: return a && b;
    case RegionData::Op::Or: return a || b;
    case RegionData::Op::Xor: return a != b;
    case RegionData::Op::Diff: return a && !b;
    }
    return false;
}

// One sweep over the interval ends of both rows.
std::vector<int> CombineIntervals(const std::vector<int>& a, const std::vector<int>& b, RegionData::Op op)
{
    std::vector<int> out;
    size_t i = 0, j = 0;
    bool inA = false, inB = false, in = false;
    // Both lists hold interval ends, so passing one flips inside and outside. Ends at the same x
    // are consumed together before the operation is evaluated; otherwise [0, 5) or [5, 9) would
    // stop and restart at 5 instead of giving [0, 9).
    while (i < a.size() || j < b.size()) {
        const int x = std::min(i < a.size() ? a[i] : INT_MAX, j < b.size() ? b[j] : INT_MAX);
        while (i < a.size() && a[i] == x) { inA = !inA; ++i; }
        while (j < b.size() && b[j] == x) { inB = !inB; ++j; }
        const bool now = ApplyOp(op, inA, inB);
        if (now != in) {
            out.push_back(x);
            in = now;
        }
    }
    return out;
}

// RowAt returns a reference, so the empty row must be an object that outlives the call.
const std::vector<int> kNoIntervals;

// Intervals of the band covering row y, advancing k through bands in order.
const std::vector<int>& RowAt(const std::vector<Band>& bands, size_t& k, int y)
{
    while (k < bands.size() && bands[k].y1 <= y) ++k;
    if (k < bands.size() && bands[k].y0 <= y) return bands[k].xs;
    return kNoIntervals;
}

}  // namespace

// Compacts in place, since out never passes the read index. With 0, 4, 4, 6, 9, 9 the second pair
// touches the first and the last is empty, which leaves 0, 6.
void NormalizeIntervals(std::vector<int>& xs)
{
    size_t out = 0;
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const int x0 = xs[i], x1 = xs[i + 1];
        if (x1 <= x0) continue;
        if (out > 0 && x0 <= xs[out - 1]) {
            xs[out - 1] = std::max(xs[out - 1], x1);
        } else {
            xs[out++] = x0;
            xs[out++] = x1;
        }
    }
    xs.resize(out);
}

RegionData RegionData::FromRect(int left, int top, int right, int bottom)
{
    RegionData r;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left < right && top < bottom) r.m_bands.push_back({top, bottom, {left, right}});
    return r;
}

void RegionData::AppendBand(int y0, int y1, std::vector<int> xs)
{
    if (xs.empty() || y1 <= y0) return;
    if (!m_bands.empty()) {
        Band& last = m_bands.back();
        if (last.y1 == y0 && last.xs == xs) {
            last.y1 = y1;
            return;
        }
    }
    m_bands.push_back({y0, y1, std::move(xs)});
}

void RegionData::AppendRow(int y, const std::vector<int>& xs)
{
    std::vector<int> copy = xs;
    NormalizeIntervals(copy);
    AppendBand(y, y + 1, std::move(copy));
}

RegionData RegionData::Combine(const RegionData& a, const RegionData& b, Op op)
{
    std::vector<int> ys;
    ys.reserve((a.m_bands.size() + b.m_bands.size()) * 2);
    for (const Band& band : a.m_bands) { ys.push_back(band.y0); ys.push_back(band.y1); }
    for (const Band& band : b.m_bands) { ys.push_back(band.y0); ys.push_back(band.y1); }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    RegionData out;
    size_t ka = 0, kb = 0;
    // No band of either region starts or ends inside a strip [ys[k], ys[k + 1]), so the intervals
    // at its top row hold for the whole strip.
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const std::vector<int>& xa = RowAt(a.m_bands, ka, ys[k]);
        const std::vector<int>& xb = RowAt(b.m_bands, kb, ys[k]);
        if (xa.empty() && xb.empty()) continue;
        out.AppendBand(ys[k], ys[k + 1], CombineIntervals(xa, xb, op));
    }
    return out;
}

int RegionData::Type() const
{
    if (m_bands.empty()) return NULLREGION;
    if (m_bands.size() == 1 && m_bands[0].xs.size() == 2) return SIMPLEREGION;
    return COMPLEXREGION;
}

RECT RegionData::Box() const
{
    if (m_bands.empty()) return {0, 0, 0, 0};
    RECT r = {INT_MAX, m_bands.front().y0, INT_MIN, m_bands.back().y1};
    for (const Band& band : m_bands) {
        r.left = std::min(r.left, band.xs.front());
        r.right = std::max(r.right, band.xs.back());
    }
    return r;
}

int RegionData::FindBand(int y) const
{
    auto it = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                               [](int v, const Band& band) { return v < band.y1; });
    // The search finds the first band ending below y, but y may still lie in the gap above that
    // band.
    if (it == m_bands.end() || it->y0 > y) return -1;
    return static_cast<int>(it - m_bands.begin());
}

bool RegionData::Contains(int x, int y) const
{
    const int k = FindBand(y);
    if (k < 0) return false;
    const std::vector<int>& xs = m_bands[k].xs;
    // The first interval end beyond x decides: inside when it is an x1.
    auto it = std::upper_bound(xs.begin(), xs.end(), x);
    // For intervals 2, 5, 8, 9, x = 4 has one end at or before it and is inside; x = 5 has two and
    // is outside.
    return ((it - xs.begin()) & 1) != 0;
}

bool RegionData::IntersectsRect(const RECT& r) const
{
    for (const Band& band : m_bands) {
        if (band.y1 <= r.top || band.y0 >= r.bottom) continue;
        for (size_t i = 0; i < band.xs.size(); i += 2)
            if (band.xs[i] < r.right && band.xs[i + 1] > r.left) return true;
    }
    return false;
}

// A uniform shift keeps order and gaps, so nothing needs normalizing again.
void RegionData::Offset(int dx, int dy)
{
    for (Band& band : m_bands) {
        band.y0 += dy;
        band.y1 += dy;
        for (int& x : band.xs) x += dx;
    }
}

}  // namespace gdi
