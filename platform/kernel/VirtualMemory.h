#pragma once
// Reserved address space with pages committed on demand, with the Windows
// rules: a reservation starts on a 64 KiB boundary, committed pages read zero
// until written, decommitted pages read zero again when committed anew, and a
// reservation is released whole. Reserving costs no memory (16 GiB is fine).

#include "platform/base/WinError.h"

constexpr DWORD MEM_COMMIT = 0x00001000;
constexpr DWORD MEM_RESERVE = 0x00002000;
constexpr DWORD MEM_DECOMMIT = 0x00004000;
constexpr DWORD MEM_RELEASE = 0x00008000;
constexpr DWORD MEM_TOP_DOWN = 0x00100000;   // accepted and ignored
// Ours, with MEM_COMMIT: no huge pages for a large commit, so that only the
// pages written are ever zeroed and kept (for blocks of fixed-size records of
// which each record uses only its front).
constexpr DWORD MEM_SMALL_PAGES = 0x00400000;
constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

// MEM_RESERVE reserves (at addr, or anywhere when addr is null); MEM_COMMIT
// commits pages inside a reservation, or reserves and commits at once when addr
// is null or MEM_RESERVE is given too. Returns the page-aligned start, or null:
// ERROR_INVALID_ADDRESS outside any reservation, ERROR_COMMITMENT_LIMIT when
// the committed total would pass memory plus swap, ERROR_NOT_ENOUGH_MEMORY.
LPVOID VirtualAlloc(LPVOID addr, SIZE_T size, DWORD type, DWORD protect);
// MEM_DECOMMIT returns the pages covering [addr, addr + size) to the reserved
// state (size 0 at the base: the whole reservation); MEM_RELEASE with size 0 and
// the base address frees the whole reservation.
BOOL VirtualFree(LPVOID addr, SIZE_T size, DWORD type);

// The whole pages inside [addr, addr + size) of any writable memory of the
// process (a reservation's committed pages, or a block of the heap) are given
// back to the system; they read zero when next touched and take memory again
// only when written. Bytes of partly covered pages at either end are kept.
// For a work array whose front or parts are done with before the whole array is.
// FALSE when the system refused (the pages then keep their bytes); TRUE also when
// the range holds no whole page.
BOOL DiscardPages(LPVOID addr, SIZE_T size);
// Zeroes [addr, addr + size): the whole pages inside are discarded as above, the
// bytes of pages the range covers in part are set to zero (all of it where the
// system refuses). Pages never written are not touched: reading them first would
// not do, since some systems (virtual machines without a shared zero page) give
// memory to a page on its first read, and the tail of a large array beyond what
// a run wrote would take all of it.
void ZeroReleasingPages(LPVOID addr, SIZE_T size);
