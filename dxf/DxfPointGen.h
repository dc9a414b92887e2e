#pragma once
// Random points made from background-drawing records (the walks of
// dxf/DxfPointWalk): DxfPointAdder names and appends them and keeps the one
// undo level.

#include "app/DocFileFormats.h"
#include "dxf/DxfPicks.h"
#include "dxf/DxfPointWalk.h"
#include "dxf/DxfStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// ---- Making random points -------------------------------------------------

struct stDxfPointOptions {
    int method = DXF_POINTS_VERTICES;
    double interval = 5.0;
    bool elevationInput = false;     // every point but text points gets elevation
    double elevation = 0.0;
    bool layerNames = false;         // points are named after the layer of their record
    const char* pointName = "";      // the name of points not named after a layer (the new-point name)
};

// Appends random points behind the last one and keeps what 取消 needs. Names:
// the layer of the record (cut to 11 bytes) when layerNames is on and the
// layer list is not empty, the name given last for a layer not in the list and
// for positions between records, else the options' point name; crossing points have no name.
class DxfPointAdder {
public:
    explicit DxfPointAdder(const stDxfPointOptions& options);

    // One point; returns its index, 0 when the point array could not grow.
    int32_t Add(double X, double Y, double Z, int32_t record, bool crossing = false);
    // The points of a selected range g_DxfPick.first..last (or the picked
    // record alone for texts), by the method.
    void AddRange(const stDxfVertex* v, int32_t first, int32_t last, int32_t picked);
    // The points of records selected by a same-layer or same-colour search.
    void AddSelected(const stDxfVertex* v, int32_t count);
    // The checked multi-selected polylines at their heights (method 3 acts as 1).
    void AddMultiSelection(const stDxfVertex* v, const std::vector<stDxfEditEntry>& entries);
    // Every element of the store. For the interval methods the number of points
    // is estimated first; above DXF_POINTS_ASK_ABOVE confirm(estimate) decides,
    // and the point array grows once for them. Returns false when confirm said
    // no or the array could not grow (nothing added then). progress(record)
    // is called now and then.
    bool AddWholeStore(const stDxfVertex* v, int32_t count, const std::function<bool(int64_t)>& confirm,
                       const std::function<void(int32_t)>& progress = {});

    const std::vector<int32_t>& CrossingIndices() const { return m_Crossings; }
    // The layer names shortened to the point file's name columns (each layer
    // once) and those that met another layer's, for telling the user.
    const stShortenedNames& ShortenedNames() const { return m_Shortened; }
    void AddCrossings(const std::vector<stDxfCrossPoint>& points);

private:
    void AddRecord(const stDxfVertex* v, int32_t i, const double* z);
    const double* GivenZ() const { return m_Options.elevationInput ? &m_Options.elevation : nullptr; }
    DxfPointEmit Emitter();

    stDxfPointOptions m_Options;
    char m_LastName[12] = {};
    std::unordered_map<int32_t, std::string> m_LayerPointNames;   // by layer number, as fitted
    stShortenedNames m_Shortened;
    std::vector<int32_t> m_Crossings;
};

// The one undo level of 追加: the point count before and after the last run,
// and the data's print (DocumentDataPrint) as the run left them.
struct stDxfAddUndo {
    int32_t before = -1;   // -1: nothing to undo
    int32_t after = 0;
    uint64_t print = 0;
};

// Removes the points of the last 追加. Returns false and changes nothing when
// the data are no longer as the 追加 left them (points added, removed or edited
// since, another point set opened, a TIN or outline made over them), or when
// nothing is pending.
bool UndoDxfAdd(stDxfAddUndo& undo);
