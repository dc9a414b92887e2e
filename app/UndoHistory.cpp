/*
 * Copies the document's point, TIN line and outline arrays into temporary files before an
 * operation and copies them back on undo. A producer takes a pending entry from BeginUndoStep,
 * changes the data and hands the entry to Push, which appends it and moves the half-step cursor to
 * the end. Undo derives the entry from the cursor, and RestoreSnapshot checks each file and grows
 * the arrays before it overwrites the globals. Push and a restore that wrote data also store a
 * print of the data; UndoDocumentStep compares it with the present data and drops the history when
 * they differ.
 */
#include "app/UndoHistory.h"

#include "app/BusyWindows.h"
#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PacketFile.h"
#include "app/PickLists.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "platform/base/CString.h"
#include "platform/fs/DiskSpace.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileMapping.h"
#include "platform/fs/TempFiles.h"
#include "platform/kernel/KernelObject.h"
#include "tin/TinOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

// Bytes per record in each kind of file. The writers pass the addresses of live array elements
// straight to Write, so the first three must equal the element sizes of those arrays.
constexpr uint32_t UNDO_POINT_BYTES = 64;
constexpr uint32_t UNDO_TRI_LINE_BYTES = 20;
constexpr uint32_t UNDO_OUTLINE_BYTES = 4;
constexpr uint32_t UNDO_MARKED_POINT_BYTES = 72;
constexpr uint32_t UNDO_POINT_VALUE_BYTES = 32;
// The same 2 serves files and arrays. For n = 1000 points a file holds the header and records 0 to
// 1000, 1002 in all; the array needs records 0 to 1000 and the end record, again 1002.
constexpr int32_t UNDO_HEADER_SLACK = 2;         // header and end record beyond the count
// Each file gets the same share of the bar whatever its size, so a step with three kinds runs to
// 300.
constexpr int PROGRESS_PER_FILE = 100;
constexpr int PROGRESS_BAR_PERCENT = 40;
const char* const TEMP_PREFIX = "tmp";

// Kind 4: a marked point with its index.
struct stUndoMarkedPoint {
    int32_t index;
    // Fills the gap before the 8-byte aligned point, so that no bytes of unknown content between
    // the two reach the file.
    int32_t unused;
    stRndPoint point;
};
// 8 bytes for the two integers and 64 for the point. A change to the size of stRndPoint stops the
// build here instead of shifting the records in the file.
static_assert(sizeof(stUndoMarkedPoint) == UNDO_MARKED_POINT_BYTES);

// Kind 5: the values of a marked point that the point tools change.
struct stUndoPointValues {
    int32_t index;
    int32_t unused;
    double Z;
    int16_t flag1;
    int16_t flag3;
    char name[RND_NAME_BYTES];
};
static_assert(sizeof(stUndoPointValues) == UNDO_POINT_VALUE_BYTES);

// Result of bringing a snapshot back.
enum RestoreResult { RESTORE_NOTHING = -1, RESTORE_PART = 0, RESTORE_ALL = 1 };

bool IsMarked(const stRndPoint& p) { return (p.state & RND_STATE_MARKED) != 0; }

// A count from a header that leaves room for its record 0 and end record in int32.
bool CountFits(int64_t count) { return count >= 0 && count <= INT32_MAX - UNDO_HEADER_SLACK; }

// A header record: the count in its first four bytes, then `second` and
// `third` (for the TIN's lines its hole flag and whether a TIN is held), the
// rest zero.
bool WriteHeader(CUndoTempFile& file, int32_t count, int32_t second = 0, int32_t third = 0)
{
    // The buffer is as large as the largest record because Write takes m_recordSize bytes from it:
    // 20 for TIN lines, 64 for points, 72 for marked points.
    unsigned char header[UNDO_MARKED_POINT_BYTES] = {};
    std::memcpy(header, &count, sizeof(count));
    std::memcpy(header + sizeof(count), &second, sizeof(second));
    std::memcpy(header + sizeof(count) + sizeof(second), &third, sizeof(third));
    return file.Write(header);
}

// Counterpart of WriteHeader with the fields at offsets 0, 4 and 8. They are copied out with
// memcpy because the record is a plain byte buffer with no int32 alignment of its own.
int32_t ReadHeader(const unsigned char* record, int32_t* second = nullptr, int32_t* third = nullptr)
{
    int32_t count;
    std::memcpy(&count, record, sizeof(count));
    if (second) std::memcpy(second, record + sizeof(count), sizeof(*second));
    if (third) std::memcpy(third, record + sizeof(count) + sizeof(int32_t), sizeof(*third));
    return count;
}

// The outline entries a snapshot holds for an outline of k points: entry 0 (k),
// the points, and the entry after them, which is the first point again when the
// ring is closed and something else when it is open (none after a full list).
int32_t OutlineEntries(int32_t k) { return k + 1 < BND_LIST_ENTRIES ? k + 2 : k + 1; }

// Leaves the file pointer at 8, directly behind the count, where the first record belongs.
// BeginWrite calls it with the placeholder 0 and Finish with the real count.
bool WriteCountAtStart(HANDLE file, uint64_t count)
{
    const LARGE_INTEGER start{};
    DWORD written = 0;
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
           WriteFile(file, &count, sizeof(count), &written, nullptr) && written == sizeof(count);
}

} // namespace

