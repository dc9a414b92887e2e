// The outline list: a sound list holds exactly its count of points in range.

#include "FuzzInput.h"
#include "app/DocFileFormats.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzStream in(data, size);
    if (!in.get()) return 0;
    constexpr int32_t points = 50;
    std::vector<int32_t> list(BND_LIST_ENTRIES, 0);
    if (!ReadBndList(in.get(), points, list.data()).Sound()) return 0;
    for (int32_t i = 1; i <= list[0]; ++i)
        if (list[static_cast<size_t>(i)] < 1 || list[static_cast<size_t>(i)] > points) std::abort();
    return 0;
}
