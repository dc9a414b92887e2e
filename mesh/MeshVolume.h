#pragma once
// Mesh earthwork: the part of a cell inside a TIN outline as a polygon (partial
// cells), and cut and fill of every cell by the four-point average method with
// row, column and grand totals.

#include "mesh/MeshModel.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

constexpr int MESH_POLY_ROOM = 511;          // polygon vertices a cell may have
constexpr int MESH_CELL_RECORD_ROOM = 1022;  // outline records a cell may gather

// Results of a partial-cell decision.
constexpr int32_t MESH_CELL_COMPLETE = 1;    // four corners, full area
constexpr int32_t MESH_CELL_NONE = 0;        // nothing to compute
constexpr int32_t MESH_CELL_PARTIAL = -1;    // the polygon and its area are filled

// The polygon of a partial cell: n vertices, vertex n + 1 repeats vertex 1 (arrays
// 0-based here: index n repeats index 0). z and planZ are the vertices' current
// and plan elevations.
struct stMeshCellPolygon {
    int32_t n = 0;
    double x[MESH_POLY_ROOM + 1];
    double y[MESH_POLY_ROOM + 1];
    double z[MESH_POLY_ROOM + 1];
    double planZ[MESH_POLY_ROOM + 1];
    double area = 0.0;
};

// One closed polyline of an outline array: records first..last, the record after
// last (or a counted copy at last + 1) closing it back to first.
struct stMeshOutlineRing {
    int32_t first = 0, last = 0;
};

// The outline records of one surface indexed by the cell they belong to, in array
// order, so that a cell's records are found without scanning the whole array.
// Record (Col, Row) belongs to:
//   (c, r)       type 0 of cell (c, r): an outline vertex inside it;
//   (-c, r)      type 1 of cell (c, r) and type 3 of cell (c, r - 1): a crossing of row line r;
//   (c, -r)      type 4 of cell (c, r) and type 2 of cell (c - 1, r): a crossing of column line c.
// Records of cells outside the grid are dropped. The arrays must outlive the object.
class CMeshPartialCells {
public:
    // cells: node records 1..cols x rows; records: outline records 1..count; rings:
    // the closed polylines among them; plan selects the plan surface (corners valid
    // by PlanFlag) instead of the current one (ZFlag).
    CMeshPartialCells(const stMeshCell* cells, int32_t cols, int32_t rows, const stMeshOutlinePt* records,
                      int32_t count, std::vector<stMeshOutlineRing> rings, bool plan);

    // The cell whose corner 1 is node (c, r). Corners: 1 = (c, r), 2 = (c + 1, r),
    // 3 = (c + 1, r + 1), 4 = (c, r + 1); edge k runs from corner k to corner k + 1.
    // 1. Four valid corners and fewer than 2 records in the array, or none in the
    //    cell: complete.
    // 2. At most one valid corner and at most one record in the cell: nothing.
    // 3. Otherwise the polygon of the cell's part inside the outline: the cell's
    //    records form runs (consecutive records of one ring; a run that reaches the
    //    end of its ring continues at its start). Each run enters the cell at its
    //    first record and leaves it at its last. From a run's exit the polygon
    //    follows the cell boundary, on the side where the outline's inside lies, to
    //    the nearest entry of a run, taking the valid corners it passes; so every
    //    corner sits between the crossings nearest to it and appears at most once.
    //    A record on a corner node belongs to one or two of the cells meeting
    //    there; a cell whose records run to or from that node takes the node's
    //    records next to them in the ring as well, so that its run reaches it.
    //    Runs that close on themselves without meeting the boundary are their own
    //    loops. Several loops (a cell the outline cuts into separate parts) are
    //    chained through their first vertices, which keeps the area their sum.
    //    Without runs, or when all the cell's records lie at one place (the outline
    //    only touches the cell), the valid corners in corner order make the polygon.
    // 4. A polygon of fewer than 3 vertices, or a cell beyond MESH_CELL_RECORD_ROOM
    //    records or MESH_POLY_ROOM vertices: nothing (refused, counted).
    int32_t Cell(int32_t c, int32_t r, stMeshCellPolygon* out) const;

