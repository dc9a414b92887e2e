#pragma once
// TINs for the contour tests and benchmarks, made from point and triangle lists,
// loaded into the document's arrays; and an independent reader of the two work
// files. No test framework here: the benchmark builds it too.

#include "app/DataStore.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TinPoint {
    double x, y, z;   // X northing, Y easting
};
// 1-based point numbers; every triangle of one list in the same rotation.
using TinTriangle = std::array<int32_t, 3>;

// Line records (1-based, record 0 unused) for the triangles: one line per side,
// in order of first appearance; a side met as a -> b in triangle (a, b, c) gets c
// as the right apex of line a -> b; the triangle across it (if any) is the left
// apex, else TRI_NO_SIDE. An outline side always has its triangle on the right.
std::vector<stTriLine> LinesFromTriangles(const std::vector<TinTriangle>& triangles);

// The document's arrays hold the points and the lines; g_RndValid, g_TriValid set,
// g_TriFlag 0. Room for more points (and lines) may be asked for.
void LoadTin(const std::vector<TinPoint>& points, const std::vector<stTriLine>& lines, int32_t extraPoints = 0);
void LoadTin(const std::vector<TinPoint>& points, const std::vector<TinTriangle>& triangles);

// rows x cols points, point (r, c) at X = x0 + r dx, Y = y0 + c dy (number r cols
// + c + 1), height z(X, Y); each cell split by its diagonal from (r, c) to
// (r + 1, c + 1), or by the other one where flip(r, c) says so.
struct GridTin {
    std::vector<TinPoint> points;
    std::vector<TinTriangle> triangles;
};
GridTin MakeGridTin(int rows, int cols, double x0, double y0, double dx, double dy,
                    const std::function<double(double x, double y)>& z,
                    const std::function<bool(int r, int c)>& flip = {});
// The same TIN without flips loaded straight into the document's arrays, as
// LoadTin(MakeGridTin(...)) loads it but without the lists in between (for
// grids of millions of points).
void LoadGridTin(int rows, int cols, double x0, double y0, double dx, double dy,
                 const std::function<double(double x, double y)>& z);
// The document's TIN as a point cloud or a merged survey brings it: the points
// renumbered at random (the lines' point fields follow, signs kept) and, with
// shuffleLines, the lines in random order too. The surface is the same.
void ShuffleDocumentTin(uint32_t seed, bool shuffleLines);
// Whether the document's memory order is kept with its lines' ends, and these are
// the ends of the lines as they now are.
bool DocumentOrderFollowsTheLines();

// ---- Work files ----------------------------------------------------------------------------

struct ContourPartRead {
    int16_t code = 0;
    double level = 0;
    int64_t offset = 0;                          // of the header in work file 1
    std::vector<std::array<double, 2>> points;   // X, Y
};
struct ContourFilesRead {
    bool sound = false;                          // both files parse and agree
    std::string problem;
    std::array<double, 4> leading{};
    std::vector<ContourPartRead> parts;
};
// Reads the bytes of work file 1 and work file 2 as an outside reader would:
// parts by their counts, the index records after the four leading ones, which
// must name each part's level and offset in order.
ContourFilesRead ReadContourFiles(const std::string& stream, const std::string& index);

// A polyline of a contour work file.
struct TestContour {
    double level;
    std::vector<std::pair<double, double>> points;   // X, Y
};
// Writes the polylines as straight parts into the two work files (by default at
// g_ContourTempPath1 and g_ContourTempPath2), after the given leading records (by
// default 0, 0, 1, 5). False when a file cannot be written.
bool WriteTestContours(const std::vector<TestContour>& contours, const char* stream = nullptr,
                       const char* index = nullptr, const double* leading = nullptr);

// ---- Traced lines ------------------------------------------------------------------------

class CContourTracer;
using ContourLine = std::vector<std::array<double, 2>>;   // X, Y

// The runs of a trace as the writer cuts them (a pen-3 point and the pen-2 points
// after it), lone points left out.
std::vector<ContourLine> TraceRuns(const CContourTracer& tracer);
// Lines joined wherever an end of one lies within tolerance of an end of another
// (reversing as needed), until no two can be joined; a closed line keeps its
// first point again at its end.
std::vector<ContourLine> JoinLines(std::vector<ContourLine> lines, double tolerance = 1e-9);
// Two lines are the same up to direction and, for closed lines, starting point,
// every vertex within tolerance.
bool SameLine(const ContourLine& a, const ContourLine& b, double tolerance);
