#pragma once
// The data sets the document holds open, as other programs see them: the lock
// beside each set while it is open (platform/fs/DataSetLock.h), whether it was
// opened for reading only, and its files as they were read (size, times and
// identity; and their bytes' fingerprint where the times cannot tell a later
// write: whole-second times, or a change just made), so that a save over a set
// that changed on disk since asks first.
// The document holds two sets: the points (a point file or snapshot with its
// companions) and the alignment (".ALG" with its companions).
//
// An open runs BeginDataSetOpen before anything is read and EndDataSetOpen
// after; a save BeginDataSetSave before anything is written and EndDataSetSave
// after. The messages are the user's: the functions ask and say it themselves.

#include <functional>
#include <string>

enum DataSetKind { DATA_SET_POINTS, DATA_SET_ALIGNMENT };
// ".ALG" files are alignments, every other file points.
DataSetKind DataSetKindOf(const char* path);

// A save of the folder of the data file at path, and of the folder a save of it
// writes (links followed), that was cut short is completed or undone, and the
// temporary files of saves no program makes any more go; a set another
// program has locked is left to it (CleanUpSaveLeftovers).
void CleanUpSaveLeftoversBeside(const char* path);

// Before the set at path is read: its lock is taken and its files noted (where
// no lock can be made, the user is told so and the set opens; a lock left by a
// program of this host that is gone is taken over with a word). When
// another program has it, the user opens it read-only (Yes), opens it all the
// same (No: no lock is kept; saves then ask when the files changed), or not at
// all (Cancel: false). With the lock this program's, a save of the set that
// its former holder (another host's program) cut short is finished first.
bool BeginDataSetOpen(const char* path);
// After the read: a set that opened replaces the one of its kind (whose lock
// goes); a point file that left no alignment releases the alignment's too. A
// set that did not open takes nothing.
void EndDataSetOpen(bool opened);

// After the set at path was read, before EndDataSetOpen: whether another
// program's save changed its files while they were read (a file noted before
// the read is not the one there now) or is putting them in place now (its
// journal lies beside the data file). The read may then pair files of two
// saves (new points with the old TIN).
bool DataSetChangedWhileOpening(const char* path);
// Before the set is read again: waits (briefly) until no save is putting its
// files in place, and notes them as they are then.
void NoteDataSetOpeningAgain(const char* path);

// While the document shows a set, another program may put new files in its
// place. The native path of the held set of kind's data file ("" none held),
// and its files that changed on disk since they were read or saved and since
// they were last marked seen: each name (CP932) after "\n", empty when none.
// Files an export of this program wrote over (MayWriteOverDataSet, then
// EndDataSetWrite with written) since are no such change: they are marked
// seen then; an export that wrote nothing marks nothing.
std::string HeldDataSetTarget(DataSetKind kind);
std::string UnseenDataSetChanges(DataSetKind kind);
// The held set's files as they are now are seen: UnseenDataSetChanges names
// none of them until it changes again. A save over them still asks.
void MarkDataSetChangesSeen(DataSetKind kind);

// Called by the read of a set once its data file is read, before its
// companions are; tests set what happens then (another program's save).
void BetweenSetFiles();
void SetBetweenSetFilesHook(std::function<void()> hook);

// Before a save to path: false when it must not go on. A set opened read-only
// is not saved over (said). A save over the set held asks when one of its files
// changed on disk since it was read or saved (naming as the cause an export of
// this program let write over the set's data file since, when no file had
// changed before it, else another program); one to another name takes that
// name's lock (a lock left there by a program of this host that is gone is
// taken over with a word, as an open does), and asks when another program has
// it (where none can be made there, EndDataSetSave says so once the set is
// saved). No question asked and no lock to take: true.
bool BeginDataSetSave(const char* path);
// Before a point file is written to path by anything but the document's save
// (an export of points), or the files of the alignment set whose ".ALG" is path
// (shifted sections saved as its section files): false when it must not be.
// The set opened read-only is not written over (said); a set another program
// has open asks (default No). No lock is kept: a lock left by a program of
// this host that is gone is removed, with a word as an open says it.
bool MayWriteOverDataSet(const char* path);
// After a write MayWriteOverDataSet let go on: whether it wrote (written) or
// failed or stopped. A write over the set held is noted for the next save's
// question, and the files it wrote are seen (UnseenDataSetChanges); a write
// that did not happen changes neither.
void EndDataSetWrite(const char* path, bool written);
// Before a file of a point set that no save of the set writes (the image
// placement ".MPI" a picture of the view is given) is written or removed at
// path: false when it must not be. It belongs to the point sets of its name
// whatever their data file's extension: the set opened read-only is not written
// over (said); a set another program has open asks (default No), as
// MayWriteOverDataSet does. No lock is kept.
bool MayWritePointSetFile(const char* path);
// After the save: a saved set is the one of its kind from then on, its files
// noted as they are now (saved under another name beside which no lock could
// be made, the user is told).
void EndDataSetSave(const char* path, bool saved);

// The set of path's kind held is path's and was opened for reading only.
bool IsDataSetReadOnly(const char* path);
// Every lock goes and nothing is held (the document's end, the program's exit).
void ReleaseDataSets();
// The point set is no longer held, its lock gone (a new document); the
// alignment set too when the document holds no alignment any more (a new
// document keeps the alignment, and with it its set as it was opened).
void ReleasePointSet();
// The set of one kind is no longer held, its lock gone (its data were replaced by
// data read from elsewhere).
void ReleaseDataSet(DataSetKind kind);

// Files the document reads and saves one at a time, apart from the data sets:
// the mesh (".MSH") and the drawing of the vector tools (".DXF"). No lock is
// kept for them (a drawing is mostly a background map many programs read, and
// each save names its file anew); each file read or saved is noted as the
// set's files are, so that a save over one that changed on disk since asks.
enum HeldFileKind { HELD_FILE_MESH, HELD_FILE_DRAWING };
// The file at path was read into the document or saved from it: noted as it is now.
void NoteHeldFile(HeldFileKind kind, const char* path);
// Before a save of kind to path: when path is a file noted and it changed on
// disk since, the user decides (default No). False when it must not be written.
bool MaySaveOverHeldFile(HeldFileKind kind, const char* path);