uint64_t DocumentDataPrint()
{
    // A missing array or a negative count is taken as no points, so the print can be formed while
    // no data are held.
    const int32_t n = g_RndPoints ? std::max(g_RndCount, 0) : 0;
    uint64_t h = MixFingerprint(static_cast<uint64_t>(n), 0);
    // Record 0 is saved in the snapshots but stays out of the print, so a change to it alone does
    // not make an undo be refused.
    for (int32_t i = 1; i <= n; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        // Both words start as zero, so the bytes behind the name are fixed and equal names give
        // equal words.
        uint64_t name[2] = {};
        std::memcpy(name, p.name, RND_NAME_BYTES);
        // The bit patterns are mixed, not rounded values: a change in the last bit shows, and 0.0
        // and -0.0 count as different.
        h = MixFingerprint(h, std::bit_cast<uint64_t>(p.X));
        h = MixFingerprint(h, std::bit_cast<uint64_t>(p.Y));
        h = MixFingerprint(h, std::bit_cast<uint64_t>(p.Z));
        // The casts to uint16_t stop a negative flag from spreading its sign bits over the other
        // one: flag1 = -1 and flag3 = 2 give 0x2FFFF.
        h = MixFingerprint(h, static_cast<uint16_t>(p.flag1) | static_cast<uint64_t>(static_cast<uint16_t>(p.flag3)) << 16);
        h = MixFingerprint(MixFingerprint(h, name[0]), name[1]);
    }
    h = MixFingerprint(h, g_TriLines ? TinLineFingerprint(g_TriLines, std::max(g_TriLineCount, 0), n) : 0);
    // Clamped so that a bad count in entry 0 cannot lead the loop past the list. OutlineEntries(0)
    // is still 2, hence the extra test for a null list in the loop.
    const int32_t k = g_BndList ? std::clamp(g_BndList[0], 0, BND_LIST_MAX_POINTS) : 0;
    for (int32_t i = 0; i < OutlineEntries(k) && g_BndList; ++i) h = MixFingerprint(h, static_cast<uint32_t>(g_BndList[i]));
    return h;
}

uint32_t UndoRecordSize(int32_t kind)
{
    switch (kind) {
    case UNDO_KIND_POINTS: return UNDO_POINT_BYTES;
    case UNDO_KIND_TRI_LINES: return UNDO_TRI_LINE_BYTES;
    case UNDO_KIND_OUTLINE: return UNDO_OUTLINE_BYTES;
    case UNDO_KIND_MARKED_POINTS: return UNDO_MARKED_POINT_BYTES;
    case UNDO_KIND_POINT_VALUES: return UNDO_POINT_VALUE_BYTES;
    default: return 0;
    }
}

// ---- Snapshot files --------------------------------------------------------

CUndoTempFile::CUndoTempFile(int32_t kind)
    : m_kind(kind), m_file(INVALID_HANDLE_VALUE), m_recordSize(UndoRecordSize(kind))
{
    char folder[MAX_PATH];
    const DWORD length = GetTempPath(MAX_PATH, folder);
    // GetTempPath returns 0 on failure and the length it needs when the buffer is too short, in
    // which case the folder text is not usable.
    if (length == 0 || length >= MAX_PATH) {
        m_status = UNDO_STATUS_NO_TEMP_FOLDER;
        return;
    }
    m_tempFolder = folder;
    const DWORD attributes = GetFileAttributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        m_status = UNDO_STATUS_NO_TEMP_FOLDER;
}

// The writer and reader work on m_file, so they go before the handle is closed. The handle was
// opened without sharing, so it is closed before the file is deleted.
CUndoTempFile::~CUndoTempFile()
{
    m_writer.reset();
    m_reader.reset();
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    // The name was made with the file, so it goes even when opening it failed.
    if (!m_path.IsEmpty()) DeleteFile(m_path);
}

// Example: on a disk of 102400 MiB with 20480 MiB free, a request for 5120 MiB leaves 15360 MiB, a
// share of 0.15, and passes; one for 12288 MiB leaves 0.08 and fails. If the disk cannot be
// queried the answer is no.
bool CUndoTempFile::HasDiskRoom(uint64_t bytes) const
{
    ULARGE_INTEGER available{}, total{};
    if (!GetDiskFreeSpaceEx(m_tempFolder, &available, &total, nullptr)) return false;
    // Must come before the subtraction below, which is unsigned and would wrap to a huge amount of
    // free room.
    if (bytes > available.QuadPart) return false;
    const uint64_t freeMiB = (available.QuadPart - bytes) >> 20;
    const uint64_t totalMiB = total.QuadPart >> 20;
    if (totalMiB == 0) return false;
    return static_cast<double>(freeMiB) / static_cast<double>(totalMiB) > g_Tenth;
}

