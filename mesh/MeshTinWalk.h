#pragma once
// The TIN's triangles with their neighbours, for stepping from the triangle of one
// mesh node to the triangle of the next a pitch away: far cheaper than a search
// grid query when the nodes lie close together, and giving the same height.
//
// The triangles are those a search grid holds (see CTriMeshSearch::BuildGrid):
// each owned by one line (BuildLineTriangleIndex), with its start, end and right
// apex all point numbers, corners kept in that order. A walk answers only for a
// point that lies inside a triangle by more than a margin of about 1e-9 of the
// coordinates' size from every edge; there no other triangle of a sound TIN holds
// it, so the search grid would find the same triangle, and the height, from
// TrianglePlaneZ on the same corners, is the same double. Near an edge, off the
// TIN or after too many steps the walk gives up and the caller asks the grid.

#include <cstdint>
#include <vector>

struct stRndPoint;
struct stTriLine;

constexpr int TIN_WALK_MAX_STEPS = 64;

class CTinWalk {
public:
    // False when memory cannot be had (the object is then empty).
    bool Build(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount);
    bool IsBuilt() const { return !m_Tris.empty(); }
    void Release();

    // The triangle owned by a line; -1 for none.
    int32_t TriangleOfLine(int32_t line) const;
    // From triangle t towards (x, y): the triangle that holds the point clearly, or
    // -1 when the walk gives up.
    int32_t Walk(int32_t t, double x, double y) const;
    // Height of triangle t's plane at (x, y).
    double Height(int32_t t, double x, double y) const;

private:
    struct stTri {
        double x[3], y[3];   // plan corners, copied from the points: one record per step
        int32_t v[3];        // start, end and right apex of the owning line
        int32_t n[3];        // triangle across edge v[k] -> v[k + 1]; -1 for none
    };
    const stRndPoint* m_Points = nullptr;
    std::vector<stTri> m_Tris;
    std::vector<int32_t> m_LineTri;
};
