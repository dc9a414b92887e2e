// The curve-element file into a table of a few IPs: nothing written beyond it.

#include "alignment/RouteText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int32_t count = 4;
    std::vector<stIpPoint> ips(count + 1);
    stFileCheck why;
    ParseYsoText(std::string_view(reinterpret_cast<const char*>(data), size), ips.data(), count, &why);
    return 0;
}
