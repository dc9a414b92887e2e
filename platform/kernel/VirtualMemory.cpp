/*
 * Provides reserve, commit, decommit and release on top of Linux mappings, with a table of
 * reservations keyed by base address. VirtualAlloc either makes a new reservation, committing it
 * at once if asked, or finds an existing one and commits pages inside it; VirtualFree looks up the
 * reservation before it decommits or releases. The helpers that take a Table expect its lock to be
 * held. DiscardPages and ZeroReleasingPages touch page contents only, using neither table nor
 * lock, so the commit count stays as it is.
 */
#include "VirtualMemory.h"

#include "Internal.h"
#include "TestSwitches.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Reservations are mmap'ed PROT_NONE and MAP_NORESERVE: address space only.
// Committing is mprotect; decommitting is madvise(MADV_DONTNEED), which drops
// the pages so that they read zero again, then PROT_NONE. Each reservation
// keeps one bit per page so that the committed total can be held to what the
// machine has, as Windows holds commits to its commit limit.
constexpr uintptr_t ALLOCATION_GRANULARITY = 64 * 1024;

struct Reservation {
    size_t bytes = 0;
    // Bit i stands for the page at base + i * page size.
    std::vector<bool> committed;   // one bit per page
};

struct Table {
    std::mutex lock;
    std::map<uintptr_t, Reservation> reservations;   // by base address
    // The page size times the number of set bits over all reservations. Commit and Uncount change
    // bits and total together; a change to one alone would skew the limit check.
    uint64_t committedBytes = 0;
};

Table& Reservations()
{
    // Never deleted, so it remains usable while static objects are destroyed at exit.
    static Table* table = new Table;
    return *table;
}

// Atomic because the test switch stores to it without taking the table lock.
std::atomic<int> g_failNextCommits{0};

size_t PageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

uintptr_t RoundDown(uintptr_t v, uintptr_t unit) { return v / unit * unit; }

// False when rounding would overflow; otherwise 0x10001 with unit 0x10000 gives 0x20000, and an
// exact multiple stays as it is.
bool RoundUp(uintptr_t v, uintptr_t unit, uintptr_t* out)
{
    if (v > UINTPTR_MAX - (unit - 1)) return false;
    *out = RoundDown(v + unit - 1, unit);
    return true;
}

// Matches whole values, so a protection combined with further flag bits is refused.
bool ProtectionOf(DWORD protect, int* prot)
{
    switch (protect) {
    case PAGE_NOACCESS: *prot = PROT_NONE; return true;
    case PAGE_READONLY: *prot = PROT_READ; return true;
    case PAGE_READWRITE: *prot = PROT_READ | PROT_WRITE; return true;
    default: return false;
    }
}

template <typename T>
T Fail(DWORD code, T result)
{
    SetLastError(code);
    return result;
}

// The reservation holding [start, end), or end() of the map.
std::map<uintptr_t, Reservation>::iterator Holding(Table& t, uintptr_t start, uintptr_t end)
{
    // upper_bound finds the first reservation that begins after start. Reservations do not
    // overlap, so the one before it is the only candidate.
    auto it = t.reservations.upper_bound(start);
    if (it == t.reservations.begin()) return t.reservations.end();
    --it;
    // An empty range is accepted even at the very end of the reservation; VirtualFree turns that
    // address down in its later checks.
    if (end > it->first + it->second.bytes || end < start) return t.reservations.end();
    return it;
}

