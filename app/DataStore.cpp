// The global arrays in moveable memory, their resize operations and the document
// start values set when the main frame is created.

#include "DataStore.h"

#include "StartValues.h"
#include "alignment/AlignmentRecords.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshModel.h"
#include "platform/base/CString.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/ColorTable.h"
#include "sections/SectionRecords.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// This spare is in bytes, not records: ReallocOrAllocate adds it after multiplying, and only when
// the array has no block yet.
constexpr size_t DXF_FIRST_SPARE_BYTES = 8192;
constexpr size_t MESH_OUTLINE_FIRST_SPARE_BYTES = 8192;
constexpr int32_t MESH_REALLOC_SPARE = 2;       // records beyond n on reallocation
constexpr int32_t MESH_CELL_FIRST_SPARE = 64;   // records beyond n on first allocation

// Both limits are tested with ">", so 999999 points are still free of a limit and 1000000 are the
// first to be held to code 2.
constexpr int32_t POINTS_LIMIT_2 = 999999;      // above: at most dot code 2
constexpr int32_t POINTS_LIMIT_1 = 4999999;     // above: at most dot code 1

// Used by CalcTriLineLoadCapacity: room for five lines per point is tried first, and lines plus
// TRI_LOAD_SPARE is taken when that is too small.
constexpr int32_t TRI_LOAD_POINT_FACTOR = 5;
constexpr int32_t TRI_LOAD_SPARE = 10000;

// Block sizes of one array.
struct stStoreSizes {
    size_t recordBytes;
    int32_t reallocSpare;       // records added to n on reallocation
    int32_t firstSpare;         // records added to n on first allocation
    size_t firstSpareBytes;     // bytes added on first allocation
};

// No spare is added for points: a resize to n gives exactly n records, so free room has to be in n
// already, as the two Ensure functions see to.
constexpr stStoreSizes SIZES_RND = {sizeof(stRndPoint), 0, 0, 0};
constexpr stStoreSizes SIZES_TRI = {sizeof(stTriLine), 0, 0, 0};
constexpr stStoreSizes SIZES_RSN = {sizeof(stRsnStation), 0, 0, 0};
constexpr stStoreSizes SIZES_DXF = {sizeof(stDxfVertex), 0, 0, DXF_FIRST_SPARE_BYTES};
constexpr stStoreSizes SIZES_MESH_CELL = {sizeof(stMeshCell), MESH_REALLOC_SPARE, MESH_CELL_FIRST_SPARE, 0};
constexpr stStoreSizes SIZES_MESH_OUTLINE = {sizeof(stMeshOutlinePt), MESH_REALLOC_SPARE, 0,
                                             MESH_OUTLINE_FIRST_SPARE_BYTES};
constexpr stStoreSizes SIZES_PROFILE = {sizeof(stProfilePoint), 0, 0, 0};

// What a resize does with the locks besides its own block.
enum class StoreLocks {
    PointsAndTin,   // unlocks the point and TIN-line blocks and locks them again
    None,           // the DXF stores: touches no lock at all
};

// The pointers are nulled together with the unlock so that no old address is left while blocks may
// move. Each call must be paired with RelockPointsAndTin.
void UnlockPointsAndTin()
{
    if (g_RndPointsMem) GlobalUnlock(g_RndPointsMem);
    g_RndPoints = nullptr;
    if (g_TriLinesMem) GlobalUnlock(g_TriLinesMem);
    g_TriLines = nullptr;
}

// The blocks may lie elsewhere now, so a copy of g_RndPoints or g_TriLines taken before a resize
// must be fetched again, even when the resize was of another array such as the stations.
void RelockPointsAndTin()
{
    if (g_RndPointsMem) g_RndPoints = static_cast<stRndPoint*>(GlobalLock(g_RndPointsMem));
    if (g_TriLinesMem) g_TriLines = static_cast<stTriLine*>(GlobalLock(g_TriLinesMem));
}