// Works once per object. A failure is kept in m_status and blocks later calls, and since the
// writer and reader are made last, every later Write or Read finds no stream unless all steps
// before succeeded.
bool CUndoTempFile::Create(uint64_t bytes)
{
    m_writer.reset();
    m_reader.reset();
    if (m_status != UNDO_STATUS_OK) return false;
    // Refuses a second file on the same object, which would lose the first handle and path, and a
    // record size for which PacketRecords gives 0.
    if (m_file != INVALID_HANDLE_VALUE || PacketRecords(m_recordSize) == 0) {
        m_status = UNDO_STATUS_IO_FAILED;
        return false;
    }
    if (!HasDiskRoom(bytes)) {
        m_status = UNDO_STATUS_DISK_FULL;
        return false;
    }
    char name[MAX_PATH];
    if (GetTempFileName(m_tempFolder, TEMP_PREFIX, 0, name) == 0) {
        m_status = UNDO_STATUS_IO_FAILED;
        return false;
    }
    m_path = name;
    // GetTempFileName with 0 has already made an empty file of this name, so CREATE_ALWAYS
    // replaces it. Share mode 0 keeps the file closed to other openers while the snapshot lives.
    m_file = CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        m_status = UNDO_STATUS_IO_FAILED;
        return false;
    }
    // A mapping of size 0 on an empty file is an error, so an empty request skips this step.
    if (bytes != 0) {
        // A mapping of the full size extends the file before the first record.
        HANDLE mapping = CreateFileMapping(m_file, nullptr, PAGE_READWRITE, static_cast<DWORD>(bytes >> 32),
                                           static_cast<DWORD>(bytes), nullptr);
        if (!mapping) {
            m_status = UNDO_STATUS_IO_FAILED;
            return false;
        }
        CloseHandle(mapping);
    }
    m_writer = std::make_unique<CPacketFileOut>(m_file, m_recordSize);
    m_reader = std::make_unique<CPacketFileIn>(m_file, m_recordSize);
    m_status = UNDO_STATUS_OK;
    return true;
}

// capacityRecords is an upper bound that sets the initial file size, not the number of records
// that must follow. The count that is later read back comes from m_count, which starts at 0 here.
bool CUndoTempFile::BeginWrite(uint64_t capacityRecords)
{
    m_mode = UNDO_MODE_WRITING;
    m_count = 0;
    // Keeps the product below within 64 bits; a wrapped size would create a file far too small.
    // The test for 0 avoids a division by zero for an unknown kind.
    if (m_recordSize != 0 && capacityRecords > std::numeric_limits<uint64_t>::max() / m_recordSize) {
        m_status = UNDO_STATUS_IO_FAILED;
        return false;
    }
    if (!Create(m_recordSize * capacityRecords)) return false;
    // Until Finish writes the real count the file claims to hold no records, so an interrupted
    // write does not pass for a full snapshot.
    if (!WriteCountAtStart(m_file, 0)) {
        m_status = UNDO_STATUS_IO_FAILED;
        return false;
    }
    return true;
}

// Reads m_recordSize bytes from record, so the caller's buffer must be at least that long. m_count
// grows for headers too, which is why R is n + 2 and not n + 1 for points.
bool CUndoTempFile::Write(const void* record)
{
    if (m_mode != UNDO_MODE_WRITING) {
        m_status = UNDO_STATUS_WRONG_MODE;
        return false;
    }
    if (!m_writer) {
        m_status = UNDO_STATUS_NO_STREAM;
        return false;
    }
    if (!m_writer->Put(record)) {
        m_status = UNDO_STATUS_IO_FAILED;
        return false;
    }
    ++m_count;
    return true;
}

// Can be called again for the same file, as each call goes back to the first record. The mode
// changes even when the call fails; Finish or the next Begin call sets it anew.
bool CUndoTempFile::BeginRead(uint64_t* records)
{
    m_mode = UNDO_MODE_READING;
    if (!m_reader) {
        m_status = UNDO_STATUS_NO_STREAM;
        return false;
    }
    const LARGE_INTEGER start{};
    LARGE_INTEGER size{};
    uint64_t count = 0;
    DWORD read = 0;
    // The count is held against an upper bound, not an exact size, because files of marked points
    // are created for all points and usually hold fewer records. Dividing the size, instead of
    // multiplying the count, keeps a damaged count from overflowing.
    if (!SetFilePointerEx(m_file, start, nullptr, FILE_BEGIN) ||
        !ReadFile(m_file, &count, sizeof(count), &read, nullptr) || read != sizeof(count) ||
        !GetFileSizeEx(m_file, &size) || size.QuadPart < static_cast<LONGLONG>(sizeof(count)) ||
        count > (static_cast<uint64_t>(size.QuadPart) - sizeof(count)) / m_recordSize) {
        m_status = UNDO_STATUS_IO_FAILED;
        return false;
    }
    m_reader->Reset();
    m_count = count;
    *records = count;
    m_status = UNDO_STATUS_OK;
    return true;
}

bool CUndoTempFile::Read(void* record)
{
    if (!m_reader) {
        m_status = UNDO_STATUS_NO_STREAM;
        return false;
    }
    if (m_mode != UNDO_MODE_READING) {
        m_status = UNDO_STATUS_WRONG_MODE;
        return false;
    }
    // The counter, not the end of the file, ends the reading: behind the last record there may be
    // unused room from Create.
    if (m_count == 0 || !m_reader->Get(record)) {
        m_status = UNDO_STATUS_IO_FAILED;
        return false;
    }
    --m_count;
    m_status = UNDO_STATUS_OK;
    return true;
}

