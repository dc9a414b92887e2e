// LandXML import with the windows: the content tree, and the file the full
// pass wrote (LandXmlConvert.h) loaded into the document or the view.
#include "exchange/LandXmlLoad.h"

#include "alignment/RouteFiles.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/UnsavedParts.h"
#include "contour/ContourState.h"
#include "dxf/DxfReadCommand.h"
#include "exchange/LandXmlTreeDlg.h"
#include "exchange/PointImport.h"
#include "platform/afx/Afx.h"
#include "platform/fs/FileStream.h"
#include "render/ViewHistory.h"
#include "tin/TinCrossings.h"
#include "tin/TinUi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The data's name to be kept in g_DataFilePath: one longer than a path is
// refused and said in full, as cut to fit it would name another set (whose
// contour files Clear data would delete).
bool DataNameFits(const std::string& name)
{
    if (name.size() < static_cast<size_t>(MAX_PATH)) return true;
    AfxMessageBox((name + "\nは名前が長すぎるため、読み込んだデータの名前にできません。\n読み込みは行いませんでした。").c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// path has passed DataNameFits.
void CopyPath(char* out, const std::string& path) { std::memcpy(out, path.c_str(), path.size() + 1); }

// What stopped the read of the converted points, naming the user's file. Line
// numbers of the converted file mean nothing in the LandXML file: only the
// count of points left out is told.
CString LandXmlPointsProblemText(const char* path, stImportFileReport report, int32_t added)
{
    const int64_t left = report.badLines;
    report.badLines = 0;
    if (left > 0) report.pointText = false;   // not "no point at all": the count follows
    std::fill(std::begin(report.faultLines), std::end(report.faultLines), 0);
    CString text = ImportProblemText(path, report, added);
    if (left > 0) {
        CString line;
        line.Format("%s\nの点のうち %lld 点は読み込めませんでした。\n", path, static_cast<long long>(left));
        text += line;
    }
    return text;
}

}  // namespace

// ---- Loading -----------------------------------------------------------------------

bool LoadLandXmlData(const char* pathCp932, landxml& reader, bool alignmentAsOtherRoute)
{
    stLandXmlOutput output;
    if (!ConvertLandXmlItems(pathCp932, reader, &output))
        return false;
    const int32_t kind = output.kind;
    const std::string& produced = output.produced;
    const std::string& full = output.full;
    const std::string& shown = output.shown;
    // A message about a file of the work folder names the user's document.
    CShownFileName told(reader.workFolder, pathCp932);

    switch (kind) {
    case LANDXML_SURFACE: {
        int answer = IDYES;
        if (g_RndCount >= 1 || g_TriLineCount >= 1)
            answer = AfxMessageBox(LANDXML_SURFACE_QUESTION, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            if (!DataNameFits(std::string(g_WorkFolder) + produced)) return false;
            // The data set read replaces all but the mesh (the alignment and the
            // drawing too): their unsaved changes are asked about first.
            if (!MayReplaceParts(DATA_PARTS_DATA_SET)) break;
            if (g_MainDoc && g_MainDoc->OnOpenDocument(full.c_str())) {
                // Read from the files made in the work folder: the user's data are not saved yet.
                MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN);
                const std::string pathName = std::string(g_WorkFolder) + produced;
                g_MainDoc->SetTitle(shown.c_str());
                g_MainDoc->SetMadeUpPathName(pathName.c_str());
                // Contour files of that name belong to other ground: a save there removes them.
                ForgetContoursOfOldGround();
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
        if (!DataNameFits(shown)) return false;
        stImportOptions options;
        options.kind = IMPORT_KIND_RANDOM;
        options.readZeroZ = 1;
        if (FILE* fp = kfopen(full.c_str(), "r")) {
            std::fclose(fp);
            const int32_t before = g_RndCount;
            stImportFileReport report;
            const int result = ImportTextPoints(full.c_str(), options, nullptr, &report);
            // The points read stay, as in any point import; what stopped the read is told.
            report.noMemory = result == IMPORT_NO_MEMORY;
            const CString problems = LandXmlPointsProblemText(pathCp932, report, g_RndCount - before);
            if (!problems.IsEmpty()) AfxMessageBox(problems.GetString(), MB_OK | MB_ICONEXCLAMATION);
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
        // An outline (or any other kind this load does not take) is converted
        // but not loaded: said, not reported as done.
        AfxMessageBox((std::string(pathCp932) + "\nの外周データは読み込めません。\n読み込みは行いませんでした。").c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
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
