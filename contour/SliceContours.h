#pragma once
// Slice contours: the contours traced at a list of chosen levels, closed into
// polygons whose areas give the storage or earth volume between the levels.
// This header holds their shared state: the block of traced slice contours,
// the level table with its settings, the ".HLT" level list and the ".CT3"
// contour file written from them, and the conversion of the slice contours
// into the ordinary contour work files.
//
// The block is an array of 2088-byte records (record 0 unused). A contour is a
// 40-byte header followed directly by its point slots of 16 bytes (X northing,
// Y easting); slot 0 stays empty, so a contour of n points takes
// floor(n / 128) + 1 records: the header and slots 0..127 fill the first record
// exactly and the slots run on over the continuation records, which carry no
// header. Contour k + 1 starts right after the last record of contour k.

#include "platform/base/CString.h"
#include "platform/base/Win32Types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CSaveSet;

// ---- The slice-contour block ------------------------------------------------------------

constexpr int32_t SLICE_ATTR_GROUND = 0;       // 地表面: the terrain inside is higher
constexpr int32_t SLICE_ATTR_STORAGE = 1;      // 貯水面: the terrain inside is lower
constexpr int32_t SLICE_ATTR_UNDECIDED = 2;    // 判定不能: open, or nothing to decide by
constexpr int32_t SLICE_USE_VALID = 1;         // 有効: counted by the volume calculation
constexpr int32_t SLICE_USE_INVALID = 0;       // 無効

struct stSliceContour {
    int32_t pointCount;      // n: points 1..n
    int32_t continuation;    // records after the first: floor(n / 128)
    int32_t attribute;       // SLICE_ATTR_
    int32_t quantityUse;     // SLICE_USE_
    int32_t levelFlag;       // the level flag of the level row it was traced for
    int32_t mark;            // 1 while selected in the quantity-use dialog (drawn highlighted)
    double level;            // elevation of the slice
    double area;             // enclosed plan area, rounded to g_SliceAreaDecimals; 0 when open
};
static_assert(sizeof(stSliceContour) == 40);

struct stSlicePoint {
    double X;
    double Y;
};
static_assert(sizeof(stSlicePoint) == 16);

constexpr int32_t SLICE_POINTS_PER_RECORD = 128;
constexpr size_t SLICE_RECORD_BYTES = sizeof(stSliceContour) + SLICE_POINTS_PER_RECORD * sizeof(stSlicePoint);
static_assert(SLICE_RECORD_BYTES == 2088);
constexpr size_t SLICE_BLOCK_SLACK_BYTES = 8192;   // allocated beyond the capacity's records
constexpr int32_t SLICE_GROW_MIN_RECORDS = 501;     // the block grows by at least this many records
constexpr int32_t SLICE_GROW_MARGIN = 11;           // records kept free beyond a new contour

// Slot k of a contour (k = 1..pointCount), on the first or a continuation record.
inline stSlicePoint* SliceContourPoints(stSliceContour* c) { return reinterpret_cast<stSlicePoint*>(c + 1); }
inline const stSlicePoint* SliceContourPoints(const stSliceContour* c)
{
    return reinterpret_cast<const stSlicePoint*>(c + 1);
}
// Records a contour of n points takes.
inline int32_t SliceContourRecords(int32_t n) { return n / SLICE_POINTS_PER_RECORD + 1; }

extern HGLOBAL g_SliceContourMem;        // the block; null until the first contour is stored
extern int32_t g_SliceContourCapacity;   // its capacity in records
extern int32_t g_SliceContourUsed;       // continuation records in use
extern int32_t g_SliceHighlight;         // the contour the view draws highlighted; 0 none
// g_SliceContourCount, g_SliceContourValid and g_ShowSliceContours: contour/ContourState.h.
// Levels of the table the run that filled the block did not trace whole (a
// stop, a failed trace, a block that could not grow): they hold no area of their
// own. Emptied with the block.
extern std::vector<double> g_SliceLevelsNotTraced;