bool CUndoTempFile::Finish()
{
    if (m_mode == UNDO_MODE_WRITING) {
        // The flush comes before the count, so the count is written only when the buffered records
        // went through. On failure the placeholder 0 normally remains and the mode stays at
        // writing.
        if (!m_writer || !m_writer->Flush() || !WriteCountAtStart(m_file, m_count)) {
            m_status = UNDO_STATUS_IO_FAILED;
            return false;
        }
    }
    m_status = UNDO_STATUS_OK;
    m_mode = UNDO_MODE_IDLE;
    return true;
}

// ---- Steps -----------------------------------------------------------------

CUndoEntry::CUndoEntry(std::vector<int32_t> kinds, const char* name)
    : m_before(std::make_unique<CUndoSnapshot>(name)), m_after(std::make_unique<CUndoSnapshot>(name)),
      m_kinds(std::move(kinds))
{
}

// The busy state around a save or restore: wait cursor, main window disabled, a
// grey progress bar in the status bar that the record loops move.
class CUndoHistory::BusyScope {
public:
    BusyScope(CUndoHistory& history, const char* text, uint64_t maximum)
        : m_history(history), m_feedback(StartLockedBarFeedback(text, PROGRESS_BAR_PERCENT, maximum, history.m_barColor))
    {
        history.m_pacer = m_feedback.get();
    }
    // The pointer is cleared before the feedback object is destroyed, so Pace never ticks a dead
    // one. As a scope object it also covers the early returns of RestoreSnapshot.
    ~BusyScope()
    {
        m_history.m_pacer = nullptr;
        m_feedback.reset();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CUndoHistory& m_history;
    std::unique_ptr<ProgressFeedback> m_feedback;
};

CUndoHistory::CUndoHistory() : m_barColor(RGB(173, 173, 173)) { m_entries.reserve(UNDO_MAX_STEPS); }

CUndoHistory::~CUndoHistory() { Clear(); }

// For three entries the range is 0 to 5. With none, last would be -1, an invalid bound for clamp,
// so the cursor is set to 0 directly.
void CUndoHistory::ClampCursor()
{
    const int32_t last = static_cast<int32_t>(2 * m_entries.size()) - 1;
    m_cursor = m_entries.empty() ? 0 : std::clamp(m_cursor, 0, last);
}

// Record 500 of 2000 in the third file gives 200 + 25 = 225. The cap at 100 matters for outlines,
// whose last index is k + 1: for k = 4, index 5 would give 125. A total of 0 is raised to 1 for
// the division.
void CUndoHistory::Pace(uint64_t recordNo, uint64_t total)
{
    if (!m_pacer) return;
    const uint64_t share = std::min<uint64_t>(PROGRESS_PER_FILE, recordNo * PROGRESS_PER_FILE / std::max<uint64_t>(total, 1));
    m_pacer->Tick(static_cast<uint64_t>(m_progressBase) + share);
}

// The returned pointer is only borrowed: the history owns the entry, and the next BeginStep or
// Clear makes the pointer invalid.
CUndoEntry* CUndoHistory::BeginStep(std::vector<int32_t> kinds, const char* name)
{
    m_pending = std::make_unique<CUndoEntry>(std::move(kinds), name);
    return m_pending.get();
}

// Must run before the data change. Steps that were undone still count towards the limit here,
// because they are dropped only in Push.
bool CUndoHistory::SaveSnapshot(CUndoEntry* entry)
{
    if (m_entries.size() >= UNDO_MAX_STEPS || !entry || !entry->m_before) return false;
    // Saving the same entry again starts from nothing; the files of an earlier try are deleted
    // with their objects.
    entry->m_before->m_files.clear();
    entry->m_saved = SaveKinds(entry->m_kinds, *entry->m_before);
    return entry->m_saved;
}

// Call it after the operation has finished changing the data, since the print taken at the end is
// what a later undo is checked against. The entry pointer is only compared, never followed, until
// it is known to be the pending one.
bool CUndoHistory::Push(CUndoEntry* entry)
{
    for (const auto& held : m_entries)
        if (held.get() == entry) return false;   // pushed before
    // Only the pending step is the history's to take: any other was dropped
    // with it (Clear, a newer BeginStep) and is gone.
    std::unique_ptr<CUndoEntry> owned;
    if (entry && entry == m_pending.get()) owned = std::move(m_pending);
    else m_pending.reset();
    if (!owned || !owned->m_saved) return false;
    // With three entries and the cursor at 2 (before entry 1), keep is 3 / 2 = 1: entry 0 stays,
    // entries 1 and 2 go, and the new step becomes entry 1 with the cursor at 3.
    ClampCursor();
    // The steps that were undone go, then the oldest while the history is full.
    const size_t keep = std::min(m_entries.size(), static_cast<size_t>((m_cursor + 1) / 2));
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(keep), m_entries.end());
    while (m_entries.size() >= UNDO_MAX_STEPS) m_entries.erase(m_entries.begin());
    m_entries.push_back(std::move(owned));
    m_cursor = static_cast<int32_t>(2 * m_entries.size()) - 1;
    m_leftPrint = DocumentDataPrint();
    return true;
}

bool CUndoHistory::CanUndo()
{
    ClampCursor();
    return !m_entries.empty() && m_cursor > 0;
}

