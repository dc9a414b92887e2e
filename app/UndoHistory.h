#pragma once
// The undo history of the main view: before a long operation changes the data,
// the arrays it may touch are copied into temporary files; Undo copies them back.
//
// A step saves a list of data kinds (UNDO_KIND_*), one temporary file per kind.
// File layout (little-endian): an 8-byte record count R, then R records back to
// back. Records per kind, with n points, m TIN lines and k outline points:
//   1 points        64 B  header {n, zeros}, then stRndPoint 0..n        R = n + 2
//   2 TIN lines     20 B  header {m, g_TriFlag, g_TriValid, zeros},
//                         then stTriLine 0..m                            R = m + 2
//   3 outline        4 B  g_BndList entries 0..k + 1 (entry 0 is k, entry
//                         k + 1 the closing copy or not; 0..k for a full
//                         list)                                          R = k + 2
//   4 marked points 72 B  header {n}, then {index, 4 unused, stRndPoint}
//                         for every point with RND_STATE_MARKED          R = 1 + marked
//   5 their values  32 B  {index, 4 unused, Z, flag1, flag3, name}       R = marked
// A file is created at recordSize x (N + 2) bytes (N the live count of its array)
// before the first record is written.
//
// The cursor counts half steps: with n entries it runs from 0 to 2n - 1; odd
// 2m + 1 means the data are as after entry m, even 2m as before entry m. Every
// operation clamps it into that range first.
//
// Files live in the program's private temporary folder (GetTempPath: mode 0700,
// per user and process) with unique names (mode 0600); what a crash leaves there
// goes at the next start. At most five steps are held.
//
// Only the state before a step is saved, so Redo is offered only for a step
// whose after-state was saved, and no step saves one: Redo is never offered.

#include "platform/base/CString.h"
#include "platform/base/Win32Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPacketFileIn;
class CPacketFileOut;
class ProgressFeedback;

constexpr int32_t UNDO_KIND_POINTS = 1;
constexpr int32_t UNDO_KIND_TRI_LINES = 2;
constexpr int32_t UNDO_KIND_OUTLINE = 3;
constexpr int32_t UNDO_KIND_MARKED_POINTS = 4;
constexpr int32_t UNDO_KIND_POINT_VALUES = 5;

constexpr size_t UNDO_MAX_STEPS = 5;

// Record size of a kind; 0 for an unknown kind.
uint32_t UndoRecordSize(int32_t kind);

// CUndoTempFile::m_status
constexpr int32_t UNDO_STATUS_OK = 0;
constexpr int32_t UNDO_STATUS_DISK_FULL = 1;         // too little free room on the disk
constexpr int32_t UNDO_STATUS_NO_TEMP_FOLDER = 2;
constexpr int32_t UNDO_STATUS_IO_FAILED = 3;         // name, open, mapping, read or write failed
constexpr int32_t UNDO_STATUS_NO_STREAM = 9;         // no packet writer or reader
constexpr int32_t UNDO_STATUS_WRONG_MODE = 13;

// CUndoTempFile::m_mode
constexpr int32_t UNDO_MODE_IDLE = 0;
constexpr int32_t UNDO_MODE_WRITING = 1;
constexpr int32_t UNDO_MODE_READING = 2;

// One snapshot file of one data kind. The file is deleted with the object.
class CUndoTempFile {
public:
    // Takes the temporary folder; status UNDO_STATUS_NO_TEMP_FOLDER when there is none.
    explicit CUndoTempFile(int32_t kind);
    ~CUndoTempFile();
    CUndoTempFile(const CUndoTempFile&) = delete;
    CUndoTempFile& operator=(const CUndoTempFile&) = delete;

    // Makes a unique file of `bytes` bytes in the temporary folder with a packet
    // writer and reader on it. Refused at once after any earlier failure.
    bool Create(uint64_t bytes);
    // Room for `bytes` more on the disk of the temporary folder: what is free to
    // the user less bytes, in whole MiB, must be more than a tenth of the disk's
    // whole MiB.
    bool HasDiskRoom(uint64_t bytes) const;

    // Writing: Create for `capacityRecords` records, then the placeholder count.
    bool BeginWrite(uint64_t capacityRecords);
    // One record to the packet writer; count + 1.
    bool Write(const void* record);
    // Reading: the record count R from offset 0 into *records (and m_count),
    // checked against the file's size.
    bool BeginRead(uint64_t* records);
    // One record from the packet reader; count - 1. False when none is left.
    bool Read(void* record);
    // Writing: writes the records still buffered and then the record count at
    // offset 0; false when either write fails. Then idle.
    bool Finish();

    int32_t m_kind;
    CString m_path;                  // "" until a name was made
    HANDLE m_file;
    uint32_t m_recordSize;
    CString m_tempFolder;            // with its trailing separator
    uint64_t m_count = 0;            // records written, or records left to read
    std::unique_ptr<CPacketFileOut> m_writer;
    std::unique_ptr<CPacketFileIn> m_reader;
    int32_t m_status = UNDO_STATUS_OK;
    int32_t m_mode = UNDO_MODE_IDLE;
};

// One state of the data: the step name and one file per saved kind, in the order
// of the kinds.
class CUndoSnapshot {
public:
    explicit CUndoSnapshot(const char* name) : m_name(name ? name : "") {}
    CString m_name;
    std::vector<std::unique_ptr<CUndoTempFile>> m_files;
};

