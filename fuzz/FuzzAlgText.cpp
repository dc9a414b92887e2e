// The alignment file: any text is read or refused, a read one keeps the IP
// table and plus stations within their limits and can be written again. The
// limits are small here, so that short inputs reach them and no input makes
// hundreds of lines to write.

#include "alignment/RouteText.h"

#include <cstdlib>

namespace {
constexpr int32_t IP_LIMIT = 12;
constexpr int32_t PLUS_LIMIT = 12;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    stAlgFile file;
    stFileCheck why;
    if (!ParseAlgText(text, IP_LIMIT, &file, &why, PLUS_LIMIT)) return 0;
    if (file.ips.size() > IP_LIMIT || file.plus.size() > PLUS_LIMIT) std::abort();
    std::vector<stIpPoint> ips(file.ips.size() + 1);
    std::copy(file.ips.begin(), file.ips.end(), ips.begin() + 1);
    std::vector<double> plus(file.plus.size() + 1);
    std::copy(file.plus.begin(), file.plus.end(), plus.begin() + 1);
    CRouteText out;
    FormatAlgText(file.settings, ips.data(), static_cast<int32_t>(file.ips.size()), plus.data(),
                  static_cast<int32_t>(file.plus.size()), &out);
    return 0;
}
