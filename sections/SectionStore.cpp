// The two section blocks: resize, clear, walk, index, extents.

#include "sections/SectionStore.h"

#include "platform/kernel/GlobalMemory.h"
#include "app/DataStore.h"
#include "app/GroundResults.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A null handle means no block exists yet; the capacity beside it is then only the number of
// records the first resize will ask for.
HGLOBAL g_OdnBlockMem = nullptr;
int32_t g_OdnCapacity = ODN_START_CAPACITY;
int32_t g_OdnCount = 0;
int32_t g_OdnExtraRecords = 0;

HGLOBAL g_OdnSftBlockMem = nullptr;
int32_t g_OdnSftCapacity = ODN_START_CAPACITY;
int32_t g_OdnSftCount = 0;
int32_t g_OdnSftExtra = 0;

double g_OdnViewHeight = ODN_DEFAULT_EXTENT;
double g_OdnViewWidth = ODN_DEFAULT_EXTENT;
double g_OdnSftViewHeight = ODN_DEFAULT_EXTENT;
double g_OdnSftViewWidth = ODN_DEFAULT_EXTENT;

namespace {

constexpr double EXTENT_MIN_HEIGHT = 0.001;

// What differs between the two blocks.
template <typename Station, typename Row>
struct BlockKind {
    // The first four fields are references, so functions that take a BlockKind by value still
    // change the global handle, capacity and counts.
    HGLOBAL& mem;
    int32_t& capacity;
    int32_t& count;
    int32_t& extra;
    size_t recordBytes;
    size_t headerBytes;
    size_t rowBytes;
};

BlockKind<stOdnStation, stOdnPoint> OdnBlock()
{
    return {g_OdnBlockMem, g_OdnCapacity, g_OdnCount, g_OdnExtraRecords, ODN_RECORD_BYTES, ODN_HEADER_BYTES,
            ODN_ROW_BYTES};
}

BlockKind<stOdnSftStation, stOdnSftPoint> SftBlock()
{
    return {g_OdnSftBlockMem, g_OdnSftCapacity, g_OdnSftCount, g_OdnSftExtra, ODN_SFT_RECORD_BYTES,
            ODN_SFT_HEADER_BYTES, ODN_SFT_ROW_BYTES};
}

// Records of recordBytes a block of this size holds (the spare bytes not counted).
int32_t RecordsIn(SIZE_T bytes, size_t recordBytes)
{
    // The sizes are unsigned: without this test a block smaller than the spare bytes, or a size of
    // 0, would wrap round to a huge record count.
    if (bytes < ODN_BLOCK_SPARE_BYTES) return 0;
    const SIZE_T records = (bytes - ODN_BLOCK_SPARE_BYTES) / recordBytes;
    return records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
}

// The caller sets the wanted capacity in the global first, then resizes. Returns 0 when the block
// has that size and -1 when memory is refused, with the capacity corrected to what is really held.
// Added bytes are zeroed, so new records start with no rows and no continuation records.
template <typename S, typename R>
int Resize(BlockKind<S, R> b)
{
    if (b.capacity < 1) b.capacity = 1;
    const SIZE_T bytes = static_cast<SIZE_T>(b.capacity) * b.recordBytes + ODN_BLOCK_SPARE_BYTES;
    if (!b.mem) {
        b.mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        if (b.mem) return 0;
        // With no block the capacity must not promise records, since the loops and lookups are
        // bounded by it.
        b.capacity = 0;
        return -1;
    }
    // The result goes into its own variable because a failed GlobalReAlloc returns null and leaves
    // the old block valid; assigning it straight to the handle would lose the sections. The block
    // may move, so pointers from an earlier lock must not be kept across a resize.
    HGLOBAL grown = GlobalReAlloc(b.mem, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown) {
        b.mem = grown;
        return 0;
    }
    // The sections the block holds stay; only the capacity asked for is not had.
    b.capacity = RecordsIn(GlobalSize(b.mem), b.recordBytes);
    return -1;
}

// Zeroes the counts in every record up to the capacity, continuation records included, and leaves
// the row data in place, since rows are reached through the counts. When the block cannot be
// locked, nothing changes, the totals included.
template <typename S, typename R>
void Clear(BlockKind<S, R> b, bool withNames)
{
    COdnBlockLock lock(b.mem);
    if (!lock.Block()) return;
    auto* base = static_cast<uint8_t*>(lock.Block());
    for (int32_t i = 0; i < b.capacity; ++i) {
        S* s = reinterpret_cast<S*>(base + b.recordBytes * static_cast<size_t>(i));
        s->leftCount = s->rightCount = s->extraRecords = 0;
        // Only the cross-section station type gets this branch compiled; the shift instance skips
        // the number and name.
        if constexpr (std::is_same_v<S, stOdnStation>) {
            s->number = 0;
            if (withNames) s->name[0] = '\0';
        }
    }
    b.count = 0;
    b.extra = 0;
}

// Record number of station n's first record, or 0 when the walk leaves the block.
template <typename S>
int32_t FirstRecordOf(const uint8_t* block, size_t recordBytes, int32_t capacity, int32_t n)
{
    // Stations start at record 1, which leaves 0 free to mean not found. If stations 1 to 3 have
    // 0, 2 and 0 continuation records, they start at records 1, 2 and 5. The sum is 64-bit so that
    // a damaged count cannot overflow it.
    int64_t record = 1;
    for (int32_t k = 1; k < n; ++k) {
        if (record >= capacity) return 0;
        const S* s = reinterpret_cast<const S*>(block + recordBytes * static_cast<size_t>(record));
        const int32_t extra = s->extraRecords;
        // A negative count would send the walk backwards, so it ends the search.
        if (extra < 0) return 0;
        record += 1 + static_cast<int64_t>(extra);
    }
    return record < capacity ? static_cast<int32_t>(record) : 0;
}

template <typename S>
S* Lookup(void* block, int32_t n, size_t recordBytes, int32_t capacity, int32_t extra)
{
    // A cheap bound before the walk: each station needs a record of its own besides the
    // continuation records. With capacity 10 and 3 continuation records, station 8 is refused at
    // once.
    if (!block || n <= 0 || n > capacity - extra) return nullptr;
    const int32_t record = FirstRecordOf<S>(static_cast<const uint8_t*>(block), recordBytes, capacity, n);
    if (record == 0) return nullptr;
    return reinterpret_cast<S*>(static_cast<uint8_t*>(block) + recordBytes * static_cast<size_t>(record));
}

// Height and offset ranges over every row of stations 1..count.
struct Ranges {
    // Offsets start at 0, so the centre is part of the width even when all rows lie on one side.
    // The heights are given their real start by SectionRanges.
    double low = 0.0, high = 0.0, minOffset = 0.0, maxOffset = 0.0;
    void Add(double height, double offset)
    {
        low = std::min(low, height);
        high = std::max(high, height);
        minOffset = std::min(minOffset, offset);
        maxOffset = std::max(maxOffset, offset);
    }
    // 0 with no height at all (no centre and no row gave one).
    double Height() const { return high >= low ? high - low : 0.0; }
    double Width() const
    {
        // Twice the farther side, so that a view centred on offset 0 holds both. Offsets from -5
        // to 12 give max(17, 24, 10) = 24.
        return std::max({maxOffset - minOffset, 2.0 * std::fabs(maxOffset), 2.0 * std::fabs(minOffset)});
    }
};

} // namespace

