/*
 * Zeroed blocks come straight from VirtualAlloc, and a vector changes shape by copying into a new
 * one. Resize sorts out the cases (refuse, release, nothing to do, first block, copy) and writes
 * the fields only once the new block exists, which is what leaves a refused vector unchanged.
 * During a copy both blocks are committed, so the new size must fit in memory beside the old one.
 */
#include "app/MemVector.h"

#include <utility>

#include "platform/kernel/SystemInfo.h"
#include "platform/kernel/VirtualMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int ALLOC_ATTEMPTS = 3;

// Physical memory that can be had now; 0 when the status cannot be read.
uint64_t AvailablePhysicalMemory()
{
    // dwLength has to be set before the call, or GlobalMemoryStatusEx fails.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return status.ullAvailPhys;
}

// Where SIZE_T has 32 bits, a request of 5 GiB would be cut to 1 GiB by the cast, so it is refused
// first.
bool FitsAddressSpace(uint64_t size) { return size <= std::numeric_limits<SIZE_T>::max(); }

} // namespace

void* MemVectorAlloc(uint64_t size, bool smallPages)
{
    if (size == 0 || !FitsAddressSpace(size)) return nullptr;
    const uint64_t available = AvailablePhysicalMemory();
    if (available == 0 || available < size) return nullptr;
    for (int attempt = 0; attempt < ALLOC_ATTEMPTS; ++attempt) {
        const DWORD type = MEM_RESERVE | MEM_COMMIT | (smallPages ? MEM_SMALL_PAGES : 0);
        if (void* block = VirtualAlloc(nullptr, static_cast<SIZE_T>(size), type, PAGE_READWRITE))
            return block;
    }
    return nullptr;
}

// ---- CMemVector ------------------------------------------------------------

CMemVector::CMemVector(uint64_t elementSize) : m_elementSize(std::max<uint64_t>(elementSize, 1)) {}

CMemVector::CMemVector(uint64_t elementSize, uint64_t count) : CMemVector(elementSize)
{
    // Dividing tests for overflow without causing it; the element size is at least 1 here, so the
    // division is defined.
    if (count == 0 || count > std::numeric_limits<uint64_t>::max() / m_elementSize) return;
    const uint64_t size = m_elementSize * count;
    if (void* block = MemVectorAlloc(size)) {
        m_block = block;
        m_byteSize = size;
        m_count = count;
    }
}

CMemVector::~CMemVector() { Release(m_block, m_byteSize); }

// byteSize must be the size of this very block. The release itself takes size 0, as MEM_RELEASE
// demands, and gives back the whole reservation.
void CMemVector::Release(void* block, uint64_t byteSize)
{
    if (!block) return;
    VirtualFree(block, static_cast<SIZE_T>(byteSize), MEM_DECOMMIT);
    VirtualFree(block, 0, MEM_RELEASE);
}

void CMemVector::Swap(CMemVector& other) noexcept
{
    std::swap(m_block, other.m_block);
    std::swap(m_byteSize, other.m_byteSize);
    std::swap(m_count, other.m_count);
    std::swap(m_elementSize, other.m_elementSize);
    std::swap(m_smallPages, other.m_smallPages);
}

int CMemVector::Resize(uint64_t elementSize, uint64_t count)
{
    if (elementSize == 0) return 0;
    if (count == 0) {
        Release(m_block, m_byteSize);
        m_block = nullptr;
        m_byteSize = 0;
        m_count = 0;
        m_elementSize = elementSize;
        return 1;
    }
    // Both parts must match: going from 100 records of 8 bytes to 50 of 16 still copies, though
    // both need 800 bytes.
    if (elementSize == m_elementSize && count == m_count) return 1;
    if (count > std::numeric_limits<uint64_t>::max() / elementSize) return 0;
    const uint64_t need = elementSize * count;
    void* block = m_block ? Reallocate(m_block, need) : MemVectorAlloc(need, m_smallPages);
    if (!block) return 0;
    m_block = block;
    m_byteSize = need;
    m_elementSize = elementSize;
    m_count = count;
    return 1;
}

void* CMemVector::Reallocate(void* oldBlock, uint64_t size)
{
    if (size == 0) {
        Release(oldBlock, m_byteSize);
        m_block = nullptr;
        m_byteSize = 0;
        m_count = 0;
        return nullptr;
    }
    const uint64_t available = AvailablePhysicalMemory();
    if (available == 0 || available < size) return nullptr;
    void* block = MemVectorAlloc(size, m_smallPages);
    if (!block) return nullptr;
    // m_byteSize is still the old size here, as Resize updates it afterwards. Growing from 800 to
    // 1,200 bytes copies 800; shrinking to 400 copies 400.
    std::memcpy(block, oldBlock, static_cast<size_t>(std::min(m_byteSize, size)));
    Release(oldBlock, m_byteSize);
    return block;
}
