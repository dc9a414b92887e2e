#pragma once
// The small steps a partner request strings together: the kind of an input file,
// the outline files beside a point file (".BND" in, a temporary ".BN2" copy and
// ".BN5" out), the X/Y exchange of fresh points, keeping only the outline points,
// the mesh frame from a mesh header or over the data, and the sort-based merge
// of duplicate points. All work on the document's arrays.

#include "platform/base/Win32Types.h"

#include <cstddef>
#include <cstdint>

struct stRndPoint;

// Kinds of an input file by its extension.
constexpr int HANDOFF_KIND_RND = 0;       // ".RND" points (with a ".BND" beside it)
constexpr int HANDOFF_KIND_TEXT = 9;      // anything else: delimited text
constexpr int HANDOFF_KIND_DXF = 10;      // ".DXF" entities as points
constexpr int HANDOFF_KIND_BN2 = 200;     // ".BN2" outline vertices

constexpr int BN5_WRITTEN = -5;           // WriteOutlineBn5: the file was written
constexpr size_t HANDOFF_PATH_BYTES = MAX_PATH;
constexpr char HANDOFF_TEMP_BND_NAME[] = "TEMPBND.BN2";

// Duplicate rules of SortAndCheckDuplicatePoints.
constexpr int DUP_RULE_HIGHEST = 1;
constexpr int DUP_RULE_LOWEST = 2;

// 0 ".RND", 10 ".DXF", 200 ".BN2", 9 anything else: the first four characters
// of the extension (with its dot), letters in either case, the digit exactly.
int ClassifyImportFileByExtension(const char* path);

// Reads the ".BND" beside the point file into g_BndList (entries marked as
// outline points, entry 1 repeated after the last). A count line that the
// valid numbers do not reach, or fewer than three points, leaves the list empty.
// With tempPath (HANDOFF_PATH_BYTES), the vertices are also written to
// HANDOFF_TEMP_BND_NAME in the process's private temporary folder and its path
// put there; empty when nothing was written.
void ReadOutlineBndToTemp(const char* path, char* tempPath);
// Writes the outline vertices beside the input as ".BN5". BN5_WRITTEN, or 0
// when the outline is short, a read-only ".BN2" of the same name exists, or the
// file cannot be written (no half-written file is left).
int WriteOutlineBn5(const char* path);
// Exchanges X and Y of points firstCount + 1..g_RndCount while the import's swap
// option is on.
void SwapPointXY(int32_t firstCount);
// The first file flag becomes 1 for every point with the outside mark.
void MarkOutsidePointsUnused();
// True when the ".BND" beside a ".RND" gave a closed outline of three points or more.
bool ReadOutlineBnd(const char* path);
// Keeps only the outline points, each once (a point the outline passes twice
// too), first and in the order of their numbers, and renumbers every outline entry.
void CompactToOutlinePoints();
// The mesh frame from line six of base + ".MSH": the number of commas seen (at
// most ten), 0 when no frame was defined (the mesh parameters are reset first).
int ReadMeshMsh(const char* base);
// A mesh frame over the TIN lines (or the usable points) on a grid of the pitch.
void DefineMeshOverData(double pitch);

// ---- Duplicate merge -------------------------------------------------------------------------

// Merges the duplicates among points 1..*count of points (1-based; the record
// after the last gets the end mark, so the array holds *count + 2 records):
// points with flag1 0 sorted by X (largest first, then Y, then number), each
// unmerged point heads a group of the later unmerged points within tol of it in
// X and in Y; the group's keeper by rule (highest or lowest Z, first of equals;
// any other rule the head) moves into the head's slot and the others go, the
// order of the rest kept. Returns the number of points removed, -1 when memory
// ran out (points unchanged). status, when given, is called with string ids.
int64_t MergeDuplicatePoints(stRndPoint* points, int32_t* count, double tol, int rule,
                             void (*status)(const char* text) = nullptr);
// Clears the outline and outside marks (flag2, state) of the document's points.
void ClearPointMarks();
// The document's points: MergeDuplicatePoints with status texts; after a merge
// the outline and outside marks are cleared and the TIN is dropped.
void SortAndCheckDuplicatePoints(double tol, int rule);
