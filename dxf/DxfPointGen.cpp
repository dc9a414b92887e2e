#include "dxf/DxfPointGen.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "dxf/DxfLayers.h"
#include "modes/AppendPoint.h"
#include "app/EditPoint.h"
#include "ui/PointInputSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

double SegmentLength(const stDxfVertex& a, const stDxfVertex& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

constexpr int NAME_TEXT_BYTES = RND_NAME_BYTES - 1;

} // namespace

// ---- Walks ----------------------------------------------------------------

bool ParseDxfTextElevation(const char* text, double& z)
{
    const char* end = text + strnlen(text, DXF_TEXT_BYTES);
    const char* p = text;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '+') ++p;
    // Only a plain decimal number counts: no "inf", "nan" or hexadecimal forms.
    if (p == end || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-')) return false;
    double value = 0;
    const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    if (error != std::errc() || stop == p || !std::isfinite(value)) return false;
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

// ---- Making random points -------------------------------------------------

DxfPointAdder::DxfPointAdder(const stDxfPointOptions& options) : m_Options(options) {}

int32_t DxfPointAdder::Add(double X, double Y, double Z, int32_t record, bool crossing)
{
    ClearRndPoint(&g_EditPoint);
    g_EditPoint.X = X;
    g_EditPoint.Y = Y;
    g_EditPoint.Z = Z;
    if (!crossing) {
        const char* name = g_NewPointName;
        if (m_Options.layerNames && !g_DxfLayers.empty()) {
            if (record > 0 && g_DxfVertices) {
                const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
                const int32_t layer = v ? v[record].layer : -1;
                if (v) GlobalUnlock(g_DxfVertices);
                const auto it = std::find_if(g_DxfLayers.begin(), g_DxfLayers.end(),
                                             [&](const stDxfLayer& l) { return l.number == layer; });
                if (it != g_DxfLayers.end()) {
                    std::memset(m_LastName, 0, sizeof(m_LastName));
                    std::memcpy(m_LastName, it->name, strnlen(it->name, NAME_TEXT_BYTES));
                }
            }
            name = m_LastName;
        }
        std::memcpy(g_EditPoint.name, name, strnlen(name, NAME_TEXT_BYTES));
    }
    const int32_t index = AppendRandomPoint();
    if (index > 0) {
        g_RndCount = index;
        g_RndValid = -1;
    }
    return index;
}

void DxfPointAdder::AddRecord(const stDxfVertex* v, int32_t i, const double* z)
{
    Add(v[i].X, v[i].Y, z ? *z : v[i].Z, i);
}

DxfPointEmit DxfPointAdder::Emitter()
{
    return [this](double X, double Y, double Z, int32_t record) { Add(X, Y, Z, record); };
}

void DxfPointAdder::AddCrossings(const std::vector<stDxfCrossPoint>& points)
{
    for (const stDxfCrossPoint& c : points) {
        const int32_t index = Add(c.x, c.y, m_Options.elevationInput ? m_Options.elevation : 0.0, 0, true);
        if (index > 0) m_Crossings.push_back(index);
    }
}

void DxfPointAdder::AddRange(const stDxfVertex* v, int32_t first, int32_t last, int32_t picked)
{
    switch (m_Options.method) {
    case DXF_POINTS_VERTICES:
        for (int32_t i = first; i <= last; ++i) AddRecord(v, i, GivenZ());
        break;
    case DXF_POINTS_TEXT: {
        double z = 0;
        if (picked > 0 && v[picked].kind == DXF_KIND_TEXT && ParseDxfTextElevation(v[picked].text, z))
            AddRecord(v, picked, &z);
        break;
    }
    default:
        WalkDxfRange(v, first, last, m_Options.method, m_Options.interval, GivenZ(), Emitter());
        break;
    }
}

void DxfPointAdder::AddSelected(const stDxfVertex* v, int32_t count)
{
    const int method = m_Options.method;
    if (method == DXF_POINTS_VERTICES || method == DXF_POINTS_TEXT) {
        for (int32_t i = 1; i <= count; ++i) {
            if (!v[i].selected) continue;
            double z = 0;
            if (method == DXF_POINTS_VERTICES) AddRecord(v, i, GivenZ());
            else if (v[i].kind == DXF_KIND_TEXT && ParseDxfTextElevation(v[i].text, z)) AddRecord(v, i, &z);
        }
        return;
    }
    ForEachDxfElement(v, count, [&](int32_t first, int32_t last) {
        if (v[first].selected && v[last].selected)
            WalkDxfRange(v, first, last, method, m_Options.interval, GivenZ(), Emitter());
    });
}

void DxfPointAdder::AddMultiSelection(const stDxfVertex* v, const std::vector<stDxfEditEntry>& entries)
{
    for (const stDxfEditEntry& entry : entries) {
        if (!entry.checked) continue;
        const double z = m_Options.elevationInput ? m_Options.elevation : entry.z;
        if (m_Options.method == DXF_POINTS_VERTICES) {
            for (int32_t i = entry.first; i <= entry.last; ++i) AddRecord(v, i, &z);
            continue;
        }
        const int method = m_Options.method == DXF_POINTS_BOTH ? DXF_POINTS_BOTH : DXF_POINTS_INTERVAL;
        WalkDxfRange(v, entry.first, entry.last, method, m_Options.interval, &z, Emitter(), true);
    }
}

bool DxfPointAdder::AddWholeStore(const stDxfVertex* v, int32_t count, const std::function<bool(int64_t)>& confirm,
                                  const std::function<void(int32_t)>& progress)
{
    m_Crossings.clear();
    const int method = m_Options.method;
    if (method == DXF_POINTS_VERTICES || method == DXF_POINTS_TEXT) {
        for (int32_t i = 1; i <= count; ++i) {
            if (progress) progress(i);
            double z = 0;
            if (method == DXF_POINTS_VERTICES) AddRecord(v, i, GivenZ());
            else if (v[i].kind == DXF_KIND_TEXT && ParseDxfTextElevation(v[i].text, z)) AddRecord(v, i, &z);
        }
        return true;
    }
    const int64_t estimate = EstimateDxfIntervalPoints(v, count, m_Options.interval);
    if (estimate > DXF_POINTS_ASK_ABOVE && confirm && !confirm(estimate)) return false;
    if (estimate > INT32_MAX || EnsureRndRoomFor(static_cast<int32_t>(estimate)) != 0) return false;
    ForEachDxfElement(v, count, [&](int32_t first, int32_t last) {
        if (progress) progress(last);
        WalkDxfRange(v, first, last, method, m_Options.interval, GivenZ(), Emitter());
    });
    return true;
}

bool UndoDxfAdd(stDxfAddUndo& undo)
{
    if (undo.before < 0 || g_RndCount != undo.after) return false;
    g_RndCount = undo.before;
    if (g_RndCount < 1) {
        g_RndCount = 0;
        g_RndValid = 0;
    }
    if (g_RndPoints) WriteRndEndRecord(g_RndPoints, g_RndCount);
    undo.before = -1;
    return true;
}
