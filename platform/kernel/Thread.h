#pragma once
// Ids of the running process and thread, and counters shared between threads
// (sequentially consistent atomic operations on a plain LONG).

#include "platform/base/Win32Types.h"

#include <atomic>

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

// Each returns the value after the change.
inline LONG InterlockedIncrement(volatile LONG* target)
{
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).fetch_add(1) + 1;
}
inline LONG InterlockedDecrement(volatile LONG* target)
{
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).fetch_sub(1) - 1;
}
// Each returns the value before the change.
inline LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).exchange(value);
}
inline LONG InterlockedExchangeAdd(volatile LONG* target, LONG value)
{
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).fetch_add(value);
}
// Stores value when *target equals comparand.
inline LONG InterlockedCompareExchange(volatile LONG* target, LONG value, LONG comparand)
{
    std::atomic_ref<LONG>(*const_cast<LONG*>(target)).compare_exchange_strong(comparand, value);
    return comparand;
}
