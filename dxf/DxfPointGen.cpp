/*
 * Makes points from drawing records: one at each vertex, one at each text that reads as a height,
 * or a series along a polyline. The options given at construction settle the method, the heights
 * and the names. The other adding methods all end in Add, which fills the shared g_EditPoint,
 * stages it and raises the point count, so points are appended one by one. UndoDxfAdd takes such a
 * run back as long as the document has not changed since.
 */
#include "dxf/DxfPointGen.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/StartValues.h"
#include "app/StoreEdits.h"
#include "app/UndoHistory.h"
#include "dxf/DxfLayers.h"
#include "platform/kernel/GlobalMemory.h"
#include "app/EditPoint.h"
#include "app/EditPointStage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Leaves the last byte of the name field for the terminating zero.
constexpr int NAME_TEXT_BYTES = RND_NAME_BYTES - 1;

} // namespace

// ---- Making random points -------------------------------------------------

DxfPointAdder::DxfPointAdder(const stDxfPointOptions& options) : m_Options(options) {}

int32_t DxfPointAdder::Add(double X, double Y, double Z, int32_t record, bool crossing)
{
    ClearRndPoint(&g_EditPoint);
    g_EditPoint.X = X;
    g_EditPoint.Y = Y;
    g_EditPoint.Z = Z;
    if (!crossing) {
        const char* name = m_Options.pointName ? m_Options.pointName : "";
        if (m_Options.layerNames && !g_DxfLayers.empty()) {
            // Without a record, or when its layer number is not in the list, m_LastName is left
            // alone and the point takes the name of the last one whose layer was found.
            if (record > 0 && g_DxfVertices) {
                const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
                const int32_t layer = v ? v[record].layer : -1;
                if (v) GlobalUnlock(g_DxfVertices);
                const auto it = std::find_if(g_DxfLayers.begin(), g_DxfLayers.end(),
                                             [&](const stDxfLayer& l) { return l.number == layer; });
                if (it != g_DxfLayers.end()) {
                    // Shortened to what the point file's name columns hold, its trailing
                    // number kept: a save would otherwise cut it without a word. Each
                    // layer is fitted and noted once.
                    auto known = m_LayerPointNames.find(layer);
                    if (known == m_LayerPointNames.end())
                        known = m_LayerPointNames
                                    .emplace(layer, FitRndName(std::string_view(it->name, sizeof it->name), &m_Shortened))
                                    .first;
                    const std::string& fitted = known->second;
                    // Cleared first because the copy brings no terminator: AB written over ROAD
                    // would otherwise read ABAD.
                    std::memset(m_LastName, 0, sizeof(m_LastName));
                    std::memcpy(m_LastName, fitted.data(), fitted.size());
                }
            }
            name = m_LastName;
        }
        // Copies the text without its zero, so the byte after it must already have been cleared by
        // ClearRndPoint.
        std::memcpy(g_EditPoint.name, name, strnlen(name, NAME_TEXT_BYTES));
    }
    const int32_t index = StageEditPoint();
    // An index of zero or less means that no point was made, and the count then stays as it was.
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
    // The returned function holds a pointer to this adder and must not outlive it.
    return [this](double X, double Y, double Z, int32_t record) { Add(X, Y, Z, record); };
}

void DxfPointAdder::AddCrossings(const std::vector<stDxfCrossPoint>& points)
{
    for (const stDxfCrossPoint& c : points) {
        // A crossing takes the height typed in, or 0 without one; its own z is not used. Being
        // flagged as a crossing, it also gets no name here.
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
        // Only the picked record matters here, not the range. A text that does not read as a
        // height gives no point.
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
        // Only the two end records are tested: an element 10..20 with 10 and 20 selected is walked
        // whole even if 15 is not, while one with a single end selected gives nothing.
        if (v[first].selected && v[last].selected)
            WalkDxfRange(v, first, last, method, m_Options.interval, GivenZ(), Emitter());
    });
}

void DxfPointAdder::AddMultiSelection(const stDxfVertex* v, const std::vector<stDxfEditEntry>& entries)
{
    for (const stDxfEditEntry& entry : entries) {
        if (!entry.checked) continue;
        // A height typed in overrides the one that the entry was given in the height list.
        const double z = m_Options.elevationInput ? m_Options.elevation : entry.z;
        if (m_Options.method == DXF_POINTS_VERTICES) {
            for (int32_t i = entry.first; i <= entry.last; ++i) AddRecord(v, i, &z);
            continue;
        }
        // The vertex method was dealt with above, so every remaining method except the combined
        // one is walked by interval, the text method included.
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
    // Without a confirm function a large run goes ahead unasked.
    if (estimate > DXF_POINTS_ASK_ABOVE && confirm && !confirm(estimate)) return false;
    // The limit is tested before the cast, so the estimate fits in 32 bits. Room is obtained
    // before the first point is made, so a refusal here or above adds no points.
    if (estimate > INT32_MAX || EnsureRndRoomFor(static_cast<int32_t>(estimate)) != 0) return false;
    ForEachDxfElement(v, count, [&](int32_t first, int32_t last) {
        // Reports the element's last record, so progress moves in steps of whole elements.
        if (progress) progress(last);
        WalkDxfRange(v, first, last, method, m_Options.interval, GivenZ(), Emitter());
    });
    return true;
}

bool UndoDxfAdd(stDxfAddUndo& undo)
{
    // Taking back cuts the store to its earlier count, so it is refused when the point count or
    // the document's print differs from the one noted after the run. A negative before means that
    // there is nothing to take back.
    if (undo.before < 0 || g_RndCount != undo.after || DocumentDataPrint() != undo.print) return false;
    TakeBackAppendedPoints(undo.before);
    // Marks the undo as used, so a second call returns false.
    undo.before = -1;
    return true;
}
