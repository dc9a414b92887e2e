// The mesh state shared by all mesh code, the frame and its layouts, and the
// small operations every mesh routine uses on the node array.

#include "MeshModel.h"

#include "app/DataStore.h"
#include "app/Feedback.h"
#include "platform/kernel/GlobalMemory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>

// Holds the one copy of the mesh globals and works on the node block, a moveable memory block that
// each routine reaches through a scoped lock. CalcMeshLayout turns extents and pitches into node
// counts, and EnsureMeshCellRoom provides a block large enough for them. CalcMeshCellCentres
// relies on node positions and row and column counts already being set. Records are 1-based, and
// loops over them stop at what the block really holds, whatever the counts say.
stMeshPlanEntry g_MeshPlanList[MESH_PLAN_LIST_SIZE + 1];
int32_t g_MeshPlanListCount = 0;
int32_t g_MeshCellCount = 0;
int32_t g_MeshCols = 0;
int32_t g_MeshRows = 0;

int32_t g_MeshValid = 0;
int32_t g_MeshElevValid = 0;
int32_t g_MeshPlanValid = 0;
int32_t g_MeshVolumeValid = 0;
int32_t g_MeshVolumeMethod = 0;
int32_t g_MeshVolumeNodes = 0;
int32_t g_MeshVolumeAreas = 0;
int32_t g_ShowMesh = 0;
int32_t g_ShowMeshElev = 0;
int32_t g_ShowMeshVolume = 0;
double g_MeshOriginX = 0.0, g_MeshOriginY = 0.0;
double g_MeshRotation = 0.0;
double g_MeshLength = 0.0, g_MeshWidth = 0.0;
double g_MeshPitchL = MESH_START_PITCH, g_MeshPitchW = MESH_START_PITCH;

stMeshAreaPt g_MeshAreaPoly[MESH_AREA_MAX_POINTS + 1];
int32_t g_MeshAreaPolyCount = 0;
int32_t g_MeshEditNode = 0;
int32_t g_MeshAreaPickIndex = 0;
int32_t g_MeshHandleScreen[2 * MESH_FRAME_HANDLES] = {};

int32_t g_MeshMissingRule = MESH_MISSING_LOWEST;
double g_MeshMissingElev = 0.0;
double g_MeshVolumeZeroTol = 0.0;
int32_t g_MeshElevDecimals = 3;
int32_t g_MeshVolumeDecimals = 3;
int32_t g_MeshColLabelStyle = 0;
int32_t g_MeshRowLabelStyle = 0;

char g_MeshFileName[MESH_NAME_BYTES];
char g_MeshVolFileName[MESH_NAME_BYTES];

namespace {

constexpr const char* CLEARING_PLAN = "計画メッシュデータクリア ";
constexpr int PROGRESS_BAR_PERCENT = 40;
constexpr int64_t PACE_MASK = 4095;         // the clock is read once every 4096 records
// Records the node block may hold beyond count + count / 2: record 0 and the
// spare records of a first allocation.
constexpr int64_t MESH_BLOCK_SPARE = 64;

// Records 1 .. count + count / 2 - 1 that the block holds.
int64_t ClearLimit(int32_t count, int64_t held)
{
    // For 10 nodes this is 14; a block holding only 12 records lowers it to 11. With no nodes or
    // no block it is -1, so loops starting at 1 do nothing.
    const int64_t wanted = MeshRecordsFor(count) - 1;
    return wanted < held - 1 ? wanted : held - 1;
}

} // namespace

// ---- Frame and layout ------------------------------------------------------------------------

stMeshAxes MeshAxesOf(double originX, double originY, double rotationDegrees)
{
    const double t = rotationDegrees * std::numbers::pi / 180.0;
    return {originX, originY, std::sin(t), std::cos(t)};
}

stMeshAxes MeshAxes() { return MeshAxesOf(g_MeshOriginX, g_MeshOriginY, g_MeshRotation); }

