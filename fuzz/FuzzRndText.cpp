// The random-point text: the check before the read, the read with a small and a
// larger capacity; every point read is finite, and a point written from what was
// read must read back as the same line.

#include "FuzzInput.h"
#include "app/DocFileFormats.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzStream in(data, size);
    if (!in.get()) return 0;
    const bool checked = CheckRndStream(in.get()).Sound();
    for (int32_t capacity : {4, 64}) {
        std::vector<stRndPoint> dest(static_cast<size_t>(capacity) + 2);
        stRndReadCount pair;
        int32_t zone = 0;
        const bool whole = ReadRndLines(in.get(), &pair, &zone, capacity, dest.data());
        if (pair.count < 0 || pair.count > capacity + 1 || pair.skipped < 0) std::abort();
        // A file the check passed has a point; a whole read finds it.
        if (checked && whole && pair.count == 0) std::abort();
        for (int32_t i = 0; i < pair.count; ++i) {
            const stRndPoint& p = dest[static_cast<size_t>(i)];
            if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) std::abort();
            char line[RND_LINE_BYTES], again[RND_LINE_BYTES];
            if (!FormatRndLine(&p, line)) continue;
            stRndPoint back;
            if (!ParseRndLine(line, RND_LINE_CHARS, &back)) std::abort();
            if (!FormatRndLine(&back, again) || std::memcmp(line, again, RND_LINE_BYTES) != 0) std::abort();
        }
    }
    return 0;
}
