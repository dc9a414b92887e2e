/*
 * Keeps traced slice contours in one growable global memory block and their levels in a fixed
 * table, writes both to companion files and turns the contours into ordinary contour work files.
 * Appending stores a contour behind the last one and then raises the shared counts. Readers lock
 * the block and step from contour to contour by the continuation counts, since no index is stored.
 * The level list is read into locals and checked before it replaces the table. Pointers into the
 * block hold only while it is locked and not resized.
 */
#include "contour/SliceContours.h"

#include "app/DocFileFormats.h"
#include "app/DocFileShared.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/res/Resources.h"
#include "app/Report.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

static_assert(std::endian::native == std::endian::little, "the .CT3 file is written as the values lie in memory");

namespace {

constexpr size_t HLT_LINE_BYTES = 256;       // a line holds at most 255 characters
constexpr int32_t HLT_DECIMALS_MAX = 15;     // decimals a file may give: 0..15
constexpr size_t DATA_PATH_MIN = 5;          // shorter data paths have no companions to delete

#pragma pack(push, 1)
// Packed so that the fields lie without gaps: 3 × 4 + 2 × 8 = 28 bytes. With usual alignment, four
// padding bytes before level would make it 32 and shift the file layout.
struct stCt3Header {
    int32_t pointCount;
    int32_t attribute;
    int32_t quantityUse;
    double level;
    double area;
};
#pragma pack(pop)
static_assert(sizeof(stCt3Header) == 28);

// The record after the last contour, known for the count and continuation
// records it was found at; walked again when those changed behind it.
struct stBlockEnd {
    // Record 0 is unused, so an empty block ends at record 1. These defaults match a block whose
    // two counts are 0.
    int32_t record = 1;
    int32_t count = 0;
    int32_t used = 0;
};
stBlockEnd s_end;

// Nothing is checked here: callers keep record below the capacity. The product is formed in size_t
// because an int32_t one would overflow from about 1.03 million records on.
stSliceContour* RecordAt(void* block, int32_t record)
{
    return reinterpret_cast<stSliceContour*>(static_cast<char*>(block) + static_cast<size_t>(record) * SLICE_RECORD_BYTES);
}

// Finds where the next contour goes by adding up the records of the stored ones. With contours of
// 100 and 300 points the continuations are 0 and 2, so the walk goes 1, 2, 5 and the answer is 5.
int32_t EndRecord(void* block)
{
    // Both counts must agree with the remembered ones, otherwise the walk is done again. This
    // keeps a run of appends from walking the whole block for each contour.
    if (s_end.count == g_SliceContourCount && s_end.used == g_SliceContourUsed) return s_end.record;
    int32_t record = 1;
    for (int32_t i = 1; i <= g_SliceContourCount && record < g_SliceContourCapacity; ++i)
        record += RecordAt(block, record)->continuation + 1;
    s_end = {record, g_SliceContourCount, g_SliceContourUsed};
    return record;
}

// The header line: the row count, the mode, five decimals, three elevations.
constexpr char HLT_HEADER_FIELDS[] = "iiiiiiiddd";
constexpr size_t HLT_HEADER_FIELDS_COUNT = sizeof(HLT_HEADER_FIELDS) - 1;
// A row line: the level and its flag, then (as written) seven areas and volumes,
// which are checked but not read back.
constexpr char HLT_ROW_READ_FIELDS[] = "di";
constexpr char HLT_ROW_WRITTEN_FIELDS[] = "diddddddd";
constexpr char HLT_LINE_TOO_LONG_TEXT[] = "行が長すぎます（1 行 255 バイトまで）。";
constexpr char HLT_NO_HEADER_TEXT[] = "見出しの行がありません。";
constexpr char HLT_MODE_TEXT[] = "計算方法の値が範囲外です。";
constexpr char HLT_DECIMALS_TEXT[] = "桁数が 0～15 の範囲外です。";
constexpr char HLT_ROWS_MISSING_TEXT[] = "行数より少ないところでファイルが終わっています（途中で切れています）。";
constexpr char HLT_ROWS_BEYOND_TEXT[] = "行数より多い行があります。";

// Every line of a level list: header into header, the rows into rows. Read,
// BadCount (the count the table cannot hold) or Damaged, each refusal shown.
HltRead ReadHltLines(FILE* fp, const char* path, double* header, std::vector<stSliceLevel>* rows)
{
    CLineReader lines(fp);
    const char* line;
    size_t length;
    // -1 means that the header has not been read yet; afterwards it is the number of rows to
    // expect.
    int32_t count = -1;
    stFileCheck why;
    while (why.Sound() && lines.Next(&line, &length)) {
        const int64_t n = lines.LineNumber();
        if (length >= HLT_LINE_BYTES) {
            why = {FILE_LINE_TOO_LONG, n, HLT_LINE_TOO_LONG_TEXT};
        } else if (count < 0) {
            why = ReadCommaFields(line, line + length, n, HLT_HEADER_FIELDS, header);
            if (!why.Sound()) break;
            // Tested on the double before the cast, so the conversion to int32_t stays in range
            // and the rows are sure to fit the table. The refusal is shown here because this
            // result returns past the common report at the end.
            if (header[0] < 0 || header[0] > SLICE_LEVEL_MAX_ROWS) {
                ShowFileRefused(path, stFileCheck{FILE_BAD_COUNT, 1});
                return HltRead::BadCount;
            }
            count = static_cast<int32_t>(header[0]);
            if (header[1] < SLICE_MODE_CLOSED_ONLY || header[1] > SLICE_MODE_STORAGE)
                why = {FILE_BAD_VALUE, n, HLT_MODE_TEXT};
            for (int f = 2; f < 7; ++f)
                if (header[f] < 0 || header[f] > HLT_DECIMALS_MAX) why = {FILE_BAD_VALUE, n, HLT_DECIMALS_TEXT};
        } else if (static_cast<int32_t>(rows->size()) < count) {
            // As written every row has nine values; a row of the level and its flag alone is read too.
            const bool twoFields = std::count(line, line + length, ',') == 1;
            double v[sizeof(HLT_ROW_WRITTEN_FIELDS)] = {};
            why = ReadCommaFields(line, line + length, n, twoFields ? HLT_ROW_READ_FIELDS : HLT_ROW_WRITTEN_FIELDS, v);
            stSliceLevel row{};
            // Only the level and flag are taken over. The other values stay 0 from the
            // initialiser, since a volume calculation has to produce them anew. A row pushed from
            // a faulty line does no harm, as the caller drops all rows unless the result is Read.
            row.level = v[0];
            row.levelFlag = static_cast<int32_t>(v[1]);
            rows->push_back(row);
        } else if (!IsBlankLine(line, length)) {
            why = {FILE_BAD_COUNT, n, HLT_ROWS_BEYOND_TEXT};
        }
    }
    // From here each check runs only while nothing was found before, so the first fault met is the
    // one reported.
    if (why.Sound()) why = lines.EndDamage();
    if (why.Sound() && count < 0) why = {FILE_TRUNCATED, 0, HLT_NO_HEADER_TEXT};
    if (why.Sound() && static_cast<int32_t>(rows->size()) < count)
        why = {FILE_TRUNCATED, lines.LineNumber(), HLT_ROWS_MISSING_TEXT};
    if (why.Sound()) return HltRead::Read;
    ShowFileRefused(path, why);
    return HltRead::Damaged;
}

bool WriteAll(FILE* fp, const void* bytes, size_t size) { return std::fwrite(bytes, 1, size, fp) == size; }

// The temporary name a save set gave for target: the work file it stands for.
const char* WorkFileFor(const std::string& temp, const std::string& temp1)
{
    return temp == temp1 ? g_ContourTempPath1 : g_ContourTempPath2;
}

} // namespace