// Maps bytes of address space; at wanted (exactly) or anywhere on a 64 KiB boundary.
void* MapReservation(uintptr_t wanted, size_t bytes)
{
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    if (wanted) {
        // MAP_FIXED_NOREPLACE fails if the range is occupied, where plain MAP_FIXED would silently
        // replace whatever is mapped there.
        void* p = mmap(reinterpret_cast<void*>(wanted), bytes, PROT_NONE, flags | MAP_FIXED_NOREPLACE, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        if (reinterpret_cast<uintptr_t>(p) != wanted) {   // kernels before 4.17 treat it as a hint
            munmap(p, bytes);
            return nullptr;
        }
        return p;
    }
    // mmap aligns to pages only, so enough extra is mapped to contain a 64 KiB boundary, and the
    // surplus is cut off. With 4 KiB pages the slack is 0xF000: if raw ends in 0x03000, base ends
    // in 0x10000, 0xD000 bytes go from the front and 0x2000 from the back.
    const size_t slack = ALLOCATION_GRANULARITY - PageSize();
    if (bytes > SIZE_MAX - slack) return nullptr;
    void* p = mmap(nullptr, bytes + slack, PROT_NONE, flags, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(p);
    uintptr_t base = 0;
    RoundUp(raw, ALLOCATION_GRANULARITY, &base);
    if (base > raw) munmap(p, base - raw);
    if (raw + slack > base) munmap(reinterpret_cast<void*>(base + bytes), raw + slack - base);
    return reinterpret_cast<void*>(base);
}

bool Commit(Table& t, uintptr_t base, Reservation& r, uintptr_t start, uintptr_t end, int prot, bool hugePages)
{
    if (kernel_detail::ConsumeForcedFailure(g_failNextCommits)) return Fail(ERROR_NOT_ENOUGH_MEMORY, false);
    const size_t page = PageSize();
    const size_t first = (start - base) / page, last = (end - base) / page;
    // Only pages not yet committed count, so committing a page again just changes its protection
    // and adds nothing to the total.
    uint64_t adding = 0;
    for (size_t i = first; i < last; ++i)
        if (!r.committed[i]) adding += page;
    if (t.committedBytes + adding > kernel_detail::MachineMemoryBytes())
        return Fail(ERROR_COMMITMENT_LIMIT, false);
    if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0)
        return Fail(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_ADDRESS, false);
    // Bits and total change only after mprotect has succeeded, so a failed commit leaves the
    // accounting as it was.
    for (size_t i = first; i < last; ++i) r.committed[i] = true;
    t.committedBytes += adding;
    // Large commits ask for huge pages where the system grants them on request:
    // one fault then maps 2 MB instead of 4 KB (and zeroes all of it); a commit
    // marked for small pages takes memory only for the pages written.
    constexpr uintptr_t HUGE_PAGE = uintptr_t{2} << 20;
    // The range is shrunk inward to whole 2 MB units and must keep at least four. A commit from 1
    // MB to 11 MB leaves 2 MB to 10 MB, which just qualifies; a smaller one gets no advice. The
    // madvise results are ignored because a refusal affects only paging, not the commit.
    const uintptr_t hugeStart = (start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE, hugeEnd = end / HUGE_PAGE * HUGE_PAGE;
    if (!hugePages)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_NOHUGEPAGE);
    else if (hugeEnd >= hugeStart + 4 * HUGE_PAGE)
        madvise(reinterpret_cast<void*>(hugeStart), hugeEnd - hugeStart, MADV_HUGEPAGE);
    return true;
}

// Clears the commit bits of [start, end) and takes them off the committed total.
void Uncount(Table& t, uintptr_t base, Reservation& r, uintptr_t start, uintptr_t end)
{
    const size_t page = PageSize();
    for (size_t i = (start - base) / page; i < (end - base) / page; ++i) {
        if (r.committed[i]) t.committedBytes -= page;
        r.committed[i] = false;
    }
}

void Decommit(Table& t, uintptr_t base, Reservation& r, uintptr_t start, uintptr_t end)
{
    void* p = reinterpret_cast<void*>(start);
    madvise(p, end - start, MADV_DONTNEED);
    mprotect(p, end - start, PROT_NONE);
    Uncount(t, base, r, start, end);
}

// The base goes down to 64 KiB but the commit starts at the page holding wanted. For wanted
// 0x10023000 and size 0x1000 the reservation is 0x10020000 to 0x10024000, four 4 KiB pages, of
// which only the last is committed.
LPVOID Reserve(Table& t, uintptr_t wanted, SIZE_T size, bool commit, int prot, bool hugePages)
{
    const uintptr_t base = RoundDown(wanted, ALLOCATION_GRANULARITY);
    uintptr_t end = 0;
    if (wanted > UINTPTR_MAX - size || !RoundUp(wanted + size, PageSize(), &end))
        return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    const size_t bytes = end - base;
    void* p = MapReservation(base, bytes);
    if (!p) return Fail(wanted ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY, nullptr);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    auto it = t.reservations.emplace(at, Reservation{bytes, std::vector<bool>(bytes / PageSize())}).first;
    const uintptr_t from = wanted ? RoundDown(wanted, PageSize()) : at;
    // A failed commit undoes the reservation too, so the caller gets everything or nothing; the
    // error code set by Commit stands.
    if (commit && !Commit(t, at, it->second, from, at + bytes, prot, hugePages)) {
        munmap(p, bytes);
        t.reservations.erase(it);
        return nullptr;
    }
    return p;
}

} // namespace

// ---- Reserve and commit -----------------------------------------------------