// ---- Blocks --------------------------------------------------------------------

int ResizeOdnBlocks() { return Resize(OdnBlock()); }
int ResizeOdnSftBlocks() { return Resize(SftBlock()); }
void ClearOdnBlocks() { Clear(OdnBlock(), true); }
void ClearOdnSftBlocks() { Clear(SftBlock(), false); }

void FreeOdnBlocks()
{
    // Clearing the handle prevents a second free and makes the next resize allocate afresh.
    // Capacities and counts are left as they were.
    for (HGLOBAL* mem : {&g_OdnBlockMem, &g_OdnSftBlockMem}) {
        if (*mem) GlobalFree(*mem);
        *mem = nullptr;
    }
}

// Empties both blocks and resets the state that tells other code sections exist. The memory and
// its capacity are kept for the next set.
void ClearSectionData()
{
    ClearOdnBlocks();
    ClearOdnSftBlocks();
    g_SectionsComputed = 0;
    g_ShowSections = 0;
    g_OdnShownCount = 0;
    g_OdnCurrent = 0;
    g_ProfilePointCount = 0;
}

// Walks from station 1 on each call, so loops over many stations do better with an index table.
// The pointer returned lies inside the caller's locked block and is good only while that lock is
// held.
stOdnStation* GetOdnRecord(void* block, int32_t n)
{
    return Lookup<stOdnStation>(block, n, ODN_RECORD_BYTES, g_OdnCapacity, g_OdnExtraRecords);
}

