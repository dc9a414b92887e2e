#pragma once
// TINs for the tests, written straight into 1-based point and line arrays: by
// hand from triangles, or as a jittered grid split by random diagonals. The
// lines are laid out as the triangulation lays them out: every side once, the
// border sides first with the outside on their left (TRI_NO_SIDE), each triangle
// on the right of at least one of its lines.

#include "app/DataStore.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct TestTin {
    std::vector<stRndPoint> points{stRndPoint{}};   // [0] unused
    std::vector<stTriLine> lines{stTriLine{}};      // [0] unused; the end record follows the last
    std::vector<std::array<int32_t, 3>> triangles;  // TIN order: (start, end, right apex)

    int32_t PointCount() const { return static_cast<int32_t>(points.size()) - 1; }
    int32_t LineCount() const { return static_cast<int32_t>(lines.size()) - 2; }
    int32_t AddPoint(double X, double Y, double Z, const char* name = "");
    // Corners in any order; kept in TIN order.
    void AddTriangle(int32_t a, int32_t b, int32_t c);
    // Writes the lines; the inner sides in an order shuffled by seed.
    void MakeLines(uint32_t seed = 1);
};

// Sets the number of threads OpenMP offers for the scope.
class ThreadCount {
public:
    explicit ThreadCount(int n);
    ~ThreadCount();
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    int m_before;
};

// A plan point of a table of cases and the height expected there (found), or none.
struct HeightCase {
    const char* name;
    double x, y;
    bool found;
    double z;
};

// Side value of (x, y) against a -> b: negative on the TIN side of a border line.
double SideValue(const stRndPoint& a, const stRndPoint& b, double x, double y);

// (nx + 1) x (ny + 1) points at spacing from (x0, y0); inner points moved by up to
// jitter along each axis, border points left on the rectangle; each cell split by
// a random diagonal; heights from height(X, Y). A jitter up to 0.2 x spacing keeps
// every cell convex, so the triangles never overlap.
TestTin JitteredGrid(int nx, int ny, double spacing, double jitter, uint32_t seed,
                     const std::function<double(double, double)>& height, double x0 = 0.0, double y0 = 0.0);

// The square (0, 0)-(side, side) split along its diagonal (0, 0)-(side, side).
TestTin SquareTin(double side, const std::function<double(double, double)>& height);

// Records a TIN file may hold besides clean lines, mixed in by seed: repeated
// records, records turned round, further records of a triangle in its rotation,
// triangles of one or two points, hole marks, apices beyond the points, and
// TRI_NO_SIDE and 0 in end and right apex; then all lines shuffled. The end
// record stays last.
void DamageLines(TestTin* tin, uint32_t seed);

// Numbers points[1..pointCount] afresh at random by seed (the records move to
// their new numbers and the lines' point fields follow them: the same TIN with
// neighbouring points scattered over the records), and with shuffleLines the
// lines[1..lineCount] in a random order too.
void ShuffleTinNumbering(stRndPoint* points, int32_t pointCount, stTriLine* lines, int32_t lineCount, uint32_t seed,
                         bool shuffleLines);

// The owning line of each line's right triangle as the rule defines it, worked out
// independently: the lowest-numbered line that has the triangle on its right.
std::vector<uint8_t> ExpectedOwners(const TestTin& tin);

// The owner rule read literally, line by line (damaged records included): line i
// owns when its start, end and right apex are point numbers (read through hole
// marks) and neither the first line E -> R with right apex S nor the first line
// R -> S with right apex E owns.
std::vector<uint8_t> OwnersByTheRule(const std::vector<stTriLine>& lines, int64_t lineCount, int64_t pointCount);
