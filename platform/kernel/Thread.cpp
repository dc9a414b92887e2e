/*
 * Passes on the kernel's process and thread ids, which are equal in the main thread.
 */
#include "Thread.h"

#include <unistd.h>

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
