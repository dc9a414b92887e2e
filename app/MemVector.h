#pragma once
// A growable block of fixed-size records in reserved virtual memory, committed in
// one go, for pools and scratch buffers whose size is known only at run time.
//
// Rules:
// - Every allocation first asks how much physical memory is available and refuses
//   a request larger than that (or any request when the answer is 0).
// - Records lie at Block() + i x ElementSize(), i from 0 to Count() - 1; the
//   vector keeps no count of used records (users keep their own).
// - A change of shape always copies into a new block (no growth in place): fetch
//   Block() again after every successful Resize. Bytes gained are zero.
// - A failed Resize leaves block, shape and contents exactly as they were.

#include <cstdint>

// A fresh committed read-write block of size bytes, all zero; null for size 0,
// when the memory status cannot be read, when less than size bytes of physical
// memory are available, or when three attempts to reserve and commit fail.
// smallPages: no huge pages, so that only the pages written take memory.
void* MemVectorAlloc(uint64_t size, bool smallPages = false);

class CMemVector {
public:
    // Empty: no block, count 0.
    explicit CMemVector(uint64_t elementSize);
    // count records at once; stays empty when they cannot be had.
    CMemVector(uint64_t elementSize, uint64_t count);
    virtual ~CMemVector();
    CMemVector(const CMemVector&) = delete;
    CMemVector& operator=(const CMemVector&) = delete;

    // Reshapes to count records of elementSize bytes, keeping the leading bytes.
    // count 0 releases the block and records the element size. The current shape
    // succeeds without moving the block. 1 done, 0 refused (vector unchanged).
    int Resize(uint64_t elementSize, uint64_t count);

    // Exchanges blocks and shapes with other (a block made aside, then put in
    // place whole).
    void Swap(CMemVector& other) noexcept;
    // Blocks made from now on take memory only for the pages written: for
    // records that are mostly left blank.
    void UseSmallPages() { m_smallPages = true; }

    void* Block() const { return m_block; }
    template <class T> T* Records() const { return static_cast<T*>(m_block); }
    uint64_t ByteSize() const { return m_byteSize; }
    uint64_t Count() const { return m_count; }
    uint64_t ElementSize() const { return m_elementSize; }

private:
    // The copy step of Resize: a new block of size bytes holding the leading bytes
    // of oldBlock, which is released; null (oldBlock untouched) when memory is
    // short. size 0 releases oldBlock and empties the vector.
    void* Reallocate(void* oldBlock, uint64_t size);
    void Release(void* block, uint64_t byteSize);

    void* m_block = nullptr;
    uint64_t m_byteSize = 0;      // bytes committed; elementSize x count while a block exists
    uint64_t m_count = 0;
    uint64_t m_elementSize = 1;
    bool m_smallPages = false;
};
