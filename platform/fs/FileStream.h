#pragma once
// C streams over CP932 paths, with the text mode of the application's platform.
// All application code opens files through kfopen instead of fopen.

#include <cstdio>

// Opens a stream like fopen. mode is "r", "w" or "a", optionally "+", and "t" or
// "b"; without "b" the stream is in text mode ("x" creates exclusively; other
// letters are ignored). The name is found without regard to case and may use
// '\' and a drive letter (see ResolvePath).
//
// Text mode: reading turns CR LF into LF (a lone CR stays) and takes a Ctrl-Z
// that is the last byte of the file as its end; writing turns every LF into
// CR LF. The positions ftell reports in text mode count the bytes the caller
// read or wrote, not the bytes on disk (so they are smaller in files with CR LF);
// fseek takes them back, and SEEK_END and rewind work as usual.
//
// Every stream that writes honours the simulated full disk (FsTestSwitches.h):
// fwrite, fprintf, fflush and fclose report the failure (errno ENOSPC).
// Streams are made with fopencookie, except binary read-only ones, which are
// plain; fileno() is -1 for the former. Opening a folder fails with EACCES, any
// other file that is not a regular file (a FIFO, device or socket) with EINVAL,
// without waiting for it.
// On failure returns null with errno set.
FILE* kfopen(const char* pathCp932, const char* mode);

// remove() of a CP932 name found as kfopen finds it; 0 or -1 with errno.
int kremove(const char* pathCp932);
// rename() of CP932 names. As on the application's platform the new name must
// not exist yet (EACCES); a change of case only of the same file is allowed.
int krename(const char* oldCp932, const char* newCp932);
