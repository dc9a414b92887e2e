/*
 * Keeps each kernel object in one mutex-guarded table that owns it, keyed by the handle value.
 * Registering moves an object in, lookup lends a plain pointer without passing on ownership, and
 * closing takes the object out and destroys it.
 */
#include "KernelObject.h"

#include <mutex>
#include <unordered_map>

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::unique_ptr<KernelObject>> objects;
    uintptr_t next = 0x1000;   // handle values step by 4, as Windows handles do
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable;   // lives until exit; objects may close late
    return *table;
}

} // namespace

HANDLE RegisterKernelObject(std::unique_ptr<KernelObject> object)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t key = t.next;
    // Values only move forward, so a closed handle is not given to a later object.
    t.next += 4;
    t.objects.emplace(key, std::move(object));
    return reinterpret_cast<HANDLE>(key);
}

KernelObject* LookupKernelObject(HANDLE h)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

BOOL CloseHandle(HANDLE h)
{
    // Declared outside the inner block so that the destructor runs after the guard is released;
    // one that used the table would otherwise block on the mutex.
    std::unique_ptr<KernelObject> doomed;
    {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    return TRUE;   // the object closes outside the lock
}
