/*
 * Reads the executable's path from /proc/self/exe on first use, caches it and its folder as CP932
 * text, and serves later calls from the cache. One mutex guards the cached strings, and LoadOnce
 * counts on its caller holding it. A non-empty override hides the real folder without erasing it.
 */
#include "Module.h"

#include "platform/base/WinError.h"
#include "platform/text/Cp932.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

std::mutex g_lock;
std::string g_exePath;        // CP932
std::string g_folder;         // CP932, ends in '/'
std::string g_folderOverride;

void LoadOnce()
{
    // A failed read leaves the path empty, so the next call tries again.
    if (!g_exePath.empty()) return;
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return;
    buf[n] = '\0';
    g_exePath = Utf8ToCp932(buf);
    // No CP932 trail byte equals '/', so the byte search is sound: "/opt/app/main" gives
    // "/opt/app/".
    g_folder = g_exePath.substr(0, g_exePath.rfind('/') + 1);
}

} // namespace

DWORD GetModuleFileName(HMODULE hModule, char* out, DWORD size)
{
    if (hModule != nullptr || !out || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    LoadOnce();
    if (g_exePath.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // One byte is kept for the terminator: size 5 with a 20-byte path copies 4 bytes and returns
    // 4.
    size_t n = std::min<size_t>(g_exePath.size(), size - 1);
    std::memcpy(out, g_exePath.data(), n);
    out[n] = '\0';
    if (n < g_exePath.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(n);
}

const char* GetProgramFolder()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_folderOverride.empty()) return g_folderOverride.c_str();
    LoadOnce();
    return g_folder.c_str();
}

void SetProgramFolderForTesting(const char* folder)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_folderOverride = folder ? folder : "";
    if (!g_folderOverride.empty() && g_folderOverride.back() != '/') g_folderOverride += '/';
}
