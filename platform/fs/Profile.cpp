// The INI store and the profile calls over it.

#include "Profile.h"

#include "FsInternal.h"
#include "KnownFolders.h"
#include "Path.h"
#include "platform/base/NumberField.h"
#include "platform/base/WinError.h"
#include "platform/text/Mbcs.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The value of a hex digit; -1 for any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// A value that starts and ends with the same quote: reading takes the pair off.
bool EnclosedInQuotes(const std::string& v) { return v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]; }

// A value as written: in quotes when reading would otherwise take from it the
// blanks around it or a pair of enclosing quotes (a path ending in a blank),
// so that it reads back as it was given.
std::string StoredValue(const char* value)
{
    const std::string v = value ? value : "";
    return EnclosedInQuotes(v) || Trim(v) != v ? "\"" + v + "\"" : v;
}

bool SameName(const std::string& a, const char* b) { return MbcsCompareNoCase(a.c_str(), b ? b : "") == 0; }

bool ReadWholeFile(const std::string& native, std::string* bytes)
{
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[16384];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0) bytes->append(buf, static_cast<size_t>(n));
    const int err = errno;
    close(fd);
    errno = err;
    return n == 0;
}

// Writes bytes to a temporary file beside native and renames it over native.
bool ReplaceFile(const std::string& native, const std::string& bytes)
{
    std::string tmp = native + ".XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (stat(native.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
    bool ok = fsdetail::WriteAll(fd, bytes.data(), bytes.size(), -1) == bytes.size() && fdatasync(fd) == 0;
    const int err = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp.c_str(), native.c_str()) == 0) return true;
    unlink(tmp.c_str());
    errno = err;
    return false;
}

// A stored number: the whole value (blanks around it) a signed decimal of 32
// bits, or "0x" and up to eight hexadecimal digits (a bit pattern); false for
// anything else, so that a setting that is not a number falls back to its
// default and never to the number it begins with.
bool ProfileNumber(const std::string& stored, int* value)
{
    const std::string s = Trim(stored);
    const char* b = s.data();
    const char* e = b + s.size();
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
        uint64_t v = 0;
        if (b[2] == ' ' || b[2] == '\t' || ReadHexField(b + 2, e, 8, &v) != NUMBER_OK) return false;
        *value = static_cast<int>(static_cast<uint32_t>(v));
        return true;
    }
    int64_t v = 0;
    if (ReadIntegerField(b, e, int64_t{INT32_MIN}, int64_t{UINT32_MAX}, &v) != NUMBER_OK) return false;
    *value = static_cast<int>(static_cast<uint32_t>(v));
    return true;
}

// '\' separators of a CP932 path as '/', leaving trail bytes alone.
std::string SlashSeparators(const char* cp932)
{
    std::string s;
    for (const char* p = cp932; *p; p = MbcsNext(p)) {
        const size_t n = MbcsCharLen(p);
        s += (n == 1 && *p == '\\') ? std::string("/") : std::string(p, n);
    }
    return s;
}

// The CP932 path of a profile file: a bare name lives in the application's config folder.
std::string ProfileFile(const char* file)
{
    if (!file) return {};
    if (MbcsFindChar(file, '\\') || MbcsFindChar(file, '/')) return file;
    char folder[MAX_PATH];
    const UINT n = GetWindowsDirectory(folder, sizeof(folder));
    if (n == 0 || n >= sizeof(folder)) return {};
    return std::string(folder) + "/" + file;
}