// The result is reset first, so a refused layout leaves zero counts. An accepted one has at least
// two rows and two columns, because neither pitch may exceed its extent.
int CalcMeshLayout(double length, double width, double pitchL, double pitchW, bool staggered, stMeshLayout* out)
{
    *out = stMeshLayout{};
    const double f = staggered ? MESH_STAGGER_FACTOR : 1.0;
    const double spacing = pitchL * f;
    // The comparisons are negated so that a NaN, which fails every comparison, is refused too.
    if (!(pitchW > 0.0) || !(pitchL > 0.0) || !std::isfinite(pitchW) || !std::isfinite(pitchL) ||
        !(pitchW <= width) || !(pitchL <= length) || !std::isfinite(width) || !std::isfinite(length))
        return MESH_LAYOUT_BAD_PITCH;
    const double rows = MeshWholePitches(width, pitchW) + 1.0;
    // Staggering can add columns: length 140 at pitch 20 gives 8 plain columns, but 9 at the
    // spacing of 17.32.
    const double cols = MeshWholePitches(length, spacing) + 1.0;
    constexpr double limit = static_cast<double>(std::numeric_limits<int32_t>::max() - MESH_BLOCK_SPARE);
    // Tested in double before any narrowing, since converting an out-of-range double to an integer
    // is undefined. Rows and columns are checked singly first, which keeps their product within 64
    // bits; passing the whole test keeps the 32-bit product below from overflowing.
    if (rows > limit || cols > limit || static_cast<double>(MeshRecordsFor(static_cast<int64_t>(rows * cols))) > limit)
        return MESH_LAYOUT_TOO_LARGE;
    out->rows = static_cast<int32_t>(rows);
    out->cols = static_cast<int32_t>(cols);
    out->count = out->rows * out->cols;
    out->colSpacing = spacing;
    out->colFactor = f;
    out->evenShift = staggered ? pitchW / 2.0 : 0.0;
    return MESH_LAYOUT_OK;
}

// ---- The node array ----------------------------------------------------------------------------

int64_t MeshCellRecordsHeld()
{
    return g_MeshCellsMem ? static_cast<int64_t>(GlobalSize(g_MeshCellsMem) / sizeof(stMeshCell)) : 0;
}

bool EnsureMeshCellRoom(int64_t records)
{
    // A first allocation and a reallocation both leave records 0..records + 1.
    if (MeshCellRecordsHeld() >= records + 2) return true;
    // Keeps the narrowing to 32 bits on the next line within range.
    if (records < 0 || records > std::numeric_limits<int32_t>::max() - MESH_BLOCK_SPARE) return false;
    return ResizeMeshCellArray(static_cast<int32_t>(records)) == 0;
}

// m_held is worked out from m_ptr, so the members must stay declared in this order. A failed lock
// gives a null pointer and 0 records.
template <typename T>
CMeshBlockLock<T>::CMeshBlockLock(HGLOBAL mem)
    : m_mem(mem), m_ptr(mem ? static_cast<T*>(GlobalLock(mem)) : nullptr),
      m_held(m_ptr ? static_cast<int64_t>(GlobalSize(mem) / sizeof(T)) : 0)
{
}

template <typename T>
CMeshBlockLock<T>::~CMeshBlockLock()
{
    if (m_ptr) GlobalUnlock(m_mem);
}

// The template bodies are visible only in this file, so a further record type needs its own
// instantiation here to link.
template class CMeshBlockLock<stMeshCell>;
template class CMeshBlockLock<stMeshOutlinePt>;

// The caller keeps the block locked meanwhile. Col and Row are left alone, and without current so
// are both elevations and their flags.
void ClearMeshRecords(stMeshCell* cells, int64_t held, int32_t count, bool current)
{
    const int64_t last = ClearLimit(count, held);
    for (int64_t i = 1; i <= last; ++i) {
        stMeshCell& c = cells[i];
        c.X = c.Y = c.CentreX = c.CentreY = 0.0;
        c.AvgZ = c.AvgPlanZ = c.Cut = c.Fill = 0.0;
        if (current) {
            c.Z = c.PlanZ = 0.0;
            c.ZFlag = c.PlanFlag = 0;
        }
    }
}

void CalcMeshCellCentres()
{
    CMeshCellLock lock(g_MeshCellsMem);
    stMeshCell* cells = lock.Get();
    if (!cells) return;
    const stMeshAxes a = MeshAxes();
    const double hw = g_MeshPitchW / 2.0, hl = g_MeshPitchL / 2.0;
    // One offset serves all nodes: half a pitch along W plus half along L, turned into plan axes.
    // With both pitches 20 and no rotation it is (10, 10).
    const double dx = hw * a.sinT + hl * a.cosT, dy = hw * a.cosT - hl * a.sinT;
    for (int64_t r = 1; r <= g_MeshRows; ++r) {
        for (int64_t c = 1; c <= g_MeshCols; ++c) {
            const int64_t i = c + (r - 1) * g_MeshCols;
            // Indices only rise through the two loops, so the first one past the block ends the
            // whole run.
            if (i >= lock.Held()) return;
            cells[i].CentreX = cells[i].X + dx;
            cells[i].CentreY = cells[i].Y + dy;
        }
    }
}

