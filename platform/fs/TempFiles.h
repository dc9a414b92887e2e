#pragma once
// Temporary folder and names. Temporary files live in a private folder of this
// user and process:
//   ${TMPDIR:-/tmp}/terrava-<uid>/<pid>-<start>/
// Both levels are mode 0700 and checked to be real folders owned by us; when the
// per-user folder exists but is not ours or not private, a fresh folder made by
// mkdtemp (terrava-<uid>-XXXXXX) stands in for it. <start> is the process's
// start time, so a folder is known as stale once its process is gone even when
// the process id is used again.

#include "platform/base/Win32Types.h"

// The private temporary folder, CP932, ending in '/'; created when missing.
// Returns the length without the terminator, or the size needed (with it) when
// size is too small, or 0 on failure.
DWORD GetTempPath(DWORD size, char* out);

// Name "<dir>/<prefix><hex>.tmp": up to three characters of prefix, then unique
// in upper-case hex. With unique 0 a free number is found and the file is
// created (O_EXCL, mode 0600), so the name is ours; else only the name is made
// from the low 16 bits of unique. out holds MAX_PATH bytes. Returns the number
// used, 0 on failure (ERROR_DIRECTORY when dir does not exist).
UINT GetTempFileName(const char* dir, const char* prefix, UINT unique, char* out);

// A name "<folder><prefix><random>" that does not exist at the time of the call,
// in dir when that is an existing folder, else in the private temporary folder;
// malloc'ed (the caller frees it), null on failure. The file is not created, so
// prefer GetTempFileName with unique 0 where a file is wanted at once.
char* MakeUniqueTempName(const char* dir, const char* prefix);
// The same under the C runtime name the application calls.
inline char* _tempnam(const char* dir, const char* prefix) { return MakeUniqueTempName(dir, prefix); }

// Removes what crashed runs left in the per-user folder: the folders of
// processes that are no longer running (with their contents, never following a
// link), and loose files there older than a day. Returns the number of folders
// and files removed. The program calls it once at start-up; the layer never
// does on its own.
int RemoveStaleTempFiles();
