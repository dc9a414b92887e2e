#pragma once
// Heights at listed plan coordinates on a reference terrain: a point file (".rnd")
// and the TIN file of the same name (".tri") are loaded into arrays of their own
// (the document's points and TIN stay as they are), a coordinate list is read
// (".rnd" columns or comma-separated text), every coordinate on the reference TIN
// gets the TIN's height there, and the list is written as ".rnd" lines or as
// comma-separated text, optionally also appended to the document's points.
//
// The parsing, searching and formatting routines work on their arguments; the
// run (CHeightCalcRun in HeightCalcRun.h) alone shows messages and touches globals.

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "tin/TinCheck.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CTriMeshSearch;
struct stTriLineBox;

// One listed coordinate; 40 bytes, in memory only.
struct stHeightCalcPoint {
    double X;                 // northing
    double Y;                 // easting
    double Z;                 // the value read (0 for text input) until the TIN height replaces it
    char name[12];            // at most HEIGHT_CALC_NAME_BYTES bytes, NUL-terminated
    uint8_t computed;         // 1 when the TIN height was found
    uint8_t pad[3];
};
static_assert(sizeof(stHeightCalcPoint) == 40);

constexpr int HEIGHT_CALC_NAME_BYTES = 11;        // bytes of a name kept on reading
constexpr int HEIGHT_CALC_OUT_NAME_BYTES = 10;    // bytes a written name is padded to
constexpr int HEIGHT_CALC_LINE_BYTES = 255;       // bytes of the longest input line
constexpr int HEIGHT_CALC_RND_POINT_BYTES = 62;   // assumed bytes a reference point line takes
constexpr int HEIGHT_CALC_REF_SLACK = 16;         // reference points allowed beyond that estimate
constexpr int HEIGHT_CALC_MIN_POINTS = 3;
constexpr int HEIGHT_CALC_MIN_LINES = 3;

// Input ".rnd" columns: the name 0-7; X, Y and Z in the fields of a point file.
constexpr int HEIGHT_CALC_NAME_END = 8;

// ---- Reference terrain ------------------------------------------------------------