void ClearPlanMesh()
{
    if (g_MeshCellsMem) {
        CMeshCellLock lock(g_MeshCellsMem);
        if (stMeshCell* cells = lock.Get()) {
            const int64_t last = ClearLimit(g_MeshCellCount, lock.Held());
            // last is -1 when there are no nodes, which as an unsigned total would be enormous;
            // hence the floor of 0.
            const auto pace =
                StartBarFeedback(CLEARING_PLAN, PROGRESS_BAR_PERCENT, static_cast<uint64_t>(last > 0 ? last : 0));
            for (int64_t i = 1; i <= last; ++i) {
                stMeshCell& c = cells[i];
                c.PlanFlag = 0;
                c.PlanZ = c.Z;
                c.AvgZ = c.AvgPlanZ = c.Cut = c.Fill = 0.0;
                if ((i & PACE_MASK) == 0) pace->Tick(static_cast<uint64_t>(i));
            }
        }
    }
    for (int32_t i = 1; i <= g_MeshPlanListCount && i <= MESH_PLAN_LIST_SIZE; ++i) {
        g_MeshPlanList[i].Name[0] = '\0';
        g_MeshPlanList[i].First = g_MeshPlanList[i].Last = 0;
    }
    g_MeshPlanListCount = 0;
    // Must go together with the list: AppendMeshPlanEntry derives the next entry's First from this
    // count.
    g_MeshPlanOutlineCount = 0;
    g_MeshPlanValid = 0;
}

stMeshFrameValues MeshFrameValues()
{
    return {g_MeshOriginX, g_MeshOriginY, g_MeshRotation, g_MeshLength, g_MeshWidth, g_MeshPitchL, g_MeshPitchW};
}

// With the counts at 0, CalcMeshCellCentres and the record loop of ClearPlanMesh find nothing to
// do until a new layout is set. g_MeshValid stays, as the frame itself still exists.
void ForgetMeshNodesOfOldFrame()
{
    // The nodes go with their ground and plan heights; the plan lines registered
    // (in plan coordinates, whatever the frame) stay for the next plan run.
    g_MeshPlanValid = 0;
    g_MeshElevValid = 0;
    g_MeshVolumeValid = 0;
    g_MeshOutlineCount = 0;
    g_MeshCols = g_MeshRows = g_MeshCellCount = 0;
    g_ShowMeshElev = 0;
    g_ShowMeshVolume = 0;
}

// With 12 PLANLINE records in use the new entry gets First 13. Last stays 0, meaning no polyline,
// until the caller fills it in.
int32_t AppendMeshPlanEntry()
{
    if (g_MeshPlanListCount < 0) g_MeshPlanListCount = 0;
    if (g_MeshPlanListCount >= MESH_PLAN_LIST_SIZE) return 0;
    const int32_t n = ++g_MeshPlanListCount;
    stMeshPlanEntry& e = g_MeshPlanList[n];
    e.Name[0] = '\0';
    e.First = g_MeshPlanOutlineCount + 1;
    e.Last = 0;
    e.Number = n;
    return n;
}

void FormatMeshLabel(int32_t n, int32_t style, char* out)
{
    if (style != 1 || n < 1) {
        std::snprintf(out, 16, "%d", n);
        return;
    }
    // Letters as digits 1..26, lowest last: Z is followed by AA, ZZ by AAA.
    char letters[8];
    int count = 0;
    // Taking 1 off before each division makes the digits run 1 to 26 with no zero: 28 gives B,
    // then 1 gives A, read backwards as AB. The largest 32-bit number needs 7 letters, so the
    // buffer suffices.
    for (int32_t v = n; v > 0; v = (v - 1) / 26) letters[count++] = static_cast<char>('A' + (v - 1) % 26);
    for (int k = 0; k < count; ++k) out[k] = letters[count - 1 - k];
    out[count] = '\0';
}