// One step: the states before and after it and the kinds they hold.
class CUndoEntry {
public:
    CUndoEntry(std::vector<int32_t> kinds, const char* name);
    std::unique_ptr<CUndoSnapshot> m_before;
    std::unique_ptr<CUndoSnapshot> m_after;
    std::vector<int32_t> m_kinds;
    bool m_saved = false;            // every kind of the before-state is in its file
};

class CUndoHistory {
public:
    CUndoHistory();
    ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // A new pending step saving `kinds` under `name`; a step still pending is
    // dropped. The history keeps it until Push, the next BeginStep or Clear.
    CUndoEntry* BeginStep(std::vector<int32_t> kinds, const char* name);
    // Writes every kind of the entry into its before-state. Refused (false, no
    // file written) when UNDO_MAX_STEPS steps are held or the entry is null. False
    // when any kind could not be written completely, its count included.
    bool SaveSnapshot(CUndoEntry* entry);
    // Appends the pending entry, saved, as the newest step, after dropping the
    // steps that were undone and, when the history is full, the oldest. An entry
    // whose before-state was not saved is refused and dropped; one pushed before,
    // or one no longer pending (dropped by Clear or a later BeginStep), is
    // refused. The cursor ends at 2n - 1.
    bool Push(CUndoEntry* entry);

    // Restores the before-state of entry ceil(cursor / 2) - 1; the cursor moves
    // back by one from an odd value, by two from an even one. When the state
    // cannot be brought back at all (a damaged file, an array that cannot grow)
    // nothing is changed, the cursor included. False when not possible or not
    // fully restored.
    bool Undo();
    // Restores the after-state of entry ceil(cursor / 2) when CanRedo.
    bool Redo();
    bool CanUndo();
    // A step can be redone only when its after-state was saved.
    bool CanRedo();
    // The name of the step Undo would take back; false and "" when none.
    bool GetUndoName(CString& name);
    // Drops every step and the pending one with their files; cursor 0.
    void Clear();
    // The data the steps save (the points' own fields, the TIN lines' point
    // fields, the outline) are as the history last left them: at the newest Push
    // or the last Undo or Redo. True while no step is held.
    bool DataAsLeft() const;

    size_t EntryCount() const { return m_entries.size(); }
    int32_t Cursor() const { return m_cursor; }

private:
    void ClampCursor();
    bool SaveKinds(const std::vector<int32_t>& kinds, CUndoSnapshot& snapshot);
    std::unique_ptr<CUndoTempFile> SaveKind(int32_t kind);
    bool WritePoints(CUndoTempFile& file);
    bool WriteTriLines(CUndoTempFile& file);
    bool WriteOutline(CUndoTempFile& file);
    bool WriteMarkedPoints(CUndoTempFile& file);
    bool WritePointValues(CUndoTempFile& file);

    struct Restore;
    int RestoreSnapshot(CUndoSnapshot* snapshot);
    bool CheckFile(Restore& r);
    bool MakeRoom(const Restore& r);
    bool RestorePoints(Restore& r);
    bool RestoreTriLines(Restore& r);
    bool RestoreOutline(Restore& r);
    bool RestoreMarkedPoints(Restore& r);
    bool RestorePointValues(Restore& r);

    class BusyScope;
    void Pace(uint64_t recordNo, uint64_t total);

    std::unique_ptr<CUndoEntry> m_pending;
    COLORREF m_barColor;
    int64_t m_progressBase = 0;
    ProgressFeedback* m_pacer = nullptr;
    std::vector<std::unique_ptr<CUndoEntry>> m_entries;
    int32_t m_cursor = 0;
    uint64_t m_leftPrint = 0;        // DocumentDataPrint as the history last left the data
};

// Why a new step is refused, for the message that `optionText` is turned off:
// the history already holds UNDO_MAX_STEPS steps, else (too little disk room, a
// failed write) more free disk space is asked for. Ask before the history is
// emptied.
CString UndoRefusedText(const CUndoHistory& history, const char* optionText);

// A producer's start of an undoable step: BeginStep and SaveSnapshot. When the
// step is refused (UNDO_MAX_STEPS steps held, too little disk room, a failed
// write) the history is emptied, so the next step starts over, and the user is
// told why (UndoRefusedText); the result is then null and the producer turns
// its option off. The data are untouched either way.
CUndoEntry* BeginUndoStep(CUndoHistory& history, std::vector<int32_t> kinds, const char* name,
                          const char* optionText);

// The undo of the frame's command and of the breakline window's back button. A
// step puts back whole arrays, so when the data changed after the history last
// left them (a data set opened or imported over them, points or the TIN edited
// by another command) an undo would put older data over that work: the history
// is emptied instead, the user told, and false returned. Otherwise Undo; when
// that fails the user is told whether the data stayed as they were or were
// put back only in part.
bool UndoDocumentStep(CUndoHistory& history);

// The document's data as the undo steps save them: the points' coordinates, file
// flags and names (not the work fields and state bits the drawing and the picks
// change), the TIN lines' point fields and the outline list with the entry that
// closes it or not, with their counts.
// A tool that keeps a step back of its own keeps this print as the step left the
// data: record numbers the step holds name the same records only while it holds.
uint64_t DocumentDataPrint();
// Tells the user that the step `name` is not taken back because the data
// changed after it.
void ReportStepRefused(const char* name);

// The undo history of the main view while there is one (the view sets it).
extern CUndoHistory* g_MainViewUndo;
// Empties the undo history of the main view (a new point set makes its steps
// meaningless).
void ClearUndoHistoryOfMainView();
