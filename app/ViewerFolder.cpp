// The viewer distribution folder; see ViewerFolder.h.

#include "app/ViewerFolder.h"

#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "background/BackImage.h"
#include "exchange/DxfExports.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/kernel/Process.h"
#include "platform/text/Mbcs.h"
#include "tools/TextFlags.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

namespace {

// Rows are indexed by the kind FindWorldFileForImage returns, so they must stay in the order of
// the kinds; null pads the shorter rows and is skipped.
constexpr const char* WORLD_EXTENSIONS[][3] = {
    {nullptr, nullptr, nullptr}, {".tfw", ".tifw", nullptr}, {".jpw", ".jgw", ".jpgw"},
    {".bpw", ".bmpw", nullptr},  {".pgw", ".pngw", nullptr},
};

std::string WithSeparator(const std::string& folder)
{
    // An empty folder stays empty, since adding "/" would turn a relative name into one at the
    // root. "work" becomes "work/".
    if (folder.empty() || PathEndsWithSeparator(folder.c_str())) return folder;
    return folder + "/";
}

bool Exists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Folder, base name and extension of path (either separator; a trail byte of a
// double-byte character is no separator).
void SplitName(const char* path, std::string* folder, std::string* base, std::string* ext)
{
    char drive[_MAX_DRIVE] = "", dir[_MAX_DIR] = "", fname[_MAX_FNAME] = "", dot[_MAX_EXT] = "";
    _splitpath(path ? path : "", drive, dir, fname, dot);
    *folder = std::string(drive) + dir;
    *base = fname;
    *ext = dot;
}

void Copy(const std::string& from, const std::string& to, std::vector<std::string>* failed)
{
    if (!CopyFile(from.c_str(), to.c_str(), FALSE)) failed->push_back(from);
}

void CopyImage(const std::string& folder, std::vector<std::string>* failed)
{
    std::string dir, base, ext;
    SplitName(g_MainImagePath, &dir, &base, &ext);
    Copy(g_MainImagePath, folder + base + ext, failed);
    Copy(dir + base + ".mpi", folder + base + ".mpi", failed);
    // World files are the fallback, copied only when no .mpi reached the new folder. The test
    // looks at the target, so a failed .mpi copy also leads on to them.
    if (Exists(folder + base + ".mpi")) return;
    CString world;
    const int kind = FindWorldFileForImage(g_MainImagePath, world);
    // kind becomes a row index below, so this range check must come before the loop.
    if (kind <= IMAGE_KIND_NONE || kind > IMAGE_KIND_PNG) return;
    for (const char* e : WORLD_EXTENSIONS[kind])
        if (e && Exists(dir + base + e)) CopyFile((dir + base + e).c_str(), (folder + base + e).c_str(), FALSE);
}

// The files linked to text flags, each once, from the data's folder.
void CopyTextFlagLinks(const std::string& folder, std::vector<std::string>* failed)
{
    std::string dataFolder, base, ext;
    SplitName(g_DataFilePath, &dataFolder, &base, &ext);
    if (dataFolder.empty()) return;
    std::set<std::string> done;
    for (int32_t i = 1; i <= g_TextFlagCount && i <= TEXT_FLAG_LIMIT; ++i) {
        // strnlen stops at the array's size, so a link that fills its field without a terminating
        // null is not read past the end.
        const std::string link(g_TextFlags[i].link, strnlen(g_TextFlags[i].link, sizeof g_TextFlags[i].link));
        // insert reports false for a name already seen: the links "a.pdf", "b.pdf", "a.pdf" lead
        // to two copies.
        if (!IsBareLinkName(link.c_str()) || !done.insert(link).second) continue;
        if (Exists(dataFolder + link)) Copy(dataFolder + link, folder + link, failed);
    }
}

// Writes one file of the folder beside its name and puts it there only when
// write (which closes the stream, true when all of it was written) succeeded:
// a file that fails leaves nothing of itself for the viewer to read.
bool WriteWhole(const std::string& path, const char* mode, const std::function<bool(FILE*)>& write)
{
    CSaveSet set;
    const char* temp = set.Add(path.c_str());
    FILE* fp = temp ? kfopen(temp, mode) : nullptr;
    if (!fp) return false;
    if (!write(fp)) {
        set.Fail();
        return false;
    }
    return set.Commit();
}

bool WriteText(const std::string& path, const std::string& text)
{
    return WriteWhole(path, "wb", [&text](FILE* fp) {
        const bool ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
        // fclose stands first so that the stream is closed even after a short fwrite. Its result
        // counts too, because buffered bytes may fail to be written only at that point.
        return std::fclose(fp) == 0 && ok;
    });
}

} // namespace

std::string NextViewerFolder(const std::string& workFolder)
{
    const std::string base = WithSeparator(workFolder) + VIEWER_FOLDER_NAME;
    // i = 1 stands for the plain name. With that and "(2)" taken, the result ends in "(3)"; a file
    // of the same name counts as taken too.
    for (int i = 1;; ++i) {
        const std::string candidate = i == 1 ? base : base + "(" + std::to_string(i) + ")";
        if (!Exists(candidate)) return candidate;
    }
}

std::string ViewerSnapshotName(const char* dataPath, const char* documentPath)
{
    std::string dir, base, ext;
    SplitName(dataPath, &dir, &base, &ext);
    if (base.empty()) SplitName(documentPath, &dir, &base, &ext);
    return base.empty() ? VIEWER_UNNAMED : base;
}

bool IsBareLinkName(const char* link)
{
    // The Mbcs searches keep a double-byte character's trail byte from passing for a backslash.
    // The colon rules out drive prefixes, as in "C:x.pdf".
    if (!link || MbcsFindChar(link, '/') || MbcsFindChar(link, '\\') || MbcsFindChar(link, ':')) return false;
    const char* dot = MbcsFindLastChar(link, '.');
    // "plan.pdf" passes; ".pdf" fails because its dot comes first, and "plan." because nothing
    // follows the dot.
    return dot && dot != link && dot[1] != '\0';
}

// Only a failed CreateDirectory ends the work early. Each later failure is added to failed and the
// next file is still tried, so created can be true for a folder that is partly filled. The
// program, the .vew, the .cdf and autorun.inf are attempted whatever parts says.
stViewerFolderResult WriteViewerFolderOf(const stViewerFolderParts& parts, const stViewerFolderDocument& document)
{
    stViewerFolderResult r;
    const std::string folder = NextViewerFolder(g_WorkFolder);
    if (!CreateDirectory(folder.c_str(), nullptr)) return r;
    r.created = true;
    r.folder = WithSeparator(folder);
    const std::string name = ViewerSnapshotName(g_DataFilePath, document.path);
    const std::string stem = r.folder + name;

    // The two strings are joined as they are, so g_ProgramFolder must already end in a separator.
    Copy(std::string(g_ProgramFolder) + VIEWER_PROGRAM, r.folder + VIEWER_PROGRAM, &r.failed);
    const std::string manual = std::string(g_ProgramFolder) + VIEWER_MANUAL;
    if (Exists(manual)) Copy(manual, r.folder + VIEWER_MANUAL, &r.failed);

    const std::string vew = stem + ".vew";
    if (!WriteWhole(vew, "wb", [&vew](FILE* fp) { return WriteVewFile(fp, vew.c_str()) == 0; }))
        r.failed.push_back(vew);
    if (parts.image && g_MainImagePath[0]) CopyImage(r.folder, &r.failed);
    // The document writes the alignment set for a path ending in ".alg".
    if (parts.alignment && (!document.saveAlignment || !document.saveAlignment((stem + ".alg").c_str())))
        r.failed.push_back(stem + ".alg");
    if (parts.drawing && WriteVectorDataDxf((stem + ".dxf").c_str(), 1, 0) != 0) r.failed.push_back(stem + ".dxf");
    if (parts.textFlags) {
        const std::string tfg = stem + ".tfg";
        if (!WriteWhole(tfg, "wt", [](FILE* fp) { return WriteTextFlagFile(fp) == 0; })) r.failed.push_back(tfg);
        CopyTextFlagLinks(r.folder, &r.failed);
    }
    if (parts.contours) {
        // The contour files go through one set and are committed together. A result of 1 skips the
        // commit, and either failure is listed once, under the .CT1 name.
        CSaveSet set;
        if (CopyContourFiles(stem.c_str(), set) == 1 || !set.Commit()) r.failed.push_back(stem + ".CT1");
    }
    if (!document.writeDisplayFile || !document.writeDisplayFile((stem + ".cdf").c_str()))
        r.failed.push_back(stem + ".cdf");
    // For the name "site" the second line reads open=vistola "site.vew"; the quotes hold a name
    // with spaces together as one argument.
    if (!WriteText(r.folder + "autorun.inf", std::string("[autorun]\nopen=") + VIEWER_PROGRAM + " \"" + name + ".vew\""))
        r.failed.push_back(r.folder + "autorun.inf");
    return r;
}