// Compares the addresses of the handle variables, not the handles: an array without a block has a
// null handle, and two empty arrays would otherwise pass for the same one.
bool IsPointOrTinBlock(const HGLOBAL& mem) { return &mem == &g_RndPointsMem || &mem == &g_TriLinesMem; }

// Gives mem room for n records: reallocates an existing block (keeping it when
// that fails) or allocates a zero-filled one. guard turns an exception of the
// reallocation into a failure.
bool ReallocOrAllocate(HGLOBAL& mem, int32_t n, const stStoreSizes& s, bool guard)
{
    constexpr UINT flags = GMEM_MOVEABLE | GMEM_ZEROINIT;
    if (!mem) {
        // The sum is formed in size_t, so a large n does not overflow 32 bits. For n = 100 the
        // mesh cells get 164 records, and the DXF stores 100 records plus 8192 bytes.
        const size_t bytes = (static_cast<size_t>(n) + s.firstSpare) * s.recordBytes + s.firstSpareBytes;
        mem = GlobalAlloc(flags, bytes);
        return mem != nullptr;
    }
    // Runs for shrinking as well as growing; records beyond the new size are lost. A mesh outline
    // resized to 100 gets 102 records here, without the 8192 bytes of a first allocation.
    const size_t bytes = (static_cast<size_t>(n) + s.reallocSpare) * s.recordBytes;
    HGLOBAL grown = nullptr;
    if (guard) {
        // Catching here lets ResizeStore go on to lock the point and TIN-line blocks again; an
        // exception passing through it would leave both pointers null.
        try {
            grown = GlobalReAlloc(mem, bytes, flags);
        } catch (...) {
            grown = nullptr;
        }
    } else {
        grown = GlobalReAlloc(mem, bytes, flags);
    }
    // The result went to grown first because a failed reallocation leaves the old block valid;
    // writing null straight into mem would lose its handle.
    if (!grown) return false;
    mem = grown;
    return true;
}

// Frees an array (capacity 0); the locks of the other arrays stay as they are.
template <typename T>
void FreeStore(HGLOBAL& mem, T** ownPtr)
{
    if (mem) {
        // A non-null pointer stands for a lock held, so it decides whether there is one to give
        // back. Stores without a pointer are freed with no unlock.
        if (ownPtr && *ownPtr) GlobalUnlock(mem);
        GlobalFree(mem);
    }
    // The null handle sends the next resize of this array down the allocation path, with its
    // zero-filled block and first-time spare.
    mem = nullptr;
    if (ownPtr) *ownPtr = nullptr;
}

// The common resize: unlock, reallocate or allocate, lock again. ownPtr is null
// for arrays that keep no locked pointer.
template <typename T>
int ResizeStore(HGLOBAL& mem, T** ownPtr, int32_t n, const stStoreSizes& sizes, StoreLocks locks,
                bool guard = false)
{
    // Rejected before any lock or block is touched, so the array stays as it was. Zero is handled
    // next, also ahead of the unlocking, which is why freeing one array leaves pointers into the
    // others valid.
    if (n < 0) return -1;
    if (n == 0) {
        FreeStore(mem, ownPtr);
        return 0;
    }
    // The point and TIN-line arrays get their pointers from UnlockPointsAndTin and
    // RelockPointsAndTin. Handling them again as the own array would unlock and lock them twice.
    const bool pointOrTin = IsPointOrTinBlock(mem);
    if (locks == StoreLocks::PointsAndTin) UnlockPointsAndTin();
    if (ownPtr && !pointOrTin) {
        if (mem) GlobalUnlock(mem);
        *ownPtr = nullptr;
    }

    const bool done = ReallocOrAllocate(mem, n, sizes, guard);

    // Done after a failure too: the old blocks still exist, and callers go on using them through
    // these pointers.
    if (locks == StoreLocks::PointsAndTin) RelockPointsAndTin();
    if (ownPtr && !pointOrTin && mem) *ownPtr = static_cast<T*>(GlobalLock(mem));
    if (!done) return -1;
    // A block that was obtained but could not be locked is reported as a failure as well, since
    // the caller could not reach its records.
    if (ownPtr && !*ownPtr) return -1;
    return 0;
}

