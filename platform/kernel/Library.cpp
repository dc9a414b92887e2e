/*
 * Loads shared libraries by their Windows names and hands out the dlopen handle as the module. A
 * name is first resolved to a file in the program folder, then loaded and counted in a
 * mutex-guarded table. Symbol lookup and freeing consult that table before passing a handle to the
 * loader.
 */
#include "Library.h"

#include "DebugOutput.h"
#include "Internal.h"
#include "platform/text/Cp932.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace {

// Handles are dlopen's own; the table counts the loads made through here, so
// that a handle never loaded (or already freed) is refused.
struct Modules {
    std::mutex lock;
    std::map<void*, int> references;
};

Modules& Loaded()
{
    static Modules* modules = new Modules;
    return *modules;
}

std::string FindLibraryFile(const std::string& name)
{
    using kernel_detail::EndsWithNoCase;
    if (!kernel_detail::IsBareFileName(name)) return {};
    if (EndsWithNoCase(name, ".so")) return kernel_detail::FindInProgramFolder({name});
    const std::string stem = EndsWithNoCase(name, ".dll") ? name.substr(0, name.size() - 4) : name;
    return kernel_detail::FindInProgramFolder({"lib" + stem + ".so", stem + ".so"});
}

} // namespace

HMODULE LoadLibrary(const char* name)
{
    const std::string path = name ? FindLibraryFile(Cp932ToUtf8(name)) : std::string();
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols from resolving those of libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        OutputDebugString(Utf8ToCp932(why ? why : path).c_str());
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    Modules& m = Loaded();
    std::lock_guard<std::mutex> guard(m.lock);
    // dlopen returns the same handle for a library already loaded, so a repeat load raises its
    // count.
    ++m.references[handle];
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    Modules& m = Loaded();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.references.count(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An ordinal is a small number in place of a pointer, so it must not reach dlsym as a string.
    void* symbol = (name && !IS_INTRESOURCE(name)) ? dlsym(module, name) : nullptr;
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    Modules& m = Loaded();
    std::lock_guard<std::mutex> guard(m.lock);
    auto it = m.references.find(module);
    if (it == m.references.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Each load is matched by one dlclose; after two loads the first free leaves the count at 1
    // and the handle usable.
    if (--it->second == 0) m.references.erase(it);
    dlclose(module);
    return TRUE;
}
