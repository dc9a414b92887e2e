// The private temporary folder, temporary names and the removal of what crashed
// runs left behind.

#include "TempFiles.h"

#include "FsInternal.h"
#include "Path.h"
#include "platform/base/WinError.h"
#include "platform/text/Cp932.h"
#include "platform/text/Mbcs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 86400 seconds. The limit applies only to loose entries in the per-user folder; process folders
// are judged by their stamp, whatever their age.
constexpr time_t kStaleFileSeconds = 24 * 60 * 60;

// Guards the two fallback strings below and is held for the whole of PrivateTempFolder and
// RemoveStaleTempFiles. It is not recursive, so neither may call the other.
std::mutex g_lock;
std::string g_fallbackBase;   // the base folder the fallback below was made in
std::string g_fallbackRoot;   // mkdtemp folder standing in for a per-user folder that is not ours

// A relative TMPDIR is ignored. Trailing slashes go, so "/var/tmp//" gives "/var/tmp", while "/"
// alone is kept.
std::string TempBase()
{
    const char* t = std::getenv("TMPDIR");
    std::string base = (t && t[0] == '/') ? t : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

std::string UserRoot(const std::string& base) { return base + "/terrava-" + std::to_string(geteuid()); }

// A real folder (no link), owned by us, that no one else may enter.
bool IsPrivateFolder(const std::string& path)
{
    // lstat rather than stat, so a link is seen as a link and refused even when it leads to a
    // folder of ours. Mode 0700 & 077 is 0 and passes; 0750 & 077 is 050 and fails.
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool MakePrivateFolder(const std::string& path)
{
    // The umask can cut the mode given to mkdir, so chmod sets it in full. Failure of mkdir is not
    // an error here, as the folder usually exists already; the check below decides, and an
    // existing folder with wider bits is refused rather than tightened.
    if (mkdir(path.c_str(), 0700) == 0) chmod(path.c_str(), 0700);
    return IsPrivateFolder(path);
}

// The caller holds g_lock. The normal folder is tried first on each call, then the fallback
// remembered for the same base, so a process does not make a new folder per call. Empty when none
// can be had.
std::string PrivateRoot(const std::string& base)
{
    const std::string root = UserRoot(base);
    if (MakePrivateFolder(root)) return root;
    if (g_fallbackBase == base && IsPrivateFolder(g_fallbackRoot)) return g_fallbackRoot;
    std::string tmpl = root + "-XXXXXX";
    // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
    if (!mkdtemp(tmpl.data())) return {};
    g_fallbackBase = base;
    g_fallbackRoot = tmpl;
    return tmpl;
}

// Native private folder of this process, ending in '/', or "" with the error set.
std::string PrivateTempFolder()
{
    std::lock_guard<std::mutex> guard(g_lock);
    const std::string root = PrivateRoot(TempBase());
    std::string stamp = fsdetail::ProcessStamp(getpid());
    if (stamp.empty()) stamp = std::to_string(getpid());
    const std::string folder = root + "/" + stamp;
    // The empty root must be tested first: folder would then be "/<stamp>", and MakePrivateFolder
    // would try to create it at the top of the file system.
    if (root.empty() || !MakePrivateFolder(folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
    }
    return folder + "/";
}

// Up to three characters of a CP932 prefix.
std::string ShortPrefix(const char* prefix)
{
    if (!prefix) return {};
    const char* p = prefix;
    // Steps by character, not by byte, so a double-byte character is never split; the result can
    // be up to six bytes long.
    for (int i = 0; i < 3 && *p; ++i) p = MbcsNext(p);
    return std::string(prefix, p);
}

std::string Hex(UINT v)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%X", v);
    return buf;
}

// Called by nftw with FTW_DEPTH, contents before their folder, so each folder is empty when remove
// reaches it. A non-zero result ends the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

bool AllDigitsAndDash(const char* name)
{
    if (!*name) return false;
    for (const char* p = name; *p; ++p)
        if (!(*p >= '0' && *p <= '9') && *p != '-') return false;
    return true;
}

} // namespace


DWORD GetTempPath(DWORD size, char* out)
{
    const std::string folder = PrivateTempFolder();
    if (folder.empty()) return 0;
    std::string cp;
    if (!fsdetail::HeldFolder(folder, &cp)) return 0;
    return fsdetail::CopyOutString(cp, out, size);
}

UINT GetTempFileName(const char* dir, const char* prefix, UINT unique, char* out)
{
    if (!dir || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = dir;
    if (!folder.empty() && !fsdetail::EndsWithSeparator(dir)) folder += '/';
    const std::string pfx = ShortPrefix(prefix);
    auto nameFor = [&](UINT n) { return pfx + Hex(n) + ".tmp"; };
    auto finish = [&](UINT n) -> UINT {
        const std::string full = folder + nameFor(n);
        // Equality fails too, because the terminator needs a byte of the MAX_PATH buffer.
        if (full.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        std::memcpy(out, full.c_str(), full.size() + 1);
        return n;
    };
    // No disk access on this path: dir need not exist and the name may be taken. For example,
    // 0x12345 gives 0x2345.
    if (unique != 0) return finish(unique & 0xFFFF);

    const std::string nativeDir = folder.empty() ? std::string(".") : ResolveExistingPath(folder.c_str());
    struct stat st;
    if (nativeDir.empty() || stat(nativeDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    const UINT start = static_cast<UINT>(fsdetail::RandomBits());
    // From a random start, 65536 steps wrap round through each 16-bit number once. Zero is skipped
    // because returning it means failure.
    for (UINT i = 0; i < 0x10000; ++i) {
        const UINT n = (start + i) & 0xFFFF;
        if (n == 0) continue;
        const std::string path = nativeDir + "/" + Cp932ToUtf8(nameFor(n));
        // O_EXCL makes the test for a free name and its creation one step, so two programs cannot
        // both get the same number.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return finish(n);
        }
        // Only a taken name is worth another number; other errors, such as a folder without write
        // permission, would just recur.
        if (errno != EEXIST) {
            SetLastError(fsdetail::ErrorForPath(errno, path));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

char* MakeUniqueTempName(const char* dir, const char* prefix)
{
    std::string folder;
    const std::string nativeDir = dir && *dir ? ResolveExistingPath(dir) : std::string();
    struct stat st;
    if (!nativeDir.empty() && stat(nativeDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        folder = dir;
        if (!fsdetail::EndsWithSeparator(dir)) folder += '/';
    } else {
        const std::string temp = PrivateTempFolder();
        if (temp.empty() || !fsdetail::HeldFolder(temp, &folder)) return nullptr;
    }
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Eight base-36 digits are drawn from one random value, about 2.8 million million names.
        // Unlike in GetTempFileName, the prefix is used whole.
        uint64_t bits = fsdetail::RandomBits();
        std::string name = folder + (prefix ? prefix : "");
        for (int i = 0; i < 8; ++i, bits /= 36) name += kChars[bits % 36];
        if (ResolveExistingPath(name.c_str()).empty()) return strdup(name.c_str());
    }
    SetLastError(ERROR_FILE_EXISTS);
    return nullptr;
}

int RemoveStaleTempFiles()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Uses UserRoot, not PrivateRoot, so that the sweep creates nothing; mkdtemp fallback folders
    // are not swept.
    const std::string root = UserRoot(TempBase());
    // Without /proc no folder can be told stale; a live one must never go.
    if (!IsPrivateFolder(root) || fsdetail::ProcessStamp(getpid()).empty()) return 0;
    DIR* d = opendir(root.c_str());
    if (!d) return 0;
    int removed = 0;
    const time_t now = time(nullptr);
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string path = root + "/" + e->d_name;
        struct stat st;
        // With lstat a link to a folder is not taken for a folder; it falls to the branch for
        // loose entries, where unlink removes the link itself.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (!AllDigitsAndDash(e->d_name)) continue;
            const long pid = std::atol(e->d_name);   // not file data: a folder name of digits and dashes
            // atol stops at the dash, so "1234-5678" asks for the stamp of process 1234. The whole
            // name is compared, so a reused process id with another start time does not protect
            // the old folder, while our own folder matches and stays.
            if (fsdetail::ProcessStamp(pid) == e->d_name) continue;
            if (nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0) ++removed;
        } else if (now - st.st_mtime > kStaleFileSeconds && unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    closedir(d);
    return removed;
}