stOdnSftStation* GetOdnSftRecord(void* block, int32_t n)
{
    return Lookup<stOdnSftStation>(block, n, ODN_SFT_RECORD_BYTES, g_OdnSftCapacity, g_OdnSftExtra);
}

// A null handle or a failed lock both give a null block, which callers must test before use. The
// destructor then skips the unlock, keeping lock and unlock calls paired.
COdnBlockLock::COdnBlockLock(HGLOBAL mem) : m_mem(mem), m_block(mem ? GlobalLock(mem) : nullptr) {}

COdnBlockLock::~COdnBlockLock()
{
    if (m_block) GlobalUnlock(m_mem);
}

// ---- Index tables ----------------------------------------------------------------

template <typename S>
constexpr size_t RecordBytesOf = std::is_same_v<S, stOdnStation> ? ODN_RECORD_BYTES : ODN_SFT_RECORD_BYTES;

// Walks the block once and notes each station's first record, so later lookups need no walk. The
// block is not owned and must stay locked while the table is used; changing continuation counts
// afterwards makes the table stale.
template <typename S>
COdnIndexTable<S>::COdnIndexTable(void* block, int32_t count, int32_t capacity)
    : m_Count(count), m_Block(static_cast<uint8_t*>(block)), m_Capacity(capacity)
{
    if (count <= 0) return;
    // The trailing parentheses zero the entries, so stations the walk never reaches read as 0,
    // meaning none. A failed allocation gives null instead of throwing, and Station() then walks.
    m_Table = new (std::nothrow) int32_t[static_cast<size_t>(count) + 2]();
    if (!m_Table || !m_Block) return;
    int64_t record = 1;
    for (int32_t i = 1; i <= count && record < capacity; ++i) {
        m_Table[i] = static_cast<int32_t>(record);
        const S* s = reinterpret_cast<const S*>(m_Block + RecordBytesOf<S> * static_cast<size_t>(record));
        if (s->extraRecords < 0) break;
        record += 1 + static_cast<int64_t>(s->extraRecords);
    }
}

template <typename S>
COdnIndexTable<S>::~COdnIndexTable()
{
    delete[] m_Table;
}

template <typename S>
S* COdnIndexTable<S>::Station(int32_t i) const
{
    if (!m_Block || i < 1 || i > m_Count) return nullptr;
    // Without a table the station is found by walking.
    const int32_t record = m_Table ? m_Table[i] : FirstRecordOf<S>(m_Block, RecordBytesOf<S>, m_Capacity, i);
    if (record <= 0) return nullptr;
    S* s = reinterpret_cast<S*>(m_Block + RecordBytesOf<S> * static_cast<size_t>(record));
    // The continuation records must fit too. With capacity 10, a station at record 8 is accepted
    // with one of them (last record 9) and refused with two.
    if (s->extraRecords < 0 || static_cast<int64_t>(record) + s->extraRecords >= m_Capacity) return nullptr;
    return s;
}

// The member bodies are in this source file, so both instances must be generated here for other
// files to link.
template class COdnIndexTable<stOdnStation>;
template class COdnIndexTable<stOdnSftStation>;

// The capacity is passed by value when the index is made, so build a new index after a resize.
COdnIndex::COdnIndex(void* block, int32_t count) : COdnIndexTable(block, count, g_OdnCapacity) {}
COdn_PIndex::COdn_PIndex(void* block, int32_t count) : COdnIndexTable(block, count, g_OdnSftCapacity) {}

// The pointers refer into the block and last only as long as its lock. Unreadable stations are
// left out, so a list position need not match a station number.
std::vector<const stOdnStation*> ListOdnStations(void* block)
{
    std::vector<const stOdnStation*> list;
    if (!block) return list;
    const int32_t count = std::min(g_OdnCount, g_OdnCapacity - g_OdnExtraRecords);
    const COdnIndex index(block, count);
    for (int32_t i = 1; i <= count; ++i)
        if (const stOdnStation* s = index.Station(i)) list.push_back(s);
    return list;
}

// ---- Extents ---------------------------------------------------------------------

