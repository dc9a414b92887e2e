/*
 * Supplies the memory ceiling, the forced-failure counter and the file lookup that other kernel
 * sources build on. The lookup admits bare names only, tries exact spellings first, and lists the
 * folder only when none of them is a regular file.
 */
#include "Internal.h"

#include "Module.h"
#include "platform/text/Cp932.h"

#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <vector>

namespace kernel_detail {

namespace {

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

uint64_t MachineMemoryBytes()
{
    struct sysinfo si {};
    // When the system gives no answer the limit is the largest value, so no request is refused
    // because of it.
    if (sysinfo(&si) != 0) return UINT64_MAX;
    return (static_cast<uint64_t>(si.totalram) + si.totalswap) * si.mem_unit;
}

bool ConsumeForcedFailure(std::atomic<int>& counter)
{
    int n = counter.load();
    // A failed exchange reloads n, so the loop retries until it takes one or finds none left; the
    // counter never drops below zero here and two threads cannot take the same failure.
    while (n > 0)
        if (counter.compare_exchange_weak(n, n - 1)) return true;
    return false;
}

bool IsBareFileName(const std::string& utf8)
{
    return !utf8.empty() && utf8 != "." && utf8 != ".." && utf8.find_first_of("/\\:") == std::string::npos;
}

std::string ProgramFolderUtf8() { return Cp932ToUtf8(GetProgramFolder()); }

std::string FindInProgramFolder(std::initializer_list<std::string> names)
{
    const std::string folder = ProgramFolderUtf8();
    if (folder.empty()) return {};
    for (const std::string& name : names)
        if (IsBareFileName(name) && IsRegularFile(folder + name)) return folder + name;

    // Windows names are case-blind ("CloudLink.DLL"); the folder's own spelling wins.
    std::vector<std::string> entries;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) entries.emplace_back(e->d_name);
        closedir(d);
    }
    // Names form the outer loop, so an earlier name wins over a later one whatever order the
    // folder lists its entries.
    for (const std::string& name : names) {
        if (!IsBareFileName(name)) continue;
        for (const std::string& entry : entries)
            if (strcasecmp(entry.c_str(), name.c_str()) == 0 && IsRegularFile(folder + entry))
                return folder + entry;
    }
    return {};
}

bool EndsWithNoCase(const std::string& name, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

} // namespace kernel_detail
