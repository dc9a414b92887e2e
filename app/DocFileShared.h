#pragma once
// What the document-file routines share: the busy state around a long read or
// write, the progress bar their readers step, companion names and messages,
// the save set companions are written through, and the companions an open
// could not read.

#include "app/DocFileFormats.h"
#include "app/Feedback.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>

class CSaveSet;

// Wait cursor and a disabled main frame while it lives; both restored on every exit.
class CDocFileBusy {
public:
    CDocFileBusy();
    ~CDocFileBusy();
    CDocFileBusy(const CDocFileBusy&) = delete;
    CDocFileBusy& operator=(const CDocFileBusy&) = delete;
};

// The status-bar progress bar of one read or write, stepped through Progress():
// at most one update per 110 ms.
class CFileProgress {
public:
    CFileProgress(const char* message, uint64_t maximum);
    stFileProgress Progress() { return {&CFileProgress::Step, this}; }
    ProgressFeedback& Pacer() { return *m_pace; }
    // The text beside the bar from now on.
    void SetMessage(const char* text) { m_pace->SetMessage(text); }

private:
    static void Step(void* self, uint64_t done);
    std::unique_ptr<ProgressFeedback> m_pace;
};

// Drive, folder and name of path with ext ("." included); empty when that is
// no path of the system's length.
std::string CompanionOf(const char* path, const char* ext);
// The same into out (MAX_PATH bytes).
void CompanionPath(const char* path, const char* ext, char* out);

// While one lives, the messages of the document files name shown for every
// file in folder: a file the program made from the user's file (in a private
// work folder) is told by the user's file. One at a time.
class CShownFileName {
public:
    CShownFileName(const std::string& folder, const std::string& shown);
    ~CShownFileName();
    CShownFileName(const CShownFileName&) = delete;
    CShownFileName& operator=(const CShownFileName&) = delete;
};
// path as the messages name it ("(名前なし)" for none).
const char* ShownFileName(const char* path);

// Messages of the document files; path may be null (a stream without a name).
void ShowFileRefused(const char* path, const stFileCheck& why);
// The lines of a point file that were no points and not read: how many, and the first of them.
void ShowSkippedLines(const char* path, const stRndReadCount& read);
void ShowWriteFailed(const char* path);
// Triangles of the TIN turned over or without area on the coordinates of the
// point file path: how many, the point numbers of the first, and that the TIN
// should be made again. saved: the set was just saved and its coordinates as
// written turn them (they come back so when it is read); else the set was read
// so (its TIN is kept as read).
void ShowTurnedTriangles(const char* path, int32_t count, const int32_t first[3], bool saved);
// A settings file with a line that could not be read (the other lines were):
// names the file and the line, and that the file is left as it is.
void ShowSettingsLineUnread(const char* path, const stFileCheck& why);
void ShowNoMemory();
// "三角網用のメモリを確保できませんでした。": the TIN-line array cannot grow for a file.
void ShowTinNoMemory();

// The TIN lines of the ".tri" beside path (its drive, folder and name): 1 with
// every record read, 0 when there is nothing to read (no such file, no line in
// it), -1 when it is damaged or too large for memory (named in a message, after
// beforeMessage ran).
int ReadTriCompanion(const char* path, std::vector<stTriLine>* records,
                     const std::function<void()>& beforeMessage = {});
// The TIN companion triPath of a point file whose line `line` was no point and
// had points after it (stRndReadCount::movedAt) is not taken: said, naming it,
// the line and why. merged: a merge that took the points; else an open that
// leaves the file as it is.
void ShowTinNotPaired(const char* triPath, int64_t line, bool merged);
// Triangles of such records turned over or without area on the points they
// were read with (points[1..pointCount], numbered as in the point file beside
// them) are told as a data set's own read tells them (ShowTurnedTriangles,
// naming path and the file's point numbers, after beforeMessage ran); the
// lines are kept as read.
void WarnOfTurnedCompanionTriangles(const char* path, const stRndPoint* points, int32_t pointCount,
                                    const std::vector<stTriLine>& records,
                                    const std::function<void()>& beforeMessage = {});

// Point v (any sign) of such a ".tri", whose point file held fileCount points,
// by the number it has once those points follow the base points in memory; 0
// when the file has no such point (0 itself, or beyond fileCount).
inline int32_t MergedPoint(int32_t v, int32_t base, int32_t fileCount)
{
    const int64_t k = std::llabs(static_cast<int64_t>(v));
    return (k >= 1 && k <= fileCount) ? static_cast<int32_t>(base + k) : 0;
}


