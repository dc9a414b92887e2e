#pragma once
// The document's own files: the random points (".RND") with their outline
// (".BND") and TIN (".TRI") companions, the viewer snapshot (".VEW", also the
// backups), the contour companions (".CT1"/".CT2") and the backup settings file.
// These routines read and write the global arrays, show the progress bar and
// report failures in message boxes; the byte layouts are in DocFileFormats.h.
//
// Rules every reader keeps: a file is checked whole (counts against its size,
// every index against the point count) before an array changes, so a damaged
// file is refused with a message that names the file and what is wrong, and the
// data held before stay as they were. Every writer reports a failed write
// (the file could not be made, the disk is full, a value has no exact text) with
// a message and its failure result.

#include "app/DocFileFormats.h"

#include <cstdint>
#include <cstdio>
#include <functional>

class CArchive;
class CSaveSet;

// ---- Document paths and the elevation range ----------------------------------------

extern char g_DataFilePath[MAX_PATH];   // the current data file; empty when none
extern char g_DataName[MAX_PATH];       // its name without folder and extension
extern char g_DataFolder[MAX_PATH];     // its drive and folder, without the trailing separator
extern char g_ProgramFolder[MAX_PATH];  // the folder of the program, with its trailing separator
// g_DataFolder from the drive and folder of path.
void SetDataFolderOf(const char* path);
extern double g_RndZMin;                // elevation range of the points that take part in the TIN
extern double g_RndZMax;

// Over the points whose flag1 and flag2 are 0: g_RndZMin and g_RndZMax (both 0
// when none qualifies: the range held before belongs to other data); then the
// contour defaults: low and high are the integer parts of the range, the interval
// 1 below 50 m of range, 2 below 100 m, else 5, and the index interval 5 times
// the interval.
void SetElevationRangeAndContourDefaults();
// The lowest and highest height of points[1..last] (to the end mark) whose flag1
// and flag2 are 0, into *low and *high; false, both untouched, when none is.
bool ElevationRangeInUse(const stRndPoint* points, int32_t last, double* low, double* high);

// ---- Random-point text ".RND" ----------------------------------------------------------

// Writes the header and every point through the storing archive. -1 written; 0
// nothing to write (g_RndValid 0); 1 failed: the file could not be written or a
// point has a value without an exact text in its columns (message shown; the
// file is incomplete).
int WriteRndFile(CArchive& ar);

// ReadRndLines with the status-bar progress (" count / capacity"). dest is record
// 1 of an array holding capacity + 2 records from there on.
bool ReadRndText(FILE* fp, stRndReadCount* pair, int32_t* zone, int32_t capacity, stRndPoint* dest);

// Reads the points of an open text stream into g_RndPoints (the undo history is
// emptied first; g_PlaneZone from the header). 0 read (g_RndCount set); a
// positive number of lines still to read (the array must grow by them and the
// file be read again); -1 failed (null stream, no room, a read error).
int ReadRndFromStream(FILE* fp);

// A point file is checked before anything is replaced (CheckRndStream): -1 with
// a message when it is refused, else 0 (also when it does not open: the load
// reports that). The document calls it before it sizes the arrays for a new file.
int CheckRndFile(const char* path);

// Loads g_DataFilePath with its ".tri" and ".bnd" companions (found in any
// letter case), the elevation range and the contour defaults, and makes the
// data folder the current folder; one message then names the lines that were
// no points. -1 loaded; 0 failed: a refused file (no point in it, too long a
// line, not text) changes nothing but g_DataFilePath (emptied); an unreadable
// one leaves no points; no memory for the points shows "メモリーが不足しています。".
int LoadRndDocument();

// ---- Outline ".BND" and TIN ".TRI" ----------------------------------------------------------

// The companions of g_DataFilePath join the save set of its points (see
// DocFileShared.h). A companion the open could not read is never removed, and
// replaced only when the user agrees.

// Writes g_BndList to the ".BND" of g_DataFilePath through set. -1 written; 0
// empty outline (the file goes with the save); 1 failed or declined (message
// shown; the set failed or is to be given up).
int WriteBndFile(CSaveSet& set);
// Reads the outline from an open text stream (path names the file in messages).
// The list is emptied first. 0 read (outline points get state 1); -1 for a null
// stream or a refused file (message shown, the file noted as unread; the outline
// stays empty).
int ReadBndFile(FILE* fp, const char* path = nullptr);

// Writes the TIN to the ".TRI" of g_DataFilePath through set. 0 written; -1 no
// TIN (g_TriValid 0: the file goes with the save); 1 failed or declined.
int WriteTriFile(CSaveSet& set);
// Reads the TIN from an open binary stream into g_TriLines, growing the array
// only after every record was checked, and g_TriFlag from its header. 0 read;
// -1 for a null stream or a count of 0 (no TIN), or a file not read: an array
// that cannot grow ("三角網用のメモリを確保できませんでした。") or a refused file
// (message shown, the file noted as unread; the lines and their count stay as
// they were, but for a file that changes while it is read: then no lines).
int ReadTriFile(FILE* fp, const char* path = nullptr);

// Reads an outline given as coordinate lines ("X,Y[,Z]") into the emptied
// g_BndList: each vertex takes the first point within 0.001 m in plan (its
// flags 1 and 2 cleared, state 1) or a new point. Stops at the end, an empty
// line or a full outline list (message shown). A line that is no coordinate,
// or a last line the file ends inside right after a comma (cut), refuses the
// whole file before anything changes (named in a message with its line, path
// may be null). beforeChange runs once the whole file was read,
// before the first change (a caller empties the outline there); pointsChanged,
// when given, tells whether a point was added or had its flags cleared. Closes
// the stream. True when the file was read.
bool ReadBndText(FILE* fp, const char* path = nullptr, const std::function<void()>& beforeChange = {},
                 bool* pointsChanged = nullptr);

// ---- Viewer snapshot ".VEW", contour companions, backup settings ----------------------------

// Writes the points, the TIN (none while g_TriValid is 0) and the outline into
// an open binary stream and closes it. 0 written; -1 failed (message naming
// path, when given).
int WriteVewFile(FILE* fp, const char* path = nullptr);
// Writes the snapshot beside path and puts it in place whole: a failed write
// keeps the old file. True when written; false with a message naming path.
bool WriteVewFileWhole(const char* path);
// Replaces points, TIN and outline by a snapshot, then copies its ".ct1" over the
// contour work file and sets the elevation range and the contour defaults.
// 0 read; -1 not opened (no message: the callers report it), refused or no
// memory (message shown; the data stay as they were).
int ReadVewFile(const char* path);

// Copies the two contour work files to the ".CT1" and ".CT2" of path through
// set. 0 copied; -1 no contours (the files there stay, and contour files the
// open could not read are carried to another place; after the ground was
// replaced, g_ContourFilesStale, the files there are removed); 1 a copy or a
// removal failed (message shown, the set failed).
int CopyContourFiles(const char* path, CSaveSet& set);
// Copies the ".ct1"/".ct2" of g_DataFilePath over the contour work files and
// reads the four contour parameters from the level index.
void LoadContFiles();

// The four lines of the parameter file g_ParamFilePath. Write: -1 written, 0 not
// (cannot open or write). Read: -1 read, 0 the file cannot be opened; a line
// that could not be read is told, naming the file and the line, and marks the
// file g_ParamFileDamaged.
int WriteBackupSettings();
int ReadBackupSettings();
