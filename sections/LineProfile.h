#pragma once
// The ground profile under a straight plan segment, into the right side of
// g_QdnSection: from the TIN (every triangle the segment crosses gives one
// sub-segment) or, without a usable TIN, from the random points in a band along
// the segment. Distances run along the segment from its start; X is northing.
//
// Segment mode (PROFILE_SEGMENT_MODE): entry i is one straight piece of ground,
// right[i] to left[i], in the order of the TIN lines; right[1] is the piece
// starting nearest the start and right[n] the one ending farthest; the left
// count is -n. Walk mode (PROFILE_WALK_MODE): the pieces joined into one
// polyline in the right side, chains bridged by jumps to the nearest piece not
// yet used (across holes and gaps outside the TIN).
//
// The TIN lines are read one by one in line order, or, with a CTinLineGrid in
// place (CTinProfileGridScope), only those whose triangle lies near the segment,
// still in line order: the results are the same.

#include "sections/SectionState.h"

#include <cstdint>
#include <memory>
#include <vector>

struct stRndPoint;
struct stTriLine;

// ---- Settings of the random-point profile ------------------------------------------
// The band width is g_ExtractWidth (sections/SectionState.h).

extern int32_t g_RndProfileUseHeight;      // 1: the ordering walk also measures height differences
extern int32_t g_RndProfileConnectAll;     // 1: every point joined, the far end last
extern int32_t g_RndProfileDefaultsSet;    // 0 until the first-use defaults were given

constexpr double EXTRACT_WIDTH_DEFAULT = 0.2;
// The first-use defaults (0.2 m, plane-distance order, connect all) once per run.
void EnsureRndProfileDefaults();

// ---- Sub-segments ---------------------------------------------------------------------

constexpr int PROFILE_SEGMENT_MODE = 0;
constexpr int PROFILE_WALK_MODE = 1;
constexpr int32_t PROFILE_MAX_SEGMENTS = 100000;   // sub-segments one profile collects at most
constexpr int32_t PROFILE_MAX_RND_POINTS = 99999;  // band points one random-point profile takes at most
constexpr double PROFILE_MIN_LENGTH = 1e-5;        // shorter segments give no profile
constexpr double PROFILE_ON_LINE = 7e-5;           // a vertex this near the line lies on it
constexpr double PROFILE_OPPOSITE = -1e-10;        // two distances with a product at most this straddle the line
constexpr double PROFILE_LINK_DIST = 5e-6;         // walk mode: ends this near join

constexpr int32_t PROFILE_SEG_OUTLINE = 1;         // flags: the piece crosses an outline line of the TIN
constexpr int32_t PROFILE_SEG_USED = 2;            // flags: taken by the walk

// The part of the segment inside one triangle. "entry" and "exit" are the first
// and second end found, not ordered by distance.
struct stProfileSegment {
    double entryX, entryY, entryZ;
    double exitX, exitY, exitZ;
    int32_t lineStart;        // point numbers of the TIN line (magnitudes)
    int32_t lineEnd;
    int32_t thirdPoint;       // the apex on the line's right
    int32_t flags;            // PROFILE_SEG_ bits
    int32_t nextByStart;      // duplicate-check chains
    int32_t nextByEnd;
};
static_assert(sizeof(stProfileSegment) == 72);

// A plan grid of the TIN lines by the box of their right triangle, so that a
// profile reads only the lines near its segment. It keeps line numbers, not the
// arrays; the profile reads the arrays when it runs, so the grid holds only while
// the lines and the point coordinates stay as they were at the build.
class CTinLineGrid {
public:
    CTinLineGrid();
    ~CTinLineGrid();
    CTinLineGrid(const CTinLineGrid&) = delete;
    CTinLineGrid& operator=(const CTinLineGrid&) = delete;

