#pragma once
// The mesh as a text table: the clipboard table of node elevations, the mesh text
// files read back into grid points (with their marks), and the TIN lines of a grid
// split along the diagonals from each place to the next place of the next line.

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "mesh/MeshModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The frame a table is laid on.
struct stMeshGridHeader {
    double originX = 0.0, originY = 0.0, rotation = 0.0;
    double length = 0.0, width = 0.0, pitchL = 0.0, pitchW = 0.0;
};
stMeshGridHeader CurrentMeshGridHeader();

// The clipboard table: the header line "Ox=..\tOy=..\tRotate=..\tl_len=..\tw_len=..\t
// l_pich=..\tw_pich=..\t", then the elevations, each "%.3f\t", one line per row
// (order 0: rows 1..rows, columns 1..cols) or per column (order 1: columns cols
// down to 1, rows 1..rows). A node without elevation is "\t" alone, or with
// withMissing the value it holds marked missing ("%.3f*\t"). cells: records
// 1..cols x rows.
std::string MeshGridClipboardText(const stMeshGridHeader& header, const stMeshCell* cells, int32_t cols,
                                  int32_t rows, int32_t order, bool withMissing);

// One grid place of a mesh text.
struct stMeshTextPoint {
    double x = 0.0, y = 0.0, z = 0.0;
    bool missing = false;
    char name[4] = {};   // "_C", "_F", "_N", "_W", "_H" or empty
};
struct stMeshTextGrid {
    stMeshGridHeader header;
    int32_t lines = 0, values = 0;   // R lines along W, K values along L
    std::vector<stMeshTextPoint> points;   // line by line, value by value
    bool anyValue = false;
    double lowest = 0.0, highest = 0.0;   // over the places with a value
};

constexpr int MESH_TEXT_OK = 0;
constexpr int MESH_TEXT_BAD_FRAME = -1;   // an extent or pitch not above 0 (why names the header line)
constexpr int MESH_TEXT_DAMAGED = -2;     // why names the line and what is wrong
constexpr size_t MESH_TEXT_HEADER_FIELDS = 7;

// Reads a mesh text. Line 1: seven header fields (X, Y, rotation, L, W, pitch L,
// pitch W; "key=value" takes the text after the first "="), separated by a blank
// when the line holds one, else a tab when it holds one, else a comma; that
// separator splits every line (a tab or a comma separates one field each, blanks
// in a run count as one). Then R = int(W / pitch W) + 1 lines of K = int(L /
// pitch L) + 1 values; value i of line j lies at u = (j - 1) pitch W, v = (i - 1)
// pitch L. A value is one whole number, with mark letters before or after it;
// "*" anywhere, an empty value or marks alone are missing; 9999 is 0 named "_W";
// the letters C F N W H (either case) name it, the last of that order winning. A
// blank line, and values beyond the end of a line, are missing; values beyond
// the K-th must be blank. Lines of any length are read whole. A header field or
// a value that is no number, a line with too many values, fewer than R lines, a
// line after the R-th that is not blank (values that would have no place) or a
// grid too large for the point and line arrays is refused, and so is a text
// holding a NUL byte.
int ParseMeshText(std::string_view text, stMeshTextGrid* out, stFileCheck* why);

// Missing places get the lowest (rule 1) or highest (rule 2) value read, the given
// elevation (rule 3), else 0; with no value at all rules 1 and 2 give 0.
void FillMissingMeshText(stMeshTextGrid* grid, int32_t rule, double given);

// The TIN lines of an R x K grid whose place (j, i) is point (j - 1) K + i: the
// outline counter-walked (along value 1, line R, value K back, line 1 back), then
// inside each cell the line to the previous line, to the previous value and the
// diagonal from (j, i) to (j + 1, i + 1). No closing record.
std::vector<stTriLine> MeshTextTinLines(int32_t lines, int32_t values);

// The TIN lines of the mesh nodes as a random-point file numbers them (node order,
// cols per row): each cell split along its diagonal from (c, r) to (c + 1, r + 1).
std::vector<stTriLine> MeshNodeTinLines(int32_t cols, int32_t rows);