bool CUndoHistory::CanRedo()
{
    ClampCursor();
    const int32_t last = static_cast<int32_t>(2 * m_entries.size()) - 1;
    if (m_entries.empty() || m_cursor >= last) return false;
    // The cursor is at most 2n - 2 here, so the index is at most n - 1 and stays within the list.
    const CUndoEntry& next = *m_entries[static_cast<size_t>((m_cursor + 1) / 2)];
    // One file per kind is required, so an after-state that was never saved, or only in part, is
    // not offered.
    return next.m_after && next.m_after->m_files.size() == next.m_kinds.size() && !next.m_kinds.empty();
}

bool CUndoHistory::GetUndoName(CString& name)
{
    name.Empty();
    if (!CanUndo()) return false;
    // From cursor 5 this is entry 2, from cursor 4 entry 1. It is the same index as in Undo, and
    // the two must stay in step or the user is shown the wrong name.
    name = m_entries[static_cast<size_t>((m_cursor + 1) / 2 - 1)]->m_before->m_name;
    return true;
}

// With three entries the cursor goes 5, 4, 2, 0 and restores entries 2, 1 and 0. From an odd value
// the step's own before-state is half a step back; from an even one that state is already present,
// so the entry before it is taken.
bool CUndoHistory::Undo()
{
    if (!CanUndo()) return false;
    const size_t e = static_cast<size_t>((m_cursor + 1) / 2 - 1);
    const int32_t back = (m_cursor % 2 != 0) ? 1 : 2;
    const int result = RestoreSnapshot(m_entries[e]->m_before.get());
    if (result == RESTORE_NOTHING) return false;
    // Reached after a partial restore as well, so the cursor moves although the result is false.
    // UndoDocumentStep relies on this to tell the two failures apart.
    m_cursor -= back;
    return result == RESTORE_ALL;
}

// The mirror of Undo: with three entries, cursor 0 takes entry 0 and goes to 1, while cursor 1
// takes entry 1 and goes to 3.
bool CUndoHistory::Redo()
{
    if (!CanRedo()) return false;
    const size_t e = static_cast<size_t>((m_cursor + 1) / 2);
    const int32_t forward = (m_cursor % 2 != 0) ? 2 : 1;
    const int result = RestoreSnapshot(m_entries[e]->m_after.get());
    if (result == RESTORE_NOTHING) return false;
    m_cursor += forward;
    return result == RESTORE_ALL;
}

// Walks all points, lines and outline entries each time, so it costs time in proportion to the
// data.
bool CUndoHistory::DataAsLeft() const { return m_entries.empty() || DocumentDataPrint() == m_leftPrint; }

// Destroying the entries deletes their temporary files. Entry pointers held by a producer are
// invalid afterwards, and Push then refuses them.
void CUndoHistory::Clear()
{
    m_entries.clear();
    m_pending.reset();
    m_cursor = 0;
}

// ---- Saving ----------------------------------------------------------------

bool CUndoHistory::SaveKinds(const std::vector<int32_t>& kinds, CUndoSnapshot& snapshot)
{
    if (kinds.empty()) return false;
    BusyScope busy(*this, "履歴を保存中... ", PROGRESS_PER_FILE * kinds.size());
    // A failed kind does not stop the others, but the snapshot then has fewer files than kinds.
    // The false result ends up in m_saved, which makes Push refuse the entry.
    bool ok = true;
    for (size_t k = 0; k < kinds.size(); ++k) {
        m_progressBase = static_cast<int64_t>(PROGRESS_PER_FILE * k);
        if (auto file = SaveKind(kinds[k]))
            snapshot.m_files.push_back(std::move(file));
        else
            ok = false;
    }
    return ok;
}

// When a writer fails, the file object goes out of scope here and takes its temporary file and its
// status with it; the caller learns only that there is no file.
std::unique_ptr<CUndoTempFile> CUndoHistory::SaveKind(int32_t kind)
{
    auto file = std::make_unique<CUndoTempFile>(kind);
    bool written = false;
    switch (kind) {
    case UNDO_KIND_POINTS: written = WritePoints(*file); break;
    case UNDO_KIND_TRI_LINES: written = WriteTriLines(*file); break;
    case UNDO_KIND_OUTLINE: written = WriteOutline(*file); break;
    case UNDO_KIND_MARKED_POINTS: written = WriteMarkedPoints(*file); break;
    case UNDO_KIND_POINT_VALUES: written = WritePointValues(*file); break;
    default: break;
    }
    if (!written) return nullptr;
    return file;
}

// Each writer: the file at its full size, the placeholder count, the records one
// by one, then Finish, whose closing flush and count write must succeed too.

bool CUndoHistory::WritePoints(CUndoTempFile& file)
{
    // The loop runs from 0 to n inclusive, so with the header n + 2 records are written, the exact
    // number CheckFile demands later. The end record is not saved but made anew on restore.
    const int32_t n = g_RndCount;
    if (!CountFits(n) || !g_RndPoints) return false;
    if (!file.BeginWrite(static_cast<uint64_t>(n) + UNDO_HEADER_SLACK) || !WriteHeader(file, n)) return false;
    for (int32_t i = 0; i <= n; ++i) {
        if (!file.Write(&g_RndPoints[i])) return false;
        Pace(static_cast<uint64_t>(i), static_cast<uint64_t>(n));
    }
    return file.Finish();
}

