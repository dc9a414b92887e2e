// The random-point text: the text check, the read with a small and a large
// capacity, and a point written from what was read must read back as the same
// line.

#include "FuzzInput.h"
#include "app/DocFileFormats.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzStream in(data, size);
    if (!in.get()) return 0;
    CheckRndStream(in.get());
    for (int32_t capacity : {4, 4096}) {
        std::vector<stRndPoint> dest(static_cast<size_t>(capacity) + 2);
        stRndReadCount pair;
        int32_t zone = 0;
        ReadRndLines(in.get(), &pair, &zone, capacity, dest.data());
        if (pair.count < 0 || pair.count > capacity + 1) std::abort();
        for (int32_t i = 0; i < pair.count; ++i) {
            char line[RND_LINE_BYTES], again[RND_LINE_BYTES];
            if (!FormatRndLine(&dest[static_cast<size_t>(i)], line)) continue;
            stRndPoint back;
            ParseRndLine(line, RND_LINE_CHARS, &back);
            if (!FormatRndLine(&back, again) || std::memcmp(line, again, RND_LINE_BYTES) != 0) std::abort();
        }
    }
    return 0;
}