// Allocates the block for capacity records plus the slack: zero-filled at first,
// grown keeping its contents (the new bytes zeroed) later. 0 and
// g_SliceContourCapacity = capacity; -1 when the memory cannot be had: the old
// block, its contours and its capacity stay.
int32_t ResizeSliceContourMem(int32_t capacity);
// Empties the block (the point count and continuation of every record 1 ..
// capacity - 1 set to 0; count and continuation records 0). Its capacity stays.
void ClearSliceContourFlags();
// What the clear-data commands do to the slice contours: the ".ct3" and ".hlt"
// companions of the data file (when its path is longer than 5 characters) are
// deleted, both switches cleared and the block emptied.
void ClearSliceContourData(const char* dataPath);

// Contour n (1-based) in the locked block; null when n < 1 or n > capacity - used.
stSliceContour* FindSliceContour(void* block, int32_t n);
// Every contour in block order: table[0] the block start, table[i] contour i
// (null when i > capacity - used). False when block is null or no memory.
bool BuildSliceContourTable(void* block, std::vector<stSliceContour*>& table);

// One contour to store.
struct stSliceContourData {
    int32_t attribute = SLICE_ATTR_UNDECIDED;
    int32_t quantityUse = SLICE_USE_INVALID;
    int32_t levelFlag = 0;
    double level = 0.0;
    double area = 0.0;
    std::vector<stSlicePoint> points;   // points 1..n as [0..n-1]
};
// Appends a contour as contour g_SliceContourCount + 1 (mark 0), growing the
// block when fewer than floor(n / 128) + 11 records would stay free (by
// floor(n / 128) + 501 records at least). -1 when the block cannot grow: the
// contour is not stored and the block, its contours and counts stay.
int32_t AppendSliceContour(const stSliceContourData& contour);

// The block locked for as long as it lives: Block() is null without a block.
class CSliceBlockLock {
public:
    CSliceBlockLock();
    ~CSliceBlockLock();
    CSliceBlockLock(const CSliceBlockLock&) = delete;
    CSliceBlockLock& operator=(const CSliceBlockLock&) = delete;
    char* Block() const { return m_block; }
    // Contour n, null when out of range.
    stSliceContour* Contour(int32_t n) const;

private:
    char* m_block = nullptr;
};
// Whether slice contours exist: a block holding at least one contour.
bool SliceContoursExist();

// ---- The level table ----------------------------------------------------------------------

struct stSliceLevel {
    double heightFromStart;     // |level - level of the start row| (volume calculation)
    double level;               // the slice elevation
    double area;                // signed total area at this level (ground +, storage -)
    double meanArea;            // mean of this and the previous row's area
    double layerVolume;         // volume between the previous row and this one
    double remainingVolume;     // total minus cumulative volume
    double capacityAboveLwl;    // cumulative volume of the LWL row minus this row's, above the LWL
    double cumulativeVolume;    // cumulative volume from the start row
    int32_t levelFlag;          // 1 on a multiple of the index interval; column "属性"
};

constexpr int32_t SLICE_LEVEL_MAX_ROWS = 64000;                   // rows the table takes, everywhere
constexpr int32_t SLICE_LEVEL_TABLE_ROWS = SLICE_LEVEL_MAX_ROWS + 1;   // row 0 unused
constexpr double SLICE_LEVEL_MATCH = 0.001;                       // rows within this are the same level

extern stSliceLevel g_SliceLevels[SLICE_LEVEL_TABLE_ROWS];
extern int32_t g_SliceLevelCount;
// Non-zero while the level table held is the open set's: read, changed or used
// since the set was opened, or the set had no ".HLT" of its own. The table
// stays held across sets (its levels may serve again); a save writes it beside
// the set only while this is set, and otherwise keeps the set's own file.
extern int32_t g_SliceLevelsOfSet;
// An open of the set whose data file is dataPath (null or empty: a set without
// files) decides g_SliceLevelsOfSet.
void NoteSliceLevelsOfOpenedSet(const char* dataPath);

constexpr int32_t SLICE_MODE_CLOSED_ONLY = 0;   // 閉合部のみ: the wall follows the terrain
constexpr int32_t SLICE_MODE_GROUND = 1;        // 地表空間: the wall stands at the lowest elevation
constexpr int32_t SLICE_MODE_STORAGE = 2;       // 貯水空間: the wall stands at the highest elevation