// Frees a DXF store and sets its capacity to 0.
int FreeDxfStore(HGLOBAL& mem, int32_t& capacity)
{
    FreeStore<void>(mem, nullptr);
    capacity = 0;
    return 0;
}

// An array allocated at start-up; capacity 0 when it could not be.
void AllocateAtStart(int (*resize)(int32_t), int32_t& capacity)
{
    // On entry capacity holds the wanted start size and is passed as n; it is kept when the resize
    // succeeds.
    if (resize(capacity) != 0) capacity = 0;
}

void SetElevColorStartValues(stElevColorParams& p)
{
    static constexpr uint32_t GRADIENT_START[ELEV_GRADIENT_COLORS] = {0x0000FF, 0xD2D2FF, 0xFFD97E, 0xFF0080};
    static constexpr uint32_t BIRDSEYE_START[ELEV_BIRDSEYE_USED] = {0x00FF00, 0xB4B4B4, 0xD2D2A2, 0xB4A078, 0x008080};
    static constexpr int32_t SLOPE_START[ELEV_SLOPE_COLORS] = {0xFFFFFF, 0x19FFFF, 0x2AD008, 0x48FF10,
                                                               0xFFFF10, 0xFF8010, 0xFF0000, 0xD00000,
                                                               0xB20000, 0x800000, 0x00FF00, 0xFF0000};
    p.ColorScheme = 0;
    p.BandTextColor = 0;
    p.Shading = 0;
    p.WaterMode = 0;
    p.TwoColorSlope = 0;
    p.PlannedOnly = 0;
    p.WaterTransparent = 1;
    p.CentreElev = p.HighElev = p.LowElev = p.ElevStep = p.WaterLevel = 0.0;
    p.LightAzimuth = 120.0;
    p.LightAltitude = 47.0;
    p.SlopeLineFlags = 0;
    p.MaxSlopeAngle = 30.0;
    p.GentleSlopeAngle = 0.0;
    p.SteepSlopeAngle = 20.0;
    p.SlopeLineDigits = 2;
    for (int i = 0; i < ELEV_STRIPE_BANDS; ++i) p.StripeColors[i] = ELEV_MAP_STRIPE_PRESET[i];
    p.StripeColors[ELEV_STRIPE_WATER] = 0x008080;
    // The entries for below and above copy the first and last band, so they must be set after the
    // loop that fills the bands.
    p.StripeColors[ELEV_STRIPE_BELOW] = p.StripeColors[0];
    p.StripeColors[ELEV_STRIPE_ABOVE] = p.StripeColors[ELEV_STRIPE_BANDS - 1];
    for (int i = 0; i < ELEV_GRADIENT_COLORS; ++i) p.GradientColors[i] = GRADIENT_START[i];
    for (int i = 0; i < ELEV_BIRDSEYE_USED; ++i) p.BirdsEyeColors[i] = BIRDSEYE_START[i];
    for (int i = 0; i < ELEV_SLOPE_COLORS; ++i) p.SlopeColors[i] = SLOPE_START[i];
}

void CopyName(char* out, const char* name)
{
    // strncpy writes no terminator when the name fills the whole length, so the last byte is set
    // separately. A longer name is cut to MESH_NAME_BYTES - 1 bytes; out must have room for
    // MESH_NAME_BYTES.
    std::strncpy(out, name, MESH_NAME_BYTES - 1);
    out[MESH_NAME_BYTES - 1] = '\0';
}

} // namespace

// ---- The arrays -------------------------------------------------------------

int32_t* g_BndList = nullptr;

