#pragma once
// What the document holds that differs from its files, part by part. A command
// that changes data marks the parts it changed; a save unmarks the parts it
// wrote, an open the parts it replaced. g_DataModified stays the "some part is
// modified" flag that other code and the files read: non-zero while any part is
// marked, 0 once none is.

#include <cstdint>
#include <string>

enum DataPart : uint32_t {
    DATA_PART_POINTS = 1u << 0,      // the random points (".RND")
    DATA_PART_OUTLINE = 1u << 1,     // the outline and the holes (".BND")
    DATA_PART_TIN = 1u << 2,         // the TIN (".TRI")
    DATA_PART_CONTOURS = 1u << 3,    // contours and slice contours (".CT1", ".CT2", ".HLT", ".CT3")
    DATA_PART_ALIGNMENT = 1u << 4,   // IPs, stations, plus stations (".ALG", ".YSO", ".RSN")
    DATA_PART_SECTIONS = 1u << 5,    // cross and longitudinal sections (".RUT", ".ODN", ".JDN")
    DATA_PART_MESH = 1u << 6,        // the mesh and its elevations (".MSH")
    DATA_PART_DRAWINGS = 1u << 7,    // the drawing made with the vector tools (".DXF")
};
constexpr uint32_t DATA_PARTS_ALL = 0xFF;
// What a save of the point file writes with the points.
constexpr uint32_t DATA_PARTS_POINT_SET = DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN | DATA_PART_CONTOURS;
// The ground: what the TIN's heights are worked from.
constexpr uint32_t DATA_PARTS_GROUND = DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN;
// What a save of the alignment file writes with the alignment.
constexpr uint32_t DATA_PARTS_ALIGNMENT_SET = DATA_PART_ALIGNMENT | DATA_PART_SECTIONS;
// What opening a point file or a snapshot replaces: all but the mesh.
constexpr uint32_t DATA_PARTS_DATA_SET = DATA_PARTS_POINT_SET | DATA_PARTS_ALIGNMENT_SET | DATA_PART_DRAWINGS;

// parts differ from their files now; g_DataModified takes flag (non-zero: -1
// after most edits, 1 after deletions, -2 after validity toggling).
void MarkModified(uint32_t parts, int32_t flag = -1);
// parts were put back as they were at an earlier moment (an undo step): each
// is marked as MarkModified marks it, but one known by content that holds again
// what it held when it last matched its files is unmarked, so that a step
// taken back to the saved data leaves nothing to ask about.
void MarkPutBack(uint32_t parts);
// How often parts were marked changed (MarkModified) since the program began: a
// result made from those parts notes the count, and a later count that differs
// says the data may have changed beneath it. Costs nothing to ask.
uint64_t PartChangeCount(uint32_t parts);
// parts match their files now (written, read, or emptied with nothing left to
// save); g_DataModified becomes 0 when no part is left marked. Their content's
// fingerprints are taken for UnsavedParts.
void MarkUnmodified(uint32_t parts);
// The parts marked.
uint32_t ModifiedParts();
// The parts marked and those whose content differs from what it was when they
// were last read, saved or emptied (MarkUnmodified), though no command marked
// them: what the question about unsaved data names. The points, the outline,
// the TIN and the alignment are known by content; the other parts by their
// marks alone. A part that holds nothing (no points, no IP and no station) has
// nothing to lose and is named only when marked. Costs a pass over the data
// (about 0.2-1 s for 10M points and their TIN): not for the title bar.
uint32_t UnsavedParts();

// The marks and the flag as they are, to put back when a command that marked
// nothing it kept ends (an undo step refused, an import that read nothing).
struct stModifiedState {
    int32_t flag = 0;
    uint32_t parts = 0;
};
stModifiedState SaveModifiedState();
void RestoreModifiedState(const stModifiedState& state);

// The point file's header holds the zone: a zone other than the one held, on
// points held, is a change of the points and marks them. Sets g_PlaneZone.
void SetPointsZone(int32_t zone);

// The parts' names as the user knows them, joined by "、" in the order of
// DataPart ("三角網、路線").
std::string ModifiedPartNames(uint32_t parts);

// Before a command replaces parts held with a file's (a mesh file read over the
// mesh): the document's question about the unsaved among them. True when the
// command may go on (saved, let go, nothing unsaved, or no document); false
// when the user cancelled or a save was not made.
bool MayReplaceParts(uint32_t parts);
// The document installs its question (null: none).
void InstallReplacePartsQuestion(bool (*ask)(uint32_t parts));
