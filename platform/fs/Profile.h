#pragma once
// Settings in INI files, in place of the registry: the IniFile store, the
// private-profile calls on an explicit file, and the application profile
// "<XDG config>/<key>/<app>.ini" that holds the framework's settings and
// recent-file list.
//
// Files are CP932 with CR LF; LF alone is read too. Sections and keys compare
// without regard to ASCII case. A line "[name]" starts a section, "key=value"
// is an entry (blanks around both trimmed), other lines (comments starting with
// ';', blank lines) are kept as they are. Saving writes a temporary file beside
// the target and renames it over, so a failed save (a full disk) leaves the old
// file whole.

#include "platform/base/CString.h"
#include "platform/base/Win32Types.h"

#include <string>
#include <utility>
#include <vector>

class IniFile {
public:
    // Reads a file; false (and empty) when it cannot be read, e.g. is missing.
    bool Load(const char* pathCp932);
    // Writes every section atomically; false on failure, the old file untouched.
    // A path that is a symbolic link stays one: the file it points to is replaced.
    bool Save(const char* pathCp932) const;
    void Parse(const std::string& bytes);
    std::string Serialize() const;

    // The value as written, with one pair of enclosing quotes removed; false
    // when the key is absent.
    bool GetString(const char* section, const char* key, std::string* value) const;
    std::string GetString(const char* section, const char* key, const char* def) const;
    // Leading number of the value (decimal, or hex after "0x", with a sign); 0
    // when it has no digits; def when the key is absent.
    int GetInt(const char* section, const char* key, int def) const;
    // Sets a value, adding the section and key (in the spelling given) as needed.
    // A value with blanks around it or enclosing quotes is written in quotes, so
    // that it reads back as given.
    void SetString(const char* section, const char* key, const char* value);
    void SetInt(const char* section, const char* key, int value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(const char* section) const;

private:
    struct Line {
        std::string key;    // empty for lines kept as they are
        std::string value;  // or the whole line
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };
    Section* Find(const char* section);
    const Section* Find(const char* section) const;

    std::vector<Line> m_preamble;   // lines before the first section
    std::vector<Section> m_sections;
};

// ---- Private profiles: an explicit file -------------------------------------
// A file name without a folder lives in GetWindowsDirectory().

// Copies a value (default when absent; null default is "") and returns its
// length; a value longer than size - 1 is cut to it. With section null: every
// section name, with key null: every key of the section, each ended by '\0',
// the list by another '\0' (a list cut short returns size - 2).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, DWORD size,
                              const char* file);
UINT GetPrivateProfileInt(const char* section, const char* key, INT def, const char* file);
// Sets a value; value null removes the key, key null the whole section. A
// section, key or value holding CR or LF is refused (ERROR_INVALID_PARAMETER),
// the file left as it was.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// ---- The application profile ------------------------------------------------

// Places the profile at "<XDG config>/<key>/<app>.ini" (key may hold '\' or
// '/' for sub-folders). Until it is called, reads give the defaults and writes
// fail.
void SetProfileLocation(const char* key, const char* app);
// The profile file, CP932; "" before SetProfileLocation.
std::string GetProfilePath();
CString GetProfileString(const char* section, const char* entry, const char* def = nullptr);
UINT GetProfileInt(const char* section, const char* entry, int def);
// value null removes the entry, entry null the section.
BOOL WriteProfileString(const char* section, const char* entry, const char* value);
BOOL WriteProfileInt(const char* section, const char* entry, int value);
// Sets several entries of a section in one edit of the file, so that no other
// program's edit comes between them (a list kept one entry a key); refused
// whole when any entry holds a line break.
BOOL WriteProfileStrings(const char* section, const std::vector<std::pair<std::string, std::string>>& entries);
// Bytes stored as upper-case hex; false when the entry is absent or damaged.
BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>* data);
BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes);
