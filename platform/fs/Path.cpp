// CP932 paths to native ones, the case-insensitive look-up of existing names,
// and the pure string path functions.

#include "Path.h"

#include "FsInternal.h"
#include "platform/base/WinError.h"
#include "platform/text/Cp932.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

using fsdetail::FoldAscii;

// UTF-8 names compared with ASCII letters folded; other bytes as they are.
bool EqualNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return i == a.size() && b[i] == '\0';
}

// Name in folder dir that equals name without regard to ASCII case, or "".
std::string FindNoCase(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::string best;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (EqualNoCase(name, e->d_name) && (best.empty() || best > e->d_name)) best = e->d_name;
    }
    closedir(d);
    return best;
}

// Copies [from, from + n) into out (size bytes with the terminator), never
// cutting a double-byte character.
void CopyPiece(char* out, size_t size, const char* from, size_t n)
{
    if (!out) return;
    size_t len = 0;
    while (len < n) {
        size_t step = MbcsCharLen(from + len);
        if (len + step > n || len + step > size - 1) break;
        len += step;
    }
    std::memcpy(out, from, len);
    out[len] = '\0';
}

} // namespace

// ---- Native paths -----------------------------------------------------------

std::string NativePath(const char* cp932)
{
    if (!cp932 || !*cp932) return {};
    // Bytes that are no CP932 text would all become the replacement character,
    // one name for many: they name no file.
    bool ok = false;
    std::string s = Cp932ToUtf8(cp932, &ok);
    if (!ok) return {};
    const bool drive = s.size() >= 2 && s[1] == ':' &&
                       ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
    if (drive) {
        s.erase(0, 2);
        if (s.empty()) s = ".";
    }
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

const char PATH_NOT_HELD_TEXT[] = "\nこの名前には、このプログラムで使えない文字が含まれています。";

bool Cp932PathOf(std::string_view native, std::string* cp932)
{
    bool ok = false;
    std::string cp = Utf8ToCp932(native, &ok);
    if (!ok || NativePath(cp.c_str()) != native) return false;
    if (cp932) *cp932 = std::move(cp);
    return true;
}

std::string ResolveNativePath(const std::string& native)
{
    struct stat st;
    if (native.empty() || lstat(native.c_str(), &st) == 0 || errno != ENOENT) return native;

    std::string out;
    size_t i = 0;
    if (native[0] == '/') {
        out = "/";
        i = 1;
    }
    bool lost = false;   // a component was found in no case: keep the rest as spelled
    while (i <= native.size()) {
        size_t j = native.find('/', i);
        if (j == std::string::npos) j = native.size();
        const std::string comp = native.substr(i, j - i);
        if (!comp.empty()) {
            std::string candidate = out + comp;
            if (!lost && lstat(candidate.c_str(), &st) != 0) {
                const std::string match = errno == ENOENT ? FindNoCase(out.empty() ? "." : out, comp) : "";
                if (match.empty())
                    lost = true;
                else
                    candidate = out + match;
            }
            out = candidate;
        }
        if (j < native.size() && !out.empty() && out.back() != '/') out += '/';
        i = j + 1;
    }
    return out;
}

std::string ResolvePath(const char* cp932) { return ResolveNativePath(NativePath(cp932)); }

std::string ResolveExistingPath(const char* cp932)
{
    std::string native = ResolvePath(cp932);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0) return {};
    return native;
}

// ---- Pure string functions --------------------------------------------------

namespace {

// Where the last component of p starts and where its extension starts (its
// last '.', or the end when it has none); a trail byte 0x5C is no separator.
void LastComponent(const char* p, const char** nameStart, const char** extStart)
{
    *nameStart = p;
    const char* lastDot = nullptr;
    for (const char* q = p; *q;) {
        if (*q == '\\' || *q == '/') {
            *nameStart = q + 1;
            lastDot = nullptr;
        } else if (*q == '.') {
            lastDot = q;
        }
        q += MbcsCharLen(q);
    }
    *extStart = lastDot ? lastDot : p + std::strlen(p);
}

} // namespace

size_t PathNameOffset(const char* path)
{
    if (!path) return 0;
    const char *name = nullptr, *ext = nullptr;
    LastComponent(path, &name, &ext);
    return static_cast<size_t>(name - path);
}

std::string PathWithoutExtension(const char* path)
{
    if (!path) return {};
    const char *name = nullptr, *ext = nullptr;
    LastComponent(path, &name, &ext);
    return std::string(path, ext);
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    if (!path) path = "";
    const char* p = path;
    if (p[0] != '\0' && p[1] == ':') {
        CopyPiece(drive, _MAX_DRIVE, p, 2);
        p += 2;
    } else {
        CopyPiece(drive, _MAX_DRIVE, p, 0);
    }
    const char *nameStart = nullptr, *extStart = nullptr;
    LastComponent(p, &nameStart, &extStart);
    const char* end = p + std::strlen(p);
    CopyPiece(dir, _MAX_DIR, p, static_cast<size_t>(nameStart - p));
    CopyPiece(fname, _MAX_FNAME, nameStart, static_cast<size_t>(extStart - nameStart));
    CopyPiece(ext, _MAX_EXT, extStart, static_cast<size_t>(end - extStart));
}

void _makepath(char* out, const char* drive, const char* dir, const char* fname, const char* ext)
{
    if (!out) return;
    std::string s;
    if (drive && *drive) {
        s += drive[0];
        s += ':';
    }
    if (dir && *dir) {
        s += dir;
        if (!fsdetail::EndsWithSeparator(dir)) {
            const bool backslashOnly = MbcsFindChar(dir, '\\') && !MbcsFindChar(dir, '/');
            s += backslashOnly ? '\\' : '/';
        }
    }
    if (fname) s += fname;
    if (ext && *ext) {
        if (*ext != '.') s += '.';
        s += ext;
    }
    // A path too long for a path names no file: never a cut one that may name another.
    if (s.size() >= static_cast<size_t>(_MAX_PATH)) s.clear();
    CopyPiece(out, _MAX_PATH, s.c_str(), s.size());
}

BOOL PathEndsWithSeparator(const char* path) { return fsdetail::EndsWithSeparator(path) ? TRUE : FALSE; }

// ---- Existence and folders --------------------------------------------------

BOOL PathFileExists(const char* path) { return ResolveExistingPath(path).empty() ? FALSE : TRUE; }

BOOL MakeSureDirectoryPathExists(const char* path)
{
    const std::string native = NativePath(path);
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) return TRUE;
    const std::string folder = ResolveNativePath(native.substr(0, slash + 1));
    if (!fsdetail::MakeFolders(folder, 0777)) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
