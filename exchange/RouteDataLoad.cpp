// LandXML alignments as the document's alignment or as another route.
#include "exchange/RouteDataLoad.h"

#include "alignment/RouteFiles.h"
#include "app/TerravaDoc.h"
#include "exchange/LandXmlLoad.h"
#include "platform/afx/Afx.h"

#include <string>

int ReadRouteDataFile(CWnd* owner, const char* pathCp932, int openAsDocument)
{
    std::vector<LandXmlImportItem> items;
    if (!ChooseLandXmlItems(owner, pathCp932, {LANDXML_ALIGNMENT}, "", &items))
        return ROUTE_DATA_NOT_LOADED;
    return ReadRouteDataItems(pathCp932, items, openAsDocument);
}

int ReadRouteDataItems(const char* pathCp932, const std::vector<LandXmlImportItem>& items, int openAsDocument)
{
    const LandXmlImportItem* chosen = nullptr;
    for (const LandXmlImportItem& it : items)
        if (it.selected) {
            chosen = &it;
            break;
        }
    if (!chosen || chosen->kind != LANDXML_ALIGNMENT) {
        AfxMessageBox("File io error.", MB_OK);
        return ROUTE_DATA_NOT_LOADED;
    }
    if (openAsDocument)
        return ImportLandXmlFile(pathCp932, items, true) == 0 ? ROUTE_DATA_LOADED : ROUTE_DATA_NOT_LOADED;

    // Another route: the same conversion, the written alignment read beside the
    // current one (the work folder holds no ".RSN", so only the IPs arrive).
    CLandXmlWorkFolder folder;
    if (folder.Path().empty()) {
        AfxMessageBox("一時ファイルが作成できませんでした。", MB_OK);
        return ROUTE_DATA_NOT_LOADED;
    }
    landxml reader;
    reader.workFolder = folder.Path();
    reader.items = items;
    if (!reader.Parse(pathCp932, true))
        return ROUTE_DATA_NOT_LOADED;
    if (reader.createdFiles.empty()) {
        AfxMessageBox("File io error.", MB_OK);
        return ROUTE_DATA_NOT_LOADED;
    }
    const std::string written = folder.Path() + reader.createdFiles.front();
    ReadOtherRsnFile(written.c_str());
    ReadOtherAlgFile(written.c_str());
    return ROUTE_DATA_LOADED;
}
