#pragma once
// The results worked out on the TIN (contours, slice contours, sections, the
// mesh's ground heights) and the ground each was made on. The TIN reads its
// heights from the points, so a height edited, a line flipped, a hole cut or an
// undo leaves a result held describing the ground before: each result keeps the
// fingerprint of the ground (lines, positions, heights) it was made on, and the
// frame tells the user once which results are of an earlier ground.

#include <cstdint>
#include <string>

enum GroundResult : int {
    GROUND_RESULT_CONTOURS,
    GROUND_RESULT_SLICE_CONTOURS,
    GROUND_RESULT_SECTIONS,
    GROUND_RESULT_MESH_HEIGHTS,
    GROUND_RESULT_COUNT
};

// The TIN held with its points' positions and heights (TinSurfaceFingerprint);
// 0 while there is no TIN. A pass over the points and the lines.
uint64_t GroundFingerprint();
// A result was worked out just now on the TIN held: it is of this ground.
void NoteResultMadeOnGround(GroundResult result);
// A result was made just now from another one held (contours from the slice
// contours): it is of the ground that one was made on.
void NoteResultMadeFrom(GroundResult result, GroundResult from);
// A result was read from a file: the ground it was made on is not known, and
// only the TIN command's note names it.
void NoteResultReadFromFile(GroundResult result);
// Whether any result is held.
bool AnyGroundResultHeld();
// The results held, named as the user knows them and joined by "、"
// ("等高線、縦横断"); empty when none is held. only: just those whose bit
// (1 << result) is set.
std::string HeldGroundResultNames(uint32_t only = ~0u);
// The user was just told that every result held is of the TIN before: none of
// them is named again until it is made again.
void NoteHeldResultsTold();
// The results held that were made on another ground than the one now and that
// the user was not told of yet, named as HeldGroundResultNames names them;
// empty when there are none. They count as told afterwards. With no TIN held
// (a command dropped it) every such result made on a TIN is of an earlier
// ground; *tinGone, when given, says so. Costs nothing while no command changed
// the points, the outline or the TIN since the last call (their change counts),
// else one GroundFingerprint.
std::string UntoldResultsOfEarlierGround(bool* tinGone = nullptr);
