#pragma once
// Which line owns each TIN triangle, and how completely the triangles on either
// side of every line are described. Consumers that need each triangle once
// enumerate (start, end, right apex) of the owning lines.

#include "app/DataStore.h"
#include "tin/TinThreads.h"

#include <cstddef>
#include <cstdint>

// For line S -> E with right apex R, the lines E -> R with right apex S and R -> S
// with right apex E describe the same triangle in the same rotation; likewise the
// lines E -> L and L -> S with left apices S and E for the left apex L.
//
// lines is 1-based; point indices are read through their absolute values. The
// outputs are optional (null: not wanted), each of lineCount + 1 entries, entry 0
// left 0:
// - ownerFlags[i] = 1 when line i owns the triangle on its right: no same-rotation
//   line with a smaller number owns it, so each triangle on the right of at least
//   one line has exactly one owner (the lowest-numbered of those lines).
// - rightCounts[i] = 1 + the number of same-rotation lines of its right triangle.
// - leftCounts[i] = the same for its left triangle. 3 means a triangle that no
//   line owns.
// A count is 0 when its apex is TRI_NO_SIDE or beyond pointCount. A line whose
// start, end or right apex is not a point number (0, TRI_NO_SIDE or beyond
// pointCount) owns nothing.
// Result -1 when done, 0 when the work memory cannot be had (nothing written).
// tick: told of each pass of the owner search (owner flags alone).
int BuildLineTriangleIndex(const stTriLine* lines, int64_t lineCount, int64_t pointCount, int32_t* rightCounts,
                           int32_t* leftCounts, uint8_t* ownerFlags, const stTinPassTick& tick = {});

// The owner flags alone (as above) in the caller's work memory, for lineCount up to
// TRI_OWNER_MAX_LINES: TriangleOwnerWorkBytes(lineCount, pointCount, threads)
// bytes from a 64-byte boundary. threads (1 or more) take part; the flags are the
// same on any number of them. endMarks (pointCount + 1 bytes, optional): 1 for
// every point that starts or ends a line (read through hole marks), else 0.
constexpr int64_t TRI_OWNER_MAX_LINES = (int64_t{1} << 30) - 1;
size_t TriangleOwnerWorkBytes(int64_t lineCount, int64_t pointCount, int threads);
void FindTriangleOwners(const stTriLine* lines, int64_t lineCount, int64_t pointCount, uint8_t* ownerFlags,
                        uint8_t* endMarks, int threads, void* work, const stTinPassTick& tick = {});
// The same as passes of a parallel region that is already running: every thread
// of the region (at most threads of them) calls it with its own walker.
void FindTriangleOwners(CTinTeamPasses::Walker& walk, const stTriLine* lines, int64_t lineCount, int64_t pointCount,
                        uint8_t* ownerFlags, uint8_t* endMarks, int threads, void* work);

// ---- Owned triangles and holes -------------------------------------------------

// Whether owning line l's right triangle is stored ground: its start, end and
// right apex are point numbers (1..pointCount), none of them negated. A triangle
// whose owning line is marked as a hole line, or has some of its numbers negated
// (the bad-triangle check's mark), is no ground.
//
// The owning line holds the triangle on its right, so a ring marked by its
// triangles (the area and volume kind marks the lines whose right triangle is
// inside) makes exactly the triangles inside it holes. A ring marked by its lines
// (the contour kind) marks its own edges too, so a triangle outside it whose
// owning line is a ring edge reads as hole as well. The marks cannot tell that
// triangle from one inside a ring of the area and volume kind at a sharp corner
// whose two ring edges hold it on their left (that corner ends no hole line, as
// the outside triangle's far corner ends none), and a height given inside a hole
// is worse than one missing beside it: the area and volume kind decides.
// Without branches: the grid's build takes it line by line, where an unforeseen
// branch would hold up the memory reads of the lines after it.
inline bool IsGroundTriangle(const stTriLine& l, int64_t pointCount)
{
    // v - 1 below pointCount as unsigned numbers: v from 1 to pointCount.
    const auto below = [n = static_cast<uint64_t>(pointCount)](int64_t v) {
        return static_cast<uint64_t>(v - 1) < n;
    };
    return below(l.start) & below(l.end) & below(l.right);
}
