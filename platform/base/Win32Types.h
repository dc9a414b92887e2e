#pragma once
// Scalar, handle and plain geometry types in the shapes the application code is
// written against. Sizes follow the 64-bit Windows data model: LONG and DWORD
// are 32 bits, pointers and the message parameters are 64 bits.

#include "Charset.h"

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BOOL = int;
using BOOLEAN = uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using TCHAR = char;
using WCHAR = char16_t;
using FLOAT = float;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORDLONG = uint64_t;
using DWORD_PTR = uintptr_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using SIZE_T = size_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = DWORD;
using ATOM = WORD;

using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using PSTR = char*;
using PCSTR = const char*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPBOOL = BOOL*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define _T(x) x
#define TEXT(x) x
#define CALLBACK
#define WINAPI
#define APIENTRY
#define AFXAPI

// A path buffer holds the longest path the system opens (PATH_MAX, 4096 bytes
// with the terminator); a CP932 path is never longer than its UTF-8 spelling,
// so every native path fits. The folder part of a path may be as long; a name
// and an extension are one component (NAME_MAX, 255 bytes). Fields of files and
// records that hold a path have widths of their own, never these.
constexpr int MAX_PATH = 4096;
constexpr int _MAX_PATH = MAX_PATH;
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = MAX_PATH;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
#ifdef PATH_MAX
static_assert(MAX_PATH >= PATH_MAX);
#endif

// Handles. Each kind is a distinct pointer type, so that passing one where the
// other belongs does not compile. HANDLE is the kernel object handle (files,
// mappings, searches).
#define TERRAVA_DECLARE_HANDLE(name) \
    struct name##__ { int unused; }; \
    using name = struct name##__*

using HANDLE = void*;
using LPHANDLE = HANDLE*;
TERRAVA_DECLARE_HANDLE(HWND);
TERRAVA_DECLARE_HANDLE(HINSTANCE);
TERRAVA_DECLARE_HANDLE(HMENU);
TERRAVA_DECLARE_HANDLE(HDC);
TERRAVA_DECLARE_HANDLE(HBITMAP);
TERRAVA_DECLARE_HANDLE(HPEN);
TERRAVA_DECLARE_HANDLE(HBRUSH);
TERRAVA_DECLARE_HANDLE(HFONT);
TERRAVA_DECLARE_HANDLE(HRGN);
TERRAVA_DECLARE_HANDLE(HICON);
TERRAVA_DECLARE_HANDLE(HACCEL);
TERRAVA_DECLARE_HANDLE(HGLOBAL__TAG);
TERRAVA_DECLARE_HANDLE(HPALETTE);
TERRAVA_DECLARE_HANDLE(HKEY);
TERRAVA_DECLARE_HANDLE(HRSRC);
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;
using HGLOBAL = HGLOBAL__TAG;
using HLOCAL = HGLOBAL;

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// ---- Plain geometry records -------------------------------------------------

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINTS {
    SHORT x;
    SHORT y;
};

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// ---- Word and colour macros -------------------------------------------------

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uintptr_t v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(uintptr_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return MAKELONG(lo, hi); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LRESULT>(MAKELONG(lo, hi)); }
// Signed coordinates packed into an LPARAM, as mouse messages carry them.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp))); }

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// The colour as a 0x00RRGGBB pixel value (red and blue change places).
constexpr uint32_t ColorToRgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

template <typename T, size_t N>
constexpr size_t _countof(const T (&)[N]) { return N; }
