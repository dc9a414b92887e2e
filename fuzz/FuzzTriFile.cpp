// The binary TIN: the header, the check of every record and the read of a
// checked file; every stored line must name points of the set.

#include "FuzzInput.h"
#include "app/DocFileFormats.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzStream in(data, size);
    if (!in.get()) return 0;
    constexpr int32_t points = 64;
    int32_t header[4] = {};
    if (!ReadTriHeader(in.get(), header).Sound()) return 0;
    const int32_t m = header[TRI_HEADER_COUNT];
    if (m == 0 || !CheckTriRecords(in.get(), m, points).Sound()) return 0;
    std::fseek(in.get(), TRI_HEADER_BYTES, SEEK_SET);
    std::vector<stTriLine> lines(static_cast<size_t>(m) + 2);
    if (!ReadTriRecords(in.get(), m, points, lines.data()).Sound()) std::abort();
    for (int32_t i = 0; i < m; ++i)
        if (!TriLineInRange(lines[static_cast<size_t>(i)], points)) std::abort();
    return 0;
}
