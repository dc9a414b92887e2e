#pragma once
// Starting other programs and opening documents, never through a shell: a
// program gets an argument list (posix_spawn), a document or folder is handed
// as one argument to xdg-open. Programs start from the program folder only.
// Started programs are not waited for; they are reaped when they end.

#include "platform/base/WinError.h"

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

// "open" (or a null verb) on a program name ("Sibling.exe" or "Sibling", bare or
// in the program folder's own path) starts "<program folder>/Sibling" or
// ".../Sibling.exe" with params split as CommandLine.h says, in folder dir when
// given. "open" on another existing file or folder or on an http(s) address,
// and "explore" on a folder, opens it with xdg-open. Above 32 on success; else SE_ERR_FNF (no such
// program or file), SE_ERR_PNF (no such working folder), SE_ERR_ACCESSDENIED
// (not executable, or a document that would run as a program), SE_ERR_NOASSOC
// (another verb, or no xdg-open). The show mode is accepted and not used.
HINSTANCE ShellExecute(HWND hwnd, const char* verb, const char* file, const char* params, const char* dir, int show);
// The first word of cmdLine names a program as for ShellExecute; the rest is
// its arguments. Above 31 on success; else 0 (out of memory),
// ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED or ERROR_BAD_FORMAT.
UINT WinExec(const char* cmdLine, UINT show);
