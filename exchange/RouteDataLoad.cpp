// LandXML alignments as the document's alignment or as another route.
#include "exchange/RouteDataLoad.h"

#include "exchange/LandXmlLoad.h"
#include "platform/afx/Afx.h"
#include "tin/TinUi.h"

// Offers only alignments in the content tree and hands the picked items on. When the tree returns
// false, the load ends here and ReadRouteDataItems, with its error message, is not reached.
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
    // Only the first selected item is checked, though the whole list goes on to the import.
    for (const LandXmlImportItem& it : items)
        if (it.selected) {
            chosen = &it;
            break;
        }
    if (!chosen || chosen->kind != LANDXML_ALIGNMENT) {
        AfxMessageBox("File io error.", MB_OK);
        return ROUTE_DATA_NOT_LOADED;
    }
    // The other-route form adds the converted alignment beside the current one.
    ShowWaitCursor(true);
    // Every nonzero result becomes ROUTE_DATA_NOT_LOADED, so ROUTE_DATA_NO_MEMORY does not come
    // from here.
    const int result = ImportLandXmlFile(pathCp932, items, false, openAsDocument == 0);
    ShowWaitCursor(false);
    return result == 0 ? ROUTE_DATA_LOADED : ROUTE_DATA_NOT_LOADED;
}
