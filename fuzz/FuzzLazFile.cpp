// Compressed and plain point-cloud files through the library's reader: the
// header, the compression record, the chunk table and every chunk. A file is
// refused or read; never more points than its header promised. The input lies
// in a file in memory, and at most READ_POINTS of its points are read, so that
// no input asks for much work.

#include "cloudlink/LasFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr uint64_t READ_POINTS = 4096;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("terrava-fuzz-las", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    cloudlink::CLasReader reader;
    if (!reader.Open(path)) return 0;
    stLasHeaderInfo header{};
    reader.Header(&header);
    std::vector<stLasPointRecord> records(1000);
    uint64_t total = 0;
    while (size_t n = reader.Next(records.data(), records.size())) {
        total += n;
        if (total > header.count) std::abort();
        if (total >= READ_POINTS) break;
    }
    return 0;
}
