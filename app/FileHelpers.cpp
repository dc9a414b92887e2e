// Work-folder and user-data-folder files, temporary names, folder deletion and
// world-file look-up, all through the file layer.

#include "FileHelpers.h"

#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/fs/TempFiles.h"
#include "platform/text/Mbcs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* TEMP_FALLBACK_FORMAT = "%s_#%s.$$$";

struct stWorldFileKind {
    int kind;
    const char* imageExtensions[2];
    const char* worldExtensions[3];
};

constexpr stWorldFileKind WORLD_FILE_KINDS[] = {
    {IMAGE_KIND_TIFF, {".tif", ".tiff"}, {".tfw", ".tifw", nullptr}},
    {IMAGE_KIND_JPEG, {".jpg", ".jpeg"}, {".jpw", ".jgw", ".jpgw"}},
    {IMAGE_KIND_BMP, {".bmp", nullptr}, {".bpw", ".bmpw", nullptr}},
    {IMAGE_KIND_PNG, {".png", nullptr}, {".pgw", ".pngw", nullptr}},
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// path without its trailing separators; a trail byte 0x5C at the end is part of
// its character and stays.
std::string WithoutTrailingSeparators(const char* path)
{
    std::string s(path);
    while (!s.empty() && IsSeparator(s.back()) && MbcsIsBoundary(s.c_str(), s.size() - 1)) s.pop_back();
    return s;
}

// Attributes of the entry path names itself, as a search reports them (a link is
// a reparse point); INVALID_FILE_ATTRIBUTES when there is none.
DWORD EntryAttributes(const std::string& path)
{
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    FindClose(find);
    return data.dwFileAttributes;
}

bool CopyPath(char* out, const std::string& path)
{
    if (path.size() >= static_cast<size_t>(MAX_PATH)) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

char g_WorkFolder[MAX_PATH];

// ---- Per-user data folder ------------------------------------------------------

std::string UserDataFolder()
{
    const std::string base = KnownFolderPath(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE);
    if (base.empty()) return {};
    const std::string folder = base + "/" + USER_DATA_SUBFOLDER;
    if (folder.size() >= static_cast<size_t>(MAX_PATH) || !MakeSureDirectoryPathExists(folder.c_str())) return {};
    return folder;
}

int GetUserDataFolder(char* out)
{
    const std::string folder = UserDataFolder();
    CopyPath(out, folder);
    return static_cast<int>(folder.size());
}

bool WriteWorkFolderFile()
{
    // The folder is the file's one line: a line break in its name would leave
    // another folder (its parent) as that line.
    if (std::strpbrk(g_WorkFolder, "\r\n")) return false;
    char folder[MAX_PATH];
    if (GetUserDataFolder(folder) == 0) return false;
    const std::string path = std::string(folder) + WORK_FOLDER_FILE;

    // The list held is replaced only by a file written whole.
    CSaveSet set;
    const char* temp = set.Add(path.c_str());
    FILE* fp = temp ? kfopen(temp, "wt") : nullptr;
    if (!fp) return false;
    bool written = std::fprintf(fp, "%s\n", g_WorkFolder) >= 0;
    if (std::fclose(fp) != 0) written = false;
    if (!written || !set.Commit()) return false;

    fp = kfopen(path.c_str(), "rt");
    if (!fp) return false;
    char line[MAX_PATH + 2] = "";
    const bool read = std::fgets(line, sizeof(line), fp) != nullptr;
    std::fclose(fp);
    line[std::strcspn(line, "\n")] = '\0';
    return read && std::strcmp(line, g_WorkFolder) == 0;
}

// ---- Temporary names ---------------------------------------------------------------

void MakeTempFileName(const char* tag, char* out)
{
    if (char* name = _tempnam(g_WorkFolder, tag)) {
        const bool fits = CopyPath(out, name);
        std::free(name);
        if (fits) return;
    }
    char temp[MAX_PATH] = "";
    const DWORD length = GetTempPath(MAX_PATH, temp);
    if (length == 0 || length >= static_cast<DWORD>(MAX_PATH)) temp[0] = '\0';
    // Cut to fit, the names of two tags could be one file: a name that does not fit is none.
    if (!CopyPath(out, StringPrintf(TEMP_FALLBACK_FORMAT, temp, tag))) out[0] = '\0';
}

// ---- Folder trees -------------------------------------------------------------------

int DeleteFolderRecursive(const char* path)
{
    const std::string folder = WithoutTrailingSeparators(path);
    if (folder.empty()) return 0;   // never the root
    const DWORD self = EntryAttributes(folder);
    if (self == INVALID_FILE_ATTRIBUTES || (self & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;

    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile((folder + "/*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) continue;
        const std::string entry = folder + "/" + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            DeleteFile(entry.c_str());   // the link itself
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            DeleteFolderRecursive(entry.c_str());
        else
            DeleteFile(entry.c_str());
    } while (FindNextFile(find, &data));
    FindClose(find);
    return RemoveDirectory(folder.c_str());
}

// ---- World files ------------------------------------------------------------------

int FindWorldFileForImage(const char* imagePath, CString& out)
{
    out.Empty();
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(imagePath, drive, dir, fname, ext);
    for (const stWorldFileKind& k : WORLD_FILE_KINDS) {
        const bool matches = (k.imageExtensions[0] && MbcsCompareNoCase(ext, k.imageExtensions[0]) == 0) ||
                             (k.imageExtensions[1] && MbcsCompareNoCase(ext, k.imageExtensions[1]) == 0);
        if (!matches) continue;
        for (const char* world : k.worldExtensions) {
            if (!world) break;
            char candidate[_MAX_PATH];
            _makepath(candidate, drive, dir, fname, world);
            if (PathFileExists(candidate)) {
                out = candidate;
                return k.kind;
            }
        }
        return IMAGE_KIND_NONE;
    }
    return IMAGE_KIND_NONE;
}

CString JoinFolderPath(const char* folder, const char* name)
{
    CString path(folder);
    if (*folder && !PathEndsWithSeparator(folder)) path += "\\";
    return path + name;
}
