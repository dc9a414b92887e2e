#pragma once
// The TIN front read from a finished constrained Delaunay triangulation: the
// fast way CTinFront takes whenever the points and the outline allow. Internal
// to tin/.

#include "tin/TinCoincident.h"
#include "tin/TinDelaunay.h"
#include "tin/TinFlatTriangles.h"
#include "tin/TinFront.h"
#include "tin/WorkBlock.h"

#include <cstdint>
#include <vector>

class CTinMeshFront {
public:
    CTinMeshFront(stRndPoint* points, int32_t pointCount, const int32_t* outline, stTriLine* lines, int32_t capacity);

    // false when a block of work memory cannot be had (none is kept then).
    bool Allocate();
    // The points of the run in working order, one of each X, Y (TinCoincident.h);
    // false when this way cannot make the TIN (an outline point that takes no
    // part), nothing changed then.
    bool BuildGrid();
    // The points BuildGrid left out.
    const stTinCoincidence& Coincidence() const { return m_coincidence; }
    // The whole run with the outline lines already in the line array. false, with
    // nothing written beyond those lines and no mark changed, when the points or
    // the outline are degenerate (coinciding points, a point on an outline line,
    // an outline that crosses or touches itself or runs clockwise): the search
    // front then makes the TIN. *announced tells whether FrontStarted was called.
    bool Run(double eps, ITinFrontEvents* events, stTinFrontResult* result, bool* announced);
    // A complete run leaves its work marks 2 to FlushClosedMarks (the caller's).
    void DeferClosedMarks(bool defer) { m_deferMarks = defer; }
    // Work mark 2 on the points of the closed fans.
    void FlushClosedMarks();
    // Whether a point may hold mark 2 now: one held it before the run, or the
    // marks were written while it ran.
    bool ClosedMarksLeft() const { return m_closedBefore || m_marksWritten; }
    // The triangles of the run (and of the outline's bays) that are flat on the
    // stored coordinates (tin/TinFlatTriangles.h), in point numbers.
    const std::vector<TinTriangleCorners>& FlatTriangles() const { return m_flats; }

private:
    void WriteLine(int32_t l, int32_t h, int32_t o) const;
    void WriteLines(int32_t first, int32_t last) const;
    int32_t& LineEdge(int32_t l) { return m_lineEdges[static_cast<size_t>(l) & (m_lineEdges.size() - 1)]; }
    int32_t LineEdge(int32_t l) const { return m_lineEdges[static_cast<size_t>(l) & (m_lineEdges.size() - 1)]; }
    void GrowLineQueue(int32_t first);
    bool AtLineLimit(int32_t lines) const;
    void CheckPointFanClosed(int32_t v);
    void NoteClosedEarly(int32_t v);
    void CountPointsBeyondBoundaryLine(int32_t p, int32_t line);
    bool AnyOutlinePointOpen();
    bool ForceOutline();
    bool OutlineEnclosesRight() const;
    void NoteIfFlat(int32_t t);
    void ClearLinesFrom(int32_t first) const;
    int ClampedIndex(double v, double origin, double extent) const;
    int32_t CellOf(const stRndPoint& p) const;
    size_t Carve(uint8_t* base, int32_t vertices);
    void LeaveOutCoincidentPoints(TinPointPairs* pairs, const std::vector<int32_t>& crowded,
                                  std::vector<int32_t>* nearSide);

    stRndPoint* m_pts;
    int32_t m_count;
    const int32_t* m_bnd;
    int32_t m_outlineCount;
    stTriLine* m_out;
    int32_t m_capacity;

    // Work memory, one block carved into the arrays below.
    // Per point number: working number (during the grid build), then per working
    // number its half-edge while the outline is forced, then the count of its
    // lines whose right side is still open.
    CWorkBlock<uint8_t> m_block;
    uint8_t* m_base = nullptr;          // the arrays' start in the block
    int32_t* m_working = nullptr;
    int32_t* m_number = nullptr;        // per working number: point number
    stTinXY* m_xy = nullptr;            // per working number: jittered coordinates, then the frame
    uint8_t* m_vertexFlags = nullptr;   // per working number: VERTEX_ bits
    uint8_t* m_triState = nullptr;      // per triangle: TRI_ state
    int32_t* m_cellFirst = nullptr;     // per cell (row by row): first working number
    int32_t* m_cellEnd = nullptr;       // per cell: one past its last working number
    CTinDelaunay m_mesh;
    std::vector<int32_t> m_outline;     // the outline in working numbers
    // Per line from the one the run is at to the last: its half-edge, start ->
    // end, at the line's number modulo the size (a power of two).
    std::vector<int32_t> m_lineEdges;
    std::vector<TinTriangleCorners> m_flats;
    int32_t m_vertices = 0;
    int32_t m_usable = 0;               // points with both flags 0 (counted by BuildGrid), less those left out
    stTinCoincidence m_coincidence;
    bool m_closedBefore = false;        // a point held mark 2 before the run
    bool m_deferMarks = false;          // marks 2 wait for FlushClosedMarks after a complete run
    bool m_marksWritten = false;        // FlushClosedMarks has written marks 2
    int32_t m_lineCount = 0;
    int32_t m_openOutlineCursor = 1;
    // While the outline lines are counted: per cell the points closed so far.
    std::vector<int32_t> m_closedInCell;
    bool m_listClosed = false;
    int m_side = 1;                     // cells along each axis (a power of two)
    double m_gridX0 = 0, m_gridY0 = 0, m_extentX = 1, m_extentY = 1;
    double m_scaleX = 1, m_scaleY = 1;  // cells a unit of X and of Y
};
