#pragma once
// Room for n values of T in the layer's fixed global memory, undefined until
// written: room of 2 MB and more starts on a 2 MB boundary and asks for huge
// pages, so fresh room costs a page fault per 2 MB rather than per 4 KB. Kept
// while large enough. For the large arrays a pass reads whole (the contour
// lists, the TIN's memory order).

#include "platform/kernel/GlobalMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

template <class T>
class CHugeBlock {
public:
    CHugeBlock() = default;
    ~CHugeBlock() { Free(); }
    CHugeBlock(const CHugeBlock&) = delete;
    CHugeBlock& operator=(const CHugeBlock&) = delete;

    // Room for at least n; null (and nothing kept) when it cannot be had.
    T* Ensure(size_t n)
    {
        if (n <= m_room && m_data) return m_data;
        Free();
        if (n > (SIZE_MAX - 2 * HUGE_PAGE) / sizeof(T)) return nullptr;
        const size_t bytes = std::max<size_t>(n, 1) * sizeof(T);
        const bool huge = bytes >= HUGE_PAGE;
        // A huge block takes whole huge pages from an aligned start, all of them
        // within the allocation: a last page reaching past it could not be huge,
        // and how often it would depend on where the allocation happened to lie.
        const size_t pages = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        const HGLOBAL block = GlobalAlloc(GMEM_FIXED, huge ? pages + HUGE_PAGE : bytes);
        m_block = block ? GlobalLock(block) : nullptr;
        if (!m_block) return nullptr;
        auto at = reinterpret_cast<uintptr_t>(m_block);
        if (huge) {
            at = (at + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
            madvise(reinterpret_cast<void*>(at), pages, MADV_HUGEPAGE);
        }
        m_data = reinterpret_cast<T*>(at);
        m_room = n;
        return m_data;
    }
    T* Data() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }
    void Free()
    {
        if (m_block) GlobalFree(GlobalHandle(m_block));
        m_block = nullptr;
        m_data = nullptr;
        m_room = 0;
    }

private:
    static constexpr size_t HUGE_PAGE = size_t{2} << 20;
    void* m_block = nullptr;   // as allocated
    T* m_data = nullptr;
    size_t m_room = 0;
};
