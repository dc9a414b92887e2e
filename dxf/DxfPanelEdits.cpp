/*
 * Turns clicks into ranges of polyline records, then crosses, orders, deletes or exports such
 * ranges. An element is one first-kind record plus the continuation records after it, and ranges
 * include both ends. The pick functions build the ranges that the crossing and outline functions
 * walk, reading the array passed in. Both delete functions go through RemoveDxfRecords, which
 * compacts the global store in place, so record numbers taken before a deletion may name other
 * records after it.
 */
#include "dxf/DxfPanelEdits.h"

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "exchange/ExportFile.h"
#include "platform/kernel/GlobalMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool IsLineKind(uint8_t kind) { return kind == DXF_KIND_FIRST || kind == DXF_KIND_CONTINUE; }

double PlanDistance(const stDxfVertex& a, const stDxfVertex& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

constexpr double CROSSING_TOL = 0.00001;

bool WriteOutline(const char* path, const stDxfVertex* v, int32_t first, int32_t last, bool hole)
{
    // A file chosen to be replaced stays as it was unless the new one is written whole.
    CExportFile out;
    if (!out.Open(path, "wt")) return false;
    FILE* fp = out.Stream();
    bool ok = true;
    for (int32_t i = first; i <= last && ok; ++i) {
        if (i > first) {
            // The neighbour in the store counts even when it was itself left out: points at 0, 1.5
            // and 3 mm along a line write only the first.
            if (PlanDistance(v[i], v[i - 1]) <= DXF_OUTLINE_MERGE) continue;
            // Drops a point that returns to the start. For records A, B, A, C, A an outline gets
            // A, B, C, while a hole keeps the inner return and gets A, B, A, C.
            if ((!hole || i == last) && PlanDistance(v[i], v[first]) <= DXF_OUTLINE_MERGE) continue;
        }
        ok = std::fprintf(fp, "%.4f,%.4f,%.3f\n", v[i].X, v[i].Y, v[i].Z) > 0;
    }
    if (hole && ok) ok = std::fputs("E\n", fp) >= 0;
    return ok && out.Close();
}

} // namespace

// ---- Picks ----------------------------------------------------------------

stDxfRange FindDxfElement(const stDxfVertex* v, int32_t count, int32_t r)
{
    if (r < 1 || r > count) return {};
    if (!IsLineKind(v[r].kind)) return {r, r, r};
    // With kinds first, continue, continue, first and r = 3, the search back stops at 1 and the
    // search on stops at 3, because record 4 opens a new element.
    int32_t first = r;
    while (first > 1 && v[first].kind == DXF_KIND_CONTINUE) --first;
    int32_t last = r;
    while (last < count && v[last + 1].kind == DXF_KIND_CONTINUE) ++last;
    return {r, first, last};
}

stDxfRange NextDxfPick(const stDxfVertex* v, int32_t count, const stDxfRange& current, int32_t r)
{
    if (r < 1 || r > count) return current;
    // No current pick (record 0) counts as a line, so a first click on a polyline goes on to
    // select its whole element.
    const bool pickedLine = current.record < 1 || current.record > count || IsLineKind(v[current.record].kind);
    if (!pickedLine || !IsLineKind(v[r].kind)) return {r, r, r};
    const stDxfRange element = FindDxfElement(v, count, r);
    // In an element 10..20, a click on 12 gives 10..20 and one on 17 then gives 12..17. A third
    // click on 15 selects the whole element again, as the range no longer starts at 10. Had the
    // first pick been record 10 itself, the third click would only move the end, to 10..15.
    if (current.record != 0 && current.first == element.first)
        return {current.record, std::min(current.record, r), std::max(current.record, r)};
    return element;
}

std::vector<stDxfCrossPoint> DxfRangeCrossings(const stDxfVertex* v, const stDxfRange& a, const stDxfRange& b)
{
    std::vector<stDxfCrossPoint> out;
    // Segment i joins records i and i + 1, so the loops stop before last and a range of one record
    // has no segments.
    for (int32_t i = a.first; i < a.last; ++i) {
        for (int32_t j = b.first; j < b.last; ++j) {
            if (j == i) continue;
            double x = 0, y = 0;
            int miss = 1;
            const int r = IntersectSegments(v[i].X, v[i].Y, v[i + 1].X, v[i + 1].Y, v[j].X, v[j].Y, v[j + 1].X,
                                            v[j + 1].Y, 0, CROSSING_TOL, CROSSING_TOL, &x, &y, &miss);
            if (r == GEO_DONE && miss == 0) out.push_back({x, y, 0});
        }
    }
    return out;
}

void OrderDxfDragEntries(std::vector<stDxfEditEntry>& entries, const stDxfVertex* v, double interval,
                         const double* given)
{
    if (entries.size() == 1) {
        entries[0].z = given ? *given : v[entries[0].first].Z;
        entries[0].row = 0;
        return;
    }
    // Stable, so entries at equal distance keep the order they came in.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const stDxfEditEntry& a, const stDxfEditEntry& b) { return a.dist < b.dist; });
    for (size_t k = 0; k < entries.size(); ++k) {
        entries[k].row = static_cast<int32_t>(k);
        // An interval of 2 gives heights 0, 2, 4 in order of distance; given has no effect with
        // several entries.
        entries[k].z = static_cast<double>(k) * interval;
    }
}

// ---- Deletions ------------------------------------------------------------

int32_t RemoveDxfRecords(const std::function<bool(int32_t, const stDxfVertex&)>& remove)
{
    if (g_DxfVertexCount <= 0) return 0;
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return 0;
    int32_t kept = 0;
    bool previousRemoved = false;
    // kept stays below i until record i has been read, so remove sees each record unmoved and
    // under its old number. Removing 2 from a polyline 1..4 leaves three records: old 3 becomes a
    // first record and old 4 still continues it.
    for (int32_t i = 1; i <= g_DxfVertexCount; ++i) {
        if (remove(i, v[i])) {
            previousRemoved = true;
            continue;
        }
        stDxfVertex r = v[i];
        // The pieces of a cut polyline stay apart: no segment across the gap.
        if (r.kind == DXF_KIND_CONTINUE && (previousRemoved || kept == 0)) r.kind = DXF_KIND_FIRST;
        v[++kept] = r;
        previousRemoved = false;
    }
    const int32_t removed = g_DxfVertexCount - kept;
    g_DxfVertexCount = kept;
    GlobalUnlock(g_DxfVertices);
    return removed;
}

int32_t DeleteDxfSelection(int32_t first, int32_t last, bool selectedOnly)
{
    return RemoveDxfRecords([&](int32_t i, const stDxfVertex& r) {
        return selectedOnly ? r.selected != 0 : (i >= first && i <= last);
    });
}

int32_t DeleteDxfOutside(double minX, double minY, double maxX, double maxY)
{
    return RemoveDxfRecords([&](int32_t, const stDxfVertex& r) {
        // Negating the inside test also removes a record whose X or Y is not a number, since every
        // comparison with it is false.
        return !(r.X >= minX && r.X <= maxX && r.Y >= minY && r.Y <= maxY);
    });
}

// ---- Outline files --------------------------------------------------------

bool WriteDxfOutlineFile(const char* path, const stDxfVertex* v, int32_t first, int32_t last)
{
    return WriteOutline(path, v, first, last, false);
}

bool WriteDxfHoleFile(const char* path, const stDxfVertex* v, int32_t first, int32_t last)
{
    return WriteOutline(path, v, first, last, true);
}