// Points and lines are 1-based (record 0 unused); the point array holds an end
// record after the last point.
struct stHeightReference {
    std::vector<stRndPoint> points;
    int32_t pointCount = 0;
    std::vector<stTriLine> lines;
    int32_t lineCount = 0;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

enum eHeightLoad : int32_t {
    HEIGHT_LOAD_OK = 0,
    HEIGHT_LOAD_NO_MEMORY,      // an array could not be had
    HEIGHT_LOAD_OPEN_FAILED,    // failedPath does not open
    HEIGHT_LOAD_REFUSED,        // failedPath is damaged (check says how)
    HEIGHT_LOAD_FEW_POINTS,     // fewer than HEIGHT_CALC_MIN_POINTS points
    HEIGHT_LOAD_FEW_LINES,      // fewer than HEIGHT_CALC_MIN_LINES lines
};

struct stHeightLoadResult {
    int32_t code = HEIGHT_LOAD_OK;
    std::string failedPath;     // the file at fault (CP932)
    stFileCheck check;          // with HEIGHT_LOAD_REFUSED
    // With HEIGHT_LOAD_OK: triangles of the TIN turned over or without area on
    // the reference's points (the reference is kept as read; the caller tells).
    stTurnedTriangles turned;
};

// Loads the ".rnd" and ".tri" named like path (any extension, any letter case)
// into ref; ref is emptied first and stays empty unless everything loaded. The TIN
// file's line count is checked against its size before any array is sized, and
// every line against the point count.
stHeightLoadResult LoadHeightReference(const char* path, stHeightReference* ref);

// ---- Coordinate list ----------------------------------------------------------------

// One input line (without its end) into p (cleared first). rnd: the columns of
// a point file, X and Y read as the point reader reads them, a blank or missing
// Z is 0. Text: X, Y and a name separated by commas; X and Y must be whole
// numbers, the name may be missing (blank), a fourth field may only be blank; Z
// is 0. Blanks, double quotes and line feeds leave the name; only its first
// HEIGHT_CALC_NAME_BYTES stay (the name so cleaned, whole, into *nameRead when
// given). NUMBER_OK, or the fault of the first bad field with *field its
// 1-based number.
eNumberFault ParseHeightCalcLine(const char* line, size_t length, bool rnd, stHeightCalcPoint* p, int* field,
                                 std::string* nameRead = nullptr);

// Names of a list longer than HEIGHT_CALC_NAME_BYTES, cut as they were read:
// how many, and the first by line, as read (cleaned) and as kept.
struct stHeightCalcNamesCut {
    int64_t count = 0;
    int64_t firstLine = 0;
    std::string firstRead, firstKept;
};
// The message that tells the user of the names cut in the list at path.
std::string HeightCalcNamesCutText(const char* path, const stHeightCalcNamesCut& cut);

// Reads every coordinate of an open stream (after the five header lines of an
// ".rnd"; blank lines are passed over) into out (replaced). progress gets the
// bytes read. False with check set, out empty, when the stream cannot be read
// to its end, a line is longer than HEIGHT_CALC_LINE_BYTES or is no coordinate,
// or the text ends inside its last line right after a comma (cut) (check names
// the line and the reason).
// Names cut are noted in *cut when given.
bool ReadHeightCalcInput(FILE* fp, bool rnd, std::vector<stHeightCalcPoint>* out, stFileCheck* check,
                         const stFileProgress& progress = {}, stHeightCalcNamesCut* cut = nullptr);

// True when the extension of path is ".rnd" in any letter case.
bool IsRndPath(const char* path);

// The plan box of a list that is not empty: its least and greatest X and Y.
void HeightCalcListBox(const std::vector<stHeightCalcPoint>& pts, double* minX, double* minY, double* maxX,
                       double* maxY);

// True when the plan boxes of reference and list overlap; touching counts.
bool HeightExtentsOverlap(const stHeightReference& ref, const std::vector<stHeightCalcPoint>& pts);

// ---- Searching ------------------------------------------------------------------------

// The points in an order that walks the plane row by row of small cells (X, then
// Y), so that neighbouring queries meet the same part of the search grid; an
// empty order when the memory cannot be had (the search then takes list order).
std::vector<int32_t> HeightCalcSpatialOrder(const stHeightCalcPoint* pts, int64_t count);

// The points order[first..last) of pts (or pts[first..last) without an order):
// computed = 1 with the grid's height where the grid finds a triangle (or the
// border band), else the input Z and computed = 0. Runs on `threads` threads (0:
// all), static schedule; each point is written by one thread only, and its result
// depends on nothing but its own coordinates, so neither the order nor the thread
// count changes the output.
void HeightCalcSearchBody(const CTriMeshSearch& grid, stHeightCalcPoint* pts, const int32_t* order, int64_t first,
                          int64_t last, int threads);

// The plan box of each line's right triangle into boxes[1..lineCount] (in parallel);
// a box no point lies in for a line whose right triangle lies in a hole
// (IsGroundTriangle) or is none.
void HeightCalcBoxBody(const stHeightReference& ref, stTriLineBox* boxes);

// HeightCalcBoxBody into boxes, sized lineCount + 1 here; false (boxes as they
// were) when the memory cannot be had.
bool HeightCalcLineBoxes(const stHeightReference& ref, std::vector<stTriLineBox>* boxes);

// The slow search for points [first, last): the first line (in line order) whose
// box and right triangle hold the point, a triangle with a hole mark on its
// line left out as the grid leaves it out. No border band. boxes may be null.
void HeightCalcSlowSearch(const stHeightReference& ref, const stTriLineBox* boxes, stHeightCalcPoint* pts,
                          int64_t first, int64_t last);

// ---- Output -------------------------------------------------------------------------

// The line of one coordinate, with its line end ("\n"; the text stream makes it
// CR LF). rnd: the point file's text line (FormatRndTextLine): the name as
// FitRndName fits it to the point file's name columns, padded with blanks, X
// %14.4f, Y %14.4f, Z %10.3f at columns 10, 26, 42 and the flags "0" at 54, 57,
// 60 (flag1 HeightCalcFlag1); empty when a number is wider than its columns.
// Text: "X,Y,Z,name": X and Y with 3 decimals or as many more as the value read
// has, a height found with 3 and an empty Z field without one; then the whole
// name read, padded with blanks to HEIGHT_CALC_OUT_NAME_BYTES; a name holding a
// comma or a double quote is quoted with its quotes doubled.
std::string FormatHeightCalcLine(const stHeightCalcPoint& p, bool rnd);

// flag1 of the point written or added for a coordinate: 0 with a height found;
// without one 1, which keeps the point (its Z only the value read, or 0) out of
// any TIN made from the points.
inline int16_t HeightCalcFlag1(const stHeightCalcPoint& p) { return p.computed ? 0 : 1; }

// True when a and b name the same file: by device and inode when both exist,
// else by their canonical folders (links and ".." resolved) and names (any case,
// as the files are found).
bool IsSamePath(const char* a, const char* b);
