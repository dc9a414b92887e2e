#pragma once
// Mesh records and the mesh state shared by all mesh code: the frame and its node
// layouts, node cells, outline crossings, the plan data list, the calculation
// area, the settings of the mesh computations, the validity flags and the file
// names; the cell centres, the clearing of plan data and the letter labels. The
// moveable arrays themselves are in app/DataStore.h.
//
// The frame is a rectangle laid from the origin node: with t = g_MeshRotation in
// radians, the W axis has the plan direction (dX, dY) = (sin t, cos t) and the L
// axis (cos t, -sin t) (X is northing). At t = 0 W points east and L north; a
// growing angle turns both counter-clockwise. Node (Col c, Row r) lies (r - 1)
// pitches along W and (c - 1) pitches along L; its record is c + (r - 1) x cols.

#include "platform/base/Win32Types.h"

#include <cmath>
#include <cstdint>

constexpr int MESH_CELL_BYTES = 128;        // record size of g_MeshCellsMem and g_MeshOdnMem
constexpr int MESH_OUTLINE_BYTES = 72;      // record size of the two outline arrays
constexpr int MESH_PLAN_LIST_SIZE = 1000;   // entries of g_MeshPlanList (1-based)
constexpr int MESH_NAME_BYTES = MAX_PATH;   // a path: no file stores it
constexpr int MESH_AREA_MAX_POINTS = 31;    // room of the calculation area polygon
constexpr double MESH_START_PITCH = 20.0;
constexpr double MESH_STAGGER_FACTOR = 0.86602540378443864676;   // sqrt(0.75): staggered column spacing
constexpr int MESH_NODE_DECIMALS = 3;      // node elevations are kept to millimetres

// One mesh node with the results of the cell it starts.
struct stMeshCell {
    double X, Y;              // node position
    double CentreX, CentreY;  // centre of the node's cell
    double Z;                 // current elevation
    double PlanZ;             // plan elevation (= Z where none was obtained)
    double AvgZ, AvgPlanZ;    // cell averages
    double Cut, Fill;         // cell (or node) volumes, or row and column totals
    int32_t Col, Row;
    int32_t ZFlag;            // 1: current elevation obtained
    int32_t PlanFlag;         // non-zero: plan elevation obtained (a plan list entry when read)
    uint8_t spare[32];        // fills the record to the size of the store
};
static_assert(sizeof(stMeshCell) == MESH_CELL_BYTES);

// Kinds of stMeshOutlinePt: a crossing with a grid line, or an outline vertex
// against the calculation area (TestPointInPolygon's codes).
constexpr int32_t MESH_KIND_CROSSING = 0;
constexpr int32_t MESH_KIND_OUTSIDE = 1;
constexpr int32_t MESH_KIND_INSIDE = 2;
constexpr int32_t MESH_KIND_BOUNDARY = 3;

// One point of the mesh OUTLINE or PLANLINE array.
struct stMeshOutlinePt {
    double X, Y;
    double Z;                 // elevation interpolated along the outline
    double PlanZ;
    double Dist;              // a crossing's distance from the start of its segment
    int32_t Col, Row;         // negated for a crossing with a grid line
    int32_t Kind;             // MESH_KIND_
    uint8_t spare[20];        // fills the record to the size of the store
};
static_assert(sizeof(stMeshOutlinePt) == MESH_OUTLINE_BYTES);

// One plan data entry of the mesh volume calculation.
struct stMeshPlanEntry {
    char Name[MESH_NAME_BYTES];
    int32_t First, Last;      // its polyline in the PLANLINE array; Last 0 = none
    int32_t Number;           // number written after PLANLINE in the volume file
};

// One point of the calculation area.
struct stMeshAreaPt {
    double x, y, z;
};

// Said when a plan computation or a plan file would need entry 1001.
constexpr const char* MESH_PLAN_LIST_FULL_TEXT = "計画データは 1000 件までです。これ以上登録できません。";

extern stMeshPlanEntry g_MeshPlanList[MESH_PLAN_LIST_SIZE + 1];
extern int32_t g_MeshPlanListCount;
extern int32_t g_MeshCellCount;             // columns x rows
extern int32_t g_MeshCols;                  // nodes along L
extern int32_t g_MeshRows;                  // nodes along W

extern int32_t g_MeshValid;                 // a mesh frame is defined
extern int32_t g_MeshElevValid;             // current elevations computed
extern int32_t g_MeshPlanValid;             // plan elevations computed
extern int32_t g_MeshVolumeValid;           // cell volumes computed
extern int32_t g_MeshVolumeMethod;          // 0 four-point average, 1 one-point, 2 four-point prism
extern int32_t g_MeshVolumeNodes;           // 1: the volumes held are one per node (the one-point method),
                                            // the last row and column included; 0: per cell, with the
                                            // row, column and grand totals in the last row and column
