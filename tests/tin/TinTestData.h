#pragma once
// Point sets made in code for the TIN tests, their loading into the document's
// arrays, and the checks of what a TIN must be (consistent sides, no crossing,
// empty circles among the points visible from each triangle).

#include "app/DataStore.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct Site {
    double x, y;   // X northing, Y easting
};

// Uniform points strictly inside (lo, hi)^2.
std::vector<Site> UniformSites(int n, double lo, double hi, unsigned seed);
// A square lattice 1..n x 1..n (many co-circular quadruples).
std::vector<Site> LatticeSites(int n);
// Gaussian clusters kept strictly inside (lo, hi)^2.
std::vector<Site> ClusteredSites(int clusters, int perCluster, double sigma, double lo, double hi, unsigned seed);
// A square of side 100 with nine notches 80 deep cut from one side; the tips of
// its ten teeth lie on one line.
std::vector<Site> CombOutline();
// The square (0,0)-(side,side), counter-clockwise on the map.
std::vector<Site> SquareOutline(double side);

// Survey points at survey coordinates (X about -29950, Y about 49870) inside a
// four-sided outline whose first line, 22 m long, runs slanted: `count` points
// `step` apart along X (half that along Y) on one straight row `inset` metres
// inside that line, the strip between them empty, and six rows further in. Heights
// change by millimetres from point to point. Loaded as LoadDocument does, the
// outline prepared.
void LoadRowInsideOutline(double step, int count, double inset);

// A scan on a regular grid at survey coordinates (X about 123456.789, Y about
// 234567.891), rows 0.5 m apart slanted 3 : 4 to the axes, columns x rows
// points, as a file gives them: every coordinate with three decimals, the
// nearest double to it. The outline runs through the four corner points, so its
// lines hold the edge rows up to the rounding of the coordinates: each edge point
// lies on its line or a hair (some 1e-11 m) to one side. Loaded as LoadDocument
// does, the outline prepared.
void LoadRoundedGridScan(int columns, int rows);

// The document: ring points 1..r (outline points, state 0x01) then the sites;
// g_BndList lists the ring in the order given, closed. The line array gets room
// for four lines a point.
void LoadDocument(const std::vector<Site>& ring, const std::vector<Site>& sites);
// What the TIN command does before CalcTin: counter-clockwise outline, points
// outside it marked.
void PrepareOutline();
// Loads ring and sites and makes their TIN by CalcTin without its closing
// message; true when the TIN is complete.
bool MakeDocumentTin(const std::vector<Site>& ring, const std::vector<Site>& sites);

// Triangles of the document's lines (hole marks read through), each as its
// sorted point numbers.
std::set<std::array<int32_t, 3>> TriangleSet();

// The triangles that are the right triangle of a line, where the height search
// looks: TriangleSet() when every triangle is.
std::set<std::array<int32_t, 3>> RightTriangleSet();

// The first point of the document (exclusion flag 0) at whose X, Y the linear
// height search of the document's TIN finds no triangle or a height more than
// tolerance off the point's own; "" when none.
std::string HeightMissAtPoints(double tolerance);

// Vertices a complete TIN of the document must use: the outline points and the
// points with exclusion flag 0 and TIN work mark 0.
int32_t TinVertexCount();

// The first rule the document's TIN breaks, "" when it keeps them all (hole
// marks read through):
// lines 1..N are the outline; every line has its right apex on its right and its
// left apex (or none, outline lines) on its left; every triangle is described by
// exactly its three lines; no line is repeated; only TIN vertices are used; no two
// lines cross and no point lies inside a line; no vertex lies inside a triangle's
// circumcircle by more than `slack` (of the radius, plus slack metres) unless an
// outline line hides it from the triangle.
std::string CheckTin(double slack = 1e-4);

// CheckTin's rules for any TIN line records, such as a merged TIN: the outline
// lines need not come first (a line without a left triangle is a border line)
// and the circles are not checked.
std::string CheckTinLines();

// The document's line records 1..g_TriLineCount.
std::vector<stTriLine> LineRecords();
// Equal start, end, left and right in every record.
bool SameLineRecords(const std::vector<stTriLine>& a, const std::vector<stTriLine>& b);
