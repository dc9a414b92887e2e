#pragma once
// Kernel objects behind HANDLE values: open files, file mappings and the like.
// A handle is only ever a key into the table of live objects, so closing a
// handle twice or passing a stale one is refused (ERROR_INVALID_HANDLE) instead
// of touching freed memory.

#include "platform/base/WinError.h"

#include <memory>

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Descriptor of an object backed by an open file, -1 for others.
    virtual int Fd() const { return -1; }
};

// Takes ownership and returns the new handle.
HANDLE RegisterKernelObject(std::unique_ptr<KernelObject> object);
// The live object of a handle, or null (and ERROR_INVALID_HANDLE set).
KernelObject* LookupKernelObject(HANDLE h);
template <typename T>
T* LookupKernelObjectAs(HANDLE h)
{
    T* obj = dynamic_cast<T*>(LookupKernelObject(h));
    if (!obj) SetLastError(ERROR_INVALID_HANDLE);
    return obj;
}

BOOL CloseHandle(HANDLE h);