LPVOID VirtualAlloc(LPVOID addr, SIZE_T size, DWORD type, DWORD protect)
{
    int prot = 0;
    // These two flags are modifiers and are taken out before the check. MEM_TOP_DOWN has no
    // further effect here.
    const DWORD kind = type & ~(MEM_TOP_DOWN | MEM_SMALL_PAGES);
    const bool hugePages = !(type & MEM_SMALL_PAGES);
    if (size == 0 || !ProtectionOf(protect, &prot) || kind == 0 || (kind & ~(MEM_COMMIT | MEM_RESERVE)))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);

    Table& t = Reservations();
    std::lock_guard<std::mutex> guard(t.lock);
    const uintptr_t wanted = reinterpret_cast<uintptr_t>(addr);
    // Without an address there is no reservation to look up, so MEM_COMMIT alone also reserves.
    if ((kind & MEM_RESERVE) || !addr) return Reserve(t, wanted, size, kind & MEM_COMMIT, prot, hugePages);

    // Each page touched by the range is committed whole: with 4 KiB pages, 2 bytes at an address
    // ending in 0x0FFF commit two pages.
    const uintptr_t start = RoundDown(wanted, PageSize());
    uintptr_t end = 0;
    if (wanted > UINTPTR_MAX - size || !RoundUp(wanted + size, PageSize(), &end))
        return Fail(ERROR_INVALID_ADDRESS, nullptr);
    auto it = Holding(t, start, end);
    if (it == t.reservations.end()) return Fail(ERROR_INVALID_ADDRESS, nullptr);
    if (!Commit(t, it->first, it->second, start, end, prot, hugePages)) return nullptr;
    return reinterpret_cast<LPVOID>(start);
}

// ---- Decommit and release ---------------------------------------------------

BOOL VirtualFree(LPVOID addr, SIZE_T size, DWORD type)
{
    if (type != MEM_DECOMMIT && type != MEM_RELEASE) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    Table& t = Reservations();
    std::lock_guard<std::mutex> guard(t.lock);
    const uintptr_t at = reinterpret_cast<uintptr_t>(addr);
    auto it = Holding(t, at, at);
    // Size 0 means the whole reservation, and then the address must be its base.
    if (it == t.reservations.end() || (size == 0 && it->first != at))
        return Fail(ERROR_INVALID_ADDRESS, FALSE);
    const uintptr_t base = it->first;
    Reservation& r = it->second;

    if (type == MEM_RELEASE) {
        if (size != 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);
        // Must come before the erase, since r refers to the table entry that the erase destroys.
        Uncount(t, base, r, base, base + r.bytes);
        munmap(addr, r.bytes);
        t.reservations.erase(it);
        return TRUE;
    }
    uintptr_t start = base, end = base + r.bytes;
    if (size != 0) {
        // Decommitting rounds outward, so a page touched by even one byte of the range loses its
        // contents.
        start = RoundDown(at, PageSize());
        if (at > UINTPTR_MAX - size || !RoundUp(at + size, PageSize(), &end) || end > base + r.bytes)
            return Fail(ERROR_INVALID_ADDRESS, FALSE);
    }
    Decommit(t, base, r, start, end);
    return TRUE;
}

// Rounds inward, since a partly covered page may hold a neighbour's data. With 4 KiB pages, 0x2000
// bytes at 0x1800 discard only 0x2000 to 0x3000. A range without a whole page succeeds and does
// nothing.
BOOL DiscardPages(LPVOID addr, SIZE_T size)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(addr);
    uintptr_t start = 0;
    if (!addr || at > UINTPTR_MAX - size || !RoundUp(at, PageSize(), &start)) return FALSE;
    const uintptr_t end = RoundDown(at + size, PageSize());
    return end <= start || madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0;
}

// Drops the whole pages inside the range and clears the partial pages at either end by hand. This
// counts on private anonymous memory, as mapped here, where a dropped page reads zero when next
// touched.
void ZeroReleasingPages(LPVOID addr, SIZE_T size)
{
    if (!addr || size == 0) return;
    auto* const p = static_cast<uint8_t*>(addr);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t first = 0;
    if (at > UINTPTR_MAX - size || !RoundUp(at, PageSize(), &first)) {
        std::memset(p, 0, size);
        return;
    }
    const uintptr_t last = RoundDown(at + size, PageSize());
    // With no whole page inside, or if the discard fails, the entire range is cleared by writing.
    if (first >= last || !DiscardPages(p + (first - at), last - first)) {
        std::memset(p, 0, size);
        return;
    }
    std::memset(p, 0, first - at);
    std::memset(p + (last - at), 0, at + size - last);
}

// ---- Test switch ------------------------------------------------------------

void FailNextVirtualCommits(int n) { g_failNextCommits.store(n > 0 ? n : 0); }