// The handle owns the block, and the pointer is its locked address, renewed by the resize
// functions. The count is the number of records in use and is not changed by a resize.
HGLOBAL g_RndPointsMem = nullptr;
stRndPoint* g_RndPoints = nullptr;
int32_t g_RndCount = 0;

HGLOBAL g_TriLinesMem = nullptr;
stTriLine* g_TriLines = nullptr;
int32_t g_TriLineCount = 0;

HGLOBAL g_RsnStationsMem = nullptr;
stRsnStation* g_RsnStations = nullptr;
int32_t g_RsnStationCount = 0;
int32_t g_RsnStationCapacity = 0;

HGLOBAL g_OtherRsnStationsMem = nullptr;
stRsnStation* g_OtherRsnStations = nullptr;
int32_t g_OtherRsnStationCount = 0;
int32_t g_OtherRsnStationCapacity = 0;

// No locked pointer is kept for this store, nor for the DXF blocks and the mesh arrays below: code
// that reads them has to lock the handle itself and unlock it before the next resize.
HGLOBAL g_DxfVertices = nullptr;
int32_t g_DxfVertexCount = 0;
int32_t g_DxfHas3D = 0;

HGLOBAL g_DxfBlockMem = nullptr;
int32_t g_DxfBlockCount = 0;

HGLOBAL g_MeshCellsMem = nullptr;

HGLOBAL g_MeshOutlineMem = nullptr;
int32_t g_MeshOutlineCount = 0;
int32_t g_MeshOutlineCapacity = 0;

HGLOBAL g_MeshPlanOutlineMem = nullptr;
int32_t g_MeshPlanOutlineCount = 0;
int32_t g_MeshPlanOutlineCapacity = 0;

HGLOBAL g_MeshOdnMem = nullptr;
int32_t g_MeshOdnCount = 0;

HGLOBAL g_ProfilePointsMem = nullptr;
stProfilePoint* g_ProfilePoints = nullptr;
int32_t g_ProfilePointCount = 0;
int32_t g_ProfilePointCapacity = 0;

// ---- Resize operations --------------------------------------------------------

int ResizeRndArray(int32_t n)
{
    // Returns 0 or -1 and leaves g_RndCapacity alone; the caller stores the new capacity, and only
    // after success.
    return ResizeStore(g_RndPointsMem, &g_RndPoints, n, SIZES_RND, StoreLocks::PointsAndTin);
}

int ResizeTriLineArray(int32_t n)
{
    // Freeing touches only the TIN-line block, so the point pointer stays valid.
    return ResizeStore(g_TriLinesMem, &g_TriLines, n, SIZES_TRI, StoreLocks::PointsAndTin);
}

int ResizeRsnArray(int32_t n)
{
    return ResizeStore(g_RsnStationsMem, &g_RsnStations, n, SIZES_RSN, StoreLocks::PointsAndTin);
}

int ResizeOtherRsnArray(int32_t n)
{
    return ResizeStore(g_OtherRsnStationsMem, &g_OtherRsnStations, n, SIZES_RSN, StoreLocks::PointsAndTin);
}

int ResizeDxfVertexArray(int32_t n)
{
    // Freeing goes through FreeDxfStore because ResizeStore would not reset the capacity. For any
    // other n the capacity is left to the caller, as with the other arrays.
    if (n == 0) return FreeDxfStore(g_DxfVertices, g_DxfVertexCapacity);
    return ResizeStore<void>(g_DxfVertices, nullptr, n, SIZES_DXF, StoreLocks::None);
}

int ResizeDxfBlockArray(int32_t n)
{
    if (n == 0) return FreeDxfStore(g_DxfBlockMem, g_DxfBlockCapacity);
    return ResizeStore<void>(g_DxfBlockMem, nullptr, n, SIZES_DXF, StoreLocks::None);
}

int ResizeMeshCellArray(int32_t n)
{
    // The only resize that asks for the exception guard.
    return ResizeStore<void>(g_MeshCellsMem, nullptr, n, SIZES_MESH_CELL, StoreLocks::PointsAndTin, true);
}

