// The outline list: a sound list holds exactly its count of points in range
// with the closing copy; a refused one leaves the list alone.

#include "FuzzInput.h"
#include "app/DocFileFormats.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzStream in(data, size);
    if (!in.get()) return 0;
    constexpr int32_t points = 50;
    // One list for every input: a refused one must not write it at all.
    static std::vector<int32_t> list(BND_LIST_ENTRIES, 0);
    list[0] = -1;
    if (!ReadBndList(in.get(), points, list.data()).Sound()) {
        if (list[0] != -1) std::abort();
        return 0;
    }
    const int32_t n = list[0];
    if (n < 0 || n > BND_FILE_MAX_POINTS) std::abort();
    for (int32_t i = 1; i <= n; ++i)
        if (list[static_cast<size_t>(i)] < 1 || list[static_cast<size_t>(i)] > points) std::abort();
    if (n > 0 && list[static_cast<size_t>(n) + 1] != list[1]) std::abort();
    return 0;
}