// fclose of a written stream: true when everything written reached the file.
bool CloseWrittenStream(FILE* fp);

// Records the point block holds (0 without a block).
int32_t RndBlockRecords();

// ---- Companions in a save ------------------------------------------------------------------
//
// A companion of the data set joins the save set of the points with one call:
// OpenSaveSetFile for a file it writes (or CSaveSet::Add for one it copies),
// RemoveFromSaveSet when it has nothing to hold. It is then put in place with
// the points, or not at all.

// The stream that writes the file replacing target in set; null when it cannot
// be made (message shown, the set failed).
FILE* OpenSaveSetFile(CSaveSet& set, const char* target, const char* mode);
// Closes a stream of OpenSaveSetFile: true when all written reached the file;
// false with the message naming target and the set failed.
bool CloseSaveSetFile(CSaveSet& set, FILE* fp, bool written, const char* target);
// target goes with the save (a companion with nothing to hold). A companion the
// open could not read stays, or at another place is carried there as it is
// (CarryUnreadCompanion). False when it cannot go (message shown, the set failed).
bool RemoveFromSaveSet(CSaveSet& set, const char* target);
// A save to another place than the data set read (Save As, another folder):
// the companion of target's kind (extension) that the open could not read, so
// that the new set holds what the user had instead of an emptied file; "" when
// there is none, or when target is that companion itself.
std::string UnreadSourceFor(const char* target);
// Carries that companion into set at target, its bytes unchanged. CARRY_NONE:
// there is none; CARRY_DONE: copied, or left out when it has no bytes to take
// (a folder, a FIFO, a link loop); CARRY_FAILED: the copy failed (message
// naming target shown, the set failed). EndCompanionSave names what was carried.
enum CompanionCarry { CARRY_NONE, CARRY_DONE, CARRY_FAILED };
CompanionCarry CarryUnreadCompanion(CSaveSet& set, const char* target);
// A companion the open could not read is replaced only when the user agrees:
// true to go on writing target, false when the save stops (nothing is written).
bool MayReplaceCompanion(const char* target);

// What a save does with one companion, from whether the open read it and
// whether its store holds anything now: a companion that was read is written;
// one that was not read is left as it is while its store is empty (the store
// holds nothing of the file, so writing it would only empty the file), and
// replaced only when the user agrees once the store holds new data. A save to
// another place carries the unread companion there while the store is empty
// (COMPANION_CARRY, CarryUnreadCompanion) and writes the new data when it holds some.
enum CompanionSave { COMPANION_WRITE, COMPANION_LEAVE, COMPANION_STOP, COMPANION_CARRY };
CompanionSave ChooseCompanionSave(const char* target, bool storeHolds);
// After a save of the data file at path: on success the companions the user
// agreed to replace count as read from then on, the companions carried to the
// new place count as unread there, and the unread companions of the saved set
// (those beside path with one of extensions, ".TRI") that the save left as
// they were, and those it carried, are named in one message. A failed save
// only forgets the agreements and what it carried.
void EndCompanionSave(const char* path, bool saved, std::span<const char* const> extensions);

// ---- Companions an open could not read ----------------------------------------------------

// Opens a companion for reading. Null when it does not exist, or (with a
// message naming it, and noted as unread) when it is there but cannot be opened:
// a folder, a FIFO or device, a link loop, no permission.
FILE* OpenCompanionForReading(const char* path, const char* mode);
// The same for any file to be read; only a companion is noted as unread (and
// its message says the file is left as it is). errno as the open left it.
FILE* OpenFileForReading(const char* path, const char* mode, bool companion);
// The same for a file the program keeps as it is when it cannot be read (its
// message says so); nothing is noted.
FILE* OpenKeptFileForReading(const char* path, const char* mode);
// A companion that was there but refused (message naming it and what is wrong)
// and noted as unread.
void ShowCompanionRefused(const char* path, const stFileCheck& why);
// Forgets the unread companions of the previous data set; an open calls it first.
void ForgetUnreadCompanions();
// Forgets those with one of extensions (".RSN"): the open of one data set of a
// document that holds two (points and alignment) leaves the other's.
void ForgetUnreadCompanions(std::span<const char* const> extensions);
// A companion that is there but was not read (its message shown).
void NoteUnreadCompanion(const char* path);
// A companion the open skipped or refused: noted when it is there (a file,
// a link or anything else of that name), nothing when there is none.
void NoteUnreadIfPresent(const char* path);
bool IsUnreadCompanion(const char* path);
