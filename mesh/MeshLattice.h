#pragma once
// Sampling the TIN on a staggered lattice over the mesh frame (the mesh-area point
// output): the triangles wholly outside the frame dropped, the rest drawn into a
// two-colour raster to learn which lattice points the TIN covers, sorted into a
// coarse bucket grid over the frame, and the elevation at a lattice point found
// through that grid.
//
// The triangles are those of the flags BuildLineTriangleIndex gives (one byte per
// TIN line, 1-based, non-zero when the line owns its right triangle: start, end,
// right apex). u and v are a point's distances along W and L from the frame's
// origin.
//
// Lattice row i lies at v = i pitchL sqrt(0.75) while v <= length; its point j at
// u = j pitchW, plus pitchW / 2 on odd rows, while u <= width (both within
// MESH_NODE_SNAP, so that 7 x 0.1 is within a width of 0.7).

#include "mesh/MeshModel.h"

#include <cstdint>

struct stRndPoint;
struct stTriLine;

constexpr int LATTICE_BUCKET_SIDE = 66;        // cells along each axis; 0 and 65 collect what lies beyond
constexpr int LATTICE_BUCKET_INNER = 64;       // cells 1..64 cover the frame
constexpr int LATTICE_BUCKET_CELLS = LATTICE_BUCKET_SIDE * LATTICE_BUCKET_SIDE;
constexpr int LATTICE_RING_MAX = 15;           // rings searched around a point's cell
constexpr int LATTICE_RASTER_SIDE = 1024;      // pixels of the coverage raster
constexpr int LATTICE_RASTER_INSET = 2;        // pixels before u = 0 and v = 0
constexpr double LATTICE_RASTER_SPAN = 1020.0; // pixels over the frame and two pitches

// One bucket: its triangles list[first .. first + count - 1]; cell (row, col) is
// record row x 66 + col.
struct stFrameBucket {
    int32_t first;
    int32_t count;
};

// The frame of the lattice: its full extents and pitches.
struct stLatticeFrame {
    stMeshAxes axes{};
    double length = 0.0, width = 0.0;
    double pitchL = 0.0, pitchW = 0.0;
};
stLatticeFrame CurrentLatticeFrame();

// The four operations on any TIN, with the search state they keep between calls
// (the frame of the last bucket build and the triangle found last).
class CFrameTriangleSearch {
public:
    CFrameTriangleSearch(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount);

    // Clears the flag of every triangle whose three corners all lie strictly outside
    // one side of the frame (origin -> W corner -> far corner -> L corner -> origin).
    void DropOutside(const stLatticeFrame& frame, uint8_t* flags) const;
    // Draws the flagged triangles filled into a 1024 x 1024 two-colour bitmap at
    // pixel (int(u Sx) + 2, int(v Sy) + 2), Sx = 1020 / (2 pitchW + width), Sy =
    // 1020 / (2 pitchL + length), and sets mask[i x stride + j] to 1 for each lattice
    // point (rows below rowLimit) whose pixel is lit, 0 otherwise; the first
    // stride x rowLimit bytes are cleared first. False when the bitmap cannot be
    // made (the mask is then all 0).
    bool Rasterize(const stLatticeFrame& frame, const uint8_t* flags, uint8_t* mask, int32_t stride,
                   int32_t rowLimit) const;
    // Keeps the frame and puts each flagged triangle into the cell of its centroid
    // (clamped to 0..65); cells get consecutive spans of list from 1 on, in cell
    // order, triangles in line order. cells has LATTICE_BUCKET_CELLS records, zeroed
    // by the caller; list one entry per flagged triangle and record 0.
    void Build(const stLatticeFrame& frame, stFrameBucket* cells, int32_t* list, const uint8_t* flags);
    // The triangle (its line) holding (x, y), with z: the one found last when it
    // still holds it; else the cells of rings 0..15 around the point's cell (rows,
    // then columns ascending, cells outside the grid skipped); else every flagged
    // triangle in line order. 0 when none (the last-found triangle is forgotten).
    int32_t Find(const stFrameBucket* cells, const int32_t* list, const uint8_t* flags, double x, double y,
                 double* z);
    // Forgets the triangle found last (before a run).
    void Reset() { m_Last = 0; }
    // The same state over arrays that may have moved.
    void Rebind(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount)
    {
        m_Points = points;
        m_PointCount = pointCount;
        m_Lines = lines;
        m_LineCount = lineCount;
    }

private:
    bool Corners(int32_t line, const stRndPoint** a, const stRndPoint** b, const stRndPoint** c) const;
    bool Holds(int32_t line, double x, double y, double* z) const;
    void CellOf(double x, double y, double* row, double* col) const;

    const stRndPoint* m_Points;
    int32_t m_PointCount;
    const stTriLine* m_Lines;
    int32_t m_LineCount;
    stLatticeFrame m_Frame;
    int32_t m_Last = 0;
};

// The same on the document's TIN and the current frame, with one search state for
// the program.
void DropTrianglesOutsideFrame(uint8_t* flags);
bool RasterizeTrianglesToLattice(const uint8_t* flags, uint8_t* mask, int32_t stride, int32_t rowLimit);
void BuildFrameTriangleBuckets(stFrameBucket* cells, int32_t* list, const uint8_t* flags);
int32_t FindFrameTriangleZ(const stFrameBucket* cells, const int32_t* list, const uint8_t* flags, double x, double y,
                           double* z);
void ResetFrameTriangleSearch();
