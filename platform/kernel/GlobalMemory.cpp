#include "GlobalMemory.h"

#include "Internal.h"
#include "TestSwitches.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unordered_map>

namespace {

// Fixed blocks are keyed by their address (16-byte aligned); moveable handles
// are counted values that are 8 modulo 16, so the two kinds never collide and a
// freed moveable handle is never handed out again.
static_assert(alignof(std::max_align_t) >= 16, "fixed block addresses must be 16-byte aligned");
constexpr uintptr_t FIRST_MOVEABLE_HANDLE = 0x100008;
constexpr uintptr_t MOVEABLE_HANDLE_STEP = 16;

struct Block {
    char* data = nullptr;   // null while discarded
    size_t size = 0;        // bytes asked for
    size_t capacity = 0;    // bytes held; growth up to here stays in place
    unsigned lockCount = 0;
    bool moveable = false;
    bool discardable = false;
    bool discarded = false;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<uintptr_t, Block> blocks;
    uintptr_t nextMoveable = FIRST_MOVEABLE_HANDLE;
};

Registry& Blocks()
{
    static Registry* registry = new Registry;   // lives until exit; blocks may be freed late
    return *registry;
}

std::atomic<int> g_failNext{0};

// True when a request of bytes may go ahead; sets the error when it may not.
bool AdmitRequest(size_t bytes)
{
    if (kernel_detail::ConsumeForcedFailure(g_failNext) || bytes > kernel_detail::MachineMemoryBytes()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

// Large blocks (the work arrays of the TIN and the like) ask for huge pages
// where the system grants them on request: one fault maps 2 MB instead of 4 KB.
constexpr size_t HUGE_PAGE = size_t{2} << 20;
constexpr size_t HUGE_BLOCK_MIN = 4 * HUGE_PAGE;

void AdviseHugePages(char* data, size_t bytes)
{
    if (!data || bytes < HUGE_BLOCK_MIN) return;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / HUGE_PAGE * HUGE_PAGE;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

char* NewBytes(size_t bytes, bool zero)
{
    const size_t n = bytes ? bytes : 1;   // a 0-byte fixed block still has a unique address
    char* data = static_cast<char*>(zero ? std::calloc(1, n) : std::malloc(n));
    AdviseHugePages(data, n);
    return data;
}

uintptr_t Key(HGLOBAL h) { return reinterpret_cast<uintptr_t>(h); }
HGLOBAL Handle(uintptr_t key) { return reinterpret_cast<HGLOBAL>(key); }

// The live block of a handle, or null with ERROR_INVALID_HANDLE. Caller holds the lock.
Block* Find(Registry& r, HGLOBAL h)
{
    auto it = r.blocks.find(Key(h));
    if (it == r.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

// Moves a block to a new key (a fixed block that moved, or one made moveable).
HGLOBAL Rekey(Registry& r, HGLOBAL old, uintptr_t key)
{
    Block b = r.blocks.at(Key(old));
    r.blocks.erase(Key(old));
    r.blocks.emplace(key, b);
    return Handle(key);
}

uintptr_t NewMoveableKey(Registry& r)
{
    uintptr_t key = r.nextMoveable;
    r.nextMoveable += MOVEABLE_HANDLE_STEP;
    return key;
}

HGLOBAL ModifyAttributes(Registry& r, HGLOBAL h, Block& b, UINT flags)
{
    if (b.moveable) {
        if (flags & GMEM_DISCARDABLE) b.discardable = true;
        return h;
    }
    if (!(flags & GMEM_MOVEABLE)) return h;
    b.moveable = true;
    return Rekey(r, h, NewMoveableKey(r));
}

// Gives a block room for bytes, keeping its contents; false leaves it as it was.
bool Resize(Block& b, size_t bytes, bool mayMove, bool zero)
{
    if (b.discarded) {
        char* data = NewBytes(bytes, zero);
        if (!data) return false;
        b = Block{data, bytes, bytes, 0, b.moveable, b.discardable, false};
        return true;
    }
    if (bytes > b.capacity) {
        if (!mayMove) return false;
        if (zero && b.size < bytes / 2) {
            // Mostly new room: fresh zeroed memory (for large blocks the system's
            // own zero pages, touched only when written) and a copy of the old
            // contents, rather than clearing the whole new tail by hand.
            char* data = NewBytes(bytes, true);
            if (!data) return false;
            std::memcpy(data, b.data, b.size);
            std::free(b.data);
            b.data = data;
            b.size = b.capacity = bytes;
            return true;
        }
        char* data = static_cast<char*>(std::realloc(b.data, bytes));
        if (!data) return false;
        AdviseHugePages(data, bytes);   // a block grown large gets the advice a new one gets
        b.data = data;
        b.capacity = bytes;
    } else if (mayMove && bytes < b.capacity / 2) {
        if (char* data = static_cast<char*>(std::realloc(b.data, bytes ? bytes : 1))) {
            b.data = data;
            b.capacity = bytes;
        }
    }
    if (zero && bytes > b.size) std::memset(b.data + b.size, 0, bytes - b.size);
    b.size = bytes;
    return true;
}

} // namespace

// ---- Allocation -------------------------------------------------------------

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (!AdmitRequest(bytes)) return nullptr;
    Block b;
    b.moveable = (flags & GMEM_MOVEABLE) != 0;
    b.discardable = b.moveable && (flags & GMEM_DISCARDABLE);
    if (b.moveable && bytes == 0) {
        b.discarded = true;
    } else {
        b.data = NewBytes(bytes, flags & GMEM_ZEROINIT);
        if (!b.data) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        b.size = b.capacity = bytes;
    }
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    const uintptr_t key = b.moveable ? NewMoveableKey(r) : reinterpret_cast<uintptr_t>(b.data);
    r.blocks.emplace(key, b);
    return Handle(key);
}

HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* b = Find(r, h);
    if (!b) return nullptr;
    if (flags & GMEM_MODIFY) return ModifyAttributes(r, h, *b, flags);
    if (!AdmitRequest(bytes)) return nullptr;

    if (bytes == 0 && b->moveable) {
        if (b->lockCount != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);   // a locked block cannot be discarded
            return nullptr;
        }
        std::free(b->data);
        *b = Block{nullptr, 0, 0, 0, true, b->discardable, true};
        return h;
    }
    const bool mayMove = (flags & GMEM_MOVEABLE) || (b->moveable && b->lockCount == 0);
    const char* before = b->data;
    if (!Resize(*b, bytes, mayMove, flags & GMEM_ZEROINIT)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!b->moveable && b->data != before) return Rekey(r, h, reinterpret_cast<uintptr_t>(b->data));
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h)
{
    if (!h) return nullptr;
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* b = Find(r, h);
    if (!b) return h;
    std::free(b->data);
    r.blocks.erase(Key(h));
    return nullptr;
}

// ---- Access -----------------------------------------------------------------

LPVOID GlobalLock(HGLOBAL h)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* b = Find(r, h);
    if (!b) return nullptr;
    if (b->discarded) {
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    if (b->moveable) ++b->lockCount;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL h)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* b = Find(r, h);
    if (!b) return FALSE;
    if (!b->moveable) return TRUE;   // fixed blocks are never counted
    if (b->lockCount == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->lockCount > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL h)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* b = Find(r, h);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL h)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    Block* b = Find(r, h);
    if (!b) return GMEM_INVALID_HANDLE;
    UINT flags = b->lockCount > GMEM_LOCKCOUNT ? GMEM_LOCKCOUNT : b->lockCount;
    if (b->discardable) flags |= GMEM_DISCARDABLE;
    if (b->discarded) flags |= GMEM_DISCARDED;
    return flags;
}

HGLOBAL GlobalHandle(LPCVOID p)
{
    Registry& r = Blocks();
    std::lock_guard<std::mutex> guard(r.lock);
    if (p) {
        for (const auto& [key, b] : r.blocks)
            if (b.data == p) return Handle(key);
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// ---- Test switch ------------------------------------------------------------

void FailNextGlobalAllocations(int n) { g_failNext.store(n > 0 ? n : 0); }
