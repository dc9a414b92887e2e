/*
 * Asks the user whether to open the file named by a text flag and hands an accepted name to the
 * shell. IsDocumentLink judges the name by its extension, and OfferTextFlagLink adds the bare-name
 * test and the folder of the current data file. A name that fails a test is never passed to the
 * shell and ends in the same message as a failed opening.
 */
#include "modes/TextFlagLink.h"

#include "app/DocumentFiles.h"
#include "app/ViewerFolder.h"
#include "platform/afx/Afx.h"
#include "platform/fs/Path.h"
#include "platform/kernel/Process.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr const char* TEXT_ASK_LINK = "'%s'";
constexpr const char* TEXT_LINK_FAILED = "Failed \n '%s'";
// ShellExecute reports success by a value above 32; values up to 32 are error codes.
constexpr intptr_t SHELL_EXECUTE_OK_ABOVE = 32;

// Document types a linked file may have, lower case.
constexpr const char* DOCUMENT_TYPES[] = {
    ".pdf", ".txt", ".csv", ".rtf", ".doc", ".docx", ".xls", ".xlsx", ".ppt", ".pptx", ".odt", ".ods",
    ".odp", ".odg", ".htm", ".html", ".xml", ".jpg", ".jpeg", ".png", ".gif", ".bmp", ".tif", ".tiff",
    ".svg", ".dxf", ".dwg", ".sfc", ".p21", ".mp4", ".mov", ".avi", ".wmv", ".mp3", ".wav",
};

} // namespace

bool IsDocumentLink(const char* name)
{
    if (!name || !*name || std::strstr(name, "://")) return false;
    char ext[_MAX_EXT] = "";
    // The extension runs from the last dot, so "plan.pdf.exe" gives ".exe" and is refused.
    _splitpath(name, nullptr, nullptr, nullptr, ext);
    std::string lower = ext;
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return std::any_of(std::begin(DOCUMENT_TYPES), std::end(DOCUMENT_TYPES),
                       [&](const char* type) { return lower == type; });
}

void OfferTextFlagLink(const char* name)
{
    if (!name || !*name) return;
    CString text;
    text.Format(TEXT_ASK_LINK, name);
    if (AfxMessageBox(text, MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    char drive[_MAX_DRIVE] = "", dir[_MAX_DIR] = "";
    _splitpath(g_DataFilePath, drive, dir, nullptr, nullptr);
    const std::string folder = std::string(drive) + dir;
    // Only a bare file name opens, and only from the data file's folder.
    const bool opens = IsDocumentLink(name) && IsBareLinkName(name) && !folder.empty();
    // A refused name yields 0, which falls below the success limit and so shows the failure
    // message.
    const intptr_t result = opens
        ? reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", name, nullptr, folder.c_str(), SW_SHOWNORMAL))
        : 0;
    if (result > SHELL_EXECUTE_OK_ABOVE) return;
    text.Format(TEXT_LINK_FAILED, name);
    AfxMessageBox(text, MB_ICONERROR);
}
