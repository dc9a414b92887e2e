/*
 * Keeps the elements in one std::vector and puts signed INT_PTR indexes and sizes in front of it.
 * Reading, writing and removing take an index without a range check, so it must name an existing
 * element; SetAtGrow and InsertAt alone lengthen the array to reach an index past its end.
 */
#pragma once
// CArray and CStringArray: growable arrays with 0-based indexes, in the shapes
// the dialog and list code uses.

#include "CString.h"

#include <vector>

template <typename T, typename ARG_T = const T&>
class CArray {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_v.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    // Gives -1 for an empty array, so a loop up to and including it runs zero times.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_v.empty(); }
    void SetSize(INT_PTR n) { m_v.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    void RemoveAll() { m_v.clear(); }
    INT_PTR Add(ARG_T v)
    {
        m_v.push_back(v);
        return GetSize() - 1;
    }
    const T& GetAt(INT_PTR i) const { return m_v[static_cast<size_t>(i)]; }
    T& ElementAt(INT_PTR i) { return m_v[static_cast<size_t>(i)]; }
    void SetAt(INT_PTR i, ARG_T v) { m_v[static_cast<size_t>(i)] = v; }
    void SetAtGrow(INT_PTR i, ARG_T v)
    {
        // With 3 elements, index 5 resizes to 6, and elements 3 and 4 hold default values.
        if (i >= GetSize()) SetSize(i + 1);
        SetAt(i, v);
    }
    void InsertAt(INT_PTR i, ARG_T v, INT_PTR count = 1)
    {
        // Pads up to i first, since insert needs a position within the vector: size 2 with i = 4
        // ends at 5.
        if (i > GetSize()) SetSize(i);
        m_v.insert(m_v.begin() + i, static_cast<size_t>(count), v);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) { m_v.erase(m_v.begin() + i, m_v.begin() + i + count); }
    T* GetData() { return m_v.data(); }
    const T* GetData() const { return m_v.data(); }
    T& operator[](INT_PTR i) { return m_v[static_cast<size_t>(i)]; }
    const T& operator[](INT_PTR i) const { return m_v[static_cast<size_t>(i)]; }
    auto begin() { return m_v.begin(); }
    auto end() { return m_v.end(); }
    auto begin() const { return m_v.begin(); }
    auto end() const { return m_v.end(); }

private:
    std::vector<T> m_v;
};

using CStringArray = CArray<CString, const char*>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
