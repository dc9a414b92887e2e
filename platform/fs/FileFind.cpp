// FindFirstFile and FindNextFile: the matching entries of one folder, read at
// once into a kernel object and handed out one by one.

#include "FileApi.h"

#include "FsInternal.h"
#include "Path.h"
#include "platform/kernel/KernelObject.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

using fsdetail::FoldAscii;

class FindObject : public KernelObject {
public:
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

const char* NextCodePoint(const char* s)
{
    ++s;
    while ((static_cast<unsigned char>(*s) & 0xC0) == 0x80) ++s;
    return s;
}

// '*' and '?' over UTF-8 names, letters compared without regard to ASCII case.
// A star that fails is retried one character further on (the last star only,
// which is enough for a greedy match of the remaining pattern).
bool WildMatch(const char* p, const char* s)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            star = ++p;
            resume = s;
        } else if (*p == '?') {
            ++p;
            s = NextCodePoint(s);
        } else if (*p && FoldAscii(*p) == FoldAscii(*s)) {
            ++p;
            ++s;
        } else if (star) {
            p = star;
            resume = NextCodePoint(resume);
            s = resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

// A mask ending in ".*" also matches names that have no extension at all.
bool MaskMatches(const std::string& mask, const char* name)
{
    if (WildMatch(mask.c_str(), name)) return true;
    const size_t n = mask.size();
    return n >= 2 && mask.compare(n - 2, 2, ".*") == 0 && !std::strchr(name, '.') &&
           WildMatch(mask.substr(0, n - 2).c_str(), name);
}

std::string FoldedName(const char* name)
{
    std::string s = name;
    for (char& c : s) c = FoldAscii(c);
    return s;
}

int DotRank(const char* name)
{
    if (std::strcmp(name, ".") == 0) return 0;
    if (std::strcmp(name, "..") == 0) return 1;
    return 2;
}

bool EntryBefore(const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b)
{
    const int ra = DotRank(a.cFileName), rb = DotRank(b.cFileName);
    if (ra != rb) return ra < rb;
    const std::string fa = FoldedName(a.cFileName), fb = FoldedName(b.cFileName);
    if (fa != fb) return fa < fb;
    return std::strcmp(a.cFileName, b.cFileName) < 0;
}

} // namespace

HANDLE FindFirstFile(const char* pattern, LPWIN32_FIND_DATA data)
{
    const std::string native = NativePath(pattern);
    const size_t slash = native.rfind('/');
    const std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "." : ResolveNativePath(native.substr(0, slash + 1));
    if (!data || mask.empty()) {
        SetLastError(data ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_unique<FindObject>();
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    while (const dirent* e = readdir(dir)) {
        if (!MaskMatches(mask, e->d_name)) continue;
        // A name the program cannot spell is left out: its CP932 form would name another file.
        std::string cp;
        if (!Cp932PathOf(e->d_name, &cp) || cp.size() >= sizeof(WIN32_FIND_DATA::cFileName)) continue;
        const std::string full = prefix + e->d_name;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) continue;
        const bool link = S_ISLNK(st.st_mode);
        if (link) stat(full.c_str(), &st);   // a dangling link keeps its own status
        WIN32_FIND_DATA entry{};
        WIN32_FILE_ATTRIBUTE_DATA attrs;
        fsdetail::FillAttributeData(st, &attrs);
        entry.dwFileAttributes = link ? (attrs.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT
                                      : attrs.dwFileAttributes;
        entry.ftCreationTime = attrs.ftCreationTime;
        entry.ftLastAccessTime = attrs.ftLastAccessTime;
        entry.ftLastWriteTime = attrs.ftLastWriteTime;
        entry.nFileSizeHigh = attrs.nFileSizeHigh;
        entry.nFileSizeLow = attrs.nFileSizeLow;
        std::memcpy(entry.cFileName, cp.c_str(), cp.size() + 1);
        find->entries.push_back(entry);
    }
    closedir(dir);
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(find->entries.begin(), find->entries.end(), EntryBefore);
    *data = find->entries[0];
    find->next = 1;
    return RegisterKernelObject(std::move(find));
}

BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATA data)
{
    FindObject* find = LookupKernelObjectAs<FindObject>(h);
    if (!find) return FALSE;
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE h)
{
    if (!LookupKernelObjectAs<FindObject>(h)) return FALSE;
    return CloseHandle(h);
}