extern int32_t g_MeshVolumeAreas;           // 1: the area run's cell areas stand in Fill, no volumes are held
// Volumes are held, one per node: every node shows its own, none holds a total.
inline bool MeshVolumesPerNode() { return g_MeshVolumeValid && g_MeshVolumeNodes; }
// The cells hold the area run's areas in their Fill, no volumes.
inline bool MeshVolumesAreAreas() { return g_MeshVolumeValid && g_MeshVolumeAreas; }
extern int32_t g_ShowMesh;                  // the mesh layer is drawn
extern int32_t g_ShowMeshElev;              // mesh elevations are labelled
extern int32_t g_ShowMeshVolume;            // mesh cell volumes are labelled

// The mesh frame: length L along the L axis, width W along the W axis, the angle
// in degrees, and the node spacing along each axis.
extern double g_MeshOriginX, g_MeshOriginY;
extern double g_MeshRotation;
extern double g_MeshLength, g_MeshWidth;
extern double g_MeshPitchL, g_MeshPitchW;

// The calculation area: a closed polygon (last point = first), points 1..count;
// 0 points means the whole frame.
extern stMeshAreaPt g_MeshAreaPoly[MESH_AREA_MAX_POINTS + 1];
extern int32_t g_MeshAreaPolyCount;

extern int32_t g_MeshEditNode;              // node in the elevation edit window; 0 none
extern int32_t g_MeshAreaPickIndex;         // calculation-area vertex being dragged; 0 none
// Pixel offsets (x, y up) from the view centre of the frame handles: corners P0,
// P1, P2, P3, then the middles of P1-P2 and P2-P3 (UpdateMeshFrame).
constexpr int MESH_FRAME_HANDLES = 6;
extern int32_t g_MeshHandleScreen[2 * MESH_FRAME_HANDLES];

// Settings of the mesh computations.
constexpr int32_t MESH_MISSING_LOWEST = 1;
constexpr int32_t MESH_MISSING_HIGHEST = 2;
constexpr int32_t MESH_MISSING_GIVEN = 3;
extern int32_t g_MeshMissingRule;           // MESH_MISSING_: what a node without an elevation gets
extern double g_MeshMissingElev;            // the given elevation
extern double g_MeshVolumeZeroTol;          // cell volumes not above it count as 0
extern int32_t g_MeshElevDecimals;          // decimals of cell averages (0-3)
extern int32_t g_MeshVolumeDecimals;        // decimals of cell volumes (0-3)
extern int32_t g_MeshColLabelStyle;         // column numbers in names: 0 decimal, 1 letters
extern int32_t g_MeshRowLabelStyle;

extern char g_MeshFileName[MESH_NAME_BYTES];     // last mesh file read
extern char g_MeshVolFileName[MESH_NAME_BYTES];  // last mesh volume file written

constexpr const char* MESH_DEFAULT_FILE_NAME = "no_name.msh";
constexpr const char* MESH_DEFAULT_VOL_FILE_NAME = "no_name.mvo";

// ---- Frame and layout ----------------------------------------------------------------------

// The frame's origin and axes.
struct stMeshAxes {
    double originX, originY;
    double sinT, cosT;
};
stMeshAxes MeshAxesOf(double originX, double originY, double rotationDegrees);
// The axes of the current frame.
stMeshAxes MeshAxes();
// Plan point u along W and v along L from the origin.
inline void MeshFramePoint(const stMeshAxes& a, double u, double v, double* x, double* y)
{
    *x = a.originX + u * a.sinT + v * a.cosT;
    *y = a.originY + u * a.cosT - v * a.sinT;
}
// Frame coordinates of a plan point.
inline void MeshFrameCoords(const stMeshAxes& a, double x, double y, double* u, double* v)
{
    const double dx = x - a.originX, dy = y - a.originY;
    *u = dx * a.sinT + dy * a.cosT;
    *v = dx * a.cosT - dy * a.sinT;
}

constexpr double MESH_NODE_SNAP = 1e-6;   // metres: a point this short of a node is at it

// Whole pitches in an extent (both above 0). An extent within MESH_NODE_SNAP of one
// more pitch holds it: in binary 0.7 / 0.1 is 6.999..., and a frame typed 0.7 m
// wide at 0.1 m would otherwise lose its last row of nodes.
inline double MeshWholePitches(double extent, double pitch) { return std::floor((extent + MESH_NODE_SNAP) / pitch); }