int ResizeMeshOutlineArray(int32_t n)
{
    return ResizeStore<void>(g_MeshOutlineMem, nullptr, n, SIZES_MESH_OUTLINE, StoreLocks::PointsAndTin);
}

int ResizeMeshPlanLineArray(int32_t n)
{
    return ResizeStore<void>(g_MeshPlanOutlineMem, nullptr, n, SIZES_MESH_OUTLINE, StoreLocks::PointsAndTin);
}

int ResizeMeshSectionArray(int32_t n)
{
    return ResizeStore<void>(g_MeshOdnMem, nullptr, n, SIZES_MESH_CELL, StoreLocks::PointsAndTin);
}

int ResizeSectionPointArray(int32_t n)
{
    return ResizeStore(g_ProfilePointsMem, &g_ProfilePoints, n, SIZES_PROFILE, StoreLocks::PointsAndTin);
}

// ---- Growth rules -------------------------------------------------------------

int EnsureRndAppendRoom()
{
    // The pointer is tested too, because the capacity alone does not show that a block exists:
    // ResizeRndArray(0) frees the points without changing g_RndCapacity.
    if (g_RndCapacity - g_RndCount >= RND_APPEND_MIN_FREE && g_RndPoints) return 0;
    // Added in 64 bits so that a capacity near the int32_t limit is refused instead of wrapping to
    // a negative size.
    const int64_t grown = static_cast<int64_t>(g_RndCapacity) + RND_APPEND_GROW_STEP;
    if (grown > std::numeric_limits<int32_t>::max()) return -1;
    // A failed resize keeps the old block, so the old capacity needs no resize back.
    if (ResizeRndArray(static_cast<int32_t>(grown)) != 0) return -1;
    g_RndCapacity = static_cast<int32_t>(grown);
    return 0;
}

int EnsureRndRoomFor(int32_t count)
{
    if (count < 0) return -1;
    // RND_APPEND_MIN_FREE is counted in, so that after count points are added EnsureRndAppendRoom
    // still finds its free room. With 500 points and count 100, need is 600 plus that reserve.
    const int64_t need = static_cast<int64_t>(g_RndCount) + count + RND_APPEND_MIN_FREE;
    if (need <= g_RndCapacity && g_RndPoints) return 0;
    const int64_t capacity = need + RND_APPEND_GROW_STEP;
    if (capacity > std::numeric_limits<int32_t>::max()) return -1;
    if (ResizeRndArray(static_cast<int32_t>(capacity)) != 0) return -1;
    g_RndCapacity = static_cast<int32_t>(capacity);
    return 0;
}

