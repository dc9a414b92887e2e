// Known folders from HOME, the XDG base variables and user-dirs.dirs, and the
// current folder.

#include "KnownFolders.h"

#include "FsInternal.h"
#include "Path.h"
#include "platform/base/WinError.h"
#include "platform/text/Cp932.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kAppFolder = "terrava";

// HOME counts only when it is an absolute path. Otherwise the password entry of the real user id
// decides, and "/" is the last resort, so callers never get an empty string.
std::string Home()
{
    const char* h = std::getenv("HOME");
    if (h && h[0] == '/') return h;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// An XDG base folder: the variable when it holds an absolute path, else home + fallback.
std::string XdgBase(const char* var, const char* fallback)
{
    const char* v = std::getenv(var);
    if (v && v[0] == '/') return v;
    return Home() + fallback;
}

// stat follows symbolic links, so a link to a folder passes as a folder.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A user folder named in user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents"),
// "" when the file does not name it or names home itself.
std::string UserDir(const char* key)
{
    const std::string file = XdgBase("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs";
    FILE* fp = fopen(file.c_str(), "r");
    if (!fp) return {};
    std::string result;
    char line[4096];
    const size_t keyLen = std::strlen(key);
    while (fgets(line, sizeof(line), fp)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        // The '=' must follow the key directly, so a longer key with the same beginning does not
        // match, nor does a line commented out with '#'.
        if (std::strncmp(p, key, keyLen) != 0 || p[keyLen] != '=') continue;
        std::string value = p + keyLen + 1;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: with home /home/u, "$HOME/Documents" becomes
        // /home/u/Documents.
        if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        // The loop goes on after a match, so the last usable line wins. A relative value, or home
        // itself, is passed over and leaves an earlier result standing.
        if (!value.empty() && value[0] == '/' && value != Home()) result = value;
    }
    fclose(fp);
    return result;
}

// A user folder: as user-dirs.dirs names it, else home/fallback when that
// exists, else home.
std::string UserFolder(const char* key, const char* fallback)
{
    // A folder named in user-dirs.dirs is returned without a look at the disk; KnownFolderPath
    // then checks or creates it. The fallback is used only when it exists, so CSIDL_FLAG_CREATE
    // never creates ~/Documents or ~/Desktop by default but settles on home.
    std::string dir = UserDir(key);
    if (!dir.empty()) return dir;
    dir = Home() + fallback;
    return IsFolder(dir) ? dir : Home();
}

} // namespace

std::string KnownFolderPath(int csidl)
{
    // The low byte picks the folder and the flag lies above it: 0x8005 is CSIDL_PERSONAL (0x05)
    // with creation asked for.
    bool create = (csidl & CSIDL_FLAG_CREATE) != 0;
    std::string folder;
    switch (csidl & 0xFF) {
    case CSIDL_APPDATA: folder = XdgBase("XDG_CONFIG_HOME", "/.config"); create = true; break;
    case CSIDL_LOCAL_APPDATA: folder = XdgBase("XDG_DATA_HOME", "/.local/share"); create = true; break;
    case CSIDL_PERSONAL: folder = UserFolder("XDG_DOCUMENTS_DIR", "/Documents"); break;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: folder = UserFolder("XDG_DESKTOP_DIR", "/Desktop"); break;
    case CSIDL_PROFILE: folder = Home(); break;
    default: return {};
    }
    if (create ? !fsdetail::MakeFolders(folder, 0700) : !IsFolder(folder)) return {};
    std::string cp;
    if (!fsdetail::HeldFolder(folder, &cp)) return {};
    return cp;
}

HRESULT SHGetFolderPath(HWND, int csidl, HANDLE, DWORD, char* out)
{
    if (!out) return E_INVALIDARG;
    out[0] = '\0';
    // KnownFolderPath returns "" both for an unknown id and for a folder it cannot give. The ids
    // are therefore checked here first, to tell E_INVALIDARG from E_FAIL. An id added there must
    // be added here too.
    switch (csidl & 0xFF) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_PERSONAL:
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
    case CSIDL_PROFILE: break;
    default: return E_INVALIDARG;
    }
    const std::string cp = KnownFolderPath(csidl);
    // The terminator needs a byte of its own, so the longest path that fits has MAX_PATH - 1
    // bytes. A longer one fails and out stays empty instead of holding a cut path.
    if (cp.empty() || cp.size() >= MAX_PATH) return E_FAIL;
    std::memcpy(out, cp.c_str(), cp.size() + 1);
    return S_OK;
}

UINT GetWindowsDirectory(char* out, UINT size)
{
    const std::string folder = XdgBase("XDG_CONFIG_HOME", "/.config") + "/" + kAppFolder;
    if (!fsdetail::MakeFolders(folder, 0700)) {
        // errno must be read before any other call can change it.
        SetLastError(ErrorFromErrno(errno));
        return 0;
    }
    std::string cp;
    if (!fsdetail::HeldFolder(folder, &cp)) return 0;
    return fsdetail::CopyOutString(cp, out, size);
}

DWORD GetCurrentDirectory(DWORD size, char* out)
{
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof(buf))) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
    }
    // getcwd gives the native spelling, which HeldFolder turns into CP932 before the length is
    // measured against size.
    std::string cp;
    if (!fsdetail::HeldFolder(buf, &cp)) return 0;
    return fsdetail::CopyOutString(cp, out, size);
}

std::string UnheldUserFoldersText()
{
    std::string text;
    for (const std::string& folder :
         {XdgBase("XDG_CONFIG_HOME", "/.config"), XdgBase("XDG_DATA_HOME", "/.local/share")}) {
        // With a null output Cp932PathOf only tests the name. Nothing is created, and the folder
        // need not exist.
        if (Cp932PathOf(folder, nullptr)) continue;
        if (!text.empty()) text += '\n';
        text += Utf8ToCp932(folder);
    }
    // PATH_NOT_HELD_TEXT begins with a line break, so the reason stands on its own line, once,
    // after the one or two folders.
    return text.empty() ? text : text + PATH_NOT_HELD_TEXT;
}

BOOL SetCurrentDirectory(const char* path)
{
    const std::string native = ResolveExistingPath(path);
    if (native.empty()) {
        SetLastError(fsdetail::MissingPathError(ResolvePath(path)));
        return FALSE;
    }
    if (chdir(native.c_str()) != 0) {
        // A plain file passes ResolveExistingPath, and only chdir finds that it is no folder; that
        // case gets ERROR_DIRECTORY.
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
