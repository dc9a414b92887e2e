// LandXML import: the full pass into a private work folder and the load of
// the file it wrote.
#include "exchange/LandXmlLoad.h"

#include "alignment/RouteFiles.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/UnsavedParts.h"
#include "dxf/DxfReadCommand.h"
#include "exchange/LandXmlTreeDlg.h"
#include "exchange/PointImport.h"
#include "platform/afx/Afx.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/TempFiles.h"
#include "platform/text/Cp932.h"
#include "render/ViewHistory.h"
#include "tin/TinCrossings.h"
#include "tin/TinUi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Folder part of a path, with its separator ("" when it has none).
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void CopyPath(char* out, const std::string& path)
{
    std::snprintf(out, MAX_PATH, "%s", path.c_str());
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

// ---- Loading -----------------------------------------------------------------------

bool LoadLandXmlData(const char* pathCp932, landxml& reader, bool alignmentAsOtherRoute)
{
    int32_t kind = 0;
    for (const LandXmlImportItem& it : reader.items)
        if (it.selected) {
            kind = it.kind;
            break;
        }
    // A document that broke off has said so (file and line): nothing of it is
    // loaded, not even the files written before the break.
    if (!reader.Parse(pathCp932, true))
        return false;
    for (const std::string& notice : reader.notices)
        AfxMessageBox(notice.c_str(), MB_OK | MB_ICONINFORMATION);
    if (reader.createdFiles.empty()) {
        AfxMessageBox("File io error.", MB_OK);
        return false;
    }
    const std::string produced = reader.createdFiles.front();
    // Contours are named by their full path, the other kinds inside the folder.
    const std::string full = kind == LANDXML_CONTOURS ? produced : reader.workFolder + produced;
    const std::string shown = FolderOf(pathCp932) + produced;
    // A message about a file of the work folder names the user's document.
    CShownFileName told(reader.workFolder, pathCp932);

    switch (kind) {
    case LANDXML_SURFACE: {
        int answer = IDYES;
        if (g_RndCount >= 1 || g_TriLineCount >= 1)
            answer = AfxMessageBox(LANDXML_SURFACE_QUESTION, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            if (g_MainDoc && g_MainDoc->OnOpenDocument(full.c_str())) {
                // Read from the files made in the work folder: the user's data are not saved yet.
                MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN);
                const std::string pathName = std::string(g_WorkFolder) + produced;
                g_MainDoc->SetTitle(shown.c_str());
                g_MainDoc->SetPathName(pathName.c_str(), FALSE);
                CopyPath(g_DataFilePath, pathName);
            }
        } else if (answer == IDNO) {
            if (FILE* fp = kfopen(full.c_str(), "rt"))
                MergeBridgeTunnelPoints(full.c_str(), fp);
        } else {
            AfxMessageBox("読み込みはキャンセルされました。", MB_OK);
        }
        break;
    }
    case LANDXML_POINTS: {
        stImportOptions options;
        options.kind = IMPORT_KIND_RANDOM;
        options.readZeroZ = 1;
        if (FILE* fp = kfopen(full.c_str(), "r")) {
            std::fclose(fp);
            ImportTextPoints(full.c_str(), options, nullptr, nullptr);
            CopyPath(g_DataFilePath, shown);
        }
        break;
    }
    case LANDXML_CONTOURS:
        if (ReadBackgroundDxf(produced.c_str(), DefaultDxfReadOptions()) && g_RndValid == 0)
            RefitViewToData();
        ResetViewToExtents();
        break;
    case LANDXML_ALIGNMENT:
        if (alignmentAsOtherRoute) {
            // Finds no ".RSN" beside the converted file and returns; kept for the pair rule.
            ReadOtherRsnFile(full.c_str());
            ReadOtherAlgFile(full.c_str());
        } else if (g_MainDoc && g_MainDoc->OnOpenDocument(full.c_str())) {
            MarkModified(DATA_PARTS_ALIGNMENT_SET);
        }
        break;
    default:
        break;
    }
    return true;
}

int ImportLandXmlFile(const char* pathCp932, const std::vector<LandXmlImportItem>& items, bool skipHiddenTin,
                      bool alignmentAsOtherRoute)
{
    CLandXmlWorkFolder folder;
    if (folder.Path().empty()) {
        AfxMessageBox("一時ファイルが作成できませんでした。", MB_OK);
        return 2;
    }
    landxml reader;
    reader.workFolder = folder.Path();
    reader.items = items;
    reader.skipInvisibleFaces = skipHiddenTin;
    return LoadLandXmlData(pathCp932, reader, alignmentAsOtherRoute) ? 0 : 2;
}

bool ChooseLandXmlItems(CWnd* owner, const char* pathCp932, const std::vector<int32_t>& offeredKinds, const char* note,
                        std::vector<LandXmlImportItem>* items)
{
    items->clear();
    CLandXMLTreeDlg dlg(owner);
    dlg.m_OfferedKinds = offeredKinds;
    dlg.SetMessageText(note);
    if (dlg.DoModalForFile(pathCp932) != IDOK)
        return false;
    *items = dlg.m_Reader.items;   // the dialog's reader goes with it
    return true;
}