// The two TIN flags travel in the header, as the lines cannot be read properly without them. An
// array that was never allocated makes the save fail, even with a count of 0.
bool CUndoHistory::WriteTriLines(CUndoTempFile& file)
{
    const int32_t m = g_TriLineCount;
    if (!CountFits(m) || !g_TriLines) return false;
    if (!file.BeginWrite(static_cast<uint64_t>(m) + UNDO_HEADER_SLACK) || !WriteHeader(file, m, g_TriFlag, g_TriValid))
        return false;
    for (int32_t i = 0; i <= m; ++i) {
        if (!file.Write(&g_TriLines[i])) return false;
        Pace(static_cast<uint64_t>(i), static_cast<uint64_t>(m));
    }
    return file.Finish();
}

// Needs no separate header, because entry 0 of the list is the count itself. For k = 4 the entries
// 0 to 5 are written, entry 5 showing whether the ring is closed.
bool CUndoHistory::WriteOutline(CUndoTempFile& file)
{
    if (!g_BndList) return false;
    const int32_t k = g_BndList[0];
    if (k < 0 || k > BND_LIST_MAX_POINTS) return false;
    if (!file.BeginWrite(static_cast<uint64_t>(k) + UNDO_HEADER_SLACK)) return false;
    for (int32_t i = 0; i < OutlineEntries(k); ++i) {
        if (!file.Write(&g_BndList[i])) return false;
        Pace(static_cast<uint64_t>(i), static_cast<uint64_t>(k));
    }
    return file.Finish();
}

// The file is sized for the case that all records 0 to n are marked. With 1000 points of which 3
// are marked, R is 4; the header still holds 1000, so that the old point count can be restored.
bool CUndoHistory::WriteMarkedPoints(CUndoTempFile& file)
{
    const int32_t n = g_RndCount;
    if (!CountFits(n) || !g_RndPoints) return false;
    if (!file.BeginWrite(static_cast<uint64_t>(n) + UNDO_HEADER_SLACK) || !WriteHeader(file, n)) return false;
    for (int32_t i = 0; i <= n; ++i) {
        if (IsMarked(g_RndPoints[i])) {
            stUndoMarkedPoint record{i, 0, g_RndPoints[i]};
            if (!file.Write(&record)) return false;
        }
        Pace(static_cast<uint64_t>(i), static_cast<uint64_t>(n));
    }
    return file.Finish();
}

// Has no header, as the point count is not meant to change. With nothing marked R is 0, and
// restoring such a file succeeds without touching a point.
bool CUndoHistory::WritePointValues(CUndoTempFile& file)
{
    const int32_t n = g_RndCount;
    if (!CountFits(n) || !g_RndPoints) return false;
    if (!file.BeginWrite(static_cast<uint64_t>(n) + UNDO_HEADER_SLACK)) return false;
    for (int32_t i = 0; i <= n; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        if (IsMarked(p)) {
            stUndoPointValues record{i, 0, p.Z, p.flag1, p.flag3, {}};
            std::memcpy(record.name, p.name, RND_NAME_BYTES);
            if (!file.Write(&record)) return false;
        }
        Pace(static_cast<uint64_t>(i), static_cast<uint64_t>(n));
    }
    return file.Finish();
}

// ---- Restoring -------------------------------------------------------------
// Every file of a snapshot is checked, and every array made large enough, before
// any record is copied back: a damaged file or an array that cannot grow leaves
// all data as they were. A read that fails later leaves what was copied so far.

struct CUndoHistory::Restore {
    // Borrowed from the snapshot, which has to outlive the plan.
    CUndoTempFile* file = nullptr;
    uint64_t records = 0;     // R from the file
    int32_t count = 0;        // n, m or k from the header
    int32_t triFlag = 0;      // the hole flag saved with the TIN lines
    int32_t triValid = 0;     // whether a TIN was held, saved with its lines
};

// Begins reading and uses up the header, leaving the reader at the first data record; the Restore
// methods go on from there. It writes nothing to the document. CountFits is tested before the sum
// with R, and it also keeps the int32 sum in MakeRoom from overflowing.
bool CUndoHistory::CheckFile(Restore& r)
{
    CUndoTempFile& file = *r.file;
    if (!file.BeginRead(&r.records)) return false;
    const uint64_t R = r.records;
    unsigned char header[UNDO_MARKED_POINT_BYTES];
    switch (file.m_kind) {
    case UNDO_KIND_POINTS:
    case UNDO_KIND_TRI_LINES:
        if (R == 0 || !file.Read(header)) return false;
        r.count = ReadHeader(header, &r.triFlag, &r.triValid);
        return CountFits(r.count) && R == static_cast<uint64_t>(r.count) + UNDO_HEADER_SLACK;
    case UNDO_KIND_MARKED_POINTS:
        if (R == 0 || !file.Read(header)) return false;
        r.count = ReadHeader(header);
        // R - 1 is the number of marked records, and at most n + 1 can exist, since record 0 may
        // be marked too.
        return CountFits(r.count) && R - 1 <= static_cast<uint64_t>(r.count) + 1;
    case UNDO_KIND_OUTLINE:
        if (R == 0 || !g_BndList || !file.Read(&r.count)) return false;
        return r.count >= 0 && r.count <= BND_LIST_MAX_POINTS &&
               R == static_cast<uint64_t>(OutlineEntries(r.count));
    case UNDO_KIND_POINT_VALUES:
        // There is no count to check here, so each index is tested while the records are copied
        // back.
        return R == 0 || g_RndPoints;
    default:
        return false;
    }
}

