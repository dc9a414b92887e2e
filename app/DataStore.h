#pragma once
// The document's data: the random-point and TIN-line records, the outline list and
// every global 1-based array in moveable memory with its resize operation.
//
// Storage rules shared by all arrays:
// - Record 0 is allocated but never used; valid records are 1 to the count.
// - Count and capacity are separate globals kept by the callers; a resize takes the
//   new capacity in records and changes neither.
// - A resize returns 0 when done and -1 when it failed; on -1 the old block, its
//   records and its capacity stay usable. Capacity 0 frees the array (result 0).
// - Every resize except those of the two DXF stores unlocks the point and TIN-line
//   blocks and locks them again: a pointer fetched from any array before a resize
//   is fetched again from its global afterwards. g_RndPoints and g_TriLines are
//   valid whenever their blocks exist, whatever a resize returned.
// - The point and TIN-line arrays of capacity C hold at most C - 2 records (record 0
//   and the end record after the last one).

#include "platform/base/Win32Types.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct stRsnStation;
struct stProfilePoint;

// ---- Random points ---------------------------------------------------------

// State bits of stRndPoint::state.
constexpr uint8_t RND_STATE_OUTLINE = 0x01;     // point of the outline g_BndList
constexpr uint8_t RND_STATE_PICK1 = 0x02;       // in the first pick list
constexpr uint8_t RND_STATE_PICK2 = 0x04;       // in the second pick list
constexpr uint8_t RND_STATE_MOVE_MARK = 0x08;   // moved by the point move-and-rotate tool
constexpr uint8_t RND_STATE_MARKED = 0x10;      // marked by the rectangle marking of the TIN tools
constexpr uint8_t RND_STATE_WORK = 0x20;        // work mark of the TIN calculation, breaklines and holes
constexpr uint8_t RND_STATE_NO_TIN = 0x40;      // not drawn in the TIN (also drawn darkened)
constexpr uint8_t RND_STATE_DARK = 0x80;        // drawn darkened

constexpr uint8_t RND_END_MARK = 0xFF;          // clipCode of the record after the last point
constexpr int RND_NAME_BYTES = 12;              // name field, zero-terminated

// Slots of stRndPoint::work.
constexpr int RND_WORK_SCREEN_X = 0;            // projected screen position
constexpr int RND_WORK_SCREEN_Y = 1;
constexpr int RND_WORK_MARKER_SIZE = 2;         // perspective marker size
constexpr int RND_WORK_TEX_U = 3;               // texture column and row of the surface drawing (floats)
constexpr int RND_WORK_TEX_V = 4;

// One random point; 64 bytes, copied whole into undo files.
struct stRndPoint {
    double X;                 // northing, metres; drawn on the vertical screen axis
    double Y;                 // easting, metres; drawn on the horizontal screen axis
    double Z;                 // elevation, metres
    int32_t work[5];          // work fields of the drawing and the calculations; 0 after a read
    int16_t flag1;            // first file flag: non-zero keeps the point out of the TIN
    int16_t flag3;            // third file flag: two-bit code
    uint8_t flag2;            // second file flag, the TIN work mark
    uint8_t clipCode;         // last depth-pass result; RND_END_MARK ends the array
    uint8_t attr;             // attribute bits (hole marks of the surface drawing)
    uint8_t state;            // RND_STATE_ bits
    char name[RND_NAME_BYTES];
};
static_assert(sizeof(stRndPoint) == 64);
static_assert(offsetof(stRndPoint, flag1) == 44 && offsetof(stRndPoint, flag3) == 46 &&
              offsetof(stRndPoint, flag2) == 48 && offsetof(stRndPoint, name) == 52);

// ---- TIN lines -------------------------------------------------------------

constexpr int32_t TRI_NO_SIDE = -999999999;     // no triangle on that side: an outline line
constexpr int32_t TRI_END_MARK = -1;            // the four point fields of the end record

// One TIN line; 20 bytes, of which the files store the first 16.
struct stTriLine {
    int32_t start;            // first point index
    int32_t end;              // second point index
    int32_t left;             // apex of the triangle left of start -> end, or TRI_NO_SIDE
    int32_t right;            // apex on the right; 0 while not yet found
    int32_t flag;             // work mark of the algorithms; not stored in files
};
static_assert(sizeof(stTriLine) == 20);

// Point index of a line end: hole and merge marks are negated indices, TRI_NO_SIDE
// never is.
inline int32_t TriPoint(int32_t v) { return (v < 0 && v != TRI_NO_SIDE) ? -v : v; }

// ---- Outline list ----------------------------------------------------------

// g_BndList[0] is the number N of outline points, [1..N] their point indices in
// order, [N + 1] a copy of [1] that closes the ring (not counted).
constexpr int32_t BND_LIST_ENTRIES = 200000;
constexpr int32_t BND_LIST_MAX_POINTS = BND_LIST_ENTRIES - 1;
extern int32_t* g_BndList;          // ordinary heap, allocated by InitDocumentData

// ---- The arrays ------------------------------------------------------------

extern HGLOBAL g_RndPointsMem;
extern stRndPoint* g_RndPoints;
extern int32_t g_RndCount;
extern int32_t g_RndCapacity;

extern HGLOBAL g_TriLinesMem;
extern stTriLine* g_TriLines;
extern int32_t g_TriLineCount;
extern int32_t g_TriLineCapacity;

