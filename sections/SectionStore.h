#pragma once
// The section store: the cross-section block (one stOdnStation with its rows per
// route station) and the parallel shift-section block, their counters, the walk
// from station to station, the index tables that replace the walk in loops, the
// extents the section windows fit to, and the swap the profile routines use.
//
// Both blocks are moveable memory of capacity records plus 8,192 spare bytes,
// record 0 unused. Station 1 starts at record 1; station n + 1 starts 1 + extra
// records(n) records after station n. A station number n is valid when
// 1 <= n <= capacity - extra records. Users lock a block around each use.

#include "platform/base/Win32Types.h"
#include "sections/SectionRecords.h"

#include <cstdint>
#include <vector>

constexpr size_t ODN_BLOCK_SPARE_BYTES = 8192;
constexpr int32_t ODN_START_CAPACITY = 500;
constexpr double ODN_DEFAULT_EXTENT = 50.0;   // metres, with no section or no height range

extern HGLOBAL g_OdnBlockMem;
extern int32_t g_OdnCapacity;        // records the block holds
extern int32_t g_OdnCount;           // stations
extern int32_t g_OdnExtraRecords;    // continuation records of all stations

extern HGLOBAL g_OdnSftBlockMem;
extern int32_t g_OdnSftCapacity;
extern int32_t g_OdnSftCount;
extern int32_t g_OdnSftExtra;

extern double g_OdnViewHeight, g_OdnViewWidth;         // extents of the cross sections
extern double g_OdnSftViewHeight, g_OdnSftViewWidth;   // of the shift sections

// Gives the block room for g_OdnCapacity records. A block that cannot grow stays
// as it was, with its records, and g_OdnCapacity goes back to the records it
// holds: -1. A new block is zero-filled. 0 when done.
int ResizeOdnBlocks();
int ResizeOdnSftBlocks();
// Every record's number, counts, extra records and name zeroed; count and extra
// records 0. Nothing without a block.
void ClearOdnBlocks();
void ClearOdnSftBlocks();

// Both blocks freed (handles null).
void FreeOdnBlocks();
// What a newly loaded data set leaves of the sections: both blocks cleared,
// no section data, none shown, no longitudinal line.
void ClearSectionData();

// Station n of a locked block by walking from record 1; null for a null block,
// n outside 1..capacity - extra records, or a walk that would leave the block.
stOdnStation* GetOdnRecord(void* block, int32_t n);
stOdnSftStation* GetOdnSftRecord(void* block, int32_t n);

// The block locked while the object lives (Block() null when it could not be).
class COdnBlockLock {
public:
    explicit COdnBlockLock(HGLOBAL mem);
    ~COdnBlockLock();
    COdnBlockLock(const COdnBlockLock&) = delete;
    COdnBlockLock& operator=(const COdnBlockLock&) = delete;
    void* Block() const { return m_block; }

private:
    HGLOBAL m_mem;
    void* m_block;
};

// Record numbers of stations 1..count of a locked block of Station records,
// built once for a pass over the stations. Station(i) is null for i outside
// 1..count and for a station whose records would not lie inside the block.
template <typename StationRecord>
class COdnIndexTable {
public:
    COdnIndexTable(void* block, int32_t count, int32_t capacity);
    virtual ~COdnIndexTable();
    COdnIndexTable(const COdnIndexTable&) = delete;
    COdnIndexTable& operator=(const COdnIndexTable&) = delete;
    StationRecord* Station(int32_t i) const;

    int32_t* m_Table = nullptr;   // entry i: record number of station i's first record
    int32_t m_Count = 0;
    uint8_t* m_Block = nullptr;
    int32_t m_Capacity = 0;
};

// Over the cross-section block (records of g_OdnCapacity).
class COdnIndex : public COdnIndexTable<stOdnStation> {
public:
    COdnIndex(void* block, int32_t count);
};

// Over the shift-section block (records of g_OdnSftCapacity).
class COdn_PIndex : public COdnIndexTable<stOdnSftStation> {
public:
    COdn_PIndex(void* block, int32_t count);
};

// Stations 1..g_OdnCount of a locked block, in order, leaving out those whose
// records would not lie inside it.
std::vector<const stOdnStation*> ListOdnStations(void* block);

// Height range and width of all sections: the width is the largest of the
// offset range and twice either extreme offset, so a section from -30 to 10 is
// 60 wide. Both 50 with no station or a height range below 0.001.
void CalcOdnExtents();
// Sections made or read now are held and shown: their extents, and the ground
// they were made on (madeOnGround false: read from a file, of no known ground).
void HoldNewSections(bool madeOnGround);
// The same over the shift sections; the defaults come back only when the cross
// sections' height extent is below 0.001 too.
void CalcOdnSftExtents();

// Swaps entries i and j of the right side of g_QdnSection: distance, height,
// X, Y and flag. Nothing when i = j or either lies outside 0..100,001.
void SwapProfilePoints(int32_t i, int32_t j);
