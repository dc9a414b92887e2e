#pragma once
// Moveable global memory with the Windows rules: a moveable block is known by a
// handle that stays the same while its bytes move; a fixed block's handle is its
// address. Every handle is checked against the table of live blocks, so a stale
// or made-up handle is refused (ERROR_INVALID_HANDLE), never dereferenced.

#include "platform/base/WinError.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// Bits of GlobalFlags' answer.
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_DISCARDED = 0x4000;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

// A request larger than physical memory plus swap fails (ERROR_NOT_ENOUGH_MEMORY)
// instead of being promised by overcommit. A moveable block of 0 bytes is made
// discarded: its handle is valid but GlobalLock gives null until it is resized.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Resizes keeping the handle where the block may move (moveable and unlocked, or
// GMEM_MOVEABLE given). On failure the result is null and the old block, its
// bytes and its handle are untouched. GMEM_ZEROINIT zeroes the grown bytes.
// 0 bytes on an unlocked moveable block discards it. With GMEM_MODIFY only the
// attributes change: GMEM_MOVEABLE turns a fixed block moveable (new handle).
HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags);
// Address of the bytes; counts a lock on a moveable block. Null when discarded.
LPVOID GlobalLock(HGLOBAL h);
// TRUE while the block is still locked; FALSE with ERROR_SUCCESS when the count
// reaches zero, FALSE with ERROR_NOT_LOCKED when it was not locked.
BOOL GlobalUnlock(HGLOBAL h);
// Null on success, the handle itself on failure. Frees locked blocks too.
HGLOBAL GlobalFree(HGLOBAL h);
// Size in bytes requested; 0 for a discarded block or an invalid handle.
SIZE_T GlobalSize(HGLOBAL h);
// Lock count, GMEM_DISCARDABLE and GMEM_DISCARDED; GMEM_INVALID_HANDLE when refused.
UINT GlobalFlags(HGLOBAL h);
// The handle of the block whose bytes start at p (as returned by GlobalLock).
HGLOBAL GlobalHandle(LPCVOID p);
