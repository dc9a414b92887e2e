// Walks over background-drawing records that give the positions of new
// random points, and the heights of the height list.

#include "dxf/DxfPointWalk.h"

#include "app/DocFileFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

double SegmentLength(const stDxfVertex& a, const stDxfVertex& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

} // namespace

// ---- Walks ----------------------------------------------------------------

bool ParseDxfTextElevation(const char* text, double& z)
{
    double value = 0;
    if (ReadNumberField(text, text + strnlen(text, DXF_TEXT_BYTES), &value) != NUMBER_OK) return false;
    z = value;
    return true;
}

double DxfPlanLength(const stDxfVertex* v, int32_t first, int32_t last)
{
    double length = 0;
    for (int32_t i = first; i < last; ++i) length += SegmentLength(v[i], v[i + 1]);
    return length;
}

void WalkDxfRange(const stDxfVertex* v, int32_t first, int32_t last, int method, double d, const double* z,
                  const DxfPointEmit& emit, bool shortGivesAll)
{
    auto record = [&](int32_t i) { emit(v[i].X, v[i].Y, z ? *z : v[i].Z, i); };
    // A zero, negative or NaN interval would never advance.
    if (!(d >= DXF_MIN_POINT_INTERVAL)) d = DXF_MIN_POINT_INTERVAL;
    if (first == last) {
        if (method == DXF_POINTS_BOTH) record(first);
        return;
    }
    if (DxfPlanLength(v, first, last) < d) {
        if (shortGivesAll) {
            for (int32_t i = first; i <= last; ++i) record(i);
        } else {
            record(first);
            record(last);
        }
        return;
    }
    // pos is the distance of the next interval point from the start of the
    // current segment; target its distance from the start of the polyline.
    double pos = d, target = d, total = 0;
    for (int32_t i = first; i < last; ++i) {
        if (i == first || method == DXF_POINTS_BOTH) record(i);
        const stDxfVertex& a = v[i];
        const stDxfVertex& b = v[i + 1];
        const double length = SegmentLength(a, b);
        if (length < DXF_POINT_VERTEX_TOL) continue;
        while (pos < length) {
            if (std::fabs(pos) >= DXF_POINT_VERTEX_TOL && std::fabs(length - pos) >= DXF_POINT_VERTEX_TOL) {
                const double t = pos / length;
                emit(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, z ? *z : a.Z + (b.Z - a.Z) * t, 0);
            }
            pos += d;
            target += d;
        }
        total += length;
        pos = target - total;
        if (i + 1 == last) record(last);
    }
}

void ForEachDxfElement(const stDxfVertex* v, int32_t count, const std::function<void(int32_t, int32_t)>& f)
{
    int32_t start = 0;
    for (int32_t i = 1; i <= count; ++i) {
        switch (v[i].kind) {
        case DXF_KIND_FIRST:
            start = i;
            break;
        case DXF_KIND_CONTINUE:
            if (start > 0 && (i == count || v[i + 1].kind != DXF_KIND_CONTINUE)) {
                f(start, i);
                start = 0;
            }
            break;
        case DXF_KIND_POINT:
        case DXF_KIND_TEXT:
            f(i, i);
            start = 0;
            break;
        default:
            break;
        }
    }
}

int64_t EstimateDxfIntervalPoints(const stDxfVertex* v, int32_t count, double d)
{
    double length = 0;
    for (int32_t i = 2; i <= count; ++i)
        if (v[i].kind == DXF_KIND_CONTINUE) length += SegmentLength(v[i - 1], v[i]);
    if (length <= 0 || d <= 0) return 0;
    const double n = std::floor(length * 1.1 / d);
    return n >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(n);
}

// ---- Height list ----------------------------------------------------------

double ClampDxfContourInterval(double typed) { return std::max(typed, 0.001); }

void FillDxfContourHeights(std::vector<double>& heights, const std::vector<uint8_t>& ticked, int base,
                           double interval, bool ascending)
{
    const int rows = static_cast<int>(heights.size());
    if (base < 0 || base >= rows) return;
    const double step = interval * (ascending ? 1.0 : -1.0);
    const double b = heights[base];
    int k = 0;
    for (int r = base - 1; r >= 0; --r)
        if (r < static_cast<int>(ticked.size()) && ticked[r]) heights[r] = b - ++k * step;
    k = 0;
    for (int r = base + 1; r < rows; ++r)
        if (r < static_cast<int>(ticked.size()) && ticked[r]) heights[r] = b + ++k * step;
}