// Arrays only grow, never shrink, and the capacity is updated only after the resize succeeded. The
// other kinds need no room: the outline list has a fixed size and point values go into existing
// records.
bool CUndoHistory::MakeRoom(const Restore& r)
{
    const int32_t need = r.count + UNDO_HEADER_SLACK;   // record 0, the records, the end record
    switch (r.file->m_kind) {
    case UNDO_KIND_POINTS:
    case UNDO_KIND_MARKED_POINTS:
        if (g_RndCapacity >= need && g_RndPoints) return true;
        if (ResizeRndArray(need) != 0) return false;
        g_RndCapacity = need;
        return true;
    case UNDO_KIND_TRI_LINES:
        if (g_TriLineCapacity >= need && g_TriLines) return true;
        if (ResizeTriLineArray(need) != 0) return false;
        g_TriLineCapacity = need;
        return true;
    default:
        return true;
    }
}

// Works in three passes over the files: check all, make room for all, then copy. Up to the third
// pass a failure returns RESTORE_NOTHING with the data unchanged; from there on the result is
// RESTORE_ALL or RESTORE_PART.
int CUndoHistory::RestoreSnapshot(CUndoSnapshot* snapshot)
{
    if (!snapshot || snapshot->m_files.empty()) return RESTORE_NOTHING;
    BusyScope busy(*this, "復元中... ", PROGRESS_PER_FILE * snapshot->m_files.size());
    std::vector<Restore> plan;
    for (const auto& file : snapshot->m_files) {
        Restore r;
        r.file = file.get();
        if (!r.file || !CheckFile(r)) return RESTORE_NOTHING;
        plan.push_back(r);
    }
    for (const Restore& r : plan)
        if (!MakeRoom(r)) return RESTORE_NOTHING;
    bool ok = true;
    for (size_t k = 0; k < plan.size(); ++k) {
        m_progressBase = static_cast<int64_t>(PROGRESS_PER_FILE * k);
        Restore& r = plan[k];
        bool restored = false;
        switch (r.file->m_kind) {
        case UNDO_KIND_POINTS: restored = RestorePoints(r); break;
        case UNDO_KIND_TRI_LINES: restored = RestoreTriLines(r); break;
        case UNDO_KIND_OUTLINE: restored = RestoreOutline(r); break;
        case UNDO_KIND_MARKED_POINTS: restored = RestoreMarkedPoints(r); break;
        case UNDO_KIND_POINT_VALUES: restored = RestorePointValues(r); break;
        default: break;
        }
        // Finish stands first so that it runs for each file, even after a failed read. One kind
        // that fails does not keep the next ones from being restored.
        ok = r.file->Finish() && restored && ok;
    }
    // Points or TIN lines put back: the TIN's memory order follows them.
    if (std::any_of(plan.begin(), plan.end(), [](const Restore& r) {
            return r.file->m_kind == UNDO_KIND_POINTS || r.file->m_kind == UNDO_KIND_TRI_LINES;
        }))
        RenewDocumentTinOrder();
    // The picks name points by number: after points were put back those numbers
    // mean other points or none, so the chains and picks go with their marks.
    if (std::any_of(plan.begin(), plan.end(), [](const Restore& r) {
            return r.file->m_kind == UNDO_KIND_POINTS || r.file->m_kind == UNDO_KIND_MARKED_POINTS;
        })) {
        ClearPickedPoints();
        ResetSelection();
    }
    // What was put back may differ from the files (a save may lie between the
    // step and now), or be what they hold again.
    uint32_t parts = 0;
    for (const Restore& r : plan)
        parts |= r.file->m_kind == UNDO_KIND_TRI_LINES ? DATA_PART_TIN
                 : r.file->m_kind == UNDO_KIND_OUTLINE ? DATA_PART_OUTLINE
                                                       : DATA_PART_POINTS;
    MarkPutBack(parts);
    // Taken after a partial restore too, so that the next undo is not refused because of what this
    // one wrote.
    m_leftPrint = DocumentDataPrint();
    return ok ? RESTORE_ALL : RESTORE_PART;
}

// Count and end record are set before the records, so a read that fails midway still leaves an
// array that ends properly at n. It needs the room made by MakeRoom.
bool CUndoHistory::RestorePoints(Restore& r)
{
    const int32_t n = r.count;
    g_RndCount = n;
    WriteRndEndRecord(g_RndPoints, n);
    for (int32_t i = 0; i <= n; ++i) {
        if (!r.file->Read(&g_RndPoints[i])) return false;
        Pace(static_cast<uint64_t>(i), static_cast<uint64_t>(n));
    }
    return true;
}

