#pragma once
// A work array of the TIN routines in the layer's global memory, so that tests
// can make its allocation fail; freed when the object goes.

#include "platform/kernel/GlobalMemory.h"

#include <cstddef>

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