    // Cells refused for want of room so far.
    int64_t Refused() const { return m_refused; }

private:
    const stMeshCell* m_cells;
    int32_t m_cols, m_rows;
    const stMeshOutlinePt* m_records;
    int32_t m_count;
    std::vector<stMeshOutlineRing> m_rings;
    bool m_plan;
    std::vector<int32_t> m_start;     // cell k's entries are m_entries[m_start[k] .. m_start[k + 1])
    std::vector<int32_t> m_entries;   // record index * 8 + type
    std::vector<int32_t> m_ringOf;    // ring of each record (-1 none)
    std::vector<int8_t> m_ringSign;   // orientation of each ring: +1, -1 (0 flat)
    std::vector<std::pair<int64_t, int32_t>> m_atNode;   // (node, record) of records on a node, sorted
    mutable int64_t m_refused = 0;
};

// Plan elevations of polygon vertices that coincide (within 0.001) with a record of
// the plan outline: the last such record in array order gives its Z.
class CMeshPlanPointLookup {
public:
    CMeshPlanPointLookup(const stMeshOutlinePt* records, int32_t count);
    void Apply(stMeshCellPolygon* poly) const;

private:
    const stMeshOutlinePt* m_records;
    std::vector<uint64_t> m_keys;     // sorted cell keys of the records
    std::vector<int32_t> m_index;     // record of each key
};

// Settings of a volume run.
struct stMeshVolumeSettings {
    int32_t elevDecimals = 3;      // averages rounded as printed with these decimals
    int32_t volumeDecimals = 3;    // volumes likewise
    double zeroTol = 0.0;          // volumes not above it in size count as 0
    int32_t partialMode = 1;       // 1 partial cells of both surfaces, 0 none, 2 of the current outline only
    bool areaRun = false;          // each computed cell gets its area as Fill, no volume
};

struct stMeshVolumeTotals {
    double cut = 0.0, fill = 0.0;
};

// Cut and fill of every cell of the grid by the four-point average method. For
// cell (c, r) (its record is node (c, r)) AvgZ, AvgPlanZ, Cut and Fill are cleared;
// a cell complete on the current surface and (unless the plan outline cuts it and
// partialMode is 1) on the plan one gets the corner means and the full area, a
// partial one the means over its polygon's vertices and the polygon's area; other
// cells stay 0. Volume v = (AvgPlanZ - AvgZ) x area rounded, 0 within the
// tolerance (area run: v = area); v < 0 is Cut, else Fill. Node (cols, r) gets the
// sums of row r, node (c, rows) those of column c, node (cols, rows) the grand
// totals. plan may be null (no plan outline); planPoints may be null. rowDone, when
// given, is called before each row with the row number.
stMeshVolumeTotals MeshFourPointAverage(stMeshCell* cells, int32_t cols, int32_t rows, double pitchL, double pitchW,
                                        const CMeshPartialCells& current, const CMeshPartialCells* plan,
                                        const CMeshPlanPointLookup* planPoints, const stMeshVolumeSettings& settings,
                                        const std::function<void(int32_t)>& rowDone = {});

// One-point method: every node whose current and plan elevations both exist takes
// (PlanZ - Z) x the cell area, rounded, as its Cut or Fill (the last row and column
// included); AvgZ and AvgPlanZ get Z and PlanZ. No row or column totals.
stMeshVolumeTotals MeshOnePoint(stMeshCell* cells, int32_t cols, int32_t rows, double pitchL, double pitchW,
                                const stMeshVolumeSettings& settings);
// Four-point prism method: each taking-part node's quarter volume (PlanZ - Z) x a
// quarter cell, rounded; a cell's Cut and Fill are the rounded sums of its four
// corners' cut and fill quarters (a corner not taking part adds 0). Totals as the
// four-point average stores them; AvgZ and AvgPlanZ end as Z and PlanZ.
stMeshVolumeTotals MeshFourPointPrism(stMeshCell* cells, int32_t cols, int32_t rows, double pitchL, double pitchW,
                                      const stMeshVolumeSettings& settings);

// Whether some node of the grid holds both a current and a plan elevation, as a
// node must to take part in a volume: without one the two surfaces do not overlap.
bool MeshSurfacesOverlap(const stMeshCell* cells, int32_t cols, int32_t rows);

// The rings of the document's OUTLINE array (one ring, closed by the record after
// the last) and of its PLANLINE array (one per plan list entry, each closed by a
// counted copy of its first record).
std::vector<stMeshOutlineRing> MeshOutlineRings();
std::vector<stMeshOutlineRing> MeshPlanOutlineRings();