bool CUndoHistory::RestoreTriLines(Restore& r)
{
    const int32_t m = r.count;
    g_TriLineCount = m;
    // The hole flag says how the lines' signs read, and the TIN flag whether they
    // are a TIN (none, or one that stopped part way, is not): both go back with them.
    g_TriFlag = r.triFlag;
    g_TriValid = r.triValid;
    WriteTriLineEndRecord(g_TriLines, m);
    for (int32_t i = 0; i <= m; ++i) {
        if (!r.file->Read(&g_TriLines[i])) return false;
        Pace(static_cast<uint64_t>(i), static_cast<uint64_t>(m));
    }
    return true;
}

// Starts at entry 1 because CheckFile has already read entry 0 as the count; reading it again
// would shift all entries by one.
bool CUndoHistory::RestoreOutline(Restore& r)
{
    const int32_t k = r.count;
    g_BndList[0] = k;
    // The points and the entry after them: the ring comes back closed or open as it was.
    for (int32_t i = 1; i < OutlineEntries(k); ++i) {
        if (!r.file->Read(&g_BndList[i])) return false;
        Pace(static_cast<uint64_t>(i), static_cast<uint64_t>(k));
    }
    return true;
}

// Puts back only the records that were marked when saved; other points keep their present content.
// Each index is checked against the saved n, for which MakeRoom has made the array large enough.
bool CUndoHistory::RestoreMarkedPoints(Restore& r)
{
    const int32_t n = r.count;
    for (uint64_t j = 1; j < r.records; ++j) {
        stUndoMarkedPoint record;
        if (!r.file->Read(&record) || record.index < 0 || record.index > n) return false;
        g_RndPoints[record.index] = record.point;
        Pace(static_cast<uint64_t>(record.index), static_cast<uint64_t>(n));
    }
    // Set after the loop, so a failed read leaves the present count alone. Points added behind n
    // since the step drop out here.
    g_RndCount = n;
    WriteRndEndRecord(g_RndPoints, n);
    return true;
}

// Changes only the height, flags and name; coordinates X and Y and the state bits stay. The index
// is checked against the present count, so it fails if the points have become fewer than the step
// knew.
bool CUndoHistory::RestorePointValues(Restore& r)
{
    for (uint64_t j = 0; j < r.records; ++j) {
        stUndoPointValues record;
        if (!r.file->Read(&record) || record.index < 0 || record.index > g_RndCount) return false;
        stRndPoint& p = g_RndPoints[record.index];
        p.Z = record.Z;
        p.flag1 = record.flag1;
        p.flag3 = record.flag3;
        std::memcpy(p.name, record.name, RND_NAME_BYTES);
        Pace(static_cast<uint64_t>(record.index), static_cast<uint64_t>(g_RndCount));
    }
    return true;
}

// ---- Producers -------------------------------------------------------------

CUndoHistory* g_MainViewUndo = nullptr;

void ClearUndoHistoryOfMainView()
{
    if (g_MainViewUndo) g_MainViewUndo->Clear();
}

// The name is fetched first because Clear destroys the entry that holds it, and the message still
// needs it. With nothing to undo it returns false without a message.
bool UndoDocumentStep(CUndoHistory& history)
{
    CString name;
    if (!history.GetUndoName(name)) return false;
    if (!history.DataAsLeft()) {
        history.Clear();
        ReportStepRefused(name);
        return false;
    }
    CString text;
    // A snapshot that cannot come back (a damaged file, an array that cannot
    // grow) changes nothing and keeps the cursor; one that broke off on the way
    // has moved it and left part of the data put back.
    const int32_t cursor = history.Cursor();
    if (history.Undo()) return true;
    text.Format(history.Cursor() == cursor ? "\"%s\" を元に戻せませんでした。データは変わっていません。"
                                           : "\"%s\" を元に戻せませんでした。データは一部だけ戻されています。",
                name.GetString());
    ReportMessage(text, MB_ICONERROR);
    return false;
}

void ReportStepRefused(const char* name)
{
    CString text;
    text.Format("\"%s\" の後でデータが変更されたため、元に戻せません。", name ? name : "");
    ReportMessage(text, MB_ICONEXCLAMATION);
}

// The result belongs to the history. The producer passes it to Push once its changes are done; if
// it never does, the next BeginStep or Clear drops the step with its files.
CUndoEntry* BeginUndoStep(CUndoHistory& history, std::vector<int32_t> kinds, const char* name,
                          const char* optionText)
{
    CUndoEntry* entry = history.BeginStep(std::move(kinds), name);
    if (entry && history.SaveSnapshot(entry)) return entry;
    // The text is formed before Clear because it depends on the number of entries held, which
    // Clear sets to 0.
    const CString text = UndoRefusedText(history, optionText);
    history.Clear();
    ReportMessage(text, MB_ICONERROR);
    return nullptr;
}

CString UndoRefusedText(const CUndoHistory& history, const char* optionText)
{
    CString text;
    if (history.EntryCount() >= UNDO_MAX_STEPS)
        text.Format("元に戻せるのは %d 回までのため、これまでの履歴を消去し、\"%s\" を解除しました。",
                    static_cast<int>(UNDO_MAX_STEPS), optionText ? optionText : "");
    else
        text.Format("\"%s\" を有効にするには, ディスクの空き容量を増やしてください。", optionText ? optionText : "");
    return text;
}
