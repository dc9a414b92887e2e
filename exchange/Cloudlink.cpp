// Loading the point-cloud library and finding its entry points.

#include "exchange/Cloudlink.h"

#include "platform/kernel/Library.h"

#include <cstring>
#include <strings.h>

// Keeps one handle to the library, which LoadCloudlink sets, FreeCloudlink clears and Entry uses
// for its lookups. LoadCloudlink has to succeed before the call tables are fetched: without the
// handle each entry is null and ok comes out false. The tables hold addresses inside the library,
// so they must not be used after FreeCloudlink.
HMODULE g_CloudlinkDll = nullptr;

namespace {

template <class T>
T Entry(const char* name)
{
    return g_CloudlinkDll ? reinterpret_cast<T>(GetProcAddress(g_CloudlinkDll, name)) : nullptr;
}

} // namespace

int LoadCloudlink()
{
    if (g_CloudlinkDll) return 1;
    g_CloudlinkDll = LoadLibrary("Cloudlink.dll");
    return g_CloudlinkDll ? 1 : 0;
}

void FreeCloudlink()
{
    if (!g_CloudlinkDll) return;
    // The hook has to run while the library is still loaded; without it the library is simply
    // freed.
    if (auto preFree = Entry<PFN_LASPreFreeLiblary>("LASPreFreeLiblary")) preFree();
    FreeLibrary(g_CloudlinkDll);
    // A null handle lets LoadCloudlink load again.
    g_CloudlinkDll = nullptr;
}

stCloudlinkReadCalls CloudlinkReadCalls()
{
    stCloudlinkReadCalls c;
    c.open = Entry<PFN_ReadLASFileOpen>("ReadLASFileOpen");
    c.header = Entry<PFN_ReadLASHeader>("ReadLASHeader");
    c.next = Entry<PFN_ReadLASNextPoints>("ReadLASNextPoints");
    c.close = Entry<PFN_ReadLASFileClose>("ReadLASFileClose");
    c.lastError = Entry<PFN_LASGetLastError>("LASGetLastError");
    c.ok = c.open && c.header && c.next && c.close && c.lastError;
    return c;
}

stCloudlinkWriteCalls CloudlinkWriteCalls()
{
    stCloudlinkWriteCalls c;
    c.open = Entry<PFN_WriteLASFileOpenAs>("WriteLASFileOpenAs");
    c.header = Entry<PFN_WriteLASHeader>("WriteLASHeader");
    c.point = Entry<PFN_WriteLASPoint>("WriteLASPoint");
    c.close = Entry<PFN_WriteLASFileClose>("WriteLASFileClose");
    const bool lastError = Entry<PFN_LASGetLastError>("LASGetLastError") != nullptr;
    c.ok = c.open && c.header && c.point && c.close && lastError;
    return c;
}