// Copies a list of names, each ended by '\0', the list by another.
DWORD CopyList(const std::vector<std::string>& names, char* out, DWORD size)
{
    if (!out || size == 0) return 0;
    std::string all;
    for (const std::string& n : names) {
        all += n;
        all += '\0';
    }
    if (all.size() + 1 <= size) {
        std::memcpy(out, all.data(), all.size());
        out[all.size()] = '\0';
        return static_cast<DWORD>(all.size());
    }
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, all.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

DWORD CopyValue(const std::string& value, char* out, DWORD size)
{
    if (!out || size == 0) return 0;
    size_t n = value.size();
    if (n > size - 1) {   // cut on a character boundary
        n = 0;
        while (n < value.size() && n + MbcsCharLen(value.c_str() + n) <= size - 1) n += MbcsCharLen(value.c_str() + n);
    }
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Holds the file open and locked against other programs' edits; -1 on
// failure (errno set). A missing file is made empty (owner only, as a saved
// one is) to hold the lock. The lock is on the file itself, no file beside it:
// an edit that waited while another renamed a new file over the path opens
// that one again.
int LockForEdit(const std::string& native)
{
    for (;;) {
        const int fd = open(native.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        int r;
        while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
        struct stat held, now;
        if (r == 0 && fstat(fd, &held) == 0 && stat(native.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
            held.st_ino == now.st_ino)
            return fd;
        const int err = errno;
        close(fd);
        if (r != 0) {
            errno = err;
            return -1;
        }
    }
}

std::mutex g_profileLock;
std::string g_profilePath;   // CP932

// Loads the file, lets change edit it and saves it; the profile lock is held.
template <typename Change>
BOOL EditFile(const std::string& path, Change change)
{
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Another program (a second main program) editing the same file between
    // this load and save would lose its change, or this one.
    const std::string native = ResolvePath(path.c_str());
    const int lock = native.empty() ? -1 : LockForEdit(native);
    if (lock < 0) {
        SetLastError(ErrorFromErrno(native.empty() ? ENOENT : errno));
        return FALSE;
    }
    struct Unlock {
        int fd;
        ~Unlock() { close(fd); }
    } unlock{lock};
    IniFile ini;
    // A file that is there but cannot be read (no read permission, a read
    // error) is not replaced by one holding only this change.
    if (!ini.Load(path.c_str()) && !ResolveExistingPath(path.c_str()).empty()) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    change(ini);
    if (!ini.Save(path.c_str())) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

bool HoldsLineBreak(const char* text) { return text && std::strpbrk(text, "\r\n"); }

// A line break would end the entry and start another line: the file then
// reads back as something else.
bool RefusedForLineBreak(const char* section, const char* key, const char* value)
{
    if (section && !HoldsLineBreak(section) && !HoldsLineBreak(key) && !HoldsLineBreak(value)) return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

BOOL WriteEntry(const std::string& path, const char* section, const char* key, const char* value)
{
    if (RefusedForLineBreak(section, key, value)) return FALSE;
    return EditFile(path, [&](IniFile& ini) {
        if (!key)
            ini.DeleteSection(section);
        else if (!value)
            ini.DeleteKey(section, key);
        else
            ini.SetString(section, key, value);
    });
}

} // namespace

// ---- IniFile ----------------------------------------------------------------

bool IniFile::Load(const char* pathCp932)
{
    m_preamble.clear();
    m_sections.clear();
    std::string bytes;
    const std::string native = ResolveExistingPath(pathCp932);
    if (native.empty() || !ReadWholeFile(native, &bytes)) return false;
    Parse(bytes);
    return true;
}

bool IniFile::Save(const char* pathCp932) const
{
    const std::string native = ResolvePath(pathCp932);
    if (native.empty()) {
        errno = ENOENT;
        return false;
    }
    // A settings file that is a symbolic link stays one: the file it points to
    // is replaced, not the link.
    std::string folder, name;
    if (const int error = fsdetail::FollowLinks(native, &folder, &name)) {
        errno = error;
        return false;
    }
    return ReplaceFile(folder == "/" ? "/" + name : folder + "/" + name, Serialize());
}

void IniFile::Parse(const std::string& bytes)
{
    m_preamble.clear();
    m_sections.clear();
    size_t i = 0;
    while (i < bytes.size()) {
        size_t j = bytes.find('\n', i);
        if (j == std::string::npos) j = bytes.size();
        std::string line = bytes.substr(i, j - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        i = j + 1;
        const std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') {
            const size_t close = t.find(']');
            m_sections.push_back({Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
            continue;
        }
        const size_t eq = t.find('=');
        Line l;
        if (!m_sections.empty() && t[0] != ';' && eq != std::string::npos && eq > 0) {
            l.key = Trim(t.substr(0, eq));
            l.value = Trim(t.substr(eq + 1));
        } else {
            l.value = line;
        }
        (m_sections.empty() ? m_preamble : m_sections.back().lines).push_back(std::move(l));
    }
}

std::string IniFile::Serialize() const
{
    std::string out;
    auto put = [&out](const std::vector<Line>& lines) {
        for (const Line& l : lines) out += (l.key.empty() ? l.value : l.key + "=" + l.value) + "\r\n";
    };
    put(m_preamble);
    for (const Section& s : m_sections) {
        out += "[" + s.name + "]\r\n";
        put(s.lines);
    }
    return out;
}

const IniFile::Section* IniFile::Find(const char* section) const
{
    for (const Section& s : m_sections)
        if (SameName(s.name, section)) return &s;
    return nullptr;
}

IniFile::Section* IniFile::Find(const char* section)
{
    return const_cast<Section*>(static_cast<const IniFile*>(this)->Find(section));
}

bool IniFile::GetString(const char* section, const char* key, std::string* value) const
{
    const Section* s = Find(section);
    if (!s) return false;
    for (const Line& l : s->lines) {
        if (l.key.empty() || !SameName(l.key, key)) continue;
        const std::string& v = l.value;
        *value = EnclosedInQuotes(v) ? v.substr(1, v.size() - 2) : v;
        return true;
    }
    return false;
}

std::string IniFile::GetString(const char* section, const char* key, const char* def) const
{
    std::string v;
    return GetString(section, key, &v) ? v : std::string(def ? def : "");
}

int IniFile::GetInt(const char* section, const char* key, int def) const
{
    std::string v;
    int n = 0;
    return GetString(section, key, &v) && ProfileNumber(v, &n) ? n : def;
}

void IniFile::SetString(const char* section, const char* key, const char* value)
{
    const std::string stored = StoredValue(value);
    Section* s = Find(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    size_t insertAt = s->lines.size();
    for (size_t i = 0; i < s->lines.size(); ++i) {
        Line& l = s->lines[i];
        if (l.key.empty()) continue;
        if (SameName(l.key, key)) {
            l.value = stored;
            return;
        }
        insertAt = i + 1;
    }
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{key, stored});
}

void IniFile::SetInt(const char* section, const char* key, int value)
{
    SetString(section, key, std::to_string(value).c_str());
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    Section* s = Find(section);
    if (!s) return false;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.empty() && SameName(it->key, key)) {
            s->lines.erase(it);
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section)
{
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (SameName(it->name, section)) {
            m_sections.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> IniFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const Section& s : m_sections) names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::KeyNames(const char* section) const
{
    std::vector<std::string> names;
    if (const Section* s = Find(section))
        for (const Line& l : s->lines)
            if (!l.key.empty()) names.push_back(l.key);
    return names;
}

// ---- Private profiles -------------------------------------------------------

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, DWORD size,
                              const char* file)
{
    IniFile ini;
    ini.Load(ProfileFile(file).c_str());
    if (!section) return CopyList(ini.SectionNames(), out, size);
    if (!key) return CopyList(ini.KeyNames(section), out, size);
    std::string value;
    if (!ini.GetString(section, key, &value)) value = Trim(def ? def : "");
    return CopyValue(value, out, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, INT def, const char* file)
{
    IniFile ini;
    ini.Load(ProfileFile(file).c_str());
    return static_cast<UINT>(ini.GetInt(section, key, def));
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    std::lock_guard<std::mutex> guard(g_profileLock);
    return WriteEntry(ProfileFile(file), section, key, value);
}

// ---- The application profile ------------------------------------------------

void SetProfileLocation(const char* key, const char* app)
{
    char config[MAX_PATH];
    std::lock_guard<std::mutex> guard(g_profileLock);
    g_profilePath.clear();
    if (!key || !app || SHGetFolderPath(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, config) != S_OK) return;
    g_profilePath = std::string(config) + "/" + SlashSeparators(key) + "/" + app + ".ini";
}

std::string GetProfilePath()
{
    std::lock_guard<std::mutex> guard(g_profileLock);
    return g_profilePath;
}

CString GetProfileString(const char* section, const char* entry, const char* def)
{
    IniFile ini;
    ini.Load(GetProfilePath().c_str());
    return CString(ini.GetString(section, entry, def));
}

UINT GetProfileInt(const char* section, const char* entry, int def)
{
    IniFile ini;
    ini.Load(GetProfilePath().c_str());
    return static_cast<UINT>(ini.GetInt(section, entry, def));
}

BOOL WriteProfileString(const char* section, const char* entry, const char* value)
{
    std::lock_guard<std::mutex> guard(g_profileLock);
    if (!g_profilePath.empty() && !MakeSureDirectoryPathExists(g_profilePath.c_str())) return FALSE;
    return WriteEntry(g_profilePath, section, entry, value);
}

BOOL WriteProfileStrings(const char* section, const std::vector<std::pair<std::string, std::string>>& entries)
{
    for (const auto& [key, value] : entries)
        if (RefusedForLineBreak(section, key.c_str(), value.c_str())) return FALSE;
    std::lock_guard<std::mutex> guard(g_profileLock);
    if (!g_profilePath.empty() && !MakeSureDirectoryPathExists(g_profilePath.c_str())) return FALSE;
    return EditFile(g_profilePath, [&](IniFile& ini) {
        for (const auto& [key, value] : entries) ini.SetString(section, key.c_str(), value.c_str());
    });
}

BOOL WriteProfileInt(const char* section, const char* entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value).c_str());
}

BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>* data)
{
    const std::string hex = GetProfileString(section, entry, "").str();
    if (hex.empty() || hex.size() % 2 != 0 || !data) return FALSE;
    std::vector<BYTE> bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return FALSE;   // each byte two whole hex digits: no sign, no blank
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
    }
    *data = std::move(bytes);
    return TRUE;
}

BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes)
{
    std::string hex;
    char buf[4];
    for (UINT i = 0; i < bytes; ++i) {
        std::snprintf(buf, sizeof(buf), "%02X", data[i]);
        hex += buf;
    }
    return WriteProfileString(section, entry, hex.c_str());
}