// Node layout of a frame. Plain: rows = int(W / pitchW) + 1, columns = int(L /
// pitchL) + 1 (MeshWholePitches), so the grid stops at the last whole pitch. Staggered: columns
// pitchL sqrt(0.75) apart, and the nodes of even columns shifted by pitchW / 2
// along W (equal pitches make equilateral triangles).
struct stMeshLayout {
    int32_t rows = 0, cols = 0;
    int32_t count = 0;           // rows x cols
    double colSpacing = 0.0;     // distance between columns
    double colFactor = 1.0;      // 1, or sqrt(0.75) when staggered
    double evenShift = 0.0;      // added to u on even columns
};
constexpr int MESH_LAYOUT_OK = 0;
constexpr int MESH_LAYOUT_BAD_PITCH = 1;   // a pitch not above 0, larger than its extent, or not a number
constexpr int MESH_LAYOUT_TOO_LARGE = 2;   // the records would not fit 32 bits
int CalcMeshLayout(double length, double width, double pitchL, double pitchW, bool staggered, stMeshLayout* out);
// Position of node (c, r) of a layout: u = (r - 1) pitchW (+ the shift on even
// columns), v = (c - 1) pitchL f.
inline void MeshNodePosition(const stMeshAxes& a, const stMeshLayout& l, double pitchL, double pitchW, int32_t c,
                             int32_t r, double* x, double* y)
{
    double u = (r - 1) * pitchW;
    if ((c & 1) == 0) u += l.evenShift;
    MeshFramePoint(a, u, (c - 1) * pitchL * l.colFactor, x, y);
}

// ---- The node array ------------------------------------------------------------------------

// Records a grid of count nodes keeps: count + count / 2 (the room the volume
// methods use beyond the nodes).
inline int64_t MeshRecordsFor(int64_t count) { return count + count / 2; }
// Records 0.. the node block holds (0 without a block).
int64_t MeshCellRecordsHeld();
// Room for records 0..records: grows the block when it is smaller (its records are
// kept), never shrinks it. False when it cannot grow (the block as it was).
bool EnsureMeshCellRoom(int64_t records);

// A lock of one of the mesh blocks for the life of the object; Get() is null
// without a block. Held() counts the records the block holds, record 0 included.
template <typename T>
class CMeshBlockLock {
public:
    explicit CMeshBlockLock(HGLOBAL mem);
    ~CMeshBlockLock();
    CMeshBlockLock(const CMeshBlockLock&) = delete;
    CMeshBlockLock& operator=(const CMeshBlockLock&) = delete;
    T* Get() const { return m_ptr; }
    int64_t Held() const { return m_held; }

private:
    HGLOBAL m_mem;
    T* m_ptr;
    int64_t m_held;
};
using CMeshCellLock = CMeshBlockLock<stMeshCell>;
using CMeshOutlineLock = CMeshBlockLock<stMeshOutlinePt>;

// Records 1 .. count + count / 2 - 1 as a computation clears them before it fills
// the grid: positions, centres, averages and volumes, and with current also both
// elevations and both flags. Stops at the records the block holds.
void ClearMeshRecords(stMeshCell* cells, int64_t held, int32_t count, bool current);

// Cell centres of every node: half a pitch along both axes from the node.
void CalcMeshCellCentres();
// Plan data away: records 1 .. count + count / 2 - 1 get PlanFlag 0, PlanZ = Z and
// zero averages and volumes (under a status-bar progress bar); then, with or
// without a node block, the plan list, the PLANLINE array and g_MeshPlanValid are
// emptied.
void ClearPlanMesh();
// The frame's values as the globals hold them, to tell whether an edit changed it.
struct stMeshFrameValues {
    double originX, originY, rotation, length, width, pitchL, pitchW;
    bool operator==(const stMeshFrameValues&) const = default;
};
stMeshFrameValues MeshFrameValues();
// The frame changed (moved, turned, resized or given other pitches) under nodes
// computed on it: their elevations, the plan elevations and the volumes made
// from them stand on the old frame's places and pitches, so they go, the node
// layout and the outline crossings with them, as though the frame had just been
// drawn; the elevations are computed again on the new frame. The plans
// registered (their lines in plan coordinates) stay; the node records are left
// as they are.
void ForgetMeshNodesOfOldFrame();
// Appends an empty plan list entry whose polyline would start after the PLANLINE
// records, numbered by its place; its index, or 0 when the list is full.
int32_t AppendMeshPlanEntry();

// Number n as it appears in a section name: decimal (style 0, and any n below 1),
// or letters (style 1): 1..26 are A..Z, then two letters (27 AA, 52 AZ, 53 BA, 702
// ZZ), then three (703 AAA) and so on. out holds at least 16 bytes.
void FormatMeshLabel(int32_t n, int32_t style, char* out);