    // Files lines[1..lineCount] whose start, end and right apex are point numbers
    // (magnitudes 1..pointCount); false when the memory cannot be had (the grid
    // is then empty).
    bool Build(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount);
    // The numbers, ascending and once each, of every filed line whose triangle box,
    // widened by a margin above PROFILE_ON_LINE, meets the segment; a superset of
    // the lines that give the segment a sub-segment.
    void CandidateLines(double x1, double y1, double x2, double y2, std::vector<int32_t>* lines) const;
    bool IsBuilt() const;
    void Release();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// While it lives, the profile functions on the document read the lines through
// a grid of the document's TIN built here (for a series of profiles on a TIN
// that does not change meanwhile). Without the memory for the grid they read
// every line. Scopes do not nest: an inner one leaves the outer grid in place.
class CTinProfileGridScope {
public:
    CTinProfileGridScope();
    ~CTinProfileGridScope();
    CTinProfileGridScope(const CTinProfileGridScope&) = delete;
    CTinProfileGridScope& operator=(const CTinProfileGridScope&) = delete;

private:
    std::unique_ptr<CTinLineGrid> m_Grid;
};

// The sub-segments of x1, y1 -> x2, y2 in the TIN of lines[1..lineCount], into
// segments (1..count; segments[0] unused, resized to hold them), in line order:
// 1. Signed distances of a triangle's start A, end B and right apex C from the
//    line; below PROFILE_ON_LINE they are 0. A triangle with C on the line and
//    exactly one of A, B on it is skipped.
// 2. A and B both on the line give the edge A-B. Otherwise, with no two vertices
//    on opposite sides (product at most PROFILE_OPPOSITE), the triangle is
//    skipped; else the crossing on the first opposite edge (A-B, else B-C, else
//    C-A) and, at the remaining vertex, that vertex itself when on the line, else
//    the crossing on its edge towards the vertex of opposite sign.
// 3. Pieces of nearly no length go; pieces wholly before the start or beyond the
//    end go; the rest is clipped to the segment with heights interpolated there.
// 4. A triangle already stored (the same three points, reached from another of
//    its lines) is skipped; the outline flag is set when the line has no left
//    triangle and the segment cuts through it.
// At most PROFILE_MAX_SEGMENTS are stored. 0 for a segment shorter than
// PROFILE_MIN_LENGTH or fewer than 3 lines or points. grid, when given, names
// the lines to read (same result).
int32_t CollectTinProfileSegments(double x1, double y1, double x2, double y2, const stRndPoint* points,
                                  int32_t pointCount, const stTriLine* lines, int32_t lineCount,
                                  std::vector<stProfileSegment>* segments, const CTinLineGrid* grid = nullptr);
// The same on the document's TIN (through the grid of a CTinProfileGridScope).
int32_t CollectTinProfileSegments(double x1, double y1, double x2, double y2, std::vector<stProfileSegment>* segments);

// The TIN profile into g_QdnSection (segment or walk mode; heightWeight 1 or 0:
// whether height differences count when the walk looks for the nearest piece).
// vertices is emptied and receives, per sub-segment in collection order, the
// line start, line end and third point. The walk starts from (x1, y1) at
// startZ (a start within PROFILE_LINK_DIST of it counts as written;
// QDN_NO_HEIGHT: none, the first piece found in plan) and stops at the side's
// capacity.
void CalcTinProfileWithTriangles(double x1, double y1, double x2, double y2, int mode, int heightWeight,
                                 double startZ, std::vector<int32_t>* vertices);
// The same with the walk's start at the record's ground height.
void CalcTinProfile(double x1, double y1, double x2, double y2, int mode, int heightWeight);

// The random points (first flag 0) within g_ExtractWidth / 2 of the segment and
// between its ends, in the right side of g_QdnSection: nearest the start first,
// farthest last, ordered between them by the walk of g_RndProfileUseHeight and
// g_RndProfileConnectAll. The segment's end goes into element 0 of the right X, Y.
// statusText: say what it does in the status bar (false under a progress bar,
// which holds the status bar's first pane).
void CalcRndProfile(double x1, double y1, double x2, double y2, bool statusText = true);
