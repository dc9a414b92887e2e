// LandXML import without the windows: the private work folder and the full
// pass that writes the chosen item into it.
#include "exchange/LandXmlConvert.h"

#include "app/DataStore.h"
#include "app/Report.h"
#include "platform/fs/TempFiles.h"
#include "platform/text/Cp932.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Folder part of a path, with its separator ("" when it has none).
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// ---- Work folder -----------------------------------------------------------------

CLandXmlWorkFolder::CLandXmlWorkFolder()
{
    char temp[MAX_PATH];
    DWORD n = GetTempPath(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp)
        return;
    std::string pattern = Cp932ToUtf8(temp) + "landxml-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return;
    m_path = Utf8ToCp932(buf.data()) + "/";
}

CLandXmlWorkFolder::~CLandXmlWorkFolder()
{
    if (m_path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(Cp932ToUtf8(m_path), ec);
}

// ---- The full pass -------------------------------------------------------------------

bool ConvertLandXmlItems(const char* pathCp932, landxml& reader, stLandXmlOutput* out)
{
    out->kind = 0;
    for (const LandXmlImportItem& it : reader.items)
        if (it.selected) {
            out->kind = it.kind;
            break;
        }
    // Points read are added to those held: a name changed to fit the point
    // file that meets one of theirs is told.
    if (out->kind == LANDXML_POINTS && g_RndPoints)
        for (int32_t k = 1; k <= g_RndCount; ++k)
            NoteHeldName(std::string_view(g_RndPoints[k].name, RND_NAME_BYTES), &reader.heldNames);
    // A document that broke off has said so (file and line): nothing of it is
    // loaded, not even the files written before the break.
    if (!reader.Parse(pathCp932, true))
        return false;
    for (const std::string& notice : reader.notices)
        ReportMessage(notice.c_str(), MB_OK | MB_ICONINFORMATION);
    if (reader.createdFiles.empty()) {
        ReportMessage("File io error.", MB_OK);
        return false;
    }
    out->produced = reader.createdFiles.front();
    out->full = out->kind == LANDXML_CONTOURS ? out->produced : reader.workFolder + out->produced;
    out->shown = FolderOf(pathCp932) + out->produced;
    return true;
}
