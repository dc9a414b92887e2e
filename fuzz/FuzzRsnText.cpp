// The station file: read or refused; what was read is written and read again
// to the same number of stations.

#include "alignment/RouteText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<stRsnStation> stations;
    stFileCheck why;
    if (!ParseRsnText(std::string_view(reinterpret_cast<const char*>(data), size), &stations, &why)) return 0;
    stations.insert(stations.begin(), stRsnStation{});
    CRouteText out;
    FormatRsnText(stations.data(), static_cast<int32_t>(stations.size()) - 1, &out);
    if (!out.Ok()) return 0;
    std::vector<stRsnStation> again;
    if (!ParseRsnText(out.text, &again, &why) || again.size() + 1 != stations.size()) std::abort();
    return 0;
}
