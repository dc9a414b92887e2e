// The display file on the main view: the look-at values of the 3D view taken
// from the projection and put where the next 3D set-up finds them.

#include "contour/CdfFile.h"

#include "render/ViewProjection.h"
#include "render/ViewState.h"

namespace {

stCdfLookAt ViewLookAt() { return stCdfLookAt{0, g_ViewProj.targetZ, g_SideViewOffset}; }

} // namespace

int ReadCdfFile(const char* path, uint32_t flags, uint32_t* mask)
{
    stCdfLookAt lookAt{0, g_RequestedTargetZ, g_RequestedSideViewOffset};
    const int opened = ReadCdfFile(path, flags, mask, &lookAt);
    g_ViewRequestPending = lookAt.requested;
    g_RequestedTargetZ = lookAt.targetZ;
    g_RequestedSideViewOffset = lookAt.sideViewOffset;
    return opened;
}

std::string FormatCdfText() { return FormatCdfText(ViewLookAt()); }

int WriteCdfFile(const char* path) { return WriteCdfFile(path, ViewLookAt()); }