// Only calculates; the caller does the resize. Returns the present capacity when it suffices, and
// -1 for negative counts or a result beyond int32_t.
int32_t CalcTriLineLoadCapacity(int32_t lines, int32_t points, int32_t capacity)
{
    if (lines < 0 || points < 0) return -1;
    // Two more than the lines, because WriteTriLineEndRecord writes at index lines + 1, which
    // takes lines + 2 records counted from index 0.
    const int64_t needed = static_cast<int64_t>(lines) + 2;
    if (needed <= capacity) return capacity;
    int64_t grown = static_cast<int64_t>(points) * TRI_LOAD_POINT_FACTOR;
    // With 1000 points, 3000 lines need 3002 records and get 5000; 6000 lines need 6002, more than
    // 5000, and so get 16000.
    if (grown < needed) grown = static_cast<int64_t>(lines) + TRI_LOAD_SPARE;
    if (grown > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(grown);
}

void ClearRndPoint(stRndPoint* p)
{
    std::memset(p, 0, sizeof(*p));
}

// The end mark goes to index count + 1, so the array must hold at least count + 2 records. The
// record is cleared first, as it may still carry data of an earlier point.
void WriteRndEndRecord(stRndPoint* points, int32_t count)
{
    ClearRndPoint(&points[count + 1]);
    points[count + 1].clipCode = RND_END_MARK;
}

void WriteTriLineEndRecord(stTriLine* lines, int32_t count)
{
    lines[count + 1] = stTriLine{TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0};
}

// ---- Start-up and teardown -------------------------------------------------------

void InitDocumentData()
{
    // Allocated on the first call only; a later call reuses the list and just zeroes it. The
    // pointer stays null when the allocation fails.
    if (!g_BndList) g_BndList = static_cast<int32_t*>(std::malloc(BND_LIST_ENTRIES * sizeof(int32_t)));
    if (g_BndList) std::memset(g_BndList, 0, BND_LIST_ENTRIES * sizeof(int32_t));

    InitDisplayColors();

    // The four capacities must already hold their start sizes here, since AllocateAtStart reads
    // them as the number of records to allocate.
    AllocateAtStart(ResizeRndArray, g_RndCapacity);
    AllocateAtStart(ResizeTriLineArray, g_TriLineCapacity);
    AllocateAtStart(ResizeDxfVertexArray, g_DxfVertexCapacity);
    AllocateAtStart(ResizeDxfBlockArray, g_DxfBlockCapacity);

    g_MeshValid = 0;
    g_MeshElevValid = 0;
    g_MeshPlanValid = 0;
    g_MeshVolumeValid = 0;
    g_MeshVolumeMethod = 0;
    g_MeshVolumeNodes = 0;
    g_MeshVolumeAreas = 0;
    g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    g_MainImage.source = 0;
    g_DxfGeoref.inForce = 0;
    g_DxfGeoref.dxfLoaded = 0;

    CopyName(g_MeshFileName, MESH_DEFAULT_FILE_NAME);
    CopyName(g_MeshPlanList[1].Name, MESH_DEFAULT_FILE_NAME);
    CopyName(g_MeshVolFileName, MESH_DEFAULT_VOL_FILE_NAME);

    SetElevColorStartValues(g_ElevColorParams);
}

// Can be called again without harm, since FreeStore skips a null handle. The counts keep their
// values, and of the capacities only the two DXF ones become 0.
void FreeDocumentArrays()
{
    ResizeRndArray(0);
    ResizeTriLineArray(0);
    ResizeRsnArray(0);
    ResizeOtherRsnArray(0);
    ResizeDxfVertexArray(0);
    ResizeDxfBlockArray(0);
    ResizeMeshCellArray(0);
    ResizeMeshOutlineArray(0);
    ResizeMeshPlanLineArray(0);
    ResizeMeshSectionArray(0);
    ResizeSectionPointArray(0);
}

// Lowers g_RndDotSize itself and does not raise it again when points are removed. Code 0 is
// treated like one above the limit: 1200000 points turn 0 or 3 into 2 but leave 1, and 6000000
// points turn 0, 2 or 3 into 1.
int32_t LimitPointDisplayMode()
{
    if (g_RndCount > POINTS_LIMIT_2 && (g_RndDotSize == 0 || g_RndDotSize > 2)) g_RndDotSize = 2;
    if (g_RndCount > POINTS_LIMIT_1 && (g_RndDotSize == 0 || g_RndDotSize > 1)) g_RndDotSize = 1;
    return g_RndDotSize;
}

// k is used as an index unchecked, so the point must exist and the point block be locked.
std::string PointByNumberAndName(int32_t k)
{
    const stRndPoint& p = g_RndPoints[k];
    // The name may fill its field without a terminator, so the length is bounded by the field
    // size.
    const std::string name(p.name, strnlen(p.name, sizeof(p.name)));
    // Point 12 named A5 gives "点 12 A5"; without a name the result is "点 12", with no space at the
    // end.
    return StringPrintf("点 %d", static_cast<int>(k)) + (name.empty() ? "" : " " + name);
}
