#pragma once
// The mesh nodes written out as a random-point file with the grid's TIN beside it.

#include "mesh/MeshModel.h"

#include <string>

// The point lines of the nodes, in node order: "%-8.8s%16.4f%16.4f%12.3f%3d%3d%3d"
// with the name "%3d-%3d" (column, row), X, Y, Z and the flags 0, 0, 3, after five
// asterisk lines. A name wider than the eight name columns is written "%d-%d", or
// left empty when that is too wide as well. Nodes without elevation are left out
// unless withMissing; then their first flag is 1 (no height). Each line is the
// point file's own (FormatRndLine); empty when a number is wider than its columns.
std::string MeshNodesRndText(const stMeshCell* cells, int32_t cols, int32_t rows, bool withMissing);

// True when the first cell's diagonals are equal within 1 % in squared ratio (a
// rectangular grid; a staggered one is not).
bool MeshGridIsRectangular(const stMeshCell* cells, int32_t cols, int32_t rows);

// Writes the nodes to path (withMissing: nodes without elevation too) and removes
// the ".TRI" beside it; with withMissing, for a rectangular grid of at least 2 x 2
// nodes, writes the grid TIN there (header {0, 0, count, 1}, then start, end, left,
// right of each line). A file that cannot be created is named in a message, and
// so is one left as it was because there is no node to write (none held, or none
// with an elevation without withMissing). True when the point file was written.
bool WriteMeshRandomPoints(const char* path, bool withMissing);

// Results of WriteTriangleArrayRnd.
constexpr int LATTICE_RND_DONE = 0;
constexpr int LATTICE_RND_BAD_PATH = -1;     // path shorter than four characters
constexpr int LATTICE_RND_CANNOT_WRITE = -2; // the file cannot be created (or written)
constexpr int LATTICE_RND_NO_MEMORY = -3;    // nothing written
constexpr int LATTICE_RND_CANCELLED = -4;    // the cancel key: the file and its ".tri" as they were
// No point to write (the file and its ".tri" as they were): no lattice point
// inside the frame and the calculation area, or none on the TIN and no elevation
// for the missing ones (the rule takes the lowest or highest written one).
constexpr int LATTICE_RND_NONE_IN_AREA = -5;
constexpr int LATTICE_RND_NONE_ON_TIN = -6;

// What the lattice output takes from its command: the file flags of the points
// and the cancel key, read before every lattice row (null: never cancelled).
struct stLatticeRndOptions {
    int16_t flag1 = 0;                    // first file flag
    int16_t flag3 = 0;                    // third file flag (plot labels)
    bool (*cancel)() = nullptr;           // true: both passes end here
    void (*awaitRelease)() = nullptr;     // after a cancel: waits for the key to be let go
};

// Writes the staggered lattice over the mesh frame (MeshLattice.h), sampled from
// the TIN, as random points: a "BL%2d" zone line (asterisks without a zone) and
// four asterisk lines, then every lattice point inside the calculation area that
// a triangle covers, with the flags (options.flag1, 0, options.flag3).
// When some points were not covered, a second pass writes those with the elevation
// of g_MeshMissingRule, the invalid first flag (1) and 1 as the second flag (not
// when the rule takes the lowest or highest written elevation and no point was
// written). The status line
// shows the progress; options.cancel ends both passes and writes nothing, so a
// file of that name and the ".tri" beside it stay as they were. Without a point to
// write nothing is written either; otherwise the ".tri" beside the path is removed.
int WriteTriangleArrayRnd(const char* path, const stLatticeRndOptions& options = {});

// The cut-and-fill table of the cells (every node but the last column and row, which
// hold the totals), or of every node when the volumes are one per node (the
// one-point method): a header line, then per cell its numbers, X, Y, both
// elevations, both averages, cut and fill with three decimals, separated by sep;
// lines end with "\n". An elevation the node did not get (no current one; no plan
// one where the current is missing too) is an empty field. After the area run
// (areas) the fill column holds the cell areas and its header says "面積".
std::string MeshVolumeTableHeader(char sep, bool areas = false);
std::string MeshVolumeTableLine(const stMeshCell& cell, char sep);
std::string MeshVolumeTableText(const stMeshCell* cells, int32_t cols, int32_t rows, bool perNode, char sep,
                                bool areas = false);
// The last column (of cols) or row (of rows) the table lists.
inline int32_t MeshVolumeTableLast(int32_t n, bool perNode) { return perNode ? n : n - 1; }
