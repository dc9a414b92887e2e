// The viewer distribution folder for the main document, and the command's
// report of it; the folder itself is written in ViewerFolder.cpp.

#include "app/ViewerFolderCommand.h"

#include "app/TerravaDoc.h"
#include "contour/CdfFile.h"
#include "platform/kernel/Process.h"
#include "tin/TinMessages.h"
#include "tin/TinUi.h"

namespace {

constexpr char CANNOT_CREATE[] = "Vistola配布用フォルダが作成できませんでした。";
constexpr char CREATED[] = "を作成しました。";
constexpr char COPIES_FAILED[] = "以下のファイルのコピーに失敗しました。";
constexpr char ASK_OPEN[] = "保存先ディレクトリを開きますか ？";

} // namespace

stViewerFolderResult WriteViewerFolder(const stViewerFolderParts& parts)
{
    stViewerFolderDocument document;
    CString path;
    if (g_MainDoc) {
        path = g_MainDoc->GetPathName();
        // document.path points into the buffer of path, so path is declared outside this block and
        // must stay unchanged until WriteViewerFolderOf returns.
        document.path = path.GetString();
        // The document writes the alignment set for a path ending in ".alg".
        document.saveAlignment = [](const char* algPath) { return g_MainDoc && g_MainDoc->WriteAlignmentCopy(algPath); };
    }
    // Set even without a main document. WriteCdfFile answers 0 for success, which the comparison
    // turns into the true that WriteViewerFolderOf expects.
    document.writeDisplayFile = [](const char* cdfPath) { return WriteCdfFile(cdfPath) == 0; };
    return WriteViewerFolderOf(parts, document);
}

bool WriteViewerFolderAndReport(const stViewerFolderParts& parts)
{
    // SetCursor returns the cursor it replaces; that one is put back before a message box opens,
    // so the user does not answer under the wait cursor.
    const HCURSOR held = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const stViewerFolderResult r = WriteViewerFolder(parts);
    SetCursor(held);
    if (!r.created) {
        TinReportMessage(CANNOT_CREATE, MB_OK);
        return false;
    }
    std::string text = r.folder + "\n" + CREATED;
    if (!r.failed.empty()) {
        text += std::string("\n") + COPIES_FAILED + "\n";
        for (const std::string& f : r.failed) text += f + "\n";
    }
    text += std::string("\n\n") + ASK_OPEN;
    // Failed files change the icon and add their list to the text, but the folder can still be
    // opened and the result is still true.
    const UINT icon = r.failed.empty() ? MB_ICONINFORMATION : MB_ICONERROR;
    if (TinReportMessage(text.c_str(), MB_YESNO | icon) == IDYES)
        ShellExecute(TinMessageOwner(), "explore", r.folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
}
