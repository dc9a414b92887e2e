// Compressed and plain point-cloud files through the library's reader: the
// header, the compression record, the chunk table and every chunk. A file is
// refused or read; never more points than its header promised.

#include "cloudlink/LasFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/terrava-fuzz-" + std::to_string(getpid()) + ".laz";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    cloudlink::CLasReader reader;
    if (!reader.Open(path)) return 0;
    stLasHeaderInfo header{};
    reader.Header(&header);
    std::vector<stLasPointRecord> records(1000);
    uint64_t total = 0;
    while (size_t n = reader.Next(records.data(), records.size())) {
        total += n;
        if (total > header.count) std::abort();
    }
    return 0;
}