extern HGLOBAL g_RsnStationsMem;
extern stRsnStation* g_RsnStations;
extern int32_t g_RsnStationCount;
extern int32_t g_RsnStationCapacity;

extern HGLOBAL g_OtherRsnStationsMem;
extern stRsnStation* g_OtherRsnStations;
extern int32_t g_OtherRsnStationCount;
extern int32_t g_OtherRsnStationCapacity;

// The DXF stores and the mesh arrays keep no pointer: users lock them around each use.
extern HGLOBAL g_DxfVertices;
extern int32_t g_DxfVertexCount;
extern int32_t g_DxfVertexCapacity;
extern int32_t g_DxfHas3D;                  // 1 when a record of the store carries an elevation

extern HGLOBAL g_DxfBlockMem;
extern int32_t g_DxfBlockCount;
extern int32_t g_DxfBlockCapacity;

extern HGLOBAL g_MeshCellsMem;              // count: rows x columns (g_MeshCellCount)

extern HGLOBAL g_MeshOutlineMem;
extern int32_t g_MeshOutlineCount;
extern int32_t g_MeshOutlineCapacity;

extern HGLOBAL g_MeshPlanOutlineMem;
extern int32_t g_MeshPlanOutlineCount;
extern int32_t g_MeshPlanOutlineCapacity;

extern HGLOBAL g_MeshOdnMem;
extern int32_t g_MeshOdnCount;

extern HGLOBAL g_ProfilePointsMem;
extern stProfilePoint* g_ProfilePoints;
extern int32_t g_ProfilePointCount;
extern int32_t g_ProfilePointCapacity;

// ---- Resize operations -----------------------------------------------------
// n is the new capacity in records. Block sizes:
//   reallocation                     first allocation (zero-filled)
//   points, section points  n x 64   n x 64
//   TIN lines               n x 20   n x 20
//   route stations          n x 144  n x 144
//   DXF stores              n x 112  n x 112 + 8192 bytes
//   mesh cells, sections    (n+2) x 128   (n+64) x 128
//   mesh outlines           (n+2) x 72    n x 72 + 8192 bytes
// Bytes gained by a reallocation are zero-filled too, so a grown array never hands
// out stale bytes. A negative n is refused (-1, nothing changed).

int ResizeRndArray(int32_t n);
// Freeing the TIN lines (n = 0) leaves the point pointer as it was.
int ResizeTriLineArray(int32_t n);
int ResizeRsnArray(int32_t n);
int ResizeOtherRsnArray(int32_t n);
// The DXF operations lock and unlock nothing; with n = 0 they also set their
// capacity variable to 0.
int ResizeDxfVertexArray(int32_t n);
int ResizeDxfBlockArray(int32_t n);
// A reallocation that throws counts as failed; the old block stays.
int ResizeMeshCellArray(int32_t n);
int ResizeMeshOutlineArray(int32_t n);
int ResizeMeshPlanLineArray(int32_t n);
int ResizeMeshSectionArray(int32_t n);
int ResizeSectionPointArray(int32_t n);

// ---- Growth rules the callers share ----------------------------------------

constexpr int32_t RND_APPEND_MIN_FREE = 50;     // fewer free records than this: grow
constexpr int32_t RND_APPEND_GROW_STEP = 10000;

// Room to append one point: when fewer than RND_APPEND_MIN_FREE records are free,
// g_RndCapacity grows by RND_APPEND_GROW_STEP. -1 when it cannot grow; the
// capacity and the block are then as they were and the append is refused.
int EnsureRndAppendRoom();
// Room to append count points at once: when fewer than count +
// RND_APPEND_MIN_FREE records are free, the array grows once to hold them plus
// RND_APPEND_GROW_STEP. -1 when it cannot grow (capacity and block unchanged).
int EnsureRndRoomFor(int32_t count);

// Capacity for a TIN file of `lines` lines over `points` points: the current
// capacity when lines + 2 fit; else 5 x points, or lines + 10,000 when that is
// still too small. -1 for a negative count or a capacity beyond int32.
int32_t CalcTriLineLoadCapacity(int32_t lines, int32_t points, int32_t capacity);

// Whole-record writes that leave no stale bytes behind: a cleared point (name and
// colour included), the end record after `count` points, the end record after
// `count` TIN lines. The caller provides room for count + 2 records.
void ClearRndPoint(stRndPoint* p);
void WriteRndEndRecord(stRndPoint* points, int32_t count);
void WriteTriLineEndRecord(stTriLine* lines, int32_t count);

// ---- Start-up and teardown -------------------------------------------------

// Called once by the main frame's window creation: allocates and zeroes
// g_BndList, sets the display colours, allocates the point, TIN-line and DXF
// arrays at their capacities and sets the mesh, background-image, DXF and
// elevation-colouring start values. An array that cannot be allocated gets
// capacity 0, so the first caller that needs room allocates it afresh.
void InitDocumentData();
// Frees every array of this store (not g_BndList); all handles and pointers null.
void FreeDocumentArrays();

// Point size limit for large point sets: more than 999,999 points allow at most
// code 2, more than 4,999,999 at most code 1 (code 0 counts as the largest).
// Returns g_RndDotSize as it stands afterwards.
int32_t LimitPointDisplayMode();

// Point k of g_RndPoints for a message: "点 k", and its name after a blank when it
// has one.
std::string PointByNumberAndName(int32_t k);
