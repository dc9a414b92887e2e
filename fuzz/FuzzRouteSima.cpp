// The route SIMA reader: read or refused, its tables within their limits.

#include "alignment/SimaText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    stSimaRoute route;
    stFileCheck why;
    if (!ParseRouteSima(std::string_view(reinterpret_cast<const char*>(data), size), &route, &why)) return 0;
    if (route.ips.size() > SIMA_IP_LIMIT || route.mainPoints.size() > MAIN_POINT_FILL_LIMIT) std::abort();
    return 0;
}