HGLOBAL g_SliceContourMem = nullptr;
int32_t g_SliceContourCapacity = 0;
int32_t g_SliceContourUsed = 0;
int32_t g_SliceHighlight = 0;
std::vector<double> g_SliceLevelsNotTraced;

stSliceLevel g_SliceLevels[SLICE_LEVEL_TABLE_ROWS];
int32_t g_SliceLevelCount = 0;
int32_t g_SliceLevelsOfSet = 1;
int32_t g_SliceMode = SLICE_MODE_STORAGE;
int32_t g_SliceAreaDecimals = 2;
int32_t g_SliceMeanAreaDecimals = 1;
int32_t g_SliceVolumeDecimals = 1;
int32_t g_SliceElevDecimals = 2;
int32_t g_SliceDepthDecimals = 3;
int32_t g_SliceStartRow = 0, g_SliceEndRow = 0, g_SliceLwlRow = 0;
double g_SliceStartElev = 0.0, g_SliceEndElev = 0.0, g_SliceLwlElev = 0.0;
double g_SliceTotalVolume = 0.0;

// ---- The block ----------------------------------------------------------------------------

int32_t ResizeSliceContourMem(int32_t capacity)
{
    if (capacity < 0) return -1;
    // A capacity of 503 records gives 503 × 2088 + 8192 = 1,058,456 bytes. Capacity 0 still
    // allocates the slack.
    const SIZE_T bytes = static_cast<SIZE_T>(capacity) * SLICE_RECORD_BYTES + SLICE_BLOCK_SLACK_BYTES;
    HGLOBAL block = g_SliceContourMem ? GlobalReAlloc(g_SliceContourMem, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                                      : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    // A failed GlobalReAlloc leaves the old memory valid, so the global handle is replaced only
    // after this test. Growing may move the block: pointers from an earlier lock must not be used
    // afterwards.
    if (!block) return -1;
    g_SliceContourMem = block;
    g_SliceContourCapacity = capacity;
    return 0;
}

void ClearSliceContourFlags()
{
    if (g_SliceContourMem) {
        if (void* block = GlobalLock(g_SliceContourMem)) {
            // Continuation records are cleared as if they had headers too, because the next
            // contours may start at any record. A zero continuation makes a walk step over an
            // unused record one at a time.
            for (int32_t r = 1; r < g_SliceContourCapacity; ++r) {
                stSliceContour* c = RecordAt(block, r);
                c->pointCount = 0;
                c->continuation = 0;
            }
            GlobalUnlock(g_SliceContourMem);
        }
    }
    g_SliceContourCount = 0;
    g_SliceContourUsed = 0;
    g_SliceLevelsNotTraced.clear();
    // The remembered end has to go back with the counts, to record 1 for an empty block.
    s_end = {};
}

void ClearSliceContourData(const char* dataPath)
{
    if (dataPath && std::strlen(dataPath) > DATA_PATH_MIN) {
        char path[MAX_PATH];
        for (const char* ext : {".ct3", ".hlt"}) {
            CompanionPath(dataPath, ext, path);
            // The result is not looked at: a companion that does not exist is nothing to report.
            DeleteFile(path);
        }
    }
    g_SliceContourValid = 0;
    g_ShowSliceContours = 0;
    g_SliceHighlight = 0;
    ClearSliceContourFlags();
}

stSliceContour* FindSliceContour(void* block, int32_t n)
{
    // Each contour has one first record, so there cannot be more contours than records left after
    // the continuations. This is only a rough bound: with capacity 10 and none used, n = 10
    // passes, but the walk reaches record 10 and returns null. Numbers above g_SliceContourCount
    // are not refused as such, so callers compare with the count themselves.
    if (!block || n < 1 || n > g_SliceContourCapacity - g_SliceContourUsed) return nullptr;
    int32_t record = 1;
    for (int32_t i = 1; i < n; ++i) {
        record += RecordAt(block, record)->continuation + 1;
        if (record >= g_SliceContourCapacity) return nullptr;
    }
    return RecordAt(block, record);
}

// One walk fills the whole table, where calling FindSliceContour for every number would start
// again from record 1 each time.
bool BuildSliceContourTable(void* block, std::vector<stSliceContour*>& table)
{
    table.clear();
    if (!block) return false;
    try {
        // Entries start as null and stay so when the walk ends early, so callers must test an
        // entry before using it.
        table.assign(static_cast<size_t>(std::max(g_SliceContourCount, 0)) + 1, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    table[0] = static_cast<stSliceContour*>(block);
    const int32_t reachable = g_SliceContourCapacity - g_SliceContourUsed;
    int32_t record = 1;
    for (int32_t i = 1; i <= g_SliceContourCount && i <= reachable && record < g_SliceContourCapacity; ++i) {
        table[static_cast<size_t>(i)] = RecordAt(block, record);
        record += table[static_cast<size_t>(i)]->continuation + 1;
    }
    return true;
}

int32_t AppendSliceContour(const stSliceContourData& contour)
{
    const int32_t n = static_cast<int32_t>(contour.points.size());
    // Slot 0 takes one of the 128 places, so 127 points fit the first record (extra 0), while 128
    // points need slots 0..128 and one continuation record (extra 1).
    const int32_t extra = n / SLICE_POINTS_PER_RECORD;
    const int32_t count = g_SliceContourCount + 1;
    // Summed in 64 bits so that the limit test below sees the true value. A first contour of 300
    // points needs 1 + 0 + 2 + 11 = 14 records; from capacity 0 the block then grows to max(0 + 2
    // + 501, 14) = 503.
    const int64_t needed = static_cast<int64_t>(count) + g_SliceContourUsed + extra + SLICE_GROW_MARGIN;
    if (needed > INT32_MAX - SLICE_GROW_MIN_RECORDS) return -1;
    if (g_SliceContourCapacity < needed) {
        const int32_t capacity =
            std::max(g_SliceContourCapacity + extra + SLICE_GROW_MIN_RECORDS, static_cast<int32_t>(needed));
        if (ResizeSliceContourMem(capacity) != 0) return -1;
    }
    // Locked only after the growth, since that may have moved the block.
    void* block = GlobalLock(g_SliceContourMem);
    if (!block) return -1;
    // Must run before the counts are raised: it looks for the end of the contours stored so far.
    const int32_t start = EndRecord(block);
    stSliceContour* c = RecordAt(block, start);
    c->pointCount = n;
    c->continuation = extra;
    c->attribute = contour.attribute;
    c->quantityUse = contour.quantityUse;
    c->levelFlag = contour.levelFlag;
    c->mark = 0;
    c->level = contour.level;
    c->area = contour.area;
    stSlicePoint* slots = SliceContourPoints(c);
    // Slot 0 is cleared explicitly because the record may hold points of contours stored before
    // the block was emptied.
    std::memset(slots, 0, sizeof(stSlicePoint));
    // One copy fills the first record and runs on into the continuation records, which lie
    // directly behind it without headers. The test keeps memcpy away from the possibly null data()
    // of an empty vector.
    if (n > 0) std::memcpy(slots + 1, contour.points.data(), static_cast<size_t>(n) * sizeof(stSlicePoint));
    GlobalUnlock(g_SliceContourMem);
    // The counts rise only when the contour is complete, so each earlier return leaves the block's
    // contents as they were counted.
    g_SliceContourCount = count;
    g_SliceContourUsed += extra;
    // Moves the remembered end on so that the next append need not walk: 300 points stored at
    // record 5 give 5 + 2 + 1 = 8.
    s_end = {start + extra + 1, g_SliceContourCount, g_SliceContourUsed};
    return 0;
}

CSliceBlockLock::CSliceBlockLock()
{
    if (g_SliceContourMem) m_block = static_cast<char*>(GlobalLock(g_SliceContourMem));
}

CSliceBlockLock::~CSliceBlockLock()
{
    // Unlocks only what the constructor managed to lock. The handle is read from the global again,
    // so the block must not be replaced while this object lives.
    if (m_block) GlobalUnlock(g_SliceContourMem);
}

stSliceContour* CSliceBlockLock::Contour(int32_t n) const { return FindSliceContour(m_block, n); }

bool SliceContoursExist() { return g_SliceContourMem != nullptr && g_SliceContourCount >= 1; }

// ---- The level table ----------------------------------------------------------------------

void ResetSliceLevels()
{
    // The mode and the decimals are settings and stay, as does g_SliceLevelsOfSet; a caller that
    // refills the table sets that itself.
    std::memset(g_SliceLevels, 0, sizeof(g_SliceLevels));
    g_SliceLevelCount = 0;
    g_SliceStartRow = g_SliceEndRow = g_SliceLwlRow = 0;
    g_SliceStartElev = g_SliceEndElev = g_SliceLwlElev = 0.0;
    g_SliceTotalVolume = 0.0;
}

void NoteSliceLevelsOfOpenedSet(const char* dataPath)
{
    g_SliceLevelsOfSet = 1;
    if (!dataPath || !dataPath[0]) return;
    // Only the mark changes here, the table stays held. With 0, WriteSliceCompanions leaves the
    // set's own list alone instead of overwriting it with levels of another set.
    const std::string own = CompanionOf(dataPath, ".HLT");
    if (!own.empty() && PathFileExists(own.c_str())) g_SliceLevelsOfSet = 0;
}

void ClearSliceLevelResults()
{
    for (int32_t i = 1; i <= g_SliceLevelCount && i < SLICE_LEVEL_TABLE_ROWS; ++i) {
        stSliceLevel& r = g_SliceLevels[i];
        // heightFromStart is left as it is, since it depends on the levels and not on the
        // contours.
        r.area = r.meanArea = r.layerVolume = r.remainingVolume = r.capacityAboveLwl = r.cumulativeVolume = 0.0;
    }
    g_SliceTotalVolume = 0.0;
}

namespace {

// The row whose level is nearest to elev, within SLICE_LEVEL_MATCH (the last of
// equally near ones), 0 when none is; elev then takes that row's exact level.
// Measured from the level read, so that one row's level does not move the
// match on to the next row.
int32_t NearestSliceLevelRow(double* elev)
{
    int32_t row = 0;
    double best = SLICE_LEVEL_MATCH;
    for (int32_t i = 1; i <= g_SliceLevelCount; ++i) {
        const double off = std::fabs(g_SliceLevels[i].level - *elev);
        // The <= lets a later row win a tie and accepts a distance equal to the limit. For 10.0004
        // and rows at 10.000 and 10.001 the distances are 0.0004 and 0.0006, so the first row
        // stays and the elevation becomes 10.000.
        if (off <= best) {
            best = off;
            row = i;
        }
    }
    if (row) *elev = g_SliceLevels[row].level;
    return row;
}

} // namespace

void FindSliceRangeRows()
{
    g_SliceStartRow = NearestSliceLevelRow(&g_SliceStartElev);
    g_SliceEndRow = NearestSliceLevelRow(&g_SliceEndElev);
    g_SliceLwlRow = NearestSliceLevelRow(&g_SliceLwlElev);
    // Without rows all three row numbers are 0 and the elevations keep their values, as there is
    // no level to default to.
    if (g_SliceLevelCount < 1) return;
    const int32_t last = g_SliceLevelCount;
    // Row 0 means no match. With levels 10, 11 and 12, a start of 11.0005 becomes row 2 at 11,
    // while an end of 15 matches nothing and falls back to row 3 at 12.
    if (!g_SliceStartRow) {
        g_SliceStartRow = 1;
        g_SliceStartElev = g_SliceLevels[1].level;
    }
    if (!g_SliceEndRow) {
        g_SliceEndRow = last;
        g_SliceEndElev = g_SliceLevels[last].level;
    }
    if (!g_SliceLwlRow) {
        g_SliceLwlRow = last;
        g_SliceLwlElev = g_SliceLevels[last].level;
    }
}

// ---- ".HLT" -----------------------------------------------------------------------------------

bool WriteHltStream(FILE* fp)
{
    // ReadHltFile takes these ten values by position, so their order must stay the same in both:
    // count, mode, five decimals, then the LWL, start and end elevations.
    bool ok = std::fprintf(fp, " %d, %d, %d, %d, %d, %d, %d, %.3f, %.3f, %.3f\n", g_SliceLevelCount, g_SliceMode,
                           g_SliceAreaDecimals, g_SliceMeanAreaDecimals, g_SliceVolumeDecimals, g_SliceElevDecimals,
                           g_SliceDepthDecimals, g_SliceLwlElev, g_SliceStartElev, g_SliceEndElev) > 0;
    for (int32_t i = 1; ok && i <= g_SliceLevelCount; ++i) {
        const stSliceLevel& r = g_SliceLevels[i];
        // The column order is not that of the struct: the level comes first and heightFromStart
        // stands between the mean area and the layer volume.
        ok = std::fprintf(fp, " %s, %d, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f\n", ExactDecimalText(r.level, 3).c_str(),
                          r.levelFlag, r.area, r.meanArea, r.heightFromStart, r.layerVolume, r.remainingVolume,
                          r.capacityAboveLwl, r.cumulativeVolume) > 0;
    }
    return ok;
}

int32_t WriteHltFile(const char* path)
{
    FILE* fp = kfopen(path, "wt");
    if (!fp) return 1;
    const bool written = WriteHltStream(fp);
    // The close comes first in the condition so that the stream is closed even after a failed
    // write; a failure of either gives 1.
    return CloseWrittenStream(fp) && written ? 0 : 1;
}

HltRead ReadHltFile(const char* path)
{
    FILE* fp = kfopen(path, "rt");
    if (!fp) {
        CString text;
        text.Format("%s\nを開けませんでした。", path);
        ReportMessage(text, MB_OK | MB_ICONERROR);
        return HltRead::NotOpened;
    }
    // The whole file into locals first: a file refused changes nothing.
    std::vector<stSliceLevel> rows;
    double header[HLT_HEADER_FIELDS_COUNT] = {};
    const HltRead read = ReadHltLines(fp, path, header, &rows);
    std::fclose(fp);
    // ReadHltLines has already shown the refusal, so it is only passed on.
    if (read != HltRead::Read) return read;

    // Must come before the assignments below, as it zeroes the three elevations along with the
    // rows.
    ResetSliceLevels();
    g_SliceLevelsOfSet = 1;
    g_SliceLevelCount = static_cast<int32_t>(rows.size());
    // Rows go in from index 1. The count was limited to 64000 while reading, so they fit the 64001
    // entries.
    std::copy(rows.begin(), rows.end(), g_SliceLevels + 1);
    g_SliceMode = static_cast<int32_t>(header[1]);
    int32_t* const decimals[] = {&g_SliceAreaDecimals, &g_SliceMeanAreaDecimals, &g_SliceVolumeDecimals,
                                 &g_SliceElevDecimals, &g_SliceDepthDecimals};
    for (size_t f = 0; f < std::size(decimals); ++f) *decimals[f] = static_cast<int32_t>(header[2 + f]);
    g_SliceLwlElev = header[7];
    g_SliceStartElev = header[8];
    g_SliceEndElev = header[9];
    // The file holds the range elevations but not their row numbers, so these are looked up once
    // both levels and elevations are in place.
    FindSliceRangeRows();
    return HltRead::Read;
}

// ---- ".CT3" -----------------------------------------------------------------------------------

bool WriteCt3Stream(FILE* fp)
{
    CSliceBlockLock lock;
    std::vector<stSliceContour*> table;
    if (!BuildSliceContourTable(lock.Block(), table)) return false;
    for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
        const stSliceContour* c = table[static_cast<size_t>(i)];
        if (!c) break;
        // The continuation, level flag and mark are not written. A contour of 300 points takes 28
        // + 300 × 16 = 4828 bytes.
        const stCt3Header header{c->pointCount, c->attribute, c->quantityUse, c->level, c->area};
        if (!WriteAll(fp, &header, sizeof(header))) return false;
        // Starts at slot 1, passing over the empty slot 0, and reads on through the continuation
        // records in one piece.
        if (c->pointCount > 0 &&
            !WriteAll(fp, SliceContourPoints(c) + 1, static_cast<size_t>(c->pointCount) * sizeof(stSlicePoint)))
            return false;
    }
    return true;
}

int32_t WriteCt3File(const char* path)
{
    // Tested before the file is opened, so a file already at that path is not touched when there
    // is no block.
    if (!g_SliceContourMem) return 1;
    FILE* fp = kfopen(path, "wb");
    if (!fp) return 1;
    const bool written = WriteCt3Stream(fp);
    return CloseWrittenStream(fp) && written ? 0 : 1;
}

// Only adds files and removals to the caller's set; committing it is left to the caller, who must
// stop when this returns 1.
int32_t WriteSliceCompanions(CSaveSet& set, const char* dataPath)
{
    char path[MAX_PATH];
    // Levels held from a set opened before stay out of this set's file until
    // they are read, changed or used for it.
    if (g_SliceLevelCount > 0 && g_SliceLevelsOfSet) {
        CompanionPath(dataPath, ".HLT", path);
        if (!MayReplaceCompanion(path)) return 1;
        FILE* fp = OpenSaveSetFile(set, path, "wt");
        if (!fp) return 1;
        const bool written = WriteHltStream(fp);
        if (!CloseSaveSetFile(set, fp, written, path)) return 1;
    }
    // The block holds the set's slice contours only after a calculation on its
    // ground: an open empties it and does not read the ".CT3" back, so the
    // file beside the set stays until a calculation replaces it.
    if (g_SliceContourMem && g_SliceContourValid) {
        CompanionPath(dataPath, ".CT3", path);
        if (!MayReplaceCompanion(path)) return 1;
        FILE* fp = OpenSaveSetFile(set, path, "wb");
        if (!fp) return 1;
        const bool written = WriteCt3Stream(fp);
        if (!CloseSaveSetFile(set, fp, written, path)) return 1;
    } else if (g_ContourFilesStale) {
        // Slice contours of ground replaced since are no part of the set any more.
        CompanionPath(dataPath, ".CT3", path);
        if (!set.Remove(path)) {
            ReportSaveFailureText(path, set.FailedError());
            return 1;
        }
    }
    return 0;
}

// ---- Conversion into ordinary contours --------------------------------------------------------

int32_t WriteContourWorkFiles(int32_t includeAll)
{
    if (!g_SliceContourMem) return 1;
    // The lock lasts to the end of the function, because the table's pointers are used until the
    // last contour is written.
    CSliceBlockLock lock;
    std::vector<stSliceContour*> table;
    if (!BuildSliceContourTable(lock.Block(), table)) return 1;

    // New work files beside the old ones, put in their place together.
    CSaveSet set;
    const char* added = set.Add(g_ContourTempPath1);
    const std::string temp1 = added ? added : "";
    // The second target is added only if the first was accepted, so added is null after either
    // failure and one test covers both.
    added = added ? set.Add(g_ContourTempPath2) : nullptr;
    const std::string temp2 = added ? added : "";
    if (!added) {
        ShowWriteFailed(set.FailedTarget());
        return 1;
    }
    // The lowest row index in use is 1, and the last level is taken at the count. With no rows the
    // second value comes from the unused row 0.
    const double leading[CONTOUR_LEADING_RECORDS] = {g_SliceLevels[1].level, g_SliceLevels[std::max(g_SliceLevelCount, 0)].level,
                                                     g_ContourInterval, g_ContourIndexInterval};
    CContourWorkFiles files;
    if (!files.Open(temp1.c_str(), temp2.c_str(), false, leading)) {
        ShowWriteFailed(WorkFileFor(files.FailedPath(), temp1));
        return 1;
    }
    std::vector<double> x, y;
    for (int32_t i = 1; i <= g_SliceContourCount && !files.Failed(); ++i) {
        const stSliceContour* c = table[static_cast<size_t>(i)];
        if (!c) break;
        // Without includeAll a contour must pass both tests: one marked for use but undecided is
        // still left out.
        if (!includeAll && (c->attribute == SLICE_ATTR_UNDECIDED || c->quantityUse == 0)) continue;
        const int32_t n = std::max(c->pointCount, 0);
        // A contour without points still leaves its part, with its level, in the work files.
        if (n == 0) {
            files.WriteEmptyPart(CONTOUR_CODE_STRAIGHT, c->level);
            continue;
        }
        x.resize(static_cast<size_t>(n));
        y.resize(static_cast<size_t>(n));
        const stSlicePoint* p = SliceContourPoints(c);
        for (int32_t k = 0; k < n; ++k) {
            x[static_cast<size_t>(k)] = p[k + 1].X;
            // Points lie in slots 1..n while the output arrays count from 0, hence the shift by
            // one.
            y[static_cast<size_t>(k)] = p[k + 1].Y;
        }
        files.WritePart(CONTOUR_CODE_STRAIGHT, c->level, x.data(), y.data(), n);
    }
    // A failed write in the loop only ends it; this is where it is reported. The files have to be
    // closed before the set puts them in place.
    if (!files.Close()) {
        ShowWriteFailed(WorkFileFor(files.FailedPath(), temp1));
        return 1;
    }
    // The old work files are replaced only here, both together, so each return above leaves them
    // as they were.
    if (!set.Commit()) {
        ShowWriteFailed(set.FailedTarget());
        return 1;
    }
    return 0;
}