extern int32_t g_SliceMode;                 // SLICE_MODE_ [2]
extern int32_t g_SliceAreaDecimals;         // plan areas [2]
extern int32_t g_SliceMeanAreaDecimals;     // mean areas [1]
extern int32_t g_SliceVolumeDecimals;       // volumes [1]
extern int32_t g_SliceElevDecimals;         // elevations of the volume list [2]
extern int32_t g_SliceDepthDecimals;        // depths (height from start) [3]
extern int32_t g_SliceStartRow, g_SliceEndRow, g_SliceLwlRow;
extern double g_SliceStartElev, g_SliceEndElev, g_SliceLwlElev;
extern double g_SliceTotalVolume;           // total of the last volume calculation (signed)

// Every row zeroed, no rows, start, end and LWL rows and elevations and the total 0.
void ResetSliceLevels();
// The areas and volumes of every row and the total set to 0, as found on slice
// contours no longer held; the levels, their flags and the range rows stay.
void ClearSliceLevelResults();
// Row r's start, end and LWL rows found again from their elevations: the row
// nearest to each within SLICE_LEVEL_MATCH (the last of equally near ones),
// taking its exact level; missing ones
// default to row 1 (start) and the last row (end, LWL) with their levels.
void FindSliceRangeRows();

// ---- Files ----------------------------------------------------------------------------------

// ".HLT" level list, text with CR LF: a settings line and a line per row, each
// value with three decimals but a row's level with as many as it takes to read
// back whole. 0, or 1 when the file cannot be created or written.
int32_t WriteHltFile(const char* path);
bool WriteHltStream(FILE* fp);
// What ReadHltFile found wrong.
enum class HltRead {
    Read,          // the table and settings are the file's
    NotOpened,     // the file cannot be opened: nothing changed
    BadCount,      // its row count is negative or beyond SLICE_LEVEL_MAX_ROWS: nothing changed
    Damaged,       // a line is no line of the layout, or rows are missing: nothing changed
};
// Replaces the table and its settings by the file's (areas and volumes are not
// read back). The header line holds its ten values (the mode one of the
// SLICE_MODE_ values, the decimals 0..15), then exactly count row lines of nine
// values (or of the level and its flag alone), every value whole; lines of at
// most 255 characters. A file that cannot be opened or read whole changes
// nothing and is reported (message naming it, and the line).
HltRead ReadHltFile(const char* path);
// ".CT3" slice contours, binary: per contour its point count, attribute, use,
// level, area and points; an empty block gives an empty file. 0, or 1 when the
// file cannot be created or written or the block cannot be read.
int32_t WriteCt3File(const char* path);
bool WriteCt3Stream(FILE* fp);
// The document's save: ".HLT" joins the save set when levels of the set exist
// (g_SliceLevelsOfSet) and ".CT3"
// when the block holds slice contours of a calculation (g_SliceContourValid);
// others are left as they are, but a ".CT3" of ground replaced since,
// g_ContourFilesStale, is removed. 0, or 1 when the set failed (message shown).
int32_t WriteSliceCompanions(CSaveSet& set, const char* dataPath);

// Rewrites both contour work files from the slice contours: with includeAll 0
// only the valid contours that are not undecidable. The files are written
// beside the work files and put in their place only when both were written,
// so a failure leaves the old contours. 0, or 1 when nothing changed (no
// block, no memory, a file that cannot be written; the message names it).
int32_t WriteContourWorkFiles(int32_t includeAll);
// With the windows (SliceContourCommands.cpp):
// The slice lists' table copies: text put on the clipboard as CF_TEXT. False
// when the clipboard cannot be opened (message 5295 "クリップボードは他の
// アプリケーションで使用中です", caption 5302 "コピーできません") or no memory.
bool PutSliceTextOnClipboard(HWND owner, const CString& text);

// Command 2253 and the dialog's button: asks whether invalid contours go too,
// converts, and on success shows the contours. fullRedraw: the whole scene is
// drawn again (the dialog's button).
void ConvertSliceContoursToContours(HWND owner, bool fullRedraw);