namespace {

// Height range and width over stations 1..count of a locked block; false
// without a first station. Rows are read as far as each station holds them.
// The range starts from the first station's centre when centreHeight gives
// one (true); a centre holding a placeholder gives none, and the rows alone
// make the range.
template <typename Index, typename S, typename CentreHeight>
bool SectionRanges(void* block, int32_t count, CentreHeight centreHeight, Ranges* r)
{
    const Index index(block, count);
    const S* first = index.Station(1);
    if (!first) return false;
    double centre = 0.0;
    if (centreHeight(*first, &centre)) r->low = r->high = centre;
    else r->low = HUGE_VAL, r->high = -HUGE_VAL;
    for (int32_t i = 1; i <= count; ++i) {
        S* s = index.Station(i);
        if (!s) continue;
        if constexpr (std::is_same_v<S, stOdnStation>) {
            for (int32_t k = 1, n = OdnRowsHeld(s, s->leftCount); k <= n; ++k)
                r->Add(OdnRow(s, k)->leftHeight, OdnRow(s, k)->leftOffset);
            for (int32_t k = 1, n = OdnRowsHeld(s, s->rightCount); k <= n; ++k)
                r->Add(OdnRow(s, k)->rightHeight, OdnRow(s, k)->rightOffset);
        } else {
            auto held = [s](int32_t c) { return OdnSftRowsHeld(s, c); };
            for (int32_t k = 1, n = held(s->leftCount); k <= n; ++k)
                r->Add(OdnSftRow(s, k)->leftHeight, OdnSftRow(s, k)->leftOffset);
            for (int32_t k = 1, n = held(s->rightCount); k <= n; ++k)
                r->Add(OdnSftRow(s, k)->rightHeight, OdnSftRow(s, k)->rightOffset);
        }
    }
    return true;
}

} // namespace

void CalcOdnExtents()
{
    // Set first so that every early return leaves usable extents.
    g_OdnViewHeight = g_OdnViewWidth = ODN_DEFAULT_EXTENT;
    if (g_OdnCount <= 0) return;
    COdnBlockLock lock(g_OdnBlockMem);
    Ranges r;
    if (!lock.Block() ||
        !SectionRanges<COdnIndex, stOdnStation>(lock.Block(), g_OdnCount,
                                                [](const stOdnStation& s, double* h) {
                                                    *h = s.groundHeight;
                                                    return OdnCentreHasGround(s);
                                                },
                                                &r))
        return;
    g_OdnViewHeight = r.Height();
    g_OdnViewWidth = r.Width();
    // A nearly flat set, say 0.0004 high, takes the default for the width as well as the height.
    if (g_OdnViewHeight < EXTENT_MIN_HEIGHT) g_OdnViewHeight = g_OdnViewWidth = ODN_DEFAULT_EXTENT;
}

// Call this once the block is filled and its count set, because the extents are computed from
// both.
void HoldNewSections(bool madeOnGround)
{
    g_SectionsComputed = 1;
    if (madeOnGround) NoteResultMadeOnGround(GROUND_RESULT_SECTIONS);
    else NoteResultReadFromFile(GROUND_RESULT_SECTIONS);
    g_ShowSections = -1;
    CalcOdnExtents();
}

void CalcOdnSftExtents()
{
    g_OdnSftViewHeight = g_OdnSftViewWidth = ODN_DEFAULT_EXTENT;
    if (g_OdnSftCount <= 0) return;
    COdnBlockLock lock(g_OdnSftBlockMem);
    Ranges r;
    if (!lock.Block() || !SectionRanges<COdn_PIndex, stOdnSftStation>(lock.Block(), g_OdnSftCount,
                                                                      [](const stOdnSftStation& s, double* h) {
                                                                          *h = s.centreHeight;
                                                                          return true;
                                                                      },
                                                                      &r))
        return;
    g_OdnSftViewHeight = r.Height();
    g_OdnSftViewWidth = r.Width();
    if (g_OdnSftViewHeight < EXTENT_MIN_HEIGHT && g_OdnViewHeight < EXTENT_MIN_HEIGHT)
        g_OdnSftViewHeight = g_OdnSftViewWidth = ODN_DEFAULT_EXTENT;
}

// ---- Profile points --------------------------------------------------------------

void SwapProfilePoints(int32_t i, int32_t j)
{
    // Equal indexes need no work, and an index outside the arrays is ignored without a message.
    if (i == j || i < 0 || j < 0 || i >= QDN_SIDE_ELEMENTS || j >= QDN_SIDE_ELEMENTS) return;
    // Only the right side's arrays are touched. One point is spread over five parallel arrays, so
    // all five must be swapped together or its height and position would end up with another
    // point's distance.
    stQdnSide& r = g_QdnSection.right;
    std::swap(r.distance[i], r.distance[j]);
    std::swap(r.height[i], r.height[j]);
    std::swap(r.x[i], r.x[j]);
    std::swap(r.y[i], r.y[j]);
    std::swap(r.flags[i], r.flags[j]);
}
