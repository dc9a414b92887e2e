// Opening and saving the alignment data set.

#include "app/AlignmentSet.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/RouteWindows.h"
#include "alignment/SectionFiles.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "modes/ModeHolder.h"
#include "platform/fs/FileApi.h"
#include "render/DataExtents.h"
#include "render/ViewHistory.h"
#include "sections/QdnSection.h"
#include "sections/SectionStore.h"

namespace {

constexpr double START_ELEVATION = -0.2;

} // namespace

int LoadAlignmentSet(const char* path)
{
    stAlgFile alg;
    if (!LoadAlgFile(path, &alg)) return 0;
    for (const char* scratch : {g_TempPath4, g_TempPath5})
        if (scratch[0]) DeleteFile(scratch);
    g_RsnStationCount = 0;
    g_IpCount = 0;
    g_QdnCount = 0;
    // The sections of the alignment before do not belong to this one.
    ClearSectionData();
    CloseModelessWindows();
    CloseSectionWindows();

    ApplyAlgFile(path, alg);
    ReadRsnFile(path);
    ReadYsoFile(path);
    ReadOdnFile(path);
    ReadJdnFile(path);
    ReadQdnFile(path);

    CalcDataExtents(0);
    g_ViewElevation = START_ELEVATION;
    ClearViewHistory();
    g_RedrawFlags = -1;
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) g_MainView->InvalidateRect(nullptr, FALSE);
    RefreshIpList();
    RefreshRouteStationList();
    RefreshPlusStationList();
    return 1;
}

int StoreAlignmentSet(CArchive& ar)
{
    if (WriteAlgFile(ar) == 0) return ALG_SET_NOT_WRITTEN;
    const CString file = ar.GetFile()->GetFilePath();
    const char* path = file.GetString();
    // The companions join the save set of the alignment file.
    CRouteSaveScope joined(ar.m_pSaveSet);
    bool complete = true;
    if (g_IpCount > 0) complete = WriteYsoFile(path) != 0 && complete;
    if (g_RsnStations) complete = WriteRsnFile(path) != 0 && complete;
    if (g_OdnBlockMem) complete = WriteRutFile(path) != 0 && complete;
    if (g_OdnBlockMem) complete = WriteOdnJdnFiles(path) != 0 && complete;
    return complete ? ALG_SET_WRITTEN : ALG_SET_COMPANION_FAILED;
}
