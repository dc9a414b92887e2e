// The head of the contour level index: four finite levels or a refusal.

#include "FuzzInput.h"
#include "app/DocFileFormats.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzStream in(data, size);
    if (!in.get()) return 0;
    double levels[CONTOUR_LEVEL_HEADER_RECORDS] = {};
    if (!ReadContourLevels(in.get(), levels).Sound()) return 0;
    for (double level : levels)
        if (!std::isfinite(level)) std::abort();
    return 0;
}
