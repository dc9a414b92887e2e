#pragma once
// A work array of the TIN routines in the layer's global memory, so that tests
// can make its allocation fail; freed when the object goes.

#include "platform/kernel/GlobalMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename T>
class CWorkBlock {
public:
    CWorkBlock() = default;
    explicit CWorkBlock(size_t n) { Allocate(n); }
    ~CWorkBlock() { Free(); }
    CWorkBlock(const CWorkBlock&) = delete;
    CWorkBlock& operator=(const CWorkBlock&) = delete;

    // false when the block cannot be had (none is kept then).
    bool Allocate(size_t n)
    {
        Free();
        m_handle = GlobalAlloc(GMEM_FIXED, (n ? n : 1) * sizeof(T));
        m_data = m_handle ? static_cast<T*>(GlobalLock(m_handle)) : nullptr;
        if (!m_data) Free();
        return m_data != nullptr;
    }
    void Free()
    {
        if (m_handle) GlobalFree(m_handle);
        m_handle = nullptr;
        m_data = nullptr;
    }
    T* Data() const { return m_data; }
    T& operator[](size_t i) const { return m_data[i]; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    HGLOBAL m_handle = nullptr;
    T* m_data = nullptr;
};

// Large pages. The layer advises large (2 MB) pages for blocks with at least 8 MB
// of whole large pages inside; a block of some hundred kilobytes and more is
// therefore asked for padded to that and used from its first large-page boundary,
// so that every byte used lies in large pages. Untouched padding costs address
// space only. On virtual machines a fault of a small page can cost as much as
// writing a few hundred kilobytes, and a fresh array of tens of megabytes takes
// thousands of them.
constexpr size_t WORK_LARGE_PAGE = size_t{2} << 20;
constexpr size_t WORK_LARGE_FROM = size_t{256} << 10;   // smaller blocks are used as they come
constexpr size_t WORK_LARGE_ADVISED = size_t{8} << 20;

// Bytes to ask for so that `bytes` fit from LargePageStart.
inline size_t LargePageBlockBytes(size_t bytes)
{
    if (bytes < WORK_LARGE_FROM) return bytes;
    const size_t whole = (bytes + WORK_LARGE_PAGE - 1) / WORK_LARGE_PAGE * WORK_LARGE_PAGE;
    return std::max(whole, WORK_LARGE_ADVISED) + WORK_LARGE_PAGE;
}

// Where those bytes start in a block of LargePageBlockBytes(bytes).
inline uint8_t* LargePageStart(void* block, size_t bytes)
{
    const auto at = reinterpret_cast<uintptr_t>(block);
    if (!block || bytes < WORK_LARGE_FROM) return static_cast<uint8_t*>(block);
    return reinterpret_cast<uint8_t*>((at + WORK_LARGE_PAGE - 1) / WORK_LARGE_PAGE * WORK_LARGE_PAGE);
}

// Arrays carved one after another from a block, each on a cache-line boundary;
// without a block it only adds up the bytes (Used) for sizing one.
class CWorkCarver {
public:
    static constexpr size_t ALIGN = 64;

    explicit CWorkCarver(uint8_t* base = nullptr) : m_base(base) {}
    template <typename T>
    T* Take(size_t n)
    {
        m_used = Round(m_used);
        T* p = m_base ? reinterpret_cast<T*>(m_base + m_used) : nullptr;
        m_used += n * sizeof(T);
        return p;
    }
    size_t Used() const { return m_used; }

private:
    static size_t Round(size_t v) { return (v + ALIGN - 1) / ALIGN * ALIGN; }
    uint8_t* m_base;
    size_t m_used = 0;
};
